#include "KOBUTestSupport.h"

#include "KOBUError.h"

#include "KOBUModuleBase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSet>
#include <QTest>

namespace {

// aSeen ends cycles and makes an object reached by two paths count once, for example a submodel
// that is also a QObject child. Submodels, sub modules and models are walked separately because
// the child list need not contain them.
int objectsOutside(QObject *aObject, QThread *aThread, QSet<QObject *> &aSeen)
{
    if (!aObject || aSeen.contains(aObject))
        return 0;
    aSeen.insert(aObject);
    int outside = aObject->thread() == aThread ? 0 : 1;
    for (QObject *child : aObject->children())
        outside += objectsOutside(child, aThread, aSeen);
    if (auto *model = qobject_cast<TKOBUModelBase *>(aObject)) {
        for (TKOBUModelBase *sub : model->Submodels())
            outside += objectsOutside(sub, aThread, aSeen);
    }
    if (auto *module = qobject_cast<TKOBUModuleBase *>(aObject)) {
        for (TKOBUModuleBase *sub : module->SubModules())
            outside += objectsOutside(sub, aThread, aSeen);
        for (TKOBUModelBase *m : module->Models().Values())
            outside += objectsOutside(m, aThread, aSeen);
    }
    return outside;
}

} // namespace

int ObjectsOutsideThread(QObject *aObject, QThread *aThread, int *aReached)
{
    QSet<QObject *> seen;
    const int outside = objectsOutside(aObject, aThread, seen);
    // The start object counts too. A null aObject gives 0 outside and 0 reached, so aReached shows
    // whether a result of 0 means anything.
    if (aReached)
        *aReached = int(seen.size());
    return outside;
}

// fRecorder is declared before fScoped, so it exists when the service is installed and is released
// only after fScoped has gone.
TKOBURecordingDialogs::Guard::Guard()
    : fRecorder(std::make_shared<TKOBURecordingDialogs>())
    , fScoped(fRecorder)
{}

int TKOBURecordingDialogs::MessageDlg(const QString &aText, bool aWithCancel,
                                      const QString &aCaption, bool aIgnoreKeys)
{
    Message m;
    m.text = aText;
    m.caption = aCaption;
    m.withCancel = aWithCancel;
    m.ignoreKeys = aIgnoreKeys;
    m.thread = QThread::currentThread();
    messages.append(m);
    return answers.isEmpty() ? mrOk : answers.dequeue();
}

void TKOBURecordingDialogs::AlertDlg(const QString &aText, const QString &aCaption)
{
    Message m;
    m.text = aText;
    m.caption = aCaption;
    m.alert = true;
    m.thread = QThread::currentThread();
    messages.append(m);
}

QString TKOBURecordingDialogs::OpenFileName(const QString &aCaption, const QString &aDir,
                                            const QString &aFilter, const QString &aInitialFilter)
{
    openAsked.append({aCaption, aDir, aFilter, aInitialFilter});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

// Shares fileNames with OpenFileName, so names must be queued in the order in which the dialogs
// come.
QString TKOBURecordingDialogs::SaveFileName(const QString &aCaption, const QString &aDir,
                                            const QString &aFilter, const QString &aDefaultSuffix)
{
    saveDialogs.append({aCaption, aDir, aFilter, aDefaultSuffix});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

int TKOBURecordingDialogs::PopupDlg(const QString &aText, bool aWithCancel, QWidget *aAnchor,
                                    int aWidth)
{
    Message m;
    m.text = aText;
    m.withCancel = aWithCancel;
    m.thread = QThread::currentThread();
    m.popup = true;
    // Kept as a name, not a pointer, so the record stays readable after the widget is gone.
    m.anchor = aAnchor ? aAnchor->objectName() : QString();
    m.width = aWidth;
    messages.append(m);
    // The message is already recorded and the answer not yet taken, so onPopup can inspect the one
    // and queue the other.
    if (onPopup)
        onPopup();
    return popupAnswers.isEmpty() ? mrYes : popupAnswers.dequeue();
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
    // Recorded before the throw, so savedArgs holds failed attempts too.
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
    // Fixed at the call: makeUnavailable before the delivery does not change this answer. If
    // aContext is destroyed first, Qt drops the queued call.
    const bool available = availability == TAvailability::Available;
    if (aDone)
        QMetaObject::invokeMethod(
            aContext, [aDone, available] { aDone(available); }, Qt::QueuedConnection);
}

void TKOBUMemoryCredentialStore::ReadPassword(const QString &aUser, QObject *aContext,
                                              ReadDone aDone)
{
    log << QStringLiteral("read:") + aUser;
    // A separate flag tells a stored empty password from a missing one. Unlike in the other
    // methods, aDone is called without a check, so it must be set.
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
    // An unavailable store overrides writeResult. The map changes only on Ok, and before aDone
    // runs.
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
    // Removing an unknown user changes nothing and still answers deleteResult.
    if (result == TKOBUCredentialResult::Ok)
        passwords.remove(aUser);
    if (aDone)
        QMetaObject::invokeMethod(
            aContext, [aDone, result] { aDone(result); }, Qt::QueuedConnection);
}

void DoubleClickItem(QAbstractItemView *aView, const QRect &aRect)
{
    const QPoint pos = aRect.center();
    QTest::mouseClick(aView->viewport(), Qt::LeftButton, {}, pos);
    QMouseEvent event(QEvent::MouseButtonDblClick, pos, aView->viewport()->mapToGlobal(pos),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Returns only after the handlers have run. If one of them opens a dialog with exec, the call
    // stays here until that closes, so WhenModal has to be called beforehand.
    QApplication::sendEvent(aView->viewport(), &event);
}
