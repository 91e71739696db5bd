/*
 * Starts the sync server program with demo data on a database in a temporary directory, logs in
 * once and lets the client's models parse the JSON text the server answers. The test functions
 * share that server, the connection and the database, and Qt Test runs them in the order they are
 * declared. That order matters: a saved show stays in the database, so the tests that count two
 * versions or three competitions have to come before the ones that add some. Objects are fetched
 * by key and type through one helper; a show needs its handling read first, then its own content,
 * then the catalogue of its first day and that catalogue's price table. Saving goes the other way,
 * with the argument list the show builds itself.
 */
#include "HvSyncClientConnectorRO.h"
#include "KOBUDateFormat.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUServerProcess.h"
#include "KOBUText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// The client's models read what the sync server answers for the demo organiser.
class TestE2EServerModels : public QObject
{
    Q_OBJECT

private:
    // Holds the database file. It is declared before fServer, so it is destroyed after it and the
    // directory outlives the server object.
    QTemporaryDir fDir;
    TKOBUServerProcess fServer{QStringLiteral(KOBU_SERVER_PROGRAM)};
    std::unique_ptr<THvkSyncClientConnectorRO> fConnector;

    // Fetches one object as JSON text, picked by its key and a type code such as HAND, VERSION or
    // CAT. The federation stays at -1 except for the tournament settings, which are asked for by
    // federation number.
    QString model(const QString &aKey, const QString &aTyp, int aFederation = -1)
    {
        return fConnector
            ->Request(QStringLiteral("KOBUMODEL"), {aKey, aTyp, aFederation, QString()})
            .toString();
    }

    // The value object stored under aKey, read into aValue.
    void readValueObject(const QString &aKey, TKOBUModelValueObject &aValue)
    {
        // A failed check in a helper returns from the helper alone, and the calling test runs on
        // with the failure recorded.
        QVERIFY(aValue.SetAsJSONText(model(aKey, QStringLiteral("VVO"))));
        // The callers pass a fresh object, so the key compared here can only have come from the
        // answer. An answer for another key would be noticed.
        QCOMPARE(aValue.GetKey(), aKey);
        QVERIFY2(aValue.ErrorState.isEmpty(), qPrintable(aValue.ErrorState));
    }

    // The ErrorState texts of an object and of everything it holds.
    static QString errorStates(const QObject *aObject)
    {
        // Collects depth first: the object's own text, then the items if it is a list, then the
        // QObject children. An item that is both listed and a child adds its text twice, which
        // does no harm because the callers only test for empty and print the rest. aObject must
        // not be null.
        QString out;
        if (const auto *json = qobject_cast<const THvkJSONObjectData *>(aObject))
            out += json->ErrorState;
        if (const auto *list = qobject_cast<const THvkJSONArrayData *>(aObject)) {
            for (int i = 0; i < list->Count(); ++i)
                out += errorStates(list->ItemAt(i));
        }
        for (const QObject *child : aObject->children())
            out += errorStates(child);
        return out;
    }

    // The newest version of project 4712 with its show read, as the project module does.
    void readNewestShow(TKOBUModelProjectHandling &aHandling, THvkKobuTournamentData *&aShow)
    {
        // Two requests are needed. The handling, under a key like H4712, brings the list of
        // versions; the show's content comes separately under the plain project number. aShow is
        // reached through aHandling, so the callers keep the handling alive while they use it.
        QVERIFY(aHandling.SetAsJSONText(model(aHandling.GetKey(), QStringLiteral("HAND"))));
        aShow = aHandling.Versions()->LastVersion()->Tournament();
        QVERIFY(aShow->SetAsJSONText(model(QStringLiteral("4712"), QStringLiteral("VERSION"))));
    }

