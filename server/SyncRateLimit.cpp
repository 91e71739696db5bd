/*
 * Keeps the event times of the last hour for each key; one lock covers both passes of a call, the
 * first only counting and the second recording.
 */
#include "SyncRateLimit.h"

#include "KOBUClock.h"

namespace {

constexpr qint64 kHourMs = 60 * 60 * 1000;

} // namespace

TSyncHourlyLimit::TSyncHourlyLimit(int aPerHour)
    : fPerHour(aPerHour)
{}

bool TSyncHourlyLimit::TryTake(const QStringList &aKeys)
{
    const qint64 now = KOBUClock::Now().toMSecsSinceEpoch();
    const qint64 since = now - kHourMs;
    std::lock_guard lock(fMutex);
    if (fEvents.size() > kSweepAbove)
        forgetOlderThan(since);
    for (const QString &key : aKeys) {
        const auto it = fEvents.constFind(key);
        if (it == fEvents.constEnd())
            continue;
        const qsizetype recent =
            std::count_if(it->cbegin(), it->cend(), [since](qint64 t) { return t > since; });
        // With a limit of 10, ten events within the hour refuse the eleventh.
        if (recent >= fPerHour)
            return false;
    }
    // Reached only when no key was refused, so a full second key leaves the first key's count
    // unchanged.
    for (const QString &key : aKeys) {
        QList<qint64> &times = fEvents[key];
        times.removeIf([since](qint64 t) { return t <= since; });
        times.append(now);
    }
    return true;
}

void TSyncHourlyLimit::forgetOlderThan(qint64 aMs)
{
    for (auto it = fEvents.begin(); it != fEvents.end();) {
        it->removeIf([aMs](qint64 t) { return t <= aMs; });
        it = it->isEmpty() ? fEvents.erase(it) : std::next(it);
    }
}
