/*
 * Checks the models that hang below a project handling: how a key travels from the project header
 * down to the tournament data, which version counts as the last, how versions are read from JSON,
 * and who owns what. Models are linked by passing the master to the constructor. The reading tests
 * instead let SetAsJSONText on the handling fill its version list, which they inspect through
 * Versions() and ids(). A refused read arrives as EKOBUError, and the versions read before it must
 * still be there.
 */
#include "KOBUError.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelTournament.h"

#include <QPointer>
#include <QTest>

namespace {

// Every time falls on the same day, so the hour alone decides the order. at(12) must equal the
// JSON time 2019-05-04T12:00:00.000Z, which means reading shifts nothing to local time.
TDateTime at(int aHour)
{
    return QDateToDateTime(QDate(2019, 5, 4), QTime(aHour, 0));
}

// The id goes out as a JSON string, not a number. aTime is inserted unchecked, which lets a test
// pass an impossible date.
QString version(int aID, const QString &aTime)
{
    return QStringLiteral("{\"MTyp\":\"VERSION\",\"id\":\"%1\",\"time\":\"%2\",\"owner\":\"lv\"}")
        .arg(aID)
        .arg(aTime);
}

// Reducing the list to its IDs lets one compare cover number, content and order of the versions.
QList<qint64> ids(const TKOBUModelProjectVersions &aVersions)
{
    QList<qint64> result;
    for (int i = 0; i < aVersions.VersionList().Count(); ++i)
        result << aVersions.VersionList().Item(i)->ID;
    return result;
}

} // namespace

class TestProjectVersions : public QObject
{
    Q_OBJECT

private slots:
    void keyChain()
    {
        // v gets no ID of its own, so the 4711 in V4711 can only come from the header, up through
        // versions and handling. The list repeats its master's key, while the version swaps the
        // letter H for V.
        TKOBUModelProjectHeader header;
        header.ID = 4711;
        TKOBUModelProjectHandling handling(&header);
        TKOBUModelProjectVersions *versions = handling.Versions();
        TKOBUModelProjectVersion v(versions);
        QCOMPARE(handling.GetKey(), QStringLiteral("H4711"));
        QCOMPARE(versions->GetKey(), QStringLiteral("H4711"));
        QCOMPARE(v.GetKey(), QStringLiteral("V4711"));
        QCOMPARE(v.Tournament()->GetKey(), QStringLiteral("V4711"));

        // Without the expected master.
        QCOMPARE(TKOBUModelProjectHandling().GetKey(), QStringLiteral("???"));
        // The placeholders differ in length between the classes, three or four question marks, and
        // are compared exactly.
        QCOMPARE(TKOBUModelProjectVersions().GetKey(), QStringLiteral("????"));
        QCOMPARE(TKOBUModelProjectVersion().GetKey(), QStringLiteral("???"));
        QCOMPARE(THvkKobuTournamentData().GetKey(), QStringLiteral("????"));
        // A master of another class counts as no master at all.
        TKOBUModelProjectHandling wrongMaster(&v);
        QCOMPARE(wrongMaster.GetKey(), QStringLiteral("???"));

        // The catalogue needs no master: its key is built from the date in ValidFrom.
        THvkKobuTournamentPartDefCatalog catalog;
        catalog.ValidFrom = QDateToDateTime(QDate(2019, 1, 1));
        QCOMPARE(catalog.GetKey(), QStringLiteral("CAT2019-01-01"));
    }

    void lastVersion_data()
    {
        // expected is an index into times, not a time.
        QTest::addColumn<QList<TDateTime>>("times");
        QTest::addColumn<int>("expected"); // -1: none
        // Indexes 1 and 2 tie at twelve o'clock; a later version must be strictly newer to replace
        // the one found.
        QTest::newRow("equal times give the first")
            << QList<TDateTime>{at(10), at(12), at(12)} << 1;
        QTest::newRow("latest wins") << QList<TDateTime>{at(12), at(10), at(11)} << 0;
        QTest::newRow("zero time never chosen") << QList<TDateTime>{0, at(9)} << 1;
        // -2.5 lies before the zero date and is no more eligible than 0, so a version needs a time
        // above zero.
        QTest::newRow("time before the zero date") << QList<TDateTime>{-2.5, 0} << -1;
        QTest::newRow("only zero times") << QList<TDateTime>{0, 0} << -1;
        QTest::newRow("no versions") << QList<TDateTime>{} << -1;
    }
    void lastVersion()
    {
        QFETCH(QList<TDateTime>, times);
        QFETCH(int, expected);
        TKOBUModelProjectVersions versions;
        for (TDateTime t : times) {
            // The list object is the version's master, and AddItem then takes over ownership.
            auto v = std::make_unique<TKOBUModelProjectVersion>(&versions);
            v->Time = t;
            versions.VersionList().AddItem(std::move(v));
        }
        TKOBUModelProjectVersion *last = versions.LastVersion();
        // Compares pointers, not times, as equal times could not tell index 1 from index 2. Item
        // is not called for -1.
        QCOMPARE(last, expected < 0 ? nullptr : versions.VersionList().Item(expected));
    }

