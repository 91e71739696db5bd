/*
 * Tests the catalogue of competition definitions: its JSON form, the look-up and filtering of
 * definitions, and the correction of fees from a price table. The helpers at the top build
 * definitions, catalogue texts and price rows, so that a test states just what differs from a
 * common base. JSON tests compare complete texts, then read them back and write them again.
 * Reading tests also check that a failed read leaves the old catalogue as it was. The fee tests
 * fill the price table from a value object first, since the fees are looked up there.
 */
#include "DomainTestSupport.h"
#include "KOBUError.h"
#include "KOBUModelTournament.h"

#include <QTest>

using namespace DomainTest;

namespace {

using TDef = THvkKobuTournamentPartDef;
using TCatalog = THvkKobuTournamentPartDefCatalog;

// Compared character by character, so the order of the keys and the spelling of the values matter:
// numbers are quoted and use a decimal comma, enumerations are ordinals, booleans are "True" and
// "False", and umlauts are escaped. Spellings such as "Perdealter" and "MinAgeReitert" are part of
// the format.
const QString kGoldenDef = QStringLiteral(
    "{\"MTyp\":\"BASE\",\"ID\":\"7\",\"TemplateID\":\"LP-DRE-A\",\"Shortname\":\"A1\","
    "\"PruefRichtlinienNr\":\"402\",\"Bezeichnung1\":\"Dressurpr\\u00fcfung\","
    "\"Bezeichnung2\":\"Kl. A\",\"Klasse\":\"A\",\"Stars\":\"*\",\"DIS\":\"DRE\","
    "\"Aufgaben\":\"A1,A3/A5\",\"Leistungsklassen\":\"5-7 ohne\",\"VN\":\"3\",\"E_M\":\"1\","
    "\"Ei\":\"2\",\"HorseTyp\":\"3\",\"Perdealter\":\"4-6j.\",\"GespannArt\":\"Zweisp\\u00e4nner\","
    "\"MaxGeld\":\"1500,5\",\"MinGeld\":\"100\",\"NennGeld\":\"7,5\",\"StartGeld\":\"5,5\","
    "\"MinAgeReitert\":\"12\",\"AddPricesE\":\"Schleifen\",\"AddPricesZP\":\"Pr\\u00e4mie\","
    "\"Teilnehmerkreis\":\"Junioren\",\"Ausr\":\"Trense\",\"SF\":\"3\",\"LPWB\":\"1\","
    "\"TPTyp\":\"1\",\"HHoehe\":\"110\",\"ClosedForProsAllowed\":\"True\","
    "\"CalcPartFor20Percent\":\"False\"}");

// The same definition as kGoldenDef in object form. A value changed here must be changed there
// too, or definitionJSON and catalogueJSON fail.
std::unique_ptr<TDef> fullDef()
{
    auto d = std::make_unique<TDef>();
    d->ID = 7;
    d->TemplateID = QStringLiteral("LP-DRE-A");
    d->Pruefungssschluessel = QStringLiteral("A1");
    d->Richtverfahren = QStringLiteral("402");
    d->Bezeichnung1 = QStringLiteral("Dressurprüfung");
    d->Bezeichnung2 = QStringLiteral("Kl. A");
    d->Klasse = QStringLiteral("A");
    d->Sterne = QStringLiteral("*");
    d->Disziplin = QStringLiteral("DRE");
    d->Aufgaben = QStringLiteral("A1,A3/A5");
    d->Leistungsklassen = QStringLiteral("5-7 ohne");
    d->VerlangteNennungen = 3;
    d->EinzelMannschaft = TTCParticipationType::tcptTeam;
    d->EinsatzPro = TVTCWHoPays::wpPair;
    d->HorseTyp = TVHorseType::htHorsePony;
    d->PferdeAlter = QStringLiteral("4-6j.");
    d->GespannArt = QStringLiteral("Zweispänner");
    d->MaxGeld = 1500.5;
    d->MinGeld = 100;
    d->NennGeld = 7.5;
    d->StartGeld = 5.5;
    d->MinAgeReiter = 12;
    d->Ehrenpreis = QStringLiteral("Schleifen");
    d->Zuechterpraemie = QStringLiteral("Prämie");
    d->Teilnehmerkreis = QStringLiteral("Junioren");
    d->Ausruestung = QStringLiteral("Trense");
    d->Startfolge = TVStartSeqType::sqtnormal;
    d->LPWB = TLPO2008Type::lpo2008LPO;
    d->TPTyp = TLPO2008TPTyp::lpo2008ptNormal;
    d->Hindernishoehe = 110;
    d->GeschlossenErlaubt = true;
    d->Fuer20ProzentBerechnung = false;
    return d;
}

// A definition for the look-ups; the other values stay at their defaults.
std::unique_ptr<TDef> def(const QString &aId, TLPO2008Type aLPWB, const QString &aDIS,
                          const QString &aKlasse, TLPO2008TPTyp aTyp, const QString &aBez1,
                          const QString &aBez2 = {}, const QString &aRV = {},
                          const QString &aKey = {})
{
    auto d = std::make_unique<TDef>();
    d->TemplateID = aId;
    d->LPWB = aLPWB;
    d->Disziplin = aDIS;
    d->Klasse = aKlasse;
    d->TPTyp = aTyp;
    d->Bezeichnung1 = aBez1;
    d->Bezeichnung2 = aBez2;
    d->Richtverfahren = aRV;
    d->Pruefungssschluessel = aKey;
    return d;
}

// The header matches what catalogueJSON sets on its object. The definitions go in as raw JSON, so
// a test can also insert something that is no definition, such as "1".
QString catalogText(const QStringList &aDefs)
{
    return QStringLiteral("{\"MTyp\":\"CAT\",\"name\":\"Katalog\",\"from\":"
                          "\"2019-01-01T00:00:00.000Z\",\"version\":\"3\",\"PriceTable\":"
                          "\"9025\",\"defs\":[%1]}")
        .arg(aDefs.join(u','));
}

// aMore is appended as it is and must bring its own leading comma, as in ,"TPTyp":"9".
QString defText(const QString &aTemplateID, const QString &aMore = {})
{
    return QStringLiteral("{\"MTyp\":\"BASE\",\"TemplateID\":\"%1\"%2}").arg(aTemplateID, aMore);
}

QStringList ids(const QList<TDef *> &aDefs)
{
    QStringList out;
    for (const TDef *d : aDefs)
        out << d->TemplateID;
    return out;
}

// The base row for the fee tests: LPO, prize money from 0 to 1000, with split fees allowed by
// STNEOK. The single fee of 12 differs on purpose from the sum of the split fees, 7.5 + 5.5 = 13,
// so a result shows which of them was used.
const TPriceRow kSplitRow = {{"lpwb", "lp"},        {"TN", "x"},     {"EM", "*"},
                             {"Klassen", "E;A;A*"}, {"gpvon", "0"},  {"gpbis", "1000"},
                             {"ENOK", "x"},         {"STNEOK", "x"}, {"EiVA", "12"},
                             {"NGVA", "7,5"},       {"SGVA", "5,5"}};

// Takes the row by value, so kSplitRow itself stays unchanged. Columns the row does not have yet
// are added.
TPriceRow with(TPriceRow aRow, const TPriceRow &aChanges)
{
    for (auto it = aChanges.cbegin(); it != aChanges.cend(); ++it)
        aRow[it.key()] = it.value();
    return aRow;
}

// The values RecalcStartNenngeld reads and changes.
struct TFees
{
    // The starting fees 1 and 2 match no amount in kSplitRow, so a row that is found leads to a
    // correction.
    double Geld = 500;
    double Nenn = 1;
    double Start = 2;
    double StartOnly = 0;
};

} // namespace

