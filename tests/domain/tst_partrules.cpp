/*
 * Checks the rules of a competition: values taken from its catalogue definition, ages and years,
 * choice lists, fees, start letters and the raised minimum age of horses. Each test builds a
 * TRulesFixture, points its part to a definition with use(), changes show, definition, prices or
 * configuration as needed and then asks the part. The part looks its definition up by TemplateID
 * and takes dates, surcharge and settings from the show, so these must be set before the call.
 * Several tests also use a part without a show to pin down what is left then.
 */
#include "DomainTestSupport.h"
#include "HvkBasicStringProcs.h"
#include "HvkUtilKobuDates.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include <QTest>

#include <limits>

using DomainTest::FillPriceTable;
using DomainTest::Parse;
using DomainTest::TPriceRow;
using Part = THvkKobuTournamentPartData;
using TDef = THvkKobuTournamentPartDef;

namespace {

// A version whose catalogue knows a few definitions and a price table, holding a show
// from 4 to 5 May 2024 with one competition.
struct TRulesFixture
{
    // Must stay the first member: show is fetched from it by its initialiser, and members are
    // initialised in the order of their declaration.
    TKOBUModelProjectVersion version;
    THvkKobuTournamentData *show = version.Tournament();
    TKOBUModelValueObject table;
    // Created without an owner and handed to the show's list at the end of the constructor. From
    // then on it knows the show; a Part on its own has no dates, surcharge or settings.
    Part *part = new Part();

    TRulesFixture()
    {
        // The days are written as year, month and day without separators and joined by semicolons.
        // The ages in the tests count from this year, 2024.
        show->DatesAsString = QStringLiteral("20240504;20240505");
        TDef *a = def(QStringLiteral("LP-A"));
        a->Klasse = QStringLiteral("A");
        // LP-A is the one definition here with limits for the prize money, 100 to 1000. The others
        // leave them unset, so any amount up to 999999999 passes.
        a->MinGeld = 100;
        a->MaxGeld = 1000;
        a->NennGeld = 7.5;
        a->StartGeld = 5;
        TDef *big = def(QStringLiteral("LP-S"));
        big->Klasse = QStringLiteral("S");
        TDef *volti = def(QStringLiteral("VOLTI"));
        volti->Klasse = QStringLiteral("A");
        volti->TPTyp = TLPO2008TPTyp::lpo2008ptVoltigieren;
        volti->NennGeld = 12;
        TDef *wb = def(QStringLiteral("WB"));
        // The WB definition differs in LPWB: its competitions get no price update and can be freed
        // from the surcharge.
        wb->LPWB = TLPO2008Type::lpo2008WBO;
        wb->NennGeld = 30;
        show->TournamentParts()->Add(part);
    }

    // A normal LP definition of the catalogue.
    TDef *def(const QString &aTemplateID)
    {
        auto d = std::make_unique<TDef>();
        d->TemplateID = aTemplateID;
        d->LPWB = TLPO2008Type::lpo2008LPO;
        d->TPTyp = TLPO2008TPTyp::lpo2008ptNormal;
        // The plain pointer is taken before the move. The catalogue owns the definition, and the
        // caller may go on changing it through this pointer.
        TDef *result = d.get();
        version.Catalog()->Add(std::move(d));
        return result;
    }
    TDef *use(const QString &aTemplateID)
    {
        part->TemplateID = aTemplateID;
        // Null when the catalogue does not know the ID. The part keeps the ID all the same, which
        // is how the tests get a competition without a definition.
        return version.Catalog()->ByTemplateID(aTemplateID);
    }
    void prices(const QList<TPriceRow> &aRows)
    {
        // An empty list gives a price table without rows, so that no entry can be found.
        FillPriceTable(table, aRows);
        version.Catalog()->PriceTable().FillFrom(&table);
    }
    // The configuration values of the raised horse age; "-" leaves one out.
    void horseAgeConfig(const QString &aProcedures, const QString &aDate)
    {
        // With both values left out an empty array is read, and MinHorseAge falls back on its
        // built-in list and date.
        QStringList values;
        const QString value = QStringLiteral(R"({"MTyp":"VVO","name":"%1","dt":"3","value":"%2"})");
        if (aProcedures != u'-')
            values << value.arg(KOBUConfigName::MinHorseAgeRV.toString(), aProcedures);
        if (aDate != u'-')
            values << value.arg(KOBUConfigName::MinHorseAgeDate.toString(), aDate);
        show->Settings()->Configs()->SetAsJSON(Parse(u'[' + values.join(u',') + u']'));
    }
};

// A price row of LP normal competitions of the classes A and S up to 10000.
TPriceRow priceRow(const TPriceRow &aChanges)
{
    TPriceRow row = {{"lpwb", "lp"}, {"TN", "x"},        {"EM", "*"},   {"Klassen", "A;S"},
                     {"gpvon", "0"}, {"gpbis", "10000"}, {"ENOK", "x"}, {"STNEOK", "x"},
                     {"EiVA", "12"}, {"NGVA", "7,5"},    {"SGVA", "5"}};
    // Changes overwrite the columns of the base row or add new ones such as "gpvor"; an empty
    // value blanks a column.
    for (auto it = aChanges.cbegin(); it != aChanges.cend(); ++it)
        row[it.key()] = it.value();
    return row;
}

// Ends with a line break because a second message may follow directly. It is there even when
// nothing follows.
const QString kPreisgeld = QStringLiteral("Preisgeld zurückgesetzt\r\n");

} // namespace

