#pragma once

#include "KOBUDateTime.h"

#include <QString>

// German weekday and month names from our own tables (QLocale writes "Mo." and its
// forms change between versions). Weekdays count 1 = Sunday .. 7 = Saturday, months
// 1..12; other numbers give the empty text.
QString GermanShortDayName(int aWeekday); // "So", "Mo", ... "Sa"
QString GermanLongDayName(int aWeekday);  // "Sonntag", ... "Samstag"
QString GermanShortMonthName(int aMonth); // "Jan", "Feb", "Mär", ... "Dez"
QString GermanLongMonthName(int aMonth);  // "Januar", ... "Dezember"

// The German date and time forms the formatter uses for its compound specifiers.
inline constexpr char16_t KOBUShortDateFormat[] = u"dd.mm.yyyy";
inline constexpr char16_t KOBULongDateFormat[] = u"dddd, d. mmmm yyyy";
inline constexpr char16_t KOBUShortTimeFormat[] = u"hh:nn";
inline constexpr char16_t KOBULongTimeFormat[] = u"hh:nn:ss";

// Formats a date-time value with the classic date pattern language, German names:
//   d dd           day without / with leading zero
//   ddd dddd       short / long weekday name ("Mo", "Montag")
//   ddddd dddddd   the short / long date form above
//   m mm mmm mmmm  month number without / with leading zero, short / long name;
//                  an "m" right after an "h" or "hh" (letters only count) is the minute
//   yy yyyy        two-digit / four-digit year (one or two "y" give two digits)
//   h hh n nn s ss hour, minute, second without / with leading zero
//   z zzz          milliseconds without / with leading zeros
//   t tt c         short time form, long time form, short date form plus the long
//                  time form when the value has a time of day
//   am/pm a/p      12-hour clock with that marker (the hour follows the 12-hour clock)
//   /  :           the date separator "." and the time separator ":"
//   '...' "..."    literal text
// Specifier letters are recognised in either case; every other character is copied.
// An empty pattern means "c". Raises EKOBUError for a value outside the years 1..9999.
QString FormatDateTime(const QString &aFormat, TDateTime aValue);
