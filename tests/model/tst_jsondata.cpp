/*
 * Exercises the conversion between property-bound objects and JSON text in both directions.
 * TSample's table links C++ properties to JSON keys; the tests fill its members, call
 * GetAsJSONText, SetAsJSONText or SetAsJSON, and compare exact text, member values, ErrorState or
 * the message of an EKOBUError. Scalars travel as JSON strings, so many cases turn on how a string
 * becomes a typed value and what happens when it cannot. The small helper classes provoke
 * particular outcomes: a table that fails to resolve, a write that throws, an element missing from
 * an array.
 */
#include "HvkJSONData.h"
#include "KOBUDateTime.h"
#include "KOBUError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QTest>

namespace {

// One table with a bool, an int, a double, a date-time, a string, a 64-bit integer, an enum and a
// nested object. The order of its entries is the order of the keys in the written text. An entry
// gives the property name, then the JSON key, then optionally the value kind; a floating-point
// property must have the kind, because its C++ type does not tell a number from a date-time.
class TSample : public THvkJSONObjectData
{
    Q_OBJECT

public:
    enum TFarbe : int { Rot, Gruen, Blau };
    Q_ENUM(TFarbe)

private:
    Q_PROPERTY(bool Aktiv MEMBER Aktiv)
    Q_PROPERTY(int Anzahl MEMBER Anzahl)
    Q_PROPERTY(double Betrag MEMBER Betrag)
    Q_PROPERTY(TDateTime Datum MEMBER Datum)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(qint64 Id MEMBER Id)
    Q_PROPERTY(TFarbe Farbe MEMBER Farbe)
    Q_PROPERTY(QObject *Kind READ Kind WRITE SetKind)
    KOBU_JSON_PROPERTIES(TSample, THvkJSONObjectData, {"Aktiv", "aktiv"}, {"Anzahl", "n"},
                         {"Betrag", "b", TJSONValueDataType::jvFloat},
                         {"Datum", "d", TJSONValueDataType::jvDateTime}, {"Name", "name"},
                         {"Id", "id"}, {"Farbe", "f"}, {"Kind", "kind", TJSONValueDataType::jvObj})

public:
    using THvkJSONObjectData::THvkJSONObjectData;

    QObject *Kind() const { return fKind; }
    // An object of an unrelated class casts to null and so empties the property. The setter
    // neither deletes the previous object nor takes over the new one.
    void SetKind(QObject *aValue) { fKind = qobject_cast<THvkJSONData *>(aValue); }
    // Supplies the object that a nested JSON value is read into. It is created without a parent,
    // and roundTrip expects the reader to make it a child of the holder. A null result makes the
    // reader skip the value without an error.
    THvkJSONObjectData *CreateJSONObjProp(const QJsonValue &) override
    {
        return createNested ? new TSample : nullptr;
    }

    bool Aktiv = false;
    int Anzahl = 0;
    double Betrag = 0;
    TDateTime Datum = 0;
    QString Name;
    qint64 Id = 0;
    TFarbe Farbe = Rot;
    // Turns null by itself when the nested object is destroyed elsewhere, so Kind() cannot hand
    // out a dangling pointer.
    QPointer<THvkJSONData> fKind;
    // Lets a test switch the creation of nested objects off, to see a "kind" value being ignored.
    bool createNested = true;
};

// A property in the table that is not registered.
class TUnpublished : public THvkJSONObjectData
{
    Q_OBJECT
    KOBU_JSON_PROPERTIES(TUnpublished, THvkJSONObjectData, {"Versteckt", "v"})
};

// A floating-point property that does not say whether it is a float or a date-time.
class TLooseFloat : public THvkJSONObjectData
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(double Wert MEMBER Wert)
    KOBU_JSON_PROPERTIES(TLooseFloat, THvkJSONObjectData, {"Name", "name"}, {"Wert", "w"})

public:
    QString Name;
    double Wert = 0;
};

// The list creates its own TSample elements when it reads an array, so nothing has to be
// overridden here.
class TSamples : public THvkJSONList<TSample>
{
    Q_OBJECT
};

// An element that writes nothing.
class TSilent : public THvkJSONData
{
    Q_OBJECT
};

// Its element type is the common base, so elements that write an object and elements that write
// nothing can stand side by side in one list.
class TMixed : public THvkJSONList<THvkJSONData>
{
public:
    THvkJSONData *CreateItem() const override { return new TSilent; }
};

