#include "KOBUClock.h"

#include <mutex>

namespace KOBUClock {
namespace {

std::mutex &sourceMutex()
{
    static std::mutex m;
    return m;
}

Source &currentSource()
{
    static Source s;
    return s;
}

Source exchange(Source aSource)
{
    std::lock_guard lock(sourceMutex());
    std::swap(currentSource(), aSource);
    return aSource;
}

} // namespace

QDateTime Now()
{
    Source s;
    {
        std::lock_guard lock(sourceMutex());
        s = currentSource();
    }
    return s ? s() : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

void SetSource(Source aSource)
{
    exchange(std::move(aSource));
}

ScopedSource::ScopedSource(Source aSource)
    : fPrevious(exchange(std::move(aSource)))
{}

ScopedSource::~ScopedSource()
{
    exchange(std::move(fPrevious));
}

Source Fixed(const QDateTime &aNow)
{
    return [aNow] {
        return aNow;
    };
}

} // namespace KOBUClock
