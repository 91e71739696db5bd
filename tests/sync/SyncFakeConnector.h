#pragma once

#include "HvSyncClientConnectorAbstract.h"
#include "KOBUError.h"
#include "KOBUSyncClientController.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <mutex>

// A connector that records what it is asked and answers as told. Shared state lives
// in a separate object, so a test keeps it after the controller took the connector.
struct TFakeSyncServer
{
    struct Call
    {
        QString Func;
        QVariantList Args;
        QByteArray Stream; // the transport stream as it was sent
    };

    QStringList Connects;  // "host:port" per Connect
    int DayDifference = 0; // what Connect returns
    QString ConnectError;  // Connect throws this when set
    QList<Call> Calls;
    QHash<QString, QVariant> Answers; // by function; a missing one answers ""
    QHash<QString, QString> Errors;   // Request throws this for the function
    // How many more times the function answers "not logged in" (the session is gone).
    QHash<QString, int> Gone;
    // Answers taken before Answers, one per call, by function.
    QHash<QString, QStringList> Queued;
    QByteArray ResultStream; // what the "server" writes back into the stream
};

class TFakeConnector : public THvSyncClientConnectorBase
{
public:
    explicit TFakeConnector(std::shared_ptr<TFakeSyncServer> aServer)
        : fServer(std::move(aServer))
    {}

    QByteArray &GetRequestStream() override { return fStream; }
    QByteArray &GetResultStream() override { return fStream; }
    QString GetStdAddr() override { return QStringLiteral("sync.default"); }
    int GetStdPort() override { return SyncServerLibrary::kDefaultSyncPort; }
    int Connect(const QString &aHost, int aPort) override
    {
        fServer->Connects << QStringLiteral("%1:%2").arg(aHost).arg(aPort);
        if (!fServer->ConnectError.isEmpty())
            throw EKOBUError(fServer->ConnectError);
        return fServer->DayDifference;
    }
    bool AssureConnection() override { return true; }
    int DisConnect() override { return 0; }
    bool IsConnected() override { return true; }
    QVariant Request(const QString &aFunc, const QVariantList &Args) override
    {
        fServer->Calls.append({aFunc, Args, fStream});
        if (fServer->Gone.value(aFunc) > 0) {
            --fServer->Gone[aFunc];
            throw EKOBUNotLoggedIn(QStringLiteral("Nicht angemeldet: bitte melden Sie sich an."));
        }
        if (fServer->Errors.contains(aFunc))
            throw EKOBUError(fServer->Errors.value(aFunc));
        if (!fServer->Queued.value(aFunc).isEmpty())
            return fServer->Queued[aFunc].takeFirst();
        fStream = fServer->ResultStream;
        return fServer->Answers.value(aFunc, QString());
    }

private:
    std::shared_ptr<TFakeSyncServer> fServer;
    QByteArray fStream;
};

// Records the sync client's messages while it lives.
class TSyncMessageRecorder
{
public:
    TSyncMessageRecorder()
        : fSink(KOBUSyncMessages::Sink([this](const QString &aText) {
            std::lock_guard lock(fMutex);
            fTexts << aText;
        }))
    {}
    TSyncMessageRecorder(const TSyncMessageRecorder &) = delete;
    TSyncMessageRecorder &operator=(const TSyncMessageRecorder &) = delete;

    QStringList Texts() const
    {
        std::lock_guard lock(fMutex);
        return fTexts;
    }

private:
    mutable std::mutex fMutex;
    QStringList fTexts;
    // Last, so the sink is taken out before the texts go.
    KOBUSyncMessages::Service::TScoped fSink;
};
