#include "ROHttpClientChannel.h"

#include "WireError.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// How the test server treats its connections.
enum class TMode {
    KeepAlive,   // answers and keeps the connection
    Close,       // answers with "Connection: close" and closes
    Http10,      // answers as HTTP/1.0 without keep-alive, and closes
    DropSecond,  // closes the connection of the second request without answering
    NeverAnswer, // closes every connection on its first request without answering
};

// A small HTTP server on the test's thread that answers a POST with its body.
class TTestHttpServer : public QTcpServer
{
public:
    explicit TTestHttpServer(TMode aMode)
        : fMode(aMode)
    {}

    int Accepted = 0;
    int Requests = 0;

protected:
    void incomingConnection(qintptr aHandle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(aHandle);
        ++Accepted;
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            while (true) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray header = buffer->left(end).toLower();
                const qsizetype at = header.indexOf("content-length:");
                const qsizetype length =
                    at < 0 ? 0 : header.mid(at + 15).split('\r').value(0).trimmed().toLongLong();
                if (buffer->size() < end + 4 + length)
                    return;
                const QByteArray body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                ++Requests;
                if (fMode == TMode::NeverAnswer || (fMode == TMode::DropSecond && Requests == 2)) {
                    socket->abort();
                    socket->deleteLater();
                    return;
                }
                QByteArray answer =
                    fMode == TMode::Http10 ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.1 200 OK\r\n";
                answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
                if (fMode == TMode::Close)
                    answer += "Connection: close\r\n";
                answer += "\r\n" + body;
                socket->write(answer);
                if (fMode == TMode::Close || fMode == TMode::Http10) {
                    socket->disconnectFromHost();
                    return;
                }
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    TMode fMode;
};

// A channel to aServer's /bin.
void aim(THvROHttpClientChannel &aChannel, const QTcpServer &aServer)
{
    aChannel.TargetUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/bin").arg(aServer.serverPort()));
    aChannel.TimeoutMs = 5000;
}

// Posts aBody from another thread while this one serves: the answer, or "<error> "
// and the error's text.
QString postBeside(THvROHttpClientChannel &aChannel, const QByteArray &aBody)
{
    QString out;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            out = QString::fromLatin1(aChannel.Post(aBody).Body);
        } catch (const EWireError &e) {
            out = QStringLiteral("<error> ") + e.Message();
        }
        done = true;
    });
    // The channel's own timeout ends the post in any case.
    [[maybe_unused]] const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10000);
    worker.join();
    return out;
}

} // namespace

class TestSyncChannel : public QObject
{
    Q_OBJECT

private slots:
    void connectionsAreKeptAsTheServerAllows_data()
    {
        QTest::addColumn<TMode>("mode");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("requests");
        QTest::addRow("kept alive") << TMode::KeepAlive << 1 << 3;
        QTest::addRow("Connection: close") << TMode::Close << 3 << 3;
        QTest::addRow("HTTP/1.0") << TMode::Http10 << 3 << 3;
        // The second post's kept connection is closed without an answer: the post is
        // sent once more on a new connection, which the third post uses as well.
        QTest::addRow("closed while a request was on its way") << TMode::DropSecond << 2 << 4;
    }

    void connectionsAreKeptAsTheServerAllows()
    {
        QFETCH(TMode, mode);
        QFETCH(int, accepted);
        QFETCH(int, requests);
        TTestHttpServer server(mode);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        THvROHttpClientChannel channel;
        aim(channel, server);
        // Three posts, each from a thread of its own: the connection does not belong to one.
        for (int i = 0; i < 3; ++i) {
            const QByteArray body = "post " + QByteArray::number(i);
            QCOMPARE(postBeside(channel, body), QString::fromLatin1(body));
        }
        QCOMPARE(server.Accepted, accepted);
        QCOMPARE(server.Requests, requests);
    }

    // A new connection closed before the answer fails at once: the request is not repeated.
    void aNewConnectionClosedBeforeTheAnswerFails()
    {
        TTestHttpServer server(TMode::NeverAnswer);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        THvROHttpClientChannel channel;
        aim(channel, server);
        const QString error = postBeside(channel, "once");
        QVERIFY2(error.startsWith(QStringLiteral("<error> ")), qPrintable(error));
        QCOMPARE(server.Requests, 1);
        QVERIFY(!channel.HasConnection());
    }

    // A server that closed an idle kept connection: the next post notices it before
    // sending and opens a new one.
    void anIdleConnectionTheServerClosedIsReplaced()
    {
        TTestHttpServer server(TMode::KeepAlive);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        THvROHttpClientChannel channel;
        aim(channel, server);
        QCOMPARE(postBeside(channel, "one"), QStringLiteral("one"));
        QVERIFY(channel.HasConnection());
        const QList<QTcpSocket *> open = server.findChildren<QTcpSocket *>();
        QCOMPARE(open.size(), 1);
        open.first()->disconnectFromHost();
        QTRY_VERIFY(server.findChildren<QTcpSocket *>().isEmpty());
        QCOMPARE(postBeside(channel, "two"), QStringLiteral("two"));
        QCOMPARE(server.Accepted, 2);
        QCOMPARE(server.Requests, 2);
    }
};

QTEST_GUILESS_MAIN(TestSyncChannel)
#include "tst_sync_channel.moc"
