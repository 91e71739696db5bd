#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationFactory.h"
#include "HvkUtilParamHelper.h"

#include <QTest>

class TestInstance : public QObject
{
    Q_OBJECT

    TBasicInformationFactory factory;

private slots:
    void initTestCase() { factory.FillInTheOldWay(TokenCatalogue()); }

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
        QTest::newRow("width, title and format")
            << 100 << 0 << false << 150 << "Preis €"
            << "0.00 €"
            << ""
            << "<TI ID=\"100\" ><rd></rd><format wi=\"150\" ti=\"Preis&#32;&#8364;\" "
               ">0.00&#32;&#8364;</format></TI>";
        QTest::newRow("format only") << 50105 << 0 << false << 200 << "@auto@"
                                     << "<b>&"
                                     << ""
                                     << "<TI ID=\"50105\" ><rd></rd><format wi=\"200\" "
                                        "ti=\"@auto@\" >&lt;b&gt;&amp;</format></TI>";
        QTest::newRow("parameters") << 50105 << 0 << false << 200 << "@auto@"
                                    << ""
                                    << "Hallo Welt;x"
                                    << "<TI ID=\"50105\" ><rd></rd><Ps><P n=\"1\" ><v "
                                       "t=\"s\">Hallo&#32;Welt</v></P><P n=\"2\" ><v "
                                       "t=\"s\">x</v></P></Ps></TI>";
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
        if (token == 100 || token == 50105) {
            QCOMPARE(back->Level(), level);
            QCOMPARE(back->IsImage(), image);
            QCOMPARE(back->Width(), width);
            QCOMPARE(back->RawTitle(), title);
            QCOMPARE(back->Format(), format);
        }
    }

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
        instance.SetAsString(QStringLiteral("E=1"));
        QCOMPARE(instance.Token(), 50105);
        // The empty text selects the not-available definition.
        instance.SetAsString(QString());
        QCOMPARE(instance.Token(), -1);
        QCOMPARE(instance.InformationDef(), factory.NotAvailable());
        QCOMPARE(instance.AsString(), QStringLiteral("<TI ID=\"-1\" ></TI>"));
    }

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
        instance.SetInformationDef(factory.GetInformationDefById(100));
        QCOMPARE(instance.ParamList()->Count(), 0);
        QCOMPARE(instance.Redirection()->Count(), 0);
    }

    void parameterDefaults()
    {
        // A list requested first starts with the definition's defaults ...
        TBasicInformationInstance raw(&factory);
        raw.InformationDefRaw(factory.GetInformationDefById(407));
        TInformationParamList *params = raw.ParamList();
        QCOMPARE(params->Count(), 4);
        QCOMPARE(params->GetItems(0)->Name(), QStringLiteral("prop"));
        QCOMPARE(params->GetItems(2)->Name(), QStringLiteral("from"));
        QCOMPARE(params->GetItems(2)->Value()->GetResultAssigned(), TUniversalTypes({utInteger}));
        // ... but a definition that is set, or a stored text, leaves none behind.
        TBasicInformationInstance set(&factory);
        set.SetToken(407);
        QCOMPARE(set.ParamList()->Count(), 0);
        QCOMPARE(set.AsString(), QStringLiteral("<TI ID=\"407\" ><rd></rd></TI>"));
        const auto read =
            factory.CreateInformationInstance(QStringLiteral("<TI ID=\"407\" ><rd></rd></TI>"));
        QCOMPARE(read->ParamList()->Count(), 0);
        QCOMPARE(read->AsString(), QStringLiteral("<TI ID=\"407\" ><rd></rd></TI>"));
    }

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
        QCOMPARE(instance->AsString(), xml);
        // A parameter without a nested token reports the not-available one.
        QVERIFY(!instance->ParamList()->GetItems(1)->UsesToken());
        QCOMPARE(instance->ParamList()->GetItems(1)->Token()->Token(), -1);
    }
};

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
