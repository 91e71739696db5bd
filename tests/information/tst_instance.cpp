/*
 * Checks token instances and the factory that creates them: reading and writing the canonical XML,
 * the effect of a changed definition, display texts, lists of instances and the tree of
 * definitions. Two factories are filled from the same catalogue; one reads stored XML, the other
 * also the short editable form, and a slot picks the one its input needs. Instances hold a pointer
 * to their factory and find definitions through it, so the factories are members that outlive the
 * instances built in the slots. Many slots write an instance, read the text back and expect the
 * same text again.
 */
#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationFactory.h"
#include "HvkUtilParamHelper.h"
#include "KOBUError.h"

#include <QTest>

namespace {

// Also reads the editable form "name=parameters".
class TEditableFactory : public TBasicInformationFactory
{
public:
    // Leaves empty texts and stored XML to the base class and cuts others at the first "=":
    // "/T=a;b" gives the name "/T" and the parameters "a;b". Later "=" signs stay in the
    // parameters.
    void SetInstanceFromString(const QString &AString,
                               TBasicInformationInstance *AInstance) override
    {
        if (AString.isEmpty() || AString.startsWith(QStringLiteral("<TI"))) {
            TBasicInformationFactory::SetInstanceFromString(AString, AInstance);
            return;
        }
        const qsizetype eq = AString.indexOf(u'=');
        // Without "=" eq is -1, and QString::left then returns the whole text, so "E" alone is
        // looked up by its full name. The definition has to come before the parameters, because
        // setting a different one empties them.
        AInstance->SetInformationDef(GetInformationDefByName(AString.left(eq)));
        AInstance->ParamList()->SetAsOldString(eq < 0 ? QString() : AString.mid(eq + 1));
    }
};

} // namespace

// The factories are filled once and then shared by the slots. A slot that needs other definitions,
// such as tokenTreeWithOrphan, makes a factory of its own.
class TestInstance : public QObject
{
    Q_OBJECT

    TBasicInformationFactory factory;
    TEditableFactory editable;

private slots:
    // QtTest runs this once before the other slots. Both factories get the same definitions, so
    // ids and names mean the same in either.
    void initTestCase()
    {
        factory.FillInTheOldWay(TokenCatalogue());
        editable.FillInTheOldWay(TokenCatalogue());
    }

    // The expected texts are exact, down to the blank before ">", because the canonical form is
    // compared as a string.
    void canonicalXml_data()
    {
        QTest::addColumn<int>("token");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("image");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("xml");
        // Values at their defaults are not written: level 0, no image, width 200, title "@auto@",
        // empty format and no parameters leave just the id and the empty rd element.
        QTest::newRow("defaults") << 100 << 0 << false << 200 << "@auto@"
                                  << ""
                                  << ""
                                  << "<TI ID=\"100\" ><rd></rd></TI>";
        QTest::newRow("level") << 100 << 2 << false << 200 << "@auto@"
                               << ""
                               << ""
                               << "<TI ID=\"100\" l=\"2\" ><rd></rd></TI>";
        QTest::newRow("image") << 100 << 0 << true << 200 << "@auto@"
                               << ""
                               << ""
                               << "<TI ID=\"100\" img=\"T\" ><rd></rd></TI>";
        // Blanks and characters outside ASCII become numeric references, 32 for the blank and 8364
        // for the euro sign, so the text survives whatever encoding it is stored in.
        QTest::newRow("width, title and format")
            << 100 << 0 << false << 150 << "Preis €"
            << "0.00 €"
            << ""
            << "<TI ID=\"100\" ><rd></rd><format wi=\"150\" ti=\"Preis&#32;&#8364;\" "
               ">0.00&#32;&#8364;</format></TI>";
        // A format alone is enough for the format element to be written, and width and title then
        // go with it at their defaults.
        QTest::newRow("format only") << 50105 << 0 << false << 200 << "@auto@"
                                     << "<b>&"
                                     << ""
                                     << "<TI ID=\"50105\" ><rd></rd><format wi=\"200\" "
                                        "ti=\"@auto@\" >&lt;b&gt;&amp;</format></TI>";
        // The old parameter string is split at ";", so this gives two parameters, numbered from 1.
        QTest::newRow("parameters") << 50105 << 0 << false << 200 << "@auto@"
                                    << ""
                                    << "Hallo Welt;x"
                                    << "<TI ID=\"50105\" ><rd></rd><Ps><P n=\"1\" ><v "
                                       "t=\"s\">Hallo&#32;Welt</v></P><P n=\"2\" ><v "
                                       "t=\"s\">x</v></P></Ps></TI>";
        // The id 4242 is not in the catalogue, so the instance falls back to the not-available
        // definition. Its XML is just the id -1; level, title, format and parameters are not
        // written.
        QTest::newRow("unknown id") << 4242 << 3 << false << 150 << "t"
                                    << "f"
                                    << "a"
                                    << "<TI ID=\"-1\" ></TI>";
    }
    void canonicalXml()
    {
        QFETCH(int, token);
        QFETCH(int, level);
        QFETCH(bool, image);
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(QString, format);
        QFETCH(QString, params);
        QFETCH(QString, xml);
        TBasicInformationInstance instance(&factory);
        // Comes first, because a change of token empties parameters and format and would undo what
        // is set below.
        instance.SetToken(token);
        instance.SetLevel(level);
        instance.SetIsImage(image);
        instance.SetWidth(width);
        instance.SetTitle(title);
        instance.SetFormat(format);
        if (!params.isEmpty())
            instance.ParamList()->SetAsOldString(params);
        QCOMPARE(instance.AsString(), xml);

        // Reading it back writes the same text.
        const auto back = factory.CreateInformationInstance(xml);
        QCOMPARE(back->AsString(), xml);
        // The row with the unknown id writes none of its values, so there is nothing to compare
        // after reading it back.
        if (token == 100 || token == 50105) {
            QCOMPARE(back->Level(), level);
            QCOMPARE(back->IsImage(), image);
            QCOMPARE(back->Width(), width);
            // The raw title is compared, because Title() would replace "@auto@" with a text made
            // from the display.
            QCOMPARE(back->RawTitle(), title);
            QCOMPARE(back->Format(), format);
        }
    }

