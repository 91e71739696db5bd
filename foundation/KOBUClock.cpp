/*
 * Answers the time from the installed clock function, and falls back to the system clock when
 * there is none or the function is empty.
 */
#include "KOBUClock.h"

namespace KOBUClock {

QDateTime Now()
{
    const std::shared_ptr<const Source> source = Service::Get();
    return source && *source ? (*source)() : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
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
