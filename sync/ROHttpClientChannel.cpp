#include "ROHttpClientChannel.h"

#include "WireError.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

enum class TParse { Incomplete, Done };

struct THttpResponseParser
{
    qsizetype MaxBody = 0;
    bool HeaderDone = false;
    int Status = 0;
    qsizetype ContentLength = -1;
    bool Chunked = false;
    qsizetype BodyStart = 0;
    QByteArray Body;

    [[noreturn]] static void fail(const QString &aWhat)
    {
        throw EWireError(QStringLiteral("Invalid HTTP response: %1").arg(aWhat));
    }

    void parseHeader(const QByteArray &aBuf, qsizetype aEnd)
    {
        const QList<QByteArray> lines = aBuf.left(aEnd).split('\n');
        const QList<QByteArray> statusParts = lines.value(0).trimmed().split(' ');
        if (statusParts.size() < 2 || !statusParts[0].startsWith("HTTP/1."))
            fail(QStringLiteral("status line"));
        bool ok = false;
        Status = statusParts[1].toInt(&ok);
        if (!ok || Status < 100 || Status > 999)
            fail(QStringLiteral("status code"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                const qlonglong n = value.toLongLong(&ok);
                if (!ok || n < 0)
                    fail(QStringLiteral("Content-Length"));
                if (n > MaxBody)
                    throw EWireError(QStringLiteral("HTTP response too large (%1 bytes)").arg(n));
                ContentLength = qsizetype(n);
            } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                Chunked = true;
            }
        }
        HeaderDone = true;
        BodyStart = aEnd + 4;
    }

    // Decodes the chunked body from the start each time; answers are small and
    // this runs once per arrival of data.
    TParse parseChunked(const QByteArray &aBuf)
    {
        QByteArray out;
        qsizetype pos = BodyStart;
        while (true) {
            const qsizetype eol = aBuf.indexOf("\r\n", pos);
            if (eol < 0)
                return TParse::Incomplete;
            QByteArray sizeText = aBuf.mid(pos, eol - pos);
            const qsizetype semi = sizeText.indexOf(';');
            if (semi >= 0)
                sizeText.truncate(semi);
            bool ok = false;
            const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                fail(QStringLiteral("chunk size"));
            if (size > MaxBody - out.size())
                throw EWireError(QStringLiteral("HTTP response too large"));
            if (size == 0) {
                Body = out;
                return TParse::Done;
            }
            if (aBuf.size() < eol + 2 + size + 2)
                return TParse::Incomplete;
            out.append(aBuf.constData() + eol + 2, qsizetype(size));
            pos = eol + 2 + qsizetype(size) + 2;
        }
    }

    TParse feed(const QByteArray &aBuf, bool aClosed)
    {
        if (!HeaderDone) {
            const qsizetype end = aBuf.indexOf("\r\n\r\n");
            if (end < 0) {
                if (aBuf.size() > kMaxHeaderBytes)
                    fail(QStringLiteral("header too large"));
                if (aClosed)
                    fail(QStringLiteral("connection closed before the header was complete"));
                return TParse::Incomplete;
            }
            parseHeader(aBuf, end);
        }
        const qsizetype have = aBuf.size() - BodyStart;
        if (Chunked) {
            if (parseChunked(aBuf) == TParse::Done)
                return TParse::Done;
            if (aClosed)
                fail(QStringLiteral("connection closed inside the body"));
            return TParse::Incomplete;
        }
        if (ContentLength >= 0) {
            if (have >= ContentLength) {
                Body = aBuf.mid(BodyStart, ContentLength);
                return TParse::Done;
            }
            if (aClosed)
                fail(QStringLiteral("connection closed inside the body"));
            return TParse::Incomplete;
        }
        if (have > MaxBody)
            throw EWireError(QStringLiteral("HTTP response too large"));
        if (aClosed) {
            Body = aBuf.mid(BodyStart);
            return TParse::Done;
        }
        return TParse::Incomplete;
    }
};

// How long one wait on the socket lasts before the thread's stop request is looked at.
constexpr int kSliceMs = 50;

// Waits for aWait(ms) in short slices until it succeeds, the deadline passes, or the
// thread is asked to stop (which throws). A slice that ends without success while the
// socket is no longer usable ends the wait as well.
void throwIfCancelled()
{
    if (QThread::currentThread()->isInterruptionRequested())
        throw EWireError(QStringLiteral("The exchange with the sync server was cancelled"));
}

template<class TWait>
bool waitSliced(QTcpSocket &aSocket, const QDeadlineTimer &aDeadline, TWait aWait)
{
    while (true) {
        throwIfCancelled();
        const int slice = int(qBound<qint64>(0, aDeadline.remainingTime(), qint64(kSliceMs)));
        if (aWait(slice))
            return true;
        if (aDeadline.hasExpired() || aSocket.error() != QAbstractSocket::SocketTimeoutError)
            return false;
    }
}