    // The catalogue of the show's first day with its price table, read into the show's
    // catalogue as the project module does.
    void readCatalogue(THvkKobuTournamentData *aShow)
    {
        // Each step feeds the next: the show must already be read because its first day is the
        // key, for example 20250705 (mm is the month in this format), and the catalogue must be
        // read before its PriceTableID can name the price table.
        THvkKobuTournamentPartDefCatalog *catalog = aShow->Catalog();
        QVERIFY(catalog->SetAsJSONText(
            model(FormatDateTime(QStringLiteral("yyyymmdd"), aShow->CatalogDate()),
                  QStringLiteral("CAT"))));
        TKOBUModelValueObject prices;
        readValueObject(QString::number(catalog->PriceTableID), prices);
        catalog->PriceTable().FillFrom(&prices);
    }

private slots:
    void initTestCase()
    {
        RegisterContactModels();
        QString error;
        // The database lies in the temporary directory, so a run begins without the versions an
        // earlier run saved.
        QVERIFY2(fServer.Start({QStringLiteral("--demo"), QStringLiteral("--db"),
                                fDir.filePath(QStringLiteral("e2e.sqlite"))},
                               &error),
                 qPrintable(error));
        fConnector =
            std::make_unique<THvkSyncClientConnectorRO>(TSyncTransportSettings::Defaults());
        // Connect answers 0 on success. When a check in initTestCase fails, Qt Test runs none of
        // the test functions, so they can take a logged-in connection for granted.
        QCOMPARE(fConnector->Connect(QStringLiteral("127.0.0.1"), fServer.Port()), 0);
        // The answer is compared as a whole text, so the order of its fields and its spacing count
        // too.
        QCOMPARE(fConnector
                     ->Request(QStringLiteral("KOBUAUTHENTICATE"),
                               {QStringLiteral("demo"), QStringLiteral("demo")})
                     .toString(),
                 QStringLiteral(R"({"msg":"","status":"OK"})"));
    }

    void cleanupTestCase()
    {
        // The client goes first, so that the connection isn't cut from the server's side.
        // Resetting a pointer that was never filled does nothing.
        fConnector.reset();
        fServer.Stop();
    }

    void environmentReadsIntoTheModel()
    {
        TKOBUModelEnvironment env;
        // The environment is stored under the login name used in initTestCase.
        QVERIFY(env.SetAsJSONText(model(QStringLiteral("demo"), QStringLiteral("ENV"))));
        QCOMPARE(env.LoadError, QString());
        QCOMPARE(env.ModelProjects()->ProjectList().Count(), 4);
        TKOBUModelProjectHeader *fresh = env.ModelProjects()->HeaderByID(4711);
        QVERIFY(fresh);
        QCOMPARE(fresh->Name, QStringLiteral("Frühjahrsturnier Demohausen 2025"));
        QCOMPARE(int(fresh->ProjectStatus()), 1);
        // The same federation number that tournamentSettingsOfTheRegionalBody asks with.
        QCOMPARE(fresh->Federation, 3);
        QVERIFY(fresh->ProjectData()->BlankTemplateAllowed);
        // The key listed here is the one thePreparedShowFromTheShowTemplate fetches with the type
        // CTOU.
        QCOMPARE(fresh->ProjectData()->TemplatesT().Keys(),
                 QStringList{QStringLiteral("T2024-0815")});
        QCOMPARE(fresh->ProjectData()->TemplatesTP().Count(), 2);
        QCOMPARE(int(env.ModelProjects()->HeaderByID(4713)->ProjectStatus()), 5);
        QCOMPARE(env.ModelSettings()->UserName, QStringLiteral("Demo Veranstalter"));
        QVERIFY(fresh->ErrorState.isEmpty());
    }

