/*
 * Offers two dialogs for choosing what a new tournament part is made from, and keeps part numbers
 * unique within a tournament. TPartSelectorDlg searches a catalog of definitions by filters,
 * TPartFromTemplateDlg lists given templates; both build their grid, buttons and row handling with
 * the same helpers. The caller sets the catalog or the list, and the filters, before it calls
 * InitGrid, because the setters do not fill the grid. InitGrid fills it with the grid's signals
 * blocked and then calls SelectRow, which stores the choice, enables OK and marks the row. Later
 * row changes reach SelectRow through the grid's signals, and a filter changed by the user runs
 * InitGrid again.
 */
#include "KOBUPartDialogs.h"

#include "KOBUDlgMessage.h"
#include "KOBUGrid.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kRowHeight = 28;
constexpr int kPickerHeight = 30;

const QString kExplanation =
    QStringLiteral("Bitte wählen Sie einen Prüfungsschlüssel für die neue Prüfung aus.\r\nSie "
                   "können Ihre Suche über die hier angebotenen Filter einschränken.");

// Editable and Editor are both switched off, so the column stays closed to editing whatever the
// grid's own mode is. A width of 0 hides the column, which the template dialog uses for its
// position column.
TKOBUGridColumn readOnlyColumn(const QString &aHeader, int aWidth)
{
    TKOBUGridColumn column;
    column.Header = aHeader;
    column.Width = aWidth;
    column.Editable = false;
    column.Editor = TKOBUGridEditor::None;
    return column;
}

// A read-only result grid: whole rows, one at a time, 28 pixels high.
TKOBUGrid *resultGrid(const QList<TKOBUGridColumn> &aColumns, QWidget *aParent)
{
    auto *grid = new TKOBUGrid(aParent);
    grid->setObjectName(QStringLiteral("Grid"));
    grid->SetColumns(aColumns);
    grid->SetReadOnly(true);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    return grid;
}

// The selected row's text in bold, every other row's normal.
void markRow(TKOBUGrid *aGrid, int aRow)
{
    // The row marked before is not remembered, so the whole grid is walked. A row of -1 matches no
    // row and takes the bold from every cell.
    for (int row = 0; row < aGrid->rowCount(); ++row) {
        for (int col = 0; col < aGrid->ColumnCount(); ++col) {
            QTableWidgetItem *it = aGrid->item(row, col);
            // Only cells whose weight is wrong get a new font, so moving from row 2 to row 5
            // touches just the items of these two rows. A cell may have no item.
            if (it && it->font().bold() != (row == aRow)) {
                QFont font = it->font();
                font.setBold(row == aRow);
                it->setFont(font);
            }
        }
    }
}

QPushButton *dialogButton(const QString &aName, const QString &aText, QWidget *aParent)
{
    auto *button = new QPushButton(aText, aParent);
    button->setObjectName(aName);
    button->setMinimumSize(200, 36);
    return button;
}

// The seven columns of a list of definitions, with the given widths.
QList<TKOBUGridColumn> definitionColumns(const QList<int> &aWidths)
{
    // The order is a contract: both InitGrid methods write their cells by these positions, so a
    // header moved here needs the same move there.
    const QStringList headers{QStringLiteral("Prf.Schlüssel"),
                              QStringLiteral("Bezeichnung"),
                              QStringLiteral("Zusatz"),
                              QStringLiteral("Disziplin"),
                              QStringLiteral("Richtverfahren"),
                              QStringLiteral("Klasse"),
                              QStringLiteral("*")};
    QList<TKOBUGridColumn> columns;
    // value() answers 0 for a missing width, so a list that is too short hides the last columns
    // instead of failing.
    for (int col = 0; col < headers.size(); ++col)
        columns << readOnlyColumn(headers[col], aWidths.value(col));
    return columns;
}

