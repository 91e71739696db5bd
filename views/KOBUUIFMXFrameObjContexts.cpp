/*
 * Edits one contact: an upper part that depends on the contact's class sits above fixed panels for
 * address, telephone, e-mail, bank account, fax and web. Model2Frame builds the matching upper
 * part, binds its controls to the contact through a model source and lets ShowContexts fill the
 * panels the contact asks for; Frame2Model takes the input back through WriteContexts. A contact
 * of no editable kind gets the kind chooser instead. ChangeType stores the input and opens that
 * chooser, whose answer returns through TypeSelected. A swap there depends on its order: the new
 * contact exists before the screen lets go of the old one, which is deleted last.
 */
#include "KOBUUIFMXFrameObjContexts.h"

#include "HvkJSONObjects.h"
#include "KOBUCompEdit.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUScaling.h"
#include "KOBUUIFMXFrameContextPanels.h"
#include "KOBUViewsLogging.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kEditX = 130;
constexpr int kEditHeight = 30;

void setFontPixels(QWidget *w, int aSize)
{
    // font() hands out a copy, so the changed font has to be set again to take effect.
    QFont font = w->font();
    font.setPixelSize(aSize);
    w->setFont(font);
}

// Returns the widget with its own type, so that creating, placing and assigning fit in one
// expression. The height is fixed: a row at y = 10 ends at 40, which leaves a gap of 10 to the
// next row at 50.
template<class T> T *placed(T *aWidget, const QString &aName, int aX, int aY, int aWidth)
{
    aWidget->setObjectName(aName);
    aWidget->setGeometry(aX, aY, aWidth, kEditHeight);
    return aWidget;
}

QPushButton *button(const QString &aName, const QString &aText, QWidget *aParent)
{
    auto *b = new QPushButton(aText, aParent);
    b->setObjectName(aName);
    // Without this, Enter in a surrounding dialog could press the button that happens to have the
    // focus.
    b->setAutoDefault(false);
    return b;
}

// A small round marker the user can click for an explanation.
QPushButton *marker(const QString &aName, const QString &aSymbol, const QColor &aColor,
                    QWidget *aParent)
{
    auto *m = new QPushButton(aSymbol, aParent);
    m->setObjectName(aName);
    // The radius of 11 in the style sheet is half of these 22 pixels, which makes the button a
    // circle; change both together.
    m->setFixedSize(22, 22);
    m->setCursor(Qt::PointingHandCursor);
    m->setStyleSheet(QStringLiteral("QPushButton { border-radius: 11px; color: white; "
                                    "font-weight: bold; background-color: %1; }")
                         .arg(aColor.name()));
    // Starts hidden; the owner shows it when its explanation applies.
    m->setVisible(false);
    return m;
}

// Decides whether the view builds a TKOBUFMXObjFrameData for the contact. A null contact gives
// false, because qobject_cast passes null through.
bool isOrganisation(const TKOBUModelWithContexts *aContact)
{
    return qobject_cast<const THvkJSONVerein *>(aContact) ||
           qobject_cast<const THvkJSONPferdebetrieb *>(aContact) ||
           qobject_cast<const THvkJSONFirma *>(aContact);
}

// Finds the show through the contact's master model. The result is null for a null contact and for
// a contact whose master is something other than a show, so callers have to test it.
THvkKobuTournamentData *showOf(const TKOBUModelWithContexts *aContact)
{
    return aContact ? qobject_cast<THvkKobuTournamentData *>(aContact->MasterModel()) : nullptr;
}

// TypeSelected compares these with GetTitle() to find the place in the show that the contact
// occupies. A view title that differs from both means that the contact has no such place.
const QString kEntries = QStringLiteral("Nennungen");
const QString kBilling = QStringLiteral("Rechnung");

} // namespace

// ---- upper part base ------------------------------------------------------------------

TKOBUFMXObjBasicFrame::TKOBUFMXObjBasicFrame(QWidget *AOwner)
    : QFrame(AOwner)
{
    // Room for the widest row (the parts place their controls by position).
    setMinimumWidth(760);
}

TKOBUFMXObjBasicFrame::~TKOBUFMXObjBasicFrame() = default;

