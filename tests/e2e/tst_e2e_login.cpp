/*
 * Logs clients in against one running server and checks what the main window, the settings file
 * and the message dialogs show afterwards. Each test builds its own client, but all share the
 * server and its file area, so settings written by one client are found by the next. A successful
 * login is recognised by one scope on the controller's stack, a failed one by an empty stack and a
 * single dialog. Tests that stop the server or rewrite the settings file put things back before
 * the next test, because Qt Test runs the slots in their declared order.
 */
#include "KOBUCompEdit.h"
#include "KOBUDlgMain.h"
#include "KOBUE2EHarness.h"
#include "KOBUFrameRegistration.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelProjects.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleLogin.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUServerProcess.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameInfo.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUIFMXFrameSettings.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The client logs in from its login view against kobu-sync-server with the demo data.
class TestE2ELogin : public QObject
{
    Q_OBJECT

private:
    using Client = TKOBUE2EClient;
    TKOBUE2EServer fServer;
    // Holds the port of the latest start. Starting with 0 may give a different port each time, so
    // clients must be built from this value after any restart and not from an older copy.
    quint16 fPort = 0;

    // Starts the server on its database, on aPort (0: any free one).
    void startServer(quint16 aPort = 0)
    {
        fServer.Start(aPort);
        fPort = fServer.Port();
    }

private slots:
    void initTestCase() { startServer(); }

    void cleanupTestCase() { fServer.Stop(); }

    void demoLogsIn()
    {
        Client c(fPort);
        QVERIFY(c.view);
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
        // After the login the top scope holds the environment module. The cast gives null if
        // another module was pushed, and the check below stops the test before env is used.
        auto *env =
            qobject_cast<TKOBUModuleEnvironment *>(c.dlg->Controller()->Scopes().top().Module);
        QVERIFY(env);
        QCOMPARE(env->EnvModel()->ModelProjects()->ProjectList().Count(), 4);
        QVERIFY(c.dlg->LeftWidth() > 0);
        // The shows under "Veranstaltungen", then settings and info.
        QCOMPARE(c.dlg->CategoryTexts(),
                 (QStringList{QStringLiteral("Veranstaltungen"), QStringLiteral("Einstellungen")}));
        // The number in front tells the category: 1 for the four shows under "Veranstaltungen", 2
        // for the two entries under "Einstellungen". The comparison covers the order as well as
        // the texts.
        QCOMPARE(c.listed(),
                 (QStringList{QStringLiteral("1 Frühjahrsturnier Demohausen 2025"),
                              QStringLiteral("1 Sommerturnier Beispielstadt 2025"),
                              QStringLiteral("1 Herbstturnier Musterdorf 2025"),
                              QStringLiteral("1 Hallenturnier Winterfeld 2024"),
                              QStringLiteral("2 Einstellungen"), QStringLiteral("2 Info")}));
        // Selecting a show (new, without versions; then one with versions) keeps the
        // back button hidden and says nothing.
        for (int show : {0, 1}) {
            c.dlg->ModuleListItemSelected(c.dlg->Item(show));
            QCOMPARE(c.dlg->BackButtonWidth(), 0);
        }
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        // After the login every header counts as loaded.
        const auto &headers = env->EnvModel()->ModelProjects()->ProjectList();
        for (int i = 0; i < headers.Count(); ++i)
            QCOMPARE(headers.Item(i)->Status(), TKOBUModelStatus::vmsLoaded);
        // The user is remembered in the settings file; no password is in it.
        QFile settings(fServer.FilePath(QStringLiteral("appdata/KOBU/settings.json")));
        // The client is still open at this point, so the file must already have been written by
        // the login and the selections, not by closing the window.
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        // The search is for compact JSON without a space after the colon. The same text in
        // indented form, with "User": "demo", would not match.
        QVERIFY(text.contains("\"User\":\"demo\""));
        QVERIFY(text.contains("\"pwd\":\"\""));
    }

