/*
 * Tests value objects, the price tables filled from them, and the named configs and tournament
 * settings that contain them. Price rows start as maps from column to field, become the text lines
 * of a value object through FillPriceTable, and turn into typed entries in
 * TKOBUPriceTable::FillFrom. Configs and settings are read from JSON built by config() and
 * settingsText(). The failure tests first load something good, then compare the message from
 * ReadError and check that the earlier content, and the number of child objects, did not change.
 */
#include "DomainTestSupport.h"
#include "KOBUError.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

using namespace DomainTest;
using TRow = TPriceRow;

// Positions in this list matter: priceEntryReadsEveryColumn writes the index of a column into its
// field and expects it back in the matching member.
const QStringList kPriceColumns = PriceColumns();

// Takes one row the whole way through value object and price table. The entry is returned by
// value, because the table ends with this function.
TPriceTableEntry entryOf(const TRow &aRow)
{
    TKOBUModelValueObject value;
    FillPriceTable(value, {aRow});
    TKOBUPriceTable table;
    table.FillFrom(&value);
    // Throws because the QTest macros leave a function with a plain return, which does not work in
    // one that has to return a value.
    if (table.Count() != 1)
        throw EKOBUError(QStringLiteral("one row expected"));
    return table.GetEntry(0);
}

// The two-argument arg() fills both places in one pass, so a percent sign in the name is not taken
// for a placeholder. Nothing is escaped: a quote in either argument would break the JSON.
QString config(const QString &aName, const QString &aValue)
{
    return QStringLiteral(R"({"MTyp":"VVO","name":"%1","dt":"3","value":"%2"})").arg(aName, aValue);
}

