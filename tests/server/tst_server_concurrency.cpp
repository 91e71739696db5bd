/*
 * Loads one running server from eight client threads and checks that nothing is lost, mixed up or
 * counted wrongly. The database is filled once before the tests, and each test starts a server of
 * its own on it. runClients releases the clients together and gathers their complaints as text,
 * which the test thread judges after all have ended. One test saves and reads back shows and
 * documents, then counts the versions in the shared project; the other sends wrong passwords for
 * one user at the same moment.
 */
#include "ServerTestSupport.h"

#include "KOBUClock.h"
#include "SyncHttpServer.h"
#include "SyncServerRunner.h"
#include "SyncSessions.h"

#include <QJsonArray>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// More clients than the four worker threads of config(), so requests have to share workers.
constexpr int kClients = 8;
// With eight clients this makes 8 * 12 = 96 saves of the shared show and 12 of each client's own.
constexpr int kRounds = 12;
// Lies outside the range 5000 to 5007 of the clients' own projects, so no client owns it by
// accident.
constexpr qint64 kSharedProject = 9000;

// "u0" to "u7"; the matching passwords are "pw0" to "pw7".
QString login(int aClient)
{
    return QStringLiteral("u%1").arg(aClient);
}

qint64 ownProject(int aClient)
{
    return 5000 + aClient;
}

// Runs aWork(i) on kClients threads at once and returns every problem they reported.
QStringList runClients(const std::function<void(int, QStringList &)> &aWork)
{
    std::mutex mutex;
    QStringList problems;
    // Starting gate: each thread counts itself in and spins until all kClients have arrived, so
    // that the first calls really overlap. The number of threads started below must equal
    // kClients, or they would wait for ever.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // The index is copied, since the loop changes it while the thread runs. The rest is
        // captured by reference, which holds because all threads are joined before the function
        // returns.
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < kClients)
                std::this_thread::yield();
            // Each client collects into a list of its own and takes the lock once at the end, so
            // reporting a problem does not hold up the others during the work.
            QStringList mine;
            aWork(i, mine);
            std::lock_guard lock(mutex);
            problems += mine;
        });
    }
    for (std::thread &t : threads)
        t.join();
    return problems;
}

} // namespace

// The server on several worker threads, with a client on each of eight threads:
// logins, saves and reads at the same time give every client exactly what it saved.
class TestServerConcurrency : public QObject
{
    Q_OBJECT

    QTemporaryDir fDir;
    // Filled by initTestCase and read by config(), so that the store there and both servers use
    // the same database.
    TTestDatabase fDb;

    TSyncServerConfig config() const
    {
        TSyncServerConfig c;
        c.DatabasePath = fDb.Target;
        c.DatabasePassword = fDb.Password;
        c.WorkerThreads = 4;
        return c;
    }

private slots:
    void initTestCase()
    {
        fDb = NewTestDatabase(fDir);
        // Local to this method: the store that adds the data is gone before a test starts its
        // server on the same database.
        TSyncStore store;
        QString error;
        QVERIFY2(store.Open(fDb.Target, &error, fDb.Password), qPrintable(error));
        store.SetPasswordIterations(1000);
        store.PutProject(
            TStoredProject{
                kSharedProject, QStringLiteral("Gemeinsam"), 3, 1, QString(), false, {}, {}},
            true);
        for (int i = 0; i < kClients; ++i) {
            QVERIFY(
                store.AddUser(login(i), login(i), QStringLiteral("pw%1").arg(i), false, &error));
            store.PutProject(TStoredProject{ownProject(i),
                                            QStringLiteral("Turnier %1").arg(i),
                                            3,
                                            1,
                                            QString(),
                                            false,
                                            {},
                                            {}},
                             true);
            // Each user gets two projects: one that nobody else can write to, and the one shared
            // by all.
            QVERIFY(store.AssignProject(ownProject(i), login(i), &error));
            QVERIFY(store.AssignProject(kSharedProject, login(i), &error));
        }
        // Used by the failed logins alone, so their count cannot slow down the logins of "u0" to
        // "u7".
        QVERIFY(store.AddUser(QStringLiteral("victim"), QString(), QStringLiteral("geheim"), false,
                              &error));
    }

