#include "ServerTestSupport.h"

#include "HvSyncClientConnectorRO.h"
#include "KOBUServerProcess.h"
#include "SyncSessions.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

const QString kProgram = QStringLiteral(KOBU_SERVER_PROGRAM);
constexpr int kClients = 8;
constexpr int kRounds = 6;
constexpr qint64 kSharedProject = 9000;

QString login(int aClient)
{
    return QStringLiteral("u%1").arg(aClient);
}

QString password(int aClient)
{
    return QStringLiteral("pw%1").arg(aClient);
}

// One client id that calls whichever server it is told to.
class TRoamingClient
{
public:
    TRoamingClient()
    {
        TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
        settings.TimeoutMs = 20000;
        fConnector = std::make_unique<THvkSyncClientConnectorRO>(settings);
    }

    // The answer as text, or the error's text behind "<error> ".
    QString Call(quint16 aPort, const QString &aFunc, const QVariantList &aArgs)
    {
        try {
            if (fConnector->Connect(QStringLiteral("127.0.0.1"), aPort) != 0)
                return QStringLiteral("<date mismatch>");
            return fConnector->Request(aFunc, aArgs).toString();
        } catch (const std::exception &e) {
            return QStringLiteral("<error> ") + QString::fromUtf8(e.what());
        }
    }

    QString Login(quint16 aPort, const QString &aUser, const QString &aPassword)
    {
        const QJsonObject answer =
            QJsonDocument::fromJson(
                Call(aPort, QStringLiteral("KOBUAUTHENTICATE"), {aUser, aPassword}).toUtf8())
                .object();
        const QString status = answer.value(QStringLiteral("status")).toString();
        return status == QStringLiteral("OK") ? status
                                              : answer.value(QStringLiteral("msg")).toString();
    }

private:
    std::unique_ptr<THvkSyncClientConnectorRO> fConnector;
};

} // namespace

// Two real server programs on one PostgreSQL database, as behind a load balancer:
// whatever one of them knows (logins, failed logins, saved shows), the other knows.
class TestServerProcesses : public QObject
{
    Q_OBJECT

    TScratchPostgres fCluster;
    QString fDb;

    // A server on the database; its password from PGPASSWORD or (aFromFile) from a file.
    bool start(TKOBUServerProcess &aServer, bool aFromFile)
    {
        QStringList args = {QStringLiteral("--db"), fDb, QStringLiteral("--threads"),
                            QStringLiteral("2")};
        if (aFromFile) {
            args += {QStringLiteral("--db-password-file"), fCluster.PasswordFile()};
            qunsetenv("PGPASSWORD");
        } else {
            qputenv("PGPASSWORD", fCluster.Password().toUtf8());
        }
        QString error;
        const bool ok = aServer.Start(args, &error);
        qunsetenv("PGPASSWORD");
        if (!ok)
            qWarning("server: %s", qPrintable(error));
        return ok;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(fCluster.Start(&error), qPrintable(error));
        fDb = fCluster.CreateDatabase(&error);
        QVERIFY2(!fDb.isEmpty(), qPrintable(error));
        TSyncStore store;
        QVERIFY2(store.Open(fDb, &error, fCluster.Password()), qPrintable(error));
        store.SetPasswordIterations(1000);
        store.PutProject(
            TStoredProject{
                kSharedProject, QStringLiteral("Gemeinsam"), 3, 1, QString(), false, {}, {}},
            true);
        for (int i = 0; i < kClients; ++i) {
            QVERIFY(store.AddUser(login(i), login(i), password(i), false, &error));
            QVERIFY(store.AssignProject(kSharedProject, login(i), &error));
        }
        QVERIFY(store.AddUser(QStringLiteral("victim"), QString(), QStringLiteral("geheim"), false,
                              &error));
    }

