/*
 * Drives a login frame through its edits, buttons and StartLogin and checks what each login leaves
 * behind: the calls to the remote handler, the pushed view, the dialogs shown, the stored password
 * and the written settings. Most tests build a Fixture, script the remote answer, the store or the
 * settings recorder through its members, start the login and poll until LoginRunning turns false.
 * The remote handler runs on the login's own thread, so its script must be set before StartLogin
 * and its call log is read once the login is over. Destroying the frame mid-login is tested with
 * hand-built parts instead.
 */
#include "KOBUCompEdit.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelLogin.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleLogin.h"
#include "KOBUPasswordScrambler.h"
#include "KOBUPlatform.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameLogin.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QToolButton>

namespace {

// A remote handler with a scripted authentication answer and environment.
class TScriptedRemote : public TKOBUModelPersistancyHandler
{
public:
    TScriptedRemote()
        : TKOBUModelPersistancyHandler(QString())
    {}

    TKOBUAuthentication Authenticate(const QString &aUser, const QString &aPWD) override
    {
        // Logged before any waiting, so an attempt that is still held at the gate already counts
        // as a call.
        calls << QStringLiteral("auth:%1/%2").arg(aUser, aPWD);
        // Waits like the real channel: in slices, giving up when the thread is asked to stop.
        while (gate && !gate->tryAcquire(1, 50)) {
            // Each round blocks for at most 50 ms, so a stop request is noticed about that quickly
            // even if the gate never opens. Without a gate the loop is skipped and the scripted
            // answer is returned at once.
            if (QThread::currentThread()->isInterruptionRequested())
                return {};
        }
        return {answered, status, msg};
    }

    std::optional<QString> FetchModelJSON(const QString &, const QString &aTyp, int,
                                          const QString &) override
    {
        // Every request is logged, also those answered with nothing. Data comes back for the type
        // "ENV" alone, and an empty envJson withholds that too.
        calls << QStringLiteral("load:") + aTyp;
        if (aTyp != QLatin1String("ENV") || envJson.isEmpty())
            return std::nullopt;
        return envJson;
    }

    QStringList calls;
    bool answered = true;
    QString status = QStringLiteral("OK");
    QString msg;
    QString envJson = QStringLiteral(R"({"projects":[],"settings":{"MTyp":"SETTINGS"}})");
    // Not owned. Null means no waiting. It has to be set before the login starts and must stay
    // alive until the login thread has left Authenticate.
    QSemaphore *gate = nullptr;
};

struct Fixture
{
    Fixture()
    {
        auto r = std::make_unique<TScriptedRemote>();
        auto l = std::make_unique<TSettingsRecorder>();
        // The raw pointers are taken before the moves below, which leave r and l empty. The module
        // then owns both handlers, so remote and local are valid as long as the module keeps them.
        remote = r.get();
        local = l.get();
        module.SetPersistancyHandler(std::move(r));
        module.SetPersistancyHandlerLocal(std::move(l));
        controller.SetDoDisplayChangePushScope(
            [this](TKOBUControllerStackEntry e) { pushed << e; });
        frame.SetModule(&module);
        frame.SetController(&controller);
    }

