/*
 * Ties the controls of a view to the models of its module and lets the end of a module take its
 * frame along. SetModule builds one model source which the bound controls share; Model2Frame reads
 * through it and Frame2Model writes back, which a save does first. The two button handlers turn
 * standard exceptions into message dialogs, so the throwing base hand-over ends there as well.
 * Nested busy scopes share one count in the controller, and only its return to zero is signalled.
 */
#include "KOBUUIHandlerFMX.h"

#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUModuleBase.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUViewsLogging.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

TKOBUController::TKOBUController() = default;

TKOBUController::~TKOBUController() = default;

TKOBUFMXFrame *TKOBUController::Frame(TKOBUModuleBase *aModule) const
{
    // A module without an entry and a frame that is already destroyed give the same answer,
    // nullptr, since the entry is a QPointer.
    return FFrames.value(aModule).data();
}

void TKOBUController::AddFrame(TKOBUModuleBase *aModule, TKOBUFMXFrame *aFrame)
{
    // The dictionary does not own the frame, so without a parent nothing would delete it when its
    // window closes. The test comes first: a refused call leaves the old frame registered and
    // visible.
    if (!aFrame->parent())
        throw EKOBUError(QStringLiteral("Ansicht ohne Besitzer"));
    // Registering the same frame again must not delete it. A replaced frame is hidden at once
    // because deleteLater acts only when control is back in the event loop; until then both would
    // be visible.
    if (TKOBUFMXFrame *old = Frame(aModule); old && old != aFrame) {
        old->hide();
        old->deleteLater();
    }
    FFrames.insert(aModule, aFrame);
    // The frame leaves its owner with its module, so a new module at a reused address
    // never finds a stale frame; it goes at once, as nothing may show a dead module.
    connect(aModule, &QObject::destroyed, this, [this, aModule] {
        // Looks the frame up anew, so the one registered last goes, not necessarily the aFrame of
        // this call. If AddFrame ran twice for the module, this runs twice too; the second take
        // finds no entry and does nothing.
        if (TKOBUFMXFrame *frame = FFrames.take(aModule).data())
            delete frame;
    });
}

TKOBUController::TBusyScope::TBusyScope(TKOBUController &aController)
    : fController(&aController)
{
    Q_ASSERT(aController.thread() == QThread::currentThread());
    ++aController.fBusy;
}

TKOBUController::TBusyScope::~TBusyScope()
{
    // The pointer is null if the controller died before the scope. With two nested scopes the
    // count goes 2, 1, 0, and only the last step emits.
    if (fController && --fController->fBusy == 0)
        emit fController->BusyEnded();
}

QProgressBar *KOBUMainProgress(const QWidget *aWidget)
{
    return aWidget ? aWidget->window()->findChild<QProgressBar *>(QStringLiteral("MyProgress"))
                   : nullptr;
}

void KOBUSetProgress(QProgressBar *aBar, int aPosition)
{
    if (!aBar)
        return;
    aBar->setValue(aPosition);
    // Each limit belongs to the next colour: 24 is lime, 25 yellow, 50 orange and 75 red.
    const char *colour = aPosition < 25   ? "lime"
                         : aPosition < 50 ? "yellow"
                         : aPosition < 75 ? "orange"
                                          : "red";
    aBar->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background: %1; }").arg(QLatin1String(colour)));
}

TKOBUFMXFrame::TKOBUFMXFrame(QWidget *AOwner)
    : QWidget(AOwner)
{
    PanelHeader = new QWidget(this);
    PanelHeader->setObjectName(QStringLiteral("PanelHeader"));
    PanelHeader->setFixedHeight(50);

    ButtonSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                 QStringLiteral("Daten auf KOBU-Server speichern"), PanelHeader);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    QFont bold = ButtonSave->font();
    bold.setBold(true);
    ButtonSave->setFont(bold);

    ButtonDeliverLV = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp),
                                      QStringLiteral("an LV übergeben"), PanelHeader);
    ButtonDeliverLV->setObjectName(QStringLiteral("ButtonDeliverLV"));
    QFont rounded(QStringLiteral("Arial Rounded MT Bold"));
    rounded.setPixelSize(12);
    ButtonDeliverLV->setFont(rounded);
    // Hidden by default, as the base DeliverProjectToLV only throws; a view that overrides it can
    // show the button.
    ButtonDeliverLV->setVisible(false);

    Label1 = new QLabel(PanelHeader);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = Label1->font();
    titleFont.setPixelSize(16);
    Label1->setFont(titleFont);
    Label1->setWordWrap(false);

    ActivityIndicator = new QProgressBar(PanelHeader);
    ActivityIndicator->setObjectName(QStringLiteral("ActivityIndicator"));
    // With minimum and maximum both 0, Qt draws a moving busy bar instead of a percentage.
    ActivityIndicator->setRange(0, 0);
    ActivityIndicator->setTextVisible(false);
    ActivityIndicator->setFixedSize(50, 12);
    ActivityIndicator->setVisible(false);

    auto *header = new QHBoxLayout(PanelHeader);
    header->addWidget(ButtonSave);
    header->addWidget(ButtonDeliverLV);
    header->addSpacing(12);
    header->addWidget(Label1, 1);
    header->addWidget(ActivityIndicator);

    PanelData = new QWidget(this);
    PanelData->setObjectName(QStringLiteral("PanelData"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelHeader);
    layout->addWidget(PanelData, 1);

    connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(ButtonDeliverLV, &QPushButton::clicked, this, [this] { ButtonDeliverLVClick(); });
}

