/*
 * Calculates with TDateTime values: it reads and writes date texts, moves dates by units, finds
 * the ends of periods, knows holidays and working days, and runs a small date expression language;
 * one function capitalizes names. Most calculations pass through checked, calendarDate, shiftDays
 * and shiftMonths, which raise EDateParse once a value leaves the supported range. An expression
 * is cut into statements, and each result is the start value of the next. The text readers differ
 * in how they fail: ReadDateText falls back to its default, ParseDateText gives 0 or raises, and
 * StorageToDateTime gives 0. Weekdays are numbered from Sunday = 1 to Saturday = 7 throughout.
 */
#include "HvkUtilDateCalc.h"

#include "HvkBasicStringProcs.h"
#include "KOBUDateFormat.h"
#include "KOBUText.h"

#include <QStringList>

#include "KOBUClock.h"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>

namespace {

constexpr qint64 kMSecsPerDay = 86400000;

// Counts beyond these cannot stay inside the years 1..9999 (3.65 million days), so
// they are rejected before any multiplication can overflow.
constexpr qint64 kMaxDayCount = 4000000;
// The years 1..9999 hold 119988 months, so this limit refuses no count that could still give a
// valid date.
constexpr qint64 kMaxMonthCount = 130000;

[[noreturn]] void raiseOutOfRange()
{
    throw EDateParse(QStringLiteral("Date out of range"));
}

QString quoted(const QString &aText)
{
    return QLatin1Char('"') + aText + QLatin1Char('"');
}

// Hands the value back so that the test can stand inside an expression, as in shiftDays, which
// tests both its input and its result.
TDateTime checked(TDateTime aValue)
{
    if (!IsValidDateTime(aValue))
        raiseOutOfRange();
    return aValue;
}

QDate calendarDate(TDateTime aValue)
{
    const QDate d = DateTimeToQDate(aValue);
    if (!d.isValid())
        raiseOutOfRange();
    return d;
}

TDateTime encode(int aYear, int aMonth, int aDay)
{
    TDateTime result = 0;
    if (!TryEncodeDate(aYear, aMonth, aDay, result))
        raiseOutOfRange();
    return result;
}

int weekdayOf(const QDate &aDate)
{
    // Turns Qt's numbering into the one used here: Sunday 7 becomes 1, Monday 1 becomes 2,
    // Saturday 6 becomes 7.
    return aDate.dayOfWeek() % 7 + 1; // Qt counts Monday = 1 .. Sunday = 7
}

// The value moved by whole days, keeping its time of day.
TDateTime shiftDays(TDateTime aValue, qint64 aDays)
{
    if (aDays > kMaxDayCount || aDays < -kMaxDayCount)
        raiseOutOfRange();
    // At the limit the product is 4000000 * 86400000, about 3.5 * 10^14, which a qint64 holds
    // easily.
    return checked(MSecsToDateTime(DateTimeToMSecs(checked(aValue)) + aDays * kMSecsPerDay));
}

// Moves the month by aMonths, carried into the year in both directions; the day is
// cut to the new month's length; no time of day.
TDateTime shiftMonths(TDateTime aValue, qint64 aMonths)
{
    // Twelve times the month limit, because AddTimeUnits passes years on as months, already
    // multiplied by 12.
    if (aMonths > kMaxMonthCount * 12 || aMonths < -kMaxMonthCount * 12)
        raiseOutOfRange();
    const QDate d = calendarDate(aValue);
    // Months counted from year 0. 31 January 2024 plus one month gives 2024 * 12 + 0 + 1 = 24289,
    // which is year 2024 with remainder 1, so February; the day is cut from 31 to 29. One month
    // back gives 24287, year 2023 with remainder 11, so December.
    const qint64 total = qint64(d.year()) * 12 + (d.month() - 1) + aMonths;
    // Totals below 12 would be year 0. Refusing them also keeps the division and the remainder
    // below away from negative numbers.
    if (total < 12 || total >= 10000 * 12)
        raiseOutOfRange();
    const int year = int(total / 12);
    const int month = int(total % 12) + 1;
    return encode(year, month, std::min(d.day(), DaysInMonth(year, month)));
}

void checkWeekday(int aWeekday)
{
    if (aWeekday < 1 || aWeekday > 7)
        throw EDateParse(QStringLiteral("Unknown day of week ") +
                         quoted(QString::number(aWeekday)));
}

QDate easterSunday(int aYear)
{
    // Anonymous Gregorian computus.
    const int a = aYear % 19;
    const int b = aYear / 100;
    const int c = aYear % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // Traced for 2024: a = 10, b = 20, c = 24, d = 5, e = 0, f = 1, g = 6, h = 4, i = 6, k = 0, l
    // = 5, m = 0. The sum is 4 + 5 - 0 + 114 = 123, so the month is 123 / 31 = 3 and the day 123 %
    // 31 + 1 = 31: 31 March.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(aYear, month, day);
}

// Non-working day test on a calendar date, with Easter of the last year asked kept,
// for the day-by-day walk of AddWorkingDays.
class NonWorkingDays
{
public:
    bool operator()(const QDate &aDate)
    {
        const int weekday = weekdayOf(aDate);
        if (weekday == 1 || weekday == 7)
            return true;
        const int month = aDate.month();
        const int day = aDate.day();
        // Fixed holidays, applied to every year alike, with no regard to when a holiday was
        // introduced.
        if ((month == 1 && day == 1) || (month == 5 && day == 1) || (month == 10 && day == 3) ||
            (month == 12 && (day == 25 || day == 26)))
            return true;
        // The start value 0 matches no QDate year, so the first call that gets here calculates
        // Easter. A walk over many days then calculates it once per calendar year it passes
        // through.
        if (aDate.year() != fYear) {
            fYear = aDate.year();
            fEaster = easterSunday(fYear);
        }
        // Days after Easter Sunday, negative before it. With Easter on 31 March 2024, 9 May is 39
        // and therefore Ascension Day.
        switch (fEaster.daysTo(aDate)) {
        case -2: // Good Friday
        case 0:  // Easter Sunday
        case 1:  // Easter Monday
        case 39: // Ascension Day
        case 49: // Whit Sunday
        case 50: // Whit Monday
            return true;
        default:
            return false;
        }
    }

private:
    int fYear = 0;
    QDate fEaster;
};

// --- Reading dates ----------------------------------------------------------------

// A run of 1..aMaxDigits ASCII digits at aPos; advances aPos.
bool scanNumber(QStringView aText, qsizetype &aPos, int aMaxDigits, int &aValue, int &aDigits)
{
    aValue = 0;
    aDigits = 0;
    while (aPos < aText.size() && aText[aPos] >= u'0' && aText[aPos] <= u'9') {
        // A run that is too long makes the scan fail instead of being cut off, so "123." is no
        // day. The limit also keeps the value small enough for an int. After a failure aPos may
        // have moved, so the caller has to give up.
        if (++aDigits > aMaxDigits)
            return false;
        aValue = aValue * 10 + (aText[aPos].unicode() - u'0');
        ++aPos;
    }
    return aDigits > 0;
}

// Moves aPos only on a match, which lets callers test for an optional mark and carry on at the
// same place.
bool scanChar(QStringView aText, qsizetype &aPos, QChar aChar)
{
    if (aPos < aText.size() && aText[aPos] == aChar) {
        ++aPos;
        return true;
    }
    return false;
}

} // namespace