// Builds a new dictionary and a new source around the model, then switches the controls over. The
// source works on a bare pointer to the dictionary, so the dictionary has to outlive it.
void TKOBUFMXObjBasicFrame::SetModel(TKOBUModelWithContexts *Value)
{
    FModel = Value;
    auto models = std::make_unique<TKOBUModelDictionary>();
    models->AddOrSetValue(QString(), Value);
    auto source = std::make_unique<TKOBUModelSource>(models.get());
    // Every control moves to the new source before the former one goes.
    for (IKOBUModelEdit *edit : BoundControls())
        edit->SetSource(source.get());
    // The source is replaced before the dictionary: the former source is destroyed here while the
    // dictionary it points to still exists. Swapping the two lines would leave it with a dangling
    // pointer for a moment.
    FModelSource = std::move(source);
    fModels = std::move(models);
}

void TKOBUFMXObjBasicFrame::Model2Frame()
{
    // Before the first SetModel there is no source, and the controls keep what they show.
    if (!FModelSource)
        return;
    for (IKOBUModelEdit *edit : BoundControls()) {
        edit->SetSource(FModelSource.get());
        edit->Model2Edit();
    }
}

// Writes the controls back in the order in which they were added. An exception from a control
// leaves the later ones unwritten; ChangeType catches it and stays in the current view.
void TKOBUFMXObjBasicFrame::Frame2Model()
{
    if (!FModelSource)
        return;
    for (IKOBUModelEdit *edit : BoundControls())
        edit->Edit2Model();
}

// Registers a control for SetModel, Model2Frame and Frame2Model. It must implement IKOBUModelEdit,
// since the cast result is used directly. A control added after SetModel gets the current source
// at once.
void TKOBUFMXObjBasicFrame::AddBoundControl(QObject *aControl)
{
    fBoundControls.append(aControl);
    if (FModelSource)
        qobject_cast<IKOBUModelEdit *>(aControl)->SetSource(FModelSource.get());
}

QList<IKOBUModelEdit *> TKOBUFMXObjBasicFrame::BoundControls() const
{
    QList<IKOBUModelEdit *> edits;
    for (const QPointer<QObject> &control : fBoundControls) {
        // The list holds QPointers, so a control that was destroyed meanwhile reads as null and is
        // left out.
        if (auto *edit = qobject_cast<IKOBUModelEdit *>(control.data()))
            edits.append(edit);
    }
    return edits;
}

QLabel *TKOBUFMXObjBasicFrame::AddLabel(const QString &aName, const QString &aText, int aY)
{
    auto *label = new QLabel(aText, this);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    setFontPixels(label, 12);
    // The size must be final before the move below, which centres the label on its row by its
    // height: with a height of 16 and aY = 50 it lands at 50 + (30 - 16) / 2 = 57.
    label->adjustSize();
    label->move(15, aY + (kEditHeight - label->height()) / 2);
    return label;
}

// ---- person ---------------------------------------------------------------------------

