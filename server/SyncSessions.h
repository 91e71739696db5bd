#pragma once

#include "SyncStore.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <optional>

struct TSyncSession
{
    qint64 UserId = 0;
    QString Login;
    bool IsAdmin = false;
};

// Logins bound to the client id that every message carries, with an idle timeout,
// and the slowing down of failed logins per user and per client id. Both are kept in
// the database, so every server process on one database honours a login made
// through another, and a failed login counts in all of them. The time comes from the
// program's clock. Thread-safe: each call uses the store of its thread.
class TSyncSessions
{
public:
    // After this many failures in a row a login waits (1 s, doubling, at most kMaxWaitSeconds).
    static constexpr int kFreeFailures = 3;
    static constexpr int kMaxWaitSeconds = 300;

    TSyncSessions(TSyncStoreOfThread aStore, int aIdleMinutes = 60);

    void Bind(const QUuid &aClientId, qint64 aUserId, const QString &aLogin, bool aIsAdmin);
    void Drop(const QUuid &aClientId);
    // The live session of the client id (and keeps it alive), or nothing.
    std::optional<TSyncSession> Touch(const QUuid &aClientId);
    // The login of the client id's session without keeping it alive (for the log line).
    QString LoginOf(const QUuid &aClientId) const;

    // Seconds until the next login may be tried for this user or client id, or 0:
    // then the attempt may go on and counts as failed until RecordSuccess, so logins
    // tried at the same time (through any process) cannot pass the limit together.
    int BeginLogin(const QString &aLogin, const QUuid &aClientId);
    void RecordSuccess(const QString &aLogin, const QUuid &aClientId);

private:
    static qint64 nowMs();
    static int waitOf(const std::pair<int, qint64> &aFailures, qint64 aNowMs);
    static QString userKey(const QString &aLogin)
    {
        return QStringLiteral("u:") + aLogin.toLower();
    }
    static QString clientKey(const QUuid &aClientId)
    {
        return QStringLiteral("c:") + aClientId.toString();
    }
    // A session's time is written again only after this long, so that a client's
    // requests do not each write; it ends after fIdleMs + fSeenStepMs without one
    // (never before fIdleMs).
    qint64 expiry() const { return fIdleMs + fSeenStepMs; }

    TSyncStoreOfThread fStore;
    const qint64 fIdleMs;
    const qint64 fSeenStepMs;
    std::atomic<unsigned> fLogins{0};
};
