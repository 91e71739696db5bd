/*
 * Drives the login view against scripted doubles of the server, settings file, credential store,
 * dialogs and update server, and checks what the user sees and what gets stored. Most tests build
 * a Fixture, set the answers through its raw pointers, start a login and wait until LoginRunning()
 * is false. The server calls run on a login thread, so results that arrive later are polled with
 * the QTRY_ macros, which keep the event loop turning. Update tests install a TFakeUpdateSource
 * before they build the view, because the view starts its first update check without being asked.
 */
#include "HvkBasicParamSet.h"
#include "KOBUAppInfo.h"
#include "KOBUCompEdit.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelLogin.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleLogin.h"
#include "KOBUPasswordScrambler.h"
#include "KOBUPlatform.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameInfo.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUpdater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A remote handler with a scripted authentication answer and environment.
class TScriptedRemote : public TKOBUModelPersistancyHandler
{
public:
    TScriptedRemote()
        : TKOBUModelPersistancyHandler(QString())
    {}

    // Runs on the login thread. With a gate set it blocks until a test releases a permit, which
    // holds a login in its running state for as long as the test needs.
    TKOBUAuthentication Authenticate(const QString &aUser, const QString &aPWD) override
    {
        // Logged before the wait, so a login held at the gate already counts. User and password
        // are both in the entry, as in "auth:4711/geheim", so one comparison covers both.
        calls << QStringLiteral("auth:%1/%2").arg(aUser, aPWD);
        // Waits like the real channel: in slices, giving up when the thread is asked to stop.
        while (gate && !gate->tryAcquire(1, 50)) {
            // Looked at after each 50 ms slice that got no permit, so a stop request takes effect
            // within about one slice. A plain acquire() would never notice it.
            if (QThread::currentThread()->isInterruptionRequested())
                return {};
        }
        return {answered, status, msg};
    }

    // Answers only the environment request; other model types get nullopt. The type is logged
    // either way.
    std::optional<QString> FetchModelJSON(const QString &, const QString &aTyp, int,
                                          const QString &) override
    {
        calls << QStringLiteral("load:") + aTyp;
        // An empty envJson stands for a server that delivers no environment.
        if (aTyp != QLatin1String("ENV") || envJson.isEmpty())
            return std::nullopt;
        return envJson;
    }

    // Filled by the login thread without a lock, so tests read it only while no login is running.
    QStringList calls;
    // The defaults describe a granted login with an empty project list; a test changes only the
    // part it is about.
    bool answered = true;
    QString status = QStringLiteral("OK");
    QString msg;
    QString envJson = QStringLiteral(R"({"projects":[],"settings":{"MTyp":"SETTINGS"}})");
    // Not owned. Null means that Authenticate answers at once. It has to be set before the login
    // starts, since the login thread reads it.
    QSemaphore *gate = nullptr;
};

// A complete login view with its module, controller and doubles. The member order matters: the
// dialog and store guards are built first and go last, and the frame goes first, while the module
// and controller it points to still exist.
struct Fixture
{
    Fixture()
    {
        // The raw pointers are taken before the move, because the module owns the handlers
        // afterwards. They stay usable only while the module keeps these handlers.
        auto r = std::make_unique<TScriptedRemote>();
        auto l = std::make_unique<TSettingsRecorder>();
        remote = r.get();
        local = l.get();
        module.SetPersistancyHandler(std::move(r));
        module.SetPersistancyHandlerLocal(std::move(l));
        // Records a scope push instead of displaying it, so a granted login shows up as one entry
        // in pushed.
        controller.SetDoDisplayChangePushScope(
            [this](TKOBUControllerStackEntry e) { pushed << e; });
        frame.SetModule(&module);
        frame.SetController(&controller);
    }

    // Fills in both fields, starts the login and returns once it has ended, whether granted or
    // refused. The wait processes events, which lets the login thread report its end to the view.
    void login(const QString &aUser, const QString &aPassword)
    {
        frame.EditUserID->setText(aUser);
        frame.EditPWD->setText(aPassword);
        frame.StartLogin();
        QTRY_VERIFY(!frame.LoginRunning());
    }

    TKOBURecordingDialogs::Guard dialogs;
    TKOBUMemoryCredentialStore::Guard store;
    TKOBUModuleLogin module;
    TScriptedRemote *remote = nullptr;
    TSettingsRecorder *local = nullptr;
    TKOBUController controller;
    QList<TKOBUControllerStackEntry> pushed;
    TKOBUFMXFrameLogin frame;
};

