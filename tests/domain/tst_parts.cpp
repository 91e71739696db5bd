/*
 * Checks how a competition part and the list that owns it behave, using Qt Test. JSON goes into a
 * part, its fields and properties are read back, and the written text is compared with what came
 * in. Most list and schedule checks build a project version first, because a part reaches its
 * template, its days and its text blocks through the show it belongs to. The list checks then
 * follow ownership, order and numbering, including which calls throw and which return -1 or null.
 */
#include "DomainTestSupport.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include <QPointer>
#include <QTest>

using DomainTest::Parse;
using Part = THvkKobuTournamentPartData;

namespace {

// Every stored value of a competition set away from its default, in the order the
// competition writes its pairs.
const char *const kFullPart =
    R"({"MTyp":"CTOUP","hvid":"4711","Comment":"c","CommentH":"h","Number":"3",)"
    R"("TitleText":"Titel","SubTitleText":"Unter","AddPricesE":"Schleifen","AddPricesZP":"ZP",)"
    R"("Aufgabe":"A5","AufgabeT":"at","AusrT":"ausr","Bezeichung1":"Dressurprüfung",)"
    R"("Bezeichung2":"Kl. A","BezT":"bt","ClosedForPros":"True","EiBeiNennung":"True",)"
    R"("EiBeiStart":"True","EiNotForm":"2","Geld":"150,5","GeldT":"gt","PricesNotPaid":"True",)"
    R"("HasLateEntry":"True","HorseTyp":"3","International":"True","IsFinal":"True",)"
    R"("IsQuali":"True","LateEntry":"12,5","Leistungsklassen":"6,7",)"
    R"("LeistungsklassenT":"lt","MaxAge":"99","MaxHorses":"2","MaxHorsesText":"mht",)"
    R"("MaxRiders":"1","MaxStartPlaces":"40","MinAge":"10","Nenngeld":"17,5",)"
    R"("NenngeldText":"nt","OnlyEinsatz":"True","Partition":"25;20;15",)"
    R"("PerdeAlter":"4-6j.","PerdeAlterT":"pt","RichtVT":"rt","SF":"3",)"
    R"("Sockelbetrag":"5","SpareTime":"2019-05-04T13:07:00.000Z","Startgeld":"8",)"
    R"("TDay":"2","TDayStrT":"<b>Halle</b>","Teilnehmerkreis":"Junioren",)"
    R"("TeilnehmerkreisT":"tt","TemplateID":"TP-DRESSUR-A","TimeOfDay":"1","VN":"15",)"
    R"("Zusatzgeb":"1,5"})";

// A version whose catalogue knows one definition of each kind, holding a show with the
// days 4 and 5 May 2019.
struct TShowFixture
{
    // Must stay declared before show: members are initialised in declaration order, and show is
    // obtained by calling into version.
    TKOBUModelProjectVersion version;
    THvkKobuTournamentData *show = version.Tournament();

    TShowFixture()
    {
        addDef(QStringLiteral("TP-LP"), TLPO2008Type::lpo2008LPO);
        addDef(QStringLiteral("TP-WB"), TLPO2008Type::lpo2008WBO);
        // Dates are written year, month, day without separators and joined by semicolons. Their
        // position gives the day number used by TDay, so 1 is 4 May and 2 is 5 May.
        show->DatesAsString = QStringLiteral("20190504;20190505");
    }
    // Puts one definition into the version's catalogue, which takes it over through the moved
    // unique_ptr. TemplateID is the key a part refers to, and LPWB is the kind that decides which
    // of its two task texts applies.
    void addDef(const QString &aTemplateID, TLPO2008Type aKind)
    {
        auto def = std::make_unique<THvkKobuTournamentPartDef>();
        def->TemplateID = aTemplateID;
        def->LPWB = aKind;
        version.Catalog()->Add(std::move(def));
    }
    // A new part of the show with this number.
    Part *add(int aNumber)
    {
        // The number is set before the part joins the list, so the show's NextNumber is not moved
        // by this helper. Tests of that counter must call SetNumber again afterwards. The list
        // takes ownership of the raw pointer.
        auto *part = new Part();
        part->SetNumber(aNumber);
        show->TournamentParts()->Add(part);
        return part;
    }
};

// Reduces the list to its part numbers in list order, so one comparison shows both the order and
// the count.
QList<int> numbers(const THvkKobuTournamentPartsData &aList)
{
    QList<int> result;
    for (int i = 0; i < aList.Count(); ++i)
        result << aList.GetItems(i)->Number();
    return result;
}

} // namespace

