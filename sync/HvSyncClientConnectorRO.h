#pragma once

#include "HvSyncClientConnectorAbstract.h"
#include "Hvk6SyncServerConnection.h"

#include <memory>

// The connector over the binary message, the AES envelope and the HTTP channel.
// Every call is a separate HTTP exchange, on the channel's kept-alive connection;
// no other state is kept between calls except the client id and the transport
// stream. Calls block (up to the timeout of the
// settings). The connector keeps no lock of its own: its owner (the sync client
// controller) runs one exchange at a time. Errors leave as EKOBUError.
class THvkSyncClientConnectorRO : public THvSyncClientConnectorBase
{
public:
    explicit THvkSyncClientConnectorRO(
        TSyncTransportSettings aSettings = TSyncTransportSettings::FromProcess());
    ~THvkSyncClientConnectorRO() override;

    THvROSyncServerConnection *ROConnector() const { return FROConnector.get(); }
    // Reused for every call: its content is sent with each request, and the
    // server's binary answer replaces it.
    QByteArray &TransportStream() { return FTransportStream; }

    QByteArray &GetRequestStream() override { return FTransportStream; }
    QByteArray &GetResultStream() override { return FTransportStream; }
    // The default host comes from the settings.
    QString GetStdAddr() override;
    int GetStdPort() override { return SyncServerLibrary::kDefaultSyncPort; }
    // Initialises the transport for aHost:aPort and asks the server for its time.
    int Connect(const QString &aHost, int aPort) override;
    bool AssureConnection() override { return true; }
    // Closes the channel's kept connection.
    int DisConnect() override;
    bool IsConnected() override { return true; }
    // ProcessRequest with aFunc, an empty client identification and Args.
    QVariant Request(const QString &aFunc, const QVariantList &Args) override;

private:
    std::unique_ptr<THvROSyncServerConnection> FROConnector;
    QByteArray FTransportStream;
};
