#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The only source of "now" and "today" in the program. Tests and the sync
// server's clock offset replace it; everything else asks it.
namespace KOBUClock {

using Source = std::function<QDateTime()>;

// Local wall-clock time (the date-time values of the program carry no zone).
QDateTime Now();
QDate Today();

// Replaces the clock; an empty source restores the system clock. Thread-safe.
void SetSource(Source aSource);

// Restores the previous source when it goes out of scope (for tests).
class ScopedSource
{
public:
    explicit ScopedSource(Source aSource);
    ~ScopedSource();
    ScopedSource(const ScopedSource &) = delete;
    ScopedSource &operator=(const ScopedSource &) = delete;

private:
    Source fPrevious;
};

// A source that always answers the same time.
Source Fixed(const QDateTime &aNow);

} // namespace KOBUClock
