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
// Our reading, kept in exactly this class so a capture of the real thing changes one
// place: AES-256, key = SHA-256 of the password's UTF-8 bytes, CBC with an all-zero
// IV, no padding of the cipher itself (the envelope pads with zero bytes before).
//
// One cipher context per thread and direction, keyed once: setting up a context,
// expanding the key and even restarting it with a new IV cost more than the cipher
// itself on a small message. Every message starts its own chain with the zero IV;
// the context instead goes on from the chain value the previous message left (its
// last cipher block), and the first block cancels that value out: CBC XORs the chain
// value into the first plain block before encrypting it (so XORing it in beforehand
// as well undoes it) and into the first decrypted block (so XORing it again undoes it).
class TThreadCipher
{
public:
    explicit TThreadCipher(bool aEncrypt)
        : fEncrypt(aEncrypt)
    {}

    // Encrypts aSize bytes (whole blocks) at aData in place.
    void Encrypt(const QString &aPassword, char *aData, qsizetype aSize)
    {
        if (aSize == 0)
            return;
        ready(aPassword);
        xorBlock(aData, fChain);
        run(aData, aData, aSize);
        std::memcpy(fChain, aData + aSize - kBlock, kBlock);
    }

    // Decrypts aSize bytes (whole blocks) from aIn to aOut.
    void Decrypt(const QString &aPassword, const char *aIn, char *aOut, qsizetype aSize)
    {
        if (aSize == 0)
            return;
        ready(aPassword);
        unsigned char next[kBlock];
        std::memcpy(next, aIn + aSize - kBlock, kBlock);
        run(aIn, aOut, aSize);
        xorBlock(aOut, fChain);
        std::memcpy(fChain, next, kBlock);
    }

private:
    static void xorBlock(char *aBlock, const unsigned char *aValue)
    {
        for (qsizetype i = 0; i < kBlock; ++i)
            aBlock[i] = char(static_cast<unsigned char>(aBlock[i]) ^ aValue[i]);
    }

    void ready(const QString &aPassword)
    {
        if (!fCtx || !aes256Cbc())
            throw EWireError(QStringLiteral("AES envelope: cipher unavailable"));
        if (fKeyed && fPassword == aPassword)
            return;
        fKeyed = false;
        const QByteArray key =
            QCryptographicHash::hash(aPassword.toUtf8(), QCryptographicHash::Sha256);
        std::memset(fChain, 0, kBlock);
        if (EVP_CipherInit_ex(fCtx.get(), aes256Cbc(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), fChain,
                              fEncrypt ? 1 : 0) != 1 ||
            EVP_CIPHER_CTX_set_padding(fCtx.get(), 0) != 1)
            throw EWireError(QStringLiteral("AES envelope: cipher could not be initialised"));
        fPassword = aPassword;
        fKeyed = true;
    }

    // Whole blocks without padding: the update writes every byte, nothing is left for
    // a final step. A failed run leaves the context in an unknown state: the next
    // message keys it afresh.
    void run(const char *aIn, char *aOut, qsizetype aSize)
    {
        int written = 0;
        if (aSize > std::numeric_limits<int>::max() ||
            EVP_CipherUpdate(fCtx.get(), reinterpret_cast<unsigned char *>(aOut), &written,
                             reinterpret_cast<const unsigned char *>(aIn), int(aSize)) != 1 ||
            written != aSize) {
            fKeyed = false;
            throw EWireError(QStringLiteral("AES envelope: cipher failed"));
        }
    }

    const bool fEncrypt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> fCtx{EVP_CIPHER_CTX_new(),
                                                                         &EVP_CIPHER_CTX_free};
    QString fPassword;
    bool fKeyed = false;
    unsigned char fChain[kBlock] = {};
};

TThreadCipher &threadCipher(bool aEncrypt)
{
    thread_local TThreadCipher encrypter(true);
    thread_local TThreadCipher decrypter(false);
    return aEncrypt ? encrypter : decrypter;
}

