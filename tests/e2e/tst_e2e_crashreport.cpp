/*
 * Lets an exception escape from a timer slot in a client window and checks where the crash report
 * ends up: on the server, or as files on the machine once the server is stopped. The report dialog
 * is replaced by a recording one, so its text can be compared. The tests share one server and rely
 * on their order, as the second stops it and does not start it again.
 */
#include "HvSyncClientConnectorRO.h"
#include "HvkBasicValues.h"
#include "KOBUAppInfo.h"
#include "KOBUApplication.h"
#include "KOBUCrashReportFakes.h"
#include "KOBUE2EHarness.h"
#include "KOBUPersistancySyncServer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

// An error that escapes a slot of the program: reported to the real server, or kept on
// the machine when the server cannot be reached.
class TestE2ECrashReport : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

    static QString report(const std::optional<QByteArray> &aReport)
    {
        return aReport ? QString::fromUtf8(*aReport) : QString();
    }

    // Shows the client's main window and lets a timer slot throw.
    static void failInASlot(TKOBUE2EClient &aClient)
    {
        aClient.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(aClient.dlg.get()));
        // The slot runs from the event loop, so the exception is thrown while the caller waits for
        // the dialog and not inside this function.
        QTimer::singleShot(0, aClient.dlg.get(),
                           [] { throw EValueError(QStringLiteral("Testfehler")); });
    }

private slots:
    void initTestCase() { fServer.Start(); }

    void aFailingSlotIsReportedToTheServer()
    {
        TCrashReportSeams seams;
        seams.senderScope.reset(); // the program's own: the main window's ErrorHandler
        TKOBUE2EClient client(fServer.Port());
        failInASlot(client);
        QTRY_COMPARE_WITH_TIMEOUT(seams.dialog->shown.size(), 1, 30000);
        QCOMPARE(seams.dialog->shown[0].Description,
                 QStringLiteral("Ein Fehlerreport wurde an Halvik versendet.\r\nBitte starten "
                                "Sie KOBU neu.\r\n\r\nFehlertyp: EValueError\r\nMessage: "
                                "Testfehler"));
        QVERIFY2(client.dialogs->messages.isEmpty(), qPrintable(client.dialogs->texts().join('|')));
        client.screenshot(QStringLiteral("crashreport-sent"));

        auto *sync = static_cast<TKOBUPersistancyHandlerSync *>(client.dlg->ErrorHandler());
        auto *connector =
            static_cast<THvkSyncClientConnectorRO *>(sync->SyncClientController()->Connector());
        // Read from the client's own connection, to prove below that the report does not contain
        // it.
        const QUuid clientId = connector->ROConnector()->ROMessage()->ClientID;
        QVERIFY(!clientId.isNull());

        TKOBUE2EReader admin(fServer.Port(), QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY(admin.LoggedIn());
        const ArrayOfException reports = admin.Exceptions();
        // The database started out in a new temporary folder, so the one report has to be this
        // test's.
        QCOMPARE(reports.size(), 1);
        const QString text = report(reports[0].Report);
        QVERIFY2(text.contains(QStringLiteral("Meldung: Testfehler")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Aktive Ansicht: TKOBUFMXFrameLogin")),
                 qPrintable(text));
        // The client id is looked for both with hyphens and as 32 plain hex digits, and case is
        // ignored, so a different spelling would be found too.
        for (const QString &secret :
             {QStringLiteral("/port="), clientId.toString(QUuid::WithoutBraces),
              clientId.toString(QUuid::Id128), QDir::homePath()})
            QVERIFY2(!text.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
        QCOMPARE(reports[0].Federation, QStringLiteral("111"));

        // A user who is no administrator reads none.
        TKOBUE2EReader demo(fServer.Port());
        QVERIFY(demo.LoggedIn());
        QVERIFY_THROWS_EXCEPTION(std::exception, demo.Exceptions());
    }

    void withTheServerStoppedTheReportStaysOnTheMachine()
    {
        fServer.Stop();
        TCrashReportSeams seams;
        seams.senderScope.reset();
        // Stop() leaves the harness's port number as it was, so the client tries the port where
        // the server used to listen.
        TKOBUE2EClient client(fServer.Port());
        failInASlot(client);
        QTRY_COMPARE_WITH_TIMEOUT(seams.dialog->shown.size(), 1, 30000);
        QCOMPARE(seams.dialog->shown[0].Description,
                 QStringLiteral("Der Fehlerreport konnte nicht an Halvik versendet werden.\r\n"
                                "Bitte starten Sie KOBU neu.\r\n\r\nFehlertyp: EValueError\r\n"
                                "Message: Testfehler"));
        // With no server to take it, the report is written as a text file, with a picture beside
        // it.
        QFile file(
            QDir(KOBULocalAppDataFolder()).filePath(QStringLiteral("KOBU/KOBUBugreport.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Meldung: Testfehler"));
        QVERIFY(QFile::exists(
            QDir(KOBULocalAppDataFolder()).filePath(QStringLiteral("KOBU/KOBUBugreport.png"))));
        // Nothing else: no second dialog, no message.
        QTest::qWait(200);
        QCOMPARE(seams.dialog->shown.size(), 1);
        QVERIFY2(client.dialogs->messages.isEmpty(), qPrintable(client.dialogs->texts().join('|')));
    }
};

// Written out in place of QTEST_MAIN, which would create a plain QApplication: Qt does not handle
// exceptions that leave a slot, so the program's own application class has to be the one running.
int main(int argc, char *argv[])
{
    TKOBUApplication app(argc, argv);
    TestE2ECrashReport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_crashreport.moc"