    void handlingReadsVersionList()
    {
        TKOBUModelProjectHandling handling;
        QVERIFY(handling.SetAsJSONText(QStringLiteral("{\"vlist\":[%1,%2]}")
                                           .arg(version(1, "2019-05-04T10:00:00.000Z"),
                                                version(2, "2019-05-04T12:00:00.000Z"))));
        // Fetched once and used across the later reads, so a read must fill this same object and
        // not put a new one in its place.
        TKOBUModelProjectVersions *versions = handling.Versions();
        QCOMPARE(ids(*versions), (QList<qint64>{1, 2}));
        QCOMPARE(versions->VersionList().Item(1)->MasterModel(), versions);
        QCOMPARE(versions->VersionList().Item(1)->Owner, QStringLiteral("lv"));
        QCOMPARE(versions->LastVersion()->Time, at(12));

        // Versions already read stay; a value that is not an object is ignored.
        QVERIFY(handling.SetAsJSONText(
            QStringLiteral("{\"vlist\":[%1]}").arg(version(3, "2019-05-04T11:00:00.000Z"))));
        QVERIFY(handling.SetAsJSONText(QStringLiteral("[1,2]")));
        QCOMPARE(ids(*versions), (QList<qint64>{1, 2, 3}));
        // Three versions are held, yet the handling writes only its type code.
        QCOMPARE(handling.GetAsJSONText(), QStringLiteral("{\"MTyp\":\"HAND\"}"));
    }

    void badHandlingRaisesAndKeepsTheVersions_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        // An object without vlist raises, whereas a value that is no object at all is passed over
        // with true.
        QTest::newRow("no vlist") << "{\"MTyp\":\"HAND\"}"
                                  << "Wert 'vlist' nicht gefunden";
        QTest::newRow("vlist an object")
            << "{\"vlist\":{}}"
            << "Konvertierung von Object in Array wird nicht unterstützt";
        // Version 8 is valid and comes before version 9 with its month 13. As only version 1 may
        // remain afterwards, a read adds all its versions or none.
        QTest::newRow("invalid time") << "{\"vlist\":[" + version(8, "2019-05-04T10:00:00.000Z") +
                                             "," + version(9, "2019-13-04T10:00:00.000Z") + "]}"
                                      << "Error SetAsJSON Property: Time";
    }
    void badHandlingRaisesAndKeepsTheVersions()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        TKOBUModelProjectHandling handling;
        QVERIFY(
            handling.SetAsJSONText("{\"vlist\":[" + version(1, "2019-05-04T10:00:00.000Z") + "]}"));
        try {
            handling.SetAsJSONText(json);
            // Reached only if nothing was raised.
            QFAIL("the handling must refuse the value");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), error);
        }
        QCOMPARE(ids(*handling.Versions()), QList<qint64>{1});
        // Finds a version that a failed read left registered as a submodel although the list does
        // not show it.
        QCOMPARE(handling.Versions()->Submodels().size(), 1);
    }

    void versionOwnsShowAndCatalogue()
    {
        // Held by pointer so that the whole tree can be destroyed in mid-test.
        auto handling = std::make_unique<TKOBUModelProjectHandling>();
        TKOBUModelProjectVersions *versions = handling->Versions();
        QCOMPARE(handling->Versions(), versions);
        auto owned = std::make_unique<TKOBUModelProjectVersion>(versions);
        TKOBUModelProjectVersion *v = owned.get();
        versions->VersionList().AddItem(std::move(owned));

        // A QPointer turns null when its object is deleted, which is how the end of the test sees
        // that both went with the handling.
        QPointer<THvkKobuTournamentData> show = v->Tournament();
        QPointer<THvkKobuTournamentPartDefCatalog> catalog = v->Catalog();
        QCOMPARE(v->Tournament(), show.data());
        QCOMPARE(v->Catalog(), catalog.data());
        QCOMPARE(show->MasterModel(), v);
        QCOMPARE(show->GetModelToSave(), show.data());
        QCOMPARE(v->Submodels(), (QList<TKOBUModelBase *>{show.data(), catalog.data()}));
        QCOMPARE(v->property("Tournament").value<QObject *>(), show.data());

        handling.reset();
        QVERIFY(!show);
        QVERIFY(!catalog);
    }

    void showAndCatalogueRoundTrip()
    {
        THvkKobuTournamentData show;
        show.VANummer = QStringLiteral("319001");
        show.Nennschluss = at(18);
        show.AdditionalNenngeld = 2.5;
        show.LateEntry = true;
        // Comparing the text before and after covers each field that is written, without naming
        // them one by one.
        const QString text = show.GetAsJSONText();
        QVERIFY(text.contains(QStringLiteral("\"RegEnd\":\"2019-05-04T18:00:00.000Z\"")));
        THvkKobuTournamentData read;
        QVERIFY(read.SetAsJSONText(text));
        QCOMPARE(read.ErrorState, QString());
        QCOMPARE(read.GetAsJSONText(), text);

        THvkKobuTournamentPartDefCatalog catalog;
        QVERIFY(catalog.SetAsJSONText(QStringLiteral(
            "{\"MTyp\":\"CAT\",\"name\":\"LPO 2019\",\"from\":\"2019-01-01T00:00:00.000Z\","
            "\"version\":\"2\",\"PriceTable\":\"9000000001\",\"defs\":[]}")));
        QCOMPARE(catalog.ErrorState, QString());
        // 9000000001 does not fit into 32 bits, so the ID must be read from its string as a 64-bit
        // number.
        QCOMPARE(catalog.PriceTableID, Q_INT64_C(9000000001));
        QCOMPARE(catalog.GetKey(), QStringLiteral("CAT2019-01-01"));
    }
};

QTEST_GUILESS_MAIN(TestProjectVersions)
#include "tst_projectversions.moc"
