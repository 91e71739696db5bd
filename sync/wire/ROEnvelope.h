#pragma once

#include "WireError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Message envelopes: "ROENV", the envelope's marker, then the envelope's own data.
namespace ROWire {

inline constexpr char kEnvelopeSignature[] = "ROENV";

// "ROENV" + marker (one length byte + characters) + payload.
QByteArray ComposeEnvelope(const QString &aMarker, QByteArrayView aPayload);

bool HasEnvelopeSignature(QByteArrayView aData);

struct TROEnvelopeFrame
{
    QString Marker;
    QByteArray Payload;
};
// Reads the marker written with a length byte or with an Int32 length. Throws EWireError.
TROEnvelopeFrame ParseEnvelope(QByteArrayView aData);

// The same, as views into aData: the marker's Latin-1 bytes and the payload.
struct TROEnvelopeView
{
    QByteArrayView Marker;
    QByteArrayView Payload;
};
TROEnvelopeView ParseEnvelopeView(QByteArrayView aData);

// The AES envelope's payload: Int32 original length, then the message padded with
// zero bytes to a multiple of 16 and encrypted. Throws EWireError.
QByteArray AesEnvelopeSeal(const QString &aPassword, QByteArrayView aMessage);
QByteArray AesEnvelopeOpen(const QString &aPassword, QByteArrayView aPayload);

// Frees OpenSSL's per-thread state of the calling thread. Threads that end while
// the process goes on call it last (OpenSSL's own clean-up at thread exit does
// not reliably run for every thread).
void ReleaseThreadCryptoState();

class TROMessageEnvelope
{
public:
    virtual ~TROMessageEnvelope() = default;

    QString Name;
    QString EnvelopeMarker;

    // Whole framed envelope around aMessage, and the reverse on a frame's payload.
    virtual QByteArray Wrap(const QByteArray &aMessage) const = 0;
    virtual QByteArray Unwrap(QByteArrayView aPayload) const = 0;
};

class TROAESEncryptionEnvelope : public TROMessageEnvelope
{
public:
    TROAESEncryptionEnvelope() { EnvelopeMarker = QStringLiteral("AES"); }

    QString Password;

    QByteArray Wrap(const QByteArray &aMessage) const override;
    QByteArray Unwrap(QByteArrayView aPayload) const override;
};

} // namespace ROWire
