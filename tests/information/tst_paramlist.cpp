/*
 * Checks how a parameter list is read from and written to its two text forms, the
 * semicolon-separated old string and the XML storage text, and how it extends, names and defaults
 * its entries. Most slots fill a fresh list through one form and read it back through the other or
 * through its items. They share nothing but the token factory, which is filled once before the
 * first of them runs. Two slots take their rows from a matching _data slot, which Qt Test calls
 * first.
 */
#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationFactory.h"
#include "HvkUtilParamHelper.h"
#include "KOBUClock.h"
#include "KOBUError.h"

#include <QTest>

namespace {

// A nested token text of `depth` levels: /T tokens whose parameter is the next one.
QString NestedToken(int depth)
{
    // Works from the inside out: each round wraps the text so far in one more token, so depth 0
    // gives the bare value. One round adds three element levels (TI, Ps, P), which matters for the
    // limit in storageDepth().
    QString inner = QStringLiteral("<v t=\"s\">innen</v>");
    for (int i = 0; i < depth; ++i)
        inner = QStringLiteral("<TI ID=\"50105\" ><rd></rd><Ps><P n=\"1\" >") + inner +
                QStringLiteral("</P></Ps></TI>");
    return inner;
}

} // namespace

class TestParamList : public QObject
{
    Q_OBJECT

    TBasicInformationFactory factory;

private slots:
    void initTestCase() { factory.FillInTheOldWay(TokenCatalogue()); }

    void oldString()
    {
        TInformationParamList list(nullptr, &factory);
        // Quotation marks keep a semicolon inside a field: of the three semicolons here only two
        // separate, which gives three fields. Writing puts the marks back round the field that
        // needs them.
        list.SetAsOldString(QStringLiteral("a;\"b;c\";d"));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.GetItems(0)->Value()->GetAsString(), QStringLiteral("a"));
        QCOMPARE(list.GetItems(1)->Value()->GetAsString(), QStringLiteral("b;c"));
        QCOMPARE(list.GetItems(2)->Value()->GetAsString(), QStringLiteral("d"));
        QCOMPARE(list.AsOldString(), QStringLiteral("a;\"b;c\";d"));