    void handlingAndVersionReadIntoTheModels()
    {
        // A header with nothing but its ID is enough: the handling builds its request key from it,
        // 4712 giving H4712. The header is declared first and so outlives the handling that was
        // given its address.
        TKOBUModelProjectHeader header;
        header.ID = 4712;
        TKOBUModelProjectHandling handling(&header);
        QCOMPARE(handling.GetKey(), QStringLiteral("H4712"));
        QVERIFY(handling.SetAsJSONText(model(handling.GetKey(), QStringLiteral("HAND"))));
        // Two versions come with the demo data. The count holds as long as no test before this one
        // has saved the show.
        QCOMPARE(handling.Versions()->VersionList().Count(), 2);
        TKOBUModelProjectVersion *last = handling.Versions()->LastVersion();
        QVERIFY(last);
        QCOMPARE(last->ID, 2);
        QCOMPARE(last->Owner, QStringLiteral("KOBU"));
        // The key carries the project number, not the version's ID, which is 2 here. It therefore
        // names the project's show and doesn't tell its versions apart.
        QCOMPARE(last->GetKey(), QStringLiteral("V4712"));

        THvkKobuTournamentData *show = last->Tournament();
        QVERIFY(show->SetAsJSONText(model(QStringLiteral("4712"), QStringLiteral("VERSION"))));
        QCOMPARE(show->Comment, QStringLiteral("Bitte die Prüfung 3 noch ergänzen."));
        QCOMPARE(show->VANummer, QStringLiteral("325002"));
        // This surcharge comes back in aCompetitionFromTheCatalogueKeepsItsFees, where it turns an
        // entry fee of 7.5 into 10.
        QCOMPARE(show->AdditionalNenngeld, 2.5);
        // The days are one text of yyyymmdd values joined by semicolons, the same form ChangeDays
        // takes.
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
        // The list goes to the server as it is: the key V4712 first, then the type VTOUR, then the
        // show's JSON text.
        const QVariantList args = show->GetArgsToSaveOnSync();
        QCOMPARE(args.value(0).toString(), QStringLiteral("V4712"));
        QCOMPARE(fConnector->Request(QStringLiteral("KOBUSAVEMODEL"), args).toString(),
                 QStringLiteral("OK"));

        TKOBUModelProjectHandling again(&header);
        // A second handling is read from the server, so the checks below can't be met by the
        // object that was changed in memory.
        QVERIFY(again.SetAsJSONText(model(again.GetKey(), QStringLiteral("HAND"))));
        // Saving appends a version instead of replacing the last one: 2 from the demo data and 1
        // from this test make 3. The request for VERSION then answers the appended one.
        QCOMPARE(again.Versions()->VersionList().Count(), 3);
        THvkKobuTournamentData *reloaded = again.Versions()->LastVersion()->Tournament();
        QVERIFY(reloaded->SetAsJSONText(model(QStringLiteral("4712"), QStringLiteral("VERSION"))));
        QCOMPARE(reloaded->Comment, QStringLiteral("Geändert im Test"));
    }

    void theNewestShowWithItsCompetitions()
    {
        TKOBUModelProjectHeader header;
        header.ID = 4712;
        TKOBUModelProjectHandling handling(&header);
        THvkKobuTournamentData *show = nullptr;
        readNewestShow(handling, show);
        // readNewestShow leaves the pointer null when it stops before the versions are read, and
        // its failed check doesn't end this test. This one does.
        QVERIFY(show);
        QVERIFY2(errorStates(show).isEmpty(), qPrintable(errorStates(show)));
        // Still the demo's three competitions, since the save in the test before changed nothing
        // but the comment.
        QCOMPARE(show->TournamentParts()->Count(), 3);
        QCOMPARE(show->Officials()->Count(), 2);
        QCOMPARE(show->Nennung(), nullptr);
        QVERIFY(show->BesBestimmungen()->myText().contains(u'&'));
        // One line per day, ended by a carriage return and line feed, with the competition numbers
        // of the morning and the afternoon. A half day without competitions is left out, as Sunday
        // afternoon is here.
        QCOMPARE(show->PartsPerDay(),
                 QStringLiteral("Sa. vorm.: 1; nachm.: 2\r\nSo. vorm.: 3\r\n"));

        // The catalogue of the show's day knows every competition's definition.
        readCatalogue(show);
        THvkKobuTournamentPartDefCatalog *catalog = show->Catalog();
        QCOMPARE(catalog->GetKey(), QStringLiteral("CAT2025-01-01"));
        for (int i = 0; i < show->TournamentParts()->Count(); ++i) {
            const THvkKobuTournamentPartData *part = show->TournamentParts()->GetItems(i);
            QVERIFY2(part->Template(), qPrintable(part->TemplateID));
        }

        // Their fees are what the catalogue's price table gives: recomputed with their own
        // values, nothing moves.
        for (int i = 0; i < show->TournamentParts()->Count(); ++i) {
            THvkKobuTournamentPartData *part = show->TournamentParts()->GetItems(i);
            // The JSON text serves as a snapshot, so a change in any field that is saved shows up.
            // UpdatePrices answers an empty text when it had nothing to correct.
            const QString before = part->GetAsJSONText();
            QCOMPARE(part->UpdatePrices(part->Geld, part->Sockelbetrag, part->OnlyEinsatz,
                                        part->GeldNichtAusgezahlt, part->HasLateEntry),
                     QString());
            QCOMPARE(part->GetAsJSONText(), before);
        }
    }

