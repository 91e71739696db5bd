/*
 * Runs the project view of one show against a scripted server, a real local file store and
 * recorded dialogs, and checks which texts and buttons the states of the show bring up. The
 * fixture builds the environment from JSON, takes the project out of it and collects the
 * controller's pushes in a list. The tests call Model2Frame, which sets the view up for the
 * current state, press a button and look at the pushes, dialogs and server saves that follow. The
 * two load buttons hand their work to a worker, and the result comes in while the event loop runs.
 */
#include "KOBUAppInfo.h"
#include "KOBUCompEdit.h"
#include "KOBUDlgMessage.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleMessages.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleVersions.h"
#include "KOBUPersistancyWindows.h"
#include "KOBUScriptedHandler.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameProject.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

namespace {

// One show of user "demo" in the environment module, its project view in a window, the
// scripted server (demo data), the real local handler and a recording push.
struct TViewFixture
{
    // aState is the number that the header carries for the show's state: 1 offers the start
    // buttons, 4 the loads. aTemplates lists template keys only; the shows behind them come from
    // addTemplate.
    explicit TViewFixture(int aState, QStringList aTemplates = {}, bool aBlank = true,
                          bool aAdmin = false)
    {
        // The module messages go to the recorded dialogs as the program routes them.
        KOBUModuleMessages::Service::Set(
            KOBUModuleMessages::Route({[](const QString &t, bool c, const QString &cap, bool k) {
                                           return ShowMsgDlg(t, c, cap, k);
                                       },
                                       [](const QString &t, const QString &cap) {
                                           ShowAlertDlg(t, cap);
                                       }}));
        // env takes ownership of both handlers, while remote and local stay as plain pointers for
        // scripting the server and finding the local folder.
        remote = new TKOBUScriptedHandler;
        remote->AnswerFromDemoData();
        env.SetPersistancyHandler(std::unique_ptr<TKOBUModelPersistancyHandler>(remote));
        local = new TKOBUModelPersistancyHandlerwindows(QStringLiteral("demo"));
        env.SetPersistancyHandlerLocal(std::unique_ptr<TKOBUModelPersistancyHandler>(local));
        const QJsonObject header{
            {"id", "4711"},
            {"name", "Frühjahrsturnier Demohausen 2025"},
            {"state", QString::number(aState)},
            {"lv", "3"},
            {"data", QJsonObject{{"text", "<b>Neue Veranstaltung</b>"},
                                 {"blankTemplate", aBlank ? "True" : "False"},
                                 {"templatesT", QJsonArray::fromStringList(aTemplates)},
                                 {"templatesTP", QJsonArray()},
                                 {"MTyp", "TREG"}}},
            {"MTyp", "HEAD"}};
        env.EnvModel()->SetAsJSON(QJsonObject{{"projects", QJsonArray{header}},
                                              {"settings", QJsonObject{{"noClosed", "False"}}}});
        env.EnvModel()->IsAdmin = aAdmin;
        // The project modules are built from the models, so the JSON has to be read before this
        // call, and Items(0) is fetched only after it.
        env.Projects()->CreateSubModules();
        project = env.Projects()->List().Items(0);
        // Records each push, so a test can read the module and index from pushes.
        controller.SetDoDisplayChangePushScope(
            [this](TKOBUControllerStackEntry e) { pushes << e; });
        frame = new TKOBUFMXFrameProject(&window);
        frame->SetController(&controller);
        frame->SetModule(project);
        window.resize(1000, 700);
        frame->resize(1000, 700);
    }

    // The message route is shared by the whole program, so it is taken back before the next
    // fixture sets its own.
    ~TViewFixture() { KOBUModuleMessages::Service::Set(nullptr); }

    TKOBUModelProjectHeader *header() const { return project->HeaderModel(); }

    // A loaded template show under aKey.
    void addTemplate(const QString &aKey, const QString &aVANr, const QString &aDates)
    {
        auto show = std::make_unique<THvkKobuTournamentData>();
        show->VANummer = aVANr;
        show->DatesAsString = aDates;
        show->Location = QStringLiteral("Demohausen");
        // Only a show that was loaded is offered as a template; startButtons adds T3 without this
        // status and expects no button.
        show->SetStatus(TKOBUModelStatus::vmsLoaded);
        header()->ProjectData()->SetTemplateT(aKey, std::move(show));
    }

    QString localFile() const { return local->BasePath() + QStringLiteral("V4711.json"); }

    void writeLocalCopy(const QDateTime &aTime) const
    {
        QFile file(localFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"MTyp":"VTOUR","VANr":"325001","Dates":"20250510;20250511"})");
        file.close();
        // Opened a second time because writing changes the modification time: it is set once the
        // content is final, and setFileTime needs an open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(aTime, QFileDevice::FileModificationTime));
    }

