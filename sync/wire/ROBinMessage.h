#pragma once

#include "ROBinStream.h"
#include "WireError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>

// The binary message: a 28-byte header ("RO107", flags, message type, reserved,
// client id) followed by the body, which is zlib-compressed when flag 0x01 is set.
namespace ROWire {

class TROMessageEnvelope;

inline constexpr qsizetype kHeaderSize = 28;
// Bodies of this many bytes and more are compressed (the platform's default).
inline constexpr qsizetype kCompressionThreshold = 4096;
// Upper bound of an inflated body unless the caller gives another.
inline constexpr qsizetype kDefaultMaxBodyBytes = 64 * 1024 * 1024;

enum class TROMessageKind : quint8 {
    Message = 0x00,
    Exception = 0x01,
    Event = 0x02,
    Poll = 0x80,
    PollResponse = 0x81,
};

struct TROParsedMessage
{
    TROMessageKind Kind = TROMessageKind::Message;
    bool WasCompressed = false;
    QUuid ClientId;
    QByteArray Body; // inflated: starts with the interface name (or the exception class)
};

// A message body as it travels: compressed when aAllowCompression is set and it has
// kCompressionThreshold bytes or more. It does not depend on the message's header, so
// one packed body may go out in several messages.
struct TROPackedBody
{
    bool Compressed = false;
    QByteArray Bytes;
};
TROPackedBody PackBody(const QByteArray &aBody, bool aAllowCompression);
QByteArray ComposePackedMessage(TROMessageKind aKind, const QUuid &aClientId,
                                const TROPackedBody &aBody);

// A message written in one buffer: BeginMessage gives a writer that holds room for
// the header (and aBodyBytes more), the body is written into it, and FinishMessage
// fills the header in and returns the message, packed as PackBody would pack the
// body (a compressed body goes into a new buffer). The writer is empty afterwards.
TROBinWriter BeginMessage(qsizetype aBodyBytes);
QByteArray FinishMessage(TROBinWriter &aWriter, TROMessageKind aKind, const QUuid &aClientId,
                         bool aAllowCompression);

// Header plus body, packed as PackBody does.
QByteArray ComposeMessage(TROMessageKind aKind, const QUuid &aClientId, const QByteArray &aBody,
                          bool aAllowCompression);

// Checks the signature, the message type and the reserved bytes, inflates a
// compressed body up to aMaxBodyBytes. Throws EWireError.
TROParsedMessage ParseMessage(QByteArrayView aData, qsizetype aMaxBodyBytes = kDefaultMaxBodyBytes);
// The same for a message that is not needed afterwards: an uncompressed body keeps
// its bytes where they are.
TROParsedMessage ParseMessage(QByteArray &&aData, qsizetype aMaxBodyBytes = kDefaultMaxBodyBytes);

// Whether the bytes begin with the message signature (a quick check after an
// envelope was opened).
bool HasMessageSignature(QByteArrayView aData);

// An exception message: class name and text, both as Int32 length + UTF-8 bytes.
QByteArray ComposeExceptionMessage(const QUuid &aClientId, const QString &aClassName,
                                   const QString &aMessage, bool aAllowCompression);
// Reads the body of an exception message and throws it as ERORemoteException.
[[noreturn]] void ThrowRemoteException(const TROParsedMessage &aMessage);

// The zlib level of the bodies we compress (a reader accepts any level). The fastest
// one: on a show of 50 KB it takes a third of the default level's work, and its
// output is at most half as large again, still a tenth of the text.
constexpr int kCompressionLevel = 1;

// zlib stream (with its 2-byte header).
QByteArray Deflate(QByteArrayView aData);
// Throws EWireError on a broken stream, on trailing bytes, or when the output
// would exceed aMaxBytes.
QByteArray Inflate(QByteArrayView aData, qsizetype aMaxBytes);

// The message component: the client id of its messages, whether it compresses,
// and the envelopes applied to everything it sends. It does not own the envelopes.
class TROBinMessage
{
public:
    QString Name;
    QUuid ClientID;
    bool UseCompression = true;
    qsizetype MaxBodyBytes = kDefaultMaxBodyBytes;

    const QList<TROMessageEnvelope *> &Envelopes() const { return fEnvelopes; }
    // Adds an envelope unless it is already there.
    void AddEnvelope(TROMessageEnvelope *aEnvelope);
    void ClearEnvelopes() { fEnvelopes.clear(); }

    // Applies every envelope in order (the first one ends up innermost).
    QByteArray WrapOutgoing(const QByteArray &aMessage) const;

    struct TUnwrapped
    {
        QByteArray Message;
        bool Enveloped = false;
    };
    // Opens the envelopes of an incoming message; a message without "ROENV" is
    // returned as it is with Enveloped false. An envelope whose marker none of
    // ours has throws EWireError.
    TUnwrapped UnwrapIncoming(const QByteArray &aData) const;

private:
    QList<TROMessageEnvelope *> fEnvelopes;
};

} // namespace ROWire
