/*
 * Converts between the day-fraction value, Qt's dates and times, and linear milliseconds. Reading
 * goes through split, which rounds and checks the range; writing a day with its time mostly goes
 * through compose, its counterpart. Both treat the fraction as a distance from zero, so negative
 * values need care throughout.
 */
#include "KOBUDateTime.h"

#include "KOBUClock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kMSecsPerDay = 86400000;
// Julian day number of 30 December 1899, day 0 of the value.
constexpr qint64 kJulianDayOfZero = 2415019;
constexpr qint64 kMinDay = -693593; // 1 January 0001
constexpr qint64 kMaxDay = 2958465; // 31 December 9999

struct Parts
{
    qint64 day = 0;  // whole day, rounded towards zero
    qint64 msec = 0; // time of day, 0 .. kMSecsPerDay - 1
};

// Splits a value into its day and its time of day rounded to the millisecond.
// False for values that are not finite or lie outside the years 1..9999.
bool split(TDateTime aValue, Parts &aParts)
{
    // The coarse limit keeps the product below within qint64; the exact year limits are tested
    // after rounding.
    if (!std::isfinite(aValue) || std::fabs(aValue) > 1.0e7)
        return false;
    // Rounding the total before dividing lets a time that rounds up to 24:00 carry into the day.
    // For -1.25 the total is -108000000, giving day -1 and 21600000 ms, which is 06:00.
    const qint64 total = std::llround(aValue * double(kMSecsPerDay));
    aParts.day = total / kMSecsPerDay; // rounds towards zero, as the convention wants
    aParts.msec = (total < 0 ? -total : total) % kMSecsPerDay;
    return aParts.day >= kMinDay && aParts.day <= kMaxDay;
}

// Before day 0 the time is subtracted: day -1 at 06:00 is -1.25. Adding it would give -0.75, which
// reads as day 0 at 18:00.
TDateTime compose(qint64 aDay, qint64 aMSec)
{
    const double time = double(aMSec) / double(kMSecsPerDay);
    return aDay >= 0 ? double(aDay) + time : double(aDay) - time;
}

} // namespace

bool IsValidDateTime(TDateTime aValue)
{
    Parts p;
    return split(aValue, p);
}

QDate DateTimeToQDate(TDateTime aValue)
{
    Parts p;
    if (!split(aValue, p))
        return {};
    return QDate::fromJulianDay(p.day + kJulianDayOfZero);
}

QTime DateTimeToQTime(TDateTime aValue)
{
    Parts p;
    if (!split(aValue, p))
        return {};
    return QTime::fromMSecsSinceStartOfDay(int(p.msec));
}

TDateTime QDateToDateTime(const QDate &aDate, const QTime &aTime)
{
    if (!aDate.isValid() || aDate.year() < 1 || aDate.year() > 9999)
        return 0;
    const qint64 msec = aTime.isValid() ? aTime.msecsSinceStartOfDay() : 0;
    return compose(aDate.toJulianDay() - kJulianDayOfZero, msec);
}

bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime &aResult)
{
    // QDate accepts years beyond this range, hence the separate test. aResult stays untouched on
    // failure.
    if (aYear < 1 || aYear > 9999 || !QDate::isValid(aYear, aMonth, aDay))
        return false;
    aResult = double(QDate(aYear, aMonth, aDay).toJulianDay() - kJulianDayOfZero);
    return true;
}

bool TryEncodeTime(int aHour, int aMinute, int aSecond, int aMSec, TDateTime &aResult)
{
    if (aHour < 0 || aHour > 23 || aMinute < 0 || aMinute > 59 || aSecond < 0 || aSecond > 59 ||
        aMSec < 0 || aMSec > 999)
        return false;
    const qint64 msec = ((qint64(aHour) * 60 + aMinute) * 60 + aSecond) * 1000 + aMSec;
    aResult = double(msec) / double(kMSecsPerDay);
    return true;
}

TDateTime ComposeDateTime(TDateTime aDate, TDateTime aTime)
{
    // Only the size of the fraction counts; whole days and the sign of aTime are dropped.
    const double time = std::fabs(aTime - std::trunc(aTime));
    return aDate < 0 ? aDate - time : aDate + time;
}

TDateTime DateOf(TDateTime aValue)
{
    Parts p;
    // Out-of-range values are still cut to a whole number, so the result does not signal the
    // failure.
    if (!split(aValue, p))
        return std::trunc(aValue);
    return double(p.day);
}

TDateTime TimeOf(TDateTime aValue)
{
    Parts p;
    if (!split(aValue, p))
        return std::fabs(aValue - std::trunc(aValue));
    return double(p.msec) / double(kMSecsPerDay);
}

qint64 DateTimeToMSecs(TDateTime aValue)
{
    Parts p;
    // NaN compares false with 0 and so ends up above the range, like positive infinity.
    if (!split(aValue, p)) {
        // Outside the supported range: clamp so that callers' range checks fail.
        if (!std::isfinite(aValue))
            return aValue < 0 ? (kMinDay - 1) * kMSecsPerDay : (kMaxDay + 1) * kMSecsPerDay;
        const double clamped = std::clamp(aValue, double(kMinDay - 1), double(kMaxDay + 1));
        return qint64(clamped) * kMSecsPerDay;
    }
    // The time is added even for negative days, because this scale is linear: -1.25 gives
    // -86400000 + 21600000 = -64800000.
    return p.day * kMSecsPerDay + p.msec;
}

TDateTime MSecsToDateTime(qint64 aMSecs)
{
    qint64 day = aMSecs / kMSecsPerDay;
    qint64 msec = aMSecs % kMSecsPerDay;
    // Division rounds towards zero and leaves a negative remainder before day 0. Borrowing a day
    // makes it a time of day: -64800000 becomes day -1 and 21600000 ms, so -1.25 again.
    if (msec < 0) {
        --day;
        msec += kMSecsPerDay;
    }
    return compose(day, msec);
}

TDateTime DateTimeNow()
{
    // A single reading, so the date cannot come from before midnight and the time from after it.
    const KOBUClock::TLocalNow now = KOBUClock::LocalNow();
    return QDateToDateTime(now.Date, now.Time);
}

TDateTime DateToday()
{
    return QDateToDateTime(KOBUClock::Today());
}
