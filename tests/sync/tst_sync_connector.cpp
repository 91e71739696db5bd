/*
 * Runs the real connector against a sync server started inside the test process and checks what
 * arrives at each end. A typical test starts the server, registers a handler under a function
 * name, connects and then sends requests; Connect has to come first because it sets the address
 * that Request posts to. Handlers keep the calls they received for later comparison, and thrown
 * errors are turned into strings so that their text can be checked. Tests of bad addresses and
 * silent peers do without the sync server.
 */
#include "HvSyncClientConnectorRO.h"

#include "KOBUClock.h"
#include "KOBUError.h"
#include "SyncHttpServer.h"
#include "SyncServerRunner.h"

#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <mutex>
#include <thread>

namespace {

// What the server saw of the calls of one test function.
struct TRecorder
{
    // Handlers append under this lock. The tests read Calls without it, but only after Request has
    // returned and the handler is done.
    std::mutex Mutex;
    QList<TSyncFunctionCall> Calls;

    // The returned function holds copies of the result and the stream but a plain pointer to this
    // recorder. The server stops only in cleanup(), after a test's locals are gone, so no request
    // may still be running when the recorder is destroyed.
    TSyncFunctionHandler Handler(QVariant aResult, QByteArray aStream = {})
    {
        return [this, aResult, aStream](const TSyncFunctionCall &aCall) {
            std::lock_guard lock(Mutex);
            Calls.append(aCall);
            return TSyncFunctionResult{aResult, aStream};
        };
    }
};

// Password and timeout are the two values the tests vary; everything else stays as Defaults()
// gives it.
TSyncTransportSettings
settings(const QString &aPassword = SyncServerLibrary::DefaultEnvelopePassword(),
         int aTimeoutMs = 10000)
{
    TSyncTransportSettings s = TSyncTransportSettings::Defaults();
    s.EnvelopePassword = aPassword;
    s.TimeoutMs = aTimeoutMs;
    return s;
}

// Only EKOBUError and types derived from it are caught; any other exception leaves this function
// and fails the test.
QString errorOf(const std::function<void()> &aCall)
{
    try {
        aCall();
    } catch (const EKOBUError &e) {
        return e.Message();
    }
    // Matches none of the texts the tests look for, so a call that succeeds unexpectedly fails the
    // comparison instead of passing unnoticed.
    return QStringLiteral("<no error>");
}

} // namespace

class TestSyncConnector : public QObject
{
    Q_OBJECT

    std::unique_ptr<TSyncServerRunner> fServer;

    // Port 0 lets the system pick a free port, so tests do not collide with other programs; the
    // port really in use is returned. A failed start ends the whole run with qFatal, because
    // QVERIFY cannot return from a function that has a result.
    quint16 startServer(TSyncServerConfig aConfig = {})
    {
        fServer = std::make_unique<TSyncServerRunner>(aConfig);
        QString error;
        if (!fServer->Start(0, &error))
            qFatal("server did not start: %s", qPrintable(error));
        return fServer->Port();
    }

private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one, so
    // no server or registered handler carries over to the next.
    void cleanup() { fServer.reset(); }

