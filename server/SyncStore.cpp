/*
 * Runs the server's SQL on SQLite or PostgreSQL behind one set of calls. Open picks the database
 * from the target text, creates the statement cache and brings the schema up to date; the other
 * calls need that to have succeeded, and on the thread that opened the store. A statement passes
 * through TStoreQuery, which borrows a prepared query from TStatementCache, binds and runs it, and
 * throws ESyncStoreError on failure. TTransaction and the store's depth counter let calls nest
 * inside one database transaction. Expected misses come back as false, an empty optional or an
 * empty text, while database errors are thrown.
 */
#include "SyncStore.h"

#include "SyncServerLogging.h"
#include "SyncTextMatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// Used for new salts only: CheckPassword takes the salt from the user's row, so rows with a salt
// of another length would still verify.
constexpr int kSaltBytes = 16;
// Part of the stored format: CheckPassword derives this many bytes and rejects a stored hash of
// any other length, so a new value would shut out the existing passwords.
constexpr int kHashBytes = 32;

// Derives the hash with PBKDF2-HMAC-SHA256. The same password, salt and iteration count give the
// same bytes, which is how CheckPassword verifies without storing the password; all three must
// therefore match what AddUser or SetPassword used.
QByteArray pbkdf2(const QString &aPassword, const QByteArray &aSalt, int aIterations)
{
    // The UTF-8 bytes are held in a local because OpenSSL reads them through a raw pointer. The
    // encoding is part of the stored format too: another one would change the hash of a password
    // with non-ASCII letters.
    const QByteArray pwd = aPassword.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pwd.constData(), int(pwd.size()),
                          reinterpret_cast<const unsigned char *>(aSalt.constData()),
                          int(aSalt.size()), aIterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw ESyncStoreError("PBKDF2 failed");
    return out;
}

// Throws when the generator fails, because the buffer would otherwise go on as sixteen zero bytes
// and users would share a salt.
QByteArray randomSalt()
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        throw ESyncStoreError("no random bytes for the salt");
    return salt;
}

// Writes the keys as a compact JSON array, so a key may itself hold commas, quotes or blanks: the
// keys a and b,c become ["a","b,c"]. splitKeys reads this form back in the same order.
QString joinKeys(const QStringList &aKeys)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(aKeys)).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array gives an empty list rather than an error, and an element that is
// not a string becomes an empty key.
QStringList splitKeys(const QString &aText)
{
    QStringList out;
    for (const QJsonValue &v : QJsonDocument::fromJson(aText.toUtf8()).array())
        out.append(v.toString());
    return out;
}

// Each step brings the schema from version (index) to version (index + 1). The steps
// are written for both dialects: {id} is a key the database numbers when none is
// given, {int} a 64-bit integer, {blob} bytes, {real} a double, {nocase} the collation
// that compares without regard to case (see TSyncStore::dialectSql).
const QList<QStringList> &migrations()
{
    // The position in this list is the version a step starts from, so steps may not be reordered
    // or removed. A database at version 2 does not run the first two steps again; a later schema
    // change therefore belongs in a new step at the end, with kSchemaVersion raised to match. The
    // list must hold at least kSchemaVersion steps, since migrate indexes it up to there.
    static const QList<QStringList> steps = {
        {
            QStringLiteral(
                "CREATE TABLE users (id {id}, login TEXT NOT NULL UNIQUE "
                "{nocase}, display_name TEXT NOT NULL DEFAULT '', pwd_salt {blob} NOT NULL, "
                "pwd_hash {blob} NOT NULL, pwd_iterations {int} NOT NULL, is_admin {int} "
                "NOT NULL DEFAULT 0, last_login TEXT NOT NULL DEFAULT '', previous_login TEXT "
                "NOT NULL DEFAULT '', save_pwd {int} NOT NULL DEFAULT 0, save_settings "
                "{int} NOT NULL DEFAULT 0, no_closed {int} NOT NULL DEFAULT 0)"),
            QStringLiteral(
                "CREATE TABLE projects (id {id}, name TEXT NOT NULL, federation "
                "{int} NOT NULL, state {int} NOT NULL, description TEXT NOT NULL, "
                "blank_template {int} NOT NULL, templates_t TEXT NOT NULL, templates_tp TEXT "
                "NOT NULL)"),
            QStringLiteral(
                "CREATE TABLE project_users (project_id {int} NOT NULL REFERENCES "
                "projects(id) ON DELETE CASCADE, user_id {int} NOT NULL REFERENCES users(id) "
                "ON DELETE CASCADE, PRIMARY KEY (project_id, user_id))"),
            QStringLiteral(
                "CREATE TABLE project_origins (id {id}, project_id {int} NOT "
                "NULL REFERENCES projects(id) ON DELETE CASCADE, time TEXT NOT NULL, \"user\" TEXT "
                "NOT NULL, kind TEXT NOT NULL, text TEXT NOT NULL, name TEXT NOT NULL, state "
                "{int} NOT NULL)"),
            QStringLiteral(
                "CREATE TABLE versions (project_id {int} NOT NULL REFERENCES projects(id) "
                "ON DELETE CASCADE, version_id {int} NOT NULL, time TEXT NOT NULL, owner "
                "TEXT NOT NULL, json TEXT NOT NULL, PRIMARY KEY (project_id, version_id))"),
            QStringLiteral("CREATE TABLE prepared_shows (project_id {id} REFERENCES "
                           "projects(id) ON DELETE CASCADE, json TEXT NOT NULL)"),
            QStringLiteral(
                "CREATE TABLE templates (typ TEXT NOT NULL, key TEXT NOT NULL, json TEXT NOT "
                "NULL, PRIMARY KEY (typ, key))"),
            QStringLiteral(
                "CREATE TABLE catalogues (valid_from TEXT PRIMARY KEY, json TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE value_objects (key TEXT PRIMARY KEY, json TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE tournament_settings (federation {id}, json TEXT "
                           "NOT NULL)"),
            QStringLiteral(
                "CREATE TABLE officials (id {id}, person_id TEXT NOT NULL "
                "UNIQUE, json TEXT NOT NULL, last_fold TEXT NOT NULL, first_fold TEXT NOT "
                "NULL, last_phon TEXT NOT NULL, first_phon TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX officials_last ON officials (last_fold)"),
            QStringLiteral("CREATE INDEX officials_phon ON officials (last_phon)"),
            QStringLiteral(
                "CREATE TABLE official_qualis (official_id {int} NOT NULL REFERENCES "
                "officials(id) ON DELETE CASCADE, pos {int} NOT NULL, func {int} NOT NULL, "
                "quali {int} NOT NULL, PRIMARY KEY (official_id, pos))"),
            QStringLiteral(
                "CREATE TABLE banks (country TEXT NOT NULL, code TEXT NOT NULL, bic TEXT NOT "
                "NULL, name TEXT NOT NULL, PRIMARY KEY (country, code))"),
            QStringLiteral("CREATE INDEX banks_bic ON banks (bic)"),
            QStringLiteral("CREATE TABLE crash_reports (id {id}, date {real} NOT NULL, "
                           "federation {int} NOT NULL, message TEXT NOT NULL, error_class TEXT NOT "
                           "NULL, number TEXT NOT NULL, report TEXT NOT NULL, screenshot {blob})"),
            QStringLiteral(
                "CREATE TABLE documents (user_id {int} NOT NULL REFERENCES users(id) ON "
                "DELETE CASCADE, key TEXT NOT NULL, typ TEXT NOT NULL, json TEXT NOT NULL, "
                "PRIMARY KEY (user_id, key, typ))"),
        },
        {
            // Logins and failed logins, shared by every server process on the database.
            QStringLiteral("CREATE TABLE sessions (client_id TEXT PRIMARY KEY, user_id {int} NOT "
                           "NULL REFERENCES users(id) ON DELETE CASCADE, login TEXT NOT NULL, "
                           "is_admin {int} NOT NULL, seen_ms {int} NOT NULL)"),
            QStringLiteral("CREATE INDEX sessions_seen ON sessions (seen_ms)"),
            QStringLiteral("CREATE TABLE login_failures (key TEXT PRIMARY KEY, failures {int} NOT "
                           "NULL, last_ms {int} NOT NULL)"),
            QStringLiteral("CREATE INDEX login_failures_last ON login_failures (last_ms)"),
            QStringLiteral(
                "CREATE TABLE limit_events (id {id}, key TEXT NOT NULL, at_ms {int} NOT NULL)"),
            QStringLiteral("CREATE INDEX limit_events_key ON limit_events (key, at_ms)"),
            QStringLiteral("CREATE INDEX limit_events_at ON limit_events (at_ms)"),
        },
    };
    // The list is built on the first call and shared afterwards, so returning a reference is valid
    // for the life of the program.
    return steps;
}

