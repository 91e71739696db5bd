/*
 * Brings a private PostgreSQL cluster up and down through the command-line programs, then hands
 * out databases in it over SQL. Start finds the programs, writes a password file, lets initdb
 * build the data folder, appends the port and settings to its configuration and starts the server
 * with pg_ctl. Start and Stop launch their programs through run, which switches user when the
 * process is root and turns a failure into an error text. CreateDatabase needs a successful Start,
 * as it connects with the port and password chosen there. Error pointers are written without a
 * null check, so callers must pass a real string.
 */
#include "ScratchPostgres.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QUuid>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The newest installed PostgreSQL's programs, or "".
QString binFolder()
{
    // A set variable wins without a check of the folder. Set but empty it returns "", which Start
    // reports as PostgreSQL not being installed.
    if (qEnvironmentVariableIsSet("KOBU_PG_BIN"))
        return qEnvironmentVariable("KOBU_PG_BIN");
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, newest first: as text "9.6" would come before "16". A folder name that
    // is no number counts as 0 and sorts to the end.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toDouble() > b.toDouble(); });
    for (const QString &v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        // A version folder can exist with client programs alone, so the search goes on to the next
        // older version until one has initdb.
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

} // namespace

TScratchPostgres::TScratchPostgres()
    : fDir(QDir::tempPath() + QStringLiteral("/kobu-pg-XXXXXX"))
{}

// Stop runs before the members are destroyed, so the server is down when fDir removes the folder
// with its data.
TScratchPostgres::~TScratchPostgres()
{
    Stop();
}

QString TScratchPostgres::PasswordFile() const
{
    return fDir.filePath(QStringLiteral("pwfile"));
}

// Runs one program from fBin and waits for it. True means that it ended normally with exit code 0;
// aError is left untouched then.
bool TScratchPostgres::run(const QString &aTool, const QStringList &aArgs, QString *aError,
                           int aTimeoutMs)
{
    QProcess p;
    p.setWorkingDirectory(fDir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and the working directory both point into the scratch folder, since the user nobody may
    // have no usable home and may not be allowed into the caller's current directory.
    env.insert(QStringLiteral("HOME"), fDir.path());
    env.remove(QStringLiteral("PGPASSWORD"));
    p.setProcessEnvironment(env);
    // Standard error is merged into standard output, so the one readAll below catches the
    // program's messages from both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString tool = fBin + QLatin1Char('/') + aTool;
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody) {
            *aError = QStringLiteral("no user nobody to run PostgreSQL as");
            return false;
        }
        // setpriv changes user and group and then becomes the tool itself, so the exit code seen
        // below is the tool's. The "--" ends setpriv's own options; what follows belongs to the
        // tool.
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                            QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"), tool} +
                    aArgs);
    } else {
        p.start(tool, aArgs);
    }
    // A program that could not be started, one that ran out of time, a crash and a nonzero exit
    // code all end here.
    if (!p.waitForFinished(aTimeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        // pg_ctl sends the server's messages to this log, so its own output seldom tells why a
        // start failed. During initdb the log does not exist yet and the part stays empty. Both
        // texts are cut to their last 2000 bytes.
        QFile log(fDir.filePath(QStringLiteral("server.log")));
        const QByteArray serverLog = log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : "";
        *aError = QStringLiteral("%1 failed (%2): %3\n%4")
                      .arg(aTool, p.errorString(), QString::fromLocal8Bit(p.readAll().right(2000)),
                           QString::fromLocal8Bit(serverLog));
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    return true;
}

bool TScratchPostgres::Start(QString *aError, bool aDurable)
{
    fBin = binFolder();
    if (fBin.isEmpty()) {
        *aError = QStringLiteral("PostgreSQL is not installed (Debian package postgresql; "
                                 "scripts/install-deps.sh installs it)");
        return false;
    }
    if (!fDir.isValid()) {
        *aError = QStringLiteral("no temporary folder: %1").arg(fDir.errorString());
        return false;
    }
    // Two 64-bit random numbers in base 36, at most 13 characters each, so the password has
    // letters and digits only and needs no quoting.
    fPassword = QString::number(QRandomGenerator::system()->generate64(), 36) +
                QString::number(QRandomGenerator::system()->generate64(), 36);
    {
        QFile pw(PasswordFile());
        if (!pw.open(QIODevice::WriteOnly) || pw.write(fPassword.toUtf8() + '\n') < 0) {
            *aError = QStringLiteral("cannot write %1").arg(PasswordFile());
            return false;
        }
    }
    ::chmod(qPrintable(PasswordFile()), 0600);
    // The folder is open to its owner alone. Without the change of owner, initdb running as nobody
    // could neither create the data folder nor read the password file.
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(qPrintable(fDir.path()), nobody->pw_uid, nobody->pw_gid) != 0 ||
            ::chown(qPrintable(PasswordFile()), nobody->pw_uid, nobody->pw_gid) != 0) {
            *aError = QStringLiteral("cannot hand %1 to the user nobody").arg(fDir.path());
            return false;
        }
    }
    const QString data = fDir.filePath(QStringLiteral("data"));
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QString::fromLatin1(kUser),
              QStringLiteral("--pwfile=") + PasswordFile(), QStringLiteral("-A"),
              QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
             aError, 120000))
        return false;
    {
        // Listening on port 0 makes the system pick a free port. The block ends the probe's life,
        // which releases the port before PostgreSQL binds it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            *aError = QStringLiteral("no free port: %1").arg(probe.errorString());
            return false;
        }
        fPort = probe.serverPort();
    }
    // The file exists only after initdb. Appending is enough to override its defaults, because
    // PostgreSQL takes the last entry of a repeated setting.
    QFile conf(data + QStringLiteral("/postgresql.conf"));
    QByteArray settings = QStringLiteral("\nlisten_addresses = '127.0.0.1'\nport = %1\n"
                                         "unix_socket_directories = ''\nmax_connections = 200\n")
                              .arg(fPort)
                              .toUtf8();
    if (!aDurable)
        settings += "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
    if (!conf.open(QIODevice::Append) || conf.write(settings) < 0) {
        *aError = QStringLiteral("cannot write %1").arg(conf.fileName());
        return false;
    }
    conf.close();
    // With -w pg_ctl returns once the server accepts connections, or gives up after 60 seconds.
    // The 90 seconds for run are longer, so pg_ctl's own message gets out first.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-l"),
              fDir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
              QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
             aError, 90000))
        return false;
    fRunning = true;
    return true;
}

void TScratchPostgres::Stop()
{
    // Makes a second Stop, or one after a failed Start, do nothing. The flag is cleared before the
    // attempt, so a failed stop is not repeated by the destructor.
    if (!fRunning)
        return;
    fRunning = false;
    QString error;
    // Mode "fast" disconnects clients that are still there instead of waiting for them to leave.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), fDir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
              QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
             &error, 60000))
        qWarning("scratch PostgreSQL did not stop: %s", qPrintable(error));
}

QString TScratchPostgres::CreateDatabase(QString *aError)
{
    // The counter goes up before the attempt, giving kobu_1, kobu_2 and so on; a failed attempt
    // uses up its number.
    const QString name = QStringLiteral("kobu_%1").arg(++fDatabases);
    const QString connection = QUuid::createUuid().toString();
    bool ok = false;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which Qt requires: a connection still in use would be removed under its users.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(fPort);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QString::fromLatin1(kUser));
        db.setPassword(fPassword);
        if (!db.open()) {
            *aError = db.lastError().text();
        } else {
            // The name is our own, not outside input.
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            if (!ok)
                *aError = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return {};
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(QString::fromLatin1(kUser))
        .arg(fPort)
        .arg(name);
}
