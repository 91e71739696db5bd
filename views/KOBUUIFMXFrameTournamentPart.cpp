/*
 * Builds and drives the edit view for one competition of a show, with a form on the left and a
 * rendered text preview on the right. The constructor creates the controls and gives each bound
 * one the name of its model property; Model2Frame loads the view and Frame2Model writes it back,
 * both handling the two rich editors themselves. Updates of bound controls reach FrameUpdate,
 * which runs the sender's handler and then RefreshPartText, so corrections are written back before
 * the text is rendered. ApplyPartRules locks, opens and corrects controls according to the
 * competition's definition. IsInitializing silences handlers during loading, fEditorsLoadedFor
 * ties the editors' text to one competition, and oldSockel and oldZusatz remember the amounts from
 * which fee differences are counted.
 */
#include "KOBUUIFMXFrameTournamentPart.h"

#include "HvkBasicStringProcs.h"
#include "HvkUtilDateCalc.h"
#include "HvkUtilKobuDates.h"
#include "KOBUCaptions.h"
#include "KOBUCompEdit.h"
#include "KOBUDateFormat.h"
#include "KOBUDlgMessage.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleBase.h"
#include "KOBUPartDialogs.h"
#include "KOBUPartPreview.h"
#include "KOBUSafeTextDocument.h"
#include "KOBUScaling.h"
#include "KOBUText.h"
#include "KOBUTextBlockMenu.h"
#include "KOBUViewsLogging.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using TDef = THvkKobuTournamentPartDef;

const QString kCRLF = QStringLiteral("\r\n");
const QString kLateEntryNote =
    QStringLiteral("Bei \"Late Entry\" wird der zusätzliche Organisationsbeitrag nicht "
                   "berücksichtigt") +
    QStringLiteral(" (siehe Durchführungsbestimmungen zu § 34.2).");
// The text ends with a line break so that callers can append a second message directly, as in msg1
// + msg2.
const QString kSockelKorrigiert = QStringLiteral("Organisationsbeitrag korrigiert\r\n");
const QString kInfo = QStringLiteral("Info");

// The participants table the competitions offer.
constexpr int kParticipantVariant = 3;
// Stands in when the participants table gives no upper age (0 or less). In the year 2024 it leads
// to the birth year 1925.
constexpr int kNoMaxAge = 99;
// Together with the spacing this gives the narrowest preview panel: 2 * 6 + 24 = 36 pixels, just
// enough to keep the button reachable when the panel is collapsed.
constexpr int kPanelButtonSize = 24;
constexpr int kPanelSpacing = 6;

// Compares through MoneyCents and not with ==, so the rounding residue of a double does not pass
// for a change: 0.1 + 0.2 and 0.3 are the same amount here. The exit handlers rely on this to tell
// whether the user altered a fee.
bool sameMoney(double a, double b)
{
    return KOBUText::MoneyCents(a) == KOBUText::MoneyCents(b);
}

// The type test has to stay in front: the cast to QFocusEvent is valid only for a focus event, and
// && stops before it for other types. IsRealFocusChange then decides by the reason whether the
// user has left the editor.
bool isUserExit(QEvent *aEvent)
{
    return aEvent->type() == QEvent::FocusOut &&
           IsRealFocusChange(static_cast<QFocusEvent *>(aEvent)->reason());
}

// The button takes no focus, so a click on it leaves the focus in the field being edited and does
// not end the input there.
QToolButton *marker(QWidget *aParent, const QString &aName, QStyle::StandardPixmap aIcon)
{
    auto *m = new QToolButton(aParent);
    m->setObjectName(aName);
    m->setIcon(aParent->style()->standardIcon(aIcon));
    m->setAutoRaise(true);
    m->setFixedSize(22, 22);
    m->setFocusPolicy(Qt::NoFocus);
    return m;
}

} // namespace

// Returns a reference, so a caller can put another function in place of the stored one. The static
// is created on the first call and shared by all views; since the constructor asks it once, a
// replacement affects views built later and not those that already exist.
std::function<int()> &TKOBUFMXFrameTournamentPart::ScreenWidthSource()
{
    static std::function<int()> source = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a primary screen the width is 0, which ScaleForScreenWidth turns into 1.0, that
        // is, no scaling.
        return screen ? screen->geometry().width() : 0;
    };
    return source;
}

double TKOBUFMXFrameTournamentPart::ScaleForScreenWidth(int aWidth)
{
    return aWidth == 1680 ? 0.96 : 1.0;
}

