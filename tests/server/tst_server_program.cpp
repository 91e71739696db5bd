/*
 * Tests the sync server at two levels: inside the test process, through a store and a runner, and
 * as the real program started as a child process. Requests go through a small client that turns
 * every outcome into text, so a refused call can be compared like an ordinary answer. Each test
 * works on a database file in its own temporary directory, and that file is what carries state
 * from one step to the next. Block scopes and finished child runs release the file before the next
 * user opens it, except where a test provokes the clash on purpose.
 */
#include "ServerTestSupport.h"

#include "HvSyncClientConnectorRO.h"
#include "KOBUServerProcess.h"
#include "SyncServerRunner.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTcpServer>

#include <csignal>

namespace {

const QString kHost = QStringLiteral("127.0.0.1");

// A client as the program has it: its own client id, one call per exchange.
class TClient
{
public:
    // Only the port is kept here; connecting is left to Call, so a client can be built without any
    // traffic.
    TClient(quint16 aPort,
            const QString &aEnvelopePassword = SyncServerLibrary::DefaultEnvelopePassword())
        : fPort(aPort)
    {
        TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
        settings.EnvelopePassword = aEnvelopePassword;
        settings.TimeoutMs = 20000;
        fConnector = std::make_unique<THvkSyncClientConnectorRO>(settings);
    }

    // The answer as text, or the error's text behind "<error> ".
    QString Call(const QString &aFunc, const QVariantList &aArgs)
    {
        // Every call connects first and then sends one request. A non-zero Connect result gives a
        // text that does not begin with "<error> ", so a test expecting a refusal fails on it
        // instead of taking it for one.
        try {
            if (fConnector->Connect(kHost, fPort) != 0)
                return QStringLiteral("<date mismatch>");
            return fConnector->Request(aFunc, aArgs).toString();
        } catch (const std::exception &e) {
            return QStringLiteral("<error> ") + QString::fromUtf8(e.what());
        }
    }

    QString Login(const QString &aUser, const QString &aPassword)
    {
        // Text that is not JSON, such as "<error> ...", parses to a null document, whose object is
        // empty, so the result is an empty string. A failed login therefore shows up as "" against
        // "OK", without its reason; use Call to see the full answer.
        return QJsonDocument::fromJson(
                   Call(QStringLiteral("KOBUAUTHENTICATE"), {aUser, aPassword}).toUtf8())
            .object()
            .value(QStringLiteral("status"))
            .toString();
    }

private:
    quint16 fPort;
    std::unique_ptr<THvkSyncClientConnectorRO> fConnector;
};

const QString kProgram = QStringLiteral(KOBU_SERVER_PROGRAM);

// Runs the program to its end and returns its result code; the tests expect 0 for success and 2
// for a refusal. The text in aOutput is replaced on each run, not appended, and is UTF-8 so that
// it can be searched with plain literals.
int runProgram(const QStringList &aArgs, const QByteArray &aInput = {},
               QByteArray *aOutput = nullptr)
{
    QString output;
    const int rc = TKOBUServerProcess::Run(kProgram, aArgs, aInput, &output);
    if (aOutput)
        *aOutput = output.toUtf8();
    return rc;
}

} // namespace

