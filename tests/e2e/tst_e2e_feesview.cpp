/*
 * Drives the fees grid of the demo show with simulated mouse and keyboard input, then compares
 * what the server stored. The test is one fixed sequence: check the fee the show opens with, fill
 * a second row through the cell editors, switch the tax column on and off, save, and read show
 * 4712 back through a separate login. Client and reader both connect to the port of the shared
 * fServer, which is started before the test and stopped after it. A later step relies on the row
 * and the closed editor left by the one before.
 */
#include "KOBUE2EHarness.h"
#include "KOBUGrid.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelTournament.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameTournamentFees.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using TView = TKOBUFMXFrameTournamentFees;

// Clicks a cell of the grid as the user does; the editor that opened, if any.
QWidget *clickCell(TKOBUGrid *aGrid, int aRow, int aCol)
{
    const QRect cell = aGrid->visualRect(aGrid->model()->index(aRow, aCol));
    QTest::mouseClick(aGrid->viewport(), Qt::LeftButton, {}, cell.center());
    return aGrid->Editor();
}

// Types aText into the cell's editor and commits it with Enter.
bool typeIntoCell(TKOBUGrid *aGrid, int aRow, int aCol, const QString &aText)
{
    // The cast gives null both when no editor opened and when the cell has another kind, such as a
    // combo box. In either case nothing is typed and the caller gets false.
    auto *edit = qobject_cast<QLineEdit *>(clickCell(aGrid, aRow, aCol));
    if (!edit)
        return false;
    QTest::keyClicks(edit, aText);
    QTest::keyClick(edit, Qt::Key_Return);
    // Waits up to 5 seconds for the editor to go away, so that a caller reading the cell next sees
    // the committed value. A timeout returns false.
    return QTest::qWaitFor([aGrid] { return !aGrid->Editor(); }, 5000);
}

} // namespace

// The fees view in the main window against the real server program: a fee typed into the
// grid arrives on the server.
class TestE2EFeesView : public QObject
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

    void aNewFeeArrivesOnTheServer()
    {
        TKOBUE2EClient c(fServer.Port());
        QVERIFY(c.openDemoShow(QSize(1600, 900)));
        QVERIFY(c.selectItem(QStringLiteral("Preise und Gebühren")));
        auto *view = qobject_cast<TView *>(c.dlg->ActiveFrame());
        QVERIFY(view);
        TKOBUGrid *grid = view->FeesGrid;
        // A failing QCOMPARE or QVERIFY leaves the test function, so the steps below can count on
        // row 0 being the sole existing fee.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->Cell(0, TView::colText), QStringLiteral("Box & Einstreu"));
        QCOMPARE(grid->Cell(0, TView::colAmount), QStringLiteral("120,00 €"));
        c.screenshot(QStringLiteral("fees-opened"));

        // The new fee is appended, so it is row 1 in all the edits that follow.
        QTest::mouseClick(view->BtnNewFee, Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 2);
        auto *text = qobject_cast<QLineEdit *>(clickCell(grid, 1, TView::colText));
        QVERIFY(text && text->completer());
        // The words of the regional body's settings.
        text->completer()->setCompletionPrefix(QStringLiteral("Pad"));
        // The completer is asked directly, without typing. The editor text is not touched, and the
        // keys sent next enter just "Box".
        QCOMPARE(text->completer()->currentCompletion(), QStringLiteral("Paddock"));
        QTest::keyClicks(text, QStringLiteral("Box"));
        c.screenshot(QStringLiteral("fees-typing"));
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_VERIFY(!grid->Editor());
        // Typed with a point, shown with a comma and currency sign as "12,50 €", and read from the
        // server below as the number 12.5.
        QVERIFY(typeIntoCell(grid, 1, TView::colAmount, QStringLiteral("12.50")));
        QCOMPARE(grid->Cell(1, TView::colAmount), QStringLiteral("12,50 €"));
        QVERIFY(typeIntoCell(grid, 1, TView::colMax, QStringLiteral("20")));
        auto *choice = qobject_cast<QComboBox *>(clickCell(grid, 1, TView::colMandatory));
        QVERIFY(choice);
        QTRY_VERIFY(choice->view()->isVisible());
        c.screenshot(QStringLiteral("fees-choice"));
        QTest::keyClick(choice, Qt::Key_Down); // "Ja"
        QTest::keyClick(choice, Qt::Key_Down); // "Nein"
        QTest::keyClick(choice, Qt::Key_Return);
        QTRY_VERIFY(!grid->Editor());
        QCOMPARE(grid->Cell(1, TView::colMandatory), QStringLiteral("Nein"));

        QTest::mouseClick(view->cbMwSt, Qt::LeftButton);
        // The tax column is hidden by giving it width 0. The first click on the box shows it at
        // 100, the second hides it again.
        QCOMPARE(grid->ColumnWidth(TView::colTax), 100);
        grid->setCurrentCell(1, TView::colText);
        c.screenshot(QStringLiteral("fees-two-fees-tax-shown"));
        QTest::mouseClick(view->cbMwSt, Qt::LeftButton);
        QCOMPARE(grid->ColumnWidth(TView::colTax), 0);

        QTest::mouseClick(view->ButtonSave, Qt::LeftButton);
        // Checked before reading the server, so that a message raised by saving is reported with
        // its text and not as a differing fee count.
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        c.screenshot(QStringLiteral("fees-saved"));

        // What the server keeps, read by a login of its own.
        TKOBUE2EReader reader(fServer.Port());
        QVERIFY(reader.LoggedIn());
        const std::unique_ptr<THvkKobuTournamentData> show = reader.Show(4712);
        QVERIFY(show);
        const THvkKobuTournamentFees *fees = show->TournamentFees();
        QCOMPARE(fees->Count(), 2);
        QCOMPARE(fees->Item(0)->Text, QStringLiteral("Box & Einstreu"));
        const THvkKobuTournamentFee *fee = fees->Item(1);
        QCOMPARE(fee->Text, QStringLiteral("Box"));
        QCOMPARE(fee->Amount, 12.5);
        // QCOMPARE allows doubles a small relative difference. Against 0.0 that leaves no room, so
        // the tax has to be exactly zero.
        QCOMPARE(fee->Tax, 0.0);
        QCOMPARE(fee->Max, 20);
        QCOMPARE(fee->Mandatory, false);
    }
};

// QTEST_MAIN supplies main with its application object. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestE2EFeesView)
#include "tst_e2e_feesview.moc"