// Runs a statement as it stands (PostgreSQL prepares no schema changes and no
// transaction control); throws on failure.
void runDirect(QSqlDatabase &aDb, const QString &aSql)
{
    // The query lives only for this call and bypasses the statement cache. A failure here does not
    // mark the connection as suspect; a caller that wants the connection checked next time does
    // that itself, as TTransaction::control does.
    QSqlQuery q(aDb);
    if (!q.exec(aSql)) {
        const QString text = q.lastError().text();
        qCWarning(lcSyncStore).noquote() << "SQL failed:" << text << "in" << aSql.left(80);
        throw ESyncStoreError(("database error: " + text).toStdString());
    }
}

} // namespace

// The prepared statements of one connection, kept for reuse.
class TStatementCache
{
public:
    // One cached query. The cache owns it and TStoreQuery holds a plain pointer to it, which stays
    // valid until the entries are cleared by a reconnect or the cache is destroyed.
    struct TEntry
    {
        explicit TEntry(QSqlDatabase &aDb)
            : Query(aDb)
        {
            // Rows are read once from first to last, so the driver need not keep earlier ones. The
            // mode has to be set before the query runs.
            Query.setForwardOnly(true);
        }
        QSqlQuery Query;
        bool Prepared = false;
        // Set by Take and cleared by the destructor of TStoreQuery; while it is set, a second user
        // of the same text must not touch the query, or it would reset the read in progress.
        bool Busy = false;
    };

    TStatementCache(QSqlDatabase &aDb, TSyncStore::TDialect aDialect)
        : fDb(aDb)
        , fDialect(aDialect)
    {}

    QSqlDatabase &Db() { return fDb; }
    TSyncStore::TDialect Dialect() const { return fDialect; }

    // After a failed statement: the next one first makes sure the connection still
    // works, and opens it again when it broke (the database server restarted or failed
    // over), so one lost connection costs one failed request, not every later one.
    void MarkSuspect() { fSuspect = fDialect == TSyncStore::TDialect::PostgreSQL; }
    // Costs nothing while no statement has failed. After a failure one ping decides: if it works
    // the earlier error was about the statement, not the connection, and the prepared statements
    // are kept.
    void EnsureConnected()
    {
        if (!fSuspect)
            return;
        // Cleared before the ping so that a working connection is not pinged again; a failed
        // reopening sets it once more, and the next statement then makes another attempt.
        fSuspect = false;
        {
            // The inner block destroys the ping query before the connection is closed below, since
            // a query should not outlive the connection it belongs to.
            QSqlQuery ping(fDb);
            if (ping.exec(QStringLiteral("SELECT 1")))
                return;
        }
        qCWarning(lcSyncStore) << "the database connection broke; connecting again";
        // The statements were prepared on the old connection; none is in use now (a
        // failure ends every query of the request).
        fEntries.clear();
        fDb.close();
        // A failed reopening is not reported here: the statement that follows fails on the closed
        // connection and throws. After a successful one the session settings are gone, so whatever
        // openPostgres sets per connection has to be set here as well.
        if (!fDb.open())
            fSuspect = true;
        else
            runDirect(fDb, QStringLiteral("SET client_min_messages TO warning"));
    }

    // The statement of aSql for one use, or nothing while it is in use already (a
    // read still being walked when the same text runs again).
    TEntry *Take(const QString &aSql)
    {
        // The SQL text itself is the key, so two texts that differ by a single blank are prepared
        // separately. Texts should therefore carry placeholders instead of values, or the map
        // would grow with the data.
        std::unique_ptr<TEntry> &slot = fEntries[aSql];
        if (!slot)
            slot = std::make_unique<TEntry>(fDb);
        if (slot->Busy)
            return nullptr;
        slot->Busy = true;
        return slot.get();
    }

private:
    // Refers to the store's own connection object, so the cache must be destroyed before that
    // object goes; the store resets the cache first wherever it closes the connection.
    QSqlDatabase &fDb;
    TSyncStore::TDialect fDialect;
    bool fSuspect = false;
    std::map<QString, std::unique_ptr<TEntry>> fEntries;
};

// One statement with its values bound and run; throws on failure. The statement
// comes from the connection's cache and goes back when the query ends.
class TStoreQuery
{
public:
    // Prepares if needed, binds the values by position and runs, all in the constructor. An object
    // that exists has therefore run its statement, and a write can be a temporary that ends at the
    // semicolon. The number of values must equal the number of question marks.
    TStoreQuery(TStatementCache &aCache, const QString &aSql, const QVariantList &aValues = {})
        : fCache(aCache)
        , fEntry((aCache.EnsureConnected(), aCache.Take(aSql)))
    {
        // Take gave nothing because the same text is in use further up the call chain, so this
        // object prepares a private query that dies with it.
        if (!fEntry)
            fOwn.emplace(aCache.Db()).setForwardOnly(true);
        QSqlQuery &q = query();
        // A private query is prepared every time; a cached one only when its entry is not marked
        // as prepared.
        if (!fEntry || !fEntry->Prepared) {
            if (!q.prepare(aSql))
                fail(aSql);
            if (fEntry)
                fEntry->Prepared = true;
        }
        for (qsizetype i = 0; i < aValues.size(); ++i) {
            const QVariant &v = aValues[i];
            // A null text would be stored as NULL; the columns hold empty texts.
            if (v.typeId() == QMetaType::QString && v.toString().isNull())
                q.bindValue(int(i), QStringLiteral(""));
            else
                q.bindValue(int(i), v);
        }
        if (!q.exec())
            fail(aSql);
    }
    ~TStoreQuery()
    {
        // Finishing resets the statement before the entry is released, so a cached query does not
        // keep a read open, which on SQLite could hold back a commit or other connections.
        query().finish();
        if (fEntry)
            fEntry->Busy = false;
    }
    // A copy would release the same cache entry twice, the first time while the other object still
    // reads from it.
    TStoreQuery(const TStoreQuery &) = delete;
    TStoreQuery &operator=(const TStoreQuery &) = delete;

    // Must have returned true before a column is read; a fresh result stands before its first row.
    bool Next() { return query().next(); }
    // Columns are counted from 0 in the order of the SELECT list, so changing that list means
    // changing the indexes at its readers.
    QVariant Value(int aIndex) const { return query().value(aIndex); }
    QString Text(int aIndex) const { return query().value(aIndex).toString(); }
    // A NULL column reads as 0, which LastVersionId relies on for a project without versions.
    qint64 Int(int aIndex) const { return query().value(aIndex).toLongLong(); }
    // Tells a write that matched nothing from one that changed a row; SetPassword uses it to
    // detect an unknown login.
    int Affected() const { return query().numRowsAffected(); }
    QVariant LastId() const { return query().lastInsertId(); }
    // Ends a read early (an open read keeps a transaction from committing).
    void Finish() { query().finish(); }

private:
    QSqlQuery &query() const { return fEntry ? fEntry->Query : *fOwn; }

    // Called from the constructor only, and does not return. The log gets the first 80 characters
    // of the statement, which hold placeholders rather than the bound values.
    [[noreturn]] void fail(const QString &aSql)
    {
        const QString text = query().lastError().text();
        qCWarning(lcSyncStore).noquote() << "SQL failed:" << text << "in" << aSql.left(80);
        // The statement is prepared again on its next use.
        if (fEntry)
            fEntry->Prepared = false;
        // Any failure counts, even a violated constraint on a healthy connection; on PostgreSQL
        // that costs one extra SELECT 1 before the next statement.
        fCache.MarkSuspect();
        throw ESyncStoreError(("database error: " + text).toStdString());
    }