// The order of the sections counts. Controls are created and registered first, then the starting
// state is set, then the signals are connected, so that setting up the view does not run the
// handlers. Scaling comes last, when the controls it has to reach exist.
TKOBUFMXFrameTournamentPart::TKOBUFMXFrameTournamentPart(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    Splitter = new QSplitter(Qt::Horizontal, PanelData);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Neither side can be dragged down to nothing. The preview is collapsed through its header
    // button, which still leaves a strip with the button visible.
    Splitter->setChildrenCollapsible(false);
    auto *outer = new QHBoxLayout(PanelData);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Splitter);

    ScrollBox = new QScrollArea(Splitter);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The content widget follows the width of the scroll area, and scroll bars appear when its
    // minimum size no longer fits.
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    ScrollBox->setWidget(content);

    // ---- the preview panel --------------------------------------------------------------
    PanelText = new QWidget(Splitter);
    PanelText->setObjectName(QStringLiteral("PanelText"));
    // Must not exceed the width PanelTextHeaderClick collapses the panel to (36 pixels before
    // scaling), or the splitter would refuse to make the panel that narrow.
    PanelText->setMinimumWidth(2 * kPanelSpacing + kPanelButtonSize);
    auto *panelLayout = new QVBoxLayout(PanelText);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    PanelTextHeader = new QWidget(PanelText);
    PanelTextHeader->setObjectName(QStringLiteral("PanelTextHeader"));
    PanelTextHeader->setStyleSheet(QStringLiteral("background: #077568; color: white;"));
    auto *header = new QHBoxLayout(PanelTextHeader);
    header->setContentsMargins(kPanelSpacing, 4, kPanelSpacing, 4);
    header->setSpacing(kPanelSpacing);
    ButtonPanelText = new QToolButton(PanelTextHeader);
    ButtonPanelText->setObjectName(QStringLiteral("ButtonPanelText"));
    ButtonPanelText->setArrowType(Qt::RightArrow);
    ButtonPanelText->setAutoRaise(true);
    ButtonPanelText->setFixedSize(kPanelButtonSize, kPanelButtonSize);
    ButtonPanelText->setToolTip(QStringLiteral("Text Ausschreibung "));
    auto *headerLabel = new QLabel(QStringLiteral("Text Ausschreibung "), PanelTextHeader);
    headerLabel->setObjectName(QStringLiteral("LabelPanelText"));
    QFont headerFont = headerLabel->font();
    headerFont.setPixelSize(16);
    headerFont.setBold(true);
    headerLabel->setFont(headerFont);
    header->addWidget(ButtonPanelText);
    header->addWidget(headerLabel, 1);
    MemoPreview = new QTextEdit(PanelText);
    MemoPreview->setObjectName(QStringLiteral("MemoPreview"));
    // Merged forms are shown through the document that loads nothing from outside.
    MemoPreview->setDocument(new TKOBUSafeTextDocument(MemoPreview));
    MemoPreview->setReadOnly(true);
    panelLayout->addWidget(PanelTextHeader);
    panelLayout->addWidget(MemoPreview, 1);
    // Keeps the header at the top while the preview is collapsed.
    panelLayout->addStretch(0);
    // The order of these two calls fixes the indexes used elsewhere: 0 is the form and 1 the
    // preview, in sizes(), setSizes(), the stretch factors and handle(1).
    Splitter->addWidget(ScrollBox);
    Splitter->addWidget(PanelText);
    // Additional width goes to the form, while the preview keeps its width when the window grows.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    // The preview gets its first width once the splitter has one (see eventFilter).
    Splitter->installEventFilter(this);
    // handle(1) is the bar in front of the second widget, so it can be fetched only after both
    // widgets are in the splitter. eventFilter uses it to notice the start and the end of a drag.
    Splitter->handle(1)->installEventFilter(this);
    connect(ButtonPanelText, &QToolButton::clicked, this,
            &TKOBUFMXFrameTournamentPart::PanelTextHeaderClick);

    // ---- control factories ----------------------------------------------------------------
    const auto label = [](QWidget *aParent, const QString &aText, const QString &aName) {
        auto *l = new TKOBULabel(aParent);
        l->setObjectName(aName);
        l->setText(aText);
        // Plain text shows a caption literally and not as markup. It is also what setBuddy needs
        // for the & in captions such as "&Startfolge" to work as a keyboard shortcut.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    // Sets the object name and the model property, then registers the control with the base frame,
    // which thus sees it fully described. The pointer comes back with its concrete type, so the
    // factories below can go on configuring it. The two rich editors do not pass through here,
    // which is why Model2Frame and Frame2Model carry their text by hand.
    const auto bind = [this](auto *aControl, const QString &aName, const QString &aProperty) {
        aControl->setObjectName(aName);
        aControl->PropertyName = aProperty;
        AddBoundControl(aControl);
        return aControl;
    };
    const auto edit = [bind](QWidget *aParent, const QString &aName, const QString &aProperty,
                             bool aReadOnly = false) {
        auto *e = bind(new TKOBUEdit(aParent), aName, aProperty);
        e->setReadOnly(aReadOnly);
        return e;
    };
    const auto intEdit = [bind](QWidget *aParent, const QString &aName, const QString &aProperty) {
        auto *e = bind(new TKOBUIntegerEdit(aParent), aName, aProperty);
        e->setFixedWidth(70);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    const auto money = [bind](QWidget *aParent, const QString &aName, const QString &aProperty) {
        auto *e = bind(new TKOBUFloatEdit(aParent), aName, aProperty);
        e->setFixedWidth(100);
        return e;
    };
    const auto check = [bind](QWidget *aParent, const QString &aName, const QString &aProperty,
                              const QString &aCaption) {
        auto *c = bind(new TKOBUCheckBox(aParent), aName, aProperty);
        c->setText(aCaption);
        return c;
    };
    // aChoices is the name of the model property that supplies the list, not the list itself.
    // VDDLKs, for example, edits Leistungsklassen and takes its entries from LKL.
    const auto dropDown = [bind](QWidget *aParent, const QString &aName, const QString &aProperty,
                                 const QString &aChoices) {
        auto *d = bind(new TKOBUDropDown(aParent), aName, aProperty);
        d->PropNameList = aChoices;
        return d;
    };
    const auto dropDownEdit = [bind](QWidget *aParent, const QString &aName,
                                     const QString &aProperty, const QString &aChoices) {
        auto *d = bind(new TKOBUDropDownEdit(aParent), aName, aProperty);
        d->PropNameList = aChoices;
        return d;
    };
    // aBlocks is the key for the text blocks offered and has to be given separately, because it
    // does not follow from the bound property: TDayStrText goes with TDayStr, but NennGeldText
    // goes with NenngeldCalc.
    const auto textEdit = [bind](QWidget *aParent, const QString &aName, const QString &aProperty,
                                 const QString &aPrompt, const QString &aBlocks) {
        auto *t = bind(new TKOBUTextEdit(aParent), aName, aProperty);
        t->TextPrompt = aPrompt;
        t->SetTextBaustein(aBlocks);
        t->setMinimumWidth(180);
        return t;
    };
    const auto euro = [label](QWidget *aParent, const QString &aName) {
        return label(aParent, QStringLiteral("€"), aName);
    };
    // A rich editor with a small format bar and a "Textbausteine" button above it.
    const auto richEditor = [this](QWidget *aParent, const QString &aName,
                                   TKOBUTextEditor *&aEditor, QToolButton *&aBlocks) {
        // The box is returned for the layout, while the editor and its button are handed out
        // through the reference parameters and so land directly in the members. Code that needs
        // EditorTitle or EditorSubTitle therefore has to come after the call.
        auto *box = new QWidget(aParent);
        box->setObjectName(aName + QStringLiteral("Box"));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto *bar = new QHBoxLayout;
        bar->setSpacing(2);
        aEditor = new TKOBUTextEditor(box);
        aEditor->setObjectName(aName);
        aEditor->setFixedHeight(60);
        // These editors are not registered as bound controls, so their exit is caught in
        // eventFilter.
        aEditor->installEventFilter(this);
        // A plain copy of the pointer for the click handlers, which capture it by value because
        // they run long after this function has returned.
        TKOBUTextEditor *editor = aEditor;
        const auto formatButton = [box, bar, editor](const QString &aText, const QString &aTip,
                                                     auto aApply) {
            auto *b = new QToolButton(box);
            b->setText(aText);
            b->setToolTip(aTip);
            // Without this a click would take the focus out of the editor, and the exit handling
            // could store and render the text before the format is applied.
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(24, 24);
            QObject::connect(b, &QToolButton::clicked, editor, [editor, aApply] {
                // The format starts empty and receives a single property, so merging it leaves
                // font, size and the other attributes of the selection as they are. The new state
                // is the opposite of the format at the cursor and applies to the whole selection:
                // if the cursor stands in bold text, a mixed selection becomes normal throughout.
                QTextCharFormat format;
                aApply(format, editor->currentCharFormat());
                editor->mergeCurrentCharFormat(format);
            });
            bar->addWidget(b);
            return b;
        };
        formatButton(QStringLiteral("F"), QStringLiteral("Fett"),
                     [](QTextCharFormat &aFormat, const QTextCharFormat &aNow) {
                         // Weights between normal and bold also count as bold here, so a click on
                         // half-bold text switches it to normal.
                         aFormat.setFontWeight(aNow.fontWeight() > QFont::Normal ? QFont::Normal
                                                                                 : QFont::Bold);
                     });
        formatButton(QStringLiteral("K"), QStringLiteral("Kursiv"),
                     [](QTextCharFormat &aFormat, const QTextCharFormat &aNow) {
                         aFormat.setFontItalic(!aNow.fontItalic());
                     });
        formatButton(QStringLiteral("U"), QStringLiteral("Unterstrichen"),
                     [](QTextCharFormat &aFormat, const QTextCharFormat &aNow) {
                         aFormat.setFontUnderline(!aNow.fontUnderline());
                     });
        aBlocks = new QToolButton(box);
        // The editor's name becomes part of the button's name: EditorTitle gives
        // ButtonEditorTitleBlocks.
        aBlocks->setObjectName(QStringLiteral("Button") + aName + QStringLiteral("Blocks"));
        aBlocks->setText(QStringLiteral("Textbausteine"));
        aBlocks->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(aBlocks);
        bar->addStretch(1);
        v->addLayout(bar);
        v->addWidget(aEditor);
        return box;
    };

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(15, 10, 15, 10);
    contentLayout->setSpacing(8);

    // ---- upper left -----------------------------------------------------------------------
    auto *upper = new QHBoxLayout;
    upper->setSpacing(30);
    contentLayout->addLayout(upper);
    auto *left = new QGridLayout;
    left->setHorizontalSpacing(10);
    left->setVerticalSpacing(6);
    upper->addLayout(left, 3);
    // Counts the grid rows of the section being built. A label and its controls share one value,
    // and the last widget placed in a row advances it with row++; a further increment within a row
    // would tear label and field apart.
    int row = 0;
    left->addWidget(label(content, QStringLiteral("Bezeichnung"), QStringLiteral("LabelBez1")), row,
                    0);
    // Starts locked. ApplyPartRules opens it for definitions of type WBO and locks it again for
    // the others.
    vEdit_Bezeichnung1 =
        edit(content, QStringLiteral("vEdit_Bezeichnung1"), QStringLiteral("Bezeichnung1"), true);
    left->addWidget(vEdit_Bezeichnung1, row++, 1, 1, 4);
    QLabel *bez2 =
        label(content, QStringLiteral("&Bezeichnung 2"), QStringLiteral("LabelBezeichnung2"));
    left->addWidget(bez2, row, 0);
    vEdit_Bezeichnung2 =
        edit(content, QStringLiteral("vEdit_Bezeichnung2"), QStringLiteral("Bezeichnung2"));
    vEdit_Bezeichnung2->setPlaceholderText(QStringLiteral("Bezeichnung 2"));
    bez2->setBuddy(vEdit_Bezeichnung2);
    left->addWidget(vEdit_Bezeichnung2, row++, 1, 1, 4);
    ZTBezeichnung =
        textEdit(content, QStringLiteral("ZTBezeichnung"), QStringLiteral("BezeichnungText"),
                 QStringLiteral("Zusatztext Bezeichnung"), QStringLiteral("Bezeichnung2"));
    left->addWidget(ZTBezeichnung, row++, 1, 1, 4);
    left->addWidget(label(content, QStringLiteral("Prüfung Nr."), QStringLiteral("LabelNumber")),
                    row, 0);
    vEdit_Number = intEdit(content, QStringLiteral("vEdit_Number"), QStringLiteral("Number"));
    left->addWidget(vEdit_Number, row++, 1);
    left->addWidget(label(content, QStringLiteral("Geldpreis"), QStringLiteral("LabelGeldpreis")),
                    row, 0);
    KOBUEditGeldpreis = money(content, QStringLiteral("KOBUEditGeldpreis"), QStringLiteral("Geld"));
    KOBUEditGeldpreis->setPlaceholderText(QStringLiteral("Geldpreis in €"));
    KOBUEditGeldpreis->setFixedWidth(120);
    left->addWidget(KOBUEditGeldpreis, row, 1);
    left->addWidget(euro(content, QStringLiteral("LabelGeldEuro")), row, 2);
    KOBUEditGeldpreisAufteilung =
        edit(content, QStringLiteral("KOBUEditGeldpreisAufteilung"), QStringLiteral("Partition"));
    KOBUEditGeldpreisAufteilung->setPlaceholderText(QStringLiteral("Geldpreis-Aufteilung"));
    left->addWidget(KOBUEditGeldpreisAufteilung, row, 3);
    // Shows the property LPWB. The rules and the fee handlers branch on the same distinction,
    // comparing it with "LP" or "WB".
    KOBUEditKPWB = edit(content, QStringLiteral("KOBUEditKPWB"), QStringLiteral("LPWB"), true);
    KOBUEditKPWB->setFixedWidth(50);
    left->addWidget(KOBUEditKPWB, row++, 4);
    QLabel *titleLabel =
        label(content, QStringLiteral("Überschrif&t"), QStringLiteral("LabelTitle"));
    left->addWidget(titleLabel, row, 0, Qt::AlignTop);
    left->addWidget(
        richEditor(content, QStringLiteral("EditorTitle"), EditorTitle, ButtonTitleBlocks), row++,
        1, 1, 4);
    // Possible only now, because richEditor has just assigned EditorTitle in the call above.
    titleLabel->setBuddy(EditorTitle);
    ButtonChangePrKey = new QPushButton(content);
    ButtonChangePrKey->setObjectName(QStringLiteral("ButtonChangePrKey"));
    KOBUCaptions::SetMiniHTMLCaption(ButtonChangePrKey, QStringLiteral("<B>Prüfung ändern</B>"));
    ButtonChangePrKey->setFixedHeight(32);
    left->addWidget(ButtonChangePrKey, row++, 1, 1, 2);
    left->setColumnStretch(3, 1);

    // ---- upper right ----------------------------------------------------------------------
    auto *right = new QGridLayout;
    right->setHorizontalSpacing(10);
    right->setVerticalSpacing(6);
    // The two upper columns share the spare width in the ratio 3 to 2.
    upper->addLayout(right, 2);
    row = 0;
    // Captures by reference, so its row++ advances the same counter with which the check boxes
    // below continue. The fields made here are read-only.
    const auto rightRow = [&](const QString &aLabel, const QString &aName, const QString &aProp) {
        right->addWidget(label(content, aLabel, QStringLiteral("Label") + aName), row, 0);
        TKOBUEdit *e = edit(content, aName, aProp, true);
        right->addWidget(e, row++, 1);
        return e;
    };
    vEdit_Dis =
        rightRow(QStringLiteral("Disziplin"), QStringLiteral("vEdit_Dis"), QStringLiteral("DIS"));
    VEditKlasse =
        rightRow(QStringLiteral("Klasse"), QStringLiteral("VEditKlasse"), QStringLiteral("Klasse"));
    KOBUEditAddpriceE = rightRow(QStringLiteral("Ehrenpreis"), QStringLiteral("KOBUEditAddpriceE"),
                                 QStringLiteral("AddPricesE"));
    KOBUEditAddpriceZP =
        rightRow(QStringLiteral("Züchterprämie"), QStringLiteral("KOBUEditAddpriceZP"),
                 QStringLiteral("AddPricesZP"));
    KOBUEditPrKry = rightRow(QStringLiteral("Pr.Schlüssel"), QStringLiteral("KOBUEditPrKry"),
                             QStringLiteral("PrKey"));
    KOBUEditStars = rightRow(QStringLiteral("Sterne"), QStringLiteral("KOBUEditStars"),
                             QStringLiteral("Stars"));
    KOBUCheckBoxFinal = check(content, QStringLiteral("KOBUCheckBoxFinal"),
                              QStringLiteral("IsFinal"), QStringLiteral("Final-Prüfung"));
    KOBUCheckBoxGeschlossen = check(content, QStringLiteral("KOBUCheckBoxGeschlossen"),
                                    QStringLiteral("ClosedForPros"), QStringLiteral("Geschlossen"));
    KOBUCheckBoxQuali =
        check(content, QStringLiteral("KOBUCheckBoxQuali"), QStringLiteral("IsQualification"),
              QStringLiteral("Qualifikationsprüfung"));
    KOBUCheckBoxPriceNotPAid = check(content, QStringLiteral("KOBUCheckBoxPriceNotPAid"),
                                     QStringLiteral("GeldNichtAusgezahlt"),
                                     QStringLiteral("Geldpreis wird NICHT ausgezahlt"));
    for (TKOBUCheckBox *box :
         {KOBUCheckBoxFinal, KOBUCheckBoxGeschlossen, KOBUCheckBoxQuali, KOBUCheckBoxPriceNotPAid})
        right->addWidget(box, row++, 1);
    // row now stands one past the last check box. Stretching this empty row gathers the spare
    // height below the fields and keeps them together at the top.
    right->setRowStretch(row, 1);

    // ---- lower area -----------------------------------------------------------------------
    LowerArea = new QWidget(content);
    LowerArea->setObjectName(QStringLiteral("LowerArea"));
    contentLayout->addWidget(LowerArea);
    contentLayout->addStretch(1);
    auto *lowerBox = new QVBoxLayout(LowerArea);
    lowerBox->setContentsMargins(0, 0, 0, 0);
    lowerBox->setSpacing(8);
    const auto line = [this](const QString &aName) {
        auto *l = new QFrame(LowerArea);
        l->setObjectName(aName);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        return l;
    };
    Line1 = line(QStringLiteral("Line1"));
    // The separator lines end 30 short of the area's right edge, whatever its width.
    const auto addLine = [lowerBox](QFrame *aLine) {
        auto *h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 30, 0);
        h->addWidget(aLine);
        lowerBox->addLayout(h);
    };
    addLine(Line1);
    auto *lower = new QGridLayout;
    lower->setHorizontalSpacing(10);
    lower->setVerticalSpacing(6);
    lowerBox->addLayout(lower);
    QWidget *area = LowerArea;
    // Columns: 0 label, 1-6 controls, 7 the additional texts.
    constexpr int textColumn = 7;
    row = 0;
    // Places the label in column 0 of the current row without advancing, so it has to be called
    // before the row's last widget increments row.
    const auto lowerLabel = [&](const QString &aText, const QString &aName) {
        QLabel *l = label(area, aText, aName);
        lower->addWidget(l, row, 0);
        return l;
    };
    // Packs several controls into one grid cell, so that each row can space them without regard to
    // the columns of the other rows. The widgets move to a new parent, which would hide a widget
    // already on screen; it does no harm here because the view has not been shown yet.
    const auto inRow = [&](std::initializer_list<QWidget *> aWidgets) {
        auto *box = new QWidget(area);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        for (QWidget *w : aWidgets) {
            w->setParent(box);
            h->addWidget(w);
        }
        h->addStretch(1);
        return box;
    };

    lowerLabel(QStringLiteral("Teilnehmerkreis"), QStringLiteral("LabelTeilnehmerkreis"));
    VDDAltersklasse =
        dropDown(area, QStringLiteral("VDDAltersklasse"), QStringLiteral("Teilnehmerkreis"),
                 QStringLiteral("TeilnehmerkreisL"));
    lower->addWidget(VDDAltersklasse, row, 1, 1, 6);
    ZTTeilnehmerkreis =
        textEdit(area, QStringLiteral("ZTTeilnehmerkreis"), QStringLiteral("TeilnehmerkreisText"),
                 QStringLiteral("Zusatztext Teilnehmerkreis"), QStringLiteral("Teilnehmerkreis"));
    lower->addWidget(ZTTeilnehmerkreis, row++, textColumn);

    lowerLabel(QStringLiteral("Leistungsklassen"), QStringLiteral("LabelLeistungsklassen"));
    VDDLKs = dropDown(area, QStringLiteral("VDDLKs"), QStringLiteral("Leistungsklassen"),
                      QStringLiteral("LKL"));
    lower->addWidget(VDDLKs, row, 1, 1, 6);
    ZTLeistungsklassen =
        textEdit(area, QStringLiteral("ZTLeistungsklassen"), QStringLiteral("LeistungsklassenText"),
                 QStringLiteral("Zusatztext Leistungsklassen"), QStringLiteral("Leistungsklassen"));
    lower->addWidget(ZTLeistungsklassen, row++, textColumn);

    lowerLabel(QStringLiteral("Aufgabe"), QStringLiteral("LabelAufgabe"));
    // Two controls share this cell. The plain list edits AufgabeLP and the editable one AufgabeWB,
    // both with the choices from Aufgaben; ApplyPartRules shows one and hides the other, depending
    // on whether the competition is LP.
    KOBUDropDownAufgabe = dropDown(area, QStringLiteral("KOBUDropDownAufgabe"),
                                   QStringLiteral("AufgabeLP"), QStringLiteral("Aufgaben"));
    KOBUDropDownAufgabeEdit = dropDownEdit(area, QStringLiteral("KOBUDropDownAufgabeEdit"),
                                           QStringLiteral("AufgabeWB"), QStringLiteral("Aufgaben"));
    // Red dot that step 6 of ApplyPartRules shows while a task could be chosen but none is
    // selected. A click on it explains the reason.
    ErrorAufgabe = new QToolButton(area);
    ErrorAufgabe->setObjectName(QStringLiteral("ErrorAufgabe"));
    ErrorAufgabe->setToolTip(QStringLiteral("Click mich..."));
    ErrorAufgabe->setFixedSize(16, 16);
    ErrorAufgabe->setFocusPolicy(Qt::NoFocus);
    ErrorAufgabe->setStyleSheet(
        QStringLiteral("QToolButton { background: #E02020; border-radius: 8px; border: none; }"));
    {
        auto *box = new QWidget(area);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        // The casts give the list one common element type. The two control classes differ, so the
        // type could not be deduced without them.
        for (QWidget *w : {static_cast<QWidget *>(KOBUDropDownAufgabe),
                           static_cast<QWidget *>(KOBUDropDownAufgabeEdit)}) {
            w->setParent(box);
            // A hidden widget takes no room in a layout, so with equal stretch the visible one of
            // the two gets the width left beside the marker.
            h->addWidget(w, 1);
        }
        ErrorAufgabe->setParent(box);
        h->addWidget(ErrorAufgabe);
        lower->addWidget(box, row, 1, 1, 6);
    }
    ZTAufgabe = textEdit(area, QStringLiteral("ZTAufgabe"), QStringLiteral("AufgabeText"),
                         QStringLiteral("Zusatztext Aufgabe"), QStringLiteral("Aufgabe"));
    lower->addWidget(ZTAufgabe, row++, textColumn);

    lowerLabel(QStringLiteral("Ausrüstung"), QStringLiteral("LabelAusruestung"));
    KOBUEditAusr = edit(area, QStringLiteral("KOBUEditAusr"), QStringLiteral("Ausr"), true);
    lower->addWidget(KOBUEditAusr, row, 1, 1, 6);
    ZTAusruestung = textEdit(area, QStringLiteral("ZTAusruestung"), QStringLiteral("AusrText"),
                             QStringLiteral("Zusatztext Ausrüstung"), QStringLiteral("Ausr"));
    lower->addWidget(ZTAusruestung, row++, textColumn);

    lowerLabel(QStringLiteral("Richtverfahren"), QStringLiteral("LabelRichtverfahren"));
    KOBUEditRichtV =
        edit(area, QStringLiteral("KOBUEditRichtV"), QStringLiteral("PruefRichtlinienNr"), true);
    lower->addWidget(KOBUEditRichtV, row, 1, 1, 6);
    ZTRichtverfahren =
        textEdit(area, QStringLiteral("ZTRichtverfahren"), QStringLiteral("RichtverfahrenText"),
                 QStringLiteral("Zusatztext Richtverfahren"), QStringLiteral("PruefrichtlinienNr"));
    lower->addWidget(ZTRichtverfahren, row++, textColumn);

    QLabel *fee = lowerLabel(QStringLiteral("&Einsatz/Nenngeld"), QStringLiteral("LabelNenngeld"));
    KOBUFloatEditNenngeld =
        money(area, QStringLiteral("KOBUFloatEditNenngeld"), QStringLiteral("NennGeld"));
    // Locked until a competition is loaded: ApplyPartRules opens the field once there is a
    // definition, and Model2Frame does so for shows whose number starts with 40. Both fee fields
    // start this way.
    KOBUFloatEditNenngeld->setReadOnly(true);
    fee->setBuddy(KOBUFloatEditNenngeld);
    KOBUFloatEditStartgeld =
        money(area, QStringLiteral("KOBUFloatEditStartgeld"), QStringLiteral("Startgeld"));
    KOBUFloatEditStartgeld->setReadOnly(true);
    lower->addWidget(
        inRow({KOBUFloatEditNenngeld, euro(area, QStringLiteral("LabelNenngeldEuro")),
               label(area, QStringLiteral("Startgeld"), QStringLiteral("LabelStartgeld")),
               KOBUFloatEditStartgeld, euro(area, QStringLiteral("LabelStartgeldEuro"))}),
        row, 1, 1, 6);
    KOBUTextEditNenngeld =
        textEdit(area, QStringLiteral("KOBUTextEditNenngeld"), QStringLiteral("NennGeldText"),
                 QStringLiteral("Zusatztext Einsatz/Nenngeld"), QStringLiteral("NenngeldCalc"));
    lower->addWidget(KOBUTextEditNenngeld, row++, textColumn);

    lowerLabel(QStringLiteral("zus. Orga.-Beitrag"), QStringLiteral("LabelSockelbetrag"));
    KOBUFloatEditSockelbetrag =
        money(area, QStringLiteral("KOBUFloatEditSockelbetrag"), QStringLiteral("Sockelbetrag"));
    auto *zusatzLabel = label(area, QStringLiteral("Zusatzgeb."), QStringLiteral("LabelZusatz"));
    LabelZusatz = zusatzLabel;
    KOBUFloatEditZusatz =
        money(area, QStringLiteral("KOBUFloatEditZusatz"), QStringLiteral("Zusatzgebuehr"));
    LabelZusatzEuro = euro(area, QStringLiteral("LabelZusatzEuro"));
    HelpZusatz = marker(area, QStringLiteral("HelpZusatz"), QStyle::SP_MessageBoxQuestion);
    lower->addWidget(
        inRow({KOBUFloatEditSockelbetrag, euro(area, QStringLiteral("LabelSockelEuro")),
               LabelZusatz, KOBUFloatEditZusatz, LabelZusatzEuro, HelpZusatz}),
        row++, 1, 1, 6);

    KOBUCheckBoxEinsatzOnly = check(area, QStringLiteral("KOBUCheckBoxEinsatzOnly"),
                                    QStringLiteral("OnlyEinsatz"), QStringLiteral("nur Einsatz"));
    KOBUCheckBoxStartmeldung =
        check(area, QStringLiteral("KOBUCheckBoxStartmeldung"), QStringLiteral("EiBeiStart"),
              QStringLiteral("Einsatz fällig bei Startmeldung"));
    KOBUCheckBoxHasLateEntry =
        check(area, QStringLiteral("KOBUCheckBoxHasLateEntry"), QStringLiteral("HasLateEntryForm"),
              QStringLiteral("Late Entry"));
    lower->addWidget(
        inRow({KOBUCheckBoxEinsatzOnly, KOBUCheckBoxStartmeldung, KOBUCheckBoxHasLateEntry}), row++,
        1, 1, 6);

    lowerLabel(QStringLiteral("Max. Startplätze"), QStringLiteral("LabelMaxStartplaces"));
    KOBUEditMaxStartplaces =
        intEdit(area, QStringLiteral("KOBUEditMaxStartplaces"), QStringLiteral("MaxStartPlaces"));
    KOBUEditVN = intEdit(area, QStringLiteral("KOBUEditVN"), QStringLiteral("VN"));
    lower->addWidget(
        inRow({KOBUEditMaxStartplaces,
               label(area, QStringLiteral("Verl. Nennungen"), QStringLiteral("LabelVN")),
               KOBUEditVN}),
        row, 1, 1, 6);
    KOBUTextEdit1 =
        textEdit(area, QStringLiteral("KOBUTextEdit1"), QStringLiteral("MaxHorsesText"),
                 QStringLiteral("Zusatztext Startplätze "), QStringLiteral("MaxHorses"));
    lower->addWidget(KOBUTextEdit1, row++, textColumn);

    lowerLabel(QStringLiteral("Pferde/Ponys"), QStringLiteral("LabelHorseType"));
    KOBUDropDownHorseType = dropDown(area, QStringLiteral("KOBUDropDownHorseType"),
                                     QStringLiteral("HorseTyp"), QStringLiteral("HorseTypes"));
    KOBUDropDownHorseType->setMinimumWidth(160);
    KOBUDropDownEditPferdealter =
        dropDownEdit(area, QStringLiteral("KOBUDropDownEditPferdealter"),
                     QStringLiteral("PferdeAlter"), QStringLiteral("PferdeAlterL"));
    KOBUDropDownEditPferdealter->setMinimumWidth(160);
    lower->addWidget(inRow({KOBUDropDownHorseType, KOBUDropDownEditPferdealter}), row, 1, 1, 6);
    ZTPferdealter =
        textEdit(area, QStringLiteral("ZTPferdealter"), QStringLiteral("PferdeAlterText"),
                 QStringLiteral("Zusatztext Pferdealter"), QStringLiteral("Pferdealter"));
    lower->addWidget(ZTPferdealter, row++, textColumn);

    lowerLabel(QStringLiteral("Alter/Jahrgang"), QStringLiteral("LabelAlter"));
    // Ages and birth years describe the same limits twice, and the handlers pair them in order:
    // the lower age with the first year, the upper age with the second. For ages 12 to 18 in 2024
    // the years read 2012 and 2006, so the first year is the later one.
    KOBUIntegerEditAgeFrom =
        intEdit(area, QStringLiteral("KOBUIntegerEditAgeFrom"), QStringLiteral("MinAge"));
    KOBUIntegerEditMaxAge =
        intEdit(area, QStringLiteral("KOBUIntegerEditMaxAge"), QStringLiteral("MaxAge"));
    KOBUIntegerEditJgvon =
        intEdit(area, QStringLiteral("KOBUIntegerEditJgvon"), QStringLiteral("MinYear"));
    KOBUIntegerEditJgBis =
        intEdit(area, QStringLiteral("KOBUIntegerEditJgBis"), QStringLiteral("MaxYear"));
    lower->addWidget(inRow({label(area, QStringLiteral("von"), QStringLiteral("LabelAgeFrom")),
                            KOBUIntegerEditAgeFrom,
                            label(area, QStringLiteral("bis"), QStringLiteral("LabelAgeTo")),
                            KOBUIntegerEditMaxAge,
                            label(area, QStringLiteral("von"), QStringLiteral("LabelJgVon")),
                            KOBUIntegerEditJgvon,
                            label(area, QStringLiteral("bis"), QStringLiteral("LabelJgBis")),
                            KOBUIntegerEditJgBis}),
                     row++, 1, 1, 6);

    lowerLabel(QStringLiteral("Tag/Zeit für ZE"), QStringLiteral("LabelTag"));
    KOBUDropDownTag = dropDown(area, QStringLiteral("KOBUDropDownTag"), QStringLiteral("TDayStr"),
                               QStringLiteral("TimeAsDayStrings"));
    KOBUDropDownTag->setMinimumWidth(220);
    KOBUDropDownTageszeit =
        dropDown(area, QStringLiteral("KOBUDropDownTageszeit"), QStringLiteral("TimeOfDay"),
                 QStringLiteral("TimeOfDayStrings"));
    KOBUDropDownTageszeit->setMinimumWidth(140);
    lower->addWidget(inRow({KOBUDropDownTag, KOBUDropDownTageszeit}), row, 1, 1, 6);
    KOBUTextEditTime =
        textEdit(area, QStringLiteral("KOBUTextEditTime"), QStringLiteral("TDayStrText"),
                 QStringLiteral("Zusatztext Tag/Zeit"), QStringLiteral("TDayStr"));
    lower->addWidget(KOBUTextEditTime, row++, textColumn);

    QLabel *order = lowerLabel(QStringLiteral("&Startfolge"), QStringLiteral("LabelStartfolge"));
    KOBUDropDownStartfolge = dropDown(area, QStringLiteral("KOBUDropDownStartfolge"),
                                      QStringLiteral("SF"), QStringLiteral("SFL"));
    KOBUDropDownStartfolge->setMinimumWidth(220);
    order->setBuddy(KOBUDropDownStartfolge);
    KOBUDropDownMAxHorses =
        dropDown(area, QStringLiteral("KOBUDropDownMAxHorses"), QStringLiteral("MaxHorsesAsString"),
                 QStringLiteral("MaxHorsesList"));
    KOBUDropDownMaxRiders =
        dropDown(area, QStringLiteral("KOBUDropDownMaxRiders"), QStringLiteral("MaxRidersAsString"),
                 QStringLiteral("MaxRidersList"));
    for (TKOBUDropDown *d : {KOBUDropDownMAxHorses, KOBUDropDownMaxRiders})
        d->setFixedWidth(70);
    lower->addWidget(inRow({KOBUDropDownStartfolge}), row++, 1, 1, 6);
    // Horses per rider and riders per horse, in a row of their own below.
    QWidget *perRider =
        inRow({label(area, QStringLiteral("JeTeilnehmer "), QStringLiteral("LabelJeTeilnehmer")),
               KOBUDropDownMAxHorses,
               label(area, QStringLiteral("Pferd/e"), QStringLiteral("LabelPferde")),
               label(area, QStringLiteral("je Pferd "), QStringLiteral("LabelJePferd")),
               KOBUDropDownMaxRiders,
               label(area, QStringLiteral("Teilnehmer"), QStringLiteral("LabelTeilnehmer"))});
    // Index 3 lies behind label, drop-down and "Pferd/e", so the additional 20 pixels separate the
    // two halves of the row. The cast holds because inRow gives its box a QHBoxLayout; inserting a
    // widget before this point would shift the gap.
    static_cast<QHBoxLayout *>(perRider->layout())->insertSpacing(3, 20);
    lower->addWidget(perRider, row++, 1, 1, 6);
    // The last control column and the column of additional texts share the spare width equally, so
    // both grow with the window.
    lower->setColumnStretch(6, 1);
    lower->setColumnStretch(textColumn, 1);

    Line2 = line(QStringLiteral("Line2"));
    addLine(Line2);
    auto *remarks = new QHBoxLayout;
    remarks->setSpacing(10);
    remarks->addWidget(label(area, QStringLiteral("Bemerkungen"), QStringLiteral("LabelSubTitle")),
                       0, Qt::AlignTop);
    remarks->addWidget(
        richEditor(area, QStringLiteral("EditorSubTitle"), EditorSubTitle, ButtonSubTitleBlocks),
        1);
    lowerBox->addLayout(remarks);

    // One menu serves both rich editors; OpenTextBlocks empties and refills it on each click.
    PopupMenuTB = new QMenu(this);
    PopupMenuTB->setObjectName(QStringLiteral("PopupMenuTB"));

    // ---- creation state and handlers ----------------------------------------------------
    ShowZusatz(false);
    // Starting state before any competition is loaded. Model2Frame and ApplyPartRules decide later
    // whether the additional fee and the marker appear.
    ErrorAufgabe->setVisible(false);
    IsInitializing = false;

    // toggled also fires when code calls setChecked, not just on a click. For that reason the
    // handlers connected here and below test IsInitializing, or loading a competition would
    // recalculate its prices and show messages.
    connect(KOBUCheckBoxPriceNotPAid, &QCheckBox::toggled, this,
            [this] { Guarded([this] { PriceNotPaidChange(); }); });
    connect(KOBUCheckBoxFinal, &QCheckBox::toggled, this,
            [this] { Guarded([this] { FinalChange(); }); });
    connect(KOBUCheckBoxQuali, &QCheckBox::toggled, this,
            [this] { Guarded([this] { QualiChange(); }); });
    // These two boxes need no rule pass of their own, so a change goes straight to writing back
    // and rendering.
    for (QCheckBox *box : {static_cast<QCheckBox *>(KOBUCheckBoxGeschlossen),
                           static_cast<QCheckBox *>(KOBUCheckBoxStartmeldung)}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!IsInitializing)
                Guarded([this] { RefreshPartText(); });
        });
    }
    // Model2Frame may append and select an entry in this list, which fires the signal too; the
    // test keeps the rules from running in the middle of a load. The selected classes decide in
    // step 9 whether "closed" is available.
    connect(VDDLKs, &QComboBox::currentIndexChanged, this, [this] {
        if (!IsInitializing)
            Guarded([this] { ApplyPartRules(); });
    });
    // The horse age's popup closed on a choice.
    connect(KOBUDropDownEditPferdealter, &QComboBox::activated, this, [this] {
        if (!IsInitializing)
            Guarded([this] { ApplyPartRules(); });
    });
    connect(KOBUFloatEditNenngeld, &TKOBUFloatEdit::OnMinMaxChanged, this,
            &TKOBUFMXFrameTournamentPart::NenngeldMinMaxChanged);
    connect(HelpZusatz, &QToolButton::clicked, this, &TKOBUFMXFrameTournamentPart::HelpZusatzClick);
    connect(ErrorAufgabe, &QToolButton::clicked, this,
            &TKOBUFMXFrameTournamentPart::ErrorAufgabeClick);
    connect(ButtonTitleBlocks, &QToolButton::clicked, this,
            &TKOBUFMXFrameTournamentPart::TitleTextBlocksClick);
    connect(ButtonSubTitleBlocks, &QToolButton::clicked, this,
            &TKOBUFMXFrameTournamentPart::SubTitleTextBlocksClick);
    connect(ButtonChangePrKey, &QPushButton::clicked, this,
            [this] { Guarded([this] { ButtonChangePrKeyClick(); }); });

    SetUpdateMethod([this](QObject *aSender) { FrameUpdate(aSender); });

    // Done at the very end, as the scaling is applied to the finished view. The comparison with
    // 1.0 is exact because ScaleForScreenWidth returns that very literal.
    if (const double factor = ScaleForScreenWidth(ScreenWidthSource()()); factor != 1.0)
        KOBUScaling::SetScale(this, factor);
}

