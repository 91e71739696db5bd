/*
 * Reads JSON texts with known, unknown and non-numeric ordinals into a person, a project header
 * and an environment, then compares the read's report and the text written back. subject() pairs
 * each object with a text in which kValue marks the ordinal, and the data-driven test swaps that
 * marker first for the value to read, later for the value expected in the output. Reading
 * tolerates an unknown ordinal and reports it, whereas the typed setters must throw, and errorOf()
 * turns that exception into a comparable message.
 */
#include "HvkJSONObjects.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"

#include <QPointer>
#include <QTest>

#include <functional>

namespace {

// Holds one person, the way a show holds the people it names.
class TPersonHolder : public THvkJSONObjectData
{
    Q_OBJECT
    Q_PROPERTY(QObject *Person READ Person WRITE SetPerson)
    KOBU_JSON_PROPERTIES(TPersonHolder, THvkJSONObjectData,
                         {"Person", "person", TJSONValueDataType::jvObj})

public:
    // Person is the one object property declared here, so the JSON value needs no inspection to
    // choose the class to create.
    THvkJSONObjectData *CreateJSONObjProp(const QJsonValue &) override
    {
        return new THvkJSONPerson();
    }
    QObject *Person() const { return fPerson; }
    // An object of another class becomes null in the cast, so passing one clears the field.
    void SetPerson(QObject *aValue) { fPerson = qobject_cast<THvkJSONPerson *>(aValue); }

    // Does not own the person and turns null when the person is destroyed, which the report built
    // in subject() checks for.
    QPointer<THvkJSONPerson> fPerson;
};

// Must not occur elsewhere in a test text, because replace() swaps every occurrence.
const QString kValue = QStringLiteral("@VALUE@");

// An object that reads an enumeration, the JSON it writes with kValue in place of the
// ordinal's text, and the report a read leaves behind.
struct TSubject
{
    std::unique_ptr<THvkJSONObjectData> object;
    QString json;
    // Holds a raw pointer into object, so it may be called only while object lives. Moving the
    // subject is fine: the unique_ptr changes hands but the object keeps its address.
    std::function<QString()> report;
};

// Compact and in the order the header writes its keys, since the test compares the output with
// this text character by character.
const QString kHeader = QStringLiteral(
    "{\"MTyp\":\"HEAD\",\"name\":\"Turnier\",\"id\":\"4711\",\"state\":\"@VALUE@\","
    "\"lv\":\"3\",\"data\":{\"MTyp\":\"TREG\",\"text\":\"\",\"blankTemplate\":\"False\","
    "\"templatesT\":[],\"templatesTP\":[]}}");

// A holder name other than "person" or "header" gives the environment.
TSubject subject(const QString &aHolder)
{
    TSubject s;
    if (aHolder == QLatin1String("person")) {
        auto holder = std::make_unique<TPersonHolder>();
        holder->fPerson = new THvkJSONPerson();
        // The QPointer owns nothing, so the parent is what frees this person along with the
        // holder.
        holder->fPerson->setParent(holder.get());
        // The text comes from the object's own output, where a new person has Sex 0. Should that
        // pattern not match, the marker is missing and the test stops at its contains() check.
        s.json = holder->GetAsJSONText().replace(QStringLiteral("\"Sex\":\"0\""),
                                                 QStringLiteral("\"Sex\":\"") + kValue + u'"');
        auto *h = holder.get();
        // Looks the person up at call time, because the read may have put another one in place of
        // the one set above. A "-" matches none of the expected reports.
        s.report = [h] {
            return h->fPerson ? h->fPerson->ErrorState : QStringLiteral("-");
        };
        s.object = std::move(holder);
        return s;
    }
    const QString header = kHeader;
    if (aHolder == QLatin1String("header")) {
        auto h = std::make_unique<TKOBUModelProjectHeader>();
        auto *raw = h.get();
        s.report = [raw] {
            return raw->ErrorState;
        };
        s.json = header;
        s.object = std::move(h);
        return s;
    }
    auto env = std::make_unique<TKOBUModelEnvironment>();
    auto *raw = env.get();
    s.report = [raw] {
        return raw->ReadReport();
    };
    s.json = QStringLiteral("{\"projects\":[") + header +
             QStringLiteral("],\"settings\":{\"MTyp\":\"BASE\",\"name\":\"Anna\",\"last\":"
                            "\"2019-05-04T13:07:00.000Z\",\"savepwd\":\"False\",\"setset\":"
                            "\"False\",\"noClosed\":\"False\"}}");
    s.object = std::move(env);
    return s;
}

// Returns an empty string when nothing is thrown, so comparing with a message also fails if the
// call succeeds. Exceptions of other types pass through.
QString errorOf(const std::function<void()> &aCall)
{
    try {
        aCall();
    } catch (const EKOBUError &e) {
        return e.Message();
    }
    return {};
}

} // namespace

