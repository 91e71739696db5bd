#pragma once

#include "KOBUService.h"

#include <QDate>
#include <QDateTime>

#include <functional>

// The only source of "now" and "today" in the program. Tests and the sync
// server's clock offset replace it; everything else asks it.
namespace KOBUClock {

using Source = std::function<QDateTime()>;

// The replaceable clock (any thread); none installed means the system clock.
using Service = TKOBUService<const Source, TKOBUServiceThreads::AnyThread>;
// Installs a clock for its own lifetime (for tests).
using Scoped = Service::TScoped;

// Local wall-clock time (the date-time values of the program carry no zone).
QDateTime Now();
QDate Today();

// The local date and time of day of Now(). Without an installed clock they are read from
// the system without a local QDateTime, which looks the zone up again on every call (a file
// read with TZ unset, ten times the cost of the read itself): the sync path asks for them
// with every request. The zone is read once per process, as the C library does.
struct TLocalNow
{
    QDate Date;
    QTime Time;
};
TLocalNow LocalNow();
// Milliseconds since 1970-01-01 UTC of Now().
qint64 NowMSecsSinceEpoch();

// A clock that asks aSource.
std::shared_ptr<const Source> From(Source aSource);
// A clock that always answers the same time.
std::shared_ptr<const Source> Fixed(const QDateTime &aNow);

} // namespace KOBUClock
