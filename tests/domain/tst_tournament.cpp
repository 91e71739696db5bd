/*
 * Checks how the show model THvkKobuTournamentData computes, stores, reads and owns its data. JSON
 * text goes in through a small parse helper, and the results are read back through getters, Qt
 * properties and the text the show writes, whose key order and string forms are compared
 * literally. Many tests run a round trip: fill a show, write it, read the text into another show
 * and compare. Others pin down derived values such as the days, the schedule text and the next
 * part number, and who frees a replaced object. The tests build their own models and fix the clock
 * where a result depends on the current time, so they do not depend on one another.
 */
#include "HvkBasicInformationEvaluation.h"
#include "HvkUtilHTMLForms.h"
#include "KOBUClock.h"
#include "KOBUError.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

namespace {

// A calendar day at midnight, so a comparison with it also proves that no time of day is left in
// the value.
TDateTime day(int aYear, int aMonth, int aDay)
{
    return QDateToDateTime(QDate(aYear, aMonth, aDay));
}

// Wraps an array or an object for SetAsJSON. Text that does not parse gives a null document and so
// comes back as an empty object, without an error; a typing mistake in a test literal shows up
// only in the later comparisons.
QJsonValue parse(const QString &aText)
{
    // The raw literals hold umlauts, and fromJson expects UTF-8 bytes.
    const QJsonDocument doc = QJsonDocument::fromJson(aText.toUtf8());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The keys of the outermost object of a JSON text, in the order written.
QStringList topLevelKeys(const QString &aText)
{
    // A scan of the raw text is needed because QJsonObject sorts its keys and would lose the
    // written order. The text must be well-formed JSON with an object outermost.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    QString current;
    // True only between an opening brace or comma of the outermost object and the end of the next
    // string, which tells a key from a string value.
    bool expectKey = false;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText.at(i);
        if (inString) {
            // The character after a backslash is taken along unseen, so an escaped quote does not
            // end the string. The escape stays undecoded in the collected key.
            if (c == u'\\') {
                current += c;
                current += aText.at(++i);
            } else if (c == QChar(0x22)) {
                inString = false;
                if (depth == 1 && expectKey)
                    keys << current;
                expectKey = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QChar(0x22)) {
            inString = true;
            current.clear();
        } else if (c == u'{' || c == u'[') {
            ++depth;
            // Entering a nested object or array clears the flag. In {"a":{"b":1},"c":2} the key a
            // is taken at depth 1, b is passed over at depth 2, and the comma back at depth 1 sets
            // the flag again for c.
            expectKey = depth == 1;
        } else if (c == u'}' || c == u']') {
            --depth;
        } else if (c == u',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}

// A part with this number, day slot, time of day and day text.
THvkKobuTournamentPartData *
addPart(THvkKobuTournamentData &aShow, int aNumber, int aDay,
        TVTournamentPartDayTime aTime = TVTournamentPartDayTime::tpdtNone,
        const QString &aDayText = QString())
{
    // The show's list receives the new part; the returned pointer is only for setting further
    // fields or checking the part while the show lives.
    auto *part = new THvkKobuTournamentPartData();
    part->SetNumber(aNumber);
    part->TDay = aDay;
    part->TimeOfDay = aTime;
    part->TDayStrText = aDayText;
    aShow.TournamentParts()->Add(part);
    return part;
}

// A show with every kind of content: a part, an official, a fee, a club for entries,
// a person for online entries, the venue and the three texts.
void fillShow(THvkKobuTournamentData &aShow)
{
    // The numbers and texts here are compared literally in the round trip and template tests, so a
    // change here has to be followed there.
    aShow.HvID = 17;
    aShow.AddText = QStringLiteral("Sommerturnier");
    aShow.VANummer = QStringLiteral("325002");
    aShow.DatesAsString = QStringLiteral("20250705;20250706");
    addPart(aShow, 1, 1, TVTournamentPartDayTime::tpdtMorning)->TemplateID =
        QStringLiteral("TP-DRESSUR-A");
    // Flags and numbers are given as strings, such as "False" and "3", which is the form the show
    // itself writes.
    aShow.Officials()->SetAsJSON(parse(
        QStringLiteral(R"([{"MTyp":"BASE","func":"R","quali":"3","ro":"False","days":"0",)"
                       R"("obj":{"MTyp":"VPERSON","FirstName":"Anna","LastName":"Muster"}}])")));
    // The amount uses a decimal comma: "12,5" is read as 12.5 and written back as "12,5".
    aShow.TournamentFees()->SetAsJSON(parse(
        QStringLiteral(R"([{"MTyp":"BASE","Amount":"12,5","Ident":"B","Text":"Box","Tax":"19",)"
                       R"("Max":"3","Mandatory":"True"}])")));
    auto club = std::make_unique<THvkJSONVerein>();
    club->SetName(QStringLiteral("RFV Beispielstadt"));
    // The setter takes the contact over, so the local pointer is empty afterwards and the name has
    // to be set before the move.
    aShow.SetNennung(std::move(club));
    auto person = std::make_unique<THvkJSONPerson>();
    person->SetLastName(QStringLiteral("Online"));
    aShow.SetNeOnAP(std::move(person));
    aShow.Veranstaltungsort()->Ort = QStringLiteral("Beispielstadt");
    aShow.NeOnKonto()->IBAN = QStringLiteral("DE00");
    // The ampersand is there on purpose: it has to reach the JSON as it is, not as an HTML entity.
    aShow.BesBestimmungen()->SetmyText(QStringLiteral("Helmpflicht & Schleifen"));
    aShow.Teilnehmerkreis()->SetmyText(QStringLiteral("Mitglieder"));
    aShow.BeschaffenheitPlatz()->SetmyText(QStringLiteral("Sand"));
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot whose name ends in _data supplies
// the rows for the function of the same name.
class TestTournament : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the registration is done before a
    // test reads a contact from JSON.
    void initTestCase() { RegisterContactModels(); }

    void daysFollowTheStoredString()
    {
        THvkKobuTournamentData show;
        // Two neighbouring days and a separate one, so that the formatted text has to show both a
        // range and a single date.
        show.DatesAsString = QStringLiteral("20190504;20190505;20190511");
        THvkKobuTournamentdays *days = show.TournamentDays();
        QCOMPARE(days->parent(), &show);
        QCOMPARE(days->Days(), 3);
        QCOMPARE(show.StartOfT(), day(2019, 5, 4));
        QCOMPARE(show.EndOfT(), day(2019, 5, 11));
        // Consecutive days are joined into one range, 04.-05.05.2019, and the gap before the 11th
        // starts a new entry after a comma.
        QCOMPARE(show.DaysAsDates(), QStringLiteral("04.-05.05.2019,11.05.2019"));

        // Changing the object does not change the show; the next read parses again.
        days->SetAsStorageString(QStringLiteral("20200101"));
        // The second entry is no date and is dropped, which leaves one day.
        show.DatesAsString = QStringLiteral("20190601;ab.05.2019");
        // This read parses the new string into the object already handed out. The count on the
        // next line relies on it, because assigning DatesAsString alone does not touch that
        // object.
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
        // For a name that is not declared, setProperty returns false, so true shows that the
        // property exists and accepts a write even though the value is dropped.
        QVERIFY(show.setProperty("DaysAsDates", QStringLiteral("x")));
        QVERIFY(show.setProperty("StartOfT", 5.0));
        QVERIFY(show.setProperty("EndOfT", 5.0));
        QCOMPARE(show.DaysAsDates(), QStringLiteral("04.05.2019"));
        QCOMPARE(show.StartOfT(), day(2019, 5, 4));
        QCOMPARE(show.EndOfT(), day(2019, 5, 4));
        // The stored string is the source of all three computed values and must be unchanged after
        // the writes.
        QCOMPARE(show.DatesAsString, QStringLiteral("20190504"));
        // Computed values are not stored.
        QVERIFY(!show.GetAsJSONText().contains(QStringLiteral("DaysAsDates")));
    }

    void catalogDate()
    {
        // Without days the catalog date falls back to the current date, so the clock is fixed
        // while this object lives. The 10:30 must not appear in the result.
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 3, 1), QTime(10, 30))));
        THvkKobuTournamentData show;
        QCOMPARE(show.CatalogDate(), day(2025, 3, 1));
        // The earlier day stands second and carries a time. The expected 4 May at midnight shows
        // that the earliest day counts, not the first one written, and that its time is cut off.
        show.DatesAsString = QStringLiteral("20190511;20190504130000");
        QCOMPARE(show.CatalogDate(), day(2019, 5, 4));
        // A show that stands alone has no catalog; one that belongs to a project version returns
        // the catalog of that version.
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
        // A QPointer turns null when its object is destroyed, which lets the test see the deletion
        // without touching freed memory.
        QPointer<THvkKobuTournamentFees> old(first);
        auto next = std::make_unique<THvkKobuTournamentFees>();
        // The raw address is kept before the move, because the unique_ptr is empty afterwards.
        THvkKobuTournamentFees *nextRaw = next.get();
        show.SetTournamentFees(std::move(next));
        // The former list is deleted within the setter itself, so pointers from an earlier
        // TournamentFees() call are invalid as soon as it returns.
        QVERIFY(old.isNull());
        QCOMPARE(show.TournamentFees(), nextRaw);
        QCOMPARE(nextRaw->parent(), &show);
        QCOMPARE(nextRaw->Tournament(), &show);
        show.SetTournamentFees(nullptr); // refused: the show keeps its list
        QCOMPARE(show.TournamentFees(), nextRaw);
    }

    // Token 8201 lists the names of the officials of one function, escaped; the
    // separator is template text; entries without a person are skipped.
    void officialsToken()
    {
        THvkKobuTournamentData show;
        // Four entries: two named Richter, one with another function, and one Richter without a
        // person. The last name of the fourth begins with an ampersand to test the escaping.
        show.Officials()->SetAsJSON(parse(QStringLiteral(
            R"([{"MTyp":"BASE","func":"Richter","obj":{"MTyp":"VPERSON","FirstName":"Anna","LastName":"Meier"}},)"
            R"({"MTyp":"BASE","func":"Parcourschef","obj":{"MTyp":"VPERSON","LastName":"Weiss"}},)"
            R"({"MTyp":"BASE","func":"Richter"},)"
            R"({"MTyp":"BASE","func":"Richter","obj":{"MTyp":"VPERSON","FirstName":"Müller","LastName":"& Söhne"}}])")));
        QCOMPARE(show.Officials()->Count(), 4);
        // Reads the token text into an instance, evaluates it against the show and returns the
        // result as HTML, the same steps for each token below.
        const auto evaluate = [&](const QString &aToken) {
            TBasicInformationInstance instance(&HTMLInformationFactory());
            instance.SetAsString(aToken);
            TBasicInformationEvaluation evaluation(&instance);
            evaluation.evaluate(&show);
            return evaluation.ResultAsHTML();
        };
        // The part before the semicolon chooses the function, the rest is the separator. Its
        // quotation marks are removed, which keeps the blank after the comma. The Richter without
        // a person leaves no empty place between two separators.
        QCOMPARE(evaluate(QStringLiteral(R"(Offizielle=Richter;", ")")),
                 QStringLiteral("Anna Meier, Müller &amp; Söhne"));
        // The separator goes out as markup while the names beside it are escaped, so <br> stays a
        // tag and & becomes &amp;.
        QCOMPARE(evaluate(QStringLiteral("Offizielle=Richter;<br>")),
                 QStringLiteral("Anna Meier<br>Müller &amp; Söhne"));
        // A function nobody holds gives an empty string, with no separator left over.
        QCOMPARE(evaluate(QStringLiteral("Offizielle=Tierarzt;, ")), QString());
        // Every other token as any model answers it.
        show.VANummer = QStringLiteral("325<002>");
        QCOMPARE(evaluate(QStringLiteral("E=VANummer;S")), QStringLiteral("325&lt;002&gt;"));
    }

    // The competition form is made once from the settings and kept.
    void partFormTemplate()
    {
        THvkKobuTournamentData show;
        // The form is a body with the placeholder <%F1%>, followed by a block that maps F1 to the
        // token for the part's number. The token string is produced by the factory, so the test
        // does not depend on how it is written.
        show.Settings()->FormPart()->HTML =
            QStringLiteral("<p>Prüfung <%F1%></p>") + TMergableHTML::FieldBlockStart +
            QStringLiteral("<Fields><f n=\"F1\" >") +
            HTMLInformationFactory()
                .CreateInformationInstance(QStringLiteral("E=Number;I"))
                ->AsString() +
            QStringLiteral("</f></Fields></xml>");
        TMergableHTML *form = show.GetHTMLTemplate(QStringLiteral("Pruefung"));
        QVERIFY(form);
        // The name passed in does not select a form: another name returns the same object.
        QCOMPARE(show.GetHTMLTemplate(QStringLiteral("anders")), form);
        QCOMPARE(form->TokenDic.Count(), 1);
        auto *part = addPart(show, 4, 1, TVTournamentPartDayTime::tpdtMorning);
        // Part number 4 replaces the placeholder, and the field block does not appear in the
        // merged body.
        QCOMPARE(form->MergeHTMLBodyOnly(part), QStringLiteral("<p>Prüfung 4</p>\r\n"));
        show.Settings()->FormPart()->HTML = QStringLiteral("<p>neu</p>");
        // The first call fixes the form, so a later change of the settings has no effect on this
        // show. Settings have to be in place before the first GetHTMLTemplate.
        QCOMPARE(show.GetHTMLTemplate(QString()), form);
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
        // The literal spans the end of the preceding text object, so it pins the place of
        // Officials among the keys as well as its content.
        QVERIFY2(
            text.contains(QStringLiteral(R"("myText":""},"Officials":[{"MTyp":"BASE","func":"R")")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(R"("Asso":)")), qPrintable(text));
        QVERIFY2(text.indexOf(QStringLiteral(R"("Officials")")) <
                     text.indexOf(QStringLiteral(R"("Asso")")),
                 qPrintable(text));
        // The check with endsWith also proves that nothing is written after the fees.
        QVERIFY2(text.endsWith(QStringLiteral(
                     R"("Dates":"20190504","TournamentFees":[{"MTyp":"BASE","Amount":"12,5",)"
                     R"("Ident":"B","Text":"Box","Tax":"19","Max":"3","Mandatory":"True"}]})")),
                 qPrintable(text));

        THvkKobuTournamentData copy;
        copy.SetAsJSON(parse(text));
        // ErrorState stays empty after a read without problems.
        QCOMPARE(copy.ErrorState, QString());
        QCOMPARE(copy.Officials()->Count(), 1);
        QCOMPARE(copy.Officials()->GetItems(0)->Func, QStringLiteral("R"));
        QCOMPARE(copy.TournamentFees()->Count(), 1);
        QCOMPARE(copy.TournamentFees()->GetItems(0)->Amount, 12.5);
        // Writing the copy again must give the same text character for character, which covers
        // fields that are not compared one by one.
        QCOMPARE(copy.GetAsJSONText(), text);
    }

    void getNextNumber_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<int>("next");
        // The count starts from zero, so a show without parts gets 1.
        QTest::newRow("none") << QList<int>{} << 1;
        // The highest number plus one: 7 + 1 = 8. Gaps such as 4 to 6 are not filled, and the next
        // row shows that the order of the parts does not matter.
        QTest::newRow("3,7") << QList<int>{3, 7} << 8;
        QTest::newRow("7,3") << QList<int>{7, 3} << 8;
        // Negative numbers never lower the start: with only -4 the result is 1, not -3.
        QTest::newRow("negative") << QList<int>{-4} << 1;
        // The largest int cannot be raised without overflow, so it is returned as it is and is
        // then no longer a free number.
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
            // The list takes over the released part.
            show.TournamentParts()->Add(part.release());
        }
        show.NextNumber = 42; // recomputed from the parts
        QCOMPARE(show.GetNextNumber(), next);
        // The call also stores its result in the field, replacing the 42.
        QCOMPARE(show.NextNumber, next);
    }

    void partsAreReadIntoTheShow()
    {
        THvkKobuTournamentData show;
        QCOMPARE(show.TournamentParts()->parent(), &show);
        QCOMPARE(qvariant_cast<QObject *>(show.property("TournamentParts")),
                 show.TournamentParts());
        // The zero TDateTime is written as its epoch, 30 December 1899, and an empty list as [],
        // so neither key is left out.
        QVERIFY(show.GetAsJSONText().contains(
            QStringLiteral(R"("RegEnd":"1899-12-30T00:00:00.000Z","Parts":[],"VANr":"")")));
        // Starting from the show's own JSON keeps the other keys complete; only the parts and the
        // dates are replaced.
        QJsonObject json = show.GetAsJSON().toObject();
        json.insert(QStringLiteral("Parts"),
                    parse(QStringLiteral(R"([{"MTyp":"CTOUP","Number":"2","TDay":"1"},)"
                                         R"({"MTyp":"CTOUP","Number":"4"}])")));
        json.insert(QStringLiteral("Dates"), QStringLiteral("20190504"));
        show.SetAsJSON(json);
        QCOMPARE(show.TournamentParts()->Count(), 2);
        THvkKobuTournamentPartData *first = show.TournamentParts()->GetItems(0);
        QCOMPARE(first->Tournament(), &show);
        // A part that was read is tied to the show in the same way as the content it creates
        // itself: it knows its tournament and is one of the submodels.
        QVERIFY(show.Submodels().contains(first));
        // Day slots count from 1, so TDay 1 is the first stored date, 4 May 2019.
        QCOMPARE(first->Time(), day(2019, 5, 4));
        QCOMPARE(show.GetNextNumber(), 5);
    }

    void fullShowKeysAndRoundTrip()
    {
        THvkKobuTournamentData show;
        fillShow(show);
        const QString text = show.GetAsJSONText();
        // The order of the keys is part of the stored format. Bill is missing from the list
        // because this show has no billing contact: an empty contact place writes no key.
        QCOMPARE(topLevelKeys(text),
                 QStringLiteral("MTyp,HvID,Comment,CommentH,AddText,AddTextText,LKAbg,noLKWB,"
                                "RegEnd,Parts,VANr,Nenn,Online,NeOn,VOrt,BBst,TNGr,FieldCond,"
                                "Officials,Asso,Loc,Veranstalter,VeranstalterText,"
                                "VeranstalterType,LateEntry,ZEText,Dates,TournamentFees")
                     .split(u','));
        // The kind comes first in the contact's JSON; the reader uses it to choose the class to
        // create.
        QVERIFY2(
            text.contains(QStringLiteral(R"("Nenn":{"MTyp":"VVEREIN","Name":"RFV Beispielstadt")")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(
                     R"("BBst":{"MTyp":"BASE","myText":"Helmpflicht & Schleifen"})")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(R"("Parts":[{"MTyp":"CTOUP","hvid":"0",)")),
                 qPrintable(text));

        THvkKobuTournamentData copy;
        copy.SetAsJSON(parse(text));
        QCOMPARE(copy.ErrorState, QString());
        // Nennung() has a general return type, so the cast proves that the club was restored as a
        // club.
        QVERIFY(qobject_cast<THvkJSONVerein *>(copy.Nennung()));
        QCOMPARE(copy.Nennung()->MasterModel(), &copy);
        QCOMPARE(copy.Nennung()->parent(), &copy);
        QCOMPARE(copy.Rechnung(), nullptr);
        QCOMPARE(copy.NeOnAP()->LastName(), QStringLiteral("Online"));
        QCOMPARE(copy.TournamentParts()->GetItems(0)->Tournament(), &copy);
        QCOMPARE(copy.GetAsJSONText(), text);
    }

    void lastYearTournamentIsNeverRead_data()
    {
        QTest::addColumn<QString>("value");
        // The rows cover an empty object, a plain string and a real show, since the key has to be
        // ignored whatever its value is.
        QTest::newRow("object") << QStringLiteral("{}");
        QTest::newRow("text") << QStringLiteral(R"("")");
        QTest::newRow("a show") << QStringLiteral(R"({"MTyp":"VTOUR","VANr":"1"})");
    }
    void lastYearTournamentIsNeverRead()
    {
        QFETCH(QString, value);
        THvkKobuTournamentData show;
        const QString text = show.GetAsJSONText();
        QString withKey = text;
        // The text ends with the closing brace, so inserting at size - 1 makes the new key the
        // last one of the outermost object.
        withKey.insert(text.size() - 1, QStringLiteral(R"(,"LastYearTournament":)") + value);
        show.SetAsJSON(parse(withKey));
        QCOMPARE(show.property("LastYearTournament").value<QObject *>(), nullptr);
        // The property accepts the write but drops it; the unchanged text below covers both the
        // read and the write.
        QVERIFY(show.setProperty("LastYearTournament", QVariant::fromValue<QObject *>(&show)));
        QCOMPARE(show.GetAsJSONText(), text);
    }

    void contactsByKind()
    {
        THvkKobuTournamentData show;
        QCOMPARE(show.Nennung(), nullptr);
        auto club = std::make_unique<THvkJSONVerein>();
        // Watches the club, which belongs to the show after the move.
        QPointer<THvkJSONVerein> heldClub(club.get());
        show.SetNennung(std::move(club));

        // A person's JSON is read into a new person, not into the held club.
        QJsonObject json = show.GetAsJSON().toObject();
        json.insert(QStringLiteral("Nenn"),
                    parse(QStringLiteral(R"({"MTyp":"VPERSON","FirstName":"Eva"})")));
        json.insert(QStringLiteral("Bill"),
                    parse(QStringLiteral(R"({"MTyp":"XYZ","Name":"unbekannt"})")));
        show.SetAsJSON(json);
        // Reading JSON frees the former contact, unlike the typed setter below, which returns it
        // to the caller.
        QVERIFY(heldClub.isNull());
        auto *person = qobject_cast<THvkJSONPerson *>(show.Nennung());
        QVERIFY(person);
        QCOMPARE(person->FirstName(), QStringLiteral("Eva"));
        QCOMPARE(show.Rechnung(), nullptr); // an unknown kind leaves the place empty

        // The typed setters hand the former contact back, detached from the show.
        std::unique_ptr<TKOBUModelWithContexts> former =
            show.SetNennung(std::make_unique<THvkJSONVerein>());
        // The returned unique_ptr is now the sole owner. The person must have lost its parent, its
        // master model and its place among the submodels, or the show would still refer to an
        // object the caller may delete.
        QCOMPARE(former.get(), person);
        QCOMPARE(former->parent(), nullptr);
        QCOMPARE(former->MasterModel(), nullptr);
        QVERIFY(!show.Submodels().contains(former.get()));
        QVERIFY(show.Submodels().contains(show.Nennung()));

        // The online contact is a person only.
        THvkJSONVerein stranger;
        // Unlike the ignored writes to computed values, a contact of the wrong class raises an
        // error and leaves the place empty.
        QVERIFY_THROWS_EXCEPTION(
            EKOBUError, show.setProperty("NeOnAP", QVariant::fromValue<QObject *>(&stranger)));
        QCOMPARE(show.NeOnAP(), nullptr);
        // Fetched again because the show has changed since the first JSON was taken, so only the
        // online contact is wrong in this one.
        json = show.GetAsJSON().toObject();
        json.insert(QStringLiteral("Online"),
                    parse(QStringLiteral(R"({"MTyp":"VVEREIN","Name":"RV"})")));
        // A known kind in the wrong place throws, whereas the unknown kind XYZ above was passed
        // over silently.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, show.SetAsJSON(json));
        QCOMPARE(show.NeOnAP(), nullptr);
    }

    void ownedContentIsReachable()
    {
        THvkKobuTournamentData show;
        // The element type is spelled out because the getters return pointers to different
        // classes, from which a braced list cannot deduce a common one.
        for (QObject *owned : std::initializer_list<QObject *>{
                 show.TournamentParts(), show.NeOnKonto(), show.Veranstaltungsort(),
                 show.BesBestimmungen(), show.Teilnehmerkreis(), show.BeschaffenheitPlatz()})
            QCOMPARE(owned->parent(), &show);
        for (TKOBUModelBase *text :
             {show.BesBestimmungen(), show.Teilnehmerkreis(), show.BeschaffenheitPlatz()})
            QCOMPARE(text->MasterModel(), &show);
    }

    void partsPerDay_data()
    {
        using T = TVTournamentPartDayTime;
        QTest::addColumn<QString>("dates");
        QTest::addColumn<QList<int>>("parts"); // number, day, time of day: three per part
        QTest::addColumn<QStringList>("dayTexts");
        QTest::addColumn<QString>("schedule");
        // A braced list cannot be an operand of <<, so this turns it into the QList the column
        // expects.
        const auto row = [](std::initializer_list<int> aValues) {
            return QList<int>(aValues);
        };
        // 4 May 2019 is a Saturday. Parts 1 and 2 share the morning and are joined by a comma,
        // part 3 opens the afternoon after a semicolon, and each day ends with a line break.
        QTest::newRow("example") << "20190504;20190505"
                                 << row({1, 1, int(T::tpdtMorning), 2, 1, int(T::tpdtMorning), 3, 1,
                                         int(T::tpdtAfterNoon), 4, 2, int(T::tpdtMorning)})
                                 << QStringList()
                                 << "Sa. vorm.: 1,2; nachm.: 3\r\nSo. vorm.: 4\r\n";
        // The same parts in reverse order have to give the same text, so the schedule does not
        // follow the order of the list.
        QTest::newRow("sorted by day, time and number")
            << "20190504;20190505"
            << row({4, 2, int(T::tpdtMorning), 3, 1, int(T::tpdtAfterNoon), 2, 1,
                    int(T::tpdtMorning), 1, 1, int(T::tpdtMorning)})
            << QStringList() << "Sa. vorm.: 1,2; nachm.: 3\r\nSo. vorm.: 4\r\n";
        // Slots 0 and -1 stand for no day, and such parts do not appear at all.
        QTest::newRow("no part with a day")
            << "20190504" << row({1, 0, int(T::tpdtMorning), 2, -1, 0}) << QStringList() << "";
        // Without a time of day the label is empty, but the blank and the colon around it stay.
        QTest::newRow("no time of day")
            << "20190504" << row({1, 1, 0}) << QStringList() << "Sa. : 1\r\n";
        // An empty entry still takes up a slot. Slot 2 is the empty one, slot 3 is Monday 6 May
        // and slot 4 lies past the end, so only part 2 is printed.
        QTest::newRow("empty slot left out")
            << "20190504;;20190506" << row({1, 2, 1, 2, 3, 1, 3, 4, 1}) << QStringList()
            << "Mo. vorm.: 2\r\n";
        QTest::newRow("noon") << "20190504" << row({1, 1, int(T::tpdtNoon)}) << QStringList()
                              << "Sa. mittags: 1\r\n";
        // The day text follows its number directly. Tags and the final line break are removed and
        // entities decoded, while a lone < as in "x < y" or "<i" is no complete tag and stays.
        QTest::newRow("day texts")
            << "20190504" << row({1, 1, 1, 2, 1, 1, 3, 1, 1, 4, 1, 1})
            << QStringList{"<b>Halle</b> &uuml;ber Platz\r\n", "a;\"b\";c", "x < y", "<i"}
            << "Sa. vorm.: 1Halle über Platz,2a;\"b\";c,3x < y,4<i\r\n";
        // Two parts that agree in day, time of day and number are printed once.
        QTest::newRow("same key once")
            << "20190504" << row({1, 1, 1, 1, 1, 1}) << QStringList() << "Sa. vorm.: 1\r\n";
    }
    void partsPerDay()
    {
        QFETCH(QString, dates);
        QFETCH(QList<int>, parts);
        QFETCH(QStringList, dayTexts);
        QFETCH(QString, schedule);
        THvkKobuTournamentData show;
        show.DatesAsString = dates;
        // Three values make one part. A missing day text is no error, because value() returns an
        // empty string past the end of the list.
        for (qsizetype i = 0; i + 2 < parts.size(); i += 3)
            addPart(show, parts[i], parts[i + 1], TVTournamentPartDayTime(parts[i + 2]),
                    dayTexts.value(i / 3));
        QCOMPARE(show.PartsPerDay(), schedule);
        // The HTML form is the same schedule with <br> in place of the line breaks.
        QCOMPARE(show.property("PartsPerDayHTML").toString(),
                 QString(schedule).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")));
        QVERIFY(show.setProperty("PartsPerDay", QStringLiteral("x")));
    }

    void changeDaysKeepsTheDates()
    {
        THvkKobuTournamentData show;
        show.DatesAsString = QStringLiteral("20190504;20190505;20190506");
        THvkKobuTournamentPartData *first = addPart(show, 1, 1);
        THvkKobuTournamentPartData *middle = addPart(show, 2, 2);
        THvkKobuTournamentPartData *last = addPart(show, 3, 3);
        // Slot 0 is a part without a day and slot 22 lies outside the three days; neither points
        // to a date that could be followed, so both have to keep their values.
        THvkKobuTournamentPartData *none = addPart(show, 4, 0);
        THvkKobuTournamentPartData *outside = addPart(show, 5, 22);

        // A day before the first: every part moves one slot on.
        QCOMPARE(show.ChangeDays(QStringLiteral("20190503;20190504;20190505;20190506")), 0);
        QCOMPARE(show.DatesAsString, QStringLiteral("20190503;20190504;20190505;20190506"));
        // Parts follow their date, not their slot: 4 May was slot 1 and is now slot 2, so the
        // first part goes from 1 to 2.
        QCOMPARE((QList<int>{first->TDay, middle->TDay, last->TDay, none->TDay, outside->TDay}),
                 (QList<int>{2, 3, 4, 0, 22}));
        QCOMPARE(first->Time(), day(2019, 5, 4));
        // The same string again changes nothing.
        QCOMPARE(show.ChangeDays(show.DatesAsString), 0);
        QCOMPARE(last->TDay, 4);
        // A middle day removed: its part loses the day, later ones move back; a time of day
        // in the new string still matches the whole day.
        QCOMPARE(show.ChangeDays(QStringLiteral("20190503;20190504;20190506120000")), 1);
        QCOMPARE((QList<int>{first->TDay, middle->TDay, last->TDay}), (QList<int>{2, 0, 3}));

        // Writing the days or reading the show never moves the parts.
        show.DatesAsString = QStringLiteral("20190504;20190506");
        // Only ChangeDays adjusts the slots. After this plain assignment slot 2 means 6 May
        // instead of 4 May, so code that wants parts to keep their dates has to call ChangeDays.
        QCOMPARE(first->TDay, 2);
        show.SetAsJSON(show.GetAsJSON());
        QCOMPARE(show.TournamentParts()->GetItems(0)->TDay, 2);
    }

    void assignFromTemplate()
    {
        THvkKobuTournamentData model;
        fillShow(model);
        model.Veranstalter = QStringLiteral("Vorlage");
        model.AdditionalNenngeld = 2.5;
        model.NoLKforWB = true;
        model.Comment = QStringLiteral("Vorlage-Kommentar");
        // An id that differs from zero, to prove below that the copied part does not carry it
        // over.
        model.TournamentParts()->GetItems(0)->HvID = 99;
        // Replaces the club from fillShow with a person. The show below holds a club, so the kind
        // found afterwards tells whose contact was taken. The former contact is returned and freed
        // at once, as nobody keeps it.
        model.SetNennung(std::make_unique<THvkJSONPerson>());

        THvkKobuTournamentData show;
        show.Veranstalter = QStringLiteral("RV Demohausen");
        show.VANummer = QStringLiteral("325001");
        show.AddText = QStringLiteral("Frühjahr");
        show.Association = QStringLiteral("Verein");
        show.Location = QStringLiteral("Demohausen");
        show.DatesAsString = QStringLiteral("20250510;20250511");
        show.Nennschluss = day(2025, 4, 22);
        show.HvID = 5;
        show.Comment = QStringLiteral("eigener");
        show.CommentHistory = QStringLiteral("früher");
        show.SetNennung(std::make_unique<THvkJSONVerein>());
        // The show already has the same official, so a count of 1 afterwards means that the list
        // was replaced; appending would give 2.
        show.Officials()->SetAsJSON(model.Officials()->GetAsJSON());
        show.AssignFromTemplate(model);

        // The fields that identify the show, its organiser, number, dates, entry deadline, id and
        // comments, keep their own values although the template has other ones or none.
        QCOMPARE(show.Veranstalter, QStringLiteral("RV Demohausen"));
        QCOMPARE(show.VANummer, QStringLiteral("325001"));
        QCOMPARE(show.AddText, QStringLiteral("Frühjahr"));
        QCOMPARE(show.Association, QStringLiteral("Verein"));
        QCOMPARE(show.Location, QStringLiteral("Demohausen"));
        QCOMPARE(show.DatesAsString, QStringLiteral("20250510;20250511"));
        QCOMPARE(show.Nennschluss, day(2025, 4, 22));
        QCOMPARE(show.HvID, 5);
        QCOMPARE(show.Comment, QStringLiteral("eigener"));
        QCOMPARE(show.CommentHistory, QStringLiteral("früher"));
        // Taken from the template.
        QCOMPARE(show.AdditionalNenngeld, 2.5);
        QCOMPARE(show.NoLKforWB, true);
        QCOMPARE(show.BesBestimmungen()->myText(), QStringLiteral("Helmpflicht & Schleifen"));
        QCOMPARE(show.Officials()->Count(), 1);
        QCOMPARE(show.TournamentFees()->Count(), 1);
        QVERIFY(qobject_cast<THvkJSONPerson *>(show.Nennung()));
        QCOMPARE(show.TournamentParts()->Count(), 1);
        THvkKobuTournamentPartData *part = show.TournamentParts()->GetItems(0);
        QCOMPARE(part->Tournament(), &show);
        // The copied part starts without an id, as a new record, but keeps the TemplateID that
        // names its origin.
        QCOMPARE(part->HvID, 0);
        QCOMPARE(part->TemplateID, QStringLiteral("TP-DRESSUR-A"));
        // The template still has its part with its id: the parts are copied, not moved.
        QCOMPARE(model.TournamentParts()->GetItems(0)->HvID, 99);
    }

    void buildingBlocks()
    {
        THvkKobuTournamentData show;
        QVERIFY(qobject_cast<IKOBUTextBlockModel *>(&show));
        // No blocks gives an empty list that can be used directly, not a null pointer.
        QVERIFY(show.GetBuildingBlocks(QStringLiteral("BesBestimmungen"))->isEmpty());
        // The group's path names the kind of model, CTOU, and a block's path names the field it is
        // meant for. The second block belongs to another field and must be filtered out.
        show.Settings()->TextAdmin()->SetAsJSON(parse(QStringLiteral(
            R"([{"tbs":{"MTyp":"TEXTE","name":"Turnier","path":"CTOU","tbs":[)"
            R"({"MTyp":"TEXT","name":"a","path":"BesBestimmungen","text":"x"},)"
            R"({"MTyp":"TEXT","name":"b","path":"Teilnehmerkreis","text":"y"}],"tbg":[]}}])")));
        const auto blocks = show.GetBuildingBlocks(QStringLiteral("BesBestimmungen"));
        QCOMPARE(blocks->size(), 1);
        QCOMPARE(qobject_cast<TKOBUTextBlock *>(blocks->at(0))->Name, QStringLiteral("a"));
        // The competitions' blocks are another group.
        QVERIFY(
            show.TextBlocks(QStringLiteral("CTOUP"), QStringLiteral("BesBestimmungen")).isEmpty());
    }

    void maxZusatzgebuehr_data()
    {
        QTest::addColumn<QString>("configs");
        QTest::addColumn<double>("limit");
        // Builds a configuration list with a single entry in which only the value varies.
        const auto one = [](const QString &aValue) {
            return QStringLiteral(R"([{"MTyp":"VVO","name":"KOBU Zusatzgebühr","dt":"3",)"
                                  R"("value":"%1"}])")
                .arg(aValue);
        };
        QTest::newRow("decimal comma") << one(QStringLiteral("25,5")) << 25.5;
        // Text that is no number counts as zero instead of raising an error.
        QTest::newRow("no number") << one(QStringLiteral("abc")) << 0.0;
        // A negative limit is raised to zero, the same result as for a missing entry in the next
        // row.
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
        // The seconds are set so that a stamp cut to the day or the minute would fail the
        // comparison.
        const QDateTime now(QDate(2025, 3, 1), QTime(10, 30, 15));
        KOBUClock::Scoped clock(KOBUClock::Fixed(now));
        TKOBUModelProjectVersion version;
        // The version creates and owns this show; the pointer is valid only as long as the version
        // lives.
        THvkKobuTournamentData *show = version.Tournament();
        QCOMPARE(show->Catalog(), version.Catalog());
        show->BeforeLocalSave();
        // The show writes the time into the version it belongs to, with date and time of day,
        // unlike the catalog date, which keeps only the day.
        QCOMPARE(version.Time, QDateToDateTime(now.date(), now.time()));

        THvkKobuTournamentData alone; // no version: nothing to stamp, no crash
        alone.BeforeLocalSave();
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include has to stay
// after the class, because a Q_OBJECT class defined in a .cpp file needs its meta-object code in
// the same unit.
QTEST_GUILESS_MAIN(TestTournament)
#include "tst_tournament.moc"
