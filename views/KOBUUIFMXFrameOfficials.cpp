/*
 * Edits the officials of a show in a table and looks up those with a judge or course function in
 * the register through the persistency handler. Model2Frame fills the choice lists and then the
 * rows; every row carries its entry as row object, so handlers find the entry through the row and
 * the row through the entry, whatever the sorting. A finished cell edit goes straight into the
 * entry, but a function that needs the register is queued first and then either takes a single
 * match or opens the search dialog. The dialog owns its candidates, so a chosen one is copied
 * while the dialog lives. fGeneration ties a queued search to the table fill it came from:
 * refilling the table or leaving the view makes it void.
 */
#include "KOBUUIFMXFrameOfficials.h"

#include "HvkBasicStringProcs.h"
#include "HvkJSONData.h"
#include "HvkJSONObjects.h"
#include "KOBUCaptions.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUGrid.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleVersions.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUText.h"
#include "KOBUViewsLogging.h"

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString kNoFunctionMessage =
    QStringLiteral("Es sind Offizielle ohne Funktion (z.B. Richter, ParcoursChef usw.) "
                   "eingetragen.\r\nBitte wählen Sie je eine Funktion aus!");
const QString kSearchFailed =
    QStringLiteral("Die Suche im Register der Turnier-Offiziellen ist fehlgeschlagen.");
const QString kErrorCaption = QStringLiteral("Fehler...");
// The failure message quotes at most this many characters of the server's answer, so that a long
// answer cannot blow up the message box.
constexpr int kAnswerShown = 300;
constexpr int kRowHeight = 28;

// "Richter" is matched with its capital R, while the second test lowers the text first, so
// "Technischer Delegierter" and "technischer Delegierter" both count.
bool judgeFunction(const QString &aFunction)
{
    return aFunction.contains(QLatin1String("Richter")) ||
           aFunction.toLower().contains(QLatin1String("technischer del"));
}

bool courseFunction(const QString &aFunction)
{
    // The stem without its last letter is enough: "ParcoursChef" and "Parcours" both match. The
    // case of the letters matters.
    return aFunction.contains(QLatin1String("Parcour"));
}

// The integer of a qualification's member; raises when it is no integral JSON number.
int integralMember(const QJsonObject &aObject, const QString &aKey)
{
    // A missing member gives an undefined value, for which isDouble() is false, so it raises just
    // as a string does. 5 and 5.0 pass, 5.5 raises. The range is tested before the cast because
    // converting a double outside the range of int is undefined.
    const QJsonValue value = aObject.value(aKey);
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number ||
        number < double(std::numeric_limits<int>::min()) ||
        number > double(std::numeric_limits<int>::max()))
        throw EKOBUError(QStringLiteral("Qualifikation ohne ganze Zahl \"%1\"").arg(aKey));
    return int(number);
}

// The candidates of a register answer; raises when the answer is not as agreed.
TOfficialList readCandidates(const QString &aAnswer, const TKOBUOfficialsLookup *aLookup,
                             const QString &aFunction)
{
    // An answer that is valid JSON but no array, such as "{}", raises here as well. FindOfficials
    // turns the exception into its error result.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(aAnswer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw EKOBUError(QStringLiteral("Die Antwort ist keine Liste."));
    TOfficialList candidates;
    for (const QJsonValue &element : doc.array()) {
        // The unique_ptr owns the official during this pass: if a qualification raises, or nothing
        // fits, the official is released without further work.
        auto official = std::make_unique<THvkJSONOfficial>();
        official->SetAsJSON(element);
        // The qualification text is cleared and then built anew from the array's code pairs.
        official->SetQuali(QString());
        bool fits = false;
        QString quali;
        // The text collects all qualifications, also those that do not fit the function, while one
        // fitting pair is enough to keep the official. Each pair adds its short name and a
        // semicolon, so two pairs give "A;B;"; without a lookup only the semicolons remain.
        for (const QJsonValue &q : JSONArrayAt(element, QStringLiteral("Quali"))) {
            const QJsonObject pair = JSONAsObject(q);
            // A pair without whole numbers raises and thereby rejects the whole answer, not just
            // this official.
            const int f = integralMember(pair, QStringLiteral("f"));
            const int code = integralMember(pair, QStringLiteral("q"));
            quali += (aLookup ? aLookup->Short(f, code) : QString()) + QLatin1Char(';');
            fits = fits || QualiFitsFunction(aFunction, f);
        }
        official->SetQuali(quali);
        if (fits)
            candidates.push_back(std::move(official));
    }
    return candidates;
}

// A wait cursor while the program waits for the server.
class TBusyCursor
{
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // does that also when the request throws, and copying is forbidden because a copy would
    // restore once too often.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

QPushButton *sideButton(const QString &aName, const QString &aCaption, const QIcon &aIcon,
                        QWidget *aParent)
{
    auto *button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->setIcon(aIcon);
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(200, 44);
    KOBUCaptions::SetMiniHTMLCaption(button, aCaption);
    return button;
}

// Describes one grid column. Whether it can be edited follows from the editor alone: a column with
// the editor None is never editable.
TKOBUGridColumn column(const QString &aHeader, int aWidth, TKOBUGridEditor aEditor,
                       const QStringList &aItems = {},
                       Qt::Alignment aAlignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    TKOBUGridColumn c;
    c.Header = aHeader;
    c.Width = aWidth;
    c.Editor = aEditor;
    c.Items = aItems;
    c.Alignment = aAlignment;
    c.Editable = aEditor != TKOBUGridEditor::None;
    return c;
}

QFont pixelFont(QFont aFont, int aPixels)
{
    aFont.setPixelSize(aPixels);
    return aFont;
}

} // namespace

// ---- the register search --------------------------------------------------------------

