/*
 * Exercises project headers, the project data nested in them and the list that finds headers by
 * ID. One well-formed header text serves as the starting point: it is read and written back, then
 * used to show that a failed read leaves earlier data in place and that a fresh read discards the
 * template models. Ownership is observed through QPointers, which turn null once a model is freed.
 * Template keys and template models are separate matters here: a key can exist with no model
 * behind it.
 */
#include "KOBUAppInfo.h"
#include "KOBUError.h"
#include "KOBUModelProjects.h"

#include <QPointer>
#include <QTest>

namespace {

// The doubled backslash leaves a JSON escape in the text, so it reads as "Frühjahr". The round
// trip below needs the writer to produce the same escape again.
const QString kHeader = QStringLiteral(
    "{\"MTyp\":\"HEAD\",\"name\":\"Reitturnier Warendorf\",\"id\":\"4711\",\"state\":\"5\","
    "\"lv\":\"3\",\"data\":{\"MTyp\":\"TREG\",\"text\":\"Fr\\u00fchjahr\",\"blankTemplate\":"
    "\"True\",\"templatesT\":[\"T1\",\"T2\"],\"templatesTP\":[]}}");

// An empty result means that no EKOBUError was thrown.
QString errorOf(const std::function<void()> &aRead)
{
    try {
        aRead();
    } catch (const EKOBUError &e) {
        return e.Message();
    }
    return {};
}

} // namespace

class TestProjects : public QObject
{
    Q_OBJECT

private slots:
    void headerReadsAndWritesItsProject()
    {
        TKOBUModelProjectHeader header;
        QVERIFY(header.SetAsJSONText(kHeader));
        QCOMPARE(header.Name, QStringLiteral("Reitturnier Warendorf"));
        QCOMPARE(header.ID, qint64(4711));
        // The text "5" in state is the ordinal of vrsHvEdit.
        QCOMPARE(header.ProjectStatus(), TKOBURegStatus::vrsHvEdit);
        QCOMPARE(header.Federation, 3);
        QCOMPARE(header.Description(), QStringLiteral("Frühjahr"));
        TKOBUModelProject *project = header.ProjectData();
        QVERIFY(project->BlankTemplateAllowed);
        QCOMPARE(project->TemplatesT().Keys(), (QStringList{"T1", "T2"}));
        // Reading brings in two keys but no models, and Values() leaves out keys without a model.
        QCOMPARE(project->TemplatesT().Values(), QList<TKOBUModelBase *>());
        QCOMPARE(project->TemplatesTP().Count(), 0);
        QCOMPARE(project->MasterModel(), &header);
        QCOMPARE(header.ErrorState, QString());

        QCOMPARE(header.GetKey(), QStringLiteral("4711"));
        // The project takes its key from the header it belongs to. Without a header it answers
        // nine # characters.
        QCOMPARE(project->GetKey(), QStringLiteral("4711"));
        QCOMPARE(TKOBUModelProject().GetKey(), QStringLiteral("#########"));

        // Written back as read, template keys included.
        QCOMPARE(header.GetAsJSONText(), kHeader);
    }

    void headerSaveArguments()
    {
        TKOBUModelProjectHeader header;
        header.ID = 4711;
        header.Name = QStringLiteral("Turnier");
        header.SetProjectStatus(TKOBURegStatus::vrsClientEdit);
        // The order is fixed: ID, type, program version, name, state. The state travels as its
        // ordinal, so vrsClientEdit arrives as 4.
        const TKOBUSyncArgs args = header.GetArgsToSaveOnSync();
        QCOMPARE(args.size(), 5);
        QCOMPARE(args[0].toString(), QStringLiteral("4711"));
        QCOMPARE(args[1].toString(), QStringLiteral("HEAD"));
        QCOMPARE(args[2].toString(), KOBUProgramVersion());
        // Three dots, so the version has four parts.
        QCOMPARE(args[2].toString().count(u'.'), 3);
        QCOMPARE(args[3].toString(), QStringLiteral("Turnier"));
        QCOMPARE(args[4], QVariant(4));
    }

