#include "KOBUTestSupport.h"

#include "KOBUError.h"

TKOBURecordingDialogs::Guard::Guard()
    : fRecorder(new TKOBURecordingDialogs)
    , fPrevious(KOBUDialogs::SetService(std::unique_ptr<TKOBUDialogService>(fRecorder)))
{}

TKOBURecordingDialogs::Guard::~Guard()
{
    KOBUDialogs::SetService(std::move(fPrevious));
}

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
    : fStore(new TKOBUMemoryCredentialStore)
    , fPrevious(KOBUCredentials::SetStore(std::unique_ptr<TKOBUCredentialStore>(fStore)))
{}

TKOBUMemoryCredentialStore::Guard::~Guard()
{
    KOBUCredentials::SetStore(std::move(fPrevious));
}

void TKOBUMemoryCredentialStore::ReadPassword(const QString &aUser, QObject *aContext,
                                              ReadDone aDone)
{
    log << QStringLiteral("read:") + aUser;
    const bool found = !unavailable && passwords.contains(aUser);
    const QString password = passwords.value(aUser);
    QMetaObject::invokeMethod(
        aContext, [aDone, found, password] { aDone(found, password); }, Qt::QueuedConnection);
}

void TKOBUMemoryCredentialStore::WritePassword(const QString &aUser, const QString &aPassword,
                                               WriteDone aDone)
{
    log << QStringLiteral("write:") + aUser;
    if (!unavailable)
        passwords.insert(aUser, aPassword);
    if (aDone)
        aDone(!unavailable, unavailable ? QStringLiteral("kein Schlüsselbund") : QString());
}

void TKOBUMemoryCredentialStore::DeletePassword(const QString &aUser, WriteDone aDone)
{
    log << QStringLiteral("delete:") + aUser;
    passwords.remove(aUser);
    if (aDone)
        aDone(true, QString());
}