// Each data row builds a fresh fixture, so changed definitions, fees or settings do not reach the
// next row.
class TestPartRules : public QObject
{
    Q_OBJECT

private slots:
    void readFromTheDefinition()
    {
        TRulesFixture f;
        TDef *d = f.use(QStringLiteral("LP-A"));
        // The definition is changed after the part has taken its ID. The part must see this, since
        // it reads these values from the catalogue and keeps no copy.
        d->Ausruestung = QStringLiteral("Trense");
        d->Sterne = QStringLiteral("*");
        d->GespannArt = QStringLiteral("Zweispänner");
        d->Pruefungssschluessel = QStringLiteral("LP-DRE-A");
        d->Richtverfahren = QStringLiteral("402");
        d->Disziplin = QStringLiteral("Dressur");
        d->Hindernishoehe = 110;
        Part &p = *f.part;
        QCOMPARE(p.Ausr(), QStringLiteral("Trense"));
        QCOMPARE(p.Klasse(), QStringLiteral("A"));
        QCOMPARE(p.Stars(), QStringLiteral("*"));
        QCOMPARE(p.GespannArt(), QStringLiteral("Zweispänner"));
        QCOMPARE(p.PrKey(), QStringLiteral("LP-DRE-A"));
        QCOMPARE(p.PruefRichtlinienNr(), QStringLiteral("402"));
        QCOMPARE(p.DIS(), QStringLiteral("Dressur"));
        QCOMPARE(p.Hindernishoehe(), 110);
        QCOMPARE(p.LPWB(), QStringLiteral("LP"));
        QCOMPARE(p.MinGeld(), 100.0);
        QCOMPARE(p.MaxGeld(), 1000.0);
        f.use(QStringLiteral("WB"));
        QCOMPARE(p.LPWB(), QStringLiteral("WB"));
        // A definition without a maximum reads as this large amount, so that comparing with it
        // never limits the prize money.
        QCOMPARE(p.MaxGeld(), 999999999.0);

        // An unknown definition reads as none; writing the computed values is ignored.
        f.use(QStringLiteral("GIBTSNICHT"));
        for (const char *name : {"Ausr", "Klasse", "Stars", "GespannArt", "PrKey",
                                 "PruefRichtlinienNr", "LPWB", "Aufgaben", "LKL", "PferdeAlterL"}) {
            // setProperty answers true just for a declared property that can be written. The write
            // is thus accepted, but the value read afterwards is still the computed one.
            QVERIFY2(p.setProperty(name, QStringLiteral("x")), name);
            QVERIFY2(p.property(name).toString().isEmpty(), name);
        }
        QVERIFY(p.setProperty("DIS", QStringLiteral("x")));
        // The one text here that does not read as empty without a definition.
        QCOMPARE(p.DIS(), QStringLiteral("no Template"));
        QCOMPARE(p.Hindernishoehe(), 0);
        QCOMPARE(p.MinGeld(), 0.0);
        QCOMPARE(p.MaxGeld(), 999999999.0);
    }

    void surchargeOfTheShow_data()
    {
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<bool>("inShow");
        QTest::addColumn<bool>("noLKforWB");
        QTest::addColumn<double>("surcharge");
        QTest::newRow("LP") << "LP-A" << true << true << 2.5;
        QTest::newRow("WB") << "WB" << true << false << 2.5;
        // The flag NoLKforWB frees WB competitions from the surcharge. The LP row has the flag set
        // as well and still pays 2.5.
        QTest::newRow("WB without surcharge") << "WB" << true << true << 0.0;
        QTest::newRow("no show") << "LP-A" << false << false << 0.0;
    }
    void surchargeOfTheShow()
    {
        QFETCH(QString, templateID);
        QFETCH(bool, inShow);
        QFETCH(bool, noLKforWB);
        QFETCH(double, surcharge);
        TRulesFixture f;
        f.show->AdditionalNenngeld = 2.5;
        f.show->NoLKforWB = noLKforWB;
        TDef *d = f.use(templateID);
        Part alone;
        // The part without a show has nowhere to take a surcharge from. Its definition reaches it
        // through InitFromTemplate below.
        Part &p = inShow ? *f.part : alone;
        QCOMPARE(p.AdditionalNennGeld(), surcharge);
        // A new competition's fee carries the same surcharge; so late entry doubles the
        // fee without it (30 with WB and no surcharge: 60, not 57,50).
        p.InitFromTemplate(*d);
        QCOMPARE(p.NennGeld, d->NennGeld + surcharge);
    }

    void initFromTemplate()
    {
        TRulesFixture f;
        f.show->AdditionalNenngeld = 2.5;
        auto *other = new Part();
        // The highest number in the show is 7, so the part gets 8.
        other->SetNumber(7);
        f.show->TournamentParts()->Add(other);
        TDef d;
        d.TemplateID = QStringLiteral("LP-A");
        d.Bezeichnung1 = QStringLiteral("Dressurprüfung");
        d.Bezeichnung2 = QStringLiteral("Kl. A");
        // Prize money starts at the definition's minimum, rounded to cents with half a cent going
        // up: 100.005 gives 100.01.
        d.MinGeld = 100.005;
        d.Ehrenpreis = QStringLiteral("Schleifen");
        d.Zuechterpraemie = QStringLiteral("ZP");
        d.HorseTyp = TVHorseType::htPony;
        d.PferdeAlter = QStringLiteral("4-6j.");
        d.Teilnehmerkreis = QStringLiteral("Junioren");
        d.Leistungsklassen = QStringLiteral("5-7");
        d.NennGeld = 7.5;
        d.StartGeld = 5;
        d.Startfolge = TVStartSeqType::sqtnormal;
        d.EinsatzPro = TVTCWHoPays::wpPair;
        d.MinAgeReiter = 10;
        Part &p = *f.part;
        // Set beforehand to see what a new definition does to them: day and time of day are reset,
        // the title text stays.
        p.TDay = 2;
        p.TimeOfDay = TVTournamentPartDayTime::tpdtMorning;
        p.TitleText = QStringLiteral("bleibt");
        // The definition given is used, not the catalogue's one of the same key.
        p.InitFromTemplate(d);
        QCOMPARE(p.TemplateID, QStringLiteral("LP-A"));
        QCOMPARE(p.Number(), 8);
        QCOMPARE(p.Bezeichnung1, QStringLiteral("Dressurprüfung"));
        QCOMPARE(p.Bezeichnung2, QStringLiteral("Kl. A"));
        QCOMPARE(p.Geld, 100.01);
        QCOMPARE(p.AddPricesE, QStringLiteral("Schleifen"));
        QCOMPARE(p.AddPricesZP, QStringLiteral("ZP"));
        QCOMPARE(p.HorseTyp, TVHorseType::htPony);
        QCOMPARE(p.PferdeAlter, QStringLiteral("4-6j."));
        QCOMPARE(p.Teilnehmerkreis, QStringLiteral("Junioren"));
        QCOMPARE(p.Leistungsklassen, QStringLiteral("5-7"));
        QCOMPARE(p.VN, 15);
        QCOMPARE(p.TDay, 0);
        QCOMPARE(p.TimeOfDay, TVTournamentPartDayTime::tpdtNone);
        // The fee of 7.5 plus the show's surcharge of 2.5. The start fee gets no surcharge.
        QCOMPARE(p.NennGeld, 10.0);
        QCOMPARE(p.Startgeld, 5.0);
        QCOMPARE(p.SF, TVStartSeqType::sqtnormal);
        QCOMPARE(p.EiNotForm, TVTCWHoPays::wpPair);
        // Junioren: 0 to 18, the youngest rider age of the definition raises the minimum.
        QCOMPARE(p.MinAge, 10);
        QCOMPARE(p.MaxAge, 18);
        QCOMPARE(p.TitleText, QStringLiteral("bleibt"));

        // A part without show keeps its number.
        Part alone;
        alone.SetNumber(3);
        // There is no list of competitions to count in, so the number 3 stays, and without a show
        // no surcharge is added to 7.5.
        alone.InitFromTemplate(d);
        QCOMPARE(alone.Number(), 3);
        QCOMPARE(alone.NennGeld, 7.5);
    }

