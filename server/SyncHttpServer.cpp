/*
 * Runs the HTTP side of the service on several worker threads that share one listening port. Bind
 * opens the port and keeps a raw copy of its socket, OpenStore opens and seeds the database, and
 * Serve starts the workers, so the calls belong in that order. A request enters through a worker's
 * event loop, goes to the shared service and reaches the database through a thread-local pointer
 * to that worker's own store. Its log line goes to a queue that a separate writer thread empties.
 * Shutdown stops the workers before anything they use is closed or destroyed.
 */
#include "SyncHttpServer.h"

#include "ROEnvelope.h"
#include "SyncDownloads.h"
#include "SyncFunctions.h"
#include "SyncSeed.h"
#include "SyncServerLogging.h"
#include "SyncStore.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// Writes the request lines on a thread of its own: a request only formats its line
// and queues it. Lines keep their order. When the writer falls far behind, new lines
// are dropped and counted, and the count is written when it has caught up.
class TSyncRequestLog
{
public:
    // Counts waiting lines only. The batch the writer has already taken out comes on top, so up to
    // twice as many lines can be in memory.
    static constexpr size_t kMaxQueued = 10000;

    TSyncRequestLog()
        : fThread([this] { run(); })
    {}
    // Writes what is queued, then ends the writer.
    ~TSyncRequestLog()
    {
        {
            // Set under the mutex, so the writer cannot test its condition, miss the change and
            // then sleep through the notify.
            std::lock_guard lock(fMutex);
            fStop = true;
        }
        fWake.notify_one();
        fThread.join();
    }
    TSyncRequestLog(const TSyncRequestLog &) = delete;
    TSyncRequestLog &operator=(const TSyncRequestLog &) = delete;

    static bool Enabled() { return lcSyncServer().isInfoEnabled(); }

    void Add(QString aLine)
    {
        {
            std::lock_guard lock(fMutex);
            if (fQueue.size() >= kMaxQueued) {
                ++fDropped;
                return;
            }
            fQueue.push_back(std::move(aLine));
        }
        fWake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(fMutex);
        while (true) {
            // The condition is tested before sleeping too, so lines queued while the writer was
            // busy are picked up although their notify found nobody waiting.
            fWake.wait(lock, [this] { return fStop || !fQueue.empty(); });
            if (fQueue.empty())
                return; // stopping, and everything is written
            // The whole queue is taken in one swap and written with the mutex free, so a request
            // adding a line waits for the swap at most, not for the log output.
            std::deque<QString> lines;
            lines.swap(fQueue);
            const qint64 dropped = std::exchange(fDropped, 0);
            lock.unlock();
            for (const QString &line : lines)
                qCInfo(lcSyncServer).noquote() << line;
            if (dropped > 0)
                qCWarning(lcSyncServer).noquote()
                    << dropped << "log lines dropped: the log could not keep up";
            lock.lock();
        }
    }

    std::mutex fMutex;
    std::condition_variable fWake;
    std::deque<QString> fQueue;
    qint64 fDropped = 0;
    bool fStop = false;
    // Declared last, because members are initialised in this order and run() uses the mutex, the
    // queue and the flags as soon as the thread starts.
    std::thread fThread;
};

namespace {

// Room for the request line and headers beyond the body limit.
constexpr qsizetype kHeaderAllowance = 64 * 1024;

// The store of the worker this thread is.
thread_local TSyncStore *tWorkerStore = nullptr;

QHttpServerResponse binaryResponse(const QByteArray &aBody, int aStatus)
{
    return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), aBody,
                               QHttpServerResponder::StatusCode(aStatus));
}

// Keeps the columns of the log line in place when a part is empty: with no operation, function or
// user it begins "- - - 0.42 ms".
QString orDash(const QString &aText)
{
    return aText.isEmpty() ? QStringLiteral("-") : aText;
}

