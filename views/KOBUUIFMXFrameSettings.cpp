/*
 * Shows a user's settings for this computer and writes them back when the view is left. The check
 * boxes and the name label carry a property name and are filled by the frame base, while the
 * scale, the user ID and the last logon are fetched by hand in Model2Frame. Frame2Model lets the
 * base write the boxes first, then reads the settings model to build a login record for the local
 * handler and to bring the credential store in line. Model2Frame has to run before it, because it
 * remembers the state of the password box that the later comparison needs.
 */
#include "KOBUUIFMXFrameSettings.h"

#include "KOBUCompEdit.h"
#include "KOBUCredentialStore.h"
#include "KOBUDateFormat.h"
#include "KOBUDlgMessage.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelLogin.h"
#include "KOBUModuleBase.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUScaling.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The font is copied, changed and set back, so family and weight stay as the widget had them. Qt
// ignores a pixel size of 0 or less.
void setFontPixels(QWidget *w, int aSize)
{
    QFont font = w->font();
    font.setPixelSize(aSize);
    w->setFont(font);
}

QLabel *plainLabel(const QString &aName, QWidget *aParent)
{
    auto *label = new QLabel(aParent);
    label->setObjectName(aName);
    // Plain text keeps a user ID with characters such as < from being read as markup.
    label->setTextFormat(Qt::PlainText);
    setFontPixels(label, 16);
    return label;
}

// Naming the property does not bind the box yet; the caller must also pass it to AddBoundControl,
// or the frame base neither fills nor reads it.
TKOBUCheckBox *boundBox(const QString &aName, const QString &aCaption, const QString &aProperty,
                        QWidget *aParent)
{
    auto *box = new TKOBUCheckBox(aParent);
    box->setObjectName(aName);
    box->setText(aCaption);
    box->PropertyName = aProperty;
    setFontPixels(box, 16);
    return box;
}

TKOBULabel *captionLabel(const QString &aName, const QString &aCaption, QWidget *aParent)
{
    auto *label = new TKOBULabel(aParent);
    label->setObjectName(aName);
    label->setText(aCaption);
    return label;
}

const QString kStoreNote =
    QStringLiteral("Ihr Passwort wird im Schlüsselbund des Betriebssystems gespeichert.");

// The window is looked up at each call, since a frame can be placed in another window after its
// construction. A window without the interface gives none, so callers must test the result.
IKOBUScalable *scalableOf(const QWidget *w)
{
    return qobject_cast<IKOBUScalable *>(w->window());
}

} // namespace