// "Abbrechen" and the OK button (the default, disabled until a row is chosen) at the right,
// closing aDialog.
QHBoxLayout *okCancelRow(QDialog *aDialog, const QString &aOkText, QPushButton *&aOK,
                         QPushButton *&aCancel)
{
    aCancel = dialogButton(QStringLiteral("ButtonCancel"), QStringLiteral("Abbrechen"), aDialog);
    // Buttons in a dialog are auto-default unless told otherwise. Without this line, Cancel would
    // become the default as soon as it has the focus, and Enter would no longer mean OK.
    aCancel->setAutoDefault(false);
    aOK = dialogButton(QStringLiteral("ButtonOK"), aOkText, aDialog);
    aOK->setDefault(true);
    // Starts disabled because nothing is chosen yet; SelectRow of the dialog is what enables it.
    // While it is disabled, Enter does not accept the dialog either.
    aOK->setEnabled(false);
    QObject::connect(aOK, &QPushButton::clicked, aDialog, &QDialog::accept);
    QObject::connect(aCancel, &QPushButton::clicked, aDialog, &QDialog::reject);
    // The row has no parent here; the caller has to add it to the dialog's layout, which then owns
    // it. The buttons already belong to the dialog.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(aCancel);
    row->addWidget(aOK);
    return row;
}

// The row made current in aGrid is chosen with aSelect; a double click chooses the row and
// closes aDialog with OK when aChosen then answers true.
void chooseRows(QDialog *aDialog, TKOBUGrid *aGrid, const std::function<void(int)> &aSelect,
                const std::function<bool()> &aChosen)
{
    // Of the signal's four arguments only the first, the new current row, is taken. It also fires
    // when just the column changes, so aSelect must bear being called again for the same row, and
    // -1 when no cell is current any more.
    QObject::connect(aGrid, &QTableWidget::currentCellChanged, aDialog,
                     [aSelect](int aRow) { aSelect(aRow); });
    QObject::connect(aGrid, &QTableWidget::cellDoubleClicked, aDialog,
                     [aDialog, aSelect, aChosen](int aRow) {
                         // Selecting again makes sure that aChosen judges the row that was
                         // double-clicked, even if no change of the current cell was reported, as
                         // when that cell was current already.
                         aSelect(aRow);
                         if (aChosen())
                             aDialog->accept();
                     });
}

QComboBox *picker(const QString &aName, const QStringList &aItems, QWidget *aParent)
{
    auto *combo = new QComboBox(aParent);
    combo->setObjectName(aName);
    combo->addItems(aItems);
    combo->setFixedHeight(kPickerHeight);
    // The list opens with every entry visible.
    combo->setMaxVisibleItems(qMax(1, combo->count()));
    return combo;
}

} // namespace

// Answers the number aPart may have, without setting it: aNumber itself when it is free, otherwise
// the tournament's next number together with a message. With other parts numbered 1, 2 and 5,
// asking for 3 gives 3 and an empty message; asking for 2 gives what GetNextNumber answers and a
// message naming both numbers.
int CheckedPartNumber(THvkKobuTournamentPartData *aPart, int aNumber, QString &aMessage)
{
    // Cleared first, because an empty message is how the caller learns that the number was
    // accepted.
    aMessage.clear();
    THvkKobuTournamentData *show = aPart ? aPart->Tournament() : nullptr;
    THvkKobuTournamentPartsData *parts = show ? show->TournamentParts() : nullptr;
    // Without a part, a tournament or its list there is nothing to compare with, so the number
    // passes unchanged.
    if (!parts)
        return aNumber;
    for (int i = 0; i < parts->Count(); ++i) {
        const THvkKobuTournamentPartData *other = parts->Item(i);
        // Parts are compared by pointer, so a part that keeps its own number does not clash with
        // itself.
        if (other == aPart || other->Number() != aNumber)
            continue;
        const int next = show->GetNextNumber();
        aMessage = QStringLiteral("Nummer ") + QString::number(aNumber) +
                   QStringLiteral(" ist bereits vergeben!") + QStringLiteral("\r\n\r\n") +
                   QStringLiteral("Die Prüfungsnummer wird auf ") + QString::number(next) +
                   QStringLiteral(" korrigiert.") + QStringLiteral("\r\n") +
                   QStringLiteral("Bitte überprüfen.");
        // The next number is above every other one: no further part can have it.
        return next;
    }
    return aNumber;
}

