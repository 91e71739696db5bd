#pragma once

#include "KOBUService.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

// Modal result values of the message dialog.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// The program's one message form: a large text, "OK" and, for questions, "Abbrechen".
class TKOBUMsgDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TKOBUMsgDlg(QWidget *AOwner = nullptr);

    // When set, Enter and Escape do not close the dialog.
    bool IgnoreKeys() const { return FIgnoewKeys; }
    void SetIgnoreKeys(bool Value) { FIgnoewKeys = Value; }
    // Scales the dialog's size to the label (the main window's screen factor).
    void SetScreenFactor(double aFactor) { fScreenFactor = aFactor; }

    QLabel *Label1 = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();

    bool FIgnoewKeys = false;
    double fScreenFactor = 1.0;
    QWidget *LayoutRight = nullptr;
};

// Every message, question and file choice of the program goes through one replaceable
// service, so tests can answer them and read their texts.
class TKOBUDialogService
{
public:
    virtual ~TKOBUDialogService() = default;
    // Returns the modal result: 1 (OK) or 2 (cancel).
    virtual int MessageDlg(const QString &aText, bool aWithCancel, const QString &aCaption,
                           bool aIgnoreKeys) = 0;
    virtual void AlertDlg(const QString &aText, const QString &aCaption) = 0;
    // Empty when the user cancels.
    virtual QString OpenFileName(const QString &aCaption, const QString &aDir,
                                 const QString &aFilter) = 0;
    virtual QString SaveFileName(const QString &aCaption, const QString &aDir,
                                 const QString &aFilter) = 0;
};

// The real dialogs, owned by the main window (the owner may be none).
class TKOBUWidgetDialogService : public TKOBUDialogService
{
public:
    int MessageDlg(const QString &aText, bool aWithCancel, const QString &aCaption,
                   bool aIgnoreKeys) override;
    void AlertDlg(const QString &aText, const QString &aCaption) override;
    QString OpenFileName(const QString &aCaption, const QString &aDir,
                         const QString &aFilter) override;
    QString SaveFileName(const QString &aCaption, const QString &aDir,
                         const QString &aFilter) override;
};

// The real dialogs (made the first time a message is shown without a replacement).
std::shared_ptr<TKOBUDialogService> KOBUMakeWidgetDialogService();

namespace KOBUDialogs {

// The replaceable dialog service (GUI thread; ShowMsgDlg hands other threads over).
using Service =
    TKOBUService<TKOBUDialogService, TKOBUServiceThreads::GuiThread, &KOBUMakeWidgetDialogService>;

// The window that owns the dialogs (GUI thread); its screen factor (IKOBUScalable)
// scales them.
void SetOwner(QWidget *aOwner);
QWidget *Owner();

} // namespace KOBUDialogs

// A message or question; returns 1 for OK and 2 for cancel. Callable from any thread:
// a call from a worker thread waits while the GUI thread shows the dialog; once the
// program is closing down (or the worker is asked to stop) it shows nothing and
// answers 2 (cancel).
int ShowMsgDlg(const QString &aText, bool aWithCancel = false, const QString &aCaption = {},
               bool aIgnoreKeys = false);
// A warning in orange.
void ShowAlertDlg(const QString &aText, const QString &aCaption = {});