    QStringList visibleButtons() const
    {
        QStringList out;
        // isVisibleTo asks whether a button would show if the frame did, so the window need not be
        // shown; isVisible would be false throughout.
        for (QPushButton *b : frame->ClientArea->findChildren<QPushButton *>()) {
            if (b->isVisibleTo(frame))
                out << b->objectName();
        }
        // Sorted by name, so expected lists are alphabetical and do not depend on the order of
        // creation.
        out.sort();
        return out;
    }

    // Destroyed in reverse order: window goes first and takes its child frame along, while the
    // controller, env with its modules, and the dialogs are still there.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUModuleEnvironment env;
    TKOBUScriptedHandler *remote = nullptr;
    TKOBUModelPersistancyHandlerwindows *local = nullptr;
    TKOBUModuleProject *project = nullptr;
    TKOBUController controller;
    QList<TKOBUControllerStackEntry> pushes;
    QWidget window;
    TKOBUFMXFrameProject *frame = nullptr;
};

const QString kNewText = QStringLiteral(
    "Neue Ausschreibungserfassung:\r\n\r\nVon Ihrer Landeskommission wurde diese Ausschreibung "
    "für die Bearbeitung mit KOBU bereitgestellt.\r\nBitte wählen Sie zum Starten eine "
    "Schaltfläche aus.");

} // namespace