bool ReadGermanDateTime(QStringView aText, bool aAllowTime, TDateTime &aResult)
{
    // Reads "d.m", "d.m.", "d.m.yy" and "d.m.yyyy", with a time behind blanks when allowed.
    // aResult is written only on success, so the caller's value survives a failed attempt.
    qsizetype pos = 0;
    int day = 0, month = 0, year = 0, digits = 0;
    if (!scanNumber(aText, pos, 2, day, digits) || !scanChar(aText, pos, u'.') ||
        !scanNumber(aText, pos, 2, month, digits))
        return false;
    // The year is left out when the text ends after the month or a blank follows: "24.12." and
    // "24.12. 18:00" both take the current year.
    if (scanChar(aText, pos, u'.') && pos < aText.size() && aText[pos] != u' ') {
        if (!scanNumber(aText, pos, 4, year, digits))
            return false;
        // The number of digits written decides, not the value: "05" is expanded to a full year,
        // "0005" stays year 5.
        if (digits <= 2)
            year = ExpandTwoDigitYear(year);
    } else {
        year = KOBUClock::Today().year();
    }
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        return false;
    TDateTime time = 0;
    if (pos < aText.size()) {
        if (!aAllowTime || aText[pos] != u' ')
            return false;
        while (pos < aText.size() && aText[pos] == u' ')
            ++pos;
        int hour = 0, minute = 0, second = 0;
        // At least the hour must follow the blanks, so a text with trailing blanks fails here;
        // ReadDateText trims first. Minutes and seconds are optional: "1.5.2024 8" means eight
        // o'clock.
        if (!scanNumber(aText, pos, 2, hour, digits))
            return false;
        if (scanChar(aText, pos, u':')) {
            if (!scanNumber(aText, pos, 2, minute, digits))
                return false;
            if (scanChar(aText, pos, u':') && !scanNumber(aText, pos, 2, second, digits))
                return false;
        }
        // Anything left over behind the time makes the whole text invalid.
        if (pos != aText.size() || !TryEncodeTime(hour, minute, second, 0, time))
            return false;
    }
    aResult = ComposeDateTime(date, time);
    return true;
}

namespace {

// In lower case because readByMasks lowers the name before it searches. The place in the list plus
// one is the month, so the order must stay.
const QStringList &germanMonthNames()
{
    static const QStringList names =
        QString::fromUtf8("januar;februar;märz;april;mai;juni;juli;august;september;oktober;"
                          "november;dezember")
            .split(u';');
    return names;
}

// The date of the runs of a mask; aDefault when they form no valid date or time.
TDateTime fromRuns(int aYear, int aMonth, int aDay, int aHour, int aMinute, int aSecond,
                   TDateTime aDefault)
{
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(aYear, aMonth, aDay, date) ||
        !TryEncodeTime(aHour, aMinute, aSecond, 0, time))
        return aDefault;
    return ComposeDateTime(date, time);
}

int runValue(const QString &aRun)
{
    // The -1 for a run that is no number is refused later as a day, month, year or hour, so
    // fromRuns ends with the default.
    return KOBUText::TextToInt(aRun).value_or(-1);
}