    // After the login the arrow keys alone move between the views, as a click does: the
    // view switches and the module left is saved locally.
    void arrowKeysSwitchBetweenSettingsAndInfo()
    {
        Client c(fPort);
        c.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.dlg.get()));
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
        const int settingsItem = c.itemIndex(QStringLiteral("Einstellungen"));
        const int infoItem = c.itemIndex(QStringLiteral("Info"));
        // The Up and Down presses below rely on these two entries being neighbours, with info
        // directly after settings.
        QCOMPARE(infoItem, settingsItem + 1);
        QTreeWidget *list = c.dlg->Item(0)->treeWidget();
        list->setFocus(Qt::TabFocusReason);
        const auto visibleFrames = [&] {
            int n = 0;
            // isHidden looks at the frame's own state and not at its parents, so a previous view
            // that was left shown underneath would be counted too. Exactly one frame may remain
            // after a switch.
            for (auto *f : c.dlg->findChildren<TKOBUFMXFrame *>())
                n += f->isHidden() ? 0 : 1;
            return n;
        };

        // The first key finds no current row and lands on the first, a category: nothing.
        TKOBUFMXFrame *environment = c.dlg->ActiveFrame();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Veranstaltungen"));
        QCOMPARE(c.dlg->ActiveFrame(), environment);
        // End jumps to the last row, which is info, so a single Up from there must reach the
        // settings.
        QTest::keyClick(list, Qt::Key_End);
        QVERIFY(qobject_cast<TKOBUFMXFrameInfo *>(c.dlg->ActiveFrame()));
        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(qobject_cast<TKOBUFmxFrameSettings *>(c.dlg->ActiveFrame()));
        QCOMPARE(visibleFrames(), 1);

        QFile settingsFile(fServer.FilePath(QStringLiteral("appdata/KOBU/settings.json")));
        // The file is deleted so that finding it again after the next key proves that leaving the
        // settings wrote it. Otherwise the copy from the login would satisfy the check.
        QVERIFY(settingsFile.remove());
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(qobject_cast<TKOBUFMXFrameInfo *>(c.dlg->ActiveFrame()));
        QCOMPARE(visibleFrames(), 1);
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QVERIFY(settingsFile.readAll().contains("\"User\":\"demo\""));

        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(qobject_cast<TKOBUFmxFrameSettings *>(c.dlg->ActiveFrame()));
        // The tree's current row and the window's own item must be the same object, so keyboard
        // selection and module list have not drifted apart.
        QCOMPARE(c.dlg->Item(settingsItem), list->currentItem());
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
    }

    void aKeptScaleIsAppliedAfterARestart()
    {
        {
            // The inner block destroys the first client before the second is built. The value 1.5
            // can therefore reach the second one only through what was stored.
            Client c(fPort);
            c.login(QStringLiteral("demo"), QStringLiteral("demo"));
            QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
            const int settingsItem = c.itemIndex(QStringLiteral("Einstellungen"));
            QVERIFY(settingsItem >= 0);
            c.dlg->ModuleListItemSelected(c.dlg->Item(settingsItem));
            auto *settings = qobject_cast<TKOBUFmxFrameSettings *>(c.dlg->ActiveFrame());
            QVERIFY(settings);
            // Setting the spin box takes effect at once: DataScale is 1.5 before anything has been
            // saved.
            settings->ScaleEditX->setValue(1.5);
            QCOMPARE(c.dlg->DataScale(), 1.5);
            // A click toggles the box, so the check after it also requires that it was unchecked
            // before. Were it already on, the click would turn it off.
            settings->CBSettingsSaved->click();
            QVERIFY(settings->CBSettingsSaved->isChecked());
            // Leaving the settings writes them.
            c.dlg->ModuleListItemSelected(c.dlg->Item(c.itemIndex(QStringLiteral("Info"))));
            QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        }
        Client restarted(fPort);
        // No login happens here: scale and user name must already be in place when the login view
        // appears. The value 1.5 is exact both as float and as double, so the two comparisons lose
        // nothing to rounding.
        QCOMPARE(restarted.dlg->Scale(), 1.5f);
        QCOMPARE(restarted.dlg->DataScale(), 1.5);
        QCOMPARE(restarted.view->EditUserID->text(), QStringLiteral("demo"));
    }

    // Without a usable credential store the settings say so; the info view shows no
    // dialog.
    void withoutACredentialStoreTheSettingsSaySo()
    {
        Client c(fPort);
        // Has to come before the login, so that both the login and the settings view meet the
        // store in its unavailable state.
        c.store->makeUnavailable();
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
        c.dlg->ModuleListItemSelected(c.dlg->Item(c.itemIndex(QStringLiteral("Einstellungen"))));
        auto *settings = qobject_cast<TKOBUFmxFrameSettings *>(c.dlg->ActiveFrame());
        QVERIFY(settings);
        QVERIFY(!settings->CBPasswordSaved->isEnabled());
        QVERIFY(!settings->KOBULabelPWD->isHidden());
        QCOMPARE(settings->KOBULabelPWD->text(), KOBUCredentials::UnavailableMessage());
        c.dlg->ModuleListItemSelected(c.dlg->Item(c.itemIndex(QStringLiteral("Info"))));
        // Lets posted events run, so a dialog that is only queued by the switch to info is
        // recorded before the list of messages is checked.
        QCoreApplication::processEvents();
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        // Leaving the settings must not have tried to store a password for demo; the store's log
        // would show the attempt.
        QVERIFY(!c.store->log.contains(QStringLiteral("write:demo")));
    }

    // A server restart ends every session; the next save logs in again without a word.
    void aSaveAfterAServerRestartRenewsTheLogin()
    {
        Client c(fPort);
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
        TKOBUModuleBase *env = c.dlg->Controller()->Scopes().top().Module;
        TKOBUFMXFrame *frame = c.dlg->Controller()->Frame(env);
        QVERIFY(frame);
        // A copy is needed because startServer overwrites fPort. The running client still talks to
        // the old port, so the server has to come back on exactly that one; with 0 it could land
        // elsewhere and the save would not reach it.
        const quint16 port = fPort;
        QCOMPARE(fServer.Stop(), 0);
        startServer(port);
        QCOMPARE(fPort, port);
        // Module and frame belong to the client that was open before the restart, so this save
        // starts with a session the new server process does not know.
        QVERIFY(frame->ButtonSaveClick());
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
    }

    void aWrongPasswordShowsTheServersText()
    {
        Client c(fPort);
        c.login(QStringLiteral("demo"), QStringLiteral("falsch"));
        QVERIFY(c.dlg->Controller()->Scopes().isEmpty());
        QCOMPARE(c.dialogs->messages.size(), 1);
        const QString text = c.dialogs->messages[0].text;
        const QString head = QStringLiteral(
            "Login fehlgeschlagen!\r\nDie Antwort von NeOn zu Ihrer Eingabe lautet:\r\n\r\n");
        // The fixed head alone is not enough: the text must be longer, which shows that an answer
        // from the server was appended to it.
        QVERIFY2(text.startsWith(head) && text.size() > head.size(), qPrintable(text));
    }

    // With the server gone an IBAN is "not checked", never valid, and keeps what was typed.
    void withoutServerTheIbanIsNotChecked()
    {
        Client c(fPort);
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(fServer.Stop(), 0);
        // A failing check returns from the test early, and the guard still brings the server back
        // for the tests that follow. It is declared after the client and thus runs first, so the
        // server is up again while the client is being destroyed. The new start may change fPort.
        const auto restart = qScopeGuard([this] { startServer(); });
        QString bic = QStringLiteral("GETIPPT");
        QString bank = QStringLiteral("Getippte Bank");
        // The two strings are passed in filled and must come back as they were. The return value
        // tells that no check took place, so a caller can tell this case from a valid account.
        QCOMPARE(c.dlg->ErrorHandler()->SepaFillFromIBAN(QStringLiteral("DE02120300000000202051"),
                                                         bic, bank),
                 TKOBUPersistancyHandlerSync::IBANNotCheckedText());
        QCOMPARE(bic, QStringLiteral("GETIPPT"));
        QCOMPARE(bank, QStringLiteral("Getippte Bank"));
    }

    // The settings file can ask not to show closed shows: only the new one and the one
    // the organiser edits are listed.
    void theSettingsFileHidesClosedShows()
    {
        const QString path = fServer.FilePath(QStringLiteral("appdata/KOBU/settings.json"));
        QFile file(path);
        // The file has to exist before this test builds its client, so the test depends on a
        // client of an earlier test having written it.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Puts the original bytes back even if a check fails, so later clients list closed shows
        // again. The client below is declared later and destroyed earlier, so anything it writes
        // while closing is overwritten by this restore.
        const auto restore = qScopeGuard([&] {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(before);
        });
        QJsonObject settings = QJsonDocument::fromJson(before).object();
        // The setting is the text "True", not a JSON boolean.
        settings.insert(QStringLiteral("noClosed"), QStringLiteral("True"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(settings).toJson());
        // Closing flushes the new content to disk; the client built next reads the file by its
        // path.
        file.close();

        Client c(fPort);
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
        // Of the four shows listed without this setting, the autumn and the winter show are gone,
        // while settings and info stay.
        QCOMPARE(c.listed(),
                 (QStringList{QStringLiteral("1 Frühjahrsturnier Demohausen 2025"),
                              QStringLiteral("1 Sommerturnier Beispielstadt 2025"),
                              QStringLiteral("2 Einstellungen"), QStringLiteral("2 Info")}));
    }

    void withoutServerTheLoginCannotRun()
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. After the close nobody listens there, so the
        // connection is refused without stopping the shared server.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closed = probe.serverPort();
        probe.close();
        Client c(closed);
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(c.dlg->Controller()->Scopes().isEmpty());
        // Exactly one dialog, with a different opening than the one for a rejected password: here
        // no server has answered at all.
        QCOMPARE(c.dialogs->messages.size(), 1);
        QVERIFY(c.dialogs->messages[0].text.startsWith(
            QStringLiteral("Login kann nicht ausgeführt werden!")));
    }
};

QTEST_MAIN(TestE2ELogin)
#include "tst_e2e_login.moc"
