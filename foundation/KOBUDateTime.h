#pragma once

#include <QDate>
#include <QTime>

// The program's one date-time value: days since 30 December 1899, the time of day
// as the fraction, 0 = no date.
//
// Values before 30 December 1899 follow the classic convention of this kind of
// value: the whole part (rounded towards zero) is the day, the absolute value of the
// fraction the time of day, so -1.25 is 29 December 1899 06:00.
//
// The value covers the years 1 to 9999 (proleptic Gregorian calendar). Every
// conversion rounds to the millisecond; a time of day that rounds up to 24:00
// becomes midnight of the next day.
using TDateTime = double;

// 1 January 0001 00:00 and 31 December 9999 23:59:59.999.
inline constexpr TDateTime KOBUMinDateTime = -693593.0;
inline constexpr TDateTime KOBUMaxDateTime = 2958465.0 + 86399999.0 / 86400000.0;

// Whether the value is a finite number inside the years 1..9999.
bool IsValidDateTime(TDateTime aValue);

// The calendar date of a value (time of day ignored); a null QDate outside 1..9999.
QDate DateTimeToQDate(TDateTime aValue);
// The time of day of a value; an invalid QTime outside 1..9999.
QTime DateTimeToQTime(TDateTime aValue);

// The value of a date and a time of day. A null or invalid date, or one outside the
// years 1..9999, gives 0 (no date); an invalid time counts as midnight.
TDateTime QDateToDateTime(const QDate &aDate, const QTime &aTime = QTime(0, 0));

// Building blocks; the Try forms answer false for parts out of range.
bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime &aResult);
bool TryEncodeTime(int aHour, int aMinute, int aSecond, int aMSec, TDateTime &aResult);
// A whole day plus a time of day (a fraction 0 <= t < 1), honouring the convention
// for days before 1899.
TDateTime ComposeDateTime(TDateTime aDate, TDateTime aTime);

// The whole day of a value (no time of day) and the time of day alone (0 <= t < 1).
TDateTime DateOf(TDateTime aValue);
TDateTime TimeOf(TDateTime aValue);

// Linear milliseconds since 30 December 1899 00:00 (negative before it), for exact
// arithmetic that is not disturbed by the convention for days before 1899.
qint64 DateTimeToMSecs(TDateTime aValue);
TDateTime MSecsToDateTime(qint64 aMSecs);

// The current moment and today's date (without time of day), from the program's clock.
TDateTime DateTimeNow();
TDateTime DateToday();