// The same check for callers that want the user told at once: the message is shown before the
// corrected number is returned. The overload with aMessage leaves showing it to the caller.
int CheckedPartNumber(THvkKobuTournamentPartData *aPart, int aNumber)
{
    QString message;
    const int number = CheckedPartNumber(aPart, aNumber, message);
    if (!message.isEmpty())
        ShowPartNumberMessage(message);
    return number;
}

void ShowPartNumberMessage(const QString &aMessage)
{
    ShowMsgDlg(aMessage, false, QStringLiteral("ACHTUNG!"), true);
}

int PartNumberOfText(const QString &aText)
{
    // Blanks around the number are dropped, so " 12 " is converted as "12". The fallback handed
    // over is -1.
    return KOBUText::TextToIntDef(aText.trimmed(), -1);
}

// ---- TPartSelectorDlg ----------------------------------------------------------------

TPartSelectorDlg::TPartSelectorDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("neue Prüfung"));
    resize(1000, 680);

    LabelExplanation = new QLabel(kExplanation, this);
    LabelExplanation->setObjectName(QStringLiteral("LabelExplanation"));
    // As plain text, an explanation set later with SetExplanation is shown literally and is never
    // taken for rich text.
    LabelExplanation->setTextFormat(Qt::PlainText);
    LabelExplanation->setWordWrap(true);

    QStringList disEntries;
    // The entries keep the order of Disciplines(), because SetSelectedDis uses a position in that
    // list as the index in the combo box. fDisCodes leads back from the shown text to the code,
    // which needs distinct texts; the code in brackets provides that.
    for (const auto &[code, name] : Disciplines()) {
        const QString text = DisciplineText(code, name);
        disEntries << text;
        fDisCodes.insert(text, code);
    }
    ComboDis = picker(QStringLiteral("ComboDis"), disEntries, this);
    ComboDis->setMinimumWidth(260);
    ComboKlasse = picker(QStringLiteral("ComboKlasse"),
                         {QString(), QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("L"),
                          QStringLiteral("M"), QStringLiteral("S")},
                         this);
    ComboKlasse->setMinimumWidth(80);

    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setPlaceholderText(QStringLiteral("Suchtext hier eingeben"));
    EditSearch->setFixedHeight(kPickerHeight);
    EditSearch->setClearButtonEnabled(true);

    auto *ruleBox = new QGroupBox(this);
    ruleBox->setObjectName(QStringLiteral("GroupLPWB"));
    RadioWB = new QRadioButton(QStringLiteral("WB"), ruleBox);
    RadioWB->setObjectName(QStringLiteral("RadioWB"));
    RadioLP = new QRadioButton(QStringLiteral("LP"), ruleBox);
    RadioLP->setObjectName(QStringLiteral("RadioLP"));
    // A button group is exclusive by default: once one button is checked, the user can only switch
    // to the other. Neither is checked at the start, and lpwb() then answers lpo2008Old.
    fRuleSet = new QButtonGroup(this);
    fRuleSet->addButton(RadioWB);
    fRuleSet->addButton(RadioLP);
    auto *ruleLayout = new QHBoxLayout(ruleBox);
    ruleLayout->addWidget(RadioWB);
    ruleLayout->addWidget(RadioLP);

    auto *typeBox = new QGroupBox(this);
    typeBox->setObjectName(QStringLiteral("GroupTyp"));
    CheckFahren = new QCheckBox(QStringLiteral("Fahren"), typeBox);
    CheckFahren->setObjectName(QStringLiteral("CheckFahren"));
    CheckReiten = new QCheckBox(QStringLiteral("Reiten"), typeBox);
    CheckReiten->setObjectName(QStringLiteral("CheckReiten"));
    CheckVielseitigkeit = new QCheckBox(QStringLiteral("Vielseitigkeit"), typeBox);
    CheckVielseitigkeit->setObjectName(QStringLiteral("CheckVielseitigkeit"));
    CheckVoltigieren = new QCheckBox(QStringLiteral("Voltigieren"), typeBox);
    CheckVoltigieren->setObjectName(QStringLiteral("CheckVoltigieren"));
    auto *typeLayout = new QHBoxLayout(typeBox);
    for (QCheckBox *box : TypeBoxes())
        typeLayout->addWidget(box);

    Grid = resultGrid(definitionColumns({120, 250, 250, 50, 120, 50, 50}), this);
    // No rows exist yet, so only the headers count here; InitGrid fits again after filling. The
    // widths given above are lower bounds, and the two name columns keep theirs.
    Grid->FitColumnWidths({colKey, colDis, colProcedure, colKlasse, colStars});
    QHBoxLayout *buttons =
        okCancelRow(this, QStringLiteral("für neue Prüfung auswälen"), ButtonOK, ButtonCancel);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(8);
    auto *labelDis = new QLabel(QStringLiteral("Disziplin"), this);
    labelDis->setBuddy(ComboDis);
    auto *labelKlasse = new QLabel(QStringLiteral("Klasse"), this);
    labelKlasse->setBuddy(ComboKlasse);
    filters->addWidget(labelDis);
    filters->addWidget(ComboDis);
    filters->addSpacing(8);
    filters->addWidget(labelKlasse);
    filters->addWidget(ComboKlasse);
    filters->addSpacing(8);
    filters->addWidget(EditSearch, 1);
    auto *choices = new QHBoxLayout;
    choices->addWidget(ruleBox);
    choices->addWidget(typeBox);
    choices->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(LabelExplanation);
    layout->addLayout(filters);
    layout->addLayout(choices);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);

    // Every change of a filter refills the grid; the setters block these signals.
    connect(ComboDis, &QComboBox::currentIndexChanged, this, &TPartSelectorDlg::InitGrid);
    connect(ComboKlasse, &QComboBox::currentIndexChanged, this, &TPartSelectorDlg::InitGrid);
    connect(EditSearch, &QLineEdit::textChanged, this, &TPartSelectorDlg::InitGrid);
    // Switching from one rule set to the other toggles two buttons, one off and one on. Reacting
    // to the one switched on fills the grid once instead of twice.
    connect(fRuleSet, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool aOn) {
        if (aOn)
            InitGrid();
    });
    // clicked comes from the user's click and not from setChecked, so SetTPTyp and TypeBoxClicked
    // can change the boxes without starting another fill. With toggled, clearing the other boxes
    // would run back into this handler.
    for (QCheckBox *box : TypeBoxes())
        connect(box, &QCheckBox::clicked, this, [this, box] { TypeBoxClicked(box); });
    chooseRows(
        this, Grid, [this](int aRow) { SelectRow(aRow); },
        [this] { return !fSelectedDef.isNull(); });
}

