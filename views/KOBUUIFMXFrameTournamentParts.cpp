/*
 * Lists a show's competitions in an editable grid beside a column of buttons, and keeps the
 * competition list, the list of their modules and the grid rows in one order. Each grid row
 * carries its competition as row object, so handlers go from the selected row to the competition
 * by pointer and not by number. Handlers that add, move, sort, renumber or delete finish an open
 * cell edit first, then change the list, let modules and grid follow, and notify the show. Cell
 * edits take a shorter way: PartsGridCellEditDone checks the text, stores it in the competition
 * and writes the accepted value back into the cell.
 */
#include "KOBUUIFMXFrameTournamentParts.h"

#include "HvkBasicStringProcs.h"
#include "KOBUCaptions.h"
#include "KOBUDlgMessage.h"
#include "KOBUGrid.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleVersions.h"
#include "KOBUPartDialogs.h"
#include "KOBUText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using TPart = THvkKobuTournamentPartData;

constexpr int kRowHeight = 28;
// Used when the column is created and again in FillGrid, which sets the width to 0 to hide the
// column and needs this value to bring it back.
constexpr int kZusatzWidth = 80;
// Stored when the text of the start places does not read as a number; the cell then shows 99999 as
// well.
constexpr int kNoStartPlaces = 99999;

// Shared by moneyText and the grid's money columns, so that cells written here and cells edited in
// the grid carry the same suffix.
const QString kEuro = QStringLiteral(" €");

const QString kLateEntryNote = QStringLiteral(
    "Bei \"Late Entry\" wird der zusätzliche Organisationsbeitrag nicht berücksichtigt (siehe "
    "Durchführungsbestimmungen zu § 34.2).");

QString moneyText(double aAmount)
{
    return KOBUText::MoneyText(aAmount) + kEuro;
}

// The caption goes into the markup as it stands, so characters such as < or & would have to be
// written as HTML entities by the caller.
QString button(const char *aText)
{
    return QStringLiteral("<p><FONT  size=\"12\" face=\"Arial Rounded MT Bold\">") +
           QString::fromUtf8(aText) + QStringLiteral("</FONT></p>");
}

// Decides how money is treated: here the user sets the entry fee directly, while for the other
// competitions UpdatePrices works after a change of contribution or additional fee.
bool isWB(const TPart &aPart)
{
    return aPart.LPWB() == QLatin1String("WB");
}

} // namespace

