/*
 * Edits the fees of a show as rows of a grid that is a working copy of its fee list. Model2Frame
 * fills the rows and, as its last step, remembers the show in fFilledFrom; Frame2Model clears the
 * list and rebuilds it from the rows only if that show is still the module's. Adding and deleting
 * rows therefore touches nothing but the grid until Frame2Model runs. Tax rates depend on the
 * show's last day and are converted while the grid is filled. Quotation marks are caught twice, as
 * keys in the open editor and again in the finished fee text.
 */
#include "KOBUUIFMXFrameTournamentFees.h"

#include "HvkBasicStringProcs.h"
#include "KOBUCaptions.h"
#include "KOBUDlgMessage.h"
#include "KOBUGrid.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleBase.h"
#include "KOBUText.h"
#include "KOBUViewsLogging.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// These texts are the combo entries, the cell contents and what Frame2Model compares with, so all
// three change together.
const QString kYes = QStringLiteral("Ja");
const QString kNo = QStringLiteral("Nein");
constexpr int kTaxWidth = 100;

const QString kQuoteMessage = QStringLiteral(
    "Bitte keine Anführungszeichen verwenden, da die Gebühr sonst nicht in TORIS angezeigt "
    "wird.");

const QString kExplanation = QStringLiteral(
    "Wenn Sie die Buchung einer Gebühr z.B. für Boxen einschränken wollen, geben Sie bitte die "
    "verfügbare Anzahl in die Spalte \"max.  Anzahl\" ein.\r\n\r\nDie Zahl 0 bedeutet an dieser "
    "Stelle \"unbegrenzt verfügbar\"!\r\n\r\nIn der Spalte \"Plfichtgebühr\" geben Sie an, ob "
    "die Gebühr pro Nennung (nicht pro Startplatz) automatisch berechnet werden soll.");

// Matches a key event's whole text, so only a single typed mark counts; text that merely contains
// one does not.
bool isQuote(const QString &aText)
{
    return aText == QLatin1String("\"") || aText == QLatin1String("'");
}

// Whether aDay lies in the second half of 2020, when the lower tax rates were in force.
bool lowerRates(TDateTime aDay)
{
    TDateTime first = 0;
    TDateTime last = 0;
    TryEncodeDate(2020, 7, 1, first);
    TryEncodeDate(2020, 12, 31, last);
    // The time of day is dropped so that the last day counts in full: 31 December 2020, 18:00,
    // would otherwise lie after the bound.
    const TDateTime day = DateOf(aDay);
    return aDay != 0 && day >= first && day <= last;
}

} // namespace