bool QualiFitsFunction(const QString &aFunction, int aFunc)
{
    // The judge test comes first, so a function whose name matches both tests is measured by the
    // judge codes only. "Richter" with code 9 fits, "Richter" with code 5 does not.
    if (judgeFunction(aFunction))
        return aFunc == 1 || aFunc == 2 || aFunc == 9 || aFunc == 12;
    if (courseFunction(aFunction))
        return aFunc == 5 || aFunc == 6 || aFunc == 10;
    // For any other function no code fits, which is why FunctionSearchesRegister keeps such
    // functions from being searched at all.
    return false;
}

bool FunctionSearchesRegister(const QString &aFunction)
{
    // Uses the same two tests as QualiFitsFunction. A new group of functions has to be added in
    // both, or its search would run and find nobody.
    return judgeFunction(aFunction) || courseFunction(aFunction);
}

QString OfficialSearchRequest(const QString &aLast, const QString &aFirst, bool aPhonetic)
{
    // The writer takes care of quotes and other special characters in the names. The phonetic flag
    // goes out as the string "-1" or "0", not as a JSON number or boolean.
    TJSONTextWriter writer;
    writer.BeginObject();
    writer.Key(QStringLiteral("last"));
    writer.String(aLast);
    writer.Key(QStringLiteral("first"));
    writer.String(aFirst);
    writer.Key(QStringLiteral("ph"));
    writer.String(aPhonetic ? QStringLiteral("-1") : QStringLiteral("0"));
    writer.EndObject();
    return writer.TakeText();
}

// Runs one search and reports failure in the result instead of throwing: a missing module or
// handler, a failed request and an unreadable answer all end in the catch block. Success with an
// empty list means that nobody fitted the function.
TOfficialSearch FindOfficials(TKOBUModuleBase *aModule, const TKOBUOfficialsLookup *aLookup,
                              const QString &aFunction, const QString &aLast, const QString &aFirst,
                              bool aPhonetic)
{
    TOfficialSearch result;
    // Declared outside the try block so that the catch block can still quote what the server sent.
    QString answer;
    try {
        TKOBUModelPersistancyHandler *handler =
            aModule ? aModule->GetPersistancyHandler() : nullptr;
        if (!handler)
            throw EKOBUError(QStringLiteral("keine Verbindung"));
        {
            // The inner block ends the wait cursor as soon as the answer is there, before it is
            // read and before a caller opens a message box or a dialog.
            const TBusyCursor busy;
            answer = handler->SearchOfficials(OfficialSearchRequest(aLast, aFirst, aPhonetic));
        }
        result.Candidates = readCandidates(answer, aLookup, aFunction);
        // Set last, so that Ok is true only when the whole answer could be read.
        result.Ok = true;
    } catch (const std::exception &e) {
        qCWarning(lcViews).noquote() << "register search failed:" << errorText(e);
        result.Candidates.clear();
        result.Error = kSearchFailed;
        // Without a connection the handler answers "{}": that says nothing more.
        if (!answer.isEmpty() && answer != QLatin1String("{}"))
            result.Error += QStringLiteral("\r\n\r\n") + answer.left(kAnswerShown);
    }
    return result;
}

// ---- the search dialog ----------------------------------------------------------------

TOfficialSearchDlg::TOfficialSearchDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    FormCreate();
}

TOfficialSearchDlg::~TOfficialSearchDlg() = default;

TKOBUModuleTournamentOfficials *TOfficialSearchDlg::Module() const
{
    return FModule;
}

// To be set before the user can search: BtnSearchClick reaches the connection and the
// qualification lookup through this module, and without it a search ends in the error message.
void TOfficialSearchDlg::SetModule(TKOBUModuleTournamentOfficials *aValue)
{
    FModule = aValue;
}