TKOBUFMXFrameTournamentParts::TKOBUFMXFrameTournamentParts(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    PartsGrid = new TKOBUGrid(PanelData);
    PartsGrid->setObjectName(QStringLiteral("PartsGrid"));
    // A column without an editor is read-only as a whole. FillRow can still narrow an editable
    // column row by row, as it does for the additional fee and the entry fee.
    const auto column = [](const QString &aHeader, int aWidth, Qt::Alignment aAlignment,
                           TKOBUGridEditor aEditor = TKOBUGridEditor::None) {
        TKOBUGridColumn c;
        c.Header = aHeader;
        c.Width = aWidth;
        c.Alignment = aAlignment | Qt::AlignVCenter;
        c.Editor = aEditor;
        c.Editable = aEditor != TKOBUGridEditor::None;
        c.MoneySuffix = kEuro;
        return c;
    };
    const Qt::Alignment centre = Qt::AlignHCenter;
    const Qt::Alignment leading = Qt::AlignLeft;
    const Qt::Alignment trailing = Qt::AlignRight;
    // The index of the chosen entry is later cast to TVTournamentPartDayTime, so the strings must
    // keep the order of that enum; sorting or filtering them here would store a wrong time.
    TKOBUGridColumn timeOfDay =
        column(QStringLiteral("Tageszeit"), 90, centre, TKOBUGridEditor::Combo);
    // Every value the competition knows, noon included, so that none is lost in the editor.
    timeOfDay.Items = TPart::TimeOfDayStrings().split(u';');
    // The col constants used throughout are indexes into this list. A column inserted or moved
    // here needs the same change there, or values land in the wrong cells.
    PartsGrid->SetColumns({
        column(QStringLiteral("Nr."), 30, centre, TKOBUGridEditor::Integer),
        column(QStringLiteral("Bezeichnung"), 250, leading),
        column(QStringLiteral("Zusatz"), 200, leading),
        column(QStringLiteral("LP/WB"), 40, centre),
        column(QStringLiteral("DIS"), 40, centre),
        column(QStringLiteral("Klasse"), 40, centre),
        column(QStringLiteral("*"), 40, centre),
        column(QStringLiteral("Geldpreis"), 60, trailing),
        column(QStringLiteral("Tag"), 30, centre, TKOBUGridEditor::Integer),
        timeOfDay,
        column(QStringLiteral("Orgbetrag"), 80, trailing, TKOBUGridEditor::Money),
        column(QStringLiteral("Zusatzgeb."), kZusatzWidth, trailing, TKOBUGridEditor::Money),
        column(QStringLiteral("Einsatz"), 80, trailing, TKOBUGridEditor::Money),
        column(QStringLiteral("Startgeld"), 80, trailing),
        column(QStringLiteral("Startplätze"), 80, trailing, TKOBUGridEditor::Integer),
    });
    PartsGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // One competition is selected as a whole; a click still edits the cell it hits.
    PartsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The filter sees the keys before the grid does, so that F2 and Ctrl with an arrow run the
    // buttons' actions instead of the grid's own key handling.
    PartsGrid->installEventFilter(this);
    connect(PartsGrid, &TKOBUGrid::EditBegun, this,
            &TKOBUFMXFrameTournamentParts::PartsGridEditBegun);
    connect(PartsGrid, &TKOBUGrid::EditDone, this,
            &TKOBUFMXFrameTournamentParts::PartsGridCellEditDone);
    // A double click opens the competition where a click does not edit.
    connect(PartsGrid, &QTableWidget::cellDoubleClicked, this, [this](int aRow, int aCol) {
        const QTableWidgetItem *it = PartsGrid->item(aRow, aCol);
        // The flag of the cell counts and not the column, because the additional fee and the entry
        // fee are editable in some rows only.
        if (it && !(it->flags() & Qt::ItemIsEditable))
            ButtonEditClick();
    });

    const auto side = [this](const char *aName, const QString &aCaption, const char *aPicture) {
        return KOBUCaptions::SideButton(QString::fromUtf8(aName), aCaption,
                                        QString::fromUtf8(aPicture), PanelData);
    };
    BtnNewPart = side("BtnNewPart", button("neue Prüfung [Einfg]    "), "Plus.png");
    BtnDeletePart = side("BtnDeletePart", button("Prüfung löschen    "), "MinusRed.png");
    BtnClonePArt = side("BtnClonePArt", button("Prüfung Kopieren    "), "Star.png");
    BtnNewFromTemplate = side("BtnNewFromTemplate", button("Prüfung von Vorlage    "), "Go In.png");
    BtnSort = side("BtnSort", button("nach Nummer sortieren    "), "Direction Vert.png");
    BtnNumbering = side("BtnNumbering", button("Nummerierung anpassen     "), "Dots Down.png");
    BtnUP = side("BtnUP", QStringLiteral("<B>nach oben   [Strg+auf]</B>"), "Arrow1 Up.png");
    BtnDown = side("BtnDown", QStringLiteral("<B>nach unten   [Strg+ab]</B>"), "Arrow1 Down.png");
    ButtonEdit = side("ButtonEdit", button("Prüfung bearbeiten [F2]    "), "Write.png");
    BtnWB1000 = side("BtnWB1000", button("freier Wettbewerb    "), "Write2.png");

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton *b : {BtnNewPart, BtnWB1000, BtnNewFromTemplate, BtnClonePArt, BtnDeletePart})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    for (QPushButton *b : {BtnUP, BtnDown, BtnSort, BtnNumbering})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    buttons->addWidget(ButtonEdit);
    buttons->addStretch(1);
    auto *sideBox = new QWidget(PanelData);
    sideBox->setObjectName(QStringLiteral("PanelRight"));
    sideBox->setFixedWidth(260);
    sideBox->setLayout(buttons);

    auto *layout = new QHBoxLayout(PanelData);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(PartsGrid, 1);
    layout->addWidget(sideBox);

    using F = TKOBUFMXFrameTournamentParts;
    connect(BtnNewPart, &QPushButton::clicked, this, &F::BtnNewPartClick);
    connect(BtnDeletePart, &QPushButton::clicked, this, &F::BtnDeletePartClick);
    connect(BtnClonePArt, &QPushButton::clicked, this, &F::BtnClonePArtClick);
    connect(BtnNewFromTemplate, &QPushButton::clicked, this, &F::BtnNewFromTemplateClick);
    connect(BtnSort, &QPushButton::clicked, this, &F::BtnSortClick);
    connect(BtnNumbering, &QPushButton::clicked, this, &F::BtnNumberingClick);
    connect(BtnUP, &QPushButton::clicked, this, &F::BtnUPClick);
    connect(BtnDown, &QPushButton::clicked, this, &F::BtnDownClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &F::ButtonEditClick);
    connect(BtnWB1000, &QPushButton::clicked, this, &F::BtnWB1000Click);
}

