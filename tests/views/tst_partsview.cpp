/*
 * Drives the parts list of a tournament through cell edits, buttons, keys and mouse, and checks
 * what reaches the model, the module list, the grid and the dialogs. Nearly all tests build a
 * TFixture, which opens a show, adds catalogue data and puts a visible view on the show's parts
 * module. A test typically changes a part directly, calls Model2Frame to bring the change into the
 * grid, acts through a handler or a widget event, and compares. Message boxes go to a recording
 * guard whose texts the tests read, while TShowObserver keeps the notifications of the show.
 */
#include "../domain/DomainTestSupport.h"
#include "KOBUGrid.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleVersions.h"
#include "KOBUOpenedShow.h"
#include "KOBUPartDialogs.h"
#include "KOBUTestSupport.h"
#include "KOBUText.h"
#include "KOBUUIFMXFrameTournamentParts.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using TView = TKOBUFMXFrameTournamentParts;
using TPart = THvkKobuTournamentPartData;
using TDef = THvkKobuTournamentPartDef;

// feeEdits compares this text as a whole with what the dialog received, so it has to match the
// view's note character for character.
const QString kLateEntryNote = QStringLiteral(
    "Bei \"Late Entry\" wird der zusätzliche Organisationsbeitrag nicht berücksichtigt (siehe "
    "Durchführungsbestimmungen zu § 34.2).");

// Records what the show tells its observers, with the titles the module list would show at
// that moment.
struct TShowObserver : IKOBUModelObserver
{
    TShowObserver(THvkKobuTournamentData *aShow, TKOBUModuleTournamentParts *aModule)
        : show(aShow)
        , module(aModule)
    {
        show->Subscribe(this);
    }
    // Unsubscribing keeps the show from calling an observer that no longer exists. The QPointer is
    // null when the show was destroyed first, and then there is nothing to unsubscribe from.
    ~TShowObserver() override
    {
        if (show)
            show->UnSubscribe(this);
    }
    void ReceiveNotification(int aMessage) override
    {
        // Each notification appends one entry to messages and one to titles, so titles[i] is the
        // state of the module list at the moment of messages[i].
        messages << aMessage;
        QStringList listed;
        QList<TKOBUModuleBase *> modules;
        // With the module gone an empty list is still recorded below, which keeps both lists the
        // same length.
        if (module)
            module->AddModulesToShow(modules);
        for (TKOBUModuleBase *m : modules)
            listed << m->GetTitle();
        titles << listed;
    }

    QPointer<THvkKobuTournamentData> show;
    QPointer<TKOBUModuleTournamentParts> module;
    QList<int> messages;
    QList<QStringList> titles;
};

// The show 4712 as the program opens it, its competitions overview and the parts view on
// it. The catalogue knows the definitions of the show's competitions (1 and 3 LP-DRE-A,
// 2 LP-SPR-A), a WB definition and WB1000, with a price table for LP dressage and show
// jumping; the show has two days, a highest additional fee of 25 and one template.
// Without aWithWB1000 the catalogue has no WB1000.
struct TFixture
{
    // Catalogue, price table, fee limit and template are filled first, then the sub modules are
    // built, and last the view gets its controller and module and creates its rows from all of
    // this.
    explicit TFixture(bool aWithWB1000 = true)
    {
        // Two dates give the show two days, so dayAndTimeOfDay expects 1 and 2 to be accepted and
        // 3 to be refused.
        show()->DatesAsString = QStringLiteral("20250607;20250608");
        // With zero here the LP fees expected in feeEdits are the table's 7,5 plus the edited
        // amounts and nothing else.
        show()->AdditionalNenngeld = 0;
        // The last argument is the highest prize money: otherCellEdits sets 1500 on an LP-DRE-A
        // part and expects the price rules to bring it down to this 1000.
        def(QStringLiteral("LP-DRE-A"), TLPO2008Type::lpo2008LPO, QStringLiteral("DRE"), 1000);
        def(QStringLiteral("LP-SPR-A"), TLPO2008Type::lpo2008LPO, QStringLiteral("SPR"), 1000);
        def(QStringLiteral("WB-DRE"), TLPO2008Type::lpo2008WBO, QStringLiteral("DRE"), 300);
        if (aWithWB1000)
            def(QStringLiteral("WB1000"), TLPO2008Type::lpo2008WBO, QStringLiteral("SOS"), 500);
        // Amounts are texts with a decimal comma. The 7,5 is the base of the LP entry fees in
        // feeEdits: an amount of 3 gives 7,5 + 3 = 10,5.
        DomainTest::FillPriceTable(table, {{{"lpwb", "lp"},
                                            {"TN", "x"},
                                            {"EM", "*"},
                                            {"Klassen", "A"},
                                            {"gpvon", "0"},
                                            {"gpbis", "10000"},
                                            {"ENOK", "x"},
                                            {"STNEOK", "x"},
                                            {"EiVA", "12"},
                                            {"NGVA", "7,5"},
                                            {"SGVA", "5"}}});
        opened.Version->Catalog()->PriceTable().FillFrom(&table);
        setMaxZusatz(QStringLiteral("25"));
        auto templ = std::make_unique<TPart>(show());
        templ->TemplateID = QStringLiteral("LP-DRE-A");
        templ->Bezeichnung1 = QStringLiteral("Vorlage Dressur");
        // A number other than the next free one shows that a part made from the template does not
        // take it over: listChanges expects 4, not 7.
        templ->SetNumber(7);
        // Not zero, so that listChanges can tell the new part, which must have 0, from the
        // template, which must keep 4711.
        templ->HvID = 4711;
        templ->Geld = 200;
        // The list takes ownership, so templ must not be used after this line.
        parts()->TemplatesTP().AddItem(std::move(templ));

        // Parts() is read only after the sub modules are built, because the observer and the view
        // have to work with this very module.
        opened.VersionModule->CreateSubModules();
        module = opened.VersionModule->Parts();
        // Subscribed after the show's data is set up, so the tests count notifications from zero.
        observer = std::make_unique<TShowObserver>(show(), module);
        // Opening a module is only recorded here, which lets openingAPart check which one was
        // asked for without showing a second view.
        controller.SetDoDisplayChangeSelectModule(
            [this](TKOBUModuleBase *aModule) { selected << aModule; });
        view.SetController(&controller);
        view.SetModule(module);
        // The design widths add up to 1220, so 1600 leaves room for columns that grow to fit their
        // headers and texts.
        view.resize(1600, 600);
        view.show();
        view.Model2Frame();
    }

