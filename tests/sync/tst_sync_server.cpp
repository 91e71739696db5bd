/*
 * Tests the sync server in two layers: most tests pass sealed bytes straight to HandleBin(), the
 * last one goes through a running HTTP server. A request is written by WriteRequest() and sealed
 * in an AES envelope; the reply is opened with the default password and read by ReadResponse(),
 * which throws if the server sent back an exception. Errors thus travel as sealed replies, and the
 * tests compare their text.
 */
#include "SyncServerService.h"

#include "KOBUClock.h"
#include "ROBinStream.h"
#include "ROEnvelope.h"
#include "ROHttpClientChannel.h"
#include "SyncServerRunner.h"

#include <QTest>

using namespace SyncServerLibrary;

namespace {

// The password can be replaced so that a test can send an envelope the server is unable to open.
QByteArray seal(const QByteArray &aMessage, const QString &aPassword = DefaultEnvelopePassword())
{
    return ROWire::ComposeEnvelope(QStringLiteral("AES"),
                                   ROWire::AesEnvelopeSeal(aPassword, aMessage));
}

// Throws if the reply came without an envelope, so each test that reads a reply also checks that
// the server sealed it.
ROWire::TROParsedMessage open(const QByteArray &aReply)
{
    ROWire::TROAESEncryptionEnvelope env;
    env.Password = DefaultEnvelopePassword();
    ROWire::TROBinMessage msg;
    msg.AddEnvelope(&env);
    const auto unwrapped = msg.UnwrapIncoming(aReply);
    if (!unwrapped.Enveloped)
        throw EWireError(QStringLiteral("reply not enveloped"));
    return ROWire::ParseMessage(unwrapped.Message);
}

// Returns the text of the exception in a reply, or a marker if the reply is a normal one. The
// operation passed on is GetServerTime even for replies to other requests, as an exception is
// reported before any result is used.
QString exceptionText(const QByteArray &aReply)
{
    try {
        ReadResponse(open(aReply), TSyncOperation::GetServerTime);
    } catch (const ERORemoteException &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Packs a call to a named function. The name travels as data within the ProcessRequest operation,
// so an unknown function and an unknown operation are different errors.
QByteArray processRequest(const QString &aFunc, const QVariantList &aArgs = {})
{
    TSyncRequest req;
    req.Operation = TSyncOperation::ProcessRequest;
    req.Func = aFunc;
    req.Args = aArgs;
    return seal(WriteRequest(req, true));
}

} // namespace

class TestSyncServer : public QObject
{
    Q_OBJECT

private slots:
    void serverTimeFollowsClockAndOffset()
    {
        // The fixed clock holds while this object lives, here to the end of the test. The offset
        // of one day moves May 14 to May 15, and 18:00 is 18/24 = 0.75 of a day.
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2024, 5, 14), QTime(18, 0))));
        TSyncServerConfig config;
        config.ClockOffsetDays = 1;
        TKOBUSyncServerService service(config);
        TSyncRequest req;
        req.Operation = TSyncOperation::GetServerTime;
        const TSyncBinOutcome out = service.HandleBin(seal(WriteRequest(req, true)));
        QCOMPARE(out.Status, 200);
        QCOMPARE(out.Outcome, QStringLiteral("ok"));
        // 2024-05-15 18:00 as days since 1899-12-30.
        QCOMPARE(ReadResponse(open(out.Body), TSyncOperation::GetServerTime).ServerTime, 45427.75);
    }

    void badRequestsGetAnExceptionWithStatus500_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("text");
        TSyncRequest req;
        req.Operation = TSyncOperation::GetServerTime;
        const QByteArray plain = WriteRequest(req, true);
        QTest::newRow("not enveloped") << plain << "The request is not enveloped";
        // Sealed with a password the server doesn't use. The reply still comes under the default
        // password, or exceptionText() could not open it.
        QTest::newRow("wrong password")
            << seal(plain, QStringLiteral("x"))
            << "The request could not be decrypted (wrong envelope password?)";
        // 5 + 23 = 28 bytes fill the header exactly. The next read, the length of the first name,
        // wants 4 bytes and finds 0.
        QTest::newRow("header without body") << seal(QByteArray("RO107") + QByteArray(23, '\0'))
                                             << "Message too short: name needs 4 bytes, 0 left";
        QTest::newRow("unknown function")
            << processRequest(QStringLiteral("KOBUNOTHING")) << "Unknown function: KOBUNOTHING";
        QTest::newRow("echo is off by default")
            << processRequest(QStringLiteral("ECHO")) << "Unknown function: ECHO";
        // Written by hand, because TSyncRequest takes its operation from TSyncOperation and this
        // name is meant to be unknown.
        ROWire::TROBinWriter w;
        w.WriteName(QStringLiteral("SyncServerService"));
        w.WriteName(QStringLiteral("Shutdown"));
        QTest::newRow("unknown operation")
            << seal(ROWire::ComposeMessage(ROWire::TROMessageKind::Message, QUuid(), w.Data(),
                                           false))
            << "Unknown operation: Shutdown";
    }

    void badRequestsGetAnExceptionWithStatus500()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, text);
        TKOBUSyncServerService service;
        const TSyncBinOutcome out = service.HandleBin(request);
        QCOMPARE(out.Status, 500);
        QCOMPARE(exceptionText(out.Body), text);
    }

    void handlerErrorsAndResultsReachTheClient()
    {
        TKOBUSyncServerService service;
        // The text of a foreign exception must not reach the client, which gets a general message
        // instead.
        service.RegisterFunction(QStringLiteral("BAD"),
                                 [](const TSyncFunctionCall &) -> TSyncFunctionResult {
                                     throw std::runtime_error("internal detail");
                                 });
        // The handler itself succeeds; the error arises when its result is written into the reply,
        // and it must still arrive as an exception.
        service.RegisterFunction(QStringLiteral("DATE"), [](const TSyncFunctionCall &) {
            return TSyncFunctionResult{QVariant(QDate(2024, 1, 1)), {}}; // no wire encoding
        });
        service.RegisterFunction(QStringLiteral("SUM"), [](const TSyncFunctionCall &c) {
            return TSyncFunctionResult{c.Args.value(0).toInt() + c.Args.value(1).toInt(), {}};
        });
        QCOMPARE(exceptionText(service.HandleBin(processRequest(QStringLiteral("BAD"))).Body),
                 QStringLiteral("Internal server error"));
        QVERIFY(exceptionText(service.HandleBin(processRequest(QStringLiteral("DATE"))).Body)
                    .startsWith(QStringLiteral("Unsupported variant type")));
        // The arguments keep their order and type on the way: 2 and 3 arrive as Args 0 and 1 and
        // come back as the number 5.
        const TSyncBinOutcome out =
            service.HandleBin(processRequest(QStringLiteral("SUM"), {2, 3}));
        QCOMPARE(out.Func, QStringLiteral("SUM"));
        QCOMPARE(ReadResponse(open(out.Body), TSyncOperation::ProcessRequest).Result, QVariant(5));
    }

    void httpFrontEnforcesSizeAndAnswersBinary()
    {
        TSyncServerConfig config;
        config.MaxRequestBytes = 2000;
        TSyncServerRunner runner(config);
        QString error;
        // Port 0 lets the system pick a free port, so parallel runs don't collide; Port() tells
        // which one it was.
        QVERIFY2(runner.Start(0, &error), qPrintable(error));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/bin").arg(runner.Port()));

        TROHttpReply reply =
            HttpPost(url, processRequest(QStringLiteral("X")), QStringLiteral("t"), 5000, 1 << 20);
        QCOMPARE(reply.Status, 500);
        QCOMPARE(exceptionText(reply.Body), QStringLiteral("Unknown function: X"));

        // The argument alone has 1900 characters; with names, header and envelope the request
        // passes the limit of 2000 bytes. It is near enough to the limit to get a proper sealed
        // answer with status 413.
        reply =
            HttpPost(url, processRequest(QStringLiteral("X"), {QString(1900, QLatin1Char('a'))}),
                     QStringLiteral("t"), 5000, 1 << 20);
        QCOMPARE(reply.Status, 413);
        QCOMPARE(exceptionText(reply.Body), QStringLiteral("Request too large"));

        // Far beyond the limit the connection is dropped before the body is buffered.
        bool failed = false;
        try {
            // 4 MiB against a limit of 2000 bytes. No reply is expected here, so HttpPost() has to
            // throw; the content needs no envelope.
            HttpPost(url, QByteArray(4 << 20, 'a'), QStringLiteral("t"), 5000, 1 << 20);
        } catch (const EWireError &) {
            failed = true;
        }
        QVERIFY(failed);

        // The server is still serving.
        TSyncRequest req;
        req.Operation = TSyncOperation::GetServerTime;
        reply = HttpPost(url, seal(WriteRequest(req, true)), QStringLiteral("t"), 5000, 1 << 20);
        QCOMPARE(reply.Status, 200);
    }
};

// Runs without a graphical display. The moc file is included below because the test class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSyncServer)
#include "tst_sync_server.moc"
