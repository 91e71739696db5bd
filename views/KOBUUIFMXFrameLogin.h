#pragma once

#include "KOBUUIHandlerFMX.h"

#include <QPointer>
#include <QThread>

class QLineEdit;
class QPushButton;
class QToolButton;
class TKOBUEdit;
class TKOBUModuleLogin;
enum class TKOBULoginError : int;

// Something whose display scale the views may read and set (the main window).
class IKOBUScalable
{
public:
    virtual ~IKOBUScalable() = default;
    // The scale last set for the data area and the module list.
    virtual float Scale() const = 0;
    // The scale the data area carries now.
    virtual double DataScale() const = 0;
    // The width of the module list's column (0 while it is hidden).
    virtual int LeftWidth() const = 0;
    // Scales the data area and the module list by aScale at once (ignored unless > 0);
    // the module list's column keeps its unscaled width, and Scale becomes aScale.
    virtual void SetDisplayScale(double aScale) = 0;
};
#define IKOBUScalable_iid "KOBU.IKOBUScalable"
Q_DECLARE_INTERFACE(IKOBUScalable, IKOBUScalable_iid)

// The program's heading ("KObU" over "Ortanix", white) as on the login page: two plain
// lines, so that it follows the display scale like every other font.
QWidget *CreateKOBUHeading(QWidget *aParent);

// Runs the login on a worker thread and reports the result to the GUI thread.
class TLoginThread : public QThread
{
    Q_OBJECT

public:
    TLoginThread(TKOBUModuleLogin *aLoginModule, QString aUser, QString aPassword,
                 bool aSavePassword, QString aUpdateDescription);

    TKOBULoginError Result() const { return fResult; }

signals:
    // Emitted on the worker thread when the login is done; connect queued.
    void LoginDone(int aResult);

protected:
    void run() override;

private:
    void DoLogin();

    TKOBUModuleLogin *LoginModule;
    QString User;
    QString PAss;
    bool fSavePassword;
    QString UpdateDescription;
    TKOBULoginError fResult;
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

    bool NoAutoUpdate = false;

    TKOBUEdit *EditUserID = nullptr;
    QLineEdit *EditPWD = nullptr;
    QToolButton *BtnShowPWD = nullptr;
    QPushButton *BtnLogin = nullptr;
    QWidget *BusyIndicator = nullptr;
    QWidget *UpdateBand = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TKOBUModuleLogin *LoginModule() const;
    void LoginThreadTerminated();
    void FillSavedPassword();

    QPointer<TLoginThread> fThread;
    // The password in EditPWD came from the credential store: it stays masked.
    bool fPasswordFromStore = false;
    // A password was saved for this user before: the login saves it again.
    bool fPasswordSaved = false;
    bool fUnavailableTold = false;
};
