/*
 * Tests the environment, settings and info views against real model objects, with recorders in
 * place of the main window, the settings file, the credential store and message dialogs. A test
 * fills the model, calls Model2Frame to load the widgets, operates them, and for the settings view
 * calls Frame2Model to write them back. Results are then read from the widgets, the model or the
 * recorders. Model2Frame has to come before any widget change, since it sets the starting state
 * against which a change is judged. Slots ending in _data supply the rows for the test of the same
 * name.
 */
#include "KOBUCompEdit.h"
#include "KOBUDateTime.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelLogin.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameEnvironment.h"
#include "KOBUUIFMXFrameInfo.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUIFMXFrameSettings.h"

#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Stands in for the main window: records every rescale.
class TScalableWindow : public QWidget, public IKOBUScalable
{
    Q_OBJECT
    Q_INTERFACES(IKOBUScalable)

public:
    // Scale, DataScale and LeftWidth answer from the public fields below, so a test describes its
    // window by assigning those fields before the frame reads them.
    float Scale() const override { return scale; }
    double DataScale() const override { return dataScale; }
    int LeftWidth() const override { return leftWidth; }
    double ScreenFactor() const override { return 1; }
    void SetDisplayScale(double aScale) override
    {
        // Logged before the fields change, and logged even when the value equals the current one,
        // so the list counts calls and not just differences.
        rescales << aScale;
        dataScale = aScale;
        scale = float(aScale);
    }

    float scale = 1;
    double dataScale = 1;
    int leftWidth = 300;
    // An empty list proves that nothing asked for a rescale; last() is the scale currently in
    // force.
    QList<double> rescales;
};

// An environment after a login of "anna" with password "geheim", its settings module
// shown in a main window.
struct Fixture
{
    Fixture()
    {
        auto l = std::make_unique<TSettingsRecorder>();
        // The raw pointer is taken before the move, because l is empty afterwards. The environment
        // side owns the recorder from then on, so local is only for looking and must not be
        // deleted.
        local = l.get();
        env.SetPersistancyHandlerLocal(std::move(l));
        env.CreateSubModules();
        model()->UserID = QStringLiteral("anna");
        model()->Password = QStringLiteral("geheim");
        settings()->UserName = QStringLiteral("Anna Beispiel");
        // The window is the Qt parent and deletes the frame, which is why the fixture has no
        // destructor of its own.
        frame = new TKOBUFmxFrameSettings(&window);
        frame->SetModule(env.Settings());
    }

    TKOBUModelEnvironment *model() const { return env.EnvModel(); }
    TKOBUModelSettings *settings() const { return env.EnvModel()->ModelSettings(); }
    // Gives an empty object when nothing was saved, so every key then reads as an empty string.
    // Check saved.size() first where a test must know that a write took place.
    QJsonObject lastSaved() const
    {
        return local->saved.isEmpty()
                   ? QJsonObject()
                   : QJsonDocument::fromJson(local->saved.last().toUtf8()).object();
    }
    // The settings file as the login reads it on the next start.
    std::unique_ptr<TKOBUModelLogin> lastSavedLogin() const
    {
        auto login = std::make_unique<TKOBUModelLogin>();
        if (!local->saved.isEmpty())
            login->SetAsJSONText(local->saved.last());
        return login;
    }

    // Member order matters: destruction runs upwards, so the window and its frame go before the
    // environment whose module the frame uses, and both recorder guards outlast them all.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUMemoryCredentialStore::Guard store;
    TKOBUModuleEnvironment env;
    TSettingsRecorder *local = nullptr;
    TScalableWindow window;
    TKOBUFmxFrameSettings *frame = nullptr;
};

} // namespace

