/*
 * Keeps login sessions and failed-login counts in the store, with a per-thread note of the last
 * session for the log. A login runs BeginLogin, then RecordSuccess and Bind once it is accepted;
 * later requests go through Touch, which ends sessions idle too long.
 */
#include "SyncSessions.h"

#include "KOBUClock.h"

namespace {

// Expired sessions and old failures are swept on every this many logins.
constexpr unsigned kSweepEvery = 64;

// The session last seen on this thread, for the log line of the same request.
struct TLastSession
{
    QUuid ClientId;
    QString Login;
};
thread_local TLastSession tLastSession;

} // namespace

// At least one idle minute applies. The step between writes of the seen time is a hundredth of the
// idle time, at most 30 seconds: 600 ms for 1 minute, 30 seconds for 60.
TSyncSessions::TSyncSessions(TSyncStoreOfThread aStore, int aIdleMinutes)
    : fStore(std::move(aStore))
    , fIdleMs(qint64(qMax(1, aIdleMinutes)) * 60 * 1000)
    , fSeenStepMs(qMin<qint64>(30 * 1000, fIdleMs / 100))
{}

qint64 TSyncSessions::nowMs()
{
    return KOBUClock::Now().toMSecsSinceEpoch();
}

void TSyncSessions::Bind(const QUuid &aClientId, qint64 aUserId, const QString &aLogin,
                         bool aIsAdmin)
{
    TSyncStore &store = fStore();
    const qint64 now = nowMs();
    store.PutSession(aClientId, TStoredSession{aUserId, aLogin, aIsAdmin}, now);
    tLastSession = {aClientId, aLogin};
    // Sessions nobody ends (clients that just stop) go here, so the table does not grow
    // without end.
    if (fLogins.fetch_add(1) % kSweepEvery == 0) {
        store.DropSessionsSeenBefore(now - expiry());
        // Twice the longest wait, in milliseconds, so a count still causing a wait is not dropped.
        store.DropFailuresBefore(now - qint64(kMaxWaitSeconds) * 2000);
    }
}

void TSyncSessions::Drop(const QUuid &aClientId)
{
    fStore().DropSession(aClientId);
    if (tLastSession.ClientId == aClientId)
        tLastSession = {};
}

std::optional<TSyncSession> TSyncSessions::Touch(const QUuid &aClientId)
{
    TSyncStore &store = fStore();
    const qint64 now = nowMs();
    // Cleared first, so a refused request is not logged under the previous one's user.
    tLastSession = {};
    const auto found = store.Session(aClientId);
    if (!found)
        return std::nullopt;
    const auto &[session, seen] = *found;
    if (now - seen > expiry()) {
        store.DropSession(aClientId);
        return std::nullopt;
    }
    // Saves a database write on requests that follow closely.
    if (now - seen >= fSeenStepMs)
        store.SetSessionSeen(aClientId, now);
    tLastSession = {aClientId, session.Login};
    return TSyncSession{session.UserId, session.Login, session.IsAdmin};
}

QString TSyncSessions::LoginOf(const QUuid &aClientId) const
{
    // An empty note has a null id, which a null argument would match.
    if (!aClientId.isNull() && tLastSession.ClientId == aClientId)
        return tLastSession.Login;
    const auto found = fStore().Session(aClientId);
    return found ? found->first.Login : QString();
}

int TSyncSessions::waitOf(const std::pair<int, qint64> &aFailures, qint64 aNowMs)
{
    const auto &[count, lastMs] = aFailures;
    if (count < kFreeFailures)
        return 0;
    // The wait doubles from 1 second: three failures past the free ones give 8, up to the maximum.
    // Capping the exponent keeps the shift in range.
    const int exponent = qMin(count - kFreeFailures, 16);
    const qint64 waitMs = qMin<qint64>(qint64(1000) << exponent, qint64(kMaxWaitSeconds) * 1000);
    const qint64 left = lastMs + waitMs - aNowMs;
    // Rounds up, so 1 ms left still counts as 1 second.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

int TSyncSessions::BeginLogin(const QString &aLogin, const QUuid &aClientId)
{
    TSyncStore &store = fStore();
    const qint64 now = nowMs();
    const QStringList keys = {userKey(aLogin), clientKey(aClientId)};
    int wait = 0;
    // Checking and counting under the key locks stops parallel attempts from passing on the same
    // old count. An attempt counts as failed until RecordSuccess clears it; a refused one is not
    // counted.
    store.InTransaction([&] {
        store.LockKeys(keys);
        for (const QString &key : keys)
            wait = qMax(wait, waitOf(store.Failures(key), now));
        if (wait > 0)
            return;
        for (const QString &key : keys)
            store.CountFailure(key, now);
    });
    return wait;
}

void TSyncSessions::RecordSuccess(const QString &aLogin, const QUuid &aClientId)
{
    TSyncStore &store = fStore();
    store.ClearFailures(userKey(aLogin));
    store.ClearFailures(clientKey(aClientId));
}