TPartSelectorDlg::~TPartSelectorDlg() = default;

// Pairs of code and name in the order the combo box shows them. The empty pair comes first, which
// makes it the initial choice and stands for no discipline.
QList<QPair<QString, QString>> TPartSelectorDlg::Disciplines()
{
    return {{QString(), QString()},
            {QStringLiteral("DIF"), QStringLiteral("Distanzfahren")},
            {QStringLiteral("DIR"), QStringLiteral("Distanzreiten")},
            {QStringLiteral("DPF"), QStringLiteral("Dressurpferde/Ponys")},
            {QStringLiteral("DRE"), QStringLiteral("Dressur")},
            {QStringLiteral("EPF"), QStringLiteral("Eignungsprüfung Fahren")},
            {QStringLiteral("EPR"), QStringLiteral("Eignungsprüfung Reiten")},
            {QStringLiteral("FAP"), QStringLiteral("Fahrprüfung")},
            {QStringLiteral("FPF"), QStringLiteral("Fahrpferde")},
            {QStringLiteral("FSP"), QStringLiteral("Freispringprüfung")},
            {QStringLiteral("WAP"), QStringLiteral("Gebrauchspferde Fahren")},
            {QStringLiteral("GEF"), QStringLiteral("GEF")},
            {QStringLiteral("GEV"), QStringLiteral("Gelände/Vielseitigkeit")},
            {QStringLiteral("GPF"), QStringLiteral("Geländepferdeprüfung")},
            {QStringLiteral("GWP"), QStringLiteral("Gewöhnungsprüfung")},
            {QStringLiteral("JPF"), QStringLiteral("Jagdpferde")},
            {QStringLiteral("RPF"), QStringLiteral("Reitpferde")},
            {QStringLiteral("SOP"), QStringLiteral("sonstige Prüfungen")},
            {QStringLiteral("SPF"), QStringLiteral("Springpferde")},
            {QStringLiteral("SPR"), QStringLiteral("Springen")},
            {QStringLiteral("VOL"), QStringLiteral("Voltigieren")},
            {QStringLiteral("SOS"), QStringLiteral("Wettbewerb")},
            {QStringLiteral("MAT"), QStringLiteral("Zuchtstuten")}};
}

