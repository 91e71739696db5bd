#pragma once

#include "SyncServerService.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <atomic>
#include <memory>
#include <vector>

// Connections of one server, across its workers.
struct TSyncConnectionCounts
{
    std::atomic<qint64> Accepted{0};
    std::atomic<qint64> Open{0};
};

// Accepts connections with TCP_NODELAY set (QHttpServer does not set it, and
// without it every answer waits for the peer's delayed ACK) and drops a
// connection that sends far more than one request may hold before it was
// answered, so a huge body is not buffered whole. A connection must bring its
// next whole request within aIdleMs of its start or of its last answer, else it is
// closed: kept-alive connections that nobody uses and clients that send slowly do
// not stay open.
class TLowDelayTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    TLowDelayTcpServer(qsizetype aMaxUnansweredBytes, int aIdleMs,
                       std::shared_ptr<TSyncConnectionCounts> aCounts, QObject *aParent = nullptr)
        : QTcpServer(aParent)
        , fMaxUnansweredBytes(aMaxUnansweredBytes)
        , fIdleMs(aIdleMs)
        , fCounts(std::move(aCounts))
    {}

protected:
    void incomingConnection(qintptr aHandle) override;

private:
    qsizetype fMaxUnansweredBytes;
    int fIdleMs;
    std::shared_ptr<TSyncConnectionCounts> fCounts;
};

class TKOBUSyncFunctions;
class TSyncRequestLog;
class TSyncStore;

// The sync server on HTTP: POST /bin carries the service. Requests are answered by
// worker threads (one per core unless the configuration says otherwise), each with
// its own HTTP server, event loop and database connection, all accepting on the one
// listening socket; the sessions are shared. Logs one line per request (operation,
// function, user, duration, outcome), never arguments, written off the request path.
class TKOBUSyncHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit TKOBUSyncHttpServer(TSyncServerConfig aConfig, QObject *aParent = nullptr);
    // Stops the workers (each finishes the request it is answering).
    ~TKOBUSyncHttpServer() override;

    // Opens the database of the configuration (when it names one), imports its seed
    // folders and offers the sync functions. Listen does it when it was not done.
    bool OpenStore(QString *aError, QStringList *aLog = nullptr);

    // Binds the port (0 picks a free one). Connections wait until Serve. Returns
    // false with aError set on failure, touching no database.
    bool Bind(const QHostAddress &aAddress, quint16 aPort, QString *aError);
    // Starts the workers on the bound port (after OpenStore, when there is a database).
    bool Serve(QString *aError);
    // Bind, OpenStore and Serve; on failure the port is released again.
    bool Listen(const QHostAddress &aAddress, quint16 aPort, QString *aError);
    quint16 Port() const { return fPort; }
    int WorkerCount() const { return int(fWorkers.size()); }
    const TSyncConnectionCounts &Connections() const { return *fCounts; }

    TKOBUSyncServerService *Service() const { return fService.get(); }
    TSyncStore *Store() const { return fStore.get(); }
    TKOBUSyncFunctions *Functions() const { return fFunctions.get(); }

private:
    class TWorker;
    bool startWorker(TWorker &aWorker, QString *aError);
    void stopWorkers();
    void closeListener();
    TSyncStore &storeOfThisThread();

    std::unique_ptr<TKOBUSyncServerService> fService;
    std::unique_ptr<TSyncStore> fStore; // of this object's thread: opening, seeding
    std::unique_ptr<TKOBUSyncFunctions> fFunctions;
    std::unique_ptr<TSyncRequestLog> fLog;
    std::shared_ptr<TSyncConnectionCounts> fCounts;
    std::vector<std::unique_ptr<TWorker>> fWorkers;
    int fListener = -1; // the listening socket; each worker accepts on a copy
    quint16 fPort = 0;
};