TKOBUFMXFrameTournamentPart::~TKOBUFMXFrameTournamentPart() = default;

// Asks the module for the current competition on each call and keeps no pointer of its own, so the
// view follows when another one becomes current. The result is null without a module and also when
// the model found is of another class; callers have to test it.
THvkKobuTournamentPartData *TKOBUFMXFrameTournamentPart::TournamentPart() const
{
    return Module()
               ? qobject_cast<THvkKobuTournamentPartData *>(Module()->Models().Value(QString()))
               : nullptr;
}

QObject *TKOBUFMXFrameTournamentPart::TournamentPartObject() const
{
    return TournamentPart();
}

// Gives, for example, "4711 / Prüfung Nr. 7 - Springprüfung". Without a show the part before the
// slash stays empty, and without a competition the base title is used. The number is read from the
// model, so a changed number has to be stored before the title is asked for.
QString TKOBUFMXFrameTournamentPart::GetTitle() const
{
    const THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return TKOBUFMXFrame::GetTitle();
    const THvkKobuTournamentData *show = part->Tournament();
    return (show ? show->VANummer : QString()) + QStringLiteral(" / Prüfung Nr. ") +
           QString::number(part->Number()) + QStringLiteral(" - ") + part->Bezeichnung1;
}

// Turns a std::exception into a log entry and an error dialog, because Qt does not support
// exceptions that leave a slot or an event handler. What follows the throwing statement in
// aHandler is skipped: in FrameUpdate, for instance, a failing handler also means no new
// rendering. Other exception types pass through.
void TKOBUFMXFrameTournamentPart::Guarded(const std::function<void()> &aHandler)
{
    try {
        aHandler();
    } catch (const std::exception &e) {
        qCWarning(lcViews) << "part view:" << e.what();
        ShowMsgDlg(QString::fromUtf8(e.what()), false, QStringLiteral("Fehler..."));
    }
}

