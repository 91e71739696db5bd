#pragma once

#include "SyncStore.h"

#include <QString>
#include <QStringList>

// At most a number of events per hour for each key (a client id, a peer address), on
// the program's clock. The window slides: an event counts for one hour after it was
// let through. The events are kept in the database, so the limit holds across every
// server process on it and across restarts. Thread-safe: each call uses the store of
// its thread; the check and the recording are one step, so requests on several
// threads or processes cannot pass the limit together.
class TSyncHourlyLimit
{
public:
    // aName tells this limit's keys from those of others in the same table.
    TSyncHourlyLimit(TSyncStoreOfThread aStore, QString aName, int aPerHour);

    // True, and the event counted for every key, when each key had fewer than the
    // limit's events within the last hour; false and nothing counted otherwise.
    bool TryTake(const QStringList &aKeys);

private:
    TSyncStoreOfThread fStore;
    const QString fName;
    const int fPerHour;
};
