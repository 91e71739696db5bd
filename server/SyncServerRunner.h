#pragma once

#include "SyncServerService.h"

#include <QHostAddress>
#include <QThread>

class TKOBUSyncHttpServer;

// Runs a sync server on its own thread (for tests and benchmarks that call it
// with the blocking client from the current thread).
class TSyncServerRunner
{
public:
    explicit TSyncServerRunner(TSyncServerConfig aConfig = {});
    ~TSyncServerRunner();
    TSyncServerRunner(const TSyncServerRunner &) = delete;
    TSyncServerRunner &operator=(const TSyncServerRunner &) = delete;

    // Listens on loopback; port 0 picks a free one. Returns false with aError set.
    bool Start(quint16 aPort = 0, QString *aError = nullptr,
               const QHostAddress &aAddress = QHostAddress::LocalHost);
    void Stop();

    quint16 Port() const { return fPort; }
    // Its methods are thread-safe.
    TKOBUSyncServerService *Service() const;
    // For its counts of connections (thread-safe) only.
    const TKOBUSyncHttpServer *Server() const { return fServer; }

private:
    TSyncServerConfig fConfig;
    QThread fThread;
    QObject *fContext = nullptr;            // lives in fThread
    TKOBUSyncHttpServer *fServer = nullptr; // lives in fThread
    quint16 fPort = 0;
};