    void aCompetitionAddedAndADayBeforeAreSaved()
    {
        TKOBUModelProjectHeader header;
        header.ID = 4712;
        TKOBUModelProjectHandling handling(&header);
        THvkKobuTournamentData *show = nullptr;
        readNewestShow(handling, show);
        QVERIFY(show);

        // A dressage from the project's competition templates, as competition 4.
        auto part = std::make_unique<THvkKobuTournamentPartData>();
        // The template is fetched by its own key, TP-DRESSUR-A, while its TemplateID names the
        // catalogue definition LP-DRE-A. Until the list takes the part over, the unique_ptr frees
        // it if a check ends the test.
        QVERIFY(
            part->SetAsJSONText(model(QStringLiteral("TP-DRESSUR-A"), QStringLiteral("CTOUP"))));
        QCOMPARE(part->TemplateID, QStringLiteral("LP-DRE-A"));
        // After release() the unique_ptr is empty, so the plain pointer is kept for the calls that
        // follow.
        THvkKobuTournamentPartData *added = part.get();
        show->TournamentParts()->Add(part.release());
        // The number is asked for when the part is already in the list. With 1 to 3 taken, the
        // answer has to be 4.
        added->SetNumber(show->GetNextNumber());
        QCOMPARE(added->Number(), 4);
        // Friday before the show: the competitions stay on their days.
        QCOMPARE(show->ChangeDays(QStringLiteral("20250704;20250705;20250706")), 0);
        // The text is the same as before the change. The empty Friday gets no line, and
        // competition 4, for which this test sets no day, isn't listed either.
        QCOMPARE(show->PartsPerDay(),
                 QStringLiteral("Sa. vorm.: 1; nachm.: 2\r\nSo. vorm.: 3\r\n"));

        const QVariantList args = show->GetArgsToSaveOnSync();
        QCOMPARE(args.value(1).toString(), QStringLiteral("VTOUR"));
        QCOMPARE(fConnector->Request(QStringLiteral("KOBUSAVEMODEL"), args).toString(),
                 QStringLiteral("OK"));

        TKOBUModelProjectHandling again(&header);
        THvkKobuTournamentData *reloaded = nullptr;
        readNewestShow(again, reloaded);
        QVERIFY(reloaded);
        // First the server must hand back the saved text character by character, then the model
        // must write the same text again after reading it. Together they show that neither side
        // drops or reorders a field.
        QCOMPARE(model(QStringLiteral("4712"), QStringLiteral("VERSION")),
                 args.value(2).toString());
        QCOMPARE(reloaded->GetAsJSONText(), args.value(2).toString());
        QCOMPARE(reloaded->TournamentParts()->Count(), 4);
        // Competition 1 was on the first of two days and is now on the second of three. Its date
        // has to stay Saturday the 5th although the days before it have moved.
        QCOMPARE(reloaded->TournamentParts()->GetItems(0)->TimeAsDayString(),
                 QStringLiteral("Sa 05.07.2025"));
    }

