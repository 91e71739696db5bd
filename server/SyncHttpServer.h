#pragma once

#include "SyncServerService.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <memory>

// Accepts connections with TCP_NODELAY set (QHttpServer does not set it, and
// without it every answer waits for the peer's delayed ACK) and drops a
// connection that sends far more than one request may hold before it was
// answered, so a huge body is not buffered whole.
class TLowDelayTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    TLowDelayTcpServer(qsizetype aMaxUnansweredBytes, QObject *aParent = nullptr)
        : QTcpServer(aParent)
        , fMaxUnansweredBytes(aMaxUnansweredBytes)
    {}

protected:
    void incomingConnection(qintptr aHandle) override;

private:
    qsizetype fMaxUnansweredBytes;
};

// The sync server on HTTP: POST /bin carries the service. Logs one line per
// request (operation, function, user, duration, outcome), never arguments.
class TKOBUSyncFunctions;
class TSyncStore;

class TKOBUSyncHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit TKOBUSyncHttpServer(TSyncServerConfig aConfig, QObject *aParent = nullptr);
    ~TKOBUSyncHttpServer() override;

    // Opens the database of the configuration (when it names one), imports its seed
    // folders and offers the sync functions. Listen does it when it was not done.
    bool OpenStore(QString *aError, QStringList *aLog = nullptr);

    // Binds the port (0 picks a free one); requests are served once the event loop
    // runs. Returns false with aError set on failure, touching no database.
    bool Bind(const QHostAddress &aAddress, quint16 aPort, QString *aError);
    // Bind, then OpenStore; a store that does not open releases the port again.
    bool Listen(const QHostAddress &aAddress, quint16 aPort, QString *aError);
    quint16 Port() const;

    TKOBUSyncServerService *Service() const { return fService.get(); }
    TSyncStore *Store() const { return fStore.get(); }
    TKOBUSyncFunctions *Functions() const { return fFunctions.get(); }

private:
    std::unique_ptr<TKOBUSyncServerService> fService;
    std::unique_ptr<TSyncStore> fStore;
    std::unique_ptr<TKOBUSyncFunctions> fFunctions;
    QHttpServer fHttp;
    QPointer<TLowDelayTcpServer> fTcp;
};
