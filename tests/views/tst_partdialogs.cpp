/*
 * Exercises the dialog that picks a part definition from a catalogue, the dialog that picks a
 * template part from a tournament, and the two functions that parse and check a part number. One
 * fixture fills a catalogue, the other adds template parts too, and both hand their data to a
 * dialog without filling its grid. A test then changes a filter or calls InitGrid, which lists the
 * matches and chooses the first row, and reads the choice back through SelectedDef or Selected and
 * the state of the OK button. Fixtures live inside single tests, so no state carries over between
 * them.
 */
#include "KOBUGrid.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUPartDialogs.h"
#include "KOBUTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

using TDef = THvkKobuTournamentPartDef;
using TPart = THvkKobuTournamentPartData;

// One row of the catalogue table below. The strings are plain char pointers to UTF-8 literals, so
// they need fromUtf8 to keep umlauts such as the one in "Dressurprüfung".
struct TDefValues
{
    const char *Key;
    TLPO2008Type LPWB;
    const char *Dis;
    const char *Klasse;
    TLPO2008TPTyp Typ;
    const char *Name;
};

// A catalogue in which every filter value picks its own definitions, so that a filter
// passed in the wrong place gives another result.
struct TCatalogFixture
{
    // The member initialisers have already run when this body starts, so the version and the
    // dialog both exist here. Setting the catalogue lists nothing yet; a test has to change a
    // filter or call InitGrid.
    TCatalogFixture()
    {
        using L = TLPO2008Type;
        using T = TLPO2008TPTyp;
        // The order of the rows matters: tests compare whole lists of keys and address grid rows
        // by index. With the LPO filter, for example, WB1000 drops out and index 2 is FAP-M. A new
        // row also changes the total of 7 that two tests expect. MAT has the unknown type, so none
        // of the four type boxes finds it.
        const TDefValues defs[] = {
            {"DRE-A", L::lpo2008LPO, "DRE", "A", T::lpo2008ptNormal, "Dressurprüfung"},
            {"WB1000", L::lpo2008WBO, "SOS", "", T::lpo2008ptNormal, "Frei definierbar"},
            {"SPR-L", L::lpo2008LPO, "SPR", "L", T::lpo2008ptNormal, "Springprüfung"},
            {"FAP-M", L::lpo2008LPO, "FAP", "M", T::lpo2008ptFahren, "Fahrprüfung"},
            {"VOL-E", L::lpo2008LPO, "VOL", "E", T::lpo2008ptVoltigieren, "Gruppe"},
            {"GEV-A", L::lpo2008LPO, "GEV", "A", T::lpo2008ptVielseitigkeit, "Geländeritt"},
            {"MAT", L::lpo2008LPO, "MAT", "", T::lpo2008ptUnknown, "Stutenschau"},
        };
        for (const TDefValues &v : defs) {
            auto def = std::make_unique<TDef>();
            // The same key goes into both fields, so a test can compare the key column of the grid
            // with the TemplateID of the definition found.
            def->TemplateID = QString::fromUtf8(v.Key);
            def->Pruefungssschluessel = QString::fromUtf8(v.Key);
            def->LPWB = v.LPWB;
            def->Disziplin = QString::fromUtf8(v.Dis);
            def->Klasse = QString::fromUtf8(v.Klasse);
            def->TPTyp = v.Typ;
            def->Bezeichnung1 = QString::fromUtf8(v.Name);
            def->Richtverfahren = QStringLiteral("401");
            // The catalogue takes over the definition here and def is null afterwards, so every
            // field has to be set before this call.
            version.Catalog()->Add(std::move(def));
        }
        dlg->SetCatalog(version.Catalog());
    }

    // Reduces the definitions found to their TemplateIDs in the order the dialog holds them, so
    // that one comparison checks content, order and number.
    QStringList found() const
    {
        QStringList keys;
        for (const TDef *def : dlg->Found())
            keys << def->TemplateID;
        return keys;
    }

    // Members are destroyed in reverse order, so the dialog goes before the version whose
    // catalogue it points to. Swapping these two declarations would leave the dialog with a
    // dangling pointer during its destruction.
    TKOBUModelProjectVersion version;
    std::unique_ptr<TPartSelectorDlg> dlg = std::make_unique<TPartSelectorDlg>();
};