TKOBUFmxFrameSettings::TKOBUFmxFrameSettings(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    fInit = false;
    // These settings stay on this computer: there is nothing to save on the server.
    ButtonSave->setVisible(false);

    KOBULabel1 = captionLabel(QStringLiteral("KOBULabel1"),
                              QStringLiteral("Angemeldete NeOn Kennung: "), PanelData);
    LabelName = new TKOBUPropertyLabel(PanelData);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->PropertyName = QStringLiteral("UserName");
    setFontPixels(LabelName, 16);
    LabelID = plainLabel(QStringLiteral("LabelID"), PanelData);
    LabelSinceCaption = plainLabel(QStringLiteral("LabelSinceCaption"), PanelData);
    LabelSinceCaption->setText(QStringLiteral("zuletzt angemeldet am: "));
    LabelSince = plainLabel(QStringLiteral("LabelSince"), PanelData);

    CBPasswordSaved =
        boundBox(QStringLiteral("CBPasswordSaved"), QStringLiteral("Passwort speichern"),
                 QStringLiteral("PasswordSaved"), PanelData);
    // The password is kept by the operating system's credential store, not in a file on
    // this computer; the note says where it goes.
    KOBULabelPWD = captionLabel(QStringLiteral("KOBULabelPWD"), kStoreNote, PanelData);
    KOBULabelPWD->setWordWrap(true);
    KOBULabelPWD->setVisible(false);

    KOBULabel2 = captionLabel(QStringLiteral("KOBULabel2"),
                              QStringLiteral("Skalierung / Zoomfaktor:"), PanelData);
    ScaleEditX = new QDoubleSpinBox(PanelData);
    ScaleEditX->setObjectName(QStringLiteral("ScaleEditX"));
    // The spin box clamps what is set from code too: a window scale of 3.5 would be shown as 3.0.
    ScaleEditX->setRange(0.4, 3.0);
    ScaleEditX->setSingleStep(0.1);
    ScaleEditX->setDecimals(2);
    // Set before valueChanged is connected below, so this default does not rescale the window.
    ScaleEditX->setValue(1.0);
    setFontPixels(ScaleEditX, 16);
    CBSettingsSaved =
        boundBox(QStringLiteral("CBSettingsSaved"), QStringLiteral("Skalierung speichern"),
                 QStringLiteral("SaveSettings"), PanelData);

    KOBULabel3 = captionLabel(QStringLiteral("KOBULabel3"), QStringLiteral("Anzeigen:"), PanelData);
    cbDoNotShowClosedProjects =
        boundBox(QStringLiteral("cbDoNotShowClosedProjects"),
                 QStringLiteral("an LV übertragene Veranstaltungen ausblenden"),
                 QStringLiteral("DoNotShowClosedProjects"), PanelData);

    // The scale edit is left out of the registration on purpose: its value comes from the window
    // and not from a model property.
    AddBoundControl(LabelName);
    AddBoundControl(CBPasswordSaved);
    AddBoundControl(CBSettingsSaved);
    AddBoundControl(cbDoNotShowClosedProjects);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // The counter moves on with the last widget of a grid line: KOBULabel1 and LabelName share row
    // 0, LabelID gets row 1.
    int row = 0;
    grid->addWidget(KOBULabel1, row, 0);
    grid->addWidget(LabelName, row++, 1);
    grid->addWidget(LabelID, row++, 1);
    grid->addWidget(LabelSinceCaption, row, 0);
    grid->addWidget(LabelSince, row++, 1);
    // A row without widgets serves as a gap of 12 pixels between the groups.
    grid->setRowMinimumHeight(row++, 12);
    grid->addWidget(CBPasswordSaved, row++, 1);
    grid->addWidget(KOBULabelPWD, row++, 1);
    grid->setRowMinimumHeight(row++, 12);
    grid->addWidget(KOBULabel2, row, 0);
    grid->addWidget(ScaleEditX, row++, 1, Qt::AlignLeft);
    grid->addWidget(CBSettingsSaved, row++, 1);
    grid->setRowMinimumHeight(row++, 12);
    grid->addWidget(KOBULabel3, row, 0);
    grid->addWidget(cbDoNotShowClosedProjects, row++, 1);
    // Column 2 holds no widget and takes the spare width, which keeps captions and controls
    // together at the left.
    grid->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(PanelData);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addLayout(grid);
    layout->addStretch(1);

    // The clicked signal comes from the user alone; filling the box from the model does not raise
    // it.
    connect(CBPasswordSaved, &QCheckBox::clicked, this,
            &TKOBUFmxFrameSettings::CBPasswordSavedClick);
    connect(ScaleEditX, &QDoubleSpinBox::valueChanged, this,
            &TKOBUFmxFrameSettings::ScaleEditXValueChanged);
}

TKOBUModelSettings *TKOBUFmxFrameSettings::Settings() const
{
    return Module() ? qobject_cast<TKOBUModelSettings *>(Module()->Models().Value(QString()))
                    : nullptr;
}

// Goes from the module to its controller and on to that one's model. A missing module or a
// controller of another type gives none; Model2Frame then shows an empty ID and Frame2Model stops
// before writing a login record.
TKOBUModelEnvironment *TKOBUFmxFrameSettings::Environment() const
{
    auto *env = Module() ? qobject_cast<TKOBUModuleEnvironment *>(Module()->Controller()) : nullptr;
    return env ? env->EnvModel() : nullptr;
}

void TKOBUFmxFrameSettings::Model2Frame()
{
    // The base fills the bound boxes first, because the entry state and the note below are read
    // from the password box.
    TKOBUFMXFrame::Model2Frame();

    if (IKOBUScalable *scalable = scalableOf(this)) {
        // Setting the value raises valueChanged at once. The flag stops the handler from sending
        // the rounded or clamped value back to the window as a new scale.
        fInit = true;
        const double scale = scalable->Scale();
        ScaleEditX->setValue(scale);
        // Divides the current width by the scale: 300 at scale 1.5 gives 200. A scale of 0 or less
        // gives 0 instead of a division by zero.
        LW = scale > 0 ? int(scalable->LeftWidth() / scale) : 0;
        fInit = false;
    }

    const TKOBUModelEnvironment *env = Environment();
    const TKOBUModelSettings *settings = Settings();
    LabelID->setText(env ? env->GetUserID() : QString());
    // A first login has no previous one to show.
    LabelSince->setText(
        settings && settings->LastLogon > 0
            ? FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), settings->LastLogon)
            : QString());

    fPasswordSavedAtEntry = CBPasswordSaved->isChecked();
    // Runs now with what is known of the store and again from the probe's callback below, if one
    // is needed.
    ShowCredentialStore();
    // A probe still under way says later whether there is a store.
    if (KOBUCredentials::Service::Get()->Availability() ==
        TKOBUCredentialStore::TAvailability::Unknown)
        KOBUCredentials::Service::Get()->Probe(this, [this](bool) { ShowCredentialStore(); });
}