class TestEnvViews : public QObject
{
    Q_OBJECT

private slots:
    void greeting_data()
    {
        QTest::addColumn<double>("lastLogon");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("expected");
        // The 42 seconds are there to be dropped: the greeting shows 14:07, while the settings
        // view shows 14:07:42 for the same time.
        const TDateTime last = QDateToDateTime(QDate(2024, 3, 5), QTime(14, 7, 42));
        // A last logon of 0 stands for no earlier login, so the text stops after the blank line
        // that follows the name.
        QTest::newRow("first login") << 0.0 << false << "Hallo \r\nAnna Beispiel\r\n\r\n";
        QTest::newRow("returning")
            << last << false << "Hallo \r\nAnna Beispiel\r\n\r\nletzter Login am 05.03.2024 14:07";
        // The admin suffix brings its own two line breaks. With no login time between them, they
        // follow directly on the two after the name, which makes four in a row.
        QTest::newRow("first login, admin")
            << 0.0 << true << "Hallo \r\nAnna Beispiel\r\n\r\n\r\n\r\n(ADMIN-LOGIN)";
        QTest::newRow("returning admin") << last << true
                                         << "Hallo \r\nAnna Beispiel\r\n\r\nletzter Login am "
                                            "05.03.2024 14:07\r\n\r\n(ADMIN-LOGIN)";
    }

    void greeting()
    {
        QFETCH(double, lastLogon);
        QFETCH(bool, admin);
        QFETCH(QString, expected);
        TKOBUModuleEnvironment env;
        env.EnvModel()->ModelSettings()->UserName = QStringLiteral("Anna Beispiel");
        env.EnvModel()->ModelSettings()->LastLogon = lastLogon;
        env.EnvModel()->IsAdmin = admin;
        TKOBUFMXFrameEnvironment frame;
        frame.SetModule(&env);
        frame.Model2Frame();
        QCOMPARE(frame.Label2->text(), expected);
        // isHidden() reports the widget's own hidden flag. isVisible() would be false here in any
        // case, because the frame is never shown.
        QVERIFY(frame.PanelHeader->isHidden());
    }

    void enteringFillsWithoutRescaling()
    {
        Fixture f;
        // 1.25 has an exact float form, so it survives the widening to double in the comparison
        // below. dataScale stays 1, which shows that the edit field is filled from Scale().
        f.window.scale = 1.25f;
        f.window.leftWidth = 375;
        f.settings()->LastLogon = QDateToDateTime(QDate(2024, 3, 5), QTime(14, 7, 42));
        f.frame->Model2Frame();
        QCOMPARE(f.frame->ScaleEditX->value(), 1.25);
        QVERIFY(f.window.rescales.isEmpty());
        // The left width is kept with the window's scale taken out: 375 / 1.25 = 300.
        QCOMPARE(f.frame->LW, 300);
        QCOMPARE(f.frame->LabelName->text(), QStringLiteral("Anna Beispiel"));
        QCOMPARE(f.frame->LabelID->text(), QStringLiteral("anna"));
        QCOMPARE(f.frame->LabelSince->text(), QStringLiteral("05.03.2024 14:07:42"));
        QVERIFY(f.frame->ButtonSave->isHidden());

        // The user's change applies at once.
        f.frame->ScaleEditX->setValue(1.5);
        QCOMPARE(f.window.rescales, QList<double>{1.5});
        // One key press is one step of 0.1, from 1.5 to 1.6, and must cause exactly one further
        // rescale.
        QTest::keyClick(f.frame->ScaleEditX, Qt::Key_Up);
        QCOMPARE(f.window.rescales.size(), 2);
        QCOMPARE(f.window.rescales.last(), 1.6);
    }

    void aFirstLoginHasNoPreviousTime()
    {
        Fixture f;
        f.frame->Model2Frame();
        QCOMPARE(f.frame->LabelSince->text(), QString());
    }

    void leavingWritesTheSettingsFile_data()
    {
        QTest::addColumn<bool>("keepScale");
        QTest::addColumn<bool>("savePassword");
        QTest::addColumn<bool>("hideClosed");
        QTest::addColumn<double>("scaling");
        // The last column is the scale expected in the file. The test always sets 1.5, but without
        // keepScale the file has to hold 0.
        QTest::newRow("nothing kept") << false << false << false << 0.0;
        QTest::newRow("scale kept") << true << false << true << 1.5;
        QTest::newRow("password kept") << false << true << false << 0.0;
        QTest::newRow("all kept") << true << true << true << 1.5;
    }

