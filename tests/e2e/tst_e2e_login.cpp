#include "KOBUCompEdit.h"
#include "KOBUDlgMain.h"
#include "KOBUFrameRegistration.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelProjects.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleLogin.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUIFMXFrameSettings.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The client logs in from its login view against kobu-sync-server with the demo data.
class TestE2ELogin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir fDir;
    QProcess fServer;
    quint16 fPort = 0;

    struct Client
    {
        explicit Client(quint16 aPort)
        {
            RegisterFrames();
            dlg = std::make_unique<TKOBUMainDlg>();
            auto *sync = static_cast<TKOBUPersistancyHandlerSync *>(dlg->ErrorHandler());
            sync->SyncClientController()->SetArguments(QStringList{
                QStringLiteral("/host=127.0.0.1"), QStringLiteral("/port=%1").arg(aPort)});
            view = qobject_cast<TKOBUFMXFrameLogin *>(dlg->ActiveFrame());
        }

        void login(const QString &aUser, const QString &aPassword)
        {
            // The user of an earlier run is filled in already.
            view->EditUserID->clear();
            view->EditPWD->clear();
            QTest::keyClicks(view->EditUserID, aUser);
            QTest::keyClicks(view->EditPWD, aPassword);
            QTest::mouseClick(view->BtnLogin, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!view->LoginRunning(), 30000);
        }

        int itemIndex(const QString &aText) const
        {
            for (int i = 0; i < dlg->ItemCount(); ++i) {
                if (dlg->ItemText(i) == aText)
                    return i;
            }
            return -1;
        }

        TKOBURecordingDialogs::Guard dialogs;
        TKOBUMemoryCredentialStore::Guard store;
        std::unique_ptr<TKOBUMainDlg> dlg;
        TKOBUFMXFrameLogin *view = nullptr;
    };

private slots:
    void initTestCase()
    {
        qputenv("KOBU_APPDATA", fDir.filePath(QStringLiteral("appdata")).toUtf8());
        fServer.start(QStringLiteral(KOBU_SERVER_PROGRAM),
                      {QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--db"), fDir.filePath(QStringLiteral("demo.sqlite"))});
        QVERIFY(fServer.waitForStarted(10000));
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains("listening on") && timer.elapsed() < 60000) {
            fServer.waitForReadyRead(1000);
            out += fServer.readAllStandardOutput();
        }
        const QByteArray line = out.mid(out.indexOf("listening on"));
        fPort = quint16(line.mid(line.lastIndexOf(':') + 1).trimmed().toUInt());
        QVERIFY2(fPort != 0, out.constData());
    }

    void cleanupTestCase()
    {
        fServer.terminate();
        fServer.waitForFinished(10000);
    }

    void demoLogsIn()
    {
        Client c(fPort);
        QVERIFY(c.view);
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
        auto *env =
            qobject_cast<TKOBUModuleEnvironment *>(c.dlg->Controller()->Scopes().top().Module);
        QVERIFY(env);
        QCOMPARE(env->EnvModel()->ModelProjects()->ProjectList().Count(), 4);
        QVERIFY(c.dlg->LeftWidth() > 0);
        QStringList listed;
        for (int i = 0; i < c.dlg->ItemCount(); ++i)
            listed << c.dlg->ItemText(i);
        QVERIFY2(listed.contains(QStringLiteral("Einstellungen")), qPrintable(listed.join('|')));
        // The user is remembered in the settings file; no password is in it.
        QFile settings(fDir.filePath(QStringLiteral("appdata/KOBU/settings.json")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        QVERIFY(text.contains("\"User\":\"demo\""));
        QVERIFY(text.contains("\"pwd\":\"\""));
    }

    void aKeptScaleIsAppliedAfterARestart()
    {
        {
            Client c(fPort);
            c.login(QStringLiteral("demo"), QStringLiteral("demo"));
            QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
            const int settingsItem = c.itemIndex(QStringLiteral("Einstellungen"));
            QVERIFY(settingsItem >= 0);
            c.dlg->ModuleListItemSelected(c.dlg->Item(settingsItem));
            auto *settings = qobject_cast<TKOBUFmxFrameSettings *>(c.dlg->ActiveFrame());
            QVERIFY(settings);
            settings->ScaleEditX->setValue(1.5);
            QCOMPARE(c.dlg->DataScale(), 1.5);
            settings->CBSettingsSaved->click();
            QVERIFY(settings->CBSettingsSaved->isChecked());
            // Leaving the settings writes them.
            c.dlg->ModuleListItemSelected(c.dlg->Item(c.itemIndex(QStringLiteral("Info"))));
            QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        }
        Client restarted(fPort);
        QCOMPARE(restarted.dlg->Scale(), 1.5f);
        QCOMPARE(restarted.dlg->DataScale(), 1.5);
        QCOMPARE(restarted.view->EditUserID->text(), QStringLiteral("demo"));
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
        QVERIFY2(text.startsWith(head) && text.size() > head.size(), qPrintable(text));
    }

    void withoutServerTheLoginCannotRun()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closed = probe.serverPort();
        probe.close();
        Client c(closed);
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(c.dlg->Controller()->Scopes().isEmpty());
        QCOMPARE(c.dialogs->messages.size(), 1);
        QVERIFY(c.dialogs->messages[0].text.startsWith(
            QStringLiteral("Login kann nicht ausgeführt werden!")));
    }
};

QTEST_MAIN(TestE2ELogin)
#include "tst_e2e_login.moc"
