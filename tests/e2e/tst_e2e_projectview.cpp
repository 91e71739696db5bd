/*
 * Checks which start and load buttons the project view offers for a show, and what happens when
 * one is pressed. The offer depends on the show's state, on whether a local copy exists and on who
 * is logged in. Tests select a show, compare the visible buttons, open it through one of them and,
 * in two cases, go back to see how the offer has changed. Every test function and data row gets a
 * restarted server with a fresh database, so none relies on what another left behind.
 */
#include "KOBUE2EHarness.h"
#include "KOBUModelProjects.h"
#include "KOBUModuleProject.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameProject.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString kFrueh = QStringLiteral("Frühjahrsturnier Demohausen 2025");
const QString kSommer = QStringLiteral("Sommerturnier Beispielstadt 2025");
const QString kHerbst = QStringLiteral("Herbstturnier Musterdorf 2025");

// The names of the project view's visible buttons, sorted.
QStringList visibleButtons(TKOBUFMXFrameProject *aView)
{
    QStringList out;
    for (QPushButton *b : aView->ClientArea->findChildren<QPushButton *>()) {
        // isVisibleTo asks whether the button would be visible if the view were shown, so the
        // answer also holds in tests that never show the window.
        if (b->isVisibleTo(aView))
            out << b->objectName();
    }
    // Sorting makes the result independent of the order in which the buttons were created.
    // Expected lists must follow the same order by character code: "Btn0", "BtnBlank",
    // "BtnT2024-0815", since 0 comes before B and B before T.
    out.sort();
    return out;
}

} // namespace

// The project view in the main window against the real server program.
class TestE2EProjectView : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