class TestCatalog : public QObject
{
    Q_OBJECT

private slots:
    void definitionJSON()
    {
        const std::unique_ptr<TDef> d = fullDef();
        QCOMPARE(d->GetAsJSONText(), kGoldenDef);
        TDef back;
        QVERIFY(back.SetAsJSONText(kGoldenDef));
        // Reading and writing again must give the same text; this catches a value that is written
        // but not read back.
        QCOMPARE(back.GetAsJSONText(), kGoldenDef);
        QVERIFY2(back.ErrorState.isEmpty(), qPrintable(back.ErrorState));
        QVERIFY(back.WithOutLicenceAllowed());
        // The permission follows from the word "ohne" in the class text, so it goes away with the
        // text and needs no field of its own.
        back.Leistungsklassen = QStringLiteral("5-7");
        QVERIFY(!back.WithOutLicenceAllowed());
    }

    void propertiesByTheirOwnNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::newRow("Prüfungssschlüssel")
            << "Prüfungssschlüssel" << QByteArray("Pruefungssschluessel");
        QTest::newRow("Züchterprämie") << "Züchterprämie" << QByteArray("Zuechterpraemie");
        QTest::newRow("Ausrüstung") << "Ausrüstung" << QByteArray("Ausruestung");
        QTest::newRow("Für20ProzentBerechnung")
            << "Für20ProzentBerechnung" << QByteArray("Fuer20ProzentBerechnung");
        // Differs from the property just in case, which shows that the look-up ignores case.
        QTest::newRow("TPTyp") << "tptyp" << QByteArray("TPTyp");
    }
    void propertiesByTheirOwnNames()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        const QMetaProperty p = FindPropertyByName(&TDef::staticMetaObject, name);
        QVERIFY(p.isValid());
        QCOMPARE(QByteArray(p.name()), property);
    }

    void enumerationsAreRegistered()
    {
        for (const char *name :
             {"EinzelMannschaft", "EinsatzPro", "HorseTyp", "Startfolge", "LPWB", "TPTyp"}) {
            const QMetaProperty p =
                TDef::staticMetaObject.property(TDef::staticMetaObject.indexOfProperty(name));
            // An unregistered enumeration type has no valid enumerator. A misspelt property name
            // fails here too, because index -1 gives an invalid property.
            QVERIFY2(p.isEnumType() && p.enumerator().isValid(), name);
        }
    }

    void catalogueJSON()
    {
        TCatalog catalog;
        catalog.Name = QStringLiteral("Katalog");
        // A day number counted from 30 December 1899; the key and the "from" value of the JSON are
        // derived from it.
        catalog.ValidFrom = 43466; // 2019-01-01
        catalog.Version = 3;
        catalog.PriceTableID = 9025;
        catalog.Add(fullDef());
        QCOMPARE(catalog.GetKey(), QStringLiteral("CAT2019-01-01"));
        const QString text = catalog.GetAsJSONText();
        QCOMPARE(text, catalogText({kGoldenDef}));

        TCatalog back;
        QVERIFY(back.SetAsJSONText(text));
        QCOMPARE(back.GetAsJSONText(), text);
        QCOMPARE(back.GetKey(), QStringLiteral("CAT2019-01-01"));
        QCOMPARE(back.Count(), 1);
        // Definitions read from JSON must hang under the catalogue that read them, just as added
        // ones do, and the look-up must return the very object in the list.
        QCOMPARE(back.GetItems(0)->MasterModel(), &back);
        QCOMPARE(back.DefByKey(QStringLiteral("LP-DRE-A")), back.GetItems(0));

        // Reading the same text again gives the same definitions.
        QVERIFY(back.SetAsJSONText(text));
        // A second read replaces the definitions. If it appended them, the same TemplateID would
        // come twice; if the old ones stayed registered, the count of submodels would be 2.
        QCOMPARE(back.Count(), 1);
        QCOMPARE(back.Submodels().size(), 1);
        QCOMPARE(back.GetAsJSONText(), text);
    }

    void readFailuresKeepTheCatalogue_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        const QString noData = QStringLiteral("Keine Daten für Prüfungskatalog vorhanden!");
        QTest::newRow("none") << QString() << noData;
        QTest::newRow("{}") << QStringLiteral("{}") << noData;
        QTest::newRow("[]") << QStringLiteral("[]") << noData;
        // This text and the next carry a name but no usable list. The name "X" must not get into
        // the catalogue before the missing list is noticed.
        QTest::newRow("without defs")
            << QStringLiteral("{\"MTyp\":\"CAT\",\"name\":\"X\"}") << noData;
        QTest::newRow("defs an object") << QStringLiteral("{\"name\":\"X\",\"defs\":{}}") << noData;
        // The error shows up at the third definition, when two have been read already. The old
        // content survives just when the new list is built aside and taken over at the end.
        QTest::newRow("duplicate TemplateID")
            << catalogText({defText("A"), defText("B"), defText("A")})
            << QStringLiteral("Duplicates not allowed: A");
        // The first definition is good and the second is a number, so this too fails in the middle
        // of the list.
        QTest::newRow("definition no object")
            << catalogText({defText("A"), QStringLiteral("1")})
            << QStringLiteral("Konvertierung von Number in Object wird nicht unterstützt");
    }
    void readFailuresKeepTheCatalogue()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        TCatalog catalog;
        // The state that must survive: two definitions and a name that occurs in none of the
        // failing texts.
        catalog.SetAsJSON(Parse(catalogText({defText("K1"), defText("K2")})));
        catalog.Name = QStringLiteral("Alt");
        QCOMPARE(ReadError(catalog, json), error);
        QCOMPARE(catalog.Name, QStringLiteral("Alt"));
        QCOMPARE(catalog.Count(), 2);
        QCOMPARE(catalog.GetItems(1)->TemplateID, QStringLiteral("K2"));
        QVERIFY(catalog.DefByKey(QStringLiteral("K1")));
        // "A" was read before some of the failures; finding it would mean that the look-up table
        // had been filled from a refused text.
        QVERIFY(!catalog.DefByKey(QStringLiteral("A")));
        // Half-read definitions must not remain as submodels either.
        QCOMPARE(catalog.Submodels().size(), 2);
    }

    void addRefusesADuplicate()
    {
        TCatalog catalog;
        // Add answers the index of the new definition, counted from 0.
        QCOMPARE(catalog.Add(def("A", TLPO2008Type::lpo2008LPO, {}, {}, {}, {})), 0);
        QCOMPARE(catalog.Add(def("B", TLPO2008Type::lpo2008LPO, {}, {}, {}, {})), 1);
        QVERIFY_THROWS_EXCEPTION(EKOBUError,
                                 catalog.Add(def("A", TLPO2008Type::lpo2008WBO, {}, {}, {}, {})));
        QCOMPARE(catalog.Count(), 2);
        // The refused definition is a WBO one, so the LPO here proves that the first entry was not
        // overwritten.
        QCOMPARE(catalog.DefByKey(QStringLiteral("A"))->LPWB, TLPO2008Type::lpo2008LPO);
        QCOMPARE(catalog.Submodels().size(), 2);
        // The index equals the count, one past the end; it has to raise an error instead of
        // reading outside the list.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, catalog.GetItems(2));
    }

    void unknownOrdinalIsKeptAndReported()
    {
        TCatalog catalog;
        catalog.SetAsJSON(
            Parse(catalogText({defText("A", QStringLiteral(",\"TPTyp\":\"9\"")), defText("B")})));
        QCOMPARE(catalog.Count(), 2);
        const TDef *a = catalog.GetItems(0);
        // The enumeration holds a value without a name. Reading goes on, the problem is noted in
        // ErrorState, and the 9 is written back, so a round trip loses nothing. Code that switches
        // over TPTyp must expect such values.
        QCOMPARE(int(a->TPTyp), 9);
        QVERIFY2(a->ErrorState.contains(QStringLiteral("unknown value 9 for prop: TPTyp")),
                 qPrintable(a->ErrorState));
        QVERIFY(a->GetAsJSONText().contains(QStringLiteral("\"TPTyp\":\"9\"")));
    }

    void defByKey()
    {
        TCatalog catalog;
        const auto lp = TLPO2008Type::lpo2008LPO;
        const auto wb = TLPO2008Type::lpo2008WBO;
        const auto normal = TLPO2008TPTyp::lpo2008ptNormal;
        // Three definitions share the key WB1000, and the fourth has it as its TemplateID. The LP
        // definition comes first to show that the search by key passes over it.
        catalog.Add(def("LP-X", lp, {}, {}, normal, {}, {}, {}, "WB1000"));
        catalog.Add(def("WB-A", wb, {}, {}, normal, {}, {}, {}, "WB1000"));
        catalog.Add(def("WB-B", wb, {}, {}, normal, {}, {}, {}, "WB1000"));
        catalog.Add(def("WB1000", lp, {}, {}, normal, {}, {}, {}, "X"));
        QCOMPARE(catalog.DefByKey(QStringLiteral("LP-X"))->TemplateID, QStringLiteral("LP-X"));
        // The TemplateID wins over a competition key.
        QCOMPARE(catalog.DefByKey(QStringLiteral("WB1000"))->TemplateID, QStringLiteral("WB1000"));
        // Renames the fourth definition by way of the JSON text and a new read. After that no
        // TemplateID equals WB1000, and the search has to fall back to the competition keys.
        catalog.SetAsJSON(Parse(catalog.GetAsJSONText().replace(
            QStringLiteral("\"TemplateID\":\"WB1000\""), QStringLiteral("\"TemplateID\":\"Y\""))));
        // The first WB with that key; the LP before it is skipped.
        QCOMPARE(catalog.DefByKey(QStringLiteral("WB1000"))->TemplateID, QStringLiteral("WB-A"));
        // Unlike the text filter of Select, this look-up respects case; a miss gives a null
        // pointer and no error.
        QCOMPARE(catalog.DefByKey(QStringLiteral("wb1000")), nullptr);
        QCOMPARE(catalog.DefByKey(QStringLiteral("unknown")), nullptr);
    }

    void select_data()
    {
        QTest::addColumn<int>("lpwb");
        QTest::addColumn<QString>("dis");
        QTest::addColumn<QString>("klasse");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("typ");
        QTest::addColumn<QStringList>("expected");

        // 0 and the empty text switch a filter off. The result keeps the order of the catalogue,
        // as the comparison is by list.
        QTest::newRow("no filter") << 0 << ""
                                   << ""
                                   << "" << 0 << QStringList{"d1", "d2", "d3", "d4"};
        QTest::newRow("LPWB") << 2 << ""
                              << ""
                              << "" << 0 << QStringList{"d2"};
        QTest::newRow("DIS") << 0 << "SPR"
                             << ""
                             << "" << 0 << QStringList{"d3"};
        QTest::newRow("Klasse") << 0 << ""
                                << "E"
                                << "" << 0 << QStringList{"d2"};
        QTest::newRow("type") << 0 << ""
                              << ""
                              << "" << 4 << QStringList{"d4"};
        QTest::newRow("text") << 0 << ""
                              << ""
                              << "spring" << 0 << QStringList{"d3"};
        // The text filter also looks at the judging procedure: 501 stands in no title of d3.
        QTest::newRow("judging procedure") << 0 << ""
                                           << ""
                                           << "501" << 0 << QStringList{"d3"};
        // Both words must occur, but they may lie in different fields: "dressur" is in the first
        // title of d1 and "a" in its second. d2 has the first word but no "a".
        QTest::newRow("two words") << 0 << ""
                                   << ""
                                   << "dressur a" << 0 << QStringList{"d1"};
        QTest::newRow("blanks and case") << 0 << ""
                                         << ""
                                         << "Dressur  A " << 0 << QStringList{"d1"};
        QTest::newRow("umlaut in upper case") << 0 << ""
                                              << ""
                                              << "prüfung" << 0 << QStringList{"d1", "d3", "d4"};
        // The fields are searched separately. Joined without a gap, "Dressurprüfung" and "Kl. A"
        // of d1 would contain "prüfungkl" and give a false hit.
        QTest::newRow("word across fields") << 0 << ""
                                            << ""
                                            << "prüfungkl" << 0 << QStringList{};
        QTest::newRow("all filters") << 1 << "DRE"
                                     << "A"
                                     << "dressur" << 1 << QStringList{"d1"};
    }
    void select()
    {
        QFETCH(int, lpwb);
        QFETCH(QString, dis);
        QFETCH(QString, klasse);
        QFETCH(QString, text);
        QFETCH(int, typ);
        QFETCH(QStringList, expected);

        using L = TLPO2008Type;
        using T = TLPO2008TPTyp;
        TCatalog catalog;
        // The four differ so that single filters can be told apart: d2 alone is WBO and class E,
        // d3 alone is SPR, and d4 alone has the vaulting type.
        catalog.Add(def("d1", L::lpo2008LPO, "DRE", "A", T::lpo2008ptNormal, "Dressurprüfung",
                        "Kl. A", "402"));
        catalog.Add(def("d2", L::lpo2008WBO, "DRE", "E", T::lpo2008ptNormal, "Dressur-Wettbewerb"));
        catalog.Add(def("d3", L::lpo2008LPO, "SPR", "A", T::lpo2008ptNormal, "Springen",
                        "Prüfung Kl. A", "501"));
        catalog.Add(def("d4", L::lpo2008LPO, "VOL", "A", T::lpo2008ptVoltigieren,
                        "Voltigierprüfung", "Kl. A"));
        // Without the emptying, d1 would remain in results it does not belong to, such as the one
        // for SPR.
        QList<TDef *> list{catalog.GetItems(0)}; // emptied first
        catalog.Select(list, L(lpwb), dis, klasse, text, T(typ));
        QCOMPARE(ids(list), expected);
        // Selecting fills the list with pointers to the catalogue's own definitions and takes none
        // out of it.
        QCOMPARE(catalog.Count(), 4);
    }

    void recalc_data()
    {
        // The columns up to "start" are the input, the others what is expected afterwards. The
        // fees are changed in place, and the answer is a message, empty when there is nothing to
        // report.
        QTest::addColumn<QList<TPriceRow>>("rows");
        QTest::addColumn<QString>("klasse");
        QTest::addColumn<int>("ptyp");
        QTest::addColumn<bool>("onlyEinsatz");
        QTest::addColumn<double>("geld");
        QTest::addColumn<double>("nenn");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("result");
        QTest::addColumn<double>("geldAfter");
        QTest::addColumn<double>("nennAfter");
        QTest::addColumn<double>("startAfter");
        QTest::addColumn<double>("startOnlyAfter");

        using R = QList<TPriceRow>;
        const QString split = QStringLiteral("Nenngeld/Startgeld korrigiert");
        const QString einsatz = QStringLiteral("Einsatz korrigiert");
        const QString none = QStringLiteral("Keinen Eintrag gefunden");
        // With STNEOK empty the fees may not be split: there is one fee, kept as the entry fee,
        // and the start fee becomes 0.
        const TPriceRow oneFee = with(kSplitRow, {{"STNEOK", ""}});

        QTest::newRow("split") << R{kSplitRow} << "A" << 1 << false << 500.0 << 1.0 << 2.0 << split
                               << 500.0 << 7.5 << 5.5 << 0.0;
        QTest::newRow("no row of the kind")
            << R{with(kSplitRow, {{"lpwb", "wb"}})} << "A" << 1 << false << 500.0 << 1.0 << 2.0
            << none << 500.0 << 1.0 << 2.0 << 0.0;
        // The second row fits as well, but the first one wins: 7.5 and not 9.
        QTest::newRow("first of two rows")
            << R{kSplitRow, with(kSplitRow, {{"NGVA", "9"}})} << "A" << 1 << false << 500.0 << 1.0
            << 2.0 << split << 500.0 << 7.5 << 5.5 << 0.0;
        // The upper bound belongs to the range: 1000.00 still fits, while 1000.01 in the next row
        // finds nothing and leaves the fees alone.
        QTest::newRow("prize money at the upper bound")
            << R{kSplitRow} << "A" << 1 << false << 1000.0 << 1.0 << 2.0 << split << 1000.0 << 7.5
            << 5.5 << 0.0;
        QTest::newRow("prize money a cent above")
            << R{kSplitRow} << "A" << 1 << false << 1000.01 << 1.0 << 2.0 << none << 1000.01 << 1.0
            << 2.0 << 0.0;
        // The proposed 2500 replaces the prize money of 100 before the fee is worked out: 7.5 + 1
        // % of 2500 = 32.5. In the other order the fee would be 8.5.
        QTest::newRow("proposed prize money first")
            << R{with(kSplitRow, {{"gpbis", "25000"}, {"gpvor", "2500"}, {"NGVP", "1"}})} << "A"
            << 1 << false << 100.0 << 1.0 << 2.0 << split << 2500.0 << 32.5 << 5.5 << 0.0;
        QTest::newRow("one fee") << R{oneFee} << "A" << 1 << false << 500.0 << 7.5 << 5.5 << einsatz
                                 << 500.0 << 12.0 << 0.0 << 0.0;
        // The entry fee is right already; setting the start fee from 5.5 to 0 is enough for the
        // message.
        QTest::newRow("one fee, start fee only set to 0")
            << R{oneFee} << "A" << 1 << false << 500.0 << 12.0 << 5.5 << einsatz << 500.0 << 12.0
            << 0.0 << 0.0;
        QTest::newRow("one fee already right") << R{oneFee} << "A" << 1 << false << 500.0 << 12.0
                                               << 0.0 << "" << 500.0 << 12.0 << 0.0 << 0.0;
        // -1 means that no amount is set, unlike 0, which is an amount. The entry fee keeps its
        // 7.5, the start fee still becomes 0, and the message stays empty.
        QTest::newRow("one fee not set") << R{with(oneFee, {{"EiVA", "-1"}})} << "A" << 1 << false
                                         << 500.0 << 7.5 << 5.5 << "" << 500.0 << 7.5 << 0.0 << 0.0;
        // The row allows split fees, but the caller wants the single one: the entry fee becomes 12
        // and the start fee 0. The row's start fee of 5.5 is handed out separately in startOnly.
        QTest::newRow("only Einsatz with start fee")
            << R{kSplitRow} << "A" << 1 << true << 500.0 << 7.5 << 5.5 << einsatz << 500.0 << 12.0
            << 0.0 << 5.5;
        QTest::newRow("only Einsatz without start fee")
            << R{with(kSplitRow, {{"SGVA", "-1"}})} << "A" << 1 << true << 500.0 << 12.0 << 0.0
            << "" << 500.0 << 12.0 << 0.0 << 0.0;
        // Both amounts are unset, so both fees stay as they are. In the next row just the start
        // fee is set: it alone changes, and the message is the one for split fees.
        QTest::newRow("split not set")
            << R{with(kSplitRow, {{"NGVA", "-1"}, {"SGVA", "-1"}})} << "A" << 1 << false << 500.0
            << 1.0 << 2.0 << "" << 500.0 << 1.0 << 2.0 << 0.0;
        QTest::newRow("split, start fee only")
            << R{with(kSplitRow, {{"NGVA", "-1"}})} << "A" << 1 << false << 500.0 << 1.0 << 2.0
            << split << 500.0 << 1.0 << 5.5 << 0.0;
        // 5 % of 1234.56 is 61.728, rounded to 61.73. The start fee matches already, so the entry
        // fee alone causes the message.
        QTest::newRow("5 % of 1234,56")
            << R{with(kSplitRow, {{"gpbis", "2000"}, {"NGVA", "0"}, {"NGVP", "5"}})} << "A" << 1
            << false << 1234.56 << 1.0 << 5.5 << split << 1234.56 << 61.73 << 5.5 << 0.0;
        // 8.2 - 0.7 as a double lies a tiny bit beside 7.5. The fees are compared in cents, so
        // this is no change and gives no message; an exact comparison would report a correction
        // the user cannot see.
        QTest::newRow("same in cents stays unrounded")
            << R{kSplitRow} << "A" << 1 << false << 500.0 << 8.2 - 0.7 << 5.5 << "" << 500.0
            << 8.2 - 0.7 << 5.5 << 0.0;
        // The stars belong to the class: "A*" is listed in "E;A;A*", while "A**" in the next row
        // is not and finds nothing.
        QTest::newRow("class with stars") << R{kSplitRow} << "A*" << 1 << false << 500.0 << 1.0
                                          << 2.0 << split << 500.0 << 7.5 << 5.5 << 0.0;
        QTest::newRow("class with two stars") << R{kSplitRow} << "A**" << 1 << false << 500.0 << 1.0
                                              << 2.0 << none << 500.0 << 1.0 << 2.0 << 0.0;
        // An empty class fits whatever classes a row lists, so the first row with its 9 is taken
        // although it is meant for M*.
        QTest::newRow("no class matches the first row")
            << R{with(kSplitRow, {{"Klassen", "M*"}, {"NGVA", "9"}}), kSplitRow} << "" << 1 << false
            << 500.0 << 1.0 << 2.0 << split << 500.0 << 9.0 << 5.5 << 0.0;
        QTest::newRow("type not in the row") << R{kSplitRow} << "A" << 3 << false << 500.0 << 1.0
                                             << 2.0 << none << 500.0 << 1.0 << 2.0 << 0.0;
        // Type 9 must not be taken for one of the marked columns: the row allows several types,
        // and still nothing is found.
        QTest::newRow("unknown type above 7")
            << R{with(kSplitRow, {{"TF", "x"}, {"TVO", "x"}})} << "A" << 9 << false << 500.0 << 1.0
            << 2.0 << none << 500.0 << 1.0 << 2.0 << 0.0;
    }
    void recalc()
    {
        QFETCH(QList<TPriceRow>, rows);
        QFETCH(QString, klasse);
        QFETCH(int, ptyp);
        QFETCH(bool, onlyEinsatz);
        QFETCH(double, geld);
        QFETCH(double, nenn);
        QFETCH(double, start);
        QFETCH(QString, result);
        QFETCH(double, geldAfter);
        QFETCH(double, nennAfter);
        QFETCH(double, startAfter);
        QFETCH(double, startOnlyAfter);

        TKOBUModelValueObject table;
        FillPriceTable(table, rows);
        TCatalog catalog;
        catalog.PriceTable().FillFrom(&table);
        // Starts at 0, so the rows that expect 0 show that the call does not put a start fee in
        // here unasked.
        double startOnly = 0;
        QCOMPARE(catalog.RecalcStartNenngeld(TLPO2008Type::lpo2008LPO, klasse, TLPO2008TPTyp(ptyp),
                                             TTCParticipationType::tcptSingle, geld, onlyEinsatz,
                                             nenn, start, startOnly),
                 result);
        // The fetched variables went into the call as its in-out arguments, so they now hold the
        // results.
        QCOMPARE(geld, geldAfter);
        QCOMPARE(nenn, nennAfter);
        QCOMPARE(start, startAfter);
        QCOMPARE(startOnly, startOnlyAfter);
    }

    void recalcTeamNeedsATeamRow()
    {
        TKOBUModelValueObject table;
        // "e" restricts the row to single riders, while "*" in the base row sets no such limit.
        // The two calls differ just in the kind of participation, so that alone decides whether
        // the row is found.
        FillPriceTable(table, {with(kSplitRow, {{"EM", "e"}})});
        TCatalog catalog;
        catalog.PriceTable().FillFrom(&table);
        TFees f;
        QCOMPARE(catalog.RecalcStartNenngeld(
                     TLPO2008Type::lpo2008LPO, QStringLiteral("A"), TLPO2008TPTyp::lpo2008ptNormal,
                     TTCParticipationType::tcptTeam, f.Geld, false, f.Nenn, f.Start, f.StartOnly),
                 QStringLiteral("Keinen Eintrag gefunden"));
        QCOMPARE(catalog.RecalcStartNenngeld(
                     TLPO2008Type::lpo2008LPO, QStringLiteral("A"), TLPO2008TPTyp::lpo2008ptNormal,
                     TTCParticipationType::tcptSingle, f.Geld, false, f.Nenn, f.Start, f.StartOnly),
                 QStringLiteral("Nenngeld/Startgeld korrigiert"));
    }
};

// The tests need no window system. The include below brings in the meta-object code of the class,
// which is needed here because the class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