void TKOBUFMXFrameTournamentPart::ShowZusatz(bool aVisible)
{
    // The four widgets belong together; switching them one by one could leave a caption or a euro
    // sign standing without its field.
    for (QWidget *w : {static_cast<QWidget *>(KOBUFloatEditZusatz), LabelZusatz, LabelZusatzEuro,
                       static_cast<QWidget *>(HelpZusatz)})
        w->setVisible(aVisible);
}

// ---- loading and writing back ---------------------------------------------------------------

void TKOBUFMXFrameTournamentPart::Model2Frame()
{
    // Cleared by a guard: a rule that raises must not leave every guarded handler dead.
    IsInitializing = true;
    // The guard clears the flag on each way out, including the early return without a competition.
    const auto initialised = qScopeGuard([this] { IsInitializing = false; });
    // Until step 7 the editors hold another competition's text (or none).
    fEditorsLoadedFor = nullptr;
    // The base class comes first because the steps below work on filled controls: ApplyPartRules,
    // for one, reads the prize money and the check boxes from the controls and not from the model.
    TKOBUFMXFrame::Model2Frame();
    THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return;
    const THvkKobuTournamentData *show = part->Tournament();

    // 0 stands for no additional fee, also when there is no show: the group is hidden and its
    // range switched off. With a maximum of 15 the field appears and its range is set from 0 to
    // 15.
    maxZusatz = show ? show->MaxZusatzgebuehr() : 0;
    ShowZusatz(maxZusatz != 0);
    KOBUFloatEditZusatz->MinMaxValuesEnabled = maxZusatz != 0;
    KOBUFloatEditZusatz->MinValue = 0;
    KOBUFloatEditZusatz->MaxValue = maxZusatz;

    // Starting points for SockelbetragExit and ZusatzExit, which add just the difference from
    // these amounts to the fee. Values left over from the competition shown before would shift
    // this one's fee by a wrong amount.
    oldSockel = part->Sockelbetrag;
    oldZusatz = part->Zusatzgebuehr;

    // Shows whose number starts with 40 set their fees freely: both fields are writable and have
    // no limits. For other shows the limits are switched on again, since the view may have shown a
    // free one before; ApplyPartRules may still lift them for WBO definitions.
    const bool freeFees = show && show->VANummer.startsWith(QStringLiteral("40"));
    for (TKOBUFloatEdit *e : {KOBUFloatEditNenngeld, KOBUFloatEditStartgeld}) {
        if (freeFees)
            e->setReadOnly(false);
        e->MinMaxValuesEnabled = !freeFees;
    }

    // A stored value that the list does not offer is appended and selected, so the drop-down shows
    // what the model holds and the write-back further down does not replace it. The new entry is
    // the last one, hence count() - 1.
    if (!part->Leistungsklassen.isEmpty() && VDDLKs->findText(part->Leistungsklassen) < 0) {
        VDDLKs->addItem(part->Leistungsklassen);
        VDDLKs->setCurrentIndex(VDDLKs->count() - 1);
    }

    if (part->International)
        ShowMsgDlg(
            QStringLiteral("Internationale Prüfungen können nicht mit KObU bearbeitet werden."));

    EditorTitle->setHtml(part->TitleText);
    EditorSubTitle->setHtml(part->SubTitleText);
    // From here on Frame2Model and EditorExit may store the editors' text in this competition. It
    // has to follow both setHtml calls and precede RefreshPartText, whose write-back would
    // otherwise leave the two texts out.
    fEditorsLoadedFor = part;

    Label1->setText(GetTitle());
    // The rules may still correct controls and model, so they run before the text is written back
    // and rendered.
    ApplyPartRules();
    RefreshPartText();
}