    TStatementCache &fCache;
    TStatementCache::TEntry *fEntry;
    // Holds a query only when the cached one was busy. It is mutable because the const readers
    // reach it through query(), and stepping through rows changes it.
    mutable std::optional<QSqlQuery> fOwn;
};

namespace {

// A transaction rolled back unless committed. Inside another one it only joins it:
// the outermost transaction commits or rolls back everything. On SQLite it takes the
// write lock at its start (BEGIN IMMEDIATE), waiting up to the busy timeout for
// another connection's write, so a read inside it can never keep it from writing
// later. On PostgreSQL writes of several transactions run side by side; what must
// take turns takes its keys (TSyncStore::LockKeys).
class TTransaction
{
public:
    // If BEGIN throws, the depth has not been raised and the destructor does not run, so the
    // counter stays balanced. The depth belongs to the store, which is how a nested object knows
    // that it is not the outermost.
    TTransaction(TStatementCache &aStatements, int &aDepth)
        : fStatements(aStatements)
        , fDepth(aDepth)
        , fOuter(aDepth == 0)
    {
        if (fOuter) {
            // Only between transactions may a broken connection be opened again.
            if (fStatements.Dialect() == TSyncStore::TDialect::PostgreSQL)
                fStatements.EnsureConnected();
            control(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("BEGIN"));
        }
        ++fDepth;
    }
    // A nested object that ends without Commit only lowers the depth. The work is undone when the
    // exception reaches the outermost object, so code in between that catches it and goes on would
    // let the outer one commit the half-done work.
    ~TTransaction()
    {
        --fDepth;
        if (fOuter && !fDone) {
            try {
                // The ROLLBACK can throw, and an exception leaving a destructor, perhaps while
                // another one is already under way, would end the program.
                control(QStringLiteral("ROLLBACK"), QStringLiteral("ROLLBACK"));
            } catch (const ESyncStoreError &) {
                // Logged; the database has rolled back on its own when ROLLBACK fails.
            }
        }
    }
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    // In a nested object this writes nothing to the database yet; the changes become permanent
    // with the outermost COMMIT. If that COMMIT throws, fDone stays false and the destructor rolls
    // back.
    void Commit()
    {
        if (fOuter)
            control(QStringLiteral("COMMIT"), QStringLiteral("COMMIT"));
        fDone = true;
    }

private:
    void control(const QString &aSqlite, const QString &aPostgres)
    {
        if (fStatements.Dialect() == TSyncStore::TDialect::SQLite) {
            // The temporary is finished at the semicolon, so the control statement returns to the
            // cache at once.
            TStoreQuery(fStatements, aSqlite);
            return;
        }
        // runDirect does not report to the cache, so a failed BEGIN, COMMIT or ROLLBACK marks the
        // connection here, and the next statement checks it.
        try {
            runDirect(fStatements.Db(), aPostgres);
        } catch (const ESyncStoreError &) {
            fStatements.MarkSuspect();
            throw;
        }
    }

    TStatementCache &fStatements;
    int &fDepth;
    bool fOuter;
    bool fDone = false;
};

// Reads by position and needs the row to come from a SELECT of kUserColumns: index 0 is id and
// index 8 is no_closed. Next() must have returned true.
TStoredUser readUser(const TStoreQuery &q)
{
    TStoredUser u;
    u.Id = q.Int(0);
    u.Login = q.Text(1);
    u.DisplayName = q.Text(2);
    u.IsAdmin = q.Int(3) != 0;
    u.LastLogin = q.Text(4);
    u.PreviousLogin = q.Text(5);
    u.SavePassword = q.Int(6) != 0;
    u.SaveSettings = q.Int(7) != 0;
    u.NoClosed = q.Int(8) != 0;
    return u;
}

// The order is tied to the indexes in readUser; a new column goes at the end here and gets the
// next index there. Salt and hash are left out, so they do not travel with a TStoredUser.
const QString kUserColumns = QStringLiteral("id, login, display_name, is_admin, last_login, "
                                            "previous_login, save_pwd, save_settings, no_closed");

// The counterpart of kProjectColumns, read by position. The two template lists come back from
// their JSON text through splitKeys.
TStoredProject readProject(const TStoreQuery &q)
{
    TStoredProject p;
    p.Id = q.Int(0);
    p.Name = q.Text(1);
    p.Federation = int(q.Int(2));
    p.State = int(q.Int(3));
    p.Description = q.Text(4);
    p.BlankTemplate = q.Int(5) != 0;
    p.TemplatesT = splitKeys(q.Text(6));
    p.TemplatesTP = splitKeys(q.Text(7));
    return p;
}

// The columns carry the prefix p., so a query using them must name the projects table p. The
// prefix keeps id unambiguous when ProjectsOfUser joins another table.
const QString kProjectColumns =
    QStringLiteral("p.id, p.name, p.federation, p.state, p.description, p.blank_template, "
                   "p.templates_t, p.templates_tp");

} // namespace

