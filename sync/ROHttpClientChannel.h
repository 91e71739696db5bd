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

// One blocking HTTP/1.1 POST over a fresh connection, closed afterwards. Works in
// any thread without an event loop. The whole exchange (connect, send, receive)
// must finish within aTimeoutMs. It waits in short slices and gives up (EWireError)
// as soon as its thread is asked to stop (QThread::requestInterruption), so a closing
// program never waits for a slow server. Network errors, timeouts and malformed or
// oversized answers throw EWireError. Any status is returned with its body.
TROHttpReply HttpPost(const QUrl &aUrl, const QByteArray &aBody, const QString &aUserAgent,
                      int aTimeoutMs, qsizetype aMaxResponseBytes);

// The HTTP client channel: where and how messages are posted.
class THvROHttpClientChannel
{
public:
    static constexpr qsizetype kDefaultMaxResponseBytes = 256 * 1024 * 1024;

    QString Name;
    QUrl TargetUrl;
    QString UserAgent;
    int TimeoutMs = SyncServerLibrary::kDefaultSyncTimeoutMs;
    qsizetype MaxResponseBytes = kDefaultMaxResponseBytes;

    TROHttpReply Post(const QByteArray &aBody) const;
};