// An editor without text yields an empty string, because the HTML of an empty document still
// consists of markup and the field would look filled. A single space does count as text. Otherwise
// the HTML header is removed first and then the font elements, so the stored text does not carry
// the editor's own font.
QString TKOBUFMXFrameTournamentPart::EditorHTML(const TKOBUTextEditor *aEditor)
{
    if (aEditor->toPlainText().isEmpty())
        return {};
    return TKOBUModelText::StripFontElements(
        TKOBUModelText::StripHTMLHeader(aEditor->ContentAsHTML()));
}

// Writes the bound controls first, then the two rich editors, but those only if they were loaded
// for the competition that is current now. Without that test, a write-back after a change of
// competition and before Model2Frame has refilled the editors would copy one competition's title
// and remarks into another.
void TKOBUFMXFrameTournamentPart::Frame2Model()
{
    TKOBUFMXFrame::Frame2Model();
    THvkKobuTournamentPartData *part = TournamentPart();
    if (!part || fEditorsLoadedFor != part)
        return;
    part->TitleText = EditorHTML(EditorTitle);
    part->SubTitleText = EditorHTML(EditorSubTitle);
}

void TKOBUFMXFrameTournamentPart::RefreshPartText()
{
    // The preview is rendered from the model, so the controls have to be written back first or the
    // text would lag one edit behind. This happens with a collapsed panel as well: callers may
    // rely on RefreshPartText to store the form even if nothing is shown.
    Frame2Model();
    THvkKobuTournamentPartData *part = TournamentPart();
    MemoPreview->clear();
    // A collapsed panel shows nothing; opening it renders again.
    if (!part || fPanelCollapsed)
        return;
    QString html;
    // A rendering error is caught here and not left to Guarded, so it appears as text in the
    // preview and does not open a dialog after each edit. The message is escaped because it is
    // inserted into HTML.
    try {
        html = PartPreviewHTML(part);
    } catch (const std::exception &e) {
        qCWarning(lcViews) << "part preview:" << e.what();
        html = QStringLiteral("<p>") + QString::fromUtf8(e.what()).toHtmlEscaped() +
               QStringLiteral("</p>");
    }
    MemoPreview->setHtml(html);
}

void TKOBUFMXFrameTournamentPart::FrameUpdate(QObject *aSender)
{
    // A focus change while the view loads (a message of the rules moves it) writes
    // nothing: Model2Frame renders once its editors hold this competition.
    if (IsInitializing)
        return;
    // The sender's handler runs before RefreshPartText, so the values it corrects are written back
    // and rendered in the same pass. A control missing from the table simply gets the write-back
    // and the rendering. To give a bound control a rule of its own, add a pair here.
    Guarded([this, aSender] {
        const QList<std::pair<QObject *, void (TKOBUFMXFrameTournamentPart::*)()>> handlers = {
            {vEdit_Number, &TKOBUFMXFrameTournamentPart::NumberExit},
            {KOBUEditGeldpreis, &TKOBUFMXFrameTournamentPart::GeldpreisExit},
            {KOBUFloatEditSockelbetrag, &TKOBUFMXFrameTournamentPart::SockelbetragExit},
            {KOBUFloatEditZusatz, &TKOBUFMXFrameTournamentPart::ZusatzExit},
            {KOBUCheckBoxEinsatzOnly, &TKOBUFMXFrameTournamentPart::EinsatzOnlyClick},
            {KOBUCheckBoxHasLateEntry, &TKOBUFMXFrameTournamentPart::LateEntryClick},
            {KOBUIntegerEditAgeFrom, &TKOBUFMXFrameTournamentPart::AgeFromExit},
            {KOBUIntegerEditMaxAge, &TKOBUFMXFrameTournamentPart::MaxAgeExit},
            {KOBUIntegerEditJgvon, &TKOBUFMXFrameTournamentPart::YearFromExit},
            {KOBUIntegerEditJgBis, &TKOBUFMXFrameTournamentPart::YearToExit},
            {VDDAltersklasse, &TKOBUFMXFrameTournamentPart::AltersklasseExit},
            {KOBUDropDownAufgabe, &TKOBUFMXFrameTournamentPart::ApplyPartRules},
            {KOBUDropDownAufgabeEdit, &TKOBUFMXFrameTournamentPart::ApplyPartRules},
            {KOBUDropDownEditPferdealter, &TKOBUFMXFrameTournamentPart::ApplyPartRules},
        };
        for (const auto &[control, handler] : handlers) {
            if (control == aSender) {
                (this->*handler)();
                break;
            }
        }
        RefreshPartText();
    });
}

// ---- the rules --------------------------------------------------------------------------------