// Qt keeps its connections in one list for the whole process, and adding a name again replaces the
// earlier connection. A random name lets several stores, for example one per thread, exist side by
// side.
TSyncStore::TSyncStore()
    : fConnection(QStringLiteral("kobu-store-") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

// The order matters: the cached queries go first, then the connection is closed, then this
// object's handle is emptied. removeDatabase expects that no query or handle still refers to the
// connection.
TSyncStore::~TSyncStore()
{
    fStatements.reset();
    if (fDb.isValid()) {
        fDb.close();
        fDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(fConnection);
    }
}

// Compares the prefix exactly, so case counts. Any other target, :memory: included, is taken as an
// SQLite path by Open.
bool TSyncStore::IsServerUrl(const QString &aTarget)
{
    return aTarget.startsWith(QStringLiteral("postgresql://")) ||
           aTarget.startsWith(QStringLiteral("postgres://"));
}

// Connects, then migrates, and reports failure of either as false with a text in aError, which may
// be null; the database errors thrown on the way are caught here or in the two open methods. A
// true result means that the schema is at kSchemaVersion.
bool TSyncStore::Open(const QString &aTarget, QString *aError, const QString &aPassword)
{
    assertOwnThread();
    if (fDb.isValid()) {
        if (aError)
            *aError = QStringLiteral("the store is open already");
        return false;
    }
    // Set before the connection is made, because a Qt SQL connection may be used only by the
    // thread that created it. Until then assertOwnThread accepts any thread.
    fThread = QThread::currentThread();
    const bool opened = IsServerUrl(aTarget) ? openPostgres(aTarget, aPassword, aError)
                                             : openSqlite(aTarget, aError);
    if (!opened)
        return false;
    try {
        migrate();
    } catch (const ESyncStoreError &e) {
        // The prepared queries must be gone before their connection is closed.
        fStatements.reset();
        fDb.close();
        if (aError)
            *aError = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool TSyncStore::openSqlite(const QString &aPath, QString *aError)
{
    fDialect = TDialect::SQLite;
    fDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fConnection);
    fDb.setDatabaseName(aPath);
    // In milliseconds: a statement that meets another connection's lock is retried for up to five
    // seconds before it fails as busy.
    fDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!fDb.open()) {
        if (aError)
            *aError = QStringLiteral("cannot open %1: %2").arg(aPath, fDb.lastError().text());
        return false;
    }
    fStatements = std::make_unique<TStatementCache>(fDb, fDialect);
    try {
        // With write-ahead logging readers go on while one connection writes. SQLite answers with
        // the mode actually in force, and a refusal is not an error, so the answer is compared. An
        // in-memory database cannot use WAL and is left out of the warning.
        TStoreQuery wal(*fStatements, QStringLiteral("PRAGMA journal_mode=WAL"));
        const QString mode = wal.Next() ? wal.Text(0) : QString();
        wal.Finish();
        if (mode.compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0 &&
            aPath != QStringLiteral(":memory:"))
            qCWarning(lcSyncStore).noquote() << "journal mode is" << mode << "instead of WAL";
        TStoreQuery(*fStatements, QStringLiteral("PRAGMA foreign_keys=ON"));
    } catch (const ESyncStoreError &e) {
        fStatements.reset();
        fDb.close();
        if (aError)
            *aError = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool TSyncStore::openPostgres(const QString &aUrl, const QString &aPassword, QString *aError)
{
    // Returns false so that a check can store its text and leave the method in one statement.
    const auto fail = [aError](const QString &aText) {
        if (aError)
            *aError = aText;
        return false;
    };
    fDialect = TDialect::PostgreSQL;
    const QUrl url(aUrl, QUrl::StrictMode);
    // The path of the URL begins with a slash, which is cut off: /kobu gives kobu. What is left
    // must be one name, so an empty path and /a/b are both refused.
    const QString name = url.path().mid(1);
    if (!url.isValid() || url.host().isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return fail(
            QStringLiteral("the database must be given as postgresql://user@host:port/dbname"));
    // A password in the URL would stand on the command line and in the process list.
    if (!url.password().isEmpty())
        return fail(QStringLiteral("the database URL must not hold a password: give it in "
                                   "PGPASSWORD or in --db-password-file"));
    if (url.hasQuery() || url.hasFragment())
        return fail(QStringLiteral("the database URL takes no options (libpq's PG* environment "
                                   "variables, such as PGSSLMODE, do)"));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(QStringLiteral("the PostgreSQL driver of Qt SQL is not installed "
                                   "(Debian package libqt6sql6-psql)"));
    fDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), fConnection);
    fDb.setHostName(url.host());
    fDb.setPort(url.port(5432));
    fDb.setDatabaseName(name);
    fDb.setUserName(url.userName());
    fDb.setPassword(aPassword);
    // connect_timeout is in seconds. It bounds the reopening in EnsureConnected as well, so a
    // request that finds the server gone does not hang there for long.
    fDb.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=kobu-sync-server"));
    // The password stays with the connection, which opens again after it broke.
    const bool opened = fDb.open();
    // Built from host, port and database name alone, so the error text carries neither user nor
    // password.
    const QString where = QStringLiteral("%1:%2/%3").arg(url.host()).arg(url.port(5432)).arg(name);
    if (!opened)
        return fail(QStringLiteral("cannot connect to %1: %2").arg(where, fDb.lastError().text()));
    fStatements = std::make_unique<TStatementCache>(fDb, fDialect);
    try {
        // Notices ("exists already, skipping") are not worth a line on standard error.
        runDirect(fDb, QStringLiteral("SET client_min_messages TO warning"));
    } catch (const ESyncStoreError &e) {
        fStatements.reset();
        fDb.close();
        return fail(QString::fromUtf8(e.what()));
    }
    return true;
}

// Fills in the placeholders of the migration steps. On SQLite {id} becomes INTEGER PRIMARY KEY,
// which numbers new rows by itself. On PostgreSQL the form BY DEFAULT, unlike ALWAYS, also accepts
// an id given by the caller, as PutProject gives one.
QString TSyncStore::dialectSql(const QString &aSql) const
{
    QString out = aSql;
    const bool sqlite = fDialect == TDialect::SQLite;
    out.replace(QStringLiteral("{id}"),
                sqlite ? QStringLiteral("INTEGER PRIMARY KEY")
                       : QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    out.replace(QStringLiteral("{int}"),
                sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT"));
    out.replace(QStringLiteral("{blob}"),
                sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA"));
    out.replace(QStringLiteral("{real}"),
                sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION"));
    out.replace(QStringLiteral("{nocase}"),
                sqlite ? QStringLiteral("COLLATE NOCASE") : QStringLiteral("COLLATE kobu_nocase"));
    return out;
}

// A Qt assertion, which does nothing in a build without assertions; keeping to the thread remains
// the caller's duty there.
void TSyncStore::assertOwnThread() const
{
    Q_ASSERT_X(!fThread || QThread::currentThread() == fThread, "TSyncStore",
               "used by a thread other than the one that opened it");
}

// An exception from aWork passes through to the caller after the rollback. Store methods called
// inside aWork that open their own transaction join this one, so either all of their writes stay
// or none do.
void TSyncStore::InTransaction(const std::function<void()> &aWork)
{
    assertOwnThread();
    TTransaction tx(*fStatements, fTransactionDepth);
    aWork();
    tx.Commit();
}

// Reports the state of the handle without asking the server, so a PostgreSQL connection that broke
// unnoticed can still count as open.
bool TSyncStore::IsOpen() const
{
    return fDb.isValid() && fDb.isOpen();
}

int TSyncStore::SchemaVersion()
{
    assertOwnThread();
    return storedSchemaVersion();
}

// A new SQLite file reports 0, and so does an empty schema_version table through COALESCE, so 0
// means that no step has run. The query ends on return, leaving no read open while migrate changes
// tables.
int TSyncStore::storedSchemaVersion()
{
    TStoreQuery q(*fStatements, fDialect == TDialect::SQLite
                                    ? QStringLiteral("PRAGMA user_version")
                                    : QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM "
                                                     "schema_version"));
    return q.Next() ? int(q.Int(0)) : 0;
}

void TSyncStore::migrate()
{
    // One transaction for all steps: a step that fails leaves the schema as it was.
    // Servers that start at the same time take turns: the first brings the schema up
    // to date, the others find it so.
    TTransaction tx(*fStatements, fTransactionDepth);
    if (fDialect == TDialect::PostgreSQL) {
        // Taken before CREATE TABLE IF NOT EXISTS, because two sessions running that at the same
        // moment can still collide in PostgreSQL's catalogue. The lock lasts until the transaction
        // ends.
        LockKeys({QStringLiteral("schema")});
        runDirect(fDb, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version "
                                      "BIGINT NOT NULL)"));
    }
    const int current = storedSchemaVersion();
    // Stops an older server from writing to tables whose layout it does not know.
    if (current > kSchemaVersion)
        throw ESyncStoreError("the database was written by a newer server (schema " +
                              std::to_string(current) + ")");
    // Must come before the first step, whose users table refers to the collation. PostgreSQL
    // allows a comparison that treats different spellings as equal only in a collation declared as
    // not deterministic.
    if (current == 0 && fDialect == TDialect::PostgreSQL) {
        // Logins compare without regard to case, as they do on SQLite.
        runDirect(fDb, QStringLiteral("CREATE COLLATION IF NOT EXISTS kobu_nocase (provider = "
                                      "icu, locale = 'und-u-ks-level2', deterministic = false)"));
    }
    // With a stored version of 1 the loop starts at index 1, creates the session and limit tables
    // and records version 2. At the current version the body does not run.
    for (int step = current; step < kSchemaVersion; ++step) {
        for (const QString &sql : migrations().at(step))
            runDirect(fDb, dialectSql(sql));
        if (fDialect == TDialect::SQLite) {
            // PRAGMA takes no bound values; the number is our own.
            runDirect(fDb, QStringLiteral("PRAGMA user_version=%1").arg(step + 1));
        } else {
            // Delete and insert keep the table at one row. Both are in the same transaction as the
            // step itself, so the recorded version cannot differ from the tables.
            TStoreQuery(*fStatements, QStringLiteral("DELETE FROM schema_version"));
            TStoreQuery(*fStatements,
                        QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"),
                        {step + 1});
        }
        qCInfo(lcSyncStore).noquote() << "database schema now at version" << step + 1;
    }
    tx.Commit();
}

// Makes the text match literally in a LIKE with ESCAPE '\': 5%_a becomes 5\%\_a. The backslash
// must be doubled first; done last, it would double the ones just added for % and _.
QString TSyncStore::escapeLike(const QString &aText)
{
    QString out = aText;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    out.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return out;
}

// ---- users

bool TSyncStore::AddUser(const QString &aLogin, const QString &aDisplayName,
                         const QString &aPassword, bool aIsAdmin, QString *aError)
{
    assertOwnThread();
    // A login with blanks at its ends is refused rather than trimmed, so the stored text is
    // exactly what the caller gave.
    if (aLogin.trimmed().isEmpty() || aLogin.trimmed() != aLogin) {
        if (aError)
            *aError = QStringLiteral("the login must not be empty or begin or end with blanks");
        return false;
    }
    // The comparison uses the column's collation, so Anna is taken when anna exists.
    TStoreQuery exists(*fStatements, QStringLiteral("SELECT 1 FROM users WHERE login = ?"),
                       {aLogin});
    const bool taken = exists.Next();
    exists.Finish();
    if (taken) {
        if (aError)
            *aError = QStringLiteral("the user %1 exists already").arg(aLogin);
        return false;
    }
    const QByteArray salt = randomSalt();
    // The iteration count is stored beside the hash, so a later change of fIterations leaves older
    // passwords verifiable. Flags live in {int} columns, hence 1 and 0 in place of bools.
    TStoreQuery(*fStatements,
                QStringLiteral("INSERT INTO users (login, display_name, pwd_salt, pwd_hash, "
                               "pwd_iterations, is_admin) VALUES (?, ?, ?, ?, ?, ?)"),
                {aLogin, aDisplayName, salt, pbkdf2(aPassword, salt, fIterations), fIterations,
                 aIsAdmin ? 1 : 0});
    return true;
}

// Draws a fresh salt and stores it with the new hash and the iteration count in one UPDATE, so a
// concurrent login sees either the old three values or the new three.
bool TSyncStore::SetPassword(const QString &aLogin, const QString &aPassword, QString *aError)
{
    assertOwnThread();
    const QByteArray salt = randomSalt();
    TStoreQuery q(*fStatements,
                  QStringLiteral("UPDATE users SET pwd_salt = ?, pwd_hash = ?, pwd_iterations = ? "
                                 "WHERE login = ?"),
                  {salt, pbkdf2(aPassword, salt, fIterations), fIterations, aLogin});
    // No row changed means that the login does not exist; this saves a separate lookup.
    if (q.Affected() < 1) {
        if (aError)
            *aError = QStringLiteral("no user %1").arg(aLogin);
        return false;
    }
    return true;
}

std::optional<TStoredUser> TSyncStore::UserByLogin(const QString &aLogin)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT %1 FROM users WHERE login = ?").arg(kUserColumns),
                  {aLogin});
    if (!q.Next())
        return std::nullopt;
    return readUser(q);
}

std::optional<TStoredUser> TSyncStore::UserById(qint64 aId)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(kUserColumns), {aId});
    if (!q.Next())
        return std::nullopt;
    return readUser(q);
}