TKOBUFMXObjFramePerson::TKOBUFMXObjFramePerson(QWidget *AOwner)
    : TKOBUFMXObjBasicFrame(AOwner)
{
    setObjectName(QStringLiteral("TKOBUFMXObjFramePerson"));
    setFixedHeight(130);
    AddLabel(QStringLiteral("LabelAnrede"), QStringLiteral("Anrede"), 10);
    AddLabel(QStringLiteral("LabelName"), QStringLiteral("Vor-/Nachname"), 50);
    AddLabel(QStringLiteral("LabelPID"), QStringLiteral("NeOn Kennung"), 90);

    KOBUDropDownAnrede =
        placed(new TKOBUDropDown(this), QStringLiteral("KOBUDropDownAnrede"), kEditX, 10, 150);
    KOBUDropDownAnrede->PropertyName = QStringLiteral("Sex");
    KOBUDropDownAnrede->PropNameList = QStringLiteral("Anreden");
    VE_Firstname = placed(new TKOBUEdit(this), QStringLiteral("VE_Firstname"), kEditX, 50, 200);
    VE_Firstname->setPlaceholderText(QStringLiteral("Vorname"));
    VE_Firstname->PropertyName = QStringLiteral("Firstname");
    VE_Lastname = placed(new TKOBUEdit(this), QStringLiteral("VE_Lastname"), kEditX + 210, 50, 240);
    VE_Lastname->setPlaceholderText(QStringLiteral("Nachname"));
    VE_Lastname->PropertyName = QStringLiteral("Lastname");
    EditPID = placed(new TKOBUIntegerEdit(this), QStringLiteral("EditPID"), kEditX, 90, 150);
    EditPID->PropertyName = QStringLiteral("PartnerID");
    // Read-only until Model2Frame has run, which opens the field for a person that is not locked.
    EditPID->setReadOnly(true);
    // The casts give the list one element type, as the pointers are of different classes. The
    // order here is also the order of reading and writing.
    for (QObject *control :
         {static_cast<QObject *>(KOBUDropDownAnrede), static_cast<QObject *>(VE_Firstname),
          static_cast<QObject *>(VE_Lastname), static_cast<QObject *>(EditPID)})
        AddBoundControl(control);

    RoundRect3 =
        marker(QStringLiteral("RoundRect3"), QStringLiteral("i"), QColor(0x1E, 0x88, 0xE5), this);
    RoundRect3->move(kEditX + 160, 94);
    BtnUnLock = button(QStringLiteral("BtnUnLock"), QStringLiteral("Sperre aufheben"), this);
    BtnUnLock->setGeometry(kEditX + 200, 90, 150, kEditHeight);
    BtnUnLock->setEnabled(false);
    BubbleLock =
        marker(QStringLiteral("BubbleLock"), QStringLiteral("!"), QColor(0xE5, 0x8E, 0x1E), this);
    BubbleLock->move(kEditX + 360, 94);
    BtnChangeType = button(QStringLiteral("BtnChangeType"), QStringLiteral("Typ ändern"), this);
    BtnChangeType->setGeometry(kEditX + 470, 10, 120, kEditHeight);

    // Unlocking also drops the person's number, see SetLocked.
    connect(BtnUnLock, &QPushButton::clicked, this, [this] { SetLocked(false); });
    connect(BubbleLock, &QPushButton::clicked, this, [] {
        ShowMsgDlg(QStringLiteral("Die Daten der hier eingetragenen Person sind mit der "
                                  "angezeigten NeOn-Kennung verknüpft und die Namensfelder daher "
                                  "gesperrt.\r\nUm eine andere Person einzutragen, heben Sie "
                                  "bitte die Sperre auf."),
                   false, QStringLiteral("Info"));
    });
    connect(RoundRect3, &QPushButton::clicked, this, [] {
        ShowMsgDlg(QStringLiteral("Tragen Sie hier bitte - soweit bekannt - die NeOn-Kennung der "
                                  "hier angegebenen Person ein.\r\n\r\nIhr Landesverband kann so "
                                  "die Person besser identifizieren und Verwechslungen "
                                  "vermeiden."),
                   false, QStringLiteral("Info"));
    });
}

// Locks or frees the fields that identify the person. Locking only changes the controls and needs
// no model, so the view may call it before SetModel. Unlocking also cuts the link to the known
// person: the number is cleared in the edit and in the model.
void TKOBUFMXObjFramePerson::SetLocked(bool Value)
{
    FLocked = Value;
    KOBUDropDownAnrede->setEnabled(!Value);
    VE_Firstname->setReadOnly(Value);
    VE_Lastname->setReadOnly(Value);
    EditPID->setReadOnly(Value);
    BtnUnLock->setEnabled(Value);
    BubbleLock->setVisible(Value);
    if (Value)
        return;
    EditPID->clear();
    RoundRect3->setVisible(true);
    // With -1 the model no longer passes the HvID() > 0 test, so a part built later for this
    // person starts unlocked. Without a person as model only the controls change.
    if (auto *person = qobject_cast<THvkJSONPerson *>(FModel.data()))
        person->SetHvID(-1);
}

void TKOBUFMXObjFramePerson::Model2Frame()
{
    TKOBUFMXObjBasicFrame::Model2Frame();
    // Whether the kind may change is the model's decision; without a model the button stays
    // hidden.
    BtnChangeType->setVisible(FModel && FModel->CanChangeType());
    // A person without a link may have the NeOn number typed in.
    if (!FLocked) {
        EditPID->setReadOnly(false);
        RoundRect3->setVisible(true);
    }
}

// ---- organisation ---------------------------------------------------------------------