    // The named euro entity is not one of the five that XML predefines, yet it is read in
    // attributes and in element text. Writing turns it into the numeric reference, so the output
    // differs from the input here.
    void euroEntity()
    {
        const auto instance = factory.CreateInformationInstance(
            QStringLiteral("<TI ID=\"100\" ><rd></rd><format wi=\"150\" ti=\"Preis&#32;&euro;\" "
                           ">0.00&#32;&euro;</format></TI>"));
        QCOMPARE(instance->RawTitle(), QStringLiteral("Preis €"));
        QCOMPARE(instance->Format(), QStringLiteral("0.00 €"));
        QCOMPARE(instance->AsString(),
                 QStringLiteral("<TI ID=\"100\" ><rd></rd><format wi=\"150\" "
                                "ti=\"Preis&#32;&#8364;\" >0.00&#32;&#8364;</format></TI>"));
    }

    void readingSetsOrResets()
    {
        TBasicInformationInstance instance(&factory);
        // Starts with a width, title, format and parameter that differ from the defaults, so the
        // second text shows whether they are reset or merely left alone.
        instance.SetAsString(
            QStringLiteral("<TI ID=\"50105\" ><rd></rd><format wi=\"99\" ti=\"x\" >f</format>"
                           "<Ps><P n=\"1\" ><v t=\"s\">a</v></P></Ps></TI>"));
        QCOMPARE(instance.Token(), 50105);
        QCOMPARE(instance.ParamList()->Count(), 1);
        // Without format and parameters they return to their defaults.
        instance.SetAsString(QStringLiteral("<TI ID=\"50105\" ><rd></rd></TI>"));
        QCOMPARE(instance.Width(), 200);
        QCOMPARE(instance.RawTitle(), QStringLiteral("@auto@"));
        QCOMPARE(instance.Format(), QString());
        QCOMPARE(instance.ParamList()->Count(), 0);

        // A text that does not parse leaves the instance as it was; other texts too.
        instance.SetAsString(QStringLiteral("<TI ID=\"100\" ><rd></TI>"));
        QCOMPARE(instance.Token(), 50105);
        // The editable form means nothing to the plain factory, so the token stays the one read
        // before.
        instance.SetAsString(QStringLiteral("E=1"));
        QCOMPARE(instance.Token(), 50105);
        // The empty text selects the not-available definition.
        instance.SetAsString(QString());
        QCOMPARE(instance.Token(), -1);
        QCOMPARE(instance.InformationDef(), factory.NotAvailable());
        QCOMPARE(instance.AsString(), QStringLiteral("<TI ID=\"-1\" ></TI>"));
    }