// Update files as the sync server's download folder would serve them; a file it
// does not have fails like a 404.
class TFakeUpdateSource : public TKOBUUpdateSource
{
public:
    QByteArray PublicKey() const override { return key; }
    QString ProxyHost() const override { return proxy; }
    // Notes the request immediately but answers from the event loop, so the caller has the
    // returned object in hand, and can connect to its signals, before any of them is emitted.
    TKOBUUpdateFetch *Fetch(const QString &aFileName, qint64 aMaxBytes, QObject *aContext) override
    {
        fetched << aFileName;
        auto *fetch = new TKOBUUpdateFetch(aContext);
        // With fetch as the context object, the answer is dropped if the fetch is deleted before
        // the timer fires. The files are looked up at that moment too, not when Fetch was called.
        QTimer::singleShot(0, fetch, [this, fetch, aFileName, aMaxBytes] {
            if (!files.contains(aFileName)) {
                emit fetch->Finished({}, QStringLiteral("HTTP-Status 404"));
                return;
            }
            const QByteArray body = files.value(aFileName);
            // The limit is passed on as the progress total but not enforced, so a file that is too
            // large reaches the updater whole and has to be refused there. For the 9 bytes of
            // kPackage the progress reported is 4.
            emit fetch->Progress(body.size() / 2, aMaxBytes);
            emit fetch->Finished(body, {});
        });
        return fetch;
    }
    // Only records the path; no package manager is started.
    bool OpenPackage(const QString &aPath) override
    {
        opened << aPath;
        return true;
    }

    // Left empty, it stands for a program without an update key, for which no request is expected.
    QByteArray key;
    QString proxy;
    // File name to content. Tests may add entries between two checks to change what the server
    // has.
    QHash<QString, QByteArray> files;
    QStringList fetched;
    QStringList opened;
};