// Only connections from the grid to this view are cut. A late EditDone would otherwise call
// PartsGridCellEditDone on an object whose own part has already been destroyed.
TKOBUFMXFrameTournamentParts::~TKOBUFMXFrameTournamentParts()
{
    // An editor still open commits when the window goes; by then this view is no more.
    disconnect(PartsGrid, nullptr, this, nullptr);
}

TKOBUModuleTournamentParts *TKOBUFMXFrameTournamentParts::PartsModule() const
{
    return qobject_cast<TKOBUModuleTournamentParts *>(Module());
}

THvkKobuTournamentData *TKOBUFMXFrameTournamentParts::Tournament() const
{
    TKOBUModuleTournamentParts *module = PartsModule();
    return module ? module->Tournament() : nullptr;
}

// Null as soon as one link of the chain from module to show to list is missing, so callers need a
// single check before they touch the competitions.
THvkKobuTournamentPartsData *TKOBUFMXFrameTournamentParts::Parts() const
{
    THvkKobuTournamentData *show = Tournament();
    return show ? show->TournamentParts() : nullptr;
}

// The maximum must be read before FillGrid, which uses it for the width of the additional fee
// column and for whether its cells can be edited. Without a show it is 0 and the column is hidden.
void TKOBUFMXFrameTournamentParts::Model2Frame()
{
    TKOBUFMXFrame::Model2Frame();
    THvkKobuTournamentData *show = Tournament();
    maxZusatz = show ? show->MaxZusatzgebuehr() : 0;
    FillGrid();
}

// Each cell edit is stored when it ends, so only an editor that is still open has something left
// to write; finishing it sends the value through PartsGridCellEditDone.
void TKOBUFMXFrameTournamentParts::Frame2Model()
{
    TKOBUFMXFrame::Frame2Model();
    PartsGrid->FinishEditing();
}

// Builds the rows anew in the order of the competition list, so a row index equals the index in
// the list; moving and renumbering rely on that. Callers that want a row selected afterwards
// select it themselves. Painting is off meanwhile, so the half-filled grid is not drawn.
void TKOBUFMXFrameTournamentParts::FillGrid()
{
    PartsGrid->setUpdatesEnabled(false);
    PartsGrid->ClearRows();
    PartsGrid->SetColumnWidth(colZusatz, maxZusatz == 0 ? 0 : kZusatzWidth);
    if (THvkKobuTournamentPartsData *parts = Parts()) {
        for (int i = 0; i < parts->Count(); ++i)
            FillRow(PartsGrid->AddRow(parts->Item(i)));
    }
    // The short columns as wide as their texts need; the names keep their widths.
    QList<int> fitted;
    // Relies on the constants from colLPWB to colStartPlaces being consecutive. The number column
    // stands before the two name columns and is therefore added on its own.
    for (int col = colLPWB; col <= colStartPlaces; ++col)
        fitted << col;
    PartsGrid->FitColumnWidths(fitted << colNumber);
    PartsGrid->setUpdatesEnabled(true);
}

