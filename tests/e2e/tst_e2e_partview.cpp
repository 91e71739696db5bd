/*
 * Adds a competition from the catalogue, edits it in its own view and checks on the server that
 * the edits were stored. The number the new competition gets is the key that links the steps, from
 * the heading of the view to the search among the stored parts. Two edits are made: a prize that
 * the program lowers with a message, and a title that also reaches the model when the focus moves
 * on. The recorded messages are cleared before each step that counts them, so the order of
 * clearing, editing and saving has to stay as it is.
 */
#include "KOBUCompEdit.h"
#include "KOBUE2EHarness.h"
#include "KOBUGrid.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUPartDialogs.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameTournamentPart.h"
#include "KOBUUIFMXFrameTournamentParts.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Picks aTemplateID in the definition selector once it shows, and confirms it.
void pickWhenShown(QWidget *aOwner, const QString &aTemplateID, bool &aPicked)
{
    // Queued before the click that opens the selector, so it runs once inside the dialog's own
    // event loop. With aOwner as context it is dropped if the owner is destroyed first. aPicked is
    // held by reference, so the caller's variable must still exist when the callback runs.
    QTimer::singleShot(0, aOwner, [aOwner, aTemplateID, &aPicked] {
        // Finds the selector among the children of aOwner, so that must be the widget the dialog
        // is opened from. Without a dialog aPicked stays as it was.
        auto *dlg = aOwner->findChild<TPartSelectorDlg *>();
        if (!dlg)
            return;
        // The filters are set first and InitGrid is called after them. The index in Found() is
        // then used as the grid row.
        dlg->Setlpwb(TLPO2008Type::lpo2008LPO);
        dlg->SetSelectedDis(QStringLiteral("SPR"));
        dlg->SetSearchText(QString());
        dlg->InitGrid();
        for (int row = 0; row < dlg->Found().size(); ++row) {
            if (dlg->Found().at(row)->TemplateID == aTemplateID) {
                dlg->Grid->setCurrentCell(row, 0);
                // True when the selection really followed to the wanted definition, not merely
                // when the definition was in the list.
                aPicked = dlg->SelectedDef() == dlg->Found().at(row);
            }
        }
        // Either branch closes the dialog. The click that opened it can return even without a
        // match, and the caller then sees aPicked still false.
        if (aPicked)
            dlg->accept();
        else
            dlg->reject();
    });
}

} // namespace

