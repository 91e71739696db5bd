/*
 * Qt Test cases that drive the fees view the way the program does: a fee list in the model, a fill
 * of the grid, edits through cell editors or buttons, and a write-back. Tests set up the model
 * through the fixture, call Model2Frame to copy it into rows, change cells, and call Frame2Model,
 * which replaces the fee objects with new ones read from the cell texts. The write-back does
 * nothing unless the view was filled from the module it is bound to, so the order fill, edit,
 * write back matters. Dialogs are recorded and answered from a queue, and the grid's typing
 * history outlives a fixture.
 */
#include "KOBUGrid.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleFees.h"
#include "KOBUOpenedShow.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameTournamentFees.h"

#include <QCheckBox>
#include <QCompleter>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <memory>

namespace {

using TView = TKOBUFMXFrameTournamentFees;

// Compared as a whole with the recorded dialog text, so a change of wording in the view has to be
// made here as well.
const QString kQuoteMessage = QStringLiteral(
    "Bitte keine Anführungszeichen verwenden, da die Gebühr sonst nicht in TORIS angezeigt "
    "wird.");

// Plain values for one fee, kept an aggregate so that tests can list them in braces. The order
// counts: {"Box", 12.5, 7, 20, true, "B"} is a mandatory fee of 12.50 with 7 % tax, at most 20 of
// them, and the ident B.
struct TFee
{
    QString Text;
    // May hold more than two decimals; the grid shows two, so a write-back stores the rounded
    // value.
    double Amount;
    // In percent, so 19 stands for 19 %. A fill may replace it by the rate in force.
    double Tax;
    // 0 means unlimited.
    int Max;
    bool Mandatory;
    // Travels through the last grid column, which has width 0 and cannot be edited.
    QString Ident;
};

// The show 4712 as the program opens it, with its fees module and the fees view on it.
struct TFixture
{
    // Binds the view to the show but does not fill the grid. A test sets up the model first and
    // then calls Model2Frame itself.
    TFixture()
    {
        module.Models().AddOrSetValue(QString(), opened.Show);
        view.SetModule(&module);
        view.resize(1200, 600);
        view.show();
    }

    // Returns the tournament; the widget is made visible by view.show() in the constructor.
    THvkKobuTournamentData *show() const { return opened.Show; }
    THvkKobuTournamentFees *fees() const { return opened.Show->TournamentFees(); }
    TKOBUGrid *grid() const { return view.FeesGrid; }

    // Replaces the fees in the model and leaves the grid as it is, so a Model2Frame has to follow
    // before the rows show them.
    void setFees(const QList<TFee> &aFees)
    {
        fees()->Clear();
        for (const TFee &f : aFees) {
            auto fee = std::make_unique<THvkKobuTournamentFee>();
            fee->Text = f.Text;
            fee->Amount = f.Amount;
            fee->Tax = f.Tax;
            fee->Max = f.Max;
            fee->Mandatory = f.Mandatory;
            fee->Ident = f.Ident;
            // The list takes over ownership, and a later Clear or write-back may destroy the fee.
            // Tests that hold on to one use a QPointer.
            fees()->AddItem(std::move(fee));
        }
    }

    // Stores one settings entry whose value is the word list for the text column. It has to be
    // there before Model2Frame, which hands the words to the column.
    void setFeeTexts(const QString &aValue)
    {
        show()->Settings()->Configs()->SetAsJSON(
            QJsonArray{QJsonObject{{"MTyp", "VVO"},
                                   {"name", QStringLiteral("KOBU Gebühren")},
                                   {"dt", "3"},
                                   {"value", aValue}}});
    }

    // Opens the editor of a cell.
    QLineEdit *edit(int aRow, int aCol)
    {
        // Makes the cell current before editing it, so the grid's current cell and its editor
        // agree.
        grid()->setCurrentCell(aRow, aCol);
        grid()->edit(grid()->model()->index(aRow, aCol));
        // Null if no editor opened or if it is no line edit, which is why several tests verify the
        // result before typing.
        return qobject_cast<QLineEdit *>(grid()->Editor());
    }