    void changeTemplate()
    {
        TRulesFixture f;
        Part &p = *f.part;
        // All these values belong to the competition and not to its definition. ChangeTemplate
        // must keep them, whereas InitFromTemplate sets number, money and day anew. MaxAge is the
        // exception: it follows the participants.
        p.SetNumber(4);
        p.Geld = 250;
        p.NennGeld = 9;
        p.Startgeld = 4;
        p.TDay = 1;
        p.Bezeichnung2 = QStringLiteral("eigene");
        p.SetAufgabeText(QStringLiteral("Text"));
        p.MaxAge = 40;
        TDef d;
        d.TemplateID = QStringLiteral("LP-S");
        d.Bezeichnung1 = QStringLiteral("Springprüfung");
        d.Ehrenpreis = QStringLiteral("E");
        d.Zuechterpraemie = QStringLiteral("Z");
        d.HorseTyp = TVHorseType::htHorse;
        d.PferdeAlter = QStringLiteral("5j.+ält.");
        d.Teilnehmerkreis = QStringLiteral("Reiter");
        d.Leistungsklassen = QStringLiteral("1-3");
        d.Startfolge = TVStartSeqType::sqtrandom;
        d.EinsatzPro = TVTCWHoPays::wpTN;
        p.ChangeTemplate(d);
        QCOMPARE(p.TemplateID, QStringLiteral("LP-S"));
        QCOMPARE(p.Bezeichnung1, QStringLiteral("Springprüfung"));
        // The new definition has no second title, and an empty one does not overwrite the user's
        // own.
        QCOMPARE(p.Bezeichnung2, QStringLiteral("eigene"));
        QCOMPARE(p.AddPricesE, QStringLiteral("E"));
        QCOMPARE(p.AddPricesZP, QStringLiteral("Z"));
        QCOMPARE(p.HorseTyp, TVHorseType::htHorse);
        QCOMPARE(p.PferdeAlter, QStringLiteral("5j.+ält."));
        QCOMPARE(p.Leistungsklassen, QStringLiteral("1-3"));
        QCOMPARE(p.SF, TVStartSeqType::sqtrandom);
        QCOMPARE(p.EiNotForm, TVTCWHoPays::wpTN);
        // "Reiter" stands for the ages 22 to 99, so the 40 set above is replaced.
        QCOMPARE(p.MinAge, 22);
        QCOMPARE(p.MaxAge, 99);
        QCOMPARE(p.Number(), 4);
        QCOMPARE(p.Geld, 250.0);
        QCOMPARE(p.NennGeld, 9.0);
        QCOMPARE(p.Startgeld, 4.0);
        QCOMPARE(p.TDay, 1);
        QCOMPARE(p.AufgabeText(), QStringLiteral("Text"));

        // Free participants keep the ages.
        d.Teilnehmerkreis = QStringLiteral("Vereinsmitglieder");
        d.Bezeichnung2 = QStringLiteral("Kl. S");
        p.MinAge = 12;
        p.MaxAge = 30;
        // This time the second title is filled and does replace "eigene". The participants are no
        // known group, so 12 and 30 are kept.
        p.ChangeTemplate(d);
        QCOMPARE(p.Bezeichnung2, QStringLiteral("Kl. S"));
        QCOMPARE(p.MinAge, 12);
        QCOMPARE(p.MaxAge, 30);
    }

    void ages_data()
    {
        QTest::addColumn<int>("minAge");
        QTest::addColumn<int>("maxAge");
        QTest::addColumn<int>("minYear");
        QTest::addColumn<int>("maxYear");
        QTest::addColumn<QString>("classes");
        // A year is 2024 minus the age: 18 gives 2006. With the minimum 0 just the other end is
        // named, by its last two digits, as "06+jün.".
        QTest::newRow("juniors") << 0 << 18 << 2024 << 2006 << "06+jün.";
        // A maximum of 99 means no upper limit, so only 2024 - 22 = 2002 is named. With both ends
        // limited, as in the next row, the text is a range.
        QTest::newRow("riders") << 22 << 99 << 2002 << 1925 << "02+ält.";
        QTest::newRow("young riders") << 19 << 21 << 2005 << 2003 << "05-03";
        QTest::newRow("all") << 0 << 99 << 2024 << 1925 << "";
        // The two digits must not come out negative: 2024 - 2030 = -6 is shown as 94.
        QTest::newRow("before the year 0") << 2030 << 2040 << -6 << -16 << "94+ält.";
        // 2024 minus the smallest int would overflow, so the year stops at the largest int,
        // 2147483647, and shows as 47. The other end still fits: 2024 - 2147483647 = -2147481623.
        QTest::newRow("extreme ages")
            << std::numeric_limits<int>::min() << std::numeric_limits<int>::max()
            << std::numeric_limits<int>::max() << -2147481623 << "47+ält.";
    }
    void ages()
    {
        QFETCH(int, minAge);
        QFETCH(int, maxAge);
        QFETCH(int, minYear);
        QFETCH(int, maxYear);
        QFETCH(QString, classes);
        TRulesFixture f;
        Part &p = *f.part;
        p.MinAge = minAge;
        p.MaxAge = maxAge;
        QCOMPARE(p.MinYear(), minYear);
        QCOMPARE(p.MaxYear(), maxYear);
        QCOMPARE(p.AgeClasses(), classes);
    }

