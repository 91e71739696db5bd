/*
 * Checks the report dialog for findings about a show, and the lookup that maps a finding to the
 * module where it is edited. The dialog tests go through SetFindings and read the result from the
 * tree and the summary label; choices come back through the OnSelect callback, a new check through
 * Recheck. The lookup test uses no dialog: it opens a show, creates its modules and compares what
 * ModuleForFinding returns. The tests share no state apart from the small finding() helper.
 */
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleFees.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUModuleText.h"
#include "KOBUModuleVersions.h"
#include "KOBUOpenedShow.h"
#include "KOBUShowCheckDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Place and Model keep their defaults, so such a finding serves the display tests but says nothing
// about the module it leads to.
TKOBUShowFinding finding(const QString &aArea, TKOBUFindingSeverity aSeverity, const QString &aText)
{
    TKOBUShowFinding f;
    f.Area = aArea;
    f.Severity = aSeverity;
    f.Text = aText;
    return f;
}

const auto kFehler = TKOBUFindingSeverity::Fehler;
const auto kHinweis = TKOBUFindingSeverity::Hinweis;

} // namespace

// The report dialog: findings grouped by area in report order with their counts, the two
// severities in their colours, the chosen finding handed on; and where each finding leads.
class TestShowCheckDlg : public QObject
{
    Q_OBJECT

private slots:
    void groupsCountsAndColours()
    {
        TKOBUShowCheckDlg dlg;
        // Given out of order: the dialog groups by the report's order of areas.
        dlg.SetFindings({finding(KOBUShowCheckArea::Parts, kFehler, "P1"),
                         finding(KOBUShowCheckArea::General, kHinweis, "G1"),
                         finding(KOBUShowCheckArea::Parts, kHinweis, "P2"),
                         finding(KOBUShowCheckArea::Officials, kFehler, "O1")});
        QTreeWidget *tree = dlg.TreeFindings;
        // Four findings fall into three areas, since P1 and P2 share one heading; an area without
        // findings gets no heading.
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Allgemeine Daten (1)"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Prüfungen (2)"));
        QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("Offizielle (1)"));
        QTreeWidgetItem *parts = tree->topLevelItem(1);
        // Inside an area the findings keep the order they were handed in: P1 came first, P2 third.
        QCOMPARE(parts->child(0)->text(0), QStringLiteral("P1"));
        QCOMPARE(parts->child(0)->text(1), QStringLiteral("Fehler"));
        QCOMPARE(parts->child(1)->text(1), QStringLiteral("Hinweis"));
        QCOMPARE(parts->child(0)->foreground(0).color(), QColor(0xC0, 0x00, 0x00));
        QCOMPARE(parts->child(1)->foreground(0).color(), QColor(0x70, 0x70, 0x70));
        QCOMPARE(dlg.LabelSummary->text(),
                 QStringLiteral("Der Prüfbericht meldet 4 Punkte (2 Fehler, 2 Hinweise)."));
        // Without a recheck there is no button for it.
        QVERIFY(dlg.ButtonRecheck->isHidden());

        // A second call replaces the earlier findings instead of adding to them, and a count of
        // one takes the singular "Punkt".
        dlg.SetFindings({finding(KOBUShowCheckArea::Fees, kHinweis, "F1")});
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(dlg.LabelSummary->text(),
                 QStringLiteral("Der Prüfbericht meldet 1 Punkt (0 Fehler, 1 Hinweis)."));
        dlg.SetFindings({});
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCOMPARE(dlg.LabelSummary->text(), QStringLiteral("Der Prüfbericht meldet keine Punkte."));
    }

    void choosingAFinding()
    {
        TKOBUShowCheckDlg dlg;
        QStringList chosen;
        dlg.OnSelect = [&chosen](const TKOBUShowFinding &f) {
            chosen << f.Text;
        };
        int checks = 0;
        // With a recheck given, the button is expected to be visible further down; the test before
        // covers the dialog without one.
        dlg.Recheck = [&checks] {
            ++checks;
            return QList<TKOBUShowFinding>{finding(KOBUShowCheckArea::Texts, kHinweis, "T9")};
        };
        dlg.SetFindings({finding(KOBUShowCheckArea::General, kFehler, "G1"),
                         finding(KOBUShowCheckArea::General, kFehler, "G2")});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTreeWidget *tree = dlg.TreeFindings;
        QTreeWidgetItem *heading = tree->topLevelItem(0);

        // The first finding is current: Enter takes it at once.
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(chosen, QStringList{"G1"});
        // Emitting the signal by hand spares the test the pixel position of the row.
        emit tree->itemDoubleClicked(heading->child(1), 0);
        QCOMPARE(chosen, (QStringList{"G1", "G2"}));
        // A heading is no finding.
        emit tree->itemDoubleClicked(heading, 0);
        // With the heading current, Enter meets a row that has no finding behind it, so the list
        // of chosen texts stays at two.
        tree->setCurrentItem(heading);
        QTest::keyClick(tree, Qt::Key_Enter);
        QCOMPARE(chosen.size(), 2);
        // Enter never closes the dialog.
        QVERIFY(dlg.isVisible());

        QVERIFY(dlg.ButtonRecheck->isVisible());
        // One click runs the callback once, and its single finding takes the place of G1 and G2.
        // The heading is read from the tree again, not through the earlier item pointer.
        dlg.ButtonRecheck->click();
        QCOMPARE(checks, 1);
        QCOMPARE(dlg.Findings().size(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Texte (1)"));
    }

    // Every place of a finding leads to the module that edits it.
    void modulesOfTheFindings()
    {
        TKOBUOpenedShow opened;
        TKOBUModuleTournamentVersion *version = opened.VersionModule;
        version->CreateSubModules();
        THvkKobuTournamentData *show = opened.Show;
        // The second competition is used so that a lookup that merely returned the first one would
        // be noticed.
        THvkKobuTournamentPartData *second = show->TournamentParts()->GetItems(1);
        // Fills in just the place and the model, so the result cannot depend on area, severity or
        // text.
        const auto at = [&](TKOBUFindingPlace aPlace, TKOBUModelBase *aModel) {
            TKOBUShowFinding f;
            f.Place = aPlace;
            f.Model = aModel;
            return ModuleForFinding(version, f);
        };
        QCOMPARE(at(TKOBUFindingPlace::General, show),
                 static_cast<TKOBUModuleBase *>(version->Header()));
        QCOMPARE(at(TKOBUFindingPlace::Entries, show->Nennung()),
                 static_cast<TKOBUModuleBase *>(version->Nennung()));
        QCOMPARE(at(TKOBUFindingPlace::Billing, show->Rechnung()),
                 static_cast<TKOBUModuleBase *>(version->Rechnung()));
        QCOMPARE(at(TKOBUFindingPlace::Text, show->Teilnehmerkreis()),
                 static_cast<TKOBUModuleBase *>(version->Teilnehmerkreis()));
        QCOMPARE(at(TKOBUFindingPlace::Fees, show),
                 static_cast<TKOBUModuleBase *>(version->Fees()));
        QCOMPARE(at(TKOBUFindingPlace::Officials, show),
                 static_cast<TKOBUModuleBase *>(version->Officials()));
        // The module of a competition is recognised by the model it holds. The check for null
        // comes first because the next line dereferences the pointer.
        TKOBUModuleBase *partModule = at(TKOBUFindingPlace::Part, second);
        QVERIFY(partModule);
        QCOMPARE(partModule->Models().Value(QString()), second);
        // A competition that is gone leads nowhere.
        QCOMPARE(at(TKOBUFindingPlace::Part, nullptr), nullptr);
        QCOMPARE(ModuleForFinding(nullptr, TKOBUShowFinding()), nullptr);
    }
};

// Supplies main() with an application object. The include after it brings in the meta-object code,
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestShowCheckDlg)
#include "tst_showcheck.moc"