    // The cell texts as shown, including those of the zero-width columns, so tax and ident can be
    // compared without making them visible.
    QStringList row(int aRow) const
    {
        QStringList cells;
        for (int col = 0; col < grid()->ColumnCount(); ++col)
            cells << grid()->Cell(aRow, col);
        return cells;
    }

    // The members are built in this order and destroyed in reverse. The dialog recording therefore
    // starts before the view exists and ends after it is gone.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUOpenedShow opened;
    // Takes the version module out of opened, so it has to be declared after it.
    TKOBUModuleTournamentFees module{opened.VersionModule};
    // Declared last so that it is destroyed first, while the module and the show it points to
    // still exist.
    TView view;
};

} // namespace

class TestFeesView : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The history is static in the grid, so a
    // text typed in one test would otherwise turn up in the completer of the next.
    void init() { TKOBUGrid::ClearHistory(); }

    // Checks the view as SetModule leaves it, without a fill: the columns and captions must not
    // depend on Model2Frame.
    void layout()
    {
        TFixture f;
        const TKOBUGrid *grid = f.grid();
        QStringList headers;
        QList<int> widths;
        for (int col = 0; col < grid->ColumnCount(); ++col) {
            headers << grid->Column(col).Header;
            widths << grid->ColumnWidth(col);
        }
        QCOMPARE(headers, (QStringList{"Bezeichnung", "Brutto-Betrag", "MwSt", "max. Anzahl",
                                       "Pflichtgebühr", ""}));
        // Width 0 hides a column: the tax until the check box shows it, and the ident.
        QCOMPARE(widths, (QList<int>{400, 100, 0, 100, 100, 0}));
        // Every shown header fits its column (a right-aligned one loses its start otherwise).
        const QHeaderView *header = grid->horizontalHeader();
        // The style's margin counts twice, once for the left and once for the right of the header
        // text.
        const int margins =
            2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int col = 0; col < grid->ColumnCount(); ++col) {
            // Hidden columns are left out, since no header text fits into 0 pixels.
            if (widths[col] > 0)
                QVERIFY2(header->fontMetrics().horizontalAdvance(headers[col]) + margins <=
                             widths[col],
                         qPrintable(headers[col]));
        }
        for (int col : {TView::colAmount, TView::colTax, TView::colMax})
            QCOMPARE(grid->Column(col).Alignment, Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(grid->Column(TView::colMandatory).Alignment, Qt::AlignCenter);
        QCOMPARE(grid->Column(TView::colMandatory).Items, (QStringList{"Ja", "Nein"}));
        QVERIFY(!grid->Column(TView::colIdent).Editable);
        QCOMPARE(f.view.BtnNewFee->text(), QStringLiteral("neue Zeile"));
        QCOMPARE(f.view.BtnDeleteFee->text(), QStringLiteral("Zeile löschen"));
        QCOMPARE(f.view.BtnNewFee->font().pixelSize(), 12);
        QVERIFY(!f.view.BtnNewFee->icon().isNull());
        QCOMPARE(f.view.cbMwSt->text(), QStringLiteral("MwSt. einblenden"));
        QCOMPARE(f.view.LabelInfo->text(),
                 QStringLiteral("Wenn Sie die Buchung einer Gebühr z.B. für Boxen einschränken "
                                "wollen, geben Sie bitte die verfügbare Anzahl in die Spalte "
                                "\"max.  Anzahl\" ein.\r\n\r\nDie Zahl 0 bedeutet an dieser "
                                "Stelle \"unbegrenzt verfügbar\"!\r\n\r\nIn der Spalte "
                                "\"Plfichtgebühr\" geben Sie an, ob die Gebühr pro Nennung "
                                "(nicht pro Startplatz) automatisch berechnet werden soll."));
    }

    // The rates in force on the show's last day; a stored rate follows them in the model.
    void taxRates_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<double>("tax");
        // The lowered rates apply to shows ending from 01.07.2020 to 31.12.2020. The rows below
        // sit on both sides of each edge: 30.06.2020 and 01.01.2021 give the normal set,
        // 01.07.2020 and 31.12.2020 the low one.
        const QStringList low{"0 %", "5 %", "16 %"};
        const QStringList normal{"0 %", "7 %", "19 %"};
        QTest::newRow("ends 31.12.2020, 19") << "20201230;20201231" << 19.0 << low << 16.0;
        QTest::newRow("ends 01.07.2020, 7") << "20200701" << 7.0 << low << 5.0;
        // The first day still lies in the low period, but the last one decides, so a stored 16
        // turns into 19.
        QTest::newRow("ends 01.01.2021, 16") << "20201231;20210101" << 16.0 << normal << 19.0;
        QTest::newRow("ends 30.06.2020, 5") << "20200630" << 5.0 << normal << 7.0;
        // Without days there is no last day, and the normal rates are used.
        QTest::newRow("no days, 19") << "" << 19.0 << normal << 19.0;
        // 0 is in both sets and stays as it is.
        QTest::newRow("ends 31.12.2020, 0") << "20201231" << 0.0 << low << 0.0;
        // 10.7 belongs to neither set, so it has no counterpart to follow and is kept.
        QTest::newRow("ends 31.12.2020, 10,7") << "20201231" << 10.7 << low << 10.7;
    }
    void taxRates()
    {
        QFETCH(QString, days);
        QFETCH(double, stored);
        QFETCH(QStringList, rates);
        QFETCH(double, tax);
        TFixture f;
        // Set before the fill, because Model2Frame picks the rates from these days.
        f.show()->DatesAsString = days;
        f.setFees({{"Box", 10, stored, 0, false, "B"}});
        f.view.Model2Frame();
        QCOMPARE(f.grid()->Column(TView::colTax).Items, rates);
        // The fill itself corrects the fee in the model; no Frame2Model has run at this point.
        QCOMPARE(f.fees()->Item(0)->Tax, tax);
        // The expected cell uses a decimal comma and no trailing zeros: 16 gives "16 %" and 10.7
        // gives "10,7 %".
        QCOMPARE(f.grid()->Cell(0, TView::colTax),
                 QString::number(tax).replace(u'.', u',') + QStringLiteral(" %"));
    }

    void aRoundTripKeepsEveryFee()
    {
        TFixture f;
        // The second fee covers the awkward values: quotes already in the stored text, an amount
        // with three decimals, no limit and no ident.
        f.setFees({{"Box", 12.5, 7, 20, true, "B"}, {"Strom \"16A\"", 1234.567, 19, 0, false, ""}});
        // A QPointer turns null when its object is destroyed, which lets the test see below that
        // the write-back replaced the fee instead of changing it.
        const QPointer<THvkKobuTournamentFee> before = f.fees()->Item(0);
        f.view.Model2Frame();
        QCOMPARE(f.row(0), (QStringList{"Box", "12,50 €", "7 %", "20", "Ja", "B"}));
        // A fill takes stored quotes over unchanged; just editing a cell removes them.
        QCOMPARE(f.row(1), (QStringList{"Strom \"16A\"", "1234,57 €", "19 %", "0", "Nein", ""}));
        QCOMPARE(f.grid()->RowObject(0), before.data());

        f.view.Frame2Model();
        QCOMPARE(f.fees()->Count(), 2);
        const THvkKobuTournamentFee *box = f.fees()->Item(0);
        QCOMPARE(box->Text, QStringLiteral("Box"));
        QCOMPARE(box->Amount, 12.5);
        QCOMPARE(box->Tax, 7.0);
        QCOMPARE(box->Max, 20);
        QCOMPARE(box->Mandatory, true);
        QCOMPARE(box->Ident, QStringLiteral("B"));
        const THvkKobuTournamentFee *strom = f.fees()->Item(1);
        QCOMPARE(strom->Text, QStringLiteral("Strom \"16A\""));
        // The write-back reads the cell text "1234,57 €", not the old object, so 1234.567 comes
        // back rounded.
        QCOMPARE(strom->Amount, 1234.57);
        QCOMPARE(strom->Tax, 19.0);
        QCOMPARE(strom->Max, 0);
        QCOMPARE(strom->Mandatory, false);
        QCOMPARE(strom->Ident, QString());
        // New fee objects: the old ones are gone and the rows know it.
        QVERIFY(!before);
        // The row does not keep the fee alive and reads as having none once it is destroyed. The
        // new fees are not linked to the rows by the write-back.
        QCOMPARE(f.grid()->RowObject(0), nullptr);
    }

    // A grid that was filled and then lost its last row is a real edit, so the write-back empties
    // the model. noFillNoWriteBack covers the empty grid that must not do this.
    void onlyTheHeaderEmptiesTheList()
    {
        TFixture f;
        f.setFees({{"Box", 12.5, 7, 20, true, "B"}});
        f.view.Model2Frame();
        // Removes the row directly in the grid, which skips the question the delete button asks.
        f.grid()->DeleteRow(0);
        f.view.Frame2Model();
        QCOMPARE(f.fees()->Count(), 0);
    }

    // Two rows are added but a single fee comes back: a row without a text is dropped on the
    // write-back, while one with nothing but a text becomes a fee with zero values.
    void newRows()
    {
        TFixture f;
        f.setFees({});
        f.view.Model2Frame();
        f.view.BtnNewFeeClick();
        f.view.BtnNewFeeClick();
        QCOMPARE(f.grid()->rowCount(), 2);
        // The second row gets a text only: no amount, tax, number or choice.
        f.grid()->SetCell(1, TView::colText, QStringLiteral("Paddock"));
        f.view.Frame2Model();
        QCOMPARE(f.fees()->Count(), 1);
        const THvkKobuTournamentFee *fee = f.fees()->Item(0);
        QCOMPARE(fee->Text, QStringLiteral("Paddock"));
        QCOMPARE(fee->Amount, 0.0);
        QCOMPARE(fee->Tax, 0.0);
        QCOMPARE(fee->Max, 0); // "max. Anzahl" left empty: unlimited
        QCOMPARE(fee->Mandatory, false);
    }

    // An empty grid alone does not tell whether the user removed the fees or the view was never
    // filled. Frame2Model must tell these apart, or saving an unopened view would wipe the stored
    // fees.
    void noFillNoWriteBack()
    {
        TFixture f;
        f.setFees({{"Box", 12.5, 7, 20, true, "B"}});
        // Never filled: the grid is empty, yet the list stays.
        f.view.Frame2Model();
        QCOMPARE(f.fees()->Count(), 1);

        // Filled from another show, then bound to this one without a fill.
        THvkKobuTournamentData other;
        TKOBUModuleTournamentFees otherModule;
        otherModule.Models().AddOrSetValue(QString(), &other);
        f.view.SetModule(&otherModule);
        // This fill is valid for the other show and leaves the grid without rows, since that show
        // has no fees.
        f.view.Model2Frame();
        QCOMPARE(f.grid()->rowCount(), 0);
        // Changing the module makes the earlier fill void. If it still counted, the empty grid
        // would be written into this show and Box would be lost.
        f.view.SetModule(&f.module);
        f.view.Frame2Model();
        QCOMPARE(f.fees()->Count(), 1);
        QCOMPARE(f.fees()->Item(0)->Text, QStringLiteral("Box"));
    }

    // No Enter is sent, so the 35 exists in the editor alone. Frame2Model has to close the editor
    // and take its value before it reads the cells, or the old 20 would be stored.
    void aValueInAnOpenEditorIsStored()
    {
        TFixture f;
        f.setFees({{"Box", 12.5, 7, 20, true, "B"}});
        f.view.Model2Frame();
        QLineEdit *edit = f.edit(0, TView::colMax);
        QVERIFY(edit);
        edit->setText(QStringLiteral("35"));
        f.view.Frame2Model();
        QVERIFY(!f.grid()->Editor());
        QCOMPARE(f.fees()->Item(0)->Max, 35);
    }

    // Each row gives the text typed, the cell shown afterwards and the amount that reaches the
    // model.
    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<double>("amount");
        // With a comma present the point is a thousands separator, so "1.234,5" is 1234.5.
        QTest::newRow("thousands") << "1.234,5"
                                   << "1234,50 €" << 1234.5;
        // A point without a comma is taken as the decimal sign, so "12.50" is 12.5 and not 1250.
        QTest::newRow("decimal point") << "12.50"
                                       << "12,50 €" << 12.5;
        // A text that is no number becomes 0 instead of keeping the old amount of 1.
        QTest::newRow("no amount") << "abc"
                                   << "0,00 €" << 0.0;
        QTest::newRow("with the currency") << "7 €"
                                           << "7,00 €" << 7.0;
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(double, amount);
        TFixture f;
        f.setFees({{"Box", 1, 7, 0, false, "B"}});
        f.view.Model2Frame();
        QLineEdit *edit = f.edit(0, TView::colAmount);
        QVERIFY(edit);
        // The editor offers the amount without the currency sign, although the cell shows it.
        QCOMPARE(edit->text(), QStringLiteral("1,00"));
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter closes the editor on a later turn of the event loop, so the test waits before it
        // reads the cell.
        QTRY_VERIFY(!f.grid()->Editor());
        QCOMPARE(f.grid()->Cell(0, TView::colAmount), cell);
        f.view.Frame2Model();
        QCOMPARE(f.fees()->Item(0)->Amount, amount);
    }

    // The view catches the quote key, puts a blank in its place and sets QuoteKey. The message
    // waits until the edit ends, so the user is not interrupted while typing.
    void aTypedQuoteBecomesABlankAndIsToldOnce()
    {
        TFixture f;
        f.setFees({{"Box", 1, 7, 0, false, "B"}});
        f.view.Model2Frame();
        // Both quote characters are tried in turn. The second pass also shows that flag and
        // message work again after the first edit reset them.
        for (const char *typed : {"Box\"XL", "Box'XL"}) {
            QLineEdit *edit = f.edit(0, TView::colText);
            QVERIFY(edit);
            // The editor opens with the cell's text, which is "Box" in the first pass and "Box XL"
            // in the second.
            edit->clear();
            QTest::keyClicks(edit, typed);
            QCOMPARE(edit->text(), QStringLiteral("Box XL"));
            QVERIFY(f.view.QuoteKey);
            QTest::keyClick(edit, Qt::Key_Return);
            // The message comes after the key event has returned, hence the wait. Comparing the
            // whole list also proves that it came once.
            QTRY_COMPARE(f.dialogs->texts(), QStringList{kQuoteMessage});
            QVERIFY(!f.view.QuoteKey);
            QCOMPARE(f.grid()->Cell(0, TView::colText), QStringLiteral("Box XL"));
            f.dialogs->messages.clear();
        }
        // The next edit without one tells nothing.
        QLineEdit *edit = f.edit(0, TView::colMax);
        edit->setText(QStringLiteral("3"));
        f.grid()->FinishEditing();
        // Gives a delayed message the chance to arrive; without this the empty list below would
        // prove little.
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs->texts(), QStringList());
    }

    // setText sends no key events, so the key handling never sees these quotes. They are taken out
    // when the edit ends, and without a blank in their place: Box "XL" 'A' becomes Box XL A.
    void quotesThatGotInAnotherWayAreRemoved()
    {
        TFixture f;
        f.setFees({{"Box", 1, 7, 0, false, "B"}});
        f.view.Model2Frame();
        QLineEdit *edit = f.edit(0, TView::colText);
        edit->setText(QStringLiteral("Box \"XL\" 'A'"));
        f.grid()->FinishEditing();
        QCOMPARE(f.grid()->Cell(0, TView::colText), QStringLiteral("Box XL A"));
        // No key was typed: no message.
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs->texts(), QStringList());
    }

    // The cancelled edit must not leave QuoteKey set, or the next edit would bring up the message
    // although no quote was typed in it.
    void escapeAfterAQuoteEndsIt()
    {
        TFixture f;
        f.setFees({{"Box", 1, 7, 0, false, "B"}});
        f.view.Model2Frame();
        QLineEdit *edit = f.edit(0, TView::colText);
        QTest::keyClick(edit, '"');
        QVERIFY(f.view.QuoteKey);
        QTest::keyClick(edit, Qt::Key_Escape);
        // Escape closes the editor at once, so there is no waiting here as there is after Enter.
        QVERIFY(!f.grid()->Editor());
        QVERIFY(!f.view.QuoteKey);
        QCOMPARE(f.grid()->Cell(0, TView::colText), QStringLiteral("Box"));
        // Fetched again, because the editor from before belongs to the cancelled edit.
        edit = f.edit(0, TView::colText);
        edit->setText(QStringLiteral("Paddock"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!f.grid()->Editor());
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs->texts(), QStringList());
    }

    void deletingARowAsks_data()
    {
        // The dialog result to return: 1 confirms and 2 cancels.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("OK") << 1 << QStringList{"Box", "Strom"};
        QTest::newRow("Cancel") << 2 << QStringList{"Box", "Paddock", "Strom"};
    }
    void deletingARowAsks()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        TFixture f;
        f.setFees({{"Box", 1, 7, 0, false, "B"},
                   {"Paddock", 2, 7, 0, false, "P"},
                   {"Strom", 3, 7, 0, false, "S"}});
        f.view.Model2Frame();
        // Nothing selected: nothing asked.
        f.grid()->clearSelection();
        f.view.BtnDeleteFeeClick();
        QVERIFY(f.dialogs->messages.isEmpty());

        // Any cell of the row will do. Rows count from 0 here but from 1 in the question, so row 1
        // is asked about as "Zeile 2".
        f.grid()->setCurrentCell(1, TView::colAmount);
        // Queued before the click, since the handler asks and gets its answer within the call.
        f.dialogs->answers.enqueue(answer);
        f.view.BtnDeleteFeeClick();
        QCOMPARE(f.dialogs->texts(), QStringList{"Zeile 2 löschen?"});
        QVERIFY(f.dialogs->messages.at(0).withCancel);
        QStringList texts;
        for (int row = 0; row < f.grid()->rowCount(); ++row)
            texts << f.grid()->Cell(row, TView::colText);
        QCOMPARE(texts, left);
    }

    // The check box switches the column between width 0 and 100, and its caption names what the
    // next click will do.
    void theTaxColumnToggles()
    {
        TFixture f;
        f.view.Model2Frame();
        f.view.cbMwSt->setChecked(true);
        QCOMPARE(f.grid()->ColumnWidth(TView::colTax), 100);
        QCOMPARE(f.view.cbMwSt->text(), QStringLiteral("MwSt. ausblenden"));
        // A refill keeps it shown.
        f.view.Model2Frame();
        QCOMPARE(f.grid()->ColumnWidth(TView::colTax), 100);
        f.view.cbMwSt->setChecked(false);
        QCOMPARE(f.grid()->ColumnWidth(TView::colTax), 0);
        QCOMPARE(f.view.cbMwSt->text(), QStringLiteral("MwSt. einblenden"));
    }

    void completer_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("from the settings")
            << true << "Box;Paddock;Strom" << QStringList{"Box", "Paddock", "Strom"};
        // The list is split at commas and semicolons and the parts are trimmed, but a blank inside
        // a part stays: "Strom LKW" is one word.
        QTest::newRow("commas too")
            << true << "Box, Paddock;Strom LKW" << QStringList{"Box", "Paddock", "Strom LKW"};
        // Without a settings entry the view falls back on its built-in words.
        QTest::newRow("default") << false << ""
                                 << QStringList{"Box", "LKW-Stellplatz", "Strom LKW",
                                                "Strom Wohnwagen", "Einsatzpauschale"};
    }
    void completer()
    {
        QFETCH(bool, configured);
        QFETCH(QString, config);
        QFETCH(QStringList, words);
        TFixture f;
        if (configured)
            f.setFeeTexts(config);
        f.setFees({{"Box", 1, 7, 0, false, "B"}});
        f.view.Model2Frame();
        QCOMPARE(f.grid()->Column(TView::colText).Items, words);
        QLineEdit *edit = f.edit(0, TView::colText);
        QVERIFY(edit && edit->completer());
        // Searches with the first three letters of the last word in lower case, such as "ein" for
        // Einsatzpauschale. The current completion is the first match, so in a new data row no
        // earlier word may start with the same three letters as the last.
        edit->completer()->setCompletionPrefix(words.last().left(3).toLower());
        QCOMPARE(edit->completer()->currentCompletion(), words.last());

        // A text typed earlier is offered too.
        edit->setText(QStringLiteral("Reithalle"));
        f.grid()->FinishEditing();
        // Nothing was written back, so the refill brings "Box" into the cell again. Reithalle can
        // then come from the history alone.
        f.view.Model2Frame();
        edit = f.edit(0, TView::colText);
        QVERIFY(edit && edit->completer());
        edit->completer()->setCompletionPrefix(QStringLiteral("rei"));
        QCOMPARE(edit->completer()->currentCompletion(), QStringLiteral("Reithalle"));
    }

    // The wiring, through the widgets' own events: click a cell, type, Enter.
    void clickTypeAndEnter()
    {
        TFixture f;
        f.setFees({{"Box", 1, 7, 0, false, "B"}});
        // The clicks below aim at cell positions, so the window has to be on screen and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.view.Model2Frame();
        QTest::mouseClick(f.view.BtnNewFee, Qt::LeftButton);
        QCOMPARE(f.grid()->rowCount(), 2);
        // Clicks the middle of a cell. The click goes to the viewport because visualRect gives
        // viewport coordinates. Returns null if it opened no line edit.
        const auto click = [&f](int aRow, int aCol) {
            const QRect cell = f.grid()->visualRect(f.grid()->model()->index(aRow, aCol));
            QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
            return qobject_cast<QLineEdit *>(f.grid()->Editor());
        };
        QLineEdit *edit = click(1, TView::colText);
        QVERIFY(edit);
        // The apostrophe goes through the same key handling as in the tests above and ends up as a
        // blank.
        QTest::keyClicks(edit, "Strom'LKW");
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(f.grid()->Cell(1, TView::colText), QStringLiteral("Strom LKW"));
        QTRY_COMPARE(f.dialogs->texts(), QStringList{kQuoteMessage});
        edit = click(1, TView::colAmount);
        QVERIFY(edit);
        // The new row has no amount yet, so the typed text is the whole entry.
        QTest::keyClicks(edit, "1.234,5");
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(f.grid()->Cell(1, TView::colAmount), QStringLiteral("1234,50 €"));

        f.view.Frame2Model();
        QCOMPARE(f.fees()->Count(), 2);
        QCOMPARE(f.fees()->Item(1)->Text, QStringLiteral("Strom LKW"));
        QCOMPARE(f.fees()->Item(1)->Amount, 1234.5);
    }
};

// Supplies main() with an application object for the widgets. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFeesView)
#include "tst_feesview.moc"