// Writes the whole row from the competition, also after a single money edit, since one amount can
// change others. A day of 0 or less means none and leaves the cell empty; PartsGridCellEditDone
// stores -1 for that.
void TKOBUFMXFrameTournamentParts::FillRow(int aRow)
{
    auto *p = qobject_cast<TPart *>(PartsGrid->RowObject(aRow));
    if (!p)
        return;
    const auto set = [&](int aCol, const QString &aText) {
        PartsGrid->SetCell(aRow, aCol, aText);
    };
    set(colNumber, QString::number(p->Number()));
    set(colName1, p->Bezeichnung1);
    set(colName2, p->Bezeichnung2);
    set(colLPWB, p->LPWB());
    set(colDIS, p->DIS());
    set(colKlasse, p->Klasse());
    set(colStars, p->Stars());
    set(colGeld, FormatFloatPattern(QStringLiteral("0 €"), p->Geld));
    set(colDay, p->TDay > 0 ? QString::number(p->TDay) : QString());
    set(colTimeOfDay, p->TimeOfDayAsString());
    set(colSockel, moneyText(p->Sockelbetrag));
    set(colZusatz, moneyText(p->Zusatzgebuehr));
    set(colEinsatz, moneyText(p->NennGeld));
    set(colStartgeld, moneyText(p->Startgeld));
    set(colStartPlaces, QString::number(p->MaxStartPlaces));
    // A maximum of 0 means the show has no additional fee, so there is nothing to enter.
    PartsGrid->SetCellEditable(aRow, colZusatz, maxZusatz != 0);
    PartsGrid->SetCellEditable(aRow, colEinsatz, isWB(*p));
    PartsGrid->SetRowTextColor(aRow,
                               p->EiBeiStart ? QColor::fromRgba(TKOBUGrid::RowViolet) : QColor());
}

// Null when the selected row yields no competition, so callers check the result before use. Those
// that open a dialog afterwards hold it in a QPointer.
THvkKobuTournamentPartData *TKOBUFMXFrameTournamentParts::SelectedPart() const
{
    return qobject_cast<TPart *>(PartsGrid->RowObject(PartsGrid->SelectedRow()));
}

// Compares pointers, as numbers need not be unique. Null or a competition that is not in the grid
// gives -1, which SelectRow takes as "select nothing".
int TKOBUFMXFrameTournamentParts::RowOf(const THvkKobuTournamentPartData *aPart) const
{
    for (int row = 0; aPart && row < PartsGrid->rowCount(); ++row) {
        if (PartsGrid->RowObject(row) == aPart)
            return row;
    }
    return -1;
}

void TKOBUFMXFrameTournamentParts::SelectRow(int aRow)
{
    if (aRow < 0 || aRow >= PartsGrid->rowCount()) {
        PartsGrid->clearSelection();
        return;
    }
    // Stays in the current column, so that repeated moves do not make the cursor jump sideways.
    // Without a current cell the column is -1 and is raised to 0.
    PartsGrid->setCurrentCell(aRow, qMax(0, PartsGrid->currentColumn()));
}

// To be called after the list, its order or a number has changed, because the module list displays
// them too. Without a show nothing happens.
void TKOBUFMXFrameTournamentParts::NotifyPartsChanged()
{
    if (THvkKobuTournamentData *show = Tournament())
        show->Notify(107);
}

// Brings the modules into the order of the competitions: with the list at C, A, B the modules are
// collected as C, A, B and handed to Reorder. A competition without a module is passed over.
// Needed after each Sort, Up or Down.
void TKOBUFMXFrameTournamentParts::FollowPartsList()
{
    TKOBUModuleTournamentParts *module = PartsModule();
    THvkKobuTournamentPartsData *parts = Parts();
    if (!module || !parts)
        return;
    QList<TKOBUModuleTournamentPart *> order;
    for (int i = 0; i < parts->Count(); ++i) {
        if (TKOBUModuleTournamentPart *m = module->PartList().ItemWithModel(parts->Item(i)))
            order << m;
    }
    module->PartList().Reorder(order);
}

// Takes ownership and passes it on to the competition list; if module or list is missing, the
// competition is deleted on return. The module is made once the competition is in the list, and
// the sort comes before modules and grid follow. Sort covers the whole list, so an order made by
// hand with the arrows gives way to the sorted one.
void TKOBUFMXFrameTournamentParts::AddPartModule(std::unique_ptr<THvkKobuTournamentPartData> aPart)
{
    TKOBUModuleTournamentParts *module = PartsModule();
    THvkKobuTournamentPartsData *parts = Parts();
    if (!module || !parts || !aPart)
        return;
    // Kept because aPart is empty after release, while the module and the selection still need the
    // competition.
    TPart *part = aPart.get();
    parts->Add(aPart.release());
    module->AddPartModule(part);
    parts->Sort();
    FollowPartsList();
    FillGrid();
    SelectRow(RowOf(part));
    NotifyPartsChanged();
}