        // Empty fields at the end count as parameters, so this text gives three. AsOldString keeps
        // them, while AsString drops them.
        list.SetAsOldString(QStringLiteral("x;;"));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.AsOldString(), QStringLiteral("x;;"));
        QCOMPARE(list.AsString(), QStringLiteral("x"));

        list.SetAsOldString(QStringLiteral("<HTML>fett"));
        QVERIFY(list.GetItems(0)->Value()->GetResultAssigned().Contains(utHTML));
    }

    void tagParameters()
    {
        TInformationParamList list(nullptr, &factory);
        // The first field is plain; the second holds three tags and becomes three parameters, so
        // two fields give four entries. The blank between the tags adds none. The tag supplies the
        // name and its attribute the type: str, int or bool, where t reads as true.
        list.SetAsOldString(
            QStringLiteral("z;<prop str=\"TournamentParts\"/> <to int=\"9999\"/><b bool=\"t\"/>"));
        QCOMPARE(list.Count(), 4);
        QCOMPARE(list.GetItems(0)->Value()->GetAsString(), QStringLiteral("z"));
        QCOMPARE(list.GetItems(1)->Name(), QStringLiteral("prop"));
        QCOMPARE(list.GetItems(1)->Value()->GetRawString(), QStringLiteral("TournamentParts"));
        QCOMPARE(list.GetItems(2)->Name(), QStringLiteral("to"));
        QCOMPARE(list.GetItems(2)->Value()->GetResultAssigned(), TUniversalTypes({utInteger}));
        QCOMPARE(list.GetItems(2)->Value()->GetAsInteger(), 9999);
        QCOMPARE(list.GetItems(3)->Name(), QStringLiteral("b"));
        QCOMPARE(list.GetItems(3)->Value()->GetAsBoolean(), true);
        // Markup that is not a sequence of tag parameters stays one unnamed string.
        list.SetAsOldString(QStringLiteral("<p>x</p><to int=\"1\"/>"));
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.GetItems(0)->Name(), QString());
        QCOMPARE(list.GetItems(0)->Value()->GetAsString(),
                 QStringLiteral("<p>x</p><to int=\"1\"/>"));
        // A field with a tag of another type becomes an empty unnamed parameter.
        list.SetAsOldString(QStringLiteral("<img src=\"x\"/>"));
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.GetItems(0)->Name(), QString());
        QVERIFY(list.GetItems(0)->Value()->GetResultAssigned().IsEmpty());
    }

    void names()
    {
        TInformationParamList list(nullptr, &factory);
        list.SetAsOldString(QStringLiteral("a;b"));
        // An unnamed parameter answers to its position counted from 1, so the name 2 finds index
        // 1.
        QCOMPARE(list.GetNamed(QStringLiteral("2"))->Value()->GetAsString(), QStringLiteral("b"));
        QCOMPARE(list.IndexOf(QStringLiteral("1")), 0);
        QVERIFY(!list.IsDefined(QStringLiteral("zz")));
        // GetNamed appends a parameter when the name is missing, so a mere lookup can change the
        // list: two entries become three. IsDefined asks without adding.
        TInformationParam *added = list.GetNamed(QStringLiteral("zz"));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(added->GetName(), QStringLiteral("zz"));
        list.Remove(0);
        // The second parameter has moved up and is now called 1: GetName() derives the name of an
        // unnamed parameter from its current position, whereas Name() stays empty.
        QCOMPARE(list.GetItems(0)->GetName(), QStringLiteral("1"));
        QCOMPARE(list.GetItems(0)->Value()->GetAsString(), QStringLiteral("b"));
    }

    void storageRoundTrip_data()
    {
        QTest::addColumn<QString>("oldString");
        QTest::addColumn<QString>("name");
        // In this row and the next, blanks are part of the value. An empty name column leaves the
        // parameter unnamed.
        QTest::newRow("blank") << " "
                               << "";
        QTest::newRow("comma blank") << "\", \""
                                     << "";
        QTest::newRow("euro and more") << "€;ł;x"
                                       << "";
        QTest::newRow("name with quote and ampersand") << "v"
                                                       << "a\"b&c<d>";
        // Written as they stand, a reader would make blanks of them.
        QTest::newRow("name with tab and line break") << "v"
                                                      << "a\tb\r\nc";
    }
    void storageRoundTrip()
    {
        QFETCH(QString, oldString);
        QFETCH(QString, name);
        TInformationParamList list(nullptr, &factory);
        list.SetAsOldString(oldString);
        if (!name.isEmpty())
            list.GetItems(0)->SetName(name);
        const QString stored = list.AsStorage();
        TInformationParamList back(nullptr, &factory);
        back.SetAsStorage(stored);
        QCOMPARE(back.Count(), list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            QCOMPARE(back.GetItems(i)->GetName(), list.GetItems(i)->GetName());
            QCOMPARE(back.GetItems(i)->Value()->GetAsString(),
                     list.GetItems(i)->Value()->GetAsString());
        }
        // Writing the copy again must give the identical text, which also catches differences the
        // loop does not look at, such as a changed value type.
        QCOMPARE(back.AsStorage(), stored);
    }

    void storageFormAndNestedToken()
    {
        TInformationParamList list(nullptr, &factory);
        list.SetAsOldString(QStringLiteral("a b"));
        QCOMPARE(list.AsStorage(),
                 QStringLiteral("<Ps><P n=\"1\" ><v t=\"s\">a&#32;b</v></P></Ps>"));

        // A parameter can carry a token and a value of its own. Here token 50105 holds a second
        // such token, and the value aussen belongs to the outer parameter, so Count() is 1.
        const QString nested = QStringLiteral("<Ps><P n=\"1\" >") + NestedToken(2) +
                               QStringLiteral("<v t=\"s\">aussen</v></P></Ps>");
        TInformationParamList read(nullptr, &factory);
        read.SetAsStorage(nested);
        QCOMPARE(read.Count(), 1);
        TInformationParam *p = read.GetItems(0);
        QVERIFY(p->UsesToken());
        QCOMPARE(p->Token()->Token(), 50105);
        QVERIFY(p->Token()->ParamList()->GetItems(0)->UsesToken());
        QCOMPARE(p->Value()->GetAsString(), QStringLiteral("aussen"));
        QCOMPARE(read.AsStorage(), nested);
        QVERIFY(read.usestokens());

        TInformationParamList copy(nullptr, &factory);
        copy.Assign(&read);
        QCOMPARE(copy.AsStorage(), nested);
    }

    void storageDepth()
    {
        // Ps, P and v are three levels themselves, so 29 inner levels make 32, which is accepted,
        // and 30 make 33, which is refused.
        const auto text = [](int levels) {
            return QStringLiteral("<Ps><P n=\"1\" ><v t=\"x\">") + QString("<a>").repeated(levels) +
                   QString("</a>").repeated(levels) + QStringLiteral("</v></P></Ps>");
        };
        TInformationParamList list(nullptr, &factory);
        list.SetAsStorage(text(29)); // 32 levels in all
        QCOMPARE(list.Count(), 1);
        // QVERIFY_THROWS_EXCEPTION checks only the type, so the message needs a try block. QFAIL
        // leaves the slot if nothing is thrown.
        try {
            list.SetAsStorage(text(30));
            QFAIL("no error");
        } catch (const EKOBUError &e) {
            QCOMPARE(
                e.Message(),
                QStringLiteral("Not valid XML as parameter. Couldn't parse XML in SetAsStorage"));
        }
        // Unclosed text fails like text that is too deep. In the call after it, eleven tokens take
        // 33 levels; with Ps, P and the innermost v that makes 36.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.SetAsStorage(QStringLiteral("<Ps><P>")));
        // Deeply nested tokens are refused as a whole.
        QVERIFY_THROWS_EXCEPTION(EKOBUError,
                                 list.SetAsStorage(QStringLiteral("<Ps><P n=\"1\" >") +
                                                   NestedToken(11) + QStringLiteral("</P></Ps>")));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.SetAsStorage(QString("<Ps>").repeated(10000)));
    }

    void indexBound()
    {
        TInformationParamList list(nullptr, &factory);
        // A negative index gives null. An index past the end extends the list instead: asking the
        // empty list for index 2 leaves three entries.
        QVERIFY(!list.GetItems(-1));
        list.GetItems(2);
        QCOMPARE(list.Count(), 3);
        try {
            list.GetItems(5000);
            QFAIL("no error");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Parameter 5000 liegt außerhalb des zulässigen Bereichs."));
        }
        // A refused index must leave the length as it was, not a partly extended list.
        QCOMPARE(list.Count(), 3);
        list.GetItems(TInformationParamList::MaxExtendIndex);
        QCOMPARE(list.Count(), TInformationParamList::MaxExtendIndex + 1);
    }

    void fillWithDefault_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("text"); // the value's string; "(none)" = no value
        QTest::newRow("bool True") << "bool"
                                   << "True"
                                   << "T";
        // A default that does not fit its type falls back on a fixed value: F for a bool, 0 for an
        // int in the next row.
        QTest::newRow("bool x") << "bool"
                                << "x"
                                << "F";
        QTest::newRow("int abc") << "int"
                                 << "abc"
                                 << "0";
        QTest::newRow("combo 3") << "combo"
                                 << "3"
                                 << "3";
        QTest::newRow("float German") << "flt"
                                      << "2,5"
                                      << "2,5000";
        QTest::newRow("separator") << "sep"
                                   << "egal"
                                   << "#newline";
        QTest::newRow("date") << "date"
                              << "1.5.24"
                              << "2024-05-01";
        // An unreadable date falls back on the current time, which fillWithDefault() fixes at 14
        // May 2024, 9:30.
        QTest::newRow("date that is none") << "date"
                                           << "xx"
                                           << "2024-05-14 09:30:00";
        // The parameter is created but gets no value; the same holds for the row without a type.
        QTest::newRow("token") << "token"
                               << "E"
                               << "(none)";
        QTest::newRow("string") << "str"
                                << "Text"
                                << "Text";
        QTest::newRow("no type") << ""
                                 << "Text"
                                 << "(none)";
    }
    void fillWithDefault()
    {
        QFETCH(QString, typ);
        QFETCH(QString, def);
        QFETCH(QString, text);
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2024, 5, 14), QTime(9, 30))));
        // typ and def go into the attributes unescaped, so a row must not hold quotation marks,
        // ampersands or angle brackets.
        const auto alternatives = TParamSetHelper::getParamSetList(
            QStringLiteral(
                "<params><pset name=\"std\"><param name=\"p\" typ=\"%1\" default=\"%2\"/>"
                "</pset></params>")
                .arg(typ, def));
        TInformationParamList list(nullptr, &factory);
        // The two old entries must be gone afterwards: FillWithDefault replaces the content and
        // does not append to it.
        list.SetAsOldString(QStringLiteral("alt;alt"));
        list.FillWithDefault(alternatives->GetItems(0));
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.GetItems(0)->Name(), QStringLiteral("p"));
        const IBasicUniversalValueRef &v = list.GetItems(0)->Value();
        // An empty string would not prove that a value is missing, so these rows check that no
        // type was assigned.
        if (text == u"(none)")
            QVERIFY(v->GetResultAssigned().IsEmpty());
        else
            QCOMPARE(v->GetAsString(), text);
    }
};

QTEST_GUILESS_MAIN(TestParamList)
#include "tst_paramlist.moc"
