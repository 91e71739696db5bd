/*
 * Tests THvXML and the escaping, decoding and naming functions used with it. Small literal
 * documents are read by element, attribute and position, and the results are compared with exact
 * texts, which also pins what a missing or malformed value yields. Table tests come in pairs: Qt
 * Test calls the function ending in _data to fill the rows and then runs its partner once per row.
 * Output of the writers and of the escaping also goes through QXmlStreamReader in XmlError, so
 * that it is judged by a parser independent of THvXML. The documents are local to their tests, but
 * within a test later checks often build on earlier changes.
 */
#include "HvkBasicStringProcs.h"
#include "HvkBasicXML.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

// A date counts days from 30 December 1899, with the time of day as the fraction: 10:30 is 10.5 /
// 24 = 0.4375, so that moment on this day is 45426.4375. QCOMPARE accepts doubles within a
// relative 1e-12, here about 4 milliseconds, so a lost second still fails.
constexpr double k14May2024 = 45426.0;

// Returns an empty text for well-formed XML. The loop has to read the whole text, because an error
// is noticed when the parser gets to it; atEnd() also turns true on an error, so the loop ends
// there. XML allows a single root element, so a caller holding several siblings must wrap them
// first.
QString XmlError(const QString &aXml)
{
    QXmlStreamReader reader(aXml);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

} // namespace

