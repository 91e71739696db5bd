#include "KOBUCredentialStore.h"

#include "KOBUGuiThread.h"

#include <QLoggingCategory>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include <mutex>

Q_LOGGING_CATEGORY(lcCredentials, "kobu.credentials")

namespace {

const QString kService = QStringLiteral("KOBU");

bool isMissingBackend(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented ||
           e == QKeychain::AccessDeniedByUser || e == QKeychain::OtherError;
}

} // namespace

void TKOBUSystemCredentialStore::ReadPassword(const QString &aUser, QObject *aContext,
                                              ReadDone aDone)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(aUser);
    QPointer<QObject> context(aContext);
    QObject::connect(job, &QKeychain::Job::finished, job, [this, job, context, aDone] {
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
            qCWarning(lcCredentials) << "Reading the saved password failed:" << job->errorString();
            if (isMissingBackend(job->error()))
                fUnavailable = true;
        }
        if (context && aDone)
            aDone(job->error() == QKeychain::NoError, job->textData());
    });
    job->start();
}

void TKOBUSystemCredentialStore::WritePassword(const QString &aUser, const QString &aPassword,
                                               WriteDone aDone)
{
    RunOnGuiThread(
        [this, aUser, aPassword, aDone] {
            auto *job = new QKeychain::WritePasswordJob(kService);
            job->setAutoDelete(true);
            job->setKey(aUser);
            job->setTextData(aPassword);
            QObject::connect(job, &QKeychain::Job::finished, job, [this, job, aDone] {
                const bool ok = job->error() == QKeychain::NoError;
                if (!ok) {
                    qCWarning(lcCredentials) << "Saving the password failed:" << job->errorString();
                    if (isMissingBackend(job->error()))
                        fUnavailable = true;
                }
                if (aDone)
                    aDone(ok, ok ? QString() : job->errorString());
            });
            job->start();
        },
        false);
}

void TKOBUSystemCredentialStore::DeletePassword(const QString &aUser, WriteDone aDone)
{
    RunOnGuiThread(
        [aUser, aDone] {
            auto *job = new QKeychain::DeletePasswordJob(kService);
            job->setAutoDelete(true);
            job->setKey(aUser);
            QObject::connect(job, &QKeychain::Job::finished, job, [job, aDone] {
                const bool ok =
                    job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
                if (aDone)
                    aDone(ok, ok ? QString() : job->errorString());
            });
            job->start();
        },
        false);
}

namespace KOBUCredentials {
namespace {

struct State
{
    std::mutex mutex;
    std::unique_ptr<TKOBUCredentialStore> store;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

std::unique_ptr<TKOBUCredentialStore> SetStore(std::unique_ptr<TKOBUCredentialStore> aStore)
{
    std::lock_guard lock(state().mutex);
    std::swap(state().store, aStore);
    return aStore;
}

TKOBUCredentialStore &Store()
{
    std::lock_guard lock(state().mutex);
    if (!state().store)
        state().store = std::make_unique<TKOBUSystemCredentialStore>();
    return *state().store;
}

QString UnavailableMessage()
{
    return QStringLiteral("Auf diesem Rechner steht kein Schlüsselbund des Betriebssystems zur "
                          "Verfügung.\r\nIhr Passwort kann daher nicht gespeichert werden und muss "
                          "bei jeder Anmeldung eingegeben werden.");
}

} // namespace KOBUCredentials
