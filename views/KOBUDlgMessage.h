#pragma once

#include "KOBUService.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;

// Modal result values of the message dialog and the popup.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;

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

// A small message that pops up beside a control: a bold centred text, "OK" and, for a
// question, "Abbrechen". Shown modally; closes by itself after ten seconds.
// Results: mrYes (the "OK" button), mrOk (a click on the text), mrCancel ("Abbrechen"),
// mrNone (the timer).
class TKOBUPopupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TKOBUPopupDlg(QWidget *AOwner = nullptr);

    // How long the popup stays without an answer.
    static constexpr int kTimeoutMs = 10000;

    // The text, the question's "Abbrechen", the width (<= 0: as wide as the text needs;
    // the height always follows the text) and the place: at the right centre of aAnchor.
    void Prepare(const QString &aText, bool aWithCancel, QWidget *aAnchor, int aWidth);

    QWidget *PanelMessage = nullptr;
    QLabel *LblError = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QTimer *Timer1 = nullptr;

    void done(int aResult) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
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
    // Empty when the user cancels. aInitialFilter, when given, is the entry of aFilter
    // ("Name (*.ext)") that is selected when the dialog opens.
    virtual QString OpenFileName(const QString &aCaption, const QString &aDir,
                                 const QString &aFilter, const QString &aInitialFilter = {}) = 0;
    // aDefaultSuffix is added to a name typed without one. Asks nothing about an existing
    // file: the caller does, in the program's own words.
    virtual QString SaveFileName(const QString &aCaption, const QString &aDir,
                                 const QString &aFilter, const QString &aDefaultSuffix = {}) = 0;
    // The popup beside aAnchor (see TKOBUPopupDlg): mrYes, mrOk, mrCancel or mrNone.
    virtual int PopupDlg(const QString &aText, bool aWithCancel, QWidget *aAnchor, int aWidth) = 0;
};

// The real dialogs, owned by the main window (the owner may be none).
class TKOBUWidgetDialogService : public TKOBUDialogService
{
public:
    int MessageDlg(const QString &aText, bool aWithCancel, const QString &aCaption,
                   bool aIgnoreKeys) override;
    void AlertDlg(const QString &aText, const QString &aCaption) override;
    QString OpenFileName(const QString &aCaption, const QString &aDir, const QString &aFilter,
                         const QString &aInitialFilter) override;
    QString SaveFileName(const QString &aCaption, const QString &aDir, const QString &aFilter,
                         const QString &aDefaultSuffix) override;
    int PopupDlg(const QString &aText, bool aWithCancel, QWidget *aAnchor, int aWidth) override;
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
// The popup beside aAnchor (GUI thread only); see TKOBUPopupDlg for the results.
int ShowPopupDlg(const QString &aText, bool aWithCancel, QWidget *aAnchor, int aWidth);
