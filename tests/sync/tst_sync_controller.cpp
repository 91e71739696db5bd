/*
 * Runs the sync controller through connecting, requests, login renewal and exception reports, and
 * checks what it returns, what reaches the server and which messages the user gets. Most tests put
 * a fake connector under the controller and script the shared fake server with day differences,
 * errors and answers, then read its recorded connects and calls. Three tests use the real
 * connector against a server in the same process, on a port picked at start. Message recorders are
 * created before the failing step, so a message too many counts as much as a missing one.
 * Arguments have to be set before connecting, because host and port are resolved at that point.
 */
#include "KOBUSyncClientController.h"

#include "HvSyncClientConnectorRO.h"
#include "KOBUClock.h"
#include "SyncFakeConnector.h"
#include "SyncServerRunner.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Wires a controller to a scriptable fake server without any network. The test keeps its own
// shared pointer, so it can change answers and read recorded calls while the controller owns the
// connector.
struct TFixture
{
    // Has to stay above the controller: members are initialised in declaration order, and the
    // controller's initialiser passes this pointer to the fake connector.
    std::shared_ptr<TFakeSyncServer> server = std::make_shared<TFakeSyncServer>();
    TKOBUSyncClientController controller{std::make_unique<TFakeConnector>(server)};

    // Every fixture starts with an explicitly empty argument list. A test that wants a host or
    // port sets its own list afterwards, before it connects.
    TFixture() { controller.SetArguments(QStringList()); }
};

// Settings for the real connector in the live tests. Those tests pass only /port at first, so the
// host they reach is the DefaultHost set here; the timeout is ten seconds.
TSyncTransportSettings loopbackSettings()
{
    TSyncTransportSettings s = TSyncTransportSettings::Defaults();
    s.DefaultHost = QStringLiteral("127.0.0.1");
    s.TimeoutMs = 10000;
    return s;
}

} // namespace

