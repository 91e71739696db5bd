/*
 * Frames wire messages: a fixed header, then a body that is zlib-compressed when this is allowed
 * and the body reaches the threshold. A message is composed from a finished body or in place,
 * where a writer first reserves the header's room and the header is filled in at the end. Parsing
 * checks the header before it touches the body and holds stored and inflated bodies alike to the
 * caller's size limit. Envelopes lie outside this framing: they are wrapped around a composed
 * message and have to be removed before parsing.
 */
#include "ROBinMessage.h"

#include "ROBinStream.h"
#include "ROEnvelope.h"

#include <QScopeGuard>
#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <limits>

namespace ROWire {
namespace {

// The array also holds a terminating zero, so copies and comparisons give the length 5 themselves.
constexpr char kSignature[] = "RO107";
// The room a message written in place keeps for its header.
constexpr char kNoHeader[kHeaderSize] = {};

// A GUID in Windows memory layout: Data1, Data2, Data3 little-endian, Data4 as is.
void writeGuid(char *aOut, const QUuid &aId)
{
    // For example, 00112233-4455-6677-8899-AABBCCDDEEFF is written as 33 22 11 00 55 44 77 66 88
    // 99 AA BB CC DD EE FF.
    qToLittleEndian(aId.data1, aOut);
    qToLittleEndian(aId.data2, aOut + 4);
    qToLittleEndian(aId.data3, aOut + 6);
    std::memcpy(aOut + 8, aId.data4, 8);
}

QUuid readGuid(const char *aIn)
{
    QUuid id;
    id.data1 = qFromLittleEndian<quint32>(aIn);
    id.data2 = qFromLittleEndian<quint16>(aIn + 4);
    id.data3 = qFromLittleEndian<quint16>(aIn + 6);
    std::memcpy(id.data4, aIn + 8, 8);
    return id;
}

// The 28 bytes of the header: signature, flags, message type, five reserved zero
// bytes, client id.
void writeHeader(char *aOut, bool aCompressed, TROMessageKind aKind, const QUuid &aClientId)
{
    std::memcpy(aOut, kSignature, 5);
    aOut[5] = aCompressed ? 0x01 : 0x00;
    aOut[6] = char(aKind);
    // ComposePackedMessage passes uninitialized memory, so the reserved bytes must be written, or
    // leftover memory contents would go out with the message.
    std::memset(aOut + 7, 0, 5);
    writeGuid(aOut + 12, aClientId);
}

// A new message kind must be listed here too, or parseHeader refuses it.
bool isKnownKind(quint8 aKind)
{
    switch (TROMessageKind(aKind)) {
    case TROMessageKind::Message:
    case TROMessageKind::Exception:
    case TROMessageKind::Event:
    case TROMessageKind::Poll:
    case TROMessageKind::PollResponse:
        return true;
    }
    return false;
}

} // namespace

// The threshold applies to the unpacked size, and the deflated form is kept even if it came out no
// smaller. The result depends on neither kind nor client id, so one packed body can be put behind
// several headers.
TROPackedBody PackBody(const QByteArray &aBody, bool aAllowCompression)
{
    if (aAllowCompression && aBody.size() >= kCompressionThreshold)
        return TROPackedBody{true, Deflate(aBody)};
    return TROPackedBody{false, aBody};
}

QByteArray ComposePackedMessage(TROMessageKind aKind, const QUuid &aClientId,
                                const TROPackedBody &aBody)
{
    QByteArray out(kHeaderSize + aBody.Bytes.size(), Qt::Uninitialized);
    writeHeader(out.data(), aBody.Compressed, aKind, aClientId);
    if (!aBody.Bytes.isEmpty())
        std::memcpy(out.data() + kHeaderSize, aBody.Bytes.constData(), aBody.Bytes.size());
    return out;
}

TROBinWriter BeginMessage(qsizetype aBodyBytes)
{
    TROBinWriter writer(kHeaderSize + aBodyBytes);
    // The placeholder puts the body at its final offset, so FinishMessage can fill in the header
    // without moving it.
    writer.WriteRaw(QByteArrayView(kNoHeader, kHeaderSize));
    return writer;
}

QByteArray FinishMessage(TROBinWriter &aWriter, TROMessageKind aKind, const QUuid &aClientId,
                         bool aAllowCompression)
{
    QByteArray data = aWriter.TakeData();
    if (data.size() < kHeaderSize)
        throw EWireError(QStringLiteral("Message was not begun with BeginMessage"));
    // The placeholder is not counted, so the choice matches PackBody's. Deflating produces a new
    // array, and the placeholder stays behind in the old one.
    if (aAllowCompression && data.size() - kHeaderSize >= kCompressionThreshold)
        return ComposePackedMessage(
            aKind, aClientId,
            TROPackedBody{true, Deflate(QByteArrayView(data).sliced(kHeaderSize))});
    writeHeader(data.data(), false, aKind, aClientId);
    return data;
}

QByteArray ComposeMessage(TROMessageKind aKind, const QUuid &aClientId, const QByteArray &aBody,
                          bool aAllowCompression)
{
    return ComposePackedMessage(aKind, aClientId, PackBody(aBody, aAllowCompression));
}

bool HasMessageSignature(QByteArrayView aData)
{
    return aData.size() >= 5 && std::memcmp(aData.data(), kSignature, 5) == 0;
}

// Checks the header and fills in everything but the body.
static TROParsedMessage parseHeader(QByteArrayView aData)
{
    // Comes first because the fixed offsets below reach up to byte 27.
    if (aData.size() < kHeaderSize)
        throw EWireError(
            QStringLiteral("Message too short for its header (%1 bytes)").arg(aData.size()));
    if (!HasMessageSignature(aData))
        throw EWireError(QStringLiteral("Invalid message signature"));
    // Plain char may be signed: without the cast a flag byte of 0x80 could be -128 and slip past
    // the test for values above 1.
    const auto flags = quint8(aData[5]);
    const auto kind = quint8(aData[6]);
    if (flags > 0x01)
        throw EWireError(
            QStringLiteral("Unsupported message flags 0x%1").arg(flags, 2, 16, QLatin1Char('0')));
    if (!isKnownKind(kind))
        throw EWireError(
            QStringLiteral("Unknown message type 0x%1").arg(kind, 2, 16, QLatin1Char('0')));

    TROParsedMessage msg;
    msg.Kind = TROMessageKind(kind);
    msg.WasCompressed = flags == 0x01;
    msg.ClientId = readGuid(aData.data() + 12);
    return msg;
}

TROParsedMessage ParseMessage(QByteArrayView aData, qsizetype aMaxBodyBytes)
{
    TROParsedMessage msg = parseHeader(aData);
    const QByteArrayView body = aData.sliced(kHeaderSize);
    if (msg.WasCompressed) {
        msg.Body = Inflate(body, aMaxBodyBytes);
    } else {
        if (body.size() > aMaxBodyBytes)
            throw EWireError(QStringLiteral("Message body too large"));
        msg.Body = body.toByteArray();
    }
    return msg;
}

// Takes over the caller's array, so an uncompressed body need not be copied while aData is its
// only holder. A compressed or refused message leaves aData unchanged.
TROParsedMessage ParseMessage(QByteArray &&aData, qsizetype aMaxBodyBytes)
{
    TROParsedMessage msg = parseHeader(aData);
    if (msg.WasCompressed) {
        msg.Body = Inflate(QByteArrayView(aData).sliced(kHeaderSize), aMaxBodyBytes);
    } else {
        if (aData.size() - kHeaderSize > aMaxBodyBytes)
            throw EWireError(QStringLiteral("Message body too large"));
        // Removing the front of an array of its own only moves its start.
        msg.Body = std::move(aData);
        msg.Body.remove(0, kHeaderSize);
    }
    return msg;
}

QByteArray ComposeExceptionMessage(const QUuid &aClientId, const QString &aClassName,
                                   const QString &aMessage, bool aAllowCompression)
{
    // Class name, then message: ThrowRemoteException reads the two strings in this order.
    TROBinWriter w;
    w.WriteUtf8String(aClassName);
    w.WriteUtf8String(aMessage);
    return ComposeMessage(TROMessageKind::Exception, aClientId, w.Data(), aAllowCompression);
}

// Never returns normally. The kind is not checked here, so call it only for a message whose Kind
// is Exception; any other body would be read as two strings as well.
void ThrowRemoteException(const TROParsedMessage &aMessage)
{
    TROBinReader r(aMessage.Body);
    const QString className = r.ReadUtf8String();
    const QString text = r.ReadUtf8String();
    throw ERORemoteException(className, text);
}

QByteArray Deflate(QByteArrayView aData)
{
    // uLong has 32 bits on some platforms, Windows among them; half its range, there 2147483647
    // bytes, leaves compressBound room to add its margin without wrapping round.
    if (aData.size() > qsizetype(std::numeric_limits<uLong>::max() / 2))
        throw EWireError(QStringLiteral("Message too large to compress"));
    // Goes in as the worst-case room, so one call suffices, and comes back as the actual length.
    uLongf size = compressBound(uLong(aData.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                             reinterpret_cast<const Bytef *>(aData.data()), uLong(aData.size()),
                             kCompressionLevel);
    if (rc != Z_OK)
        throw EWireError(QStringLiteral("Compression failed (zlib %1)").arg(rc));
    out.resize(qsizetype(size));
    return out;
}

QByteArray Inflate(QByteArrayView aData, qsizetype aMaxBytes)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EWireError(QStringLiteral("Decompression could not start"));
    // The zlib state is freed on every way out.
    const auto end = qScopeGuard([&zs] { inflateEnd(&zs); });
    QByteArray out;
    constexpr qsizetype kChunk = 64 * 1024;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(aData.data()));
    // avail_in is narrower than qsizetype on 64-bit systems. Input beyond its maximum is never
    // offered to zlib and shows up in the total_in comparison below.
    zs.avail_in = uInt(qMin<qsizetype>(aData.size(), std::numeric_limits<uInt>::max()));
    int rc = Z_OK;
    // Each round either consumes input or produces output, or zlib reports an
    // error; the output bound ends the loop for a stream that never finishes.
    while (rc != Z_STREAM_END) {
        // The one extra byte tells a body of exactly the limit from a longer one. With aMaxBytes
        // 100 the first room is 101: a body of 100 bytes passes, while a 101st byte trips the
        // check below. Larger bodies grow in steps of at most 64 KiB, so memory follows the data
        // actually produced.
        const qsizetype room = qMin(kChunk, aMaxBytes - out.size() + 1);
        if (room <= 0)
            break;
        const qsizetype old = out.size();
        out.resize(old + room);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + old);
        zs.avail_out = uInt(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(old + room - qsizetype(zs.avail_out));
        if (out.size() > aMaxBytes) {
            throw EWireError(QStringLiteral("Compressed message body too large"));
        }
        // With room in the output, "no progress" can only mean the input ran out.
        if (rc == Z_BUF_ERROR) {
            throw EWireError(QStringLiteral("Compressed message body is truncated"));
        }
        // Z_NEED_DICT is a positive code, so a test for negative values alone would miss it.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            throw EWireError(
                QStringLiteral("Compressed message body is corrupt (zlib %1)").arg(rc));
        }
    }
    const bool trailing = zs.avail_in != 0 || qsizetype(zs.total_in) != aData.size();
    if (rc != Z_STREAM_END)
        throw EWireError(QStringLiteral("Compressed message body too large"));
    if (trailing)
        throw EWireError(QStringLiteral("Unexpected bytes after the compressed message body"));
    return out;
}

