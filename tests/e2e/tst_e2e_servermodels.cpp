#include "HvSyncClientConnectorRO.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelTournament.h"
#include "KOBUServerProcess.h"

#include <QTemporaryDir>
#include <QTest>

// The client's models read what the sync server answers for the demo organiser.
class TestE2EServerModels : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir fDir;
    TKOBUServerProcess fServer{QStringLiteral(KOBU_SERVER_PROGRAM)};
    std::unique_ptr<THvkSyncClientConnectorRO> fConnector;

    QString model(const QString &aKey, const QString &aTyp)
    {
        return fConnector->Request(QStringLiteral("KOBUMODEL"), {aKey, aTyp, -1, QString()})
            .toString();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(fServer.Start({QStringLiteral("--demo"), QStringLiteral("--db"),
                                fDir.filePath(QStringLiteral("e2e.sqlite"))},
                               &error),
                 qPrintable(error));
        fConnector =
            std::make_unique<THvkSyncClientConnectorRO>(TSyncTransportSettings::Defaults());
        QCOMPARE(fConnector->Connect(QStringLiteral("127.0.0.1"), fServer.Port()), 0);
        QCOMPARE(fConnector
                     ->Request(QStringLiteral("KOBUAUTHENTICATE"),
                               {QStringLiteral("demo"), QStringLiteral("demo")})
                     .toString(),
                 QStringLiteral(R"({"msg":"","status":"OK"})"));
    }

    void cleanupTestCase()
    {
        fConnector.reset();
        fServer.Stop();
    }

    void environmentReadsIntoTheModel()
    {
        TKOBUModelEnvironment env;
        QVERIFY(env.SetAsJSONText(model(QStringLiteral("demo"), QStringLiteral("ENV"))));
        QCOMPARE(env.LoadError, QString());
        QCOMPARE(env.ModelProjects()->ProjectList().Count(), 4);
        const TKOBUModelProjectHeader *fresh = env.ModelProjects()->HeaderByID(4711);
        QVERIFY(fresh);
        QCOMPARE(fresh->Name, QStringLiteral("Frühjahrsturnier Demohausen 2025"));
        QCOMPARE(int(fresh->ProjectStatus()), 1);
        QCOMPARE(fresh->Federation, 3);
        QVERIFY(fresh->ProjectData()->BlankTemplateAllowed);
        QCOMPARE(fresh->ProjectData()->TemplatesT().Keys(),
                 QStringList{QStringLiteral("T2024-0815")});
        QCOMPARE(fresh->ProjectData()->TemplatesTP().Count(), 2);
        QCOMPARE(int(env.ModelProjects()->HeaderByID(4713)->ProjectStatus()), 5);
        QCOMPARE(env.ModelSettings()->UserName, QStringLiteral("Demo Veranstalter"));
        QVERIFY(fresh->ErrorState.isEmpty());
    }

    void handlingAndVersionReadIntoTheModels()
    {
        TKOBUModelProjectHeader header;
        header.ID = 4712;
        TKOBUModelProjectHandling handling(&header);
        QCOMPARE(handling.GetKey(), QStringLiteral("H4712"));
        QVERIFY(handling.SetAsJSONText(model(handling.GetKey(), QStringLiteral("HAND"))));
        QCOMPARE(handling.Versions()->VersionList().Count(), 2);
        const TKOBUModelProjectVersion *last = handling.Versions()->LastVersion();
        QVERIFY(last);
        QCOMPARE(last->ID, 2);
        QCOMPARE(last->Owner, QStringLiteral("KOBU"));
        QCOMPARE(last->GetKey(), QStringLiteral("V4712"));

        THvkKobuTournamentData *show = last->Tournament();
        QVERIFY(show->SetAsJSONText(model(QStringLiteral("4712"), QStringLiteral("VERSION"))));
        QCOMPARE(show->Comment, QStringLiteral("Bitte die Prüfung 3 noch ergänzen."));
        QCOMPARE(show->VANummer, QStringLiteral("325002"));
        QCOMPARE(show->AdditionalNenngeld, 2.5);
        QCOMPARE(show->DatesAsString, QStringLiteral("20250705;20250706"));
        QVERIFY2(show->ErrorState.isEmpty(), qPrintable(show->ErrorState));
    }

    void aSavedShowComesBackAsTheLastVersion()
    {
        TKOBUModelProjectHeader header;
        header.ID = 4712;
        TKOBUModelProjectHandling handling(&header);
        QVERIFY(handling.SetAsJSONText(model(handling.GetKey(), QStringLiteral("HAND"))));
        THvkKobuTournamentData *show = handling.Versions()->LastVersion()->Tournament();
        QVERIFY(show->SetAsJSONText(model(QStringLiteral("4712"), QStringLiteral("VERSION"))));
        show->Comment = QStringLiteral("Geändert im Test");
        const QVariantList args = show->GetArgsToSaveOnSync();
        QCOMPARE(args.value(0).toString(), QStringLiteral("V4712"));
        QCOMPARE(fConnector->Request(QStringLiteral("KOBUSAVEMODEL"), args).toString(),
                 QStringLiteral("OK"));

        TKOBUModelProjectHandling again(&header);
        QVERIFY(again.SetAsJSONText(model(again.GetKey(), QStringLiteral("HAND"))));
        QCOMPARE(again.Versions()->VersionList().Count(), 3);
        THvkKobuTournamentData *reloaded = again.Versions()->LastVersion()->Tournament();
        QVERIFY(reloaded->SetAsJSONText(model(QStringLiteral("4712"), QStringLiteral("VERSION"))));
        QCOMPARE(reloaded->Comment, QStringLiteral("Geändert im Test"));
    }
};

QTEST_GUILESS_MAIN(TestE2EServerModels)
#include "tst_e2e_servermodels.moc"
