/*
 * Looks for a newer program version on the sync server, downloads its package and stores it. Check
 * takes the source from the service and fetches the description, whose signature is verified;
 * Download then fetches the package named there, and packageArrived saves it only if it matches
 * the description. The files travel over plain HTTP, so acceptance rests on the public key and the
 * signed description. Fetches answer later through signals, with the current one held in fFetch.
 * Check must come first, as it sets the source and the state that Download relies on.
 */
#include "KOBUUpdater.h"

#include "HvkBasicParamSet.h"
#include "KOBUAppInfo.h"
#include "KOBUSyncClientController.h"
#include "KOBUViewsLogging.h"
#include "SyncTransportSettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>

namespace {

bool isLoopback(const QString &aHost)
{
    return aHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(aHost).isLoopback();
}

// The system's proxy configuration, but never for this machine itself.
class TUpdateProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &aQuery) override
    {
        if (isLoopback(aQuery.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(aQuery);
    }
};

// Updates from the sync server's download folder over HTTP.
class THttpUpdateSource : public TKOBUUpdateSource
{
public:
    THttpUpdateSource(const QStringList &aArguments, const QProcessEnvironment &aEnvironment)
        : fSettings(TSyncTransportSettings::FromSources(aArguments, aEnvironment))
    {
        THvBasicParamSet params;
        // The first argument is the program itself, so it is skipped; an empty list stays empty.
        params.SetFromArguments(aArguments.mid(1));
        // fSettings is complete here, as it is built in the initialiser list; its DefaultHost is
        // passed on for the address.
        fAddress = TKOBUSyncClientController::AddressFromParams(params, fSettings.DefaultHost);
        if (fSettings.UpdatePublicKey.isEmpty())
            return;
        // A missing key and one that cannot be decoded both leave fKey empty, and Check makes no
        // request without a key. Only the second case is logged as a warning.
        if (const std::optional<QByteArray> key =
                KOBUUpdate::DecodePublicKey(fSettings.UpdatePublicKey))
            fKey = *key;
        else
            qCWarning(lcUpdate) << "The update key is not the Base64 of 32 bytes; no update "
                                   "is offered";
    }

    QByteArray PublicKey() const override { return fKey; }

    QString ProxyHost() const override
    {
        // Asks the same kind of factory that Fetch installs, with the address of the description,
        // so the answer follows the rule the download uses. The first entry that names a real
        // proxy counts; a direct connection gives an empty string.
        TUpdateProxyFactory factory;
        for (const QNetworkProxy &proxy :
             factory.queryProxy(QNetworkProxyQuery(url(KOBUUpdate::DescriptionFileName())))) {
            if (proxy.type() != QNetworkProxy::NoProxy &&
                proxy.type() != QNetworkProxy::DefaultProxy)
                return proxy.hostName();
        }
        return {};
    }

    TKOBUUpdateFetch *Fetch(const QString &aFileName, qint64 aMaxBytes, QObject *aContext) override
    {
        auto *fetch = new TKOBUUpdateFetch(aContext);
        // Its own manager: it goes with the fetch, long before the application.
        auto *manager = new QNetworkAccessManager(fetch);
        // The manager takes ownership of the factory. Manager and reply hang below the fetch, so
        // deleting the fetch also ends a running transfer.
        manager->setProxyFactory(new TUpdateProxyFactory);
        QNetworkRequest request(url(aFileName));
        // Qt aborts the transfer when no bytes move for this time, and the fetch then finishes
        // with an error.
        request.setTransferTimeout(fSettings.TimeoutMs);
        QNetworkReply *reply = manager->get(request);
        // Shared by the two handlers below, which outlive this call.
        const auto tooLarge = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::downloadProgress, fetch,
                         [fetch, reply, aMaxBytes, tooLarge](qint64 aDone, qint64 aTotal) {
                             // A body of exactly aMaxBytes passes. The announced total is tested
                             // too, so an oversized file is stopped before its bytes have arrived.
                             // The flag must be set before abort, because abort emits finished at
                             // once and that handler reads it.
                             if (aDone > aMaxBytes || aTotal > aMaxBytes) {
                                 *tooLarge = true;
                                 reply->abort();
                                 return;
                             }
                             // Qt reports a total of -1 when the server names no length; the limit
                             // then stands in for it. With a limit of 1000 and 400 bytes done,
                             // Progress carries 400 and 1000.
                             emit fetch->Progress(aDone, aTotal > 0 ? aTotal : aMaxBytes);
                         });
        QObject::connect(reply, &QNetworkReply::finished, fetch, [fetch, reply, tooLarge] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The size test comes before the error test, as an aborted reply also carries an error
            // and its text would hide the real reason. Replies without an error but with another
            // status than 200, such as 204, count as failures.
            if (*tooLarge)
                emit fetch->Finished({}, QStringLiteral("Die Datei ist größer als angekündigt."));
            else if (reply->error() != QNetworkReply::NoError)
                emit fetch->Finished({}, reply->errorString());
            else if (status != 200)
                emit fetch->Finished({}, QStringLiteral("HTTP-Status %1").arg(status));
            else
                emit fetch->Finished(reply->readAll(), QString());
        });
        return fetch;
    }

    bool OpenPackage(const QString &aPath) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(aPath));
    }

private:
    QUrl url(const QString &aFileName) const
    {
        QUrl u;
        u.setScheme(QStringLiteral("http"));
        u.setHost(fAddress.Host);
        u.setPort(fAddress.Port);
        u.setPath(QStringLiteral("/downloads/") + aFileName);
        return u;
    }

    TSyncTransportSettings fSettings;
    TSyncServerAddress fAddress;
    QByteArray fKey;
};

} // namespace

