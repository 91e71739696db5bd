#pragma once

#include "KOBUService.h"

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

// The program's error dialog after a crash report: tells the user whether the report
// reached the server, shows the report on request and offers a restart. Both
// "Schließen" and "KOBU neu starten" close it with the modal result 1; which one was
// pressed is RestartChosen.
class THvkFMXErrorDlg : public QDialog
{
    Q_OBJECT

public:
    explicit THvkFMXErrorDlg(QWidget *AOwner = nullptr);

    // The report that "Fehler-Report anzeigen" shows.
    const QString &Report() const { return fReport; }
    void SetReport(const QString &aReport) { fReport = aReport; }
    // Sets lblDescription (its line breaks may be written "\r\n").
    void SetDescription(const QString &aDescription);
    bool RestartChosen() const { return fRestart; }

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblDescription = nullptr;
    QPushButton *btnShowReport = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnRestart = nullptr;

private:
    void btnShowReportClick();

    QString fReport;
    bool fRestart = false;
};

// What the user chose in the error dialog.
enum class TKOBUErrorDlgChoice { Close, Restart };

// Shows the error dialog; tests replace it to read the description and choose a button.
class TKOBUErrorDialog
{
public:
    virtual ~TKOBUErrorDialog() = default;
    // Shows the dialog modally, owned by aOwner (may be none), and frees it.
    virtual TKOBUErrorDlgChoice ShowErrorDlg(QWidget *aOwner, const QString &aDescription,
                                             const QString &aReport) = 0;
};

// The real dialog.
std::shared_ptr<TKOBUErrorDialog> KOBUMakeErrorDialog();

namespace KOBUErrorDialogs {

// The replaceable error dialog (GUI thread).
using Service =
    TKOBUService<TKOBUErrorDialog, TKOBUServiceThreads::GuiThread, &KOBUMakeErrorDialog>;

} // namespace KOBUErrorDialogs