    void aLoginHoldsInEveryProcess()
    {
        TKOBUServerProcess a(kProgram);
        TKOBUServerProcess b(kProgram);
        QVERIFY(start(a, false));
        QVERIFY(start(b, true));

        TRoamingClient client;
        QCOMPARE(client.Login(a.Port(), login(0), password(0)), QStringLiteral("OK"));
        const QJsonObject env =
            QJsonDocument::fromJson(
                client
                    .Call(b.Port(), QStringLiteral("KOBUMODEL"), {login(0), QStringLiteral("ENV")})
                    .toUtf8())
                .object();
        QCOMPARE(env.value(QStringLiteral("projects")).toArray().size(), 1);
        const QString show = QStringLiteral(R"({"Comment":"über B","MTyp":"VTOUR"})");
        QCOMPARE(
            client.Call(b.Port(), QStringLiteral("KOBUSAVEMODEL"),
                        {QStringLiteral("V%1").arg(kSharedProject), QStringLiteral("VTOUR"), show}),
            QStringLiteral("OK"));
        QCOMPARE(client.Call(
                     a.Port(), QStringLiteral("KOBUMODEL"),
                     {QString::number(kSharedProject), QStringLiteral("VERSION"), -1, QString()}),
                 show);

        // Wrong passwords through A slow down the next login through B.
        for (int i = 0; i < TSyncSessions::kFreeFailures; ++i) {
            TRoamingClient attacker;
            QCOMPARE(attacker.Login(a.Port(), QStringLiteral("victim"), QStringLiteral("falsch")),
                     QStringLiteral("Benutzername oder Passwort ist falsch."));
        }
        TRoamingClient owner;
        QVERIFY(owner.Login(b.Port(), QStringLiteral("victim"), QStringLiteral("geheim"))
                    .startsWith(QStringLiteral("Zu viele fehlgeschlagene Anmeldungen")));

        // A session ended through one process is gone in the other.
        TRoamingClient leaving;
        QCOMPARE(leaving.Login(a.Port(), login(1), password(1)), QStringLiteral("OK"));
        QVERIFY(leaving.Login(b.Port(), login(1), QStringLiteral("falsch")) !=
                QStringLiteral("OK"));
        QVERIFY(
            leaving.Call(a.Port(), QStringLiteral("KOBUMODEL"), {login(1), QStringLiteral("ENV")})
                .contains(QStringLiteral("Nicht angemeldet")));

        // A goes; its clients carry on through B.
        QCOMPARE(a.Stop(), 0);
        QVERIFY(
            client.Call(b.Port(), QStringLiteral("KOBUMODEL"), {login(0), QStringLiteral("ENV")})
                .contains(QStringLiteral("\"projects\"")));
        QCOMPARE(b.Stop(), 0);
        // The database password stands in neither log.
        for (TKOBUServerProcess *server : {&a, &b})
            QVERIFY(!server->Output().contains(fCluster.Password()));
    }

