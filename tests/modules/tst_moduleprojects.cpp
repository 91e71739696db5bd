/*
 * Follows a user's shows from the environment's JSON to the modules listed on screen, and on to
 * loading one show's handling data. The environment's projects module builds one module for each
 * header and filters what it offers for display by a setting. Rebuilding that list puts off
 * freeing the old modules and their frames until the event loop runs, so that a view can trigger a
 * rebuild from its own handler. TLoadingHandler stands in for the server and logs what is asked,
 * which shows when a second selection loads again.
 */
#include "KOBUModelEnvironment.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleHandling.h"
#include "KOBUModuleProject.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUTestSupport.h"
#include "KOBUUIHandlerFMX.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Answers loads from JSON texts by key, as the sync handler does, and records each load.
class TLoadingHandler : public TKOBUModelPersistancyHandler
{
public:
    // The base class wants a name, which plays no part in these tests.
    TLoadingHandler()
        : TKOBUModelPersistancyHandler(QString())
    {}
    // Follows the contract the modules rely on: false leaves the model untouched, true means it is
    // filled and marked as loaded.
    bool LoadModel(TKOBUModelBase *aModel, const QString &aKey, const QString &aTyp, int aLV,
                   const QString &aProgVersion) override
    {
        // Logged before the lookup, so a load that finds no answer is recorded too. The quotes
        // make an empty version visible, as in "HAND H4712 -1 ''".
        loads << QStringLiteral("%1 %2 %3 '%4'").arg(aTyp, aKey).arg(aLV).arg(aProgVersion);
        if (!answers.contains(aKey))
            return false;
        aModel->SetAsJSON(QJsonDocument::fromJson(answers.value(aKey).toUtf8()).object());
        aModel->SetStatus(TKOBUModelStatus::vmsLoaded);
        return true;
    }
    QStringList loads;
    QHash<QString, QString> answers;
};

// The environment of a user with one show in each registration state 0 .. 6 (6 is no
// known state), named "P0" .. "P6".
QString environmentText(bool aNoClosed)
{
    QJsonArray projects;
    for (int state = 0; state <= 6; ++state)
        projects.append(QJsonObject{
            {"id", QString::number(4700 + state)},
            {"name", QStringLiteral("P%1").arg(state)},
            {"state", QString::number(state)},
            {"data", QJsonObject{{"templatesT", QJsonArray()}, {"templatesTP", QJsonArray()}}}});
    // The flag is stored as the text "True" or "False", not as a JSON boolean.
    const QJsonObject settings{{"noClosed", aNoClosed ? "True" : "False"}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"projects", projects}, {"settings", settings}}).toJson());
}

QStringList titles(const QList<TKOBUModuleBase *> &aModules)
{
    QStringList out;
    for (TKOBUModuleBase *m : aModules)
        out << m->GetTitle();
    return out;
}

QList<TKOBUModuleBase *> listed(TKOBUModuleBase *aModule)
{
    // Builds the submodules first, since the projects module offers the modules made here. Each
    // call builds them anew, so pointers from an earlier call go stale.
    aModule->CreateSubModules();
    QList<TKOBUModuleBase *> where;
    aModule->AddModulesToShow(where);
    return where;
}