    // Adds one definition under the given key. Only LPO definitions get the class A; for a WB one
    // the class stays empty, which fill sees as an empty cell. The returned pointer is still owned
    // by the catalogue.
    TDef *def(const QString &aKey, TLPO2008Type aLPWB, const QString &aDis, double aMaxGeld)
    {
        auto d = std::make_unique<TDef>();
        d->TemplateID = aKey;
        d->Pruefungssschluessel = aKey;
        d->LPWB = aLPWB;
        d->Disziplin = aDis;
        d->Klasse = aLPWB == TLPO2008Type::lpo2008LPO ? QStringLiteral("A") : QString();
        d->TPTyp = TLPO2008TPTyp::lpo2008ptNormal;
        d->MaxGeld = aMaxGeld;
        d->Bezeichnung1 = QStringLiteral("Definition ") + aKey;
        TDef *result = d.get();
        opened.Version->Catalog()->Add(std::move(d));
        return result;
    }

    // Replaces the whole set of configurations. An empty value sends an empty array, which removes
    // the limit altogether instead of setting it to zero. A filled view sees the change only after
    // the next Model2Frame.
    void setMaxZusatz(const QString &aValue)
    {
        QJsonArray configs;
        if (!aValue.isEmpty())
            configs.append(QJsonObject{{"MTyp", "VVO"},
                                       {"name", QStringLiteral("KOBU Zusatzgebühr")},
                                       {"dt", "3"},
                                       {"value", aValue}});
        show()->Settings()->Configs()->SetAsJSON(configs);
    }

    THvkKobuTournamentData *show() const { return opened.Show; }
    THvkKobuTournamentPartsData *parts() const { return opened.Show->TournamentParts(); }
    TPart *part(int i) const { return parts()->Item(i); }
    TKOBUGrid *grid() const { return view.PartsGrid; }

    // The texts of one row in column order, so a test can compare the row in one step and also
    // notices a moved column.
    QStringList row(int aRow) const
    {
        QStringList cells;
        for (int col = 0; col < grid()->ColumnCount(); ++col)
            cells << grid()->Cell(aRow, col);
        return cells;
    }

    // A cell's text set as an editor leaves it, then the view's handler.
    void editDone(int aRow, int aCol, const QString &aText)
    {
        // The handler is given only the position, so the new text has to be in the cell before it
        // is called. No editor is involved, and the cell's editable flag plays no part.
        grid()->SetCell(aRow, aCol, aText);
        view.PartsGridCellEditDone(aRow, aCol);
    }

    // The name column is never editable, and the grid selects whole rows, so this picks a part
    // without going near an editor.
    void select(int aRow) { grid()->setCurrentCell(aRow, TView::colName1); }

    QList<int> numbers() const
    {
        QList<int> result;
        for (int i = 0; i < parts()->Count(); ++i)
            result << part(i)->Number();
        return result;
    }

    // Parts list, module list and grid rows hold the same competitions in the same order.
    bool sameOrder() const
    {
        TKOBUModulesList<TKOBUModuleTournamentPart> &list = module->PartList();
        // The counts are compared first, so that the index in the loop is valid for all three
        // lists.
        if (list.Count() != parts()->Count() || grid()->rowCount() != parts()->Count())
            return false;
        for (int i = 0; i < parts()->Count(); ++i) {
            // Compared by pointer and not by number, because two parts may carry the same number
            // and a swap of them would otherwise go unnoticed.
            if (list.Items(i)->MyModel() != part(i) || grid()->RowObject(i) != part(i))
                return false;
        }
        return true;
    }

    QColor background(int aRow, int aCol) const
    {
        return grid()->item(aRow, aCol)->background().color();
    }