class TestOrdinals : public QObject
{
    Q_OBJECT

private slots:
    void unknownOrdinalsAreKeptAndReported_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("value");   // the ordinal's text in the JSON read
        QTest::addColumn<QString>("written"); // the ordinal's text written back
        QTest::addColumn<QString>("report");  // the read's report, empty when complete

        // The line ends in CR LF, and %1 takes either a number or the raw text that was read.
        const QString person = QStringLiteral("THvkJSONPerson.SetAsJSON: unknown value %1 for "
                                              "prop: Sex\r\n");
        const QString header = QStringLiteral("TKOBUModelProjectHeader.SetAsJSON: unknown value "
                                              "%1 for prop: ProjectStatus\r\n");
        QTest::newRow("person: named sex") << "person"
                                           << "1"
                                           << "1" << QString();
        QTest::newRow("person: sex 3 nested in a holder") << "person"
                                                          << "3"
                                                          << "3" << person.arg(3);
        QTest::newRow("person: negative sex") << "person"
                                              << "-1"
                                              << "-1" << person.arg(-1);
        // Text that is no number is reported as it stood, but the property becomes 0: "w" is read,
        // "w" is reported and "0" is written.
        QTest::newRow("person: sex that is no number") << "person"
                                                       << "w"
                                                       << "0" << person.arg(QStringLiteral("w"));
        QTest::newRow("header: named state") << "header"
                                             << "5"
                                             << "5" << QString();
        QTest::newRow("header: state 6") << "header"
                                         << "6"
                                         << "6" << header.arg(6);
        QTest::newRow("header: state that is no number")
            << "header"
            << "neu"
            << "0" << header.arg(QStringLiteral("neu"));
        // The report names the header's class, not the environment's: ReadReport() passes on what
        // the nested header recorded.
        QTest::newRow("environment holding a header in state 6") << "environment"
                                                                 << "6"
                                                                 << "6" << header.arg(6);
    }

    void unknownOrdinalsAreKeptAndReported()
    {
        QFETCH(QString, holder);
        QFETCH(QString, value);
        QFETCH(QString, written);
        QFETCH(QString, report);
        TSubject s = subject(holder);
        QVERIFY(s.json.contains(kValue));
        // replace() edits the string in place, so it works on copies and s.json keeps its marker
        // for the comparison below.
        QString json = s.json;
        // The whole document is read: nothing raises, and what comes after the ordinal
        // (the registration data, the settings) arrives too.
        QVERIFY(s.object->SetAsJSONText(json.replace(kValue, value)));
        QCOMPARE(s.report(), report);
        QString expected = s.json;
        QCOMPARE(s.object->GetAsJSONText(), expected.replace(kValue, written));
    }

    void anUnknownStateIsNoneOfTheNamedStates()
    {
        TKOBUModelProjectHeader header;
        QVERIFY(header.SetAsJSONText(QString(kHeader).replace(kValue, QStringLiteral("6"))));
        QCOMPARE(int(header.ProjectStatus()), 6);
        QVERIFY(!IsKnownEnumValue(header.ProjectStatus()));
        // The fifth save argument carries the state as a number, and an unknown 6 goes through
        // unchanged.
        QCOMPARE(header.GetArgsToSaveOnSync().at(4), QVariant(6));
        QVERIFY(IsKnownEnumValue(TKOBURegStatus::vrsHvEdit));
    }

    void typedSettersRefuseValuesOutsideTheEnumeration()
    {
        THvkJSONPerson person;
        person.SetSex(THvkJSONPerson::genMale);
        // The setter has to check before it assigns: after the refused 3 the person is still
        // genMale.
        QCOMPARE(errorOf([&] { person.SetSex(TGender(3)); }),
                 QStringLiteral("Der Wert \"3\" passt nicht zur Eigenschaft Sex"));
        QCOMPARE(person.Sex(), THvkJSONPerson::genMale);

        TKOBUModelProjectHeader header;
        header.SetProjectStatus(TKOBURegStatus::vrsClosed);
        QCOMPARE(errorOf([&] { header.SetProjectStatus(TKOBURegStatus(6)); }),
                 QStringLiteral("Der Wert \"6\" passt nicht zur Eigenschaft ProjectStatus"));
        QCOMPARE(header.ProjectStatus(), TKOBURegStatus::vrsClosed);
    }
};

// The .moc include is needed because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TestOrdinals)
#include "tst_ordinals.moc"
