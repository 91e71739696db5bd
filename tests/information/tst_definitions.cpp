/*
 * Tests the token catalogue, the definitions built from it and their parameter lists. initTestCase
 * fills one factory from TokenCatalogue() before the other slots run, and most of them look
 * definitions up there by name, id or index. The tests for complexity and for the XML form build
 * their own TInformationDef objects and use the factory only as owner argument or to fetch a
 * sample. comboValues adds a parameter list to a shared definition, so the factory is not constant
 * over the run.
 */
#include "HvkBasicInformationFactory.h"
#include "HvkUtilParamHelper.h"

#include <QTest>

class TestDefinitions : public QObject
{
    Q_OBJECT

    TBasicInformationFactory factory;

private slots:
    void initTestCase() { factory.FillInTheOldWay(TokenCatalogue()); }

    void catalogue()
    {
        const QList<TTokenRec> &records = TokenCatalogue();
        // Two special records frame the list: "n/a" with id -1 at the start and a nameless group
        // with id 0 at the end. Both count in the 672.
        QCOMPARE(records.size(), 672);
        QCOMPARE(records.first().ID, -1);
        QCOMPARE(records.first().Name, QStringLiteral("n/a"));
        QCOMPARE(records.last().ID, 0);
        QCOMPARE(records.last().Typ, tktGroup);
        QVERIFY(records.last().Name.isEmpty());
        QCOMPARE(factory.count(), 672);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        // Names match in any case, and a name of the form #number is looked up by its value, so
        // leading zeros do not matter.
        QTest::newRow("E") << "E" << 100;
        QTest::newRow("e") << "e" << 100;
        QTest::newRow("#100") << "#100" << 100;
        QTest::newRow("#000100") << "#000100" << 100;
        QTest::newRow("Offizielle") << "Offizielle" << 8201;
        QTest::newRow("/T") << "/T" << 50105;
        QTest::newRow("IIF") << "IIF" << 50107;
        QTest::newRow("Liste Property HTML") << "Liste Property HTML" << 407;
        QTest::newRow("short names are not indexed") << "LHTML" << -1;
        QTest::newRow("first record keeps a name") << "Tabelle" << 400;
        QTest::newRow("n/a") << "n/a" << -1;
        QTest::newRow("unknown") << "gibt es nicht" << -1;
        QTest::newRow("ampersand in a name") << "Geburtsmonat&Tag" << 1416;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        // An unknown name gives the definition with id -1 and not null, which is why id() can be
        // called here without a check.
        QCOMPARE(factory.GetInformationDefByName(name)->id(), id);
    }