// Each slot is a test, and a slot with a partner ending in _data runs once per row of that table.
// Fixtures are local to the test function, so every row starts with a new show and no state passes
// between tests.
class TestParts : public QObject
{
    Q_OBJECT

private slots:
    // Reads the full sample, checks selected fields, then writes it back. Several stored keys are
    // spelled differently from the fields they fill, such as Bezeichung1, PerdeAlter and
    // PricesNotPaid, and those spellings have to survive because the written text is compared with
    // the sample.
    void fullPartRoundTrip()
    {
        Part part;
        part.SetAsJSON(Parse(QString::fromUtf8(kFullPart)));
        QCOMPARE(part.ErrorState, QString());
        QCOMPARE(part.HvID, 4711);
        QCOMPARE(part.Number(), 3);
        QCOMPARE(part.Bezeichnung1, QStringLiteral("Dressurprüfung"));
        QCOMPARE(part.EiNotForm, TVTCWHoPays::wpPair);
        QCOMPARE(part.HorseTyp, TVHorseType::htHorsePony);
        QCOMPARE(part.SF, TVStartSeqType::sqtnormal);
        QCOMPARE(part.TimeOfDay, TVTournamentPartDayTime::tpdtMorning);
        // Decimals are stored with a comma, so "150,5" has to arrive as 150.5.
        QCOMPARE(part.Geld, 150.5);
        QCOMPARE(part.GeldNichtAusgezahlt, true);
        QCOMPARE(part.IsQualification, true);
        QCOMPARE(part.PferdeAlter, QStringLiteral("4-6j."));
        QCOMPARE(part.Zusatzgebuehr, 1.5);
        // The clock time is taken as written: 13:07 with a trailing Z stays 13:07, with no shift
        // to a local time zone.
        QCOMPARE(part.SpareTime, QDateToDateTime(QDate(2019, 5, 4), QTime(13, 7)));
        // A single stored key, Aufgabe, fills both fields here, where the part has no template to
        // tell its kind.
        QCOMPARE(part.AufgabeLP, QStringLiteral("A5"));
        QCOMPARE(part.AufgabeWB, QStringLiteral("A5"));
        // Written with the pairs in the same order and the same values; non-ASCII as \u.
        QString expected = QString::fromUtf8(kFullPart);
        expected.replace(QStringLiteral("ü"), QStringLiteral("\\u00FC"));
        QCOMPARE(part.GetAsJSONText().toLower(), expected.toLower());

        // Read into a fresh part: not a key missing, the same text again.
        Part copy;
        copy.SetAsJSON(part.GetAsJSON());
        QCOMPARE(copy.ErrorState, QString());
        QCOMPARE(copy.GetAsJSONText(), part.GetAsJSONText());
    }

    void newPartIsEmpty()
    {
        Part part;
        QCOMPARE(part.Typ(), QStringLiteral("CTOUP"));
        QCOMPARE(part.Number(), 0);
        QCOMPARE(part.TDay, 0);
        QCOMPARE(part.Tournament(), nullptr);
        QCOMPARE(part.Template(), nullptr);
        QCOMPARE(part.Time(), 0.0);
        QCOMPARE(part.TimeAsDayStrings(), QString());
        // Without a show the result is an optional holding an empty list, not an absent one, so
        // callers can read through it directly.
        QVERIFY(part.GetBuildingBlocks(QStringLiteral("AufgabeText"))->isEmpty());
        // qobject_cast asks the meta-object system, so plain C++ inheritance without the matching
        // Qt declarations would give null here.
        QVERIFY(qobject_cast<IKOBUTextBlockModel *>(&part));
    }

    // A number outside the known values must not be lost: 7 stays in the field, is named in
    // ErrorState with the property concerned, and is written back unchanged.
    void unknownTimeOfDayIsKeptAndReported()
    {
        QString text = QString::fromUtf8(kFullPart);
        // The search text must match the sample exactly. If the pair there is reworded, nothing is
        // replaced and the value stays 1, which fails the check for 7.
        text.replace(QStringLiteral(R"("TimeOfDay":"1")"), QStringLiteral(R"("TimeOfDay":"7")"));
        Part part;
        part.SetAsJSON(Parse(text));
        QCOMPARE(int(part.TimeOfDay), 7);
        QCOMPARE(part.ErrorState, QStringLiteral("THvkKobuTournamentPartData.SetAsJSON: "
                                                 "unknown value 7 for prop: TimeOfDay\r\n"));
        QVERIFY(part.GetAsJSONText().contains(QStringLiteral(R"("TimeOfDay":"7")")));
    }