    void yearsSetTheAges()
    {
        TRulesFixture f;
        Part &p = *f.part;
        p.SetMinYear(2010);
        // The reverse way: 2024 - 2010 = 14.
        QCOMPARE(p.MinAge, 14);
        p.SetMinYear(2030);
        // A year after the show would give the age -6, so the minimum becomes 0, which means no
        // limit.
        QCOMPARE(p.MinAge, 0);
        p.SetMaxYear(2000);
        QCOMPARE(p.MaxAge, 24);
        p.SetMaxYear(2025);
        // Here too the age would be negative, but for the maximum "no limit" is 99.
        QCOMPARE(p.MaxAge, 99);
        p.SetMaxYear(std::numeric_limits<int>::min());
        // The difference does not fit into an int and stops at the largest one.
        QCOMPARE(p.MaxAge, std::numeric_limits<int>::max());
        // The competition's own day counts first.
        f.show->DatesAsString = QStringLiteral("20241231;20250101");
        p.TDay = 2;
        p.SetMinYear(2010);
        // Day 2 is 1 January 2025, so 2025 - 2010 = 15. With the first day of the show it would be
        // 14.
        QCOMPARE(p.MinAge, 15);
        QCOMPARE(p.MinYear(), 2010);
    }

    void einsatz_data()
    {
        QTest::addColumn<QString>("stars");
        QTest::addColumn<double>("startgeld");
        QTest::addColumn<QString>("text");
        // Without a start fee there is a single amount, named "Einsatz".
        QTest::newRow("no start fee") << "2*" << 0.0 << "Einsatz: 7,50";
        // Two stars switch to the short labels; one star and none keep the long ones.
        QTest::newRow("two stars") << "2*" << 5.0 << "Nenng.: 7,50 Startg.: 5,00";
        QTest::newRow("one star") << "1*" << 5.0 << "Nenngeld: 7,50 Startgeld: 5,00";
        QTest::newRow("no stars") << "" << 5.0 << "Nenngeld: 7,50 Startgeld: 5,00";
    }
    void einsatz()
    {
        QFETCH(QString, stars);
        QFETCH(double, startgeld);
        QFETCH(QString, text);
        TRulesFixture f;
        f.use(QStringLiteral("LP-A"))->Sterne = stars;
        // Just below 7.5, so the text must come from rounding to cents. Cutting off would show
        // 7,49.
        f.part->NennGeld = 7.499999999999999;
        f.part->Startgeld = startgeld;
        QCOMPARE(f.part->Einsatz(), text);
    }

    void aufgaben()
    {
        TRulesFixture f;
        TDef *d = f.use(QStringLiteral("LP-A"));
        d->Aufgaben = QStringLiteral("A1,A3/A5, A6,A3/A7");
        // An entry with a slash first offers its part before the slash: A3/A5 gives A3 and A3/A5.
        // A3/A7 adds no second A3, and the blank before A6 is dropped.
        QCOMPARE(f.part->Aufgaben(), QStringLiteral("A1;A3;A3/A5;A6;A3/A7"));
        d->Aufgaben.clear();
        QCOMPARE(f.part->Aufgaben(), QString());
    }

    void performanceClasses_data()
    {
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<QString>("classes");
        QTest::addColumn<QString>("choices");
        // For LP the choices are the combinations of 0, 6 and 7, with the definition's own text 5
        // at the end.
        QTest::newRow("LP") << "LP-A"
                            << "5"
                            << "0;6,0;7,0;6,7,0;6;6,7;7;5";
        // When the text contains "ohne", each choice is followed by the same one with ",ohne"
        // added: "6,0" and "6,0,ohne". The definition's own text is treated in this way too.
        QTest::newRow("LP ohne")
            << "LP-A"
            << "ohne"
            << "0;0,ohne;6,0;6,0,ohne;7,0;7,0,ohne;6,7,0;6,7,0,ohne;6;6,ohne;6,7;6,7,ohne;7;"
               "7,ohne;ohne;ohne,ohne;";
        // For WB the definition's text comes first, then the combinations of the classes it names;
        // 0 is not offered.
        QTest::newRow("WB") << "WB"
                            << "6-7"
                            << "6-7;6;6,7;7;";
        QTest::newRow("WB ohne") << "WB"
                                 << "6 ohne"
                                 << "6 ohne;6 ohne,ohne;6;6,ohne;";
    }
    void performanceClasses()
    {
        QFETCH(QString, templateID);
        QFETCH(QString, classes);
        QFETCH(QString, choices);
        TRulesFixture f;
        f.use(templateID)->Leistungsklassen = classes;
        QCOMPARE(f.part->LKL(), choices);
    }

    void choiceTexts()
    {
        TRulesFixture f;
        Part &p = *f.part;
        p.NennGeld = 12.5;
        // Setting the flag through this property also proposes the entry fee of 12.5 as late entry
        // fee, and clearing it sets that back to 0. The plain field HasLateEntry would not do so.
        p.setProperty("HasLateEntryForm", true);
        QVERIFY(p.HasLateEntry);
        QCOMPARE(p.LateEntry, 12.5);
        p.setProperty("HasLateEntryForm", false);
        QVERIFY(!p.HasLateEntry);
        QCOMPARE(p.LateEntry, 0.0);

        // The numbers are cast to the enum, so 11 and -1 lie outside its texts and must give an
        // empty text rather than read past the end. 9 and 10 share one text.
        const QList<std::pair<int, QString>> horses = {
            {0, "unbekannt"}, {9, "Pferde/G-Ponys"}, {10, "Pferde/G-Ponys"}, {11, ""}, {-1, ""}};
        for (const auto &[typ, text] : horses) {
            p.HorseTyp = TVHorseType(typ);
            QCOMPARE(p.HorseTypAsString(), text);
        }
        QCOMPARE(SemiCount(Part::HorseTypes()), 11);

        const QList<std::pair<int, QString>> payers = {
            {1, ""},           {2, "Paar"},     {3, "Quadrille"}, {4, "Gruppe"},
            {5, "Mannschaft"}, {6, "Stafette"}, {7, ""}};
        for (const auto &[who, text] : payers) {
            p.EiNotForm = TVTCWHoPays(who);
            QCOMPARE(p.WhoPaysAsString(), text);
        }

        p.TimeOfDay = TVTournamentPartDayTime::tpdtNone;
        // No time of day reads as a single blank, not as an empty text.
        QCOMPARE(p.TimeOfDayAsString(), QStringLiteral(" "));
        p.TimeOfDay = TVTournamentPartDayTime::tpdtNoon;
        QCOMPARE(p.TimeOfDayAsString(), QStringLiteral("mittags"));
        p.SF = TVStartSeqType::sqtRidername;
        QCOMPARE(p.SFAsString(), QStringLiteral("Reitername"));

        // The list begins with an empty choice, which belongs to the value 0, shown as an empty
        // text.
        QCOMPARE(p.MaxHorsesList(), QStringLiteral(";1;2;3"));
        QCOMPARE(p.MaxHorsesAsString(), QString());
        p.setProperty("MaxHorsesAsString", QStringLiteral("2"));
        QCOMPARE(p.MaxHorses, 2);
        QCOMPARE(p.MaxHorsesList(), QStringLiteral(";1;2;3"));
        p.setProperty("MaxRidersAsString", QStringLiteral("5"));
        QCOMPARE(p.MaxRidersAsString(), QStringLiteral("5"));
        // 5 is not among the fixed choices and is added at the end so that the present value can
        // be selected. The 2 above was already there and is not repeated.
        QCOMPARE(p.MaxRidersList(), QStringLiteral(";1;2;3;5"));
        p.setProperty("MaxRidersAsString", QStringLiteral("viele"));
        // A text that is no number counts as 0 and replaces the former 5.
        QCOMPARE(p.MaxRiders, 0);

        p.Teilnehmerkreis = QStringLiteral("Junioren");
        QCOMPARE(p.TeilnehmerkreisL(), KobuParticipantNames(3));
        p.Teilnehmerkreis = QStringLiteral("Vereinsmitglieder");
        // Free text that is none of the known groups is added behind them, so the present value
        // stays selectable.
        QCOMPARE(p.TeilnehmerkreisL(), KobuParticipantNames(3) + ";Vereinsmitglieder");
    }

