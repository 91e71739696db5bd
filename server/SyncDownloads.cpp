/*
 * Hands out the files of one flat folder over HTTP and fills that folder with new updates. A
 * request goes through Resolve, which turns a name into a path, and readFile, which loads the
 * whole file into memory. Publish reads all its input first, then checks and signs, and writes at
 * the end. The size limit for packages holds on both sides, so what Publish accepts the route can
 * also serve.
 */
#include "SyncDownloads.h"

#include "KOBUUpdateDescription.h"
#include "SyncServerLogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace SyncDownloads {

namespace {

// The size is looked at before the read, so an oversized file never gets into memory. aData is
// written only on success.
bool readFile(const QString &aPath, qint64 aMaxBytes, QByteArray *aData, QString *aError)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *aError = QStringLiteral("cannot read %1: %2").arg(aPath, f.errorString());
        return false;
    }
    if (f.size() > aMaxBytes) {
        *aError = QStringLiteral("%1 is too large").arg(aPath);
        return false;
    }
    *aData = f.readAll();
    return true;
}

bool writeFile(const QString &aPath, const QByteArray &aData, QString *aError)
{
    QSaveFile f(aPath);
    // The order counts: a short write ends the chain before commit, and a QSaveFile that is not
    // committed leaves the former file as it was.
    if (f.open(QIODevice::WriteOnly) && f.write(aData) == aData.size() && f.commit())
        return true;
    *aError = QStringLiteral("cannot write %1: %2").arg(aPath, f.errorString());
    return false;
}

// Packages larger than this are not published (they are served from memory).
constexpr qint64 kMaxPackageBytes = qint64(1) << 30;

} // namespace

QString Resolve(const QString &aFolder, const QString &aName)
{
    if (aFolder.isEmpty() || aName.isEmpty())
        return {};
    // Only what the folder itself lists: no path of any kind reaches outside it.
    const QDir dir(aFolder);
    // The name must equal an entry of this listing. A name such as "../x" holds a separator and
    // therefore matches none.
    const QStringList names =
        dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Readable);
    if (!names.contains(aName))
        return {};
    // The folder may change after the listing, so the entry's kind is looked at once more.
    const QFileInfo info(dir.filePath(aName));
    if (!info.isFile() || info.isSymLink())
        return {};
    return info.absoluteFilePath();
}

void InstallRoute(QHttpServer &aHttp, const QString &aFolder)
{
    aHttp.route(QStringLiteral("/downloads/<arg>"), QHttpServerRequest::Method::Get,
                [aFolder](const QString &aName) {
                    const QString path = Resolve(aFolder, aName);
                    QByteArray body;
                    QString error;
                    // An unknown, an unreadable and an oversized file all end in the same 404. The
                    // read runs only when Resolve found a path.
                    if (path.isEmpty() || !readFile(path, kMaxPackageBytes, &body, &error)) {
                        qCInfo(lcSyncServer).noquote() << "download not found:" << aName;
                        return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
                    }
                    qCInfo(lcSyncServer).noquote() << "download" << aName << body.size() << "bytes";
                    return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), body);
                });
}

bool Publish(const QString &aDescriptionFile, const QString &aPackageFile, const QString &aKeyFile,
             const QString &aFolder, QString *aError, QString *aSummary)
{
    QByteArray input, package, key;
    // The first failed read ends the call with its own text in aError, before the folder is
    // touched.
    if (!readFile(aDescriptionFile, KOBUUpdate::kMaxDescriptionBytes, &input, aError) ||
        !readFile(aPackageFile, kMaxPackageBytes, &package, aError) ||
        !readFile(aKeyFile, 64 * 1024, &key, aError))
        return false;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(input, &parseError);
    if (!doc.isObject()) {
        *aError = QStringLiteral("%1 is no JSON object: %2")
                      .arg(aDescriptionFile, parseError.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    KOBUUpdate::TDescription d;
    d.Version = o.value(QStringLiteral("version")).toString();
    // Only the last part of the path is kept, so the package lands directly in aFolder wherever it
    // came from.
    d.Package = QFileInfo(aPackageFile).fileName();
    d.Size = package.size();
    d.Sha256 = QCryptographicHash::hash(package, QCryptographicHash::Sha256);
    d.ReleaseNotes = o.value(QStringLiteral("releaseNotes")).toString();
    d.News = o.value(QStringLiteral("news")).toString();
    // A package named like the description would be overwritten by the second write below.
    if (!KOBUUpdate::IsPackageFileName(d.Package) ||
        d.Package == KOBUUpdate::DescriptionFileName()) {
        *aError = QStringLiteral("the package's file name \"%1\" may hold only letters, digits "
                                 "and ._+~- and must start with a letter or digit")
                      .arg(d.Package);
        return false;
    }
    QString error;
    // Signing comes before the folder is made, so a key that cannot sign leaves nothing behind on
    // disk.
    const std::optional<QByteArray> signedText = KOBUUpdate::WriteSigned(d, key, &error);
    if (!signedText) {
        *aError = QStringLiteral("cannot sign the description: %1").arg(error);
        return false;
    }
    if (!QDir().mkpath(aFolder)) {
        *aError = QStringLiteral("cannot create the folder %1").arg(aFolder);
        return false;
    }
    const QDir dir(aFolder);
    if (!writeFile(dir.filePath(d.Package), package, aError) ||
        !writeFile(dir.filePath(KOBUUpdate::DescriptionFileName()), *signedText, aError))
        return false;
    if (aSummary)
        *aSummary = QStringLiteral("version %1 published in %2: %3 (%4 bytes, SHA-256 %5)")
                        .arg(d.Version, dir.absolutePath(), d.Package)
                        .arg(d.Size)
                        .arg(QString::fromLatin1(d.Sha256.toHex()));
    return true;
}

} // namespace SyncDownloads