// The masks of the tolerant reader, tried in this order once the German form and the
// words have not matched. The first mask that fits decides.
TDateTime readByMasks(const QString &aText, TDateTime aDefault)
{
    enum Kind {
        YMD2, // year (window rule only for exactly two digits), month, day
        DMY,
        DMYDot,
        YMDDash,
        MDY,
        DayMonthNameYear,
        Compact,
        DMYHNS,
        YMDHNS,
        DMYHN,
        MonthYear,
        IsoOffset,
    };
    struct Mask
    {
        const char16_t *mask;
        Kind kind;
    };
    static constexpr std::array<Mask, 12> masks = {{
        {u"%R14-%R12-%R12", YMD2},
        {u"%R12-%R12-%R14", DMY},
        {u"%R12.%R12.%R14", DMYDot},
        {u"%R24-%R12.%R12", YMDDash},
        {u"%R12/%R12/%R24", MDY},
        {u"%R12. %A3- %R24", DayMonthNameYear},
        {u"%R68", Compact},
        {u"%R12.%R12.%R14 %R12:%R12:%R12", DMYHNS},
        {u"%R14-%R12-%R12 %R12:%R12:%R12", YMDHNS},
        {u"%R12.%R12.%R14 %R12:%R12", DMYHN},
        {u"%R12/%R14", MonthYear},
        {u"%R14-%R12-%R12T%R12:%R12:%R12+%R12:%R12", IsoOffset},
    }};

    QStringList runs;
    // The order of the table matters. "24-05-01" fits the first mask and is read as year 24, month
    // 5, day 1, before the day-first mask gets its turn. A mask that fits but gives no valid date
    // ends the search with aDefault; later masks are not tried.
    for (const Mask &m : masks) {
        if (!MatchMask(QString::fromUtf16(m.mask), aText, &runs))
            continue;
        auto v = [&runs](int i) {
            return runValue(runs.at(i));
        };
        // For year runs: two-digit years are expanded, longer ones pass through unchanged.
        auto y = [&runs](int i) {
            return ExpandTwoDigitYear(runValue(runs.at(i)));
        };
        switch (m.kind) {
        case YMD2:
            // Only a run of exactly two digits is expanded, so a year written with one digit stays
            // as it is.
            return fromRuns(runs.at(0).size() == 2 ? ExpandTwoDigitYear(v(0)) : v(0), v(1), v(2), 0,
                            0, 0, aDefault);
        case DMY:
        case DMYDot:
            return fromRuns(y(2), v(1), v(0), 0, 0, 0, aDefault);
        case YMDDash:
            return fromRuns(y(0), v(1), v(2), 0, 0, 0, aDefault);
        case MDY:
            return fromRuns(y(2), v(0), v(1), 0, 0, 0, aDefault);
        case DayMonthNameYear: {
            // Month names are compared without regard to case ("1. Mai 2024").
            const int month = germanMonthNames().indexOf(KOBUText::Lower(runs.at(1))) + 1;
            // indexOf gives -1 for an unknown name, which the added 1 has turned into 0.
            if (month == 0)
                return aDefault;
            return fromRuns(y(2), month, v(0), 0, 0, 0, aDefault);
        }
        case Compact: {
            const QString &digits = runs.at(0);
            if (digits.size() == 8)
                return fromRuns(runValue(digits.left(4)), runValue(digits.mid(4, 2)),
                                runValue(digits.mid(6, 2)), 0, 0, 0, aDefault);
            // Six digits are yymmdd, so "240501" is 1 May of year 24 after expansion. Seven digits
            // fit neither form and give the default.
            if (digits.size() == 6)
                return fromRuns(ExpandTwoDigitYear(runValue(digits.left(2))),
                                runValue(digits.mid(2, 2)), runValue(digits.mid(4, 2)), 0, 0, 0,
                                aDefault);
            return aDefault;
        }
        case DMYHNS:
            return fromRuns(y(2), v(1), v(0), v(3), v(4), v(5), aDefault);
        case YMDHNS:
        // The two runs of the offset are ignored: a text ending in "T10:00:00+02:00" gives 10:00,
        // the clock time as written, without conversion.
        case IsoOffset:
            return fromRuns(y(0), v(1), v(2), v(3), v(4), v(5), aDefault);
        case DMYHN:
            return fromRuns(y(2), v(1), v(0), v(3), v(4), 0, aDefault);
        case MonthYear: {
            const int year = y(1);
            const int month = v(0);
            // Tested before DaysInMonth is asked, because that function does not check the month
            // and answers 31 for an unknown one.
            if (month < 1 || month > 12 || year < 1 || year > 9999)
                return aDefault;
            // A month without a day means its last day: "2/2024" gives 29 February 2024.
            return fromRuns(year, month, DaysInMonth(year, month), 0, 0, 0, aDefault);
        }
        }
    }
    return aDefault;
}

// --- The date expression ------------------------------------------------------------

QString asciiLower(const QString &aText)
{
    QString result = aText;
    for (QChar &c : result) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return result;
}

[[noreturn]] void raiseSyntax(const char16_t *aSyntax)
{
    throw EDateParse(quoted(QString::fromUtf16(aSyntax)));
}

const QString &item(const QStringList &aItems, int aIndex, const char16_t *aSyntax)
{
    // Item 0 is the instruction and parameters start at 1. A missing parameter raises an error
    // whose text is the expected syntax of the instruction.
    if (aItems.size() <= aIndex)
        raiseSyntax(aSyntax);
    return aItems.at(aIndex);
}

TTimeUnit unitItem(const QString &aItem)
{
    // Only the first letter counts and it must be in lower case. "month" and "m" are the same, but
    // "minute" is a month as well; minutes are written with "i".
    const auto unit = aItem.isEmpty() ? std::nullopt : TimeUnitFromLetter(aItem.at(0));
    if (!unit)
        throw EDateParse(QStringLiteral("Unknown time entity ") + quoted(aItem));
    return *unit;
}

int weekdayItem(const QString &aItem)
{
    static const std::array<const char16_t *, 7> days = {u"su", u"mo", u"tu", u"we",
                                                         u"th", u"fr", u"sa"};
    // Two letters are enough, so "mo" and "monday" are equal. The list starts with Sunday, which
    // makes the index plus one the weekday number used in the calculations.
    const QStringView prefix = QStringView(aItem).left(2);
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (prefix == QStringView(days[i]))
            return int(i) + 1;
    }
    throw EDateParse(QStringLiteral("Unknown day of week ") + quoted(aItem));
}

qint64 countItem(const QString &aItem)
{
    const auto count = KOBUText::TextToInt(aItem);
    if (!count)
        throw EDateParse(QStringLiteral("Word expected instead of ") + quoted(aItem));
    return *count;
}

// The date of an "assign" text: the German short date form, raising the conversion
// error for any other text.
TDateTime assignedDate(const QString &aText)
{
    // The words are compared in lower case because EvaluateDateExpression has lowered the
    // statement before.
    if (aText == u"<empty>")
        return 0;
    if (aText == u"<eternity>")
        return EternityDate();
    TDateTime result = 0;
    // No time is allowed here. The expression has lost its blanks by now, and a blank is what
    // separates a time from the date.
    if (!ReadGermanDateTime(aText, false, result))
        throw EKOBUError(QStringLiteral("'%1' ist kein g\u00fcltiges Datum").arg(aText));
    return result;
}