void TOfficialSearchDlg::FormCreate()
{
    setObjectName(QStringLiteral("OfficialSearchDlg"));
    setWindowTitle(QStringLiteral("Turnier-Offizielle suchen..."));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    resize(950, 458);
    const QFont text = pixelFont(font(), 14);

    auto *top = new QWidget(this);
    top->setFixedHeight(100);
    LabelInfo = new QLabel(top);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);
    LabelInfo->setTextFormat(Qt::PlainText);
    LabelInfo->setFont(text);
    LabelFunc = new QLabel(top);
    LabelFunc->setObjectName(QStringLiteral("LabelFunc"));
    LabelFunc->setTextFormat(Qt::PlainText);
    QFont bold = pixelFont(font(), 16);
    bold.setBold(true);
    LabelFunc->setFont(bold);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(12, 8, 12, 4);
    topLayout->addWidget(LabelInfo);
    topLayout->addWidget(LabelFunc);

    auto *search = new QWidget(this);
    search->setFixedHeight(125);
    // Builds a label with its edit and returns both, since the grid layout below places them in
    // different rows. The buddy link ties the label to its edit for keyboard access.
    const auto labelled = [&](const QString &aLabel, const QString &aName) {
        auto *label = new QLabel(aLabel, search);
        label->setFont(text);
        auto *edit = new QLineEdit(search);
        edit->setObjectName(aName);
        edit->setFont(pixelFont(font(), 16));
        edit->setFixedWidth(250);
        label->setBuddy(edit);
        return std::pair{label, edit};
    };
    auto [firstLabel, firstEdit] =
        labelled(QStringLiteral("Vorname"), QStringLiteral("EditFirstname"));
    auto [lastLabel, lastEdit] =
        labelled(QStringLiteral("Nachname"), QStringLiteral("EditLastname"));
    EditFirstname = firstEdit;
    EditLastname = lastEdit;
    CheckBox1 = new QCheckBox(QStringLiteral("phonetische Suche (ähnliche Schreibweise)"), search);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFont(text);
    BtnSearch = new QPushButton(QStringLiteral("Suchen"), search);
    BtnSearch->setObjectName(QStringLiteral("BtnSearch"));
    BtnSearch->setFixedSize(150, 36);
    auto *searchLayout = new QGridLayout(search);
    searchLayout->setContentsMargins(12, 8, 12, 8);
    searchLayout->setVerticalSpacing(4);
    searchLayout->setHorizontalSpacing(12);
    searchLayout->addWidget(firstLabel, 0, 0, Qt::AlignBottom);
    searchLayout->addWidget(EditFirstname, 1, 0);
    searchLayout->addWidget(lastLabel, 0, 1, Qt::AlignBottom);
    searchLayout->addWidget(EditLastname, 1, 1);
    searchLayout->addWidget(CheckBox1, 2, 0, 1, 2);
    searchLayout->addWidget(BtnSearch, 1, 2);
    // The empty fourth column takes all spare width, so the edits and the button stay together on
    // the left.
    searchLayout->setColumnStretch(3, 1);
    // The edits stand right below their labels; the check box below them.
    searchLayout->setRowStretch(0, 1);
    searchLayout->setRowStretch(3, 1);

    GridOfficials = new TKOBUGrid(this);
    GridOfficials->setObjectName(QStringLiteral("GridOfficials"));
    const TKOBUGridEditor none = TKOBUGridEditor::None;
    // The order of the columns has to agree with the col constants by which ShowResults addresses
    // the cells.
    GridOfficials->SetColumns({column(QStringLiteral("Anrede"), 80, none),
                               column(QStringLiteral("ak.Titel"), 50, none),
                               column(QStringLiteral("Vorname"), 200, none),
                               column(QStringLiteral("Nachname"), 250, none),
                               column(QStringLiteral("Qualifikation"), 200, none),
                               column(QStringLiteral("FN-PartnerID"), 100, none)});
    GridOfficials->SetReadOnly(true);
    GridOfficials->verticalHeader()->setDefaultSectionSize(kRowHeight);

    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(50);
    BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), bottom);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    TMSFNCButton1 = new QPushButton(QStringLiteral("Offiziellen auswählen"), bottom);
    TMSFNCButton1->setObjectName(QStringLiteral("TMSFNCButton1"));
    for (QPushButton *b : {BtnSearch, BtnCancel, TMSFNCButton1}) {
        // Enter in the surname searches; it never closes the dialog.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFont(text);
    }
    BtnCancel->setFixedSize(150, 36);
    TMSFNCButton1->setFixedSize(220, 36);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(12, 4, 12, 8);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(BtnCancel);
    bottomLayout->addWidget(TMSFNCButton1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(search);
    auto *results = new QHBoxLayout;
    results->setContentsMargins(12, 0, 12, 0);
    results->addWidget(GridOfficials);
    layout->addLayout(results, 1);
    layout->addWidget(bottom);

    connect(BtnSearch, &QPushButton::clicked, this, &TOfficialSearchDlg::BtnSearchClick);
    // Only the surname field starts a search on Enter; in the first name Enter does nothing, as no
    // button is a default button.
    connect(EditLastname, &QLineEdit::returnPressed, this, &TOfficialSearchDlg::BtnSearchClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The button closes with mrOk even when nothing is selected, so callers have to check
    // Selected() as well.
    connect(TMSFNCButton1, &QPushButton::clicked, this, [this] { done(mrOk); });
    // The signal delivers row before column, the handler expects column before row; the lambda
    // swaps them and drops the previous cell that the signal also carries.
    connect(GridOfficials, &QTableWidget::currentCellChanged, this,
            [this](int aRow, int aCol) { GridOfficialsSelectCell(aCol, aRow); });
}

// Prepares the dialog before it is shown. The entry is only read, for the names to start with, and
// may be null; then the name fields stay as they are. The candidates are taken over and belong to
// the dialog from here on.
void TOfficialSearchDlg::Init(const QString &aFunktion, const THvkKobuOfficialsEntry *aOffEntry,
                              TOfficialList aResultList)
{
    fFunction = aFunktion;
    if (const THvkJSONPerson *person = aOffEntry ? aOffEntry->Person() : nullptr) {
        EditFirstname->setText(person->FirstName());
        EditLastname->setText(person->LastName());
    }
    // The candidates are appended, not exchanged, so Init is meant for a fresh dialog; a later
    // search replaces the list in BtnSearchClick.
    for (auto &official : aResultList)
        fResults.push_back(std::move(official));
    ShowResults();
    if (!fResults.empty())
        FSelected = fResults.front().get();
    LabelInfo->setText(
        QStringLiteral("Es konnte bei der Überprüfung der Qualifikationen keine eindeutige "
                       "Zuordnung gefunden werden.\r\nBitte die Suche weiter einschränken oder "
                       "nach ähnlicher Schreibweise suchen."));
    LabelFunc->setText(QStringLiteral("Suche nach \"") + fFunction + QStringLiteral("\""));
}

// Rebuilds the table from fResults in the same order. GridOfficialsSelectCell relies on this: row
// n of the table is fResults[n], so this table must not be sorted on its own.
void TOfficialSearchDlg::ShowResults()
{
    GridOfficials->ClearRows();
    FSelected = nullptr;
    for (const auto &official : fResults) {
        const int row = GridOfficials->AddRow(official.get());
        GridOfficials->SetCell(row, colAnrede, official->Anrede());
        GridOfficials->SetCell(row, colTitle, official->Title());
        GridOfficials->SetCell(row, colFirstName, official->FirstName());
        GridOfficials->SetCell(row, colLastName, official->LastName());
        GridOfficials->SetCell(row, colQuali, official->Quali());
        GridOfficials->SetCell(row, colPartnerID, QString::number(official->PartnerID()));
    }
    if (!fResults.empty()) {
        // Making a cell current may call GridOfficialsSelectCell through the signal. FSelected is
        // still set directly below, so the selection does not depend on whether the signal fires.
        GridOfficials->setCurrentCell(0, colAnrede);
        GridOfficials->selectRow(0);
        FSelected = fResults.front().get();
    }
}

void TOfficialSearchDlg::BtnSearchClick()
{
    const TKOBUModuleTournamentOfficials *module = FModule;
    const THvkKobuTournamentData *show = module ? module->Tournament() : nullptr;
    TOfficialSearch found =
        FindOfficials(FModule, show ? show->QualiLookup() : nullptr, fFunction,
                      EditLastname->text(), EditFirstname->text(), CheckBox1->isChecked());
    // After a failed search the former candidates and the selection stay, and the user can still
    // choose from them. A successful search without a match empties the table instead.
    if (!found.Ok) {
        ShowMsgDlg(found.Error, false, kErrorCaption);
        return;
    }
    // FSelected points into fResults. It is cleared first because the assignment below destroys
    // the officials it could point to.
    FSelected = nullptr;
    fResults = std::move(found.Candidates);
    ShowResults();
}

void TOfficialSearchDlg::GridOfficialsSelectCell(int, int aRow)
{
    // Qt reports row -1 when no cell is current, for example in an emptied table; the selection is
    // then null.
    FSelected = aRow >= 0 && aRow < ResultCount() ? fResults[size_t(aRow)].get() : nullptr;
}

// The returned official stays the property of the dialog and lives only until the next successful
// search or the end of the dialog. An index out of range gives null.
THvkJSONOfficial *TOfficialSearchDlg::Result(int i) const
{
    return i >= 0 && i < ResultCount() ? fResults[size_t(i)].get() : nullptr;
}

// Qt calls this for Escape and for the close button of the window. Both thus end with the same
// code as "Abbrechen", which the callers compare with mrOk.
void TOfficialSearchDlg::reject()
{
    done(mrCancel);
}

void TOfficialSearchDlg::showEvent(QShowEvent *aEvent)
{
    QDialog::showEvent(aEvent);
    if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // The frame geometry includes title bar and borders, and move() places exactly that outer
        // corner, so the dialog is centred as the user sees it. Without an owner it stays where
        // the system put it.
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
}

// ---- the view -------------------------------------------------------------------------

TKOBUFMXFrameOfficials::TKOBUFMXFrameOfficials(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
    , SearchDialogRunner([](TOfficialSearchDlg &aDialog) { return aDialog.exec(); })
{
    GridOfficials = new TKOBUGrid(PanelData);
    GridOfficials->setObjectName(QStringLiteral("GridOfficials"));
    const Qt::Alignment trailing = Qt::AlignRight | Qt::AlignVCenter;
    // The order has to agree with the col constants used for the cells. The function list is only
    // a start value and the day list is empty; Model2Frame sets both for the show.
    GridOfficials->SetColumns(
        {column(QStringLiteral("Anrede"), 50, TKOBUGridEditor::Combo,
                {QString(), QStringLiteral("Frau"), QStringLiteral("Herr")}),
         column(QStringLiteral("ak.Titel"), 70, TKOBUGridEditor::Combo,
                {QString(), QStringLiteral("Dr."), QStringLiteral("Prof."),
                 QStringLiteral("Prof.Dr.")}),
         column(QStringLiteral("Vorname"), 150, TKOBUGridEditor::Text),
         column(QStringLiteral("Nachname"), 180, TKOBUGridEditor::Text),
         column(QStringLiteral("Qualifikation"), 200, TKOBUGridEditor::None),
         column(QStringLiteral("Funktion"), 180, TKOBUGridEditor::Combo, DefaultFunctions()),
         column(QStringLiteral("FN-ID"), 80, TKOBUGridEditor::Integer, {}, trailing),
         column(QStringLiteral("Anz. Tage"), 70, TKOBUGridEditor::Combo, {}, trailing)});
    GridOfficials->verticalHeader()->setDefaultSectionSize(kRowHeight);
    GridOfficials->setSelectionBehavior(QAbstractItemView::SelectRows);

    BtnNewOffcical =
        sideButton(QStringLiteral("BtnNewOffcical"), QStringLiteral("<B>neuer Eintrag</B>"),
                   KOBUCaptions::PictureIcon(QStringLiteral("Plus.png")), PanelData);
    ButtonNewRichter =
        sideButton(QStringLiteral("ButtonNewRichter"), QStringLiteral("<B>neuer Richter</B>"),
                   KOBUCaptions::PictureIcon(QStringLiteral("Plus.png")), PanelData);
    BtnNewParcChef =
        sideButton(QStringLiteral("BtnNewParcChef"), QStringLiteral("<B>neuer ParcoursChef</B>"),
                   KOBUCaptions::PictureIcon(QStringLiteral("Plus.png")), PanelData);
    BtnSorting = sideButton(QStringLiteral("BtnSorting"), QStringLiteral("<B>Sortieren</B>"),
                            style()->standardIcon(QStyle::SP_FileDialogDetailedView), PanelData);
    BtnDeleteOfficial =
        sideButton(QStringLiteral("BtnDeleteOfficial"), QStringLiteral("<B>Eintrag LÖSCHEN</B>"),
                   KOBUCaptions::PictureIcon(QStringLiteral("MinusRed.png")), PanelData);

    auto *side = new QVBoxLayout;
    side->setContentsMargins(12, 0, 12, 0);
    side->setSpacing(10);
    for (QPushButton *b :
         {BtnNewOffcical, ButtonNewRichter, BtnNewParcChef, BtnSorting, BtnDeleteOfficial})
        side->addWidget(b);
    side->addStretch(1);
    auto *sideBox = new QWidget(PanelData);
    sideBox->setObjectName(QStringLiteral("PanelRight"));
    sideBox->setFixedWidth(225);
    sideBox->setLayout(side);

    auto *layout = new QHBoxLayout(PanelData);
    layout->setContentsMargins(12, 12, 0, 12);
    layout->setSpacing(0);
    layout->addWidget(GridOfficials, 1);
    layout->addWidget(sideBox);

    connect(BtnNewOffcical, &QPushButton::clicked, this, &TKOBUFMXFrameOfficials::BtnNewOfficial);
    connect(ButtonNewRichter, &QPushButton::clicked, this,
            &TKOBUFMXFrameOfficials::ButtonNewRichterClick);
    connect(BtnNewParcChef, &QPushButton::clicked, this,
            &TKOBUFMXFrameOfficials::BtnNewParcChefClick);
    connect(BtnSorting, &QPushButton::clicked, this, &TKOBUFMXFrameOfficials::BtnSortingClick);
    connect(BtnDeleteOfficial, &QPushButton::clicked, this,
            &TKOBUFMXFrameOfficials::BtnDeleteOfficialClick);
    // A finished function edit takes its own way because it can lead to a register search with a
    // dialog; the other columns are written to the entry at once.
    connect(GridOfficials, &TKOBUGrid::EditDone, this, [this](int aRow, int aCol) {
        if (aCol == colFunc)
            functionCommitted(aRow);
        else
            GridOfficialsCellEditDone(aCol, aRow);
    });
}

TKOBUModuleTournamentOfficials *TKOBUFMXFrameOfficials::MyModule() const
{
    // Gives null for no module and for a module of another type; the callers then treat the view
    // as having no show.
    return qobject_cast<TKOBUModuleTournamentOfficials *>(Module());
}

THvkKobuTournamentData *TKOBUFMXFrameOfficials::Tournament() const
{
    const TKOBUModuleTournamentOfficials *module = MyModule();
    return module ? module->Tournament() : nullptr;
}

QStringList TKOBUFMXFrameOfficials::DefaultFunctions()
{
    return {QStringLiteral("Richter"), QStringLiteral("ParcoursChef"),
            QStringLiteral("Turnierleitung"), QStringLiteral("Gesamtleitung"),
            QStringLiteral("ärztl.Dienst")};
}

// Fills the choice lists before the rows. showEntry adds stored functions that the list lacks, and
// setting the list after the rows would drop them again.
void TKOBUFMXFrameOfficials::Model2Frame()
{
    TKOBUFMXFrame::Model2Frame();
    const THvkKobuTournamentData *T = Tournament();

    const TKOBUModelValueObject *categories = nullptr;
    // Settings that cannot be read must not keep the view from opening: the failure is logged and
    // the default functions are offered.
    try {
        const TKOBUModelConfigs *configs = T && T->Settings() ? T->Settings()->Configs() : nullptr;
        categories =
            configs ? configs->ByName(QStringLiteral("KOBU Kategorien Offizielle")) : nullptr;
    } catch (const std::exception &e) {
        qCWarning(lcViews).noquote() << "officials view: no function categories:" << errorText(e);
        categories = nullptr;
    }
    QStringList functions;
    if (categories) {
        // Fields may be separated by "," or ";"; an empty field is a choice of its own.
        const QString value = QString(categories->Value).replace(u';', u',');
        const QString comma = QStringLiteral(",");
        // Fields are counted from 1. A value such as "A;B,,C" gives four choices: A, B, an empty
        // one and C.
        for (int i = 1; i <= PlainFieldCount(value, comma); ++i)
            functions << PlainField(value, i, comma, QString());
    } else {
        functions = DefaultFunctions();
    }
    GridOfficials->SetColumnItems(colFunc, functions);

    // A show of three days offers "1", "2" and "3"; without a show the list is empty.
    QStringList days;
    for (int day = 1; T && day <= T->TournamentDays()->Days(); ++day)
        days << QString::number(day);
    GridOfficials->SetColumnItems(colDays, days);

    InitGRid();
}

// Shows the entries in the order of the model, so an order made by BtnSortingClick is lost when
// this runs.
void TKOBUFMXFrameOfficials::InitGRid()
{
    QList<THvkKobuOfficialsEntry *> entries;
    const THvkKobuTournamentData *T = Tournament();
    const THvkKobuOfficials *officials = T ? T->Officials() : nullptr;
    for (int i = 0; officials && i < officials->Count(); ++i)
        entries << officials->GetItems(i);
    fillRows(entries);
}

// Rebuilds the table for the given entries in the given order; the order in the model is not
// touched. InitGRid and BtnSortingClick both end here.
void TKOBUFMXFrameOfficials::fillRows(const QList<THvkKobuOfficialsEntry *> &aOrder)
{
    // A register search queued before this point belongs to the former rows; the changed number
    // makes functionCommitted drop it.
    ++fGeneration;
    // Painting is held back until all rows are in, so the half-filled table is not drawn row by
    // row.
    GridOfficials->setUpdatesEnabled(false);
    GridOfficials->ClearRows();
    for (THvkKobuOfficialsEntry *entry : aOrder) {
        // An entry whose person could not be read gets an empty one, saved with the show.
        if (!entry->EntryObject())
            entry->SetEntryObject(std::make_unique<THvkJSONPerson>(entry));
        showEntry(addEntryRow(entry), *entry);
    }
    GridOfficials->setUpdatesEnabled(true);
}

// Needs UserCanEdit to be set on the entry beforehand, because the cells are locked or opened
// right here. Later changes need another applyReadOnly.
int TKOBUFMXFrameOfficials::addEntryRow(THvkKobuOfficialsEntry *aEntry)
{
    const int row = GridOfficials->AddRow(aEntry);
    applyReadOnly(row);
    return row;
}

void TKOBUFMXFrameOfficials::showEntry(int aRow, const THvkKobuOfficialsEntry &aEntry)
{
    // A contact of another kind than a person shows no names.
    const THvkJSONPerson *person = aEntry.Person();
    GridOfficials->SetCell(aRow, colAnrede, person ? person->Anrede() : QString());
    GridOfficials->SetCell(aRow, colTitle, person ? person->Title() : QString());
    GridOfficials->SetCell(aRow, colFirstName, person ? person->FirstName() : QString());
    GridOfficials->SetCell(aRow, colLastName, person ? person->LastName() : QString());
    GridOfficials->SetCell(aRow, colQuali, aEntry.Quali);
    GridOfficials->SetCell(aRow, colDays, QString::number(aEntry.Days));
    // The function is added to the list before the cell is set, so that the combo box can offer
    // the value the cell shows.
    offerFunction(aEntry.Func);
    GridOfficials->SetCell(aRow, colFunc, aEntry.Func);
    GridOfficials->SetCell(aRow, colPartnerID, QString::number(person ? person->PartnerID() : 0));
}

// Keeps a stored function usable that the configured list does not contain. The list belongs to
// the column, so the added function can then be chosen in other rows too. An empty function adds
// nothing.
void TKOBUFMXFrameOfficials::offerFunction(const QString &aFunc)
{
    QStringList functions = GridOfficials->Column(colFunc).Items;
    if (!aFunc.isEmpty() && !functions.contains(aFunc)) {
        functions << aFunc;
        GridOfficials->SetColumnItems(colFunc, functions);
    }
}

bool TKOBUFMXFrameOfficials::GridOfficialsGetCellReadOnly(int ACol, int ARow) const
{
    switch (ACol) {
    case colQuali:
        return true;
    case colFunc:
    case colDays:
        return false;
    default: {
        // Names and number are the register's unless the official was typed in.
        const THvkKobuOfficialsEntry *entry = RowEntry(ARow);
        // Without a person there is nothing the names and the number could be written to, so these
        // cells are locked even if the entry allows editing.
        return !entry || !entry->UserCanEdit || !entry->Person();
    }
    }
}

// Has to run after each change of UserCanEdit, as the cells keep their own edit flag. Only this
// flag is changed; a cell without an item is passed over.
void TKOBUFMXFrameOfficials::applyReadOnly(int aRow)
{
    for (int col = 0; col < GridOfficials->ColumnCount(); ++col) {
        QTableWidgetItem *item = GridOfficials->item(aRow, col);
        if (!item)
            continue;
        const Qt::ItemFlags flags = item->flags();
        item->setFlags(GridOfficialsGetCellReadOnly(col, aRow) ? flags & ~Qt::ItemIsEditable
                                                               : flags | Qt::ItemIsEditable);
    }
}

THvkKobuOfficialsEntry *TKOBUFMXFrameOfficials::RowEntry(int aRow) const
{
    return qobject_cast<THvkKobuOfficialsEntry *>(GridOfficials->RowObject(aRow));
}

// Finds the row by the entry itself, since after sorting or deleting a row number says nothing
// about the place in the model. Gives -1 for null and for an entry that is not in the table.
int TKOBUFMXFrameOfficials::RowOf(const THvkKobuOfficialsEntry *aEntry) const
{
    for (int row = 0; aEntry && row < GridOfficials->rowCount(); ++row) {
        if (RowEntry(row) == aEntry)
            return row;
    }
    return -1;
}

// Cleans up when the view is left. An entry without a function is removed if it has no contact
// object, or a person with neither first nor last name, whatever else is filled in. A named one
// stays, and the user is told.
void TKOBUFMXFrameOfficials::Frame2Model()
{
    TKOBUFMXFrame::Frame2Model();
    // Closes an open editor first, so that its value is in the entry before the entries are judged
    // below.
    GridOfficials->FinishEditing();
    // A register search still waiting for its turn is dropped: the function it was for is
    // stored, and the view is being left.
    ++fGeneration;
    THvkKobuTournamentData *T = Tournament();
    THvkKobuOfficials *officials = T ? T->Officials() : nullptr;
    if (!officials)
        return;
    // Entries to remove are only collected in the loop and removed afterwards, so the indices stay
    // valid while it counts.
    QList<THvkKobuOfficialsEntry *> empty;
    int withoutFunction = 0;
    for (int i = officials->Count() - 1; i >= 0; --i) {
        THvkKobuOfficialsEntry *entry = officials->GetItems(i);
        if (!entry->Func.isEmpty())
            continue;
        const THvkJSONPerson *person = entry->Person();
        // A contact of another kind is kept whatever it holds.
        const bool named = entry->EntryObject() && (!person || !person->FirstName().isEmpty() ||
                                                    !person->LastName().isEmpty());
        if (named)
            ++withoutFunction;
        else
            empty << entry;
    }
    for (THvkKobuOfficialsEntry *entry : std::as_const(empty))
        officials->Remove(entry);
    // Rows of removed entries are gone from the table before anything else happens.
    if (!empty.isEmpty())
        InitGRid();
    // The messages come last because a message box lets other events run; by then model and table
    // agree again. Two officials without a function give two messages.
    for (int i = 0; i < withoutFunction; ++i)
        ShowMsgDlg(kNoFunctionMessage, false, QStringLiteral("ACHTUNG!"));
}

void TKOBUFMXFrameOfficials::BtnNewOfficial()
{
    GridOfficials->FinishEditing();
    THvkKobuTournamentData *T = Tournament();
    if (!T || !T->Officials())
        return;
    auto entry = std::make_unique<THvkKobuOfficialsEntry>(nullptr);
    // Set before the row is added: addEntryRow reads it to decide whether names and number can be
    // typed.
    entry->UserCanEdit = true;
    // The plain pointer is taken before the move below, after which the unique_ptr is empty and
    // the show's list owns the entry.
    THvkKobuOfficialsEntry *added = entry.get();
    T->Officials()->AddItem(std::move(entry));
    const int row = addEntryRow(added);
    GridOfficials->setCurrentCell(row, colFirstName);
    GridOfficials->scrollToItem(GridOfficials->item(row, colFirstName));
}

int TKOBUFMXFrameOfficials::runSearchDialog(TOfficialSearchDlg &aDialog)
{
    // The runner is replaceable, so the dialog can be answered without being shown; an empty
    // runner falls back to exec().
    return SearchDialogRunner ? SearchDialogRunner(aDialog) : aDialog.exec();
}

void TKOBUFMXFrameOfficials::NewOfficialWithFunction(const QString &aFunc)
{
    GridOfficials->FinishEditing();
    THvkKobuTournamentData *T = Tournament();
    if (!T || !T->Officials())
        return;
    // The entry stays a local object until an official was chosen. Cancelling, or confirming
    // without a selection, releases it and leaves the show unchanged.
    auto entry = std::make_unique<THvkKobuOfficialsEntry>(nullptr);
    entry->Func = aFunc;
    TOfficialSearchDlg dialog(this);
    dialog.SetModule(MyModule());
    dialog.Init(aFunc, entry.get());
    if (runSearchDialog(dialog) != mrOk || !dialog.Selected())
        return;
    // The official is copied before the dialog, which owns it, goes.
    const THvkJSONOfficial &official = *dialog.Selected();
    // FillOfficialRow writes the person and the cells, but not the qualification or the function
    // of the entry. The function was set above, the qualification is set here.
    entry->Quali = official.Quali();
    THvkKobuOfficialsEntry *added = entry.get();
    T->Officials()->AddItem(std::move(entry));
    // The row has to exist before FillOfficialRow, which finds the entry through it. The cells are
    // locked further down, once UserCanEdit is false.
    const int row = GridOfficials->AddRow(added);
    FillOfficialRow(row, official, aFunc);
    added->UserCanEdit = false;
    // The table shows the entry as it is.
    GridOfficials->SetCell(row, colDays, QString::number(added->Days));
    applyReadOnly(row);
    GridOfficials->scrollToItem(GridOfficials->item(row, colFunc));
}

void TKOBUFMXFrameOfficials::FillOfficialRow(int Row, const THvkJSONOfficial &aOfficial,
                                             const QString &aFunc, bool aWithFunc)
{
    THvkKobuOfficialsEntry *entry = RowEntry(Row);
    THvkJSONPerson *person = entry ? entry->Person() : nullptr;
    if (!person)
        return;
    // Copies the data of the official into the entry's own person by way of JSON, so nothing
    // refers to the dialog's object afterwards. A row whose entry has no person is left alone.
    person->SetAsJSON(aOfficial.GetAsJSON());
    GridOfficials->SetCell(Row, colAnrede, aOfficial.Anrede());
    GridOfficials->SetCell(Row, colTitle, aOfficial.Title());
    GridOfficials->SetCell(Row, colFirstName, aOfficial.FirstName());
    GridOfficials->SetCell(Row, colLastName, aOfficial.LastName());
    GridOfficials->SetCell(Row, colQuali, aOfficial.Quali());
    if (aWithFunc) {
        offerFunction(aFunc);
        GridOfficials->SetCell(Row, colFunc, aFunc);
    }
    GridOfficials->SetCell(Row, colPartnerID, QString::number(aOfficial.PartnerID()));
}

// Sorts the table by function, surname and first name as shown in the cells. Only the table
// changes; the show keeps its own order.
void TKOBUFMXFrameOfficials::BtnSortingClick()
{
    GridOfficials->FinishEditing();
    struct TKeyed
    {
        QStringList keys;
        THvkKobuOfficialsEntry *entry;
    };
    QList<TKeyed> rows;
    for (int row = 0; row < GridOfficials->rowCount(); ++row) {
        if (THvkKobuOfficialsEntry *entry = RowEntry(row))
            rows.append({{GridOfficials->Cell(row, colFunc), GridOfficials->Cell(row, colLastName),
                          GridOfficials->Cell(row, colFirstName)},
                         entry});
    }
    // German rules put umlauts beside their base letters instead of behind "z", and upper and
    // lower case count as equal.
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The first key that differs decides, so "ParcoursChef" stands before "Richter" whatever the
    // surnames are. Rows equal in all three keys keep their present order.
    std::stable_sort(rows.begin(), rows.end(), [&collator](const TKeyed &a, const TKeyed &b) {
        for (int i = 0; i < a.keys.size(); ++i) {
            if (const int order = collator.compare(a.keys[i], b.keys[i]))
                return order < 0;
        }
        return false;
    });
    QList<THvkKobuOfficialsEntry *> order;
    for (const TKeyed &r : std::as_const(rows))
        order << r.entry;
    fillRows(order);
}

void TKOBUFMXFrameOfficials::BtnDeleteOfficialClick()
{
    GridOfficials->FinishEditing();
    const int row = GridOfficials->SelectedRow();
    // Guarded because the question below lets other events run, during which the entry may be
    // deleted. It is tested again after the answer.
    const QPointer<THvkKobuOfficialsEntry> entry = RowEntry(row);
    THvkKobuTournamentData *T = Tournament();
    if (!entry || !T || !T->Officials())
        return;
    // Rows are counted from 1 as the user sees them.
    if (ShowMsgDlg(entry->Display() + QStringLiteral(" löschen?"), true,
                   QStringLiteral("Zeile ") + QString::number(row + 1)) != mrOk ||
        !entry)
        return;
    // The row is looked up anew, since it may have moved during the question, and before Remove,
    // after which the entry can no longer be used to find it.
    const int at = RowOf(entry);
    T->Officials()->Remove(entry.data());
    GridOfficials->DeleteRow(at);
}

// Stores the chosen function at once, so that Frame2Model counts it even when the register search
// never runs. Functions without a search are finished directly, the others through the event
// queue.
void TKOBUFMXFrameOfficials::functionCommitted(int aRow)
{
    THvkKobuOfficialsEntry *entry = RowEntry(aRow);
    if (!entry)
        return;
    entry->Func = GridOfficials->Cell(aRow, colFunc);
    if (!FunctionSearchesRegister(entry->Func)) {
        GridOfficialsCellEditDone(colFunc, aRow);
        return;
    }
    // The search may open a dialog: not while the grid is still closing the editor.
    const QPointer<THvkKobuOfficialsEntry> guarded = entry;
    // Together with the guarded pointer this decides whether the queued search still applies: the
    // entry must live, the table must not have been refilled, and the entry must still have a row.
    const int fill = fGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, guarded, fill] {
            // Rows may have been added or deleted since the call was queued, so the row comes from
            // the entry and not from the former row number.
            const int row = RowOf(guarded);
            if (guarded && fill == fGeneration && row >= 0)
                GridOfficialsCellEditDone(colFunc, row);
        },
        Qt::QueuedConnection);
}

