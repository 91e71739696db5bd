/*
 * Runs the sync server, or one administration command, from a single executable. main reads the
 * options first, and a positional argument then turns the run into a command that works and exits
 * without listening. Otherwise the options become a TSyncServerConfig, and the server binds its
 * port, takes the lock of a SQLite file, opens the store, serves and enters the event loop.
 * SIGTERM and SIGINT reach that loop through a socket pair. Errors found here go through fail,
 * which gives exit status 2.
 */
#include "KOBUAppInfo.h"
#include "SyncDownloads.h"
#include "SyncHttpServer.h"
#include "SyncSeed.h"
#include "SyncServerLibrary_Intf.h"
#include "SyncStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLockFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The signal handler writes to [1] and the event loop reads from [0]. Both stay -1 until
// quitOnSignals has made the pair.
int gSignalFd[2] = {-1, -1};

// A handler may interrupt any code, so it may call async-signal-safe functions only. write is one;
// printing and QCoreApplication::quit are not, so they wait until the byte arrives in the event
// loop.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(gSignalFd[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop, so the server closes its database cleanly.
void quitOnSignals(QCoreApplication &aApp)
{
    // Without the pair no handler is installed, and the signals keep their default action, which
    // ends the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalFd) != 0)
        return;
    // The application is the parent, so it deletes the notifier.
    auto *notifier = new QSocketNotifier(gSignalFd[0], QSocketNotifier::Read, &aApp);
    QObject::connect(notifier, &QSocketNotifier::activated, &aApp, [&aApp] {
        char c;
        // The byte has to be taken out, since the notifier fires again as long as the socket has
        // something to read.
        [[maybe_unused]] const auto n = ::read(gSignalFd[0], &c, 1);
        std::fprintf(stderr, "kobu-sync-server: shutting down\n");
        aApp.quit();
    });
    // The handlers come last, when the socket and its notifier exist. A signal that arrives before
    // exec() is not lost: its byte waits in the socket until the loop runs.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls that the signal interrupts are restarted where the system allows it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// Returns the exit status, so a caller can print and leave with one "return fail(...)". Usage
// errors and failed operations share the status 2.
int fail(const QString &aText)
{
    std::fprintf(stderr, "kobu-sync-server: %s\n", qPrintable(aText));
    return 2;
}

// One line from standard input, without echo when it is a terminal.
bool readPassword(QString *aPassword)
{
    // With a pipe or a file there is no prompt, and the terminal settings are left alone.
    const bool tty = ::isatty(STDIN_FILENO) != 0;
    termios saved = {};
    if (tty) {
        // The prompt goes to standard error, so standard output carries only a command's result.
        std::fprintf(stderr, "Password: ");
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        // Works on a copy with only ECHO cleared; the untouched settings stay in saved for the way
        // back.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool ok = bool(std::getline(std::cin, line));
    if (tty) {
        // Runs whether or not a line was read, as the terminal would otherwise stay without echo
        // after the program ends. The user's Enter was not shown either, so the line break is
        // printed here.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    // getline removes the "\n" only: input "abc\r\n" arrives as "abc\r", and the "\r" would become
    // part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    *aPassword = QString::fromStdString(line);
    // A last line without a line break still counts. End of input and an empty line both give
    // false, so no user gets an empty password this way.
    return ok && !aPassword->isEmpty();
}

// Also shown in the help text as the default of --db. The folder may not exist yet; it is created
// before the database is opened.
QString defaultDatabase()
{
    return QDir(KOBULocalAppDataFolder())
        .filePath(QStringLiteral("kobu-sync-server/kobu-sync.sqlite"));
}

// Looks in three places: the environment variable, the installed tree, then the source tree. Only
// the installed folder is tested for existence, so a wrong KOBU_DEMO_DIR is returned as it is and
// does not fall back to the others.
QString demoFolder()
{
    if (qEnvironmentVariableIsSet("KOBU_DEMO_DIR"))
        return qEnvironmentVariable("KOBU_DEMO_DIR");
    // Relative to the executable, so an installation can be moved: from /opt/kobu/bin it gives
    // /opt/kobu/share/kobu/demo once cleanPath has resolved the "..".
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/kobu/demo"));
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(KOBU_SOURCE_DEMO_DIR);
}

// The database's password: from --db-password-file (its first line), else from
// PGPASSWORD, else none. It is a secret: it is never printed or logged.
bool databasePassword(const QString &aFile, QString *aPassword, QString *aError)
{
    // An unset PGPASSWORD gives an empty password and still counts as success, as a database may
    // need none.
    if (aFile.isEmpty()) {
        *aPassword = qEnvironmentVariable("PGPASSWORD");
        return true;
    }
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *aError =
            QStringLiteral("cannot read the password file %1: %2").arg(aFile, file.errorString());
        return false;
    }
    // Only the first line is read, and its length is bounded, so a wrong, huge file is not loaded
    // whole.
    QByteArray line = file.readLine(4096);
    // Strips the line ending in either style, "abc\r\n" and "abc\n" both giving "abc". Spaces
    // stay, since they may belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    *aPassword = QString::fromUtf8(line);
    return true;
}

// The value of --db-password-file. main sets it before any command runs, because openStore reads
// it from here and not from a parameter.
QString gDbPasswordFile;

// The download folder: --downloads, else the demo's with --demo, else one beside the
// default database.
QString downloadFolder(const QString &aOption, bool aDemo)
{
    // An explicit folder wins over the demo's, even with --demo.
    if (!aOption.isEmpty())
        return aOption;
    if (aDemo)
        return QDir(demoFolder()).filePath(QStringLiteral("downloads"));
    // Does not follow --db: with a database elsewhere the downloads still come from the default
    // data folder.
    return QDir(KOBULocalAppDataFolder()).filePath(QStringLiteral("kobu-sync-server/downloads"));
}

// publish-update DESCRIPTION PACKAGE --key KEYFILE [--downloads DIR]
int publishUpdate(const QStringList &aArgs, const QString &aKeyFile, const QString &aFolder)
{
    // aArgs no longer holds the command word, so exactly DESCRIPTION and PACKAGE remain. The key
    // is an option to the parser but required here.
    if (aArgs.size() != 2 || aKeyFile.isEmpty())
        return fail(QStringLiteral(
            "usage: kobu-sync-server publish-update DESCRIPTION PACKAGE --key KEYFILE "
            "[--downloads DIR]"));
    QString error, summary;
    if (!SyncDownloads::Publish(aArgs[0], aArgs[1], aKeyFile, aFolder, &error, &summary))
        return fail(error);
    std::printf("%s\n", qPrintable(summary));
    return 0;
}

// Opens either kind of database for the administration commands. A server URL goes to Open as it
// is with the password; anything else is a file path, whose folder is created first.
bool openStore(TSyncStore &aStore, const QString &aPath, QString *aError)
{
    QString password;
    if (!databasePassword(gDbPasswordFile, &password, aError))
        return false;
    if (TSyncStore::IsServerUrl(aPath))
        return aStore.Open(aPath, aError, password);
    // absolutePath is the folder, not the file: "data/a.sqlite" started in /srv gives /srv/data.
    const QFileInfo info(aPath);
    if (!QDir().mkpath(info.absolutePath())) {
        *aError = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    return aStore.Open(aPath, aError);
}

// The administration commands work on the database directly (the server may be stopped).
int administer(const QString &aCommand, const QStringList &aArgs, const QString &aDb,
               const QString &aName, bool aAdmin)
{
    // Checks the number of arguments after the command word and prints the usage itself. Callers
    // then return 2, the status fail gives, without a second message.
    const auto needs = [&](int aCount, const char *aUsage) {
        if (aArgs.size() != aCount) {
            fail(QStringLiteral("usage: kobu-sync-server %1").arg(QString::fromLatin1(aUsage)));
            return false;
        }
        return true;
    };
    // Not opened yet. Each command checks its arguments and reads its password first, so a
    // mistyped call neither creates nor touches a database.
    TSyncStore store;
    QString error;
    if (aCommand == QStringLiteral("add-user")) {
        if (!needs(1, "add-user LOGIN [--name NAME] [--admin] [--db FILE] < password"))
            return 2;
        QString password;
        if (!readPassword(&password))
            return fail(QStringLiteral("no password on standard input"));
        // The || stops at the first failure: AddUser runs only on an open store, and error holds
        // the text of the step that failed.
        if (!openStore(store, aDb, &error) ||
            !store.AddUser(aArgs[0], aName, password, aAdmin, &error))
            return fail(error);
        std::printf("user %s added\n", qPrintable(aArgs[0]));
    } else if (aCommand == QStringLiteral("set-password")) {
        if (!needs(1, "set-password LOGIN [--db FILE] < password"))
            return 2;
        QString password;
        if (!readPassword(&password))
            return fail(QStringLiteral("no password on standard input"));
        if (!openStore(store, aDb, &error) || !store.SetPassword(aArgs[0], password, &error))
            return fail(error);
        std::printf("password of %s set\n", qPrintable(aArgs[0]));
    } else if (aCommand == QStringLiteral("assign")) {
        if (!needs(2, "assign PROJECT_ID LOGIN [--db FILE]"))
            return 2;
        bool ok = false;
        // The whole argument must be a number: "12" is accepted, while "12x" and an empty string
        // clear ok.
        const qint64 id = aArgs[0].toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("invalid project id %1").arg(aArgs[0]));
        if (!openStore(store, aDb, &error) || !store.AssignProject(id, aArgs[1], &error))
            return fail(error);
        std::printf("project %lld assigned to %s\n", qlonglong(id), qPrintable(aArgs[1]));
    } else if (aCommand == QStringLiteral("import")) {
        if (!needs(1, "import DIR [--db FILE]"))
            return 2;
        QStringList log;
        if (!openStore(store, aDb, &error) ||
            !SyncSeed::ImportFolder(store, aArgs[0], &error, &log))
            return fail(error);
        // The log is printed only after a successful import; a failed one shows just its error.
        for (const QString &line : log)
            std::printf("%s\n", qPrintable(line));
    } else {
        return fail(QStringLiteral("unknown command %1 (see --help)").arg(aCommand));
    }
    return 0;
}

} // namespace

// The order matters: commands return before the server's options are checked, and the checks end
// before the port, the lock or the database is touched.
int main(int argc, char *argv[])
{
    // Must exist before demoFolder asks for the executable's folder and before the parser reads
    // the arguments.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kobu-sync-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "KOBU reference sync server.\n\n"
        "Without a command it serves the sync service on POST /bin.\n"
        "Commands (they work on the database; the password is read from standard input):\n"
        "  add-user LOGIN [--name NAME] [--admin]   add a user\n"
        "  set-password LOGIN                       set a user's password\n"
        "  assign PROJECT_ID LOGIN                  assign a project to a user\n"
        "  import DIR                               import the seed files of a folder\n"
        "  publish-update DESCRIPTION PACKAGE --key KEYFILE\n"
        "                                           sign and offer a client update"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("Administration command (see above)."),
                                 QStringLiteral("[command [arguments]]"));
    // Both names belong to one option, so value(listenOpt) finds the address under either.
    const QCommandLineOption listenOpt(
        {QStringLiteral("listen"), QStringLiteral("address")},
        QStringLiteral("Address to listen on (default 127.0.0.1; --address is "
                       "the same)."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(
        QStringLiteral("port"),
        QStringLiteral("Port to listen on, 0 = any free port (default %1).")
            .arg(SyncServerLibrary::kDefaultSyncPort),
        QStringLiteral("port"), QString::number(SyncServerLibrary::kDefaultSyncPort));
    const QCommandLineOption dbOpt(
        QStringLiteral("db"),
        QStringLiteral("SQLite database file (default %1), or postgresql://user@host:port/dbname "
                       "for a PostgreSQL database that several servers may share.")
            .arg(defaultDatabase()),
        QStringLiteral("file"), defaultDatabase());
    const QCommandLineOption dbPasswordOpt(
        QStringLiteral("db-password-file"),
        QStringLiteral("File whose first line is the PostgreSQL password (else PGPASSWORD)."),
        QStringLiteral("file"));
    const QCommandLineOption seedOpt(
        QStringLiteral("seed"),
        QStringLiteral("Import the seed files of this folder at start (repeatable)."),
        QStringLiteral("dir"));
    const QCommandLineOption demoOpt(
        QStringLiteral("demo"), QStringLiteral("Import the demo data at start (users demo/demo and "
                                               "admin; for trying out only)."));
    const QCommandLineOption demoNetOpt(
        QStringLiteral("allow-demo-on-network"),
        QStringLiteral("Allow --demo with a --listen address other than loopback (the demo "
                       "passwords are public)."));
    const QCommandLineOption offsetOpt(
        QStringLiteral("clock-offset-days"),
        QStringLiteral("Days added to the server's date (for tests)."), QStringLiteral("days"),
        QStringLiteral("0"));
    const QCommandLineOption sessionOpt(
        QStringLiteral("session-minutes"),
        QStringLiteral("Minutes without a request after which a login ends "
                       "(default 60)."),
        QStringLiteral("minutes"), QStringLiteral("60"));
    const QCommandLineOption passwordOpt(
        QStringLiteral("password"),
        QStringLiteral(
            "Password of the AES envelope (else KOBU_AES_PASSWORD, else the built-in one)."),
        QStringLiteral("password"));
    const QCommandLineOption threadsOpt(
        QStringLiteral("threads"),
        QStringLiteral("Threads that answer requests (default 0 = one per core)."),
        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption maxOpt(QStringLiteral("max-request-bytes"),
                                    QStringLiteral("Largest request accepted."),
                                    QStringLiteral("bytes"));
    const QCommandLineOption testOpt(
        QStringLiteral("test-functions"),
        QStringLiteral("Offer the ECHO function and /echo (tests and benchmarks)."));
    const QCommandLineOption nameOpt(QStringLiteral("name"),
                                     QStringLiteral("add-user: the display name."),
                                     QStringLiteral("name"));
    const QCommandLineOption adminOpt(QStringLiteral("admin"),
                                      QStringLiteral("add-user: an administrator."));
    parser.addOptions({listenOpt, portOpt, dbOpt, dbPasswordOpt, seedOpt, demoOpt, demoNetOpt,
                       offsetOpt, sessionOpt, passwordOpt, threadsOpt, maxOpt, testOpt, nameOpt,
                       adminOpt});
    const QCommandLineOption downloadsOpt(
        QStringLiteral("downloads"),
        QStringLiteral("Folder served on GET /downloads/ (default: beside the default "
                       "database; with --demo the demo's)."),
        QStringLiteral("dir"));
    const QCommandLineOption keyOpt(
        QStringLiteral("key"), QStringLiteral("publish-update: the Ed25519 private key (PEM)."),
        QStringLiteral("file"));
    parser.addOptions({downloadsOpt, keyOpt});
    // Ends the process itself for --help, for an unknown option or for a missing value, so every
    // option has to be added before this call.
    parser.process(app);
    const QString downloads = downloadFolder(parser.value(downloadsOpt), parser.isSet(demoOpt));

    const QString db = parser.value(dbOpt);
    // Only the file's name is kept here; the file is read when a database is about to be opened.
    gDbPasswordFile = parser.value(dbPasswordOpt);
    const bool shared = TSyncStore::IsServerUrl(db);
    const QStringList positional = parser.positionalArguments();
    // Handled apart from the other commands because it needs the key and the download folder but
    // no database.
    if (positional.value(0) == QStringLiteral("publish-update"))
        return publishUpdate(positional.mid(1), parser.value(keyOpt), downloads);
    if (!positional.isEmpty())
        return administer(positional.first(), positional.mid(1), db, parser.value(nameOpt),
                          parser.isSet(adminOpt));

    TSyncServerConfig config;
    // The command line wins over the environment. With neither, the config keeps the password it
    // was constructed with.
    if (parser.isSet(passwordOpt))
        config.EnvelopePassword = parser.value(passwordOpt);
    else if (qEnvironmentVariableIsSet("KOBU_AES_PASSWORD"))
        config.EnvelopePassword = qEnvironmentVariable("KOBU_AES_PASSWORD");
    bool ok = false;
    // Negative values pass and move the date back; only text that is not a whole number is
    // refused.
    config.ClockOffsetDays = parser.value(offsetOpt).toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("invalid --clock-offset-days"));
    config.SessionIdleMinutes = parser.value(sessionOpt).toInt(&ok);
    if (!ok || config.SessionIdleMinutes <= 0)
        return fail(QStringLiteral("invalid --session-minutes"));
    // 0 is let through, as it stands for one thread per core; the upper limit is 256.
    config.WorkerThreads = parser.value(threadsOpt).toInt(&ok);
    if (!ok || config.WorkerThreads < 0 || config.WorkerThreads > 256)
        return fail(QStringLiteral("invalid --threads"));
    // Without the option the config's own limit stays in force.
    if (parser.isSet(maxOpt)) {
        config.MaxRequestBytes = parser.value(maxOpt).toLongLong(&ok);
        if (!ok || config.MaxRequestBytes <= 0)
            return fail(QStringLiteral("invalid --max-request-bytes"));
    }
    config.TestFunctions = parser.isSet(testOpt);
    // Takes literal IPv4 or IPv6 addresses only. Names are not looked up, so "localhost" gives a
    // null address and is refused.
    const QHostAddress address(parser.value(listenOpt));
    if (address.isNull())
        return fail(QStringLiteral("invalid --listen"));
    // Checked before the cast to quint16 below, where 65536 would wrap to 0 and so mean any free
    // port. A negative number already fails in toUInt.
    const uint port = parser.value(portOpt).toUInt(&ok);
    if (!ok || port > 65535)
        return fail(QStringLiteral("invalid --port"));
    if (parser.isSet(demoOpt) && !address.isLoopback() && !parser.isSet(demoNetOpt))
        return fail(QStringLiteral("--demo serves users with public passwords: it listens on "
                                   "loopback only, unless --allow-demo-on-network is given"));
    // Creates the folder only, and does it before the lock file is placed there. A PostgreSQL URL
    // names no folder.
    if (!shared && !QDir().mkpath(QFileInfo(db).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(db));
    config.DatabasePath = db;
    QString error;
    if (shared && !databasePassword(gDbPasswordFile, &config.DatabasePassword, &error))
        return fail(error);
    // The demo folder goes in front of the --seed folders, which keep the order of the command
    // line.
    if (parser.isSet(demoOpt))
        config.SeedFolders.append(demoFolder());
    config.SeedFolders.append(parser.values(seedOpt));
    config.DownloadFolder = downloads;

    // The port first: a server that cannot listen leaves the database alone. Then the
    // lock beside a SQLite file, so two servers never write one file (servers on one
    // PostgreSQL database share everything through it).
    TKOBUSyncHttpServer server(config);
    if (!server.Bind(address, quint16(port), &error))
        return fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(address.toString())
                        .arg(port)
                        .arg(error));
    std::optional<QLockFile> lock;
    if (!shared) {
        lock.emplace(db + QStringLiteral(".lock"));
        // 0 turns off expiry by age. With QLockFile's default of 30 seconds, the lock of a server
        // that has run longer could be taken for a leftover.
        lock->setStaleLockTime(0);
        // Does not wait: a second server on the same file gives up at once.
        if (!lock->tryLock(0))
            return fail(QStringLiteral("the database %1 is in use by another server").arg(db));
    }
    QStringList log;
    // Serve runs only if the store could be opened, so no request is answered without a database.
    if (!server.OpenStore(&error, &log) || !server.Serve(&error))
        return fail(error);
    for (const QString &line : log)
        std::printf("seed %s\n", qPrintable(line));
    if (!address.isLoopback())
        std::fprintf(stderr,
                     "kobu-sync-server: warning: listening on %s, not only on this machine\n",
                     qPrintable(address.toString()));
    // Prints the server's own port and not the option's, because with --port 0 the system picks
    // the number.
    std::printf("kobu-sync-server listening on %s:%u\n", qPrintable(address.toString()),
                unsigned(server.Port()));
    // Standard output to a pipe is buffered in blocks, so a program waiting for the line above
    // would not see it without the flush.
    std::fflush(stdout);
    quitOnSignals(app);
    return app.exec();
}