    void horseAgeChoices()
    {
        TRulesFixture f;
        TDef *d = f.use(QStringLiteral("LP-A"));
        d->PferdeAlter = QStringLiteral("4-6j.");
        // The definition's own age goes in front of the choices derived from it. For "4 jähr."
        // below nothing is put in front.
        QCOMPARE(f.part->PferdeAlterL(), "4-6j.;" + KobuHorseAgeChoices(d->PferdeAlter));
        d->PferdeAlter = QStringLiteral("4 jähr.");
        QCOMPARE(f.part->PferdeAlterL(), KobuHorseAgeChoices(d->PferdeAlter));
    }

    void sockelBetrag_data()
    {
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<int>("typ");
        QTest::addColumn<int>("eiNotForm");
        QTest::addColumn<double>("sockel");
        QTest::addColumn<double>("geld");
        QTest::addColumn<double>("allowed");
        // The amount asked for (sockel) goes in, and the amount allowed comes out. At 5000 prize
        // money nothing is allowed, whatever the payer.
        QTest::newRow("large prize money") << "VOLTI" << 4 << 1 << 10.0 << 5000.0 << 0.0;
        // Compare with "vaulting unknown": the same input with 1000 instead of 2000 prize money
        // allows the full 10.
        QTest::newRow("over 1500") << "VOLTI" << 4 << 0 << 10.0 << 2000.0 << 5.0;
        // Of 10 asked for 5 are allowed; eventing and driving allow 20 of 30.
        QTest::newRow("normal") << "LP-A" << 1 << 0 << 10.0 << 100.0 << 5.0;
        QTest::newRow("eventing") << "LP-A" << 2 << 0 << 30.0 << 100.0 << 20.0;
        QTest::newRow("driving") << "LP-A" << 3 << 0 << 30.0 << 100.0 << 20.0;
        // For vaulting the limit depends on who pays: 5 for a single, 7.5 for a pair, 15 for a
        // group or relay. Payers without a limit of their own, 0 and 7, keep the 10.
        QTest::newRow("vaulting single") << "VOLTI" << 4 << 1 << 10.0 << 1000.0 << 5.0;
        QTest::newRow("vaulting pair") << "VOLTI" << 4 << 2 << 10.0 << 1000.0 << 7.5;
        QTest::newRow("vaulting group") << "VOLTI" << 4 << 4 << 30.0 << 1000.0 << 15.0;
        QTest::newRow("vaulting relay") << "VOLTI" << 4 << 6 << 30.0 << 1000.0 << 15.0;
        QTest::newRow("vaulting unknown") << "VOLTI" << 4 << 0 << 10.0 << 1000.0 << 10.0;
        QTest::newRow("vaulting x1") << "VOLTI" << 4 << 7 << 10.0 << 1000.0 << 10.0;
        // A type without a limit passes the amount on, but rounded to cents with the half going
        // up.
        QTest::newRow("unknown type") << "LP-A" << 0 << 0 << 10.005 << 100.0 << 10.01;
        QTest::newRow("no template") << "" << 0 << 0 << 12.0 << 100.0 << 12.0;
        // A negative amount gives 0 for types 0 to 4 and at all three levels of prize money, so it
        // can never lower a fee.
        for (int typ = 0; typ <= 4; ++typ) {
            for (double geld : {100.0, 2000.0, 5000.0})
                QTest::addRow("negative, type %d, %g", typ, geld)
                    << "LP-A" << typ << 2 << -10.0 << geld << 0.0;
        }
    }
    void sockelBetrag()
    {
        QFETCH(QString, templateID);
        QFETCH(int, typ);
        QFETCH(int, eiNotForm);
        QFETCH(double, sockel);
        QFETCH(double, geld);
        QFETCH(double, allowed);
        TRulesFixture f;
        // The empty ID has no definition, so there is no type to set in that row.
        if (TDef *d = f.use(templateID))
            d->TPTyp = TLPO2008TPTyp(typ);
        f.part->EiNotForm = TVTCWHoPays(eiNotForm);
        QCOMPARE(f.part->CheckSockelBertrag(sockel, geld), allowed);
    }