TKOBUFMXObjFrameData::TKOBUFMXObjFrameData(QWidget *AOwner)
    : TKOBUFMXObjBasicFrame(AOwner)
{
    setObjectName(QStringLiteral("TKOBUFMXObjFrameData"));
    setFixedHeight(130);
    LabelTyp = new TKOBUPropertyLabel(this);
    LabelTyp->setObjectName(QStringLiteral("LabelTyp"));
    LabelTyp->PropertyName = QStringLiteral("Typname");
    LabelTyp->setGeometry(15, 10, 300, kEditHeight);
    AddLabel(QStringLiteral("LabelName"), QStringLiteral("Bezeichnung"), 50);
    AddLabel(QStringLiteral("LabelZuHaenden"), QStringLiteral("Anrede/zu Hd."), 90);
    EditName = placed(new TKOBUEdit(this), QStringLiteral("EditName"), kEditX, 50, 450);
    EditName->setPlaceholderText(QStringLiteral("Bezeichnung"));
    EditName->PropertyName = QStringLiteral("Name");
    EditZuHaenden = placed(new TKOBUEdit(this), QStringLiteral("EditZuHaenden"), kEditX, 90, 450);
    EditZuHaenden->setPlaceholderText(QStringLiteral("Anrede / zu Händen"));
    EditZuHaenden->PropertyName = QStringLiteral("zuHaenden");
    // The label is bound like the edits, so it takes part in SetModel and in both directions of
    // the transfer.
    for (QObject *control : {static_cast<QObject *>(LabelTyp), static_cast<QObject *>(EditName),
                             static_cast<QObject *>(EditZuHaenden)})
        AddBoundControl(control);
    BtnChangeType = button(QStringLiteral("BtnChangeType"), QStringLiteral("Typ ändern"), this);
    BtnChangeType->setGeometry(kEditX + 470, 10, 120, kEditHeight);
}

// The base class fills the edits from the contact first; the show's organiser name is then put
// over the contact's own name. In the other order the bound property would overwrite it again.
void TKOBUFMXObjFrameData::Model2Frame()
{
    TKOBUFMXObjBasicFrame::Model2Frame();
    const bool organiser = qobject_cast<THvkJSONVerein *>(FModel.data()) ||
                           qobject_cast<THvkJSONPferdebetrieb *>(FModel.data());
    THvkKobuTournamentData *show = showOf(FModel);
    // Only a club or horse business of a show is its organiser.
    if (organiser && show)
        EditName->setText(show->Veranstalter);
    // The organiser's name comes from the show and cannot be typed here. For a Firma, or for a
    // contact without a show, organiser && show is false and the name stays editable.
    EditName->setReadOnly(organiser && show);
    BtnChangeType->setVisible(FModel && FModel->CanChangeType());
}

// ---- kind chooser ---------------------------------------------------------------------

TKOBUFMXObjFrameChooseType::TKOBUFMXObjFrameChooseType(QWidget *AOwner)
    : TKOBUFMXObjBasicFrame(AOwner)
{
    setObjectName(QStringLiteral("TKOBUFMXObjFrameChooseType"));
    LabelChoose = new QLabel(QStringLiteral("Bitte einen Typ auswählen"), this);
    LabelChoose->setObjectName(QStringLiteral("LabelChoose"));
    setFontPixels(LabelChoose, 16);
    TypeRadio = new QWidget(this);
    TypeRadio->setObjectName(QStringLiteral("TypeRadio"));
    // The radio buttons are created later as children of this widget and inherit its font.
    setFontPixels(TypeRadio, 16);
    // A layout constructed with a widget installs itself there; SetItems reaches it through
    // TypeRadio->layout().
    new QVBoxLayout(TypeRadio);
    fGroup = new QButtonGroup(this);
    BtnSelected = button(QStringLiteral("BtnSelected"), QStringLiteral("Auswahl bestätigen"), this);
    BtnBack = button(QStringLiteral("BtnBack"), QStringLiteral("Abbrechen"), this);
    // Can be pressed only after a choice, so that ItemIndex() has a checked button to report.
    BtnSelected->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnBack);
    buttons->addWidget(BtnSelected);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 10, 15, 10);
    layout->addWidget(LabelChoose);
    layout->addWidget(TypeRadio);
    layout->addLayout(buttons);

    connect(fGroup, &QButtonGroup::idClicked, this, [this] { BtnSelected->setEnabled(true); });
    connect(BtnSelected, &QPushButton::clicked, this, [this] {
        // The view is set by ShowChooser before the chooser appears. The handler runs inside a
        // click on this chooser, which is why TypeSelected hides the chooser and does not delete
        // it.
        if (FMyParentFrame)
            FMyParentFrame->TypeSelected(ItemIndex());
    });
    connect(BtnBack, &QPushButton::clicked, this, [this] {
        // -1 stands for cancelling, the same value ItemIndex() gives when nothing is checked.
        if (FMyParentFrame)
            FMyParentFrame->TypeSelected(-1);
    });
}