// May run more than once for the same view, so both branches set text and visibility anew and
// leave nothing of an earlier result.
void TKOBUFmxFrameSettings::ShowCredentialStore()
{
    const bool available = KOBUCredentials::Service::Get()->Available();
    CBPasswordSaved->setEnabled(available);
    CBPasswordSaved->setToolTip(available ? QString() : KOBUCredentials::UnavailableMessage());
    if (!available) {
        KOBULabelPWD->setText(KOBUCredentials::UnavailableMessage());
        KOBULabelPWD->setVisible(true);
    } else {
        KOBULabelPWD->setText(kStoreNote);
        KOBULabelPWD->setVisible(CBPasswordSaved->isChecked());
    }
}

void TKOBUFmxFrameSettings::CBPasswordSavedClick()
{
    if (CBPasswordSaved->isChecked())
        KOBULabelPWD->setVisible(true);
}

void TKOBUFmxFrameSettings::ScaleEditXValueChanged(double AValue)
{
    if (fInit)
        return;
    if (IKOBUScalable *scalable = scalableOf(this))
        scalable->SetDisplayScale(AValue);
}

void TKOBUFmxFrameSettings::Frame2Model()
{
    // Must come first: SaveSettings, DoNotShowClosedProjects and PasswordSaved are read from the
    // model below and have to hold the user's latest choice.
    TKOBUFMXFrame::Frame2Model();
    const TKOBUModelSettings *settings = Settings();
    const TKOBUModelEnvironment *env = Environment();
    if (!settings || !env)
        return;

    // The record lives on the stack, so the address given to the handler below is valid just until
    // this method returns.
    TKOBUModelLogin login;
    login.SetStatus(TKOBUModelStatus::vmsNew);
    login.User = env->GetUserID();
    if (settings->SaveSettings) {
        const IKOBUScalable *scalable = scalableOf(this);
        login.Scaling = scalable ? scalable->DataScale() : ScaleEditX->value();
    } else {
        // A scale of 0 marks that none is kept; the edit itself cannot yield it, as its range
        // starts at 0.4.
        login.Scaling = 0;
    }
    login.DoNotShowClosedProjects = settings->DoNotShowClosedProjects;
    // The password goes this way alone and is not put into the login record.
    SyncPasswordStore(login.User, settings->PasswordSaved, env->Password);
    if (TKOBUModelPersistancyHandler *local = Module()->GetPersistancyHandlerLocal())
        local->SaveSettings(&login);
}

void TKOBUFmxFrameSettings::SyncPasswordStore(const QString &aUser, bool aSave,
                                              const QString &aPassword)
{
    // The store is asked only when the user changed the box, and only when there is one.
    const auto store = KOBUCredentials::Service::Get();
    const bool changed = aSave != fPasswordSavedAtEntry;
    // The new state becomes the basis for the next comparison. Entered unticked, then ticked and
    // written twice, the box leads to one request: the second call compares true with true.
    fPasswordSavedAtEntry = aSave;
    if (!changed || aUser.isEmpty() || !store->Available())
        return;
    if (!aSave) {
        store->DeletePassword(aUser, this, [](TKOBUCredentialResult aResult) {
            if (aResult != TKOBUCredentialResult::Ok)
                ShowMsgDlg(KOBUCredentials::DeleteErrorText(aResult));
        });
        return;
    }
    if (aPassword.isEmpty())
        return;
    // The answer may arrive after the model is gone. The guarded pointer is then null and the
    // box's property is left alone, while the error is still reported.
    QPointer<TKOBUModelSettings> settings(Settings());
    store->WritePassword(aUser, aPassword, this, [settings](TKOBUCredentialResult aResult) {
        if (aResult == TKOBUCredentialResult::Ok)
            return;
        // The box tells the truth: nothing was saved.
        if (settings)
            settings->PasswordSaved = false;
        ShowMsgDlg(KOBUCredentials::WriteErrorText(aResult));
    });
}