// Copies by way of JSON, so the copy has whatever that format carries. Number and HvID are set
// afterwards, since loading the JSON would overwrite them. The caller owns the result; it is in no
// list yet.
std::unique_ptr<THvkKobuTournamentPartData>
TKOBUFMXFrameTournamentParts::CopyOf(const THvkKobuTournamentPartData &aSource,
                                     TKOBUModelBase *aMaster) const
{
    auto part = std::make_unique<TPart>(aMaster);
    part->SetAsJSON(aSource.GetAsJSON());
    // Gives the copy a number of its own; without a show it keeps the one from the source.
    if (THvkKobuTournamentData *show = Tournament())
        part->SetNumber(show->GetNextNumber());
    // The copy is a new competition and must not carry the identity of its source.
    part->HvID = 0;
    return part;
}

// Shared by the catalogue dialog and the free competition. The prices are worked out from the
// values the definition has just set, with late entry passed as false, before the competition
// joins the list.
void TKOBUFMXFrameTournamentParts::AddFromDefinition(const THvkKobuTournamentPartDef &aDef)
{
    auto part = std::make_unique<TPart>(Tournament());
    part->InitFromTemplate(aDef);
    // The proposal's lines are not shown for a new competition.
    part->UpdatePrices(part->Geld, part->Sockelbetrag, part->OnlyEinsatz, part->GeldNichtAusgezahlt,
                       false);
    AddPartModule(std::move(part));
}

void TKOBUFMXFrameTournamentParts::BtnNewPartClick()
{
    THvkKobuTournamentData *show = Tournament();
    if (!show)
        return;
    PartsGrid->FinishEditing();
    // The dialog is a child of this view and is deleted with it; the QPointer then turns null,
    // which is how the code after exec notices that it must not touch its members.
    QPointer<TPartSelectorDlg> dlg = new TPartSelectorDlg(this);
    dlg->SetCatalog(show->Catalog());
    const bool ok = dlg->exec() == QDialog::Accepted;
    // The view may have gone while the dialog ran.
    if (!dlg)
        return;
    // The definition belongs to the catalogue, not to the dialog.
    const QPointer<THvkKobuTournamentPartDef> def = ok ? dlg->SelectedDef() : nullptr;
    // Deleted by hand, because as a child the dialog would otherwise stay in memory until the view
    // closes.
    delete dlg;
    if (def)
        AddFromDefinition(*def);
}

void TKOBUFMXFrameTournamentParts::BtnWB1000Click()
{
    THvkKobuTournamentData *show = Tournament();
    if (!show)
        return;
    PartsGrid->FinishEditing();
    THvkKobuTournamentPartDefCatalog *catalog = show->Catalog();
    const QPointer<THvkKobuTournamentPartDef> def =
        catalog ? catalog->DefByKey(QStringLiteral("WB1000")) : nullptr;
    if (!def) {
        ShowMsgDlg(QStringLiteral("Prüfungsschlüssel WB1000 nicht gefunden!"), false,
                   QStringLiteral("Fehler!"));
        return;
    }
    // The definition is tested again after the answer: the message runs an event loop, and the
    // QPointer turns null if the definition is deleted meanwhile.
    if (ShowMsgDlg(QStringLiteral("Neuen frei definierbaren Wettbewerb\r\n(Prüfungsschlüssel "
                                  "WB1000)\r\nhinzufügen?"),
                   true) == mrOk &&
        def)
        AddFromDefinition(*def);
}

void TKOBUFMXFrameTournamentParts::BtnNewFromTemplateClick()
{
    THvkKobuTournamentPartsData *parts = Parts();
    if (!parts)
        return;
    PartsGrid->FinishEditing();
    QPointer<TPartFromTemplateDlg> dlg = new TPartFromTemplateDlg(this);
    dlg->SetTemplates(&parts->TemplatesTP());
    dlg->InitGrid();
    const bool ok = dlg->exec() == QDialog::Accepted;
    if (!dlg)
        return;
    const QPointer<TPart> chosen = ok ? dlg->Selected() : nullptr;
    delete dlg;
    if (!chosen)
        return;
    // The template itself stays untouched; its copy gets the show as master model and a new
    // number.
    std::unique_ptr<TPart> part = CopyOf(*chosen, Tournament());
    // Unlike a competition made from a definition, this one keeps the template's own late entry
    // setting when the prices are worked out.
    part->UpdatePrices(part->Geld, part->Sockelbetrag, part->OnlyEinsatz, part->GeldNichtAusgezahlt,
                       part->HasLateEntry);
    AddPartModule(std::move(part));
}

