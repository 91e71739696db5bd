/*
 * Tests logging in through the module tree, from the authentication request to the filled
 * environment model. Some tests talk over loopback to a server that initTestCase starts once on a
 * seeded database. Others swap the connector for a scripted one, so answers can be malformed and
 * requests can be counted. Both kinds build the same root module with makeRoot and differ in the
 * controller handed to it. login() then drives the environment module, and the tests compare
 * result code, message, models and, for scripted runs, the request log.
 */
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleLogin.h"
#include "KOBUModuleProject.h"

#include "HvSyncClientConnectorRO.h"
#include "KOBUAppInfo.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelLogin.h"
#include "KOBUModelTournament.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUPersistancyWindows.h"
#include "SyncServerRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <mutex>

namespace {

// A connector that answers every request through a function and logs the requests.
class TScriptedConnector : public THvSyncClientConnectorBase
{
public:
    using TScript = std::function<QVariant(const QString &aFunc, const QVariantList &Args)>;
    // Shared by connector and test: the connector disappears into the controller and then the root
    // module, so the test keeps its own shared_ptr to read the calls.
    struct TLog
    {
        // Held while Request appends. The tests read calls without it, after login() has returned.
        std::mutex mutex;
        QStringList calls; // function and arguments, "|"-separated
    };

    TScriptedConnector(TScript aScript, std::shared_ptr<TLog> aLog)
        : fScript(std::move(aScript))
        , fLog(std::move(aLog))
    {}

    // Both streams are one unused buffer, because the script's answer travels back as the return
    // value of Request.
    QByteArray &GetRequestStream() override { return fStream; }
    QByteArray &GetResultStream() override { return fStream; }
    // The arguments are ignored and success is reported at once. IsConnected() stays true even
    // after DisConnect(), so a script can shape answers but not a lost connection.
    int Connect(const QString &, int) override { return 0; }
    bool AssureConnection() override { return true; }
    int DisConnect() override { return 0; }
    bool IsConnected() override { return true; }
    QVariant Request(const QString &aFunc, const QVariantList &Args) override
    {
        QStringList parts{aFunc};
        for (const QVariant &a : Args)
            parts << a.toString();
        {
            // The lock covers just the append and is released before the script runs, so a script
            // could read the log without blocking itself on this non-recursive mutex.
            std::lock_guard lock(fLog->mutex);
            // A login as anna with password geheim becomes "KOBUAUTHENTICATE|anna|geheim". An
            // empty last argument leaves a trailing separator, as in "KOBUMODEL|TA|CTOU|-1|".
            fLog->calls << parts.join(QLatin1Char('|'));
        }
        return fScript(aFunc, Args);
    }

private:
    // The test scripts capture locals by reference, so those locals have to be declared before the
    // root module that ends up owning this connector.
    TScript fScript;
    std::shared_ptr<TLog> fLog;
    QByteArray fStream;
};

// Two shows: the first, in state 1, names the templates TA and TB; the second, in state 4, names
// TC. The tests expect template requests for the first one alone, so changing a state or template
// here changes the expected call lists.
const char *const kEnvironment = R"({"projects":[
 {"name":"Neu","id":"1","state":"1","lv":"3","MTyp":"HEAD",
  "data":{"text":"","blankTemplate":"True","templatesT":["TA","TB"],"templatesTP":[],"MTyp":"TREG"}},
 {"name":"In Arbeit","id":"2","state":"4","lv":"3","MTyp":"HEAD",
  "data":{"text":"","blankTemplate":"False","templatesT":["TC"],"templatesTP":[],"MTyp":"TREG"}}],
 "settings":{"name":"Anna","MTyp":"BASE"}})";