TKOBUFMXFrameTournamentFees::TKOBUFMXFrameTournamentFees(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    QuoteKey = false;

    FeesGrid = new TKOBUGrid(PanelData);
    FeesGrid->setObjectName(QStringLiteral("FeesGrid"));
    const auto column = [](const QString &aHeader, int aWidth, TKOBUGridEditor aEditor,
                           Qt::Alignment aAlignment = Qt::AlignLeft | Qt::AlignVCenter) {
        TKOBUGridColumn c;
        c.Header = aHeader;
        c.Width = aWidth;
        c.Editor = aEditor;
        c.Alignment = aAlignment;
        return c;
    };
    const Qt::Alignment trailing = Qt::AlignRight | Qt::AlignVCenter;
    TKOBUGridColumn text = column(QStringLiteral("Bezeichnung"), 400, TKOBUGridEditor::Text);
    text.Items = DefaultFeeTexts();
    text.History = QStringLiteral("Gebühren");
    TKOBUGridColumn amount =
        column(QStringLiteral("Brutto-Betrag"), 100, TKOBUGridEditor::Money, trailing);
    amount.MoneySuffix = QStringLiteral(" €");
    TKOBUGridColumn mandatory =
        column(QStringLiteral("Pflichtgebühr"), 100, TKOBUGridEditor::Combo, Qt::AlignCenter);
    mandatory.Items = QStringList{kYes, kNo};
    // This column of width 0 carries each fee's Ident through the grid, because Frame2Model builds
    // new fee objects and has no other source for it.
    TKOBUGridColumn ident = column(QString(), 0, TKOBUGridEditor::None);
    ident.Editable = false;
    // The order must match TFeeColumn, whose values are used as column indexes everywhere else.
    // The tax column starts at width 0, in step with the unticked check box.
    FeesGrid->SetColumns(
        {text, amount, column(QStringLiteral("MwSt"), 0, TKOBUGridEditor::Combo, trailing),
         column(QStringLiteral("max. Anzahl"), 100, TKOBUGridEditor::Integer, trailing), mandatory,
         ident});
    FeesGrid->SetEditorKeyHook(
        [this](QWidget *aEditor, QKeyEvent *aEvent) { return FeesGridEditorKey(aEditor, aEvent); });
    connect(FeesGrid, &TKOBUGrid::EditDone, this,
            &TKOBUFMXFrameTournamentFees::FeesGridCellEditDone);
    connect(FeesGrid, &TKOBUGrid::EditingEnded, this,
            &TKOBUFMXFrameTournamentFees::FeesGridEditingEnded);

    BtnNewFee =
        KOBUCaptions::SideButton(QStringLiteral("BtnNewFee"),
                                 QStringLiteral("<p><FONT  size=\"12\" face=\"Arial Rounded MT "
                                                "Bold\">neue Zeile   </FONT></p>"),
                                 QStringLiteral("Plus.png"), PanelData);
    BtnDeleteFee =
        KOBUCaptions::SideButton(QStringLiteral("BtnDeleteFee"),
                                 QStringLiteral("<p><FONT  size=\"12\" face=\"Arial Rounded MT "
                                                "Bold\">Zeile löschen   </FONT></p>"),
                                 QStringLiteral("MinusRed.png"), PanelData);
    cbMwSt = new QCheckBox(QStringLiteral("MwSt. einblenden"), PanelData);
    cbMwSt->setObjectName(QStringLiteral("cbMwSt"));
    LabelInfo = new QLabel(kExplanation, PanelData);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setTextFormat(Qt::PlainText);
    LabelInfo->setWordWrap(true);
    LabelInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QWidget *w : {static_cast<QWidget *>(cbMwSt), static_cast<QWidget *>(LabelInfo)}) {
        QFont font = w->font();
        font.setPixelSize(14);
        w->setFont(font);
    }

    auto *side = new QVBoxLayout;
    side->setSpacing(10);
    side->addWidget(BtnNewFee);
    side->addWidget(BtnDeleteFee);
    side->addSpacing(10);
    side->addWidget(cbMwSt);
    side->addSpacing(10);
    side->addWidget(LabelInfo);
    side->addStretch(1);
    auto *sideBox = new QWidget(PanelData);
    sideBox->setObjectName(QStringLiteral("PanelRight"));
    sideBox->setFixedWidth(300);
    sideBox->setLayout(side);

    auto *layout = new QHBoxLayout(PanelData);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(FeesGrid, 1);
    layout->addWidget(sideBox);

    connect(BtnNewFee, &QPushButton::clicked, this, &TKOBUFMXFrameTournamentFees::BtnNewFeeClick);
    connect(BtnDeleteFee, &QPushButton::clicked, this,
            &TKOBUFMXFrameTournamentFees::BtnDeleteFeeClick);
    connect(cbMwSt, &QCheckBox::toggled, this, &TKOBUFMXFrameTournamentFees::cbMwStChange);
}

THvkKobuTournamentData *TKOBUFMXFrameTournamentFees::Tournament() const
{
    if (!Module())
        return nullptr;
    // The module's models may be of several kinds; the first one that casts to a show is taken, in
    // the order Values() returns them.
    for (TKOBUModelBase *model : Module()->Models().Values()) {
        if (auto *show = qobject_cast<THvkKobuTournamentData *>(model))
            return show;
    }
    return nullptr;
}

QStringList TKOBUFMXFrameTournamentFees::DefaultFeeTexts()
{
    return {QStringLiteral("Box"), QStringLiteral("LKW-Stellplatz"), QStringLiteral("Strom LKW"),
            QStringLiteral("Strom Wohnwagen"), QStringLiteral("Einsatzpauschale")};
}

