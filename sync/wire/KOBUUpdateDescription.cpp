/*
 * Writes and checks signed update descriptions: a JSON payload followed by one line with an
 * Ed25519 signature over the payload's exact bytes. Reading splits off the signature line,
 * verifies it and only then parses the JSON, so unconfirmed text never reaches the parser. Writing
 * first passes its own payload through the same parser, so both directions share one set of field
 * checks. A package's bytes can then be held against the size and hash of the description.
 */
#include "KOBUUpdateDescription.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace KOBUUpdate {

namespace {

const QByteArray kSignaturePrefix = QByteArrayLiteral("ed25519:");
constexpr int kFormat = 1;
constexpr qsizetype kSignatureBytes = 64;

struct TKeyFree
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct TContextFree
{
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
};
struct TBioFree
{
    void operator()(BIO *p) const { BIO_free(p); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TContext = std::unique_ptr<EVP_MD_CTX, TContextFree>;

bool verify(const QByteArray &aMessage, const QByteArray &aSignature, const QByteArray &aKey)
{
    if (aKey.size() != kPublicKeyBytes || aSignature.size() != kSignatureBytes)
        return false;
    const TKey key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(aKey.constData()),
        size_t(aKey.size())));
    const TContext ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; for the same reason the
    // message is passed whole in one call.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 0 for a mismatch and may return a negative value for other errors, so only
    // exactly 1 counts as confirmed.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(aSignature.data()),
                            size_t(aSignature.size()),
                            reinterpret_cast<const unsigned char *>(aMessage.constData()),
                            size_t(aMessage.size())) == 1;
}

std::optional<QByteArray> sign(const QByteArray &aMessage, const QByteArray &aPem, QString *aError)
{
    // The BIO reads aPem's memory in place, so aPem must outlive it.
    const std::unique_ptr<BIO, TBioFree> bio(BIO_new_mem_buf(aPem.constData(), int(aPem.size())));
    const TKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        *aError = QStringLiteral("the key is no Ed25519 private key in PEM");
        return std::nullopt;
    }
    const TContext ctx(EVP_MD_CTX_new());
    QByteArray signature(kSignatureBytes, '\0');
    size_t length = size_t(signature.size());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(aMessage.constData()),
                       size_t(aMessage.size())) != 1 ||
        length != size_t(kSignatureBytes)) {
        *aError = QStringLiteral("signing failed");
        return std::nullopt;
    }
    return signature;
}

QJsonObject toJson(const TDescription &aDescription)
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), kFormat);
    o.insert(QStringLiteral("version"), aDescription.Version);
    o.insert(QStringLiteral("package"), aDescription.Package);
    // JSON numbers are doubles here, exact for whole numbers up to 2^53, about 9.007e15;
    // fromJson's limit of 9e15 stays below that.
    o.insert(QStringLiteral("size"), double(aDescription.Size));
    o.insert(QStringLiteral("sha256"), QString::fromLatin1(aDescription.Sha256.toHex()));
    o.insert(QStringLiteral("releaseNotes"), aDescription.ReleaseNotes);
    o.insert(QStringLiteral("news"), aDescription.News);
    return o;
}

// The payload's description, or the reason it is none.
std::optional<TDescription> fromJson(const QByteArray &aPayload, QString *aError)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(aPayload, &parseError);
    if (!doc.isObject()) {
        *aError = doc.isNull() ? parseError.errorString()
                               : QStringLiteral("the payload is no JSON object");
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toInt(-1) != kFormat) {
        *aError = QStringLiteral("unknown format");
        return std::nullopt;
    }
    // A missing member, or one that is no string, becomes an empty text. That fails the checks for
    // version, package and hash, but is accepted for release notes and news.
    const auto text = [&](const char *aKey) {
        return o.value(QLatin1String(aKey)).toString();
    };
    TDescription d;
    d.Version = text("version");
    d.Package = text("package");
    const double size = o.value(QStringLiteral("size")).toDouble(-1);
    // The range tests come first so that the cast to qint64 cannot overflow; casting back then
    // finds fractions. 1024.5 becomes 1024, differs, and yields 0, which is refused below as an
    // invalid size.
    d.Size = size >= 1 && size <= 9e15 && size == double(qint64(size)) ? qint64(size) : 0;
    const QString hash = text("sha256");
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // fromHex skips characters that are not hexadecimal, so the pattern has to be tested first.
    d.Sha256 = hex.match(hash).hasMatch() ? QByteArray::fromHex(hash.toLatin1()) : QByteArray();
    d.ReleaseNotes = text("releaseNotes");
    d.News = text("news");
    if (!IsVersion(d.Version))
        *aError = QStringLiteral("invalid version \"%1\"").arg(d.Version);
    else if (!IsPackageFileName(d.Package))
        *aError = QStringLiteral("invalid package name \"%1\"").arg(d.Package);
    else if (d.Size <= 0)
        *aError = QStringLiteral("invalid package size");
    else if (d.Sha256.size() != 32)
        *aError = QStringLiteral("invalid SHA-256");
    else
        return d;
    return std::nullopt;
}

