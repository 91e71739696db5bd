/*
 * Tests CheckShow by damaging a complete demo show and comparing the findings with the expected
 * lines. Each row of the findings table carries a function that makes the fault and the texts it
 * must cause; the test builds a new TShowFixture, applies the fault, runs the check and compares
 * text and order. The fixture joins show, catalogue, prices and settings in one project version,
 * because the check compares the show with all of them. Further tests cover the place a finding
 * points to, the wording of the count and the limits of the closing date.
 */
#include "HvkJSONObjects.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUShowCheck.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

// A missing or unreadable file gives an empty object. The lookups built on it then give empty
// values instead of stopping, so the fault appears later, for instance in the count of
// competitions in findings().
QJsonObject demoFile(const char *aName)
{
    QFile file(QStringLiteral(KOBU_DEMO_DIR "/") + QLatin1String(aName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The entry of aSection in aFile whose aKey is aValue.
QJsonObject demoEntry(const char *aFile, const char *aSection, const char *aKey,
                      const QString &aValue)
{
    // The first match wins, and without a match the answer is an empty object, whose "model" or
    // "show" is undefined.
    for (const QJsonValue &v : demoFile(aFile).value(QLatin1String(aSection)).toArray()) {
        if (v.toObject().value(QLatin1String(aKey)).toString() == aValue)
            return v.toObject();
    }
    return {};
}

// The handed-over demo show 4713 as the program opens it: in a version whose catalogue is
// the demo's 2025 catalogue with its price table, with the regional body's settings.
struct TShowFixture
{
    // Members are initialised in the order of their declaration, and show is taken from version,
    // so version has to stay above it.
    TKOBUModelProjectVersion version;
    THvkKobuTournamentData *show = version.Tournament();
    TKOBUModelValueObject prices;

    TShowFixture()
    {
        version.Catalog()->SetAsJSON(
            demoEntry("catalogues.json", "catalogues", "validFrom", QStringLiteral("20250101"))
                .value(QStringLiteral("model")));
        // The price object must be read before FillFrom takes the table from it.
        prices.SetAsJSON(demoEntry("reference.json", "valueObjects", "key", QStringLiteral("9025"))
                             .value(QStringLiteral("model")));
        version.Catalog()->PriceTable().FillFrom(&prices);
        show->Settings()->SetAsJSON(
            demoFile("reference.json").value(QStringLiteral("settings")).toArray().at(0)[u"model"]);
        show->SetAsJSON(demoEntry("shows.json", "versions", "project", QStringLiteral("4713"))
                            .value(QStringLiteral("show")));
    }

    // The index counts from 0, while the competitions are numbered from 1: part(1) is "Prüfung 2".
    THvkKobuTournamentPartData *part(int aIndex) const
    {
        return show->TournamentParts()->GetItems(aIndex);
    }
};

// Each finding as "Area; Severity; Text" and " #n" for a competition's finding.
QStringList lines(const QList<TKOBUShowFinding> &aFindings)
{
    // A finding with PartNumber 2 ends in " #2"; with 0 nothing is added.
    QStringList out;
    for (const TKOBUShowFinding &f : aFindings)
        out << f.AsLine() +
                   (f.PartNumber != 0 ? QStringLiteral(" #%1").arg(f.PartNumber) : QString());
    return out;
}

// The result counts in days, so adding -5 to it moves the date back five days.
TDateTime day(int aYear, int aMonth, int aDay)
{
    return QDateToDateTime(QDate(aYear, aMonth, aDay));
}

using TFault = std::function<void(TShowFixture &)>;

} // namespace

// Lets the test table store the std::function and QFETCH read it back.
Q_DECLARE_METATYPE(TFault)

class TestShowCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterContactModels(); }

    void findings_data()
    {
        QTest::addColumn<TFault>("fault");
        QTest::addColumn<QStringList>("expected");
        // The parameter type turns each lambda into a TFault. Streamed directly, a lambda would
        // have its own type and not match the column.
        const auto row = [](const char *aName, TFault aFault, const QStringList &aExpected) {
            QTest::newRow(aName) << aFault << aExpected;
        };
        const QString general = QStringLiteral("Allgemeine Daten; Fehler; ");
        const QString parts = QStringLiteral("Prüfungen; Fehler; ");

        // The base of all other rows: the untouched show has no findings, so whatever another row
        // reports comes from its fault.
        row("complete show", [](TShowFixture &) {}, {});
        // General data.
        row("no show day", [](TShowFixture &f) { f.show->DatesAsString.clear(); },
            {general + "Keine Veranstaltungstage angegeben.",
             parts + "Prüfung 1: Tag 1 ist kein Veranstaltungstag. #1",
             parts + "Prüfung 2: Tag 2 ist kein Veranstaltungstag. #2"});
        // A blank counts as no number.
        row("no show number", [](TShowFixture &f) { f.show->VANummer = QStringLiteral(" "); },
            {general + "Keine VA-Nummer angegeben."});
        row("no closing date", [](TShowFixture &f) { f.show->Nennschluss = 0; },
            {general + "Kein Nennschluss angegeben."});
        // A date after the first show day gets this message alone, without a second one about the
        // valid range.
        row("closing after the first day",
            [](TShowFixture &f) { f.show->Nennschluss = day(2025, 9, 20); },
            {general + "Nennschluss 20.09.2025 liegt nach dem ersten Veranstaltungstag "
                       "(13.09.2025)."});
        // The range follows from the first show day, 13.09.2025: 28 days before it is 16.08.2025
        // and 5 days before it is 08.09.2025. The 15th is one day too early.
        row("closing too early", [](TShowFixture &f) { f.show->Nennschluss = day(2025, 8, 15); },
            {general + "Nennschluss 15.08.2025 liegt außerhalb des gültigen Bereichs "
                       "(16.08.2025 bis 08.09.2025)."});
        // The limits belong to the range.
        row("closing on the earliest day",
            [](TShowFixture &f) { f.show->Nennschluss = day(2025, 8, 16); }, {});
        row("closing too late", [](TShowFixture &f) { f.show->Nennschluss = day(2025, 9, 9); },
            {general + "Nennschluss 09.09.2025 liegt außerhalb des gültigen Bereichs "
                       "(16.08.2025 bis 08.09.2025)."});
        // Late entries move the range to between 7 and 0 days before the first day, here 06.09. to
        // 13.09.2025. The show's own closing date, 26.08.2025, was valid before and now lies too
        // early.
        row("closing too early for late entries", [](TShowFixture &f) { f.show->LateEntry = true; },
            {general + "Nennschluss 26.08.2025 liegt außerhalb des gültigen Bereichs "
                       "(06.09.2025 bis 13.09.2025)."});
        row("venue without street",
            [](TShowFixture &f) { f.show->Veranstaltungsort()->Strasse.clear(); },
            {general + "Veranstaltungsort ohne Straße."});
        row("venue without place",
            [](TShowFixture &f) { f.show->Veranstaltungsort()->Ort.clear(); },
            {general + "Veranstaltungsort ohne Ort."});
        // Addresses.
        row("entries of no kind",
            [](TShowFixture &f) {
                // An address object of the plain base class is neither person, club nor company.
                f.show->SetNennung(std::make_unique<TKOBUModelWithContexts>(f.show));
            },
            {"Adressen; Fehler; Nennungen: keine Art der Adresse gewählt (Person, Verein oder "
             "Firma)."});
        row("billing without name",
            [](TShowFixture &f) {
                // The billing address of the demo show has to be a person; for another kind the
                // cast would give null.
                auto *person = qobject_cast<THvkJSONPerson *>(f.show->Rechnung());
                person->SetFirstName(QString());
                person->SetLastName(QString());
            },
            {"Adressen; Fehler; Rechnung: kein Name angegeben."});
        row("IBAN with wrong check digits",
            [](TShowFixture &f) {
                // The length of 22 characters fits the country, so the check digits alone cause
                // the finding.
                f.show->NeOnKonto()->IBAN = QStringLiteral("DE03120300000000202051");
            },
            {"Adressen; Fehler; NeOn-Konto: IBAN DE03120300000000202051 — Die Prüfziffern der "
             "IBAN stimmen nicht."});
        row("IBAN too long for its country",
            [](TShowFixture &f) {
                // One character more than the 20 of this country. The length is reported and
                // nothing is said about the check digits.
                f.show->NeOnKonto()->IBAN = QStringLiteral("AT611904300234573201X");
            },
            {"Adressen; Fehler; NeOn-Konto: IBAN AT611904300234573201X — Eine IBAN aus AT hat "
             "20 Zeichen, nicht 21."});
        row("account of the entries' club",
            [](TShowFixture &f) {
                // The account belongs to the address of the entries, which takes ownership of it,
                // so the finding names "Nennungen" and not the NeOn account.
                auto account = std::make_unique<THvkJSONAccountData>();
                account->IBAN = QStringLiteral("DE02120300000000202052");
                f.show->Nennung()->SetAccount(std::move(account));
            },
            {"Adressen; Fehler; Nennungen: IBAN DE02120300000000202052 — Die Prüfziffern der "
             "IBAN stimmen nicht."});
        // Texts and fees.
        row("empty special provisions",
            [](TShowFixture &f) {
                // The text isn't empty as a string, but its markup shows nothing except a
                // non-breaking space, which counts as no text. This is a hint, not an error.
                f.show->BesBestimmungen()->SetmyText(QStringLiteral("<p>&nbsp;</p>"));
            },
            {"Texte; Hinweis; Besondere Bestimmungen: kein Text angegeben."});
        // A fee is named by its designation. The next row removes the designation, so there the
        // fee is named by its position, counted from 1, and its amount.
        row("fee without amount",
            [](TShowFixture &f) { f.show->TournamentFees()->GetItems(0)->Amount = 0; },
            {"Gebühren; Fehler; Gebühr „Box“ ohne Betrag."});
        row("fee without designation",
            [](TShowFixture &f) { f.show->TournamentFees()->GetItems(0)->Text.clear(); },
            {"Gebühren; Fehler; Gebühr 1 ohne Bezeichnung (Betrag 100,00 €)."});
        // Competitions.
        row("competition on a day the show lacks", [](TShowFixture &f) { f.part(1)->TDay = 3; },
            {parts + "Prüfung 2: Tag 3 ist kein Veranstaltungstag. #2"});
        // Day -1 means not scheduled and gives a hint, whereas a day number beyond the show's
        // days, as in the row above, is an error.
        row("competition outside the schedule", [](TShowFixture &f) { f.part(1)->TDay = -1; },
            {"Prüfungen; Hinweis; Prüfung 2: nicht in die vorläufige Zeiteinteilung "
             "eingetragen. #2"});
        // Two competitions now have number 1, but the number is reported once.
        row("number twice", [](TShowFixture &f) { f.part(1)->SetNumber(1); },
            {parts + "Prüfung 1: die Nummer ist mehrfach vergeben. #1"});
        row("no designation", [](TShowFixture &f) { f.part(0)->Bezeichnung1.clear(); },
            {parts + "Prüfung 1: keine Bezeichnung angegeben. #1"});
        // Without a definition there is nothing to compare with, so no finding about fees, ages or
        // prize money is expected beside this one.
        row("definition not in the catalogue",
            [](TShowFixture &f) { f.part(1)->TemplateID = QStringLiteral("LP-XYZ"); },
            {parts + "Prüfung 2: Prüfung „LP-XYZ“ ist im Prüfungskatalog vom 01.01.2025 nicht "
                     "enthalten. #2"});
        row("no catalogue",
            [](TShowFixture &f) {
                // An empty catalogue is reported once for the show, with its first day and without
                // a competition number, not once for each competition.
                f.version.Catalog()->SetAsJSON(QJsonObject{{"defs", QJsonArray()}});
            },
            {parts + "Prüfungskatalog für 13.09.2025 nicht gefunden."});
        row("prize money above the definition's", [](TShowFixture &f) { f.part(1)->Geld = 2000; },
            {parts + "Prüfung 2: Preisgeld 2000,00 € — erlaubt 0,00 € bis 1500,00 € #2"});
        row("entry fee off the price table", [](TShowFixture &f) { f.part(0)->NennGeld = 12; },
            {parts + "Prüfung 1: Nenngeld 12,00 € — laut Preistabelle 10,00 € #1"});
        row("start fee off the price table", [](TShowFixture &f) { f.part(0)->Startgeld = 4; },
            {parts + "Prüfung 1: Startgeld 4,00 € — laut Preistabelle 5,50 € #1"});
        // The difference from the table's 10.00 is 0.004, less than a cent, and is tolerated.
        row("fee off by less than a cent", [](TShowFixture &f) { f.part(0)->NennGeld = 10.004; },
            {});
        row("contribution above the rule",
            [](TShowFixture &f) {
                // The entry fee rises together with the contribution. With a contribution of 10 a
                // fee of 20 brings no finding of its own, so the contribution is left as the
                // single fault.
                f.part(0)->Sockelbetrag = 10;
                f.part(0)->NennGeld = 20;
            },
            {parts + "Prüfung 1: Organisationsbeitrag 10,00 € — erlaubt 5,00 € #1"});
        row("riders younger than the definition allows",
            [](TShowFixture &f) {
                // Here the catalogue changes and not the show: the definition now asks for riders
                // from 10 years, while the competition still admits them from 0.
                f.version.Catalog()->ByTemplateID(QStringLiteral("LP-DRE-A"))->MinAgeReiter = 10;
            },
            {parts + "Prüfung 1: Reiter ab 0 Jahren — laut Prüfungskatalog ab 10 Jahren #1"});
        row("horses younger than the definition allows",
            [](TShowFixture &f) { f.part(0)->PferdeAlter = QStringLiteral("3j.+ält."); },
            {parts + "Prüfung 1: Pferdealter „3j.+ält.“ — laut Prüfungskatalog „4j.+ält.“ #1"});
        // The number 0 also means "no competition" in lines(), so this line has no " #" at its
        // end.
        row("no start-order letter", [](TShowFixture &f) { f.part(0)->SetNumber(0); },
            {parts + "Prüfung 0: kein Buchstabe der generellen Startfolge (die Prüfung braucht "
                     "eine Nummer ab 1)."});
        // Officials.
        row("no judge",
            [](TShowFixture &f) { f.show->Officials()->GetItems(0)->Func = QStringLiteral("2"); },
            {"Offizielle; Fehler; Kein Richter angegeben."});
        // The function may be given as the word as well as by the code 1 that the demo show uses.
        row("judge by name",
            [](TShowFixture &f) {
                f.show->Officials()->GetItems(0)->Func = QStringLiteral("Richter");
            },
            {});
        // An entry without a person doesn't count as a judge, so one fault leads to two findings.
        row("official without person",
            [](TShowFixture &f) { f.show->Officials()->GetItems(0)->SetEntryObject(nullptr); },
            {"Offizielle; Fehler; Eintrag 1 (Funktion 1) ohne Person.",
             "Offizielle; Fehler; Kein Richter angegeben."});
        // The faults are made in another order than they are reported: competitions come first, by
        // number, and officials last.
        row("three faults in report order",
            [](TShowFixture &f) {
                f.show->Officials()->GetItems(0)->Func = QStringLiteral("ParcoursChef");
                f.part(0)->NennGeld = 12;
                f.part(1)->TDay = 5;
            },
            {parts + "Prüfung 1: Nenngeld 12,00 € — laut Preistabelle 10,00 € #1",
             parts + "Prüfung 2: Tag 5 ist kein Veranstaltungstag. #2",
             "Offizielle; Fehler; Kein Richter angegeben."});
    }
    void findings()
    {
        QFETCH(TFault, fault);
        QFETCH(QStringList, expected);
        TShowFixture f;
        // Stops early when the demo data could not be read, before the fault functions reach for
        // parts that aren't there.
        QCOMPARE(f.show->TournamentParts()->Count(), 2);
        fault(f);
        // Taken after the fault, so that a later difference can come from the check alone.
        const QString before = f.show->GetAsJSONText();
        const int nextNumber = f.show->NextNumber;
        const QList<TKOBUShowFinding> found = CheckShow(*f.show);
        QCOMPARE(lines(found), expected);
        // The check reads only: the show writes the same text, and nothing was renumbered.
        QCOMPARE(f.show->GetAsJSONText(), before);
        QCOMPARE(f.show->NextNumber, nextNumber);
    }

    // Each finding points where it is fixed.
    void places()
    {
        // Six faults in mixed order, one for each place. The findings must come in the fixed order
        // of the areas: general data, addresses, texts, fees, competitions, officials.
        TShowFixture f;
        f.part(1)->TDay = 4;
        f.show->SetNennung(std::make_unique<TKOBUModelWithContexts>(f.show));
        f.show->BesBestimmungen()->SetmyText(QString());
        f.show->TournamentFees()->GetItems(0)->Amount = 0;
        f.show->VANummer.clear();
        // An empty function leaves the show without a judge.
        f.show->Officials()->GetItems(0)->Func.clear();
        const QList<TKOBUShowFinding> found = CheckShow(*f.show);
        // Must come before the index access below; when it fails, the test ends here.
        QCOMPARE(found.size(), 6);
        // The model is compared by identity. Entries, texts and competitions point to their own
        // object, while general data, fees and officials point to the show. A failed comparison
        // leaves this lambda, not the test.
        const auto at = [&](int i, TKOBUFindingPlace aPlace, QObject *aModel) {
            QCOMPARE(int(found[i].Place), int(aPlace));
            QCOMPARE(found[i].Model.data(), aModel);
        };
        at(0, TKOBUFindingPlace::General, f.show);
        at(1, TKOBUFindingPlace::Entries, f.show->Nennung());
        at(2, TKOBUFindingPlace::Text, f.show->BesBestimmungen());
        at(3, TKOBUFindingPlace::Fees, f.show);
        at(4, TKOBUFindingPlace::Part, f.part(1));
        QCOMPARE(found[4].PartNumber, 2);
        at(5, TKOBUFindingPlace::Officials, f.show);
        QCOMPARE(found[1].SeverityText(), QStringLiteral("Fehler"));
        QCOMPARE(found[2].SeverityText(), QStringLiteral("Hinweis"));
    }

    void findingCount()
    {
        QCOMPARE(KobuFindingCount(1), QStringLiteral("1 Punkt"));
        QCOMPARE(KobuFindingCount(2), QStringLiteral("2 Punkte"));
        // Zero takes the plural; the singular is for 1.
        QCOMPARE(KobuFindingCount(0), QStringLiteral("0 Punkte"));
    }

    void closingDateBounds_data()
    {
        QTest::addColumn<bool>("lateEntry");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // Days relative to the first show day. For 05.07.2025 the normal range is 07.06. to
        // 30.06.2025, and with late entries it is 28.06. to 05.07.2025.
        QTest::newRow("normal") << false << -28 << -5;
        QTest::newRow("late entries") << true << -7 << 0;
    }
    void closingDateBounds()
    {
        QFETCH(bool, lateEntry);
        QFETCH(int, min);
        QFETCH(int, max);
        const TDateTime first = day(2025, 7, 5);
        TDateTime lo = 1;
        TDateTime hi = 1;
        KobuClosingDateBounds(first, lateEntry, lo, hi);
        QCOMPARE(lo, first + min);
        QCOMPARE(hi, first + max);
        // A first day of 0 stands for no date and gives 0 for both limits. The variables still
        // hold the limits of the call before, so the function has to write them in this case too.
        KobuClosingDateBounds(0, lateEntry, lo, hi);
        QCOMPARE(lo, 0.0);
        QCOMPARE(hi, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestShowCheck)
#include "tst_showcheck.moc"