    // The parameter list and the format belong to the definition they were set for, and these
    // checks pin down which setter drops them and which keeps them.
    void definitionChanges()
    {
        TBasicInformationInstance instance(&factory);
        instance.SetInformationDef(factory.GetInformationDefById(50105));
        instance.ParamList()->SetAsOldString(QStringLiteral("a"));
        instance.SetFormat(QStringLiteral("f"));
        // The same definition changes nothing.
        instance.SetInformationDef(factory.GetInformationDefById(50105));
        QCOMPARE(instance.ParamList()->Count(), 1);
        // The raw setter keeps parameters and format.
        instance.InformationDefRaw(factory.GetInformationDefById(100));
        QCOMPARE(instance.ParamList()->Count(), 1);
        QCOMPARE(instance.Token(), 100);
        // Another token empties them.
        instance.SetToken(50107);
        QCOMPARE(instance.ParamList()->Count(), 0);
        QCOMPARE(instance.Format(), QString());
        QCOMPARE(instance.InformationDef()->GenericName(), QStringLiteral("IIF"));
        instance.ParamList()->SetAsOldString(QStringLiteral("b"));
        // SetInformationDef with a different definition clears the parameters just as SetToken
        // does.
        instance.SetInformationDef(factory.GetInformationDefById(100));
        QCOMPARE(instance.ParamList()->Count(), 0);
        // The redirection list can be asked for although nothing was added to it; it is then empty
        // and not null.
        QCOMPARE(instance.Redirection()->Count(), 0);
    }

    void parameterDefaults()
    {
        // A list requested first starts with the definition's defaults ...
        TBasicInformationInstance raw(&factory);
        // The raw setter does not touch the parameter list, so the first call of ParamList creates
        // it from the definition.
        raw.InformationDefRaw(factory.GetInformationDefById(407));
        TInformationParamList *params = raw.ParamList();
        QCOMPARE(params->Count(), 4);
        QCOMPARE(params->GetItems(0)->Name(), QStringLiteral("prop"));
        QCOMPARE(params->GetItems(2)->Name(), QStringLiteral("from"));
        // The default parameter already carries its type, integer, before a caller gives it a
        // value.
        QCOMPARE(params->GetItems(2)->Value()->GetResultAssigned(), TUniversalTypes({utInteger}));
        // ... but a definition that is set, or a stored text, leaves none behind.
        TBasicInformationInstance set(&factory);
        set.SetToken(407);
        QCOMPARE(set.ParamList()->Count(), 0);
        // If defaults were left in the list, they would be written as parameters, and a stored
        // token would change merely by being read and saved.
        QCOMPARE(set.AsString(), QStringLiteral("<TI ID=\"407\" ><rd></rd></TI>"));
        const auto read =
            factory.CreateInformationInstance(QStringLiteral("<TI ID=\"407\" ><rd></rd></TI>"));
        QCOMPARE(read->ParamList()->Count(), 0);
        QCOMPARE(read->AsString(), QStringLiteral("<TI ID=\"407\" ><rd></rd></TI>"));
    }

    // A parameter holds either a plain value or a whole token with parameters of its own, so
    // reading and writing have to recurse. The outer 50107 has token 100 as its first parameter,
    // which in turn has the text NAME.
    void nestedParameterToken()
    {
        const QString xml = QStringLiteral(
            "<TI ID=\"50107\" ><rd></rd><Ps><P n=\"1\" ><TI ID=\"100\" ><rd></rd><Ps><P n=\"1\" "
            "><v t=\"s\">NAME</v></P></Ps></TI></P><P n=\"2\" ><v t=\"s\">eq</v></P></Ps></TI>");
        const auto instance = factory.CreateInformationInstance(xml);
        QCOMPARE(instance->Token(), 50107);
        TInformationParam *p = instance->ParamList()->GetItems(0);
        QVERIFY(p->UsesToken());
        QCOMPARE(p->Token()->Token(), 100);
        QCOMPARE(p->Token()->ParamList()->GetItems(0)->Value()->GetAsString(),
                 QStringLiteral("NAME"));
        // The nested token has to come out at the same place and in the same form for the whole
        // text to match.
        QCOMPARE(instance->AsString(), xml);
        // A parameter without a nested token reports the not-available one.
        QVERIFY(!instance->ParamList()->GetItems(1)->UsesToken());
        QCOMPARE(instance->ParamList()->GetItems(1)->Token()->Token(), -1);
    }