// Replaces the choices. Each button's id is its position in the list, so the order of the items
// has to match the cases in TypeSelected.
void TKOBUFMXObjFrameChooseType::SetItems(const QStringList &aItems)
{
    // A button that is destroyed leaves its group and its layout by itself, so the group has no
    // checked button afterwards.
    qDeleteAll(fButtons);
    fButtons.clear();
    for (int i = 0; i < aItems.size(); ++i) {
        auto *radio = new QRadioButton(aItems[i], TypeRadio);
        radio->setObjectName(QStringLiteral("TypeRadio%1").arg(i));
        TypeRadio->layout()->addWidget(radio);
        fGroup->addButton(radio, i);
        fButtons.append(radio);
    }
    // The former choice went with its button, so confirming has to wait for a new click.
    BtnSelected->setEnabled(false);
}

QStringList TKOBUFMXObjFrameChooseType::Items() const
{
    QStringList items;
    for (const QRadioButton *radio : fButtons)
        items << radio->text();
    return items;
}

int TKOBUFMXObjFrameChooseType::ItemIndex() const
{
    return fGroup->checkedId();
}

// ---- the view -------------------------------------------------------------------------

TKOBUFMXFrameObjContexts::TKOBUFMXFrameObjContexts(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    fScroll = new QScrollArea(PanelData);
    fScroll->setObjectName(QStringLiteral("ScrollData"));
    fScroll->setWidgetResizable(true);
    fScroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("DataContent"));
    fDataLayout = new QVBoxLayout(content);
    fDataLayout->setContentsMargins(10, 10, 10, 10);
    fDataLayout->setSpacing(6);

    FrameAddress = new TKOBUFMXFrameAddress(content);
    FrameAddress->setObjectName(QStringLiteral("FrameAddress"));
    FrameTelefon = new TKOBUFMXFrameTelefon(content);
    FrameTelefon->setObjectName(QStringLiteral("FrameTelefon"));
    FrameEMail = new TKOBUFMXFrameEMail(content);
    FrameEMail->setObjectName(QStringLiteral("FrameEMail"));
    FrameAccount = new TKOBUFMXFrameAccount(content);
    FrameAccount->setObjectName(QStringLiteral("FrameAccount"));
    FrameFax = new TKOBUFMXFrameFax(content);
    FrameFax->setObjectName(QStringLiteral("FrameFax"));
    FrameWWW = new TKOBUFMXFrameWeb(content);
    FrameWWW->setObjectName(QStringLiteral("FrameWWW"));
    // The panels go in from index 0 and the stretch follows them. An upper part inserted at index
    // 0 later therefore stands above the panels, and spare height collects at the bottom.
    for (QWidget *panel : Panels())
        fDataLayout->addWidget(panel);
    fDataLayout->addStretch(1);
    // The scroll area takes ownership of the content, which was created without a parent. Its
    // layout is already in place, as QScrollArea requires.
    fScroll->setWidget(content);

    auto *layout = new QVBoxLayout(PanelData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fScroll);
}

TKOBUFMXFrameObjContexts::~TKOBUFMXFrameObjContexts() = default;

// Gives the panels in their order on screen; the constructor lays them out and HidePanels hides
// them from this one list.
QList<QWidget *> TKOBUFMXFrameObjContexts::Panels() const
{
    return {FrameAddress, FrameTelefon, FrameEMail, FrameAccount, FrameFax, FrameWWW};
}

// The contact belongs to the module and is asked for anew at each use, because TypeSelected can
// exchange it. Null when the module is of another class or has no contact.
TKOBUModelWithContexts *TKOBUFMXFrameObjContexts::GetTheObject() const
{
    auto *module = qobject_cast<TKOBUModuleObjWContexts *>(Module());
    return module ? module->TheObject() : nullptr;
}

THvkKobuTournamentData *TKOBUFMXFrameObjContexts::Tournament() const
{
    return showOf(GetTheObject());
}