class TestBasicXML : public QObject
{
    Q_OBJECT

private slots:
    // The third argument comes back when the attribute is not in the element. Without that
    // argument, as for the absent element c, the result is an empty text. QCOMPARE treats null and
    // empty strings as equal, so QString() here does not demand a null one.
    void attribut()
    {
        const THvXML xml(QStringLiteral("<r><a x=\"1\" y=\"2\"/><b>text</b></r>"));
        QCOMPARE(xml.Attribut(QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("d")),
                 QStringLiteral("2"));
        QCOMPARE(xml.Attribut(QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(xml.Attribut(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(xml.Attribut(QStringLiteral("c"), QStringLiteral("x")), QString());
        // The search stays inside the start tag: x of b is not the x of a later element.
        const THvXML two(QStringLiteral("<a t=\"1\">x</a><b x=\"2\"/>"));
        QCOMPARE(two.Attribut(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void typedAttributes()
    {
        const THvXML xml(
            QStringLiteral("<a i=\"2,5\" j=\"3.5\" bad=\"abc\" big=\"9000000000\" d=\"20240514\" "
                           "dt=\"20240514103000\" dbad=\"2024051\" t=\"10:30\" tbad=\"1x:30\" "
                           "ft=\"10:30:15\"/>"));
        const QString a = QStringLiteral("a");
        // Comma and point both serve as decimal separator. 2,5 is read as 2.5 and rounds to 2,
        // while 3.5 rounds to 4; rounding halves up would give 3 for the first.
        QCOMPARE(xml.IntAttribut(a, QStringLiteral("i"), 7), 2); // ties to even
        QCOMPARE(xml.IntAttribut(a, QStringLiteral("j"), 7), 4);
        QCOMPARE(xml.IntAttribut(a, QStringLiteral("missing"), 7), 7);
        QCOMPARE(xml.IntAttribut(a, QStringLiteral("bad"), 7), 7);
        // 9000000000 exceeds 2147483647, the largest 32-bit value, so the int reader falls back to
        // its default instead of wrapping. The 64-bit reader below takes the same text.
        QCOMPARE(xml.IntAttribut(a, QStringLiteral("big"), 7), 7);
        QCOMPARE(xml.Int64Attribut(a, QStringLiteral("big"), 7), Q_INT64_C(9000000000));
        QCOMPARE(xml.Int64Attribut(a, QStringLiteral("bad"), -2), Q_INT64_C(-2));
        QCOMPARE(xml.floatAttribut(a, QStringLiteral("i"), 0), 2.5);
        QCOMPARE(xml.floatAttribut(a, QStringLiteral("missing"), -1.5), -1.5);
        // Eight digits give a whole day and fourteen add the time, 103000 being 0.4375 of a day.
        // The seven digits of dbad fit neither form and yield the default.
        QCOMPARE(xml.DateAttribut(a, QStringLiteral("d"), 1), k14May2024);
        QCOMPARE(xml.DateAttribut(a, QStringLiteral("dt"), 1), k14May2024 + 0.4375);
        QCOMPARE(xml.DateAttribut(a, QStringLiteral("missing"), 0), 0.0);
        QCOMPARE(xml.DateAttribut(a, QStringLiteral("missing"), 5), 5.0);
        QCOMPARE(xml.DateAttribut(a, QStringLiteral("dbad"), 5), 5.0);
        QCOMPARE(xml.TimeAttribut(a, QStringLiteral("t"), 0.9), 0.4375);
        QCOMPARE(xml.TimeAttribut(a, QStringLiteral("tbad"), 0.9), 0.9);
        QCOMPARE(xml.TimeAttribut(a, QStringLiteral("ft"), 0.9), 0.9); // wrong length
        // 10:30:15 is 37815 of the 86400 seconds of a day, about 0.43767.
        QCOMPARE(xml.FullTimeAttribut(a, QStringLiteral("ft"), 0),
                 (10 * 3600 + 30 * 60 + 15) / 86400.0);
    }

    void entityCountAndIndexedElements()
    {
        const THvXML xml(QStringLiteral("<a x=\"1\"/><ab/><a>c</a><a/>"));
        // The two counted elements are the one with x and the one holding c. The longer name ab is
        // no match for a, and the bare <a/> at the end is not in the count. Positions start at 1,
        // so asking for the inner text at 3 gives an empty result.
        QCOMPARE(xml.EntityCount(QStringLiteral("a")), 2);
        QCOMPARE(xml.AdvReadEntity(QStringLiteral("a"), 2), QStringLiteral("<a>c</a>"));
        QCOMPARE(xml.AdvReadInnerEntity(QStringLiteral("a"), 2), QStringLiteral("c"));
        QCOMPARE(xml.AdvReadInnerEntity(QStringLiteral("a"), 3), QString());
        // The integer readers report failure differently: -1 for an inner text that is no number
        // and for a missing id, but 0 for a missing int attribute.
        QCOMPARE(xml.AdvReadInnerEntityAsInteger(QStringLiteral("a"), 2), -1);
        QCOMPARE(xml.AdvReadAttribut(QStringLiteral("a"), 1, QStringLiteral("x")),
                 QStringLiteral("1"));
        QCOMPARE(xml.AdvReadIdAttribut(QStringLiteral("a"), 2, QStringLiteral("x")), -1);
        QCOMPARE(xml.AdvReadIntAttribut(QStringLiteral("a"), 2, QStringLiteral("x")), 0);

        // The old entry shows that the call replaces the list instead of adding to it. Both
        // counted elements give an entry, the self-closing one an empty text, so list index 0
        // belongs to position 1.
        QStringList inner{QStringLiteral("old")};
        xml.SetStringListAsXML(inner, QStringLiteral("a"));
        QCOMPARE(inner, QStringList({QString(), QStringLiteral("c")}));
    }

    // With no end tag there is no inner text, so AdvReadEntity returns the whole element with or
    // without a position. For an element with an end tag the two forms differ: without a position
    // the tags are left out, see firstElementOperations.
    void selfClosingElement()
    {
        THvXML xml(QStringLiteral("<a x=\"1\"/>"));
        QCOMPARE(xml.AdvReadInnerEntity(QStringLiteral("a"), 1), QString());
        QCOMPARE(xml.AdvReadEntity(QStringLiteral("a")), xml.GetAsString());
        QCOMPARE(xml.AdvReadEntity(QStringLiteral("a"), 1), xml.GetAsString());
        // The document is cut down to the inner text of the element, which is empty here, so
        // nothing remains.
        xml.TruncByInnerEntity(QStringLiteral("a"), 1);
        QCOMPARE(xml.GetAsString(), QString());
    }

    void readEntityCountsOnlyTagsWithAttributes()
    {
        const THvXML xml(QStringLiteral("<a x=\"1\">one</a><a>two</a><a y=\"2\"/>"));
        // ReadEntity passes over <a>two</a>, so its second match is the element with y.
        // AdvReadEntity counts the plain tag too, and the same position 2 names a different
        // element.
        QCOMPARE(xml.ReadEntity(QStringLiteral("a"), 2), QStringLiteral("<a y=\"2\"/>"));
        QCOMPARE(xml.ReadEntity(QStringLiteral("a"), 1), QStringLiteral("<a x=\"1\">one</a>"));
        QCOMPARE(xml.ReadEntity(QStringLiteral("a"), 3), QString());
        QCOMPARE(xml.AdvReadEntity(QStringLiteral("a"), 2), QStringLiteral("<a>two</a>"));
    }

    void firstElementOperations()
    {
        THvXML xml(QStringLiteral("<r><f>inner <b>x</b></f><g/></r>"));
        QCOMPARE(xml.AdvReadEntity(QStringLiteral("f")), QStringLiteral("inner <b>x</b>"));
        // Unlike the read above, this returns the element with its tags and takes it out of the
        // document. The checks below depend on that: a second call finds no f and returns an empty
        // text, leaving the rest as it is.
        QCOMPARE(xml.DestructiveReadEntity(QStringLiteral("f")),
                 QStringLiteral("<f>inner <b>x</b></f>"));
        QCOMPARE(xml.GetAsString(), QStringLiteral("<r><g/></r>"));
        QCOMPARE(xml.DestructiveReadEntity(QStringLiteral("f")), QString());
        xml.TruncByEntity(QStringLiteral("missing"));
        QCOMPARE(xml.GetAsString(), QStringLiteral("<r><g/></r>"));
        // The document becomes the content of r, without r's own tags. A name that is not found,
        // as in the step before, leaves the document alone.
        xml.TruncByEntity(QStringLiteral("r"));
        QCOMPARE(xml.GetAsString(), QStringLiteral("<g/>"));

        // An element without its end tag is not found.
        const THvXML open(QStringLiteral("<f>never closed"));
        QCOMPARE(open.AdvReadEntity(QStringLiteral("f")), QString());
    }

    // Blanks and line breaks are escaped as well as markup. An XML parser turns a raw tab or line
    // break inside an attribute value into a blank, while a numeric reference keeps the character.
    void escapeRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("lone blank") << " "
                                    << "&#32;";
        QTest::newRow("euro") << "5 €"
                              << "5&#32;&#8364;";
        QTest::newRow("markup") << "<a & \"b\">"
                                << "&lt;a&#32;&amp;&#32;&quot;b&quot;&gt;";
        QTest::newRow("line breaks and tab") << "a\r\n\tb"
                                             << "a&#13;&#10;&#9;b";
        QTest::newRow("umlauts stay") << "Prüfung"
                                      << "Prüfung";
    }
    void escapeRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeXMLTextEuro(text), escaped);
        QCOMPARE(UnescapeXMLText(escaped), text);
        // Through an attribute, as the writers store it.
        const THvXML xml(QStringLiteral("<v s=\"") + escaped + QStringLiteral("\"/>"));
        QCOMPARE(xml.Attribut(QStringLiteral("v"), QStringLiteral("s")), text);
        QCOMPARE(XmlError(xml.GetAsString()), QString());
    }

    // The two decoders accept different lists of references, so the columns differ where a
    // reference is on one list alone. What neither knows stays as it was written, without an
    // error.
    void decoders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unescaped"); // UnescapeXMLText
        QTest::addColumn<QString>("decoded");   // DecodeXMLValue with the UTF-8 repair
        QTest::newRow("ampersand escaped twice") << "&amp;amp;"
                                                 << "&"
                                                 << "&";
        // The freed ampersand must not join with lt; to form a new reference. The next row shows
        // the opposite for &amp;#32;, which both decoders take down to a blank, so the order of
        // the replacements matters.
        QTest::newRow("entity behind an escaped ampersand stays") << "&amp;lt;"
                                                                  << "&lt;"
                                                                  << "&lt;";
        QTest::newRow("an entity written as text") << "&amp;euro; &amp;#32;"
                                                   << "€  "
                                                   << "&euro;  ";
        QTest::newRow("line feed reference") << "a&#xA;b"
                                             << "a&#xA;b"
                                             << "a\nb";
        // UnescapeXMLText also resolves the percent code for 32; DecodeXMLValue leaves that one
        // alone, though the code for 13 further down is resolved by both.
        QTest::newRow("blank as reference and percent code") << "&#32;%%32$"
                                                             << "  "
                                                             << " %%32$";
        QTest::newRow("references outside the lists stay") << "&#60; &#9999; & %%99$"
                                                           << "&#60; &#9999; & %%99$"
                                                           << "&#60; &#9999; & %%99$";
        QTest::newRow("euro, quote and CR") << "&euro;&#8364;&#34;%%13$"
                                            << "€€\"\r"
                                            << "&euro;€\"\r";
        QTest::newRow("mis-read UTF-8") << "StraÃŸe &amp; MÃ¼ller"
                                        << "StraÃŸe & MÃ¼ller"
                                        << "Straße & Müller";
    }
    void decoders()
    {
        QFETCH(QString, text);
        QTEST(UnescapeXMLText(text), "unescaped");
        QTEST(DecodeXMLValue(text, true), "decoded");
    }

    // The broken texts are UTF-8 bytes that were read as Windows-1252. The letter ß is the bytes
    // C3 9F, which show up as Ã and Ÿ; turning the characters back into bytes and reading those as
    // UTF-8 restores it.
    void decodeXmlValueRepairsOnlyMisreadUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sharp s") << "StraÃŸe"
                                 << "Straße";
        QTest::newRow("capital U umlaut") << "Ãœbung"
                                          << "Übung";
        QTest::newRow("capital A umlaut") << "Ã„rger"
                                          << "Ärger";
        QTest::newRow("euro") << "â‚¬ 5"
                              << "€ 5";
        QTest::newRow("u umlaut") << "MÃ¼ller"
                                  << "Müller";
        QTest::newRow("correct text") << "Müller"
                                      << "Müller";
        // The repair covers the whole text or none of it. Ā has no Windows-1252 byte, and in the
        // next row € would be the lone byte 80, which is not valid UTF-8, so in both the
        // repairable Ã¼ stays too.
        QTest::newRow("unit without a byte") << "Ã¼ Ā"
                                             << "Ã¼ Ā";
        QTest::newRow("bytes that are no UTF-8") << "Ã¼ €"
                                                 << "Ã¼ €";
    }
    void decodeXmlValueRepairsOnlyMisreadUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DecodeXMLValue(text, true), expected);
        QCOMPARE(DecodeSpecialChars(text), expected);
        QCOMPARE(DecodeXMLValue(text, false), text);
    }