TDateTime variableDate(const QString &aItem, const IDateExpressionVariables *aVariables)
{
    const qsizetype slash = aItem.indexOf(u'/');
    const QString name = slash < 0 ? aItem : aItem.left(slash);
    int field = 0; // 0: the whole text
    if (slash >= 0) {
        const QString number = aItem.mid(slash + 1);
        // "name" takes the whole text, "name/" its first field and "name/3" the third. The lower
        // limit turns "name/0" into field 1, because 0 already stands for the whole text.
        field = number.isEmpty() ? 1 : int(std::clamp<qint64>(countItem(number), 1, INT_MAX));
    }
    // Comes after the field number has been read, so a malformed number raises an error even when
    // there are no variables.
    if (!aVariables)
        return 0;
    const QString text = aVariables->GetDateVariable(name);
    return ReadDateText(field == 0 ? text : SemiField(text, field), 0);
}

TDateTime runStatement(const QStringList &aItems, const IDateExpressionVariables *aVariables,
                       TDateTime aValue)
{
    // Item 0 always exists, since splitting even an empty statement gives one empty item. Such a
    // statement, as between two semicolons, ends in the error for an unknown instruction.
    const QString &instruction = aItems.at(0);
    if (instruction == u"plus") {
        constexpr auto syntax = u"Plus : <TimeEntity>, <Word>";
        // The unit is read in a statement of its own, because C++ does not fix the order in which
        // arguments are evaluated. This way a wrong unit is always reported before a wrong count.
        const TTimeUnit unit = unitItem(item(aItems, 1, syntax));
        return AddTimeUnits(unit, countItem(item(aItems, 2, syntax)), aValue);
    }
    if (instruction == u"minus") {
        constexpr auto syntax = u"Minus : <TimeEntity>, <Word>";
        const TTimeUnit unit = unitItem(item(aItems, 1, syntax));
        return SubtractTimeUnits(unit, countItem(item(aItems, 2, syntax)), aValue);
    }
    if (instruction == u"firstof")
        return FirstOf(unitItem(item(aItems, 1, u"FirstOf : <TimeEntity>")), aValue);
    if (instruction == u"lastof")
        return LastOf(unitItem(item(aItems, 1, u"LastOf : <TimeEntity>")), aValue);
    if (instruction == u"firstdowof") {
        constexpr auto syntax = u"FirstDOWOf : <DayOfWeek>, <TimeEntity>";
        const int weekday = weekdayItem(item(aItems, 1, syntax));
        return FirstDayOfWeekOf(weekday, unitItem(item(aItems, 2, syntax)), aValue);
    }
    if (instruction == u"lastdowof") {
        constexpr auto syntax = u"LastDOWOf : <DayOfWeek>, <TimeEntity>";
        const int weekday = weekdayItem(item(aItems, 1, syntax));
        return LastDayOfWeekOf(weekday, unitItem(item(aItems, 2, syntax)), aValue);
    }
    if (instruction == u"priordow")
        return PriorDayOfWeek(weekdayItem(item(aItems, 1, u"PriorDOW : <DayOfWeek>")), aValue);
    if (instruction == u"nextdow")
        return NextDayOfWeek(weekdayItem(item(aItems, 1, u"NextDOW : <DayOfWeek>")), aValue);
    // This instruction, like "assign" and "var", ignores the value reached so far and begins anew.
    if (instruction == u"today")
        return DateToday();
    if (instruction == u"assign")
        return assignedDate(item(aItems, 1, u"Assign : <Date>"));
    if (instruction == u"var")
        return variableDate(item(aItems, 1, u"Assign : <Date>"), aVariables);
    throw EDateParse(QStringLiteral("Unknown Instruction ") + quoted(instruction));
}

// A number of ASCII digits from a fixed place of a text; nothing when it is not one.
std::optional<int> digitsAt(const QString &aText, qsizetype aIndex, qsizetype aCount)
{
    // aIndex counts from 1, as the callers' places show: 1, 5 and 7 for the parts of yyyymmdd.
    return KOBUText::TextToInt(KOBUText::Copy(aText, aIndex, aCount));
}

} // namespace

std::optional<TTimeUnit> TimeUnitFromLetter(QChar aLetter)
{
    // The digits name the length in months, matching the factors in AddTimeUnits: 6, 4 and 3.
    // Upper-case letters are not known here, so callers have to lower them first.
    switch (aLetter.unicode()) {
    case u'y':
        return TTimeUnit::Year;
    case u'6':
        return TTimeUnit::HalfYear;
    case u'4':
        return TTimeUnit::Third;
    case u'3':
        return TTimeUnit::Quarter;
    case u'm':
        return TTimeUnit::Month;
    case u'w':
        return TTimeUnit::Week;
    case u'd':
        return TTimeUnit::Day;
    case u'h':
        return TTimeUnit::Hour;
    case u'i':
        return TTimeUnit::Minute;
    case u's':
        return TTimeUnit::Second;
    case u'x':
        return TTimeUnit::WorkingDay;
    default:
        return std::nullopt;
    }
}

TDateTime EvaluateDateExpression(const QString &aExpression,
                                 const IDateExpressionVariables *aVariables, TDateTime aStart)
{
    QString text = aExpression;
    // Example with the start value 15 January 2024: "Plus : m, 1; LastOf : m" loses its blanks,
    // the first statement gives 15 February 2024, and the second gives 29 February 2024.
    text.remove(u' ');
    TDateTime value = aStart;
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf(u';');
        // The whole statement is lowered, parameters included, so a variable provider is asked for
        // names in lower case and without blanks.
        const QString statement = asciiLower(end < 0 ? text : text.left(end));
        // A semicolon at the very end leaves an empty text and simply ends the loop.
        text = end < 0 ? QString() : text.mid(end + 1);
        QStringList items;
        qsizetype start = 0;
        // Runs one step past the last character so that the final item is closed as well. Comma
        // and colon separate alike, so "plus:m,1" gives the items "plus", "m" and "1".
        for (qsizetype i = 0; i <= statement.size(); ++i) {
            if (i == statement.size() || statement.at(i) == u',' || statement.at(i) == u':') {
                items.append(statement.mid(start, i - start));
                start = i + 1;
            }
        }
        value = runStatement(items, aVariables, value);
    }
    return value;
}