// Brings the view in line with the current contact. An upper part is kept as long as the contact's
// class stays the same; otherwise it is rebuilt, or replaced by the chooser when the class has no
// part.
void TKOBUFMXFrameObjContexts::Model2Frame()
{
    TKOBUModelWithContexts *contact = GetTheObject();
    // A part built for another kind (the contact was replaced elsewhere) goes.
    if (ObjFrame && (!contact || contact->metaObject() != fObjFrameKind))
        ReleaseObjFrame();
    if (!ObjFrame) {
        QWidget *content = fScroll->widget();
        if (auto *person = qobject_cast<THvkJSONPerson *>(contact)) {
            auto *part = new TKOBUFMXObjFramePerson(content);
            // The lock is decided here, when the part is built, and not on later calls: an HvID of
            // 12 locks the name fields, -1 or 0 leaves them open.
            if (person->HvID() > 0)
                part->SetLocked(true);
            connect(part->BtnChangeType, &QPushButton::clicked, this, [this] { ChangeType(); });
            ObjFrame = part;
        } else if (isOrganisation(contact)) {
            auto *part = new TKOBUFMXObjFrameData(content);
            connect(part->BtnChangeType, &QPushButton::clicked, this, [this] { ChangeType(); });
            ObjFrame = part;
        } else {
            // No kind yet (or one this view does not edit): only the chooser.
            ShowChooser(false);
            HidePanels();
            return;
        }
        // Remembers the exact class, not just the sort of part: a Verein replaced by a
        // Pferdebetrieb gets a new TKOBUFMXObjFrameData too. A null contact has already returned
        // through the chooser branch.
        fObjFrameKind = contact->metaObject();
        fDataLayout->insertWidget(0, ObjFrame);
        KOBUScaling::Rescale(ObjFrame);
    }
    // Upper part and chooser share the top of the layout, so one is hidden when the other is
    // shown.
    if (changeFrame)
        changeFrame->setVisible(false);
    ObjFrame->setVisible(true);
    ObjFrame->SetModel(contact);
    ObjFrame->Model2Frame();
    ShowContexts();
    TKOBUFMXFrame::Model2Frame();
}

// Fills and shows the panels whose type is in the contact's ContextsToShow() and hides the others.
// A panel that is not shown is not touched otherwise, so it keeps the data it was given before;
// WriteContexts skips it for that reason.
void TKOBUFMXFrameObjContexts::ShowContexts()
{
    TKOBUModelWithContexts *contact = GetTheObject();
    if (!contact) {
        HidePanels();
        return;
    }
    const TKOBUContextTypes shown = contact->ContextsToShow();
    auto show = [&](QWidget *aPanel, TKOBUContextType aType, auto aFill) {
        const bool on = shown.Contains(aType);
        // The panel is filled while still in its former state and becomes visible with the right
        // contents.
        if (on)
            aFill();
        aPanel->setVisible(on);
    };
    show(FrameAddress, TKOBUContextType::vctAddress, [&] {
        FrameAddress->SetAddress(contact->Adresse());
        FrameAddress->Adress2Edits();
    });
    show(FrameTelefon, TKOBUContextType::vctTelefon, [&] {
        FrameTelefon->SetTelefon(contact->Telefon());
        FrameTelefon->Telefon2Edits();
    });
    show(FrameFax, TKOBUContextType::vctFax, [&] {
        FrameFax->SetFax(contact->Fax());
        FrameFax->Fax2Edits();
    });
    show(FrameEMail, TKOBUContextType::vctEMail, [&] {
        FrameEMail->SetEMail(contact->EMAil());
        FrameEMail->Email2Edits();
        FrameEMail->NeOnInfoEMail->setText(contact->Info());
        FrameEMail->NeOnInfoEMail->adjustSize();
    });
    show(FrameAccount, TKOBUContextType::vctBank, [&] {
        FrameAccount->SetAccount(contact->Account());
        if (contact->Account()) {
            FrameAccount->Account2Edits();
        } else {
            // A contact without an account shows empty edits; the account is created
            // when something is written into them.
            for (QLineEdit *edit : {FrameAccount->EditIBAN, FrameAccount->EditBIC,
                                    FrameAccount->EditBank, FrameAccount->EditInhaber})
                edit->clear();
            // Account2Edits does not run in this branch, so the check marks of a previously shown
            // account have to be removed here.
            for (QLabel *image : {FrameAccount->ImageIBANOk, FrameAccount->ImageIBANError,
                                  FrameAccount->ImageBICOk, FrameAccount->ImageBICError})
                image->setVisible(false);
            FrameAccount->UpdateCaption();
        }
    });
    show(FrameWWW, TKOBUContextType::vctWWW, [&] {
        FrameWWW->SetWWW(contact->Web());
        FrameWWW->WWW2Edits();
    });
}

