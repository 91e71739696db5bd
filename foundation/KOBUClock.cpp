/*
 * Answers the current time from the installed clock, or from the system when there is none. Each
 * function fetches the clock once and holds its pointer during the call, so a replacement on
 * another thread cannot destroy it midway.
 */
#include "KOBUClock.h"

#include <algorithm>
#include <ctime>

namespace KOBUClock {

namespace {

// The clock installed for tests or the server's offset; none for the system clock.
std::shared_ptr<const Source> installed()
{
    std::shared_ptr<const Source> source = Service::Get();
    // A pointer to an empty std::function counts as no clock, since calling it would throw.
    return source && *source ? source : nullptr;
}

} // namespace

QDateTime Now()
{
    const std::shared_ptr<const Source> source = installed();
    return source ? (*source)() : QDateTime::currentDateTime();
}

QDate Today()
{
    return LocalNow().Date;
}

TLocalNow LocalNow()
{
    if (const std::shared_ptr<const Source> source = installed()) {
        // Asked once, so that date and time belong to the same moment even around midnight.
        const QDateTime now = (*source)();
        return {now.date(), now.time()};
    }
    timespec ts{};
    std::tm local{};
#ifdef Q_OS_WIN
    timespec_get(&ts, TIME_UTC);
    if (localtime_s(&local, &ts.tv_sec) != 0)
        return {QDate::currentDate(), QTime::currentTime()};
#else
    clock_gettime(CLOCK_REALTIME, &ts);
    if (!localtime_r(&ts.tv_sec, &local))
        return {QDate::currentDate(), QTime::currentTime()};
#endif
    // A leap second reads as the last second of its minute.
    return {
        QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
        QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), int(ts.tv_nsec / 1000000))};
}

qint64 NowMSecsSinceEpoch()
{
    const std::shared_ptr<const Source> source = installed();
    return source ? (*source)().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

std::shared_ptr<const Source> From(Source aSource)
{
    return std::make_shared<const Source>(std::move(aSource));
}

std::shared_ptr<const Source> Fixed(const QDateTime &aNow)
{
    return From([aNow] { return aNow; });
}

} // namespace KOBUClock
