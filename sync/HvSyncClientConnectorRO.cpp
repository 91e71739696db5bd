/*
 * Adapts the service connection to the connector interface by passing calls to FROConnector.
 * Connect must come before Request, since its Init sets the address without which the service
 * refuses to send.
 */
#include "HvSyncClientConnectorRO.h"

#include "KOBUClock.h"
#include "KOBUError.h"

#include <cmath>

THvkSyncClientConnectorRO::THvkSyncClientConnectorRO(TSyncTransportSettings aSettings)
    : FROConnector(std::make_unique<THvROSyncServerConnection>(std::move(aSettings)))
{}

THvkSyncClientConnectorRO::~THvkSyncClientConnectorRO() = default;

QString THvkSyncClientConnectorRO::GetStdAddr()
{
    return FROConnector->Settings().DefaultHost;
}

int THvkSyncClientConnectorRO::Connect(const QString &aHost, int aPort)
{
    FROConnector->Init(aHost, aPort);
    const TROSyncDateTime serverTime = FROConnector->GetService()->GetServerTime();
    // Whole days, both truncated; a value no date can have is a broken answer.
    if (!std::isfinite(serverTime) || std::fabs(serverTime) > 3.0e6)
        throw EKOBUError(QStringLiteral("The server sent an invalid time"));
    // Drops the time of day: server time 45000.9 counts as day 45000, so client day 45001 gives
    // -1.
    const qint64 serverDay = qint64(std::trunc(serverTime));
    const qint64 clientDay = SyncServerLibrary::SyncDayNumber(KOBUClock::Today());
    return int(serverDay - clientDay);
}

int THvkSyncClientConnectorRO::DisConnect()
{
    FROConnector->ROChannel()->Disconnect();
    return 0;
}

QVariant THvkSyncClientConnectorRO::Request(const QString &aFunc, const QVariantList &Args)
{
    // FTransportStream goes out as request data and is replaced by the answer; if the call throws,
    // it keeps the request data.
    return FROConnector->GetService()->ProcessRequest(aFunc, QString(), Args, FTransportStream);
}