// Runs once per worker, on that worker's HTTP server. The handlers hold plain pointers to the
// service and the log, which all workers share, so both must outlive every worker.
void installRoutes(QHttpServer &aHttp, TKOBUSyncServerService *aService, TSyncRequestLog *aLog)
{
    aHttp.route(QStringLiteral("/bin"), QHttpServerRequest::Method::Post,
                [aService, aLog](const QHttpServerRequest &aRequest) {
                    // Measures the service's work on the request, not the sending of the answer.
                    QElapsedTimer timer;
                    timer.start();
                    const TSyncBinOutcome out =
                        aService->HandleBin(aRequest.body(), aRequest.remoteAddress());
                    if (TSyncRequestLog::Enabled()) {
                        aLog->Add(
                            QStringLiteral("%1 %2 %3 %4 ms %5")
                                .arg(orDash(out.Operation), orDash(out.Func), orDash(out.User))
                                .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 2)
                                .arg(out.Outcome));
                    }
                    return binaryResponse(out.Body, out.Status);
                });
    if (!aService->Config().DownloadFolder.isEmpty())
        SyncDownloads::InstallRoute(aHttp, aService->Config().DownloadFolder);
    if (aService->Config().TestFunctions) {
        // The benchmark's baseline: a bare POST answered with its own body.
        aHttp.route(QStringLiteral("/echo"), QHttpServerRequest::Method::Post,
                    [](const QHttpServerRequest &aRequest) {
                        return binaryResponse(aRequest.body(), 200);
                    });
    }
}

} // namespace