// Three template competitions of a show whose catalogue knows their definitions.
struct TTemplateFixture
{
    TTemplateFixture()
    {
        // The keys are deliberately not in alphabetical order: sorting by name gives LP-A, LP-B,
        // LP-C, which are template positions 2, 0 and 1. A dialog that took the grid row for the
        // position would then return the wrong template.
        for (const char *key : {"LP-B", "LP-C", "LP-A"}) {
            auto def = std::make_unique<TDef>();
            def->TemplateID = QString::fromUtf8(key);
            def->Pruefungssschluessel = QString::fromUtf8(key);
            version.Catalog()->Add(std::move(def));
            auto part = std::make_unique<TPart>(version.Tournament());
            part->TemplateID = QString::fromUtf8(key);
            part->Bezeichnung1 = QStringLiteral("Vorlage ") + QString::fromUtf8(key);
            templates().AddItem(std::move(part));
        }
        dlg->SetTemplates(&templates());
    }

    // Returns the list inside the tournament itself, not a copy, so the constructor fills the same
    // list that the dialog receives and the tests read.
    TKOBUModelList<TPart> &templates()
    {
        return version.Tournament()->TournamentParts()->TemplatesTP();
    }

    // Declared before the dialog so that it is destroyed after it, as the dialog points into the
    // template list of this version.
    TKOBUModelProjectVersion version;
    std::unique_ptr<TPartFromTemplateDlg> dlg = std::make_unique<TPartFromTemplateDlg>();
};

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data is not a
// test but supplies the rows for the slot with the same name without that ending, which then runs
// once per row.
class TestPartDialogs : public QObject
{
    Q_OBJECT

private slots:
    void selectorLayout()
    {
        TPartSelectorDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("neue Prüfung"));
        QCOMPARE(dlg.Explanation(),
                 QStringLiteral("Bitte wählen Sie einen Prüfungsschlüssel für die neue Prüfung "
                                "aus.\r\nSie können Ihre Suche über die hier angebotenen Filter "
                                "einschränken."));
        // One empty entry, which stands for no discipline filter, plus 22 disciplines. The filters
        // test picks MAT by index 22 and class M by index 4, so a change to either list has to be
        // carried over there.
        QCOMPARE(dlg.ComboDis->count(), 23);
        QCOMPARE(dlg.ComboDis->itemText(0), QString());
        QCOMPARE(dlg.ComboDis->itemText(1), QStringLiteral("Distanzfahren (DIF)"));
        QCOMPARE(dlg.ComboDis->itemText(11), QStringLiteral("GEF (GEF)"));
        QCOMPARE(dlg.ComboDis->itemText(21), QStringLiteral("Wettbewerb (SOS)"));
        QCOMPARE(dlg.ComboDis->itemText(22), QStringLiteral("Zuchtstuten (MAT)"));
        QCOMPARE(dlg.ComboDis->maxVisibleItems(), 23);
        QStringList classes;
        for (int i = 0; i < dlg.ComboKlasse->count(); ++i)
            classes << dlg.ComboKlasse->itemText(i);
        QCOMPARE(classes, (QStringList{"", "E", "A", "L", "M", "S"}));
        QCOMPARE(dlg.EditSearch->placeholderText(), QStringLiteral("Suchtext hier eingeben"));
        QCOMPARE(dlg.ButtonOK->text(), QStringLiteral("für neue Prüfung auswälen"));
        QCOMPARE(dlg.ButtonCancel->text(), QStringLiteral("Abbrechen"));
        QStringList headers;
        QList<int> widths;
        for (int col = 0; col < dlg.Grid->ColumnCount(); ++col) {
            headers << dlg.Grid->Column(col).Header;
            // Column().Width is the configured width and ColumnWidth() the one in effect. They may
            // differ: a column set to 50 is widened if its header needs more, while the configured
            // value compared below stays 50.
            widths << dlg.Grid->Column(col).Width;
            // A short column grows to show its header.
            QVERIFY(dlg.Grid->horizontalHeader()->fontMetrics().horizontalAdvance(headers[col]) <
                    dlg.Grid->ColumnWidth(col));
        }
        QCOMPARE(headers, (QStringList{"Prf.Schlüssel", "Bezeichnung", "Zusatz", "Disziplin",
                                       "Richtverfahren", "Klasse", "*"}));
        QCOMPARE(widths, (QList<int>{120, 250, 250, 50, 120, 50, 50}));
        QCOMPARE(dlg.Grid->ColumnWidth(TPartSelectorDlg::colName1), 250);
        QVERIFY(dlg.Grid->ReadOnly());
        // Nothing is listed before a filter changes, and nothing can be chosen.
        QCOMPARE(dlg.Grid->rowCount(), 0);
        QCOMPARE(dlg.SelectedDef(), nullptr);
        QVERIFY(!dlg.ButtonOK->isEnabled());

