/*
 * Edits the show's place and days, saves, and hands the show over, then repeats the hand-over with
 * the server gone. Success is judged from both sides: the server's project state moves from 4 to
 * 5, and the client closes the project and returns to its list. In the failing case the client
 * must keep its status, its open scope and its view.
 */
#include "KOBUCompEdit.h"
#include "KOBUE2EHarness.h"
#include "KOBUModelProjects.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleProject.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameContextPanels.h"
#include "KOBUUIFMXFrameTournamentVersion.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

// The show's general data and its hand-over in the main window against the real server
// program. Each test starts on a fresh database: the hand-over changes the show's state.
class TestE2EVersionView : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

    // Logs in, opens 4712 from the server and answers its general-data view.
    TKOBUFMXFrameTournamentVersion *openSommer(TKOBUE2EClient &c)
    {
        if (!c.openDemoShow())
            return nullptr;
        return qobject_cast<TKOBUFMXFrameTournamentVersion *>(c.dlg->ActiveFrame());
    }

private slots:
    void initTestCase() { RouteModuleMessagesToDialogs(); }

    void init()
    {
        // A zero port is taken as no server to stop, as before the first test.
        if (fServer.Port())
            fServer.Stop();
        fServer.Start(0, true);
    }

    void cleanupTestCase() { fServer.Stop(); }

    void editTheDaysAndHandOver()
    {
        TKOBUE2EClient c(fServer.Port());
        TKOBUFMXFrameTournamentVersion *view = openSommer(c);
        QVERIFY(view);
        QCOMPARE(view->VLabelVANumber->text(), QStringLiteral("325002"));
        QCOMPARE(view->vEdit_Location->text(), QStringLiteral("Beispielstadt"));
        QCOMPARE(view->vEdit_DaysAsDates->text(), QStringLiteral("05.-06.07.2025"));
        QCOMPARE(view->EditNennschluss->date(), QDate(2025, 6, 17));
        QCOMPARE(view->FrameAddress->Expander->Text(), QStringLiteral("Veranstaltungsort"));
        QCOMPARE(view->FrameAccount->Expander->Text(), QStringLiteral("NeOn-Konto"));
        // A picture after the pending layout work.
        QTest::qWait(50);
        c.screenshot(QStringLiteral("4712-general-before"));

        view->vEdit_Location->setText(QStringLiteral("Neustadt"));
        // The show has 5 and 6 July, so clicking the 7th adds a third day.
        emit view->Cal->clicked(QDate(2025, 7, 7));
        QVERIFY(view->ButtonSaveClick());
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        QTest::qWait(50);
        c.screenshot(QStringLiteral("4712-general-after"));
        {
            // A login of its own sees what the server stored, not the client's model; the block
            // ends this reader before the hand-over.
            TKOBUE2EReader reader(fServer.Port());
            QVERIFY(reader.LoggedIn());
            const auto show = reader.Show(4712);
            QVERIFY(show);
            QCOMPARE(show->Location, QStringLiteral("Neustadt"));
            QCOMPARE(show->DatesAsString, QStringLiteral("20250705;20250706;20250707"));
            // Saving alone leaves the state at 4; only the hand-over below raises it to 5.
            QCOMPARE(reader.ProjectState(4712), 4);
        }

        // The hand-over question, then the report's: the demo show's addresses have no kind.
        c.dialogs->answers.enqueue(1);
        c.dialogs->answers.enqueue(1);
        // The hand-over drops this view. A QPointer turns null if the frame is deleted, so the
        // comparison below never works with a stale address; it then simply waits for some active
        // frame.
        const QPointer<TKOBUFMXFrame> shown = view;
        view->ButtonDeliverLV->click();
        // An open show counts as a second scope, so falling back to one means the project has been
        // closed.
        QTRY_COMPARE_WITH_TIMEOUT(c.dlg->Controller()->Scopes().size(), 1, 20000);
        // The drop runs after the click's handler: the list of shows comes back.
        QTRY_VERIFY(c.dlg->ActiveFrame() != shown.data() && !c.dlg->Busy());
        QCOMPARE(c.dialogs->texts().size(), 2);
        QVERIFY(c.dialogs->texts().at(1).startsWith(QStringLiteral("Der Prüfbericht meldet ")));
        c.screenshot(QStringLiteral("4712-handed-over"));
        TKOBUE2EReader reader(fServer.Port());
        QCOMPARE(reader.ProjectState(4712), 5);
    }

    void aHandOverWithoutTheServerFails()
    {
        TKOBUE2EClient c(fServer.Port());
        TKOBUFMXFrameTournamentVersion *view = openSommer(c);
        QVERIFY(view);
        TKOBUModelProjectHeader *header = c.project(4712)->HeaderModel();
        QCOMPARE(header->ProjectStatus(), TKOBURegStatus::vrsClientEdit);
        // Stopped only after the show is open, so it is the hand-over that finds no server.
        fServer.Stop();

        c.dialogs->answers.enqueue(1);
        view->ButtonDeliverLV->click();
        // Searches all recorded texts, because the question asked beforehand is recorded as well.
        QVERIFY(c.dialogs->texts().contains(
            QStringLiteral("Die Übergabe an den Landesverband ist fehlgeschlagen. Die Daten sind "
                           "lokal gesichert; bitte versuchen Sie es später noch einmal.")));
        // After a successful hand-over the view is dropped only once the click's handler has
        // returned. This pause gives such a late drop time to happen, so the checks below would
        // notice it.
        QTest::qWait(50);
        QCOMPARE(c.dlg->Controller()->Scopes().size(), 2);
        QCOMPARE(header->ProjectStatus(), TKOBURegStatus::vrsClientEdit);
        QCOMPARE(c.dlg->ActiveFrame(), view);
    }
};

QTEST_MAIN(TestE2EVersionView)
#include "tst_e2e_versionview.moc"