// The root module as the main window builds it, with the given remote controller.
std::unique_ptr<TKOBUModuleLogin> makeRoot(std::unique_ptr<TKOBUSyncClientController> aController)
{
    auto root = std::make_unique<TKOBUModuleLogin>();
    // Ownership passes down the chain: the handler takes the controller and the root takes the
    // handler. A test that needs the handler later asks the root for it.
    root->SetPersistancyHandler(
        std::make_unique<TKOBUPersistancyHandlerSync>(QString(), std::move(aController)));
    root->SetPersistancyHandlerLocal(
        std::make_unique<TKOBUModelPersistancyHandlerwindows>(QString()));
    // Comes after both handlers are set; moduleTree() checks that the environment module created
    // here returns the same remote handler as the root.
    root->CreateSubModules();
    return root;
}

// Uses the real connector. The host comes from the transport settings, while the port is known
// only at run time and goes in as an argument: port 50123 becomes "/port=50123".
std::unique_ptr<TKOBUSyncClientController> loopbackController(quint16 aPort)
{
    TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
    settings.DefaultHost = QStringLiteral("127.0.0.1");
    auto controller = std::make_unique<TKOBUSyncClientController>(
        std::make_unique<THvkSyncClientConnectorRO>(settings));
    controller->SetArguments(QStringList{QStringLiteral("/port=%1").arg(aPort)});
    return controller;
}

// The password goes in twice, as the module's field and as the argument, and both must be the
// same. The models can be inspected as soon as this returns.
TKOBULoginError login(TKOBUModuleEnvironment *aEnv, const QString &aUser, const QString &aPassword)
{
    aEnv->Passwort = aPassword;
    return aEnv->LoadDataFromHandler(aUser, aPassword);
}

} // namespace

// Directory and server last for the whole run, but each test or data row builds its own root
// module, so no login state carries over.
class TestModulesLogin : public QObject
{
    Q_OBJECT

private:
    // Declared before the server, so it is destroyed after it: the server's database file lies in
    // this directory.
    QTemporaryDir fDir;
    std::unique_ptr<TSyncServerRunner> fServer;

    // Builds a root whose requests are all answered by aScript. The argument list is empty because
    // the scripted connector needs no port.
    std::unique_ptr<TKOBUModuleLogin> scripted(TScriptedConnector::TScript aScript,
                                               std::shared_ptr<TScriptedConnector::TLog> aLog)
    {
        auto controller = std::make_unique<TKOBUSyncClientController>(
            std::make_unique<TScriptedConnector>(std::move(aScript), std::move(aLog)));
        controller->SetArguments(QStringList());
        return makeRoot(std::move(controller));
    }

private slots:
    void initTestCase()
    {
        // Set before the first root module is built. It points into the temporary directory, which
        // is deleted together with the fixture.
        qputenv("KOBU_APPDATA", fDir.filePath(QStringLiteral("appdata")).toUtf8());
        TSyncServerConfig config;
        config.DatabasePath = fDir.filePath(QStringLiteral("demo.sqlite"));
        // The macro has to expand to a string literal, as QStringLiteral accepts nothing else. The
        // users, show counts and show 4711 expected below depend on the data in this folder.
        config.SeedFolders = {QStringLiteral(KOBU_DEMO_DIR)};
        fServer = std::make_unique<TSyncServerRunner>(config);
        QString error;
        // A failure here prints the server's own error text, and Qt Test then runs none of the
        // test functions.
        QVERIFY2(fServer->Start(0, &error), qPrintable(error));
    }

    void cleanupTestCase() { fServer.reset(); }

    void loginAgainstDemoServer_data()
    {
        // The shows column is 0 in each row that fails, because a failed login must leave the
        // project list empty.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<TKOBULoginError>("result");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("shows");
        QTest::addColumn<bool>("admin");
        QTest::newRow("good password") << "demo"
                                       << "demo" << TKOBULoginError::vleOK << "" << 4 << false;
        // In this table and in the scripted one, the message "Admin-Login" goes together with
        // IsAdmin being true.
        QTest::newRow("administrator")
            << "admin"
            << "admin" << TKOBULoginError::vleOK << "Admin-Login" << 2 << true;
        QTest::newRow("wrong password") << "demo"
                                        << "falsch" << TKOBULoginError::vleBadCredentials
                                        << "Benutzername oder Passwort ist falsch." << 0 << false;
        // The password is right here, yet the result is vleNoUser with an empty message, which
        // keeps this case apart from a wrong password.
        QTest::newRow("user without shows")
            << "ohne"
            << "ohne" << TKOBULoginError::vleNoUser << "" << 0 << false;
    }

