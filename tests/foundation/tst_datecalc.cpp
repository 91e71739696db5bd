/*
 * Tests date arithmetic written as short expressions, the holiday and working-day rules behind it,
 * several readers and writers of date texts, and the capitalisation of names. Most of it is table
 * driven: a _data function fills rows, and its partner runs once per row. Expected dates are built
 * with day(), so that tables and results share one number format. Tests that depend on the current
 * date set the clock to 7 March 2025, 09:00, first. Failure is reported in different ways, by
 * exception, by a default or by 0.0, and the tests pin which function uses which.
 */
#include "HvkUtilDateCalc.h"
#include "KOBUClock.h"

#include <QHash>
#include <QTest>

namespace {

// Builds the day number with the time as its fraction. QCOMPARE compares doubles with a relative
// tolerance of 1e-12, about 4 milliseconds for present-day dates, so differences of a second are
// caught.
double day(int aYear, int aMonth, int aDay, int aHour = 0, int aMinute = 0, int aSecond = 0)
{
    return QDateToDateTime(QDate(aYear, aMonth, aDay), QTime(aHour, aMinute, aSecond));
}

class Variables : public IDateExpressionVariables
{
public:
    QHash<QString, QString> values;
    // An unknown name gives an empty text, not an error. The lookup is case sensitive, yet the
    // test asks for Ende and stores ende, so the evaluator has to pass names in lower case and
    // keys must be entered that way.
    QString GetDateVariable(const QString &aName) const override { return values.value(aName); }
};

// Stands for "the caller's default" in the reader tables.
constexpr double kDefault = -7.0;

} // namespace

class TestDateCalc : public QObject
{
    Q_OBJECT

private slots:
    // Statements are separated by semicolons and run from left to right, each on the result of the
    // one before, beginning with start. In rows with an error text, expected is a filler that is
    // not compared.
    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("error");