qsizetype sealedSize(qsizetype aMessageSize)
{
    if (aMessageSize > std::numeric_limits<qint32>::max() - kBlock)
        throw EWireError(QStringLiteral("AES envelope: message too large"));
    return 4 + aMessageSize + (kBlock - aMessageSize % kBlock) % kBlock;
}

// Writes the AES payload of aMessage (sealedSize bytes) at aOut: the length, then the
// message padded with zero bytes to whole blocks, encrypted in place.
void sealInto(const QString &aPassword, QByteArrayView aMessage, char *aOut, qsizetype aSealed)
{
    qToLittleEndian(qint32(aMessage.size()), aOut);
    if (!aMessage.isEmpty())
        std::memcpy(aOut + 4, aMessage.data(), aMessage.size());
    std::memset(aOut + 4 + aMessage.size(), 0, aSealed - 4 - aMessage.size());
    threadCipher(true).Encrypt(aPassword, aOut + 4, aSealed - 4);
}

// The frame's head: "ROENV", the marker's length byte and its Latin-1 characters.
qsizetype envelopeHeadSize(const QString &aMarker)
{
    if (aMarker.isEmpty() || aMarker.size() > 255)
        throw EWireError(QStringLiteral("Envelope marker must have 1 to 255 characters"));
    return kSignatureSize + 1 + aMarker.size();
}

char *writeEnvelopeHead(const QString &aMarker, char *aOut)
{
    std::memcpy(aOut, kEnvelopeSignature, kSignatureSize);
    aOut += kSignatureSize;
    *aOut++ = char(quint8(aMarker.size()));
    for (const QChar c : aMarker)
        *aOut++ = c.unicode() <= 0xFF ? char(c.unicode()) : '?';
    return aOut;
}

} // namespace

void ReleaseThreadCryptoState()
{
    OPENSSL_thread_stop();
}

QByteArray ComposeEnvelope(const QString &aMarker, QByteArrayView aPayload)
{
    const qsizetype head = envelopeHeadSize(aMarker);
    QByteArray out(head + aPayload.size(), Qt::Uninitialized);
    writeEnvelopeHead(aMarker, out.data());
    if (!aPayload.isEmpty())
        std::memcpy(out.data() + head, aPayload.data(), aPayload.size());
    return out;
}

bool HasEnvelopeSignature(QByteArrayView aData)
{
    return aData.size() >= kSignatureSize &&
           std::memcmp(aData.data(), kEnvelopeSignature, kSignatureSize) == 0;
}

TROEnvelopeView ParseEnvelopeView(QByteArrayView aData)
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
    return TROEnvelopeView{rest.first(markerLength), rest.sliced(markerLength)};
}

TROEnvelopeFrame ParseEnvelope(QByteArrayView aData)
{
    const TROEnvelopeView frame = ParseEnvelopeView(aData);
    return TROEnvelopeFrame{QString::fromLatin1(frame.Marker), frame.Payload.toByteArray()};
}

QByteArray AesEnvelopeSeal(const QString &aPassword, QByteArrayView aMessage)
{
    const qsizetype sealed = sealedSize(aMessage.size());
    QByteArray out(sealed, Qt::Uninitialized);
    sealInto(aPassword, aMessage, out.data(), sealed);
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
    threadCipher(false).Decrypt(aPassword, cipher.data(), plain.data(), cipher.size());
    plain.truncate(length);
    return plain;
}

QByteArray TROAESEncryptionEnvelope::Wrap(const QByteArray &aMessage) const
{
    // Frame and payload in one buffer.
    const qsizetype head = envelopeHeadSize(EnvelopeMarker);
    const qsizetype sealed = sealedSize(aMessage.size());
    QByteArray out(head + sealed, Qt::Uninitialized);
    sealInto(Password, aMessage, writeEnvelopeHead(EnvelopeMarker, out.data()), sealed);
    return out;
}

QByteArray TROAESEncryptionEnvelope::Unwrap(QByteArrayView aPayload) const
{
    return AesEnvelopeOpen(Password, aPayload);
}

} // namespace ROWire
