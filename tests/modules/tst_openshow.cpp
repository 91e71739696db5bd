/*
 * Drives a project module through its ways of opening a tournament: local copy, server, empty
 * start, template and regional body data. TFixture wires a projects model and its module to a
 * scripted server and to the real local handler, so a case controls what the server lists and
 * answers and which file lies on disk. A case installs the recording dialogs, builds the fixture,
 * scripts times, answers or failures, and only then opens the show. It then judges the returned
 * module, the recorded dialog texts and the requests the server received. The later cases run the
 * load on a worker thread, held back by a semaphore, to look at the state while loading.
 */
#include "KOBUClock.h"
#include "KOBUDlgMessage.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleHandling.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleVersions.h"
#include "KOBUPersistancyWindows.h"
#include "KOBUScriptedHandler.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

namespace {

// Searches the demo list for the first entry with this id. An unreadable file and an unknown id
// both give an empty object, so the caller sees missing values instead of an error.
QJsonObject demoProject(const QString &aId)
{
    QFile file(QDir(QStringLiteral(KOBU_DEMO_DIR)).filePath(QStringLiteral("projects.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue &e :
         QJsonDocument::fromJson(file.readAll()).object().value("projects").toArray()) {
        if (e.toObject().value("id").toString() == aId)
            return e.toObject();
    }
    return {};
}

// A user's show as the projects module lists it, the scripted server answering from the
// demo data and the real local handler (user "demo") in this run's KOBU_APPDATA.
struct TFixture
{
    // The order matters: handlers first, then the header in the list, then CreateSubModules, which
    // builds the project modules from what the list holds. Items(0) is the module for the single
    // header added here.
    explicit TFixture(const QString &aId = QStringLiteral("4712"))
    {
        // Ownership goes to projectsModule through the unique_ptr. The raw pointers remote and
        // local are kept for scripting and checking, and stay usable as long as the module keeps
        // its handlers.
        remote = new TKOBUScriptedHandler;
        remote->AnswerFromDemoData();
        projectsModule.SetPersistancyHandler(std::unique_ptr<TKOBUModelPersistancyHandler>(remote));
        local = new TKOBUModelPersistancyHandlerwindows(QStringLiteral("demo"));
        projectsModule.SetPersistancyHandlerLocal(
            std::unique_ptr<TKOBUModelPersistancyHandler>(local));
        const QJsonObject p = demoProject(aId);
        // The flat demo entry is split in two: templates, text and blankTemplate go into this
        // nested object, while name, state and lv stay on the header itself. Each level carries
        // its own MTyp.
        QJsonObject data{{"templatesT", p.value("templatesT")},
                         {"templatesTP", p.value("templatesTP")},
                         {"text", p.value("text")},
                         {"blankTemplate", p.value("blankTemplate")},
                         {"MTyp", "TREG"}};
        auto h = std::make_unique<TKOBUModelProjectHeader>(&projects);
        h->SetAsJSON(QJsonObject{{"id", aId},
                                 {"name", p.value("name")},
                                 {"state", p.value("state")},
                                 {"lv", p.value("lv")},
                                 {"data", data},
                                 {"MTyp", "HEAD"}});
        // Taken before the move in the next statement, because h is null afterwards.
        header = h.get();
        projects.ProjectList().AddItem(std::move(h));
        projectsModule.Models().AddOrSetValue(QString(), &projects);
        projectsModule.CreateSubModules();
        project = projectsModule.List().Items(0);
    }

    // The version the server lists (time S); the handling was never loaded otherwise.
    TKOBUModelProjectVersion *serverVersion(TDateTime S)
    {
        // The new version is created with the versions model as its parent argument and then
        // handed to that model's list. The returned pointer is a view on the listed object, which
        // localAfterAFailedServerAttempt uses to check that the same version is reused.
        TKOBUModelProjectVersions *vs = project->HandlingModel()->Versions();
        auto v = std::make_unique<TKOBUModelProjectVersion>(vs);
        v->Time = S;
        TKOBUModelProjectVersion *version = v.get();
        vs->VersionList().AddItem(std::move(v));
        return version;
    }

    void writeLocalCopy(const QString &aComment)
    {
        // The name is built from V and the header's ID, for example V4712.json. emptyStart expects
        // a local save to produce the same pattern, so both must change together.
        QFile file(local->BasePath() + QStringLiteral("V") + QString::number(header->ID) +
                   QStringLiteral(".json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The comment is the marker that tells a show read from this file apart from the server's
        // show. The data is flushed when file goes out of scope, before the case opens the show.
        file.write(QStringLiteral(R"({"MTyp":"VTOUR","Comment":"%1","VANr":"325002",)"
                                  R"("Dates":"20250705;20250706"})")
                       .arg(aComment)
                       .toUtf8());
    }

    // The number of these requests tells where a show came from: none for the local copy or a
    // refusal, one for the server.
    QStringList versionLoads() const { return remote->Texts(QStringLiteral("LOAD VERSION")); }

    // Declared before projectsModule and so destroyed after it: the module is registered with a
    // pointer to this object and must not outlive it.
    TKOBUModelProjects projects;
    TKOBUModuleProjects projectsModule;
    TKOBUModelProjectHeader *header = nullptr;
    TKOBUModuleProject *project = nullptr;
    TKOBUScriptedHandler *remote = nullptr;
    TKOBUModelPersistancyHandlerwindows *local = nullptr;
};

// Gives times within one fixed minute, so at(4) is 18:40:04 on 8 March 2025, the very text the
// expected messages contain. The milliseconds allow times between two whole seconds.
TDateTime at(int aSecond, int aMsec = 0)
{
    return QDateToDateTime(QDate(2025, 3, 8), QTime(18, 40, aSecond, aMsec));
}

// The project's sub modules that are version modules.
int versionModules(TKOBUModuleProject *aProject)
{
    // The cast gives null for other kinds of sub module, which then add 0. An opened show must
    // leave exactly one version module, a refused or failed one none.
    int n = 0;
    for (TKOBUModuleBase *m : aProject->SubModules())
        n += qobject_cast<TKOBUModuleTournamentVersion *>(m) ? 1 : 0;
    return n;
}

} // namespace

// Opening a show: from the local copy or the server, empty, from a template, from the
// regional body's data.
class TestOpenShow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first case. The cases read module messages from the recording dialogs,
    // so the routing has to be in place by then.
    void initTestCase() { RouteModuleMessagesToDialogs(); }

    void init()
    {
        // Every case starts without local copies.
        TKOBUModelPersistancyHandlerwindows local(QStringLiteral("demo"));
        // The directory is shared by the cases of a run. A V4712.json left by one row would
        // otherwise be found by the row that expects no local file and has to fall back to the
        // server.
        QDir dir(local.BasePath());
        for (const QString &f : dir.entryList({QStringLiteral("*.json")}, QDir::Files))
            dir.remove(f);
    }

    void activeTournamentModule_data()
    {
        // S is the time of the server's version and L the header's time of the last local change;
        // 0 means there is none. The answer is the dialog result, 1 for OK and 2 for cancel.
        QTest::addColumn<bool>("local");
        QTest::addColumn<double>("S");
        QTest::addColumn<double>("L");
        QTest::addColumn<bool>("file");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("serverLoads");
        QTest::addColumn<QString>("opened"); // the opened show's Comment; "-" none

        const QString later = QStringLiteral(
            "Lokal gespeicherte Version vom 08.03.2025 18:40:00\r\n\r\nEs ist eine aktuellere "
            "Version vom 08.03.2025 18:40:04 auf dem Server vorhanden!");
        const QString noLocal =
            QStringLiteral("keine lokale Version gefunden. Lade Daten von Server....");
        const QString server = QStringLiteral("Bitte die Prüfung 3 noch ergänzen.");
        const QString question = QStringLiteral(
            "Es droht DATENVERLUST!\r\n\r\nDie lokal gespeicherte Version vom 08.03.2025 "
            "18:40:00\r\nist aktueller als die Daten auf dem Server vom\r\n30.12.1899 "
            "00:00:00!\r\n\r\nLokal auf Ihrem Rechner gespeicherte Daten werden "
            "überschrieben!\r\n\r\nWenn Sie nicht sicher sind, klicken Sie auf \"Abbrechen\" "
            "und laden die lokal gespeicherten Daten.");
        // The question names the server's time. Without a server version that is time 0, shown as
        // 30.12.1899 00:00:00; the rows with S at 18:40:00 need the same text with that time put
        // in.
        QString questionAtS = question;
        questionAtS.replace(QStringLiteral("30.12.1899 00:00:00"),
                            QStringLiteral("08.03.2025 18:40:00"));

        // Asking for the local copy is refused outright when the server's version is 4 s newer: a
        // message, no load, no module, although the file exists.
        QTest::newRow("local, server 4 s later: refused")
            << true << at(4) << at(0) << true << 1 << QStringList{later} << 0 << "-";
        // On the 2 s grid 18:40:03.5 falls back to 18:40:02, only 2 s after the local copy, and
        // that difference is still accepted. Together with the row above this pins the limit
        // between 2 s and 4 s.
        QTest::newRow("local, server 3.5 s later (on the grid 2 s): the file")
            << true << at(3, 500) << at(0) << true << 1 << QStringList{} << 0 << "aus Datei";
        // The header claims a local copy but the file is missing. The user is told, and the same
        // call goes on to load from the server.
        QTest::newRow("local without a file: the server")
            << true << at(0) << at(0) << false << 1 << QStringList{noLocal} << 1 << server;
        // The file exists, but L is 0. The question therefore depends on the recorded local change
        // and not on a file being there.
        QTest::newRow("server, nothing local: no question")
            << false << at(0) << 0.0 << true << 1 << QStringList{} << 1 << server;
        // S and L are equal here, so equal times already count as the local copy being at risk and
        // the user is asked. Cancelling sends no version request.
        QTest::newRow("server, local newer, cancel")
            << false << at(0) << at(0) << true << 2 << QStringList{questionAtS} << 0 << "-";
        QTest::newRow("server, local newer, OK")
            << false << at(0) << at(0) << true << 1 << QStringList{questionAtS} << 1 << server;
        // With S at 0 no version is listed at all, and the local copy opens without any comparison
        // message.
        QTest::newRow("no server version, local copy: local opens")
            << true << 0.0 << at(0) << true << 1 << QStringList{} << 0 << "aus Datei";
        // A missing server version counts as time 0, older than the local change, so asking for
        // the server still brings the warning.
        QTest::newRow("no server version, local copy: server asks")
            << false << 0.0 << at(0) << true << 2 << QStringList{question} << 0 << "-";
    }

    void activeTournamentModule()
    {
        QFETCH(bool, local);
        QFETCH(double, S);
        QFETCH(double, L);
        QFETCH(bool, file);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, serverLoads);
        QFETCH(QString, opened);

        TKOBURecordingDialogs::Guard dialogs;
        // Queued for every row, also for those that ask nothing; there the answer simply stays
        // unused.
        dialogs->answers.enqueue(answer);
        TFixture f;
        // S of 0 must leave the versions list empty. A listed version with time 0 would be a
        // different case from having no version.
        if (S != 0)
            f.serverVersion(S);
        // Set independently of the file, which makes the row with a local change but no file
        // possible.
        f.header->ChangedLocal = L;
        if (file)
            f.writeLocalCopy(QStringLiteral("aus Datei"));

        TKOBUModuleTournamentVersion *m = f.project->ActiveTournamentModule(local);
        QCOMPARE(dialogs->texts(), messages);
        QCOMPARE(f.versionLoads().size(), serverLoads);
        // Nothing may remain of a refused opening: no result, no version module among the sub
        // modules and none remembered by the project.
        if (opened == QStringLiteral("-")) {
            QVERIFY(!m);
            QCOMPARE(versionModules(f.project), 0);
            QVERIFY(!f.project->VersionModule());
            return;
        }
        QVERIFY(m);
        // The project remembers the module it returns; aSecondCallReturnsTheSameModule relies on
        // this.
        QCOMPARE(m, f.project->VersionModule());
        QCOMPARE(m->Tournament()->Comment, opened);
        QCOMPARE(versionModules(f.project), 1);
        // The questions' caption and keys.
        for (const auto &msg : dialogs->messages) {
            // Only messages with a cancel key are questions. Plain notices, such as the one about
            // the missing local file, are not held to this caption.
            if (msg.withCancel)
                QCOMPARE(msg.caption, QStringLiteral("ACHTUNG!"));
        }
        // The side data came with it.
        QVERIFY(m->MyModel()->Catalog()->Count() > 0);
        QVERIFY(m->MyModel()->Catalog()->PriceTable().Count() > 0);
        QVERIFY(m->Tournament()->QualiLookup()->Count() > 0);
        QVERIFY(m->Tournament()->Settings()->Configs()->Count() > 0);
        // Compared with the header's own templates instead of a fixed number, so the row holds
        // whatever number of templates the demo project offers.
        QCOMPARE(m->Tournament()->TournamentParts()->TemplatesTP().Count(),
                 f.header->ProjectData()->TemplatesTP().Count());
    }

    void theAlertsCaption()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f;
        // Ten seconds is well past the 4 s that activeTournamentModule shows to be refused, so the
        // call must end in the alert.
        f.serverVersion(at(10));
        f.header->ChangedLocal = at(0);
        QVERIFY(!f.project->ActiveTournamentModule(true));
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages[0].alert);
        QCOMPARE(dialogs->messages[0].caption,
                 QStringLiteral("Daten können nicht geladen werden..."));
    }