private slots:
    void initTestCase() { RouteModuleMessagesToDialogs(); }

    void init()
    {
        // The port is 0 before the first start, so the first call has nothing to stop. Qt Test
        // calls init before each data row too.
        if (fServer.Port())
            fServer.Stop();
        fServer.Start(0, true);
    }

    void cleanupTestCase() { fServer.Stop(); }

    void aNewShowStartsEmpty()
    {
        TKOBUE2EClient c(fServer.Port());
        c.dlg->resize(1600, 900);
        c.dlg->show();
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(c.selectItem(kFrueh));
        // The frame is checked for null because everything below reads its label and buttons
        // directly.
        TKOBUFMXFrameProject *view = c.projectView();
        QVERIFY(view);
        QVERIFY(view->LabelPickTemplate->text().startsWith(
            QStringLiteral("Neue Ausschreibungserfassung:")));
        QCOMPARE(visibleButtons(view),
                 (QStringList{QStringLiteral("Btn0"), QStringLiteral("BtnBlank"),
                              QStringLiteral("BtnT2024-0815")}));
        QCOMPARE(view->StartButton(QStringLiteral("BtnT2024-0815"))->text(),
                 QStringLiteral("11.-12.05.2024 Demohausen als Vorlage verwenden"));
        QCOMPARE(view->StartButton(QStringLiteral("BtnBlank"))->text(),
                 QStringLiteral("mit leerer Turnierausschreibung beginnen"));
        c.screenshot(QStringLiteral("4711-start"));

        QVERIFY(c.openThroughView(QStringLiteral("BtnBlank")));
        // Starting empty asks exactly one question, and the second scope below shows that the
        // start went ahead after it.
        QCOMPARE(c.dialogs->texts(),
                 QStringList{QStringLiteral("Ohne Prüfungen und Texte usw. beginnen?")});
        QCOMPARE(c.dlg->Controller()->Scopes().size(), 2);
        QCOMPARE(c.dlg->CategoryTexts(),
                 (QStringList{QStringLiteral("Allgemeine Daten"), QStringLiteral("Adressen"),
                              QStringLiteral("Texte"), QStringLiteral("Gebühren"),
                              QStringLiteral("Prüfungen")}));
        c.screenshot(QStringLiteral("4711-opened"));
        TKOBUE2EReader reader(fServer.Port());
        // The empty start is already on the server without a press on save: the show has its first
        // version and a new state.
        QCOMPARE(reader.ProjectState(4711), 4);
        QCOMPARE(reader.VersionCount(4711), 1);

        // Back: the show is selected again (in the rebuilt list, with a view of its
        // own) and offers the loads, no start.
        c.dlg->StatusHeaderPanelLeftClick(0);
        QCOMPARE(c.dlg->ItemIndex(), c.itemIndex(kFrueh));
        // The view has to be fetched again. The pointer from before belongs to the list that was
        // rebuilt and must not be used any more.
        view = c.projectView();
        QVERIFY(view);
        QVERIFY(visibleButtons(view).contains(QStringLiteral("BtnLoadDataServer")));
        QVERIFY(!visibleButtons(view).contains(QStringLiteral("Btn0")));
        QVERIFY(!visibleButtons(view).contains(QStringLiteral("BtnBlank")));
    }

    void aShowBeingEditedLoadsFromTheServer()
    {
        TKOBUE2EClient c(fServer.Port());
        c.dlg->resize(1600, 900);
        c.dlg->show();
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(c.selectItem(kSommer));
        TKOBUFMXFrameProject *view = c.projectView();
        QVERIFY(view);
        // Without a local copy only the load from the server is offered. Going back further down
        // creates that copy, and the second button appears with it.
        QCOMPARE(visibleButtons(view), QStringList{QStringLiteral("BtnLoadDataServer")});
        QVERIFY(c.openThroughView(QStringLiteral("BtnLoadDataServer")));
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        QCOMPARE(c.dlg->ItemText(0), QStringLiteral("325002 Beispielstadt"));
        c.screenshot(QStringLiteral("4712-opened"));
        // Back (the header's frame is saved locally) and in again: both loads and the date.
        c.dlg->StatusHeaderPanelLeftClick(0);
        QVERIFY(c.selectItem(kSommer));
        view = c.projectView();
        QVERIFY(view);
        QCOMPARE(visibleButtons(view), (QStringList{QStringLiteral("BtnLoadDataLocal"),
                                                    QStringLiteral("BtnLoadDataServer")}));
        // Only the words before the time are compared, because the time itself differs with every
        // run.
        QVERIFY(view->LabelPickTemplate->text().contains(
            QStringLiteral("\r\nzuletzt lokal gespeichert am: ")));
        c.screenshot(QStringLiteral("4712-load"));
        // The second opening takes the local copy and has to lead to the same first entry as the
        // load from the server did.
        QVERIFY(c.openThroughView(QStringLiteral("BtnLoadDataLocal")));
        QCOMPARE(c.dlg->ItemText(0), QStringLiteral("325002 Beispielstadt"));
    }

    void theRegionalBodyEditsIt_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("organiser") << "demo" << QStringList{};
        QTest::newRow("administrator")
            << "admin" << QStringList{QStringLiteral("BtnLoadDataServer")};
    }

    void theRegionalBodyEditsIt()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, buttons);
        TKOBUE2EClient c(fServer.Port());
        // Name and password are the same text for both accounts, so one column of test data is
        // enough.
        c.login(user, user);
        QVERIFY(c.selectItem(kHerbst));
        TKOBUFMXFrameProject *view = c.projectView();
        QVERIFY(view);
        // Both users read the same notice; only the buttons differ. The organiser gets none, while
        // the administrator may still load from the server.
        QCOMPARE(view->LabelPickTemplate->text(),
                 QStringLiteral("Diese Turnierausschreibung wird zur Zeit von Ihrer "
                                "Landeskommission bearbeitet."));
        QCOMPARE(visibleButtons(view), buttons);
        // With no button on offer there is nothing to open, so the organiser's row ends here.
        if (buttons.isEmpty())
            return;
        QVERIFY(c.openThroughView(QStringLiteral("BtnLoadDataServer")));
        QCOMPARE(c.dlg->ItemText(0), QStringLiteral("325003 Musterdorf"));
    }
};

QTEST_MAIN(TestE2EProjectView)
#include "tst_e2e_projectview.moc"
