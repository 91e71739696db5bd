#pragma once

#include "SyncServerLibrary_Intf.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

struct TROHttpReply
{
    int Status = 0;
    QByteArray Body;
};

// One blocking HTTP/1.1 POST over a fresh connection, closed afterwards (see
// THvROHttpClientChannel::Post for the rules of an exchange).
TROHttpReply HttpPost(const QUrl &aUrl, const QByteArray &aBody, const QString &aUserAgent,
                      int aTimeoutMs, qsizetype aMaxResponseBytes);

// The HTTP client channel: where and how messages are posted. It keeps its
// connection open between posts (HTTP/1.1 keep-alive) as long as the server does,
// and opens a new one when the target changed or the server closed the old one.
// A post on a kept connection that the server closed before answering is sent once
// more on a new connection; a post on a new connection is never repeated.
// One post at a time; the posts of a channel may come from different threads.
class THvROHttpClientChannel
{
public:
    static constexpr qsizetype kDefaultMaxResponseBytes = 256 * 1024 * 1024;

    THvROHttpClientChannel();
    ~THvROHttpClientChannel();
    THvROHttpClientChannel(const THvROHttpClientChannel &) = delete;
    THvROHttpClientChannel &operator=(const THvROHttpClientChannel &) = delete;

    QString Name;
    QUrl TargetUrl;
    QString UserAgent;
    int TimeoutMs = SyncServerLibrary::kDefaultSyncTimeoutMs;
    qsizetype MaxResponseBytes = kDefaultMaxResponseBytes;

    // Blocks in any thread, with or without an event loop. The whole exchange
    // (connect, send, receive) must finish within TimeoutMs. It waits in short slices
    // and gives up (EWireError) as soon as its thread is asked to stop
    // (QThread::requestInterruption), so a closing program never waits for a slow
    // server. Network errors, timeouts and malformed or oversized answers throw
    // EWireError and close the connection. Any status is returned with its body.
    TROHttpReply Post(const QByteArray &aBody);
    // Closes the kept connection, if there is one.
    void Disconnect();
    bool HasConnection() const;

private:
    TROHttpReply post(const QByteArray &aBody, bool aKeepAlive);
    friend TROHttpReply HttpPost(const QUrl &, const QByteArray &, const QString &, int, qsizetype);

    int fSocket = -1; // the kept connection's descriptor
    QString fHost;    // where it leads
    int fPort = 0;
};