    void thePreparedShowFromTheShowTemplate()
    {
        THvkKobuTournamentData show;
        QVERIFY(show.SetAsJSONText(model(QStringLiteral("4711"), QStringLiteral("VERSION"))));
        THvkKobuTournamentData showTemplate;
        QVERIFY(showTemplate.SetAsJSONText(
            model(QStringLiteral("T2024-0815"), QStringLiteral("CTOU"))));
        QVERIFY2(errorStates(&showTemplate).isEmpty(), qPrintable(errorStates(&showTemplate)));
        QCOMPARE(showTemplate.TournamentParts()->Count(), 2);

        // Takes the template's competitions into the show. The checks below expect the show with
        // its number, place and 2025 days next to them.
        show.AssignFromTemplate(showTemplate);
        QCOMPARE(show.VANummer, QStringLiteral("325001"));
        QCOMPARE(show.Location, QStringLiteral("Demohausen"));
        QCOMPARE(show.DatesAsString, QStringLiteral("20250510;20250511"));
        QCOMPARE(show.TournamentParts()->Count(), 2);
        // Each competition must point to this show as its owner and follow the template's order.
        // The template is read again here, so it has to keep its own list after the assignment.
        for (int i = 0; i < 2; ++i) {
            const THvkKobuTournamentPartData *part = show.TournamentParts()->GetItems(i);
            QCOMPARE(part->Tournament(), &show);
            QCOMPARE(part->TemplateID, showTemplate.TournamentParts()->GetItems(i)->TemplateID);
        }
        QCOMPARE(show.TournamentParts()->GetItems(0)->TimeAsDayString(),
                 QStringLiteral("Sa 10.05.2025"));
    }

    void tournamentSettingsOfTheRegionalBody()
    {
        TKOBUModelTournamentSettings settings;
        // The one request that passes a federation; it selects the settings, not the key.
        QVERIFY(settings.SetAsJSONText(model(QString(), QStringLiteral("TSET"), 3)));
        QVERIFY2(settings.ErrorState.isEmpty(), qPrintable(settings.ErrorState));
        QVERIFY(!settings.FormTournament()->HTML.isEmpty());
        QVERIFY(!settings.FormPart()->HTML.isEmpty());

        TKOBUModelTextBlockAdmin *text = settings.TextAdmin();
        // The text blocks are grouped by the type codes also used for fetching templates: CTOU for
        // shows, CTOUP for competitions.
        QCOMPARE(text->Paths(), (QStringList{QStringLiteral("CTOU"), QStringLiteral("CTOUP")}));
        TKOBUTextBlocks *show = text->Group(QStringLiteral("CTOU"));
        for (const QString &path : {QStringLiteral("TNGr"), QStringLiteral("FieldCond")})
            QCOMPARE(show->ByPath(path).size(), 1);
        QCOMPARE(show->ByPath(QStringLiteral("BBst")).size(), 2); // a block and a subgroup
        TKOBUTextBlocks *part = text->Group(QStringLiteral("CTOUP"));
        for (const QString &path : {QStringLiteral("Aufgabe"), QStringLiteral("NenngeldCalc")})
            QCOMPARE(part->ByPath(path).size(), 1);

        const TKOBUModelConfigs *configs = settings.Configs();
        // Configuration values are plain text whatever they mean: a number, a list joined by
        // semicolons or a date written day first.
        QCOMPARE(configs->ByName(KOBUConfigName::Zusatzgebuehr)->Value, QStringLiteral("10"));
        QCOMPARE(configs->ByName(KOBUConfigName::Gebuehren)->Value,
                 QStringLiteral("Box;Paddock;LKW-Stellplatz;Strom"));
        QCOMPARE(configs->ByName(KOBUConfigName::KategorienOffizielle)->Value,
                 QStringLiteral(
                     "Richter;ParcoursChef;Technischer Delegierter;Turnierleitung;ärztl.Dienst"));
        QCOMPARE(configs->ByName(KOBUConfigName::MinHorseAgeRV)->Value,
                 QStringLiteral("302;305;353/L;363/L;520/EAL;402"));
        QCOMPARE(configs->ByName(KOBUConfigName::MinHorseAgeDate)->Value,
                 QStringLiteral("01.07.2000"));
    }