    void leavingWritesTheSettingsFile()
    {
        QFETCH(bool, keepScale);
        QFETCH(bool, savePassword);
        QFETCH(bool, hideClosed);
        QFETCH(double, scaling);
        Fixture f;
        // The old entry "alt" makes an untouched store visible: it stays when the box is left
        // alone and becomes "geheim" when the box is newly checked.
        f.store->passwords.insert(QStringLiteral("anna"), QStringLiteral("alt"));
        f.frame->Model2Frame();
        f.frame->ScaleEditX->setValue(1.5);
        f.frame->CBSettingsSaved->setChecked(keepScale);
        f.frame->CBPasswordSaved->setChecked(savePassword);
        f.frame->cbDoNotShowClosedProjects->setChecked(hideClosed);

        f.frame->Frame2Model();
        QCOMPARE(f.settings()->SaveSettings, keepScale);
        QCOMPARE(f.settings()->PasswordSaved, savePassword);
        QCOMPARE(f.settings()->DoNotShowClosedProjects, hideClosed);
        // Leaving the view writes the file once, not once per changed setting. This also ensures
        // that the helpers below parse a real write.
        QCOMPARE(f.local->saved.size(), 1);
        const QJsonObject saved = f.lastSaved();
        const auto login = f.lastSavedLogin();
        QCOMPARE(login->User, QStringLiteral("anna"));
        QCOMPARE(login->Scaling, scaling);
        QCOMPARE(login->DoNotShowClosedProjects, hideClosed);
        QVERIFY(login->LegacyPWD().isEmpty());
        // The file never holds the password in any form; the credential store does.
        QCOMPARE(saved.value(QStringLiteral("pwd")).toString(), QString());
        // Searches the raw text, so the password would be found under any key and not just under
        // pwd.
        QVERIFY(!f.local->saved.last().contains(QStringLiteral("geheim")));
        // The store is asked only about a box the user changed.
        QTRY_COMPARE(f.store->passwords.value(QStringLiteral("anna")),
                     savePassword ? QStringLiteral("geheim") : QStringLiteral("alt"));
        QVERIFY(f.dialogs->messages.isEmpty());
    }

    void passwordNote()
    {
        Fixture f;
        f.frame->Model2Frame();
        QVERIFY(f.frame->KOBULabelPWD->isHidden());
        f.frame->CBPasswordSaved->click();
        QVERIFY(f.frame->CBPasswordSaved->isChecked());
        QVERIFY(!f.frame->KOBULabelPWD->isHidden());
        QCOMPARE(
            f.frame->KOBULabelPWD->text(),
            QStringLiteral("Ihr Passwort wird im Schlüsselbund des Betriebssystems gespeichert."));
        // Unchecking does not hide the note again; once the box has been touched, it stays
        // visible.
        f.frame->CBPasswordSaved->click();
        QVERIFY(!f.frame->CBPasswordSaved->isChecked());
        QVERIFY(!f.frame->KOBULabelPWD->isHidden());

        // A password saved before shows the note on entry.
        Fixture g;
        g.settings()->PasswordSaved = true;
        g.frame->Model2Frame();
        QVERIFY(g.frame->CBPasswordSaved->isChecked());
        QVERIFY(!g.frame->KOBULabelPWD->isHidden());
    }