int ExpandTwoDigitYear(int aYear)
{
    // Negative values pass through unchanged, so the -1 of a run that is no number remains
    // recognisable as invalid.
    if (aYear < 0 || aYear >= 100)
        return aYear;
    return aYear < KOBUTwoDigitYearWindow ? 2000 + aYear : 1900 + aYear;
}

TDateTime ReadDateText(const QString &aText, TDateTime aDefault)
{
    QString text = aText.trimmed();
    if (text.isEmpty())
        return aDefault;
    // This text means "no date" and gives 0 even when the caller has set another default.
    if (text == u"00")
        return 0;
    // Midnight is cut off so that masks without a time can match. No mask takes "2024-05-01 00:00"
    // as it stands, but the remaining "2024-05-01" fits the first one.
    if (text.endsWith(u" 00:00"))
        text.chop(6);
    TDateTime result = 0;
    if (ReadGermanDateTime(text, true, result))
        return result;
    const QString word = KOBUText::Lower(text);
    if (word == u"ewig")
        return EternityDate();
    if (word == u"heute" || word == u"morgen" || word == u"gestern") {
        const TDateTime now = DateTimeNow();
        // Returns the present moment with its time of day, and the two other words keep that time
        // too, while "today" in a date expression asks DateToday.
        if (word == u"heute")
            return now;
        // Tomorrow or yesterday of 31 December 9999 or 1 January 0001 is no date.
        const qint64 msecs = DateTimeToMSecs(now) + (word == u"morgen" ? 1 : -1) * kMSecsPerDay;
        const TDateTime moved = MSecsToDateTime(msecs);
        return IsValidDateTime(moved) ? moved : aDefault;
    }
    return readByMasks(text, aDefault);
}

namespace {

// ParseDateText; std::nullopt with the offending text in aBadNumber when the day or
// month of the dotted form is not a number.
std::optional<TDateTime> parseDateText(const QString &aText, QString &aBadNumber)
{
    using KOBUText::Copy;
    using KOBUText::CopyFrom;
    using KOBUText::Pos;
    // An empty text is a valid answer of 0 and no failure. Nothing is returned only when the day
    // or month of the dotted form is not a number; other unreadable texts also give 0.
    if (aText.isEmpty())
        return 0.0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const qsizetype firstDot = Pos(u'.', aText);
    // Positions count from 1 here, and 0 means not found. A first dot at 2 or 3 stands behind a
    // day of one or two digits; every other text is treated as the compact form.
    if (firstDot == 2 || firstDot == 3) {
        // Dotted form: d.m.yy or d.m.yyyy, optionally followed by " hh:nn:ss".
        const QString dayText = Copy(aText, 1, firstDot - 1);
        QString rest = CopyFrom(aText, firstDot + 1);
        const qsizetype secondDot = Pos(u'.', rest);
        const QString monthText = secondDot == 0 ? rest : Copy(rest, 1, secondDot - 1);
        const auto d = KOBUText::TextToInt(dayText);
        const auto m = KOBUText::TextToInt(monthText);
        if (!d || !m) {
            aBadNumber = d ? monthText : dayText;
            return std::nullopt;
        }
        day = *d;
        month = *m;
        rest = secondDot == 0 ? QString() : CopyFrom(rest, secondDot + 1);
        // A year of two digits is recognised by what follows it, the end of the text or a blank.
        // The size test stands before at(2) so that the character exists.
        if (rest.size() == 2 || (rest.size() >= 3 && rest.at(2) == u' ')) {
            const auto y = digitsAt(rest, 1, 2);
            if (!y)
                return 0.0;
            // The limit is fixed at 10 and independent of the window in ExpandTwoDigitYear: "09"
            // becomes 2009 and "10" becomes 1910.
            year = *y < 10 ? 2000 + *y : 1900 + *y;
            // Skips the two digits and the blank, leaving just the time; the branch below skips
            // four digits and the blank.
            rest = CopyFrom(rest, 4);
        } else {
            const auto y = digitsAt(rest, 1, 4);
            if (!y)
                return 0.0;
            year = *y;
            rest = CopyFrom(rest, 6);
        }
        // Only a rest of exactly eight characters is read as hh:nn:ss. With any other length the
        // time stays at midnight.
        if (rest.size() == 8) {
            hour = digitsAt(rest, 1, 2).value_or(0);
            minute = digitsAt(rest, 4, 2).value_or(0);
            second = digitsAt(rest, 7, 2).value_or(0);
        }
    } else {
        // Compact form YYYYMMDD[HHNNSS]. A date part that is not a number makes the text
        // no date (rather than a made-up day of 1899).
        if (aText.size() < 8)
            return 0.0;
        const auto y = digitsAt(aText, 1, 4);
        const auto m = digitsAt(aText, 5, 2);
        const auto d = digitsAt(aText, 7, 2);
        if (!y || !m || !d)
            return 0.0;
        year = *y;
        month = *m;
        day = *d;
        // The time needs all six digits. Texts of 8 to 13 characters give the date alone, at
        // midnight.
        if (aText.size() > 13) {
            hour = digitsAt(aText, 9, 2).value_or(0);
            minute = digitsAt(aText, 11, 2).value_or(0);
            second = digitsAt(aText, 13, 2).value_or(0);
        }
    }
    if (month == 0 || day == 0)
        return 0.0;
    return fromRuns(year, month, day, hour, minute, second, 0);
}

} // namespace

std::optional<TDateTime> TryParseDateText(const QString &aText)
{
    QString badNumber;
    // A result of 0 is still a result: apart from a bad day or month number, a text that is no
    // date gives 0 and not nothing.
    return parseDateText(aText, badNumber);
}

TDateTime ParseDateText(const QString &aText)
{
    QString badNumber;
    const auto result = parseDateText(aText, badNumber);
    // Names only the part that failed, so for "1.x.2024" the message quotes "x".
    if (!result)
        throw EKOBUError(QStringLiteral("'%1' ist kein g\u00fcltiger Integerwert").arg(badNumber));
    return *result;
}