class TestProjectView : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. A V4711.json left by an earlier one would otherwise
    // turn "edited, no local copy" into the case with a copy.
    void init()
    {
        TKOBUModelPersistancyHandlerwindows local(QStringLiteral("demo"));
        QDir dir(local.BasePath());
        for (const QString &f : dir.entryList({QStringLiteral("*.json")}, QDir::Files))
            dir.remove(f);
    }

    void states_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");

        const QString edit =
            QStringLiteral("Diese KOBU Turniererfassung wird von Ihnen bearbeitet.");
        const QString hv = QStringLiteral(
            "Diese Turnierausschreibung wird zur Zeit von Ihrer Landeskommission bearbeitet.");
        const QString unknown =
            QStringLiteral("Der Status dieser KOBU Turniererfassung ist unbekannt!");
        // The minute is the finest unit shown: states() dates the file 14:07:30 and the text ends
        // in 14:07.
        const QString dated = QStringLiteral("\r\nzuletzt lokal gespeichert am: 05.03.2021 14:07");
        const QStringList server{QStringLiteral("BtnLoadDataServer")};
        const QStringList both{QStringLiteral("BtnLoadDataLocal"),
                               QStringLiteral("BtnLoadDataServer")};

        QTest::newRow("unknown") << 0 << false << false << unknown << QStringList{};
        QTest::newRow("a state no name stands for")
            << 6 << false << true << unknown << QStringList{};
        // A local file exists here and in the blocked and closed rows, yet no load button is
        // expected: the state decides first, the file only within it.
        QTest::newRow("new") << 1 << false << true << kNewText
                             << QStringList{QStringLiteral("Btn0"), QStringLiteral("BtnBlank")};
        QTest::newRow("blocked")
            << 2 << false << true
            << "Diese KOBU Turniererfassung kann zur Zeit nicht bearbeitet werden."
            << QStringList{};
        QTest::newRow("closed") << 3 << false << true
                                << "Diese KOBU Turniererfassung wurde geschlossen."
                                << QStringList{};
        QTest::newRow("edited, no local copy") << 4 << false << false << edit << server;
        QTest::newRow("edited, local copy") << 4 << false << true << edit + dated << both;
        // State 5 depends on who is looking: the administrator gets the loads and the file's date,
        // the organiser only the text.
        QTest::newRow("regional body, administrator") << 5 << true << true << hv + dated << both;
        QTest::newRow("regional body, organiser") << 5 << false << true << hv << QStringList{};
    }

    void states()
    {
        QFETCH(int, state);
        QFETCH(bool, admin);
        QFETCH(bool, file);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        TViewFixture f(state, {}, true, admin);
        const QDateTime saved(QDate(2021, 3, 5), QTime(14, 7, 30));
        if (file)
            f.writeLocalCopy(saved);
        // A value that is neither the file's time nor 0, so the check further down can tell a
        // fresh reading from a field left untouched.
        f.header()->ChangedLocal = 12345;
        const int submodels = f.header()->Submodels().size();
        f.frame->Model2Frame();
        QCOMPARE(f.frame->LabelPickTemplate->text(), text);
        QCOMPARE(f.visibleButtons(), buttons);
        QVERIFY(f.frame->KOBUHTMLLabel1->text().contains(QStringLiteral("Neue Veranstaltung")));
        // Model2Frame creates no model.
        QCOMPARE(f.header()->Submodels().size(), submodels);
        // With load buttons the view has read the file's time again: the day and time of the copy,
        // or 0.0 where there is no file.
        if (buttons.contains(QStringLiteral("BtnLoadDataServer")))
            QCOMPARE(f.header()->ChangedLocal,
                     file ? QDateToDateTime(saved.date(), QTime(14, 7, 30)) : 0.0);
        QVERIFY(!f.frame->ButtonSave->isVisibleTo(f.frame));
        // The mini-HTML captions: the visible text, the markup's size.
        QCOMPARE(f.frame->BtnLoadDataServer->text(), QStringLiteral("von Server laden"));
        QCOMPARE(f.frame->BtnLoadDataServer->font().pixelSize(), 16);
        QCOMPARE(f.frame->BtnLoadDataLocal->text(),
                 QStringLiteral("lokal gespeicherte Daten bearbeiten"));
        QCOMPARE(f.frame->BtnLoadDataLocal->font().pixelSize(), 14);
        QCOMPARE(f.frame->BtnLoadDataServer->size(), QSize(337, 32));
    }

    void startButtons_data()
    {
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QList<int>>("ys"); // the templates', "BtnBlank", "Btn0"
        // Slots are 40 apart from 140 on, with a gap of 60 before Btn0. Without the blank button
        // its slot at 220 stays empty (-1), and Btn0 remains at 280 rather than moving up to 240.
        QTest::newRow("two templates, blank allowed") << true << QList<int>{140, 180, 220, 280};
        QTest::newRow("two templates, no blank") << false << QList<int>{140, 180, -1, 280};
    }

    void startButtons()
    {
        QFETCH(bool, blank);
        QFETCH(QList<int>, ys);
        TViewFixture f(1, {QStringLiteral("T1"), QStringLiteral("T2")}, blank);
        f.addTemplate(QStringLiteral("T1"), QStringLiteral("324815"),
                      QStringLiteral("20240511;20240512"));
        f.addTemplate(QStringLiteral("T2"), QStringLiteral("324816"), QStringLiteral("20240601"));
        f.frame->Model2Frame();
        // A missing button and a hidden one both give -1; the T3 check below therefore asks for
        // the button itself as well.
        const auto y = [&](const char *aName) {
            QPushButton *b = f.frame->StartButton(QLatin1String(aName));
            return b && b->isVisibleTo(f.frame) ? b->y() : -1;
        };
        QCOMPARE(y("BtnT1"), ys[0]);
        QCOMPARE(y("BtnT2"), ys[1]);
        QCOMPARE(y("BtnBlank"), ys[2]);
        // The blank slot counts even without its button.
        QCOMPARE(y("Btn0"), ys[3]);
        QCOMPARE(f.frame->StartButton(QStringLiteral("BtnT1"))->text(),
                 QStringLiteral("11.-12.05.2024 Demohausen als Vorlage verwenden"));
        QCOMPARE(f.frame->StartButton(QStringLiteral("BtnT1"))->size(), QSize(400, 36));
        QCOMPARE(f.frame->StartButton(QStringLiteral("Btn0"))->text(),
                 QStringLiteral("aktuelle Turnierausschreibung bearbeiten"));
        QVERIFY(f.frame->StartButton(QStringLiteral("Btn0"))->font().bold());
        // A second entry creates nothing.
        const QList<QPushButton *> before = f.frame->StartButtons();
        f.frame->Model2Frame();
        QCOMPARE(f.frame->StartButtons(), before);
        // A template that never loaded gets no button.
        f.header()->ProjectData()->SetTemplateT(QStringLiteral("T3"),
                                                std::make_unique<THvkKobuTournamentData>());
        f.frame->Model2Frame();
        QCOMPARE(y("BtnT3"), -1);
        QVERIFY(!f.frame->StartButton(QStringLiteral("BtnT3")));
    }

    void starts_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("fail"); // "VERSION" (none) or "VVO" (raises)
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QString>("origin"); // "" nothing pushed
        QTest::addColumn<QStringList>("messages");

        const QString version = QStringLiteral("C") + KOBUProgramVersion();
        const QString stateNotSaved = QStringLiteral(
            "Der Bearbeitungsstatus konnte nicht auf dem KOBU-Server gespeichert werden. Bitte "
            "versuchen Sie es später noch einmal.");
        QTest::newRow("template, OK")
            << "BtnT1" << 1 << "" << false << "Vorlage 324815" << QStringList{};
        QTest::newRow("empty, OK") << "BtnBlank" << 1 << "" << false << "Leer" << QStringList{};
        QTest::newRow("active, OK") << "Btn0" << 1 << "" << false << version << QStringList{};
        QTest::newRow("template, cancel") << "BtnT1" << 2 << "" << false << "" << QStringList{};
        QTest::newRow("empty, cancel") << "BtnBlank" << 2 << "" << false << "" << QStringList{};
        QTest::newRow("active, cancel") << "Btn0" << 2 << "" << false << "" << QStringList{};
        QTest::newRow("active, no module")
            << "Btn0" << 1 << "VERSION" << false << ""
            << QStringList{QStringLiteral("Turnier konnte nicht geladen werden!")};
        QTest::newRow("active, raises")
            << "Btn0" << 1 << "VVO" << false << ""
            << QStringList{
                   QStringLiteral("Die Veranstaltung konnte nicht geöffnet werden.\r\nkeine "
                                  "Preis-Tabelle für Nenn- und Startgelder gefunden")};
        // A failed save of the state does not stop the start: the version is still pushed, and one
        // message tells the user.
        QTest::newRow("empty, the state is not saved")
            << "BtnBlank" << 1 << "" << true << "Leer" << QStringList{stateNotSaved};
        QTest::newRow("template, the state is not saved")
            << "BtnT1" << 1 << "" << true << "Vorlage 324815" << QStringList{stateNotSaved};
    }

    void starts()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(QString, fail);
        QFETCH(bool, saveFails);
        QFETCH(QString, origin);
        QFETCH(QStringList, messages);
        TViewFixture f(1, {QStringLiteral("T1")});
        f.addTemplate(QStringLiteral("T1"), QStringLiteral("324815"),
                      QStringLiteral("20240511;20240512"));
        // A failing VERSION leaves the start without a module, whereas a failing VVO makes it
        // raise, and the two end in different messages.
        if (fail == QStringLiteral("VERSION"))
            f.remote->Fail(fail, QStringLiteral("4711"));
        else if (fail == QStringLiteral("VVO"))
            f.remote->Fail(fail, QStringLiteral("9025"));
        if (saveFails)
            f.remote->FailSave(QStringLiteral("HEAD"), QStringLiteral("4711"));
        f.frame->Model2Frame();
        // Queued before the click, because the question is asked and answered inside it.
        f.dialogs->answers.enqueue(answer);
        QPushButton *b = f.frame->StartButton(button);
        QVERIFY(b);
        // Not a button: nothing.
        f.frame->BtnEmptyTournamentClick(f.frame);
        f.frame->BtnTemplateClick(nullptr);
        // Both handlers return without asking when the sender is no button, so the queued answer
        // is still there for the real click.
        QVERIFY(f.dialogs->messages.isEmpty());
        b->click();
        QStringList shown = f.dialogs->texts();
        shown.removeFirst(); // the question
        QCOMPARE(shown, messages);
        // Other models may be saved on the way, so only calls with HEAD as their second argument
        // count.
        const QList<TKOBUSyncArgs> saves = [&] {
            QList<TKOBUSyncArgs> heads;
            for (const TKOBUSyncArgs &a : f.remote->SavedArgs()) {
                if (a.value(1) == QStringLiteral("HEAD"))
                    heads << a;
            }
            return heads;
        }();
        // Cancelled, without a module or raised: the start leaves neither a push nor a saved
        // state, and the show remains new.
        if (origin.isEmpty()) {
            QVERIFY(f.pushes.isEmpty());
            QVERIFY(saves.isEmpty());
            QCOMPARE(f.header()->ProjectStatus(), TKOBURegStatus::vrsNew);
            return;
        }
        QCOMPARE(f.pushes.size(), 1);
        QCOMPARE(f.pushes[0].Module, f.project->VersionModule());
        QCOMPARE(f.pushes[0].idx, 0);
        QVERIFY(f.pushes[0].DoSetIndex);
        // Holds in the rows with a failing save too: the header already carries the new state, and
        // the refused attempt is still recorded among the saves.
        QCOMPARE(f.header()->ProjectStatus(), TKOBURegStatus::vrsClientEdit);
        QCOMPARE(saves.size(), 1);
        // The show's id, the kind of model, the origin of the new version, an empty field, and 4,
        // the state number for which states() expects the loads.
        QCOMPARE(saves[0],
                 (TKOBUSyncArgs{qint64(4711), QStringLiteral("HEAD"), origin, QString(), 4}));
        // QVariant compares numbers by value across integer types, so the comparison above would
        // accept a plain int; the type needs its own check.
        QCOMPARE(saves[0][0].metaType().id(), QMetaType::LongLong);
        // After a start no start button is visible, and the next entry shows the loads.
        QVERIFY(f.visibleButtons().isEmpty());
        f.frame->Model2Frame();
        QVERIFY(f.visibleButtons().contains(QStringLiteral("BtnLoadDataServer")));
        QVERIFY(!f.visibleButtons().contains(QStringLiteral("Btn0")));
    }

    void aLoadOnTheWorker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("loads") << "ok";
        QTest::newRow("fails") << "fail";
        QTest::newRow("raises") << "raise";
    }

    void aLoadOnTheWorker()
    {
        QFETCH(QString, how);
        TViewFixture f(4);
        auto v = std::make_unique<TKOBUModelProjectVersion>(f.project->HandlingModel()->Versions());
        // A server time no date text can show makes the worker raise.
        v->Time = how == QStringLiteral("raise") ? 5e6 : 0;
        f.project->HandlingModel()->Versions()->VersionList().AddItem(std::move(v));
        if (how == QStringLiteral("fail"))
            f.remote->Fail(QStringLiteral("VERSION"), QStringLiteral("4711"));
        // Loads from the scripted server wait for this gate, so the busy state below can be
        // checked without a race against a quick finish.
        QSemaphore gate;
        f.remote->BlockLoads(&gate);
        f.frame->Model2Frame();
        if (how == QStringLiteral("raise"))
            f.frame->BtnLoadDataLocalClick();
        else
            f.frame->BtnLoadDataServerClick();
        QVERIFY(f.frame->Loading());
        QVERIFY(f.controller.Busy());
        QVERIFY(f.frame->ActivityIndicator->isVisibleTo(f.frame));
        QVERIFY(!f.frame->BtnLoadDataServer->isEnabled());
        gate.release(1000);
        // The macro keeps the event loop running while it waits, which a result handed back from
        // the worker needs; releasing 1000 permits lets later loads pass as well.
        QTRY_VERIFY_WITH_TIMEOUT(!f.frame->Loading(), 30000);
        QVERIFY(!f.controller.Busy());
        QVERIFY(!f.frame->ActivityIndicator->isVisibleTo(f.frame));
        QVERIFY(f.frame->BtnLoadDataServer->isEnabled());
        if (how == QStringLiteral("ok")) {
            QCOMPARE(f.pushes.size(), 1);
            // The version was loaded on the worker. Its objects must live in this thread
            // afterwards, as a QObject gets its events in the thread it belongs to.
            QCOMPARE(ObjectsOutsideThread(f.pushes[0].Module, QThread::currentThread()), 0);
            QVERIFY(f.dialogs->messages.isEmpty());
            return;
        }
        QVERIFY(f.pushes.isEmpty());
        QCOMPARE(f.dialogs->messages.size(), 1);
        if (how == QStringLiteral("raise"))
            QVERIFY(f.dialogs->messages[0].text.startsWith(
                QStringLiteral("Die Veranstaltung konnte nicht geöffnet werden.\r\n")));
    }

    // The view goes while the worker waits for an answer: no hang.
    void destroyedWhileTheWorkerAsks()
    {
        TViewFixture f(4);
        auto v = std::make_unique<TKOBUModelProjectVersion>(f.project->HandlingModel()->Versions());
        v->Time = QDateToDateTime(QDate(2021, 3, 1));
        f.project->HandlingModel()->Versions()->VersionList().AddItem(std::move(v));
        // The copy is dated 5 March and the server version 1 March, so the local file is the newer
        // one when the server load begins.
        f.writeLocalCopy(QDateTime(QDate(2021, 3, 5), QTime(14, 7)));
        f.frame->Model2Frame();
        f.frame->BtnLoadDataServerClick();
        QVERIFY(f.frame->Loading());
        // The test has not returned to the event loop since the click, so the load is still open.
        // Deleting the frame also removes it from window, which therefore does not delete it a
        // second time.
        delete f.frame;
        QVERIFY(f.pushes.isEmpty());
        QVERIFY(!f.project->VersionModule());
    }

    void theBlankButtonClicked()
    {
        TViewFixture f(1);
        f.frame->Model2Frame();
        QTest::mouseClick(f.frame->StartButton(QStringLiteral("BtnBlank")), Qt::LeftButton);
        // No answer was queued, so the push shows that the recorder accepts a question by default.
        QCOMPARE(f.pushes.size(), 1);
        QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Leere Turniererfassung starten"));
    }
};

QTEST_MAIN(TestProjectView)
#include "tst_projectview.moc"