    void aufgabeFollowsTheTemplateKind_data()
    {
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<QString>("aufgabe");
        QTest::addColumn<bool>("known");
        QTest::newRow("LP") << QStringLiteral("TP-LP") << QStringLiteral("lp") << true;
        QTest::newRow("WB") << QStringLiteral("TP-WB") << QStringLiteral("wb") << true;
        // An ID the catalogue does not know and an empty ID both yield no template, and the WB
        // text is then the fallback.
        QTest::newRow("unknown template")
            << QStringLiteral("TP-X") << QStringLiteral("wb") << false;
        QTest::newRow("none") << QString() << QStringLiteral("wb") << false;
    }
    void aufgabeFollowsTheTemplateKind()
    {
        QFETCH(QString, templateID);
        QFETCH(QString, aufgabe);
        QFETCH(bool, known);
        TShowFixture f;
        Part *part = f.add(1);
        // The ID is resolved through the catalogue of the show's version, so the part has to be in
        // the show for Template() to find anything.
        part->TemplateID = templateID;
        part->AufgabeLP = QStringLiteral("lp");
        part->AufgabeWB = QStringLiteral("wb");
        QCOMPARE(part->Aufgabe(), aufgabe);
        QCOMPARE(part->Template() != nullptr, known);
        QCOMPARE(part->Catalog(), f.version.Catalog());
        QCOMPARE(qvariant_cast<QObject *>(part->property("TemplateList")), f.version.Catalog());
        // Just one Aufgabe pair is stored, so the text picked by the template's kind is the one
        // that reaches the file.
        const QString pair = QStringLiteral("\"Aufgabe\":\"") + aufgabe + u'"';
        QVERIFY(part->GetAsJSONText().contains(pair));
    }

    void longTexts()
    {
        Part part;
        const QString stored = QStringLiteral("<p>a</p><p>b</p>c");
        for (const char *name :
             {"AufgabeText", "AusrText", "BezeichnungText", "LeistungsklassenText", "MaxHorsesText",
              "NennGeldText", "PferdeAlterText", "RichtverfahrenText", "TeilnehmerkreisText"}) {
            // setProperty returns true only for a declared property that accepts the value, so a
            // misspelled name fails here. Reading back shows the paragraphs reduced to line
            // breaks: <p>a</p><p>b</p>c becomes a<br>b<br>c.
            QVERIFY(part.setProperty(name, stored));
            QCOMPARE(part.property(name).toString(), QStringLiteral("a<br>b<br>c"));
        }
        // GeldText and the day text come back as stored.
        part.GeldText = stored;
        part.TDayStrText = stored;
        const QString text = part.GetAsJSONText();
        QVERIFY2(text.contains(QStringLiteral(R"("AufgabeT":"a<br>b<br>c")")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(R"("GeldT":"<p>a</p><p>b</p>c")")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(R"("TDayStrT":"<p>a</p><p>b</p>c")")),
                 qPrintable(text));
    }