    // Compares the texts made for people with the editable one, which has to stay complete because
    // it can be read back as input.
    void displayForms()
    {
        const auto plain = editable.CreateInformationInstance(QStringLiteral("E"));
        QCOMPARE(plain->AsTokenEditable(), QStringLiteral("E"));
        QCOMPARE(plain->AsDisplay(), QStringLiteral("E"));
        QCOMPARE(
            plain->AsHTMLDisplay(),
            QStringLiteral("<FONT color=\"#888888\" ><font size=\"8\" ></FONT ></FONT ><b>E</b>"));
        QCOMPARE(plain->Title(), QStringLiteral("E"));

        const auto text = editable.CreateInformationInstance(
            QStringLiteral("/T=abcdefghijklmnopqrstuvwxyz0123456789"));
        QCOMPARE(text->AsTokenEditable(),
                 QStringLiteral("/T=abcdefghijklmnopqrstuvwxyz0123456789"));
        // The parameter part is cut after 30 characters, the 26 letters and 0123, and ".." marks
        // the cut. The editable text above keeps all 36.
        QCOMPARE(text->AsDisplay(), QStringLiteral("/T=abcdefghijklmnopqrstuvwxyz0123.."));
        QCOMPARE(
            text->AsHTMLDisplay(),
            QStringLiteral("<FONT color=\"#888888\" ><font size=\"8\" ></FONT ></FONT ><b>/T</b>="
                           "<FONT color=\"#0000FF\" >abcdefghijklmnopqrstuvwxyz0123..</FONT >"));
        // The automatic title keeps letters, digits and "_" of the display.
        QCOMPARE(text->Title(), QStringLiteral("Tabcdefghijklmnopqrstuvwxyz0123"));
        text->SetTitle(QStringLiteral("Mein Titel"));
        // A title that was set is returned unchanged; its blank stays, although the automatic
        // title would drop it.
        QCOMPARE(text->Title(), QStringLiteral("Mein Titel"));

        // An instance without a definition is a state of its own with a fixed text, not the same
        // as one set to the not-available definition.
        TBasicInformationInstance none(&editable);
        QCOMPARE(none.AsDisplay(), QStringLiteral("no informationdef"));
    }

    void assign()
    {
        const auto source = editable.CreateInformationInstance(QStringLiteral("/T=a;b"));
        source->SetFormat(QStringLiteral("f"));
        source->SetLevel(3);
        // The list takes over ownership of the redirector, so the copy has to end up with an entry
        // in a list of its own.
        source->Redirection()->Add(std::make_unique<TBasicInformationRedirector>());
        TBasicInformationInstance copy(&editable);
        copy.Assign(source.get());
        QCOMPARE(copy.AsString(), source->AsString());
        QCOMPARE(copy.Redirection()->Count(), 1);
        // The parameters are copies.
        copy.ParamList()->GetItems(0)->Value()->SetAsString(QStringLiteral("z"));
        QCOMPARE(source->ParamList()->GetItems(0)->Value()->GetAsString(), QStringLiteral("a"));
    }

    void clean()
    {
        // A token parameter holding a loose instance text becomes its canonical XML; a
        // text parameter and a token parameter that does not read stay as they are.
        const auto instance = editable.CreateInformationInstance(QStringLiteral("IIF"));
        TInformationParamList *params = instance->ParamList();
        // Double blanks, single quotes and the short rd element are well-formed XML but not the
        // canonical spelling, so a rewrite by Clean shows in the text.
        params->GetItems(0)->Value()->SetAsString(QStringLiteral("<TI  ID='100'><rd/></TI>"));
        params->GetItems(1)->Value()->SetAsString(QStringLiteral("<TI  ID='100'><rd/></TI>"));
        params->GetItems(2)->Value()->SetAsString(QStringLiteral("<TI kaputt"));
        instance->Clean();
        QCOMPARE(params->GetItems(0)->Value()->GetAsTokenInstance(),
                 QStringLiteral("<TI ID=\"100\" ><rd></rd></TI>"));
        // Not just the text changes: the value is now typed as a token instance and no longer as a
        // plain string.
        QVERIFY(params->GetItems(0)->Value()->GetResultAssigned().Contains(utTokenInstance));
        // The second parameter of IIF is its operator, a text, so the same content is left exactly
        // as it was written.
        QCOMPARE(params->GetItems(1)->Value()->GetAsString(),
                 QStringLiteral("<TI  ID='100'><rd/></TI>"));
        QCOMPARE(params->GetItems(2)->Value()->GetAsString(), QStringLiteral("<TI kaputt"));
    }