        // The first row ends where it began, but not by standing still: firstof gives 1 May, 14
        // days later is Wednesday 15 May, and the Monday after that is 20 May.
        const double may20 = day(2024, 5, 20);
        QTest::newRow("first of month, two weeks on, next monday")
            << "firstof:m;plus:d,14;nextdow:mo" << may20 << may20 << QString();
        // A day the target month lacks is cut to the last one: 31 January plus a month becomes 29
        // or 28 February instead of running on into March.
        QTest::newRow("month onto leap february")
            << "plus:m,1" << day(2024, 1, 31) << day(2024, 2, 29) << QString();
        QTest::newRow("month onto common february")
            << "plus:m,1" << day(2023, 1, 31) << day(2023, 2, 28) << QString();
        QTest::newRow("year back from 29 february")
            << "minus:y,1" << day(2024, 2, 29) << day(2023, 2, 28) << QString();
        QTest::newRow("negative month count carries up")
            << "minus:m,-13" << day(2024, 1, 15) << day(2025, 2, 15) << QString();
        // Fourteen months before January 2024 is November 2022, which has 30 days, so the 31st
        // becomes the 30th.
        QTest::newRow("months carry down across years")
            << "minus:m,14" << day(2024, 1, 31) << day(2022, 11, 30) << QString();
        QTest::newRow("quarter letter is 3")
            << "plus:3,1" << day(2024, 11, 30) << day(2025, 2, 28) << QString();
        // Whole-day steps return midnight, whereas hours, minutes, seconds and working days keep
        // the time of day: 10:00 plus 36 hours is 22:00 on the next day.
        QTest::newRow("day drops the time of day")
            << "plus:d,1" << day(2024, 5, 14, 10) << day(2024, 5, 15) << QString();
        QTest::newRow("hours keep it")
            << "plus:h,36" << day(2024, 5, 14, 10) << day(2024, 5, 15, 22) << QString();
        QTest::newRow("minutes and seconds") << "minus:i,90;plus:s,30" << day(2024, 5, 14, 0, 30)
                                             << day(2024, 5, 13, 23, 0, 30) << QString();
        QTest::newRow("working day over the weekend")
            << "plus:x,1" << day(2024, 5, 3) << day(2024, 5, 6) << QString();
        QTest::newRow("working day over ascension")
            << "plus:x,1" << day(2024, 5, 8) << day(2024, 5, 10) << QString();
        // Going back from Tuesday 2 April skips Easter Monday, the weekend and Good Friday, so one
        // working day ends on Thursday 28 March.
        QTest::newRow("working days back over easter")
            << "minus:x,1" << day(2024, 4, 2, 9) << day(2024, 3, 28, 9) << QString();
        // The week runs from Sunday to Sunday. firstof:w goes back to the Sunday on or before the
        // date, lastof:w forward to the Sunday on or after it, so Monday 13 May gives 12 and 19
        // May, and a Sunday gives itself.
        QTest::newRow("first of week on a sunday is that sunday")
            << "firstof:w" << day(2024, 5, 12) << day(2024, 5, 12) << QString();
        QTest::newRow("first of week on a monday is the sunday before")
            << "firstof:w" << day(2024, 5, 13) << day(2024, 5, 12) << QString();
        QTest::newRow("first sunday of the week")
            << "firstdowof:su,w" << day(2024, 5, 15) << day(2024, 5, 12) << QString();
        QTest::newRow("week ends on sunday")
            << "lastof:w" << day(2024, 5, 13) << day(2024, 5, 19) << QString();
        QTest::newRow("sunday ends its own week")
            << "lastof:w" << day(2024, 5, 19) << day(2024, 5, 19) << QString();
        // The unit 4 splits the year into blocks of four months, so May lies in the block that
        // ends in August. In the same way 6 stands for half years.
        QTest::newRow("last of third")
            << "lastof:4" << day(2024, 5, 14) << day(2024, 8, 31) << QString();
        QTest::newRow("first of half year")
            << "firstof:6" << day(2024, 8, 14, 12) << day(2024, 7, 1) << QString();
        QTest::newRow("last of leap february")
            << "lastof:m" << day(2024, 2, 10) << day(2024, 2, 29) << QString();
        QTest::newRow("first sunday of month")
            << "firstdowof:su,m" << day(2024, 5, 14) << day(2024, 5, 5) << QString();
        QTest::newRow("last friday of month")
            << "lastdowof:fr,m" << day(2024, 5, 14) << day(2024, 5, 31) << QString();
        QTest::newRow("prior wednesday")
            << "priordow:we" << day(2024, 5, 14, 8) << day(2024, 5, 8) << QString();
        // Colon and comma are interchangeable, and case and blanks are ignored: 3 + 1 + 1 days
        // lead from 14 to 19 May.
        QTest::newRow("blanks, case and separators")
            << "Plus : D , 3 ; PLUS,d,1;plus:d:1" << day(2024, 5, 14) << day(2024, 5, 19)
            << QString();
        QTest::newRow("assign empty") << "assign:<empty>" << may20 << 0.0 << QString();
        QTest::newRow("assign eternity")
            << "assign:<eternity>" << may20 << day(2999, 12, 31) << QString();
        QTest::newRow("assign german date")
            << "assign:1.5.2024;plus:d,1" << may20 << day(2024, 5, 2) << QString();
        // The result is midnight although the clock stands at 09:00; the word heute in
        // ReadDateText keeps the time.
        QTest::newRow("today from the clock") << "today" << may20 << day(2025, 3, 7) << QString();
        QTest::newRow("empty expression") << "" << may20 << may20 << QString();
        QTest::newRow("trailing separator")
            << "plus:d,1;" << may20 << day(2024, 5, 21) << QString();
        QTest::newRow("var without source") << "var:beginn" << may20 << 0.0 << QString();

