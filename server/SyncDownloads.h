#pragma once

#include <QString>

class QHttpServer;

// The download folder of the server: the signed update description and the packages
// it names, served on GET /downloads/<file name>, and their publication.
namespace SyncDownloads {

// The path of the file aName directly in aFolder, when it is a regular file there
// (no sub folders, no links, no hidden files); empty otherwise.
QString Resolve(const QString &aFolder, const QString &aName);

// Serves the files of aFolder under /downloads/ (404 for anything else).
void InstallRoute(QHttpServer &aHttp, const QString &aFolder);

// Publishes an update into aFolder: the package is copied there, then the description
// is completed with the package's name, size and SHA-256, signed with the Ed25519 key
// of aKeyFile and written. aDescriptionFile is a JSON object with "version",
// "releaseNotes" and "news". Every file is replaced atomically; the description only
// once its package is in place. False with aError set on failure; aSummary says what
// was published.
bool Publish(const QString &aDescriptionFile, const QString &aPackageFile, const QString &aKeyFile,
             const QString &aFolder, QString *aError, QString *aSummary = nullptr);

} // namespace SyncDownloads
