/*
 * Takes one demo show, number 4712, through a single long scenario: the check report is read, a
 * fee and a show day are changed, the report is repeated, one finding is repaired by way of its
 * double click, and a hand-over is begun and then declined. The steps build on one another, so the
 * findings counted near the end are what the earlier edits left behind. Dialog answers are queued
 * before the click that uses them up. A separate reader asks the server for its state, so the last
 * checks do not depend on the client's own model.
 */
#include "KOBUCompEdit.h"
#include "KOBUE2EHarness.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUShowCheckDlg.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameTournamentPart.h"
#include "KOBUUIFMXFrameTournamentVersion.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kNennungen = QStringLiteral("Adressen; Fehler; Nennungen: keine Art der Adresse "
                                          "gewählt (Person, Verein oder Firma).");
const QString kRechnung = QStringLiteral("Adressen; Fehler; Rechnung: keine Art der Adresse "
                                         "gewählt (Person, Verein oder Firma).");

QStringList lines(const TKOBUShowCheckDlg *aReport)
{
    QStringList out;
    for (const TKOBUShowFinding &f : aReport->Findings())
        out << f.AsLine();
    return out;
}

// Visits nested items too and compares column 0 exactly; the first match wins, and null means no
// item has that text.
QTreeWidgetItem *itemWithText(QTreeWidget *aTree, const QString &aText)
{
    for (QTreeWidgetItemIterator it(aTree); *it; ++it) {
        if ((*it)->text(0) == aText)
            return *it;
    }
    return nullptr;
}

} // namespace

// The show check in the main window against the real server, with its catalogue and price
// table: the demo show's only findings are its kindless addresses; what the organiser
// changes shows up, a finding opens the place to fix it, and the hand-over asks first.
class TestE2EShowCheck : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

private slots:
    void initTestCase()
    {
        RouteModuleMessagesToDialogs();
        fServer.Start(0, true);
    }

    void cleanupTestCase() { fServer.Stop(); }

    void reportFixAndHandOver()
    {
        TKOBUE2EClient c(fServer.Port());
        QVERIFY(c.openDemoShow(QSize(1600, 1000)));
        auto *view = qobject_cast<TKOBUFMXFrameTournamentVersion *>(c.dlg->ActiveFrame());
        QVERIFY(view);
        // Counted before any edit, so the same count at the end shows that the declined hand-over
        // stored no further version.
        const int versions = TKOBUE2EReader(fServer.Port()).VersionCount(4712);

        QTest::mouseClick(view->BtnPruefbericht, Qt::LeftButton);
        TKOBUShowCheckDlg *report = view->Report();
        QVERIFY(report && report->isVisible());
        // Joined into one string, a failed compare shows the text of both reports instead of only
        // the first entry that differs.
        QCOMPARE(lines(report).join("\n"), (QStringList{kNennungen, kRechnung}).join("\n"));
        c.screenshot(QStringLiteral("showcheck-demo"), report);

        // A fee as an older version may carry it, and a show day taken away in the calendar.
        THvkKobuTournamentData *show = view->Tournament();
        // The list counts from 0: item 1 is what the report calls Prüfung 2, item 2 is Prüfung 3.
        THvkKobuTournamentPartData *second = show->TournamentParts()->GetItems(1);
        THvkKobuTournamentPartData *third = show->TournamentParts()->GetItems(2);
        second->NennGeld = 12;
        // The click on a day that already belongs to the show removes it, which leaves Prüfung 3
        // without a day.
        emit view->Cal->clicked(QDate(2025, 7, 6));
        c.dialogs->messages.clear();
        QTest::mouseClick(report->ButtonRecheck, Qt::LeftButton);
        const QString dayLost = QStringLiteral("Prüfung 3: nicht in die vorläufige "
                                               "Zeiteinteilung eingetragen.");
        QCOMPARE(lines(report),
                 (QStringList{kNennungen, kRechnung,
                              QStringLiteral("Prüfungen; Fehler; Prüfung 2: Nenngeld 12,00 € — "
                                             "laut Preistabelle 10,00 €"),
                              QStringLiteral("Prüfungen; Hinweis; ") + dayLost}));
        c.screenshot(QStringLiteral("showcheck-faults"), report);

        // The finding opens the competition; there it gets a day again.
        QTreeWidgetItem *item = itemWithText(report->TreeFindings, dayLost);
        QVERIFY(item);
        emit report->TreeFindings->itemDoubleClicked(item, 0);
        TKOBUFMXFrameTournamentPart *partView = nullptr;
        // The cast gives null for any other kind of frame, so the wait goes on until the
        // competition's view is the active one.
        QTRY_VERIFY((partView = qobject_cast<TKOBUFMXFrameTournamentPart *>(c.dlg->ActiveFrame())));
        // Compares addresses: the view must edit the very object held by the show, or the TDay
        // check below would look at the wrong one.
        QCOMPARE(partView->TournamentPart(), third);
        partView->KOBUDropDownTag->setCurrentIndex(1);
        QVERIFY(c.selectItem(QStringLiteral("325002 Beispielstadt")));
        QCOMPARE(third->TDay, 1);
        // Looked up again because the active frame has changed since view was first taken.
        view = qobject_cast<TKOBUFMXFrameTournamentVersion *>(c.dlg->ActiveFrame());
        QVERIFY(view);
        QTest::mouseClick(view->BtnPruefbericht, Qt::LeftButton);
        // Four findings less the repaired day leaves three: the two addresses and the fee.
        QCOMPARE(view->Report()->Findings().size(), 3);

        // The hand-over asks with the count; Abbrechen sends nothing.
        c.dialogs->messages.clear();
        // The first answer goes to the hand-over question and lets it continue; the second goes to
        // the report's question and cancels. That is why the text checked below is the one at
        // index 1.
        c.dialogs->answers.enqueue(1);
        c.dialogs->answers.enqueue(2);
        QTest::mouseClick(view->ButtonDeliverLV, Qt::LeftButton);
        QCOMPARE(c.dialogs->texts().value(1),
                 QStringLiteral("Der Prüfbericht meldet 3 Punkte. Trotzdem an den Landesverband "
                                "übergeben?"));
        TKOBUE2EReader reader(fServer.Port());
        QCOMPARE(reader.ProjectState(4712), 4);
        QCOMPARE(reader.VersionCount(4712), versions);
    }
};

QTEST_MAIN(TestE2EShowCheck)
#include "tst_e2e_showcheck.moc"
