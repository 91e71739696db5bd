#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

// At most a number of events per hour for each key (a client id, a peer address), on
// the program's clock. The window slides: an event counts for one hour after it was
// let through. Thread-safe; the check and the recording are one step, so requests on
// several threads cannot pass the limit together. Kept in memory: a restart of the
// server starts every count afresh.
class TSyncHourlyLimit
{
public:
    explicit TSyncHourlyLimit(int aPerHour);

    // True, and the event counted for every key, when each key had fewer than the
    // limit's events within the last hour; false and nothing counted otherwise.
    bool TryTake(const QStringList &aKeys);

private:
    // Keys beyond this many are swept for events older than an hour.
    static constexpr qsizetype kSweepAbove = 4096;

    void forgetOlderThan(qint64 aMs);

    const int fPerHour;
    std::mutex fMutex;
    QHash<QString, QList<qint64>> fEvents; // key -> times (ms), oldest first
};
