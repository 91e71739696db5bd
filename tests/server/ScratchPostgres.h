#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A PostgreSQL cluster of its own for tests and benchmarks: initdb and pg_ctl of
// Debian's packages (/usr/lib/postgresql/<version>/bin) in a temporary folder, on a
// free loopback port, with a random password. When this process is root, the cluster
// runs as the unprivileged user "nobody" (PostgreSQL refuses to run as root). Nothing
// depends on a system service. The cluster is stopped and its folder removed on
// destruction.
class TScratchPostgres
{
public:
    static constexpr const char *kUser = "kobu";

    TScratchPostgres();
    ~TScratchPostgres();
    TScratchPostgres(const TScratchPostgres &) = delete;
    TScratchPostgres &operator=(const TScratchPostgres &) = delete;

    // aDurable keeps PostgreSQL's flushes to disk (for benchmarks that compare it with
    // SQLite); tests go without them.
    bool Start(QString *aError, bool aDurable = false);
    void Stop();

    // A new, empty database; its URL, or "" with aError set.
    QString CreateDatabase(QString *aError);

    QString Password() const { return fPassword; }
    // A file whose first line is the password (for --db-password-file).
    QString PasswordFile() const;
    quint16 Port() const { return fPort; }

private:
    bool run(const QString &aTool, const QStringList &aArgs, QString *aError, int aTimeoutMs);

    QTemporaryDir fDir;
    QString fBin;
    QString fPassword;
    quint16 fPort = 0;
    int fDatabases = 0;
    bool fRunning = false;
};