// Connects within the deadline. A wait for the connection that times out abandons the
// attempt, so on a worker thread it cannot be cut into slices: a local event loop
// waits there instead, looking at the stop request every slice. The GUI thread (which
// is never asked to stop) simply waits.
bool connectSliced(QTcpSocket &aSocket, const QString &aHost, int aPort,
                   const QDeadlineTimer &aDeadline, bool aUsesEventLoop)
{
    throwIfCancelled();
    aSocket.connectToHost(aHost, quint16(aPort));
    // A thread without an event dispatcher (not started as a QThread) cannot be asked to
    // stop either; it waits like the GUI thread.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread() || !aUsesEventLoop)
        return aSocket.waitForConnected(int(qMax<qint64>(0, aDeadline.remainingTime())));
    QEventLoop loop;
    QObject::connect(&aSocket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&aSocket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (aDeadline.hasExpired() || QThread::currentThread()->isInterruptionRequested())
            loop.quit();
    });
    tick.start(kSliceMs);
    if (aSocket.state() != QAbstractSocket::ConnectedState &&
        aSocket.state() != QAbstractSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    throwIfCancelled();
    return aSocket.state() == QAbstractSocket::ConnectedState;
}

} // namespace

TROHttpReply HttpPost(const QUrl &aUrl, const QByteArray &aBody, const QString &aUserAgent,
                      int aTimeoutMs, qsizetype aMaxResponseBytes)
{
    if (!aUrl.isValid() || aUrl.scheme() != QLatin1String("http") || aUrl.host().isEmpty())
        throw EWireError(QStringLiteral("Invalid server address: %1").arg(aUrl.toString()));
    const QString host = aUrl.host();
    const int port = aUrl.port(80);
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    const QDeadlineTimer deadline(aTimeoutMs);
    const auto timeout = [&] {
        return EWireError(
            QStringLiteral("Timeout after %1 ms talking to %2").arg(aTimeoutMs).arg(where));
    };

    // Asked before the socket exists: its notifiers need the thread's event dispatcher.
    const bool eventLoop = QAbstractEventDispatcher::instance() != nullptr;
    QTcpSocket socket;
    if (!connectSliced(socket, host, port, deadline, eventLoop)) {
        if (deadline.hasExpired())
            throw timeout();
        throw EWireError(
            QStringLiteral("Connection to %1 failed: %2").arg(where, socket.errorString()));
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    QByteArray request;
    request.reserve(aBody.size() + 256);
    const QByteArray path = aUrl.path(QUrl::FullyEncoded).toLatin1();
    request += "POST " + (path.isEmpty() ? QByteArray("/") : path) + " HTTP/1.1\r\n";
    request += "Host: " + where.toLatin1() + "\r\n";
    request += "User-Agent: " + aUserAgent.toLatin1() + "\r\n";
    request += "Content-Type: application/octet-stream\r\n";
    request += "Content-Length: " + QByteArray::number(aBody.size()) + "\r\n";
    request += "Connection: close\r\n\r\n";
    request += aBody;
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!waitSliced(socket, deadline, [&](int ms) { return socket.waitForBytesWritten(ms); })) {
            if (deadline.hasExpired())
                throw timeout();
            throw EWireError(
                QStringLiteral("Sending to %1 failed: %2").arg(where, socket.errorString()));
        }
    }

    THttpResponseParser parser;
    parser.MaxBody = aMaxResponseBytes;
    QByteArray buffer;
    while (true) {
        buffer += socket.readAll();
        const bool closed = socket.state() != QAbstractSocket::ConnectedState;
        if (parser.feed(buffer, closed && socket.bytesAvailable() == 0) == TParse::Done)
            break;
        if (buffer.size() - parser.BodyStart > aMaxResponseBytes + kMaxHeaderBytes)
            throw EWireError(QStringLiteral("HTTP response too large"));
        if (closed)
            continue; // the parser saw the close on this round and decided
        if (!waitSliced(socket, deadline, [&](int ms) { return socket.waitForReadyRead(ms); })) {
            if (deadline.hasExpired())
                throw timeout();
            if (socket.state() == QAbstractSocket::ConnectedState)
                throw EWireError(QStringLiteral("Receiving from %1 failed: %2")
                                     .arg(where, socket.errorString()));
        }
    }
    socket.abort();
    return TROHttpReply{parser.Status, parser.Body};
}

TROHttpReply THvROHttpClientChannel::Post(const QByteArray &aBody) const
{
    return HttpPost(TargetUrl, aBody, UserAgent, TimeoutMs, MaxResponseBytes);
}
