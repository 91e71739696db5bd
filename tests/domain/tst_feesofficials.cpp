/*
 * Checks how officials entries and tournament fees are read from JSON, written back, shown and
 * owned, and how the qualification look-up finds a short name. The reading tests mostly build a
 * JSON text with contactText and entryText, read it into an entry or a list, and compare the text
 * written afterwards with the one read. Reading "obj" needs the model registry, which initTestCase
 * fills before the other slots run. QPointer variables watch contacts, entries and fees: they turn
 * null as soon as the object is destroyed and so show who owns what.
 */
#include "KOBUError.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"

#include <QPointer>
#include <QTest>

namespace {

// The JSON of a contact as the program writes it.
QString contactText(TKOBUModelWithContexts &&aContact)
{
    // The rvalue reference lets a temporary of any contact class bind without slicing, so the cast
    // still sees its real class. Persons get a first name, last name and partner ID; the other
    // kinds get just a name.
    if (auto *person = qobject_cast<THvkJSONPerson *>(&aContact)) {
        person->SetFirstName(QStringLiteral("Anna"));
        person->SetLastName(QStringLiteral("Muster"));
        person->SetPartnerID(12);
    } else {
        aContact.SetName(QStringLiteral("RV Musterstadt"));
    }
    return aContact.GetAsJSONText();
}

// An officials entry as the program writes it; without "obj" when aObj is empty.
QString entryText(const QString &aObj, const QString &aFunc = QStringLiteral("R"))
{
    // Key order and the quoted numbers and booleans must stay as the entry writes them, because
    // entryReading compares GetAsJSONText with this text character by character.
    QString text =
        QStringLiteral(R"({"MTyp":"BASE","func":"%1","quali":"3","ro":"True","days":"2")")
            .arg(aFunc);
    // An empty aObj leaves the key out, while the text "null" is not empty and gives "obj":null.
    // The brace is still open here so that the key can be appended last.
    if (!aObj.isEmpty())
        text += QStringLiteral(R"(,"obj":)") + aObj;
    return text + u'}';
}

// A qualification table: the column names, three header lines nobody reads, aRows.
std::unique_ptr<TKOBUModelValueObject> qualiTable(const QStringList &aRows)
{
    auto table = std::make_unique<TKOBUModelValueObject>();
    table->Name = QStringLiteral("1");
    table->DataType = TDefValueDataType::tvdtLookup;
    // FillFrom finds its columns by these names. With BEZEICNUNG_DRUCK the fourth column reaches
    // Long; lookupRows shows that the spelling BEZEICHNUNG_DRUCK leaves Long empty.
    table->AsTable =
        QStringList{"FUNKTION,ID,KURZ,BEZEICNUNG_DRUCK", "Kopf 1", "Kopf 2", "Kopf 3"} + aRows;
    return table;
}

// Order matters: lookupRows reads rows 1 and 4 by index, and of the two rows with the pair 1,3 the
// first one must win. Empty or non-numeric cells stand for -1 in the look-up, so "x,1" is found as
// -1,1.
const QStringList kQualiRows{
    "1,3,DR,Dressurrichter",
    ",2,OF,ohne Funktion",
    "x,1,XF,Funktion keine Zahl",
    "5,x,XQ,Qualifikation keine Zahl",
    R"(5,2,TD-S,"Technischer Delegierter, Springen")",
    "1,3,DR2,zweite Zeile gleicher Qualifikation",
    " 9 , 1 ,TA,Tierarzt",
};

} // namespace