QString DateToStorage(TDateTime aDate)
{
    const QDate date = calendarDate(aDate);
    const QTime time = DateTimeToQTime(aDate);
    QString result = QStringLiteral("%1%2%3")
                         .arg(date.year(), 4, 10, QLatin1Char('0'))
                         .arg(date.month(), 2, 10, QLatin1Char('0'))
                         .arg(date.day(), 2, 10, QLatin1Char('0'));
    // Midnight is written without a time, so the text has 8 or 14 digits. StorageToDateTime reads
    // only the long form; CompactToDateTime reads both. Milliseconds are dropped.
    if (time.msecsSinceStartOfDay() != 0)
        result += QStringLiteral("%1%2%3")
                      .arg(time.hour(), 2, 10, QLatin1Char('0'))
                      .arg(time.minute(), 2, 10, QLatin1Char('0'))
                      .arg(time.second(), 2, 10, QLatin1Char('0'));
    return result;
}

TDateTime StorageToDateTime(const QString &aText)
{
    if (aText.size() != 14)
        return 0;
    // Digits are tested one by one so that signs or blanks never reach the number conversion.
    for (const QChar c : aText) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    auto part = [&aText](qsizetype aIndex, qsizetype aCount) {
        return digitsAt(aText, aIndex, aCount).value_or(-1);
    };
    return fromRuns(part(1, 4), part(5, 2), part(7, 2), part(9, 2), part(11, 2), part(13, 2), 0);
}

QString ShortDateFormatYYYY()
{
    // A two-digit year in the configured format is widened, so "dd.mm.yy" becomes "dd.mm.yyyy". A
    // format that already has four is left alone, as the replacement would add two more.
    QString format = QString::fromUtf16(KOBUShortDateFormat);
    if (!format.contains(u"yyyy", Qt::CaseInsensitive)) {
        const qsizetype at = format.indexOf(u"yy", 0, Qt::CaseInsensitive);
        if (at >= 0)
            format.replace(at, 2, QStringLiteral("yyyy"));
    }
    return format;
}

QString DateText(TDateTime aDate)
{
    // Both "no date" and "for ever" are shown as empty text.
    if (aDate == 0 || IsEternity(aDate))
        return {};
    return FormatDateTime(ShortDateFormatYYYY(), aDate);
}

QString DateRangeText(TDateTime aStart, TDateTime aEnd)
{
    const QDate start = calendarDate(aStart);
    const QDate end = calendarDate(aEnd);
    // Leaves out what both dates share. With the format dd.mm.yyyy, 28 February to 3 March 2024
    // gives "28.02.-03.03.2024", 1 to 5 May gives "01.-05.05.2024", and a single day gives just
    // that date. An eternal end date in another year leaves "01.01.2024-", since DateText is empty
    // for it.
    if (start.year() != end.year())
        return DateText(aStart) + u'-' + DateText(aEnd);
    if (start.month() != end.month())
        return FormatDateTime(QStringLiteral("dd.mm."), aStart) + u'-' + DateText(aEnd);
    if (start.day() == end.day())
        return DateText(aEnd);
    return FormatDateTime(QStringLiteral("dd."), aStart) + u'-' + DateText(aEnd);
}

QString QuarterText(TDateTime aDate)
{
    return QString::number((calendarDate(aDate).month() - 1) / 3 + 1);
}

TDateTime EternityDate()
{
    return encode(2999, 12, 31);
}

bool IsEternity(TDateTime aDate)
{
    const TDateTime day = DateOf(aDate);
    // Two dates count as eternal, 31 December 2999 and 31 December 2099, but EternityDate produces
    // only the first. The time of day is ignored.
    return day == EternityDate() || day == encode(2099, 12, 31);
}

bool IsLeapYear(int aYear)
{
    return (aYear % 4 == 0 && aYear % 100 != 0) || aYear % 400 == 0;
}

