/*
 * Runs a sync HTTP server on a thread of its own. Start and Stop hand their work to a context
 * object living in that thread and block until it is done, so the server is created and destroyed
 * where it lives, and the caller reads the results after they are written. The server is a child
 * of the context, so deleting the context ends both.
 */
#include "SyncServerRunner.h"

#include "ROEnvelope.h"
#include "SyncHttpServer.h"

TSyncServerRunner::TSyncServerRunner(TSyncServerConfig aConfig)
    : fConfig(std::move(aConfig))
{}

TSyncServerRunner::~TSyncServerRunner()
{
    Stop();
}

bool TSyncServerRunner::Start(quint16 aPort, QString *aError, const QHostAddress &aAddress)
{
    // A second Start replaces the server that is running.
    Stop();
    fThread.start();
    fContext = new QObject;
    fContext->moveToThread(&fThread);
    bool ok = false;
    QString error;
    QMetaObject::invokeMethod(
        fContext,
        [&] {
            fServer = new TKOBUSyncHttpServer(fConfig, fContext);
            ok = fServer->Listen(aAddress, aPort, &error);
            fPort = ok ? fServer->Port() : 0;
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        if (aError)
            *aError = error;
        Stop();
    }
    return ok;
}

void TSyncServerRunner::Stop()
{
    if (!fThread.isRunning())
        return;
    if (fContext) {
        QObject *context = fContext;
        QMetaObject::invokeMethod(
            context,
            [context] {
                delete context;
                // The HTTP server's TLS set-up leaves OpenSSL state in this thread.
                ROWire::ReleaseThreadCryptoState();
            },
            Qt::BlockingQueuedConnection);
    }
    fContext = nullptr;
    fServer = nullptr;
    fPort = 0;
    fThread.quit();
    fThread.wait();
}

TKOBUSyncServerService *TSyncServerRunner::Service() const
{
    return fServer ? fServer->Service() : nullptr;
}