TKOBUFMXFrame::~TKOBUFMXFrame() = default;

void TKOBUFMXFrame::SetModule(TKOBUModuleBase *Value)
{
    FModule = Value;
    // The old source is destroyed by this assignment, so the loop below must follow directly to
    // give the controls the new one. A null Value still makes a source, over no models.
    FModelSource = std::make_unique<TKOBUModelSource>(Value ? &Value->Models() : nullptr);
    for (IKOBUModelEdit *edit : BoundControls())
        edit->SetSource(FModelSource.get());
}

void TKOBUFMXFrame::AddBoundControl(QObject *aControl)
{
    if (!qobject_cast<IKOBUModelEdit *>(aControl))
        throw EKOBUError(QStringLiteral("Das Element ist kein gebundenes Eingabefeld."));
    if (!fBoundControls.contains(aControl))
        fBoundControls.append(aControl);
    // A control registered after SetModule gets the source here, one registered before gets it
    // from SetModule, so the order of the two calls is free.
    if (FModelSource)
        qobject_cast<IKOBUModelEdit *>(aControl)->SetSource(FModelSource.get());
}

QList<IKOBUModelEdit *> TKOBUFMXFrame::BoundControls() const
{
    QList<IKOBUModelEdit *> edits;
    // Destroyed controls stay in the list as null pointers and are skipped.
    for (const QPointer<QObject> &control : fBoundControls) {
        if (control)
            edits.append(qobject_cast<IKOBUModelEdit *>(control.data()));
    }
    return edits;
}

QString TKOBUFMXFrame::GetTitle() const
{
    return FModule ? FModule->GetTitle() : QStringLiteral("no module");
}

void TKOBUFMXFrame::DeliverProjectToLV()
{
    throw EKOBUError(QStringLiteral("Do not use DeliverProjectToLV in basic KOBUFrame"));
}

void TKOBUFMXFrame::Model2Frame()
{
    for (IKOBUModelEdit *edit : BoundControls()) {
        // SetModelSource replaces the source without telling the controls, so it is handed over
        // again before each load.
        edit->SetSource(FModelSource.get());
        edit->Model2Edit();
    }
}

void TKOBUFMXFrame::Frame2Model()
{
    for (IKOBUModelEdit *edit : BoundControls())
        edit->Edit2Model();
}

void TKOBUFMXFrame::ResetFrame()
{
    Model2Frame();
}

void TKOBUFMXFrame::ButtonDeliverLVClick()
{
    // This runs from a clicked signal, and Qt does not support exceptions that leave a slot into
    // its event loop.
    try {
        DeliverProjectToLV();
    } catch (const std::exception &e) {
        ShowMsgDlg(errorText(e), false, QStringLiteral("Fehler..."));
    }
}

bool TKOBUFMXFrame::ButtonSaveClick()
{
    if (!FModule)
        return false;
    try {
        // An exception here ends the save before any model is stored, but the controls served
        // earlier have already written to their models.
        Frame2Model();
    } catch (const std::exception &e) {
        ShowMsgDlg(errorText(e), false, QStringLiteral("Fehler..."));
        return false;
    }

    const TKOBUSaveReport report = FModule->SaveModels();
    if (report.NotSent > 0)
        ShowMsgDlg(QStringLiteral("Nicht gesendet: Diese Daten wurden nie geladen und deshalb "
                                  "weder lokal noch auf dem KOBU-Server gespeichert."),
                   false, QStringLiteral("ACHTUNG"));
    ShowLocalSaveErrors(report);
    // The three reports are independent, so one save can show up to three messages. The hint at
    // the local copy needs Saved above 0 and no local error: with Failed 1 and Saved 1 it appears,
    // with one local error added it does not.
    if (report.Failed > 0)
        ShowMsgDlg(
            QStringLiteral("Die Daten konnten nicht auf dem KOBU-Server gespeichert werden.") +
                (report.RemoteErrors.isEmpty()
                     ? QString()
                     : QStringLiteral("\r\n") + report.RemoteErrors.join(QStringLiteral("\r\n"))) +
                (report.LocalErrors.isEmpty() && report.Saved > 0
                     ? QStringLiteral("\r\nSie sind lokal gesichert; bitte versuchen Sie "
                                      "es später noch einmal.")
                     : QString()),
            false, QStringLiteral("ACHTUNG"));
    return report.Ok();
}

void TKOBUFMXFrame::ShowLocalSaveErrors(const TKOBUSaveReport &aReport)
{
    if (!aReport.LocalErrors.isEmpty())
        ShowMsgDlg(QStringLiteral("Die Daten konnten nicht lokal gespeichert werden:\r\n") +
                       aReport.LocalErrors.join(QStringLiteral("\r\n")),
                   false, QStringLiteral("Fehler..."));
}
