#include "ROEnvelope.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <limits>
#include <memory>

namespace ROWire {
namespace {

constexpr qsizetype kSignatureSize = 5;
constexpr qsizetype kBlock = 16;

// Fetched once: OpenSSL 3 fetches a cipher on every init otherwise, and the first
// fetches racing from two threads leak inside its method cache.
const EVP_CIPHER *aes256Cbc()
{
    static const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr), &EVP_CIPHER_free);
    return cipher.get();
}

// Key and mode of the AES envelope. The platform publishes the padding and the
// length prefix but not how the password becomes a key, nor the cipher mode.
// Our reading, kept in exactly these two functions so a capture of the real
// thing changes one place: AES-256, key = SHA-256 of the password's UTF-8 bytes,
// CBC with an all-zero IV, no padding of the cipher itself (the envelope pads
// with zero bytes before).
// One cipher context per thread and direction, keyed once: setting up a context and
// expanding the key cost more than the cipher itself on a small message. Each call
// only restarts the chain with the zero IV.
class TThreadCipher
{
public:
    explicit TThreadCipher(bool aEncrypt)
        : fEncrypt(aEncrypt)
    {}

    EVP_CIPHER_CTX *Ready(const QString &aPassword)
    {
        const unsigned char iv[kBlock] = {};
        if (!fCtx || !aes256Cbc())
            throw EWireError(QStringLiteral("AES envelope: cipher unavailable"));
        if (fKey.isEmpty() || fPassword != aPassword) {
            fKey.clear();
            const QByteArray key =
                QCryptographicHash::hash(aPassword.toUtf8(), QCryptographicHash::Sha256);
            if (EVP_CipherInit_ex(fCtx.get(), aes256Cbc(), nullptr,
                                  reinterpret_cast<const unsigned char *>(key.constData()), iv,
                                  fEncrypt ? 1 : 0) != 1 ||
                EVP_CIPHER_CTX_set_padding(fCtx.get(), 0) != 1)
                throw EWireError(QStringLiteral("AES envelope: cipher could not be initialised"));
            fPassword = aPassword;
            fKey = key;
        } else if (EVP_CipherInit_ex(fCtx.get(), nullptr, nullptr, nullptr, iv, -1) != 1) {
            throw EWireError(QStringLiteral("AES envelope: cipher could not be initialised"));
        }
        return fCtx.get();
    }

    // A failed run leaves the context in an unknown state: the next one keys it afresh.
    void Forget() { fKey.clear(); }

private:
    const bool fEncrypt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> fCtx{EVP_CIPHER_CTX_new(),
                                                                         &EVP_CIPHER_CTX_free};
    QString fPassword;
    QByteArray fKey;
};

// Key and mode of the AES envelope. The platform publishes the padding and the
// length prefix but not how the password becomes a key, nor the cipher mode.
// Our reading, kept in exactly these two functions so a capture of the real
// thing changes one place: AES-256, key = SHA-256 of the password's UTF-8 bytes,
// CBC with an all-zero IV, no padding of the cipher itself (the envelope pads
// with zero bytes before). Writes aData.size() bytes at aOut.
void aesPayloadCrypt(const QString &aPassword, QByteArrayView aData, char *aOut, bool aEncrypt)
{
    thread_local TThreadCipher encrypter(true);
    thread_local TThreadCipher decrypter(false);
    TThreadCipher &cipher = aEncrypt ? encrypter : decrypter;
    EVP_CIPHER_CTX *ctx = cipher.Ready(aPassword);
    int len1 = 0;
    int len2 = 0;
    if (EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(aOut), &len1,
                         reinterpret_cast<const unsigned char *>(aData.data()),
                         int(aData.size())) != 1 ||
        EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(aOut) + len1, &len2) != 1 ||
        len1 + len2 != aData.size()) {
        cipher.Forget();
        throw EWireError(QStringLiteral("AES envelope: cipher failed"));
    }
}

} // namespace

void ReleaseThreadCryptoState()
{
    OPENSSL_thread_stop();
}