// "DRE" and "Dressur" give "Dressur (DRE)". An empty code gives an empty text, so the first entry
// is blank and maps back to an empty code.
QString TPartSelectorDlg::DisciplineText(const QString &aCode, const QString &aName)
{
    if (aCode.isEmpty())
        return QString();
    return aName + QStringLiteral(" (") + aCode + QLatin1Char(')');
}

THvkKobuTournamentPartDefCatalog *TPartSelectorDlg::Catalog() const
{
    return fCatalog;
}

THvkKobuTournamentPartDef *TPartSelectorDlg::SelectedDef() const
{
    return fSelectedDef;
}

// Only stores the catalog; the grid keeps its old rows until InitGrid runs.
void TPartSelectorDlg::SetCatalog(THvkKobuTournamentPartDefCatalog *aValue)
{
    fCatalog = aValue;
}

QString TPartSelectorDlg::SelectedDis() const
{
    return ComboDis->currentIndex() < 0 ? QString() : fDisCodes.value(ComboDis->currentText());
}

// Selects by code, not by shown text: "DRE" is found at position 4, the empty code at 0. A code
// that is not in the list leaves the choice as it was.
void TPartSelectorDlg::SetSelectedDis(const QString &aValue)
{
    const QList<QPair<QString, QString>> entries = Disciplines();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].first == aValue) {
            const QSignalBlocker blocker(ComboDis);
            ComboDis->setCurrentIndex(i);
            return;
        }
    }
}

QString TPartSelectorDlg::SelectedKlasse() const
{
    return ComboKlasse->currentIndex() < 0 ? QString() : ComboKlasse->currentText();
}

void TPartSelectorDlg::SetSelectedKlasse(const QString &aValue)
{
    const QSignalBlocker blocker(ComboKlasse);
    // A class that is not offered gives -1 from findText, which leaves the combo box without a
    // current entry; SelectedKlasse then answers an empty text. This differs from SetSelectedDis,
    // which keeps the old choice.
    ComboKlasse->setCurrentIndex(ComboKlasse->findText(aValue));
}

TLPO2008Type TPartSelectorDlg::lpwb() const
{
    if (RadioWB->isChecked())
        return TLPO2008Type::lpo2008WBO;
    if (RadioLP->isChecked())
        return TLPO2008Type::lpo2008LPO;
    return TLPO2008Type::lpo2008Old;
}

void TPartSelectorDlg::Setlpwb(TLPO2008Type aValue)
{
    QRadioButton *button = aValue == TLPO2008Type::lpo2008LPO   ? RadioLP
                           : aValue == TLPO2008Type::lpo2008WBO ? RadioWB
                                                                : nullptr;
    // Any other value, lpo2008Old included, leaves the buttons unchanged.
    if (!button)
        return;
    // The group reports its buttons itself.
    const QSignalBlocker blocker(fRuleSet);
    // The exclusive group clears the other one.
    button->setChecked(true);
}

QList<QCheckBox *> TPartSelectorDlg::TypeBoxes() const
{
    return {CheckFahren, CheckReiten, CheckVielseitigkeit, CheckVoltigieren};
}

// TypeBoxClicked and SetTPTyp leave at most one box checked, so the order of these tests does not
// decide the result. Note that "Reiten" stands for lpo2008ptNormal; no checked box gives
// lpo2008ptUnknown.
TLPO2008TPTyp TPartSelectorDlg::TPTyp() const
{
    if (CheckReiten->isChecked())
        return TLPO2008TPTyp::lpo2008ptNormal;
    if (CheckFahren->isChecked())
        return TLPO2008TPTyp::lpo2008ptFahren;
    if (CheckVielseitigkeit->isChecked())
        return TLPO2008TPTyp::lpo2008ptVielseitigkeit;
    if (CheckVoltigieren->isChecked())
        return TLPO2008TPTyp::lpo2008ptVoltigieren;
    return TLPO2008TPTyp::lpo2008ptUnknown;
}