    void login(const QString &aUser, const QString &aPassword)
    {
        // Polling with QTRY_VERIFY keeps the event loop turning, which the login thread needs to
        // report its end to the frame. If the poll times out, the macro leaves this helper but not
        // the calling test, which goes on to its own checks.
        frame.EditUserID->setText(aUser);
        frame.EditPWD->setText(aPassword);
        frame.StartLogin();
        QTRY_VERIFY(!frame.LoginRunning());
    }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. Dialogs and store are replaced before the module and the frame exist, and the frame
    // goes first, while the module, the controller and the list its callback writes to are still
    // there.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUMemoryCredentialStore::Guard store;
    TKOBUModuleLogin module;
    TScriptedRemote *remote = nullptr;
    TSettingsRecorder *local = nullptr;
    TKOBUController controller;
    QList<TKOBUControllerStackEntry> pushed;
    TKOBUFMXFrameLogin frame;
};

void pressEnter(QWidget *w)
{
    // Sent straight to the widget and handled before sendEvent returns, so neither a visible
    // window nor real keyboard focus is needed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

} // namespace

class TestLoginView : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The pattern has to be set here because Qt
    // drops it again when a test function ends.
    void init()
    {
        // A model touched from the wrong thread shows up as one of these.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("different thread|another thread"),
                                                QRegularExpression::CaseInsensitiveOption));
    }

    void results_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("envJson");
        QTest::addColumn<QString>("message"); // empty: the scope is pushed
        // The status is lower case here and upper case in the other granted rows; both spellings
        // must let the user in.
        QTest::newRow("ok") << true << "ok"
                            << R"({"projects":[],"settings":{"MTyp":"SETTINGS"}})"
                            << "";
        // The credentials are accepted, but the environment request answers with the error
        // "noUser". That one value gets a message of its own, while another error text, as in the
        // "Datenbank gesperrt" row, is appended to the general "could not be read" message.
        QTest::newRow("no user")
            << true << "OK"
            << R"({"error":"noUser"})"
            << "Login fehlgeschlagen!\r\nKeine AusschreibungsErfassung für diese "
               "UserID vorhanden.\r\n\r\nBitte wenden Sie sich an Ihren Landesverband "
               "und lassen Ihr Turnier für Sie freischalten.";
        // The last line of the message is the server's own text, which results() sets to "Passwort
        // falsch" for every row.
        QTest::newRow("refused")
            << true << "ERROR"
            << ""
            << "Login fehlgeschlagen!\r\nDie Antwort von NeOn zu Ihrer Eingabe "
               "lautet:\r\n\r\nPasswort falsch";
        // Common start of the messages for an environment that arrives but cannot be used; the
        // rows below append the reason.
        const QString unreadable = QStringLiteral("Login kann nicht ausgeführt werden!\r\nDie "
                                                  "Antwort des KOBU-Servers konnte nicht gelesen "
                                                  "werden:\r\n");
        QTest::newRow("projects not an array")
            << true << "OK"
            << R"({"projects":{},"settings":{"MTyp":"SETTINGS"}})"
            << unreadable + "Konvertierung von Object in Array wird nicht unterstützt";
        QTest::newRow("server error instead of the environment")
            << true << "OK"
            << R"({"error":"Datenbank gesperrt"})" << unreadable + "Datenbank gesperrt";
        // The array itself is fine, but its element 7 is a number, so reading fails one level
        // deeper than in the row with the object in place of the array.
        QTest::newRow("a header that is no object")
            << true << "OK"
            << R"({"projects":[7],"settings":{"MTyp":"SETTINGS"}})"
            << unreadable + "Konvertierung von Number in Object wird nicht unterstützt";
        // With answered false the scripted text "Passwort falsch" must not appear; the user gets
        // the connection hint instead.
        QTest::newRow("no answer")
            << false << ""
            << ""
            << "Login kann nicht ausgeführt werden!\r\nUnbekannter Fehler. Keine "
               "Verbindung?\r\n\r\nBitte prüfen Sie Ihre Firewall und "
               "Netzwerk-Einstellungen und erlauben Sie eine ausgehende Verbindung "
               "auf TCP-Port 9000.\r\nWenden Sie sich gegebenenfalls an Ihren "
               "IT-Administrator.";
    }

    void results()
    {
        QFETCH(bool, answered);
        QFETCH(QString, status);
        QFETCH(QString, envJson);
        QFETCH(QString, message);
        Fixture f;
        f.remote->answered = answered;
        f.remote->status = status;
        f.remote->msg = QStringLiteral("Passwort falsch");
        f.remote->envJson = envJson;
        f.login(QStringLiteral("4711"), QStringLiteral("geheim"));
        // value(0) yields an empty string if nothing was called, so a login that never reached the
        // remote handler fails the comparison instead of reading past the end of the list.
        QCOMPARE(f.remote->calls.value(0), QStringLiteral("auth:4711/geheim"));
        // Both handlers must know the user whatever the outcome, which is why this is checked
        // before the branch.
        QCOMPARE(f.module.GetPersistancyHandler()->User(), QStringLiteral("4711"));
        QCOMPARE(f.module.GetPersistancyHandlerLocal()->User(), QStringLiteral("4711"));
        if (message.isEmpty()) {
            QCOMPARE(f.pushed.size(), 1);
            QCOMPARE(f.pushed[0].Module, f.module.GetEnvironment());
            QCOMPARE(f.pushed[0].idx, 0);
            QCOMPARE(f.pushed[0].DoSetIndex, false);
            QVERIFY(f.dialogs->messages.isEmpty());
            // The settings file holds the user, never a password.
            QCOMPARE(f.local->saved.size(), 1);
            QVERIFY(f.local->saved[0].contains(QStringLiteral("\"User\":\"4711\"")));
            QVERIFY(f.local->saved[0].contains(QStringLiteral("\"pwd\":\"\"")));
            QVERIFY(!f.local->saved[0].contains(QStringLiteral("geheim")));
        } else {
            // A failed login pushes nothing, writes no settings and shows exactly one message
            // without a cancel button. The text is compared as a whole, including the line breaks.
            QVERIFY(f.pushed.isEmpty());
            QCOMPARE(f.dialogs->texts(), QStringList{message});
            QVERIFY(!f.dialogs->messages[0].withCancel);
            QVERIFY(f.local->saved.isEmpty());
        }
        // Granted or not, the frame must be ready for another attempt. isHidden asks for the
        // explicit hidden flag, so it works although the frame is never shown.
        QVERIFY(f.frame.BtnLogin->isEnabled());
        QVERIFY(f.frame.BusyIndicator->isHidden());
    }

    void enterMovesOnThenLogsIn()
    {
        Fixture f;
        f.frame.EditUserID->setText(QStringLiteral("4711"));
        // Enter in the user field must not start a login even though the user is filled in; the
        // second Enter, in the password field, does.
        pressEnter(f.frame.EditUserID);
        QVERIFY(!f.frame.LoginRunning());
        QVERIFY(f.remote->calls.isEmpty());
        f.frame.EditPWD->setText(QStringLiteral("pw"));
        pressEnter(f.frame.EditPWD);
        QTRY_VERIFY(!f.frame.LoginRunning());
        QCOMPARE(f.remote->calls.value(0), QStringLiteral("auth:4711/pw"));
    }

    // Steps: Caps Lock state, then what happens at the password field: "tab" and
    // "mouse" enter it, "window" is the window coming back, "popup" a popup closing,
    // "key" a key press in it.
    void capsLockWarnsOncePerKeyboardState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("warnings");
        QTest::newRow("entry") << QStringList{"on tab"} << 1;
        QTest::newRow("entry by mouse") << QStringList{"on mouse"} << 1;
        QTest::newRow("Caps Lock off") << QStringList{"off tab"} << 0;
        QTest::newRow("the window comes back")
            << QStringList{"on tab", "on window", "on window"} << 1;
        QTest::newRow("a popup closes") << QStringList{"on tab", "on popup"} << 1;
        // Entering the field again with Caps Lock still on gives no second warning.
        QTest::newRow("entry after OK") << QStringList{"on tab", "on tab"} << 1;
        // Seeing Caps Lock off arms the warning again: the first entry warns, the second one notes
        // the off state, the third one warns, which makes 2.
        QTest::newRow("off, on, entry") << QStringList{"on tab", "off tab", "on tab"} << 2;
        // The off state is also noticed by a key press inside the field, with no focus change in
        // between.
        QTest::newRow("off seen while typing") << QStringList{"on tab", "off key", "on mouse"} << 2;
        // A returning window does not warn, even when this Caps Lock state has not been reported
        // yet.
        QTest::newRow("on only at the window's return") << QStringList{"off tab", "on window"} << 0;
    }

    void capsLockWarnsOncePerKeyboardState()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, warnings);
        Fixture f;
        bool capsLock = false;
        // The probe reads capsLock by reference, so each step changes what the frame sees by
        // setting the variable. The replacement lasts until the end of this test, and capsLock is
        // declared first so that it outlives it.
        const KOBUPlatform::CapsLockProbe::TScoped probe(
            std::make_shared<const KOBUPlatform::TCapsLockProbe>([&] { return capsLock; }));
        const QHash<QString, Qt::FocusReason> reasons{{"tab", Qt::TabFocusReason},
                                                      {"mouse", Qt::MouseFocusReason},
                                                      {"window", Qt::ActiveWindowFocusReason},
                                                      {"popup", Qt::PopupFocusReason}};
        for (const QString &step : steps) {
            // For "on mouse" capsLock becomes true and what becomes "mouse", which selects the
            // focus reason for the events below.
            capsLock = step.startsWith(QLatin1String("on"));
            const QString what = step.section(QLatin1Char(' '), 1);
            if (what == QLatin1String("key")) {
                QTest::keyClick(f.frame.EditPWD, Qt::Key_A);
                continue;
            }
            // The field is left and entered again with the same reason, as happens when a window
            // or a popup takes the focus and gives it back. Both events are handled before the
            // next step changes capsLock.
            QFocusEvent out(QEvent::FocusOut, reasons.value(what));
            QApplication::sendEvent(f.frame.EditPWD, &out);
            QFocusEvent in(QEvent::FocusIn, reasons.value(what));
            QApplication::sendEvent(f.frame.EditPWD, &in);
        }
        // QStringList(2, text) holds the text twice, so this checks the number of warnings and
        // their wording together.
        QCOMPARE(f.dialogs->texts(), QStringList(warnings, "FESTSTELLTASTE eingeschaltet !"));
        QVERIFY(f.frame.BtnShowPWD->isVisibleTo(&f.frame));
    }

    void noSecondLoginWhileOneRuns()
    {
        Fixture f;
        QSemaphore gate;
        // The closed gate holds the first login inside Authenticate, so the attempts below are
        // certain to meet a running login.
        f.remote->gate = &gate;
        f.frame.EditUserID->setText(QStringLiteral("4711"));
        f.frame.EditPWD->setText(QStringLiteral("pw"));
        f.frame.StartLogin();
        QVERIFY(f.frame.LoginRunning());
        QVERIFY(!f.frame.BtnLogin->isEnabled());
        // Neither a direct call nor Enter may start a second login. The single release below lets
        // one Authenticate call pass, and the log must show one attempt and one pushed view.
        f.frame.StartLogin();
        pressEnter(f.frame.EditPWD);
        gate.release();
        QTRY_VERIFY(!f.frame.LoginRunning());
        QCOMPARE(f.remote->calls.count(QStringLiteral("auth:4711/pw")), 1);
        QCOMPARE(f.pushed.size(), 1);
    }

    void savedPasswordComesFromTheStoreAndStaysMasked()
    {
        Fixture f;
        f.store->passwords.insert(QStringLiteral("4711"), QStringLiteral("ausdemstore"));
        f.module.LoginModel()->User = QStringLiteral("4711");
        f.frame.Model2Frame();
        // The stored password arrives some time after Model2Frame returns, so the text is polled
        // for. While it stands in the field, the button that would reveal it stays disabled.
        QTRY_COMPARE(f.frame.EditPWD->text(), QStringLiteral("ausdemstore"));
        QCOMPARE(f.frame.EditPWD->echoMode(), QLineEdit::Password);
        QVERIFY(!f.frame.BtnShowPWD->isEnabled());
        // Emptying the field lets the user reveal what they type now.
        f.frame.EditPWD->clear();
        QVERIFY(f.frame.BtnShowPWD->isEnabled());
        f.frame.EditPWD->setText(QStringLiteral("neu"));
        f.frame.BtnShowPWD->click();
        QCOMPARE(f.frame.EditPWD->echoMode(), QLineEdit::Normal);
    }

    void aSavedPasswordIsSavedAgainAfterTheLogin()
    {
        Fixture f;
        f.store->passwords.insert(QStringLiteral("4711"), QStringLiteral("alt"));
        f.module.LoginModel()->User = QStringLiteral("4711");
        f.frame.Model2Frame();
        QTRY_COMPARE(f.frame.EditPWD->text(), QStringLiteral("alt"));
        // The password read from the store is typed over before the login. The new one must
        // replace "alt" in the store by the time the login has ended, while the PasswordSaved flag
        // may follow a little later and is polled for.
        f.frame.EditPWD->setText(QStringLiteral("neu"));
        f.frame.StartLogin();
        QTRY_VERIFY(!f.frame.LoginRunning());
        QCOMPARE(f.store->passwords.value(QStringLiteral("4711")), QStringLiteral("neu"));
        // Saved counts only once the store has it.
        QTRY_VERIFY(f.module.GetEnvironment()->EnvModel()->ModelSettings()->PasswordSaved);
        QVERIFY(f.dialogs->messages.isEmpty());
    }

    // What the login leaves behind when the store or the settings file fail.
    void failuresAfterAGrantedLogin_data()
    {
        QTest::addColumn<bool>("storeAvailable");
        QTest::addColumn<int>("writeResult");
        QTest::addColumn<QString>("settingsFailure");
        QTest::addColumn<QStringList>("storeCalls");
        QTest::addColumn<QString>("message");
        // The results travel as int, so the column needs no metatype for the enum; the test
        // converts them back.
        const int ok = int(TKOBUCredentialResult::Ok);
        // The store fails after the password has been read, so the log keeps the read and must
        // show no attempt to write.
        QTest::newRow("no store: nothing saved")
            << false << ok << "" << QStringList{"read:4711"} << "";
        QTest::newRow("store refuses the write")
            << true << int(TKOBUCredentialResult::Denied) << ""
            << QStringList{"read:4711", "write:4711"}
            << "Der Zugriff auf den Schlüsselbund wurde abgelehnt. Das Passwort wurde nicht "
               "gespeichert.";
        // The password did reach the store here, so PasswordSaved is expected to be true although
        // the settings file could not be written.
        QTest::newRow("settings file not written")
            << true << ok << "Datei gesperrt" << QStringList{"read:4711", "write:4711"}
            << "Die Einstellungen konnten nicht gespeichert werden:\r\nDatei gesperrt";
    }

    void failuresAfterAGrantedLogin()
    {
        QFETCH(bool, storeAvailable);
        QFETCH(int, writeResult);
        QFETCH(QString, settingsFailure);
        QFETCH(QStringList, storeCalls);
        QFETCH(QString, message);
        Fixture f;
        f.store->passwords.insert(QStringLiteral("4711"), QStringLiteral("alt"));
        f.module.LoginModel()->User = QStringLiteral("4711");
        f.frame.Model2Frame();
        QTRY_COMPARE(f.frame.EditPWD->text(), QStringLiteral("alt"));
        // The failures are switched on after the stored password has arrived in the field, so the
        // first read succeeds in every row.
        if (!storeAvailable)
            f.store->makeUnavailable();
        f.store->writeResult = TKOBUCredentialResult(writeResult);
        f.local->failure = settingsFailure;
        f.frame.StartLogin();
        QTRY_VERIFY(!f.frame.LoginRunning());
        // The login is granted whatever failed after it.
        QCOMPARE(f.pushed.size(), 1);
        // Keeps the log entries with a colon, such as "read:4711", and compares them with the
        // expected calls in order.
        QCOMPARE(f.store->log.filter(QStringLiteral(":")), storeCalls);
        if (message.isEmpty()) {
            // The absence of a message cannot be polled for, so one that comes late gets 50 ms to
            // appear.
            QTest::qWait(50);
            QVERIFY2(f.dialogs->messages.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
        } else {
            QTRY_COMPARE(f.dialogs->texts(), QStringList{message});
        }
        QCOMPARE(f.module.GetEnvironment()->EnvModel()->ModelSettings()->PasswordSaved,
                 storeAvailable && writeResult == int(TKOBUCredentialResult::Ok));
        // The settings are written on the GUI thread.
        QCOMPARE(f.local->threads, QList<QThread *>{QThread::currentThread()});
    }

    void afterTheLoginEveryHeaderIsLoaded()
    {
        Fixture f;
        // The adjacent raw strings join into one JSON document with a single project, whose header
        // carries its data with it.
        f.remote->envJson = QStringLiteral(
            R"({"projects":[{"name":"Neu","id":"1","state":"1","lv":"3","MTyp":"HEAD",)"
            R"("data":{"text":"","blankTemplate":"True","templatesT":[],"templatesTP":[],)"
            R"("MTyp":"TREG"}}],"settings":{"MTyp":"SETTINGS"}})");
        f.login(QStringLiteral("4711"), QStringLiteral("pw"));
        TKOBUModelEnvironment *env = f.module.GetEnvironment()->EnvModel();
        QCOMPARE(env->ModelProjects()->ProjectList().Count(), 1);
        QCOMPARE(env->ModelProjects()->ProjectList().Item(0)->Status(),
                 TKOBUModelStatus::vmsLoaded);
        // Every model the login filled belongs to the GUI thread.
        QCOMPARE(env->thread(), QThread::currentThread());
        QCOMPARE(env->ModelProjects()->ProjectList().Item(0)->thread(), QThread::currentThread());
    }

    // The view goes while the login waits for the server: it asks the thread to stop and
    // returns without waiting for the answer, and nothing is shown.
    void destroyingTheViewMidLoginReturns()
    {
        // Built by hand because the frame has to be destroyed in the middle of the test, before
        // the module and the gate it depends on.
        TKOBURecordingDialogs::Guard dialogs;
        TKOBUMemoryCredentialStore::Guard store;
        TKOBUModuleLogin module;
        auto remote = std::make_unique<TScriptedRemote>();
        QSemaphore gate; // never opened
        remote->gate = &gate;
        module.SetPersistancyHandler(std::move(remote));
        module.SetPersistancyHandlerLocal(std::make_unique<TSettingsRecorder>());
        auto frame = std::make_unique<TKOBUFMXFrameLogin>();
        frame->SetModule(&module);
        frame->EditUserID->setText(QStringLiteral("4711"));
        frame->EditPWD->setText(QStringLiteral("pw"));
        frame->StartLogin();
        QVERIFY(frame->LoginRunning());
        QElapsedTimer timer;
        timer.start();
        // The stop request ends the wait in Authenticate after one slice of about 50 ms, so the
        // destructor must return before kStopWaitMs has passed.
        frame.reset();
        QVERIFY(timer.elapsed() < TKOBUFMXFrameLogin::kStopWaitMs);
        // Delivers whatever the login thread may still have queued for this thread, so a late
        // message would be recorded before the check.
        QCoreApplication::processEvents();
        QVERIFY(dialogs->messages.isEmpty());
    }

    void aLegacyPasswordMovesIntoTheStore()
    {
        Fixture f;
        TKOBUModelLogin *login = f.module.LoginModel();
        login->User = QStringLiteral("4711");
        // Puts a password into the model in the scrambled form that the settings file once held,
        // so that Model2Frame finds something to move.
        login->SetPWD(ScramblePassword(QStringLiteral("vonfrueher"), SettingsKey(), 0, 5));
        f.frame.Model2Frame();
        // No polling here: the move is complete when Model2Frame returns, with the store filled
        // and the copy in the model emptied.
        QCOMPARE(f.store->passwords.value(QStringLiteral("4711")), QStringLiteral("vonfrueher"));
        QVERIFY(login->LegacyPWD().isEmpty());
        QCOMPARE(f.local->saved.size(), 1); // the file is scrubbed at once
        QVERIFY(f.local->saved[0].contains(QStringLiteral("\"pwd\":\"\"")));
        QCOMPARE(f.frame.EditPWD->text(), QStringLiteral("vonfrueher"));
        QVERIFY(!f.frame.BtnShowPWD->isEnabled());

        // Without a credential store the password is not kept, and the user is told once.
        Fixture g;
        // The settings are written once in this case too, and the store stays empty. The message
        // is polled for because it may come after Model2Frame has returned.
        g.store->makeUnavailable();
        g.module.LoginModel()->User = QStringLiteral("4711");
        g.module.LoginModel()->SetPWD(ScramblePassword(QStringLiteral("x"), SettingsKey(), 0, 5));
        g.frame.Model2Frame();
        QVERIFY(g.store->passwords.isEmpty());
        QCOMPARE(g.local->saved.size(), 1);
        QTRY_COMPARE(g.dialogs->texts(), QStringList{KOBUCredentials::UnavailableMessage()});
    }

    void anUnreadableLegacyPasswordCountsAsNone()
    {
        Fixture f;
        f.module.LoginModel()->User = QStringLiteral("4711");
        // A single symbol cannot be unscrambled. Nothing may reach the store or the field, and the
        // login form simply starts without a password.
        f.module.LoginModel()->SetPWD(QString(SettingsKey().at(0))); // odd symbol count
        f.frame.Model2Frame();
        QVERIFY(f.store->passwords.isEmpty());
        QVERIFY(f.frame.EditPWD->text().isEmpty());
    }
};

QTEST_MAIN(TestLoginView)
#include "tst_loginview.moc"
