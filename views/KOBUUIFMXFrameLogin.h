#pragma once

#include "KOBUModuleEnvironment.h"
#include "KOBUScaling.h"
#include "KOBUUIHandlerFMX.h"

#include <QPointer>
#include <QThread>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class THvBasicParamSet;
class TKOBUUpdater;
class TKOBUEdit;
class TKOBUModelPersistancyHandler;
class TKOBUModuleLogin;

// Runs the I/O half of the login on a worker thread: authentication and the texts of
// the environment and its templates, through the remote handler only. What it fetched
// is read on the GUI thread once the thread has finished.
class TLoginThread : public QThread
{
    Q_OBJECT

public:
    TLoginThread(TKOBUModelPersistancyHandler *aRemote, QString aUser, QString aPassword);

    // What the thread fetched; read it after the thread has finished.
    const TKOBULoginFetch &Fetch() const { return fFetch; }

protected:
    void run() override;

private:
    TKOBUModelPersistancyHandler *fRemote;
    QString User;
    QString PAss;
    TKOBULoginFetch fFetch;
};

// The first view: user ID and password, the login on a worker thread, the push of the
// environment scope on success.
class TKOBUFMXFrameLogin : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameLogin(QWidget *AOwner = nullptr);
    ~TKOBUFMXFrameLogin() override;

    void Model2Frame() override;

    // Starts the login (login button, Enter); nothing while one runs.
    void StartLogin();
    bool LoginRunning() const { return fThread != nullptr; }
    // Shows the message of a login result (GUI thread) and, on success, pushes the
    // environment scope.
    void ReportLoginResult(TKOBULoginError aResult);

    // How long the destructor waits for a running login thread that it asked to stop.
    static constexpr int kStopWaitMs = 3000;

    // An offered update is shown but not started by the timer (/NoUpdate=Y).
    bool NoAutoUpdate = false;
    // Reads the switches of the view from the command line: "NoUpdate".
    void ApplyCommandLine(const THvBasicParamSet &aParams);
    // Downloads the offered update (the update button, and the timer): progress bar,
    // then the checked package is offered to the system's installer.
    void StartUpdate();
    // How long the offered update waits before it starts by itself.
    static constexpr int kAutoUpdateMs = 2000;

    TKOBUEdit *EditUserID = nullptr;
    QLineEdit *EditPWD = nullptr;
    QToolButton *BtnShowPWD = nullptr;
    QPushButton *BtnLogin = nullptr;
    QWidget *BusyIndicator = nullptr;
    QWidget *UpdateBand = nullptr;
    QPushButton *BtnUpdate = nullptr;
    QProgressBar *UpdateProgress = nullptr;
    QToolButton *BtnUpdateInfo = nullptr;
    QFrame *UpdatePopup = nullptr;
    QPlainTextEdit *UpdateMemo = nullptr;
    QLabel *NewsText = nullptr;
    QTimer *UpdateTimer = nullptr;
    TKOBUUpdater *Updater = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TKOBUModuleLogin *LoginModule() const;
    // GUI thread, when the login thread has ended: reads what it fetched into the
    // models, does the rest of the login, reports, and makes the view idle again.
    void LoginThreadTerminated();
    // The login's work after a granted login, before the push: login model, settings,
    // password store, local settings file. Returns the settings error text, if any.
    QString CompleteLogin(const TKOBULoginFetch &aFetch);
    void FillSavedPassword();
    // The update check's answer: the band, the popup, the news, the release notes.
    void UpdateChecked(bool aOffered);
    void AutoUpdate();
    void UpdateDownloaded(const QString &aPath);
    void UpdateProblem(const QString &aText);
    // The release notes of the check reach the info model (once the login made it).
    void DeliverReleaseNotes();
    // Shows "FESTSTELLTASTE eingeschaltet !" when Caps Lock is on, once per keyboard state.
    void WarnOfCapsLock();

    QPointer<TLoginThread> fThread;
    // The password in EditPWD came from the credential store: it stays masked.
    bool fPasswordFromStore = false;
    // A password was saved for this user before: the login saves it again.
    bool fPasswordSaved = false;
    bool fSavePasswordOfLogin = false;
    bool fUnavailableTold = false;
    // The Caps Lock warning was shown and Caps Lock has not been seen off since.
    bool fCapsLockTold = false;
    // The verified release notes of the newest version (ours or a newer one).
    QString fReleaseNotes;
    bool fLoggedIn = false;
};