void TPartSelectorDlg::SetTPTyp(TLPO2008TPTyp aValue)
{
    QCheckBox *box = nullptr;
    switch (aValue) {
    case TLPO2008TPTyp::lpo2008ptNormal:
        box = CheckReiten;
        break;
    case TLPO2008TPTyp::lpo2008ptFahren:
        box = CheckFahren;
        break;
    case TLPO2008TPTyp::lpo2008ptVielseitigkeit:
        box = CheckVielseitigkeit;
        break;
    case TLPO2008TPTyp::lpo2008ptVoltigieren:
        box = CheckVoltigieren;
        break;
    default:
        // A value without a box, such as lpo2008ptUnknown, changes nothing and in particular does
        // not clear the boxes.
        return;
    }
    // Needs no signal blocker, unlike the other filter setters, because setChecked does not emit
    // clicked.
    for (QCheckBox *other : TypeBoxes())
        other->setChecked(other == box);
}

QString TPartSelectorDlg::SearchText() const
{
    return EditSearch->text();
}

void TPartSelectorDlg::SetSearchText(const QString &aValue)
{
    const QSignalBlocker blocker(EditSearch);
    EditSearch->setText(aValue);
}

QString TPartSelectorDlg::Explanation() const
{
    return LabelExplanation->text();
}

void TPartSelectorDlg::SetExplanation(const QString &aValue)
{
    LabelExplanation->setText(aValue);
}

void TPartSelectorDlg::SetOkText(const QString &aValue)
{
    ButtonOK->setText(aValue);
}

void TPartSelectorDlg::TypeBoxClicked(QCheckBox *aBox)
{
    // At most one type: the box clicked decides.
    for (QCheckBox *other : TypeBoxes()) {
        // The clicked box keeps the state the click gave it. Clicking "Fahren" while "Reiten" is
        // checked moves the type over; clicking "Fahren" a second time leaves no box checked, and
        // TPTyp() then answers lpo2008ptUnknown. The others must be cleared before InitGrid reads
        // the type.
        if (other != aBox)
            other->setChecked(false);
    }
    InitGrid();
}

void TPartSelectorDlg::InitGrid()
{
    // Emptied first, so without a catalog the grid ends up empty and OK disabled instead of
    // keeping old results.
    fFound.clear();
    if (fCatalog)
        fCatalog->Select(fFound, lpwb(), SelectedDis(), SelectedKlasse(), SearchText(), TPTyp());
    {
        // Clearing and setting the current cell would otherwise emit currentCellChanged and call
        // SelectRow while the rows do not yet match fFound. The view still follows its model,
        // whose signals are not blocked. Updates are off so that the rows are painted once, when
        // they are complete.
        const QSignalBlocker blocker(Grid);
        Grid->setUpdatesEnabled(false);
        Grid->ClearRows();
        for (THvkKobuTournamentPartDef *def : std::as_const(fFound)) {
            // Rows are added in the order of fFound to an emptied grid, so row n shows entry n.
            // SelectRow relies on this; sorting the rows in the grid would break it.
            const int row = Grid->AddRow(def);
            Grid->SetCell(row, colKey, def->Pruefungssschluessel);
            Grid->SetCell(row, colName1, def->Bezeichnung1);
            Grid->SetCell(row, colName2, def->Bezeichnung2);
            Grid->SetCell(row, colDis, def->Disziplin);
            Grid->SetCell(row, colProcedure, def->Richtverfahren);
            Grid->SetCell(row, colKlasse, def->Klasse);
            Grid->SetCell(row, colStars, def->Sterne);
        }
        if (!fFound.isEmpty())
            Grid->setCurrentCell(0, colKey);
        // Has to come after the filling, since the widths are measured from the rows in view as
        // well as the headers.
        Grid->FitColumnWidths({colKey, colDis, colProcedure, colKlasse, colStars});
        Grid->setUpdatesEnabled(true);
    }
    // The blocked signals did not report the new current cell, so the choice is made here. The
    // call is also needed without results: -1 drops the former choice and disables OK.
    SelectRow(fFound.isEmpty() ? -1 : 0);
}