// Takes the input from the upper part and from the panels that are not hidden. isHidden() tells
// whether the panel itself was hidden; !isVisible() would also be true when only the surrounding
// view is not on screen, and the input would be lost. Exceptions go to the caller.
void TKOBUFMXFrameObjContexts::WriteContexts()
{
    if (ObjFrame)
        ObjFrame->Frame2Model();
    if (!FrameAddress->isHidden())
        FrameAddress->Edits2Address();
    if (!FrameEMail->isHidden())
        FrameEMail->Edits2Email();
    if (!FrameTelefon->isHidden())
        FrameTelefon->Edits2Telefon();
    if (!FrameAccount->isHidden()) {
        TKOBUModelWithContexts *contact = GetTheObject();
        // One filled edit is enough, for example only a BIC. With all four empty no account is
        // created, so merely leaving the view does not give the contact an empty one.
        const bool typed =
            !(FrameAccount->EditIBAN->text().isEmpty() && FrameAccount->EditBIC->text().isEmpty() &&
              FrameAccount->EditBank->text().isEmpty() &&
              FrameAccount->EditInhaber->text().isEmpty());
        if (contact && !contact->Account() && typed && !FrameAccount->Account()) {
            contact->SetAccount(std::make_unique<THvkJSONAccountData>());
            // The panel has to know the new account before Edits2Account below writes into it.
            FrameAccount->SetAccount(contact->Account());
        }
        FrameAccount->Edits2Account();
    }
    if (!FrameFax->isHidden())
        FrameFax->Edits2Fax();
    if (!FrameWWW->isHidden())
        FrameWWW->Edits2WWW();
}

void TKOBUFMXFrameObjContexts::Frame2Model()
{
    // What is shown stays as it is: Model2Frame decides that.
    WriteContexts();
    TKOBUFMXFrame::Frame2Model();
}

// Creates the chooser on first use and reuses it afterwards. aWithBack is false when there is no
// upper part to return to, as for a contact without an editable kind.
void TKOBUFMXFrameObjContexts::ShowChooser(bool aWithBack)
{
    if (!changeFrame) {
        changeFrame = new TKOBUFMXObjFrameChooseType(fScroll->widget());
        fDataLayout->insertWidget(0, changeFrame);
    }
    changeFrame->FMyParentFrame = this;
    changeFrame->BtnBack->setVisible(aWithBack);
    // Loaded on each opening, since the first item carries the organiser's current name; this also
    // drops the choice made last time.
    changeFrame->SetItems(GetPossibleChangeItems());
    // Comes after SetItems, when the new radio buttons exist.
    KOBUScaling::Rescale(changeFrame);
    changeFrame->setVisible(true);
}

void TKOBUFMXFrameObjContexts::HidePanels()
{
    for (QWidget *panel : Panels())
        panel->setVisible(false);
}

// Takes the upper part off the screen at once but leaves its destruction to the event loop. The
// pointers are reset here, so Model2Frame can build a successor straight away; a second call does
// nothing.
void TKOBUFMXFrameObjContexts::ReleaseObjFrame()
{
    if (!ObjFrame)
        return;
    ObjFrame->setVisible(false);
    fDataLayout->removeWidget(ObjFrame);
    ObjFrame->deleteLater();
    ObjFrame = nullptr;
    fObjFrameKind = nullptr;
}

void TKOBUFMXFrameObjContexts::ChangeType()
{
    try {
        // Stores the input before the choice, so that a new contact is made from current data and
        // cancelling shows the typed values again. If writing fails, the view stays as it was and
        // the chooser does not open.
        WriteContexts();
    } catch (const std::exception &e) {
        ShowMsgDlg(errorText(e), false, QStringLiteral("Fehler..."));
        return;
    }
    ShowChooser(true);
    // Only hidden, not released: TypeSelected(-1) shows the same part again.
    if (ObjFrame)
        ObjFrame->setVisible(false);
    HidePanels();
}

// The positions are the indexes TypeSelected works with: 0 the organiser, 1 a new person, 2 a new
// company. Without a show the list is empty, and nothing can be confirmed in the chooser.
QStringList TKOBUFMXFrameObjContexts::GetPossibleChangeItems()
{
    if (!fPossibleItems)
        fPossibleItems = std::make_unique<QStringList>();
    fPossibleItems->clear();
    if (THvkKobuTournamentData *show = Tournament()) {
        *fPossibleItems << QStringLiteral(" Veranstalter: ") + show->Veranstalter
                        << QStringLiteral("  neue Person") << QStringLiteral("  neue Firma");
    }
    return *fPossibleItems;
}