QJsonObject parse(const QString &text)
{
    // Text that is not valid JSON, or whose top level is an array, gives an empty object here. A
    // later lookup then yields an empty string, and the comparison fails instead of crashing.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

class TestJSONData : public QObject
{
    Q_OBJECT

private slots:
    // Compares the whole text, so key order, quoting and escaping are all pinned at once.
    void writesScalarsAsStringsInTableOrder()
    {
        TSample s;
        s.Aktiv = true;
        s.Anzahl = -3;
        s.Betrag = 12.5;
        TryEncodeDate(2019, 5, 4, s.Datum);
        // A TDateTime counts days, with the time of day as the fraction. 13:07 is 787 of 1440
        // minutes, about 0.5465, and can simply be added to the whole days of the date.
        TDateTime t = 0;
        TryEncodeTime(13, 7, 0, 0, t);
        s.Datum += t;
        s.Name = QStringLiteral("Müller \"Hof\"");
        // This is 2^53 + 1, the first positive integer that a double cannot hold. Passed through a
        // double on the way, it would come out ending in 992.
        s.Id = 9007199254740993LL;
        s.Farbe = TSample::Blau;
        s.createNested = false;
        // The double gets a decimal comma and the enum its ordinal, 2 for Blau. Kind is null, so
        // its key is left out altogether and the text ends after "f".
        QCOMPARE(s.GetAsJSONText(),
                 QStringLiteral(
                     "{\"aktiv\":\"True\",\"n\":\"-3\",\"b\":\"12,5\","
                     "\"d\":\"2019-05-04T13:07:00.000Z\",\"name\":\"M\\u00fcller \\\"Hof\\\"\","
                     "\"id\":\"9007199254740993\",\"f\":\"2\"}"));
    }

    void roundTrip()
    {
        TSample a;
        a.Aktiv = true;
        a.Betrag = 0.5;
        TryEncodeDate(2019, 5, 4, a.Datum);
        // A line break and a character outside Latin-1 have to survive both the escaping and the
        // parsing.
        a.Name = QStringLiteral("Zeile1\r\nZeile2 €");
        a.Farbe = TSample::Gruen;
        // Parented to a, so it is freed together with it.
        a.fKind = new TSample(&a);
        static_cast<TSample *>(a.fKind.data())->Name = QStringLiteral("innen");

        TSample b;
        QVERIFY(b.SetAsJSONText(a.GetAsJSONText()));
        QCOMPARE(b.Aktiv, true);
        QCOMPARE(b.Betrag, 0.5);
        QCOMPARE(b.Datum, a.Datum);
        QCOMPARE(b.Name, a.Name);
        QCOMPARE(b.Farbe, TSample::Gruen);
        // The cast proves that the object came from CreateJSONObjProp as a TSample and is not
        // merely some THvkJSONData.
        auto *kind = qobject_cast<TSample *>(b.fKind.data());
        QVERIFY(kind);
        QCOMPARE(kind->Name, QStringLiteral("innen"));
        QCOMPARE(kind->parent(), &b); // the reader's creation belongs to the holder
        QVERIFY(b.ErrorState.contains(QStringLiteral("for prop: Aktiv")) == false);
    }

    // A row feeds a single key with a string. The expected value is later compared in its string
    // form, so its type only has to print alike.
    void reading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected"); // invalid: the read fails
        QTest::newRow("bool False") << "aktiv"
                                    << "False" << QVariant(false);
        QTest::newRow("bool true, any case") << "aktiv"
                                             << "true" << QVariant(true);
        QTest::newRow("bool other") << "aktiv"
                                    << "ja" << QVariant();
        QTest::newRow("float comma") << "b"
                                     << "0,5" << QVariant(0.5);
        QTest::newRow("float point") << "b"
                                     << "0.5" << QVariant(0.5);
        QTest::newRow("float garbage") << "b"
                                       << "x" << QVariant();
        QTest::newRow("int") << "n"
                             << "42" << QVariant(42);
        QTest::newRow("int garbage") << "n"
                                     << "4x" << QVariant();
        // Unlike the int property, which refuses "4x", the 64-bit one accepts garbage and becomes
        // 0.
        QTest::newRow("ident garbage is 0") << "id"
                                            << "abc" << QVariant(qint64(0));
        // The text holds the ordinal, while an enum property converted to a string gives the
        // enumerator's name: "1" is read as Gruen.
        QTest::newRow("ordinal") << "f"
                                 << "1" << QVariant(QStringLiteral("Gruen"));
    }

    void reading()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        TSample s;
        // Both start at values other than the expected ones. With the defaults, the row expecting
        // Id 0 would pass even if the read had left the member alone.
        s.Id = 5;
        s.Farbe = TSample::Blau;
        QJsonObject o;
        o.insert(key, text);
        // Finds the table entry for the JSON key, since the error message and property() both need
        // the C++ name: "b" leads to "Betrag". The pointer refers to an element of the static
        // table and so stays valid after the lambda returns.
        const auto *prop = [&]() -> const TJSONBinding * {
            for (const TJSONBinding &b : TSample::StaticJSONBindings())
                if (b.ID == key)
                    return &b;
            return nullptr;
        }();
        QVERIFY(prop);
        if (!expected.isValid()) {
            try {
                s.SetAsJSON(o);
                // QFAIL leaves the slot, so the row passes only by way of the catch block.
                QFAIL("the read must fail");
            } catch (const EKOBUError &e) {
                QCOMPARE(e.Message(), QStringLiteral("Error SetAsJSON Property: ") +
                                          QString::fromLatin1(prop->Property));
            }
            return;
        }
        // The other keys are missing from the object. That is noted in ErrorState but does not
        // throw, so a single key is enough.
        s.SetAsJSON(o);
        QCOMPARE(s.property(prop->Property).toString(), expected.toString());
    }

    void dateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("with time") << "2019-05-04T13:07:00.000Z" << true;
        QTest::newRow("zero date") << "1899-12-30T00:00:00.000Z" << true;
        // A leap day in its last millisecond: the text must return exactly, without the fraction
        // of the day being rounded up to the next date.
        QTest::newRow("milliseconds") << "2024-02-29T23:59:59.999Z" << true;
        QTest::newRow("month 13") << "2019-13-04T13:07:00.000Z" << false;
        QTest::newRow("hour 24") << "2019-05-04T24:00:00.000Z" << false;
        QTest::newRow("empty") << "" << false;
    }

    void dateTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        TSample s;
        QJsonObject o{{QStringLiteral("d"), text}};
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(EKOBUError, s.SetAsJSON(o));
            return;
        }
        s.SetAsJSON(o);
        // Reading and writing back must reproduce the text to the millisecond, which tests both
        // directions with one expectation.
        QCOMPARE(parse(s.GetAsJSONText()).value(QStringLiteral("d")).toString(), text);
    }

    void floatsIgnoreTheLocale()
    {
        // A default-constructed QLocale takes the current default, which is kept here so that it
        // can be restored at the end.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English));
        TSample s;
        s.Betrag = 0.5;
        QCOMPARE(parse(s.GetAsJSONText()).value(QStringLiteral("b")).toString(),
                 QStringLiteral("0,5"));
        // In English the comma is the grouping sign, so a read that followed the default locale
        // would not arrive at 1.25.
        s.SetAsJSON(QJsonObject{{QStringLiteral("b"), QStringLiteral("1,25")}});
        QCOMPARE(s.Betrag, 1.25);
        QLocale::setDefault(before);
    }

    void missingKeysAreReported()
    {
        TSample s;
        s.Anzahl = 7;
        s.createNested = false;
        s.SetAsJSON(parse(
            QStringLiteral("{\"aktiv\":\"True\",\"b\":\"2\",\"d\":\"2019-05-04T00:00:00.000Z\","
                           "\"name\":\"x\",\"id\":\"1\",\"f\":\"0\"}")));
        // A missing key leaves its member untouched and adds a line ending in CRLF. The absent
        // "kind" is not reported, although it is in the table too.
        QCOMPARE(s.ErrorState,
                 QStringLiteral("TSample.SetAsJSON: missing attibute n for prop: Anzahl\r\n"));
        QCOMPARE(s.Anzahl, 7);
        QCOMPARE(s.Name, QStringLiteral("x"));

        TSample t;
        t.SetAsJSON(parse(
            QStringLiteral("{\"aktiv\":\"True\",\"b\":\"2\",\"d\":\"2019-05-04T00:00:00.000Z\","
                           "\"id\":\"1\",\"f\":\"0\"}")));
        // The class prefix stands once, in front of the first missing key; the second line follows
        // without it.
        QCOMPARE(t.ErrorState,
                 QStringLiteral("TSample.SetAsJSON: missing attibute n for prop: Anzahl\r\n"
                                "missing attibute name for prop: Name\r\n"));
        // A later complete read does not clear the report.
        t.SetAsJSONText(s.GetAsJSONText());
        QVERIFY(!t.ErrorState.isEmpty());
    }

    // There is no rollback. aktiv is assigned first, n fails on "x", and name comes after n, so
    // Aktiv keeps its new value while Name still holds the old one.
    void aFailedReadKeepsWhatCameBefore()
    {
        TSample s;
        s.Name = QStringLiteral("alt");
        QVERIFY_THROWS_EXCEPTION(
            EKOBUError, s.SetAsJSON(parse(
                            QStringLiteral("{\"aktiv\":\"True\",\"n\":\"x\",\"name\":\"neu\"}"))));
        QCOMPARE(s.Aktiv, true);
        QCOMPARE(s.Name, QStringLiteral("alt"));
    }

    void floatWithoutItsKindFailsTheTable()
    {
        for (int attempt = 0; attempt < 2; ++attempt) { // the table is not left half-built
            try {
                // Name stands before Wert in the table. Had the first failure left that one entry
                // behind as a finished table, the second attempt would return it instead of
                // throwing again.
                TLooseFloat::StaticJSONBindings();
                QFAIL("a double bound with jvNone must fail the table");
            } catch (const EKOBUError &e) {
                QCOMPARE(e.Message(), QStringLiteral("TLooseFloat.Wert: a floating-point "
                                                     "property must be bound as jvFloat or "
                                                     "jvDateTime"));
            }
        }
    }

    void nestedObjects()
    {
        TSample s;
        // An empty nested property writes no key at all, not a JSON null.
        QVERIFY(!parse(s.GetAsJSONText()).contains(QStringLiteral("kind")));
        s.createNested = false;
        s.SetAsJSON(parse(QStringLiteral("{\"kind\":{\"name\":\"x\"}}")));
        QVERIFY(!s.fKind);
        s.createNested = true;
        s.SetAsJSON(parse(QStringLiteral("{\"kind\":{\"name\":\"x\"}}")));
        QVERIFY(s.fKind);
        QCOMPARE(static_cast<TSample *>(s.fKind.data())->Name, QStringLiteral("x"));
    }

    void unregisteredPropertyFailsTheWrite()
    {
        TUnpublished u;
        try {
            // The bad entry surfaces in the write: the message names the class and the property
            // that the meta-object system could not find.
            u.GetAsJSONText();
            QFAIL("expected an error");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Error GetAsJSON Property: TUnpublished - Versteckt\r\n"
                                    "Is it PUBLISHED?"));
        }
    }

    void arrays()
    {
        TSamples list;
        auto *a = new TSample;
        a->Name = QStringLiteral("a");
        a->createNested = false;
        list.Add(a);
        const QString text = list.GetAsJSONText();
        // A list is written as a bare array, without an enclosing object.
        QVERIFY(text.startsWith(QStringLiteral("[{\"aktiv\":\"False\"")));

        TSamples read;
        QVERIFY(read.SetAsJSONText(text));
        QCOMPARE(read.Count(), 1);
        QCOMPARE(read.Item(0)->Name, QStringLiteral("a"));
        QCOMPARE(read.GetCount(), 1);
        QCOMPARE(read.GetInfoItem(0), read.Item(0));
        // Tokens that iterate lists find the interface through the meta-object system.
        QCOMPARE(qobject_cast<IBasicInformationSources *>(static_cast<QObject *>(&read)),
                 static_cast<IBasicInformationSources *>(&read));
        QCOMPARE(qobject_cast<IBasicInformationSource *>(static_cast<QObject *>(read.Item(0))),
                 static_cast<IBasicInformationSource *>(read.Item(0)));
        // With one element, 0 is the only valid index; ItemAt throws on both sides of it.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, read.ItemAt(1));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, read.ItemAt(-1));

        // An object where an array belongs empties the list.
        read.SetAsJSON(parse(QStringLiteral("{\"a\":1}")));
        QCOMPARE(read.Count(), 0);

        // Elements that write no object are left out.
        TMixed mixed;
        mixed.Add(new TSilent);
        auto *kept = new TSample;
        kept->createNested = false;
        mixed.Add(kept);
        mixed.Add(new TSilent);
        const QJsonArray written = QJsonDocument::fromJson(mixed.GetAsJSONText().toUtf8()).array();
        QCOMPARE(written.size(), 1);
        QVERIFY(written[0].isObject());
    }

    void writerEscapes()
    {
        QString out;
        TJSONTextWriter::AppendEscaped(out, QStringLiteral("a\"b\\c\x01\t/") + QChar(0x20AC) +
                                                QString::fromUcs4(U"\U0001F40E"));
        QCOMPARE(out, QStringLiteral("\"a\\\"b\\\\c\\u0001\\u0009/\\u20ac\\ud83d\\udc0e\""));
        // The escaped string is wrapped in brackets because the parser expects an array or an
        // object at the top level.
        const QJsonDocument doc = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(out).toUtf8());
        QCOMPARE(doc.array().at(0).toString(), QStringLiteral("a\"b\\c\x01\t/") + QChar(0x20AC) +
                                                   QString::fromUcs4(U"\U0001F40E"));
    }
};

// Supplies a main with a QCoreApplication, so the tests need no display. The moc include after it
// is required because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TestJSONData)
#include "tst_jsondata.moc"