// QTest runs each private slot as a test, and a slot with the same name plus _data supplies its
// rows. Every test builds its own server and controller, so no login, message or recorded call
// carries over to the next.
class TestSyncController : public QObject
{
    Q_OBJECT

private slots:
    // Separates a missing port from an unreadable one. Without /port the connect goes to 9000,
    // while /port=abc and an empty /port= both end at 18000, so a given but useless value does not
    // count as absent.
    void hostAndPortComeFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("nothing given") << QStringList() << "sync.default" << 9000;
        QTest::newRow("port not a number") << QStringList{"/port=abc"} << "sync.default" << 18000;
        QTest::newRow("port empty") << QStringList{"/port="} << "sync.default" << 18000;
        QTest::newRow("port given") << QStringList{"/port=9100"} << "sync.default" << 9100;
        // Names match in any case and the last one counts: /port=1 is followed by /Port=9200, so
        // the connect goes to 9200.
        QTest::newRow("host and port, later wins, any case")
            << QStringList{"/HOST=127.0.0.9", "/port=1", "/Port=9200"} << "127.0.0.9" << 9200;
        QTest::newRow("other parameters ignored")
            << QStringList{"/NoUpdate=Y", "/x"} << "sync.default" << 9000;
    }

    // Checks the values before and after connecting, and compares them with the single address the
    // fake server recorded. That way the getters cannot report one address while the connector
    // uses another.
    void hostAndPortComeFromTheCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, host);
        QFETCH(int, port);
        TFixture f;
        // Before the first connect the getters give localhost and 18000, even though the fixture
        // has already set arguments. Only ClientConnect brings in the command line and the
        // connector's defaults.
        QCOMPARE(f.controller.Host(), QStringLiteral("localhost"));
        QCOMPARE(f.controller.Port(), 18000);
        f.controller.SetArguments(args);
        QVERIFY(f.controller.ClientConnect());
        QCOMPARE(f.controller.Host(), host);
        QCOMPARE(f.controller.Port(), port);
        QCOMPARE(f.server->Connects, QStringList{QStringLiteral("%1:%2").arg(host).arg(port)});
        QVERIFY(f.controller.UseSyncServer());
    }

    // A date mismatch makes every connect fail but is shown to the user once. The failure is not
    // final: as soon as the days agree, the same controller connects.
    void dateMismatchFailsAndIsToldOnce()
    {
        TSyncMessageRecorder messages;
        TFixture f;
        f.server->DayDifference = -1;
        QVERIFY(!f.controller.ClientConnect());
        // The second attempt fails just like the first. Together they must leave one message,
        // which the next comparison proves by expecting a list with a single text.
        QVERIFY(!f.controller.ClientConnect());
        QCOMPARE(messages.Texts(), QStringList{TKOBUSyncClientController::DateMismatchText(-1)});
        QVERIFY(messages.Texts().first().startsWith(
            QStringLiteral("Datum/Uhrzeit dieses Rechners weicht vom Server ab (um einen Tag)")));

        f.server->DayDifference = 0;
        QVERIFY(f.controller.ClientConnect());
    }

    // A refused connection is reported only through the return value. Unlike a date mismatch it
    // shows nothing, so the caller has to react to false.
    void connectionFailureIsFalseWithoutMessage()
    {
        TSyncMessageRecorder messages;
        TFixture f;
        f.server->ConnectError = QStringLiteral("Connection refused");
        QVERIFY(!f.controller.ClientConnect());
        QCOMPARE(messages.Texts(), QStringList());
    }

    // One successful and one failing request on the same controller. A failing request returns the
    // error text in place of an answer, so the text alone does not tell success from failure; the
    // delivered flag does.
    void syncServerReqAnswersOrTellsTheError()
    {
        TSyncMessageRecorder messages;
        TFixture f;
        f.server->Answers.insert(QStringLiteral("KOBUMODEL"), QStringLiteral("{\"a\":1}"));
        f.server->Errors.insert(QStringLiteral("KOBUBIC"),
                                QStringLiteral("Timeout after 30000 ms"));
        // Bytes are planted on both sides before the first request: old data in the request stream
        // and an answer stream on the server. Neither may show up in the streams of the two
        // recorded calls.
        f.controller.Connector()->RequestStream() = QByteArray("left over");
        f.server->ResultStream = QByteArray("answer bytes");

        bool delivered = false;
        const QVariantList args{QStringLiteral("k"), QStringLiteral("ENV"), -1,
                                QStringLiteral("1.0")};
        QCOMPARE(f.controller.SyncServerReq(QStringLiteral("KOBUMODEL"), args, &delivered),
                 QStringLiteral("{\"a\":1}"));
        QVERIFY(delivered);
        QCOMPARE(messages.Texts(), QStringList());

        // The bare error comes back as the result, while the user sees the same error behind a
        // German introduction and a line break.
        const QString error = f.controller.SyncServerReq(QStringLiteral("KOBUBIC"),
                                                         {QStringLiteral("X")}, &delivered);
        QCOMPARE(error, QStringLiteral("Timeout after 30000 ms"));
        QVERIFY(!delivered);
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("Server-Verbindung konnte nicht hergestellt werden!"
                                            "\r\nError: Timeout after 30000 ms")});

        QCOMPARE(f.server->Calls.size(), 2);
        QCOMPARE(f.server->Calls[0].Args, args);
        // Nothing of an earlier exchange travels again, nothing is left behind.
        QCOMPARE(f.server->Calls[0].Stream, QByteArray());
        QCOMPARE(f.server->Calls[1].Stream, QByteArray());
        QCOMPARE(f.controller.Connector()->RequestStream(), QByteArray());
    }

    // A session that ended is renewed once with the last good login, silently.
    void expiredSessionIsRenewedOnce_data()
    {
        QTest::addColumn<QString>("func");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("gone");
        QTest::addColumn<QString>("renewal"); // the answer to the renewing login
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QString>("message");
        const QString granted = QStringLiteral(R"({"status":"OK","msg":""})");
        const QString gone = QStringLiteral("Nicht angemeldet: bitte melden Sie sich an.");
        const QStringList renewed{"KOBUMODEL", "KOBUAUTHENTICATE", "KOBUMODEL"};
        QTest::newRow("gone: renewed and repeated")
            << "KOBUMODEL" << true << 1 << granted << renewed << true << "";
        QTest::newRow("renewal refused")
            << "KOBUMODEL" << true << 1 << R"({"status":"error","msg":"Passwort geändert"})"
            << QStringList{"KOBUMODEL", "KOBUAUTHENTICATE"} << false
            << TKOBUSyncClientController::ExpiredLoginText(QStringLiteral("Passwort geändert"));
        // An answer that is not JSON counts as a refusal, and its raw text goes into the message,
        // so the user still sees what the server sent.
        QTest::newRow("renewal not understood")
            << "KOBUMODEL" << true << 1 << "kaputt" << QStringList{"KOBUMODEL", "KOBUAUTHENTICATE"}
            << false << TKOBUSyncClientController::ExpiredLoginText(QStringLiteral("kaputt"));
        QTest::newRow("gone again: no second renewal")
            << "KOBUMODEL" << true << 2 << granted << renewed << false
            << TKOBUSyncClientController::ExpiredLoginText(gone);
        QTest::newRow("never logged in: nothing to renew with")
            << "KOBUMODEL" << false << 1 << granted << QStringList{"KOBUMODEL"} << false
            << TKOBUSyncClientController::ConnectionErrorText(gone);
        // Renewing a failed login with another login could go on without end, so a login that
        // meets an ended session fails at once, even if an earlier one succeeded.
        QTest::newRow("a login is never renewed")
            << "KOBUAUTHENTICATE" << true << 1 << granted << QStringList{"KOBUAUTHENTICATE"}
            << false << TKOBUSyncClientController::ConnectionErrorText(gone);
    }

    // Logs in if the row asks for it, lets the session end, sends one request and compares the
    // order of calls that reached the server.
    void expiredSessionIsRenewedOnce()
    {
        QFETCH(QString, func);
        QFETCH(bool, loggedIn);
        QFETCH(int, gone);
        QFETCH(QString, renewal);
        QFETCH(QStringList, calls);
        QFETCH(bool, delivered);
        QFETCH(QString, message);
        TSyncMessageRecorder messages;
        TFixture f;
        const QString auth = QStringLiteral("KOBUAUTHENTICATE");
        const QVariantList credentials{QStringLiteral("anna"), QStringLiteral("geheim")};
        f.server->Answers.insert(QStringLiteral("KOBUMODEL"), QStringLiteral("{\"a\":1}"));
        f.server->Answers.insert(auth, renewal);
        if (loggedIn) {
            // The queued grant answers the first login, while the entry in Answers stays in place
            // for the renewal. Without the queue, a row with a refused renewal could not get its
            // good login first.
            f.server->Queued[auth] << QStringLiteral(R"({"status":"OK","msg":""})");
            f.controller.SyncServerReq(auth, credentials);
            // Drops the preparing login from the record, so the expected list begins with the
            // request under test.
            f.server->Calls.clear();
        }
        f.server->Gone.insert(func, gone);

        // Starts as the opposite of the expected value. If the controller left the flag untouched,
        // the comparison would fail instead of passing by chance.
        bool wasDelivered = !delivered;
        const QString answer = f.controller.SyncServerReq(func, credentials, &wasDelivered);
        QCOMPARE(wasDelivered, delivered);
        QStringList sent;
        for (const TFakeSyncServer::Call &c : std::as_const(f.server->Calls))
            sent << c.Func;
        QCOMPARE(sent, calls);
        // The second call, where there is one, is the renewal. It has to carry the same user and
        // password as the good login.
        if (sent.size() > 1)
            QCOMPARE(f.server->Calls[1].Args, credentials);
        if (delivered)
            QCOMPARE(answer, QStringLiteral("{\"a\":1}"));
        QCOMPARE(messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // The controller runs one exchange at a time on its one connector.
    void threadsTakeTurnsOnOneController()
    {
        TSyncServerConfig config;
        // The test relies on the server's ECHO function, which returns the text it was sent.
        config.TestFunctions = true;
        TSyncServerRunner server(config);
        // Port 0 lets the system choose a free port, so the real number is known only after the
        // start and is read back for the /port argument.
        QVERIFY(server.Start(0));
        TKOBUSyncClientController controller(
            std::make_unique<THvkSyncClientConnectorRO>(loopbackSettings()));
        controller.SetArguments(QStringList{QStringLiteral("/port=%1").arg(server.Port())});
        QVERIFY(controller.ClientConnect());
        TSyncMessageRecorder messages;
        std::atomic<int> wrong{0};
        // The threads only count failures. A failing QCOMPARE in here would leave just the lambda,
        // and the test itself would carry on.
        const auto work = [&](int aThread) {
            for (int i = 0; i < 15; ++i) {
                const QString text = QStringLiteral("%1-%2").arg(aThread).arg(i);
                bool delivered = false;
                // The left side of || is evaluated first, so delivered has been written by the
                // call before it is read.
                if (controller.SyncServerReq(QStringLiteral("ECHO"), {text}, &delivered) != text ||
                    !delivered)
                    ++wrong;
            }
        };
        {
            std::thread a(work, 1);
            std::thread b(work, 2);
            // Joins both threads on every way out of the block, also if work(3) throws; destroying
            // a std::thread that is still joinable ends the program. Leaving the block also
            // ensures that all counting is over before the checks below.
            const auto join = qScopeGuard([&] {
                a.join();
                b.join();
            });
            work(3);
        }
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join('|')));
        QCOMPARE(wrong.load(), 0);
    }

    // No ClientConnect comes first, so SaveExceptionData has to connect by itself. The test then
    // compares arguments and screenshot byte for byte with what the server received.
    void exceptionReportConnectsAndSendsTheWholeScreenshot()
    {
        TFixture f;
        f.server->Answers.insert(QStringLiteral("EXCEPTION"), true);
        f.controller.Connector()->RequestStream() = QByteArray("stale");
        // More than one piece of the copy, read after someone left the stream at its end.
        QByteArray png(2 * 1048576 + 17, '\0');
        // The pattern repeats every 251 bytes, which does not divide 1048576. The second mebibyte
        // therefore starts with 149 and the third with 47, so a piece that is lost, repeated or
        // swapped changes the result.
        for (qsizetype i = 0; i < png.size(); ++i)
            png[i] = char(i % 251);
        QBuffer shot(&png);
        QVERIFY(shot.open(QIODevice::ReadOnly));
        // Leaves the read position at the end, where a plain read would yield nothing. The report
        // has to go back to the start itself.
        shot.seek(shot.size());

        QVERIFY(f.controller.SaveExceptionData(
            17, QStringLiteral("Zugriffsverletzung"), QStringLiteral("EAccessViolation"),
            QStringLiteral("5"), QStringLiteral("Bericht"), &shot));
        QCOMPARE(f.server->Connects.size(), 1);
        QCOMPARE(f.server->Calls.size(), 1);
        const TFakeSyncServer::Call &call = f.server->Calls.first();
        QCOMPARE(call.Func, QStringLiteral("EXCEPTION"));
        QCOMPARE(call.Args, (QVariantList{17, QStringLiteral("Zugriffsverletzung"),
                                          QStringLiteral("EAccessViolation"), QStringLiteral("5"),
                                          QStringLiteral("Bericht")}));
        // QVariant compares numbers by value, so a 17 of another integer type would pass the list
        // comparison. The type is checked separately.
        QCOMPARE(call.Args[0].typeId(), QMetaType::Int);
        QCOMPARE(call.Stream, png);
        QCOMPARE(f.controller.Connector()->RequestStream(), QByteArray());

        // A second report without a screenshot sends no bytes of the first.
        QVERIFY(f.controller.SaveExceptionData(17, {}, {}, {}, {}, nullptr));
        QCOMPARE(f.server->Calls.last().Stream, QByteArray());
    }

    // A two-day difference stops the report before any call is made. The caller gets false, and
    // the user sees one message.
    void exceptionReportWithoutConnectionSendsNothing()
    {
        TSyncMessageRecorder messages;
        TFixture f;
        f.server->DayDifference = 2;
        QVERIFY(!f.controller.SaveExceptionData(1, {}, {}, {}, {}, nullptr));
        QCOMPARE(f.server->Calls.size(), 0);
        QCOMPARE(messages.Texts().size(), 1);
    }

    // An error from the server leaves SaveExceptionData as an exception, unlike SyncServerReq,
    // which turns it into text. The screenshot must be gone from the request stream even on this
    // path, or it could travel with a later request.
    void exceptionReportErrorsReachTheCaller()
    {
        TFixture f;
        f.server->Errors.insert(QStringLiteral("EXCEPTION"), QStringLiteral("Server kaputt"));
        QByteArray png("png");
        QBuffer shot(&png);
        QVERIFY(shot.open(QIODevice::ReadOnly));
        QVERIFY_THROWS_EXCEPTION(EKOBUError,
                                 f.controller.SaveExceptionData(1, {}, {}, {}, {}, &shot));
        QCOMPARE(f.controller.Connector()->RequestStream(), QByteArray());
    }

    // The real connector against an in-process server on loopback.
    void liveServer()
    {
        // Holds the clock at a fixed noon until the test ends, so the result does not depend on
        // the day it runs.
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2024, 5, 4), QTime(12, 0))));
        TSyncServerRunner server;
        QString startError;
        QVERIFY2(server.Start(0, &startError), qPrintable(startError));
        std::mutex mutex;
        QList<TSyncFunctionCall> calls;
        server.Service()->RegisterFunction(QStringLiteral("EXCEPTION"),
                                           [&](const TSyncFunctionCall &aCall) {
                                               // Guards the list because the server may call this
                                               // from a thread of its own. The entry is added
                                               // before the result is returned, so it is there once
                                               // the client has its answer.
                                               std::lock_guard lock(mutex);
                                               calls << aCall;
                                               return TSyncFunctionResult{true, {}};
                                           });

        TSyncMessageRecorder messages;
        TKOBUSyncClientController controller(
            std::make_unique<THvkSyncClientConnectorRO>(loopbackSettings()));
        controller.SetArguments(QStringList{QStringLiteral("/port=%1").arg(server.Port())});
        QVERIFY(controller.ClientConnect());
        QCOMPARE(controller.Host(), QStringLiteral("127.0.0.1"));

        // KOBUMODEL is not registered on this server. Its complaint comes back as plain text that
        // does not begin with a brace, so it cannot be taken for a JSON object.
        const QString error = controller.SyncServerReq(QStringLiteral("KOBUMODEL"), {});
        QCOMPARE(error, QStringLiteral("Unknown function: KOBUMODEL"));
        QVERIFY(!error.startsWith(QLatin1Char('{')));
        QCOMPARE(messages.Texts().size(), 1);

        // The first byte lies above 127, so the comparison below also shows that the stream
        // arrives as raw bytes and is not converted as text.
        QByteArray png("\x89PNG data");
        QBuffer shot(&png);
        QVERIFY(shot.open(QIODevice::ReadOnly));
        QVERIFY(controller.SaveExceptionData(3, QStringLiteral("m"), QStringLiteral("c"),
                                             QStringLiteral("n"), QStringLiteral("r"), &shot));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].TransportStream, png);
        QCOMPARE(calls[0].Args[0].typeId(), QMetaType::Int);
        QCOMPARE(calls[0].Args[4], QVariant(QStringLiteral("r")));

        // A host that brings its own port, path or user cannot reshape the address:
        // pasted into a URL text, each of these would reach the server.
        const QString port = QString::number(server.Port());
        for (const QString &host : {QStringLiteral("127.0.0.1:%1/bin#").arg(port),
                                    QStringLiteral("x@127.0.0.1:%1/bin?").arg(port)}) {
            controller.SetArguments(
                QStringList{QStringLiteral("/host=") + host, QStringLiteral("/port=1")});
            QVERIFY2(!controller.ClientConnect(), qPrintable(host));
        }
    }

    // The date check with a real server: an offset of one day on the server gives the text for +1,
    // so the sign survives the way from server to message.
    void liveServerOneDayOff()
    {
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2024, 5, 4), QTime(12, 0))));
        TSyncServerConfig config;
        config.ClockOffsetDays = 1;
        TSyncServerRunner server(config);
        QVERIFY(server.Start(0));
        TSyncMessageRecorder messages;
        TKOBUSyncClientController controller(
            std::make_unique<THvkSyncClientConnectorRO>(loopbackSettings()));
        controller.SetArguments(QStringList{QStringLiteral("/port=%1").arg(server.Port())});
        QVERIFY(!controller.ClientConnect());
        QCOMPARE(messages.Texts(), QStringList{TKOBUSyncClientController::DateMismatchText(1)});
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include has to
// follow the class, because Q_OBJECT in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestSyncController)
#include "tst_sync_controller.moc"
