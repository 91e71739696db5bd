/*
 * Checks the answers on IBANs, BICs and officials, and the Cologne phonetic code of names.
 * initTestCase builds one fixture, stores two banks and five officials and logs "demo" in; the
 * tests that call the server share that session and add no data, so their rows expect exactly
 * these records. Qt Test runs a test once for each row of the function with the same name and
 * "_data". Bad input to the bank checks comes back as a normal answer with a message in it,
 * whereas a malformed search query raises a server exception.
 */
#include "ServerTestSupport.h"

#include "SyncTextMatch.h"

#include <QJsonArray>

class TestServerChecks : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TServerFixture> fFixture;
    QUuid fClient;

    TCallOutcome call(const QString &aFunc, const QVariant &aArg)
    {
        return fFixture->Call(fClient, aFunc, {aArg});
    }

    QStringList search(const QString &aLast, const QString &aFirst, bool aPhonetic)
    {
        const QJsonObject query{
            {QStringLiteral("last"), aLast},
            {QStringLiteral("first"), aFirst},
            {QStringLiteral("ph"), aPhonetic ? QStringLiteral("-1") : QStringLiteral("0")}};
        const TCallOutcome out =
            call(QStringLiteral("KOBUSEARCHO"),
                 QString::fromUtf8(QJsonDocument(query).toJson(QJsonDocument::Compact)));
        // An exception becomes a list of one entry that no row expects, so the comparison fails
        // and prints the server's text.
        if (!out.Ok)
            return {QStringLiteral("<exception> ") + out.Error};
        QStringList names;
        // The server's order is kept and compared. An answer that is no JSON array looks like a
        // search without hits.
        for (const QJsonValue &v : QJsonDocument::fromJson(out.Result.toString().toUtf8()).array())
            names.append(v.toObject().value(QStringLiteral("LastName")).toString());
        return names;
    }