QByteArray ComposeEnvelope(const QString &aMarker, QByteArrayView aPayload)
{
    const QByteArray marker = aMarker.toLatin1();
    if (marker.isEmpty() || marker.size() > 255)
        throw EWireError(QStringLiteral("Envelope marker must have 1 to 255 characters"));
    QByteArray out(kEnvelopeSignature, kSignatureSize);
    out.append(char(quint8(marker.size())));
    out.append(marker);
    out.append(aPayload.data(), aPayload.size());
    return out;
}

bool HasEnvelopeSignature(QByteArrayView aData)
{
    return aData.size() >= kSignatureSize &&
           std::memcmp(aData.data(), kEnvelopeSignature, kSignatureSize) == 0;
}

TROEnvelopeFrame ParseEnvelope(QByteArrayView aData)
{
    if (!HasEnvelopeSignature(aData))
        throw EWireError(QStringLiteral("Not an enveloped message"));
    QByteArrayView rest = aData.sliced(kSignatureSize);
    if (rest.size() < 2)
        throw EWireError(QStringLiteral("Envelope marker missing"));
    qsizetype markerLength = 0;
    // A marker never contains a zero byte, so a zero after the first length byte
    // means the length was written as an Int32.
    if (rest[1] == '\0') {
        if (rest.size() < 4)
            throw EWireError(QStringLiteral("Envelope marker missing"));
        const qint32 n = qFromLittleEndian<qint32>(rest.data());
        if (n <= 0 || n > 255)
            throw EWireError(QStringLiteral("Invalid envelope marker length"));
        markerLength = n;
        rest = rest.sliced(4);
    } else {
        markerLength = quint8(rest[0]);
        rest = rest.sliced(1);
    }
    if (markerLength == 0 || markerLength > rest.size())
        throw EWireError(QStringLiteral("Invalid envelope marker length"));
    TROEnvelopeFrame frame;
    frame.Marker = QString::fromLatin1(rest.first(markerLength));
    frame.Payload = rest.sliced(markerLength).toByteArray();
    return frame;
}

QByteArray AesEnvelopeSeal(const QString &aPassword, QByteArrayView aMessage)
{
    if (aMessage.size() > std::numeric_limits<qint32>::max() - kBlock)
        throw EWireError(QStringLiteral("AES envelope: message too large"));
    // The message padded with zero bytes to whole blocks, encrypted in place behind the
    // length prefix.
    const qsizetype padded = aMessage.size() + (kBlock - aMessage.size() % kBlock) % kBlock;
    QByteArray out(4 + padded, '\0');
    qToLittleEndian(qint32(aMessage.size()), out.data());
    if (!aMessage.isEmpty())
        std::memcpy(out.data() + 4, aMessage.data(), aMessage.size());
    aesPayloadCrypt(aPassword, QByteArrayView(out).sliced(4), out.data() + 4, true);
    return out;
}

QByteArray AesEnvelopeOpen(const QString &aPassword, QByteArrayView aPayload)
{
    if (aPayload.size() < 4)
        throw EWireError(QStringLiteral("AES envelope: length missing"));
    const qint32 length = qFromLittleEndian<qint32>(aPayload.data());
    const QByteArrayView cipher = aPayload.sliced(4);
    if (cipher.size() % kBlock != 0)
        throw EWireError(QStringLiteral("AES envelope: cipher text is not a multiple of 16 bytes"));
    if (length < 0 || length > cipher.size())
        throw EWireError(QStringLiteral("AES envelope: invalid message length %1").arg(length));
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    aesPayloadCrypt(aPassword, cipher, plain.data(), false);
    plain.truncate(length);
    return plain;
}

QByteArray TROAESEncryptionEnvelope::Wrap(const QByteArray &aMessage) const
{
    return ComposeEnvelope(EnvelopeMarker, AesEnvelopeSeal(Password, aMessage));
}

QByteArray TROAESEncryptionEnvelope::Unwrap(const QByteArray &aPayload) const
{
    return AesEnvelopeOpen(Password, aPayload);
}

} // namespace ROWire