// Gives the user only when the password matches. An unknown login and a wrong password both give
// nothing, so the caller cannot tell them apart from the result.
std::optional<TStoredUser> TSyncStore::CheckPassword(const QString &aLogin,
                                                     const QString &aPassword)
{
    assertOwnThread();
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT pwd_salt, pwd_hash, pwd_iterations, id FROM users WHERE login = ?"),
        {aLogin});
    if (!q.Next()) {
        // The same work as for a known user, so the answer's timing tells nothing.
        pbkdf2(aPassword, QByteArray(kSaltBytes, 'x'), fIterations);
        return std::nullopt;
    }
    const QByteArray salt = q.Value(0).toByteArray();
    const QByteArray stored = q.Value(1).toByteArray();
    const int iterations = int(q.Int(2));
    const qint64 id = q.Int(3);
    // The read is closed before the deliberately slow hashing, so it does not stay open for that
    // long.
    q.Finish();
    // Hashes with the count from the row, not with fIterations, since the row may date from
    // another setting. A stored count below 1 is raised to 1.
    const QByteArray given = pbkdf2(aPassword, salt, qMax(1, iterations));
    // The lengths are compared first because CRYPTO_memcmp reads the given number of bytes from
    // both sides. Its running time does not depend on where the bytes differ.
    if (stored.size() != given.size() ||
        CRYPTO_memcmp(stored.constData(), given.constData(), size_t(given.size())) != 0)
        return std::nullopt;
    return UserById(id);
}

// The right-hand sides of an UPDATE see the old row, so previous_login gets the former value: with
// last_login 10:00 and aTime 12:00 the row ends with 10:00 and 12:00.
void TSyncStore::RecordLogin(qint64 aUserId, const QString &aTime)
{
    assertOwnThread();
    TStoreQuery(
        *fStatements,
        QStringLiteral("UPDATE users SET previous_login = last_login, last_login = ? WHERE id = ?"),
        {aTime, aUserId});
}

void TSyncStore::SaveUserSettings(qint64 aUserId, bool aSavePassword, bool aSaveSettings,
                                  bool aNoClosed)
{
    assertOwnThread();
    TStoreQuery(*fStatements,
                QStringLiteral(
                    "UPDATE users SET save_pwd = ?, save_settings = ?, no_closed = ? WHERE id = ?"),
                {aSavePassword ? 1 : 0, aSaveSettings ? 1 : 0, aNoClosed ? 1 : 0, aUserId});
}

// ---- projects

void TSyncStore::PutProject(const TStoredProject &aProject, bool aReplace)
{
    assertOwnThread();
    const QVariantList values = {aProject.Id,
                                 aProject.Name,
                                 aProject.Federation,
                                 aProject.State,
                                 aProject.Description,
                                 aProject.BlankTemplate ? 1 : 0,
                                 joinKeys(aProject.TemplatesT),
                                 joinKeys(aProject.TemplatesTP)};
    // An upsert changes the row in place. Deleting and inserting it again would fire the cascades
    // and take the project's assignments, origins and versions along.
    if (aReplace) {
        TStoreQuery(
            *fStatements,
            QStringLiteral(
                "INSERT INTO projects (id, name, federation, state, description, "
                "blank_template, templates_t, templates_tp) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT(id) DO UPDATE SET name = excluded.name, federation = "
                "excluded.federation, state = excluded.state, description = "
                "excluded.description, blank_template = excluded.blank_template, "
                "templates_t = excluded.templates_t, templates_tp = excluded.templates_tp"),
            values);
    } else {
        // Here an existing project with this id stays exactly as it is, without an error and
        // without telling the caller.
        TStoreQuery(
            *fStatements,
            QStringLiteral("INSERT INTO projects (id, name, federation, state, description, "
                           "blank_template, templates_t, templates_tp) VALUES (?, ?, ?, ?, ?, ?, "
                           "?, ?) ON CONFLICT (id) DO NOTHING"),
            values);
    }
}

std::optional<TStoredProject> TSyncStore::Project(qint64 aId)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT %1 FROM projects p WHERE p.id = ?").arg(kProjectColumns),
                  {aId});
    if (!q.Next())
        return std::nullopt;
    return readProject(q);
}

// Lists the projects that have a row for the user in project_users, ordered by id; a user without
// any gets an empty list.
QList<TStoredProject> TSyncStore::ProjectsOfUser(qint64 aUserId)
{
    assertOwnThread();
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT %1 FROM projects p JOIN project_users pu ON pu.project_id = p.id "
                       "WHERE pu.user_id = ? ORDER BY p.id")
            .arg(kProjectColumns),
        {aUserId});
    QList<TStoredProject> out;
    while (q.Next())
        out.append(readProject(q));
    return out;
}

// Looks up both sides first, so an unknown login or project gives a readable text instead of a
// foreign key error. Assigning the same pair again changes nothing and still returns true.
bool TSyncStore::AssignProject(qint64 aProjectId, const QString &aLogin, QString *aError)
{
    assertOwnThread();
    const std::optional<TStoredUser> user = UserByLogin(aLogin);
    if (!user) {
        if (aError)
            *aError = QStringLiteral("no user %1").arg(aLogin);
        return false;
    }
    if (!Project(aProjectId)) {
        if (aError)
            *aError = QStringLiteral("no project %1").arg(aProjectId);
        return false;
    }
    TStoreQuery(*fStatements,
                QStringLiteral("INSERT INTO project_users (project_id, user_id) VALUES (?, ?) ON "
                               "CONFLICT (project_id, user_id) DO NOTHING"),
                {aProjectId, user->Id});
    return true;
}

// Looks at project_users alone: an administrator without a row there counts as not assigned.
bool TSyncStore::IsAssigned(qint64 aProjectId, qint64 aUserId)
{
    assertOwnThread();
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT 1 FROM project_users WHERE project_id = ? AND user_id = ?"),
        {aProjectId, aUserId});
    return q.Next();
}