    void isComplexToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("complex");
        QTest::newRow("name only") << "E"
                                   << "" << false;
        // The name alone is simple, as the row before shows; adding a format is enough to make it
        // complex.
        QTest::newRow("with a format") << "E"
                                       << "f" << true;
        QTest::newRow("text token") << "/T=a"
                                    << "" << false;
        // Neither a format nor parameters are given here, so the answer comes from the definition
        // itself.
        QTest::newRow("complex definition") << "IIF"
                                            << "" << true;
        // The empty text selects the not-available definition, which counts as simple.
        QTest::newRow("not available") << ""
                                       << "" << false;
    }
    void isComplexToken()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(bool, complex);
        const auto instance = editable.CreateInformationInstance(text);
        instance->SetFormat(format);
        QCOMPARE(instance->IsComplexToken(), complex);
    }

    void identAndComplexStayInMemory()
    {
        const auto instance = editable.CreateInformationInstance(QStringLiteral("/T"));
        // Refers to the value inside the instance's list, so the two setters below change the
        // instance itself and not a copy.
        const IBasicUniversalValueRef &value = instance->ParamList()->GetItems(0)->Value();
        value->SetAsString(QStringLiteral("abc"));
        value->SetIdent(5);
        const auto back = editable.CreateInformationInstance(instance->AsString());
        const IBasicUniversalValueRef &read = back->ParamList()->GetItems(0)->Value();
        QCOMPARE(read->GetAsString(), QStringLiteral("abc"));
        // After reading, the assigned types hold the string and nothing else, so the ident 5 was
        // not written to the XML.
        QCOMPARE(read->GetResultAssigned(), TUniversalTypes{utString});
    }

    // Two input forms are accepted, stored XML and plain lines; writing gives XML in either case.
    void instanceList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("storage");
        const QString e = QStringLiteral("<TI ID=\"100\" ><rd></rd></TI>");
        const QString t = QStringLiteral("<TI ID=\"50105\" ><rd></rd><Ps><P n=\"1\" ><v "
                                         "t=\"s\">x</v></P></Ps></TI>");
        QTest::newRow("XML") << "<IL>" + e + t + "</IL>"
                             << "<IL>" + e + t + "</IL>";
        // The last tag lacks its slash and is read as the closing one, so the instance before it
        // is kept.
        QTest::newRow("trailing <IL> repaired") << "<IL>" + e + "<IL>"
                                                << "<IL>" + e + "</IL>";
        // Text beyond repair gives an empty list; the first instance is not kept, although it
        // would parse by itself.
        QTest::newRow("XML that does not parse") << "<IL>" + e + "<x>"
                                                 << "<IL></IL>";
        // A line holds the token, the width, the title and the word Image, separated by ";". Lines
        // may end in CR LF or LF, and empty ones are skipped. In "/T=x;abc" the second field is no
        // number, so the width stays 200 and no format element is written.
        QTest::newRow("lines") << "E;150;Titel;Image\r\n/T=x;abc\n\nE"
                               << "<IL><TI ID=\"100\" img=\"T\" ><rd></rd><format wi=\"150\" "
                                  "ti=\"Titel\" ></format></TI>" +
                                      t + e + "</IL>";
    }
    void instanceList()
    {
        QFETCH(QString, text);
        QFETCH(QString, storage);
        TBasicInformationInstanceList list(&editable);
        list.SetAsStorageXML(text);
        QCOMPARE(list.AsStorageXML(), storage);
        TBasicInformationInstanceList back(&editable);
        // The canonical text must load into a second list and come out unchanged, which also holds
        // for the empty list.
        back.SetAsStorageXML(storage);
        QCOMPARE(back.AsStorageXML(), storage);
    }

    void instanceListEdits()
    {
        TBasicInformationInstanceList list(&editable);
        list.Add(QStringLiteral("E"));
        list.InsertBefore(0, QStringLiteral("/T=a"));
        // Index 5 lies past the end, so the item is appended. The order is now /T=a, E, IIF.
        list.InsertAfter(5, QStringLiteral("IIF"));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.GetDisplay(0), QStringLiteral("/T=a"));
        // Swaps the ends to IIF, E, /T=a. Deleting index 1 then removes E and moves /T=a up to 1.
        list.Exchange(0, 2);
        QCOMPARE(list.GetDisplay(0), QStringLiteral("IIF"));
        list.Delete(1);
        QCOMPARE(list.GetDisplay(1), QStringLiteral("/T=a"));
        // Two items are left, so index 2 is just past the end and gives null instead of raising.
        QCOMPARE(list.GetInstance(2), nullptr);
    }

    // The id decides which definition is used; the name passed along does not have to match it.
    void createWithOldParameters()
    {
        const auto instance = editable.CreateInformationInstance(8201, QStringLiteral("egal"),
                                                                 QStringLiteral("R;\", \""));
        QCOMPARE(instance->Token(), 8201);
        QCOMPARE(instance->ParamList()->Count(), 2);
        // The quotes keep the comma and the trailing blank together as one value and are removed
        // themselves.
        QCOMPARE(instance->ParamList()->GetItems(1)->Value()->GetAsString(), QStringLiteral(", "));
    }

    void factoryXmlAndLists()
    {
        const QString xml = editable.AsXML();
        // The header names its encoding, and lines end in CR LF. Anything that stores this text
        // has to use that encoding.
        QVERIFY(xml.startsWith(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<tokens>")));
        QVERIFY(xml.endsWith(QStringLiteral("\r\n</tokens>")));
        // Once per "#" key.
        QCOMPARE(
            xml.count(editable.GetInformationDefById(100)->GetAsXML() + QStringLiteral("\r\n")), 2);
        // Pairs a text with a token id in the second member; the loop looks the ids up again to
        // check that just list tokens were offered.
        QList<QPair<QString, qint32>> lists;
        editable.FillListLB(lists);
        for (const auto &entry : lists)
            QCOMPARE(editable.GetInformationDefById(entry.second)->Typ(), tktList);
    }

    // Covers the tree in both directions, from a token id to its path and from a path back to the
    // id.
    void tokenTree()
    {
        TTokenNode *root = editable.TokenTree();
        QCOMPARE(root->TokenRec()->id(), 1);
        QString path;
        QVERIFY(root->TokenToPath(100, path));
        // A path joins the local names from the root down with backslashes; the C++ literal
        // doubles them.
        QCOMPARE(path, QStringLiteral("Alle Begriffe\\E"));
        qint32 token = 0;
        // Names in a path are compared without regard to case.
        QVERIFY(root->PathToToken(QStringLiteral("alle begriffe\\e"), token));
        QCOMPARE(token, 100);
        QVERIFY(root->TokenToPath(8201, path));
        QCOMPARE(path, QStringLiteral("Alle Begriffe\\KOBU\\Offizielle"));
        // E has no children, so going below it raises, whereas an unknown name under a node that
        // has children merely returns false in the next check.
        QVERIFY_THROWS_EXCEPTION(EKOBUError,
                                 root->PathToToken(QStringLiteral("Alle Begriffe\\E\\x"), token));
        QVERIFY(!root->PathToToken(QStringLiteral("Alle Begriffe\\gibt es nicht"), token));
        // Children are sorted by local name.
        for (int i = 1; i < root->SubTokenCount(); ++i) {
            // Comparing neighbours is enough to prove the order of the whole row. The
            // case-insensitive comparison has to match the one used for sorting.
            QVERIFY(QString::compare(root->Subs(i - 1)->TokenRec()->LocalName(),
                                     root->Subs(i)->TokenRec()->LocalName(),
                                     Qt::CaseInsensitive) <= 0);
        }
    }

    void tokenTreeWithOrphan()
    {
        // A separate factory, because the orphan would spoil the tree of the shared ones.
        TBasicInformationFactory own;
        own.AddNew(1, QStringLiteral("Alle"), QStringLiteral("Alle"), QString());
        own.AddNew(2, QStringLiteral("Kind"), QStringLiteral("Kind"), QString())->AddFather(1);
        // No definition with the id 77 is added, so this token has no place in the tree.
        own.AddNew(3, QStringLiteral("Waise"), QStringLiteral("Waise"), QString())->AddFather(77);
        QVERIFY_THROWS_EXCEPTION(EKOBUError, own.TokenTree());
        QString message;
        // Caught by hand because the message is compared too, which the macro above does not
        // allow.
        try {
            own.ReBuildTokenTree();
        } catch (const EKOBUError &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("Father Token of 3 not there"));
        // The errors do not leave the factory without a tree. After the failed rebuild this call
        // returns one, in which a node with the id -1 stands beside the regular child 2.
        TTokenNode *root = own.TokenTree();
        QCOMPARE(root->SubTokenCount(), 2);
        QCOMPARE(root->Subs(0)->TokenRec()->id(), 2);
        QCOMPARE(root->Subs(1)->TokenRec()->id(), -1);
    }
};

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
