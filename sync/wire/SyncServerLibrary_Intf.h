#pragma once

#include "ROBinMessage.h"
#include "WireError.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QUuid>
#include <QVariant>

// The sync service's definition: library, service, types and operations, and how
// requests and responses of each operation are written to and read from the
// binary message. Client and server share it.
namespace SyncServerLibrary {

inline const QString LibraryName = QStringLiteral("SyncServerLibrary");
inline const QString ServiceName = QStringLiteral("SyncServerService");
inline const QUuid LibraryID = QUuid(QStringLiteral("{31161E0F-3E89-4255-B53E-A60011F1C56D}"));
inline const QUuid ISyncServerService_IID =
    QUuid(QStringLiteral("{9F776DA8-8418-4B70-B5DA-B8A1849F52F0}"));

// The envelope password both sides use unless a setting says otherwise.
inline QString DefaultEnvelopePassword()
{
    return QStringLiteral("Qz7#kLw2_Tn9xR");
}

// The port the server listens on and the client connects to unless told otherwise.
inline constexpr int kDefaultSyncPort = 9000;

// The upper bound of one exchange with the sync server unless a setting says otherwise.
inline constexpr int kDefaultSyncTimeoutMs = 30000;

// The class name of the exception message the server sends for a call that needs a
// login when the client id has none (never logged in, idle too long, server restarted).
// The client logs in again on it.
inline const QString NotLoggedInClass = QStringLiteral("ESyncNotLoggedIn");

} // namespace SyncServerLibrary

// Days since 1899-12-30, the time of day as fraction.
using TROSyncDateTime = double;

struct ExceptionStructure
{
    TROSyncDateTime Date = 0;
    QString Federation;
    std::optional<QByteArray> Report;

    bool operator==(const ExceptionStructure &) const = default;
};

using ArrayOfException = QList<ExceptionStructure>;
using ArrayOfVariant = QVariantList;

class ISyncServerService
{
public:
    virtual ~ISyncServerService() = default;

    virtual TROSyncDateTime GetServerTime() = 0;
    // TransportStream travels both ways: its content is sent, the server's binary
    // answer replaces it.
    virtual QVariant ProcessRequest(const QString &Func, const QString &ClientIdent,
                                    const ArrayOfVariant &Args, QByteArray &TransportStream) = 0;
    virtual ArrayOfException GetExceptions(qint32 StartFrom, TROSyncDateTime Date) = 0;
};

namespace SyncServerLibrary {

// Local date and time as the service's date-time value.
TROSyncDateTime ToSyncDateTime(const QDate &aDate, const QTime &aTime);
// The whole days of a date as the service's date-time value.
qint64 SyncDayNumber(const QDate &aDate);

enum class TSyncOperation { GetServerTime, ProcessRequest, GetExceptions };

QString OperationName(TSyncOperation aOperation);

// One call's parameters (only those of its operation are used).
struct TSyncRequest
{
    TSyncOperation Operation = TSyncOperation::GetServerTime;
    QUuid ClientId;
    QString Func;
    QString ClientIdent;
    ArrayOfVariant Args;
    QByteArray TransportStream;
    qint32 StartFrom = 0;
    TROSyncDateTime Date = 0;
};

// One call's results (only those of its operation are used).
struct TSyncResponse
{
    TSyncOperation Operation = TSyncOperation::GetServerTime;
    TROSyncDateTime ServerTime = 0;
    QVariant Result;
    QByteArray TransportStream;
    ArrayOfException Exceptions;
};

// The message bytes before any envelope. aServiceName is what the message names
// as its interface.
QByteArray WriteRequest(const TSyncRequest &aRequest, bool aAllowCompression,
                        const QString &aServiceName = ServiceName);
QByteArray WriteResponse(const QUuid &aClientId, const TSyncResponse &aResponse,
                         bool aAllowCompression);
// The body of a response message, before packing (see ROWire::PackBody).
QByteArray WriteResponseBody(const TSyncResponse &aResponse);

// Reads a request message; the service and operation names are matched without
// regard to case. Throws EWireError (also for an unknown service or operation).
TSyncRequest ReadRequest(const ROWire::TROParsedMessage &aMessage);

// Reads the response to aOperation. An exception message throws
// ERORemoteException with the server's text; anything malformed throws EWireError.
TSyncResponse ReadResponse(const ROWire::TROParsedMessage &aMessage, TSyncOperation aOperation);

} // namespace SyncServerLibrary