    // Members are destroyed in reverse order. The guard comes first so that it is in place before
    // any other member is built and until the last one is gone.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUOpenedShow opened;
    TKOBUModelValueObject table;
    TKOBUModuleTournamentParts *module = nullptr;
    // Declared after the opened show, so it is destroyed earlier and can unsubscribe while the
    // show is still there.
    std::unique_ptr<TShowObserver> observer;
    TKOBUController controller;
    QList<TKOBUModuleBase *> selected;
    // Last member, hence destroyed first, while the controller, the module and the list written by
    // the controller's callback still exist.
    TView view;
};

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. Since every test sets up its own show, no change carries
// over to the next one.
class TestPartsView : public QObject
{
    Q_OBJECT

private slots:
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
        QCOMPARE(headers, (QStringList{"Nr.", "Bezeichnung", "Zusatz", "LP/WB", "DIS", "Klasse",
                                       "*", "Geldpreis", "Tag", "Tageszeit", "Orgbetrag",
                                       "Zusatzgeb.", "Einsatz", "Startgeld", "Startplätze"}));
        // The design widths are the least widths: a short column grows to what its header
        // and its texts need, the names keep theirs.
        const QList<int> design{30, 250, 200, 40, 40, 40, 40, 60, 30, 90, 80, 80, 80, 80, 80};
        const QHeaderView *header = grid->horizontalHeader();
        // The style puts the header margin on both sides of the text, so it counts twice in the
        // width a header needs.
        const int margins =
            2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int col = 0; col < grid->ColumnCount(); ++col) {
            QCOMPARE(grid->Column(col).Width, design[col]);
            QVERIFY2(widths[col] >= design[col], qPrintable(headers[col]));
            QVERIFY2(header->fontMetrics().horizontalAdvance(headers[col]) + margins <= widths[col],
                     qPrintable(headers[col]));
        }
        QCOMPARE(widths[TView::colName1], 250);
        QCOMPARE(widths[TView::colName2], 200);
        // The strict comparison asks for some room beyond the bare text, so that the cell is not
        // cut off.
        for (int col : {TView::colDIS, TView::colTimeOfDay})
            QVERIFY(grid->fontMetrics().horizontalAdvance(grid->Cell(1, col)) < widths[col]);
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 28);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        const Qt::Alignment trailing = Qt::AlignRight | Qt::AlignVCenter;
        for (int col : {TView::colGeld, TView::colSockel, TView::colZusatz, TView::colEinsatz,
                        TView::colStartgeld, TView::colStartPlaces})
            QCOMPARE(grid->Column(col).Alignment, trailing);
        QCOMPARE(grid->Column(TView::colName1).Alignment, Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(grid->Column(TView::colNumber).Alignment, Qt::AlignHCenter | Qt::AlignVCenter);
        // The position in this list is what an edit stores: dayAndTimeOfDay picks index 2 and
        // expects tpdtAfterNoon. Moving an entry therefore changes the meaning of the others. The
        // first entry is a blank and stands for no time of day.
        QCOMPARE(grid->Column(TView::colTimeOfDay).Items,
                 (QStringList{" ", "vormittags", "nachmittags", "abends", "mittags"}));
        for (int col = 0; col < grid->ColumnCount(); ++col) {
            // This is the setting for the whole column. Single cells can still be locked by their
            // flags: fill expects the Einsatz cell of an LP row to be read-only although its
            // column is listed here.
            const bool editable =
                QList<int>{TView::colNumber,     TView::colDay,    TView::colTimeOfDay,
                           TView::colSockel,     TView::colZusatz, TView::colEinsatz,
                           TView::colStartPlaces}
                    .contains(col);
            QCOMPARE(grid->Column(col).Editable, editable);
        }

        const struct
        {
            QPushButton *button;
            const char *text;
            bool bold;
        } buttons[] = {
            {f.view.BtnNewPart, "neue Prüfung [Einfg]", false},
            {f.view.BtnDeletePart, "Prüfung löschen", false},
            {f.view.BtnClonePArt, "Prüfung Kopieren", false},
            {f.view.BtnNewFromTemplate, "Prüfung von Vorlage", false},
            {f.view.BtnSort, "nach Nummer sortieren", false},
            {f.view.BtnNumbering, "Nummerierung anpassen", false},
            {f.view.BtnUP, "nach oben [Strg+auf]", true},
            {f.view.BtnDown, "nach unten [Strg+ab]", true},
            {f.view.ButtonEdit, "Prüfung bearbeiten [F2]", false},
            {f.view.BtnWB1000, "freier Wettbewerb", false},
        };
        for (const auto &b : buttons) {
            // The literals are plain char arrays with umlauts, so they have to be decoded as UTF-8
            // before comparing.
            QCOMPARE(b.button->text(), QString::fromUtf8(b.text));
            QCOMPARE(b.button->font().bold(), b.bold);
            QVERIFY(!b.button->icon().isNull());
        }
        QCOMPARE(f.view.BtnNewPart->font().pixelSize(), 12);
    }

    void fill()
    {
        TFixture f;
        TPart *p = f.part(0);
        // Set directly on the part, no price rule runs, so the row shows 1500 € although the
        // definition allows only 1000.
        p->Geld = 1500;
        p->Sockelbetrag = 12.5;
        p->Zusatzgebuehr = 2;
        p->NennGeld = 19.5;
        p->Startgeld = 5.5;
        // Day 0 is shown as an empty cell, not as a zero.
        p->TDay = 0;
        p->TimeOfDay = TVTournamentPartDayTime::tpdtNoon;
        p->MaxStartPlaces = 40;
        // This flag alone decides the violet text checked below; the second part does not have it
        // set and stays black.
        p->EiBeiStart = true;
        // Type, discipline and class come from the definition, not from the part: with WB-DRE the
        // row shows WB, DRE and no class, while the part is still called Springprüfung.
        f.part(1)->TemplateID = QStringLiteral("WB-DRE");
        f.part(1)->Bezeichnung2 = QStringLiteral("für Junioren");
        f.part(1)->TDay = 2;
        f.part(1)->TimeOfDay = TVTournamentPartDayTime::tpdtEvening;
        f.view.Model2Frame();
        QCOMPARE(f.grid()->rowCount(), 3);
        QCOMPARE(f.row(0),
                 (QStringList{"1", "Dressurprüfung", "Kl. A", "LP", "DRE", "A", "", "1500 €", "",
                              "mittags", "12,50 €", "2,00 €", "19,50 €", "5,50 €", "40"}));
        QCOMPARE(f.row(1),
                 (QStringList{"2", "Springprüfung", "für Junioren", "WB", "DRE", "", "", "400 €",
                              "2", "abends", "0,00 €", "0,00 €", "10,00 €", "5,50 €", "0"}));
        QCOMPARE(f.grid()->RowObject(2), f.part(2));
        // The whole row of a part whose fee is due at the start is violet.
        for (int col = 0; col < f.grid()->ColumnCount(); ++col) {
            QCOMPARE(f.grid()->item(0, col)->foreground().color(),
                     QColor::fromRgba(TKOBUGrid::RowViolet));
            QCOMPARE(f.grid()->item(1, col)->foreground().color(), QColor(Qt::black));
        }
        // "Einsatz" is edited for WB parts only; the additional fee while there is a limit.
        const auto editable = [&](int aRow, int aCol) {
            return bool(f.grid()->item(aRow, aCol)->flags() & Qt::ItemIsEditable);
        };
        QVERIFY(!editable(0, TView::colEinsatz));
        QVERIFY(editable(1, TView::colEinsatz));
        QVERIFY(editable(0, TView::colZusatz));
        QVERIFY(!editable(0, TView::colName1));
        QCOMPARE(f.view.maxZusatz, 25.0);

        // Without a limit Model2Frame sets maxZusatz to 0, takes the column's width down to 0 and
        // locks its cells.
        f.setMaxZusatz(QString());
        f.view.Model2Frame();
        QCOMPARE(f.view.maxZusatz, 0.0);
        QCOMPARE(f.grid()->ColumnWidth(TView::colZusatz), 0);
        QVERIFY(!editable(0, TView::colZusatz));
        // Bringing the limit back must restore the column to at least its design width of 80, so
        // the hidden width may not stick.
        f.setMaxZusatz(QStringLiteral("25"));
        f.view.Model2Frame();
        QVERIFY(f.grid()->ColumnWidth(TView::colZusatz) >= 80);
    }

    void numberEdits()
    {
        TFixture f;
        // Another part has 3: corrected to the next free number, which the list shows.
        f.editDone(0, TView::colNumber, QStringLiteral("3"));
        // The numbers 1, 2 and 3 are in use, so the typed 3 becomes 4.
        QCOMPARE(f.part(0)->Number(), 4);
        QCOMPARE(f.grid()->Cell(0, TView::colNumber), QStringLiteral("4"));
        // One notification for the edit, and the titles recorded with it already contain the 4:
        // the part has its final number before the observers are told.
        QCOMPARE(f.observer->messages, QList<int>{107});
        QVERIFY(f.observer->titles[0].contains(QStringLiteral("4 Dressurprüfung")));
        // The message follows once the editor is gone.
        QVERIFY(f.dialogs->messages.isEmpty());
        // The message does not come from within the handler, as the check above proves, so the
        // event loop has to run until it arrives.
        QTRY_COMPARE(f.dialogs->messages.size(), 1);
        const TKOBURecordingDialogs::Message &m = f.dialogs->messages[0];
        QCOMPARE(m.text, QStringLiteral("Nummer 3 ist bereits vergeben!\r\n\r\nDie "
                                        "Prüfungsnummer wird auf 4 korrigiert.\r\nBitte "
                                        "überprüfen."));
        QCOMPARE(m.caption, QStringLiteral("ACHTUNG!"));
        QVERIFY(m.ignoreKeys);

        // No number: -1, which no other part has.
        f.editDone(1, TView::colNumber, QStringLiteral("abc"));
        QCOMPARE(f.part(1)->Number(), -1);
        // The -1 is told to the observers like any other number, but it is no correction and
        // brings no further message.
        QCOMPARE(f.observer->messages, (QList<int>{107, 107}));
        QCOMPARE(f.dialogs->messages.size(), 1);
    }

    void dayAndTimeOfDay()
    {
        TFixture f;
        const struct
        {
            const char *typed;
            int day;
            const char *cell;
        } days[] = {{"2", 2, "2"}, {"3", -1, ""}, {"0", -1, ""}, {"x", -1, ""}, {"1", 1, "1"}};
        // All cases run on the same part, so a refused input has to clear the day left by the one
        // before: after 2, typing 3 gives -1 and an empty cell. The final 1 shows that a valid day
        // is taken again afterwards.
        for (const auto &d : days) {
            f.editDone(0, TView::colDay, QString::fromUtf8(d.typed));
            QCOMPARE(f.part(0)->TDay, d.day);
            QCOMPARE(f.grid()->Cell(0, TView::colDay), QString::fromUtf8(d.cell));
        }

        // The time of day by the index chosen.
        const auto openCombo = [&](int aRow) {
            // Opens the cell's real editor and returns it, or null when the editor is not a combo
            // box.
            f.grid()->setCurrentCell(aRow, TView::colTimeOfDay);
            f.grid()->edit(f.grid()->model()->index(aRow, TView::colTimeOfDay));
            return qobject_cast<QComboBox *>(f.grid()->Editor());
        };
        QComboBox *combo = openCombo(0);
        QVERIFY(combo);
        // Changing the index touches only the editor. The part gets its new time when
        // FinishEditing closes it.
        combo->setCurrentIndex(2);
        QVERIFY(f.grid()->FinishEditing());
        QCOMPARE(f.part(0)->TimeOfDay, TVTournamentPartDayTime::tpdtAfterNoon);
        QCOMPARE(f.grid()->Cell(0, TView::colTimeOfDay), QStringLiteral("nachmittags"));
        combo = openCombo(0);
        combo->setCurrentIndex(0);
        QVERIFY(f.grid()->FinishEditing());
        QCOMPARE(f.part(0)->TimeOfDay, TVTournamentPartDayTime::tpdtNone);

        // A noon part keeps its time when the editor closes untouched.
        f.part(1)->TimeOfDay = TVTournamentPartDayTime::tpdtNoon;
        f.view.Model2Frame();
        // Noon is the last of the choices. If the editor opened on another entry, closing it
        // without a change would overwrite the part's time, hence the check of its text first.
        combo = openCombo(1);
        QCOMPARE(combo->currentText(), QStringLiteral("mittags"));
        QVERIFY(f.grid()->FinishEditing());
        QCOMPARE(f.part(1)->TimeOfDay, TVTournamentPartDayTime::tpdtNoon);
        QCOMPARE(f.grid()->Cell(1, TView::colTimeOfDay), QStringLiteral("mittags"));
    }

    // Fee cells: what is stored, what the cells show, the red mark of a corrected amount.
    void feeEdits_data()
    {
        // The kind chooses how feeEdits prepares the first part, and red tells whether the edited
        // cell must carry the mark of a corrected amount.
        QTest::addColumn<QString>("kind"); // "LP", "WB", "WB late"
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("red");
        QTest::addColumn<double>("sockel");
        QTest::addColumn<double>("zusatz");
        QTest::addColumn<double>("nenngeld");
        QTest::addColumn<bool>("note");
        const int org = TView::colSockel;
        const int zus = TView::colZusatz;
        // LP: stored, then the fees proposed from the price table (7,50 + amounts).
        QTest::newRow("Orgbetrag LP 3") << "LP" << org << "3"
                                        << "3,00 €" << false << 3.0 << 0.0 << 10.5 << false;
        // The cap comes before the fee: 8 is cut to 5, and the entry fee is 7,5 + 5 = 12,5, not
        // 15,5.
        QTest::newRow("Orgbetrag LP 8 capped to 5")
            << "LP" << org << "8"
            << "5,00 €" << true << 5.0 << 0.0 << 12.5 << false;
        // WB: the entry fee follows the amount.
        QTest::newRow("Orgbetrag WB 3") << "WB" << org << "3"
                                        << "3,00 €" << false << 3.0 << 0.0 << 13.0 << false;
        // WB with late entry: the amount is stored, the entry fee stays; a note.
        QTest::newRow("Orgbetrag WB late 3") << "WB late" << org << "3"
                                             << "3,00 €" << false << 3.0 << 0.0 << 10.0 << true;
        // Cut to the limit of 25 set by the fixture, which gives an entry fee of 7,5 + 25 = 32,5.
        QTest::newRow("Zusatzgeb. LP 40 of 25")
            << "LP" << zus << "40"
            << "25,00 €" << true << 0.0 << 25.0 << 32.5 << false;
        // A negative amount becomes 0. That counts as a correction, so the cell turns red, and the
        // fee stays at the base of 7,5.
        QTest::newRow("Zusatzgeb. LP -5") << "LP" << zus << "-5"
                                          << "0,00 €" << true << 0.0 << 0.0 << 7.5 << false;
        // A WB part does not use the table's 7,5. Its own entry fee of 10 goes up by the amount:
        // 10 + 2,5 = 12,5.
        QTest::newRow("Zusatzgeb. WB 2,5") << "WB" << zus << "2,5"
                                           << "2,50 €" << false << 0.0 << 2.5 << 12.5 << false;
        // Both rules at once: 30 is cut to 25 and marked red, while the late entry keeps the fee
        // at 10 and brings the note.
        QTest::newRow("Zusatzgeb. WB late 30") << "WB late" << zus << "30"
                                               << "25,00 €" << true << 0.0 << 25.0 << 10.0 << true;
        // Text that is no number is read as 0 without a red mark, unlike the -5 above, which is a
        // number outside the range.
        QTest::newRow("Orgbetrag LP abc") << "LP" << org << "abc"
                                          << "0,00 €" << false << 0.0 << 0.0 << 7.5 << false;
    }
    void feeEdits()
    {
        QFETCH(QString, kind);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(bool, red);
        QFETCH(double, sockel);
        QFETCH(double, zusatz);
        QFETCH(double, nenngeld);
        QFETCH(bool, note);
        TFixture f;
        TPart *p = f.part(0);
        // The first part of the show has an LP definition, so only the WB kinds need another one.
        if (kind != QLatin1String("LP"))
            p->TemplateID = QStringLiteral("WB-DRE");
        p->HasLateEntry = kind == QLatin1String("WB late");
        // Fills the rows again, so that the edit starts from a grid that knows the changed
        // definition and late entry.
        f.view.Model2Frame();
        f.editDone(0, col, typed);
        QCOMPARE(p->Sockelbetrag, sockel);
        QCOMPARE(p->Zusatzgebuehr, zusatz);
        QCOMPARE(p->NennGeld, nenngeld);
        QCOMPARE(f.grid()->Cell(0, col), cell);
        QCOMPARE(f.background(0, col),
                 QColor::fromRgba(red ? TKOBUGrid::CellRed : TKOBUGrid::CellWhite));
        // Editing one amount must also refresh the fee cells of the row, so these are compared
        // with the values stored in the part, whatever column was typed in.
        QCOMPARE(f.grid()->Cell(0, TView::colEinsatz),
                 KOBUText::MoneyText(nenngeld) + QStringLiteral(" €"));
        QCOMPARE(f.grid()->Cell(0, TView::colStartgeld),
                 KOBUText::MoneyText(p->Startgeld) + QStringLiteral(" €"));
        // The note arrives through the event loop. Without this call it would be missing where
        // expected, and an empty list would prove nothing in the other cases.
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs->texts(), note ? QStringList{kLateEntryNote} : QStringList());
        if (note)
            QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Info"));
    }

    void otherCellEdits()
    {
        TFixture f;
        // The entry fee can be edited for WB parts only, so the second part gets a WB definition
        // first.
        f.part(1)->TemplateID = QStringLiteral("WB-DRE");
        f.view.Model2Frame();
        // A decimal point is accepted as well as a comma; the cell then shows the amount with a
        // comma.
        f.editDone(1, TView::colEinsatz, QStringLiteral("12.50"));
        QCOMPARE(f.part(1)->NennGeld, 12.5);
        QCOMPARE(f.grid()->Cell(1, TView::colEinsatz), QStringLiteral("12,50 €"));
        // Text that is no number stores 99999 and not 0.
        f.editDone(0, TView::colStartPlaces, QStringLiteral("x"));
        QCOMPARE(f.part(0)->MaxStartPlaces, 99999);
        f.editDone(0, TView::colStartPlaces, QStringLiteral("30"));
        QCOMPARE(f.part(0)->MaxStartPlaces, 30);

        // Prize money above the definition's highest is capped by the price rules, and the
        // row shows it.
        f.part(0)->Geld = 1500;
        f.view.Model2Frame();
        QCOMPARE(f.grid()->Cell(0, TView::colGeld), QStringLiteral("1500 €"));
        // Editing an amount of an LP part runs the price rules over the whole part, which is what
        // cuts the prize money from 1500 to the definition's 1000.
        f.editDone(0, TView::colSockel, QStringLiteral("1"));
        QCOMPARE(f.part(0)->Geld, 1000.0);
        QCOMPARE(f.grid()->Cell(0, TView::colGeld), QStringLiteral("1000 €"));
        // None of these edits notifies the observers, while an edit of the number does, since the
        // number is part of the title in the module list.
        QVERIFY(f.observer->messages.isEmpty());
    }

    // Through real widget events: a click opens the editor with the plain value, Enter stores.
    void realEditorAndLeavingWhileEditing()
    {
        TFixture f;
        // Mouse events reach the grid reliably only once the window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.part(0)->Sockelbetrag = 2.5;
        f.part(0)->MaxStartPlaces = 40;
        f.view.Model2Frame();
        TKOBUGrid *grid = f.grid();
        const auto click = [grid](int aRow, int aCol) {
            // The cell has to be inside the viewport before its rectangle is taken, or the click
            // would land elsewhere.
            grid->scrollTo(grid->model()->index(aRow, aCol));
            const QRect cell = grid->visualRect(grid->model()->index(aRow, aCol));
            // Item views receive mouse events on their viewport, and visualRect is in its
            // coordinates. The result is null when the click opened no line edit.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            return qobject_cast<QLineEdit *>(grid->Editor());
        };
        QLineEdit *edit = click(0, TView::colSockel);
        QVERIFY(edit);
        // The editor shows the bare amount, without the euro sign of the cell.
        QCOMPARE(edit->text(), QStringLiteral("2,50"));
        // Selecting the old text makes the typed key replace it; otherwise the 4 would be added to
        // 2,50.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("4"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!grid->Editor());
        QCOMPARE(f.part(0)->Sockelbetrag, 4.0);
        QCOMPARE(grid->Cell(0, TView::colSockel), QStringLiteral("4,00 €"));

        edit = click(0, TView::colStartPlaces);
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("40"));
        edit->selectAll();
        // No Enter follows, so the 2 exists only in the editor when the view is left.
        QTest::keyClicks(edit, QStringLiteral("2"));
        // Leaving the view stores what is in the editor.
        f.view.Frame2Model();
        QVERIFY(!grid->Editor());
        QCOMPARE(f.part(0)->MaxStartPlaces, 2);
    }

    // Every change of the list keeps parts list, module list and grid in one order.
    void listChanges_data()
    {
        // Row is the line selected before the action, with -1 for no selection. An empty question
        // means that no message box may appear, and a name ending in cancel leaves the dialog by
        // its cancel button.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("question");
        const QList<int> base{1, 2, 3};
        QTest::newRow("new") << "new" << base << -1 << QList<int>{1, 2, 3, 4} << "";
        QTest::newRow("new, cancelled") << "new cancel" << base << -1 << base << "";
        QTest::newRow("WB1000")
            << "wb1000" << base << -1 << QList<int>{1, 2, 3, 4}
            << "Neuen frei definierbaren Wettbewerb\r\n(Prüfungsschlüssel WB1000)\r\nhinzufügen?";
        QTest::newRow("template") << "template" << base << -1 << QList<int>{1, 2, 3, 4} << "";
        QTest::newRow("template, cancelled") << "template cancel" << base << -1 << base << "";
        // The copy gets the next number after the highest, 4, and not the one after the copied
        // part.
        QTest::newRow("copy") << "copy" << base << 1 << QList<int>{1, 2, 3, 4}
                              << "Prüfung 2 kopieren?";
        // A new part goes where its number sorts it.
        QTest::newRow("copy, numbers 5 1 9") << "copy" << QList<int>{5, 1, 9} << 0
                                             << QList<int>{1, 5, 9, 10} << "Prüfung 5 kopieren?";
        // Deleting leaves a gap: the remaining parts keep 1 and 3.
        QTest::newRow("delete") << "delete" << base << 1 << QList<int>{1, 3}
                                << "Prüfung 2 löschen?";
        // Moving a part changes its place but not its number, so the list may end up unsorted, as
        // in 1, 3, 2.
        QTest::newRow("up") << "up" << base << 2 << QList<int>{1, 3, 2} << "";
        // At the edge of the list the move does nothing, and the observers hear nothing either.
        QTest::newRow("up, first") << "up" << base << 0 << base << "";
        QTest::newRow("down") << "down" << base << 0 << QList<int>{2, 1, 3} << "";
        QTest::newRow("down, last") << "down" << base << 2 << base << "";
        QTest::newRow("sort, equal numbers")
            << "sort" << QList<int>{2, 1, 2} << 0 << QList<int>{1, 2, 2}
            << "Alle Prüfungen nach ihrer Nummer sortieren?";
        // Numbers are given by place in the list: 5, 9, 7 becomes 1, 2, 3 without the parts being
        // sorted first.
        QTest::newRow("renumber") << "renumber" << QList<int>{5, 9, 7} << 0 << QList<int>{1, 2, 3}
                                  << "Alle Prüfungen neu nummerieren?";
    }
    void listChanges()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, before);
        QFETCH(int, row);
        QFETCH(QList<int>, after);
        QFETCH(QString, question);
        TFixture f;
        for (int i = 0; i < before.size(); ++i)
            f.part(i)->SetNumber(before[i]);
        f.view.Model2Frame();
        // Remembers which parts existed before the action. The pointers turn null for a part that
        // is deleted, so they can be read afterwards.
        QList<QPointer<TPart>> old;
        for (int i = 0; i < f.parts()->Count(); ++i)
            old << f.part(i);
        if (row >= 0)
            f.select(row);

        TView &v = f.view;
        const bool cancel = action.endsWith(QLatin1String(" cancel"));
        if (action.startsWith(QLatin1String("new"))) {
            // The handler has to be set up before the click, because the modal dialog runs inside
            // it and the click returns only when the dialog is closed.
            WhenModal<TPartSelectorDlg>([cancel](TPartSelectorDlg *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("neue Prüfung"));
                d->RadioLP->click();
                (cancel ? d->ButtonCancel : d->ButtonOK)->click();
            });
            v.BtnNewPartClick();
        } else if (action.startsWith(QLatin1String("template"))) {
            WhenModal<TPartFromTemplateDlg>([cancel](TPartFromTemplateDlg *d) {
                QCOMPARE(d->Grid->rowCount(), 1);
                (cancel ? d->ButtonCancel : d->ButtonOK)->click();
            });
            v.BtnNewFromTemplateClick();
        } else if (action == QLatin1String("wb1000")) {
            v.BtnWB1000Click();
        } else if (action == QLatin1String("copy")) {
            v.BtnClonePArtClick();
        } else if (action == QLatin1String("delete")) {
            v.BtnDeletePartClick();
        } else if (action == QLatin1String("up")) {
            // Up and down go through the keyboard here, so the grid's Ctrl shortcuts are tested
            // along with the move itself.
            QTest::keyClick(f.grid(), Qt::Key_Up, Qt::ControlModifier);
        } else if (action == QLatin1String("down")) {
            QTest::keyClick(f.grid(), Qt::Key_Down, Qt::ControlModifier);
        } else if (action == QLatin1String("sort")) {
            v.BtnSortClick();
        } else if (action == QLatin1String("renumber")) {
            v.BtnNumberingClick();
        }
        QCOMPARE(f.numbers(), after);
        QVERIFY(f.sameOrder());
        QCOMPARE(f.dialogs->texts(), question.isEmpty() ? QStringList() : QStringList{question});
        // Sorting and renumbering count as a change whatever the numbers are. Cancelled actions
        // and moves at the edge must not notify at all, and every other action does so once, not
        // once per part.
        const bool changed = after != before || action == QLatin1String("sort");
        QCOMPARE(int(f.observer->messages.size()),
                 changed || action == QLatin1String("renumber") ? 1 : 0);

        // From 2, 1, 2 the first part must land at index 1 and the third stay at index 2. The
        // numbers alone could not show a swap of the two.
        if (action == QLatin1String("sort")) {
            // Equal numbers keep their order.
            QCOMPARE(f.part(1), old[0].data());
            QCOMPARE(f.part(2), old[2].data());
        }
        // Four parts are expected only where the action adds one to the three of the show.
        if (after.size() == 4) {
            // The new part is selected; a copy or template is new to the regional body.
            TPart *added = nullptr;
            // The new part is found by not being among the old pointers, so neither its place nor
            // its number is taken for granted.
            for (int i = 0; i < 4; ++i) {
                if (!old.contains(f.part(i)))
                    added = f.part(i);
            }
            QVERIFY(added);
            QCOMPARE(f.view.SelectedPart(), added);
            QCOMPARE(added->HvID, 0);
            QCOMPARE(added->MasterModel(), f.show());
            // The titles were recorded during the notification, so the module of the new part must
            // already be in the list when the observers are told.
            QVERIFY(f.observer->titles[0].contains(QString::number(added->Number()) +
                                                   QLatin1Char(' ') + added->Bezeichnung1));
            if (action == QLatin1String("template")) {
                QCOMPARE(added->Bezeichnung1, QStringLiteral("Vorlage Dressur"));
                QCOMPARE(added->TemplateID, QStringLiteral("LP-DRE-A"));
                // The template stays the project's.
                QCOMPARE(f.parts()->TemplatesTP().Item(0)->HvID, 4711);
            }
            if (action == QLatin1String("wb1000"))
                QCOMPARE(added->TemplateID, QStringLiteral("WB1000"));
            if (action == QLatin1String("new"))
                QCOMPARE(added->TemplateID, QStringLiteral("LP-DRE-A"));
        }
    }

    void deletedPartsAreFreed()
    {
        TFixture f;
        f.select(1);
        // QPointers to the part and its module turn null when the objects are destroyed, which is
        // how the test sees that both are really gone.
        const QPointer<TPart> part = f.part(1);
        const QPointer<TKOBUModuleTournamentPart> module = f.module->PartList().Items(1);
        f.view.BtnDeletePartClick();
        QCOMPARE(f.grid()->rowCount(), 2);
        QCOMPARE(f.observer->messages, QList<int>{107});
        QVERIFY(!f.observer->titles[0].contains(QStringLiteral("2 Springprüfung")));
        // The deletion is deferred, and processing ordinary events here would not carry it out, so
        // these events are sent by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!part);
        QVERIFY(!module);
        QVERIFY(f.sameOrder());

        // Cancelled: nothing goes.
        f.dialogs->answers.enqueue(mrCancel);
        // Without a queued answer the question above let the deletion go ahead. The queued
        // mrCancel answers the next question and stops it.
        f.select(0);
        f.view.BtnDeletePartClick();
        QCOMPARE(f.parts()->Count(), 2);
    }

    void actionsNeedARow()
    {
        TFixture f;
        // Qt keeps the selection and the current index apart, so both have to be cleared to leave
        // the view without a row.
        f.grid()->clearSelection();
        f.grid()->setCurrentIndex(QModelIndex());
        f.view.BtnDeletePartClick();
        f.view.BtnClonePArtClick();
        f.view.BtnUPClick();
        f.view.BtnDownClick();
        f.view.ButtonEditClick();
        QCOMPARE(f.numbers(), (QList<int>{1, 2, 3}));
        // The actions give up before asking anything, so not even a question is recorded.
        QVERIFY(f.dialogs->messages.isEmpty());
        QVERIFY(f.observer->messages.isEmpty());
        QVERIFY(f.selected.isEmpty());
    }

    void wb1000Missing()
    {
        TFixture f(false);
        f.view.BtnWB1000Click();
        // Only the error appears, without the question whether to add the competition, and the
        // show keeps its three parts.
        QCOMPARE(f.dialogs->texts(), QStringList{"Prüfungsschlüssel WB1000 nicht gefunden!"});
        QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Fehler!"));
        QCOMPARE(f.parts()->Count(), 3);
    }

    // Edit, F2 and a double click open the module of the row's own part.
    void openingAPart()
    {
        TFixture f;
        // The second and third part now share the number 2, so opening by number could pick the
        // wrong one. The checks below compare the parts themselves.
        f.part(2)->SetNumber(2);
        f.view.Model2Frame();
        f.select(2);
        QTest::keyClick(f.grid(), Qt::Key_F2);
        QCOMPARE(f.selected.size(), 1);
        auto *opened = qobject_cast<TKOBUModuleTournamentPart *>(f.selected[0]);
        QVERIFY(opened);
        QCOMPARE(opened->MyModel(), f.part(2));

        f.select(1);
        QTest::mouseClick(f.view.ButtonEdit, Qt::LeftButton);
        QCOMPARE(qobject_cast<TKOBUModuleTournamentPart *>(f.selected.value(1))->MyModel(),
                 f.part(1));

        // A double click on a cell that is not edited opens; on an edited one it does not.
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        const auto dclick = [&](int aRow, int aCol) {
            DoubleClickItem(f.grid(), f.grid()->visualRect(f.grid()->model()->index(aRow, aCol)));
        };
        dclick(0, TView::colName1);
        QCOMPARE(f.selected.size(), 3);
        QCOMPARE(qobject_cast<TKOBUModuleTournamentPart *>(f.selected[2])->MyModel(), f.part(0));
        // Closes an editor that may still be open, so the next double click starts from a plain
        // grid.
        f.grid()->FinishEditing();
        dclick(0, TView::colDay);
        // The day cell is editable, so the double click belongs to its editor and the count stays
        // at 3.
        QCOMPARE(f.selected.size(), 3);
    }

    void insertKeyOpensTheSelector()
    {
        TFixture f;
        // Set inside the dialog's handler, because the unchanged number of parts alone would also
        // hold if no dialog had opened.
        bool shown = false;
        WhenModal<TPartSelectorDlg>([&shown](TPartSelectorDlg *d) {
            shown = true;
            d->reject();
        });
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        QVERIFY(shown);
        QCOMPARE(f.parts()->Count(), 3);
    }

    // The version's sub modules built twice (as every push does): the show tells only the
    // overview that lives.
    void aSecondPushLeavesNoStaleObserver()
    {
        // Set up by hand and not through TFixture, which builds the sub modules just once.
        TKOBURecordingDialogs::Guard dialogs;
        TKOBUOpenedShow opened;
        opened.VersionModule->CreateSubModules();
        opened.VersionModule->CreateSubModules();
        // Carries out deferred deletions, so that the modules of the first build are gone before
        // the show sends its next notification.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TView view;
        view.SetModule(opened.VersionModule->Parts());
        view.Model2Frame();
        QCOMPARE(view.PartsGrid->rowCount(), 3);
        // The number 8 is free, so it is stored as typed, and the edit makes the show notify its
        // observers. An observer left from the first build would be called here.
        view.PartsGrid->SetCell(0, TView::colNumber, QStringLiteral("8"));
        view.PartsGridCellEditDone(0, TView::colNumber);
        QCOMPARE(opened.Show->TournamentParts()->Item(0)->Number(), 8);
    }
};

// Supplies a main function with a QApplication, which the widgets need. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestPartsView)
#include "tst_partsview.moc"
