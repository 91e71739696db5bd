#pragma once

#include "SyncServerLibrary_Intf.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QThread;
class QUuid;
class TStatementCache;

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// A failure of the database itself (not of the caller's input). The text is for the
// server's log; the client only learns that the server failed.
class ESyncStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TStoredUser
{
    qint64 Id = 0;
    QString Login;
    QString DisplayName;
    bool IsAdmin = false;
    // Model date-time texts; empty when the user never logged in.
    QString LastLogin;
    QString PreviousLogin;
    bool SavePassword = false;
    bool SaveSettings = false;
    bool NoClosed = false;
};

struct TStoredProject
{
    qint64 Id = 0;
    QString Name;
    int Federation = 0;
    int State = 0;
    QString Description;
    bool BlankTemplate = false;
    QStringList TemplatesT;
    QStringList TemplatesTP;
};

struct TStoredVersion
{
    qint64 Id = 0;
    QString Time;
    QString Owner;
};

struct TStoredOrigin
{
    QString Time;
    QString User;
    QString Kind; // "start" or "handover"
    QString Text; // the origin or the program version
    QString Name;
    int State = 0;
};

struct TStoredOfficial
{
    QString PersonJson;
    QList<QPair<int, int>> Quali; // (function, qualification)
};

struct TBankEntry
{
    QString Country;
    QString Code;
    QString Bic;
    QString Name;
};

// A login as the database keeps it, for every server process on the database.
struct TStoredSession
{
    qint64 UserId = 0;
    QString Login;
    bool IsAdmin = false;
};

struct TStoredException
{
    TROSyncDateTime Date = 0;
    int Federation = 0;
    QString Message;
    QString ErrorClass;
    QString Number;
    QString Report;
    QByteArray Screenshot;
};

// The sync server's database: users, projects with their saved shows, the read-only
// reference data, the officials register, the bank directory, crash reports, a
// per-user store for any other model, and the logins with their failed attempts, so
// that every server process on one database shares them. Every statement binds its
// values. The store is used by the thread that opened it, and only by that thread
// (a database connection belongs to its thread); every call asserts it.
//
// The database is a SQLite file, or a PostgreSQL database that several server
// processes share. Several stores (one per thread) may open the same SQLite file:
// reads run side by side, writes take turns, each waiting up to a busy timeout. On
// PostgreSQL writes run side by side; what must take turns takes a lock of the
// database for its transaction (LockKeys). Statements are prepared once per store and
// reused. Failures of the database throw ESyncStoreError.
class TSyncStore
{
public:
    enum class TDialect { SQLite, PostgreSQL };

    static constexpr int kSchemaVersion = 2;
    static constexpr int kPasswordIterations = 120000;

    TSyncStore();
    ~TSyncStore();
    TSyncStore(const TSyncStore &) = delete;
    TSyncStore &operator=(const TSyncStore &) = delete;

    // True for "postgresql://user@host:port/dbname"; anything else names a SQLite file.
    static bool IsServerUrl(const QString &aTarget);

    // Opens (or creates) the SQLite file, or connects to the PostgreSQL database of
    // the URL with aPassword, and brings the schema up to date. Neither the password
    // nor the URL's user appears in aError.
    bool Open(const QString &aTarget, QString *aError, const QString &aPassword = {});
    bool IsOpen() const;
    TDialect Dialect() const { return fDialect; }
    // The work factor of passwords hashed from now on (each hash keeps its own).
    // Tests lower it; the default is for real use.
    void SetPasswordIterations(int aIterations) { fIterations = qMax(1000, aIterations); }
    int SchemaVersion();
    // Runs aWork in one transaction: everything it stores is kept, or nothing when it
    // throws (the error goes on to the caller). Calls inside join the transaction.
    void InTransaction(const std::function<void()> &aWork);

    // Users. Logins are matched without regard to case.
    bool AddUser(const QString &aLogin, const QString &aDisplayName, const QString &aPassword,
                 bool aIsAdmin, QString *aError);
    bool SetPassword(const QString &aLogin, const QString &aPassword, QString *aError);
    std::optional<TStoredUser> UserByLogin(const QString &aLogin);
    std::optional<TStoredUser> UserById(qint64 aId);
    // The user when the password is right; nothing for an unknown user or a wrong password.
    std::optional<TStoredUser> CheckPassword(const QString &aLogin, const QString &aPassword);
    // The last login moves to the previous one.
    void RecordLogin(qint64 aUserId, const QString &aTime);
    void SaveUserSettings(qint64 aUserId, bool aSavePassword, bool aSaveSettings, bool aNoClosed);

    // Projects. aReplace false keeps a project that exists already.
    void PutProject(const TStoredProject &aProject, bool aReplace);
    std::optional<TStoredProject> Project(qint64 aId);
    QList<TStoredProject> ProjectsOfUser(qint64 aUserId);
    bool AssignProject(qint64 aProjectId, const QString &aLogin, QString *aError);
    bool IsAssigned(qint64 aProjectId, qint64 aUserId);
    void RecordProjectState(qint64 aProjectId, const TStoredOrigin &aOrigin);
    QList<TStoredOrigin> Origins(qint64 aProjectId);

