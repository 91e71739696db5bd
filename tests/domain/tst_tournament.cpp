#include "KOBUClock.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

namespace {

TDateTime day(int aYear, int aMonth, int aDay)
{
    return QDateToDateTime(QDate(aYear, aMonth, aDay));
}

QJsonValue parse(const QString &aText)
{
    const QJsonDocument doc = QJsonDocument::fromJson(aText.toUtf8());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

} // namespace

class TestTournament : public QObject
{
    Q_OBJECT

private slots:
    void daysFollowTheStoredString()
    {
        THvkKobuTournamentData show;
        show.DatesAsString = QStringLiteral("20190504;20190505;20190511");
        THvkKobuTournamentdays *days = show.TournamentDays();
        QCOMPARE(days->parent(), &show);
        QCOMPARE(days->Days(), 3);
        QCOMPARE(show.StartOfT(), day(2019, 5, 4));
        QCOMPARE(show.EndOfT(), day(2019, 5, 11));
        QCOMPARE(show.DaysAsDates(), QStringLiteral("04.-05.05.2019,11.05.2019"));

        // Changing the object does not change the show; the next read parses again.
        days->SetAsStorageString(QStringLiteral("20200101"));
        show.DatesAsString = QStringLiteral("20190601;ab.05.2019");
        QCOMPARE(show.TournamentDays(), days);
        QCOMPARE(days->Days(), 1);
        QCOMPARE(show.property("DaysAsDates").toString(), QStringLiteral("01.06.2019"));
        QCOMPARE(show.property("StartOfT").toDouble(), day(2019, 6, 1));
        QCOMPARE(qvariant_cast<QObject *>(show.property("TournamentDays")), days);
    }

    void computedValuesIgnoreWrites()
    {
        THvkKobuTournamentData show;
        show.DatesAsString = QStringLiteral("20190504");
        QVERIFY(show.setProperty("DaysAsDates", QStringLiteral("x")));
        QVERIFY(show.setProperty("StartOfT", 5.0));
        QVERIFY(show.setProperty("EndOfT", 5.0));
        QCOMPARE(show.DaysAsDates(), QStringLiteral("04.05.2019"));
        QCOMPARE(show.StartOfT(), day(2019, 5, 4));
        QCOMPARE(show.EndOfT(), day(2019, 5, 4));
        QCOMPARE(show.DatesAsString, QStringLiteral("20190504"));
        // Computed values are not stored.
        QVERIFY(!show.GetAsJSONText().contains(QStringLiteral("DaysAsDates")));
    }

    void catalogDate()
    {
        KOBUClock::ScopedSource clock(
            KOBUClock::Fixed(QDateTime(QDate(2025, 3, 1), QTime(10, 30))));
        THvkKobuTournamentData show;
        QCOMPARE(show.CatalogDate(), day(2025, 3, 1));
        show.DatesAsString = QStringLiteral("20190511;20190504130000");
        QCOMPARE(show.CatalogDate(), day(2019, 5, 4));
        QCOMPARE(show.Catalog(), nullptr);
    }

    void ownedObjectsAreChildren()
    {
        THvkKobuTournamentData show;
        QCOMPARE(show.Officials()->parent(), &show);
        QCOMPARE(show.QualiLookup()->parent(), &show);
        QCOMPARE(show.Settings()->parent(), &show);
        QCOMPARE(show.Settings()->MasterModel(), &show);
        QCOMPARE(qvariant_cast<QObject *>(show.property("Settings")), show.Settings());
        QCOMPARE(qvariant_cast<QObject *>(show.property("QualiLookup")), show.QualiLookup());

        // The fees: created on first access, tied to the show; a new list frees the old.
        THvkKobuTournamentFees *first = show.TournamentFees();
        QCOMPARE(show.TournamentFees(), first);
        QCOMPARE(first->parent(), &show);
        QCOMPARE(first->Tournament(), &show);
        QPointer<THvkKobuTournamentFees> old(first);
        auto next = std::make_unique<THvkKobuTournamentFees>();
        THvkKobuTournamentFees *nextRaw = next.get();
        show.SetTournamentFees(std::move(next));
        QVERIFY(old.isNull());
        QCOMPARE(show.TournamentFees(), nextRaw);
        QCOMPARE(nextRaw->parent(), &show);
        QCOMPARE(nextRaw->Tournament(), &show);
        show.SetTournamentFees(nullptr); // refused: the show keeps its list
        QCOMPARE(show.TournamentFees(), nextRaw);
    }