QStringList TKOBUFMXFrameTournamentFees::TaxRates(TDateTime aLastDay)
{
    if (lowerRates(aLastDay))
        return {QStringLiteral("0 %"), QStringLiteral("5 %"), QStringLiteral("16 %")};
    return {QStringLiteral("0 %"), QStringLiteral("7 %"), QStringLiteral("19 %")};
}

double TKOBUFMXFrameTournamentFees::AdjustedTax(double aTax, TDateTime aLastDay)
{
    // The exact comparison suits whole rates, and a rate outside the pairs passes unchanged. With
    // a last day of 15 August 2020, 19 becomes 16 and 7 becomes 5; with one in 2021, 16 becomes 19
    // and 5 becomes 7; 0 stays 0.
    if (lowerRates(aLastDay))
        return aTax == 19 ? 16 : aTax == 7 ? 5 : aTax;
    return aTax == 16 ? 19 : aTax == 5 ? 7 : aTax;
}

void TKOBUFMXFrameTournamentFees::Model2Frame()
{
    TKOBUFMXFrame::Model2Frame();
    // Until the fill below has completed, the grid is no copy of the show.
    fFilledFrom = nullptr;
    FeesGrid->ClearRows();
    QuoteKey = false;
    THvkKobuTournamentData *show = Tournament();
    if (!show)
        return;

    QStringList words = DefaultFeeTexts();
    const TKOBUModelConfigs *configs = show->Settings() ? show->Settings()->Configs() : nullptr;
    if (const TKOBUModelValueObject *config =
            configs ? configs->ByName(QStringLiteral("KOBU Gebühren")) : nullptr) {
        words.clear();
        // Semicolons and commas both separate, and blank parts are dropped: "Box; Strom,,Heu"
        // gives "Box", "Strom" and "Heu".
        for (const QString &word : QString(config->Value).replace(u';', u',').split(u',')) {
            if (!word.trimmed().isEmpty())
                words << word.trimmed();
        }
    }
    FeesGrid->SetColumnItems(colText, words);

    const TDateTime lastDay = show->EndOfT();
    FeesGrid->SetColumnItems(colTax, TaxRates(lastDay));
    THvkKobuTournamentFees *fees = show->TournamentFees();
    for (int i = 0; fees && i < fees->Count(); ++i) {
        THvkKobuTournamentFee *fee = fees->Item(i);
        // The converted rate is written to the fee itself, so opening the view already changes the
        // model. Converting again for the same day changes nothing, as 16 stays 16 under the lower
        // rates.
        fee->Tax = AdjustedTax(fee->Tax, lastDay);
        const int row = FeesGrid->AddRow(fee);
        FeesGrid->SetCell(row, colText, fee->Text);
        FeesGrid->SetCell(row, colAmount, KOBUText::MoneyText(fee->Amount) + QStringLiteral(" €"));
        // The pattern follows the form of the entries from TaxRates, a number, a blank and a
        // percent sign, and Frame2Model reads the number back out of it.
        FeesGrid->SetCell(row, colTax, FormatFloatPattern(QStringLiteral("0.# %"), fee->Tax));
        FeesGrid->SetCell(row, colMax, QString::number(fee->Max));
        FeesGrid->SetCell(row, colMandatory, fee->Mandatory ? kYes : kNo);
        FeesGrid->SetCell(row, colIdent, fee->Ident);
    }
    // A show without a fee list also gets here, which is why Frame2Model tests the list
    // separately.
    fFilledFrom = show;
}