// aConfigs lands between the array brackets, so it may be empty, one object or several joined by
// commas. The single text block has the path CTOU, the only path tournamentSettingsRead expects.
QString settingsText(const QString &aConfigs)
{
    return QStringLiteral(
               R"({"MTyp":"TSET","form":{"MTyp":"FORM","html":"<p>T</p>"},)"
               R"("formp":{"MTyp":"FORM","html":"<p>P</p>"},)"
               R"("textbs":[{"tbs":{"MTyp":"TEXTE","name":"Turnier","path":"CTOU","tbs":[],"tbg":[]}}],)"
               R"("configs":[%1]})")
        .arg(aConfigs);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void tableIsWrittenOnlyWithDataRows()
    {
        TKOBUModelValueObject value;
        value.Name = QStringLiteral("9025");
        value.DataType = TDefValueDataType::tvdtLookup;
        // Four lines are the column names and three more header lines, so there is no data row yet
        // and no table member is written.
        value.AsTable = {QStringLiteral("a,b"), QStringLiteral("1"), QStringLiteral("2"),
                         QStringLiteral("3")};
        QCOMPARE(value.GetAsJSONText(),
                 QStringLiteral(R"({"MTyp":"VVO","name":"9025","dt":"15","value":""})"));
        // The fifth line is the first data row and brings the table into the JSON. Its own quotes
        // are escaped for JSON only; the line must come back character for character.
        value.AsTable << QStringLiteral("x,\"y,z\"");
        const QString five = value.GetAsJSONText();
        QCOMPARE(five, QStringLiteral(R"({"MTyp":"VVO","name":"9025","dt":"15","value":"",)"
                                      "\"table\":[\"a,b\",\"1\",\"2\",\"3\",\"x,\\\"y,z\\\"\"]}"));

        TKOBUModelValueObject back;
        QVERIFY(back.SetAsJSONText(five));
        QCOMPARE(back.AsTable, value.AsTable);
        QCOMPARE(back.GetKey(), QStringLiteral("9025"));
        QCOMPARE(back.GetAsJSONText(), five);
        QVERIFY2(back.ErrorState.isEmpty(), qPrintable(back.ErrorState));
    }

    // No value, an object without members and a value that is no object all lead to the same
    // message.
    void valueObjectWithoutDataRaises_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("none") << QString();
        QTest::newRow("{}") << QStringLiteral("{}");
        QTest::newRow("array") << QStringLiteral("[1]");
    }
    void valueObjectWithoutDataRaises()
    {
        QFETCH(QString, json);
        TKOBUModelValueObject value;
        // Filled beforehand, so that a read which clears the members before it raises would be
        // noticed.
        value.Name = QStringLiteral("kept");
        value.AsTable = {QStringLiteral("line")};
        QCOMPARE(ReadError(value, json), QStringLiteral("Keine Daten für ValueObject vorhanden!"));
        QCOMPARE(value.Name, QStringLiteral("kept"));
        QCOMPARE(value.AsTable, QStringList{QStringLiteral("line")});
    }

    void unknownDataTypeIsKeptAndReported()
    {
        // The property must be known to Qt as an enum; the value 99 below is then reported in
        // ErrorState.
        const QMetaObject &meta = TKOBUModelValueObject::staticMetaObject;
        QVERIFY(meta.property(meta.indexOfProperty("DataType")).isEnumType());
        TKOBUModelValueObject value;
        // An unknown number does not raise: the remaining members are still read. The table has
        // five lines, enough for a lookup, so the missing column at the end is due to the data
        // type alone.
        value.SetAsJSON(Parse(QStringLiteral(
            R"({"MTyp":"VVO","name":"X","dt":"99","value":"v","table":["a","1","2","3","4"]})")));
        QCOMPARE(int(value.DataType), 99);
        QCOMPARE(value.Value, QStringLiteral("v"));
        QVERIFY2(value.ErrorState.contains(QStringLiteral("unknown value 99 for prop: DataType")),
                 qPrintable(value.ErrorState));
        // Written back unchanged, so reading and saving does not lose a type this code does not
        // know.
        QVERIFY(value.GetAsJSONText().contains(QStringLiteral("\"dt\":\"99\"")));
        // No lookup: no columns.
        QCOMPARE(value.GetColIdx(QStringLiteral("a")), -1);
    }

    void lookups_data()
    {
        // Rows count from 0 but column indexes from 1: lpwb is 1, TN is 2, Klassen is 3, and -1
        // means not found.
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("colIdx");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");

        const int lookup = int(TDefValueDataType::tvdtLookup);
        QTest::newRow("column ignoring case") << lookup << 0 << "klassen" << 3 << "E;A, L" << 0.0;
        QTest::newRow("first column") << lookup << 1 << "LPWB" << 1 << "wb" << 0.0;
        // Comma and point both work as decimal sign, while the text lookup returns the field as it
        // was written.
        QTest::newRow("decimal comma") << lookup << 0 << "TN" << 2 << "2,5" << 2.5;
        QTest::newRow("decimal point") << lookup << 1 << "TN" << 2 << "2.5" << 2.5;
        // Text that is no number gives 0.0 without raising, so the result alone does not tell it
        // from a real zero.
        QTest::newRow("no number") << lookup << 2 << "TN" << 2 << "abc" << 0.0;
        QTest::newRow("empty field") << lookup << 2 << "Klassen" << 3 << "" << 0.0;
        QTest::newRow("unknown column") << lookup << 0 << "TVO" << -1 << "" << 0.0;
        // The column is found whatever the row; a row outside 0 to LookupCount - 1 only makes the
        // field empty and the number 0.
        QTest::newRow("row -1") << lookup << -1 << "lpwb" << 1 << "" << 0.0;
        QTest::newRow("row LookupCount") << lookup << 3 << "lpwb" << 1 << "" << 0.0;
        QTest::newRow("not a lookup")
            << int(TDefValueDataType::tvdtString) << 0 << "lpwb" << -1 << "" << 0.0;
    }
    void lookups()
    {
        QFETCH(int, dataType);
        QFETCH(int, row);
        QFETCH(QString, column);
        QFETCH(int, colIdx);
        QFETCH(QString, text);
        QFETCH(double, number);

        TKOBUModelValueObject value;
        value.DataType = TDefValueDataType(dataType);
        // Seven lines less four header lines leave three rows. The first splits into lp, then 2,5
        // and then E;A, L, because commas inside quotes do not separate fields.
        value.AsTable = {QStringLiteral("lpwb,TN,Klassen"),
                         QStringLiteral("h1"),
                         QStringLiteral("h2"),
                         QStringLiteral("h3"),
                         QStringLiteral("lp,\"2,5\",\"E;A, L\""),
                         QStringLiteral("wb,2.5,M"),
                         QStringLiteral("alt,abc,")};
        // Holds for the string type too: the count depends on the lines, whereas finding a column
        // also requires the lookup type.
        QCOMPARE(value.LookupCount(), 3);
        QCOMPARE(value.GetColIdx(column), colIdx);
        QCOMPARE(value.GetLookUpStrByIndex(row, column), text);
        QCOMPARE(value.GetLookUpFloatByIndex(row, column), number);
    }

    void tableOfHeadersOnlyHasNoColumns()
    {
        TKOBUModelValueObject value;
        value.DataType = TDefValueDataType::tvdtLookup;
        // Three lines are one short of a full header, so even a column named in the first line is
        // not found.
        value.AsTable = {QStringLiteral("lpwb,TN"), QStringLiteral("h1"), QStringLiteral("h2")};
        QCOMPARE(value.GetColIdx(QStringLiteral("TN")), -1);
        // The fourth line completes the header. Columns can now be found although there is no data
        // row, and row 0 gives an empty string.
        value.AsTable << QStringLiteral("h3");
        QCOMPARE(value.GetColIdx(QStringLiteral("TN")), 2);
        QCOMPARE(value.GetLookUpStrByIndex(0, QStringLiteral("TN")), QString());
    }

    void priceEntryRules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("lpo");
        // Holds the ordinals expected in the set; any other ordinal tried must be absent.
        QTest::addColumn<QList<int>>("members"); // of lpo2008ptyp or e_m, by the column

        // With both marks present lp decides: the result is 1, while wb alone gives 2.
        QTest::newRow("lpwb lp and wb") << "lpwb"
                                        << "lp wb" << 1 << QList<int>{};
        QTest::newRow("lpwb alt") << "lpwb"
                                  << "alt" << 0 << QList<int>{};
        // Field values are case-sensitive, unlike column names: WB ends at 0, just as alt does.
        QTest::newRow("lpwb WB upper case") << "lpwb"
                                            << "WB" << 0 << QList<int>{};
        QTest::newRow("lpwb wb") << "lpwb"
                                 << "wb" << 2 << QList<int>{};
        // alt overrides an lp in the same field and brings the result back to 0.
        QTest::newRow("lpwb lp then alt") << "lpwb"
                                          << "lp/alt" << 0 << QList<int>{};
        QTest::newRow("EM *") << "EM"
                              << "*" << 0 << QList<int>{0, 1};
        QTest::newRow("EM e") << "EM"
                              << "e" << 0 << QList<int>{0};
        QTest::newRow("EM em") << "EM"
                               << "em" << 0 << QList<int>{1};
        // The star stands for both members only when it is the whole field; followed by m it adds
        // nothing, and member 1 alone is set.
        QTest::newRow("EM *m") << "EM"
                               << "*m" << 0 << QList<int>{1};
        QTest::newRow("EM empty") << "EM"
                                  << "" << 0 << QList<int>{};
        // Blanks around a mark do not matter, but a field of blanks counts as empty.
        QTest::newRow("TN x with blanks") << "TN"
                                          << " x " << 0 << QList<int>{1};
        QTest::newRow("TN blanks only") << "TN"
                                        << "  " << 0 << QList<int>{};
        // The four columns share one set, each with its own ordinal: TN 1, TV 2, TF 3 and TVO 4.
        QTest::newRow("TVO") << "TVO"
                             << "x" << 0 << QList<int>{4};
        QTest::newRow("TF") << "TF"
                            << "x" << 0 << QList<int>{3};
        QTest::newRow("TV") << "TV"
                            << "x" << 0 << QList<int>{2};
    }
    void priceEntryRules()
    {
        QFETCH(QString, column);
        QFETCH(QString, field);
        QFETCH(int, lpo);
        QFETCH(QList<int>, members);

        const TPriceTableEntry e = entryOf({{column, field}});
        // Checked for the other columns as well, which must leave the value at 0.
        QCOMPARE(int(e.LPO2008), lpo);
        const bool em = column == QStringLiteral("EM");
        // Runs past the ordinals in use at both ends, so a surplus member shows up and asking for
        // -1 must simply give false.
        for (int ordinal = -1; ordinal <= 9; ++ordinal) {
            const bool in = em ? e.e_m.Contains(ordinal) : e.lpo2008ptyp.Contains(ordinal);
            QCOMPARE(in, members.contains(ordinal));
        }
        // The other set stays empty.
        QVERIFY(em ? e.lpo2008ptyp.IsEmpty() : e.e_m.IsEmpty());
    }

    void priceEntryReadsEveryColumn()
    {
        TRow row;
        // Each field gets a number of its own, such as 7,5 for index 7, so two columns mixed up in
        // the reading cannot go unnoticed.
        for (int i = 0; i < kPriceColumns.size(); ++i)
            row[kPriceColumns[i]] = QString::number(i) + QStringLiteral(",5");
        // These columns hold text or marks, not amounts, so the numbers from the loop are
        // replaced. An x in ENOK allows, an empty STNEOK does not.
        row[QStringLiteral("lpwb")] = QStringLiteral("lp");
        row[QStringLiteral("Klassen")] = QStringLiteral("E;A;A*");
        row[QStringLiteral("ENOK")] = QStringLiteral("x");
        row[QStringLiteral("STNEOK")] = QString();
        const TPriceTableEntry e = entryOf(row);
        QCOMPARE(e.KlasseStars, QStringLiteral("E;A;A*"));
        QVERIFY(e.EinsatzAllowed);
        QVERIFY(!e.SNAllowed);
        // Listed in the order of the columns, which the index arithmetic below relies on.
        const double numbers[] = {e.Geldfrom,         e.Geldto,           e.GeldProposal,
                                  e.AEinsatzVAbs,     e.AEinsatzVPrz,     e.AEinsatzMinAbs,
                                  e.AEinsatzMinPRZ,   e.AEinsatzMaxAbs,   e.AEinsatzMaxPrz,
                                  e.ANenngeldVAbs,    e.ANenngeldVPrz,    e.ANenngeldMinAbs,
                                  e.ANenngeldMinPRZ,  e.ANenngeldMaxAbs,  e.ANenngeldMaxPrz,
                                  e.AStartgeldVAbs,   e.AStartgeldVPrz,   e.AStartgeldMinAbs,
                                  e.AStartgeldMinPRZ, e.AStartgeldMaxAbs, e.AStartgeldMaxPrz};
        // gpvon is column 8 (index 7); EiVA, the first amount after ENOK/STNEOK, index 12.
        QCOMPARE(numbers[0], 7.5);
        QCOMPARE(numbers[1], 8.5);
        QCOMPARE(numbers[2], 9.5);
        // The first three amounts use indexes 7 to 9 and the two marks 10 and 11, which moves the
        // rest on by two. numbers[3] is therefore 12.5 and numbers[20] is 29.5.
        for (int i = 3; i < 21; ++i)
            QCOMPARE(numbers[i], (i + 9) + 0.5);
    }

    void proposals()
    {
        TPriceTableEntry e;
        e.AEinsatzVAbs = 10;
        e.AEinsatzVPrz = 5;
        // The fixed amount plus the percentage: 10 + 5 % of 2000 = 110.
        QCOMPARE(e.EinsatzProposal(2000), std::optional<double>(110));
        // A fixed amount of -1 means that there is no proposal, even though the 5 % still set
        // would give 100.
        e.AEinsatzVAbs = -1;
        QCOMPARE(e.EinsatzProposal(2000), std::nullopt);
        // Only -1 itself has that meaning; another negative amount is calculated with as it is.
        e.ANenngeldVAbs = -1.5;
        QCOMPARE(e.NenngeldProposal(100), std::optional<double>(-1.5));
        e.AStartgeldVAbs = -1;
        // A percentage does not bring the proposal back here either.
        e.AStartgeldVPrz = 3;
        QCOMPARE(e.StartgeldProposal(100), std::nullopt);
    }

    void priceTableFill()
    {
        TKOBUPriceTable table;
        TKOBUModelValueObject value;
        FillPriceTable(value, {{{"lpwb", "lp"}}, {{"lpwb", "wb"}}});
        table.FillFrom(&value);
        QCOMPARE(table.Count(), 2);
        // Entries keep the order of the rows, so index 1 is the wb row.
        QCOMPARE(table.GetEntry(1).LPO2008, TLPO2008Type::lpo2008WBO);
        // With two entries only 0 and 1 are valid; an index on either side raises instead of
        // returning an empty entry.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, table.GetEntry(2));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, table.GetEntry(-1));

        // Filling replaces the former entries: a source without rows takes the count from 2 to 0.
        FillPriceTable(value, {});
        table.FillFrom(&value);
        QCOMPARE(table.Count(), 0);
        // A null source is accepted and counts as an empty table.
        table.FillFrom(nullptr);
        QCOMPARE(table.Count(), 0);
    }

    void configsRead()
    {
        TKOBUModelConfigs configs;
        configs.SetAsJSON(Parse(QStringLiteral("[%1,%2]").arg(
            config(QStringLiteral("KOBU Zusatzgebühr"), QStringLiteral("10")),
            config(QStringLiteral("KOBU Gebühren"), QStringLiteral("Box;Strom")))));
        QCOMPARE(configs.Count(), 2);
        QCOMPARE(configs.ByName(KOBUConfigName::Zusatzgebuehr)->Value, QStringLiteral("10"));
        QCOMPARE(configs.TryByName(KOBUConfigName::Gebuehren)->Value, QStringLiteral("Box;Strom"));
        QCOMPARE(configs.ByName(KOBUConfigName::Gebuehren)->MasterModel(), &configs);
        // Being the QObject parent as well as the master, the configs delete their values along
        // with themselves.
        QCOMPARE(configs.ByName(KOBUConfigName::Gebuehren)->parent(), &configs);
        // A name that is not there gives nullptr, not an exception, so callers have to test the
        // result.
        QCOMPARE(configs.ByName(KOBUConfigName::KategorienOffizielle), nullptr);
        // Config names are compared with case, unlike the columns of a lookup.
        QCOMPARE(configs.ByName(u"kobu gebühren"), nullptr);
        QCOMPARE(configs.GetAsJSONText(), QStringLiteral(R"({"MTyp":"BASE"})"));

        // A duplicate name and a value that is no array raise; the former values stay.
        QCOMPARE(ReadError(configs, QStringLiteral("[%1,%1]").arg(config("A", "1"))),
                 QStringLiteral("Duplicates not allowed: A"));
        QCOMPARE(ReadError(configs, QStringLiteral("{\"a\":1}")),
                 QStringLiteral("Konvertierung von Object in Array wird nicht unterstützt"));
        QCOMPARE(ReadError(configs, QStringLiteral("[{}]")),
                 QStringLiteral("Keine Daten für ValueObject vorhanden!"));
        QCOMPARE(configs.Names(), (QStringList{QStringLiteral("KOBU Zusatzgebühr"),
                                               QStringLiteral("KOBU Gebühren")}));
        // The duplicate read had a valid first value before it failed. The count shows that
        // nothing built by the refused reads stays behind as a child.
        QCOMPARE(configs.children().size(), 2);

        // A second read replaces.
        configs.SetAsJSON(Parse(QStringLiteral("[%1]").arg(config("B", "2"))));
        QCOMPARE(configs.Names(), QStringList{QStringLiteral("B")});
        // The two former values must be gone from the children too, not just from the names.
        QCOMPARE(configs.children().size(), 1);
        QCOMPARE(configs.Submodels().size(), 1);
    }

    void tournamentSettingsRead()
    {
        TKOBUModelTournamentSettings settings;
        // The parts exist before anything is read, so the accessors can be used on new settings.
        QCOMPARE(settings.FormTournament()->parent(), &settings);
        QCOMPARE(settings.Configs()->MasterModel(), &settings);
        settings.SetAsJSON(Parse(settingsText(config("A", "1"))));
        QCOMPARE(settings.FormTournament()->HTML, QStringLiteral("<p>T</p>"));
        QCOMPARE(settings.FormPart()->HTML, QStringLiteral("<p>P</p>"));
        QCOMPARE(settings.TextAdmin()->Paths(), QStringList{QStringLiteral("CTOU")});
        QCOMPARE(settings.Configs()->ByName(u"A")->Value, QStringLiteral("1"));
        QVERIFY2(settings.ErrorState.isEmpty(), qPrintable(settings.ErrorState));
        // The casts give the four different classes one common type, which the braced list needs.
        for (QObject *part : {static_cast<QObject *>(settings.FormTournament()),
                              static_cast<QObject *>(settings.FormPart()),
                              static_cast<QObject *>(settings.TextAdmin()),
                              static_cast<QObject *>(settings.Configs())}) {
            QCOMPARE(part->parent(), &settings);
        }
        // Exactly the four parts: had the read put new objects beside the old ones, the count
        // would be higher.
        QCOMPARE(settings.children().size(), 4);
        QCOMPARE(settings.Submodels().size(), 4);
        // What the settings write does not read back: configs and text blocks write only
        // their type code.
        QCOMPARE(settings.GetAsJSONText(),
                 QStringLiteral(R"({"MTyp":"TSET","form":{"MTyp":"FORM","html":"<p>T</p>"},)"
                                R"("formp":{"MTyp":"FORM","html":"<p>P</p>"},)"
                                R"("textbs":{"MTyp":"BASE"},"configs":{"MTyp":"BASE"}})"));
    }

    void tournamentSettingsKeptOnError_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("without configs") << QStringLiteral(R"({"MTyp":"TSET","textbs":[]})")
                                         << QStringLiteral("Wert 'configs' nicht gefunden");
        QTest::newRow("without textbs") << QStringLiteral(R"({"MTyp":"TSET","configs":[]})")
                                        << QStringLiteral("Wert 'textbs' nicht gefunden");
        QTest::newRow("configs an object")
            << QStringLiteral(R"({"MTyp":"TSET","textbs":[],"configs":{}})")
            << QStringLiteral("Konvertierung von Object in Array wird nicht unterstützt");
        // Forms and text blocks are valid here, so the refusal comes from the configs alone and
        // still has to leave all parts as they were.
        QTest::newRow("duplicate config")
            << settingsText(config("A", "1") + u',' + config("A", "2"))
            << QStringLiteral("Duplicates not allowed: A");
        // Both arrays are missing, and the message names textbs, so that one is looked up before
        // configs.
        QTest::newRow("{}") << QStringLiteral("{}")
                            << QStringLiteral("Wert 'textbs' nicht gefunden");
        // No value at all raises for the settings; it is not skipped.
        QTest::newRow("none")
            << QString()
            << QStringLiteral("Konvertierung von Undefined in Object wird nicht unterstützt");
    }
    void tournamentSettingsKeptOnError()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        TKOBUModelTournamentSettings settings;
        settings.SetAsJSON(Parse(settingsText(config("Kept", "1"))));
        // Remembered to show that a failed read keeps the very same object, not a new one with
        // equal content; pointers held elsewhere stay usable.
        TKOBUModelConfigs *configs = settings.Configs();
        QCOMPARE(ReadError(settings, json), error);
        QCOMPARE(settings.Configs(), configs);
        QCOMPARE(settings.Configs()->Names(), QStringList{QStringLiteral("Kept")});
        QCOMPARE(settings.FormTournament()->HTML, QStringLiteral("<p>T</p>"));
        QCOMPARE(settings.TextAdmin()->Count(), 1);
        // Parts created during the failed read must not remain attached, either as children or as
        // submodels.
        QCOMPARE(settings.children().size(), 4);
        QCOMPARE(settings.Submodels().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
