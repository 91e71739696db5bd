/*
 * Builds the collapsible panels for address, phone, e-mail, bank account, fax and web address. The
 * base panel follows the height of its expander and shows a short caption while open and a summary
 * of the edits while closed. The derived constructors place their rows by position, then set the
 * content height and the caption. The methods ending in Edits load a model object into the edits,
 * and those starting with Edits2 store it back; both do nothing without a model. Leaving the
 * postcode, IBAN or BIC field runs a check that may open a message, with one flag keeping such
 * checks from nesting.
 */
#include "KOBUUIFMXFrameContextPanels.h"

#include "HvkBasicStringProcs.h"
#include "HvkJSONObjects.h"
#include "KOBUDlgMessage.h"
#include "KOBUModuleBase.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUScaling.h"
#include "KOBUUIHandlerFMX.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The panels place their rows 40 px apart, starting at y = 10, and leave 10 px below the last
// edit. One row therefore needs a content height of 50, two rows 90 and four rows 170.
constexpr int kHeaderHeight = 30;
constexpr int kEditHeight = 30;
constexpr int kEditX = 130;
constexpr int kLabelX = 15;

// Changes the size and keeps family and style. Setting the font also marks it as the widget's own,
// so the display scaling treats it as one to scale.
void setFontPixels(QWidget *w, int aSize)
{
    QFont font = w->font();
    font.setPixelSize(aSize);
    w->setFont(font);
}

// A round marker of 20 px: a green tick or a red cross.
QPixmap markPixmap(bool aOk)
{
    QPixmap pm(20, 20);
    // A new pixmap has undefined content, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(aOk ? QColor(0x2E, 0x9E, 0x44) : QColor(0xD3, 0x2F, 0x2F));
    p.drawEllipse(1, 1, 18, 18);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (aOk) {
        p.drawPolyline(QPolygonF{QPointF(5.5, 10.5), QPointF(8.5, 13.5), QPointF(14.5, 6.5)});
    } else {
        p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
    }
    return pm;
}

QLabel *markImage(const QString &aName, bool aOk, int aX, int aY, QWidget *aParent)
{
    auto *image = new QLabel(aParent);
    image->setObjectName(aName);
    image->setPixmap(markPixmap(aOk));
    // Centres the mark in the row: a row at y = 10 puts it at y = 15.
    image->setGeometry(aX, aY + (kEditHeight - 20) / 2, 20, 20);
    // Hidden explicitly, so that showing the parent does not show the mark before a check has
    // given a verdict.
    image->setVisible(false);
    return image;
}

// Only one exit rule at a time: a message or popup that one opens must not start another.
bool &exitRuleRunning()
{
    // One flag for the whole process, shared by the edits of all panels. It has no lock, as
    // widgets live on the GUI thread.
    static bool running = false;
    return running;
}

} // namespace

// ---- expander -------------------------------------------------------------------------