private slots:
    void initTestCase()
    {
        fFixture = std::make_unique<TServerFixture>();
        fFixture->AddStandardData();
        TSyncStore &store = fFixture->Store;
        // The eight digits are the bank code that follows the check digits in a German IBAN: DE79
        // 10010010 0012345678 leads to this bank.
        store.PutBank({QStringLiteral("DE"), QStringLiteral("10010010"),
                       QStringLiteral("DEMODEBBXXX"), QStringLiteral("Demobank Berlin")});
        store.PutBank({QStringLiteral("DE"), QStringLiteral("37010050"), QStringLiteral("BSPKDE3K"),
                       QStringLiteral("Beispielbank Köln")});
        // Takes the first name before the last, while PutOfficial wants the last name first; all
        // are strings, so a mix-up compiles. The pairs in aQuali come back as the fields "f" and
        // "q", {5, 2} as f 5 and q 2, and are passed beside the JSON rather than in it.
        const auto official = [&](const char *aId, const QString &aFirst, const QString &aLast,
                                  QList<QPair<int, int>> aQuali) {
            const QJsonObject person{{QStringLiteral("PartnerID"), QString::fromLatin1(aId)},
                                     {QStringLiteral("FirstName"), aFirst},
                                     {QStringLiteral("LastName"), aLast},
                                     {QStringLiteral("LK"), QStringLiteral("0")},
                                     {QStringLiteral("MTyp"), QStringLiteral("VPERSON")}};
            store.PutOfficial(QString::fromLatin1(aId),
                              QString::fromUtf8(QJsonDocument(person).toJson()), aLast, aFirst,
                              aQuali);
        };
        // The second Meier is added after Meierhof, so the prefix row's order Meier, Meier,
        // Meierhof cannot come from the order of insertion, which would put Meierhof in the
        // middle.
        official("1", QStringLiteral("Anna"), QStringLiteral("Meier"), {{1, 3}, {5, 2}});
        official("2", QStringLiteral("Bernd"), QStringLiteral("Müller"), {{1, 4}});
        official("3", QStringLiteral("Clara"), QStringLiteral("Schmitt"), {});
        official("4", QStringLiteral("Dora"), QStringLiteral("Meierhof"), {{2, 1}});
        official("5", QStringLiteral("Emil"), QStringLiteral("Meier"), {});
        fClient = fFixture->Login(QStringLiteral("demo"));
    }

    // In these rows an empty result means a valid IBAN with a known bank, and "LAND" a valid one
    // for which no bank is stored; anything else is the message for the user. BIC and bank are
    // filled in the first case alone.
    void iban_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("bic");
        QTest::addColumn<QString>("bank");
        QTest::newRow("known German bank") << "DE79100100100012345678"
                                           << ""
                                           << "DEMODEBBXXX"
                                           << "Demobank Berlin";
        QTest::newRow("blanks and lower case") << "de33 3701 0050 0532 0130 00"
                                               << ""
                                               << "BSPKDE3K"
                                               << "Beispielbank Köln";
        QTest::newRow("German bank not in the directory") << "DE39999999990012345678"
                                                          << "LAND"
                                                          << ""
                                                          << "";
        QTest::newRow("Great Britain") << "GB82WEST12345698765432"
                                       << "LAND"
                                       << ""
                                       << "";
        // In the check sum a letter counts as a two-digit number, A as 10 and so M as 22.
        QTest::newRow("France with a letter") << "FR1420041010050500013M02606"
                                              << "LAND"
                                              << ""
                                              << "";
        QTest::newRow("Norway, shortest") << "NO9386011117947"
                                          << "LAND"
                                          << ""
                                          << "";
        // With country and check digits moved to the end and letters read as numbers, a valid IBAN
        // leaves the remainder 1 when divided by 97. The last digit 9 instead of 8 adds 1000000,
        // which is 27 modulo 97, so the remainder is 28. In the next row 97 in place of 79 adds 18
        // and leaves 19.
        QTest::newRow("check digits wrong") << "DE79100100100012345679"
                                            << "Die Prüfziffern der IBAN stimmen nicht."
                                            << ""
                                            << "";
        QTest::newRow("digits swapped") << "DE97100100100012345678"
                                        << "Die Prüfziffern der IBAN stimmen nicht."
                                        << ""
                                        << "";
        // 21 characters with a check sum that fails as well; the message is about the length, so
        // the length is tested first.
        QTest::newRow("too short for Germany") << "DE7910010010001234567"
                                               << "Eine IBAN aus DE hat 22 Zeichen, nicht 21."
                                               << ""
                                               << "";
        QTest::newRow("unknown country") << "XX79100100100012345678"
                                         << "Für das Land XX gibt es keine IBAN."
                                         << ""
                                         << "";
        QTest::newRow("punctuation") << "DE79-1001-0010-0012-3456-78"
                                     << "Die IBAN enthält ungültige Zeichen."
                                     << ""
                                     << "";
        QTest::newRow("no check digits")
            << "DEAB100100100012345678"
            << "Die IBAN muss mit einem Länderkennzeichen und zwei Prüfziffern beginnen."
            << ""
            << "";
        QTest::newRow("empty") << ""
                               << "Bitte geben Sie eine IBAN ein."
                               << ""
                               << "";
    }

    void iban()
    {
        QFETCH(QString, iban);
        QFETCH(QString, result);
        QFETCH(QString, bic);
        QFETCH(QString, bank);
        const TCallOutcome out = call(QStringLiteral("KOBUSEPA"), iban);
        // A refused IBAN is still a successful call, with its message in the field Result; an
        // exception here is a failure of the call itself.
        QVERIFY2(out.Ok, qPrintable(out.Error));
        const QJsonObject answer = out.Object();
        QCOMPARE(answer.value(QStringLiteral("Result")).toString(), result);
        QCOMPARE(answer.value(QStringLiteral("BIC")).toString(), bic);
        QCOMPARE(answer.value(QStringLiteral("Bank")).toString(), bank);
    }

    void bic_data()
    {
        QTest::addColumn<QString>("bic");
        QTest::addColumn<QString>("result");
        QTest::newRow("known, 11 characters") << "DEMODEBBXXX"
                                              << "";
        // XXX stands for the main office, so the forms with 8 and 11 characters name the same
        // bank. The two banks are stored in different lengths, and each is also asked for in the
        // other one.
        QTest::newRow("known, main office in 8") << "DEMODEBB"
                                                 << "";
        QTest::newRow("known stored in 8, asked in 11") << "bspkde3kxxx"
                                                        << "";
        QTest::newRow("foreign, no directory") << "BNPAFRPP"
                                               << "";
        // The directory fills in banks; it never refuses a well-formed BIC.
        QTest::newRow("German, not in the directory") << "COBADEFFXXX"
                                                      << "";
        QTest::newRow("nine characters") << "DEMODEBBX"
                                         << "Die BIC muss 8 oder 11 Zeichen lang sein.";
        QTest::newRow("digit in bank part")
            << "DEM0DEBB"
            << "Die ersten vier Zeichen der BIC müssen Buchstaben sein.";
        QTest::newRow("digit in country")
            << "DEMOD1BB"
            << "Die Zeichen 5 und 6 der BIC müssen ein Länderkennzeichen sein.";
        QTest::newRow("no such country") << "DEMOXQBB"
                                         << "Unbekanntes Land in der BIC: XQ";
        // Eight characters but nine bytes in UTF-8: counted in bytes, it would be refused for its
        // length instead.
        QTest::newRow("umlaut") << "DEMODEBÄ"
                                << "Die BIC enthält ungültige Zeichen.";
        QTest::newRow("empty") << ""
                               << "Bitte geben Sie eine BIC ein.";
    }

    void bic()
    {
        QFETCH(QString, bic);
        QFETCH(QString, result);
        const TCallOutcome out = call(QStringLiteral("KOBUBIC"), bic);
        QVERIFY2(out.Ok, qPrintable(out.Error));
        QCOMPARE(out.Result.toString(), result);
    }

    void colognePhonetic_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // M is 6, r is 7 and the vowels between them drop out; y counts as a vowel, so all three
        // spellings give 67.
        QTest::newRow("Meier") << "Meier"
                               << "67";
        QTest::newRow("Mayer") << "Mayer"
                               << "67";
        QTest::newRow("Meyer") << "MEYER"
                               << "67";
        QTest::newRow("Müller") << "Müller"
                                << "657";
        QTest::newRow("Mueller") << "Mueller"
                                 << "657";
        // Letter by letter, with vowels as 0 and h silent, the name gives 6 0 5 5 0 7 5 0 2 0 6 8
        // 8 0 0 2 2. Equal neighbours merge first and then the zeros go, which leaves 65752682.
        // The hyphen adds nothing.
        QTest::newRow("double name") << "Müller-Lüdenscheidt"
                                     << "65752682";
        QTest::newRow("Wikipedia") << "Wikipedia"
                                   << "3412";
        // A vowel keeps its 0 at the start of the word and loses it elsewhere: O 0, s 8, t 2, e
        // dropped, r 7.
        QTest::newRow("vowel first") << "Oster"
                                     << "0827";
        QTest::newRow("C at the start") << "Christa"
                                        << "4782";
        // X gives two digits, 48, unless it follows C, K or Q.
        QTest::newRow("X after vowel") << "Alex"
                                       << "0548";
        QTest::newRow("empty") << ""
                               << "";
    }

    void colognePhonetic()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        // Calls the function directly, so this test needs neither the fixture nor a session.
        QCOMPARE(SyncTextMatch::ColognePhonetic(name), code);
    }

    void officialsSearch_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("phonetic");
        QTest::addColumn<QStringList>("found");
        const QStringList meier{QStringLiteral("Meier"), QStringLiteral("Meier")};
        QTest::newRow("prefix") << "mei"
                                << "" << false
                                << QStringList{QStringLiteral("Meier"), QStringLiteral("Meier"),
                                               QStringLiteral("Meierhof")};
        QTest::newRow("with first name") << "Meier"
                                         << "ann" << false << QStringList{QStringLiteral("Meier")};
        QTest::newRow("Mayer is not Meier by letters") << "Mayer"
                                                       << "" << false << QStringList{};
        // Both names code to 67. Meierhof is 673 and stays out, so a sound has to match as a
        // whole, where letters match as a prefix.
        QTest::newRow("Mayer finds Meier by sound") << "Mayer"
                                                    << "" << true << meier;
        QTest::newRow("umlaut spelt out") << "Mueller"
                                          << "" << false << QStringList{QStringLiteral("Müller")};
        QTest::newRow("umlaut in capitals") << "MÜL"
                                            << "" << false << QStringList{QStringLiteral("Müller")};
        // In an SQL LIKE pattern these two characters would match any name; here they have to find
        // nobody.
        QTest::newRow("only punctuation") << "%_"
                                          << "" << false << QStringList{};
        // A hyphen has an empty phonetic code, which must not count as a match for everyone.
        QTest::newRow("only punctuation by sound") << "-"
                                                   << "" << true << QStringList{};
        QTest::newRow("nothing asked") << ""
                                       << "" << false << QStringList{};
    }

    void officialsSearch()
    {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(bool, phonetic);
        QFETCH(QStringList, found);
        QCOMPARE(search(last, first, phonetic), found);
    }

    void officialsCarryTheirQualifications()
    {
        const TCallOutcome out =
            call(QStringLiteral("KOBUSEARCHO"),
                 QStringLiteral(R"({"last":"Meier","first":"Anna","ph":"0"})"));
        const QJsonArray list = QJsonDocument::fromJson(out.Result.toString().toUtf8()).array();
        QCOMPARE(list.size(), 1);
        const QJsonObject anna = list[0].toObject();
        // MTyp and LK come from the JSON given to PutOfficial, Quali from the separate list of
        // pairs.
        QCOMPARE(anna.value(QStringLiteral("MTyp")).toString(), QStringLiteral("VPERSON"));
        QCOMPARE(anna.value(QStringLiteral("LK")).toString(), QStringLiteral("0"));
        const QJsonArray quali = anna.value(QStringLiteral("Quali")).toArray();
        QCOMPARE(quali.size(), 2);
        QCOMPARE(quali[1].toObject().value(QStringLiteral("f")).toInt(), 5);
        QCOMPARE(quali[1].toObject().value(QStringLiteral("q")).toInt(), 2);
        // A query that is no JSON object is refused by an exception, unlike a query without hits,
        // which gives an empty list.
        QCOMPARE(call(QStringLiteral("KOBUSEARCHO"), QStringLiteral("Meier")).Error,
                 QStringLiteral("KOBUSEARCHO: kein gültiges JSON-Objekt"));
    }
};

QTEST_GUILESS_MAIN(TestServerChecks)
#include "tst_server_checks.moc"