    void updatePrices_data()
    {
        // In each row the "Before" columns are the fees the part starts with, geld to late are the
        // arguments, and the "After" columns are what the part must hold then. The text is what
        // the first call reports, and again is what a second, equal call reports.
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<QList<TPriceRow>>("rows");
        QTest::addColumn<double>("surcharge");
        QTest::addColumn<int>("eiNotForm");
        QTest::addColumn<double>("nennBefore");
        QTest::addColumn<double>("startBefore");
        QTest::addColumn<double>("geld");
        QTest::addColumn<double>("sockel");
        QTest::addColumn<bool>("onlyEinsatz");
        QTest::addColumn<bool>("notPaid");
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("geldAfter");
        QTest::addColumn<double>("nennAfter");
        QTest::addColumn<double>("startAfter");
        QTest::addColumn<QString>("again");

        const QList<TPriceRow> split = {priceRow({})};
        const QList<TPriceRow> none;
        const QString korrigiert = QStringLiteral("Nenngeld/Startgeld korrigiert");
        const QString notFound = QStringLiteral("Keinen Eintrag gefunden");
        // The given prize money is stored even though no definition is found, while the fees stay
        // at 1 and 2.
        QTest::newRow("no template")
            << "GIBTSNICHT" << split << 0.0 << 0 << 1.0 << 2.0 << 500.0 << 0.0 << false << false
            << false << "Prüfungsdefinition nicht gefunden." << 500.0 << 1.0 << 2.0
            << "Prüfungsdefinition nicht gefunden.";
        // A WB competition stores prize money and base amount and then stops without a message.
        // Neither the surcharge nor the late entry changes the fees.
        QTest::newRow("WB") << "WB" << split << 2.5 << 0 << 1.0 << 2.0 << 500.0 << 3.0 << false
                            << false << true << "" << 500.0 << 1.0 << 2.0 << "";
        // 1500 is cut to the maximum of 1000. The second call gets 1500 again and so reports it
        // again.
        QTest::newRow("above the maximum")
            << "LP-A" << split << 0.7 << 0 << 8.2 << 5.0 << 1500.0 << 0.0 << false << false << false
            << kPreisgeld << 1000.0 << 8.2 << 5.0 << kPreisgeld;
        // Both messages come together, the prize money first. In the second call the fees already
        // match the row, so just the first one is left.
        QTest::newRow("above the maximum, fees corrected")
            << "LP-A" << split << 0.0 << 0 << 1.0 << 5.0 << 1500.0 << 0.0 << false << false << false
            << kPreisgeld + korrigiert << 1000.0 << 7.5 << 5.0 << kPreisgeld;
        QTest::newRow("below the minimum")
            << "LP-A" << split << 0.0 << 0 << 7.5 << 5.0 << 50.0 << 0.0 << false << false << false
            << kPreisgeld << 100.0 << 7.5 << 5.0 << kPreisgeld;
        // Vaulting needs no price row: the table is empty, and still no missing entry is reported.
        // The two fees are corrected and reported separately.
        QTest::newRow("vaulting") << "VOLTI" << none << 2.0 << 1 << 0.0 << 0.0 << 500.0 << 5.0
                                  << false << false << false
                                  << "Einsatz korrigiert\r\nStartgeld korrigiert" << 500.0 << 17.0
                                  << 8.0 << "";
        // A competition that is not paid out has no start fee: the 8 becomes 0.
        QTest::newRow("vaulting, not paid out")
            << "VOLTI" << none << 2.0 << 1 << 0.0 << 8.0 << 500.0 << 5.0 << false << true << false
            << "Einsatz korrigiert\r\nStartgeld korrigiert" << 500.0 << 17.0 << 0.0 << "";
        QTest::newRow("vaulting start fee only")
            << "VOLTI" << none << 2.0 << 1 << 17.0 << 0.0 << 500.0 << 5.0 << false << false << false
            << "Startgeld korrigiert" << 500.0 << 17.0 << 8.0 << "";
        QTest::newRow("vaulting relay, late")
            << "VOLTI" << none << 2.0 << 6 << 0.0 << 8.0 << 500.0 << 5.0 << false << false << true
            << "Einsatz korrigiert" << 500.0 << 26.0 << 8.0 << "";
        // The fee of the row plus the surcharge: 7.5 + 0.7 = 8.2. Comparing must allow for the
        // inexact doubles, or the fee would be reported as corrected.
        QTest::newRow("split row, fees right")
            << "LP-A" << split << 0.7 << 0 << 8.2 << 5.0 << 500.0 << 0.0 << false << false << false
            << "" << 500.0 << 8.2 << 5.0 << "";
        // The base amount goes into the entry fee and not into the start fee: 7.5 + 0.7 + 3 =
        // 11.2.
        QTest::newRow("split row with base amount")
            << "LP-A" << split << 0.7 << 0 << 1.0 << 1.0 << 500.0 << 3.0 << false << false << false
            << korrigiert << 500.0 << 11.2 << 5.0 << "";
        // The row proposes 2500, and that replaces the 1000 given. LP-S is used because the
        // maximum of LP-A is 1000.
        QTest::newRow("prize money proposed")
            << "LP-S" << QList<TPriceRow>{priceRow({{"gpvor", "2500"}})} << 0.0 << 0 << 7.5 << 5.0
            << 1000.0 << 0.0 << false << false << false << kPreisgeld << 2500.0 << 7.5 << 5.0
            << kPreisgeld;
        // The start fee goes to 0. The entry fee of 9 is left as it is, since -1 gives no amount
        // to set.
        QTest::newRow("one fee without Einsatz")
            << "LP-A" << QList<TPriceRow>{priceRow({{"STNEOK", ""}, {"EiVA", "-1"}})} << 0.0 << 0
            << 9.0 << 5.0 << 500.0 << 0.0 << false << false << false << korrigiert << 500.0 << 9.0
            << 0.0 << "";
        // 5 percent of 1234.56 is 61.728 and is rounded to 61.73.
        QTest::newRow("5 percent")
            << "LP-S" << QList<TPriceRow>{priceRow({{"NGVA", "0"}, {"NGVP", "5"}, {"SGVA", "0"}})}
            << 0.0 << 0 << 0.0 << 0.0 << 1234.56 << 0.0 << false << false << false << korrigiert
            << 1234.56 << 61.73 << 0.0 << "";
        // 1 percent of 100.5 is 1.005, and the half cent goes up to 1.01. A double lies slightly
        // off such a value, so plain rounding could give 1.00.
        QTest::newRow("1 percent, half a cent")
            << "LP-S" << QList<TPriceRow>{priceRow({{"NGVA", "0"}, {"NGVP", "1"}, {"SGVA", "0"}})}
            << 0.0 << 0 << 0.0 << 0.0 << 100.5 << 0.0 << false << false << false << korrigiert
            << 100.5 << 1.01 << 0.0 << "";
        // Late entry doubles the fee without the surcharge and then adds the surcharge once: 2 *
        // 12.35 + 2.5 = 27.2.
        QTest::newRow("late entry, fee right")
            << "LP-A" << QList<TPriceRow>{priceRow({{"NGVA", "12,35"}, {"SGVA", "0"}})} << 2.5 << 0
            << 27.2 << 0.0 << 500.0 << 0.0 << false << false << true << "" << 500.0 << 27.2 << 0.0
            << "";
        QTest::newRow("late entry, only Einsatz with start share")
            << "LP-A" << split << 2.5 << 0 << 21.5 << 0.0 << 500.0 << 0.0 << true << false << true
            << "" << 500.0 << 21.5 << 0.0 << "";
        // Without a row there is nothing to compare with, so the fees stay and just the missing
        // entry is reported, each time anew.
        QTest::newRow("late entry, only Einsatz, no row")
            << "LP-A" << none << 2.5 << 0 << 21.5 << 0.0 << 500.0 << 0.0 << true << false << true
            << notFound << 500.0 << 21.5 << 0.0 << notFound;
        // The limits come from the definition and not from the price table, so the prize money is
        // still cut to 1000 when no row fits.
        QTest::newRow("no row, prize money capped")
            << "LP-A" << none << 0.0 << 0 << 7.5 << 5.0 << 1500.0 << 0.0 << false << false << false
            << kPreisgeld + notFound << 1000.0 << 7.5 << 5.0 << kPreisgeld + notFound;
    }
    void updatePrices()
    {
        QFETCH(QString, templateID);
        QFETCH(QList<TPriceRow>, rows);
        QFETCH(double, surcharge);
        QFETCH(int, eiNotForm);
        QFETCH(double, nennBefore);
        QFETCH(double, startBefore);
        QFETCH(double, geld);
        QFETCH(double, sockel);
        QFETCH(bool, onlyEinsatz);
        QFETCH(bool, notPaid);
        QFETCH(bool, late);
        QFETCH(QString, text);
        QFETCH(double, geldAfter);
        QFETCH(double, nennAfter);
        QFETCH(double, startAfter);
        QFETCH(QString, again);
        TRulesFixture f;
        f.prices(rows);
        f.use(templateID);
        // Set before the call, since the part asks the show for the surcharge while it computes
        // the fees.
        f.show->AdditionalNenngeld = surcharge;
        Part &p = *f.part;
        p.EiNotForm = TVTCWHoPays(eiNotForm);
        p.NennGeld = nennBefore;
        p.Startgeld = startBefore;
        // The return value carries messages only; the new amounts are stored in the part and
        // checked one by one below.
        QCOMPARE(p.UpdatePrices(geld, sockel, onlyEinsatz, notPaid, late), text);
        QCOMPARE(p.Geld, geldAfter);
        QCOMPARE(p.Sockelbetrag, sockel);
        QCOMPARE(p.NennGeld, nennAfter);
        QCOMPARE(p.Startgeld, startAfter);
        // Called again with the same values, only what still moves is reported.
        QCOMPARE(p.UpdatePrices(geld, sockel, onlyEinsatz, notPaid, late), again);
        QCOMPARE(p.NennGeld, nennAfter);
        QCOMPARE(p.Startgeld, startAfter);
    }