    void connectReturnsTheDayDifference_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("same day") << 0;
        QTest::newRow("server one day ahead") << 1;
        QTest::newRow("server two days behind") << -2;
    }

    void connectReturnsTheDayDifference()
    {
        QFETCH(int, offset);
        // Just before midnight, so the time of day cannot round into the next day.
        KOBUClock::Scoped clock(
            KOBUClock::Fixed(QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59, 999))));
        TSyncServerConfig config;
        // The row's offset is both the shift of the server's clock and the expected answer: with
        // -2 and the clock fixed at 9 March, the server reports 7 March and Connect returns -2.
        config.ClockOffsetDays = offset;
        const quint16 port = startServer(config);
        THvkSyncClientConnectorRO connector(settings());
        QCOMPARE(connector.Connect(QStringLiteral("127.0.0.1"), port), offset);
    }

    void requestSendsFunctionArgumentsAndEmptyClientIdent()
    {
        const quint16 port = startServer();
        TRecorder recorder;
        fServer->Service()->RegisterFunction(QStringLiteral("RECORD"),
                                             recorder.Handler(QStringLiteral("{\"ok\":1}")));
        THvkSyncClientConnectorRO connector(settings());
        QCOMPARE(connector.Connect(QStringLiteral("127.0.0.1"), port), 0);

        QCOMPARE(connector.Request(QStringLiteral("RECORD"), {}),
                 QVariant(QStringLiteral("{\"ok\":1}")));
        // Text outside ASCII, an integer, a fraction and a boolean, so that a loss in the encoding
        // of any of them shows in the comparison.
        const QVariantList args{QStringLiteral("Müller"), 7, 2.5, true};
        connector.Request(QStringLiteral("RECORD"), args);

        // A mismatch leaves the test here, which keeps the indexed accesses below within the list.
        QCOMPARE(recorder.Calls.size(), 2);
        QCOMPARE(recorder.Calls[0].Func, QStringLiteral("RECORD"));
        QCOMPARE(recorder.Calls[0].Args, QVariantList());
        QCOMPARE(recorder.Calls[1].Args, args);
        for (const TSyncFunctionCall &call : recorder.Calls) {
            QCOMPARE(call.ClientIdent, QString());
            // One client id per connector, the same on every call.
            QCOMPARE(call.ClientId, connector.ROConnector()->ROMessage()->ClientID);
        }
        // The comparison in the loop would also hold if both ids were null, so that case is ruled
        // out separately.
        QVERIFY(!recorder.Calls[0].ClientId.isNull());
        THvkSyncClientConnectorRO other(settings());
        QVERIFY(other.ROConnector()->ROMessage()->ClientID != recorder.Calls[0].ClientId);
    }

    void transportStreamIsSentAndReplaced()
    {
        const quint16 port = startServer();
        TRecorder recorder;
        fServer->Service()->RegisterFunction(QStringLiteral("SHOT"),
                                             recorder.Handler(true, QByteArray("answer")));
        THvkSyncClientConnectorRO connector(settings());
        connector.Connect(QStringLiteral("127.0.0.1"), port);
        // Has to be filled before Request, which sends whatever the stream holds at that moment.
        connector.RequestStream() = QByteArray("screenshot");
        QCOMPARE(connector.Request(QStringLiteral("SHOT"), {1}), QVariant(true));
        QCOMPARE(recorder.Calls[0].TransportStream, QByteArray("screenshot"));
        QCOMPARE(connector.ResultStream(), QByteArray("answer"));
        // Compares addresses, not contents: both names give the same buffer. As the answer
        // replaces what was sent, a caller has to fill the stream again before the next request.
        QCOMPARE(&connector.RequestStream(), &connector.TransportStream());
    }

    void largeBodiesTravelCompressedBothWays()
    {
        TSyncServerConfig config;
        // Makes the server offer ECHO, which answers with the argument and the stream it received.
        config.TestFunctions = true;
        const quint16 port = startServer(config);
        THvkSyncClientConnectorRO connector(settings());
        connector.Connect(QStringLiteral("127.0.0.1"), port);
        // The repeated letter compresses well, and the ü at the end shows whether the tail and
        // non-ASCII text survive the trip.
        const QString big = QString(30000, QLatin1Char('x')) + QStringLiteral("ü");
        connector.TransportStream() = QByteArray(20000, '\x01');
        QCOMPARE(connector.Request(QStringLiteral("ECHO"), {big}), QVariant(big));
        QCOMPARE(connector.TransportStream(), QByteArray(20000, '\x01'));
    }

    void initTwiceLeavesOneEnvelope()
    {
        const quint16 port = startServer();
        THvkSyncClientConnectorRO connector(settings());
        THvROSyncServerConnection *conn = connector.ROConnector();
        conn->Init(QStringLiteral("127.0.0.1"), port);
        conn->Init(QStringLiteral("127.0.0.1"), port);
        // Init must not add the envelope a second time to either message, or the content would be
        // wrapped twice.
        QCOMPARE(conn->ROMessage()->Envelopes().size(), 1);
        QCOMPARE(conn->ROPostMessage()->Envelopes().size(), 1);
        QCOMPARE(conn->ROMessage()->Envelopes().first(), conn->ROAESEncryptionEnvelope1());
        QCOMPARE(conn->ROChannel()->TargetUrl.toString(),
                 QStringLiteral("http://127.0.0.1:%1/bin").arg(port));
        QCOMPARE(conn->ROChannel()->UserAgent, QStringLiteral("RemObjects SDK"));
        QCOMPARE(conn->MessageType(), QStringLiteral("Bin:"));
        // The server refuses a message with two envelopes, so this call proves one.
        QCOMPARE(connector.Connect(QStringLiteral("127.0.0.1"), port), 0);
    }

    void addressPartsCannotReshapeTheUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host with port and path") << "127.0.0.1:9000/bin#" << 9000;
        // In a URL the part before the @ is read as a user name, so the host would no longer be
        // the text that was given.
        QTest::newRow("host with user") << "x@127.0.0.1" << 9000;
        QTest::newRow("host with query") << "127.0.0.1?a=b" << 9000;
        QTest::newRow("empty host") << "" << 9000;
        // The highest port is 65535; cut to 16 bits, 70000 would quietly become 4464.
        QTest::newRow("port too large") << "127.0.0.1" << 70000;
        QTest::newRow("port zero") << "127.0.0.1" << 0;
        QTest::newRow("negative port") << "127.0.0.1" << -5;
    }

    void addressPartsCannotReshapeTheUrl()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        THvkSyncClientConnectorRO connector(settings());
        // A valid address is set first, so the empty TargetUrl below proves that the refused
        // Connect cleared it, not that none was ever set.
        connector.ROConnector()->Init(QStringLiteral("127.0.0.1"), 9000);
        QVERIFY(errorOf([&] {
                    connector.Connect(host, port);
                }).startsWith(QStringLiteral("Invalid server address")));
        // Nothing can be sent to the address of an earlier Init either.
        QCOMPARE(connector.ROConnector()->ROChannel()->TargetUrl, QUrl());
        // With the target cleared, Request fails on its own check and needs no server to show it.
        QVERIFY(errorOf([&] {
                    connector.Request(QStringLiteral("X"), {});
                }).contains(QStringLiteral("not initialised")));
    }

    void failuresBecomeErrorsWithTheirText()
    {
        const quint16 port = startServer();
        fServer->Service()->RegisterFunction(
            QStringLiteral("FAIL"), [](const TSyncFunctionCall &) -> TSyncFunctionResult {
                // Thrown inside the server's handler; the text has to cross the wire and come out
                // of the client's Request unchanged.
                throw EKOBUError(QStringLiteral("Modell nicht gefunden"));
            });
        THvkSyncClientConnectorRO connector(settings());
        connector.Connect(QStringLiteral("127.0.0.1"), port);
        QCOMPARE(errorOf([&] { connector.Request(QStringLiteral("NOPE"), {}); }),
                 QStringLiteral("Unknown function: NOPE"));
        QCOMPARE(errorOf([&] { connector.Request(QStringLiteral("FAIL"), {}); }),
                 QStringLiteral("Modell nicht gefunden"));

        // Only this client's password differs from the server's. The mismatch shows in Connect
        // already, since asking for the server time is an enveloped exchange too.
        THvkSyncClientConnectorRO wrongPassword(settings(QStringLiteral("not the password")));
        QVERIFY(errorOf([&] {
                    wrongPassword.Connect(QStringLiteral("127.0.0.1"), port);
                }).contains(QStringLiteral("could not be decrypted")));

        // A status without a message (here a path the server does not serve) is
        // an error, never an empty success.
        connector.ROConnector()->ROChannel()->TargetUrl.setPath(QStringLiteral("/nothing"));
        QVERIFY(errorOf([&] {
                    connector.Request(QStringLiteral("NOPE"), {});
                }).contains(QStringLiteral("HTTP status 404")));

        // Request does not connect by itself: without an earlier Connect or Init there is no
        // address to send to.
        THvkSyncClientConnectorRO notConnected(settings());
        QVERIFY(errorOf([&] {
                    notConnected.Request(QStringLiteral("X"), {});
                }).contains(QStringLiteral("not initialised")));
    }

    void unreachableAndSilentServersFailInTime()
    {
        QTcpServer silent; // accepts in the kernel's backlog but never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // A short timeout of 300 ms, so the wait for the missing answer ends quickly.
        THvkSyncClientConnectorRO connector(
            settings(SyncServerLibrary::DefaultEnvelopePassword(), 300));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(errorOf([&] {
                    connector.Connect(QStringLiteral("127.0.0.1"), silent.serverPort());
                }).contains(QStringLiteral("Timeout")));
        // Ten times the timeout leaves room for a slow machine, yet stays well below the 10
        // seconds settings() uses otherwise, so it also shows that the given value was applied.
        QVERIFY(timer.elapsed() < 3000);

        // Read before close(), because a QTcpServer that no longer listens reports port 0, and
        // that would be refused as an invalid address instead of failing to connect.
        const quint16 closedPort = silent.serverPort();
        silent.close();
        QVERIFY(errorOf([&] {
                    connector.Connect(QStringLiteral("127.0.0.1"), closedPort);
                }).contains(QStringLiteral("failed")));
    }

    // A thread asked to stop leaves a slow exchange within a slice, long before its timeout.
    void aStopRequestEndsTheExchange()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // With a timeout of 60 seconds, an end within the 5 seconds allowed below can only come
        // from the stop request.
        THvkSyncClientConnectorRO connector(
            settings(SyncServerLibrary::DefaultEnvelopePassword(), 60000));
        QString error;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            error = errorOf(
                [&] { connector.Connect(QStringLiteral("127.0.0.1"), silent.serverPort()); });
        }));
        // A failing check returns early, and destroying a QThread that still runs aborts the
        // program. Declared after the thread, this guard runs before the thread object is
        // destroyed; after a normal end both calls do nothing.
        const auto join = qScopeGuard([&] {
            thread->requestInterruption();
            thread->wait();
        });
        QElapsedTimer timer;
        timer.start();
        thread->start();
        // Gives the thread time to start and get into the exchange; an interruption requested
        // before a thread runs has no effect.
        QTest::qWait(200);
        thread->requestInterruption();
        QVERIFY(thread->wait(5000));
        QVERIFY(timer.elapsed() < 5000);
        // Read only after wait() has confirmed the thread's end, so the string needs no lock.
        QVERIFY2(error.contains(QStringLiteral("cancelled")), qPrintable(error));
    }

    // Connect asks for the server time before each request; both exchanges, and the
    // calls after them, share one kept-alive connection.
    void callsShareOneConnection()
    {
        const quint16 port = startServer();
        TRecorder recorder;
        fServer->Service()->RegisterFunction(QStringLiteral("RECORD"),
                                             recorder.Handler(QStringLiteral("ok")));
        THvkSyncClientConnectorRO connector(settings());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(connector.Connect(QStringLiteral("127.0.0.1"), port), 0);
            QCOMPARE(connector.Request(QStringLiteral("RECORD"), {i}).toString(),
                     QStringLiteral("ok"));
        }
        QCOMPARE(recorder.Calls.size(), 3);
        // Three rounds of Connect and Request make six exchanges. A new connection for each would
        // count 6 here, and one for each Connect would count 3.
        QCOMPARE(fServer->Server()->Connections().Accepted.load(), 1);
        connector.DisConnect();
        // Polled, because the server may notice the closed connection only some time after
        // DisConnect has returned.
        QTRY_COMPARE(fServer->Server()->Connections().Open.load(), 0);
    }

    // The server closes a connection that stays idle; the next call opens a new one.
    void aConnectionTheServerClosedIsReplaced()
    {
        TSyncServerConfig config;
        // Short enough for the server to give up the idle connection within the time QTRY_COMPARE
        // keeps polling.
        config.IdleConnectionMs = 300;
        const quint16 port = startServer(config);
        THvkSyncClientConnectorRO connector(settings());
        QCOMPARE(connector.Connect(QStringLiteral("127.0.0.1"), port), 0);
        // The second Connect must wait until the server has really closed the connection, or it
        // would reuse the first one and the count below would stay at 1.
        QTRY_COMPARE(fServer->Server()->Connections().Open.load(), 0);
        QCOMPARE(connector.Connect(QStringLiteral("127.0.0.1"), port), 0);
        QCOMPARE(fServer->Server()->Connections().Accepted.load(), 2);
    }

    void getExceptionsReadsStoredReports()
    {
        const quint16 port = startServer();
        fServer->Service()->AddException({45000.5, QStringLiteral("Hannover"), QByteArray("r1")});
        fServer->Service()->AddException({45001.5, QStringLiteral("Weser-Ems"), std::nullopt});
        THvkSyncClientConnectorRO connector(settings());
        connector.Connect(QStringLiteral("127.0.0.1"), port);
        // The first argument is the number of reports to skip: starting at 1 leaves only the
        // second of the two stored above. The date of 0 filters nothing out here.
        const ArrayOfException list = connector.ROConnector()->GetService()->GetExceptions(1, 0);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].Federation, QStringLiteral("Weser-Ems"));
        // A missing report has to arrive as missing, not as an empty byte array.
        QCOMPARE(list[0].Report, std::nullopt);
    }

    void settingsComeFromEnvironmentAndCommandLine()
    {
        // Starts empty and is passed in, so variables set on the machine that runs the test have
        // no influence.
        QProcessEnvironment env;
        QCOMPARE(TSyncTransportSettings::FromSources({}, env).EnvelopePassword,
                 QStringLiteral("Qz7#kLw2_Tn9xR"));
        env.insert(QStringLiteral("KOBU_AES_PASSWORD"), QStringLiteral("fromenv"));
        env.insert(QStringLiteral("KOBU_SYNC_DEFAULT_HOST"), QStringLiteral("sync.local"));
        env.insert(QStringLiteral("KOBU_SYNC_TIMEOUT_MS"), QStringLiteral("500"));
        // The list holds only the program name, so the values from the environment apply.
        TSyncTransportSettings s =
            TSyncTransportSettings::FromSources({QStringLiteral("kobu")}, env);
        QCOMPARE(s.EnvelopePassword, QStringLiteral("fromenv"));
        QCOMPARE(s.DefaultHost, QStringLiteral("sync.local"));
        QCOMPARE(s.TimeoutMs, 500);
        // The command line wins over the environment. Only the first = separates name and value,
        // so /AESPassword=a=b gives the password a=b.
        s = TSyncTransportSettings::FromSources(
            {QStringLiteral("kobu"), QStringLiteral("/AESPassword=a=b"),
             QStringLiteral("/synctimeout=abc"), QStringLiteral("/defaulthost=127.0.0.2")},
            env);
        QCOMPARE(s.EnvelopePassword, QStringLiteral("a=b"));
        // The text abc is not a number, so the option is ignored and the 500 from the environment
        // stays.
        QCOMPARE(s.TimeoutMs, 500);
        QCOMPARE(s.DefaultHost, QStringLiteral("127.0.0.2"));
        THvkSyncClientConnectorRO connector(s);
        QCOMPARE(connector.GetStdAddr(), QStringLiteral("127.0.0.2"));
        // None of the sources names a port, which leaves the default.
        QCOMPARE(connector.StdPort(), 9000);
    }
};

// Provides the application object and event loop that the waiting macros need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestSyncConnector)
#include "tst_sync_connector.moc"
