/*
 * Adds an official through the modal search dialog, chooses the days in the grid, saves, and
 * compares the result with what the server stored. The click that opens the dialog does not return
 * until the dialog closes, so a timer started beforehand works the dialog from inside its event
 * loop and records what it showed in a list. The test checks that list afterwards. The stored show
 * is read in two ways through a separate login, as raw JSON and as model objects. The row count
 * taken at the start serves throughout as the index of the added official.
 */
#include "HvkJSONObjects.h"
#include "KOBUE2EHarness.h"
#include "KOBUGrid.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelTournament.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameOfficials.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

using TView = TKOBUFMXFrameOfficials;

// Turns each grid row into one string with '|' between the cells, so whole rows can be compared at
// once. An empty cell leaves two separators side by side, as after "Frau" in "Frau||Anna|Meier". A
// grid without rows gives an empty list.
QStringList rows(const TKOBUGrid *aGrid)
{
    QStringList out;
    for (int row = 0; row < aGrid->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < aGrid->ColumnCount(); ++col)
            cells << aGrid->Cell(row, col);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// A picture of aWidget (none: the whole screen) into the folder named by KOBU_E2E_SHOTS,
// when it is set.
void shot(QWidget *aWidget, const QString &aName)
{
    const QString folder = qEnvironmentVariable("KOBU_E2E_SHOTS");
    // mkpath also succeeds when the folder exists already. If it cannot be created, the picture is
    // skipped and the test goes on.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // grab() renders just the given widget. Grabbing window 0 takes the screen, which includes
    // separate windows such as an open dropdown list.
    const QPixmap picture =
        aWidget ? aWidget->grab() : QGuiApplication::primaryScreen()->grabWindow(0);
    picture.save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

} // namespace

// The officials view in the main window against the real server program: an official
// taken from the register's search arrives on the server.
class TestE2EOfficialsView : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

private slots:
    void initTestCase()
    {
        // As the program does at its start: the stored officials are persons.
        RegisterContactModels();
        RouteModuleMessagesToDialogs();
        fServer.Start(0, true);
    }

    void cleanupTestCase() { fServer.Stop(); }

    void aJudgeFromTheRegisterArrivesOnTheServer()
    {
        TKOBUE2EClient c(fServer.Port());
        QVERIFY(c.openDemoShow(QSize(1600, 900)));
        QVERIFY(c.selectItem(QStringLiteral("Turnier-Offizielle")));
        auto *view = qobject_cast<TView *>(c.dlg->ActiveFrame());
        QVERIFY(view);
        TKOBUGrid *grid = view->GridOfficials;
        // Rows count from 0, so with two officials at the start the added one gets row 2, which is
        // the value of before.
        const int before = grid->rowCount();
        QCOMPARE(before, 2);
        QCOMPARE(grid->Cell(0, TView::colLastName), QStringLiteral("Meier"));
        // The regional body's categories, then the codes stored in the show.
        QCOMPARE(grid->Column(TView::colFunc).Items.mid(0, 5),
                 (QStringList{"Richter", "ParcoursChef", "Technischer Delegierter",
                              "Turnierleitung", "ärztl.Dienst"}));
        QVERIFY(!grid->Column(TView::colFunc).Items.contains(QStringLiteral("Gesamtleitung")));
        c.screenshot(QStringLiteral("officials-opened"));

        // The real modal dialog, driven once it is up. What it showed is checked after it
        // has closed.
        QStringList seen;
        bool driven = false;
        // Looks for the dialog every 20 ms. It has to run before the button is clicked, because
        // code after the click does not get a turn while the dialog is open.
        QTimer driver;
        driver.setInterval(20);
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<TOfficialSearchDlg *>(QApplication::activeModalWidget());
            // The timer keeps running on this return, so the next tick looks again.
            if (!d || !d->isVisible())
                return;
            // Stopped before any input is sent: should events be processed during the searches,
            // another tick would otherwise start the whole sequence a second time.
            driver.stop();
            driven = true;
            // Runs one search and appends one entry to seen. The mark " ~ " stands for a phonetic
            // search and " = " for an exact one, followed by the rows found.
            const auto search = [&](const QString &aLast, bool aPhonetic) {
                d->EditLastname->setText(aLast);
                d->CheckBox1->setChecked(aPhonetic);
                QTest::mouseClick(d->BtnSearch, Qt::LeftButton);
                seen << aLast + (aPhonetic ? QStringLiteral(" ~ ") : QStringLiteral(" = ")) +
                            rows(d->GridOfficials).join(QLatin1Char('/'));
            };
            // The register holds "Meier". The phonetic search finds her under both spellings,
            // while the exact search for "Meyer" gives no row, recorded as "Meyer = ". The last
            // phonetic search brings the row back, so that there is an official to take over.
            search(QStringLiteral("Meier"), true);
            shot(d, QStringLiteral("officials-search-dialog"));
            shot(nullptr, QStringLiteral("officials-search-screen"));
            search(QStringLiteral("Meyer"), true);
            search(QStringLiteral("Meyer"), false);
            search(QStringLiteral("Meyer"), true);
            QTest::mouseClick(d->TMSFNCButton1, Qt::LeftButton);
        });
        driver.start();
        // Returns once the dialog has been closed by the driver, so seen is complete from here on.
        QTest::mouseClick(view->ButtonNewRichter, Qt::LeftButton);
        driver.stop();
        // Tells a dialog that did not appear from one whose searches gave unexpected rows.
        QVERIFY(driven);
        const QString anna = QStringLiteral("Frau||Anna|Meier|DR;TD-S;|10001");
        // Compared here and not in the timer callback, where a failing QCOMPARE would leave just
        // the lambda and not the test.
        QCOMPARE(seen, (QStringList{"Meier ~ " + anna, "Meyer ~ " + anna,
                                    "Meyer = ", "Meyer ~ " + anna}));
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));

        QCOMPARE(grid->rowCount(), before + 1);
        // Compared with the row in the dialog, the grid has the function "Richter" before the
        // number 10001 and a final "0" after it.
        QCOMPARE(rows(grid).last(), QStringLiteral("Frau||Anna|Meier|DR;TD-S;|Richter|10001|0"));
        // The name, title and number cells of the added row must lack the editable flag.
        for (int col : {TView::colAnrede, TView::colTitle, TView::colFirstName, TView::colLastName,
                        TView::colPartnerID})
            QVERIFY(!(grid->item(before, col)->flags() & Qt::ItemIsEditable));
        c.screenshot(QStringLiteral("officials-judge-taken"));

        // Its days are chosen from the show's days.
        grid->setCurrentCell(before, TView::colDays);
        grid->edit(grid->model()->index(before, TView::colDays));
        auto *days = qobject_cast<QComboBox *>(grid->Editor());
        QVERIFY(days);
        // The list opens with the editor, but its showing may take some turns of the event loop,
        // hence the retrying check.
        QTRY_VERIFY(days->view()->isVisible());
        QCOMPARE(days->count(), 2);
        shot(nullptr, QStringLiteral("officials-days-choice"));
        // The keys go to the open list and not to the combo box. One step down and Return leave
        // "2" in the cell.
        QTest::keyClick(days->view(), Qt::Key_Down);
        QTest::keyClick(days->view(), Qt::Key_Return);
        QTRY_VERIFY(!grid->Editor());
        QCOMPARE(grid->Cell(before, TView::colDays), QStringLiteral("2"));

        QTest::mouseClick(view->ButtonSave, Qt::LeftButton);
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));

        // What the server keeps, read by a login of its own.
        TKOBUE2EReader reader(fServer.Port());
        QVERIFY(reader.LoggedIn());
        // Reads the raw JSON to check the texts as stored, for example "False" as a string and not
        // a boolean. Text that does not parse ends up as an empty array, which the size check
        // below reports before last() is called.
        const QJsonArray officials =
            QJsonDocument::fromJson(reader.Model(QStringLiteral("4712"), "VERSION").toUtf8())
                .object()
                .value(QStringLiteral("Officials"))
                .toArray();
        QCOMPARE(officials.size(), before + 1);
        const QJsonObject added = officials.last().toObject();
        QCOMPARE(added.value("func").toString(), QStringLiteral("Richter"));
        QCOMPARE(added.value("quali").toString(), QStringLiteral("DR;TD-S;"));
        QCOMPARE(added.value("ro").toString(), QStringLiteral("False"));
        QCOMPARE(added.value("days").toString(), QStringLiteral("2"));
        // The same show read as model objects, which proves that the stored entry turns back into
        // a person with name and number.
        const std::unique_ptr<THvkKobuTournamentData> show = reader.Show(4712);
        QVERIFY(show);
        QCOMPARE(show->Officials()->Count(), before + 1);
        const THvkJSONPerson *person = show->Officials()->GetItems(before)->Person();
        QVERIFY(person);
        QCOMPARE(person->FirstName(), QStringLiteral("Anna"));
        QCOMPARE(person->LastName(), QStringLiteral("Meier"));
        QCOMPARE(person->PartnerID(), 10001);
    }
};

QTEST_MAIN(TestE2EOfficialsView)
#include "tst_e2e_officialsview.moc"
