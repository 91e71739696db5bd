/*
 * Tests the contact models: how their details, names and type codes go to JSON and come back, and
 * how a contact is attached to the model that holds it. The MTyp code in the text decides, through
 * the model registry, which class is created for a nested contact, so RegisterContactModels has to
 * run before such a read. THolder plays the outer model; a contact read into it becomes its child
 * and has it as master. Further tests cover the bank account, which a new contact lacks, the
 * exchange of one contact for another kind, and whether the property tables resolve.
 */
#include "HvkJSONObjects.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelLogin.h"

#include <QPointer>
#include <QTest>

namespace {

// A model holding a contact the way the show holds its entries address.
class THolder : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *Nennung READ Nennung WRITE SetNennung)
    KOBU_JSON_PROPERTIES(THolder, TKOBUModelBase, {"Nennung", "Nenn", TJSONValueDataType::jvObj})
    KOBU_MODEL_TYP("VTOUR")

public:
    using TKOBUModelBase::TKOBUModelBase;
    QObject *Nennung() const { return fNennung; }
    // A model that is not a TKOBUModelWithContexts casts to null and leaves the property empty.
    // The previous contact is neither deleted nor detached here.
    void SetNennung(QObject *aValue) { fNennung = qobject_cast<TKOBUModelWithContexts *>(aValue); }

    QPointer<TKOBUModelWithContexts> fNennung;
};

// The five detail parts of an untouched contact, in the order in which they are written. The
// coordinates appear as "0", not as empty strings, because they are numbers.
const QString kEmptyDetails = QStringLiteral(
    "\"VAddress\":{\"Street\":\"\",\"ZIP\":\"\",\"Town\":\"\",\"Long\":\"0\",\"Lat\":\"0\"},"
    "\"VEmail\":{\"EMail\":\"\"},\"VTelefon\":{\"NumberValue\":\"\",\"MobilValue\":\"\"},"
    "\"VFax\":{\"Fax\":\"\"},\"VWWW\":{\"www\":\"\"}");

} // namespace

