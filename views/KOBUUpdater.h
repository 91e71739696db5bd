#pragma once

#include "KOBUService.h"
#include "KOBUUpdateDescription.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>

// One fetch of a file of the sync server's download folder. Emits Progress while it
// runs and Finished once; destroying it aborts it.
class TKOBUUpdateFetch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void Progress(qint64 aDone, qint64 aTotal);
    // aError empty: aBody is the whole file.
    void Finished(const QByteArray &aBody, const QString &aError);
};

// Where program updates come from and what the program may do with them (GUI
// thread). The real one fetches from the sync server (host and port as for the sync
// service) through the system's proxy; tests install their own.
class TKOBUUpdateSource
{
public:
    virtual ~TKOBUUpdateSource() = default;
    // The key descriptions must be signed with (32 bytes); empty: none is configured.
    virtual QByteArray PublicKey() const = 0;
    // The host of the system's HTTP proxy for the server, empty when none is used.
    virtual QString ProxyHost() const = 0;
    // Starts fetching aFileName, refusing more than aMaxBytes; aContext owns the fetch.
    virtual TKOBUUpdateFetch *Fetch(const QString &aFileName, qint64 aMaxBytes,
                                    QObject *aContext) = 0;
    // Hands a verified package to the system's package installer.
    virtual bool OpenPackage(const QString &aPath) = 0;
    // Where verified packages are kept: "KOBU/Updates" in the application-data folder.
    virtual QString PackageFolder() const;
};

// The real source, from this process's command line and environment.
std::shared_ptr<TKOBUUpdateSource> KOBUMakeUpdateSource();
// The real source from these (aArguments with the program's path first): host and port
// as the sync service's, the update key as TSyncTransportSettings reads it.
std::shared_ptr<TKOBUUpdateSource>
KOBUMakeHttpUpdateSource(const QStringList &aArguments, const QProcessEnvironment &aEnvironment);

namespace KOBUUpdates {
using Service =
    TKOBUService<TKOBUUpdateSource, TKOBUServiceThreads::GuiThread, &KOBUMakeUpdateSource>;

QString InvalidUpdateText();
} // namespace KOBUUpdates

// Checks for an update and downloads it. An update is offered only when the
// description was fetched, its signature verified and its version is higher than
// this program's; a package is kept only when its size and SHA-256 are the signed
// description's.
class TKOBUUpdater : public QObject
{
    Q_OBJECT

public:
    explicit TKOBUUpdater(QObject *aParent = nullptr);

    // Fetches the description; Checked follows (at once without a key).
    void Check();
    // Fetches the offered package; Downloaded or Problem follows.
    void Download();

    bool Offered() const { return fOffered; }
    bool Downloading() const { return fFetch != nullptr; }
    // The verified description (empty before and after a failed check).
    const KOBUUpdate::TDescription &Description() const { return fDescription; }
    // The description was verified (its version may be ours or older).
    bool Verified() const { return fVerified; }

signals:
    void Checked(bool aOffered);
    void Progress(qint64 aDone, qint64 aTotal);
    // The verified package lies at aPath.
    void Downloaded(const QString &aPath);
    // What the user must be told (a refused description or package, a failed download).
    void Problem(const QString &aText);

private:
    void descriptionArrived(const QByteArray &aBody, const QString &aError);
    void packageArrived(const QByteArray &aBody, const QString &aError);

    std::shared_ptr<TKOBUUpdateSource> fSource;
    QPointer<TKOBUUpdateFetch> fFetch;
    KOBUUpdate::TDescription fDescription;
    bool fVerified = false;
    bool fOffered = false;
};
