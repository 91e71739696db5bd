/*
 * Turns the calls of the sync service and their results into message bodies and back. Writing runs
 * through one TROBinWriter: the service name, the operation's name, then the operation's fields.
 * Reading takes a message that is already parsed, checks its kind, both names and that the body
 * ends after the last field. The fields are found by position, so a writer here and its reader
 * must change together and keep the same order. The client id travels beside the body, not in it.
 */
#include "SyncServerLibrary_Intf.h"

#include "ROBinStream.h"

using ROWire::SameName;
using ROWire::TROBinReader;
using ROWire::TROBinWriter;

namespace SyncServerLibrary {
namespace {

// Written in front of an exception element and expected by readExceptions at the same place.
const QString kExceptionStructure = QStringLiteral("ExceptionStructure");

// An empty list is still written as an array, with count 0.
void writeArgs(TROBinWriter &w, const ArrayOfVariant &aArgs)
{
    w.WriteArrayBegin(qint32(aArgs.size()));
    for (const QVariant &v : aArgs)
        w.WriteVariant(v);
}

// An array marked as absent gives an empty list, so the caller can't tell it from one with count
// 0.
ArrayOfVariant readArgs(TROBinReader &r)
{
    ArrayOfVariant args;
    if (!r.ReadAssigned())
        return args;
    // The argument is the least number of bytes one element takes, as in readExceptions; for a
    // variant that is 4.
    const qint32 count = r.ReadCount(4);
    args.reserve(count);
    for (qint32 i = 0; i < count; ++i)
        args.append(r.ReadVariant());
    return args;
}

// An absent stream becomes an empty one; callers see no difference. The report of an exception
// keeps that difference, as its field is optional.
QByteArray readTransportStream(TROBinReader &r)
{
    return r.ReadBinary().value_or(QByteArray());
}

// Elements are written as present structures throughout, while readExceptions also accepts absent
// ones.
void writeExceptions(TROBinWriter &w, const ArrayOfException &aList)
{
    w.WriteArrayBegin(qint32(aList.size()));
    for (const ExceptionStructure &e : aList) {
        w.WriteStructBegin(kExceptionStructure);
        w.WriteDouble(e.Date);
        w.WriteAnsiString(e.Federation);
        w.WriteBinary(e.Report);
    }
}

ArrayOfException readExceptions(TROBinReader &r)
{
    ArrayOfException list;
    if (!r.ReadAssigned())
        return list;
    // Every element takes at least its presence byte.
    const qint32 count = r.ReadCount(1);
    for (qint32 i = 0; i < count; ++i) {
        // An absent element keeps its place as a default record: of three elements with the second
        // absent, the list still has three and index 1 holds date 0 and no report.
        if (!r.ReadAssigned()) {
            list.append(ExceptionStructure{});
            continue;
        }
        // From here the order is that of writeExceptions: date, federation, report.
        r.ReadStructName(kExceptionStructure);
        ExceptionStructure e;
        e.Date = r.ReadDouble();
        e.Federation = r.ReadAnsiString();
        e.Report = r.ReadBinary();
        list.append(std::move(e));
    }
    return list;
}

// Room for a request's bytes, so that writing it grows its buffer once at most: the
// names and fixed fields, and a string's characters as UTF-8 at their widest.
qsizetype requestBytes(const TSyncRequest &aRequest)
{
    // A UTF-16 unit takes at most 3 bytes in UTF-8. A ProcessRequest with a Func of 10 characters,
    // a ClientIdent of 5, an empty stream and one string argument of 20 characters gives 96 + 45 +
    // 0 + 16 + 60 = 217.
    qsizetype bytes = 96;
    // The other operations carry at most an integer and a double, which the fixed part covers.
    if (aRequest.Operation != TSyncOperation::ProcessRequest)
        return bytes;
    bytes +=
        3 * (aRequest.Func.size() + aRequest.ClientIdent.size()) + aRequest.TransportStream.size();
    for (const QVariant &v : aRequest.Args) {
        // Covers what a variant needs besides its text or bytes, and values of fixed size.
        bytes += 16;
        if (v.typeId() == QMetaType::QString)
            bytes += 3 * v.toString().size();
        else if (v.typeId() == QMetaType::QByteArray)
            bytes += v.toByteArray().size();
    }
    return bytes;
}

// Serves both directions: writeResponseBody sends the name and ReadResponse compares with it.
// Without a default case a compiler can warn when a new operation is missing here.
QString responseName(TSyncOperation aOperation)
{
    switch (aOperation) {
    case TSyncOperation::GetServerTime:
        return QStringLiteral("GetServerTimeResponse");
    case TSyncOperation::ProcessRequest:
        return QStringLiteral("ProcessRequestResponse");
    case TSyncOperation::GetExceptions:
        return QStringLiteral("GetExceptionsResponse");
    }
    return {};
}

// Shared by WriteResponse and WriteResponseBody, so both produce the same body for the same
// response.
void writeResponseBody(TROBinWriter &w, const TSyncResponse &aResponse)
{
    w.WriteName(ServiceName);
    w.WriteName(responseName(aResponse.Operation));
    switch (aResponse.Operation) {
    case TSyncOperation::GetServerTime:
        w.WriteDouble(aResponse.ServerTime);
        break;
    case TSyncOperation::ProcessRequest:
        w.WriteVariant(aResponse.Result);
        w.WriteBinary(aResponse.TransportStream);
        break;
    case TSyncOperation::GetExceptions:
        writeExceptions(w, aResponse.Exceptions);
        break;
    }
}

// Room for a response's bytes, as requestBytes.
qsizetype responseBytes(const TSyncResponse &aResponse)
{
    // A result "OK" with a stream of 100 bytes gives 96 + 100 + 6 = 202.
    qsizetype bytes = 96 + aResponse.TransportStream.size();
    if (aResponse.Result.typeId() == QMetaType::QString)
        bytes += 3 * aResponse.Result.toString().size();
    else if (aResponse.Result.typeId() == QMetaType::QByteArray)
        bytes += aResponse.Result.toByteArray().size();
    return bytes;
}

// Call it after the last field. Bytes left over mean that the two sides disagree about the layout,
// even if the fields before could be read.
void expectEnd(const TROBinReader &r)
{
    if (!r.AtEnd())
        throw EWireError(
            QStringLiteral("Unexpected %1 bytes after the message").arg(r.Remaining()));
}

} // namespace

// 1900-01-01 at 18:00 is day 2 plus 64800000 / 86400000, so 2.75.
TROSyncDateTime ToSyncDateTime(const QDate &aDate, const QTime &aTime)
{
    return double(SyncDayNumber(aDate)) + double(aTime.msecsSinceStartOfDay()) / 86400000.0;
}

qint64 SyncDayNumber(const QDate &aDate)
{
    // Dates before the base day give negative numbers; an invalid date gives 0, the same as the
    // base day itself.
    return QDate(1899, 12, 30).daysTo(aDate);
}

// ReadRequest matches these names as literals of its own, so a renamed operation has to change in
// both places.
QString OperationName(TSyncOperation aOperation)
{
    switch (aOperation) {
    case TSyncOperation::GetServerTime:
        return QStringLiteral("GetServerTime");
    case TSyncOperation::ProcessRequest:
        return QStringLiteral("ProcessRequest");
    case TSyncOperation::GetExceptions:
        return QStringLiteral("GetExceptions");
    }
    return {};
}

// ReadRequest accepts ServiceName only; a request written with another aServiceName is refused
// there.
QByteArray WriteRequest(const TSyncRequest &aRequest, bool aAllowCompression,
                        const QString &aServiceName)
{
    TROBinWriter w = ROWire::BeginMessage(requestBytes(aRequest));
    w.WriteName(aServiceName);
    w.WriteName(OperationName(aRequest.Operation));
    switch (aRequest.Operation) {
    case TSyncOperation::GetServerTime:
        // No parameters: the body ends with the operation's name.
        break;
    case TSyncOperation::ProcessRequest:
        w.WriteUtf8String(aRequest.Func);
        w.WriteUtf8String(aRequest.ClientIdent);
        writeArgs(w, aRequest.Args);
        w.WriteBinary(aRequest.TransportStream);
        break;
    case TSyncOperation::GetExceptions:
        w.WriteInt32(aRequest.StartFrom);
        w.WriteDouble(aRequest.Date);
        break;
    }
    return ROWire::FinishMessage(w, ROWire::TROMessageKind::Message, aRequest.ClientId,
                                 aAllowCompression);
}

QByteArray WriteResponse(const QUuid &aClientId, const TSyncResponse &aResponse,
                         bool aAllowCompression)
{
    TROBinWriter w = ROWire::BeginMessage(responseBytes(aResponse));
    writeResponseBody(w, aResponse);
    return ROWire::FinishMessage(w, ROWire::TROMessageKind::Message, aClientId, aAllowCompression);
}

// Uses a plain writer instead of BeginMessage and FinishMessage, so the result is the bare body
// without client id or compression.
QByteArray WriteResponseBody(const TSyncResponse &aResponse)
{
    TROBinWriter w(responseBytes(aResponse));
    writeResponseBody(w, aResponse);
    return w.TakeData();
}

TSyncRequest ReadRequest(const ROWire::TROParsedMessage &aMessage)
{
    if (aMessage.Kind != ROWire::TROMessageKind::Message)
        throw EWireError(QStringLiteral("Expected a request message"));
    TROBinReader r(aMessage.Body);
    // The names are compared as bytes; a QString is made only for an error text.
    const QByteArrayView service = r.ReadNameBytes();
    if (!SameName(service, ServiceName))
        throw EWireError(QStringLiteral("Unknown service: %1").arg(QString::fromLatin1(service)));
    const QByteArrayView operation = r.ReadNameBytes();
    TSyncRequest req;
    req.ClientId = aMessage.ClientId;
    if (SameName(operation, u"GetServerTime")) {
        req.Operation = TSyncOperation::GetServerTime;
    } else if (SameName(operation, u"ProcessRequest")) {
        req.Operation = TSyncOperation::ProcessRequest;
        req.Func = r.ReadUtf8String();
        req.ClientIdent = r.ReadUtf8String();
        req.Args = readArgs(r);
        req.TransportStream = readTransportStream(r);
    } else if (SameName(operation, u"GetExceptions")) {
        req.Operation = TSyncOperation::GetExceptions;
        req.StartFrom = r.ReadInt32();
        req.Date = r.ReadDouble();
    } else {
        throw EWireError(
            QStringLiteral("Unknown operation: %1").arg(QString::fromLatin1(operation)));
    }
    expectEnd(r);
    return req;
}

// The caller has to say which operation it called: the response must carry that operation's name,
// and the fields are read accordingly.
TSyncResponse ReadResponse(const ROWire::TROParsedMessage &aMessage, TSyncOperation aOperation)
{
    // Checked before the kind test below, which would otherwise report the server's own error as a
    // malformed message.
    if (aMessage.Kind == ROWire::TROMessageKind::Exception)
        ROWire::ThrowRemoteException(aMessage);
    if (aMessage.Kind != ROWire::TROMessageKind::Message)
        throw EWireError(QStringLiteral("Expected a response message"));
    TROBinReader r(aMessage.Body);
    const QByteArrayView service = r.ReadNameBytes();
    if (!SameName(service, ServiceName))
        throw EWireError(QStringLiteral("Response from an unknown service: %1")
                             .arg(QString::fromLatin1(service)));
    const QByteArrayView operation = r.ReadNameBytes();
    const QString expected = responseName(aOperation);
    if (!SameName(operation, expected))
        throw EWireError(QStringLiteral("Expected %1, received %2")
                             .arg(expected, QString::fromLatin1(operation)));
    TSyncResponse resp;
    resp.Operation = aOperation;
    switch (aOperation) {
    case TSyncOperation::GetServerTime:
        resp.ServerTime = r.ReadDouble();
        break;
    case TSyncOperation::ProcessRequest:
        resp.Result = r.ReadVariant();
        resp.TransportStream = readTransportStream(r);
        break;
    case TSyncOperation::GetExceptions:
        resp.Exceptions = readExceptions(r);
        break;
    }
    expectEnd(r);
    return resp;
}

} // namespace SyncServerLibrary