void TKOBUFMXFrameTournamentFees::Frame2Model()
{
    TKOBUFMXFrame::Frame2Model();
    // A value still in an open editor belongs to the grid.
    FeesGrid->FinishEditing();
    THvkKobuTournamentData *show = Tournament();
    // Clearing the list from a grid that was never filled, or was filled from another show, would
    // lose the fees. The pointer turns null when its show is destroyed, so it cannot match a later
    // show by chance.
    if (!show || show != fFilledFrom || !show->TournamentFees()) {
        qCWarning(lcViews) << "fees view: the grid holds no copy of the show; fees kept";
        return;
    }
    THvkKobuTournamentFees *fees = show->TournamentFees();
    // The list is rebuilt from cells alone. A fee field that has no column would come back with
    // its default, so a new field needs a column, a line in Model2Frame and a line below.
    fees->Clear();
    for (int row = 0; row < FeesGrid->rowCount(); ++row) {
        // The Ident column is left out of the test: a stored fee whose visible cells were all
        // emptied is dropped as well, although its Ident is still in the row.
        bool empty = true;
        for (int col = colText; col <= colMandatory; ++col)
            empty = empty && FeesGrid->Cell(row, col).trimmed().isEmpty();
        // A new row never filled in is no charge.
        if (empty)
            continue;
        auto fee = std::make_unique<THvkKobuTournamentFee>();
        fee->Text = FeesGrid->Cell(row, colText);
        // An amount that cannot be read becomes 0 and does not stop the save. A row with only a
        // text gives a fee with amount 0, maximum 0 (shown to the user as unlimited) and no
        // mandatory flag.
        fee->Amount = KOBUText::ReadMoney(FeesGrid->Cell(row, colAmount)).value_or(0);
        fee->Tax = ReadNumber(FeesGrid->Cell(row, colTax));
        fee->Ident = FeesGrid->Cell(row, colIdent);
        fee->Max = KOBUText::TextToIntDef(FeesGrid->Cell(row, colMax).trimmed(), 0);
        fee->Mandatory = FeesGrid->Cell(row, colMandatory) == kYes;
        // The list takes over ownership; fee is empty afterwards and must not be used again.
        fees->AddItem(std::move(fee));
    }
}

void TKOBUFMXFrameTournamentFees::BtnNewFeeClick()
{
    FeesGrid->AddRow();
}

void TKOBUFMXFrameTournamentFees::BtnDeleteFeeClick()
{
    // An open editor is closed first, so that none is still working on the row when it is removed.
    FeesGrid->FinishEditing();
    const int row = FeesGrid->SelectedRow();
    if (row < 0)
        return;
    // Rows are counted from 1 as the user sees them.
    if (ShowMsgDlg(QStringLiteral("Zeile %1 löschen?").arg(row + 1), true) == 1)
        FeesGrid->DeleteRow(row);
}

void TKOBUFMXFrameTournamentFees::cbMwStChange()
{
    const bool shown = cbMwSt->isChecked();
    // Width 0 hides the column but keeps its cells, so Frame2Model stores the rates whether or not
    // they are shown.
    FeesGrid->SetColumnWidth(colTax, shown ? kTaxWidth : 0);
    cbMwSt->setText(shown ? QStringLiteral("MwSt. ausblenden")
                          : QStringLiteral("MwSt. einblenden"));
}

void TKOBUFMXFrameTournamentFees::FeesGridCellEditDone(int aRow, int aCol)
{
    // The amount column is written as money by the grid itself.
    if (aCol == colText) {
        // Typed marks were already turned into blanks by FeesGridEditorKey; this removes those
        // that came in another way, such as by pasting. Here they vanish without a blank: 12"er
        // Box becomes 12er Box.
        QString text = FeesGrid->Cell(aRow, aCol);
        text.remove(u'"').remove(u'\'');
        FeesGrid->SetCell(aRow, aCol, text);
    }
}

void TKOBUFMXFrameTournamentFees::FeesGridEditingEnded(int, int, bool aCommitted)
{
    // The flag is read and reset in the first operand, before aCommitted is looked at. With the
    // order swapped, a cancelled edit would leave it set and the message would appear after some
    // later edit.
    if (!std::exchange(QuoteKey, false) || !aCommitted)
        return;
    // After the editor has closed: a dialog inside the grid's commit would run while the
    // editor is still being taken down.
    QMetaObject::invokeMethod(
        this, [] { ShowMsgDlg(kQuoteMessage); }, Qt::QueuedConnection);
}

bool TKOBUFMXFrameTournamentFees::FeesGridEditorKey(QWidget *aEditor, QKeyEvent *aEvent)
{
    if (!isQuote(aEvent->text()))
        return false;
    // insert() replaces a selection just as the typed character would have done. In an editor that
    // is no QLineEdit nothing is inserted, yet the key is still swallowed.
    if (auto *edit = qobject_cast<QLineEdit *>(aEditor))
        edit->insert(QStringLiteral(" "));
    // The message waits for FeesGridEditingEnded, so several marks in one edit bring it up once.
    QuoteKey = true;
    return true;
}