void TKOBUFMXFrameTournamentPart::ApplyPartRules()
{
    // Runs on loading and again after many edits, so the steps set the open state of a control as
    // well as the locked one, and a control locked for one competition can open for the next. The
    // order counts: step 4 enables the task controls that step 5 may disable, and step 6 judges
    // the outcome of both. Without a definition the steps up to 8 still run.
    THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return;
    const TDef *def = part->Template();
    const THvkKobuTournamentData *show = part->Tournament();
    // Unchecks as well as locks, or a choice that is no longer permitted would stay set with no
    // way for the user to remove it. For "Geschlossen", removing a check mark fires toggled and,
    // outside of loading, writes back and renders at once.
    const auto uncheckAndLock = [](QCheckBox *aBox) {
        aBox->setChecked(false);
        aBox->setEnabled(false);
    };

    // 1. "nur Einsatz".
    const qint64 geld = KOBUText::MoneyCents(KOBUEditGeldpreis->Value());
    // The limits are in cents. Up to 1500.00 the box is open for any competition; up to 4000.00 it
    // stays open for the normal and the driving type; above that, or above 1500.00 without a
    // definition, it is unchecked and locked. So 1500.01 already depends on the type.
    if (geld <= 150000) {
        KOBUCheckBoxEinsatzOnly->setEnabled(true);
    } else if (def &&
               (def->TPTyp == TLPO2008TPTyp::lpo2008ptNormal ||
                def->TPTyp == TLPO2008TPTyp::lpo2008ptFahren) &&
               geld <= 400000) {
        KOBUCheckBoxEinsatzOnly->setEnabled(true);
    } else {
        uncheckAndLock(KOBUCheckBoxEinsatzOnly);
    }

    // 2. The prize split.
    const bool split = geld >= 400000 || KOBUCheckBoxFinal->isChecked();
    // A split may be entered from 4000.00 on, or at any amount for a final. Below that the text is
    // cleared and not merely locked, since a leftover split would be written back. At exactly
    // 4000.00 the split is open and step 1 may still permit "nur Einsatz".
    if (!split)
        KOBUEditGeldpreisAufteilung->clear();
    KOBUEditGeldpreisAufteilung->setEnabled(split);
    KOBUEditGeldpreisAufteilung->setReadOnly(!split);

    // 3. The task must be one of the list for LP competitions.
    const bool lp = part->LPWB() == QStringLiteral("LP");
    if (lp) {
        const QString task = part->Aufgabe();
        const QStringList tasks = SemiFields(part->Aufgaben());
        if (!task.isEmpty() && !tasks.contains(task)) {
            // Read before the setters below replace it, because it is appended behind the text
            // that moves over.
            const QString oldText = part->AufgabeText();
            QString entry;
            // Looks for the first entry with which the stored text begins. With the list
            // "RA1;RA2", the task "RA2 mit Trense" and the additional text "Halle", the task
            // becomes "RA2" and the additional text "mit Trense Halle". Empty entries are skipped
            // because every text begins with an empty one.
            for (const QString &candidate : tasks) {
                if (!candidate.isEmpty() && task.startsWith(candidate)) {
                    entry = candidate;
                    break;
                }
            }
            QString note;
            if (!entry.isEmpty()) {
                part->SetAufgabe(entry);
                part->SetAufgabeText(task.mid(entry.size()).trimmed() + u' ' + oldText);
                note = QStringLiteral(
                    "Der Eintrag unter Aufgabe wurde auf den Zusatztext aufgeteilt.\r\n\r\n"
                    "Bitte überprüfen!");
            } else {
                // No entry fits, so the whole text moves in front of the additional text and the
                // task is emptied. Nothing the user typed is lost, and step 6 can then mark the
                // missing choice.
                part->SetAufgabeText(task + u' ' + oldText);
                part->SetAufgabe(QString());
                note = QStringLiteral(
                    "Der Eintrag unter Aufgabe wurde in den Zusatztext geschrieben.\r\n\r\n"
                    "Bitte überprüfen!");
            }
            // The controls show the repair, or the next write-back would undo it.
            KOBUDropDownAufgabe->Model2Edit();
            KOBUDropDownAufgabeEdit->Model2Edit();
            ZTAufgabe->Model2Edit();
            // Shown after the controls have been refreshed: a dialog moves the focus, and by then
            // the controls must already hold the repaired values.
            ShowMsgDlg(QStringLiteral("Die angegebene Aufgabe ist nicht in der Liste der Aufgaben "
                                      "enthalten.\r\n\r\n") +
                           note,
                       false, QStringLiteral("Aufgabe neu auswählen..."));
        }
    }
    // Exactly one of the two controls is left visible. Step 6 asks isHidden() and not isVisible()
    // about it, because isVisible() is also false while the frame itself is not yet on screen, as
    // may be the case during loading.
    KOBUDropDownAufgabe->setVisible(lp);
    KOBUDropDownAufgabeEdit->setVisible(!lp);

    // 4.
    KOBUDropDownAufgabe->setEnabled(true);
    // Lifts a lock that step 5 set in an earlier run or for another competition; step 5 decides
    // anew.
    KOBUDropDownAufgabeEdit->setEnabled(true);
    ZTAufgabe->setEnabled(true);

    // 5. Show jumping: the task is set by the judging procedure.
    const QString dis = part->DIS();
    if ((dis == QStringLiteral("SPR") || dis == QStringLiteral("SPF")) && def &&
        !QStringList{QStringLiteral("520,3f"), QStringLiteral("WB 261"), QStringLiteral("WB 265")}
             .contains(def->Richtverfahren)) {
        // The first two characters of the show number decide what is locked. "87..." gives 87,
        // within 85 to 89: an LP competition loses its task list, while the editable control of
        // the others stays open. "40..." gives 40 and locks both. A missing show or a prefix that
        // is no number counts as 0 and locks both as well. The additional text is emptied in each
        // of these cases.
        const int n = KOBUText::TextToIntDef(
            KOBUText::Copy(show ? show->VANummer : QString(), 1, 2).trimmed(), 0);
        if (n < 85 || n > 89) {
            KOBUDropDownAufgabe->setEnabled(false);
            KOBUDropDownAufgabeEdit->setEnabled(false);
        } else if (lp) {
            KOBUDropDownAufgabe->setEnabled(false);
        }
        // The text goes either way: no "Abbrechen" that would change nothing.
        if (!ZTAufgabe->MyText().isEmpty())
            ShowMsgDlg(QStringLiteral("Zusatztext zur \"Aufgabe\" wird gelöscht!"));
        ZTAufgabe->SetMyText(QString());
        ZTAufgabe->setEnabled(false);
    }

    // 6. The task marker.
    ErrorAufgabe->setVisible(!KOBUDropDownAufgabe->isHidden() && KOBUDropDownAufgabe->isEnabled() &&
                             KOBUDropDownAufgabe->currentIndex() < 0 &&
                             KOBUDropDownAufgabe->count() > 1);

    // 7.
    KOBUCheckBoxStartmeldung->setEnabled(true);
    // A definition for ponies fixes the kind of horse. Without a definition the choice stays open.
    KOBUDropDownHorseType->setEnabled(!(def && def->HorseTyp == TVHorseType::htPony));

    // 8. The horse age is at least what the rules admit on the competition's day.
    const QString entered = KOBUDropDownEditPferdealter->currentText();
    // The entry goes into the model before the minimum is asked for. An empty field leaves the
    // stored age alone.
    if (!entered.isEmpty())
        part->PferdeAlter = entered;
    const QString minHorseAge = part->MinHorseAge();
    const int enteredMin = KobuParseHorseAge(entered).Min;
    // Only the lower ends are compared. If the entry starts at 4 and the rules want at least 5,
    // the whole entry is replaced by the text of minHorseAge, in the control and in the model
    // alike, so the next write-back does not bring the old age back. A lower end of 0 is not
    // treated as an entry and stays untouched.
    if (enteredMin > 0 && enteredMin < KobuParseHorseAge(minHorseAge).Min) {
        KOBUDropDownEditPferdealter->setEditText(minHorseAge);
        part->PferdeAlter = minHorseAge;
        const QString change = QStringLiteral("Das Pferdealter wird geändert auf:\r\n\r\n") +
                               minHorseAge + QStringLiteral("\r\n\r\nBitte überprüfen!");
        ShowMsgDlg(
            part->BeforeMinHorseAgeCutOff()
                ? QStringLiteral("Startberechtigung gemäß LPO für junge Pferde vor dem ") +
                      FormatDateTime(QStringLiteral("dd. mmmm."), part->MinHorseAgeCutOff()) +
                      QStringLiteral("\r\n\r\n") + change
                : change,
            false, QStringLiteral("Pferdealter setzen..."));
    }

    // 9. Fees and "closed" by the definition.
    if (!def)
        return;
    // For this type the entry fee is free and without limits, there is no start fee, "closed" is
    // off and the name may be edited. The early return matters: the lines below would lock the
    // name again and open the start fee.
    if (def->LPWB == TLPO2008Type::lpo2008WBO) {
        KOBUFloatEditNenngeld->MinMaxValuesEnabled = false;
        KOBUFloatEditStartgeld->MinMaxValuesEnabled = false;
        KOBUFloatEditNenngeld->setReadOnly(false);
        KOBUFloatEditStartgeld->setEnabled(false);
        uncheckAndLock(KOBUCheckBoxGeschlossen);
        vEdit_Bezeichnung1->setReadOnly(false);
        return;
    }
    // Also takes back what a WBO definition shown earlier has set: the name is locked again and
    // the start fee enabled.
    vEdit_Bezeichnung1->setReadOnly(true);
    KOBUFloatEditStartgeld->setEnabled(true);
    KOBUFloatEditStartgeld->setReadOnly(false);
    KOBUFloatEditNenngeld->setReadOnly(false);
    // There is no default branch, so a type not listed here leaves the box as it was. A new type
    // has to be added to one of the two groups.
    switch (def->TPTyp) {
    case TLPO2008TPTyp::lpo2008ptFahren:
    case TLPO2008TPTyp::lpo2008ptVoltigieren:
        uncheckAndLock(KOBUCheckBoxGeschlossen);
        break;
    case TLPO2008TPTyp::lpo2008ptUnknown:
    case TLPO2008TPTyp::lpo2008ptNormal:
    case TLPO2008TPTyp::lpo2008ptVielseitigkeit:
        // "Closed" needs the permission of the definition and a class selection other than exactly
        // "5", "6" or "5,6"; a selection of "4,5" keeps it available. The box is merely enabled
        // here, and the check mark remains the user's choice.
        if (def->GeschlossenErlaubt &&
            !QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("5,6")}.contains(
                VDDLKs->Text()))
            KOBUCheckBoxGeschlossen->setEnabled(true);
        else
            uncheckAndLock(KOBUCheckBoxGeschlossen);
        break;
    }
}

// ---- money
// ---------------------------------------------------------------------------------------

void TKOBUFMXFrameTournamentPart::RefreshFeeEdits()
{
    const THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return;
    // Shows the amounts as the model has them after a price calculation, the prize money included,
    // since the model need not have kept what was entered.
    KOBUEditGeldpreis->SetValue(part->Geld);
    // The limit is set before the value. When the fee rises from 50 to 80, a maximum still at 50
    // could reset the new value and bring up the message of NenngeldMinMaxChanged. As the limit
    // equals the calculated fee, the user can lower the fee but not raise it while the limits are
    // on. The start fee follows the same order.
    KOBUFloatEditNenngeld->MaxValue = part->NennGeld;
    KOBUFloatEditNenngeld->SetValue(part->NennGeld);
    KOBUFloatEditStartgeld->MaxValue = part->Startgeld;
    KOBUFloatEditStartgeld->SetValue(part->Startgeld);
    // The prices may fill the split of a large prize money.
    KOBUEditGeldpreisAufteilung->setText(part->Partition);
}

// Passes the values of the controls and not those of the model, because the handlers run before
// RefreshPartText has written the form back. UpdatePrices changes the competition and returns a
// text for the user, which is empty if there is nothing to say; showing it is left to the caller,
// who may join it with other messages.
QString TKOBUFMXFrameTournamentPart::UpdatePricesFromView()
{
    THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return {};
    const QString msg = part->UpdatePrices(
        KOBUEditGeldpreis->Value(), KOBUFloatEditSockelbetrag->Value(),
        KOBUCheckBoxEinsatzOnly->isChecked(), KOBUCheckBoxPriceNotPAid->isChecked(),
        KOBUCheckBoxHasLateEntry->isChecked());
    // Always: the prices may have changed the model without a word.
    RefreshFeeEdits();
    return msg;
}

// Asks the model which contribution the prize money permits and puts that into the field if it
// differs in cents. If 30.00 is entered and 25.00 permitted, the field changes to 25.00 and the
// note is returned. An empty result means that nothing was changed; the message itself is left to
// the caller.
QString TKOBUFMXFrameTournamentPart::CheckSockelbetrag()
{
    const THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return {};
    const double now = KOBUFloatEditSockelbetrag->Value();
    const double allowed = part->CheckSockelBertrag(now, KOBUEditGeldpreis->Value());
    if (sameMoney(allowed, now))
        return {};
    KOBUFloatEditSockelbetrag->SetValue(allowed);
    return kSockelKorrigiert;
}

