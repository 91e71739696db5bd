/*
 * Builds the error dialog and puts it behind the replaceable TKOBUErrorDialog interface.
 * ShowErrorDlg creates the dialog, fills in description and report, runs it modally and turns its
 * restart flag into the returned choice. Restarting itself is left to the caller. While the dialog
 * is open, its report button can open a second modal window above it.
 */
#include "KOBUUIFMXErrorDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The report in a window of its own, read-only.
void showReportWindow(QWidget *aOwner, const QString &aReport)
{
    QDialog window(aOwner);
    window.setWindowTitle(QStringLiteral("Fehler-Report"));
    window.resize(800, 600);
    auto *text = new QPlainTextEdit(&window);
    text->setObjectName(QStringLiteral("ReportText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // replace() changes the string it is called on, so it works on a copy of the const report.
    text->setPlainText(QString(aReport).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    // The standard Close button has the reject role, so pressing it emits rejected, not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    window.exec();
}

class TWidgetErrorDialog : public TKOBUErrorDialog
{
public:
    TKOBUErrorDlgChoice ShowErrorDlg(QWidget *aOwner, const QString &aDescription,
                                     const QString &aReport) override
    {
        // The owner may go while the dialog is open; it then takes the dialog along.
        const QPointer<THvkFMXErrorDlg> dlg = new THvkFMXErrorDlg(aOwner);
        // Frees the dialog on every way out, including an exception. If the owner has already
        // destroyed it, the QPointer is null and the delete does nothing.
        const auto free = qScopeGuard([&dlg] { delete dlg.data(); });
        dlg->SetDescription(aDescription);
        dlg->SetReport(aReport);
        dlg->exec();
        // A dialog that went with its owner counts as Close, and so does Escape, because only
        // btnRestart sets the flag.
        return dlg && dlg->RestartChosen() ? TKOBUErrorDlgChoice::Restart
                                           : TKOBUErrorDlgChoice::Close;
    }
};

} // namespace

THvkFMXErrorDlg::THvkFMXErrorDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("HvkFMXErrorDlg"));
    setWindowTitle(QStringLiteral("KOBU"));
    setMinimumWidth(560);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(48, 48);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    Label1 = new QLabel(QStringLiteral("Entschuldigung, es ist ein Fehler aufgetreten! "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font = Label1->font();
    font.setPointSize(16);
    Label1->setFont(font);
    Label1->setWordWrap(true);

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    // Shows characters that look like markup literally instead of letting the label format them.
    lblDescription->setTextFormat(Qt::PlainText);
    lblDescription->setWordWrap(true);
    lblDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnShowReport = new QPushButton(QStringLiteral("Fehler-Report anzeigen"), this);
    btnShowReport->setObjectName(QStringLiteral("btnShowReport"));
    btnClose = new QPushButton(QStringLiteral("Schließen"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter chooses Close, not the restart, as long as no other button has the focus.
    btnClose->setDefault(true);
    btnRestart = new QPushButton(QStringLiteral("KOBU neu starten"), this);
    btnRestart->setObjectName(QStringLiteral("btnRestart"));

    connect(btnShowReport, &QPushButton::clicked, this, &THvkFMXErrorDlg::btnShowReportClick);
    connect(btnClose, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnRestart, &QPushButton::clicked, this, [this] {
        // Set before done() ends exec(). Nothing clears the flag again, which fits ShowErrorDlg
        // making a new dialog for each call.
        fRestart = true;
        done(1);
    });

    auto *top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnShowReport);
    buttons->addStretch(1);
    buttons->addWidget(btnRestart);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblDescription, 1);
    layout->addLayout(buttons);
}

void THvkFMXErrorDlg::SetDescription(const QString &aDescription)
{
    lblDescription->setText(
        QString(aDescription).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void THvkFMXErrorDlg::btnShowReportClick()
{
    // Without a report the click has no effect; the button stays enabled.
    if (!fReport.isEmpty())
        showReportWindow(this, fReport);
}

std::shared_ptr<TKOBUErrorDialog> KOBUMakeErrorDialog()
{
    return std::make_shared<TWidgetErrorDialog>();
}