    // These rows fix what TokenIDByName does beyond an index lookup: it drops blanks around the
    // name, reads a number after #, and answers -1 for a group just as for an unknown name.
    void tokenIds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("nothing") << "" << -1;
        QTest::newRow("name, trimmed, any case") << " e " << 100;
        QTest::newRow("number") << "#8201" << 8201;
        // The number is passed through with no definition behind it, so a result other than -1
        // does not prove that the token exists.
        QTest::newRow("number not indexed") << "#123456" << 123456;
        QTest::newRow("no number") << "#x" << -1;
        QTest::newRow("root group") << "Alle Begriffe" << -1;
        QTest::newRow("group Listen") << "Listen" << -1;
        QTest::newRow("group KOBU") << "KOBU" << -1;
        QTest::newRow("group Allgemeines") << "Allgemeines" << -1;
        QTest::newRow("n/a") << "n/a" << -1;
        QTest::newRow("unknown") << "gibt es nicht" << -1;
    }
    void tokenIds()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QCOMPARE(factory.TokenIDByName(name), id);
    }

    void lookups()
    {
        QCOMPARE(factory.GetInformationDefById(50107)->GenericName(), QStringLiteral("IIF"));
        // Lookup by id falls back to the definition with id -1, whereas lookup by index below
        // returns null when there is none.
        QCOMPARE(factory.GetInformationDefById(424242)->id(), -1);
        // Index 0 gives null and count() is already past the end, so a loop over the index has to
        // begin at 1 or check for null.
        QVERIFY(!factory.GetInformationDef(0));
        QCOMPARE(factory.GetInformationDef(1)->id(), 1);
        QVERIFY(!factory.GetInformationDef(factory.count()));
        const TBasicInformationDef *officials = factory.GetInformationDefById(8201);
        QCOMPARE(officials->GetFather(0), 8200);
        // GetFather answers -1 past the last father; 8201 has just the one, 8200.
        QCOMPARE(officials->GetFather(1), -1);
        QCOMPARE(officials->Package(), QStringLiteral("FN"));
        QCOMPARE(officials->Method(), temEvalToken);
        QCOMPARE(officials->ShortName(), QStringLiteral("Officials"));
        QCOMPARE(officials->Header(), QStringLiteral("Officials"));
        // ParamEditor is reached through TInformationDef, so the cast also requires the factory to
        // have built that derived type.
        QCOMPARE(dynamic_cast<const TInformationDef *>(officials)->ParamEditor(),
                 QStringLiteral("UNI"));
        QCOMPARE(factory.GetInformationDefById(8200)->Typ(), tktGroup);
        QCOMPARE(factory.GetInformationDefById(8200)->GetFather(0), 1);
        QCOMPARE(factory.GetInformationDefById(407)->GetFather(0), 86);
        // Without short name the generic name stands in.
        QCOMPARE(factory.GetInformationDefById(2)->ShortName(),
                 QStringLiteral("Objekteigenschaften"));
        QCOMPARE(factory.GetInformationDefById(-1)->InformationTypeAsString(), QStringLiteral("/"));
        QCOMPARE(officials->InformationTypeAsString(), QStringLiteral("-"));
    }

    void paramSets_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("lists");     // -1: no result
        QTest::addColumn<QString>("first"); // AsString of the first list
        // AsString writes name, colon and type name with nothing between the entries: a:bool, then
        // b:str because the unknown type name counts as a string, then c: with no type name
        // because typ is absent. The elements note and other are skipped.
        QTest::newRow("types")
            << "<params><pset name=\"std\" desc=\"\" classes=\"all\"><param name=\"a\" "
               "typ=\"bool\"/><param name=\"b\" typ=\"wasauchimmer\"/><param name=\"c\"/>"
               "<note/></pset><other/></params>"
            << 1 << "std=a:boolb:strc:";
        QTest::newRow("two alternatives")
            << "<params><pset name=\"std\"/><pset name=\"kurz\"><param name=\"x\" "
               "typ=\"TOKEN\"/></pset></params>"
            << 2 << "std=";
        // Parameters without any pset give an existing, empty list. That differs from the two rows
        // below, where the result is null.
        QTest::newRow("no pset") << "<params>  done in tkObjectProperties </params>" << 0 << "";
        QTest::newRow("does not parse") << "<params><pset>" << -1 << "";
        QTest::newRow("other document element") << "<parameters/>" << -1 << "";
    }
    void paramSets()
    {
        QFETCH(QString, xml);
        QFETCH(int, lists);
        QFETCH(QString, first);
        const auto alternatives = TParamSetHelper::getParamSetList(xml);
        if (lists < 0) {
            QVERIFY(!alternatives);
            return;
        }
        QVERIFY(alternatives);
        QCOMPARE(alternatives->Count(), lists);
        // An empty list has no item 0 to compare.
        if (lists > 0)
            QCOMPARE(alternatives->GetItems(0)->AsString(), first);
    }

    void comboValues()
    {
        TBasicInformationDef *iif = factory.GetInformationDefById(50107);
        // std is used again after GetNamed has added another list below, so a list has to keep its
        // address when the container grows.
        TInformationParamDefList *std = iif->ParamDefLists()->GetNamed(QStringLiteral("std"));
        QCOMPARE(std->Count(), 5);
        const TInformationParamDef *op = std->GetItems(1);
        QCOMPARE(op->PType(), tptCombo);
        // Value and Desc run in parallel, split at the semicolons. The empty first value stands
        // beside the caption "Bedingungsoperator", and the fifth entry pairs gt with "größer als".
        QCOMPARE(op->Value(), QStringLiteral(";gleich;ungleich;enthält;gt;lt;ge;le;be;empty;"
                                             "notempty;eq;ne;cn"));
        QVERIFY(op->Desc().startsWith(
            QStringLiteral("Bedingungsoperator;gleich;ungleich;enthält;größer als")));
        QCOMPARE(std->GetItems(0)->PType(), tptToken);
        QCOMPARE(iif->ParamDefLists()->GetNames(QStringLiteral(",")), QStringLiteral("std"));
        // A list that does not exist is made on request.
        QCOMPARE(iif->ParamDefLists()->GetNamed(QStringLiteral("neu"))->Count(), 0);
        // The request above has changed the shared definition: it now holds std and neu, and keeps
        // both for later slots.
        QCOMPARE(iif->ParamDefLists()->Count(), 2);
        // Generated default definitions.
        QCOMPARE(std->GetDefItems(3)->PType(), tptStr);
        // Index 0 has no default definition, unlike GetItems, where it is the first parameter.
        QVERIFY(!std->GetDefItems(0));
    }

    // The rows mark the borders of iscomplex(): a single string parameter is simple, while a token
    // parameter or a second parameter makes the definition complex.
    void complex_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("complex");
        const QString head = QStringLiteral("<params>");
        QTest::newRow("no alternatives") << "<params/>" << false;
        QTest::newRow("one string parameter")
            << "<params><pset name=\"std\"><param name=\"1\" typ=\"str\"/></pset></params>"
            << false;
        QTest::newRow("one token parameter")
            << "<params><pset name=\"std\"><param name=\"1\" typ=\"token\"/></pset></params>"
            << true;
        QTest::newRow("two parameters")
            << "<params><pset name=\"std\"><param name=\"1\"/><param name=\"2\"/></pset></params>"
            << true;
        QTest::newRow("two alternatives, first with one string")
            << "<params><pset name=\"a\"><param name=\"1\" typ=\"str\"/></pset><pset "
               "name=\"b\"/></params>"
            << false;
        // The lists are all empty, so here the number of alternatives alone decides; two are still
        // simple in the row above.
        QTest::newRow("three alternatives")
            << "<params><pset name=\"a\"/><pset name=\"b\"/><pset name=\"c\"/></params>" << true;
    }
    void complex()
    {
        QFETCH(QString, xml);
        QFETCH(bool, complex);
        TInformationDef def(&factory, 5, QStringLiteral("x"), QStringLiteral("x"), QString());
        def.SetParamDefLists(TParamSetHelper::getParamSetList(xml));
        QCOMPARE(def.iscomplex(), complex);
    }

    void definitionXml()
    {
        const TBasicInformationDef *birthday = factory.GetInformationDefById(1416);
        const QString xml = birthday->GetAsXML();
        // This is not well-formed XML: the element ends in " /T>", so an ordinary XML parser would
        // refuse it. The ampersand in the name is escaped all the same.
        QCOMPARE(xml, QStringLiteral("<T id=\"1416\" t=\"-\" f=\"1\" n=\"Geburtsmonat&amp;Tag\" "
                                     "s=\"\" /T>"));
        TInformationDef back(&factory, 0, QString(), QString(), QString());
        // Chopping three characters removes "/T>" and leaves the blank, so that one more attribute
        // and a new end can follow.
        back.SetAsXML(xml.chopped(3) + QStringLiteral("pe=\"TOP\" /T>"));
        QCOMPARE(back.id(), 1416);
        QCOMPARE(back.GenericName(), QStringLiteral("Geburtsmonat&Tag"));
        // The text has no separate local name; n fills both names.
        QCOMPARE(back.LocalName(), QStringLiteral("Geburtsmonat&Tag"));
        QCOMPARE(back.GetFather(0), 1);
        QCOMPARE(back.ParamEditor(), QStringLiteral("TOP"));
        // pe is read but not written: back holds "TOP", yet its output equals the text without it,
        // so a round trip loses the parameter editor.
        QCOMPARE(back.GetAsXML(), xml);

        TInformationDef quoted(&factory, 7, QStringLiteral("a \"b\" <c>"), QString(),
                               QStringLiteral("k"));
        quoted.AddFather(3);
        TInformationDef read(&factory, 0, QString(), QString(), QString());
        read.SetAsXML(quoted.GetAsXML());
        QCOMPARE(read.GenericName(), QStringLiteral("a \"b\" <c>"));
        QCOMPARE(read.ShortName(), QStringLiteral("k"));
        QCOMPARE(read.GetFather(0), 3);
        // Reading again replaces the earlier content, father 3 included. The absent id becomes -1,
        // and f is split at the semicolon: x is no number and becomes -1 but keeps its place, so 4
        // stays at index 1.
        read.SetAsXML(QStringLiteral("<T f=\"x;4\" /T>"));
        QCOMPARE(read.id(), -1);
        QCOMPARE(read.FatherCount(), 2);
        QCOMPARE(read.GetFather(0), -1);
        QCOMPARE(read.GetFather(1), 4);
    }

    void paramTypeNames()
    {
        // An empty name means no type, whereas an unknown one counts as a string.
        QCOMPARE(TokenParamTypeOfName(QString()), tptNil);
        QCOMPARE(TokenParamTypeOfName(QStringLiteral("DateCalc")), tptDateCalc);
        QCOMPARE(TokenParamTypeOfName(QStringLiteral("xyz")), tptStr);
        // The written name differs from the enumerator, so it cannot be derived from it.
        QCOMPARE(TokenParamTypeName(tptOptDate), QStringLiteral("optordate"));
    }
};

QTEST_GUILESS_MAIN(TestDefinitions)
#include "tst_definitions.moc"