class TestJSONObjects : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The registry is shared by the whole process,
    // so the tests after it can rely on the codes being known.
    void initTestCase()
    {
        // The registry itself throws when a class is added twice, so the repeated call proves that
        // the function guards against it.
        RegisterContactModels();
        RegisterContactModels(); // idempotent
    }

    void registeredKinds()
    {
        // The code is passed as the failure text, so that a failing loop names the kind that is
        // missing.
        for (const char *code : {"VPERSON", "VVEREIN", "VINST", "VLOC", "FNHRC"})
            QVERIFY2(ModelRegistry().Contains(QString::fromLatin1(code)), code);
        // A contact without a kind reads back as one; an official is no registered class.
        QVERIFY(ModelRegistry().Contains(QStringLiteral("CTXTM")));
    }

    void newContact()
    {
        TKOBUModelWithContexts contact;
        // 63 is 1 + 2 + 4 + 8 + 16 + 32: a new contact shows all six kinds of detail.
        QCOMPARE(contact.ContextsToShow().Bits(), 63);
        // A new contact has the number -1, which is also written to the text.
        QCOMPARE(contact.HvID(), -1);
        QVERIFY(contact.CanChangeType());
        QVERIFY(!contact.Account());
        // The detail parts are children of the contact and are freed with it.
        QCOMPARE(contact.Adresse()->parent(), &contact);
        QCOMPARE(contact.GenericClassName(),
                 QStringLiteral("Context-Model: ToDo hier Typ auswählen"));
        // Every detail but the missing account is written, with its keys.
        QCOMPARE(contact.GetAsJSONText(), QStringLiteral("{\"MTyp\":\"CTXTM\",\"Name\":\"\",") +
                                              kEmptyDetails +
                                              QStringLiteral(",\"zHd\":\"\",\"HvID\":\"-1\"}"));

        // The set is a bit mask: e-mail is 2 and telephone 4, together 6. Adding the bank with 32
        // and removing e-mail leaves 4 + 32 = 36.
        TKOBUContextTypes shown{TKOBUContextType::vctEMail, TKOBUContextType::vctTelefon};
        QCOMPARE(shown.Bits(), 6);
        QVERIFY(!shown.Contains(TKOBUContextType::vctAddress));
        shown.Include(TKOBUContextType::vctBank);
        shown.Exclude(TKOBUContextType::vctEMail);
        QCOMPARE(shown.Bits(), 36);
    }

    // Covers empty parts in different positions. An empty part must not leave a space behind,
    // neither at the edges nor doubled in the middle.
    void personName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("name");
        QTest::newRow("with title") << "Dr."
                                    << "Anna"
                                    << "Muster"
                                    << "Dr. Anna Muster";
        QTest::newRow("without title") << ""
                                       << "Anna"
                                       << "Muster"
                                       << "Anna Muster";
        QTest::newRow("empty first name") << ""
                                          << ""
                                          << "Muster"
                                          << "Muster";
        QTest::newRow("title, empty first name") << "Dr."
                                                 << ""
                                                 << "Muster"
                                                 << "Dr. Muster";
        QTest::newRow("first name only") << ""
                                         << "Anna"
                                         << ""
                                         << "Anna";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }

    void personName()
    {
        QFETCH(QString, title);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, name);
        THvkJSONPerson person;
        person.SetTitle(title);
        person.SetFirstName(first);
        person.SetLastName(last);
        QCOMPARE(person.GetName(), name);
        // The registered property is what the JSON table goes through, so it has to agree with the
        // getter.
        QCOMPARE(person.property("Name").toString(), name);
    }

    void anrede_data()
    {
        // The gender travels through the data table as an int and is cast back in the test, which
        // saves registering the enum as a meta type.
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("anrede");
        QTest::newRow("female") << int(THvkJSONPerson::genFemale) << "Frau";
        QTest::newRow("male") << int(THvkJSONPerson::genMale) << "Herr";
        QTest::newRow("unknown") << int(THvkJSONPerson::genUnknown) << "";
    }

    void anrede()
    {
        QFETCH(int, sex);
        QFETCH(QString, anrede);
        THvkJSONPerson person;
        person.SetSex(TGender(sex));
        QCOMPARE(person.Anrede(), anrede);
        QCOMPARE(person.property("Anrede").toString(), anrede);
        // Three entries separated by semicolons; the last one is empty, like the form of address
        // for an unknown gender.
        QCOMPARE(person.property("Anreden").toString(), QStringLiteral("Frau;Herr;"));
    }

    void personRoundTrip()
    {
        THvkJSONPerson person;
        person.SetTitle(QStringLiteral("Dr."));
        person.SetFirstName(QStringLiteral("Jürgen"));
        person.SetLastName(QStringLiteral("Muster"));
        person.SetPartnerID(4711);
        person.SetSex(THvkJSONPerson::genMale);
        TDateTime birth = 0;
        // Checked, because a failed encoding would leave birth at 0 and the later comparisons
        // would test the wrong day.
        QVERIFY(TryEncodeDate(1970, 5, 4, birth));
        person.SetDateOfBirth(birth);
        person.Adresse()->Ort = QStringLiteral("Warendorf");
        const QString text = person.GetAsJSONText();
        // The name is put together from title, first and last name when writing. The whole text is
        // passed along so that a failure shows it.
        QVERIFY2(text.contains(QStringLiteral("\"Name\":\"Dr. J\\u00fcrgen Muster\"")),
                 qPrintable(text));
        // The date of birth is written with a time of midnight, and the gender as its ordinal, 1
        // for male.
        QVERIFY2(text.contains(
                     QStringLiteral("\"DateOfBirth\":\"1970-05-04T00:00:00.000Z\",\"Sex\":\"1\"")),
                 qPrintable(text));

        // The stored name is not read into the name parts.
        THvkJSONPerson read;
        QVERIFY(read.SetAsJSONText(QString(text).replace(QStringLiteral("Dr. J\\u00fcrgen Muster"),
                                                         QStringLiteral("Someone Else"))));
        // An empty report means that the keys of the table were all present, the computed name
        // included.
        QCOMPARE(read.ErrorState, QString());
        QCOMPARE(read.GetName(), QStringLiteral("Dr. Jürgen Muster"));
        QCOMPARE(read.PartnerID(), 4711);
        QCOMPARE(read.Sex(), THvkJSONPerson::genMale);
        QCOMPARE(read.DateOfBirth(), birth);
        QCOMPARE(read.Adresse()->Ort, QStringLiteral("Warendorf"));
        // Writing again gives the first text, not the altered one, so the foreign name has left no
        // trace.
        QCOMPARE(read.GetAsJSONText(), text);
    }

    void contactThroughProperty_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("className"); // empty: the property stays empty
        QTest::newRow("person") << "VPERSON"
                                << "THvkJSONPerson";
        QTest::newRow("club") << "VVEREIN"
                              << "THvkJSONVerein";
        QTest::newRow("firm") << "VINST"
                              << "THvkJSONFirma";
        QTest::newRow("location") << "VLOC"
                                  << "THvkJSONLocation";
        QTest::newRow("horse business") << "FNHRC"
                                        << "THvkJSONPferdebetrieb";
        // An unregistered code is not an error: the nested object is skipped and the property
        // stays empty.
        QTest::newRow("unknown code") << "XYZ"
                                      << "";
        QTest::newRow("contact without kind") << "CTXTM"
                                              << "TKOBUModelWithContexts";
    }

    void contactThroughProperty()
    {
        QFETCH(QString, typ);
        QFETCH(QString, className);
        // The address holds only a street and other keys are absent as well. Missing keys are only
        // reported, so the read still succeeds.
        const QString text =
            QStringLiteral("{\"MTyp\":\"VTOUR\",\"Nenn\":{\"MTyp\":\"%1\",\"Name\":"
                           "\"RV Muster\",\"VAddress\":{\"Street\":\"Weg 1\"},"
                           "\"zHd\":\"Frau A\",\"HvID\":\"12\"}}")
                .arg(typ);
        THolder show;
        QVERIFY(show.SetAsJSONText(text));
        if (className.isEmpty()) {
            QVERIFY(!show.fNennung);
            // With the property empty, the outer model writes nothing but its own type code; the
            // unknown contact is not carried along.
            QCOMPARE(show.GetAsJSONText(), QStringLiteral("{\"MTyp\":\"VTOUR\"}"));
            return;
        }
        TKOBUModelWithContexts *contact = show.fNennung;
        QVERIFY(contact);
        // Compares the name of the actual class. A qobject_cast would also accept a class derived
        // from the expected one.
        QCOMPARE(QString::fromLatin1(contact->metaObject()->className()), className);
        QCOMPARE(contact->Typ(), typ);
        // The master link and the QObject parent are separate relations, and both must point to
        // the holder.
        QCOMPARE(contact->MasterModel(), &show);
        QCOMPARE(contact->parent(), &show);
        QCOMPARE(contact->Adresse()->Strasse, QStringLiteral("Weg 1"));
        QCOMPARE(contact->zuHaenden(), QStringLiteral("Frau A"));
        QCOMPARE(contact->HvID(), 12);

        // Written and read again, the contact keeps its kind.
        THolder again;
        QVERIFY(again.SetAsJSONText(show.GetAsJSONText()));
        QVERIFY(again.fNennung);
        // There is one meta-object per class, so equal pointers mean the same class.
        QCOMPARE(again.fNennung->metaObject(), contact->metaObject());
        // Compared with the first contact instead of a fixed name: a person builds its name from
        // parts that this text does not contain, so "RV Muster" would not hold for every row.
        QCOMPARE(again.fNennung->GetName(), contact->GetName());
        QCOMPARE(again.GetAsJSONText(), show.GetAsJSONText());
    }

    // An official writes the type code of a person, so its class cannot be told from the text. It
    // has to be read into a THvkJSONOfficial directly, as is done here, for LK to be seen coming
    // back.
    void officialIsWrittenAsPerson()
    {
        THvkJSONOfficial official;
        official.SetLastName(QStringLiteral("Richter"));
        official.SetLK(3);
        official.SetQuali(QStringLiteral("Richter Dressur"));
        const QString text = official.GetAsJSONText();
        QVERIFY(text.startsWith(QStringLiteral("{\"MTyp\":\"VPERSON\",")));
        QVERIFY(text.endsWith(QStringLiteral(",\"LK\":\"3\"}")));
        // The qualification is set above but does not go into the text.
        QVERIFY(!text.contains(QStringLiteral("Quali")));

        THvkJSONOfficial read;
        QVERIFY(read.SetAsJSONText(text));
        QCOMPARE(read.LK(), 3);
        QCOMPARE(read.LastName(), QStringLiteral("Richter"));
    }

    void everyModelTableResolves()
    {
        // The tables resolve on first use and refuse what they cannot bind (a float
        // without its kind): every class's table must resolve.
        using Table = const TJSONBindings &(*)();
        // Holds the addresses of the functions and calls none of them yet. The tables are resolved
        // in the loop below, where an error can be caught and reported.
        const QList<std::pair<const char *, Table>> tables = {
            {"THvkJSONAddressData", &THvkJSONAddressData::StaticJSONBindings},
            {"THvkJSONEMailData", &THvkJSONEMailData::StaticJSONBindings},
            {"THvkJSONTelefonData", &THvkJSONTelefonData::StaticJSONBindings},
            {"THvkJSONWWWData", &THvkJSONWWWData::StaticJSONBindings},
            {"THvkJSONFaxData", &THvkJSONFaxData::StaticJSONBindings},
            {"THvkJSONAccountData", &THvkJSONAccountData::StaticJSONBindings},
            {"THvkJSONOfficial", &THvkJSONOfficial::StaticJSONBindings},
            {"TKOBUModelSettings", &TKOBUModelSettings::StaticJSONBindings},
            {"TKOBUModelEnvironment", &TKOBUModelEnvironment::StaticJSONBindings},
            {"TKOBUModelLogin", &TKOBUModelLogin::StaticJSONBindings},
            {"TKOBUModelProject", &TKOBUModelProject::StaticJSONBindings},
            {"TKOBUModelProjectHeader", &TKOBUModelProjectHeader::StaticJSONBindings},
        };
        for (const auto &[name, table] : tables) {
            try {
                // The call resolves the table; one that resolves but is empty fails as well, under
                // the name of its class.
                QVERIFY2(!table().empty(), name);
            } catch (const EKOBUError &e) {
                QFAIL(qPrintable(e.Message()));
            }
        }
        RegisterContactModels();
        QVERIFY(!ModelRegistry().Typs().isEmpty());
        for (const QString &typ : ModelRegistry().Typs()) {
            try {
                // Created without a master, so no other model owns it, and the unique_ptr frees it
                // before the next code is tried.
                std::unique_ptr<TKOBUModelBase> model(ModelRegistry().Create(typ, nullptr));
                // Asks the object for its table instead of naming the class, so kinds registered
                // later are covered without a change here.
                QVERIFY2(!model->JSONBindings().empty(), qPrintable(typ));
            } catch (const EKOBUError &e) {
                QFAIL(qPrintable(e.Message()));
            }
        }
    }

    // Two ways to fail: without MTyp the reader cannot choose a class, and with VPERSON the object
    // given is a contact and no account.
    void accountIsNeverReadIntoAnEmptyContact_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::newRow("account without type code") << "{\"IBAN\":\"DE00\"}";
        QTest::newRow("a contact in place of an account") << "{\"MTyp\":\"VPERSON\"}";
    }

    void accountIsNeverReadIntoAnEmptyContact()
    {
        QFETCH(QString, bank);
        THvkJSONVerein club;
        // Taken before the read, so that anything the failed attempt leaves attached to the club
        // shows up as a difference.
        const QObjectList children = club.children();
        const QList<TKOBUModelBase *> submodels = club.Submodels();
        try {
            club.SetAsJSONText(QStringLiteral("{\"MTyp\":\"VVEREIN\",\"VBank\":%1}").arg(bank));
            QFAIL("an account must not be read into a contact without one");
        } catch (const EKOBUError &e) {
            // The message gives the C++ property, Account, not the JSON key VBank.
            QCOMPARE(e.Message(), QStringLiteral("Error SetAsJSON Property: Account"));
        }
        QVERIFY(!club.Account());
        // What the reader created for the slot is freed, not left behind without a use.
        QCOMPARE(club.children(), children);
        QCOMPARE(club.Submodels(), submodels);
    }

    void accountIsWrittenWhenSet()
    {
        THvkJSONFirma firm;
        auto account = std::make_unique<THvkJSONAccountData>();
        account->IBAN = QStringLiteral("DE02");
        account->Inhaber = QStringLiteral("Firma X");
        // The contact takes over ownership: the unique_ptr is moved in, and the account then has
        // the firm as its parent.
        firm.SetAccount(std::move(account));
        QCOMPARE(firm.Account()->parent(), &firm);
        QVERIFY(firm.GetAsJSONText().contains(QStringLiteral(
            "\"VBank\":{\"IBAN\":\"DE02\",\"BIC\":\"\",\"Bank\":\"\",\"Owner\":\"Firma X\"}")));
        // An existing account is read in place.
        QVERIFY(firm.SetAsJSONText(
            QStringLiteral("{\"MTyp\":\"VINST\",\"VBank\":{\"IBAN\":\"DE03\"}}")));
        QCOMPARE(firm.Account()->IBAN, QStringLiteral("DE03"));
        // Passing null removes the account again.
        firm.SetAccount(nullptr);
        QVERIFY(!firm.Account());
    }

    void replacingAContactDetachesTheOldOne()
    {
        // Declared before the contacts, so it outlives them when the slot ends.
        THolder show;
        // The caller holds the contact, while the holder lists it among its submodels.
        auto old = CreateContact(QStringLiteral("VPERSON"), &show);
        QVERIFY(qobject_cast<THvkJSONPerson *>(old.get()));
        QCOMPARE(show.Submodels(), QList<TKOBUModelBase *>{old.get()});

        // An unknown kind changes nothing.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, ReplaceContact(*old, QStringLiteral("XYZ")));
        // CTXTM is a registered code, yet it is refused like an unknown one: a contact cannot be
        // exchanged for one without a kind.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, ReplaceContact(*old, QStringLiteral("CTXTM")));
        QCOMPARE(old->MasterModel(), &show);

        // The new contact takes over the master of the old one, and the old one is detached but
        // not destroyed. At no point after the call are both listed as submodels.
        auto club = ReplaceContact(*old, QStringLiteral("VVEREIN"));
        QVERIFY(qobject_cast<THvkJSONVerein *>(club.get()));
        QCOMPARE(club->MasterModel(), &show);
        QCOMPARE(club->GetModelToSave(), &show);
        QCOMPARE(old->MasterModel(), nullptr);
        QCOMPARE(show.Submodels(), QList<TKOBUModelBase *>{club.get()});
        // Destroying the detached contact must not disturb the entry of its successor.
        old.reset();
        QCOMPARE(show.Submodels(), QList<TKOBUModelBase *>{club.get()});
    }
};

// Runs without a GUI, since only the models are involved.
QTEST_GUILESS_MAIN(TestJSONObjects)
#include "tst_jsonobjects.moc"