    void loginAgainstDemoServer()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(TKOBULoginError, result);
        QFETCH(QString, msg);
        QFETCH(int, shows);
        QFETCH(bool, admin);
        auto root = makeRoot(loopbackController(fServer->Port()));
        TKOBUModuleEnvironment *env = root->GetEnvironment();
        QCOMPARE(login(env, user, password), result);
        QCOMPARE(env->msg, msg);
        TKOBUModelEnvironment *model = env->EnvModel();
        QCOMPARE(model->ModelProjects()->ProjectList().Count(), shows);
        QCOMPARE(model->IsAdmin, admin);
        // Compared in the failing rows too: the model keeps the name that was typed even when the
        // login is refused.
        QCOMPARE(model->UserID, user);
        QCOMPARE(model->LoadError, QString());
        // Only a successful login may mark the model as loaded; a refusal is not a load error
        // either, hence the empty LoadError above.
        QCOMPARE(model->Status(), result == TKOBULoginError::vleOK ? TKOBUModelStatus::vmsLoaded
                                                                   : TKOBUModelStatus::vmsUnknown);
    }

    void templatesOfNewShowsAreLoaded()
    {
        auto root = makeRoot(loopbackController(fServer->Port()));
        TKOBUModuleEnvironment *env = root->GetEnvironment();
        QCOMPARE(login(env, QStringLiteral("demo"), QStringLiteral("demo")),
                 TKOBULoginError::vleOK);
        // Show 4711 has to exist in the seed data, as the header is used without a check.
        TKOBUModelProject *fresh =
            env->EnvModel()->ModelProjects()->HeaderByID(4711)->ProjectData();
        // The cast gives null both for a missing template and for a model of another type, so the
        // QVERIFY below covers both before the pointer is used.
        const auto *show = qobject_cast<THvkKobuTournamentData *>(
            fresh->TemplatesT().Value(QStringLiteral("T2024-0815")));
        QVERIFY(show);
        QCOMPARE(show->Status(), TKOBUModelStatus::vmsLoaded);
        QCOMPARE(show->AddText, QStringLiteral("Frühjahrsturnier (Vorlage 2024)"));
        // The template has to hang below the show that names it, not below the environment.
        QCOMPARE(show->MasterModel(), fresh);
    }

    // The login view fetches on a worker thread, which touches no model, and fills the
    // models on the GUI thread.
    void fetchOnAWorkerThreadFillOnTheGuiThread()
    {
        auto root = makeRoot(loopbackController(fServer->Port()));
        TKOBUModuleEnvironment *env = root->GetEnvironment();
        // Written by the worker through the reference capture and read here only after wait() has
        // returned, so it needs no lock.
        TKOBULoginFetch fetch;
        TKOBUModelPersistancyHandler *remote = root->GetPersistancyHandler();
        std::unique_ptr<QThread> thread(QThread::create([&] {
            // Gets just the handler and the credentials. The environment module is not passed in,
            // so the fetch cannot fill its models.
            fetch = TKOBUModuleEnvironment::FetchLoginData(remote, QStringLiteral("demo"),
                                                           QStringLiteral("demo"));
        }));
        thread->start();
        // Gives up after 60 seconds and fails the test. A true result means the worker has
        // finished and its writes to fetch are visible here.
        QVERIFY(thread->wait(60000));
        QCOMPARE(fetch.Result, TKOBULoginError::vleOK);
        QVERIFY(fetch.Environment);
        // Between the two steps the model must still be unloaded and empty, which proves that the
        // filling happens in ApplyLoginData and not during the fetch.
        QCOMPARE(env->EnvModel()->Status(), TKOBUModelStatus::vmsUnknown);
        QCOMPARE(env->EnvModel()->ModelProjects()->ProjectList().Count(), 0);
        QCOMPARE(env->ApplyLoginData(fetch), TKOBULoginError::vleOK);
        const auto &list = env->EnvModel()->ModelProjects()->ProjectList();
        QCOMPARE(list.Count(), 4);
        // A QObject belongs to the thread that created it. Models built on the worker would report
        // that finished thread and would no longer receive queued events, so headers, project data
        // and the template below are all checked.
        for (int i = 0; i < list.Count(); ++i) {
            QCOMPARE(list.Item(i)->thread(), QThread::currentThread());
            QCOMPARE(list.Item(i)->ProjectData()->thread(), QThread::currentThread());
        }
        TKOBUModelBase *show =
            env->EnvModel()->ModelProjects()->HeaderByID(4711)->ProjectData()->TemplatesT().Value(
                QStringLiteral("T2024-0815"));
        QVERIFY(show);
        QCOMPARE(show->thread(), QThread::currentThread());
    }

    void noServerIsUnknown()
    {
        // Listening on port 0 lets the system pick a free port. Closing the socket again leaves a
        // port number on which nobody should be listening, so the connection attempt fails.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        auto root = makeRoot(loopbackController(port));
        TKOBUModuleEnvironment *env = root->GetEnvironment();
        QCOMPARE(login(env, QStringLiteral("demo"), QStringLiteral("demo")),
                 TKOBULoginError::vleUnknown);
        QCOMPARE(env->EnvModel()->Status(), TKOBUModelStatus::vmsUnknown);
        // No answer at all: the view shows its advice about the network.
        QCOMPARE(env->AnswerError, QString());
    }

    // Answers of a scripted server: authentication first, the environment only after it.
    void scriptedAnswers_data()
    {
        QTest::addColumn<QString>("auth");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<TKOBULoginError>("result");
        QTest::addColumn<QString>("msg");
        // Why an answer could not be used; empty for no answer at all.
        QTest::addColumn<QString>("answerError");
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<bool>("admin");
        const QString ok = QStringLiteral(R"({"status":"OK","msg":""})");
        // One authentication, one environment request and one request each for TA and TB. The last
        // three share a function name and differ only in their arguments, which are compared
        // separately.
        const QStringList full{"KOBUAUTHENTICATE", "KOBUMODEL", "KOBUMODEL", "KOBUMODEL"};
        const QStringList authOnly{"KOBUAUTHENTICATE"};
        const QStringList withEnv{"KOBUAUTHENTICATE", "KOBUMODEL"};
        // Taken from the handler, so that a reworded message does not break the rows.
        const QString incomplete = TKOBUPersistancyHandlerSync::IncompleteAnswerText();
        // Together with the next row and "OK" elsewhere, this fixes that the status is compared
        // without regard to case and that msg is passed on unchanged.
        QTest::newRow("ok in lower case") << R"({"status":"ok","msg":"Willkommen"})" << kEnvironment
                                          << TKOBULoginError::vleOK << "Willkommen"
                                          << "" << full << false;
        QTest::newRow("admin login") << R"({"status":"Ok","msg":"Admin-Login"})" << kEnvironment
                                     << TKOBULoginError::vleOK << "Admin-Login"
                                     << "" << full << true;
        // A well-formed answer with another status is a refusal, not a fault: its own msg is shown
        // and the environment is not requested.
        QTest::newRow("refused") << R"({"status":"denied","msg":"Passwort falsch"})" << kEnvironment
                                 << TKOBULoginError::vleBadCredentials << "Passwort falsch"
                                 << "" << authOnly << false;
        // Both keys are required. Even with status OK, a missing msg makes the answer incomplete
        // and ends the login before the environment request.
        QTest::newRow("answer without msg")
            << R"({"status":"OK"})" << kEnvironment << TKOBULoginError::vleUnknown << incomplete
            << "" << authOnly << false;
        QTest::newRow("answer without status")
            << R"({"msg":"x"})" << kEnvironment << TKOBULoginError::vleUnknown << incomplete << ""
            << authOnly << false;
        // JSON that breaks off counts as incomplete, whereas the plain text in the next row is
        // reported as a missing connection.
        QTest::newRow("broken answer")
            << R"({"status":"OK","msg")" << kEnvironment << TKOBULoginError::vleUnknown
            << incomplete << "" << authOnly << false;
        QTest::newRow("error text instead of JSON")
            << "Interner Fehler" << kEnvironment << TKOBULoginError::vleUnknown
            << TKOBUPersistancyHandlerSync::NoConnectionText() << "" << authOnly << false;
        // Only the error "noUser" has a result code of its own. Another error text, as in the next
        // row, gives vleUnknown and is kept in AnswerError.
        QTest::newRow("no user") << ok << R"({"error":"noUser"})" << TKOBULoginError::vleNoUser
                                 << ""
                                 << "" << withEnv << false;
        QTest::newRow("other environment error")
            << ok << R"({"error":"gesperrt"})" << TKOBULoginError::vleUnknown << ""
            << "gesperrt" << withEnv << false;
        // Broken JSON leaves AnswerError empty, while the next row, valid JSON of the wrong type,
        // puts the conversion error there.
        QTest::newRow("environment not JSON")
            << ok << "{\"projects\":[" << TKOBULoginError::vleUnknown << ""
            << "" << withEnv << false;
        QTest::newRow("projects not an array")
            << ok << R"({"projects":"keine Liste","settings":{}})" << TKOBULoginError::vleUnknown
            << ""
            << "Konvertierung von String in Array wird nicht unterstützt" << withEnv << false;
    }

    void scriptedAnswers()
    {
        QFETCH(QString, auth);
        QFETCH(QString, environment);
        QFETCH(TKOBULoginError, result);
        QFETCH(QString, msg);
        QFETCH(QString, answerError);
        QFETCH(QStringList, functions);
        QFETCH(bool, admin);
        auto log = std::make_shared<TScriptedConnector::TLog>();
        auto root = scripted(
            [&](const QString &aFunc, const QVariantList &Args) -> QVariant {
                if (aFunc == QLatin1String("KOBUAUTHENTICATE"))
                    return auth;
                // The second argument tells the KOBUMODEL requests apart: "ENV" asks for the
                // environment, "CTOU" for a template. value(1) gives an invalid QVariant instead
                // of asserting when the list is too short.
                if (Args.value(1).toString() == QLatin1String("ENV"))
                    return environment;
                // Puts the requested name into the answer, so the test can tell that the model
                // stored under TB was filled from TB's answer: "Vorlage TB".
                return QStringLiteral(R"({"AddText":"Vorlage %1","MTyp":"VTOUR"})")
                    .arg(Args.value(0).toString());
            },
            log);
        TKOBUModuleEnvironment *env = root->GetEnvironment();
        const TKOBULoginError got = login(env, QStringLiteral("anna"), QStringLiteral("geheim"));
        QCOMPARE(got, result);
        // Three rows expect vleUnknown with an empty msg, all caused by the environment answer.
        // For these the message is left open; in the other rows it must match.
        if (!msg.isEmpty() || result != TKOBULoginError::vleUnknown)
            QCOMPARE(env->msg, msg);
        QCOMPARE(env->AnswerError, answerError);
        QCOMPARE(env->EnvModel()->IsAdmin, admin);
        QStringList called;
        // Cuts each entry down to its function name, so "KOBUMODEL|TA|CTOU|-1|" becomes
        // "KOBUMODEL". Comparing the whole list also catches a surplus request, such as one for
        // the environment after a refusal.
        for (const QString &c : log->calls)
            called << c.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(called, functions);
        QCOMPARE(log->calls.value(0), QStringLiteral("KOBUAUTHENTICATE|anna|geheim"));
        // Rows that end after authentication have no second entry. The environment request carries
        // the user name first and the program version last.
        if (functions.size() > 1)
            QCOMPARE(log->calls.value(1),
                     QStringLiteral("KOBUMODEL|anna|ENV|-1|") + KOBUProgramVersion());
        if (result == TKOBULoginError::vleOK) {
            // Only the new show's templates, in order, with an empty program version.
            QCOMPARE(log->calls.mid(2), (QStringList{QStringLiteral("KOBUMODEL|TA|CTOU|-1|"),
                                                     QStringLiteral("KOBUMODEL|TB|CTOU|-1|")}));
            const auto &list = env->EnvModel()->ModelProjects()->ProjectList();
            QCOMPARE(list.Count(), 2);
            const auto *tb = qobject_cast<THvkKobuTournamentData *>(
                list.Item(0)->ProjectData()->TemplatesT().Value(QStringLiteral("TB")));
            QVERIFY(tb);
            QCOMPARE(tb->AddText, QStringLiteral("Vorlage TB"));
            // TC is named in the environment, but its show is not new, so it is never requested
            // and its entry has to be null.
            QVERIFY(!list.Item(1)->ProjectData()->TemplatesT().Value(QStringLiteral("TC")));
        } else {
            // Holds even for rows in which an environment answer arrived: it must not leave a
            // half-filled model. The reason is in the module's AnswerError, not in the model's
            // LoadError.
            QCOMPARE(env->EnvModel()->Status(), TKOBUModelStatus::vmsUnknown);
            QCOMPARE(env->EnvModel()->ModelProjects()->ProjectList().Count(), 0);
            QCOMPARE(env->EnvModel()->LoadError, QString());
        }
    }

    void anUnknownShowStateIsNotedAndTheLoginSucceeds()
    {
        auto log = std::make_shared<TScriptedConnector::TLog>();
        QString environment = QString::fromUtf8(kEnvironment);
        // The pattern occurs once, in the second show, so the first keeps state 1 and its
        // templates. The value 6 is one the model does not know.
        environment.replace(QStringLiteral("\"state\":\"4\""), QStringLiteral("\"state\":\"6\""));
        auto root = scripted(
            [&](const QString &aFunc, const QVariantList &Args) -> QVariant {
                if (aFunc == QLatin1String("KOBUAUTHENTICATE"))
                    return QStringLiteral(R"({"status":"OK","msg":""})");
                if (Args.value(1).toString() == QLatin1String("ENV"))
                    return environment;
                return QStringLiteral(R"({"MTyp":"VTOUR"})");
            },
            log);
        // Has to be announced before the login. Qt Test also fails the test if the message does
        // not appear, so this checks the warning as well as hiding it. (?s) lets the dot match
        // line breaks, as the notes may span several lines.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "(?s)environment read with notes:.*TKOBUModelProjectHeader\\."
                                 "SetAsJSON: unknown value 6 for prop: ProjectStatus")));
        TKOBUModuleEnvironment *env = root->GetEnvironment();
        QCOMPARE(login(env, QStringLiteral("anna"), QStringLiteral("geheim")),
                 TKOBULoginError::vleOK);
        const auto &list = env->EnvModel()->ModelProjects()->ProjectList();
        QCOMPARE(list.Count(), 2);
        // The unknown number is kept as read instead of being replaced by a default.
        QCOMPARE(int(list.Item(1)->ProjectStatus()), 6);
    }

    void secondAttemptAfterRefusalLoadsAgain()
    {
        auto log = std::make_shared<TScriptedConnector::TLog>();
        // Captured by reference, so assigning "OK" further down changes what the same connector
        // answers on the second attempt.
        QString status = QStringLiteral("error");
        auto root = scripted(
            [&](const QString &aFunc, const QVariantList &Args) -> QVariant {
                if (aFunc == QLatin1String("KOBUAUTHENTICATE"))
                    return QStringLiteral(R"({"status":"%1","msg":""})").arg(status);
                return Args.value(1).toString() == QLatin1String("ENV")
                           ? QString::fromUtf8(kEnvironment)
                           : QStringLiteral("{}");
            },
            log);
        TKOBUModuleEnvironment *env = root->GetEnvironment();
        QCOMPARE(login(env, QStringLiteral("anna"), QStringLiteral("x")),
                 TKOBULoginError::vleBadCredentials);
        status = QStringLiteral("OK");
        QCOMPARE(login(env, QStringLiteral("anna"), QStringLiteral("y")), TKOBULoginError::vleOK);
        // The refused attempt ended before the environment request, so two logins leave exactly
        // one entry containing "|ENV|".
        QCOMPARE(log->calls.filter(QStringLiteral("|ENV|")).size(), 1);
        QCOMPARE(env->EnvModel()->ModelProjects()->ProjectList().Count(), 2);
        // The model must hold the password of the attempt that succeeded, not the refused "x".
        QCOMPARE(env->EnvModel()->Password, QStringLiteral("y"));
    }

    void loginModuleReadsTheSharedSettings()
    {
        auto root = scripted([](const QString &, const QVariantList &) { return QVariant(); },
                             std::make_shared<TScriptedConnector::TLog>());
        // The cast is unchecked and relies on makeRoot installing exactly this handler type.
        auto *local =
            static_cast<TKOBUModelPersistancyHandlerwindows *>(root->GetPersistancyHandlerLocal());
        // The file name is appended without a separator, so AppDataPath() has to end in one.
        QFile file(local->AppDataPath() + QStringLiteral("settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Numbers and booleans are stored as text: "1,5" with a decimal comma must be read as 1.5
        // and "True" as true. Keys and fields differ in name, scale filling Scaling and noClosed
        // filling DoNotShowClosedProjects.
        file.write(R"({"User":"anna","pwd":"alt","scale":"1,5","noClosed":"True","MTyp":"LOGIN"})"
                   "\r\n");
        // Closing flushes the buffer, so the complete file is on disk before Select() makes the
        // module read it.
        file.close();

        QCOMPARE(root->Models().Value(QString()), root->LoginModel());
        root->Select();
        QCOMPARE(root->LoginModel()->Status(), TKOBUModelStatus::vmsLoaded);
        QCOMPARE(root->LoginModel()->User, QStringLiteral("anna"));
        QCOMPARE(root->LoginModel()->Scaling, 1.5);
        QVERIFY(root->LoginModel()->DoNotShowClosedProjects);
        // The app data folder is shared by the whole run, so the file is removed to keep these
        // settings away from later tests.
        QFile::remove(file.fileName());
    }

    void moduleTree()
    {
        auto root = scripted([](const QString &, const QVariantList &) { return QVariant(); },
                             std::make_shared<TScriptedConnector::TLog>());
        TKOBUModuleEnvironment *env = root->GetEnvironment();
        // makeRoot has already called this once. The second call must keep the environment module,
        // as env was fetched before it and is compared below.
        root->CreateSubModules();
        QCOMPARE(root->SubModules(), QList<TKOBUModuleBase *>{env});
        QCOMPARE(env->GetPersistancyHandler(), root->GetPersistancyHandler());

        env->CreateSubModules();
        env->CreateSubModules();
        // The shows first, then settings and info: the same modules again.
        QCOMPARE(env->SubModules(),
                 (QList<TKOBUModuleBase *>{env->Projects(), env->Settings(), env->Info()}));
        QCOMPARE(env->Projects()->Models().Value(QString()), env->EnvModel()->ModelProjects());
        QCOMPARE(env->Settings()->Models().Value(QString()), env->EnvModel()->ModelSettings());
        QCOMPARE(env->Info()->Models().Value(QString()), env->EnvModel()->ModelInfo());
        // The settings module reads the name through its parent's model, so a change there shows
        // at once. Without a parent, as with orphan below, it returns a fixed text.
        env->EnvModel()->UserID = QStringLiteral("anna");
        QCOMPARE(env->Settings()->UserName(), QStringLiteral("anna"));
        TKOBUModuleEnvironmentSettings orphan;
        QCOMPARE(orphan.UserName(), QStringLiteral("keine Username"));
    }
};

QTEST_GUILESS_MAIN(TestModulesLogin)
#include "tst_moduleslogin.moc"