    void attributesAreRepairedUnlessAnsi()
    {
        // Percent codes are resolved even with the repair switched off, but 32 is not among them.
        // The hex escape in the expected literal ends at the percent sign, which is no hex digit.
        QCOMPARE(DecodeXMLValue(QStringLiteral("%%31$%%32$"), false), QStringLiteral("\x1F%%32$"));
        THvXML xml(QStringLiteral("<a n=\"MÃ¼ller\"/>"));
        QCOMPARE(xml.Attribut(QStringLiteral("a"), QStringLiteral("n")), QStringLiteral("Müller"));
        // The flag takes effect at the next read: the same document now returns the characters as
        // they are stored. A text that is not misread UTF-8 has to be flagged before its
        // attributes are read.
        xml.set_HoldsAnsiString(true);
        QCOMPARE(xml.Attribut(QStringLiteral("a"), QStringLiteral("n")), QStringLiteral("MÃ¼ller"));
    }

    // Characters not allowed in an element name become codes led by two underscores, so the $ row
    // starts with __D, which is a legal start. A name that still does not fit turns into ERROR as
    // a whole, while an empty name stays empty.
    void encodeXmlName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("point") << "a.b"
                               << "a__XPb";
        QTest::newRow("all codes") << "$/\\&§#{}="
                                   << "__D__S__B__A__P__C__X1__X2__EQ";
        QTest::newRow("minus and Latin-1") << "Größe-x"
                                           << "Größe-x";
        QTest::newRow("underscore first") << "_1"
                                          << "_1";
        QTest::newRow("digit first") << "1a"
                                     << "ERROR";
        QTest::newRow("blank") << "a b"
                               << "ERROR";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("0x9C counts as a letter") << "a\u009C"
                                                 << "a\u009C";
        QTest::newRow("beyond Latin-1") << "a\u0142"
                                        << "ERROR";
    }
    void encodeXmlName()
    {
        QFETCH(QString, name);
        QTEST(EncodeXMLName(name), "expected");
    }

    // The length decides the form, 8 characters for a date and 14 with time. Other lengths,
    // non-digits and impossible days give 0.0, the same value as for an empty text.
    void compactToDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("date") << "20240514" << k14May2024;
        QTest::newRow("date and time") << "20240514103000" << k14May2024 + 0.4375;
        QTest::newRow("wrong length") << "2024051" << 0.0;
        QTest::newRow("no number") << "2024x514" << 0.0;
        QTest::newRow("no such day") << "20240231" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void compactToDateTime()
    {
        QFETCH(QString, text);
        QTEST(CompactToDateTime(text), "expected");
    }

    void writersProduceXml()
    {
        THvXML xml;
        xml.ValueAppendBool(QStringLiteral("ok"), true);
        QCOMPARE(xml.GetAsString(), QStringLiteral("<ok b=\"T\" />"));
        xml.ValueAppendInt(QStringLiteral("i"), -3);
        xml.ValueAppendFloat(QStringLiteral("f"), 1.5e20);
        xml.ValueAppendDateTime(QStringLiteral("d"), k14May2024 + 0.4375);
        // The name s.1 is stored as s__XP1, which is the name the read below has to use. The value
        // mixes markup, braces, a dollar sign and a line break, so both layers of escaping have
        // something to do.
        xml.ValueAppendString(QStringLiteral("s.1"), QStringLiteral("<{x}> & \"€\" $ \r\n"));
        xml.ValueAppendIdent(QStringLiteral("id"), 8);
        xml.ValueAppendObj(QStringLiteral("o"), 9);
        const QString text = xml.GetAsString();
        // The appended elements are siblings, so they need the extra root r before a parser
        // accepts them.
        QCOMPARE(XmlError(QStringLiteral("<r>") + text + QStringLiteral("</r>")), QString());

        QCOMPARE(xml.AdvReadIntAttribut(QStringLiteral("i"), 1, QStringLiteral("i")), -3);
        QCOMPARE(xml.AdvReadFloatAttribut(QStringLiteral("f"), 1, QStringLiteral("f")), 1.5e20);
        QCOMPARE(xml.AdvReadDateAttribut(QStringLiteral("d"), 1, QStringLiteral("t")),
                 k14May2024 + 0.4375);
        // Attribute names are case sensitive: the id writer uses a capital I, the int writer above
        // a small i.
        QCOMPARE(xml.AdvReadIdAttribut(QStringLiteral("id"), 1, QStringLiteral("I")), 8);
        QCOMPARE(xml.Attribut(QStringLiteral("o"), QStringLiteral("O")), QStringLiteral("9"));
        // A text comes back through both escapes, the tagged one undone last.
        QCOMPARE(UnescapeTaggedText(xml.Attribut(QStringLiteral("s__XP1"), QStringLiteral("s"))),
                 QStringLiteral("<{x}> & \"€\" $ \r\n"));

        // A name that cannot be an element name is written as ERROR; nothing raises.
        THvXML bad;
        bad.ValueAppendBool(QStringLiteral("1a"), true);
        QCOMPARE(bad.GetAsString(), QStringLiteral("<ERROR b=\"T\" />"));
    }

    void valueAppendXml()
    {
        THvXML inner(QStringLiteral("<x i=\"1\" />"));
        THvXML xml;
        xml.ValueAppendXML(QStringLiteral("p.q"), inner, QStringLiteral("T1"));
        QCOMPARE(xml.GetAsString(), QStringLiteral("<p__XPq A=\"T1\" ><x i=\"1\" /></p__XPq>"));
        QCOMPARE(XmlError(xml.GetAsString()), QString());

        // A document containing @@pname and @@ptyp acts as a template: both are replaced by the
        // name and the type, in tags, attributes and text. The result stands alone afterwards; the
        // p__XPq element of the first call is gone.
        const THvXML templ(QStringLiteral("<@@pname k=\"@@ptyp\">@@pname</@@pname>"));
        xml.ValueAppendXML(QStringLiteral("n"), templ, QStringLiteral("T2"));
        QCOMPARE(xml.GetAsString(), QStringLiteral("<n k=\"T2\">n</n>"));
    }

    void insertAttribut()
    {
        THvXML xml;
        xml.ValueAppendBool(QStringLiteral("ok"), true);
        // The new attribute goes behind the existing ones, ahead of the end of the tag, and its
        // value is escaped on the way in, so the blank is stored as &#32; and reading it back
        // returns a plain one.
        xml.InsertAttribut(QStringLiteral("ok"), QStringLiteral("x"), QStringLiteral("a b"));
        QCOMPARE(xml.GetAsString(), QStringLiteral("<ok b=\"T\" x=\"a&#32;b\" />"));
        QCOMPARE(xml.Attribut(QStringLiteral("ok"), QStringLiteral("x")), QStringLiteral("a b"));

        // A ">" inside a value is no end of the tag; the value stays whole.
        THvXML quoted(QStringLiteral("<a t=\"1>2\">c</a>"));
        quoted.InsertAttribut(QStringLiteral("a"), QStringLiteral("u"), QStringLiteral("v"));
        QCOMPARE(quoted.GetAsString(), QStringLiteral("<a t=\"1>2\" u=\"v\">c</a>"));
        QCOMPARE(XmlError(quoted.GetAsString()), QString());

        // A start tag without attributes is left unchanged, so this call has no effect.
        THvXML none(QStringLiteral("<a>c</a>"));
        none.InsertAttribut(QStringLiteral("a"), QStringLiteral("u"), QStringLiteral("v"));
        QCOMPARE(none.GetAsString(), QStringLiteral("<a>c</a>"));
    }

    // The whole element p is replaced, tags included, and the result is a new document; the source
    // is const and keeps its text. If the name is not found, the caller still gets an object, a
    // copy with the same text, and needs no null check for that case.
    void replaceFirstInnerEntity()
    {
        const THvXML xml(QStringLiteral("<r><p a=\"1\"/><q/></r>"));
        const auto replaced =
            xml.replaceFirstInnerEntity(QStringLiteral("p"), QStringLiteral("<n/>"));
        QCOMPARE(replaced->GetAsString(), QStringLiteral("<r><n/><q/></r>"));
        QCOMPARE(xml.GetAsString(), QStringLiteral("<r><p a=\"1\"/><q/></r>"));
        const auto missing =
            xml.replaceFirstInnerEntity(QStringLiteral("z"), QStringLiteral("<n/>"));
        QCOMPARE(missing->GetAsString(), xml.GetAsString());
        QVERIFY(!missing->HoldsAnsiString());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc code must be included here,
// after the class definition.
QTEST_GUILESS_MAIN(TestBasicXML)
#include "tst_basicxml.moc"
