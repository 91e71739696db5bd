/*
 * Pins down the conversions between Qt's date and time types and a day count stored as a double,
 * together with the clock and the German date formatting built on it. Whole days count from 30
 * December 1899, and the fraction is the time of day. Below zero the fraction still counts forward
 * from midnight, so the values do not run evenly through time, and several tests are about that.
 * Out-of-range input is treated differently by conversion, which answers 0.0 or an invalid date or
 * time, and by formatting, which throws.
 */
#include "KOBUClock.h"
#include "KOBUDateFormat.h"
#include "KOBUDateTime.h"
#include "KOBUError.h"

#include <QTest>

#include <limits>

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("value");

        QTest::newRow("day zero") << QDate(1899, 12, 30) << QTime(0, 0) << 0.0;
        QTest::newRow("ordinary day") << QDate(2024, 5, 14) << QTime(0, 0) << 45426.0;
        // 10:30 is 10.5 of 24 hours, which is 0.4375.
        QTest::newRow("with time") << QDate(2024, 5, 14) << QTime(10, 30) << 45426.4375;
        // Day -1 plus a quarter day is written -1.25, not -0.75: the sign belongs to the day, and
        // the fraction 0.25 is read as 06:00.
        QTest::newRow("before 1899 keeps time positive")
            << QDate(1899, 12, 29) << QTime(6, 0) << -1.25;
        QTest::newRow("first day") << QDate(1, 1, 1) << QTime(0, 0) << -693593.0;
        QTest::newRow("last day") << QDate(9999, 12, 31) << QTime(12, 0) << 2958465.5;
    }

    void conversions()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(double, value);
        QCOMPARE(QDateToDateTime(date, time), value);
        QCOMPARE(DateTimeToQDate(value), date);
        QCOMPARE(DateTimeToQTime(value), time);
        // The milliseconds run evenly although the double does not. -1.25 lies 18 hours before day
        // zero, so plain scaling would bring back -0.75 here.
        QCOMPARE(MSecsToDateTime(DateTimeToMSecs(value)), value);
    }

    void roundsToTheMillisecond()
    {
        const TDateTime t = QDateToDateTime(QDate(2024, 5, 14), QTime(10, 30, 15, 123));
        QCOMPARE(DateTimeToQTime(t), QTime(10, 30, 15, 123));
        // A hair below midnight is midnight of the next day, not 23:59:59.999.
        const TDateTime almost = 45426.0 + 0.9999999999;
        // The gap to midnight is 0.0000000001 of 86,400,000 ms, about 0.009 ms, so rounding
        // carries into the next day. Date and time must round together, or the result would be 14
        // May at 00:00, a whole day off.
        QCOMPARE(DateTimeToQDate(almost), QDate(2024, 5, 15));
        QCOMPARE(DateTimeToQTime(almost), QTime(0, 0));
        QCOMPARE(DateOf(almost), 45427.0);
        QCOMPARE(TimeOf(almost), 0.0);
        // Time is the size of the fraction without its sign, and the date is cut towards zero:
        // -1.25 gives 0.25 and -1, where rounding down would give -2.
        QCOMPARE(TimeOf(-1.25), 0.25);
        QCOMPARE(DateOf(-1.25), -1.0);
    }

    void linearMillisecondsCrossDayZero()
    {
        // One hour before 30 December 1899 01:00 is midnight, two hours before is
        // 29 December 23:00 (the value -1 - 23/24).
        const qint64 oneAm = DateTimeToMSecs(1.0 / 24);
        // 1.0 / 24 has no exact binary form, yet the count must come out as a full hour:
        // QCOMPARE's tolerance for doubles is relative and leaves no room at 0.0.
        QCOMPARE(MSecsToDateTime(oneAm - 3600000), 0.0);
        const TDateTime before = MSecsToDateTime(oneAm - 2 * 3600000);
        QCOMPARE(DateTimeToQDate(before), QDate(1899, 12, 29));
        QCOMPARE(DateTimeToQTime(before), QTime(23, 0));
    }

    void outsideTheYearsOneToNineThousand()
    {
        // A date that cannot be converted gives 0.0, which is also the value of 30 December 1899,
        // so the result alone does not reveal the failure. QDate has no year 0, so the second date
        // is invalid already.
        QCOMPARE(QDateToDateTime(QDate(10000, 1, 1)), 0.0);
        QCOMPARE(QDateToDateTime(QDate(0, 12, 31)), 0.0);
        QCOMPARE(QDateToDateTime(QDate()), 0.0);
        // These two values lie one day outside the limits -693593 and 2958465.
        QVERIFY(!DateTimeToQDate(-693594.0).isValid());
        QVERIFY(!DateTimeToQDate(2958466.0).isValid());
        // Every ordered comparison with NaN is false, so a test for "too small or too large" alone
        // would let it through.
        QVERIFY(!DateTimeToQDate(std::numeric_limits<double>::quiet_NaN()).isValid());
        QVERIFY(!DateTimeToQTime(std::numeric_limits<double>::infinity()).isValid());
        QVERIFY(IsValidDateTime(KOBUMinDateTime));
        QVERIFY(IsValidDateTime(KOBUMaxDateTime));
        TDateTime v = 0;
        QVERIFY(!TryEncodeDate(2023, 2, 29, v));
        QVERIFY(TryEncodeDate(2024, 2, 29, v));
        // 75 days before 14 May 2024, which is 45426.
        QCOMPARE(v, 45351.0);
        // Hour 24 is refused, not carried over to midnight of the next day.
        QVERIFY(!TryEncodeTime(24, 0, 0, 0, v));
    }

    void nowAndTodayComeFromTheClock()
    {
        const QDateTime fixed(QDate(2024, 5, 14), QTime(18, 0, 1, 250));
        // Replaces the clock until the end of this test; the day count, the local reading and the
        // epoch count must all follow it.
        KOBUClock::Scoped clock(KOBUClock::Fixed(fixed));
        QCOMPARE(DateTimeNow(), QDateToDateTime(QDate(2024, 5, 14), QTime(18, 0, 1, 250)));
        QCOMPARE(DateToday(), 45426.0);
        QCOMPARE(KOBUClock::LocalNow().Date, QDate(2024, 5, 14));
        QCOMPARE(KOBUClock::LocalNow().Time, QTime(18, 0, 1, 250));
        QCOMPARE(KOBUClock::NowMSecsSinceEpoch(), fixed.toMSecsSinceEpoch());
    }

    // Without a clock the cheap local read tells the same date and time as Qt's.
    void theSystemClockReadsAsQtDoes()
    {
        // The two Qt readings enclose the clock's own, so the clock must fall between them. A date
        // change in between makes the comparison meaningless, hence the further attempts.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QDateTime before = QDateTime::currentDateTime();
            const KOBUClock::TLocalNow now = KOBUClock::LocalNow();
            const qint64 ms = KOBUClock::NowMSecsSinceEpoch();
            const QDateTime after = QDateTime::currentDateTime();
            if (before.date() != after.date())
                continue; // midnight passed between the reads
            QCOMPARE(now.Date, before.date());
            const QDateTime read(now.Date, now.Time);
            // One millisecond of slack at either end allows for rounding in the two ways of
            // reading.
            QVERIFY2(read >= before.addMSecs(-1) && read <= after.addMSecs(1),
                     qPrintable(read.toString(Qt::ISODateWithMs)));
            QVERIFY(ms >= before.toMSecsSinceEpoch() && ms <= after.toMSecsSinceEpoch());
            return;
        }
        QFAIL("the date changed three times");
    }

    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        // Hour, minute and second have one digit and the milliseconds two, so missing or unwanted
        // leading zeros show up in the expected texts.
        const double tue = QDateToDateTime(QDate(2024, 5, 14), QTime(9, 5, 7, 42));
        const double day = 45426.0;
        QTest::newRow("short date") << "dd.mm.yyyy" << tue << "14.05.2024";
        QTest::newRow("weekday and date") << "ddd dd.mm.yyyy" << tue << "Di 14.05.2024";
        QTest::newRow("sort key") << "yyyymmdd ddd." << tue << "20240514 Di.";
        QTest::newRow("iso with minutes") << "yyyy-mm-dd hh:nn" << tue << "2024-05-14 09:05";
        QTest::newRow("compact") << "yyyymmddhhnnss" << tue << "20240514090507";
        QTest::newRow("long month")
            << "dd. mmmm." << QDateToDateTime(QDate(2024, 5, 1)) << QString::fromUtf8("01. Mai.");
        QTest::newRow("short month umlaut")
            << "d. mmm yy" << QDateToDateTime(QDate(2009, 3, 1)) << QString::fromUtf8("1. Mär 09");
        QTest::newRow("m after h is the minute") << "h:mm" << tue << "9:05";
        QTest::newRow("m after d is the month") << "d.m." << tue << "14.5.";
        QTest::newRow("upper case") << "DD.MM.YYYY HH:NN:SS" << tue << "14.05.2024 09:05:07";
        QTest::newRow("long weekday and date") << "dddddd" << tue << "Dienstag, 14. Mai 2024";
        QTest::newRow("short date form") << "ddddd" << tue << "14.05.2024";
        QTest::newRow("c with time") << "c" << tue << "14.05.2024 09:05:07";
        // The value has no fraction, so "c" leaves the time out; the row above has one and shows
        // it.
        QTest::newRow("c without time") << "c" << day << "14.05.2024";
        QTest::newRow("empty pattern is c") << "" << day << "14.05.2024";
        QTest::newRow("time forms") << "t|tt" << tue << "09:05|09:05:07";
        // The padding depends on the number of letters: 42 ms is "042" with zzz and "42" with z.
        QTest::newRow("milliseconds") << "s.zzz z" << tue << "7.042 42";
        // Text in either kind of quotes is copied without the quotes; only the last dd is replaced
        // by the day.
        QTest::newRow("quoted text") << "'dd' \"mm\" dd" << tue << "dd mm 14";
        // The slash stands for the date separator, which is a dot in the German form, and is not
        // copied as written.
        QTest::newRow("separators") << "yyyy/mm/dd" << tue << "2024.05.14";
        // The am/pm mark later in the pattern also changes the h before it: 13 becomes 1.
        QTest::newRow("twelve-hour clock")
            << "h:nn am/pm" << QDateToDateTime(QDate(2024, 5, 14), QTime(13, 5)) << "1:05 pm";
        QTest::newRow("sunday") << "ddd dddd" << QDateToDateTime(QDate(2024, 5, 12))
                                << "So Sonntag";
        QTest::newRow("first year") << "dd.mm.yyyy" << KOBUMinDateTime << "01.01.0001";
    }

    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatDateTime(pattern, value), expected);
    }

    void formatRejectsValuesOutsideTheRange()
    {
        // 1.0e9 is far above the last valid day, 2958465; the caller gets an exception, not an
        // empty text.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, FormatDateTime(QStringLiteral("dd"), 1.0e9));
        QVERIFY_THROWS_EXCEPTION(
            EKOBUError,
            FormatDateTime(QStringLiteral("dd"), std::numeric_limits<double>::quiet_NaN()));
    }

    void germanNames()
    {
        // Days count from 1 for Sunday, so 2 is Monday and 7 is Saturday; months count from 1 as
        // well. Numbers outside the range, such as month 13 or day 0, give an empty name.
        QCOMPARE(GermanShortDayName(2), QStringLiteral("Mo"));
        QCOMPARE(GermanLongDayName(7), QStringLiteral("Samstag"));
        QCOMPARE(GermanLongMonthName(3), QString::fromUtf8("März"));
        QCOMPARE(GermanShortMonthName(13), QString());
        QCOMPARE(GermanShortDayName(0), QString());
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
