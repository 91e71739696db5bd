/*
 * Counts a key's events of the last hour in the database and records new ones only while all keys
 * are below the limit.
 */
#include "SyncRateLimit.h"

#include "KOBUClock.h"

namespace {

constexpr qint64 kHourMs = 60 * 60 * 1000;

} // namespace

TSyncHourlyLimit::TSyncHourlyLimit(TSyncStoreOfThread aStore, QString aName, int aPerHour)
    : fStore(std::move(aStore))
    , fName(std::move(aName))
    , fPerHour(aPerHour)
{}

bool TSyncHourlyLimit::TryTake(const QStringList &aKeys)
{
    const qint64 now = KOBUClock::Now().toMSecsSinceEpoch();
    const qint64 since = now - kHourMs;
    QStringList keys;
    for (const QString &key : aKeys)
        keys.append(fName + QLatin1Char(':') + key);
    TSyncStore &store = fStore();
    bool taken = false;
    store.InTransaction([&] {
        // Locked before counting: otherwise two callers could both read 9 of 10 and both add an
        // event.
        store.LockKeys(keys);
        for (const QString &key : keys) {
            // One full key refuses the call before anything is recorded for the others.
            if (store.EventsSince(key, since) >= fPerHour)
                return;
        }
        for (const QString &key : keys)
            store.AddEvent(key, now);
        taken = true;
    });
    // Events older than the window count no more (inserts only, so this waits for none).
    store.DropEventsBefore(since);
    return taken;
}