void runDeferredDeletes()
{
    // processEvents() does not carry out deferred deletes, so they are sent here by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestModuleProjects : public QObject
{
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<bool>("noClosed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("flag off: every state")
            << false << QStringList{"P0", "P1", "P2", "P3", "P4", "P5", "P6"};
        // States 1 and 4 remain. The unknown state 6 is hidden along with 0, 2, 3 and 5.
        QTest::newRow("flag on: new and edited by the organiser")
            << true << QStringList{"P1", "P4"};
    }

    void filter()
    {
        QFETCH(bool, noClosed);
        QFETCH(QStringList, expected);
        TKOBUModuleEnvironment env;
        env.EnvModel()->SetAsJSON(
            QJsonDocument::fromJson(environmentText(noClosed).toUtf8()).object());
        QCOMPARE(env.EnvModel()->ModelSettings()->DoNotShowClosedProjects, noClosed);

        // The environment lists the projects module first.
        env.CreateSubModules();
        QCOMPARE(env.SubModules().value(0), env.Projects());
        QCOMPARE(env.Projects()->Models().Value(QString()), env.EnvModel()->ModelProjects());

        const QList<TKOBUModuleBase *> shown = listed(env.Projects());
        QCOMPARE(titles(shown), expected);
        // Unlike the base class, the projects module does not list itself.
        QVERIFY(!shown.contains(env.Projects()));
        // The filter affects what is shown, not what exists: the list holds all seven modules in
        // both rows.
        QCOMPARE(env.Projects()->List().Count(), 7);
        for (TKOBUModuleBase *m : shown) {
            QCOMPARE(m->Category(), QStringLiteral("Veranstaltungen"));
            QVERIFY(!m->ShowBackButton());
        }
        QVERIFY(!env.Projects()->ShowBackButton());
    }

    void masterThatIsNoEnvironmentListsAll()
    {
        TKOBUModelEnvironment env;
        // The flag is on here, yet it must have no effect below, because the copied headers hang
        // in a model with no environment to ask for settings.
        env.SetAsJSON(QJsonDocument::fromJson(environmentText(true).toUtf8()).object());
        // The same headers in a projects model of no environment.
        TKOBUModelProjects projects;
        for (int i = 0; i < env.ModelProjects()->ProjectList().Count(); ++i) {
            auto header = std::make_unique<TKOBUModelProjectHeader>(&projects);
            // Copied by way of JSON, so the original headers stay in the environment's list.
            header->SetAsJSON(env.ModelProjects()->ProjectList().Item(i)->GetAsJSON());
            projects.ProjectList().AddItem(std::move(header));
        }
        TKOBUModuleProjects module;
        module.Models().AddOrSetValue(QString(), &projects);
        QCOMPARE(listed(&module).size(), 7);
    }

    void rebuildCreatesNewModulesAndFreesTheOldLater()
    {
        TKOBUModuleEnvironment env;
        env.EnvModel()->SetAsJSON(
            QJsonDocument::fromJson(environmentText(false).toUtf8()).object());
        TKOBUModuleProjects *projects = env.Projects();
        projects->CreateSubModules();
        // Guarded pointers, which turn null when the module is freed.
        QList<QPointer<TKOBUModuleBase>> old;
        for (int i = 0; i < projects->List().Count(); ++i)
            old << projects->List().Items(i);

        TKOBUController controller;
        QWidget panel;
        QPointer<TKOBUFMXFrame> frame = new TKOBUFMXFrame(&panel);
        // Ties the frame to the first module, so it must disappear together with that module, well
        // before its parent panel does.
        controller.AddFrame(old.first(), frame);

        projects->CreateSubModules();
        QCOMPARE(projects->List().Count(), 7);
        for (int i = 0; i < projects->List().Count(); ++i)
            QVERIFY(!old.contains(projects->List().Items(i)));
        // Still there until the event loop runs.
        QVERIFY(old.first());
        QVERIFY(frame);
        runDeferredDeletes();
        for (const QPointer<TKOBUModuleBase> &m : old)
            QVERIFY(!m);
        QVERIFY(!frame);
    }

    void rebuildFromAViewsHandlerKeepsThatView()
    {
        TKOBUModuleEnvironment env;
        env.EnvModel()->SetAsJSON(
            QJsonDocument::fromJson(environmentText(false).toUtf8()).object());
        TKOBUModuleProjects *projects = env.Projects();
        projects->CreateSubModules();
        QPointer<TKOBUModuleBase> module = projects->List().Items(0);

        TKOBUController controller;
        QWidget panel;
        QPointer<TKOBUFMXFrame> frame = new TKOBUFMXFrame(&panel);
        controller.AddFrame(module, frame);
        // The button sits in the frame of a module that its own click replaces. Freeing the frame
        // at once would destroy the button while it is still emitting clicked.
        auto *button = new QPushButton(frame);
        // Checked after the loop, because a QVERIFY in the lambda would return from the lambda and
        // not from the test.
        bool aliveInHandler = false;
        connect(button, &QPushButton::clicked, frame, [&] {
            projects->CreateSubModules();
            // The main window lets the list paint in between.
            QCoreApplication::processEvents();
            aliveInHandler = module && frame;
        });

        QEventLoop loop;
        // The click is made from inside a running event loop, as a user's click would be, so the
        // deletes it defers have to wait until control is back in that loop.
        QTimer::singleShot(0, button, [&] {
            button->click();
            loop.quit();
        });
        loop.exec();
        QVERIFY(aliveInHandler);
        QCoreApplication::processEvents();
        runDeferredDeletes();
        QVERIFY(!module);
        QVERIFY(!frame);
    }

    void destroyingWithPendingModulesLeaksNothing()
    {
        // ASan reports the leak should the pending modules stay.
        auto env = std::make_unique<TKOBUModuleEnvironment>();
        env->EnvModel()->SetAsJSON(
            QJsonDocument::fromJson(environmentText(false).toUtf8()).object());
        env->Projects()->CreateSubModules();
        QPointer<TKOBUModuleBase> pending = env->Projects()->List().Items(0);
        // The second rebuild turns the first set into pending modules that are no longer in the
        // list.
        env->Projects()->CreateSubModules();
        QVERIFY(pending);
        // Destroyed before the deferred deletes run, so the pending modules must go with their
        // owner. The call after it then shows that nothing is left to free them twice.
        env.reset();
        QVERIFY(!pending);
        runDeferredDeletes();
    }

    void selectLoadsTheHandlingOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("loadsAfterSecondSelect");
        QTest::addColumn<bool>("hasLastVersion");
        // The expected log entry: type HAND, "H" followed by the header's ID as key, -1 as the
        // number and an empty program version.
        const QString hand = QStringLiteral("HAND H4712 -1 ''");
        QTest::newRow("versions") << QStringLiteral("{\"MTyp\":\"HAND\",\"vlist\":[{\"id\":\"1\","
                                                    "\"time\":\"2025-03-01T10:15:00.000Z\","
                                                    "\"owner\":\"KOBU\",\"MTyp\":\"VERSION\"}]}")
                                  << QStringList{hand} << true;
        // A show without versions on the server answers an empty object: asked again.
        QTest::newRow("no versions") << QStringLiteral("{}") << QStringList{hand, hand} << false;
    }

    void selectLoadsTheHandlingOnce()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, loadsAfterSecondSelect);
        QFETCH(bool, hasLastVersion);
        TKOBUModelProjectHeader header;
        header.ID = 4712;
        header.Name = QStringLiteral("Sommerturnier Beispielstadt 2025");
        TKOBUModuleProjects projects;
        auto handler = std::make_unique<TLoadingHandler>();
        TLoadingHandler *loader = handler.get();
        loader->answers.insert(QStringLiteral("H4712"), answer);
        // Set on the parent, so project has to find the handler up the chain.
        projects.SetPersistancyHandler(std::move(handler));
        TKOBUModuleProject project(&projects);
        // The header belongs under "h". The empty key is for the handling model, which Select()
        // puts there.
        project.Models().AddOrSetValue(QStringLiteral("h"), &header);
        QCOMPARE(project.HeaderModel(), &header);
        QCOMPARE(project.GetTitle(), header.Name);
        QCOMPARE(project.SubModules().value(0), project.Handling());
        // The handling module's controller is the projects module, not the project that lists it.
        QCOMPARE(project.Handling()->Controller(), &projects);
        QCOMPARE(project.CategoriesToShow(),
                 QStringLiteral("Allgemein;Adressen;Texte;Gebühren;Prüfungen"));

        project.Select();
        QCOMPARE(loader->loads.value(0), QStringLiteral("HAND H4712 -1 ''"));
        QCOMPARE(project.Models().Value(QString()), project.HandlingModel());
        QCOMPARE(project.HandlingModel()->MasterModel(), &header);
        project.Select();
        // With a version present the second selection finds the data loaded and the log stays at
        // one entry. With the empty answer it loads again, which makes two.
        QCOMPARE(loader->loads, loadsAfterSecondSelect);
        QCOMPARE(project.HandlingModel()->Versions()->LastVersion() != nullptr, hasLastVersion);
        // The module has no version module yet.
        QVERIFY(!project.Handling()->LastVersion());
    }

    void selectRefusesAnotherModel()
    {
        TKOBUModelProjectHeader header;
        TKOBUModuleProject project;
        project.Models().AddOrSetValue(QStringLiteral("h"), &header);
        TKOBUTestModel other;
        // Occupies the empty key, where Select() expects a handling model, with one of another
        // class.
        project.Models().AddOrSetValue(QString(), &other);
        try {
            project.Select();
            // Ends the test if Select() accepts the model without throwing.
            QFAIL("no error");
        } catch (const EKOBUError &e) {
            QCOMPARE(errorText(e), QStringLiteral("falscher Typ"));
        }
    }
};

// Needs the full application object, as the tests create widgets.
QTEST_MAIN(TestModuleProjects)
#include "tst_moduleprojects.moc"