void TSyncStore::RecordProjectState(qint64 aProjectId, const TStoredOrigin &aOrigin)
{
    assertOwnThread();
    // The state is kept twice, as the current value in projects and in the history row, and the
    // transaction keeps the two in step. For an unknown project the UPDATE matches nothing, and
    // the INSERT then fails on its foreign key and throws.
    TTransaction tx(*fStatements, fTransactionDepth);
    TStoreQuery(*fStatements, QStringLiteral("UPDATE projects SET state = ? WHERE id = ?"),
                {aOrigin.State, aProjectId});
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO project_origins (project_id, time, \"user\", kind, text, "
                       "name, state) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {aProjectId, aOrigin.Time, aOrigin.User, aOrigin.Kind, aOrigin.Text, aOrigin.Name,
         aOrigin.State});
    tx.Commit();
}

QList<TStoredOrigin> TSyncStore::Origins(qint64 aProjectId)
{
    assertOwnThread();
    // Ordered by id, the order of insertion, so the result does not depend on how the time texts
    // sort. The column user is quoted because it is a reserved word in PostgreSQL.
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT time, \"user\", kind, text, name, state FROM project_origins "
                       "WHERE project_id = ? ORDER BY id"),
        {aProjectId});
    QList<TStoredOrigin> out;
    while (q.Next())
        out.append(
            TStoredOrigin{q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), int(q.Int(5))});
    return out;
}

// ---- versions

qint64 TSyncStore::AddVersion(qint64 aProjectId, const QString &aTime, const QString &aOwner,
                              const QString &aJson)
{
    assertOwnThread();
    // Reading the highest number and inserting the next one must not be split. On SQLite the write
    // lock taken at the start sees to that, on PostgreSQL the key lock below.
    TTransaction tx(*fStatements, fTransactionDepth);
    // Saves of one show take turns, so each gets the next number.
    LockKeys({QStringLiteral("versions:%1").arg(aProjectId)});
    TStoreQuery last(
        *fStatements,
        QStringLiteral("SELECT COALESCE(MAX(version_id), 0) FROM versions WHERE project_id = ?"),
        {aProjectId});
    // Numbers run per project and start at 1: without versions the query gives 0 and the first
    // save gets 1; after 4 comes 5.
    const qint64 id = (last.Next() ? last.Int(0) : 0) + 1;
    last.Finish();
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO versions (project_id, version_id, time, owner, json) VALUES "
                       "(?, ?, ?, ?, ?)"),
        {aProjectId, id, aTime, aOwner, aJson});
    tx.Commit();
    return id;
}

// Leaves out the JSON of the versions, so listing a long history stays cheap; LastVersion fetches
// the content of the newest one.
QList<TStoredVersion> TSyncStore::Versions(qint64 aProjectId)
{
    assertOwnThread();
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT version_id, time, owner FROM versions WHERE project_id = ? ORDER BY "
                       "version_id"),
        {aProjectId});
    QList<TStoredVersion> out;
    while (q.Next())
        out.append(TStoredVersion{q.Int(0), q.Text(1), q.Text(2)});
    return out;
}

qint64 TSyncStore::LastVersionId(qint64 aProjectId)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT MAX(version_id) FROM versions WHERE project_id = ?"),
                  {aProjectId});
    // MAX over no rows still gives one row, holding NULL, which reads as 0. As numbers start at 1,
    // 0 stands for no version.
    return q.Next() ? q.Int(0) : 0;
}

// Number and content come from the same row of one query, so they belong together even while
// another process saves. Without a version the pair is 0 and an empty text.
std::pair<qint64, QString> TSyncStore::LastVersion(qint64 aProjectId)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT version_id, json FROM versions WHERE project_id = ? "
                                 "ORDER BY version_id DESC LIMIT 1"),
                  {aProjectId});
    if (!q.Next())
        return {0, QString()};
    return {q.Int(0), q.Text(1)};
}

// project_id is the primary key, so a project has at most one prepared show and a second call
// replaces the first.
void TSyncStore::SetPreparedShow(qint64 aProjectId, const QString &aJson)
{
    assertOwnThread();
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO prepared_shows (project_id, json) VALUES (?, ?) ON CONFLICT "
                       "(project_id) DO UPDATE SET json = excluded.json"),
        {aProjectId, aJson});
}

QString TSyncStore::PreparedShow(qint64 aProjectId)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT json FROM prepared_shows WHERE project_id = ?"),
                  {aProjectId});
    return q.Next() ? q.Text(0) : QString();
}

// ---- reference data

void TSyncStore::PutTemplate(const QString &aTyp, const QString &aKey, const QString &aJson)
{
    assertOwnThread();
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO templates (typ, key, json) VALUES (?, ?, ?) ON CONFLICT "
                       "(typ, key) DO UPDATE SET json = excluded.json"),
        {aTyp, aKey, aJson});
}

QString TSyncStore::Template(const QString &aTyp, const QString &aKey)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT json FROM templates WHERE typ = ? AND key = ?"),
                  {aTyp, aKey});
    return q.Next() ? q.Text(0) : QString();
}

// There is one catalogue per start date; storing the same date again replaces its content.
void TSyncStore::PutCatalogue(const QString &aValidFrom, const QString &aJson)
{
    assertOwnThread();
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO catalogues (valid_from, json) VALUES (?, ?) ON CONFLICT "
                       "(valid_from) DO UPDATE SET json = excluded.json"),
        {aValidFrom, aJson});
}

// Picks the latest catalogue that starts on or before aDate. With starts 2024-01-01 and
// 2025-01-01, 2024-06-30 gives the first, and 2023-12-31 gives an empty text. The dates are
// compared as text, so both sides need a form that sorts by time, such as year-month-day.
QString TSyncStore::CatalogueValidOn(const QString &aDate)
{
    assertOwnThread();
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT json FROM catalogues WHERE valid_from <= ? ORDER BY valid_from "
                       "DESC LIMIT 1"),
        {aDate});
    return q.Next() ? q.Text(0) : QString();
}

void TSyncStore::PutValueObject(const QString &aKey, const QString &aJson)
{
    assertOwnThread();
    TStoreQuery(*fStatements,
                QStringLiteral("INSERT INTO value_objects (key, json) VALUES (?, ?) ON CONFLICT "
                               "(key) DO UPDATE SET json = excluded.json"),
                {aKey, aJson});
}

QString TSyncStore::ValueObject(const QString &aKey)
{
    assertOwnThread();
    TStoreQuery q(*fStatements, QStringLiteral("SELECT json FROM value_objects WHERE key = ?"),
                  {aKey});
    return q.Next() ? q.Text(0) : QString();
}

void TSyncStore::PutTournamentSettings(int aFederation, const QString &aJson)
{
    assertOwnThread();
    TStoreQuery(*fStatements,
                QStringLiteral("INSERT INTO tournament_settings (federation, json) VALUES (?, ?) "
                               "ON CONFLICT (federation) DO UPDATE SET json = excluded.json"),
                {aFederation, aJson});
}

QString TSyncStore::TournamentSettings(int aFederation)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT json FROM tournament_settings WHERE federation = ?"),
                  {aFederation});
    return q.Next() ? q.Text(0) : QString();
}

// ---- officials

void TSyncStore::PutOfficial(const QString &aPersonId, const QString &aPersonJson,
                             const QString &aLast, const QString &aFirst,
                             const QList<QPair<int, int>> &aQuali)
{
    assertOwnThread();
    // Official and qualifications change together, so no other connection sees the new person with
    // the old list, or with none while the rows are being replaced.
    TTransaction tx(*fStatements, fTransactionDepth);
    // The upsert keeps the id of an existing official. The folded and phonetic names are stored
    // ready for SearchOfficials, which applies the same functions to its input; a change to those
    // functions calls for storing the officials again.
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO officials (person_id, json, last_fold, first_fold, last_phon, "
                       "first_phon) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(person_id) DO UPDATE SET "
                       "json = excluded.json, last_fold = excluded.last_fold, first_fold = "
                       "excluded.first_fold, last_phon = excluded.last_phon, first_phon = "
                       "excluded.first_phon"),
        {aPersonId, aPersonJson, SyncTextMatch::Fold(aLast), SyncTextMatch::Fold(aFirst),
         SyncTextMatch::ColognePhonetic(aLast), SyncTextMatch::ColognePhonetic(aFirst)});
    // The id is read back by person_id, since the last inserted id says nothing useful when the
    // upsert updated an existing row.
    TStoreQuery id(*fStatements, QStringLiteral("SELECT id FROM officials WHERE person_id = ?"),
                   {aPersonId});
    if (!id.Next())
        throw ESyncStoreError("official vanished");
    const qint64 officialId = id.Int(0);
    id.Finish();
    TStoreQuery(*fStatements, QStringLiteral("DELETE FROM official_qualis WHERE official_id = ?"),
                {officialId});
    // pos is the index in aQuali. It keeps the order for reading back and lets the same pair occur
    // twice.
    for (qsizetype i = 0; i < aQuali.size(); ++i) {
        TStoreQuery(
            *fStatements,
            QStringLiteral("INSERT INTO official_qualis (official_id, pos, func, quali) VALUES "
                           "(?, ?, ?, ?)"),
            {officialId, qint64(i), aQuali[i].first, aQuali[i].second});
    }
    tx.Commit();
}