    // Leaving the view calls the credential store only for a changed box.
    void leavingCallsTheStoreOnlyForAChange_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("savedBefore");
        QTest::addColumn<bool>("click");
        QTest::addColumn<int>("result"); // of the write or delete
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // The result travels through the table as an int and is cast back to the enum in the test.
        const int ok = int(TKOBUCredentialResult::Ok);
        QTest::newRow("no store") << false << false << false << ok << QStringList() << "";
        QTest::newRow("never checked") << true << false << false << ok << QStringList() << "";
        QTest::newRow("kept checked") << true << true << false << ok << QStringList() << "";
        QTest::newRow("checked") << true << false << true << ok << QStringList{"write:anna"} << "";
        QTest::newRow("unchecked")
            << true << true << true << ok << QStringList{"delete:anna"} << "";
        QTest::newRow("failed delete")
            << true << true << true << int(TKOBUCredentialResult::Failed)
            << QStringList{"delete:anna"}
            << "Der Schlüsselbund des Betriebssystems meldet einen Fehler. Das gespeicherte "
               "Passwort wurde nicht gelöscht.";
        QTest::newRow("refused write")
            << true << false << true << int(TKOBUCredentialResult::Denied)
            << QStringList{"write:anna"}
            << "Der Zugriff auf den Schlüsselbund wurde abgelehnt. Das Passwort wurde nicht "
               "gespeichert.";
    }

    void leavingCallsTheStoreOnlyForAChange()
    {
        QFETCH(bool, available);
        QFETCH(bool, savedBefore);
        QFETCH(bool, click);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        Fixture f;
        // Availability has to be settled before Model2Frame, which enables or disables the box
        // accordingly.
        if (!available)
            f.store->makeUnavailable();
        f.store->writeResult = f.store->deleteResult = TKOBUCredentialResult(result);
        f.settings()->PasswordSaved = savedBefore;
        f.frame->Model2Frame();
        QCOMPARE(f.frame->CBPasswordSaved->isEnabled(), available);
        if (!available) {
            QVERIFY(f.frame->CBPasswordSaved->toolTip().contains(QStringLiteral("Schlüsselbund")));
            QCOMPARE(f.frame->KOBULabelPWD->text(), KOBUCredentials::UnavailableMessage());
            QVERIFY(!f.frame->KOBULabelPWD->isHidden());
        }
        // A click flips the loaded state: from unchecked it leads to a write, from checked to a
        // delete. Without a click no call is expected, whatever the state.
        if (click)
            f.frame->CBPasswordSaved->click();
        f.frame->Frame2Model();
        // A failure message may arrive only once the event loop runs, so an expected one is waited
        // for. Where none is expected, pending events are processed once before the dialogs are
        // checked.
        if (message.isEmpty())
            QCoreApplication::processEvents();
        else
            QTRY_COMPARE(f.dialogs->texts(), QStringList{message});
        // Only log entries containing a colon, such as "write:anna", are compared; others are
        // ignored.
        QCOMPARE(f.store->log.filter(QStringLiteral(":")), calls);
        // After a refused write PasswordSaved must be false, since nothing was stored. After a
        // failed delete either value is accepted. calls.first() is reached only in rows with a
        // message, so such a row needs at least one expected call.
        QVERIFY(message.isEmpty() || !f.settings()->PasswordSaved ||
                calls.first().startsWith(QStringLiteral("delete")));
        if (message.isEmpty())
            QVERIFY(f.dialogs->messages.isEmpty());
        QCOMPARE(f.lastSaved().value(QStringLiteral("pwd")).toString(), QString());
    }

    void releaseNotes()
    {
        TKOBUModuleEnvironment env;
        env.CreateSubModules();
        // Mixes two kinds of line break: "\r\n" must count as one break and a lone "\r" as one
        // too, giving three lines, which toPlainText() joins with "\n".
        env.EnvModel()->ModelInfo()->ReleaseNotes = QStringLiteral("Version 2\r\n- neu\r- besser");
        TKOBUFMXFrameInfo frame;
        frame.SetModule(env.Info());
        frame.Model2Frame();
        QCOMPARE(frame.Memo1->document()->lineCount(), 3);
        QCOMPARE(frame.Memo1->toPlainText(), QStringLiteral("Version 2\n- neu\n- besser"));
        // Filling the same frame a second time shows that empty notes replace the old text instead
        // of leaving it in place.
        env.EnvModel()->ModelInfo()->ReleaseNotes.clear();
        frame.Model2Frame();
        QCOMPARE(frame.Memo1->toPlainText(), QString());
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestEnvViews)
#include "tst_envviews.moc"