// The month is not checked; a number outside 1..12 gives 31, so callers must test it first.
int DaysInMonth(int aYear, int aMonth)
{
    switch (aMonth) {
    case 2:
        return IsLeapYear(aYear) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

int DayOfWeek(TDateTime aDate)
{
    return weekdayOf(calendarDate(aDate));
}

int YearOf(TDateTime aDate)
{
    return calendarDate(aDate).year();
}

int MonthOf(TDateTime aDate)
{
    return calendarDate(aDate).month();
}

int DayOf(TDateTime aDate)
{
    return calendarDate(aDate).day();
}

TDateTime AddTimeUnits(TTimeUnit aUnit, qint64 aCount, TDateTime aDate)
{
    switch (aUnit) {
    case TTimeUnit::Day:
        // The time of day is dropped for days, weeks and all month-based units. Hours, minutes,
        // seconds and working days keep it.
        return shiftDays(DateOf(checked(aDate)), aCount);
    case TTimeUnit::Week:
        // Tested before the multiplication by 7, which could otherwise overflow; shiftDays then
        // tests the product.
        if (aCount > kMaxDayCount || aCount < -kMaxDayCount)
            raiseOutOfRange();
        return shiftDays(DateOf(checked(aDate)), aCount * 7);
    case TTimeUnit::Hour:
    case TTimeUnit::Minute:
    case TTimeUnit::Second: {
        const qint64 unit = aUnit == TTimeUnit::Hour     ? 3600000
                            : aUnit == TTimeUnit::Minute ? 60000
                                                         : 1000;
        // The limit in seconds is 3.456 * 10^11. Even multiplied by the 3600000 milliseconds of an
        // hour this is about 1.24 * 10^18 and fits into a qint64.
        if (aCount > kMaxDayCount * 86400 || aCount < -kMaxDayCount * 86400)
            raiseOutOfRange();
        return checked(MSecsToDateTime(DateTimeToMSecs(checked(aDate)) + aCount * unit));
    }
    case TTimeUnit::WorkingDay:
        return AddWorkingDays(aCount, aDate);
    case TTimeUnit::Year:
        if (aCount > kMaxMonthCount || aCount < -kMaxMonthCount)
            raiseOutOfRange();
        return shiftMonths(aDate, aCount * 12);
    case TTimeUnit::HalfYear:
    case TTimeUnit::Third:
    case TTimeUnit::Quarter:
    case TTimeUnit::Month: {
        const int months = aUnit == TTimeUnit::HalfYear  ? 6
                           : aUnit == TTimeUnit::Third   ? 4
                           : aUnit == TTimeUnit::Quarter ? 3
                                                         : 1;
        if (aCount > kMaxMonthCount || aCount < -kMaxMonthCount)
            raiseOutOfRange();
        return shiftMonths(aDate, aCount * months);
    }
    }
    raiseOutOfRange();
}

TDateTime SubtractTimeUnits(TTimeUnit aUnit, qint64 aCount, TDateTime aDate)
{
    // The smallest qint64 has no positive counterpart, so negating it would overflow.
    if (aCount == std::numeric_limits<qint64>::min())
        raiseOutOfRange();
    return AddTimeUnits(aUnit, -aCount, aDate);
}

TDateTime FirstOf(TTimeUnit aUnit, TDateTime aDate)
{
    const QDate d = calendarDate(aDate);
    switch (aUnit) {
    case TTimeUnit::Day:
        return DateOf(aDate);
    case TTimeUnit::Week:
        // The Sunday on or before the date (LastOf gives the Sunday on or after it).
        return shiftDays(aDate, -(weekdayOf(d) - 1));
    case TTimeUnit::Year:
        return encode(d.year(), 1, 1);
    case TTimeUnit::HalfYear:
        return encode(d.year(), d.month() <= 6 ? 1 : 7, 1);
    case TTimeUnit::Third:
        // Integer division finds the start of the block: month 7 gives (7 - 1) / 4 * 4 + 1 = 5, so
        // the block of four months begins in May. Quarters work alike with 3.
        return encode(d.year(), (d.month() - 1) / 4 * 4 + 1, 1);
    case TTimeUnit::Quarter:
        return encode(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
    default:
        // Months end up here, and so do hours, minutes, seconds and working days.
        return encode(d.year(), d.month(), 1);
    }
}

TDateTime LastOf(TTimeUnit aUnit, TDateTime aDate)
{
    const QDate d = calendarDate(aDate);
    auto lastOfMonth = [&d](int aMonth) {
        return encode(d.year(), aMonth, DaysInMonth(d.year(), aMonth));
    };
    switch (aUnit) {
    case TTimeUnit::Day:
        return aDate;
    case TTimeUnit::Week:
        // The Sunday on or after the date: Wednesday is 4 and moves (8 - 4) % 7 = 4 days, while
        // Sunday is 1 and moves 7 % 7 = 0. The time of day is kept.
        return shiftDays(aDate, (8 - weekdayOf(d)) % 7);
    case TTimeUnit::Year:
        return lastOfMonth(12);
    case TTimeUnit::HalfYear:
        return lastOfMonth(d.month() <= 6 ? 6 : 12);
    case TTimeUnit::Third:
        return lastOfMonth((d.month() - 1) / 4 * 4 + 4);
    case TTimeUnit::Quarter:
        return lastOfMonth((d.month() - 1) / 3 * 3 + 3);
    default:
        return lastOfMonth(d.month());
    }
}

TDateTime FirstDayOfWeekOf(int aWeekday, TTimeUnit aUnit, TDateTime aDate)
{
    checkWeekday(aWeekday);
    if (aUnit == TTimeUnit::Day)
        return aDate;
    // The first day of the period itself counts. 1 May 2024 is a Wednesday, so the first Monday
    // lies (2 - 4 + 7) % 7 = 5 days later, on 6 May.
    return NextDayOfWeek(aWeekday, FirstOf(aUnit, aDate));
}

TDateTime LastDayOfWeekOf(int aWeekday, TTimeUnit aUnit, TDateTime aDate)
{
    checkWeekday(aWeekday);
    if (aUnit == TTimeUnit::Day)
        return aDate;
    return PriorDayOfWeek(aWeekday, LastOf(aUnit, aDate));
}

TDateTime PriorDayOfWeek(int aWeekday, TDateTime aDate)
{
    checkWeekday(aWeekday);
    // A date that already falls on the weekday is returned itself, without its time, and not the
    // one a week earlier. Adding 7 keeps the remainder from becoming negative.
    return shiftDays(DateOf(checked(aDate)), -((DayOfWeek(aDate) - aWeekday + 7) % 7));
}

TDateTime NextDayOfWeek(int aWeekday, TDateTime aDate)
{
    checkWeekday(aWeekday);
    return shiftDays(DateOf(checked(aDate)), (aWeekday - DayOfWeek(aDate) + 7) % 7);
}

TDateTime EasterSunday(int aYear)
{
    if (aYear < 1 || aYear > 9999)
        raiseOutOfRange();
    return QDateToDateTime(easterSunday(aYear));
}

bool IsEasterSunday(TDateTime aDate)
{
    const QDate d = calendarDate(aDate);
    return d == easterSunday(d.year());
}

bool IsNonWorkingDay(TDateTime aDate)
{
    return NonWorkingDays()(calendarDate(aDate));
}

TDateTime AddWorkingDays(qint64 aCount, TDateTime aDate)
{
    checked(aDate);
    // A count of 0 returns the date as it is, even when it is a weekend or a holiday.
    if (aCount == 0)
        return aDate;
    // Every working day takes at least one calendar day, so a count beyond the days
    // left in the years 1..9999 can never be reached; say so at once.
    const int step = aCount > 0 ? 1 : -1;
    const qint64 wanted = aCount > 0 ? aCount : -aCount;
    const QDate start = calendarDate(aDate);
    const qint64 daysLeft =
        step > 0 ? start.daysTo(QDate(9999, 12, 31)) : QDate(1, 1, 1).daysTo(start);
    if (wanted > daysLeft)
        raiseOutOfRange();
    NonWorkingDays nonWorking;
    QDate day = start;
    qint64 counted = 0;
    while (counted < wanted) {
        // Tested again on each step, because weekends and holidays use up calendar days that the
        // estimate above did not subtract.
        if (day == (step > 0 ? QDate(9999, 12, 31) : QDate(1, 1, 1)))
            raiseOutOfRange();
        // The start date itself is never counted. From Wednesday 8 May 2024 one working day leads
        // to Friday 10 May, since the 9th is Ascension Day, and two lead to Monday 13 May.
        day = day.addDays(step);
        if (!nonWorking(day))
            ++counted;
    }
    // The distance is applied to the value passed in, so its time of day is kept.
    return shiftDays(aDate, start.daysTo(day));
}

QString CapitalizeName(const QString &aText, int aMode)
{
    QString text = KOBUText::Lower(aText);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The dot counts as a word boundary too, which turns "e.v." into "E.V.", one of the forms
        // that mode 3 looks for.
        if (i == 0 || text.at(i - 1) == u' ' || text.at(i - 1) == u'-' || text.at(i - 1) == u'.')
            text[i] = text.at(i).toUpper();
    }
    switch (aMode) {
    case 1: {
        // Searches and replacements are paired by their place in the two lists, so a new entry has
        // to go into both at the same position. This holds for the other modes as well.
        static const QStringList searches = {
            QStringLiteral("Vom "), QStringLiteral("F\u00fcr "), QStringLiteral("Zur "),
            QStringLiteral("De "),  QStringLiteral("Von "),      QStringLiteral("Van "),
            QStringLiteral("Auf "), QStringLiteral("Zu "),       QStringLiteral("Zum "),
            QStringLiteral("An "),  QStringLiteral("Der "),      QStringLiteral("Dem "),
            QStringLiteral("Den "), QStringLiteral("C/o "),      QStringLiteral("Gmbh "),
            QStringLiteral("Ag "),  QStringLiteral("Kg "),       QStringLiteral("D'")};
        static const QStringList replacements = {
            QStringLiteral("vom "), QStringLiteral("f\u00fcr "), QStringLiteral("zur "),
            QStringLiteral("de "),  QStringLiteral("von "),      QStringLiteral("van "),
            QStringLiteral("auf "), QStringLiteral("zu "),       QStringLiteral("zum "),
            QStringLiteral("an "),  QStringLiteral("der "),      QStringLiteral("dem "),
            QStringLiteral("den "), QStringLiteral("c/o "),      QStringLiteral("GmbH "),
            QStringLiteral("AG "),  QStringLiteral("KG "),       QStringLiteral("d'")};
        // The added blank lets the last word match, since nearly all entries end in one: "Muster
        // Gmbh" becomes "Muster GmbH". The loop afterwards removes this blank and any others at
        // the end.
        text = MultiReplace(text + u' ', searches, replacements, false);
        while (text.endsWith(u' '))
            text.chop(1);
        break;
    }
    case 2: {
        static const QStringList searches = {
            QStringLiteral(" Auf "), QStringLiteral(" Am "),  QStringLiteral(" An "),
            QStringLiteral(" Bei "), QStringLiteral(" Dem "), QStringLiteral(" Den "),
            QStringLiteral(" Der "), QStringLiteral(" Im "),  QStringLiteral(" In ")};
        static const QStringList replacements = {
            QStringLiteral(" auf "), QStringLiteral(" am "),  QStringLiteral(" an "),
            QStringLiteral(" bei "), QStringLiteral(" dem "), QStringLiteral(" den "),
            QStringLiteral(" der "), QStringLiteral(" im "),  QStringLiteral(" in ")};
        // No blanks are put around the text here, so a word at the beginning keeps its capital:
        // "Am Markt" stays, while "Haus Am Markt" becomes "Haus am Markt".
        text = MultiReplace(text, searches, replacements, false);
        break;
    }
    case 3: {
        // The entries for slashes and double blanks come first, because the words after them are
        // matched with one blank on each side.
        static const QStringList searches = {
            QStringLiteral("/ "),     QStringLiteral(" /"),     QStringLiteral("  "),
            QStringLiteral(" Ev. "),  QStringLiteral(" E.V "),  QStringLiteral(" Ev "),
            QStringLiteral(" E.V. "), QStringLiteral(" Sv "),   QStringLiteral(" Tv "),
            QStringLiteral(" Sc "),   QStringLiteral(" Asv "),  QStringLiteral(" Tg "),
            QStringLiteral(" Tsv "),  QStringLiteral(" Tsg "),  QStringLiteral(" Tus "),
            QStringLiteral(" Tsc "),  QStringLiteral(" Vfl "),  QStringLiteral(" V "),
            QStringLiteral(" V. "),   QStringLiteral(" Von "),  QStringLiteral(" Fc "),
            QStringLiteral(" Vhs "),  QStringLiteral(" Ftsv "), QStringLiteral(" Und "),
            QStringLiteral(" V.1"),   QStringLiteral(" U."),    QStringLiteral(" Sportv ")};
        static const QStringList replacements = {
            QStringLiteral("/"),      QStringLiteral("/"),      QStringLiteral(" "),
            QStringLiteral(" e.V. "), QStringLiteral(" e.V. "), QStringLiteral(" e.V. "),
            QStringLiteral(" e.V. "), QStringLiteral(" SV "),   QStringLiteral(" TV "),
            QStringLiteral(" SC "),   QStringLiteral(" ASV "),  QStringLiteral(" TG "),
            QStringLiteral(" TSV "),  QStringLiteral(" TSG "),  QStringLiteral(" TUS "),
            QStringLiteral(" TSC "),  QStringLiteral(" VfL "),  QStringLiteral(" von "),
            QStringLiteral(" von "),  QStringLiteral(" von "),  QStringLiteral(" FC "),
            QStringLiteral(" VHS "),  QStringLiteral(" FTSV "), QStringLiteral(" und "),
            QStringLiteral(" von 1"), QStringLiteral(" und "),  QStringLiteral(" Sportverein ")};
        // The blanks on both sides let the first and the last word match: "tsv nord e.v." is
        // capitalized to "Tsv Nord E.V." and ends as "TSV Nord e.V.".
        text = MultiReplace(u' ' + text + u' ', searches, replacements, false);
        // Drop the first and the last character (the blanks put around the text; an
        // empty name has shrunk to one blank).
        text = text.size() < 2 ? QString() : text.mid(1, text.size() - 2);
        break;
    }
    default:
        break;
    }
    return text;
}