    void savesAndReadsAtOnceLoseNothing()
    {
        TSyncServerRunner runner(config());
        QString error;
        QVERIFY2(runner.Start(0, &error), qPrintable(error));
        QCOMPARE(runner.Server()->WorkerCount(), 4);
        // Asked for after Start, as 0 was passed there instead of a fixed port.
        const quint16 port = runner.Port();

        const QStringList problems = runClients([port](int aClient, QStringList &aProblems) {
            TClient client(port);
            // Notes a difference and carries on, so one run shows all the wrong answers of a
            // client. It is used in place of QCOMPARE, which would only leave the lambda it stands
            // in.
            const auto expect = [&](const QString &aWhat, const QString &aGot,
                                    const QString &aWant) {
                if (aGot != aWant)
                    aProblems.append(QStringLiteral("%1 %2: got %3, want %4")
                                         .arg(login(aClient), aWhat, aGot.left(200), aWant));
            };
            expect(QStringLiteral("login"),
                   client.Login(login(aClient), QStringLiteral("pw%1").arg(aClient)),
                   QStringLiteral("OK"));
            const QString own = QString::number(ownProject(aClient));
            const QString shared = QString::number(kSharedProject);
            for (int round = 0; round < kRounds; ++round) {
                // Differs for each client and round: client 3 in round 5 saves the comment "3/5".
                // A show that came back from another client would therefore be noticed.
                const QString show =
                    QStringLiteral(R"({"Comment":"%1/%2","MTyp":"VTOUR"})").arg(aClient).arg(round);
                const QString doc = QStringLiteral(R"({"n":%1})").arg(round);
                // Each operation with the answer it must give.
                const QList<std::pair<QString, QVariantList>> saves = {
                    {QStringLiteral("KOBUSAVEMODEL"),
                     {QStringLiteral("V") + own, QStringLiteral("VTOUR"), show}},
                    {QStringLiteral("KOBUSAVEMODEL"),
                     {QStringLiteral("V") + shared, QStringLiteral("VTOUR"), show}},
                    {QStringLiteral("KOBUSAVEMODEL"),
                     {QStringLiteral("notiz"), QStringLiteral("XDOC"), doc}},
                };
                // All three saves finish before the reads below, so each read must give this
                // round's text, character for character.
                for (const auto &[func, args] : saves)
                    expect(func + QLatin1Char(' ') + args.value(0).toString(),
                           client.Call(func, args), QStringLiteral("OK"));
                // Nobody else writes to this project, so the newest show must be the one just
                // saved. The shared show is not read here, because another client may save it in
                // between.
                expect(QStringLiteral("own show"),
                       client.Call(QStringLiteral("KOBUMODEL"),
                                   {own, QStringLiteral("VERSION"), -1, QString()}),
                       show);
                // All clients save a document under this same name, yet each must read back its
                // own. A mix-up shows when the clients are in different rounds, as the text holds
                // the round number.
                expect(QStringLiteral("own document"),
                       client.Call(QStringLiteral("KOBUMODEL"),
                                   {QStringLiteral("notiz"), QStringLiteral("XDOC")}),
                       doc);
                const QJsonArray versions =
                    QJsonDocument::fromJson(client
                                                .Call(QStringLiteral("KOBUMODEL"),
                                                      {QStringLiteral("H") + own,
                                                       QStringLiteral("HAND"), -1, QString()})
                                                .toUtf8())
                        .object()
                        .value(QStringLiteral("vlist"))
                        .toArray();
                // Each round adds one version to the own project: 1 after round 0 and 12 after
                // round 11. An answer that is no JSON gives an empty list and is reported as 0.
                expect(QStringLiteral("own versions"), QString::number(versions.size()),
                       QString::number(round + 1));
            }
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        // Every save of the shared show is there, each under a number of its own.
        TClient reader(port);
        // Any of the users would do, since all are assigned to the shared project.
        QCOMPARE(reader.Login(login(0), QStringLiteral("pw0")), QStringLiteral("OK"));
        const QJsonArray versions =
            QJsonDocument::fromJson(
                reader
                    .Call(QStringLiteral("KOBUMODEL"), {QStringLiteral("H%1").arg(kSharedProject),
                                                        QStringLiteral("HAND"), -1, QString()})
                    .toUtf8())
                .object()
                .value(QStringLiteral("vlist"))
                .toArray();
        QCOMPARE(versions.size(), kClients * kRounds);
        // The list must run from "1" to "96" in order. The count alone would miss two saves that
        // were given the same number.
        for (qsizetype i = 0; i < versions.size(); ++i)
            QCOMPARE(versions[i].toObject().value(QStringLiteral("id")).toString(),
                     QString::number(i + 1));
    }

    // Wrong passwords tried at the same moment from eight clients: no more of them are
    // checked than the free failures allow; the others are told to wait.
    void failedLoginsAtOnceAreSlowedDownAlike()
    {
        // The clock stands still, so no wait ends while the clients are busy.
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 5, 10), QTime(12, 0))));
        // Declared after the clock and so destroyed before it: the server sees the standing time
        // from start to end.
        TSyncServerRunner runner(config());
        QString error;
        QVERIFY2(runner.Start(0, &error), qPrintable(error));
        const quint16 port = runner.Port();
        std::mutex mutex;
        QStringList messages;
        const QStringList problems = runClients([&](int, QStringList &aProblems) {
            TClient client(port);
            // Call and not Login, because the test needs the message beside the status. Each
            // client tries once.
            const QString answer =
                client.Call(QStringLiteral("KOBUAUTHENTICATE"),
                            {QStringLiteral("victim"), QStringLiteral("falsch")});
            const QJsonObject object = QJsonDocument::fromJson(answer.toUtf8()).object();
            // Catches a login that succeeded as well as a failed exchange, whose "<error> ..."
            // text has no status.
            if (object.value(QStringLiteral("status")).toString() != QStringLiteral("error"))
                aProblems.append(answer);
            std::lock_guard lock(mutex);
            messages.append(object.value(QStringLiteral("msg")).toString());
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Which clients get which answer is left to chance; only the numbers are fixed. Were
        // kFreeFailures 3, three answers would name a wrong password and the other five the wait.
        // The first text is compared whole, the second by the part it contains.
        QCOMPARE(messages.count(QStringLiteral("Benutzername oder Passwort ist falsch.")),
                 TSyncSessions::kFreeFailures);
        QCOMPARE(messages.filter(QStringLiteral("Zu viele fehlgeschlagene Anmeldungen")).size(),
                 kClients - TSyncSessions::kFreeFailures);
    }
};

// The test object is destroyed before the cluster, if there is one, is stopped, so fDir and the
// servers never outlive their database.
KOBU_SERVER_TEST_MAIN(TestServerConcurrency)
#include "tst_server_concurrency.moc"