    void badHeaderFailsAndKeepsTheTemplates_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        // Whatever is wrong inside the data object, the header reports it under its own property
        // name, so the rows share one message.
        const QString data = QStringLiteral("Error SetAsJSON Property: ProjectData");
        QTest::newRow("no data") << "{\"MTyp\":\"HEAD\",\"id\":\"1\"}" << data;
        QTest::newRow("data not an object") << "{\"id\":\"1\",\"data\":\"x\"}" << data;
        QTest::newRow("no templatesT")
            << "{\"id\":\"1\",\"data\":{\"text\":\"neu\",\"templatesTP\":[]}}" << data;
        QTest::newRow("no templatesTP")
            << "{\"id\":\"1\",\"data\":{\"text\":\"neu\",\"templatesT\":[]}}" << data;
        QTest::newRow("templatesT not an array")
            << "{\"id\":\"1\",\"data\":{\"templatesT\":\"A\",\"templatesTP\":[]}}" << data;
        // The repeated "A" follows a new text and two good keys, so a read that applied values as
        // it went would leave "neu" or A and B behind.
        QTest::newRow("duplicate template key")
            << "{\"id\":\"1\",\"data\":{\"text\":\"neu\",\"templatesT\":[\"A\",\"B\",\"A\"],"
               "\"templatesTP\":[]}}"
            << data;
        QTest::newRow("duplicate part template key")
            << "{\"id\":\"1\",\"data\":{\"templatesT\":[],\"templatesTP\":[\"P\",\"P\"]}}" << data;
    }
    void badHeaderFailsAndKeepsTheTemplates()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        TKOBUModelProjectHeader header;
        // A good read comes first so that there is something to lose. After the failed one the
        // state, description and keys must still be those of kHeader.
        QVERIFY(header.SetAsJSONText(kHeader));
        QCOMPARE(errorOf([&] { header.SetAsJSONText(json); }), error);
        QCOMPARE(header.ProjectStatus(), TKOBURegStatus::vrsHvEdit);
        QCOMPARE(header.Description(), QStringLiteral("Frühjahr"));
        QCOMPARE(header.ProjectData()->TemplatesT().Keys(), (QStringList{"T1", "T2"}));
    }

    void projectOwnsItsTemplates()
    {
        auto header = std::make_unique<TKOBUModelProjectHeader>();
        QVERIFY(header->SetAsJSONText(kHeader));
        TKOBUModelProject *project = header->ProjectData();

        auto first = std::make_unique<TKOBUModelBase>(project);
        // Taken before the move, which leaves the unique_ptr empty.
        QPointer<TKOBUModelBase> replaced = first.get();
        project->SetTemplateT(QStringLiteral("T1"), std::move(first));
        QCOMPARE(project->TemplatesT().Value(QStringLiteral("T1")), replaced.data());

        // A second model under the same key frees the first.
        auto second = std::make_unique<TKOBUModelBase>(project);
        QPointer<TKOBUModelBase> show = second.get();
        project->SetTemplateT(QStringLiteral("T1"), std::move(second));
        QVERIFY(!replaced);
        QCOMPARE(project->TemplatesT().Value(QStringLiteral("T1")), show.data());
        // Setting a model under an existing key keeps the key's place and adds no second entry.
        QCOMPARE(project->TemplatesT().Keys(), (QStringList{"T1", "T2"}));

        // Built without a parent, unlike the models above, yet the project owns it once it is set.
        auto part = std::make_unique<TKOBUModelBase>();
        QPointer<TKOBUModelBase> partAlive = part.get();
        project->SetTemplateTP(QStringLiteral("P9"), std::move(part));
        // A key that was not in the list is added along with its model.
        QCOMPARE(project->TemplatesTP().Keys(), QStringList{"P9"});

        // Reading the project again rebuilds its lists: the keys come back without models
        // and the models it held are freed once.
        QVERIFY(header->SetAsJSONText(kHeader));
        QVERIFY(!show);
        QVERIFY(!partAlive);
        QCOMPARE(project->TemplatesT().Keys(), (QStringList{"T1", "T2"}));
        // Null although the key exists: the fresh read restored T1 without a model.
        QCOMPARE(project->TemplatesT().Value(QStringLiteral("T1")), nullptr);
        QCOMPARE(project->TemplatesTP().Count(), 0);

        auto again = std::make_unique<TKOBUModelBase>(project);
        QPointer<TKOBUModelBase> kept = again.get();
        project->SetTemplateT(QStringLiteral("T2"), std::move(again));
        // Destroying the header takes its project along, and with it the model just set.
        header.reset();
        QVERIFY(!kept);
    }

    void headerByID()
    {
        TKOBUModelProjects projects;
        // The ID 7 occurs twice to show that the lookup returns the first match, at index 0, while
        // both headers stay in the list.
        for (qint64 id : {7, 4711, 7}) {
            auto header = std::make_unique<TKOBUModelProjectHeader>(&projects);
            header->ID = id;
            projects.ProjectList().AddItem(std::move(header));
        }
        QCOMPARE(projects.HeaderByID(7), projects.ProjectList().Item(0));
        QCOMPARE(projects.HeaderByID(4711), projects.ProjectList().Item(1));
        QCOMPARE(projects.HeaderByID(8), nullptr);
        QCOMPARE(projects.Submodels().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestProjects)
#include "tst_projects.moc"
