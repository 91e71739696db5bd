#pragma once

#include "ROBinMessage.h"
#include "ROEnvelope.h"
#include "ROHttpClientChannel.h"
#include "SyncServerLibrary_Intf.h"
#include "SyncTransportSettings.h"

#include <memory>

// Binds a channel and a message to the service: one call is one HTTP exchange.
class TRORemoteService
{
public:
    QString Name;
    QString ServiceName;
    THvROHttpClientChannel *Channel = nullptr; // not owned
    ROWire::TROBinMessage *Message = nullptr;  // not owned

    // Sends the request and reads the response. Throws EWireError (transport,
    // envelope, decoding) or ERORemoteException (the server's exception message).
    SyncServerLibrary::TSyncResponse Call(SyncServerLibrary::TSyncRequest aRequest) const;
};

// The service proxy: every error of a call leaves it as EKOBUError carrying the
// transport's, the decoder's or the server's text; the server's "not logged in" as
// EKOBUNotLoggedIn.
class TSyncServerService_Proxy : public ISyncServerService
{
public:
    explicit TSyncServerService_Proxy(const TRORemoteService *aService)
        : fService(aService)
    {}

    TROSyncDateTime GetServerTime() override;
    QVariant ProcessRequest(const QString &Func, const QString &ClientIdent,
                            const ArrayOfVariant &Args, QByteArray &TransportStream) override;
    ArrayOfException GetExceptions(qint32 StartFrom, TROSyncDateTime Date) override;

private:
    SyncServerLibrary::TSyncResponse call(const SyncServerLibrary::TSyncRequest &aRequest);

    const TRORemoteService *fService;
};

// Wires message, channel, envelope and remote service together for one server.
// The message's client id is made once per connection and kept.
class THvROSyncServerConnection
{
public:
    explicit THvROSyncServerConnection(
        TSyncTransportSettings aSettings = TSyncTransportSettings::FromProcess());
    ~THvROSyncServerConnection();
    THvROSyncServerConnection(const THvROSyncServerConnection &) = delete;
    THvROSyncServerConnection &operator=(const THvROSyncServerConnection &) = delete;

    // Configures every part for aHost:aPort. Running it again reconfigures the same
    // objects; the message keeps exactly one envelope. A host that is not a plain host
    // name or address, or a port outside 1..65535, raises EKOBUError and leaves the
    // channel without a target.
    void Init(const QString &aHost, int aPort);

    ISyncServerService *GetService() { return fService.get(); }
    ISyncServerService *Service() { return GetService(); }

    ROWire::TROBinMessage *ROMessage() const { return fROMessage.get(); }
    THvROHttpClientChannel *ROChannel() const { return fROChannel.get(); }
    // Never created.
    THvROHttpClientChannel *ROPostChannel() const { return nullptr; }
    TRORemoteService *RORemoteService() const { return fRORemoteService.get(); }
    ROWire::TROAESEncryptionEnvelope *ROAESEncryptionEnvelope1() const
    {
        return fROAESEncryptionEnvelope1.get();
    }
    // Configured with the same envelope; it carries no calls.
    ROWire::TROBinMessage *ROPostMessage() const { return fROPostMessage.get(); }
    const QString &MessageType() const { return FMessageType; }

    const TSyncTransportSettings &Settings() const { return fSettings; }
    void SetSettings(const TSyncTransportSettings &aSettings) { fSettings = aSettings; }

private:
    // The channel's address for aHost:aPort, checked; the last one is kept.
    QUrl targetUrl(const QString &aHost, int aPort);

    TSyncTransportSettings fSettings;
    std::unique_ptr<ROWire::TROBinMessage> fROMessage;
    std::unique_ptr<THvROHttpClientChannel> fROChannel;
    std::unique_ptr<TRORemoteService> fRORemoteService;
    std::unique_ptr<ROWire::TROAESEncryptionEnvelope> fROAESEncryptionEnvelope1;
    std::unique_ptr<ROWire::TROBinMessage> fROPostMessage;
    QString FMessageType;
    std::unique_ptr<TSyncServerService_Proxy> fService;
    QString fTargetHost;
    int fTargetPort = 0;
    QUrl fTargetUrl;
};
