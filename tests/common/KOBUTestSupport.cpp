#include "KOBUTestSupport.h"

#include "KOBUError.h"

#include <QCoreApplication>

TKOBURecordingDialogs::Guard::Guard()
    : fRecorder(std::make_shared<TKOBURecordingDialogs>())
    , fScoped(fRecorder)
{}

int TKOBURecordingDialogs::MessageDlg(const QString &aText, bool aWithCancel,
                                      const QString &aCaption, bool)
{
    messages.append({aText, aCaption, aWithCancel, false, QThread::currentThread()});
    return answers.isEmpty() ? mrOk : answers.dequeue();
}

void TKOBURecordingDialogs::AlertDlg(const QString &aText, const QString &aCaption)
{
    messages.append({aText, aCaption, false, true, QThread::currentThread()});
}

QString TKOBURecordingDialogs::OpenFileName(const QString &, const QString &, const QString &)
{
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString TKOBURecordingDialogs::SaveFileName(const QString &, const QString &, const QString &)
{
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QStringList TKOBURecordingDialogs::texts() const
{
    QStringList t;
    for (const Message &m : messages)
        t << m.text;
    return t;
}

bool TKOBURecordingHandler::SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args)
{
    if (log)
        *log << name + QLatin1Char(':') + aModel->GetKey();
    savedArgs.append(Args);
    if (throwOnSave)
        throw EKOBUError(QStringLiteral("Datei gesperrt"));
    return saveResult;
}

TKOBUMemoryCredentialStore::Guard::Guard()
    : fStore(std::make_shared<TKOBUMemoryCredentialStore>())
    , fScoped(fStore)
{}

void TKOBUMemoryCredentialStore::Probe(QObject *aContext, ProbeDone aDone)
{
    log << QStringLiteral("probe");
    const bool available = availability == TAvailability::Available;
    if (aDone)
        QMetaObject::invokeMethod(
            aContext, [aDone, available] { aDone(available); }, Qt::QueuedConnection);
}

void TKOBUMemoryCredentialStore::ReadPassword(const QString &aUser, QObject *aContext,
                                              ReadDone aDone)
{
    log << QStringLiteral("read:") + aUser;
    const bool found = Available() && passwords.contains(aUser);
    const QString password = passwords.value(aUser);
    QMetaObject::invokeMethod(
        aContext, [aDone, found, password] { aDone(found, password); }, Qt::QueuedConnection);
}

void TKOBUMemoryCredentialStore::WritePassword(const QString &aUser, const QString &aPassword,
                                               QObject *aContext, WriteDone aDone)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    log << QStringLiteral("write:") + aUser;
    const TKOBUCredentialResult result =
        Available() ? writeResult : TKOBUCredentialResult::Unavailable;
    if (result == TKOBUCredentialResult::Ok)
        passwords.insert(aUser, aPassword);
    if (aDone)
        QMetaObject::invokeMethod(
            aContext, [aDone, result] { aDone(result); }, Qt::QueuedConnection);
}

void TKOBUMemoryCredentialStore::DeletePassword(const QString &aUser, QObject *aContext,
                                                WriteDone aDone)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    log << QStringLiteral("delete:") + aUser;
    const TKOBUCredentialResult result =
        Available() ? deleteResult : TKOBUCredentialResult::Unavailable;
    if (result == TKOBUCredentialResult::Ok)
        passwords.remove(aUser);
    if (aDone)
        QMetaObject::invokeMethod(
            aContext, [aDone, result] { aDone(result); }, Qt::QueuedConnection);
}