// QtTest runs each private slot as a test of its own. A failing QVERIFY or QCOMPARE returns from
// the slot at once, so cleanup has to hang on destructors, not on later statements.
class TestServerProgram : public QObject
{
    Q_OBJECT

private slots:
    void dataOutlivesARestartAndSessionsDoNot()
    {
        // Declared first so that it is destroyed last, after the second runner that works on a
        // file inside it.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("server.sqlite"));
        {
            TSyncStore store;
            QString error;
            QVERIFY2(store.Open(db, &error), qPrintable(error));
            QVERIFY(store.AddUser(QStringLiteral("demo"), QStringLiteral("Demo"),
                                  QStringLiteral("pw"), false, &error));
            store.PutProject(
                TStoredProject{4711, QStringLiteral("Turnier"), 3, 1, QString(), true, {}, {}},
                true);
            QVERIFY(store.AssignProject(4711, QStringLiteral("demo"), &error));
        }
        TSyncServerConfig config;
        config.DatabasePath = db;
        // Compared character for character after the restart. The keys are in sorted order and
        // there is no white space, which is also the form QJsonDocument writes as compact text.
        const QString show = QStringLiteral(R"({"Comment":"gespeichert","MTyp":"VTOUR"})");
        {
            // Port 0 lets the system choose a free port, which Port() then reports. The end of
            // this block destroys the runner, and that is the restart: the second runner gets the
            // same config and so the same file.
            TSyncServerRunner runner(config);
            QString error;
            QVERIFY2(runner.Start(0, &error), qPrintable(error));
            TClient client(runner.Port());
            QCOMPARE(client.Login(QStringLiteral("demo"), QStringLiteral("pw")),
                     QStringLiteral("OK"));
            QCOMPARE(client.Call(QStringLiteral("KOBUSAVEMODEL"),
                                 {QStringLiteral("V4711"), QStringLiteral("VTOUR"), show}),
                     QStringLiteral("OK"));
            // A client with another envelope password is not understood.
            TClient stranger(runner.Port(), QStringLiteral("falsch"));
            // User and password are the valid ones, so the envelope password is the only thing
            // that can make this call fail.
            QVERIFY(stranger
                        .Call(QStringLiteral("KOBUAUTHENTICATE"),
                              {QStringLiteral("demo"), QStringLiteral("pw")})
                        .startsWith(QStringLiteral("<error> ")));
        }
        TSyncServerRunner runner(config);
        QString error;
        QVERIFY2(runner.Start(0, &error), qPrintable(error));
        TClient client(runner.Port());
        // The same request is repeated after the login below and then succeeds, which shows that
        // the missing session is refused here and not the arguments.
        QVERIFY(client
                    .Call(QStringLiteral("KOBUMODEL"),
                          {QStringLiteral("4711"), QStringLiteral("VERSION"), -1, QString()})
                    .startsWith(QStringLiteral("<error> ")));
        QCOMPARE(client.Login(QStringLiteral("demo"), QStringLiteral("pw")), QStringLiteral("OK"));
        QCOMPARE(client.Call(QStringLiteral("KOBUMODEL"),
                             {QStringLiteral("4711"), QStringLiteral("VERSION"), -1, QString()}),
                 show);
        const QJsonObject hand =
            QJsonDocument::fromJson(
                client
                    .Call(QStringLiteral("KOBUMODEL"),
                          {QStringLiteral("H4711"), QStringLiteral("HAND"), -1, QString()})
                    .toUtf8())
                .object();
        // One KOBUSAVEMODEL was sent before the restart, so one entry is expected after it.
        QCOMPARE(hand.value(QStringLiteral("vlist")).toArray().size(), 1);
    }