    // Eight clients save one show at the same moment, half through each process: every
    // version is stored once, under a number of its own.
    void savesAtOnceThroughTwoProcessesLoseNothing()
    {
        TKOBUServerProcess a(kProgram);
        TKOBUServerProcess b(kProgram);
        QVERIFY(start(a, false));
        QVERIFY(start(b, true));
        const quint16 ports[] = {a.Port(), b.Port()};
        const auto countVersions = [this] {
            TSyncStore store;
            QString error;
            if (!store.Open(fDb, &error, fCluster.Password()))
                qFatal("store: %s", qPrintable(error));
            return store.Versions(kSharedProject).size();
        };
        const qsizetype before = countVersions();

        std::mutex mutex;
        QStringList problems;
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c) {
            threads.emplace_back([&, c] {
                TRoamingClient client;
                QStringList mine;
                if (client.Login(ports[c % 2], login(c), password(c)) != QStringLiteral("OK"))
                    mine.append(login(c) + QStringLiteral(": login refused"));
                ++ready;
                while (ready < kClients)
                    std::this_thread::yield();
                for (int r = 0; r < kRounds; ++r) {
                    const QString show =
                        QStringLiteral(R"({"Comment":"%1/%2","MTyp":"VTOUR"})").arg(c).arg(r);
                    const QString answer = client.Call(
                        ports[(c + r) % 2], QStringLiteral("KOBUSAVEMODEL"),
                        {QStringLiteral("V%1").arg(kSharedProject), QStringLiteral("VTOUR"), show});
                    if (answer != QStringLiteral("OK"))
                        mine.append(QStringLiteral("%1/%2: %3").arg(c).arg(r).arg(answer));
                }
                std::lock_guard lock(mutex);
                problems += mine;
            });
        }
        for (std::thread &t : threads)
            t.join();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        TSyncStore store;
        QString error;
        QVERIFY2(store.Open(fDb, &error, fCluster.Password()), qPrintable(error));
        const QList<TStoredVersion> versions = store.Versions(kSharedProject);
        QCOMPARE(versions.size(), before + kClients * kRounds);
        for (qsizetype i = 0; i < versions.size(); ++i)
            QCOMPARE(versions[i].Id, qint64(i + 1));
        // Each save's text once.
        QSet<QString> comments;
        qsizetype saved = 0;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("kobu-check"));
            const QUrl url(fDb);
            db.setHostName(url.host());
            db.setPort(url.port());
            db.setDatabaseName(url.path().mid(1));
            db.setUserName(url.userName());
            db.setPassword(fCluster.Password());
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery versionsText(db);
            QVERIFY(versionsText.prepare(QStringLiteral(
                "SELECT json FROM versions WHERE project_id = ? AND version_id > ?")));
            versionsText.addBindValue(kSharedProject);
            versionsText.addBindValue(before);
            QVERIFY(versionsText.exec());
            while (versionsText.next()) {
                ++saved;
                comments.insert(QJsonDocument::fromJson(versionsText.value(0).toString().toUtf8())
                                    .object()
                                    .value(QStringLiteral("Comment"))
                                    .toString());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kobu-check"));
        QCOMPARE(saved, qsizetype(kClients * kRounds));
        QCOMPARE(comments.size(), kClients * kRounds);
        QCOMPARE(a.Stop(), 0);
        QCOMPARE(b.Stop(), 0);
    }

    // The administration commands work on the shared database while a server runs.
    void administrationWhileServing()
    {
        TKOBUServerProcess server(kProgram);
        QVERIFY(start(server, true));
        QString output;
        QCOMPARE(TKOBUServerProcess::Run(
                     kProgram,
                     {QStringLiteral("add-user"), QStringLiteral("carla"), QStringLiteral("--db"),
                      fDb, QStringLiteral("--db-password-file"), fCluster.PasswordFile()},
                     "neu-und-lang\n", &output),
                 0);
        QVERIFY2(output.contains(QStringLiteral("user carla added")), qPrintable(output));
        QCOMPARE(
            TKOBUServerProcess::Run(kProgram,
                                    {QStringLiteral("assign"), QString::number(kSharedProject),
                                     QStringLiteral("carla"), QStringLiteral("--db"), fDb,
                                     QStringLiteral("--db-password-file"), fCluster.PasswordFile()},
                                    {}, &output),
            0);
        TRoamingClient client;
        QCOMPARE(
            client.Login(server.Port(), QStringLiteral("carla"), QStringLiteral("neu-und-lang")),
            QStringLiteral("OK"));
        QVERIFY(client
                    .Call(server.Port(), QStringLiteral("KOBUMODEL"),
                          {QStringLiteral("carla"), QStringLiteral("ENV")})
                    .contains(QStringLiteral("Gemeinsam")));
        QCOMPARE(server.Stop(), 0);
    }

    // A connection the database ends (a restart, a fail-over) costs at most the
    // requests that were under way on it: the next ones connect again.
    void brokenConnectionsAreOpenedAgain()
    {
        TKOBUServerProcess server(kProgram);
        QVERIFY(start(server, true));
        TRoamingClient client;
        QCOMPARE(client.Login(server.Port(), login(2), password(2)), QStringLiteral("OK"));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("kobu-kill"));
            const QUrl url(fDb);
            db.setHostName(url.host());
            db.setPort(url.port());
            db.setDatabaseName(url.path().mid(1));
            db.setUserName(url.userName());
            db.setPassword(fCluster.Password());
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery kill(db);
            QVERIFY2(kill.exec(QStringLiteral(
                         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                         "application_name = 'kobu-sync-server' AND pid <> pg_backend_pid()")),
                     qPrintable(kill.lastError().text()));
            QVERIFY(kill.next());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kobu-kill"));
        const auto envServed = [&] {
            return client
                .Call(server.Port(), QStringLiteral("KOBUMODEL"), {login(2), QStringLiteral("ENV")})
                .contains(QStringLiteral("\"projects\""));
        };
        // A request on each of the two workers' connections may fail; then every one
        // succeeds.
        int failed = 0;
        while (failed < 2 && !envServed())
            ++failed;
        for (int i = 0; i < 4; ++i)
            QVERIFY(envServed());
        QCOMPARE(server.Stop(), 0);
    }

    // Refused starts on PostgreSQL; the password never shows.
    void passwordStaysSecret_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("environmentPassword");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("secret");
        const QString url = QStringLiteral("postgresql://kobu@127.0.0.1:%1/postgres");
        QTest::newRow("password in the URL")
            << QStringList{QStringLiteral("--db"),
                           QStringLiteral("postgresql://kobu:Gkx81Zq@127.0.0.1:5432/x")}
            << QString() << "must not hold a password"
            << "Gkx81Zq";
        QTest::newRow("wrong password") << QStringList{QStringLiteral("--db"), url} << "Falsch77Wq"
                                        << "cannot connect"
                                        << "Falsch77Wq";
        QTest::newRow("no database name")
            << QStringList{QStringLiteral("--db"), QStringLiteral("postgresql://kobu@host")}
            << "Zz9Secret"
            << "postgresql://user@host:port/dbname"
            << "Zz9Secret";
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << "Hq7Secret"
                              << "--db-password-file"
                              << "Hq7Secret";
    }

    void passwordStaysSecret()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, environmentPassword);
        QFETCH(QString, said);
        QFETCH(QString, secret);
        for (QString &a : args)
            a.replace(QStringLiteral("%1"), QString::number(fCluster.Port()));
        if (!environmentPassword.isEmpty())
            qputenv("PGPASSWORD", environmentPassword.toUtf8());
        QString output;
        const int rc = TKOBUServerProcess::Run(
            kProgram, args + QStringList{QStringLiteral("--port"), QStringLiteral("0")}, {},
            &output);
        qunsetenv("PGPASSWORD");
        QCOMPARE(rc, args.contains(QStringLiteral("--help")) ? 0 : 2);
        QVERIFY2(output.contains(said), qPrintable(output));
        QVERIFY2(!output.contains(secret), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestServerProcesses)
#include "tst_server_processes.moc"
