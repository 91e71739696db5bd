#include "ROHttpClientChannel.h"

#include "WireError.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    // HTTP/1.1 keeps the connection unless the server says "close"; 1.0 only on request.
    bool KeepAlive = true;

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
        KeepAlive = statusParts[0] != "HTTP/1.0";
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
            } else if (name == "connection") {
                const QByteArray token = value.toLower();
                if (token.contains("close"))
                    KeepAlive = false;
                else if (token.contains("keep-alive"))
                    KeepAlive = true;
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

// Throws when the thread was asked to stop.
void throwIfCancelled()
{
    if (QThread::currentThread()->isInterruptionRequested())
        throw EWireError(QStringLiteral("The exchange with the sync server was cancelled"));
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

// The connection was closed (or reset) before a byte of the answer arrived.
struct TClosedBeforeAnswer
{
    QString Text;
};

QString errnoText(int aErrno)
{
    return QString::fromLocal8Bit(std::strerror(aErrno));
}

// Waits until the socket is ready for aEvents (or failed: the next call on it says
// how), in slices; false when the deadline passed first.
bool pollSliced(int aSocket, short aEvents, const QDeadlineTimer &aDeadline)
{
    while (true) {
        throwIfCancelled();
        const int slice = int(qBound<qint64>(0, aDeadline.remainingTime(), qint64(kSliceMs)));
        pollfd p{aSocket, aEvents, 0};
        const int rc = ::poll(&p, 1, slice);
        if (rc > 0 || (rc < 0 && errno != EINTR))
            return true;
        if (aDeadline.hasExpired())
            return false;
    }
}

// An idle kept connection is usable while nothing can be read from it: a readable
// one was closed by the server (or holds bytes nobody asked for).
bool idleConnectionUsable(int aSocket)
{
    pollfd p{aSocket, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

// Connects like the sliced wait above and returns a descriptor of its own for the
// connection (the socket object is released; the connection lives on in the copy).
int openConnection(const QString &aHost, int aPort, const QString &aWhere,
                   const QDeadlineTimer &aDeadline, const std::function<EWireError()> &aTimeout)
{
    // Asked before the socket exists: its notifiers need the thread's event dispatcher.
    const bool eventLoop = QAbstractEventDispatcher::instance() != nullptr;
    QTcpSocket socket;
    if (!connectSliced(socket, aHost, aPort, aDeadline, eventLoop)) {
        if (aDeadline.hasExpired())
            throw aTimeout();
        throw EWireError(
            QStringLiteral("Connection to %1 failed: %2").arg(aWhere, socket.errorString()));
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const int own = ::fcntl(int(socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        throw EWireError(
            QStringLiteral("Connection to %1 failed: %2").arg(aWhere, errnoText(errno)));
    socket.abort();
    return own;
}

struct TExchange
{
    TROHttpReply Reply;
    bool KeepAlive = false;
};

// Sends one request and reads its answer on an open connection.
TExchange exchange(int aSocket, const QByteArray &aRequest, const QString &aWhere,
                   const QDeadlineTimer &aDeadline, qsizetype aMaxResponseBytes,
                   const std::function<EWireError()> &aTimeout)
{
    qsizetype sent = 0;
    while (sent < aRequest.size()) {
        if (!pollSliced(aSocket, POLLOUT, aDeadline))
            throw aTimeout();
        const ssize_t n = ::send(aSocket, aRequest.constData() + sent,
                                 size_t(aRequest.size() - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            throw TClosedBeforeAnswer{
                QStringLiteral("Sending to %1 failed: %2").arg(aWhere, errnoText(errno))};
        }
        sent += qsizetype(n);
    }

    constexpr qsizetype kReadChunk = 64 * 1024;
    THttpResponseParser parser;
    parser.MaxBody = aMaxResponseBytes;
    QByteArray buffer;
    bool closed = false;
    while (true) {
        if (!pollSliced(aSocket, POLLIN, aDeadline))
            throw aTimeout();
        const qsizetype had = buffer.size();
        buffer.resize(had + kReadChunk);
        const ssize_t n = ::recv(aSocket, buffer.data() + had, size_t(kReadChunk), 0);
        buffer.resize(had + qMax<qsizetype>(0, qsizetype(n)));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            const QString text =
                QStringLiteral("Receiving from %1 failed: %2").arg(aWhere, errnoText(errno));
            if (buffer.isEmpty())
                throw TClosedBeforeAnswer{text};
            throw EWireError(text);
        }
        closed = n == 0;
        if (closed && buffer.isEmpty())
            throw TClosedBeforeAnswer{
                QStringLiteral("Connection to %1 closed before the answer").arg(aWhere)};
        if (parser.feed(buffer, closed) == TParse::Done)
            break;
        if (buffer.size() - parser.BodyStart > aMaxResponseBytes + kMaxHeaderBytes)
            throw EWireError(QStringLiteral("HTTP response too large"));
    }
    // Only an answer whose length was announced, with nothing after it, leaves the
    // connection in a known state.
    const bool keepAlive = !closed && parser.KeepAlive && !parser.Chunked &&
                           parser.ContentLength >= 0 &&
                           buffer.size() == parser.BodyStart + parser.ContentLength;
    return TExchange{TROHttpReply{parser.Status, parser.Body}, keepAlive};
}

} // namespace

THvROHttpClientChannel::THvROHttpClientChannel() = default;

THvROHttpClientChannel::~THvROHttpClientChannel()
{
    Disconnect();
}

void THvROHttpClientChannel::Disconnect()
{
    if (fSocket >= 0)
        ::close(fSocket);
    fSocket = -1;
}

bool THvROHttpClientChannel::HasConnection() const
{
    return fSocket >= 0;
}

TROHttpReply THvROHttpClientChannel::Post(const QByteArray &aBody)
{
    return post(aBody, true);
}

TROHttpReply THvROHttpClientChannel::post(const QByteArray &aBody, bool aKeepAlive)
{
    if (!TargetUrl.isValid() || TargetUrl.scheme() != QLatin1String("http") ||
        TargetUrl.host().isEmpty())
        throw EWireError(QStringLiteral("Invalid server address: %1").arg(TargetUrl.toString()));
    const QString host = TargetUrl.host();
    const int port = TargetUrl.port(80);
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    const QDeadlineTimer deadline(TimeoutMs);
    const int timeoutMs = TimeoutMs;
    const std::function<EWireError()> timeout = [timeoutMs, where] {
        return EWireError(
            QStringLiteral("Timeout after %1 ms talking to %2").arg(timeoutMs).arg(where));
    };

    QByteArray request;
    request.reserve(aBody.size() + 256);
    const QByteArray path = TargetUrl.path(QUrl::FullyEncoded).toLatin1();
    request += "POST " + (path.isEmpty() ? QByteArray("/") : path) + " HTTP/1.1\r\n";
    request += "Host: " + where.toLatin1() + "\r\n";
    request += "User-Agent: " + UserAgent.toLatin1() + "\r\n";
    request += "Content-Type: application/octet-stream\r\n";
    request += "Content-Length: " + QByteArray::number(aBody.size()) + "\r\n";
    if (!aKeepAlive)
        request += "Connection: close\r\n";
    request += "\r\n";
    request += aBody;

    if (fSocket >= 0 && (host != fHost || port != fPort || !idleConnectionUsable(fSocket)))
        Disconnect();
    while (true) {
        const bool reused = fSocket >= 0;
        if (!reused) {
            fSocket = openConnection(host, port, where, deadline, timeout);
            fHost = host;
            fPort = port;
        }
        try {
            const TExchange done =
                exchange(fSocket, request, where, deadline, MaxResponseBytes, timeout);
            if (!aKeepAlive || !done.KeepAlive)
                Disconnect();
            return done.Reply;
        } catch (const TClosedBeforeAnswer &e) {
            Disconnect();
            // A kept connection may have been closed by the server just before it was
            // used; a new one gets the request once more.
            if (!reused)
                throw EWireError(e.Text);
        } catch (...) {
            Disconnect();
            throw;
        }
    }
}

TROHttpReply HttpPost(const QUrl &aUrl, const QByteArray &aBody, const QString &aUserAgent,
                      int aTimeoutMs, qsizetype aMaxResponseBytes)
{
    THvROHttpClientChannel channel;
    channel.TargetUrl = aUrl;
    channel.UserAgent = aUserAgent;
    channel.TimeoutMs = aTimeoutMs;
    channel.MaxResponseBytes = aMaxResponseBytes;
    return channel.post(aBody, false);
}