    // Saved shows: every version is kept. Returns the new version's id.
    qint64 AddVersion(qint64 aProjectId, const QString &aTime, const QString &aOwner,
                      const QString &aJson);
    QList<TStoredVersion> Versions(qint64 aProjectId);
    // The newest version's number (0 = none), and the newest version with its text.
    qint64 LastVersionId(qint64 aProjectId);
    std::pair<qint64, QString> LastVersion(qint64 aProjectId);
    void SetPreparedShow(qint64 aProjectId, const QString &aJson);
    QString PreparedShow(qint64 aProjectId);

    // Read-only reference data; empty text when there is none.
    void PutTemplate(const QString &aTyp, const QString &aKey, const QString &aJson);
    QString Template(const QString &aTyp, const QString &aKey);
    // aValidFrom and aDate as "yyyyMMdd".
    void PutCatalogue(const QString &aValidFrom, const QString &aJson);
    QString CatalogueValidOn(const QString &aDate);
    void PutValueObject(const QString &aKey, const QString &aJson);
    QString ValueObject(const QString &aKey);
    void PutTournamentSettings(int aFederation, const QString &aJson);
    QString TournamentSettings(int aFederation);

    // The officials register. aLast/aFirst are stored with their folded and phonetic
    // forms for the search.
    void PutOfficial(const QString &aPersonId, const QString &aPersonJson, const QString &aLast,
                     const QString &aFirst, const QList<QPair<int, int>> &aQuali);
    // Folded prefixes, or (aPhonetic) whole phonetic codes; an empty one matches all.
    QList<TStoredOfficial> SearchOfficials(const QString &aLast, const QString &aFirst,
                                           bool aPhonetic, int aLimit);

    // The bank directory.
    void PutBank(const TBankEntry &aBank);
    std::optional<TBankEntry> BankByCode(const QString &aCountry, const QString &aCode);
    std::optional<TBankEntry> BankByBic(const QString &aBic);
    bool HasBanksIn(const QString &aCountry);

    // Stores a crash report; only the newest aKeep reports stay.
    void AddException(const TStoredException &aException, int aKeep);
    QList<TStoredException> Exceptions(qint32 aStartFrom, TROSyncDateTime aFrom);

    // Anything else a user saves, by (key, type code).
    void PutDocument(qint64 aUserId, const QString &aKey, const QString &aTyp,
                     const QString &aJson);
    QString Document(qint64 aUserId, const QString &aKey, const QString &aTyp);

    // Inside InTransaction: waits until no other transaction holds any of these keys
    // and holds them until this one ends. Whatever is read and written under a key
    // then takes turns across threads and processes. (SQLite has one writer at a time
    // anyway: there it does nothing.)
    void LockKeys(QStringList aKeys);

    // Logins by client id; times in ms on the server's clock.
    void PutSession(const QUuid &aClientId, const TStoredSession &aSession, qint64 aNowMs);
    void DropSession(const QUuid &aClientId);
    // The session with its last request's time, or nothing.
    std::optional<std::pair<TStoredSession, qint64>> Session(const QUuid &aClientId);
    void SetSessionSeen(const QUuid &aClientId, qint64 aNowMs);
    void DropSessionsSeenBefore(qint64 aMs);
    void DropAllSessions();

    // Failed logins in a row per key: (count, time of the last), {0, 0} for none.
    std::pair<int, qint64> Failures(const QString &aKey);
    void CountFailure(const QString &aKey, qint64 aNowMs);
    void ClearFailures(const QString &aKey);
    void DropFailuresBefore(qint64 aMs);

    // Events counted per key (a sliding window of a limit).
    int EventsSince(const QString &aKey, qint64 aSinceMs);
    void AddEvent(const QString &aKey, qint64 aNowMs);
    void DropEventsBefore(qint64 aMs);

private:
    bool openSqlite(const QString &aPath, QString *aError);
    bool openPostgres(const QString &aUrl, const QString &aPassword, QString *aError);
    void migrate();
    int storedSchemaVersion();
    // The dialect's text of a statement written for both (see the .cpp).
    QString dialectSql(const QString &aSql) const;
    void assertOwnThread() const;
    static QString escapeLike(const QString &aText);

    QThread *fThread = nullptr;
    TDialect fDialect = TDialect::SQLite;
    int fTransactionDepth = 0;
    QString fConnection;
    QSqlDatabase fDb;
    std::unique_ptr<TStatementCache> fStatements; // of fDb
    int fIterations = kPasswordIterations;
};

// The store (database connection) of the calling thread.
using TSyncStoreOfThread = std::function<TSyncStore &()>;