void TKOBUFMXFrameTournamentPart::GeldpreisExit()
{
    if (!TournamentPart())
        return;
    oldSockel = KOBUFloatEditSockelbetrag->Value();
    // The contribution first: the prices are computed with what the prize money allows.
    QString msg = CheckSockelbetrag();
    msg += UpdatePricesFromView();
    // Both corrections are reported in one dialog; the note on the contribution brings its own
    // line break.
    if (!msg.isEmpty())
        ShowMsgDlg(msg, false, QStringLiteral("Geldpreis-Info"));
    // The same 1500.00 limit as in step 1 of the rules, but without the wider one up to 4000.00.
    // At 3000.00 the check mark is removed here, and for the normal and driving types
    // ApplyPartRules then enables the box again, still unchecked, so the user has to choose anew.
    // The amount tested is the one RefreshFeeEdits has put back into the field.
    if (KOBUText::MoneyCents(KOBUEditGeldpreis->Value()) <= 150000) {
        KOBUCheckBoxEinsatzOnly->setEnabled(true);
    } else {
        KOBUCheckBoxEinsatzOnly->setChecked(false);
        KOBUCheckBoxEinsatzOnly->setEnabled(false);
    }
    ApplyPartRules();
}

// Connected to toggled and absent from the table in FrameUpdate, so it tests IsInitializing and
// renders by itself.
void TKOBUFMXFrameTournamentPart::PriceNotPaidChange()
{
    if (IsInitializing || !TournamentPart())
        return;
    const QString msg = UpdatePricesFromView();
    if (!msg.isEmpty())
        ShowMsgDlg(msg, false, kInfo);
    RefreshPartText();
}

// Corrects the contribution before the prices are calculated, as GeldpreisExit does, because
// UpdatePricesFromView reads it from the field. The result of both steps appears in a single
// message.
void TKOBUFMXFrameTournamentPart::EinsatzOnlyClick()
{
    const THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return;
    const double now = KOBUFloatEditSockelbetrag->Value();
    const double allowed = part->CheckSockelBertrag(now, KOBUEditGeldpreis->Value());
    const QString msg1 = sameMoney(allowed, now) ? QString() : kSockelKorrigiert;
    KOBUFloatEditSockelbetrag->SetValue(allowed);
    const QString msg2 = UpdatePricesFromView();
    if (!(msg1 + msg2).isEmpty())
        ShowMsgDlg(msg1 + msg2, false, kInfo);
}

// Leaving the field without a change in cents does nothing. Otherwise two ways lead to the new
// fee: for WB competitions the difference between old and new contribution is added to the fee,
// while the others have their prices calculated anew by the model.
void TKOBUFMXFrameTournamentPart::SockelbetragExit()
{
    THvkKobuTournamentPartData *part = TournamentPart();
    if (!part || sameMoney(KOBUFloatEditSockelbetrag->Value(), oldSockel))
        return;
    const bool lateEntry = KOBUCheckBoxHasLateEntry->isChecked();
    if (part->LPWB() != QStringLiteral("WB")) {
        QString msg1 = CheckSockelbetrag();
        // Tested after the correction: if CheckSockelbetrag has set the field back to the old
        // amount, nothing has changed and the late entry note would be out of place.
        if (!sameMoney(KOBUFloatEditSockelbetrag->Value(), oldSockel) && lateEntry)
            msg1 += kLateEntryNote;
        const QString msg2 = UpdatePricesFromView();
        if (!(msg1 + msg2).isEmpty())
            ShowMsgDlg(msg1 + msg2, false, kInfo);
    } else {
        QString msg = CheckSockelbetrag();
        if (lateEntry) {
            msg += kLateEntryNote;
        } else {
            // Takes the old contribution out of the fee and puts the new one in. A fee of 20.00
            // with a contribution raised from 5.00 to 8.00 becomes 20 - 5 + 8 = 23.00. With late
            // entry the contribution is not part of the fee, so there the note alone is added and
            // the fee stays.
            const double fee = KOBUText::RoundMoney(part->NennGeld - oldSockel +
                                                    KOBUFloatEditSockelbetrag->Value());
            if (!sameMoney(fee, part->NennGeld)) {
                msg += QStringLiteral("Einsatz korrigiert");
                part->NennGeld = fee;
                KOBUFloatEditNenngeld->MaxValue = fee;
                KOBUFloatEditNenngeld->SetValue(fee);
            }
        }
        if (!msg.isEmpty())
            ShowMsgDlg(msg, false, kInfo);
    }
    // The field's amount is now contained in the fee and becomes the new starting point. Were 5.00
    // still remembered in the example above, leaving the field after the next edit would count the
    // first 3.00 again.
    oldSockel = KOBUFloatEditSockelbetrag->Value();
}

void TKOBUFMXFrameTournamentPart::LateEntryClick()
{
    THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return;
    // Kept before either branch runs, since both change the fee in the model; the message depends
    // on the comparison with this value.
    const double before = part->NennGeld;
    const bool checked = KOBUCheckBoxHasLateEntry->isChecked();
    if (part->LPWB() != QStringLiteral("WB")) {
        UpdatePricesFromView();
    } else {
        // The amount a is not doubled for late entry; the rest of the fee without the contribution
        // is. With a fee of 25, a contribution of 5 in field and model and a = 2, checking gives 2
        // + (25 - 5 - 2) * 2 = 38. Unchecking reverses it: 2 + (38 - 2) / 2 + 5 = 25.
        const double a = part->AdditionalNennGeld();
        part->NennGeld =
            KOBUText::RoundMoney(checked ? a + (before - KOBUFloatEditSockelbetrag->Value() - a) * 2
                                         : a + (before - a) / 2 + part->Sockelbetrag);
    }
    if (!sameMoney(part->NennGeld, before)) {
        // The limit again goes first, so that a doubled fee is not measured against the old
        // maximum.
        KOBUFloatEditNenngeld->MaxValue = part->NennGeld;
        KOBUFloatEditNenngeld->SetValue(part->NennGeld);
        ShowMsgDlg(QStringLiteral("Nenngeld korrigiert.") +
                       (KOBUFloatEditSockelbetrag->Value() > 0
                            ? QStringLiteral("\r\n\r\n") + kLateEntryNote
                            : QString()),
                   false, QStringLiteral("Late Entry"));
    }
}

// Works like the contribution: the difference from the last known additional fee is applied to the
// entry fee. With 30.00 in the fee field and a change from 2.00 to 5.00, the result is 30 - 2 + 5
// = 33.00. An unchanged amount ends the handler at once.
void TKOBUFMXFrameTournamentPart::ZusatzExit()
{
    THvkKobuTournamentPartData *part = TournamentPart();
    const double zusatz = KOBUFloatEditZusatz->Value();
    if (!part || sameMoney(zusatz, oldZusatz))
        return;
    const double v = KOBUText::RoundMoney(KOBUFloatEditNenngeld->Value() - oldZusatz + zusatz);
    QString msg = QStringLiteral("Einsatz korrigiert.");
    // The maximum follows only where the limits are in use. The same test picks the wording,
    // "Nenngeld" with limits and "Einsatz" without.
    if (KOBUFloatEditNenngeld->MinMaxValuesEnabled) {
        KOBUFloatEditNenngeld->MaxValue = v;
        msg = QStringLiteral("Nenngeld korrigiert.");
    }
    KOBUFloatEditNenngeld->SetValue(v);
    part->NennGeld = v;
    ShowMsgDlg(msg, false, kInfo);
    // The new starting point, so that the next change adds no more than its own difference.
    oldZusatz = zusatz;
}

void TKOBUFMXFrameTournamentPart::NenngeldMinMaxChanged()
{
    ShowMsgDlg(QStringLiteral("Einsatz/Nenngeld wurde zurückgesetzt."), false,
               QStringLiteral("Max. Einsatz/Nenngeld überschritten"));
}

void TKOBUFMXFrameTournamentPart::HelpZusatzClick()
{
    ShowMsgDlg(QStringLiteral("Zusätzliche Veranstaltungsgebühr nach LPO § 26.5\r\nDer hier "
                              "maximal mögliche Betrag wird von Ihrer LK festgelegt."),
               false, kInfo);
}

// ---- ages
// -------------------------------------------------------------------------------------------

int TKOBUFMXFrameTournamentPart::ReferenceYear() const
{
    // Ages are counted for the year in which the competition takes place, not for the year of
    // editing. The competition's own time comes first, then the start of the show, then today's
    // date; a time of 0 means that none is set. For a show planned for next year the birth years
    // are therefore one year later than today's would be.
    const THvkKobuTournamentPartData *part = TournamentPart();
    if (part && part->Time() != 0)
        return YearOf(part->Time());
    if (const THvkKobuTournamentData *show = part ? part->Tournament() : nullptr;
        show && show->StartOfT() != 0)
        return YearOf(show->StartOfT());
    return YearOf(DateToday());
}

// Keeps the birth year in step with the age: a minimum age of 12 in 2024 gives 2012. The four
// handlers of this group mirror each other, each one setting the partner of the field that was
// left, because ages and years are both stored and must not contradict each other.
void TKOBUFMXFrameTournamentPart::AgeFromExit()
{
    KOBUIntegerEditJgvon->SetValue(ReferenceYear() - KOBUIntegerEditAgeFrom->Value());
    ApplyPartRules();
}

// The upper age determines the earliest birth year: 18 in 2024 gives 2006.
void TKOBUFMXFrameTournamentPart::MaxAgeExit()
{
    KOBUIntegerEditJgBis->SetValue(ReferenceYear() - KOBUIntegerEditMaxAge->Value());
    ApplyPartRules();
}

// The way back from year to age uses the same reference year, so 2012 in 2024 gives 12 again.
void TKOBUFMXFrameTournamentPart::YearFromExit()
{
    KOBUIntegerEditAgeFrom->SetValue(ReferenceYear() - KOBUIntegerEditJgvon->Value());
    ApplyPartRules();
}

void TKOBUFMXFrameTournamentPart::YearToExit()
{
    KOBUIntegerEditMaxAge->SetValue(ReferenceYear() - KOBUIntegerEditJgBis->Value());
    ApplyPartRules();
}

// A name from the participants table fills both ages and both years; any other text leaves them as
// they are and just runs the rules. If the table says 6 to 18 and the definition wants riders of
// at least 8, the year 2024 gives the ages 8 and 18 with the years 2016 and 2006.
void TKOBUFMXFrameTournamentPart::AltersklasseExit()
{
    const THvkKobuTournamentPartData *part = TournamentPart();
    const QString selected = VDDAltersklasse->Text();
    if (part && KobuIsParticipantName(selected, kParticipantVariant)) {
        int from = KobuParticipantMinAge(selected, kParticipantVariant);
        int to = KobuParticipantMaxAge(selected, kParticipantVariant);
        if (to <= 0)
            to = kNoMaxAge;
        // The definition can raise the table's minimum age but not lower it. This has to happen
        // before the years are derived from it.
        if (const TDef *def = part->Template(); def && from < def->MinAgeReiter)
            from = def->MinAgeReiter;
        const int year = ReferenceYear();
        KOBUIntegerEditAgeFrom->SetValue(from);
        KOBUIntegerEditMaxAge->SetValue(to);
        // The years follow the ages as they stand, the rider's minimum included: the years
        // are written back after the ages and would undo it.
        KOBUIntegerEditJgBis->SetValue(year - to);
        KOBUIntegerEditJgvon->SetValue(year - from);
    }
    ApplyPartRules();
}

// ---- other handlers
// --------------------------------------------------------------------------------

