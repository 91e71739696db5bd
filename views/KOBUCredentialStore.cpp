/*
 * Runs each access to the operating system's credential store as an asynchronous QKeychain job and
 * hands the outcome to a callback. A job's error is reduced to a TKOBUCredentialResult, logged if
 * it is a failure, and then passed on. The store and the callbacks share one TState, which
 * remembers whether a backend can be reached. Probe settles that question, and later jobs can only
 * turn the answer to Unavailable. The functions at the end translate results into the German texts
 * for the user.
 */
#include "KOBUCredentialStore.h"

#include "KOBUViewsLogging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <atomic>

namespace {

// Reads, writes and deletes must use the same service name; changing it would put the passwords
// already stored out of reach.
const QString kService = QStringLiteral("KOBU");
// The key the probe reads; no password is ever stored under it.
const QString kProbeKey = QStringLiteral("KOBU-probe");

// Meaningful only once the job has finished. Errors without a case of their own count as Failed.
TKOBUCredentialResult resultOf(const QKeychain::Job *aJob)
{
    switch (aJob->error()) {
    case QKeychain::NoError:
        return TKOBUCredentialResult::Ok;
    case QKeychain::EntryNotFound:
        return TKOBUCredentialResult::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return TKOBUCredentialResult::Unavailable;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return TKOBUCredentialResult::Denied;
    default:
        return TKOBUCredentialResult::Failed;
    }
}

// The probing flag and the waiting list have no lock, so the store's operations have to stay on
// the GUI thread. The check passes while no application object exists.
void assertGuiThread()
{
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

struct TKOBUSystemCredentialStore::TState
{
    // Atomic because Availability() reads it without the thread check that the other calls make.
    std::atomic<TAvailability> availability{TAvailability::Unknown};
    bool probing = false;
    // The QPointer turns null when the asking object is destroyed, and its callback is then
    // dropped.
    QList<std::pair<QPointer<QObject>, ProbeDone>> waiting;

    void noteResult(TKOBUCredentialResult aResult)
    {
        // Only a missing backend changes the availability; a denied or failed access does not show
        // that the store cannot be reached.
        if (aResult == TKOBUCredentialResult::Unavailable)
            availability = TAvailability::Unavailable;
    }
};

TKOBUSystemCredentialStore::TKOBUSystemCredentialStore()
    : fState(std::make_shared<TState>())
{}

TKOBUCredentialStore::TAvailability TKOBUSystemCredentialStore::Availability() const
{
    return fState->availability;
}

void TKOBUSystemCredentialStore::Probe(QObject *aContext, ProbeDone aDone)
{
    assertGuiThread();
    if (fState->availability != TAvailability::Unknown) {
        const bool available = fState->availability == TAvailability::Available;
        // The answer is known but still delivered through the event loop, so a caller gets its
        // callback after Probe has returned, just as with the first probe. Qt drops the queued
        // call if aContext dies first.
        if (aDone)
            QMetaObject::invokeMethod(
                aContext, [aDone, available] { aDone(available); }, Qt::QueuedConnection);
        return;
    }
    // Queued before the probing test, so that a caller arriving during a running probe receives
    // that probe's answer instead of starting a second job.
    if (aDone)
        fState->waiting.append({QPointer<QObject>(aContext), std::move(aDone)});
    if (fState->probing)
        return;
    fState->probing = true;
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(kProbeKey);
    // The job itself is the context here, not aContext: the result must reach the shared state and
    // all waiting callers even if the object that started the probe is gone.
    QObject::connect(job, &QKeychain::Job::finished, job, [state = fState, job] {
        const TKOBUCredentialResult result = resultOf(job);
        // NotFound is the expected answer, as nothing is stored under the probe key; it proves
        // that the store responded.
        const bool available =
            result == TKOBUCredentialResult::Ok || result == TKOBUCredentialResult::NotFound;
        if (!available)
            qCWarning(lcCredentials) << "No usable credential store:" << job->errorString();
        state->availability = available ? TAvailability::Available : TAvailability::Unavailable;
        state->probing = false;
        // The list is emptied before the callbacks run, so one that calls Probe again does not
        // change the list being walked. The availability is already set by then, and such a call
        // takes the short path above.
        for (const auto &[context, done] : std::exchange(state->waiting, {})) {
            if (context)
                done(available);
        }
    });
    job->start();
}

void TKOBUSystemCredentialStore::ReadPassword(const QString &aUser, QObject *aContext,
                                              ReadDone aDone)
{
    assertGuiThread();
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(aUser);
    // With aContext as receiver, Qt disconnects the handler when that object is destroyed; the job
    // still runs, but neither the callback nor the state update happens.
    QObject::connect(job, &QKeychain::Job::finished, aContext, [state = fState, job, aDone] {
        const TKOBUCredentialResult result = resultOf(job);
        // NotFound is an ordinary outcome, for instance when no password was saved, so it is not
        // logged and reaches the callback as aFound = false.
        if (result != TKOBUCredentialResult::Ok && result != TKOBUCredentialResult::NotFound) {
            qCWarning(lcCredentials) << "Reading the saved password failed:" << job->errorString();
            state->noteResult(result);
        }
        if (aDone)
            aDone(result == TKOBUCredentialResult::Ok, job->textData());
    });
    job->start();
}

void TKOBUSystemCredentialStore::WritePassword(const QString &aUser, const QString &aPassword,
                                               QObject *aContext, WriteDone aDone)
{
    assertGuiThread();
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(aUser);
    job->setTextData(aPassword);
    QObject::connect(job, &QKeychain::Job::finished, aContext, [state = fState, job, aDone] {
        const TKOBUCredentialResult result = resultOf(job);
        if (result != TKOBUCredentialResult::Ok) {
            qCWarning(lcCredentials) << "Saving the password failed:" << job->errorString();
            state->noteResult(result);
        }
        if (aDone)
            aDone(result);
    });
    job->start();
}

void TKOBUSystemCredentialStore::DeletePassword(const QString &aUser, QObject *aContext,
                                                WriteDone aDone)
{
    assertGuiThread();
    auto *job = new QKeychain::DeletePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(aUser);
    QObject::connect(job, &QKeychain::Job::finished, aContext, [state = fState, job, aDone] {
        TKOBUCredentialResult result = resultOf(job);
        // Nothing to delete is as good as deleted. This has to precede the failure test, or a
        // missing entry would be logged and reported as an error.
        if (result == TKOBUCredentialResult::NotFound)
            result = TKOBUCredentialResult::Ok;
        if (result != TKOBUCredentialResult::Ok) {
            qCWarning(lcCredentials) << "Deleting the password failed:" << job->errorString();
            state->noteResult(result);
        }
        if (aDone)
            aDone(result);
    });
    job->start();
}

// Each call makes a store with its own state, whose availability is Unknown until it is probed.
std::shared_ptr<TKOBUCredentialStore> KOBUMakeSystemCredentialStore()
{
    return std::make_shared<TKOBUSystemCredentialStore>();
}

namespace KOBUCredentials {
namespace {

// aOutcome says what did not happen and is appended to the cause, as in "... wurde abgelehnt. Das
// Passwort wurde nicht gespeichert." The text for Unavailable already names the consequence, so
// aOutcome is left out there.
QString errorText(TKOBUCredentialResult aResult, const QString &aOutcome)
{
    switch (aResult) {
    case TKOBUCredentialResult::Ok:
        return {};
    case TKOBUCredentialResult::Unavailable:
        return UnavailableMessage();
    case TKOBUCredentialResult::Denied:
        return QStringLiteral("Der Zugriff auf den Schlüsselbund wurde abgelehnt. ") + aOutcome;
    case TKOBUCredentialResult::NotFound:
    case TKOBUCredentialResult::Failed:
        break;
    }
    return QStringLiteral("Der Schlüsselbund des Betriebssystems meldet einen Fehler. ") + aOutcome;
}

} // namespace

QString UnavailableMessage()
{
    return QStringLiteral("Auf diesem Rechner steht kein Schlüsselbund des Betriebssystems zur "
                          "Verfügung.\r\nIhr Passwort kann daher nicht gespeichert werden und muss "
                          "bei jeder Anmeldung eingegeben werden.");
}

QString WriteErrorText(TKOBUCredentialResult aResult)
{
    return errorText(aResult, QStringLiteral("Das Passwort wurde nicht gespeichert."));
}

QString DeleteErrorText(TKOBUCredentialResult aResult)
{
    return errorText(aResult, QStringLiteral("Das gespeicherte Passwort wurde nicht gelöscht."));
}

} // namespace KOBUCredentials
