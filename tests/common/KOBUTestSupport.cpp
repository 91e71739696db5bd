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