    // The day comes from the digits at the very start of the text. The value before is chosen to
    // differ from the expected one where a change is due, and to be a non-zero 2 where the old day
    // must survive.
    void dayOfThePart_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("selection item") << "2. So 05.05.2019" << 0 << 2;
        // 12 is accepted although the show has two days, so writing a day does not check it
        // against the schedule.
        QTest::newRow("digits only") << "12" << 0 << 12;
        QTest::newRow("not in schedule") << "- nicht in vorl. ZE. eintragen -" << 2 << 0;
        QTest::newRow("empty") << "" << 2 << 2;
        // This text does contain digits, but none at its start, so no day is read and the old one
        // stays.
        QTest::newRow("no digits") << "So 05.05.2019" << 2 << 2;
        // 99999999999 does not fit a 32-bit int. The write is dropped instead of storing a wrapped
        // or cut number.
        QTest::newRow("too many digits") << "99999999999" << 2 << 2;
    }
    void dayOfThePart()
    {
        QFETCH(QString, written);
        QFETCH(int, before);
        QFETCH(int, after);
        TShowFixture f;
        Part *part = f.add(1);
        part->TDay = before;
        // Goes through the property system, as a form binding would, so the text is parsed by the
        // property's setter.
        QVERIFY(part->setProperty("TDayStr", written));
        QCOMPARE(part->TDay, after);
    }

    void timeOfThePart()
    {
        TShowFixture f;
        Part *part = f.add(1);
        // A new part has day 0, which stands for not being in the schedule. The negative day below
        // reads the same way.
        QCOMPARE(part->TDayStr(), QStringLiteral("- nicht in vorl. ZE. eintragen -"));
        part->TDay = -1;
        QCOMPARE(part->TDayStr(), QStringLiteral("- nicht in vorl. ZE. eintragen -"));
        part->TDay = 2;
        // Days count from 1, so 2 selects the second stored date, 5 May.
        QCOMPARE(part->Time(), QDateToDateTime(QDate(2019, 5, 5)));
        QCOMPARE(part->TimeAsDayString(), QStringLiteral("So 05.05.2019"));
        QCOMPARE(part->TDayStr(), QStringLiteral("2. So 05.05.2019"));
        QCOMPARE(part->TimeAsDayStrings(),
                 QStringLiteral("- nicht in vorl. ZE. eintragen -;1. Sa 04.05.2019;"
                                "2. So 05.05.2019"));
        // The day follows the show's stored days.
        f.show->DatesAsString = QStringLiteral("20190504");
        // TDay is still 2 but the show now has one day, so the lookup finds no date and yields 0.0
        // and an empty text instead of failing.
        QCOMPARE(part->Time(), 0.0);
        QCOMPARE(part->TimeAsDayString(), QString());
        part->TDay = 22;
        QCOMPARE(part->Time(), 0.0);
        // Computed values ignore writes.
        QVERIFY(part->setProperty("Time", 5.0));
        QVERIFY(part->setProperty("TimeAsDayString", QStringLiteral("x")));
        QCOMPARE(part->TDay, 22);
    }

    void buildingBlocksOfTheShowsSettings()
    {
        TShowFixture f;
        Part *part = f.add(1);
        QVERIFY(part->GetBuildingBlocks(QStringLiteral("AufgabeText"))->isEmpty());
        // The blocks sit inside a named group in the show's settings. Two of the three have the
        // path AufgabeText, and the one between them belongs to GeldText.
        f.show->Settings()->TextAdmin()->SetAsJSON(Parse(QStringLiteral(
            R"([{"tbs":{"MTyp":"TEXTE","name":"Prüfung","path":"CTOUP","tbs":[)"
            R"({"MTyp":"TEXT","name":"a","path":"AufgabeText","text":"x"},)"
            R"({"MTyp":"TEXT","name":"b","path":"GeldText","text":"y"},)"
            R"({"MTyp":"TEXT","name":"c","path":"AufgabeText","text":"z"}],"tbg":[]}}])")));
        const std::optional<QList<TKOBUModelBase *>> blocks =
            part->GetBuildingBlocks(QStringLiteral("AufgabeText"));
        // Checked before the list is read, since an absent optional must not be dereferenced.
        QVERIFY(blocks.has_value());
        QCOMPARE(blocks->size(), 2);
        // Index 1 is c, not b: blocks with another path are skipped and the stored order is kept.
        QCOMPARE(qobject_cast<TKOBUTextBlock *>(blocks->at(1))->Name, QStringLiteral("c"));
    }

    void numberMovesTheShowsNextNumber()
    {
        TShowFixture f;
        Part *part = f.add(0); // numbered before it had a show: nothing moved
        QCOMPARE(f.show->NextNumber, 0);
        // Now that the part has a show, its number pushes NextNumber to one above it: 5 gives 6.
        // The lower 3 that follows leaves 6 in place, so the counter does not go back.
        part->SetNumber(5);
        QCOMPARE(f.show->NextNumber, 6);
        part->SetNumber(3);
        QCOMPARE(f.show->NextNumber, 6);
        // One above the largest int would overflow, so NextNumber stops at that value. Writing
        // through the property has the same effect as calling SetNumber.
        QVERIFY(part->setProperty("Number", 2147483647));
        QCOMPARE(f.show->NextNumber, 2147483647);
        Part alone;
        alone.SetNumber(9); // no show: nothing else changes
        QCOMPARE(alone.Number(), 9);
    }

    void addAndOwnership()
    {
        TShowFixture f;
        THvkKobuTournamentPartsData *list = f.show->TournamentParts();
        QCOMPARE(list->Tournament(), f.show);
        QCOMPARE(list->parent(), f.show);
        // Null is refused by return value, not by exception, and leaves no entry: the next part
        // still gets index 0.
        QCOMPARE(list->Add(nullptr), -1);
        auto *part = new Part();
        QCOMPARE(list->Add(part), 0);
        QCOMPARE(part->MasterModel(), f.show);
        QCOMPARE(part->Tournament(), f.show);
        QCOMPARE(list->Add(part), 0); // already there: keeps its place
        QCOMPARE(list->Count(), 1);
        THvkKobuTournamentFee fee;
        // The list accepts objects of type QObject at compile time but rejects a wrong model type
        // at run time. The fee lives on the stack, so the throw has to come before ownership
        // passes, or it would be deleted twice.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list->Add(&fee));
        QCOMPARE(list->Count(), 1);

        // Remove frees, Take hands over, a stranger is left alone.
        Part *second = f.add(2);
        // QPointer turns null when its object is destroyed, which makes the deletion visible
        // without touching freed memory.
        QPointer<Part> removed(part);
        // Returns the index the part had. The second part then moves up from 1 to 0.
        QCOMPARE(list->Remove(part), 0);
        QVERIFY(removed.isNull());
        Part stranger;
        QCOMPARE(list->Remove(&stranger), -1);
        QCOMPARE(list->Take(&stranger), nullptr);
        // Ownership passes to the unique_ptr, so the part outlives its place in the list and is
        // freed at the end of the test.
        std::unique_ptr<Part> taken = list->Take(second);
        QCOMPARE(taken.get(), second);
        QCOMPARE(list->Count(), 0);

        // Clear frees; reading the list replaces its parts.
        QPointer<Part> cleared(f.add(4));
        list->Clear();
        QVERIFY(cleared.isNull());
        // Both %1 markers are replaced by the same text, giving two parts with equal number and
        // hvid. Reading keeps both, so duplicates are not merged.
        list->SetAsJSON(Parse(QStringLiteral(R"([%1,%1])").arg(QString::fromUtf8(kFullPart))));
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->GetItems(1)->Tournament(), f.show);
        // With two parts the valid indexes are 0 and 1; an index equal to Count throws.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list->GetItems(2));

        // The template parts belong to the list.
        QCOMPARE(list->TemplatesTP().parent(), list);
    }

    void upDownAndReorder()
    {
        TShowFixture f;
        THvkKobuTournamentPartsData *list = f.show->TournamentParts();
        Part *a = f.add(1);
        Part *b = f.add(2);
        Part *c = f.add(3);
        // Moving past either end throws, as does a part from outside the list. The order is
        // compared afterwards to show that the failed calls moved nothing.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list->Up(a));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list->Down(c));
        Part stranger;
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list->Up(&stranger));
        QCOMPARE(numbers(*list), (QList<int>{1, 2, 3}));
        // Up and Down return the new index: c goes from 2 to 1. The parts keep their own numbers,
        // which is why the numbers reveal the order.
        QCOMPARE(list->Up(c), 1);
        QCOMPARE(numbers(*list), (QList<int>{1, 3, 2}));
        QCOMPARE(list->Down(a), 1);
        QCOMPARE(numbers(*list), (QList<int>{3, 1, 2}));

        list->Reorder({b, a, c});
        QCOMPARE(numbers(*list), (QList<int>{2, 1, 3}));
        // Not exactly the same parts: refused, order unchanged.
        const QList<QList<Part *>> refused = {{a, b}, {a, b, c, c}, {a, a, b}, {a, b, &stranger}};
        for (const QList<Part *> &order : refused) {
            QVERIFY_THROWS_EXCEPTION(EKOBUError, list->Reorder(order));
            QCOMPARE(numbers(*list), (QList<int>{2, 1, 3}));
        }
    }

    void sortIsStable()
    {
        TShowFixture f;
        THvkKobuTournamentPartsData *list = f.show->TournamentParts();
        Part *first3 = f.add(3);
        f.add(1);
        Part *second3 = f.add(3);
        f.add(2);
        list->Sort();
        QCOMPARE(numbers(*list), (QList<int>{1, 2, 3, 3}));
        // The two parts numbered 3 look alike by number, so pointers are compared to show that
        // they keep the order in which they were added.
        QCOMPARE(list->GetItems(2), first3);
        QCOMPARE(list->GetItems(3), second3);
    }

    void nextFreeNumer_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<int>("next");
        QTest::newRow("none") << QList<int>{} << 0;
        QTest::newRow("1,2,3") << QList<int>{1, 2, 3} << 4;
        QTest::newRow("5") << QList<int>{5} << 6;
        // The result is not simply the largest number plus one: 7 followed by 3 gives 9, while 1,
        // 2, 3 gives 4. An empty list gives 0, and the largest int is returned as it is instead of
        // overflowing.
        QTest::newRow("7,3") << QList<int>{7, 3} << 9;
        QTest::newRow("largest") << QList<int>{2147483647, 1} << 2147483647;
    }
    void nextFreeNumer()
    {
        QFETCH(QList<int>, parts);
        QFETCH(int, next);
        TShowFixture f;
        for (int number : parts)
            f.add(number);
        QCOMPARE(f.show->TournamentParts()->NextFreeNumer(), next);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestParts)
#include "tst_parts.moc"