// Writes one finished cell into the entry. The function column goes on after the switch with the
// register search; the other columns are done within it.
void TKOBUFMXFrameOfficials::GridOfficialsCellEditDone(int ACol, int ARow)
{
    THvkKobuOfficialsEntry *entry = RowEntry(ARow);
    if (!entry)
        return;
    THvkJSONPerson *person = entry->Person();
    const QString text = GridOfficials->Cell(ARow, ACol);
    switch (ACol) {
    case colAnrede:
        if (person) {
            // The position in this list is cast to TGender, so its order has to follow that
            // enumeration. A text outside the list gives a negative index and leaves the sex as it
            // is.
            const int sex = IndexOfText(
                text, {QStringLiteral("Frau"), QStringLiteral("Herr"), QString()}, false);
            if (sex >= 0)
                person->SetSex(THvkJSONPerson::TGender(sex));
        }
        return;
    case colTitle:
        if (person)
            person->SetTitle(text);
        return;
    case colFirstName:
        if (person)
            person->SetFirstName(text);
        return;
    case colLastName:
        if (person)
            person->SetLastName(text);
        return;
    case colPartnerID:
        // Text that is no number becomes -1. The register check below compares positive numbers
        // only, so -1 means that no number is known.
        if (person)
            person->SetPartnerID(KOBUText::TextToIntDef(text.trimmed(), -1));
        return;
    case colDays:
        // Text that is no number counts as one day.
        entry->Days = KOBUText::TextToIntDef(text.trimmed(), 1);
        return;
    case colFunc:
        break;
    default:
        return;
    }

    entry->Func = text;
    // For an official that was typed in, names and number are read again from the row, so the
    // search uses what the table shows. Text that is no number becomes 0 here, which the check
    // below ignores just like -1.
    if (entry->UserCanEdit && person) {
        person->SetFirstName(GridOfficials->Cell(ARow, colFirstName));
        person->SetLastName(GridOfficials->Cell(ARow, colLastName));
        person->SetPartnerID(
            KOBUText::TextToIntDef(GridOfficials->Cell(ARow, colPartnerID).trimmed(), 0));
    }
    // Only a person is looked up; another kind of contact keeps what it holds.
    if (!FunctionSearchesRegister(text) || !person)
        return;
    const THvkKobuTournamentData *T = Tournament();
    // This first search is never phonetic; the user can switch to similar spelling in the dialog.
    TOfficialSearch found = FindOfficials(Module(), T ? T->QualiLookup() : nullptr, text,
                                          person->LastName(), person->FirstName(), false);
    if (!found.Ok) {
        // The function stays chosen; the user may try again.
        ShowMsgDlg(found.Error, false, kErrorCaption);
        return;
    }
    // The dialog further down runs its own event loop, in which the entry may be deleted; the
    // guarded pointer then turns null.
    const QPointer<THvkKobuOfficialsEntry> guarded = entry;
    if (found.Candidates.size() == 1) {
        // A single match is taken without asking, unless it contradicts the number in the entry:
        // 4711 against 4712 is refused and the function emptied, while 0 or -1 accepts the match.
        const THvkJSONOfficial &candidate = *found.Candidates.front();
        // A number typed in that is no FN number (-1) does not refuse every official.
        if (person->PartnerID() > 0 && person->PartnerID() != candidate.PartnerID()) {
            ShowMsgDlg(QStringLiteral("PartnerID ungültig!"), false, kErrorCaption);
            clearFunction(entry);
            return;
        }
        takeFromRegister(entry, candidate);
        return;
    }
    // Reached with no candidate or with several. With none the dialog starts with an empty table,
    // and the user can search again with other names.
    TOfficialSearchDlg dialog(this);
    dialog.SetModule(MyModule());
    dialog.Init(text, entry, std::move(found.Candidates));
    const int result = runSearchDialog(dialog);
    if (!guarded)
        return;
    // Cancelling empties the function, as the official was not confirmed for it. mrOk without a
    // selection changes nothing: the function stays and the names remain editable.
    if (result != mrOk)
        clearFunction(guarded);
    else if (const THvkJSONOfficial *selected = dialog.Selected())
        takeFromRegister(guarded, *selected);
}

void TKOBUFMXFrameOfficials::takeFromRegister(THvkKobuOfficialsEntry *aEntry,
                                              const THvkJSONOfficial &aOfficial)
{
    const int row = RowOf(aEntry);
    if (row < 0)
        return;
    // The function is left out because the user has just chosen it and it already stands in the
    // entry and the cell.
    FillOfficialRow(row, aOfficial, QString(), false);
    aEntry->Quali = aOfficial.Quali();
    // From now on the names and the number are the register's. The flag has to change before
    // applyReadOnly, which locks the cells by it.
    aEntry->UserCanEdit = false;
    applyReadOnly(row);
}

void TKOBUFMXFrameOfficials::clearFunction(THvkKobuOfficialsEntry *aEntry)
{
    // Entry and cell are emptied together, so the table does not go on showing a function the
    // entry no longer has. If the user chooses none later, Frame2Model reports the named official.
    aEntry->Func.clear();
    GridOfficials->SetCell(RowOf(aEntry), colFunc, QString());
}