    void priceTablesOfBothCatalogues()
    {
        TKOBUModelValueObject v2024;
        TKOBUModelValueObject v2025;
        readValueObject(QStringLiteral("9024"), v2024);
        readValueObject(QStringLiteral("9025"), v2025);
        TKOBUPriceTable t2024;
        TKOBUPriceTable t2025;
        t2024.FillFrom(&v2024);
        t2025.FillFrom(&v2025);
        QCOMPARE(t2024.Count(), 6);
        QCOMPARE(t2025.Count(), 6);
        // One row serves several classes, listed with their stars and joined by semicolons. This
        // is the row a class A dressage falls into, and its 7.5 and 6.0 are the entry fees
        // cataloguesByDayWithTheirPriceTables expects.
        QCOMPARE(t2025.GetEntry(0).KlasseStars, QStringLiteral("E;A;A*"));
        QCOMPARE(t2025.GetEntry(0).ANenngeldVAbs, 7.5);
        QCOMPARE(t2024.GetEntry(0).ANenngeldVAbs, 6.0);
        QCOMPARE(t2025.GetEntry(3).GeldProposal, 2500.0);
        // No proposal is an empty optional, which is different from a proposed fee of 0.
        QCOMPARE(t2025.GetEntry(4).StartgeldProposal(1000), std::nullopt);
        QCOMPARE(t2025.GetEntry(5).LPO2008, TLPO2008Type::lpo2008WBO);
        // The two years differ in every row, so a table taken from the wrong year can be told by
        // whichever row is looked at.
        for (int i = 0; i < 6; ++i)
            QVERIFY(t2024.GetEntry(i).AEinsatzVAbs != t2025.GetEntry(i).AEinsatzVAbs);
    }