QString TKOBUUpdateSource::PackageFolder() const
{
    return QDir(KOBULocalAppDataFolder()).filePath(QStringLiteral("KOBU/Updates"));
}

std::shared_ptr<TKOBUUpdateSource> KOBUMakeUpdateSource()
{
    // QCoreApplication::arguments needs an application object; without one the environment alone
    // supplies the settings.
    const QStringList args =
        QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return KOBUMakeHttpUpdateSource(args, QProcessEnvironment::systemEnvironment());
}

std::shared_ptr<TKOBUUpdateSource> KOBUMakeHttpUpdateSource(const QStringList &aArguments,
                                                            const QProcessEnvironment &aEnvironment)
{
    return std::make_shared<THttpUpdateSource>(aArguments, aEnvironment);
}

QString KOBUUpdates::InvalidUpdateText()
{
    return QStringLiteral("Das Update ist nicht gültig signiert und wird nicht installiert.");
}

TKOBUUpdater::TKOBUUpdater(QObject *aParent)
    : QObject(aParent)
{}

void TKOBUUpdater::Check()
{
    // The source is kept for the later Download, so description and package come from the same
    // one. The results of an earlier check are cleared before the new one starts, and Download
    // does nothing until an offer is confirmed.
    fSource = KOBUUpdates::Service::Get();
    fVerified = false;
    fOffered = false;
    fDescription = {};
    if (fSource->PublicKey().isEmpty()) {
        qCInfo(lcUpdate) << "No update key is configured: no update check";
        emit Checked(false);
        return;
    }
    // Ends a fetch that is still running, check or download, so its Finished cannot arrive amid
    // the new check.
    delete fFetch;
    fFetch =
        fSource->Fetch(KOBUUpdate::DescriptionFileName(), KOBUUpdate::kMaxDescriptionBytes, this);
    connect(fFetch, &TKOBUUpdateFetch::Finished, this, &TKOBUUpdater::descriptionArrived);
}

void TKOBUUpdater::descriptionArrived(const QByteArray &aBody, const QString &aError)
{
    // The fetch is still emitting Finished, so it may only be deleted later. Clearing the pointer
    // now lets Download start from a handler of Checked.
    fFetch->deleteLater();
    fFetch = nullptr;
    if (!aError.isEmpty()) {
        qCWarning(lcUpdate).noquote() << "Update check failed:" << aError;
        emit Checked(false);
        return;
    }
    const KOBUUpdate::TReadResult read = KOBUUpdate::ReadSigned(aBody, fSource->PublicKey());
    if (read.Verdict != KOBUUpdate::TVerdict::Valid) {
        qCWarning(lcUpdate).noquote() << "Update description refused:" << read.Error;
        // An unreadable description is only logged; other refusals are also shown to the user.
        // Both end with Checked(false).
        if (read.Verdict != KOBUUpdate::TVerdict::Unreadable)
            emit Problem(KOBUUpdates::InvalidUpdateText());
        emit Checked(false);
        return;
    }
    // Set for a valid signature even if the version is not newer; fOffered needs both. A
    // description of our own version compares as 0 and is not offered.
    fVerified = true;
    fDescription = read.Description;
    fOffered = KOBUUpdate::CompareVersions(fDescription.Version, KOBUProgramVersion()) > 0;
    qCInfo(lcUpdate).noquote() << "Update description of version" << fDescription.Version
                               << (fOffered ? "offered" : "is not newer than ours");
    emit Checked(fOffered);
}

void TKOBUUpdater::Download()
{
    // A call while a fetch runs is ignored. The offer survives a failed download, so calling again
    // tries once more.
    if (!fOffered || fFetch)
        return;
    // The size from the signed description is the limit, so a larger file is stopped during the
    // transfer.
    fFetch = fSource->Fetch(fDescription.Package, fDescription.Size, this);
    connect(fFetch, &TKOBUUpdateFetch::Progress, this, &TKOBUUpdater::Progress);
    connect(fFetch, &TKOBUUpdateFetch::Finished, this, &TKOBUUpdater::packageArrived);
}

void TKOBUUpdater::packageArrived(const QByteArray &aBody, const QString &aError)
{
    fFetch->deleteLater();
    fFetch = nullptr;
    if (!aError.isEmpty()) {
        qCWarning(lcUpdate).noquote() << "Update download failed:" << aError;
        emit Problem(QStringLiteral("Das Update konnte nicht geladen werden:\r\n") + aError);
        return;
    }
    QString why;
    // Checked in memory before the file is opened, so a refused package never reaches the disk.
    if (!KOBUUpdate::MatchesPackage(fDescription, aBody, &why)) {
        // Nothing of it is kept, let alone run.
        qCWarning(lcUpdate).noquote() << "Update package refused:" << why;
        emit Problem(KOBUUpdates::InvalidUpdateText());
        return;
    }
    const QString folder = fSource->PackageFolder();
    const QString path = QDir(folder).filePath(fDescription.Package);
    QSaveFile file(path);
    // The order matters: the folder must exist before open. QSaveFile writes to a temporary file
    // and puts it at path only on commit, so a failed or short write leaves no partial package
    // there and keeps an earlier one.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(aBody) != aBody.size() || !file.commit()) {
        qCWarning(lcUpdate).noquote() << "Update package not saved:" << file.errorString();
        emit Problem(QStringLiteral("Das Update konnte nicht gespeichert werden:\r\n") + path +
                     QStringLiteral("\r\n") + file.errorString());
        return;
    }
    qCInfo(lcUpdate).noquote() << "Update package verified and saved:" << path;
    emit Downloaded(QDir::toNativeSeparators(path));
}