// Prepares each accepted socket before the HTTP server gets it. The counter of unanswered bytes is
// shared by three handlers and needs no lock, since they all run on the socket's own thread.
void TLowDelayTcpServer::incomingConnection(qintptr aHandle)
{
    auto *socket = new QTcpSocket(this);
    // A socket that did not take over the descriptor will not close it either, so that is done by
    // hand.
    if (!socket->setSocketDescriptor(aHandle)) {
        delete socket;
        ::close(int(aHandle));
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ++fCounts->Accepted;
    ++fCounts->Open;
    // The handler shares ownership of the counts, so they still exist for a socket that is
    // destroyed late.
    connect(socket, &QObject::destroyed, [counts = fCounts] { --counts->Open; });
    // Connected before QHttpServer's own handler, so it sees each arrival first.
    auto unanswered = std::make_shared<qsizetype>(0);
    // Body limit plus header allowance: a body limit of 1 MiB gives 1048576 + 65536 = 1114112
    // bytes.
    const qsizetype limit = fMaxUnansweredBytes;
    connect(socket, &QTcpSocket::readyRead, socket, [socket, unanswered, limit] {
        *unanswered += socket->bytesAvailable();
        if (*unanswered > limit) {
            qCInfo(lcSyncServer).noquote() << "connection dropped: request too large";
            socket->abort();
        }
    });
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(fIdleMs);
    connect(idle, &QTimer::timeout, socket, [socket, unanswered] {
        // Nothing pending: an idle connection ends politely; a request still coming
        // in too slowly is cut off.
        if (*unanswered == 0 && socket->bytesAvailable() == 0)
            socket->disconnectFromHost();
        else
            socket->abort();
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [unanswered, idle] {
        *unanswered = 0;
        // Only outgoing bytes restart the timer. Arriving bytes do not, so a client cannot stretch
        // its time by sending a little now and then.
        idle->start();
    });
    idle->start();
    addPendingConnection(socket);
}

// One thread that answers requests: its own HTTP server on a copy of the listening
// socket, and its own database connection.
class TKOBUSyncHttpServer::TWorker
{
public:
    // Must have ended before the worker is destroyed, as Qt aborts the program when a running
    // QThread is destroyed.
    QThread Thread;
    QObject *Context = nullptr; // lives in Thread; owns the HTTP server
    std::unique_ptr<TSyncStore> Store;
};

TKOBUSyncHttpServer::TKOBUSyncHttpServer(TSyncServerConfig aConfig, QObject *aParent)
    : QObject(aParent)
    , fService(std::make_unique<TKOBUSyncServerService>(std::move(aConfig)))
    , fLog(std::make_unique<TSyncRequestLog>())
    , fCounts(std::make_shared<TSyncConnectionCounts>())
{}

// The workers go first: their handlers point into the service, the log and this object, which are
// destroyed right after this body.
TKOBUSyncHttpServer::~TKOBUSyncHttpServer()
{
    stopWorkers();
    closeListener();
}

// Lets one set of sync functions serve every thread: a worker gets its own store, any other thread
// the one OpenStore filled. The functions are created only after fStore is set, so there is a
// store to fall back on.
TSyncStore &TKOBUSyncHttpServer::storeOfThisThread()
{
    return tWorkerStore ? *tWorkerStore : *fStore;
}

// Works on a local store and keeps it only when every seed folder went in, so after a failure a
// later call starts afresh. Each folder is imported separately: those finished before a failing
// one stay in the database.
bool TKOBUSyncHttpServer::OpenStore(QString *aError, QStringList *aLog)
{
    const TSyncServerConfig &config = fService->Config();
    if (fStore || config.DatabasePath.isEmpty())
        return true;
    auto store = std::make_unique<TSyncStore>();
    if (!store->Open(config.DatabasePath, aError, config.DatabasePassword))
        return false;
    // A SQLite file is served by this one server: its logins end with it, as they
    // did when they were kept in memory. A PostgreSQL database is shared by several
    // servers, whose clients stay logged in while one of them restarts.
    if (store->Dialect() == TSyncStore::TDialect::SQLite)
        store->DropAllSessions();
    for (const QString &folder : config.SeedFolders) {
        QString error;
        if (!SyncSeed::ImportFolder(*store, folder, &error, aLog)) {
            if (aError)
                *aError = QStringLiteral("seed %1: %2").arg(folder, error);
            return false;
        }
    }
    fStore = std::move(store);
    fFunctions = std::make_unique<TKOBUSyncFunctions>(
        [this]() -> TSyncStore & { return storeOfThisThread(); }, config.SessionIdleMinutes,
        config.ClockOffsetDays);
    // Registered on the shared service before Serve starts the workers that call it.
    fFunctions->Install(*fService);
    return true;
}

bool TKOBUSyncHttpServer::Listen(const QHostAddress &aAddress, quint16 aPort, QString *aError)
{
    // A failed Bind must not reach the clean-up below: it also fails when the server is bound
    // already, and the clean-up would then stop a running server.
    if (!Bind(aAddress, aPort, aError))
        return false;
    if (OpenStore(aError) && Serve(aError))
        return true;
    stopWorkers();
    closeListener();
    return false;
}

// Lets a temporary QTcpServer do the address handling and the listening, then keeps only a
// duplicate of its descriptor. Both descriptors mean the same socket, so it goes on listening
// after the temporary one is closed.
bool TKOBUSyncHttpServer::Bind(const QHostAddress &aAddress, quint16 aPort, QString *aError)
{
    if (fListener >= 0) {
        if (aError)
            *aError = QStringLiteral("the server is bound already");
        return false;
    }
    QTcpServer probe;
    if (!probe.listen(aAddress, aPort)) {
        if (aError)
            *aError = probe.errorString();
        return false;
    }
    // The listening socket lives on in the copy; the workers accept on copies of it.
    const int listener = ::fcntl(int(probe.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (listener < 0) {
        if (aError)
            *aError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Read before the close, since for port 0 only the open socket knows which port was picked.
    fPort = probe.serverPort();
    probe.close();
    fListener = listener;
    return true;
}

// On failure the workers already started are stopped, but the port stays bound, so Serve can be
// tried again.
bool TKOBUSyncHttpServer::Serve(QString *aError)
{
    if (fListener < 0 || !fWorkers.empty()) {
        if (aError)
            *aError = fListener < 0 ? QStringLiteral("the server is not bound")
                                    : QStringLiteral("the server is serving already");
        return false;
    }
    const TSyncServerConfig &config = fService->Config();
    const int count =
        config.WorkerThreads > 0 ? config.WorkerThreads : qMax(1, QThread::idealThreadCount());
    for (int i = 0; i < count; ++i) {
        fWorkers.push_back(std::make_unique<TWorker>());
        fWorkers.back()->Thread.setObjectName(QStringLiteral("kobu-sync-worker-%1").arg(i + 1));
        if (!startWorker(*fWorkers.back(), aError)) {
            stopWorkers();
            return false;
        }
    }
    return true;
}

// Creates the worker's store, sockets and HTTP server inside its own thread, because Qt objects
// belong to the thread that creates them. The call blocks until that is done, which is why the
// lambda may use this function's locals by reference.
bool TKOBUSyncHttpServer::startWorker(TWorker &aWorker, QString *aError)
{
    aWorker.Thread.start();
    aWorker.Context = new QObject;
    aWorker.Context->moveToThread(&aWorker.Thread);
    const TSyncServerConfig &config = fService->Config();
    bool ok = false;
    QString error;
    QMetaObject::invokeMethod(
        aWorker.Context,
        [&] {
            // Without the sync functions there is no database to open, and the worker runs with no
            // store.
            if (fFunctions) {
                auto store = std::make_unique<TSyncStore>();
                if (!store->Open(config.DatabasePath, &error, config.DatabasePassword))
                    return;
                aWorker.Store = std::move(store);
                tWorkerStore = aWorker.Store.get();
            }
            auto *tcp = new TLowDelayTcpServer(config.MaxRequestBytes + kHeaderAllowance,
                                               config.IdleConnectionMs, fCounts);
            // Every worker needs a descriptor of its own, as its TCP server closes the one it was
            // given. The copies name one socket, and each connection is accepted by just one
            // worker.
            const int socket = ::fcntl(fListener, F_DUPFD_CLOEXEC, 0);
            if (socket < 0 || !tcp->setSocketDescriptor(socket)) {
                error =
                    socket < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : tcp->errorString();
                if (socket >= 0)
                    ::close(socket);
                delete tcp;
                return;
            }
            auto *http = new QHttpServer(aWorker.Context);
            installRoutes(*http, fService.get(), fLog.get());
            http->bind(tcp);
            ok = true;
        },
        Qt::BlockingQueuedConnection);
    if (!ok && aError)
        *aError = error;
    return ok;
}

// Also cleans up after a failed start, when a worker may have a context but no store. It waits for
// each worker thread, so calling it from one of them would block forever.
void TKOBUSyncHttpServer::stopWorkers()
{
    for (const std::unique_ptr<TWorker> &worker : fWorkers) {
        if (worker->Context) {
            TWorker *w = worker.get();
            QMetaObject::invokeMethod(
                w->Context,
                [w] {
                    // The HTTP server goes before the store, so no handler is left that could use
                    // it. This runs in the worker's thread, where its sockets and timers have to
                    // be destroyed.
                    delete w->Context;
                    w->Context = nullptr;
                    tWorkerStore = nullptr;
                    w->Store.reset();
                    // The HTTP server's TLS set-up leaves OpenSSL state in this thread.
                    ROWire::ReleaseThreadCryptoState();
                },
                Qt::BlockingQueuedConnection);
        }
        worker->Thread.quit();
        worker->Thread.wait();
    }
    fWorkers.clear();
}

// The port becomes free only when the workers' copies are closed as well, so stopWorkers comes
// first.
void TKOBUSyncHttpServer::closeListener()
{
    if (fListener >= 0)
        ::close(fListener);
    fListener = -1;
    fPort = 0;
}