TKOBUExpander::TKOBUExpander(QWidget *AOwner)
    : QWidget(AOwner)
{
    Header = new QToolButton(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Header->setArrowType(Qt::DownArrow);
    Header->setAutoRaise(true);
    Header->setFixedHeight(kHeaderHeight);
    Header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = Header->font();
    f.setPixelSize(14);
    f.setBold(true);
    Header->setFont(f);

    fContent = new QWidget(this);
    fContent->setObjectName(QStringLiteral("Content"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Header);
    layout->addWidget(fContent);

    // The click goes through SetExpanded, so arrow, content, height and signals change together.
    connect(Header, &QToolButton::clicked, this, [this] { SetExpanded(!fExpanded); });
    UpdateHeight();
}

QString TKOBUExpander::Text() const
{
    return Header->text();
}

void TKOBUExpander::SetText(const QString &aText)
{
    Header->setText(aText);
}

// Resized comes before ExpandedChanged, so the panel already has its new height when its caption
// changes. Setting the current state again emits nothing.
void TKOBUExpander::SetExpanded(bool aValue)
{
    if (aValue == fExpanded)
        return;
    // Set before UpdateHeight, which reads it.
    fExpanded = aValue;
    Header->setArrowType(aValue ? Qt::DownArrow : Qt::RightArrow);
    fContent->setVisible(aValue);
    UpdateHeight();
    emit ExpandedChanged(aValue);
}

// While the expander is closed, the new height is only kept for the next opening; the outer height
// stays that of the header.
void TKOBUExpander::SetContentHeight(int aHeight)
{
    fContentHeight = aHeight;
    fContent->setFixedHeight(aHeight);
    UpdateHeight();
}

void TKOBUExpander::UpdateHeight()
{
    // With a content height of 90 the expander is 120 high when open and 30 when closed.
    const int h = kHeaderHeight + (fExpanded ? fContentHeight : 0);
    // The minimum height is compared too, because a widget can happen to have the right height
    // without being fixed to it.
    if (h == height() && minimumHeight() == h)
        return;
    setFixedHeight(h);
    emit Resized();
}

// ---- panel edit -----------------------------------------------------------------------

void TKOBUPanelEdit::DoExit()
{
    // A popup takes the focus and so can make another edit lose it; the exit rule of that edit is
    // skipped and not queued.
    if (!OnExit || exitRuleRunning())
        return;
    exitRuleRunning() = true;
    struct TReset
    {
        // Clears the flag even if the rule throws; otherwise no exit rule would run again. It uses
        // the static flag and no member of the edit, which the rule's event loop may have
        // outlived.
        ~TReset() { exitRuleRunning() = false; }
    } reset;
    OnExit();
}

void TKOBUPanelEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Converts single typed letters from a to z. Umlauts and pasted text go on to the base class
    // unchanged.
    if (Capitals && typed.size() == 1 && typed[0] >= u'a' && typed[0] <= u'z') {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(),
                        event->isAutoRepeat(), event->count());
        TKOBUBasicEdit::keyPressEvent(&upper);
        // Qt looks at the original event to decide whether the key goes on to the parent, so the
        // answer of the base class is copied back from the substitute.
        event->setAccepted(upper.isAccepted());
        return;
    }
    TKOBUBasicEdit::keyPressEvent(event);
}

// ---- panel base -----------------------------------------------------------------------