void TKOBUFMXFrameTournamentParts::BtnClonePArtClick()
{
    PartsGrid->FinishEditing();
    // Held in a QPointer because the question runs an event loop in which the competition could be
    // deleted; the condition below tests it again after the answer.
    const QPointer<TPart> p = SelectedPart();
    if (!p)
        return;
    if (ShowMsgDlg(QStringLiteral("Prüfung ") + QString::number(p->Number()) +
                       QStringLiteral(" kopieren?"),
                   true) != mrOk ||
        !p)
        return;
    // The copy shares the master model of its source, and AddPartModule sorts it into place and
    // selects it.
    AddPartModule(CopyOf(*p, p->MasterModel()));
}

void TKOBUFMXFrameTournamentParts::BtnDeletePartClick()
{
    PartsGrid->FinishEditing();
    const QPointer<TPart> p = SelectedPart();
    TKOBUModuleTournamentParts *module = PartsModule();
    THvkKobuTournamentPartsData *parts = Parts();
    if (!p || !module || !parts)
        return;
    if (ShowMsgDlg(QStringLiteral("Prüfung ") + QString::number(p->Number()) +
                       QStringLiteral(" löschen?"),
                   true) != mrOk ||
        !p)
        return;
    // Looked up while the competition is still in the grid and the list; afterwards the row is
    // removed by this index, and the other rows need no refill.
    const int row = RowOf(p);
    // The module first (its view goes with it), then the competition itself; both may
    // still be used by a handler that runs, so both go through the event loop.
    if (TKOBUModuleTournamentPart *m = module->PartList().ItemWithModel(p))
        module->RemovePartModule(m);
    // Take hands ownership over. Without the release the unique_ptr would delete the competition
    // at the end of this statement instead of leaving it to the event loop.
    if (std::unique_ptr<TPart> taken = parts->Take(p))
        taken.release()->deleteLater();
    NotifyPartsChanged();
    PartsGrid->DeleteRow(row);
}

void TKOBUFMXFrameTournamentParts::BtnUPClick()
{
    MoveSelected(-1);
}

void TKOBUFMXFrameTournamentParts::BtnDownClick()
{
    MoveSelected(1);
}

// Moves the selected competition by one place, with aStep -1 for up and 1 for down. With five
// competitions, index 0 and step -1 gives -1, index 4 and step 1 gives 5, and both return without
// a change. No selection gives index -1 and returns as well.
void TKOBUFMXFrameTournamentParts::MoveSelected(int aStep)
{
    PartsGrid->FinishEditing();
    THvkKobuTournamentPartsData *parts = Parts();
    TPart *p = SelectedPart();
    const int index = parts && p ? parts->IndexOf(p) : -1;
    // The first cannot move up, the last not down (the lists would raise).
    if (index < 0 || index + aStep < 0 || index + aStep >= parts->Count())
        return;
    if (aStep < 0)
        parts->Up(p);
    else
        parts->Down(p);
    FollowPartsList();
    NotifyPartsChanged();
    FillGrid();
    // Rows and list indexes agree after FillGrid, so the moved competition is found at its old
    // index plus the step.
    SelectRow(index + aStep);
}

void TKOBUFMXFrameTournamentParts::BtnNumberingClick()
{
    PartsGrid->FinishEditing();
    if (ShowMsgDlg(QStringLiteral("Alle Prüfungen neu nummerieren?"), true) == mrOk) {
        // Numbers follow the rows as displayed: row 0 becomes 1, row 1 becomes 2, and gaps and
        // duplicates disappear. The order itself does not change.
        for (int row = 0; row < PartsGrid->rowCount(); ++row) {
            if (auto *p = qobject_cast<TPart *>(PartsGrid->RowObject(row)))
                p->SetNumber(row + 1);
        }
    }
    // The row index is enough here, because renumbering leaves each competition in its row.
    const int row = PartsGrid->SelectedRow();
    FillGrid();
    SelectRow(row);
    NotifyPartsChanged();
}