// The competition view in the main window against the real server program: a competition
// added from the catalogue, its prize money capped by the rules and a title set arrive on
// the server.
class TestE2EPartView : public QObject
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

    void aCompetitionFromTheCatalogueArrivesOnTheServer()
    {
        TKOBUE2EClient c(fServer.Port());
        // The whole screen under a real display (the shots), else a large window.
        const QScreen *screen = QGuiApplication::primaryScreen();
        // A screen 1920 wide is used in full. One of 1280, or no screen at all, where an empty
        // QSize has width -1, gives 1900 x 1000.
        QSize size = screen ? screen->availableGeometry().size() : QSize();
        if (size.width() < 1600)
            size = QSize(1900, 1000);
        QApplication::setActiveWindow(c.dlg.get());
        QVERIFY(c.openDemoShow(size));
        QVERIFY(c.selectItem(QStringLiteral("Prüfungen Übersicht")));
        auto *parts = qobject_cast<TKOBUFMXFrameTournamentParts *>(c.dlg->ActiveFrame());
        QVERIFY(parts);
        const int rowsBefore = parts->PartsGrid->rowCount();

        bool picked = false;
        pickWhenShown(parts, QStringLiteral("LP-SPR-A"), picked);
        // Comes back after the selector has closed, so picked is final in the next line.
        QTest::mouseClick(parts->BtnNewPart, Qt::LeftButton);
        QVERIFY(picked);
        QCOMPARE(parts->PartsGrid->rowCount(), rowsBefore + 1);
        THvkKobuTournamentPartData *part = parts->SelectedPart();
        QVERIFY(part);
        QCOMPARE(part->TemplateID, QStringLiteral("LP-SPR-A"));
        // Kept as a plain value to find the competition again among the stored ones.
        const int number = part->Number();
        c.screenshot(QStringLiteral("partview-grid"));

        parts->PartsGrid->setFocus();
        QTest::keyClick(parts->PartsGrid, Qt::Key_F2);
        TKOBUFMXFrameTournamentPart *view = nullptr;
        // The macro evaluates the expression anew on every try, so view ends up holding the frame
        // that finally passed. The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((view = qobject_cast<TKOBUFMXFrameTournamentPart *>(c.dlg->ActiveFrame())));
        QCOMPARE(view->TournamentPart(), part);
        QCOMPARE(view->Label1->text(),
                 QStringLiteral("325002 / Prüfung Nr. %1 - Springprüfung").arg(number));
        QVERIFY(view->isVisible());
        c.screenshot(QStringLiteral("partview-opened"));

        // The selector's window took the activation with it.
        c.dlg->activateWindow();
        // Focus changes take effect in the active window, and the prize is checked when its field
        // loses the focus.
        QApplication::setActiveWindow(c.dlg.get());
        QVERIFY(QTest::qWaitForWindowActive(c.dlg.get()));
        c.dialogs->messages.clear();
        view->KOBUEditGeldpreis->setFocus(Qt::MouseFocusReason);
        // Selected first, so that the typed digits replace the present amount instead of being
        // added to it.
        view->KOBUEditGeldpreis->selectAll();
        QTest::keyClicks(view->KOBUEditGeldpreis, QStringLiteral("2000"));
        QTest::keyClick(view->KOBUEditGeldpreis, Qt::Key_Tab);
        // Leaving the field with 2000 must bring exactly one message, after which the field reads
        // "1500,00".
        QTRY_COMPARE(c.dialogs->messages.size(), 1);
        QVERIFY2(c.dialogs->texts().first().startsWith(QStringLiteral("Preisgeld zurückgesetzt")),
                 qPrintable(c.dialogs->texts().first()));
        QCOMPARE(c.dialogs->messages.first().caption, QStringLiteral("Geldpreis-Info"));
        QCOMPARE(view->KOBUEditGeldpreis->text(), QStringLiteral("1500,00"));
        // Read after the prize was lowered and compared with the stored fees at the end.
        const double nennGeld = view->KOBUFloatEditNenngeld->Value();
        const double startgeld = view->KOBUFloatEditStartgeld->Value();
        QVERIFY(nennGeld > 0);

        view->EditorTitle->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(view->EditorTitle, QStringLiteral("Abendspringen"));
        // Moving the focus away from the title editor hands its text to the part. The next line
        // waits for that.
        view->vEdit_Bezeichnung2->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(part->TitleText.contains(QStringLiteral("Abendspringen")));
        c.screenshot(QStringLiteral("partview-edited"));
        // The preview panel collapses and opens again with the text rendered anew.
        const QString previewText = view->MemoPreview->toPlainText();
        QTest::mouseClick(view->ButtonPanelText, Qt::LeftButton);
        // Collapsing empties the preview. That the same text is back after the second click shows
        // that it was built again.
        QVERIFY(view->MemoPreview->toPlainText().isEmpty());
        c.screenshot(QStringLiteral("partview-collapsed"));
        QTest::mouseClick(view->ButtonPanelText, Qt::LeftButton);
        QCOMPARE(view->MemoPreview->toPlainText(), previewText);

        // Removes the message about the lowered prize, which would otherwise fail the check after
        // saving.
        c.dialogs->messages.clear();
        QTest::mouseClick(view->ButtonSave, Qt::LeftButton);
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));

        // What the server keeps, read by a login of its own.
        TKOBUE2EReader reader(fServer.Port());
        QVERIFY(reader.LoggedIn());
        const std::unique_ptr<THvkKobuTournamentData> show = reader.Show(4712);
        QVERIFY(show);
        const THvkKobuTournamentPartData *stored = nullptr;
        // Looks for the number instead of taking the last part, so the order on the server does
        // not matter. Without a match stored stays null and the check below fails.
        for (int i = 0; i < show->TournamentParts()->Count(); ++i) {
            if (show->TournamentParts()->GetItems(i)->Number() == number)
                stored = show->TournamentParts()->GetItems(i);
        }
        QVERIFY(stored);
        QCOMPARE(stored->TemplateID, QStringLiteral("LP-SPR-A"));
        // The server must hold the lowered amount and not the 2000 that was typed.
        QCOMPARE(stored->Geld, 1500.0);
        QCOMPARE(stored->NennGeld, nennGeld);
        QCOMPARE(stored->Startgeld, startgeld);
        QVERIFY(stored->TitleText.contains(QStringLiteral("Abendspringen")));
    }
};

QTEST_MAIN(TestE2EPartView)
#include "tst_e2e_partview.moc"