// Finds officials by exact phonetic code, or by the beginning of the folded name when aPhonetic is
// false. Conditions for last and first name are joined by AND, and a name that folds or encodes to
// nothing adds no condition.
QList<TStoredOfficial> TSyncStore::SearchOfficials(const QString &aLast, const QString &aFirst,
                                                   bool aPhonetic, int aLimit)
{
    assertOwnThread();
    // The condition that is always true lets the later parts start with AND whichever of them are
    // added. Names and limit are bound, so the cache meets just a handful of texts.
    QString sql = QStringLiteral("SELECT id, json FROM officials WHERE 1 = 1");
    QVariantList values;
    // A search for nothing (or only for characters that no name holds) finds nothing.
    const bool nothing = aPhonetic ? SyncTextMatch::ColognePhonetic(aLast + aFirst).isEmpty()
                                   : SyncTextMatch::Fold(aLast + aFirst).isEmpty();
    if (nothing)
        return {};
    if (aPhonetic) {
        const QString last = SyncTextMatch::ColognePhonetic(aLast);
        const QString first = SyncTextMatch::ColognePhonetic(aFirst);
        if (!last.isEmpty()) {
            sql += QStringLiteral(" AND last_phon = ?");
            values.append(last);
        }
        if (!first.isEmpty()) {
            sql += QStringLiteral(" AND first_phon = ?");
            values.append(first);
        }
    } else {
        const QString last = SyncTextMatch::Fold(aLast);
        const QString first = SyncTextMatch::Fold(aFirst);
        if (!last.isEmpty()) {
            sql += QStringLiteral(" AND last_fold LIKE ? ESCAPE '\\'");
            // Only the added percent sign is a wildcard: the input mey searches for mey%, while a
            // percent sign typed by the user is escaped and matches itself.
            values.append(escapeLike(last) + QLatin1Char('%'));
        }
        if (!first.isEmpty()) {
            sql += QStringLiteral(" AND first_fold LIKE ? ESCAPE '\\'");
            values.append(escapeLike(first) + QLatin1Char('%'));
        }
    }
    sql += QStringLiteral(" ORDER BY last_fold, first_fold, id LIMIT ?");
    values.append(aLimit);
    TStoreQuery q(*fStatements, sql, values);
    QList<QPair<qint64, TStoredOfficial>> found;
    // All officials are collected before the next statement runs, because with Qt's PostgreSQL
    // driver a forward-only read cannot go on once another query has run on the same connection.
    while (q.Next())
        found.append({q.Int(0), TStoredOfficial{q.Text(1), {}}});
    for (auto &entry : found) {
        // The query is destroyed at the end of each round, which returns the prepared statement to
        // the cache for the next official.
        TStoreQuery qq(
            *fStatements,
            QStringLiteral(
                "SELECT func, quali FROM official_qualis WHERE official_id = ? ORDER BY pos"),
            {entry.first});
        while (qq.Next())
            entry.second.Quali.append({int(qq.Int(0)), int(qq.Int(1))});
    }
    QList<TStoredOfficial> out;
    for (auto &entry : found)
        out.append(std::move(entry.second));
    return out;
}

// ---- banks

void TSyncStore::PutBank(const TBankEntry &aBank)
{
    assertOwnThread();
    TStoreQuery(*fStatements,
                QStringLiteral("INSERT INTO banks (country, code, bic, name) VALUES (?, ?, ?, ?) "
                               "ON CONFLICT (country, code) DO UPDATE SET bic = excluded.bic, "
                               "name = excluded.name"),
                {aBank.Country, aBank.Code, aBank.Bic, aBank.Name});
}

// Country and code form the primary key, so at most one row matches; the same code may exist in
// several countries.
std::optional<TBankEntry> TSyncStore::BankByCode(const QString &aCountry, const QString &aCode)
{
    assertOwnThread();
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT country, code, bic, name FROM banks WHERE country = ? AND code = ?"),
        {aCountry, aCode});
    if (!q.Next())
        return std::nullopt;
    return TBankEntry{q.Text(0), q.Text(1), q.Text(2), q.Text(3)};
}

std::optional<TBankEntry> TSyncStore::BankByBic(const QString &aBic)
{
    assertOwnThread();
    // A BIC of 8 characters names the bank's main office, written with "XXX" as well.
    const QString full = aBic.size() == 8 ? aBic + QStringLiteral("XXX") : aBic;
    // ABCDEFGH is searched as ABCDEFGHXXX and ABCDEFGH, and so is ABCDEFGHXXX, whichever form was
    // stored. For a branch such as ABCDEFGH123 both texts are equal, and the main office is not
    // offered in its place.
    const QString shortForm = full.endsWith(QStringLiteral("XXX")) ? full.left(8) : full;
    // Several bank codes may share a BIC; the order by code makes the choice among them the same
    // every time.
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT country, code, bic, name FROM banks WHERE bic = ? OR bic = ? "
                       "ORDER BY code LIMIT 1"),
        {full, shortForm});
    if (!q.Next())
        return std::nullopt;
    return TBankEntry{q.Text(0), q.Text(1), q.Text(2), q.Text(3)};
}

bool TSyncStore::HasBanksIn(const QString &aCountry)
{
    assertOwnThread();
    TStoreQuery q(*fStatements, QStringLiteral("SELECT 1 FROM banks WHERE country = ? LIMIT 1"),
                  {aCountry});
    return q.Next();
}

// ---- crash reports

void TSyncStore::AddException(const TStoredException &aException, int aKeep)
{
    assertOwnThread();
    InTransaction([&] {
        TStoreQuery(*fStatements,
                    QStringLiteral("INSERT INTO crash_reports (date, federation, message, "
                                   "error_class, number, report, screenshot) VALUES (?, ?, ?, ?, "
                                   "?, ?, ?)"),
                    {aException.Date, aException.Federation, aException.Message,
                     aException.ErrorClass, aException.Number, aException.Report,
                     aException.Screenshot});
        // OFFSET skips the reports to keep, and the next older one marks the cut: with ids 1 to 12
        // and aKeep 10 it finds id 2, so 1 and 2 go. With no more than aKeep reports the subquery
        // is NULL and nothing is deleted. An aKeep of 0 or less removes the new report too.
        TStoreQuery(*fStatements,
                    QStringLiteral("DELETE FROM crash_reports WHERE id <= (SELECT id FROM "
                                   "crash_reports ORDER BY id DESC LIMIT 1 OFFSET ?)"),
                    {qMax(0, aKeep)});
    });
}

// aStartFrom counts rows from the oldest report kept, it is not an id, so the same number can
// point at another report after AddException has trimmed the table.
QList<TStoredException> TSyncStore::Exceptions(qint32 aStartFrom, TROSyncDateTime aFrom)
{
    assertOwnThread();
    // Every report from aStartFrom on (SQLite wants a LIMIT before an OFFSET).
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT date, federation, message, error_class, number, report, "
                                 "screenshot FROM crash_reports ORDER BY id %1 OFFSET ?")
                      .arg(fDialect == TDialect::SQLite ? QStringLiteral("LIMIT -1") : QString()),
                  {qMax(0, aStartFrom)});
    QList<TStoredException> out;
    while (q.Next()) {
        TStoredException e{
            q.Value(0).toDouble(),   int(q.Int(1)), q.Text(2), q.Text(3), q.Text(4), q.Text(5),
            q.Value(6).toByteArray()};
        // The date is filtered after the offset, so the skipped rows include reports older than
        // aFrom.
        if (e.Date >= aFrom)
            out.append(std::move(e));
    }
    return out;
}