    void officialsAndFeesReadAndWritten()
    {
        THvkKobuTournamentData show;
        show.DatesAsString = QStringLiteral("20190504");
        show.Officials()->SetAsJSON(parse(
            QStringLiteral(R"([{"MTyp":"BASE","func":"R","quali":"3","ro":"False","days":"0"}])")));
        show.TournamentFees()->SetAsJSON(parse(
            QStringLiteral(R"([{"MTyp":"BASE","Amount":"12,5","Ident":"B","Text":"Box","Tax":"19",)"
                           R"("Max":"3","Mandatory":"True"}])")));
        const QString text = show.GetAsJSONText();
        QVERIFY2(
            text.contains(QStringLiteral(R"("VANr":"","Officials":[{"MTyp":"BASE","func":"R")")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(R"("Asso":)")), qPrintable(text));
        QVERIFY2(text.indexOf(QStringLiteral(R"("Officials")")) <
                     text.indexOf(QStringLiteral(R"("Asso")")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(
                     R"("Dates":"20190504","TournamentFees":[{"MTyp":"BASE","Amount":"12,5",)"
                     R"("Ident":"B","Text":"Box","Tax":"19","Max":"3","Mandatory":"True"}]})")),
                 qPrintable(text));

        THvkKobuTournamentData copy;
        copy.SetAsJSON(parse(text));
        QCOMPARE(copy.ErrorState, QString());
        QCOMPARE(copy.Officials()->Count(), 1);
        QCOMPARE(copy.Officials()->GetItems(0)->Func, QStringLiteral("R"));
        QCOMPARE(copy.TournamentFees()->Count(), 1);
        QCOMPARE(copy.TournamentFees()->GetItems(0)->Amount, 12.5);
        QCOMPARE(copy.GetAsJSONText(), text);
    }

    void getNextNumber_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<int>("next");
        QTest::newRow("none") << QList<int>{} << 1;
        QTest::newRow("3,7") << QList<int>{3, 7} << 8;
        QTest::newRow("7,3") << QList<int>{7, 3} << 8;
        QTest::newRow("negative") << QList<int>{-4} << 1;
        QTest::newRow("largest stays") << QList<int>{2147483647, 5} << 2147483647;
    }
    void getNextNumber()
    {
        QFETCH(QList<int>, parts);
        QFETCH(int, next);
        THvkKobuTournamentData show;
        QCOMPARE(show.NextNumber, 0);
        for (int number : parts) {
            auto part = std::make_unique<THvkKobuTournamentPartData>();
            part->SetNumber(number);
            show.TournamentParts()->Add(part.release());
        }
        show.NextNumber = 42; // recomputed from the parts
        QCOMPARE(show.GetNextNumber(), next);
        QCOMPARE(show.NextNumber, next);
    }

    void partsAreReadIntoTheShow()
    {
        THvkKobuTournamentData show;
        QCOMPARE(show.TournamentParts()->parent(), &show);
        QCOMPARE(qvariant_cast<QObject *>(show.property("TournamentParts")),
                 show.TournamentParts());
        QVERIFY(show.GetAsJSONText().contains(
            QStringLiteral(R"("RegEnd":"1899-12-30T00:00:00.000Z","Parts":[],"VANr":"")")));
        QJsonObject json = show.GetAsJSON().toObject();
        json.insert(QStringLiteral("Parts"),
                    parse(QStringLiteral(R"([{"MTyp":"CTOUP","Number":"2","TDay":"1"},)"
                                         R"({"MTyp":"CTOUP","Number":"4"}])")));
        json.insert(QStringLiteral("Dates"), QStringLiteral("20190504"));
        show.SetAsJSON(json);
        QCOMPARE(show.TournamentParts()->Count(), 2);
        THvkKobuTournamentPartData *first = show.TournamentParts()->GetItems(0);
        QCOMPARE(first->Tournament(), &show);
        QVERIFY(show.Submodels().contains(first));
        QCOMPARE(first->Time(), day(2019, 5, 4));
        QCOMPARE(show.GetNextNumber(), 5);
    }

    void maxZusatzgebuehr_data()
    {
        QTest::addColumn<QString>("configs");
        QTest::addColumn<double>("limit");
        const auto one = [](const QString &aValue) {
            return QStringLiteral(R"([{"MTyp":"VVO","name":"KOBU Zusatzgebühr","dt":"3",)"
                                  R"("value":"%1"}])")
                .arg(aValue);
        };
        QTest::newRow("decimal comma") << one(QStringLiteral("25,5")) << 25.5;
        QTest::newRow("no number") << one(QStringLiteral("abc")) << 0.0;
        QTest::newRow("negative") << one(QStringLiteral("-5")) << 0.0;
        QTest::newRow("missing") << QStringLiteral("[]") << 0.0;
    }
    void maxZusatzgebuehr()
    {
        QFETCH(QString, configs);
        QFETCH(double, limit);
        THvkKobuTournamentData show;
        show.Settings()->Configs()->SetAsJSON(parse(configs));
        QCOMPARE(show.MaxZusatzgebuehr(), limit);
    }

    void beforeLocalSaveStampsTheVersion()
    {
        const QDateTime now(QDate(2025, 3, 1), QTime(10, 30, 15));
        KOBUClock::ScopedSource clock(KOBUClock::Fixed(now));
        TKOBUModelProjectVersion version;
        THvkKobuTournamentData *show = version.Tournament();
        QCOMPARE(show->Catalog(), version.Catalog());
        show->BeforeLocalSave();
        QCOMPARE(version.Time, QDateToDateTime(now.date(), now.time()));

        THvkKobuTournamentData alone; // no version: nothing to stamp, no crash
        alone.BeforeLocalSave();
    }
};

QTEST_GUILESS_MAIN(TestTournament)
#include "tst_tournament.moc"