// Reads a key file from the demo directory. KOBU_DEMO_DIR must be a string literal, since it is
// joined to the path at compile time. A file that cannot be opened gives an empty array.
QByteArray demoKeyFile(const char *aName)
{
    QFile f(QStringLiteral(KOBU_DEMO_DIR "/update-key/") + QLatin1String(aName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Nine bytes. The update rows vary it in one respect at a time: "das Pakex" keeps the size and
// changes the hash, while an appended "!" makes it ten bytes.
const QByteArray kPackage = QByteArrayLiteral("das Paket");

// A description signed with the demo key, of a package with kPackage's size and hash.
QByteArray signedDescription(const QString &aVersion)
{
    // For "99.1" the package name becomes "kobu_99.1_amd64.deb", the name under which the tests
    // serve the file and later look for it on disk.
    KOBUUpdate::TDescription d;
    d.Version = aVersion;
    d.Package = QStringLiteral("kobu_%1_amd64.deb").arg(aVersion);
    d.Size = kPackage.size();
    d.Sha256 = QCryptographicHash::hash(kPackage, QCryptographicHash::Sha256);
    d.ReleaseNotes = QStringLiteral("Neu in %1:\r\n- schneller").arg(aVersion);
    d.News = QStringLiteral("Neuigkeiten zu %1").arg(aVersion);
    // If signing fails, the result is an empty array.
    return KOBUUpdate::WriteSigned(d, demoKeyFile("demo-update-key.pem"), nullptr).value_or("");
}

// Delivers the key press directly to the widget, so neither focus nor a shown window is needed.
// sendEvent returns after the handler has run, so callers can check the effect on the next line,
// and the event may live on the stack.
void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

} // namespace

// Qt Test calls the private slots one by one. A slot ending in _data supplies the rows for the
// slot it is named after, and init() runs again before each row.
class TestLoginView : public QObject
{
    Q_OBJECT

private slots:
    // The warning pattern holds only for the test that is running, so it has to be set here and
    // not once for the whole class.
    void init()
    {
        // A model touched from the wrong thread shows up as one of these.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("different thread|another thread"),
                                                QRegularExpression::CaseInsensitiveOption));
    }

    // One row per outcome of a login: granted, refused by the server, answered with an unusable
    // environment, or not answered at all. The expected messages are compared in full, including
    // line breaks.
    void results_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("envJson");
        QTest::addColumn<QString>("message"); // empty: the scope is pushed
        // Answers in lower case while the other granted rows use "OK": the status is accepted in
        // either spelling.
        QTest::newRow("ok") << true << "ok"
                            << R"({"projects":[],"settings":{"MTyp":"SETTINGS"}})"
                            << "";
        // The credentials are right here, but the environment answer carries the error "noUser".
        // This one value has its own message; another error text is shown behind the general
        // "could not be read" text, as in the database row below.
        QTest::newRow("no user")
            << true << "OK"
            << R"({"error":"noUser"})"
            << "Login fehlgeschlagen!\r\nKeine AusschreibungsErfassung für diese "
               "UserID vorhanden.\r\n\r\nBitte wenden Sie sich an Ihren Landesverband "
               "und lassen Ihr Turnier für Sie freischalten.";
        // The text after the blank line is the server's own, taken from msg, which results() sets
        // to "Passwort falsch" for every row.
        QTest::newRow("refused")
            << true << "ERROR"
            << ""
            << "Login fehlgeschlagen!\r\nDie Antwort von NeOn zu Ihrer Eingabe "
               "lautet:\r\n\r\nPasswort falsch";
        // Shared start of the messages for an environment that arrived but could not be used; each
        // row appends its specific reason.
        const QString unreadable = QStringLiteral("Login kann nicht ausgeführt werden!\r\nDie "
                                                  "Antwort des KOBU-Servers konnte nicht gelesen "
                                                  "werden:\r\n");
        // An object stands where the list of projects belongs, so the reason names both JSON
        // types.
        QTest::newRow("projects not an array")
            << true << "OK"
            << R"({"projects":{},"settings":{"MTyp":"SETTINGS"}})"
            << unreadable + "Konvertierung von Object in Array wird nicht unterstützt";
        QTest::newRow("server error instead of the environment")
            << true << "OK"
            << R"({"error":"Datenbank gesperrt"})" << unreadable + "Datenbank gesperrt";
        // The list itself is valid, but its element 7 is a number, so the failure comes one level
        // deeper than in the row with the wrong list type.
        QTest::newRow("a header that is no object")
            << true << "OK"
            << R"({"projects":[7],"settings":{"MTyp":"SETTINGS"}})"
            << unreadable + "Konvertierung von Number in Object wird nicht unterstützt";
        // Differs from a refusal: without any answer there is no server text to show, so the
        // message points to the connection.
        QTest::newRow("no answer")
            << false << ""
            << ""
            << "Login kann nicht ausgeführt werden!\r\nUnbekannter Fehler. Keine "
               "Verbindung?\r\n\r\nBitte prüfen Sie Ihre Firewall und "
               "Netzwerk-Einstellungen und erlauben Sie eine ausgehende Verbindung "
               "auf TCP-Port 9000.\r\nWenden Sie sich gegebenenfalls an Ihren "
               "IT-Administrator.";
    }

    // Runs one complete login per row. An empty message selects the checks for a granted login,
    // any other text those for a failed one.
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
        // value(0) gives an empty string if nothing was called, so a missing call fails the
        // comparison instead of stopping the program.
        QCOMPARE(f.remote->calls.value(0), QStringLiteral("auth:4711/geheim"));
        // Checked before the branch: both handlers get the user even when the login fails.
        QCOMPARE(f.module.GetPersistancyHandler()->User(), QStringLiteral("4711"));
        QCOMPARE(f.module.GetPersistancyHandlerLocal()->User(), QStringLiteral("4711"));
        if (message.isEmpty()) {
            // A granted login pushes the environment exactly once, at index 0 and without asking
            // for the index to be set.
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
            QVERIFY(f.pushed.isEmpty());
            QCOMPARE(f.dialogs->texts(), QStringList{message});
            QVERIFY(!f.dialogs->messages[0].withCancel);
            // A failed login writes no settings at all, so the user ID that was typed is not
            // remembered either.
            QVERIFY(f.local->saved.isEmpty());
        }
        // Holds for every row: whatever the outcome, the view must be ready for another try.
        // isHidden() reads the widget's own flag and so works although the frame is never shown.
        QVERIFY(f.frame.BtnLogin->isEnabled());
        QVERIFY(f.frame.BusyIndicator->isHidden());
    }

    // Enter in the user field must not send a login with the password still missing; only Enter in
    // the password field starts one.
    void enterMovesOnThenLogsIn()
    {
        Fixture f;
        f.frame.EditUserID->setText(QStringLiteral("4711"));
        pressEnter(f.frame.EditUserID);
        // No wait is needed, because pressEnter returns only after the key has been handled.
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
        // Coming back to the window is not a new entry into the field, so the first warning is not
        // repeated.
        QTest::newRow("the window comes back")
            << QStringList{"on tab", "on window", "on window"} << 1;
        QTest::newRow("a popup closes") << QStringList{"on tab", "on popup"} << 1;
        // Leaving and entering again with Caps Lock on all the time stays quiet: the warning
        // belongs to the keyboard state, not to the entry.
        QTest::newRow("entry after OK") << QStringList{"on tab", "on tab"} << 1;
        // The entry with Caps Lock off ends the warned state, so the third step warns again: two
        // in all.
        QTest::newRow("off, on, entry") << QStringList{"on tab", "off tab", "on tab"} << 2;
        // A key press also notices that Caps Lock is off. Without that, the mouse entry would
        // still count as warned and the total would be 1.
        QTest::newRow("off seen while typing") << QStringList{"on tab", "off key", "on mouse"} << 2;
        // The window's return gives no warning even when Caps Lock has been switched on since the
        // last entry.
        QTest::newRow("on only at the window's return") << QStringList{"off tab", "on window"} << 0;
    }

    // Plays the steps of a row and counts the warnings. The keyboard is never touched: the probe
    // reads a local flag instead.
    void capsLockWarnsOncePerKeyboardState()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, warnings);
        Fixture f;
        bool capsLock = false;
        // The lambda refers to capsLock, which is therefore declared first and outlives the probe.
        // Leaving the scope takes the probe out again.
        const KOBUPlatform::CapsLockProbe::TScoped probe(
            std::make_shared<const KOBUPlatform::TCapsLockProbe>([&] { return capsLock; }));
        const QHash<QString, Qt::FocusReason> reasons{{"tab", Qt::TabFocusReason},
                                                      {"mouse", Qt::MouseFocusReason},
                                                      {"window", Qt::ActiveWindowFocusReason},
                                                      {"popup", Qt::PopupFocusReason}};
        for (const QString &step : steps) {
            // Set before the event is sent, since the field asks the probe while it handles the
            // event. "off" does not start with "on", so the prefix is enough to tell them apart.
            capsLock = step.startsWith(QLatin1String("on"));
            // The second word of the step: "on window" gives "window".
            const QString what = step.section(QLatin1Char(' '), 1);
            if (what == QLatin1String("key")) {
                QTest::keyClick(f.frame.EditPWD, Qt::Key_A);
                continue;
            }
            // A focus loss comes before each gain, so that a repeated step is a real leaving and
            // coming back. Sending the events directly avoids depending on an active window.
            QFocusEvent out(QEvent::FocusOut, reasons.value(what));
            QApplication::sendEvent(f.frame.EditPWD, &out);
            QFocusEvent in(QEvent::FocusIn, reasons.value(what));
            QApplication::sendEvent(f.frame.EditPWD, &in);
        }
        // Builds a list with as many copies of the text as warnings are expected; for 0 it is
        // empty, so an unexpected warning fails as well.
        QCOMPARE(f.dialogs->texts(), QStringList(warnings, "FESTSTELLTASTE eingeschaltet !"));
        QVERIFY(f.frame.BtnShowPWD->isVisibleTo(&f.frame));
    }

    // Holds the first login at the gate and tries to start another in two ways, by calling
    // StartLogin and by pressing Enter.
    void noSecondLoginWhileOneRuns()
    {
        Fixture f;
        QSemaphore gate;
        f.remote->gate = &gate;
        f.frame.EditUserID->setText(QStringLiteral("4711"));
        f.frame.EditPWD->setText(QStringLiteral("pw"));
        f.frame.StartLogin();
        QVERIFY(f.frame.LoginRunning());
        QVERIFY(!f.frame.BtnLogin->isEnabled());
        f.frame.StartLogin();
        pressEnter(f.frame.EditPWD);
        // One permit is enough for the one login that may run.
        gate.release();
        QTRY_VERIFY(!f.frame.LoginRunning());
        // Authenticate logs before it waits, so a second login would show up here as a count of 2.
        QCOMPARE(f.remote->calls.count(QStringLiteral("auth:4711/pw")), 1);
        QCOMPARE(f.pushed.size(), 1);
    }

    // A password from the store may be used but not revealed. The reveal button comes back only
    // after the field has been emptied, that is, when its content is the user's own typing.
    void savedPasswordComesFromTheStoreAndStaysMasked()
    {
        Fixture f;
        f.store->passwords.insert(QStringLiteral("4711"), QStringLiteral("ausdemstore"));
        f.module.LoginModel()->User = QStringLiteral("4711");
        f.frame.Model2Frame();
        // The store's answer arrives after Model2Frame has returned, hence the polling.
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

    // The test sets no option for saving. A password that came from the store and was then typed
    // over is written back under the same user by the login.
    void aSavedPasswordIsSavedAgainAfterTheLogin()
    {
        Fixture f;
        f.store->passwords.insert(QStringLiteral("4711"), QStringLiteral("alt"));
        f.module.LoginModel()->User = QStringLiteral("4711");
        f.frame.Model2Frame();
        QTRY_COMPARE(f.frame.EditPWD->text(), QStringLiteral("alt"));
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
        const int ok = int(TKOBUCredentialResult::Ok);
        // The store disappears only after the password has been read, so the log holds the read
        // but no write, and the user is not bothered with a message.
        QTest::newRow("no store: nothing saved")
            << false << ok << "" << QStringList{"read:4711"} << "";
        // The write is tried and refused, so it appears in the log and the user is told that the
        // password was not saved.
        QTest::newRow("store refuses the write")
            << true << int(TKOBUCredentialResult::Denied) << ""
            << QStringList{"read:4711", "write:4711"}
            << "Der Zugriff auf den Schlüsselbund wurde abgelehnt. Das Passwort wurde nicht "
               "gespeichert.";
        // Here the credential store works and only the settings file fails, so the password still
        // counts as saved.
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
        if (!storeAvailable)
            f.store->makeUnavailable();
        // The faults are put in place after the password has been read and before the login
        // starts, so they hit only the saving that follows the login.
        f.store->writeResult = TKOBUCredentialResult(writeResult);
        f.local->failure = settingsFailure;
        f.frame.StartLogin();
        QTRY_VERIFY(!f.frame.LoginRunning());
        // The login is granted whatever failed after it.
        QCOMPARE(f.pushed.size(), 1);
        // Keeps only the log entries with a colon, such as "read:4711", and compares them in
        // order.
        QCOMPARE(f.store->log.filter(QStringLiteral(":")), storeCalls);
        if (message.isEmpty()) {
            // A message that must not come cannot be waited for, so the event loop gets 50 ms in
            // which a late one could appear.
            QTest::qWait(50);
            QVERIFY2(f.dialogs->messages.isEmpty(), qPrintable(f.dialogs->texts().join('|')));
        } else {
            QTRY_COMPARE(f.dialogs->texts(), QStringList{message});
        }
        // Depends on the credential store alone: true for the row in which the settings file could
        // not be written, false for the other two.
        QCOMPARE(f.module.GetEnvironment()->EnvModel()->ModelSettings()->PasswordSaved,
                 storeAvailable && writeResult == int(TKOBUCredentialResult::Ok));
        // The settings are written on the GUI thread.
        QCOMPARE(f.local->threads, QList<QThread *>{QThread::currentThread()});
    }

    // Serves an environment with a single project header and checks that it is marked as loaded by
    // the time the login has ended, with no further step by the test.
    void afterTheLoginEveryHeaderIsLoaded()
    {
        Fixture f;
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
        TKOBURecordingDialogs::Guard dialogs;
        TKOBUMemoryCredentialStore::Guard store;
        TKOBUModuleLogin module;
        auto remote = std::make_unique<TScriptedRemote>();
        QSemaphore gate; // never opened
        // Set before the move, as no raw pointer to the handler is kept here.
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
        frame.reset();
        // The double looks for the stop request every 50 ms, so the login thread can end long
        // before its answer would come. Reaching kStopWaitMs would mean that the view had waited
        // in vain.
        QVERIFY(timer.elapsed() < TKOBUFMXFrameLogin::kStopWaitMs);
        // Delivers whatever the ended login has left in the queue, so that a late dialog would be
        // caught by the next check.
        QCoreApplication::processEvents();
        QVERIFY(dialogs->messages.isEmpty());
    }

    // A password still held scrambled in the login model is moved by Model2Frame: into the store,
    // out of the model and out of the settings file. The second half does the same without a
    // store.
    void aLegacyPasswordMovesIntoTheStore()
    {
        Fixture f;
        TKOBUModelLogin *login = f.module.LoginModel();
        login->User = QStringLiteral("4711");
        login->SetPWD(ScramblePassword(QStringLiteral("vonfrueher"), SettingsKey(), 0, 5));
        f.frame.Model2Frame();
        // Compared without polling: the move is complete when Model2Frame returns.
        QCOMPARE(f.store->passwords.value(QStringLiteral("4711")), QStringLiteral("vonfrueher"));
        QVERIFY(login->LegacyPWD().isEmpty());
        QCOMPARE(f.local->saved.size(), 1); // the file is scrubbed at once
        QVERIFY(f.local->saved[0].contains(QStringLiteral("\"pwd\":\"\"")));
        QCOMPARE(f.frame.EditPWD->text(), QStringLiteral("vonfrueher"));
        // Moved passwords are treated like stored ones and cannot be revealed.
        QVERIFY(!f.frame.BtnShowPWD->isEnabled());

        // Without a credential store the password is not kept, and the user is told once.
        Fixture g;
        g.store->makeUnavailable();
        g.module.LoginModel()->User = QStringLiteral("4711");
        g.module.LoginModel()->SetPWD(ScramblePassword(QStringLiteral("x"), SettingsKey(), 0, 5));
        g.frame.Model2Frame();
        QVERIFY(g.store->passwords.isEmpty());
        // The settings are written once here as well, although the password had nowhere to go.
        QCOMPARE(g.local->saved.size(), 1);
        QTRY_COMPARE(g.dialogs->texts(), QStringList{KOBUCredentials::UnavailableMessage()});
    }

    // What the band, popup, timer and messages do for each answer of the update check.
    void updateBand_data()
    {
        QTest::addColumn<QString>("served"); // the description the server has
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<bool>("noUpdate"); // /NoUpdate=Y
        QTest::addColumn<QString>("band");  // empty: hidden
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("releaseNotes");
        const QString newer = QStringLiteral("99.1");
        // The running program's own version is not an update, so no band appears, yet its release
        // notes and news are still shown.
        const QString ours = KOBUProgramVersion();
        const QString loading = QStringLiteral("Update für KObU wird jetzt geladen...\r\n"
                                               "Proxy-Server gefunden: proxy.example");
        const QString path = QDir::toNativeSeparators(
            QDir(KOBULocalAppDataFolder()).filePath("KOBU/Updates/kobu_99.1_amd64.deb"));
        const QString loaded = QStringLiteral("Das Update auf Version 99.1 wurde geladen und "
                                              "geprüft. Es liegt unter:\r\n") +
                               path +
                               QStringLiteral("\r\n\r\nSoll es jetzt mit der Paketverwaltung "
                                              "geöffnet werden?");
        const QString invalid = KOBUUpdates::InvalidUpdateText();
        // The server answers 404 for the description. That is an ordinary case, so it stays
        // silent, unlike a description that fails verification.
        QTest::newRow("no description")
            << "" << kPackage << false << "" << QStringList() << false << "";
        QTest::newRow("bad signature")
            << "tampered" << kPackage << false << "" << QStringList{invalid} << false << "";
        QTest::newRow("unsigned") << "unsigned" << kPackage << false << "" << QStringList{invalid}
                                  << false << "";
        QTest::newRow("same version") << ours << kPackage << false << "" << QStringList() << false
                                      << "Neu in " + ours + ":\r\n- schneller";
        QTest::newRow("higher version")
            << newer << kPackage << false << "Update auf 99.1 verfügbar!"
            << QStringList{loading, loaded} << true << "Neu in 99.1:\r\n- schneller";
        // The altered package has the signed size, so only the hash can expose it. The band stays,
        // because the description itself is valid.
        QTest::newRow("download hash mismatch")
            << newer << QByteArray("das Pakex") << false << "Update auf 99.1 verfügbar!"
            << QStringList{loading, invalid} << false << "Neu in 99.1:\r\n- schneller";
        // Ten bytes arrive where nine were signed.
        QTest::newRow("download larger than signed")
            << newer << kPackage + "!" << false << "Update auf 99.1 verfügbar!"
            << QStringList{loading, invalid} << false << "Neu in 99.1:\r\n- schneller";
        // The update is offered as usual, but nothing is downloaded when the timer runs out, so
        // there are no messages.
        QTest::newRow("/NoUpdate=Y") << newer << kPackage << true << "Update auf 99.1 verfügbar!"
                                     << QStringList() << false << "Neu in 99.1:\r\n- schneller";
    }

    // Follows one update from the check through the automatic download to the opened package, then
    // logs in to see where the release notes end up.
    void updateBand()
    {
        QFETCH(QString, served);
        QFETCH(QByteArray, package);
        QFETCH(bool, noUpdate);
        QFETCH(QString, band);
        QFETCH(QStringList, messages);
        QFETCH(bool, opened);
        QFETCH(QString, releaseNotes);
        auto source = std::make_shared<TFakeUpdateSource>();
        source->key = *KOBUUpdate::DecodePublicKey(demoKeyFile("demo-update-key.pub"));
        source->proxy = QStringLiteral("proxy.example");
        const QString info = KOBUUpdate::DescriptionFileName();
        // Both variants start from a properly signed description. One has its notes changed after
        // signing, the other is cut off before its first letter "e", so neither can pass
        // verification.
        if (served == QLatin1String("tampered"))
            source->files[info] = signedDescription("99.1").replace("- schneller", "- anders");
        else if (served == QLatin1String("unsigned"))
            source->files[info] = signedDescription("99.1").split('e').first();
        else if (!served.isEmpty())
            source->files[info] = signedDescription(served);
        source->files[QStringLiteral("kobu_99.1_amd64.deb")] = package;
        // Has to be in place before the Fixture is built, since the view's updater works with the
        // installed service.
        KOBUUpdates::Service::TScoped scoped(source);
        // Removes what an earlier row has downloaded; otherwise the check for the kept file could
        // find an old one.
        QDir(source->PackageFolder()).removeRecursively();

        Fixture f;
        // Created after the frame and still in time, because the source answers only once the
        // event loop runs.
        QSignalSpy checked(f.frame.Updater, &TKOBUUpdater::Checked);
        THvBasicParamSet params;
        params.SetFromArguments({noUpdate ? QStringLiteral("/NoUpdate=Y") : QStringLiteral("/x")});
        f.frame.ApplyCommandLine(params);
        QVERIFY(checked.wait());
        // The check asks for the description alone; the package is not requested before the
        // download starts.
        QCOMPARE(source->fetched, QStringList{info});

        // The frame is never shown, so isVisible() would be false in any case. isVisibleTo() tells
        // whether the widget would appear together with the frame.
        QCOMPARE(f.frame.UpdateBand->isVisibleTo(&f.frame), !band.isEmpty());
        QCOMPARE(f.frame.BtnUpdateInfo->isVisibleTo(&f.frame), !band.isEmpty());
        QCOMPARE(f.frame.UpdateTimer->isActive(), !band.isEmpty());
        // The news of any verified description is shown.
        QCOMPARE(f.frame.NewsText->isVisibleTo(&f.frame), !releaseNotes.isEmpty());
        if (!band.isEmpty()) {
            QCOMPARE(f.frame.BtnUpdate->text(), band);
            // A text edit turns "\r\n" into "\n", which is why the expected text differs from the
            // signed notes.
            QCOMPARE(f.frame.UpdateMemo->toPlainText(),
                     QStringLiteral("Neu in 99.1:\n- schneller"));
            QCOMPARE(f.frame.NewsText->text(), QStringLiteral("Neuigkeiten zu 99.1"));
            f.frame.BtnUpdateInfo->click();
            QVERIFY(f.frame.UpdatePopup->isVisible());
            QCOMPARE(f.frame.UpdatePopup->size(), QSize(600, 257));
            f.frame.UpdatePopup->hide();
            QCOMPARE(f.frame.UpdateTimer->interval(), TKOBUFMXFrameLogin::kAutoUpdateMs);
            // Shortens the real waiting time, checked just before, to 1 ms. The timer has to stop
            // in the /NoUpdate=Y row too, where no download follows.
            f.frame.UpdateTimer->setInterval(1);
            QTRY_VERIFY(!f.frame.UpdateTimer->isActive());
        }
        // The order counts: the loading message comes before the result. No answer is queued, and
        // with the dialogs' default reply a verified package is opened.
        QTRY_COMPARE(f.dialogs->texts(), messages);
        QTRY_VERIFY(!f.frame.Updater->Downloading());
        QCOMPARE(source->opened.size(), opened ? 1 : 0);
        const QString kept = QDir(KOBULocalAppDataFolder())
                                 .filePath(QStringLiteral("KOBU/Updates/kobu_99.1_amd64.deb"));
        // A refused download must leave nothing under the final name; only a verified package may
        // be found there.
        QCOMPARE(QFile::exists(kept), opened);
        if (opened) {
            QCOMPARE(source->opened[0], QDir::toNativeSeparators(kept));
            QFile file(kept);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), kPackage);
            QVERIFY(f.frame.UpdateProgress->isHidden());
        }
        if (messages.contains(KOBUUpdates::InvalidUpdateText()) && !band.isEmpty()) {
            // A refused download may be tried again.
            QVERIFY(f.frame.BtnUpdate->isVisibleTo(&f.frame));
            QVERIFY(f.frame.UpdateProgress->isHidden());
        }

        // The release notes reach the info model with the login, and the Info view.
        f.dialogs->messages.clear();
        f.login(QStringLiteral("4711"), QStringLiteral("pw"));
        QCOMPARE(f.pushed.size(), 1);
        f.module.GetEnvironment()->CreateSubModules(); // as the main window does on the push
        TKOBUFMXFrameInfo infoView;
        infoView.SetModule(f.module.GetEnvironment()->Info());
        infoView.Model2Frame();
        // Rows without a verified description expect an empty text here, so unverified notes must
        // not reach the Info view.
        QCOMPARE(infoView.Memo1->toPlainText(), QString(releaseNotes).replace("\r\n", "\n"));
    }

    // A package the user does not open now stays offered; the button loads it again.
    void aDeclinedUpdateStaysOffered()
    {
        auto source = std::make_shared<TFakeUpdateSource>();
        source->key = *KOBUUpdate::DecodePublicKey(demoKeyFile("demo-update-key.pub"));
        source->files[KOBUUpdate::DescriptionFileName()] = signedDescription("99.1");
        source->files[QStringLiteral("kobu_99.1_amd64.deb")] = kPackage;
        KOBUUpdates::Service::TScoped scoped(source);
        Fixture f;
        // Keeps the timer from starting a download, so each fetch of the package comes from a
        // click.
        f.frame.NoAutoUpdate = true;
        QTRY_VERIFY(f.frame.Updater->Offered());
        // One answer for one question: the first is declined, the second gets the default reply
        // and opens the package.
        f.dialogs->answers.enqueue(mrCancel);
        f.frame.BtnUpdate->click();
        QTRY_COMPARE(f.dialogs->messages.size(), 1);
        QVERIFY(source->opened.isEmpty());
        QVERIFY(f.frame.BtnUpdate->isVisibleTo(&f.frame));
        f.frame.BtnUpdate->click();
        QTRY_COMPARE(source->opened.size(), 1);
        // Two requests show that the second click downloads the package again instead of reusing
        // the first copy.
        QCOMPARE(source->fetched.count(QStringLiteral("kobu_99.1_amd64.deb")), 2);
        // The offer ends only when the package has been opened.
        QVERIFY(!f.frame.BtnUpdate->isVisibleTo(&f.frame));
    }

    // Notes that arrive after the login still reach the info model; without a key
    // nothing is fetched at all.
    void lateReleaseNotesAndNoKey()
    {
        auto source = std::make_shared<TFakeUpdateSource>();
        source->key = *KOBUUpdate::DecodePublicKey(demoKeyFile("demo-update-key.pub"));
        KOBUUpdates::Service::TScoped scoped(source);
        Fixture f;
        QSignalSpy checked(f.frame.Updater, &TKOBUUpdater::Checked);
        // The first check finds no description and still reports Checked, so the login below takes
        // place without any notes.
        QVERIFY(checked.wait());
        f.login(QStringLiteral("4711"), QStringLiteral("pw"));
        // The source looks files up when it answers, so the second check finds what the first one
        // did not.
        source->files[KOBUUpdate::DescriptionFileName()] = signedDescription("99.2");
        f.frame.Updater->Check();
        QVERIFY(checked.wait());
        QCOMPARE(f.module.GetEnvironment()->EnvModel()->ModelInfo()->ReleaseNotes,
                 QStringLiteral("Neu in 99.2:\r\n- schneller"));

        source->key.clear();
        // Still holds the requests of the first view, which would otherwise be counted for the
        // second.
        source->fetched.clear();
        Fixture g;
        QCOMPARE(source->fetched, QStringList());
        QVERIFY(g.frame.UpdateBand->isHidden());
    }

    // A legacy value that cannot be unscrambled must not end up in the store or in the field as
    // garbage; the user simply types the password again.
    void anUnreadableLegacyPasswordCountsAsNone()
    {
        Fixture f;
        f.module.LoginModel()->User = QStringLiteral("4711");
        f.module.LoginModel()->SetPWD(QString(SettingsKey().at(0))); // odd symbol count
        f.frame.Model2Frame();
        QVERIFY(f.store->passwords.isEmpty());
        QVERIFY(f.frame.EditPWD->text().isEmpty());
    }
};

QTEST_MAIN(TestLoginView)
#include "tst_loginview.moc"