// ---- the per-user store

void TSyncStore::PutDocument(qint64 aUserId, const QString &aKey, const QString &aTyp,
                             const QString &aJson)
{
    assertOwnThread();
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO documents (user_id, key, typ, json) VALUES (?, ?, ?, ?) ON "
                       "CONFLICT (user_id, key, typ) DO UPDATE SET json = excluded.json"),
        {aUserId, aKey, aTyp, aJson});
}

QString TSyncStore::Document(qint64 aUserId, const QString &aKey, const QString &aTyp)
{
    assertOwnThread();
    TStoreQuery q(
        *fStatements,
        QStringLiteral("SELECT json FROM documents WHERE user_id = ? AND key = ? AND typ = ?"),
        {aUserId, aKey, aTyp});
    return q.Next() ? q.Text(0) : QString();
}

// ---- what every server process on the database shares

void TSyncStore::LockKeys(QStringList aKeys)
{
    assertOwnThread();
    Q_ASSERT_X(fTransactionDepth > 0, "TSyncStore::LockKeys", "outside a transaction");
    // Nothing to do on SQLite: BEGIN IMMEDIATE already admits one writing transaction at a time
    // for the whole database.
    if (fDialect == TDialect::SQLite)
        return;
    // Always in the same order, so two transactions never wait for each other.
    aKeys.sort();
    aKeys.removeDuplicates();
    // The server hashes the text to the 64-bit number that advisory locks take. These locks are
    // released at commit or rollback, so there is no unlocking call; two keys with the same hash
    // would merely wait for each other.
    for (const QString &key : aKeys)
        TStoreQuery(*fStatements,
                    QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"), {key});
}

namespace {

// Sessions are stored and looked up under this text, so every session statement has to use the
// same form; with another one the rows already stored would no longer be found.
QString clientKey(const QUuid &aClientId)
{
    return aClientId.toString(QUuid::WithoutBraces);
}

} // namespace

// A client id has one session: a new login through the same client replaces user, rights and time
// in a single statement.
void TSyncStore::PutSession(const QUuid &aClientId, const TStoredSession &aSession, qint64 aNowMs)
{
    assertOwnThread();
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO sessions (client_id, user_id, login, is_admin, seen_ms) "
                       "VALUES (?, ?, ?, ?, ?) ON CONFLICT (client_id) DO UPDATE SET "
                       "user_id = excluded.user_id, login = excluded.login, is_admin = "
                       "excluded.is_admin, seen_ms = excluded.seen_ms"),
        {clientKey(aClientId), aSession.UserId, aSession.Login, aSession.IsAdmin ? 1 : 0, aNowMs});
}

void TSyncStore::DropSession(const QUuid &aClientId)
{
    assertOwnThread();
    TStoreQuery(*fStatements, QStringLiteral("DELETE FROM sessions WHERE client_id = ?"),
                {clientKey(aClientId)});
}

// Returns the session with the time it was last seen and does not judge its age; whether it has
// expired is for the caller to decide.
std::optional<std::pair<TStoredSession, qint64>> TSyncStore::Session(const QUuid &aClientId)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT user_id, login, is_admin, seen_ms FROM sessions WHERE "
                                 "client_id = ?"),
                  {clientKey(aClientId)});
    if (!q.Next())
        return std::nullopt;
    return std::pair{TStoredSession{q.Int(0), q.Text(1), q.Int(2) != 0}, q.Int(3)};
}

// An UPDATE and not an upsert, so a session dropped in the meantime is not brought back by a late
// request.
void TSyncStore::SetSessionSeen(const QUuid &aClientId, qint64 aNowMs)
{
    assertOwnThread();
    // Never back: another process may have seen the client later.
    TStoreQuery(
        *fStatements,
        QStringLiteral("UPDATE sessions SET seen_ms = ? WHERE client_id = ? AND seen_ms < ?"),
        {aNowMs, clientKey(aClientId), aNowMs});
}

void TSyncStore::DropSessionsSeenBefore(qint64 aMs)
{
    assertOwnThread();
    // On PostgreSQL rows another transaction holds are left for the next time (see
    // DropFailuresBefore).
    TStoreQuery(*fStatements,
                fDialect == TDialect::SQLite
                    ? QStringLiteral("DELETE FROM sessions WHERE seen_ms < ?")
                    : QStringLiteral("DELETE FROM sessions WHERE client_id IN (SELECT client_id "
                                     "FROM sessions WHERE seen_ms < ? FOR UPDATE SKIP LOCKED)"),
                {aMs});
}

void TSyncStore::DropAllSessions()
{
    assertOwnThread();
    TStoreQuery(*fStatements, QStringLiteral("DELETE FROM sessions"));
}

// Gives the number of failures and the time of the last one; a key without a row reads as 0
// failures at time 0.
std::pair<int, qint64> TSyncStore::Failures(const QString &aKey)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT failures, last_ms FROM login_failures WHERE key = ?"),
                  {aKey});
    if (!q.Next())
        return {0, 0};
    return {int(q.Int(0)), q.Int(1)};
}

// The database does the counting, so failures reported by several processes at once are all
// counted; reading the number and writing it back could lose some. The column is written with its
// table name because PostgreSQL finds a bare failures ambiguous here.
void TSyncStore::CountFailure(const QString &aKey, qint64 aNowMs)
{
    assertOwnThread();
    TStoreQuery(
        *fStatements,
        QStringLiteral("INSERT INTO login_failures (key, failures, last_ms) VALUES (?, 1, ?) "
                       "ON CONFLICT (key) DO UPDATE SET failures = "
                       "login_failures.failures + 1, last_ms = excluded.last_ms"),
        {aKey, aNowMs});
}

// Deletes the row, so the next failure starts again at 1; a key without a row is no error.
void TSyncStore::ClearFailures(const QString &aKey)
{
    assertOwnThread();
    TStoreQuery(*fStatements, QStringLiteral("DELETE FROM login_failures WHERE key = ?"), {aKey});
}

void TSyncStore::DropFailuresBefore(qint64 aMs)
{
    assertOwnThread();
    // On PostgreSQL rows a login holds are left for the next time: a sweep that waited
    // for them could deadlock with that login.
    TStoreQuery(*fStatements,
                fDialect == TDialect::SQLite
                    ? QStringLiteral("DELETE FROM login_failures WHERE last_ms < ?")
                    : QStringLiteral("DELETE FROM login_failures WHERE key IN (SELECT key FROM "
                                     "login_failures WHERE last_ms < ? FOR UPDATE SKIP LOCKED)"),
                {aMs});
}

// The bound itself is not counted: with events at 100, 200 and 300, a start of 200 gives 1. The
// index on key and at_ms serves exactly this search.
int TSyncStore::EventsSince(const QString &aKey, qint64 aSinceMs)
{
    assertOwnThread();
    TStoreQuery q(*fStatements,
                  QStringLiteral("SELECT COUNT(*) FROM limit_events WHERE key = ? AND at_ms > ?"),
                  {aKey, aSinceMs});
    return q.Next() ? int(q.Int(0)) : 0;
}

// Events are plain rows without a unique key, so two in the same millisecond count as two.
void TSyncStore::AddEvent(const QString &aKey, qint64 aNowMs)
{
    assertOwnThread();
    TStoreQuery(*fStatements, QStringLiteral("INSERT INTO limit_events (key, at_ms) VALUES (?, ?)"),
                {aKey, aNowMs});
}

// Deletes up to and including aMs, the counterpart of the strict comparison in EventsSince: what
// goes at 200 is exactly what a count since 200 would leave out.
void TSyncStore::DropEventsBefore(qint64 aMs)
{
    assertOwnThread();
    TStoreQuery(*fStatements, QStringLiteral("DELETE FROM limit_events WHERE at_ms <= ?"), {aMs});
}
