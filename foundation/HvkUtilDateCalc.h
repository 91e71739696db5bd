#pragma once

#include "KOBUDateTime.h"
#include "KOBUError.h"

#include <QString>

#include <optional>

// Date calculations on TDateTime values: the date-expression language, the tolerant
// date reader, the storage form of dates, date texts, German holidays and working
// days, and the capitalisation of names.
//
// Every value these procedures produce lies in the years 1..9999; arithmetic that
// would leave that range raises EDateParse instead of giving a made-up date.

// The error of the date expression and of date arithmetic.
class EDateParse : public EKOBUError
{
public:
    using EKOBUError::EKOBUError;
};

// Time units of the date arithmetic.
enum class TTimeUnit {
    Year,
    HalfYear, // six months
    Third,    // four months
    Quarter,  // three months
    Month,
    Week,
    Day,
    Hour,
    Minute,
    Second,
    WorkingDay,
};

// The unit of an expression's unit letter: y 6 4 3 m w d h i s x (lower case).
std::optional<TTimeUnit> TimeUnitFromLetter(QChar aLetter);

// Variables of the date expression's "var" instruction.
class IDateExpressionVariables
{
public:
    virtual ~IDateExpressionVariables() = default;
    // The text of a variable (the name arrives lower-cased).
    virtual QString GetDateVariable(const QString &aName) const = 0;
};

// Runs the statements of a date expression on aStart, for example
// "firstof:m;plus:d,14;nextdow:mo". Statements are separated by ";", items by "," or
// ":", blanks are ignored and letters compared without case. aVariables may be null.
// Raises EDateParse (or EKOBUError for an "assign" text that is no date).
TDateTime EvaluateDateExpression(const QString &aExpression,
                                 const IDateExpressionVariables *aVariables, TDateTime aStart);

// The two-digit-year window: a year below 100 becomes 2000 + year below this limit,
// 1900 + year from it on.
inline constexpr int KOBUTwoDigitYearWindow = 50;
int ExpandTwoDigitYear(int aYear);

// The German date form "d.m.yyyy", "d.m.yy" (the year by ExpandTwoDigitYear), "d.m." or
// "d.m" (the current year), with aAllowTime optionally followed by blanks and a time
// "h", "h:n" or "h:n:s". False, with aResult untouched, when the text is not wholly of
// that form or holds no valid date or time.
bool ReadGermanDateTime(QStringView aText, bool aAllowTime, TDateTime &aResult);

// The date a text stands for; aDefault when it stands for none. Never raises.
// Reads, in this order: "" (aDefault), "00" (0), German dates "14.5.2024" or "14.5."
// with an optional time "10:30[:15]", the words "ewig", "heute", "morgen", "gestern",
// then the forms 2024-05-14, 14-05-2024, 14.05.2024, 24-05.14, 05/14/2024,
// "1. Mai 2024", 20240514 or 240514, dotted and ISO forms with time, 02/2024 (the last
// day of that month) and 2024-05-14T10:30:00+02:00 (the offset is ignored).
TDateTime ReadDateText(const QString &aText, TDateTime aDefault);

// The date of a dotted ("14.05.2024 10:30:00", "1.5.24") or compact
// ("20240514[103000]") date text; 0 when it stands for none. std::nullopt when the
// day or month of the dotted form is not a number (the conversion error).
std::optional<TDateTime> TryParseDateText(const QString &aText);
// As TryParseDateText, raising EKOBUError for a day or month that is not a number.
TDateTime ParseDateText(const QString &aText);

// "YYYYMMDD", followed by "HHNNSS" when the value has a time of day.
QString DateToStorage(TDateTime aDate);
// The value of a text of exactly the form YYYYMMDDHHNNSS; 0 when any part is
// missing or invalid.
TDateTime StorageToDateTime(const QString &aText);

// The short date form with a four-digit year ("dd.mm.yyyy").
QString ShortDateFormatYYYY();
// "" for 0 and for an open end; otherwise 14.05.2019.
QString DateText(TDateTime aDate);
// 12.-14.05.2019, 30.05.-01.06.2019, 31.12.2019-01.01.2020, or one date.
QString DateRangeText(TDateTime aStart, TDateTime aEnd);
// "1".."4".
QString QuarterText(TDateTime aDate);

// The far date 31 December 2999, the open end of a range.
TDateTime EternityDate();
// Whether the day is 31 December 2999 or 31 December 2099.
bool IsEternity(TDateTime aDate);

bool IsLeapYear(int aYear);
int DaysInMonth(int aYear, int aMonth);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime aDate);
int YearOf(TDateTime aDate);
int MonthOf(TDateTime aDate);
int DayOf(TDateTime aDate);

// Day and week: the whole day plus n days or weeks. Hour, minute, second: exact,
// keeping the time of day. Working day: AddWorkingDays. Year and the month units:
// the month moves by n units (carried into the year either way), the day is cut to
// the month's length, the result has no time of day.
// Raises EDateParse when the result leaves the years 1..9999.
TDateTime AddTimeUnits(TTimeUnit aUnit, qint64 aCount, TDateTime aDate);
TDateTime SubtractTimeUnits(TTimeUnit aUnit, qint64 aCount, TDateTime aDate);

// The start of the unit that holds aDate: the whole day; the Sunday on or before aDate
// (time of day kept); 1 January; 1 January or 1 July; 1 January, 1 May or
// 1 September; the first day of the quarter; the first of the month (all other units).
TDateTime FirstOf(TTimeUnit aUnit, TDateTime aDate);
// The end: aDate itself for the day; the Sunday on or after aDate (time of day kept);
// otherwise the last day of the year, half year, third, quarter or month.
TDateTime LastOf(TTimeUnit aUnit, TDateTime aDate);
// aDate for the day unit; otherwise the first day with that weekday on or after
// FirstOf(aUnit, aDate).
TDateTime FirstDayOfWeekOf(int aWeekday, TTimeUnit aUnit, TDateTime aDate);
// aDate for the day unit; otherwise the last day with that weekday on or before
// LastOf(aUnit, aDate).
TDateTime LastDayOfWeekOf(int aWeekday, TTimeUnit aUnit, TDateTime aDate);
// The day (no time of day) with that weekday on or before / on or after aDate.
TDateTime PriorDayOfWeek(int aWeekday, TDateTime aDate);
TDateTime NextDayOfWeek(int aWeekday, TDateTime aDate);

// Easter Sunday of a year (Gregorian computus).
TDateTime EasterSunday(int aYear);
// Whether the day of aDate is Easter Sunday (any time of day).
bool IsEasterSunday(TDateTime aDate);
// Weekends and the German public holidays observed everywhere: 1 January, Good
// Friday, Easter Sunday and Monday, 1 May, Ascension, Whit Sunday and Monday,
// 3 October, 25 and 26 December. Recognised at any time of day.
bool IsNonWorkingDay(TDateTime aDate);
// Moves by n working days (days that are not non-working days), keeping the time of
// day; 0 leaves the date unchanged. Raises EDateParse when the years 1..9999 are left.
TDateTime AddWorkingDays(qint64 aCount, TDateTime aDate);

// Capitalises a name: mode 0 every word; 1 person and company names ("von", "GmbH");
// 2 street and place names ("an der"); 3 club names ("e.V.", "SV").
QString CapitalizeName(const QString &aText, int aMode);