TKOBUFMXContextPanel::TKOBUFMXContextPanel(QWidget *AOwner)
    : QFrame(AOwner)
{
    // The captions come from the derived class and depend on its edits, so they are not set here;
    // each derived constructor does that at its end.
    Expander = new TKOBUExpander(this);
    Expander->setObjectName(QStringLiteral("Expander"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Expander);
    // The panel is always as high as its expander.
    connect(Expander, &TKOBUExpander::Resized, this,
            [this] { setFixedHeight(Expander->height()); });
    connect(Expander, &TKOBUExpander::ExpandedChanged, this, [this] { UpdateCaption(); });
    // The expander fixed its first height in its own constructor, before the connection above
    // existed, so that height is taken over by hand.
    setFixedHeight(Expander->height());
    // Room for the widest row (edits, marks and hints are placed by position).
    Expander->Content()->setMinimumWidth(760);
}

void TKOBUFMXContextPanel::UpdateCaption()
{
    // The caption is a snapshot of the edits at this moment. Code that changes the edits of a
    // closed panel has to call this again, as the loading methods do.
    Expander->SetText(Expander->IsExpanded() ? OpenCaption() : ClosedCaption());
}

QLabel *TKOBUFMXContextPanel::AddLabel(const QString &aName, const QString &aText, int aY)
{
    auto *label = new QLabel(aText, Expander->Content());
    label->setObjectName(aName);
    // Plain text, so that characters such as < are shown and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    setFontPixels(label, 12);
    // The label needs its final size first, because the next line centres it by its height. aY is
    // the top of the row, not of the label.
    label->adjustSize();
    label->move(kLabelX, aY + (kEditHeight - label->height()) / 2);
    return label;
}

TKOBUPanelEdit *TKOBUFMXContextPanel::AddEdit(const QString &aName, int aX, int aY, int aWidth,
                                              const QString &aPrompt)
{
    auto *edit = new TKOBUPanelEdit(Expander->Content());
    edit->setObjectName(aName);
    edit->setPlaceholderText(aPrompt);
    // No layout manages the content area; the position is relative to it and stays as given here.
    edit->setGeometry(aX, aY, aWidth, kEditHeight);
    return edit;
}

// ---- address --------------------------------------------------------------------------

TKOBUFMXFrameAddress::TKOBUFMXFrameAddress(QWidget *AOwner)
    : TKOBUFMXContextPanel(AOwner)
{
    // The street runs from x = 130 to 530. The postcode ends at 230, and the town starts at 240
    // with a width of 290, which ends at 530 as well.
    constexpr int streetWidth = 400;
    constexpr int plzWidth = 100;
    AddLabel(QStringLiteral("LabelStrasse"), QStringLiteral("Straße"), 10);
    AddLabel(QStringLiteral("LabelPLZOrt"), QStringLiteral("PLZ Ort"), 50);
    EditStrasse = AddEdit(QStringLiteral("EditStrasse"), kEditX, 10, streetWidth);
    EditPLZ = AddEdit(QStringLiteral("EditPLZ"), kEditX, 50, plzWidth);
    // The town sits beside the postcode and ends where the street ends.
    EditOrt =
        AddEdit(QStringLiteral("EditOrt"), kEditX + plzWidth + 10, 50, streetWidth - plzWidth - 10);
    EditPLZ->OnExit = [this] {
        EditPLZExit();
    };
    Expander->SetContentHeight(90);
    // Comes last, because the closed caption reads the edits, which must exist by then.
    SetTitle(QStringLiteral("Adresse"));
}

void TKOBUFMXFrameAddress::SetTitle(const QString &aTitle)
{
    FTitle = aTitle;
    UpdateCaption();
}

QString TKOBUFMXFrameAddress::ClosedCaption() const
{
    // Reads the edits and not the model, so input that is not yet stored shows up too. The form is
    // "Adresse: street, postcode town".
    return FTitle + QStringLiteral(": ") + EditStrasse->text() + QStringLiteral(", ") +
           EditPLZ->text() + QLatin1Char(' ') + EditOrt->text();
}

void TKOBUFMXFrameAddress::Adress2Edits()
{
    // Without an address the edits keep what they show; they are not cleared.
    if (!FAddress)
        return;
    EditStrasse->setText(FAddress->Strasse);
    EditPLZ->setText(FAddress->PLZ);
    EditOrt->setText(FAddress->Ort);
    UpdateCaption();
}

void TKOBUFMXFrameAddress::Edits2Address()
{
    // FAddress is changed in place, and the texts go in exactly as they stand in the edits.
    if (!FAddress)
        return;
    FAddress->Strasse = EditStrasse->text();
    FAddress->PLZ = EditPLZ->text();
    FAddress->Ort = EditOrt->text();
}

void TKOBUFMXFrameAddress::EditPLZExit()
{
    const QString plz = EditPLZ->text();
    // Spaces around the number are tolerated and stay in the field. An empty postcode is no error.
    if (plz.isEmpty() || IsIntegerText(plz.trimmed()))
        return;
    QString digits;
    for (QChar c : plz) {
        // Keeps the digits 0 to 9 alone: "D-12345" becomes "12345", and a text without digits
        // leaves the field empty.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    // Set before the message opens, so the user sees the corrected value behind it.
    EditPLZ->setText(digits);
    ShowMsgDlg(QStringLiteral("Die Postleitzahl enthält ungültige Zeichen!\r\nBitte überprüfen "
                              "Sie die Eingabe."),
               false, QStringLiteral("ACHTUNG"));
}

// ---- phone ----------------------------------------------------------------------------

TKOBUFMXFrameTelefon::TKOBUFMXFrameTelefon(QWidget *AOwner)
    : TKOBUFMXContextPanel(AOwner)
{
    AddLabel(QStringLiteral("LabelNumber"), QStringLiteral("Telefon-Nummer"), 10);
    AddLabel(QStringLiteral("LabelMobile"), QStringLiteral("Mobil-Nummer"), 50);
    EditNumber = AddEdit(QStringLiteral("EditNumber"), kEditX, 10, 250, QStringLiteral("Telefon"));
    EditMobile = AddEdit(QStringLiteral("EditMobile"), kEditX, 50, 250, QStringLiteral("Mobil"));
    QLabel *hint = AddLabel(QStringLiteral("LabelHintFormat"),
                            QStringLiteral("Bitte Format beachten: z.B. \"040 12345678\""), 10);
    // AddLabel puts a label in the left column. The hint keeps its centred y and moves to x = 390,
    // 10 px past the end of the edit at 380.
    hint->move(kEditX + 260, hint->y());
    hint = AddLabel(QStringLiteral("LabelHintInternational"),
                    QStringLiteral("international: z.B. 00352 12 4567"), 50);
    hint->move(kEditX + 260, hint->y());
    Expander->SetContentHeight(90);
    SetTitle(QStringLiteral("Telefon"));
}

void TKOBUFMXFrameTelefon::SetTitle(const QString &aTitle)
{
    FTitle = aTitle;
    UpdateCaption();
}

QString TKOBUFMXFrameTelefon::ClosedCaption() const
{
    // Both numbers appear even if one is empty; the separator stays.
    return FTitle + QStringLiteral(": ") + EditNumber->text() + QStringLiteral(" / ") +
           EditMobile->text();
}

void TKOBUFMXFrameTelefon::Telefon2Edits()
{
    if (!FTelefon)
        return;
    EditNumber->setText(FTelefon->Number);
    EditMobile->setText(FTelefon->Mobile);
    // setText alone does not change the summary, so a closed panel would go on showing the
    // previous numbers.
    UpdateCaption();
}

void TKOBUFMXFrameTelefon::Edits2Telefon()
{
    if (!FTelefon)
        return;
    FTelefon->Number = EditNumber->text();
    FTelefon->Mobile = EditMobile->text();
}

// ---- e-mail ---------------------------------------------------------------------------

TKOBUFMXFrameEMail::TKOBUFMXFrameEMail(QWidget *AOwner)
    : TKOBUFMXContextPanel(AOwner)
{
    AddLabel(QStringLiteral("LabelEMail"), QStringLiteral("E-Mail"), 10);
    EditEMail = AddEdit(QStringLiteral("EditEMail"), kEditX, 10, 400, QStringLiteral("E-Mail"));
    // Created without text, 10 px past the end of the edit. No layout manages it, so it does not
    // grow by itself when a text is set.
    NeOnInfoEMail = new QLabel(Expander->Content());
    NeOnInfoEMail->setObjectName(QStringLiteral("NeOnInfoEMail"));
    NeOnInfoEMail->setTextFormat(Qt::PlainText);
    setFontPixels(NeOnInfoEMail, 16);
    NeOnInfoEMail->move(kEditX + 410, 10 + (kEditHeight - NeOnInfoEMail->sizeHint().height()) / 2);
    Expander->SetContentHeight(50);
    // The captions of this panel are fixed, so there is no title to set, and the caption is
    // updated directly.
    UpdateCaption();
}

QString TKOBUFMXFrameEMail::OpenCaption() const
{
    return QStringLiteral("E-Mail");
}

QString TKOBUFMXFrameEMail::ClosedCaption() const
{
    return QStringLiteral("E-Mail: ") + EditEMail->text();
}

void TKOBUFMXFrameEMail::Email2Edits()
{
    if (!FEMail)
        return;
    EditEMail->setText(FEMail->EMail);
    // Needed for a closed panel, whose caption contains the address.
    UpdateCaption();
}

void TKOBUFMXFrameEMail::Edits2Email()
{
    if (FEMail)
        FEMail->EMail = EditEMail->text();
}

// ---- bank account ---------------------------------------------------------------------

TKOBUFMXFrameAccount::TKOBUFMXFrameAccount(QWidget *AOwner)
    : TKOBUFMXContextPanel(AOwner)
{
    constexpr int editWidth = 330;
    // The marks start at x = 468, 8 px past the edits. The tick and the cross of a row share the
    // same place, so the exit rules must not leave both visible.
    constexpr int imageX = kEditX + editWidth + 8;
    AddLabel(QStringLiteral("LabelIBAN"), QStringLiteral("IBAN"), 10);
    AddLabel(QStringLiteral("LabelBIC"), QStringLiteral("BIC"), 50);
    AddLabel(QStringLiteral("LabelBank"), QStringLiteral("Bank"), 90);
    AddLabel(QStringLiteral("LabelInhaber"), QStringLiteral("Konto-Inhaber"), 130);
    EditIBAN = AddEdit(QStringLiteral("EditIBAN"), kEditX, 10, editWidth, QStringLiteral("IBAN"));
    EditBIC = AddEdit(QStringLiteral("EditBIC"), kEditX, 50, editWidth,
                      QStringLiteral("(optional - BIC wird aus IBAN bestimmt)"));
    EditBank = AddEdit(QStringLiteral("EditBank"), kEditX, 90, editWidth,
                       QStringLiteral("(optional - Name der Bank wird aus IBAN bestimmt)"));
    EditInhaber = AddEdit(QStringLiteral("EditInhaber"), kEditX, 130, editWidth,
                          QStringLiteral("Konto-Inhaber"));
    // Turns on the conversion of typed letters in keyPressEvent; texts loaded from the account are
    // shown as stored.
    EditIBAN->Capitals = true;
    EditBIC->Capitals = true;
    ImageIBANOk = markImage(QStringLiteral("ImageIBANOk"), true, imageX, 10, Expander->Content());
    ImageIBANError =
        markImage(QStringLiteral("ImageIBANError"), false, imageX, 10, Expander->Content());
    ImageBICOk = markImage(QStringLiteral("ImageBICOk"), true, imageX, 50, Expander->Content());
    ImageBICError =
        markImage(QStringLiteral("ImageBICError"), false, imageX, 50, Expander->Content());

    // Never shown here: it holds the popup's text and measures its width.
    LblError = new QLabel(this);
    LblError->setObjectName(QStringLiteral("LblError"));
    LblError->setTextFormat(Qt::PlainText);
    LblError->setAlignment(Qt::AlignCenter);
    QFont f = LblError->font();
    f.setPixelSize(16);
    f.setBold(true);
    LblError->setFont(f);
    LblError->setVisible(false);

    EditIBAN->OnExit = [this] {
        EditIBANExit();
    };
    EditBIC->OnExit = [this] {
        EditBICExit();
    };
    Expander->SetContentHeight(170);
    SetTitle(QStringLiteral("Bankverbindung"));
}

void TKOBUFMXFrameAccount::SetTitle(const QString &aTitle)
{
    FTitle = aTitle;
    UpdateCaption();
}

QString TKOBUFMXFrameAccount::ClosedCaption() const
{
    // The summary leaves out BIC and holder.
    return FTitle + QStringLiteral(": IBAN ") + EditIBAN->text() + QStringLiteral(" (") +
           EditBank->text() + QLatin1Char(')');
}

void TKOBUFMXFrameAccount::Account2Edits()
{
    if (!FAccount)
        return;
    EditIBAN->setText(FAccount->IBAN);
    EditBIC->setText(FAccount->BIC);
    EditBank->setText(FAccount->Bank);
    EditInhaber->setText(FAccount->Inhaber);
    UpdateCaption();
}

void TKOBUFMXFrameAccount::Edits2Account()
{
    if (!FAccount)
        return;
    // Runs without a check: what the exit rules complained about is stored all the same.
    FAccount->IBAN = EditIBAN->text();
    FAccount->BIC = EditBIC->text();
    FAccount->Bank = EditBank->text();
    FAccount->Inhaber = EditInhaber->text();
}

TKOBUModelPersistancyHandler *TKOBUFMXFrameAccount::Handler() const
{
    // Looks for the nearest enclosing view at the time of the call, so the panel can be built
    // before it is placed in one. The search ends at the first view, even if that has no module;
    // the result is then null, and the exit rules skip their check.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<TKOBUFMXFrame *>(w))
            return view->Module() ? view->Module()->GetPersistancyHandler() : nullptr;
    }
    return nullptr;
}

int TKOBUFMXFrameAccount::Popup(const QString &aText, bool aQuestion, QWidget *aAnchor,
                                bool aScaled)
{
    // The hidden label is used as a ruler: its size hint gives the width of the text in its own
    // font, plus 10 px. A hint of 300 at a screen factor of 1.25 gives 310 * 1.25 = 387.5, cut to
    // 387.
    LblError->setText(aText);
    double width = LblError->sizeHint().width() + 10;
    if (aScaled) {
        // The factor applies if the top-level window offers the interface; otherwise the width
        // stays unscaled.
        if (const auto *scalable = qobject_cast<IKOBUScalable *>(window()))
            width *= scalable->ScreenFactor();
    }
    return ShowPopupDlg(aText, aQuestion, aAnchor, int(std::trunc(width)));
}

void TKOBUFMXFrameAccount::EditIBANExit()
{
    TKOBUModelPersistancyHandler *handler = Handler();
    // Leaving an empty field does not touch the marks, so those of an earlier check stay.
    if (!handler || EditIBAN->text().isEmpty())
        return;
    const TKOBUIBANCheck check = handler->CheckIBAN(EditIBAN->text());
    // The tick is withdrawn first, and each branch sets the marks before it opens a popup, since
    // the popup waits for the user while the marks are visible. The branches that return right
    // after a popup touch no member afterwards.
    ImageIBANOk->setVisible(false);
    // No answer is no verdict: nothing is marked and nothing is filled in.
    if (!check.Answered) {
        ImageIBANError->setVisible(false);
        // The cross serves as the anchor even while hidden, because it keeps its position in the
        // row.
        Popup(TKOBUPersistancyHandlerSync::IBANNotCheckedText(), false, ImageIBANError, true);
        return;
    }
    // An empty Result means a valid IBAN, "LAND" a valid one without further account data, and
    // other texts are the complaint to show.
    if (!check.Result.isEmpty() && check.Result != QLatin1String("LAND")) {
        ImageIBANError->setVisible(true);
        Popup(check.Result, false, ImageIBANError, true);
        return;
    }
    ImageIBANError->setVisible(false);
    ImageIBANOk->setVisible(true);
    if (check.Result == QLatin1String("LAND")) {
        Popup(QStringLiteral("Aus der IBAN konnten keine weiteren Kontodaten ermittelt "
                             "werden.\r\nDie IBAN selbst ist gültig.\r\nBitte prüfen Sie die "
                             "restlichen Einträge auf deren Gültigkeit."),
              false, ImageIBANError, true);
        return;
    }
    // The popups run an event loop: the panel may be gone when they return.
    const QPointer<TKOBUFMXFrameAccount> self(this);
    // What was found fills in; an empty BIC or bank never replaces a typed one.
    if (!check.BIC.isEmpty()) {
        // A differing BIC is announced and then replaced; the user is told but not asked.
        if (!EditBIC->text().isEmpty() && EditBIC->text() != check.BIC) {
            Popup(QStringLiteral("Die aus der IBAN ermittelte BIC weicht von der alten Eingabe "
                                 "ab!\r\n\r\nDer alte Eintrag wird ersetzt."),
                  false, ImageIBANError, true);
            // Checked before the next use of EditBIC, which would be gone together with the panel.
            // check is a local value and outlives it.
            if (!self)
                return;
        }
        EditBIC->setText(check.BIC);
    }
    if (check.Bank.isEmpty())
        return;
    // Filling an empty field makes the comparison below come out equal, so the question appears
    // only for a bank name that was there before and differs.
    if (EditBank->text().isEmpty())
        EditBank->setText(check.Bank);
    // The order of the conditions matters: self is tested after Popup has returned, because the
    // panel can vanish while the question is open.
    if (EditBank->text() != check.Bank &&
        Popup(QStringLiteral("Die durch die IBAN ermittelte Bank-Bezeichnung weicht von den "
                             "alten Einträgen ab!\r\n\r\nDennoch Ersetzen?"),
              true, ImageIBANError, true) == mrYes &&
        self)
        EditBank->setText(check.Bank);
}

void TKOBUFMXFrameAccount::EditBICExit()
{
    TKOBUModelPersistancyHandler *handler = Handler();
    if (!handler || EditBIC->text().isEmpty())
        return;
    const TKOBUBICCheck check = handler->CheckBIC(EditBIC->text());
    // Without an answer both marks go, and unlike the IBAN check no popup reports it.
    if (!check.Answered) {
        ImageBICOk->setVisible(false);
        ImageBICError->setVisible(false);
        return;
    }
    // An empty Complaint means the BIC is accepted, so exactly one of the two marks is shown.
    ImageBICError->setVisible(!check.Complaint.isEmpty());
    ImageBICOk->setVisible(check.Complaint.isEmpty());
    // Stands last, so nothing of the panel is used after the popup's event loop.
    if (!check.Complaint.isEmpty())
        Popup(check.Complaint, false, ImageBICError, false);
}

// ---- fax ------------------------------------------------------------------------------

TKOBUFMXFrameFax::TKOBUFMXFrameFax(QWidget *AOwner)
    : TKOBUFMXContextPanel(AOwner)
{
    AddLabel(QStringLiteral("LabelFax"), QStringLiteral("Fax-Nummer"), 10);
    EditFax = AddEdit(QStringLiteral("EditFax"), kEditX, 10, 250);
    Expander->SetContentHeight(50);
    // Run after EditFax exists, since the closed caption reads it.
    UpdateCaption();
}

QString TKOBUFMXFrameFax::OpenCaption() const
{
    return QStringLiteral("Fax-Nummer");
}

QString TKOBUFMXFrameFax::ClosedCaption() const
{
    return QStringLiteral("Fax-Nummer: ") + EditFax->text();
}

void TKOBUFMXFrameFax::Fax2Edits()
{
    // A missing model leaves the number on display as it is.
    if (!FFax)
        return;
    EditFax->setText(FFax->FaxNumber);
    UpdateCaption();
}

void TKOBUFMXFrameFax::Edits2Fax()
{
    // Replaces the stored number even with an empty text, so clearing the field clears the number.
    if (FFax)
        FFax->FaxNumber = EditFax->text();
}

// ---- web ------------------------------------------------------------------------------

TKOBUFMXFrameWeb::TKOBUFMXFrameWeb(QWidget *AOwner)
    : TKOBUFMXContextPanel(AOwner)
{
    AddLabel(QStringLiteral("LabelWWW"), QStringLiteral("Web-Adresse"), 10);
    EditWWW = AddEdit(QStringLiteral("EditWWW"), kEditX, 10, 400,
                      QStringLiteral("z.B. www.reitverein-musterstadt.de"));
    Expander->SetContentHeight(50);
    // As with fax and e-mail, the title is fixed, and the caption needs the edit above.
    UpdateCaption();
}

QString TKOBUFMXFrameWeb::OpenCaption() const
{
    return QStringLiteral("WWW");
}

QString TKOBUFMXFrameWeb::ClosedCaption() const
{
    // Shows what is typed, stored or not, as of the last UpdateCaption.
    return QStringLiteral("WWW: ") + EditWWW->text();
}

void TKOBUFMXFrameWeb::WWW2Edits()
{
    if (!FWWW)
        return;
    EditWWW->setText(FWWW->WWW);
    // Brings the summary of a closed panel in line with the loaded address.
    UpdateCaption();
}

void TKOBUFMXFrameWeb::Edits2WWW()
{
    // The text is taken over as typed, with no check of its form.
    if (FWWW)
        FWWW->WWW = EditWWW->text();
}