void TPartSelectorDlg::SelectRow(int aRow)
{
    // Any row outside fFound means no choice. With three definitions found, row 2 selects the
    // third, while 3 and -1 clear the choice, disable OK and leave no row bold.
    fSelectedDef = aRow >= 0 && aRow < fFound.size() ? fFound.at(aRow) : nullptr;
    ButtonOK->setEnabled(fSelectedDef != nullptr);
    markRow(Grid, fSelectedDef ? aRow : -1);
}

// ---- TPartFromTemplateDlg ------------------------------------------------------------

TPartFromTemplateDlg::TPartFromTemplateDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("neue Prüfung von Vorlage"));
    resize(960, 480);

    QList<TKOBUGridColumn> columns = definitionColumns({120, 250, 220, 50, 50, 40, 40});
    // An eighth column of width 0, thus hidden, carries the template's position in the list;
    // SelectRow reads it back from there.
    columns << readOnlyColumn(QString(), 0);
    Grid = resultGrid(columns, this);
    Grid->FitColumnWidths({0, 3, 4, 5, 6});
    QHBoxLayout *buttons =
        okCancelRow(this, QStringLiteral("für neue Prüfung auswählen"), ButtonOK, ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);

    chooseRows(
        this, Grid, [this](int aRow) { SelectRow(aRow); }, [this] { return !fSelected.isNull(); });
}

TPartFromTemplateDlg::~TPartFromTemplateDlg() = default;

THvkKobuTournamentPartData *TPartFromTemplateDlg::Selected() const
{
    return fSelected;
}

// Only stores the list. The rows hold positions in it, so InitGrid has to run after this call and
// again whenever the list's entries have changed.
void TPartFromTemplateDlg::SetTemplates(TKOBUModelList<THvkKobuTournamentPartData> *aValue)
{
    fTemplates = aValue;
}

void TPartFromTemplateDlg::InitGrid()
{
    // Without a list the grid and the choice stay as they are, unlike in TPartSelectorDlg, where a
    // missing catalog empties the grid.
    if (!fTemplates)
        return;
    {
        // Keeps SelectRow from running on a half-filled row, whose position cell may still be
        // empty.
        const QSignalBlocker blocker(Grid);
        Grid->ClearRows();
        for (int i = 0; i < fTemplates->Count(); ++i) {
            THvkKobuTournamentPartData *t = fTemplates->Item(i);
            const int row = Grid->AddRow(t);
            // Same order as the headers of definitionColumns, followed by the position for the
            // hidden column. The third template, for example, gets "2" there.
            const QStringList cells{t->PrKey(), t->Bezeichnung1,         t->Bezeichnung2,
                                    t->DIS(),   t->PruefRichtlinienNr(), t->Klasse(),
                                    t->Stars(), QString::number(i)};
            for (int col = 0; col < cells.size(); ++col)
                Grid->SetCell(row, col, cells[col]);
        }
        if (Grid->rowCount() > 0)
            Grid->setCurrentCell(0, 0);
        Grid->FitColumnWidths({0, 3, 4, 5, 6});
    }
    // Makes up for the signals blocked above, and with -1 clears the choice when the list is
    // empty.
    SelectRow(Grid->rowCount() > 0 ? 0 : -1);
}

void TPartFromTemplateDlg::SelectRow(int aRow)
{
    // Reset first, so each path that finds no template ends without a choice and with OK disabled.
    fSelected = nullptr;
    bool ok = false;
    // The template is found through the position stored in the row, not through the row number.
    // toInt answers 0 for a text that is no number, which would look like the first template, so
    // ok has to be checked too; it stays false when aRow is outside the grid.
    const int position =
        aRow >= 0 && aRow < Grid->rowCount() ? Grid->Cell(aRow, colPosition).toInt(&ok) : -1;
    // The position is checked against the list as it is now, which may be shorter than when the
    // grid was filled.
    if (ok && fTemplates && position >= 0 && position < fTemplates->Count())
        fSelected = fTemplates->Item(position);
    ButtonOK->setEnabled(fSelected != nullptr);
    markRow(Grid, fSelected ? aRow : -1);
}