        // What the competition view sets for a change of key.
        dlg.setWindowTitle(QStringLiteral("Prüfungsschlüssel ändern..."));
        dlg.SetExplanation(QStringLiteral("Bitte einen neuen Prüfungsschlüssel auswählen."));
        dlg.SetOkText(QStringLiteral("Auswählen"));
        QCOMPARE(dlg.LabelExplanation->text(),
                 QStringLiteral("Bitte einen neuen Prüfungsschlüssel auswählen."));
        QCOMPARE(dlg.ButtonOK->text(), QStringLiteral("Auswählen"));
    }

    // Each filter, changed as the user changes it, reaches the catalogue in its own place.
    void filters_data()
    {
        // Each row names one filter and the keys it must leave, in catalogue order. "schau" finds
        // MAT through its name "Stutenschau", and "reiten" finds WB1000 too, because that
        // definition has the normal type although it is not an LPO one.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("discipline MAT") << "dis" << QStringList{"MAT"};
        QTest::newRow("class M") << "klasse" << QStringList{"FAP-M"};
        QTest::newRow("text schau") << "text" << QStringList{"MAT"};
        QTest::newRow("WB") << "wb" << QStringList{"WB1000"};
        QTest::newRow("LP") << "lp"
                            << QStringList{"DRE-A", "SPR-L", "FAP-M", "VOL-E", "GEV-A", "MAT"};
        QTest::newRow("Reiten") << "reiten" << QStringList{"DRE-A", "WB1000", "SPR-L"};
        QTest::newRow("Fahren") << "fahren" << QStringList{"FAP-M"};
        QTest::newRow("Vielseitigkeit") << "vielseitigkeit" << QStringList{"GEV-A"};
        QTest::newRow("Voltigieren") << "voltigieren" << QStringList{"VOL-E"};
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, found);
        TCatalogFixture f;
        TPartSelectorDlg &d = *f.dlg;
        // Simulated clicks and keys need a window that is really on screen, so the test waits
        // until it is exposed before sending any.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (filter == QLatin1String("dis"))
            d.ComboDis->setCurrentIndex(22);
        else if (filter == QLatin1String("klasse"))
            d.ComboKlasse->setCurrentIndex(4);
        else if (filter == QLatin1String("text"))
            QTest::keyClicks(d.EditSearch, QStringLiteral("schau"));
        else if (filter == QLatin1String("wb"))
            QTest::mouseClick(d.RadioWB, Qt::LeftButton);
        else if (filter == QLatin1String("lp"))
            QTest::mouseClick(d.RadioLP, Qt::LeftButton);
        else {
            // Builds the object name of the check box from the filter: "reiten" becomes "Check" +
            // "R" + "eiten", that is CheckReiten. The data rows therefore have to spell the names
            // as the dialog does, apart from the first letter; a mismatch gives null and stops the
            // test at the next line.
            auto *box = d.findChild<QCheckBox *>(QStringLiteral("Check") + filter.at(0).toUpper() +
                                                 filter.mid(1));
            QVERIFY(box);
            QTest::mouseClick(box, Qt::LeftButton);
        }
        QCOMPARE(f.found(), found);
        QCOMPARE(d.Grid->rowCount(), found.size());
        QCOMPARE(d.Grid->Cell(0, TPartSelectorDlg::colKey), found.first());
        // The first row is chosen.
        QCOMPARE(d.SelectedDef()->TemplateID, found.first());
        QVERIFY(d.ButtonOK->isEnabled());
        QVERIFY(d.Grid->item(0, TPartSelectorDlg::colName1)->font().bold());
    }

    void filtersCombine()
    {
        TCatalogFixture f;
        TPartSelectorDlg &d = *f.dlg;
        d.SetSelectedDis(QStringLiteral("GEV"));
        d.SetSelectedKlasse(QStringLiteral("A"));
        d.Setlpwb(TLPO2008Type::lpo2008LPO);
        d.SetTPTyp(TLPO2008TPTyp::lpo2008ptVielseitigkeit);
        // The two words match in different fields and regardless of case: "gelände" in the name
        // "Geländeritt", "401" in the Richtverfahren. As all definitions carry 401, it is the
        // first word that narrows the result.
        d.SetSearchText(QStringLiteral("gelände 401"));
        // Presets alone fill nothing.
        QCOMPARE(d.Grid->rowCount(), 0);
        d.InitGrid();
        QCOMPARE(f.found(), QStringList{"GEV-A"});
        QCOMPARE(d.SelectedDis(), QStringLiteral("GEV"));
        QCOMPARE(d.SelectedKlasse(), QStringLiteral("A"));
        QCOMPARE(d.lpwb(), TLPO2008Type::lpo2008LPO);
        QCOMPARE(d.TPTyp(), TLPO2008TPTyp::lpo2008ptVielseitigkeit);
        QCOMPARE(d.SearchText(), QStringLiteral("gelände 401"));

        // Unknown values change nothing.
        d.SetSelectedDis(QStringLiteral("XYZ"));
        QCOMPARE(d.SelectedDis(), QStringLiteral("GEV"));
        d.Setlpwb(TLPO2008Type::lpo2008Old);
        QCOMPARE(d.lpwb(), TLPO2008Type::lpo2008LPO);
        d.SetTPTyp(TLPO2008TPTyp::lpo2008ptUnknown);
        QCOMPARE(d.TPTyp(), TLPO2008TPTyp::lpo2008ptVielseitigkeit);
        // A class that is not offered chooses none; the empty code the first entry.
        d.SetSelectedKlasse(QStringLiteral("X"));
        QCOMPARE(d.SelectedKlasse(), QString());
        d.SetSelectedDis(QString());
        QCOMPARE(d.ComboDis->currentIndex(), 0);
        QCOMPARE(d.SelectedDis(), QString());
        d.Setlpwb(TLPO2008Type::lpo2008WBO);
        QVERIFY(d.RadioWB->isChecked() && !d.RadioLP->isChecked());
        // A type set from code clears the others.
        d.SetTPTyp(TLPO2008TPTyp::lpo2008ptFahren);
        QVERIFY(d.CheckFahren->isChecked() && !d.CheckVielseitigkeit->isChecked());
    }

    void reitenAfterFahrenUnchecksFahren()
    {
        TCatalogFixture f;
        TPartSelectorDlg &d = *f.dlg;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The type boxes act as an exclusive group that can also be empty. Fahren leaves FAP-M;
        // clicking Reiten has to clear Fahren by itself, and the list must show only the normal
        // type, not both types together.
        QTest::mouseClick(d.CheckFahren, Qt::LeftButton);
        QCOMPARE(f.found(), QStringList{"FAP-M"});
        QTest::mouseClick(d.CheckReiten, Qt::LeftButton);
        QVERIFY(!d.CheckFahren->isChecked());
        QVERIFY(d.CheckReiten->isChecked());
        QCOMPARE(d.TPTyp(), TLPO2008TPTyp::lpo2008ptNormal);
        QCOMPARE(f.found(), (QStringList{"DRE-A", "WB1000", "SPR-L"}));
        // Unchecking the one checked box leaves no type filter.
        QTest::mouseClick(d.CheckReiten, Qt::LeftButton);
        QCOMPARE(d.TPTyp(), TLPO2008TPTyp::lpo2008ptUnknown);
        // With no type filter the whole catalogue is back, including MAT, which no type box finds.
        QCOMPARE(f.found().size(), 7);
    }

    void selectingRowsAndNoResult()
    {
        TCatalogFixture f;
        TPartSelectorDlg &d = *f.dlg;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.RadioLP, Qt::LeftButton);
        // With LP chosen, row 2 is FAP-M. visualRect gives viewport coordinates, so the click has
        // to go to the viewport and not to the grid. Bold type marks the chosen row and must move
        // along with the choice.
        const QRect third = d.Grid->visualRect(d.Grid->model()->index(2, 1));
        QTest::mouseClick(d.Grid->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(d.SelectedDef()->TemplateID, QStringLiteral("FAP-M"));
        QVERIFY(d.Grid->item(2, 0)->font().bold());
        QVERIFY(!d.Grid->item(0, 0)->font().bold());

        // No definition found: nothing is chosen, so OK cannot add the former one.
        QTest::keyClicks(d.EditSearch, QStringLiteral("xyz"));
        QCOMPARE(d.Grid->rowCount(), 0);
        QCOMPARE(d.SelectedDef(), nullptr);
        QVERIFY(!d.ButtonOK->isEnabled());
        // Without a catalogue nothing is found either.
        d.SetCatalog(nullptr);
        // Clears the "xyz" left from the step before, so that the empty grid is due to the missing
        // catalogue and not to the search text.
        d.SetSearchText(QString());
        d.InitGrid();
        QCOMPARE(d.Grid->rowCount(), 0);
    }

    void escapeCancels_data()
    {
        // The values are object names looked up with findChild; the empty one stands for the
        // dialog itself.
        QTest::addColumn<QString>("focus");
        QTest::newRow("grid") << "Grid";
        QTest::newRow("search edit") << "EditSearch";
        QTest::newRow("form") << "";
    }
    void escapeCancels()
    {
        QFETCH(QString, focus);
        TCatalogFixture f;
        TPartSelectorDlg &d = *f.dlg;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Fills the grid and chooses a row first, so that Escape has to reject even when there is
        // a valid choice.
        QTest::mouseClick(d.RadioLP, Qt::LeftButton);
        QWidget *target = focus.isEmpty() ? &d : d.findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
        // The key goes to the focused child, so this also checks that neither the grid nor the
        // search edit keeps Escape from reaching the dialog.
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void okAndDoubleClickAccept()
    {
        TCatalogFixture f;
        TPartSelectorDlg &d = *f.dlg;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.RadioWB, Qt::LeftButton);
        QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.SelectedDef()->TemplateID, QStringLiteral("WB1000"));

        // Wipes the Accepted left by the OK button. Without this the result check after the double
        // click could pass on the old value.
        d.setResult(0);
        d.show();
        QTest::mouseClick(d.RadioLP, Qt::LeftButton);
        // Row 1 is used because row 0 is already chosen after filtering. Getting SPR-L instead of
        // DRE-A shows that the double click chooses its row before it accepts.
        DoubleClickItem(d.Grid, d.Grid->visualRect(d.Grid->model()->index(1, 0)));
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.SelectedDef()->TemplateID, QStringLiteral("SPR-L"));
    }

    // The dialogs own nothing: what they chose stays valid once they are gone.
    void choicesOutliveTheDialogs()
    {
        TCatalogFixture f;
        f.dlg->Setlpwb(TLPO2008Type::lpo2008WBO);
        f.dlg->InitGrid();
        // A QPointer turns null when its object is deleted, so it shows whether destroying the
        // dialog took the definition with it; a raw pointer could not tell.
        const QPointer<TDef> def = f.dlg->SelectedDef();
        f.dlg.reset();
        QVERIFY(def);
        QCOMPARE(def->TemplateID, QStringLiteral("WB1000"));
        QCOMPARE(f.version.Catalog()->Count(), 7);

        TTemplateFixture t;
        t.dlg->InitGrid();
        const QPointer<TPart> chosen = t.dlg->Selected();
        t.dlg.reset();
        QVERIFY(chosen);
        QCOMPARE(chosen->Bezeichnung1, QStringLiteral("Vorlage LP-B"));
        QCOMPARE(t.templates().Count(), 3);
    }

    void templateDialog()
    {
        TTemplateFixture t;
        TPartFromTemplateDlg &d = *t.dlg;
        QCOMPARE(d.windowTitle(), QStringLiteral("neue Prüfung von Vorlage"));
        QCOMPARE(d.ButtonOK->text(), QStringLiteral("für neue Prüfung auswählen"));
        QCOMPARE(d.ButtonCancel->text(), QStringLiteral("Abbrechen"));
        QList<int> widths;
        for (int col = 0; col < d.Grid->ColumnCount(); ++col)
            widths << d.Grid->Column(col).Width;
        QCOMPARE(widths, (QList<int>{120, 250, 220, 50, 50, 40, 40, 0}));
        // The fixture has already set the templates, but until InitGrid runs there is no row to
        // choose and OK stays disabled.
        QVERIFY(!d.ButtonOK->isEnabled());

        d.InitGrid();
        QCOMPARE(d.Grid->rowCount(), 3);
        // The short columns grow to show their headers; the position stays hidden.
        const QHeaderView *header = d.Grid->horizontalHeader();
        // Stops before the position column, whose width of 0 is intended and could never hold a
        // header.
        for (int col = 0; col < TPartFromTemplateDlg::colPosition; ++col)
            QVERIFY(header->fontMetrics().horizontalAdvance(d.Grid->Column(col).Header) <
                    d.Grid->ColumnWidth(col));
        QCOMPARE(d.Grid->ColumnWidth(TPartFromTemplateDlg::colPosition), 0);
        QCOMPARE(d.Grid->Cell(1, 0), QStringLiteral("LP-C"));
        QCOMPARE(d.Grid->Cell(1, 1), QStringLiteral("Vorlage LP-C"));
        QCOMPARE(d.Selected(), t.templates().Item(0));
        QVERIFY(d.ButtonOK->isEnabled());

        // The rows keep their template's position when the grid is sorted.
        d.Grid->sortItems(1, Qt::AscendingOrder);
        QCOMPARE(d.Grid->Cell(0, 1), QStringLiteral("Vorlage LP-A"));
        d.Grid->setCurrentCell(0, 1);
        QCOMPARE(d.Selected(), t.templates().Item(2));
        d.Grid->setCurrentCell(2, 1);
        QCOMPARE(d.Selected(), t.templates().Item(1));
        // A row whose stored position is no template chooses none.
        d.Grid->SetCell(1, TPartFromTemplateDlg::colPosition, QStringLiteral("7"));
        d.Grid->setCurrentCell(1, 1);
        QCOMPARE(d.Selected(), nullptr);
        QVERIFY(!d.ButtonOK->isEnabled());

        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));

        // Without templates the grid stays as it is.
        TPartFromTemplateDlg empty;
        empty.InitGrid();
        QCOMPARE(empty.Grid->rowCount(), 0);
        QCOMPARE(empty.Selected(), nullptr);
    }

    // The number check of a competition's "Nr.".
    void numberCheck_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // The first arg() call fills %1 with the number typed and the second fills %2 with the
        // corrected one.
        const QString taken = QStringLiteral("Nummer %1 ist bereits vergeben!\r\n\r\nDie "
                                             "Prüfungsnummer wird auf %2 korrigiert.\r\nBitte "
                                             "überprüfen.");
        QTest::newRow("free") << 4 << 4 << "";
        QTest::newRow("its own") << 2 << 2 << "";
        // Parts 1, 2 and 5 exist and part 2 is being edited. Typing 5 clashes and gives 6, the
        // number after it, and not 3, the lowest free one. Typing 2 is no clash, as the part's own
        // number does not count.
        QTest::newRow("another's") << 5 << 6 << taken.arg(5).arg(6);
        // -1 is what PartNumberOfText returns for text that is no number. No part has it, so it
        // passes unchanged and without a message.
        QTest::newRow("no number, free") << -1 << -1 << "";
    }
    void numberCheck()
    {
        QFETCH(int, typed);
        QFETCH(int, result);
        QFETCH(QString, message);
        // Has to be in place before the check runs, since the messages it records are compared
        // afterwards. A case without a message requires an empty list.
        TKOBURecordingDialogs::Guard dialogs;
        TKOBUModelProjectVersion version;
        THvkKobuTournamentPartsData *parts = version.Tournament()->TournamentParts();
        QList<TPart *> list;
        for (int number : {1, 2, 5}) {
            auto *part = new TPart();
            part->SetNumber(number);
            parts->Add(part);
            // Keeps the parts in order of creation, so list[1] is the part with number 2.
            list << part;
        }
        QCOMPARE(CheckedPartNumber(list[1], typed), result);
        QCOMPARE(dialogs->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Only a case with a message has an entry at index 0; reading messages[0] in the others
        // would go past the end of the list.
        if (!message.isEmpty()) {
            QCOMPARE(dialogs->messages[0].caption, QStringLiteral("ACHTUNG!"));
            QVERIFY(dialogs->messages[0].ignoreKeys);
            QVERIFY(!dialogs->messages[0].withCancel);
        }
        // The check stores nothing.
        QCOMPARE(list[1]->Number(), 2);
    }

    // Spaces around the number are ignored, while text without a number and empty text both give
    // -1, so a caller cannot tell these two apart.
    void numberOfText()
    {
        QCOMPARE(PartNumberOfText(QStringLiteral("12")), 12);
        QCOMPARE(PartNumberOfText(QStringLiteral(" 7 ")), 7);
        QCOMPARE(PartNumberOfText(QStringLiteral("abc")), -1);
        QCOMPARE(PartNumberOfText(QString()), -1);
    }
};

// Supplies main() with the application object that widgets need before they can be created. The
// .moc include after it is required because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(TestPartDialogs)
#include "tst_partdialogs.moc"
