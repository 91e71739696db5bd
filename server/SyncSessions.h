#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

#include <mutex>
#include <optional>

struct TSyncSession
{
    qint64 UserId = 0;
    QString Login;
    bool IsAdmin = false;
    qint64 LastSeenMs = 0;
};

// Logins bound to the client id that every message carries, with an idle timeout,
// and the slowing down of failed logins per user and per client id. The time comes
// from the program's clock. Thread-safe.
class TSyncSessions
{
public:
    // After this many failures in a row a login waits (1 s, doubling, at most kMaxWaitSeconds).
    static constexpr int kFreeFailures = 3;
    static constexpr int kMaxWaitSeconds = 300;

    explicit TSyncSessions(int aIdleMinutes = 60);

    void Bind(const QUuid &aClientId, qint64 aUserId, const QString &aLogin, bool aIsAdmin);
    void Drop(const QUuid &aClientId);
    // The live session of the client id (and keeps it alive), or nothing.
    std::optional<TSyncSession> Touch(const QUuid &aClientId);
    // The same without keeping it alive (for the log line).
    QString LoginOf(const QUuid &aClientId) const;

    // Seconds until the next login may be tried for this user or client id, or 0:
    // then the attempt may go on and counts as failed until RecordSuccess, so logins
    // tried at the same time cannot pass the limit together.
    int BeginLogin(const QString &aLogin, const QUuid &aClientId);
    void RecordSuccess(const QString &aLogin, const QUuid &aClientId);

private:
    struct TFailures
    {
        int Count = 0;
        qint64 LastMs = 0;
    };
    static qint64 nowMs();
    static int waitOf(const TFailures &aFailures, qint64 aNowMs);
    static QString userKey(const QString &aLogin)
    {
        return QStringLiteral("u:") + aLogin.toLower();
    }
    static QString clientKey(const QUuid &aClientId)
    {
        return QStringLiteral("c:") + aClientId.toString();
    }

    const qint64 fIdleMs;
    mutable std::mutex fMutex;
    QHash<QUuid, TSyncSession> fSessions;
    QHash<QString, TFailures> fFailures;
};