    void partitionForLargePrizeMoney()
    {
        TRulesFixture f;
        f.prices({priceRow({})});
        f.use(QStringLiteral("LP-S"));
        Part &p = *f.part;
        // These are the fees of the price row, so the call has nothing to correct and its text is
        // empty.
        p.NennGeld = 7.5;
        p.Startgeld = 5;
        QCOMPARE(p.UpdatePrices(5000, 0, false, false, false), QString());
        // The eight shares add up to the prize money: 1250 + 1000 + 850 + 700 + 500 + 350 + 200 +
        // 150 = 5000.
        QCOMPARE(p.Partition, QStringLiteral("1250,1000,850,700,500,350,200,150"));
        p.Partition = QStringLiteral("eigene");
        p.UpdatePrices(7500, 0, false, false, false);
        // A partition that is already filled is never overwritten; it was cleared or empty in the
        // other cases.
        QCOMPARE(p.Partition, QStringLiteral("eigene"));
        p.Partition.clear();
        p.UpdatePrices(4000, 0, false, false, false);
        QCOMPARE(p.Partition, QString());
        p.UpdatePrices(4500, 0, false, false, false);
        // 4500 still gets no proposal, while 5000 did.
        QCOMPARE(p.Partition, QString());
    }

    void startfolge_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("sf");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("letter");
        // The letter depends on the week of the show and on the number of the competition.
        // Saturday and Sunday of one weekend share their letters.
        QTest::newRow("Saturday, 1") << "20010106" << 3 << 1 << "R";
        QTest::newRow("Saturday, 2") << "20010106" << 3 << 2 << "D";
        QTest::newRow("Saturday, 24") << "20010106" << 3 << 24 << "H";
        // The letters repeat after 24 numbers, so 25 has the letter of 1.
        QTest::newRow("Saturday, 25") << "20010106" << 3 << 25 << "R";
        // The first day of the show decides. Its second day is a Monday, which alone would give N.
        QTest::newRow("Sunday, 1") << "20010107;20010108" << 3 << 1 << "R";
        QTest::newRow("Sunday, 2") << "20010107" << 3 << 2 << "D";
        QTest::newRow("a week later") << "20010113" << 3 << 1 << "N";
        // Monday already belongs to the next weekend and has the same letter as 13 January.
        QTest::newRow("Monday after") << "20010108" << 3 << 1 << "N";
        // The weeks repeat as well: 84 days after 6 January 2001 the letter is R again.
        QTest::newRow("twelve weeks later") << "20010331" << 3 << 1 << "R";
        // A date before the first week must not lead to a negative index.
        QTest::newRow("before the first week") << "20001230" << 3 << 1 << "R";
        QTest::newRow("number 0") << "20010106" << 3 << 0 << "";
        QTest::newRow("negative number") << "20010106" << 3 << -5 << "";
        QTest::newRow("other start order") << "20010106" << 0 << 1 << "";
        // 2147483647 leaves 7 after whole rounds of 24, so this is the letter of number 7. Adding
        // to the number before taking the remainder could overflow.
        QTest::newRow("largest number")
            << "20010106" << 3 << std::numeric_limits<int>::max() << "A";
    }
    void startfolge()
    {
        QFETCH(QString, days);
        QFETCH(int, sf);
        QFETCH(int, number);
        QFETCH(QString, letter);
        TRulesFixture f;
        f.show->DatesAsString = days;
        Part &p = *f.part;
        p.SF = TVStartSeqType(sf);
        p.SetNumber(number);
        QCOMPARE(p.Startfolge(), letter);
        // No stale letter once the start order or the show is gone.
        p.SF = TVStartSeqType::sqtNone;
        // The letter is worked out on each call. A value kept from the call before would still be
        // R or D here.
        QCOMPARE(p.Startfolge(), QString());
        Part alone;
        alone.SF = TVStartSeqType::sqtnormal;
        alone.SetNumber(1);
        // Without a show there is no date to find the week from.
        QCOMPARE(alone.Startfolge(), QString());
    }

    void minHorseAge_data()
    {
        QTest::addColumn<QString>("procedures");
        QTest::addColumn<QString>("cutOff");
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("klasse");
        QTest::addColumn<QString>("partAge");
        QTest::addColumn<QString>("result");
        // Entries are separated by semicolons. Letters behind a slash limit the entry to these
        // classes, each letter being one class, so 520/EAL holds for E, A and L.
        const QString list = QStringLiteral("302;305;353/L;363/L;520/EAL");
        // Just day and month of the date count: its year is 2000, but it splits the shows of 2025.
        const QString july = QStringLiteral("01.07.2000");
        const QString may = QStringLiteral("20250504");
        const QString august = QStringLiteral("20250802");
        // Before the cut-off the lower age 4 becomes 5. "4-5j." shrinks to the single age "5j.",
        // and in "4-15j." the upper age must be read as 15 and not as 1.
        for (const auto &[from, to] : QList<std::pair<QString, QString>>{{"4j.", "5j."},
                                                                         {"4-6j.", "5-6j."},
                                                                         {"4+5j.", "5j."},
                                                                         {"4+5 j.", "5j."},
                                                                         {"4-5j.", "5j."},
                                                                         {"4-15j.", "5-15j."}})
            QTest::addRow("before the cut-off, %s", qPrintable(from))
                << list << july << may << 0 << "LP-A"
                << "302"
                << "A" << from << to;
        // When the age is not raised, the result is the definition's age "4-6j." and not the
        // part's own "4j.".
        QTest::newRow("after the cut-off") << list << july << august << 0 << "LP-A"
                                           << "302"
                                           << "A"
                                           << "4j."
                                           << "4-6j.";
        // The day of the competition decides, here 29 June. The procedure 302.1 counts as 302,
        // because the number ends at the dot.
        QTest::newRow("day before the cut-off")
            << list << july << "20250629;20250702" << 1 << "LP-A"
            << "302.1"
            << "A"
            << "4j."
            << "5j.";
        // The same show, but the competition is on 2 July, after the cut-off, although the show
        // began before it.
        QTest::newRow("day after the cut-off, show before")
            << list << july << "20250629;20250702" << 2 << "LP-A"
            << "302"
            << "A"
            << "4j."
            << "4-6j.";
        QTest::newRow("29 February, common year, before") << list << "29.02.2000"
                                                          << "20250227" << 0 << "LP-A"
                                                          << "302"
                                                          << "A"
                                                          << "4j."
                                                          << "5j.";
        // 2025 has no 29 February, so the cut-off is taken as the 28th, and a competition on that
        // day is no longer before it.
        QTest::newRow("29 February, common year, on it") << list << "29.02.2000"
                                                         << "20250228" << 0 << "LP-A"
                                                         << "302"
                                                         << "A"
                                                         << "4j."
                                                         << "4-6j.";
        // The empty entry between the two semicolons must not match every procedure number.
        QTest::newRow("empty entry") << "302;;305" << july << may << 0 << "LP-A"
                                     << "999"
                                     << "A"
                                     << "4j."
                                     << "4-6j.";
        QTest::newRow("blanks around entries") << " 302 ; 305" << july << may << 0 << "LP-A"
                                               << "305"
                                               << "A"
                                               << "4j."
                                               << "5j.";
        // 3021 begins with 302 but is another number, so comparing the beginnings alone would be
        // wrong.
        QTest::newRow("longer procedure number") << list << july << may << 0 << "LP-A"
                                                 << "3021"
                                                 << "A"
                                                 << "4j."
                                                 << "4-6j.";
        QTest::newRow("class L") << list << july << may << 0 << "LP-A"
                                 << "353"
                                 << "L"
                                 << "4j."
                                 << "5j.";
        QTest::newRow("class A not in L") << list << july << may << 0 << "LP-A"
                                          << "353"
                                          << "A"
                                          << "4j."
                                          << "4-6j.";
        QTest::newRow("class A in EAL") << list << july << may << 0 << "LP-A"
                                        << "520"
                                        << "A"
                                        << "4j."
                                        << "5j.";
        QTest::newRow("class M not in EAL") << list << july << may << 0 << "LP-A"
                                            << "520"
                                            << "M"
                                            << "4j."
                                            << "4-6j.";
        // The rule applies to competitions that start at age 4. An age of 5 gives the definition's
        // text.
        QTest::newRow("other minimum age") << list << july << may << 0 << "LP-A"
                                           << "302"
                                           << "A"
                                           << "5j."
                                           << "4-6j.";
        // Without a definition there is neither a procedure nor a class to check, so the part's
        // own age comes back.
        QTest::newRow("no template") << list << july << may << 0 << "GIBTSNICHT"
                                     << "302"
                                     << "A"
                                     << "4j."
                                     << "4j.";
        // With nothing configured the cut-off is 1 May, and procedure 520 with class L is in the
        // built-in list. The next row, on 4 May, is after it.
        QTest::newRow("no configuration, before 1 May") << "-"
                                                        << "-"
                                                        << "20250430" << 0 << "LP-A"
                                                        << "520"
                                                        << "L"
                                                        << "4j."
                                                        << "5j.";
        QTest::newRow("no configuration, after 1 May") << "-"
                                                       << "-" << may << 0 << "LP-A"
                                                       << "520"
                                                       << "L"
                                                       << "4j."
                                                       << "4-6j.";
    }
    void minHorseAge()
    {
        QFETCH(QString, procedures);
        QFETCH(QString, cutOff);
        QFETCH(QString, days);
        QFETCH(int, day);
        QFETCH(QString, templateID);
        QFETCH(QString, procedure);
        QFETCH(QString, klasse);
        QFETCH(QString, partAge);
        QFETCH(QString, result);
        TRulesFixture f;
        f.horseAgeConfig(procedures, cutOff);
        f.show->DatesAsString = days;
        // Fetched by its ID and not through use(), because in the row without a template the part
        // must point elsewhere while LP-A is still set up.
        TDef *d = f.version.Catalog()->ByTemplateID(QStringLiteral("LP-A"));
        d->Richtverfahren = procedure;
        d->Klasse = klasse;
        // Differs from most of the part ages, so the result shows whether the raised age, the
        // definition's age or the part's own one was returned.
        d->PferdeAlter = QStringLiteral("4-6j.");
        f.use(templateID);
        f.part->TDay = day;
        f.part->PferdeAlter = partAge;
        QCOMPARE(f.part->MinHorseAge(), result);
    }
};

// The rules need no window, so the main without GUI is enough.
QTEST_GUILESS_MAIN(TestPartRules)
#include "tst_partrules.moc"