// Pads to four numbers: "1.2" gives 1, 2, 0, 0. The text should have passed IsVersion, whose limit
// of nine digits a part keeps toLongLong in range; a part that is no number would count as 0.
QList<qint64> versionNumbers(const QString &aVersion)
{
    QList<qint64> numbers;
    for (const QString &part : aVersion.split(QLatin1Char('.')))
        numbers.append(part.toLongLong());
    while (numbers.size() < 4)
        numbers.append(0);
    return numbers;
}

} // namespace

QString DescriptionFileName()
{
    return QStringLiteral("KOBU Client Update.INF");
}

TReadResult ReadSigned(const QByteArray &aText, const QByteArray &aPublicKey)
{
    // The verdict starts as Unreadable, so the size refusal here and a payload that fromJson
    // rejects need to set only the error.
    TReadResult r;
    if (aText.size() > kMaxDescriptionBytes) {
        r.Error = QStringLiteral("the description is too large");
        return r;
    }
    QByteArray text = aText;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    // If the text is "{}", a line break and the signature line, the break is at index 2, so the
    // signature line starts at 3. Without any line break lastIndexOf gives -1 and lineStart is 0:
    // there is no payload, hence unsigned.
    const qsizetype lineStart = text.lastIndexOf('\n') + 1;
    const QByteArray lastLine = text.mid(lineStart);
    if (lineStart == 0 || !lastLine.startsWith(kSignaturePrefix)) {
        r.Verdict = TVerdict::Unsigned;
        r.Error = QStringLiteral("the description is not signed");
        return r;
    }
    // The payload keeps its closing line break, since WriteSigned signs it too; converting the
    // line ends of the file would break the signature.
    const QByteArray payload = text.left(lineStart);
    const auto decoded = QByteArray::fromBase64Encoding(lastLine.mid(kSignaturePrefix.size()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !verify(payload, decoded.decoded, aPublicKey)) {
        r.Verdict = TVerdict::BadSignature;
        r.Error = QStringLiteral("the signature does not match the update key");
        return r;
    }
    if (std::optional<TDescription> d = fromJson(payload, &r.Error)) {
        r.Verdict = TVerdict::Valid;
        r.Description = std::move(*d);
    }
    return r;
}

std::optional<QByteArray> WriteSigned(const TDescription &aDescription,
                                      const QByteArray &aPrivateKeyPem, QString *aError)
{
    QString error;
    QByteArray payload = QJsonDocument(toJson(aDescription)).toJson(QJsonDocument::Indented);
    // ReadSigned cuts at the last line break, so the signature has to start on a line of its own.
    if (!payload.endsWith('\n'))
        payload.append('\n');
    std::optional<QByteArray> signature;
    if (fromJson(payload, &error))
        signature = sign(payload, aPrivateKeyPem, &error);
    if (!signature) {
        if (aError)
            *aError = error;
        return std::nullopt;
    }
    return payload + kSignaturePrefix + signature->toBase64() + '\n';
}

std::optional<QByteArray> DecodePublicKey(const QString &aBase64)
{
    const auto decoded = QByteArray::fromBase64Encoding(aBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kPublicKeyBytes)
        return std::nullopt;
    return decoded.decoded;
}

bool IsVersion(const QString &aVersion)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    return re.match(aVersion).hasMatch();
}

int CompareVersions(const QString &aLeft, const QString &aRight)
{
    const QList<qint64> l = versionNumbers(aLeft);
    const QList<qint64> r = versionNumbers(aRight);
    for (int i = 0; i < 4; ++i) {
        if (l[i] != r[i])
            return l[i] < r[i] ? -1 : 1;
    }
    return 0;
}

bool IsPackageFileName(const QString &aName)
{
    // One character plus up to 127 more make the limit of 128. Slashes and backslashes are not in
    // the set and a dot cannot come first, so neither paths nor ".." match.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+~-]{0,127}$"));
    return re.match(aName).hasMatch();
}

bool MatchesPackage(const TDescription &aDescription, const QByteArray &aPackage, QString *aError)
{
    QString error;
    // The size is compared first, so the hash is computed only for a package of the right length.
    // aError, if given, is also written on success, then with an empty text.
    if (aPackage.size() != aDescription.Size)
        error = QStringLiteral("the package has %1 bytes, the description says %2")
                    .arg(aPackage.size())
                    .arg(aDescription.Size);
    else if (QCryptographicHash::hash(aPackage, QCryptographicHash::Sha256) != aDescription.Sha256)
        error = QStringLiteral("the package's SHA-256 differs from the description's");
    if (aError)
        *aError = error;
    return error.isEmpty();
}

} // namespace KOBUUpdate
