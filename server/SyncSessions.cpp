/*
 * Keeps two tables under one mutex: live sessions by client id, and counts of failed logins by
 * user and by client id. A login asks BeginLogin first, which counts the attempt as failed in
 * advance; RecordSuccess takes that back and Bind opens the session. Touch then renews the session
 * on use.
 */
#include "SyncSessions.h"

#include "KOBUClock.h"

// An idle time below one minute counts as one minute.
TSyncSessions::TSyncSessions(int aIdleMinutes)
    : fIdleMs(qint64(qMax(1, aIdleMinutes)) * 60 * 1000)
{}

qint64 TSyncSessions::nowMs()
{
    return KOBUClock::Now().toMSecsSinceEpoch();
}

void TSyncSessions::Bind(const QUuid &aClientId, qint64 aUserId, const QString &aLogin,
                         bool aIsAdmin)
{
    std::lock_guard lock(fMutex);
    fSessions.insert(aClientId, TSyncSession{aUserId, aLogin, aIsAdmin, nowMs()});
}

void TSyncSessions::Drop(const QUuid &aClientId)
{
    std::lock_guard lock(fMutex);
    fSessions.remove(aClientId);
}

std::optional<TSyncSession> TSyncSessions::Touch(const QUuid &aClientId)
{
    std::lock_guard lock(fMutex);
    const qint64 now = nowMs();
    // Expired sessions go on every look-up, so the table does not grow without end.
    for (auto it = fSessions.begin(); it != fSessions.end();) {
        if (now - it->LastSeenMs > fIdleMs)
            it = fSessions.erase(it);
        else
            ++it;
    }
    const auto it = fSessions.find(aClientId);
    if (it == fSessions.end())
        return std::nullopt;
    it->LastSeenMs = now;
    return *it;
}

QString TSyncSessions::LoginOf(const QUuid &aClientId) const
{
    std::lock_guard lock(fMutex);
    // A session past its idle time is still found here until a Touch clears it away.
    const auto it = fSessions.constFind(aClientId);
    return it == fSessions.constEnd() ? QString() : it->Login;
}

int TSyncSessions::waitOf(const TFailures &aFailures, qint64 aNowMs)
{
    if (aFailures.Count < kFreeFailures)
        return 0;
    // The third failure gives exponent 0 and 1 s, the fifth 4 s; the twelfth would give 512 s and
    // is cut to 300. The limit of 16 keeps the shift in range however high the count grows.
    const int exponent = qMin(aFailures.Count - kFreeFailures, 16);
    const qint64 waitMs = qMin<qint64>(qint64(1000) << exponent, qint64(kMaxWaitSeconds) * 1000);
    const qint64 left = aFailures.LastMs + waitMs - aNowMs;
    // Rounded up, so 1 ms left is reported as 1 s and not as 0, which would let the login go on.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

int TSyncSessions::BeginLogin(const QString &aLogin, const QUuid &aClientId)
{
    std::lock_guard lock(fMutex);
    const qint64 now = nowMs();
    const QString keys[] = {userKey(aLogin), clientKey(aClientId)};
    const int wait =
        qMax(waitOf(fFailures.value(keys[0]), now), waitOf(fFailures.value(keys[1]), now));
    // A refused attempt is not counted, so asking again does not lengthen the wait.
    if (wait > 0)
        return wait;
    for (const QString &key : keys) {
        TFailures &f = fFailures[key];
        ++f.Count;
        f.LastMs = now;
    }
    // Forget failures that lie far back, so the table stays small.
    if (fFailures.size() > 10000) {
        for (auto it = fFailures.begin(); it != fFailures.end();) {
            if (now - it->LastMs > qint64(kMaxWaitSeconds) * 2000)
                it = fFailures.erase(it);
            else
                ++it;
        }
    }
    return 0;
}

void TSyncSessions::RecordSuccess(const QString &aLogin, const QUuid &aClientId)
{
    std::lock_guard lock(fMutex);
    fFailures.remove(userKey(aLogin));
    fFailures.remove(clientKey(aClientId));
}