void TKOBUFMXFrameTournamentParts::BtnSortClick()
{
    PartsGrid->FinishEditing();
    THvkKobuTournamentPartsData *parts = Parts();
    if (!parts)
        return;
    if (ShowMsgDlg(QStringLiteral("Alle Prüfungen nach ihrer Nummer sortieren?"), true) != mrOk)
        return;
    // Remembered as competition and not as row, because sorting can move it; RowOf finds its new
    // place after the refill.
    const QPointer<TPart> selected = SelectedPart();
    parts->Sort();
    FollowPartsList();
    NotifyPartsChanged();
    FillGrid();
    SelectRow(RowOf(selected));
}

void TKOBUFMXFrameTournamentParts::ButtonEditClick()
{
    TKOBUModuleTournamentParts *module = PartsModule();
    TPart *p = SelectedPart();
    if (!module || !p)
        return;
    PartsGrid->FinishEditing();
    // The module of this row's own competition (two may share a number).
    TKOBUModuleTournamentPart *m = module->PartList().ItemWithModel(p);
    // The callback that switches the display may not be set, so it is tested before it is called
    // with the module.
    if (m && Controller() && Controller()->DoDisplayChangeSelectModule())
        Controller()->DoDisplayChangeSelectModule()(m);
}

// Returning true keeps the key from the grid; whatever is not handled here goes on to the base
// class.
bool TKOBUFMXFrameTournamentParts::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aWatched == PartsGrid && aEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(aEvent);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // Ctrl with Insert is left alone, as it is a common shortcut for copying.
        if (key->key() == Qt::Key_Insert && !ctrl) {
            BtnNewPartClick();
            return true;
        }
        if (key->key() == Qt::Key_F2) {
            ButtonEditClick();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_Up) {
            BtnUPClick();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_Down) {
            BtnDownClick();
            return true;
        }
    }
    return TKOBUFMXFrame::eventFilter(aWatched, aEvent);
}

void TKOBUFMXFrameTournamentParts::PartsGridEditBegun(int aRow, int aCol, QWidget *aEditor)
{
    const auto *p = qobject_cast<TPart *>(PartsGrid->RowObject(aRow));
    if (!p)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(aEditor)) {
        // Remembers the entry shown at the start, so that the end of the edit can tell a new
        // choice from an editor merely opened and closed. Other combo columns reset it to -1.
        fTimeOfDayAtBegin = aCol == colTimeOfDay ? combo->currentIndex() : -1;
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(aEditor);
    if (!edit)
        return;
    // The plain value of the competition, not the rounded text of the cell.
    switch (aCol) {
    case colSockel:
        edit->setText(KOBUText::MoneyText(p->Sockelbetrag));
        break;
    case colZusatz:
        edit->setText(KOBUText::MoneyText(p->Zusatzgebuehr));
        break;
    case colEinsatz:
        edit->setText(KOBUText::MoneyText(p->NennGeld));
        break;
    case colStartPlaces:
        edit->setText(QString::number(p->MaxStartPlaces));
        break;
    default:
        break;
    }
}

// Shows the accepted amount and marks the cell red if it differs from what was typed. With a
// maximum of 10 and 15 typed, the cell shows 10 on red; a later entry that is accepted as typed
// turns it white again.
void TKOBUFMXFrameTournamentParts::ShowCorrected(int aRow, int aCol, double aTyped, double aAmount)
{
    PartsGrid->SetCell(aRow, aCol, moneyText(aAmount));
    PartsGrid->SetCellBackground(aRow, aCol,
                                 QColor::fromRgba(KOBUText::SameMoney(aTyped, aAmount)
                                                      ? TKOBUGrid::CellWhite
                                                      : TKOBUGrid::CellRed));
}

// The view is the context object of the queued call, so the note is dropped if the view is
// destroyed before its turn comes.
void TKOBUFMXFrameTournamentParts::ShowLateEntryNote()
{
    // After the editor has closed: a dialog inside the grid's commit would make the
    // editor lose its focus and commit a second time.
    QMetaObject::invokeMethod(
        this, [] { ShowMsgDlg(kLateEntryNote, false, QStringLiteral("Info")); },
        Qt::QueuedConnection);
}