    void newerSchemaIsRefused()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("server.sqlite"));
        {
            TSyncStore store;
            QString error;
            QVERIFY(store.Open(db, &error));
            QCOMPARE(store.SchemaVersion(), TSyncStore::kSchemaVersion);
        }
        {
            // The handle lives in its own block because removeDatabase must not be called while a
            // QSqlDatabase object for that connection still exists. The connection name keeps it
            // apart from the default connection.
            QSqlDatabase raw =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(db);
            QVERIFY(raw.open());
            // SQLite keeps user_version as a number in the database file. Should this write fail,
            // the file keeps its current version and the check that Open refuses it fails.
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA user_version=99"));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        TSyncStore store;
        QString error;
        QVERIFY(!store.Open(db, &error));
        // The text is checked too, so that Open failing for some other reason does not pass as the
        // version check.
        QVERIFY2(error.contains(QStringLiteral("newer server")), qPrintable(error));
    }

    void administrationCommands()
    {
        QTemporaryDir dir;
        // All the runs below share this file and build on one another: the import brings project
        // 4714, add-user creates carla, and assign needs both.
        const QString db = dir.filePath(QStringLiteral("admin.sqlite"));
        QByteArray output;
        QCOMPARE(runProgram({QStringLiteral("--help")}, {}, &output), 0);
        for (const char *word : {"add-user", "set-password", "assign", "import", "--listen", "--db",
                                 "--seed", "--demo"})
            QVERIFY2(output.contains(word), word);

        QCOMPARE(runProgram({QStringLiteral("import"), QStringLiteral(KOBU_DEMO_DIR),
                             QStringLiteral("--db"), db}),
                 0);
        // The password is passed as input, not as an argument, and the program must not repeat it
        // in its output.
        QCOMPARE(runProgram({QStringLiteral("add-user"), QStringLiteral("carla"),
                             QStringLiteral("--name"), QStringLiteral("Carla Reiter"),
                             QStringLiteral("--db"), db},
                            "geheim 1\n", &output),
                 0);
        QVERIFY(!output.contains("geheim"));
        QCOMPARE(runProgram({QStringLiteral("assign"), QStringLiteral("4714"),
                             QStringLiteral("carla"), QStringLiteral("--db"), db}),
                 0);
        // Errors: an unknown project, a second user of the same name, no password.
        QCOMPARE(runProgram({QStringLiteral("assign"), QStringLiteral("1"), QStringLiteral("carla"),
                             QStringLiteral("--db"), db}),
                 2);
        // This login differs from the existing one only in case and still counts as taken.
        QCOMPARE(runProgram({QStringLiteral("add-user"), QStringLiteral("CARLA"),
                             QStringLiteral("--db"), db},
                            "x\n"),
                 2);
        QCOMPARE(runProgram({QStringLiteral("set-password"), QStringLiteral("carla"),
                             QStringLiteral("--db"), db},
                            ""),
                 2);
        // Both characters of the line ending have to be dropped: the check further down logs in
        // with plain "neu".
        QCOMPARE(runProgram({QStringLiteral("set-password"), QStringLiteral("carla"),
                             QStringLiteral("--db"), db},
                            "neu\r\n"),
                 0);

        TSyncStore store;
        QString error;
        QVERIFY(store.Open(db, &error));
        QVERIFY(!store.CheckPassword(QStringLiteral("carla"), QStringLiteral("geheim 1")));
        const std::optional<TStoredUser> carla =
            store.CheckPassword(QStringLiteral("carla"), QStringLiteral("neu"));
        QVERIFY(carla);
        QCOMPARE(carla->DisplayName, QStringLiteral("Carla Reiter"));
        // Only 4714 counts; the refused assignment to project 1 must have left nothing behind.
        QCOMPARE(store.ProjectsOfUser(carla->Id).size(), 1);
        QVERIFY(store.CheckPassword(QStringLiteral("demo"), QStringLiteral("demo")));
        // No password is stored as it was given.
        QFile file(db);
        // Searches the raw bytes of the whole file, so a readable copy of the replaced password
        // would be found wherever it lay, not just in a current row.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("geheim"));
    }

    void programServesTheDemoAndStopsOnSigterm()
    {
        QTemporaryDir dir;
        TKOBUServerProcess server(kProgram);
        QString error;
        QVERIFY2(server.Start({QStringLiteral("--demo"), QStringLiteral("--db"),
                               dir.filePath(QStringLiteral("demo.sqlite"))},
                              &error),
                 qPrintable(error));

        TClient client(server.Port());
        QCOMPARE(client.Login(QStringLiteral("demo"), QStringLiteral("demo")),
                 QStringLiteral("OK"));
        const QJsonObject env =
            QJsonDocument::fromJson(
                client
                    .Call(QStringLiteral("KOBUMODEL"),
                          {QStringLiteral("demo"), QStringLiteral("ENV"), -1, QString()})
                    .toUtf8())
                .object();
        QStringList states;
        for (const QJsonValue &p : env.value(QStringLiteral("projects")).toArray())
            states.append(p.toObject().value(QStringLiteral("state")).toString());
        // Comparing whole lists checks the number of projects and their order along with the
        // states. A state sent as a JSON number would appear as an empty string, since toString
        // does not convert numbers.
        QCOMPARE(states, (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5"),
                                      QStringLiteral("3")}));
        // A second client while the first is still logged in. Its answer is compared as raw text,
        // so key order and spacing matter here.
        TClient admin(server.Port());
        QCOMPARE(admin.Call(QStringLiteral("KOBUAUTHENTICATE"),
                            {QStringLiteral("admin"), QStringLiteral("admin")}),
                 QStringLiteral(R"({"msg":"Admin-Login","status":"OK"})"));
        QCOMPARE(server.Stop(), 0);
    }

    // A start that cannot listen leaves the database alone; a second server on the
    // same database is refused while the first runs.
    void startRefusals()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("demo.sqlite"));
        // Holds its port until the end of the test, so the program started with that number is
        // bound to fail at listening.
        QTcpServer held;
        QVERIFY(held.listen(QHostAddress::LocalHost, 0));
        QByteArray output;
        QCOMPARE(runProgram({QStringLiteral("--demo"), QStringLiteral("--port"),
                             QString::number(held.serverPort()), QStringLiteral("--db"), db},
                            {}, &output),
                 2);
        QVERIFY2(output.contains("cannot listen"), output.constData());
        // No file may exist yet, which means listening has to succeed before the database is
        // created.
        QVERIFY(!QFile::exists(db));

        TKOBUServerProcess first(kProgram);
        QString error;
        QVERIFY2(first.Start({QStringLiteral("--demo"), QStringLiteral("--db"), db}, &error),
                 qPrintable(error));
        // With port 0 there can be no clash over the port, so the refusal can only come from the
        // shared database.
        QCOMPARE(
            runProgram({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), db},
                       {}, &output),
            2);
        QVERIFY2(output.contains("in use by another server"), output.constData());
        // The first one runs on unharmed.
        TClient client(first.Port());
        QCOMPARE(client.Login(QStringLiteral("demo"), QStringLiteral("demo")),
                 QStringLiteral("OK"));
        QCOMPARE(first.Stop(), 0);
        // Once it is gone, the database is free again.
        TKOBUServerProcess second(kProgram);
        // Runs without --demo on the file the first server filled.
        QVERIFY2(second.Start({QStringLiteral("--db"), db}, &error), qPrintable(error));
    }

    void demoDataStayOnLoopback()
    {
        QTemporaryDir dir;
        QByteArray output;
        QCOMPARE(
            runProgram({QStringLiteral("--demo"), QStringLiteral("--listen"),
                        QStringLiteral("0.0.0.0"), QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--db"), dir.filePath(QStringLiteral("demo.sqlite"))},
                       {}, &output),
            2);
        QVERIFY2(output.contains("--allow-demo-on-network"), output.constData());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("demo.sqlite"))));
    }

    // A seed folder is imported whole or not at all.
    void oneBrokenSeedFileImportsNothing()
    {
        QTemporaryDir dir;
        const QString seed = dir.filePath(QStringLiteral("seed"));
        QVERIFY(QDir().mkpath(seed));
        // The file is closed when the lambda returns, so its contents are written out before the
        // import reads them.
        const auto write = [&](const QString &aName, const QByteArray &aText) {
            QFile f(QDir(seed).filePath(aName));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(aText);
        };
        // Valid by itself, so erna would be in the database if files were stored one at a time and
        // this one came first.
        write(QStringLiteral("a.json"),
              R"({"users":[{"login":"erna","name":"Erna","password":"pw"}]})");
        // The project has no number, which makes this file the broken one; the error output has to
        // name it.
        write(QStringLiteral("b.json"),
              R"({"projects":[{"name":"ohne Nummer","lv":"3","state":"1"}]})");
        const QString db = dir.filePath(QStringLiteral("seed.sqlite"));
        QByteArray output;
        QCOMPARE(
            runProgram({QStringLiteral("import"), seed, QStringLiteral("--db"), db}, {}, &output),
            2);
        QVERIFY2(output.contains("b.json"), output.constData());
        TSyncStore store;
        QString error;
        // Open works whether or not the failed import left a file, as it creates a missing one.
        // The absence of erna is what proves that nothing was imported.
        QVERIFY2(store.Open(db, &error), qPrintable(error));
        QVERIFY(!store.UserByLogin(QStringLiteral("erna")));
    }
};

// Provides main with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestServerProgram)
#include "tst_server_program.moc"
