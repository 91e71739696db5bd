#include "SyncHttpServer.h"

#include "SyncFunctions.h"
#include "SyncSeed.h"
#include "SyncServerLogging.h"
#include "SyncStore.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpSocket>

namespace {

// Room for the request line and headers beyond the body limit.
constexpr qsizetype kHeaderAllowance = 64 * 1024;

QHttpServerResponse binaryResponse(const QByteArray &aBody, int aStatus)
{
    return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), aBody,
                               QHttpServerResponder::StatusCode(aStatus));
}

} // namespace

void TLowDelayTcpServer::incomingConnection(qintptr aHandle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(aHandle)) {
        delete socket;
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Connected before QHttpServer's own handler, so it sees each arrival first.
    auto unanswered = std::make_shared<qsizetype>(0);
    const qsizetype limit = fMaxUnansweredBytes;
    connect(socket, &QTcpSocket::readyRead, socket, [socket, unanswered, limit] {
        *unanswered += socket->bytesAvailable();
        if (*unanswered > limit) {
            qCInfo(lcSyncServer).noquote() << "connection dropped: request too large";
            socket->abort();
        }
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [unanswered] { *unanswered = 0; });
    addPendingConnection(socket);
}

TKOBUSyncHttpServer::TKOBUSyncHttpServer(TSyncServerConfig aConfig, QObject *aParent)
    : QObject(aParent)
    , fService(std::make_unique<TKOBUSyncServerService>(std::move(aConfig)))
{
    TKOBUSyncServerService *service = fService.get();
    fHttp.route(QStringLiteral("/bin"), QHttpServerRequest::Method::Post,
                [service](const QHttpServerRequest &aRequest) {
                    QElapsedTimer timer;
                    timer.start();
                    const TSyncBinOutcome out = service->HandleBin(aRequest.body());
                    qCInfo(lcSyncServer).noquote()
                        << QStringLiteral("%1 %2 %3 %4 ms %5")
                               .arg(out.Operation.isEmpty() ? QStringLiteral("-") : out.Operation,
                                    out.Func.isEmpty() ? QStringLiteral("-") : out.Func,
                                    out.User.isEmpty() ? QStringLiteral("-") : out.User)
                               .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 2)
                               .arg(out.Outcome);
                    return binaryResponse(out.Body, out.Status);
                });
    if (service->Config().TestFunctions) {
        // The benchmark's baseline: a bare POST answered with its own body.
        fHttp.route(QStringLiteral("/echo"), QHttpServerRequest::Method::Post,
                    [](const QHttpServerRequest &aRequest) {
                        return binaryResponse(aRequest.body(), 200);
                    });
    }
}

TKOBUSyncHttpServer::~TKOBUSyncHttpServer() = default;

bool TKOBUSyncHttpServer::OpenStore(QString *aError, QStringList *aLog)
{
    const TSyncServerConfig &config = fService->Config();
    if (fStore || config.DatabasePath.isEmpty())
        return true;
    auto store = std::make_unique<TSyncStore>();
    if (!store->Open(config.DatabasePath, aError))
        return false;
    for (const QString &folder : config.SeedFolders) {
        QString error;
        if (!SyncSeed::ImportFolder(*store, folder, &error, aLog)) {
            if (aError)
                *aError = QStringLiteral("seed %1: %2").arg(folder, error);
            return false;
        }
    }
    fStore = std::move(store);
    fFunctions = std::make_unique<TKOBUSyncFunctions>(*fStore, config.SessionIdleMinutes,
                                                      config.ClockOffsetDays);
    fFunctions->Install(*fService);
    return true;
}

bool TKOBUSyncHttpServer::Listen(const QHostAddress &aAddress, quint16 aPort, QString *aError)
{
    if (!Bind(aAddress, aPort, aError))
        return false;
    if (OpenStore(aError))
        return true;
    delete fTcp.data();
    return false;
}

bool TKOBUSyncHttpServer::Bind(const QHostAddress &aAddress, quint16 aPort, QString *aError)
{
    auto *tcp = new TLowDelayTcpServer(fService->Config().MaxRequestBytes + kHeaderAllowance, this);
    if (!tcp->listen(aAddress, aPort)) {
        if (aError)
            *aError = tcp->errorString();
        delete tcp;
        return false;
    }
    fHttp.bind(tcp);
    fTcp = tcp;
    return true;
}

quint16 TKOBUSyncHttpServer::Port() const
{
    return fTcp ? fTcp->serverPort() : 0;
}