// Receives the chooser's answer: a negative index cancels, 0 to 2 choose a kind, other values are
// ignored. The contact is replaced only if it is not of the chosen kind already; in both cases the
// view is rebuilt at the end.
void TKOBUFMXFrameObjContexts::TypeSelected(int aIndex)
{
    if (aIndex < 0) {
        if (changeFrame)
            changeFrame->setVisible(false);
        // Without an upper part there is nothing to go back to, so Model2Frame decides what to
        // show.
        if (!ObjFrame) {
            Model2Frame();
            return;
        }
        ObjFrame->setVisible(true);
        // ChangeType hid the panels; this shows the contact's panels again with the values it
        // stored.
        ShowContexts();
        return;
    }
    TKOBUModelWithContexts *old = GetTheObject();
    auto *module = qobject_cast<TKOBUModuleObjWContexts *>(Module());
    if (!old || !module)
        return;
    THvkKobuTournamentData *show = Tournament();

    // The kind to create; empty: the contact already has the chosen kind.
    QString typ;
    switch (aIndex) {
    case 0: {
        if (!show)
            return;
        // The show's text is compared without outer blanks and without regard to case, so " Verein
        // " counts as VEREIN. The kinds passed to ReplaceContact are spelled differently: VEREIN
        // leads to VVEREIN, FNRC to FNHRC.
        const QString kind = show->VeranstalterType.trimmed();
        if (kind.compare(QLatin1String("VEREIN"), Qt::CaseInsensitive) == 0) {
            if (!qobject_cast<THvkJSONVerein *>(old))
                typ = QStringLiteral("VVEREIN");
        } else if (kind.compare(QLatin1String("FNRC"), Qt::CaseInsensitive) == 0) {
            if (!qobject_cast<THvkJSONPferdebetrieb *>(old))
                typ = QStringLiteral("FNHRC");
        } else {
            // The chooser stays open and the contact as it is.
            ShowMsgDlg(QStringLiteral("Veranstalter-Typ unbekannt"), false,
                       QStringLiteral("Fehler..."));
            return;
        }
        break;
    }
    case 1:
        if (!qobject_cast<THvkJSONPerson *>(old))
            typ = QStringLiteral("VPERSON");
        break;
    case 2:
        if (!qobject_cast<THvkJSONFirma *>(old))
            typ = QStringLiteral("VINST");
        break;
    default:
        return;
    }

    try {
        if (!typ.isEmpty()) {
            // 1. The new contact first: nothing has changed when this fails.
            std::unique_ptr<TKOBUModelWithContexts> fresh = ReplaceContact(*old, typ);
            const QString title = GetTitle();
            TKOBUModelWithContexts *place = nullptr;
            // The place still holds its present contact here, because SetNennung and SetRechnung
            // come later. Its panel selection passes to the new contact; without a place the old
            // contact supplies it.
            if (show && title == kEntries)
                place = show->Nennung();
            else if (show && title == kBilling)
                place = show->Rechnung();
            fresh->SetContextsToShow(place ? place->ContextsToShow() : old->ContextsToShow());

            // 2. Nothing on screen may point into the old contact any more.
            ReleaseObjFrame();
            // All panels are reset, hidden ones included, because ShowContexts gives new data only
            // to the panels it shows.
            FrameAddress->SetAddress(nullptr);
            FrameTelefon->SetTelefon(nullptr);
            FrameEMail->SetEMail(nullptr);
            FrameAccount->SetAccount(nullptr);
            FrameFax->SetFax(nullptr);
            FrameWWW->SetWWW(nullptr);

            // 3. The module and the show take the new contact.
            module->SetTheObject(fresh.get());
            // Receives the contact that the show gives up and keeps it alive until step 4. It
            // stays empty when the contact has no place in the show.
            std::unique_ptr<TKOBUModelWithContexts> former;
            if (show && title == kEntries) {
                // The move passes on ownership only; the object stays where it is, so the pointer
                // the module got above remains valid.
                former = show->SetNennung(std::move(fresh));
            } else if (show && title == kBilling) {
                former = show->SetRechnung(std::move(fresh));
            } else {
                // No place in the show: the module keeps it alive.
                fresh.release()->setParent(module);
            }
            // 4. The old contact goes after the upper part that showed it.
            if (former)
                former.release()->deleteLater();
        }
    } catch (const std::exception &e) {
        // The chooser stays open after a failure, so another kind can be chosen or the change
        // cancelled.
        ShowMsgDlg(errorText(e), false, QStringLiteral("Fehler..."));
        return;
    }
    if (changeFrame)
        changeFrame->setVisible(false);
    // After a swap the part is already gone and this does nothing. When the contact already had
    // the chosen kind, it removes the part hidden by ChangeType, and Model2Frame builds a new one.
    ReleaseObjFrame();
    Model2Frame();
}