    // A failed server attempt leaves nothing behind: "lokal" then reads the file.
    void localAfterAFailedServerAttempt()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f;
        TKOBUModelProjectVersion *version = f.serverVersion(at(0));
        f.header->ChangedLocal = at(0);
        f.writeLocalCopy(QStringLiteral("aus Datei"));
        // The failure stays scripted for the rest of the case. The second call can therefore
        // succeed only by reading the file.
        f.remote->Fail(QStringLiteral("VERSION"), QStringLiteral("4712"));
        // Asked first (the copy is as new as the server's), then the load fails.
        QVERIFY(!f.project->ActiveTournamentModule(false));
        // The first message is the question, the second the failed load. No answer is queued, and
        // the load is still tried, so the recorder's default lets the question through.
        QCOMPARE(dialogs->messages.size(), 2);
        QCOMPARE(dialogs->texts().last(), QStringLiteral("Turnier konnte nicht geladen werden!"));
        // The listed version survives the failure, but without the data the attempt had hung below
        // it. Leftovers here would be mixed with what the next attempt loads.
        QVERIFY(version->Submodels().isEmpty());
        TKOBUModuleTournamentVersion *m = f.project->ActiveTournamentModule(true);
        QVERIFY(m);
        QCOMPARE(m->Tournament()->Comment, QStringLiteral("aus Datei"));
        // The second attempt fills the version already listed instead of creating another one.
        QCOMPARE(m->MyModel(), version);
    }

    void sideData_data()
    {
        // Type and key pick one request among those that follow the show itself. Catalogue and
        // price table are required and stop the opening; qualification table, settings and
        // competition templates are optional and just stay empty.
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer"); // "!" raises, "-" fails
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opens");

        // An answered but empty object counts as not found, with the same message as an error
        // raised by the handler.
        QTest::newRow("catalogue {}") << "CAT"
                                      << "20250705"
                                      << "{}"
                                      << "Prüfungskatalog nicht gefunden!" << false;
        QTest::newRow("catalogue raises") << "CAT"
                                          << "20250705"
                                          << "!"
                                          << "Prüfungskatalog nicht gefunden!" << false;
        QTest::newRow("price table {}") << "VVO"
                                        << "9025"
                                        << "{}"
                                        << "Preistabelle nicht gefunden!" << false;
        QTest::newRow("price table raises") << "VVO"
                                            << "9025"
                                            << "!"
                                            << "Preistabelle nicht gefunden!" << false;
        // The same type as the price table, told apart only by the key: 9025 asks for prices, 1
        // for qualifications.
        QTest::newRow("no qualification table") << "VVO"
                                                << "1"
                                                << "-"
                                                << "" << true;
        QTest::newRow("settings without configs") << "TSET"
                                                  << "*"
                                                  << R"({"MTyp":"TSET","textbs":[]})"
                                                  << "" << true;
        QTest::newRow("a competition template fails") << "CTOUP"
                                                      << "TP-DRESSUR-A"
                                                      << "-"
                                                      << "" << true;
        // Raising and failing have the same effect for an optional template: it is left out, no
        // message appears and the show opens.
        QTest::newRow("a competition template raises") << "CTOUP"
                                                       << "TP-DRESSUR-A"
                                                       << "!"
                                                       << "" << true;
    }

    void sideData()
    {
        QFETCH(QString, typ);
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, opens);

        TKOBURecordingDialogs::Guard dialogs;
        TFixture f;
        TKOBUModelProjectVersion *version = f.serverVersion(at(0));
        // The text "kaputt" is part of no expected message, so the rows that raise also prove that
        // the error's own text does not reach the user.
        if (answer == QStringLiteral("!"))
            f.remote->Raise(typ, key, QStringLiteral("kaputt"));
        else if (answer == QStringLiteral("-"))
            f.remote->Fail(typ, key);
        else
            f.remote->Answer(typ, key, answer);

        // ChangedLocal is not set, so no question comes first and the recorded texts hold nothing
        // but messages about the side data.
        TKOBUModuleTournamentVersion *m = f.project->ActiveTournamentModule(false);
        QCOMPARE(dialogs->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!opens) {
            QVERIFY(!m);
            // The show itself was loaded before its side data failed. Both the module and the data
            // below the version have to be taken away again.
            QCOMPARE(versionModules(f.project), 0);
            QVERIFY(version->Submodels().isEmpty());
            return;
        }
        QVERIFY(m);
        THvkKobuTournamentData *T = m->Tournament();
        // Reached only with key 1, since the price table rows have already returned above.
        if (typ == QStringLiteral("VVO"))
            QCOMPARE(T->QualiLookup()->Count(), 0);
        if (typ == QStringLiteral("TSET"))
            QCOMPARE(T->Settings()->Configs()->Count(), 0);
        if (typ == QStringLiteral("CTOUP")) {
            // 4712 offers this one template only.
            QCOMPARE(T->TournamentParts()->TemplatesTP().Count(), 0);
        }
    }

    void theCatalogueDay_data()
    {
        // The catalogue is asked for by day. "20250705;20250706" gives 20250705, the first entry;
        // an empty string gives the current day of the clock, fixed below to 1 June 2025, hence
        // 20250601.
        QTest::addColumn<QString>("dates");
        QTest::addColumn<QString>("load");
        QTest::newRow("first day") << "20250705;20250706"
                                   << "LOAD CAT 20250705 -1 ''";
        QTest::newRow("no days: today") << ""
                                        << "LOAD CAT 20250601 -1 ''";
    }

    void theCatalogueDay()
    {
        QFETCH(QString, dates);
        QFETCH(QString, load);
        // Set before the show is opened, because the day is determined during the load. It holds
        // until the end of the case, so the second row does not depend on the day of the run.
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 6, 1), QTime(9, 0))));
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f;
        // Replaces the demo answer for this show, so that the days are the only thing that differs
        // between the rows.
        f.remote->Answer(
            QStringLiteral("VERSION"), QStringLiteral("4712"),
            QStringLiteral(R"({"MTyp":"VTOUR","VANr":"325002","Dates":"%1"})").arg(dates));
        QVERIFY(f.project->ActiveTournamentModule(false));
        QCOMPARE(f.remote->Texts(QStringLiteral("LOAD CAT")), QStringList{load});
        // The settings under the version's key for the header's regional body.
        QCOMPARE(f.remote->Texts(QStringLiteral("LOAD TSET")),
                 QStringList{QStringLiteral("LOAD TSET V4712 3 ''")});
    }

    void aSecondCallReturnsTheSameModule()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f;
        TKOBUModuleTournamentVersion *m = f.project->ActiveTournamentModule(false);
        QVERIFY(m);
        // Forgets the requests of the first opening; whatever is recorded from here on would come
        // from the repeated calls.
        f.remote->ClearCalls();
        // Once a module exists, the way of opening no longer matters. Even the request for the
        // local copy returns the show that came from the server.
        QCOMPARE(f.project->ActiveTournamentModule(true), m);
        QCOMPARE(f.project->EmptyTournamentModule(), m);
        QCOMPARE(f.project->ActiveTournamentFromHv(), m);
        QVERIFY(f.remote->Calls().isEmpty());
        QVERIFY(dialogs->messages.isEmpty());
    }

    // The empty start takes the ten base values of the prepared show and nothing else.
    void emptyStart()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f(QStringLiteral("4711"));
        // A prepared show with everything set: the newest show of 4712.
        THvkKobuTournamentData D;
        QVERIFY(f.remote->LoadModel(&D, QStringLiteral("4712"), QStringLiteral("VERSION"), -1, {}));
        // The full show of 4712 is served as the prepared show of 4711. Only with many values set
        // can the comparison below reveal one that was taken by mistake.
        f.remote->Answer(QStringLiteral("VERSION"), QStringLiteral("4711"), D.GetAsJSONText());
        f.remote->ClearCalls();

        TKOBUModuleTournamentVersion *m = f.project->EmptyTournamentModule();
        QVERIFY(m);
        THvkKobuTournamentData *T = m->Tournament();
        THvkKobuTournamentData expected;
        // Property names, read and written through the Qt property system. A change to what the
        // empty start takes over has to be repeated in this list.
        const char *taken[] = {"Veranstalter", "VANummer",   "AddText",       "AddTextText",
                               "Association",  "Location",   "DatesAsString", "AdditionalNenngeld",
                               "NoLKforWB",    "Nennschluss"};
        for (const char *name : taken) {
            // Starts from a default show and copies just the listed values, which gives the exact
            // result the empty start must reach.
            expected.setProperty(name, D.property(name));
            // Only a value the prepared show really sets shows that it was taken.
            if (qstrcmp(name, "AddTextText") != 0 && qstrcmp(name, "NoLKforWB") != 0)
                QVERIFY2(D.property(name) != THvkKobuTournamentData().property(name), name);
        }
        // Makes sure the source has competitions, since the equality below would otherwise say
        // nothing about them being left out.
        QVERIFY(D.TournamentParts()->Count() > 0);
        // Comparing the whole JSON text catches both directions: a listed value that was not taken
        // and any other serialised value that was.
        QCOMPARE(T->GetAsJSONText(), expected.GetAsJSONText());
        // The show counts as new although its values came from a loaded one; fromTheRegionalBody
        // ends with vmsLoaded instead.
        QCOMPARE(T->Status(), TKOBUModelStatus::vmsNew);
        QVERIFY(dialogs->messages.isEmpty());
        QCOMPARE(f.remote->Texts(QStringLiteral("SAVE")),
                 QStringList{QStringLiteral("SAVE V4711 VTOUR")});
        // A version the module created: not in the versions' list, no server time.
        QCOMPARE(f.project->HandlingModel()->Versions()->VersionList().Count(), 0);
        QCOMPARE(m->MyModel()->Time, 0.0);
        // The first local save writes the new show.
        QVERIFY(f.local->SaveModel(T, {}));
        // init removed the JSON files beforehand, so this one can only come from the save just
        // made.
        QVERIFY(QFile::exists(f.local->BasePath() + QStringLiteral("V4711.json")));
        // Its side data.
        QVERIFY(m->MyModel()->Catalog()->PriceTable().Count() > 0);
        QCOMPARE(T->TournamentParts()->TemplatesTP().Count(), 2);
    }

    void emptyStartWithoutCatalogueGoesOn()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f(QStringLiteral("4711"));
        // 20250510 is the first day of the prepared show of 4711, the day the catalogue is
        // requested for.
        f.remote->Fail(QStringLiteral("CAT"), QStringLiteral("20250510"));
        TKOBUModuleTournamentVersion *m = f.project->EmptyTournamentModule();
        QVERIFY(m);
        // The message differs from the one in sideData, and so does the outcome: here a missing
        // catalogue is reported and the module is still returned.
        QCOMPARE(dialogs->texts(),
                 QStringList{QStringLiteral("Prüfungskatalog konnte nicht geladen werden!")});
        QCOMPARE(m->MyModel()->Catalog()->PriceTable().Count(), 0);
        // Without a catalogue no price table is even requested. The 9 in the text keeps the
        // request for the qualification table, key 1, out of the check.
        QVERIFY(f.remote->Texts(QStringLiteral("LOAD VVO 9")).isEmpty());
    }

    void templateStart()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f(QStringLiteral("4711"));
        THvkKobuTournamentData templ;
        QVERIFY(f.remote->LoadModel(&templ, QStringLiteral("T2024-0815"), QStringLiteral("CTOU"),
                                    -1, {}));
        f.remote->ClearCalls();
        // The base values are checked as fixed texts, the competitions and officials against the
        // template's counts. The new show thus joins the prepared show's head data with the
        // template's content.
        TKOBUModuleTournamentVersion *m = f.project->TournamentModuleFromTemplate(templ);
        QVERIFY(m);
        THvkKobuTournamentData *T = m->Tournament();
        QCOMPARE(T->VANummer, QStringLiteral("325001"));
        QCOMPARE(T->Location, QStringLiteral("Demohausen"));
        QCOMPARE(T->DatesAsString, QStringLiteral("20250510;20250511"));
        QCOMPARE(T->TournamentParts()->Count(), templ.TournamentParts()->Count());
        QCOMPARE(T->Officials()->Count(), templ.Officials()->Count());
        QCOMPARE(T->Status(), TKOBUModelStatus::vmsNew);
        // One save more than emptyStart records, both under the same key: the first belongs to the
        // empty start, the second to the show filled from the template.
        QCOMPARE(
            f.remote->Texts(QStringLiteral("SAVE")),
            (QStringList{QStringLiteral("SAVE V4711 VTOUR"), QStringLiteral("SAVE V4711 VTOUR")}));
    }

    void templateStartAfterAFailedEmptyStart()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f(QStringLiteral("4711"));
        THvkKobuTournamentData templ;
        // Without this model the empty start cannot succeed. The template start must then give up
        // with no module and before any request is sent.
        f.project->Models().Remove(QStringLiteral("h"));
        QVERIFY(!f.project->TournamentModuleFromTemplate(templ));
        QVERIFY(f.remote->Calls().isEmpty());
    }

    void fromTheRegionalBody()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f(QStringLiteral("4711"));
        TKOBUModuleTournamentVersion *m = f.project->ActiveTournamentFromHv();
        QVERIFY(m);
        QCOMPARE(m->Tournament()->VANummer, QStringLiteral("325001"));
        // Taking over the complete prepared show leaves it as loaded, not new, yet it is still
        // saved once under the version's key.
        QCOMPARE(m->Tournament()->Status(), TKOBUModelStatus::vmsLoaded);
        QCOMPARE(f.remote->Texts(QStringLiteral("SAVE")),
                 QStringList{QStringLiteral("SAVE V4711 VTOUR")});
        QVERIFY(dialogs->messages.isEmpty());
    }

    void fromTheRegionalBodyFails_data()
    {
        // Each row fills either error or message. A missing show is reported in a dialog and gives
        // no module; a missing table raises an EKOBUError to the caller, even for the
        // qualification table that ActiveTournamentModule can do without.
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("no prepared show") << "VERSION"
                                          << "4711"
                                          << ""
                                          << "Turnier konnte nicht geladen werden!";
        QTest::newRow("no price table") << "VVO"
                                        << "9025"
                                        << "keine Preis-Tabelle für Nenn- und Startgelder gefunden"
                                        << "";
        QTest::newRow("no qualification table")
            << "VVO"
            << "1"
            << "keine Tabelle für Qualifikationen der Turnierfachleute gefunden"
            << "";
    }

    void fromTheRegionalBodyFails()
    {
        QFETCH(QString, typ);
        QFETCH(QString, key);
        QFETCH(QString, error);
        QFETCH(QString, message);
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f(QStringLiteral("4711"));
        f.remote->Fail(typ, key);
        // Stays empty when nothing is raised, which is what the row with the missing show expects.
        QString raised;
        try {
            QVERIFY(!f.project->ActiveTournamentFromHv());
        } catch (const EKOBUError &e) {
            raised = e.Message();
            // Removed before the error reached the caller.
            QCOMPARE(versionModules(f.project), 0);
        }
        QCOMPARE(raised, error);
        QCOMPARE(dialogs->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(versionModules(f.project), 0);
        // The loading mark has to be taken back on the error path too. While it is set, further
        // opening calls return no module, as onAWorkerThread shows.
        QVERIFY(!f.project->IsLoading());
        // A show whose side data is incomplete must not be saved to the server.
        QVERIFY(f.remote->Texts(QStringLiteral("SAVE")).isEmpty());
    }

    void theChainUpToTheHeader_data()
    {
        // The number selects the opening call in the switch below; the numbers from 2 on use show
        // 4711, the others 4712.
        QTest::addColumn<int>("path");
        QTest::newRow("local") << 0;
        QTest::newRow("server") << 1;
        QTest::newRow("empty") << 2;
        QTest::newRow("template") << 3;
        QTest::newRow("regional body") << 4;
    }

    void theChainUpToTheHeader()
    {
        QFETCH(int, path);
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f(path >= 2 ? QStringLiteral("4711") : QStringLiteral("4712"));
        // Left empty on purpose: the case looks only at how the models are linked, not at their
        // content.
        THvkKobuTournamentData templ;
        TKOBUModuleTournamentVersion *m = nullptr;
        switch (path) {
        case 0:
            f.writeLocalCopy(QStringLiteral("aus Datei"));
            m = f.project->ActiveTournamentModule(true);
            break;
        case 1:
            m = f.project->ActiveTournamentModule(false);
            break;
        case 2:
            m = f.project->EmptyTournamentModule();
            break;
        case 3:
            m = f.project->TournamentModuleFromTemplate(templ);
            break;
        default:
            m = f.project->ActiveTournamentFromHv();
        }
        QVERIFY(m);
        // Walks up from the tournament: version, versions list, handling, header. Every way of
        // opening has to build this same chain, whether the version was listed before or created
        // by the module.
        TKOBUModelBase *version = m->Tournament()->MasterModel();
        QCOMPARE(version, m->MyModel());
        QCOMPARE(version->MasterModel(), f.project->HandlingModel()->Versions());
        QCOMPARE(version->MasterModel()->MasterModel(), f.project->HandlingModel());
        QCOMPARE(version->MasterModel()->MasterModel()->MasterModel(), f.header);
        QCOMPARE(m->Controller(), f.project);
    }

    // On a worker thread: the questions on the GUI thread, the result handed over.
    void onAWorkerThread()
    {
        TKOBURecordingDialogs::Guard dialogs;
        dialogs->answers.enqueue(1);
        TFixture f;
        f.serverVersion(at(0));
        f.header->ChangedLocal = at(0);
        // Starts with no permits, so loads on the scripted server wait until the case releases
        // some. That keeps the loading state open long enough to be examined.
        QSemaphore gate;
        f.remote->BlockLoads(&gate);
        TKOBUModuleTournamentVersion *result = nullptr;
        // The lambda writes to result by reference from the other thread. It is read only after
        // the worker has finished, so the two accesses do not overlap.
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = f.project->ActiveTournamentModule(false); }));
        worker->start();
        // The QTRY form keeps the event loop running. The worker's question has to be shown on
        // this thread and could not arrive if the test just waited.
        QTRY_COMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages[0].thread, QThread::currentThread());
        // Meanwhile a second call returns none and asks nothing.
        QTRY_VERIFY(f.project->IsLoading());
        // The two calls below come from this thread while the worker is loading. An unchanged
        // count shows that they were turned away before reaching the server.
        const int calls = f.remote->Calls().size();
        QVERIFY(!f.project->ActiveTournamentModule(true));
        QVERIFY(!f.project->EmptyTournamentModule());
        QCOMPARE(f.remote->Calls().size(), calls);
        // Far more permits than the loads need, so none of the remaining ones waits again.
        gate.release(1000);
        QTRY_VERIFY(worker->isFinished());
        QVERIFY(result);
        int reached = 0;
        // Objects created on the worker must belong to this thread afterwards. The count of
        // reached objects guards against a pass where the walk found hardly anything to check.
        QCOMPARE(ObjectsOutsideThread(result, QThread::currentThread(), &reached), 0);
        QVERIFY(reached > 20);
        QCOMPARE(f.project->HandlingModel()->thread(), QThread::currentThread());
        // The requests ran on the worker alone, so the GUI thread was never held up by a load.
        for (const auto &call : f.remote->Calls())
            QCOMPARE(call.thread, worker.get());
    }

    // A list rebuild during the load keeps the loading module until the load ends.
    void aRebuildDuringTheLoadKeepsTheModule()
    {
        TKOBURecordingDialogs::Guard dialogs;
        TFixture f;
        QSemaphore gate;
        f.remote->BlockLoads(&gate);
        // Becomes null by itself when the module is deleted, which lets the case watch its
        // lifetime.
        QPointer<TKOBUModuleProject> project = f.project;
        TKOBUModuleTournamentVersion *result = nullptr;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = project->ActiveTournamentModule(false); }));
        worker->start();
        // The rebuild must come after loading has begun, otherwise the module would have no reason
        // to survive it.
        QTRY_VERIFY(project->IsLoading());
        f.projectsModule.CreateSubModules();
        // Carries out pending deleteLater calls right away. If the rebuild had scheduled the
        // loading module for deletion, it would be gone before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(project);
        // The list already offers a new module for the same project while the old one lives on
        // outside it.
        QVERIFY(f.projectsModule.List().Items(0) != project.data());
        gate.release(1000);
        QTRY_VERIFY(worker->isFinished());
        // Only the pointer's value is tested, since the old project module is about to disappear.
        QVERIFY(result);
        // Once the load has ended the old module is deleted, and the event loop of QTRY_VERIFY
        // gives that deletion time to happen.
        QTRY_VERIFY(!project);
    }
};

QTEST_MAIN(TestOpenShow)
#include "tst_openshow.moc"