// Null and envelopes already in the list are ignored. The order of the calls matters, as it is the
// order of wrapping.
void TROBinMessage::AddEnvelope(TROMessageEnvelope *aEnvelope)
{
    if (aEnvelope && !fEnvelopes.contains(aEnvelope))
        fEnvelopes.append(aEnvelope);
}

QByteArray TROBinMessage::WrapOutgoing(const QByteArray &aMessage) const
{
    QByteArray data = aMessage;
    // With A added before B the result is B around A around the message, so a receiver meets B
    // first.
    for (const TROMessageEnvelope *env : fEnvelopes)
        data = env->Wrap(data);
    return data;
}

// Peels layers from the outside in, choosing the envelope by the frame's marker rather than by its
// place in the list. Data without an envelope comes back as it is with Enveloped false, which
// leaves it to the caller whether to accept that.
TROBinMessage::TUnwrapped TROBinMessage::UnwrapIncoming(const QByteArray &aData) const
{
    TUnwrapped result{aData, false};
    // Each of our envelopes may be opened once; more layers than that are refused.
    for (qsizetype round = 0; HasEnvelopeSignature(result.Message); ++round) {
        // The bound is on the number of layers: with two envelopes a third layer throws, and with
        // none the first one does.
        if (round >= fEnvelopes.size())
            throw EWireError(QStringLiteral("Message has more envelopes than expected"));
        const TROEnvelopeView frame = ParseEnvelopeView(result.Message);
        const TROMessageEnvelope *match = nullptr;
        for (const TROMessageEnvelope *env : fEnvelopes) {
            if (SameName(frame.Marker, env->EnvelopeMarker)) {
                match = env;
                break;
            }
        }
        if (!match)
            throw EWireError(QStringLiteral("Unknown message envelope: %1")
                                 .arg(QString::fromLatin1(frame.Marker)));
        // The payload is a view of the message it replaces: opened first, assigned after.
        result.Message = match->Unwrap(frame.Payload);
        result.Enveloped = true;
    }
    return result;
}

} // namespace ROWire