class TestFeesOfficials : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without the registered codes the reader would treat persons, clubs and firms like the
        // unknown code XYZ and leave the entry without a contact.
        RegisterContactModels();
        // A registered kind that is no contact.
        ModelRegistry().Add(QStringLiteral("NOCONTACT"), [](TKOBUModelBase *aMaster) {
            // The cast makes the base pointer the lambda's deduced return type; otherwise it would
            // be a pointer to the fee class.
            return static_cast<TKOBUModelBase *>(new THvkKobuTournamentFee(aMaster));
        });
    }

    // What "obj" of an entry read by the list's reader turns into.
    void entryReading_data()
    {
        QTest::addColumn<QString>("obj");
        QTest::addColumn<QString>("contactClass"); // empty: no contact
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("writtenBack"); // else written without "obj"

        QTest::newRow("person") << contactText(THvkJSONPerson()) << "THvkJSONPerson"
                                << "R: Anna Muster (12)" << true;
        // Display is made of the function and the parts of a person. A club therefore shows as
        // "R:" without a trailing blank, although it is kept and written back in full.
        QTest::newRow("club kept, no person") << contactText(THvkJSONVerein()) << "THvkJSONVerein"
                                              << "R:" << true;
        QTest::newRow("firm kept") << contactText(THvkJSONFirma()) << "THvkJSONFirma"
                                   << "R:" << true;
        // The object is dropped as a whole: its FirstName appears neither in the display nor in
        // the text written back.
        QTest::newRow("unknown type code")
            << R"({"MTyp":"XYZ","FirstName":"Anna"})" << QString() << "R:" << false;
        QTest::newRow("registered but no contact")
            << R"({"MTyp":"NOCONTACT"})" << QString() << "R:" << false;
        QTest::newRow("no obj") << QString() << QString() << "R:" << false;
        // A null "obj" reads like a missing one, so the entry is written back without the key.
        QTest::newRow("null obj") << "null" << QString() << "R:" << false;
    }

    void entryReading()
    {
        QFETCH(QString, obj);
        QFETCH(QString, contactClass);
        QFETCH(QString, display);
        QFETCH(bool, writtenBack);

        THvkKobuOfficials list;
        const QString text = entryText(obj);
        // The brackets make it a list of one entry, so the entry is created by the list's own
        // reader and starts without a contact.
        QVERIFY(list.SetAsJSONText(u'[' + text + u']'));
        QCOMPARE(list.Count(), 1);
        THvkKobuOfficialsEntry *entry = list.GetItems(0);
        QCOMPARE(entry->Func, QStringLiteral("R"));
        QCOMPARE(entry->Quali, QStringLiteral("3"));
        QVERIFY(entry->UserCanEdit);
        QCOMPARE(entry->Days, 2);
        QCOMPARE(entry->Display(), display);

        TKOBUModelWithContexts *contact = entry->EntryObject();
        if (contactClass.isEmpty()) {
            // EntryType is null as well when there is no contact, so className() may be called in
            // the other branch alone.
            QVERIFY(!contact);
            QVERIFY(!entry->EntryType());
        } else {
            QVERIFY(contact);
            QCOMPARE(QString::fromLatin1(entry->EntryType()->className()), contactClass);
            // Ownership and model tree are separate: the entry is the QObject parent and frees the
            // contact, yet a contact made by the reader does not appear among the entry's
            // submodels.
            QCOMPARE(contact->parent(), entry);
            // The reader's contact has no master.
            QVERIFY(!contact->MasterModel());
            QVERIFY(entry->Submodels().isEmpty());
        }
        // Compares in both directions: Person() must be set for a person and null for a club, a
        // firm or no contact.
        QCOMPARE(entry->Person() != nullptr, contactClass == QStringLiteral("THvkJSONPerson"));
        if (THvkJSONPerson *person = entry->Person()) {
            QCOMPARE(person->FirstName(), QStringLiteral("Anna"));
            QCOMPARE(person->LastName(), QStringLiteral("Muster"));
            QCOMPARE(person->PartnerID(), 12);
        }

        QCOMPARE(entry->GetAsJSONText(), writtenBack ? text : entryText(QString()));
    }

    void entryReadingErrors()
    {
        // A polymorphic object without a type code fails the read.
        THvkKobuOfficialsEntry entry;
        // The default constructor makes no contact, so after the failed read there must still be
        // none, not a half-read one.
        QVERIFY_THROWS_EXCEPTION(EKOBUError,
                                 entry.SetAsJSONText(entryText(R"({"FirstName":"Anna"})")));
        QVERIFY(!entry.EntryObject());
    }

    // An entry that holds a contact reads "obj" of another kind as that kind.
    void heldContactChangesKindByTheJSON()
    {
        // Given a master argument, even a null one, the entry creates its own person; the default
        // constructor does not.
        THvkKobuOfficialsEntry entry(nullptr);
        QPointer<TKOBUModelWithContexts> person = entry.EntryObject();
        QVERIFY(entry.Person());

        // Same kind: the person is read in place.
        QVERIFY(entry.SetAsJSONText(entryText(contactText(THvkJSONPerson()))));
        // The pointer must be the same, so that whoever holds the person keeps a valid object when
        // the entry is read again.
        QCOMPARE(entry.EntryObject(), person.data());
        QCOMPARE(entry.Person()->LastName(), QStringLiteral("Muster"));

        const QString club = entryText(contactText(THvkJSONVerein()));
        QVERIFY(entry.SetAsJSONText(club));
        // No event loop runs between the read and this line, so the old person must be destroyed
        // at once and not by a deferred deletion.
        QVERIFY(person.isNull());
        QVERIFY(qobject_cast<THvkJSONVerein *>(entry.EntryObject()));
        QCOMPARE(entry.EntryObject()->GetName(), QStringLiteral("RV Musterstadt"));
        QVERIFY(!entry.Person());
        // The person made by the constructor was a submodel. It has to leave that list when it is
        // replaced, and the club from the reader does not enter it.
        QVERIFY(entry.Submodels().isEmpty());
        QCOMPARE(entry.GetAsJSONText(), club);

        // An unknown kind leaves no contact.
        QVERIFY(entry.SetAsJSONText(entryText(R"({"MTyp":"XYZ"})")));
        QVERIFY(!entry.EntryObject());
        QCOMPARE(entry.Display(), QStringLiteral("R:"));
    }

    void failingReadKeepsTheContact()
    {
        THvkKobuOfficialsEntry entry(nullptr);
        QPointer<TKOBUModelWithContexts> person = entry.EntryObject();
        entry.Person()->SetLastName(QStringLiteral("Alt"));
        // The club's HvID is no number: the read fails after the person was set aside.
        const QString broken = entryText(R"({"MTyp":"VVEREIN","Name":"RV","HvID":"x"})");
        // The club is created before its HvID turns out to be unreadable. The entry must then
        // discard the club and put the same person back, with its data and its parent.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, entry.SetAsJSONText(broken));
        QVERIFY(!person.isNull());
        QCOMPARE(entry.EntryObject(), person.data());
        QCOMPARE(entry.Person()->LastName(), QStringLiteral("Alt"));
        QCOMPARE(person->parent(), &entry);
    }

    void display_data()
    {
        QTest::addColumn<QString>("func");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("partnerId");
        QTest::addColumn<QString>("expected");

        QTest::newRow("all parts") << "R"
                                   << "Anna"
                                   << "Muster" << 12 << "R: Anna Muster (12)";
        // A partner ID of 0 counts as none, and an empty function leaves out the colon too.
        QTest::newRow("no function, no id") << ""
                                            << "Anna"
                                            << "Muster" << 0 << "Anna Muster";
        QTest::newRow("no first name") << "R"
                                       << ""
                                       << "Muster" << 0 << "R: Muster";
        // A negative ID is left out like 0, and the empty last name leaves no blank at the end.
        QTest::newRow("negative id") << "R"
                                     << "Anna"
                                     << "" << -1 << "R: Anna";
        // Missing parts leave no separators behind: the ID stands alone without a blank before it.
        QTest::newRow("only the id") << ""
                                     << ""
                                     << "" << 7 << "(7)";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << 0 << "";
    }

    void display()
    {
        QFETCH(QString, func);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, partnerId);
        QFETCH(QString, expected);

        THvkKobuOfficialsEntry entry(nullptr);
        entry.Func = func;
        entry.Person()->SetFirstName(first);
        entry.Person()->SetLastName(last);
        entry.Person()->SetPartnerID(partnerId);
        QCOMPARE(entry.Display(), expected);
    }

    void entryCreation()
    {
        THvkKobuOfficialsEntry made(nullptr);
        QVERIFY(made.Func.isEmpty());
        QVERIFY(made.Quali.isEmpty());
        QCOMPARE(made.Days, 0);
        QVERIFY(!made.UserCanEdit);
        THvkJSONPerson *person = made.Person();
        QVERIFY(person);
        QCOMPARE(person->MasterModel(), &made);
        QCOMPARE(person->parent(), &made);
        // A person created by the entry has the entry as its master and is its one submodel,
        // unlike a contact made by the reader.
        QCOMPARE(made.Submodels(), QList<TKOBUModelBase *>{person});

        // It is const, so the getters called on it have to stay const methods.
        const THvkKobuOfficialsEntry read;
        QVERIFY(!read.EntryObject());
        QVERIFY(!read.Person());
        QCOMPARE(read.Display(), QString());

        // The contact is owned by the entry: freeing the entry frees it.
        QPointer<THvkJSONPerson> held;
        {
            THvkKobuOfficialsEntry entry(nullptr);
            held = entry.Person();
            entry.SetEntryObject(std::make_unique<THvkJSONVerein>());
            // Setting another contact frees the former one immediately.
            QVERIFY(held.isNull());
            held = nullptr;
            auto replacement = std::make_unique<THvkJSONPerson>();
            // The pointer is taken before the move, because the unique_ptr is empty afterwards.
            // The entry must store this very object and not a copy.
            held = replacement.get();
            entry.SetEntryObject(std::move(replacement));
            QCOMPARE(entry.Person(), held.data());
        }
        QVERIFY(held.isNull());

        // By name only contacts are taken.
        THvkKobuOfficialsEntry entry(nullptr);
        THvkKobuTournamentFee fee;
        // setProperty passes any QObject, so the class is checked at run time. A fee is refused by
        // an exception and the present person stays.
        QVERIFY_THROWS_EXCEPTION(
            EKOBUError, entry.setProperty("EntryObject", QVariant::fromValue<QObject *>(&fee)));
        QVERIFY(entry.Person());
        // A null object is accepted and takes the contact away.
        QVERIFY(entry.setProperty("EntryObject", QVariant::fromValue<QObject *>(nullptr)));
        QVERIFY(!entry.EntryObject());
    }

    void officialsList()
    {
        THvkKobuOfficials list;
        // The QPointers let the test see when the list frees an entry, without touching a dead
        // object.
        std::vector<QPointer<THvkKobuOfficialsEntry>> entries;
        for (const char *func : {"R", "P", "TA"}) {
            auto *entry = new THvkKobuOfficialsEntry(nullptr);
            entry->Func = QString::fromLatin1(func);
            entries.emplace_back(entry);
            QCOMPARE(list.Add(entry), int(entries.size()) - 1);
        }
        // Add answers the index the entry already has. A second place in the list would free the
        // same entry twice.
        QCOMPARE(list.Add(entries[1]), 1); // already in the list: no second owner
        QCOMPARE(list.Count(), 3);

        // Other objects are refused and stay with their owner.
        THvkKobuTournamentFee fee;
        // The fee lives on the stack, so a list that took it over would later delete an object it
        // must not delete.
        QCOMPARE(list.Add(&fee), -1);
        QCOMPARE(list.Add(nullptr), -1);
        QCOMPARE(list.Count(), 3);

        // Remove answers the index the entry had and frees it. Those behind move up, so "TA" goes
        // from index 2 to 1.
        QCOMPARE(list.Remove(entries[1]), 1);
        QVERIFY(entries[1].isNull());
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.GetItems(1)->Func, QStringLiteral("TA"));
        THvkKobuOfficialsEntry stranger(nullptr);
        // An entry of the right class that is not in the list is left alone; it also lives on the
        // stack.
        QCOMPARE(list.Remove(&stranger), -1);
        QCOMPARE(list.Remove(&fee), -1);
        QCOMPARE(list.Remove(nullptr), -1);
        QCOMPARE(list.Count(), 2);
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.GetItems(2));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.GetItems(-1));

        // Clear frees the entries, so a list read again holds only what it read.
        const QString two = u'[' + entryText(contactText(THvkJSONPerson())) + u',' +
                            entryText(QString(), QStringLiteral("P")) + u']';
        QVERIFY(list.SetAsJSONText(two));
        QVERIFY(entries[0].isNull());
        // The second read replaces the first: two entries, not four.
        QVERIFY(list.SetAsJSONText(two));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.GetItems(1)->Func, QStringLiteral("P"));
        QCOMPARE(list.GetAsJSONText(), two);
        list.Clear();
        QCOMPARE(list.Count(), 0);
    }

    void lookupShort_data()
    {
        QTest::addColumn<int>("func");
        QTest::addColumn<int>("quali");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first of two equal rows") << 1 << 3 << "DR";
        QTest::newRow("empty function is -1") << -1 << 2 << "OF";
        // An empty function is stored as -1, so asking for 0 must not find the row "OF".
        QTest::newRow("empty function not as 0") << 0 << 2 << "";
        QTest::newRow("function no number") << -1 << 1 << "XF";
        QTest::newRow("qualification no number") << 5 << -1 << "XQ";
        // The comma inside the quotes belongs to the long name. It must not split the row into
        // five columns.
        QTest::newRow("quoted comma") << 5 << 2 << "TD-S";
        QTest::newRow("blanks around numbers") << 9 << 1 << "TA";
        QTest::newRow("unknown pair") << 7 << 7 << "";
    }

    void lookupShort()
    {
        QFETCH(int, func);
        QFETCH(int, quali);
        QFETCH(QString, expected);
        TKOBUOfficialsLookup lookup;
        // The table is a temporary that is gone after this statement, so the look-up must keep its
        // own copy of the rows.
        lookup.FillFrom(qualiTable(kQualiRows).get());
        QCOMPARE(lookup.Short(func, quali), expected);
    }

    void lookupRows()
    {
        TKOBUOfficialsLookup lookup;
        QCOMPARE(lookup.Short(1, 3), QString());
        lookup.FillFrom(qualiTable(kQualiRows).get());
        // All seven data rows count, also those with cells that are no numbers; the four lines at
        // the top do not.
        QCOMPARE(lookup.Count(), int(kQualiRows.size()));
        const TQuali &td = lookup.Item(4);
        QCOMPARE(td.func, 5);
        QCOMPARE(td.quali, 2);
        QCOMPARE(td.Short, QStringLiteral("TD-S"));
        QCOMPARE(td.Long, QStringLiteral("Technischer Delegierter, Springen"));
        QCOMPARE(lookup.Item(1).func, -1);
        QCOMPARE(lookup.Item(1).Long, QStringLiteral("ohne Funktion"));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, lookup.Item(lookup.Count()));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, lookup.Item(-1));

        // The print column goes by the federation's spelling only.
        auto spelled = qualiTable({"1,3,DR,Dressurrichter"});
        spelled->AsTable[0] = QStringLiteral("FUNKTION,ID,KURZ,BEZEICHNUNG_DRUCK");
        // The look-up still holds the seven rows from above. FillFrom replaces them, so the count
        // is 1 and not 8.
        lookup.FillFrom(spelled.get());
        QCOMPARE(lookup.Count(), 1);
        QCOMPARE(lookup.Item(0).Short, QStringLiteral("DR"));
        QCOMPARE(lookup.Item(0).Long, QString());

        // A table without data rows, or none, empties the look-up.
        lookup.FillFrom(qualiTable({}).get());
        QCOMPARE(lookup.Count(), 0);
        // Filled again first, so that the null table has something to clear.
        lookup.FillFrom(qualiTable(kQualiRows).get());
        lookup.FillFrom(nullptr);
        QCOMPARE(lookup.Count(), 0);
        QCOMPARE(lookup.Short(1, 3), QString());
    }

    void feeRoundTrip()
    {
        // Amounts are written with a decimal comma and as strings: "12,5" is read as 12.5 and has
        // to come back as "12,5". The keys stand in the order the fee writes them.
        const QString text = QString::fromUtf8(
            R"({"MTyp":"BASE","Amount":"12,5","Ident":"BOX","Text":"Box mit Stroh","Tax":"19",)"
            R"("Max":"40","Mandatory":"True"})");
        THvkKobuTournamentFee fee;
        QVERIFY(fee.SetAsJSONText(text));
        QCOMPARE(fee.ErrorState, QString());
        QCOMPARE(fee.Amount, 12.5);
        QCOMPARE(fee.Ident, QStringLiteral("BOX"));
        QCOMPARE(fee.Text, QStringLiteral("Box mit Stroh"));
        QCOMPARE(fee.Tax, 19.0);
        QCOMPARE(fee.Max, 40);
        QVERIFY(fee.Mandatory);
        QCOMPARE(fee.GetAsJSONText(), text);

        THvkKobuTournamentFees fees;
        QVERIFY(fees.SetAsJSONText(u'[' + text + u',' + text + u']'));
        QCOMPARE(fees.Count(), 2);
        QCOMPARE(fees.GetItems(1)->Amount, 12.5);
        QCOMPARE(fees.GetAsJSONText(), u'[' + text + u',' + text + u']');
    }

    void feesList()
    {
        // Held by a unique_ptr so that the show can be destroyed before the fee list at the end.
        auto show = std::make_unique<THvkKobuTournamentData>();
        THvkKobuTournamentFees fees(show.get());
        QCOMPARE(fees.Tournament(), show.get());
        // The show's own submodels (its settings) stay as they are.
        const auto submodels = show->Submodels();

        auto *fee = new THvkKobuTournamentFee();
        QCOMPARE(fees.Add(fee), 0);
        QCOMPARE(fees.Add(new THvkKobuTournamentFee()), 1);
        // The list owns its fees but does not enter them into the model tree: they get no master,
        // and the show's submodels do not change.
        QVERIFY(!fee->MasterModel());
        QCOMPARE(show->Submodels(), submodels);
        QCOMPARE(fees.GetItems(0), fee);
        QVERIFY_THROWS_EXCEPTION(EKOBUError, fees.GetItems(5));

        QPointer<THvkKobuTournamentFee> watched = fee;
        fees.Clear();
        QCOMPARE(fees.Count(), 0);
        QVERIFY(watched.isNull());

        show.reset();
        // The list must notice that the show is gone and answer null instead of a dangling
        // pointer.
        QVERIFY(!fees.Tournament());
    }
};

// No slot needs a window, so a main without GUI is enough. The moc file is included below because
// the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestFeesOfficials)
#include "tst_feesofficials.moc"