    void qualificationTableCoversTheDemoOfficials()
    {
        TKOBUModelValueObject table;
        readValueObject(QStringLiteral("1"), table);
        // The officials are read from the demo data's own file and not through the server, so the
        // table the server answers is checked against the source.
        QFile file(QStringLiteral(KOBU_DEMO_DIR "/officials.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray officials = QJsonDocument::fromJson(file.readAll())
                                         .object()
                                         .value(QStringLiteral("officials"))
                                         .toArray();
        // Broken JSON or a missing field gives an empty array all along the chain above, and the
        // loop would then pass without checking anything.
        QVERIFY(!officials.isEmpty());
        for (const QJsonValue &official : officials) {
            for (const QJsonValue &q :
                 official.toObject().value(QStringLiteral("Quali")).toArray()) {
                // toString gives an empty text for a JSON number, so both codes have to be strings
                // in the file.
                const QString f = q.toObject().value(QStringLiteral("f")).toString();
                const QString id = q.toObject().value(QStringLiteral("q")).toString();
                QString kurz;
                // Function and ID must match in the same row. The search ends at the first match
                // with a short code; a matching row whose code is empty is passed over.
                for (int row = 0; row < table.LookupCount() && kurz.isEmpty(); ++row) {
                    if (table.GetLookUpStrByIndex(row, QStringLiteral("FUNKTION")) == f &&
                        table.GetLookUpStrByIndex(row, QStringLiteral("ID")) == id)
                        kurz = table.GetLookUpStrByIndex(row, QStringLiteral("KURZ"));
                }
                QVERIFY2(!kurz.isEmpty(), qPrintable(f + u',' + id));
            }
        }
    }

    void cataloguesByDayWithTheirPriceTables_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("nenngeld");
        QTest::addColumn<double>("startgeld");
        // The values must follow the order of the columns above. Qt Test turns the plain literals
        // into the QString the column asks for.
        QTest::newRow("2025") << "20250705"
                              << "CAT2025-01-01" << 7.5 << 5.5;
        // A day late in the year still belongs to the catalogue that starts on 1 January.
        QTest::newRow("2024") << "20241207"
                              << "CAT2024-01-01" << 6.0 << 4.4;
    }
    void cataloguesByDayWithTheirPriceTables()
    {
        QFETCH(QString, day);
        QFETCH(QString, key);
        QFETCH(double, nenngeld);
        QFETCH(double, startgeld);
        THvkKobuTournamentPartDefCatalog catalog;
        QVERIFY(catalog.SetAsJSONText(model(day, QStringLiteral("CAT"))));
        QCOMPARE(catalog.GetKey(), key);
        QCOMPARE(catalog.Count(), 13);
        for (int i = 0; i < catalog.Count(); ++i)
            QVERIFY2(catalog.GetItems(i)->ErrorState.isEmpty(),
                     qPrintable(catalog.GetItems(i)->ErrorState));

        TKOBUModelValueObject prices;
        readValueObject(QString::number(catalog.PriceTableID), prices);
        catalog.PriceTable().FillFrom(&prices);
        QCOMPARE(catalog.PriceTable().Count(), 6);

        // The demo prize money of a class A dressage.
        const THvkKobuTournamentPartDef *def = catalog.DefByKey(QStringLiteral("LP-DRE-A"));
        QVERIFY(def);
        QCOMPARE(def->NennGeld, nenngeld);
        QCOMPARE(def->StartGeld, startgeld);
        double geld = 500;
        double nenn = 0;
        double start = 0;
        double startOnly = 0;
        // Class and stars are joined into the form the price table lists, such as A or A*. The
        // fees go in as 0 and come back filled, which is why the answer says that they were
        // corrected.
        QCOMPARE(catalog.RecalcStartNenngeld(def->LPWB, def->Klasse + def->Sterne, def->TPTyp,
                                             def->EinzelMannschaft, geld, false, nenn, start,
                                             startOnly),
                 QStringLiteral("Nenngeld/Startgeld korrigiert"));
        // The catalogue stands alone here, without a show, so no surcharge is added: 7.5 for 2025,
        // where the show in aCompetitionFromTheCatalogueKeepsItsFees gets 10.
        QCOMPARE(nenn, nenngeld);
        QCOMPARE(start, startgeld);
    }

    void noCatalogueBefore2024()
    {
        // The last day before the 2024 catalogue starts. The server answers an empty object rather
        // than an error, and it is the model that refuses it.
        const QString answer = model(QStringLiteral("20231231"), QStringLiteral("CAT"));
        QCOMPARE(answer, QStringLiteral("{}"));
        THvkKobuTournamentPartDefCatalog catalog;
        try {
            // Reading is expected to throw, so QFAIL is reached only when it doesn't.
            catalog.SetAsJSONText(answer);
            QFAIL("read an empty catalogue");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Keine Daten für Prüfungskatalog vorhanden!"));
        }
    }

    // Every qualification the officials register answers has a short code in the
    // federation's table.
    void officialsQualificationsHaveShortCodes()
    {
        TKOBUModelValueObject table;
        readValueObject(QStringLiteral("1"), table);
        TKOBUOfficialsLookup lookup;
        lookup.FillFrom(&table);
        QVERIFY(lookup.Count() > 0);

        const auto number = [](const QJsonValue &aValue) {
            // The value is turned into text first and then into a number; text that is no number
            // gives -1.
            return KOBUText::TextToIntDef(JSONValueText(aValue), -1);
        };
        int qualifications = 0;
        for (const QString &last :
             {QStringLiteral("Meier"), QStringLiteral("Müller"), QStringLiteral("Schmitt"),
              QStringLiteral("Weiß"), QStringLiteral("Schulze")}) {
            // The name is put into the JSON without escaping, so the list above must stay free of
            // quotes and backslashes. Its umlaut and ß also take non-ASCII text through the
            // request.
            const QString search = QStringLiteral(R"({"last":"%1","first":"","ph":"0"})").arg(last);
            const QJsonArray found =
                QJsonDocument::fromJson(fConnector->Request(QStringLiteral("KOBUSEARCHO"), {search})
                                            .toString()
                                            .toUtf8())
                    .array();
            QVERIFY2(!found.isEmpty(), qPrintable(last));
            for (const QJsonValue &official : found) {
                for (const QJsonValue &q : official[QStringLiteral("Quali")].toArray()) {
                    const int f = number(q[QStringLiteral("f")]);
                    const int quali = number(q[QStringLiteral("q")]);
                    QVERIFY2(!lookup.Short(f, quali).isEmpty(),
                             qPrintable(QStringLiteral("%1: %2/%3").arg(last).arg(f).arg(quali)));
                    ++qualifications;
                }
            }
        }
        // Officials without qualifications would let the loops pass unchecked, so a minimum is
        // counted.
        QVERIFY(qualifications >= 7);
        // An unknown pair gives an empty text, which is what makes the check inside the loop able
        // to fail.
        QCOMPARE(lookup.Short(1, 99), QString());
    }

    // A competition set up from a catalogue definition gets the fees of the price table
    // and keeps them, with its day, through saving and reading back.
    void aCompetitionFromTheCatalogueKeepsItsFees()
    {
        TKOBUModelProjectHeader header;
        header.ID = 4712;
        TKOBUModelProjectHandling handling(&header);
        THvkKobuTournamentData *show = nullptr;
        readNewestShow(handling, show);
        QVERIFY(show);
        readCatalogue(show);
        THvkKobuTournamentPartDefCatalog *catalog = show->Catalog();
        // The ID is also the key under which priceTablesOfBothCatalogues reads the 2025 table.
        QCOMPARE(catalog->PriceTableID, qint64(9025));

        const THvkKobuTournamentPartDef *def = catalog->DefByKey(QStringLiteral("LP-DRE-A"));
        QVERIFY(def);
        auto *part = new THvkKobuTournamentPartData();
        // The list takes the new part at once. It has to belong to the show before the prices are
        // worked out, because the surcharge and the price table come from there.
        show->TournamentParts()->Add(part);
        part->InitFromTemplate(*def);
        // Day 2 is a position in the show's days, so its date depends on what was saved before:
        // the 5th once the Friday has been added, the 6th on the demo's two days.
        part->SetTDayStr(QStringLiteral("2"));
        // The row's 7,50 and 5,50 with the show's surcharge of 2,50.
        QCOMPARE(part->UpdatePrices(300, 0, false, false, false), QString());
        QCOMPARE(part->Geld, 300.0);
        QCOMPARE(part->NennGeld, 10.0);
        QCOMPARE(part->Startgeld, 5.5);
        // A late entry doubles the entry fee without the surcharge.
        part->HasLateEntry = true;
        QCOMPARE(part->UpdatePrices(300, 0, false, false, true),
                 QStringLiteral("Nenngeld/Startgeld korrigiert"));
        // Twice 7.5 is 15, and the surcharge of 2.5 is added once: 17.5.
        QCOMPARE(part->NennGeld, 17.5);

        const QVariantList args = show->GetArgsToSaveOnSync();
        QCOMPARE(fConnector->Request(QStringLiteral("KOBUSAVEMODEL"), args).toString(),
                 QStringLiteral("OK"));
        TKOBUModelProjectHandling again(&header);
        THvkKobuTournamentData *reloaded = nullptr;
        readNewestShow(again, reloaded);
        QVERIFY(reloaded);
        THvkKobuTournamentPartsData *parts = reloaded->TournamentParts();
        // Compared with the show in memory and not with a fixed number, since the tests before may
        // have added a competition. The new part was added last, so it is looked for at the end.
        QCOMPARE(parts->Count(), show->TournamentParts()->Count());
        const THvkKobuTournamentPartData *back = parts->GetItems(parts->Count() - 1);
        QCOMPARE(back->Number(), part->Number());
        QCOMPARE(back->TemplateID, QStringLiteral("LP-DRE-A"));
        QCOMPARE(back->Geld, 300.0);
        QCOMPARE(back->NennGeld, 17.5);
        QCOMPARE(back->Startgeld, 5.5);
        QCOMPARE(back->HasLateEntry, true);
        QCOMPARE(back->TDay, 2);
        // Compared with the part that was saved, because the date behind day 2 isn't fixed.
        QCOMPARE(back->TimeAsDayString(), part->TimeAsDayString());
    }
};

// Runs with a core application, without a GUI. The class is declared in this source file, so its
// moc output has to be included below it.
QTEST_GUILESS_MAIN(TestE2EServerModels)
#include "tst_e2e_servermodels.moc"