        QTest::newRow("unknown unit") << "plus:q,1" << may20 << 0.0 << "Unknown time entity \"q\"";
        QTest::newRow("empty unit") << "firstof:" << may20 << 0.0 << "Unknown time entity \"\"";
        QTest::newRow("missing count")
            << "plus:d" << may20 << 0.0 << "\"Plus : <TimeEntity>, <Word>\"";
        QTest::newRow("missing minus unit")
            << "minus" << may20 << 0.0 << "\"Minus : <TimeEntity>, <Word>\"";
        QTest::newRow("missing unit of firstdowof")
            << "firstdowof:mo" << may20 << 0.0 << "\"FirstDOWOf : <DayOfWeek>, <TimeEntity>\"";
        QTest::newRow("missing weekday")
            << "nextdow" << may20 << 0.0 << "\"NextDOW : <DayOfWeek>\"";
        QTest::newRow("var without name") << "var" << may20 << 0.0 << "\"Assign : <Date>\"";
        QTest::newRow("unknown instruction")
            << "foo" << may20 << 0.0 << "Unknown Instruction \"foo\"";
        // An empty statement between two others is an error, while the empty rest after a trailing
        // semicolon, tested above, is accepted.
        QTest::newRow("empty statement")
            << "plus:d,1;;plus:d,1" << may20 << 0.0 << "Unknown Instruction \"\"";
        QTest::newRow("unknown weekday")
            << "priordow:xx" << may20 << 0.0 << "Unknown day of week \"xx\"";
        QTest::newRow("count not a number")
            << "plus:d,3x" << may20 << 0.0 << "Word expected instead of \"3x\"";
        QTest::newRow("years past 9999 raise instead of giving a date")
            << "plus:y,8000" << may20 << 0.0 << "Date out of range";
        QTest::newRow("days before year 1")
            << "minus:d,800000" << may20 << 0.0 << "Date out of range";
        // With two billion steps the count must be given up when the date leaves the valid range;
        // walking through it day by day to the end would stall the test.
        QTest::newRow("huge working-day count stops at once")
            << "plus:x,2000000000" << may20 << 0.0 << "Date out of range";
        QTest::newRow("assign no date")
            << "assign:xyz" << may20 << 0.0 << QString::fromUtf8("'xyz' ist kein gültiges Datum");
    }

    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(double, start);
        QFETCH(double, expected);
        QFETCH(QString, error);
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 3, 7), QTime(9, 0))));
        // Both outcomes are checked. A result is accepted if the row names no error, and an
        // exception must carry exactly the row's message, so an unexpected exception fails against
        // the empty text.
        try {
            const TDateTime result = EvaluateDateExpression(expression, nullptr, start);
            QVERIFY2(error.isEmpty(), qPrintable("no error, result " + QString::number(result)));
            QCOMPARE(result, expected);
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), error);
        }
    }

    // The table above catches EKOBUError for the same kind of failure, so EDateParse must stay
    // derived from it. The start value 1.0e9 is a day millions of years ahead and shows that the
    // start is range-checked too.
    void expressionErrorsAreDateParseErrors()
    {
        QVERIFY_THROWS_EXCEPTION(EDateParse,
                                 EvaluateDateExpression(QStringLiteral("plus:q,1"), nullptr, 1));
        QVERIFY_THROWS_EXCEPTION(
            EDateParse, EvaluateDateExpression(QStringLiteral("plus:m,1"), nullptr, 1.0e9));
    }

    // A variable may hold several dates joined by semicolons; the number after the slash picks
    // one, counted from 1, and an empty number means the first. The start date matches none of the
    // results, which proves that var replaces it. An unknown name gives 0.0.
    void variables()
    {
        Variables vars;
        vars.values[QStringLiteral("ende")] = QStringLiteral("2024-05-20");
        vars.values[QStringLiteral("tage")] = QStringLiteral("14.05.2024;20240601");
        const double start = day(2000, 1, 1);
        QCOMPARE(EvaluateDateExpression(QStringLiteral("var:Ende;plus:d,1"), &vars, start),
                 day(2024, 5, 21));
        QCOMPARE(EvaluateDateExpression(QStringLiteral("var:tage/2"), &vars, start),
                 day(2024, 6, 1));
        QCOMPARE(EvaluateDateExpression(QStringLiteral("var:tage/"), &vars, start),
                 day(2024, 5, 14));
        QCOMPARE(EvaluateDateExpression(QStringLiteral("var:unbekannt"), &vars, start), 0.0);
    }

    void holidays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QList<QDate>>("holidays");
        // The order of the list matters: the five fixed days take indexes 0 to 4, and the movable
        // ones follow from Good Friday at 5. holidays() reads Easter Sunday at 6 and Easter Monday
        // at 7.
        auto fixed = [](int y) {
            return QList<QDate>{QDate(y, 1, 1), QDate(y, 5, 1), QDate(y, 10, 3), QDate(y, 12, 25),
                                QDate(y, 12, 26)};
        };
        // Good Friday, Easter Sunday and Monday, Ascension, Whit Sunday and Monday.
        QTest::newRow("2024") << 2024
                              << fixed(2024) + QList<QDate>{QDate(2024, 3, 29), QDate(2024, 3, 31),
                                                            QDate(2024, 4, 1),  QDate(2024, 5, 9),
                                                            QDate(2024, 5, 19), QDate(2024, 5, 20)};
        QTest::newRow("2025") << 2025
                              << fixed(2025) + QList<QDate>{QDate(2025, 4, 18), QDate(2025, 4, 20),
                                                            QDate(2025, 4, 21), QDate(2025, 5, 29),
                                                            QDate(2025, 6, 8),  QDate(2025, 6, 9)};
        QTest::newRow("2026") << 2026
                              << fixed(2026) + QList<QDate>{QDate(2026, 4, 3),  QDate(2026, 4, 5),
                                                            QDate(2026, 4, 6),  QDate(2026, 5, 14),
                                                            QDate(2026, 5, 24), QDate(2026, 5, 25)};
    }

    void holidays()
    {
        QFETCH(int, year);
        QFETCH(QList<QDate>, holidays);
        // Every day of the year, at noon: the weekend and exactly the listed days.
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
            // Qt numbers Saturday 6 and Sunday 7. A weekday outside the list must count as a
            // working day, so adding a holiday to the code without adding it to the table fails
            // here.
            const bool expected = d.dayOfWeek() >= 6 || holidays.contains(d);
            const TDateTime noon = QDateToDateTime(d, QTime(12, 0));
            if (IsNonWorkingDay(noon) != expected)
                QFAIL(qPrintable(d.toString(Qt::ISODate)));
        }
        // EasterSunday returns midnight, while IsEasterSunday accepts a time later that day but
        // not the Monday.
        QCOMPARE(EasterSunday(year), QDateToDateTime(holidays.at(6)));
        QVERIFY(IsEasterSunday(QDateToDateTime(holidays.at(6), QTime(18, 30))));
        QVERIFY(!IsEasterSunday(QDateToDateTime(holidays.at(7))));
    }

    void easterAtTheEdgesOfItsRange()
    {
        // 22 March and 25 April are the earliest and latest dates on which Easter can fall.
        QCOMPARE(EasterSunday(1818), day(1818, 3, 22));
        QCOMPARE(EasterSunday(2038), day(2038, 4, 25));
        QCOMPARE(EasterSunday(2000), day(2000, 4, 23));
    }

    void workingDaysKeepTheTimeOfDay()
    {
        QCOMPARE(AddWorkingDays(1, day(2024, 5, 3, 10, 15)), day(2024, 5, 6, 10, 15));
        // Zero steps leave the date alone even on a Saturday; it is not moved to a working day.
        QCOMPARE(AddWorkingDays(0, day(2024, 5, 4, 10)), day(2024, 5, 4, 10));
        // From Friday 27 December the two holidays are skipped; 24 and 23 December count as steps
        // one and two, and the third lands on Friday the 20th, before the weekend.
        QCOMPARE(AddWorkingDays(-3, day(2024, 12, 27)), day(2024, 12, 20));
        // The first step reaches 31 December 9999, the last day in range, and the second has
        // nowhere to go.
        QVERIFY_THROWS_EXCEPTION(EDateParse, AddWorkingDays(2, day(9999, 12, 30)));
    }

    // An unreadable text returns the caller's default, here -7.0, which no row expects as a real
    // date. The text 00 is different: it is read as 0.0, the empty date.
    void readDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");

        QTest::newRow("iso") << "2024-05-14" << day(2024, 5, 14);
        QTest::newRow("month and year: last day") << "02/2024" << day(2024, 2, 29);
        QTest::newRow("month and year, common year") << "02/2023" << day(2023, 2, 28);
        QTest::newRow("six digits") << "240514" << day(2024, 5, 14);
        QTest::newRow("eight digits") << "20240514" << day(2024, 5, 14);
        QTest::newRow("seven digits") << "2024051" << kDefault;
        QTest::newRow("double zero") << "00" << 0.0;
        QTest::newRow("empty") << "" << kDefault;
        QTest::newRow("blanks") << "   " << kDefault;
        QTest::newRow("month name") << "1. mai 2024" << day(2024, 5, 1);
        QTest::newRow("month name capitalised") << "1. Mai 2024" << day(2024, 5, 1);
        QTest::newRow("month name with umlaut")
            << QString::fromUtf8("1. MÄRZ 24") << day(2024, 3, 1);
        QTest::newRow("unknown month name") << "1. Mayo 2024" << kDefault;
        QTest::newRow("german") << " 14.05.2024 " << day(2024, 5, 14);
        // Two-digit years fall into a window, 24 giving 2024 and 60 giving 1960. If the year is
        // left out, it comes from the clock, here 2025.
        QTest::newRow("german two-digit year") << "14.5.24" << day(2024, 5, 14);
        QTest::newRow("german, window") << "14.5.60" << day(1960, 5, 14);
        QTest::newRow("german without year") << "14.5." << day(2025, 5, 14);
        QTest::newRow("german with time") << "14.05.2024 10:30" << day(2024, 5, 14, 10, 30);
        QTest::newRow("midnight ending dropped") << "14.05.2024 00:00" << day(2024, 5, 14);
        QTest::newRow("iso with time") << "2024-05-14 10:30:15" << day(2024, 5, 14, 10, 30, 15);
        // The offset is accepted but not applied: 10:30:15 stays as written.
        QTest::newRow("iso with offset")
            << "2024-05-14T10:30:15+02:00" << day(2024, 5, 14, 10, 30, 15);
        // The separators settle the order of the parts: hyphens with the year last mean day first,
        // a hyphen followed by a point means year first, and slashes mean month first.
        QTest::newRow("day-month-year") << "14-05-2024" << day(2024, 5, 14);
        QTest::newRow("year-month.day") << "24-05.14" << day(2024, 5, 14);
        QTest::newRow("american") << "05/14/2024" << day(2024, 5, 14);
        QTest::newRow("no such day") << "31.02.2024" << kDefault;
        QTest::newRow("no such month") << "2024-13-01" << kDefault;
        QTest::newRow("no such hour") << "14.05.2024 25:00" << kDefault;
        QTest::newRow("eternity") << "EWIG" << day(2999, 12, 31);
        QTest::newRow("today") << "heute" << day(2025, 3, 7, 9);
        QTest::newRow("tomorrow") << "Morgen" << day(2025, 3, 8, 9);
        QTest::newRow("yesterday") << "gestern" << day(2025, 3, 6, 9);
        QTest::newRow("no date") << "irgendwann" << kDefault;
    }

    void readDateText()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 3, 7), QTime(9, 0))));
        QCOMPARE(ReadDateText(text, kDefault), expected);
    }

    // This reader follows other rules than ReadDateText: 1.5.24 means 1924 here, but a year below
    // ten goes to the 2000s, and failures in these rows give 0.0. An incomplete time after the
    // eight date digits is ignored.
    void parseDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");

        QTest::newRow("compact") << "20240514" << day(2024, 5, 14);
        QTest::newRow("compact with time") << "20240514103000" << day(2024, 5, 14, 10, 30);
        QTest::newRow("compact, time too short") << "2024051410" << day(2024, 5, 14);
        QTest::newRow("dotted, two-digit year") << "1.5.24" << day(1924, 5, 1);
        QTest::newRow("dotted, year below ten") << "1.5.09" << day(2009, 5, 1);
        QTest::newRow("dotted with time") << "14.05.2024 10:30:05" << day(2024, 5, 14, 10, 30, 5);
        QTest::newRow("dotted short year with time")
            << "1.5.24 10:30:00" << day(1924, 5, 1, 10, 30);
        QTest::newRow("too short") << "1234567" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("day zero") << "20240500" << 0.0;
        QTest::newRow("no such month") << "20241301" << 0.0;
        QTest::newRow("letters are no date") << "2024ab14" << 0.0;
        QTest::newRow("dotted without year") << "1.5." << 0.0;
    }

    void parseDateText()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(ParseDateText(text), expected);
        // In these rows the optional holds a value even when it is 0.0. An empty optional is kept
        // for conversion errors, tested next.
        QCOMPARE(TryParseDateText(text), std::optional<double>(expected));
    }

    // A part that is no number in a dotted date makes ParseDateText raise, and TryParseDateText
    // turns that into nullopt. Month names count as such parts here, although ReadDateText takes
    // them.
    void parseDateTextConversionError()
    {
        QCOMPARE(TryParseDateText(QStringLiteral("x.5.2024")), std::nullopt);
        QCOMPARE(TryParseDateText(QStringLiteral("14.Mai.2024")), std::nullopt);
        try {
            ParseDateText(QStringLiteral("14.Mai.2024"));
            // Reached if nothing was raised; without it a missing exception would pass unnoticed.
            QFAIL("no error");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QString::fromUtf8("'Mai' ist kein gültiger Integerwert"));
        }
    }

    void storage()
    {
        // A date at midnight is stored in 8 digits, otherwise in 14. Dates before 30 December 1899
        // have negative day numbers, so the 1850 rows check that noon survives there in both
        // directions.
        QCOMPARE(DateToStorage(day(2024, 5, 14)), QStringLiteral("20240514"));
        QCOMPARE(DateToStorage(day(2024, 5, 14, 10, 30)), QStringLiteral("20240514103000"));
        QCOMPARE(DateToStorage(day(1850, 1, 2, 12)), QStringLiteral("18500102120000"));
        QCOMPARE(StorageToDateTime(QStringLiteral("20240514103000")), day(2024, 5, 14, 10, 30));
        QCOMPARE(StorageToDateTime(QStringLiteral("18500102120000")), day(1850, 1, 2, 12));
        // StorageToDateTime insists on 14 digits, so the short form that DateToStorage writes for
        // midnight gives 0.0. ParseDateText reads both forms.
        QCOMPARE(StorageToDateTime(QStringLiteral("20240514")), 0.0);
        QCOMPARE(StorageToDateTime(QStringLiteral("2024051410300x")), 0.0);
        QCOMPARE(StorageToDateTime(QStringLiteral("20240230103000")), 0.0);
        QCOMPARE(StorageToDateTime(QStringLiteral("20240514246000")), 0.0);
        QCOMPARE(ParseDateText(DateToStorage(day(2024, 5, 14, 23, 59, 59))),
                 day(2024, 5, 14, 23, 59, 59));
    }

    void dateTexts()
    {
        QCOMPARE(ShortDateFormatYYYY(), QStringLiteral("dd.mm.yyyy"));
        // The empty date, eternity and 31 December 2099 stand for no date to show and give an
        // empty text, whatever the time of day in the last case.
        QCOMPARE(DateText(0), QString());
        QCOMPARE(DateText(EternityDate()), QString());
        QCOMPARE(DateText(day(2099, 12, 31, 10)), QString());
        QCOMPARE(DateText(day(2019, 5, 14, 10)), QStringLiteral("14.05.2019"));
        // Parts that both ends share are written once, at the end: the month and year, or just the
        // year. If both ends fall on the same day, a single date is left and the times are
        // ignored.
        QCOMPARE(DateRangeText(day(2019, 5, 12), day(2019, 5, 14)),
                 QStringLiteral("12.-14.05.2019"));
        QCOMPARE(DateRangeText(day(2019, 5, 30), day(2019, 6, 1)),
                 QStringLiteral("30.05.-01.06.2019"));
        QCOMPARE(DateRangeText(day(2019, 12, 31), day(2020, 1, 1)),
                 QStringLiteral("31.12.2019-01.01.2020"));
        QCOMPARE(DateRangeText(day(2019, 5, 14), day(2019, 5, 14, 18)),
                 QStringLiteral("14.05.2019"));
        QCOMPARE(QuarterText(day(2024, 3, 31)), QStringLiteral("1"));
        QCOMPARE(QuarterText(day(2024, 4, 1)), QStringLiteral("2"));
        QCOMPARE(QuarterText(day(2024, 12, 31)), QStringLiteral("4"));
        QVERIFY(IsEternity(day(2999, 12, 31, 23)));
        QVERIFY(!IsEternity(day(2999, 12, 30)));
    }

    // The mode selects the rules: legal forms such as GmbH appear in mode 1, while mode 3 writes
    // EV as e.V., expands v. to von, and closes up double blanks and the blanks around a slash.
    void capitalizeName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");

        QTest::newRow("person") << QString::fromUtf8("HANS VON DER MÜHLE") << 1
                                << QString::fromUtf8("Hans von der Mühle");
        QTest::newRow("company") << "reitsport meier gmbh & co. kg" << 1
                                 << "Reitsport Meier GmbH & Co. KG";
        QTest::newRow("club") << "RV MUSTERSTADT EV" << 3 << "Rv Musterstadt e.V.";
        QTest::newRow("club with year and slash")
            << "reitverein v. 1920 / musterdorf" << 3 << "Reitverein von 1920/Musterdorf";
        QTest::newRow("club abbreviations")
            << "tsv  musterort und umgebung" << 3 << "TSV Musterort und Umgebung";
        QTest::newRow("empty club") << "" << 3 << "";
        QTest::newRow("place") << "haus an der see" << 2 << "Haus an der See";
        QTest::newRow("words, hyphens and points")
            << "anna-lena o.meier" << 0 << "Anna-Lena O.Meier";
        // Upper-casing ß in full gives SS and makes the text longer, so code that goes by position
        // would slip; the ß has to stay a single character.
        QTest::newRow("sharp s keeps its length")
            << QString::fromUtf8("GROßE STRAßE") << 0 << QString::fromUtf8("Große Straße");
    }

    void capitalizeName()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(CapitalizeName(text, mode), expected);
    }
};

// The guiless form creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDateCalc)
#include "tst_datecalc.moc"