// Runs after the grid has put the editor's text into the cell. Each case turns that text into a
// valid value, stores it and writes the cell again, so that the grid shows what the competition
// holds and not what was typed.
void TKOBUFMXFrameTournamentParts::PartsGridCellEditDone(int aRow, int aCol)
{
    auto *p = qobject_cast<TPart *>(PartsGrid->RowObject(aRow));
    THvkKobuTournamentData *show = Tournament();
    if (!p || !show)
        return;
    const QString text = PartsGrid->Cell(aRow, aCol);
    // An amount that cannot be read counts as 0 in the money columns.
    const double amount = KOBUText::ReadMoney(text).value_or(0);
    switch (aCol) {
    case colNumber: {
        QString message;
        // The returned number is the one to use and may differ from the typed one; a text in
        // message means the user has to be told.
        const int number = CheckedPartNumber(p, PartNumberOfText(text), message);
        p->SetNumber(number);
        PartsGrid->SetCell(aRow, aCol, QString::number(number));
        // The module list shows the number from now on.
        NotifyPartsChanged();
        if (!message.isEmpty()) {
            // Queued so that the dialog opens after the commit is over. The text is captured by
            // value because the local variable is gone by then.
            QMetaObject::invokeMethod(
                this, [message] { ShowPartNumberMessage(message); }, Qt::QueuedConnection);
        }
        break;
    }
    case colDay: {
        // Text that is no number becomes -1 and fails the range check like any other bad day. In a
        // show of three days, 3 is stored, while 0, 4 or "x" clear the day and empty the cell.
        const int day = KOBUText::TextToIntDef(text.trimmed(), -1);
        if (day > 0 && day <= show->TournamentDays()->Days()) {
            p->TDay = day;
        } else {
            p->TDay = -1;
            PartsGrid->SetCell(aRow, aCol, QString());
        }
        break;
    }
    case colTimeOfDay: {
        auto *combo = qobject_cast<QComboBox *>(PartsGrid->Editor());
        // Without a combo the index is -1 and nothing is stored. Opened at 2 and closed at 2
        // stores nothing, closed at 3 stores 3. The exchange below also resets the remembered
        // index, so it serves one edit only.
        const int index = combo ? combo->currentIndex() : -1;
        // An editor closed without a new choice writes nothing.
        if (index >= 0 && index != std::exchange(fTimeOfDayAtBegin, -1))
            p->TimeOfDay = static_cast<TVTournamentPartDayTime>(index);
        PartsGrid->SetCell(aRow, aCol, p->TimeOfDayAsString());
        break;
    }
    case colSockel:
    case colZusatz: {
        const bool sockel = aCol == colSockel;
        // The contribution is checked against the prize money, the additional fee is held between
        // 0 and the show's maximum: with a maximum of 15, 20 becomes 15 and -5 becomes 0. The
        // inner qMax keeps the upper bound from falling below the lower one, which qBound
        // requires.
        const double checked = sockel ? p->CheckSockelBertrag(amount, p->Geld)
                                      : qBound(0.0, amount, qMax(0.0, maxZusatz));
        // A reference to the chosen field, so that the branches below serve both columns.
        double &field = sockel ? p->Sockelbetrag : p->Zusatzgebuehr;
        if (!isWB(*p)) {
            // Stored before UpdatePrices, which is given the contribution from the field.
            field = checked;
            p->UpdatePrices(p->Geld, p->Sockelbetrag, p->OnlyEinsatz, p->GeldNichtAusgezahlt,
                            p->HasLateEntry);
        } else if (!p->HasLateEntry) {
            // The entry fee contains this amount, so the old one is taken out and the new one
            // added: a fee of 20 with 5 replaced by 8 becomes 23. This must happen before the
            // field is overwritten, as the old amount is read from it.
            p->NennGeld = KOBUText::RoundMoney(p->NennGeld - field + checked);
            field = checked;
        } else {
            // With late entry the amount is stored, but not added to the entry fee.
            field = checked;
            ShowLateEntryNote();
        }
        // The price rules may have changed the prize money and both fees as well.
        FillRow(aRow);
        ShowCorrected(aRow, aCol, amount, checked);
        break;
    }
    case colEinsatz:
        // No further rule applies, since FillRow makes this cell editable only for the
        // competitions whose entry fee is set freely.
        p->NennGeld = KOBUText::RoundMoney(amount);
        PartsGrid->SetCell(aRow, aCol, moneyText(p->NennGeld));
        break;
    case colStartPlaces:
        p->MaxStartPlaces = KOBUText::TextToIntDef(text.trimmed(), kNoStartPlaces);
        PartsGrid->SetCell(aRow, aCol, QString::number(p->MaxStartPlaces));
        break;
    default:
        break;
    }
}