void TKOBUFMXFrameTournamentPart::FinalChange()
{
    if (IsInitializing)
        return;
    // Taking away "Final" also takes away the payment at the start declaration, and the user is
    // told so. The setChecked call fires toggled, so the form is written back and rendered before
    // the message appears.
    if (!KOBUCheckBoxFinal->isChecked() && KOBUCheckBoxStartmeldung->isChecked()) {
        KOBUCheckBoxStartmeldung->setChecked(false);
        ShowMsgDlg(QStringLiteral("\"Einsatz fällig bei Startmeldung\" wurde entfernt."));
    }
    // A competition is either a final or a qualification. Clearing the other box calls
    // QualiChange, which does nothing for an unchecked box, so the two handlers cannot keep
    // calling each other.
    if (KOBUCheckBoxFinal->isChecked())
        KOBUCheckBoxQuali->setChecked(false);
    // Step 2 opens the prize split for a final whatever the amount, so the rules have to look
    // again.
    ApplyPartRules();
}

// The counterpart of the exclusion in FinalChange. If "Final" was set, clearing it runs
// FinalChange, which may also remove the payment at the start declaration and applies the rules.
void TKOBUFMXFrameTournamentPart::QualiChange()
{
    if (!IsInitializing && KOBUCheckBoxQuali->isChecked())
        KOBUCheckBoxFinal->setChecked(false);
}

void TKOBUFMXFrameTournamentPart::NumberExit()
{
    THvkKobuTournamentPartData *part = TournamentPart();
    if (!part)
        return;
    // A number another competition has is corrected as in the competitions grid.
    const int number = CheckedPartNumber(part, vEdit_Number->Value());
    // Stored before the title is built, because GetTitle reads the number from the model. The
    // field is set as well, since the checked number may differ from the one entered.
    part->SetNumber(number);
    vEdit_Number->SetValue(number);
    Label1->setText(GetTitle());
    if (THvkKobuTournamentData *show = part->Tournament())
        show->Notify(107);
}

void TKOBUFMXFrameTournamentPart::ErrorAufgabeClick()
{
    ShowAlertDlg(QStringLiteral("Die Auswahl einer Aufgabe ist erforderlich. Die Prüfung wird "
                                "dennoch gespeichert."),
                 QStringLiteral("Bitte eine Aufgabe auswählen"));
}

// Stores the text of one rich editor and renders again; aTitle selects the field that receives it.
// The test of fEditorsLoadedFor serves the same purpose as in Frame2Model: while the editors hold
// another competition's text, nothing may be stored.
void TKOBUFMXFrameTournamentPart::EditorExit(TKOBUTextEditor *aEditor, bool aTitle)
{
    THvkKobuTournamentPartData *part = TournamentPart();
    if (IsInitializing || !part || fEditorsLoadedFor != part)
        return;
    // In the plain text a paragraph end appears as a line feed, so an empty last paragraph is
    // recognised by a trailing one. This brings up a hint and does not stop the text from being
    // stored.
    if (aEditor->toPlainText().endsWith(u'\n'))
        ShowMsgDlg(QStringLiteral("Der Zeilenumburch am Ende des Textes wird ignoriert.\r\nFür "
                                  "eine Leerzeile bzw. Absatz hinter dem Text bitte ein "
                                  "Leerzeichen hinzufügen."),
                   false, QStringLiteral("Zeilenumbrüche"));
    (aTitle ? part->TitleText : part->SubTitleText) = EditorHTML(aEditor);
    RefreshPartText();
}

void TKOBUFMXFrameTournamentPart::TitleExit()
{
    Guarded([this] { EditorExit(EditorTitle, true); });
}

void TKOBUFMXFrameTournamentPart::SubTitleExit()
{
    Guarded([this] { EditorExit(EditorSubTitle, false); });
}

void TKOBUFMXFrameTournamentPart::OpenTextBlocks(TKOBUTextEditor *aEditor,
                                                 QList<TKOBUModelBase *> &aBlocks,
                                                 const QString &aProperty)
{
    // The menu is shared, so the entries of the other editor have to go first. The list is emptied
    // too, which leaves a menu without blocks if there is no competition or the model offers none.
    PopupMenuTB->clear();
    aBlocks.clear();
    if (THvkKobuTournamentPartData *part = TournamentPart()) {
        if (std::optional<QList<TKOBUModelBase *>> blocks = part->GetBuildingBlocks(aProperty))
            aBlocks = *blocks;
    }
    // The callback runs after this function has returned, since popup() does not wait for a
    // choice. It therefore refers to aBlocks, which the callers pass as tbt or tbs; a list local
    // to this function would be gone by then.
    FillTextBlockMenu(
        PopupMenuTB, aBlocks, aProperty, PopupMenuTB, [this, aEditor, &aBlocks](QAction *aAction) {
            // The action carries the index of its block. value() returns null for an index outside
            // the list, so such an action has no effect.
            const TKOBUModelBase *block = aBlocks.value(aAction->data().toInt());
            if (!block)
                return;
            // The block is added at the end of the text, not at the cursor. setHtml replaces the
            // whole document, which also discards the undo history. The model receives the new
            // text with the next write-back of the editors.
            aEditor->setHtml(aEditor->ContentAsHTML() + block->property("Text").toString());
        });
    PopupMenuTB->popup(QCursor::pos());
}

void TKOBUFMXFrameTournamentPart::TitleTextBlocksClick()
{
    OpenTextBlocks(EditorTitle, tbt, QStringLiteral("TitleText"));
}

void TKOBUFMXFrameTournamentPart::SubTitleTextBlocksClick()
{
    OpenTextBlocks(EditorSubTitle, tbs, QStringLiteral("SubTitleText"));
}

void TKOBUFMXFrameTournamentPart::PanelTextHeaderClick()
{
    MemoPreview->clear();
    // Read before anything is hidden or shown, so that total is the width to be shared out again
    // below. Both branches keep this sum and move just the division.
    QList<int> sizes = Splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (!fPanelCollapsed) {
        // Remembered for opening the panel again. Collapsing a panel of 250 in a total of 1000
        // gives 964 and 36 with an unscaled button, and opening it brings back 750 and 250.
        oldWidth = float(PanelText->width());
        fPanelCollapsed = true;
        MemoPreview->setVisible(false);
        // The label is looked up by the object name given in the constructor. Both places have to
        // use the same name, or findChild returns null.
        PanelTextHeader->findChild<QLabel *>(QStringLiteral("LabelPanelText"))->setVisible(false);
        ButtonPanelText->setArrowType(Qt::LeftArrow);
        const int narrow = 2 * kPanelSpacing + ButtonPanelText->width();
        Splitter->setSizes({total - narrow, narrow});
    } else {
        // Has to be cleared before RefreshPartText runs, which renders nothing while the panel
        // counts as collapsed.
        fPanelCollapsed = false;
        MemoPreview->setVisible(true);
        PanelTextHeader->findChild<QLabel *>(QStringLiteral("LabelPanelText"))->setVisible(true);
        ButtonPanelText->setArrowType(Qt::RightArrow);
        const int wide = int(std::lround(oldWidth));
        Splitter->setSizes({total - wide, wide});
        Guarded([this] { RefreshPartText(); });
    }
}

void TKOBUFMXFrameTournamentPart::ButtonChangePrKeyClick()
{
    THvkKobuTournamentPartData *part = TournamentPart();
    // The QPointer turns null if the definition is deleted while the dialog is open; it is tested
    // again afterwards, before its key is shown in the question.
    const QPointer<TDef> def = part ? part->Template() : nullptr;
    if (!def) {
        ShowAlertDlg(QStringLiteral("Vorgang nicht möglich."));
        return;
    }
    THvkKobuTournamentData *show = part->Tournament();
    // On the heap: the view (its parent) may go while the dialog runs.
    QPointer<TPartSelectorDlg> dlg = new TPartSelectorDlg(this);
    dlg->SetExplanation(QStringLiteral(
        "Bitte einen neuen Prüfungsschlüssel auswählen.\r\n\r\nSie können die Einstellungen "
        "und den Suchbegriff ändern (hier das Richtverfahren)."));
    dlg->setWindowTitle(QStringLiteral("Prüfungsschlüssel ändern..."));
    dlg->SetOkText(QStringLiteral("Auswählen"));
    // The dialog opens with the current discipline, class, type and judging procedure preset, so
    // the first list shows competitions close to the present one. The catalogue is the show's, or
    // the competition's own if there is no show.
    dlg->SetCatalog(show ? show->Catalog() : part->Catalog());
    dlg->SetSelectedDis(part->DIS());
    dlg->SetSelectedKlasse(part->Klasse());
    dlg->Setlpwb(def->LPWB);
    dlg->SetTPTyp(def->TPTyp);
    dlg->SetSearchText(def->Richtverfahren);
    dlg->InitGrid();
    // The selector only points into the catalogue: the definition outlives the dialog.
    const bool ok = dlg->exec() == QDialog::Accepted;
    // The dialog is a child of this view, so if it has vanished during exec() the view may be gone
    // too. Nothing of the object may be used from here on in that case.
    if (!dlg)
        return;
    const QPointer<TDef> chosen = ok ? dlg->SelectedDef() : nullptr;
    delete dlg;
    if (!chosen || !def)
        return;
    const QString question = QStringLiteral("Der alte Prüfungsschlüssel\r\n") +
                             def->Pruefungssschluessel + kCRLF + part->Bezeichnung1 + kCRLF +
                             QStringLiteral("wird überschrieben mit") + QStringLiteral("\r\n\r\n") +
                             chosen->Pruefungssschluessel + kCRLF + chosen->Bezeichnung1 +
                             QStringLiteral("\r\n\r\n") +
                             QStringLiteral("Bitte prüfen Sie alle eingegebenen Daten und Texte.") +
                             kCRLF + QStringLiteral("Weiter ?");
    if (ShowMsgDlg(question, true) != mrOk)
        return;
    // Brings the pending entries into the model before the definition changes, so that
    // ChangeTemplate starts from what the user sees on the form.
    Frame2Model();
    part->ChangeTemplate(*chosen);
    // The prize money and fees of the new definition, shown as the prize money's leave does.
    GeldpreisExit();
    // Loads everything again at the end, so that controls, remembered amounts, title and preview
    // match the model as ChangeTemplate and GeldpreisExit have left it.
    Model2Frame();
    if (show)
        show->Notify(107);
}

// Watches the two rich editors, the splitter and its handle. No event is swallowed: each one goes
// on to the base class afterwards and keeps its normal effect.
bool TKOBUFMXFrameTournamentPart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditorTitle && isUserExit(event)) {
        TitleExit();
    } else if (watched == EditorSubTitle && isUserExit(event)) {
        SubTitleExit();
    } else if (watched == Splitter->handle(1)) {
        // The preview is empty while the handle is held down, so its text need not be laid out
        // again at each step of the drag. Releasing the button renders it for the new width.
        if (event->type() == QEvent::MouseButtonPress)
            MemoPreview->clear();
        else if (event->type() == QEvent::MouseButtonRelease && !IsInitializing)
            Guarded([this] { RefreshPartText(); });
    } else if (watched == Splitter && event->type() == QEvent::Resize && !fPanelSized &&
               Splitter->width() > 400) {
        // Three quarters for the data, a quarter for the preview.
        fPanelSized = true;
        // Happens once, at the first resize that leaves the splitter wider than 400; fPanelSized
        // then protects a division the user has chosen from later resizes. A width of 1000 gives
        // 750 and 250.
        Splitter->setSizes({Splitter->width() * 3 / 4, Splitter->width() / 4});
    }
    return TKOBUFMXFrame::eventFilter(watched, event);
}
