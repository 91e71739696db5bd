#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The signed description of a program update, as the sync server offers it in its
// download folder and the client checks it before it offers anything.
//
// The file is UTF-8 text: a JSON object (the payload, any number of lines), then one
// last line "ed25519:" + the Base64 of the Ed25519 signature of every byte before
// that line. The payload's members:
//
//   "format"        1
//   "version"       the new program version, "major.minor.release.build" (1 to 4 numbers)
//   "package"       the file name of the package in the same download folder
//   "size"          the package's size in bytes
//   "sha256"        the package's SHA-256, 64 hexadecimal digits
//   "releaseNotes"  the release notes (German text, line breaks allowed)
//   "news"          a short news text shown on the login view (may be empty)
namespace KOBUUpdate {

// Larger descriptions are refused unread.
inline constexpr qsizetype kMaxDescriptionBytes = 1024 * 1024;
inline constexpr qsizetype kPublicKeyBytes = 32;

// The description's file name in the download folder.
QString DescriptionFileName();

struct TDescription
{
    QString Version;
    QString Package;
    qint64 Size = 0;
    QByteArray Sha256; // 32 bytes
    QString ReleaseNotes;
    QString News;
};

enum class TVerdict {
    Valid,
    // No signature line.
    Unsigned,
    // A signature that the key does not confirm (or no usable key).
    BadSignature,
    // Signed, but the payload is not a description of this format.
    Unreadable
};

struct TReadResult
{
    TVerdict Verdict = TVerdict::Unreadable;
    TDescription Description; // when Valid
    QString Error;            // why not, in English, for the log
};

// Checks the signature with aPublicKey (32 raw bytes), then reads the payload.
TReadResult ReadSigned(const QByteArray &aText, const QByteArray &aPublicKey);

// The signed file of aDescription; aPrivateKeyPem is an Ed25519 private key in PEM
// (text before the PEM block is ignored). Nothing on a key that cannot be used or a
// description that ReadSigned would refuse (aError says why).
std::optional<QByteArray> WriteSigned(const TDescription &aDescription,
                                      const QByteArray &aPrivateKeyPem, QString *aError);

// The 32 raw bytes of a public key written in Base64; none for anything else.
std::optional<QByteArray> DecodePublicKey(const QString &aBase64);

// "1.2" is 1.2.0.0; numbers compare as numbers. False for anything else.
bool IsVersion(const QString &aVersion);
// <0, 0, >0 like strcmp; both must be versions.
int CompareVersions(const QString &aLeft, const QString &aRight);

// A package name the client may use as a file name: letters, digits and "._+~-",
// starting with a letter or digit, at most 128 characters.
bool IsPackageFileName(const QString &aName);

// Whether aPackage is the package that aDescription names (size and SHA-256);
// aError says what differs.
bool MatchesPackage(const TDescription &aDescription, const QByteArray &aPackage,
                    QString *aError = nullptr);

} // namespace KOBUUpdate
