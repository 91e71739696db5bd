/*
 * Checks ReadXmlElements with QTest slots: one walks the nodes of a parsed text, the others
 * compare decoded text, refused input and the depth limit. Each _data slot supplies the rows that
 * QFETCH reads in the slot of the same name, so column names and types have to match on both
 * sides. The slots share no state; each parses its own string.
 */
#include "KOBUXmlNodes.h"

#include <QTest>

class TestXmlNodes : public QObject
{
    Q_OBJECT

private slots:
    void tree()
    {
        // The loose text between the two top-level elements makes no node, so the list has size 2.
        const auto nodes = ReadXmlElements(QStringLiteral(
            "<P n=\"a &amp; &quot;b&quot;\">x<TI ID=\"5\" ><rd></rd></TI></P> zwischen <Q/>"));
        QVERIFY(nodes);
        QCOMPARE(nodes->size(), 2);
        const TKOBUXmlNode &p = nodes->at(0);
        QCOMPARE(p.Name, QStringLiteral("P"));
        QCOMPARE(p.Attribute(QStringLiteral("n")), QStringLiteral("a & \"b\""));
        QVERIFY(!p.HasAttribute(QStringLiteral("m")));
        QCOMPARE(p.Attribute(QStringLiteral("m"), QStringLiteral("-")), QStringLiteral("-"));
        // The content exactly as written, nested markup included.
        QCOMPARE(p.Inner, QStringLiteral("x<TI ID=\"5\" ><rd></rd></TI>"));
        QCOMPARE(p.Children.size(), 1);
        QCOMPARE(p.Children[0].Attribute(QStringLiteral("ID")), QStringLiteral("5"));
        QCOMPARE(p.Children[0].Inner, QStringLiteral("<rd></rd>"));
        // The blank before the closing bracket survives, so Outer has to be the source text and
        // not a rebuilt tag.
        QCOMPARE(p.Children[0].Outer, QStringLiteral("<TI ID=\"5\" ><rd></rd></TI>"));
        QCOMPARE(nodes->at(1).Outer, QStringLiteral("<Q/>"));
        QCOMPARE(nodes->at(1).Inner, QString());
    }

    void text_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("text");
        QTest::newRow("entities") << "<v>&lt;&gt;&amp;&quot;&apos;</v>"
                                  << "<>&\"'";
        // 128512 is 0x1F600 and lies above 0xFFFF, so it takes two UTF-16 units in the QString.
        QTest::newRow("references")
            << "<v>&#32;&#x41;&#8364;&#128512;</v>" << QStringLiteral(" A€\U0001F600");
        // XML 1.0 forbids these references, but the reader has to accept them. The b is appended
        // separately because "\x1Fb" would be read as one hexadecimal escape.
        QTest::newRow("control characters")
            << "<v>a&#1;&#0;&#x1F;b</v>" << QStringLiteral("a\x01") + QChar(0) + u'\x1F' + u'b';
        // The last code point is 0x10FFFF; one beyond it cannot be decoded and is kept as written.
        QTest::newRow("reference beyond Unicode stays") << "<v>&#x110000;</v>"
                                                        << "&#x110000;";
        QTest::newRow("whitespace only") << "<v> </v>"
                                         << " ";
        QTest::newRow("self-closing") << "<v/>"
                                      << "";
    }
    void text()
    {
        QFETCH(QString, xml);
        QFETCH(QString, text);
        const auto nodes = ReadXmlElements(xml);
        QVERIFY(nodes);
        QCOMPARE(nodes->at(0).Text(), text);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("maxDepth");
        QTest::newRow("unclosed") << "<a>" << 32;
        QTest::newRow("document type") << "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>" << 32;
        QTest::newRow("too deep") << QString("<a>").repeated(4) + QString("</a>").repeated(4) << 3;
    }
    void refused()
    {
        QFETCH(QString, xml);
        QFETCH(int, maxDepth);
        QString error;
        QVERIFY(!ReadXmlElements(xml, maxDepth, &error));
        QVERIFY(!error.isEmpty());
    }

    void depthBound()
    {
        const QString three = QString("<a>").repeated(3) + QString("</a>").repeated(3);
        // Three levels pass at a limit of 3 while four are refused in refused_data, so the limit
        // is inclusive.
        QVERIFY(ReadXmlElements(three, 3));
    }
};

QTEST_GUILESS_MAIN(TestXmlNodes)
#include "tst_xmlnodes.moc"
