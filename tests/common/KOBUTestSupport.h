#pragma once

#include "KOBUCredentialStore.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUModelsBase.h"
#include "KOBUPersistancyHandler.h"

#include <QApplication>
#include <QHash>
#include <QQueue>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

class QAbstractItemView;

#include <functional>
#include <memory>

// Replaces the program's dialogs while it lives: records every message and answers
// questions from a queue (OK when the queue is empty).
class TKOBURecordingDialogs : public TKOBUDialogService
{
public:
    struct Message
    {
        QString text;
        QString caption;
        bool withCancel = false;
        bool alert = false;
        QThread *thread = nullptr; // the thread the dialog was shown on
        bool popup = false;
        QString anchor;          // a popup's anchor (its object name)
        int width = 0;           // a popup's width
        bool ignoreKeys = false; // Enter and Escape do not close the message
    };

    // Installs a recorder and returns it; the previous service comes back when the
    // returned guard is destroyed.
    class Guard
    {
    public:
        Guard();
        TKOBURecordingDialogs *operator->() const { return fRecorder.get(); }
        TKOBURecordingDialogs &operator*() const { return *fRecorder; }

    private:
        std::shared_ptr<TKOBURecordingDialogs> fRecorder;
        KOBUDialogs::Service::TScoped fScoped;
    };

    int MessageDlg(const QString &aText, bool aWithCancel, const QString &aCaption,
                   bool aIgnoreKeys) override;
    void AlertDlg(const QString &aText, const QString &aCaption) override;
    // Recorded in openAsked; answered from fileNames.
    QString OpenFileName(const QString &aCaption, const QString &aDir, const QString &aFilter,
                         const QString &aInitialFilter) override;
    // Recorded in saveDialogs (caption, folder, filter, default suffix).
    QString SaveFileName(const QString &aCaption, const QString &aDir, const QString &aFilter,
                         const QString &aDefaultSuffix) override;
    // Recorded as a message with popup set; answered from popupAnswers (mrYes, the "OK"
    // button, when it is empty). onPopup, when set, runs while the popup is "open".
    int PopupDlg(const QString &aText, bool aWithCancel, QWidget *aAnchor, int aWidth) override;

    QList<Message> messages;
    QQueue<int> answers;
    QQueue<int> popupAnswers;
    std::function<void()> onPopup;
    QQueue<QString> fileNames;
    // Every open-file question: caption, folder, filter and the filter selected at first.
    QList<QStringList> openAsked;
    QList<QStringList> saveDialogs;

    QStringList texts() const;
};

// The objects reachable from aObject (QObject children, a model's submodels, a module's sub
// modules and models) that live in another thread than aThread. aReached, when given,
// gets the number of objects reached.
int ObjectsOutsideThread(QObject *aObject, QThread *aThread, int *aReached = nullptr);

// A double click on aRect of aView's viewport as a user makes it: a click, then the double
// click event (QTest's own double click does not reach item views here).
void DoubleClickItem(QAbstractItemView *aView, const QRect &aRect);

// Runs aAction on the modal dialog of class D as soon as the event loop shows it (for a
// dialog run with exec); gives up after aTries turns of the loop.
template<class D> void WhenModal(std::function<void(D *)> aAction, int aTries = 50)
{
    QTimer::singleShot(0, [aAction, aTries] {
        if (auto *dlg = qobject_cast<D *>(QApplication::activeModalWidget()))
            aAction(dlg);
        else if (aTries > 0)
            WhenModal<D>(aAction, aTries - 1);
    });
}

// A model for tests: key, type code and a JSON text given from outside.
class TKOBUTestModel : public TKOBUModelBase
{
    Q_OBJECT

public:
    explicit TKOBUTestModel(const QString &aKey = QStringLiteral("k"),
                            TKOBUModelBase *aMaster = nullptr)
        : TKOBUModelBase(aMaster)
        , key(aKey)
    {}

    QString Typ() const override { return QStringLiteral("TEST"); }
    QString GetKey() const override { return key; }
    TKOBUSyncArgs GetArgsToSaveOnSync() const override { return {key, Typ(), json}; }

    QString key;
    QString json = QStringLiteral("{}");
};

// A persistence handler that records what it is asked and answers as told.
class TKOBURecordingHandler : public TKOBUModelPersistancyHandler
{
public:
    explicit TKOBURecordingHandler(QString aName, QStringList *aLog = nullptr)
        : TKOBUModelPersistancyHandler(QString())
        , name(std::move(aName))
        , log(aLog)
    {}

    bool SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args) override;

    QString name;
    QStringList *log;
    bool saveResult = true;
    bool throwOnSave = false;
    QList<TKOBUSyncArgs> savedArgs;
};

// A local handler that records what is written to the settings file.
class TSettingsRecorder : public TKOBUModelPersistancyHandler
{
public:
    TSettingsRecorder()
        : TKOBUModelPersistancyHandler(QString())
    {}
    void SaveSettings(TKOBUModelBase *aModel) override
    {
        threads << QThread::currentThread();
        if (!failure.isEmpty())
            throw EKOBUError(failure);
        saved << aModel->GetAsJSONText();
    }
    QStringList saved;
    QList<QThread *> threads; // the thread of every call
    QString failure;          // thrown when set
};

// A credential store in memory; installed while its guard lives. Like the real one it
// answers later, on the GUI thread. It is available unless told otherwise.
class TKOBUMemoryCredentialStore : public TKOBUCredentialStore
{
public:
    class Guard
    {
    public:
        Guard();
        TKOBUMemoryCredentialStore *operator->() const { return fStore.get(); }

    private:
        std::shared_ptr<TKOBUMemoryCredentialStore> fStore;
        KOBUCredentials::Service::TScoped fScoped;
    };

    TAvailability Availability() const override { return availability; }
    void Probe(QObject *aContext, ProbeDone aDone = {}) override;
    void ReadPassword(const QString &aUser, QObject *aContext, ReadDone aDone) override;
    void WritePassword(const QString &aUser, const QString &aPassword, QObject *aContext,
                       WriteDone aDone = {}) override;
    void DeletePassword(const QString &aUser, QObject *aContext, WriteDone aDone = {}) override;

    // Marks the store as one the probe did not find.
    void makeUnavailable() { availability = TAvailability::Unavailable; }

    QHash<QString, QString> passwords;
    QStringList log;
    TAvailability availability = TAvailability::Available;
    // What writes and deletes answer.
    TKOBUCredentialResult writeResult = TKOBUCredentialResult::Ok;
    TKOBUCredentialResult deleteResult = TKOBUCredentialResult::Ok;
};
