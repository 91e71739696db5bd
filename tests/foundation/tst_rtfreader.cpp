/*
 * Checks the RTF reader, which turns RTF source into a flat list of elements such as text runs,
 * paragraph ends, list marks and pictures. Most tests flatten that list into a short string and
 * compare it with a hand-written one, so order, splitting and styles are checked in one go. Font,
 * size and alignment do not appear in that string and are compared on the elements directly.
 * Broken, truncated and very deeply nested input has fixed expected results too, as has the
 * conversion to plain text.
 */
#include "KOBURtfReader.h"

#include <QTest>

using Kind = TKOBURtfElementKind;

namespace {

// A compact picture of the element list: one line per element, "T:" + text with the
// letters B I U S for the styles, "P" paragraph end, "L" line break, "tab", "[" list
// start, "*" + item text, "]" list end, "pic".
QString Outline(const QList<TKOBURtfElement> &elements)
{
    QStringList lines;
    for (const TKOBURtfElement &e : elements) {
        // A kind without a case here would add nothing to the outline and so go unnoticed; a new
        // kind needs its own case.
        switch (e.Kind) {
        case Kind::Text: {
            QString styles;
            // The letters are added in a fixed order, so bold italic reads TBI whichever was
            // switched on first.
            if (e.Bold)
                styles += u'B';
            if (e.Italic)
                styles += u'I';
            if (e.Underline)
                styles += u'U';
            if (e.StrikeOut)
                styles += u'S';
            // Both values go in through one arg call, so a %1 or %2 within the text is not
            // replaced in turn.
            lines << QStringLiteral("T%1:%2").arg(styles, e.Text);
            break;
        }
        case Kind::ParagraphEnd:
            lines << QStringLiteral("P");
            break;
        case Kind::LineBreak:
            lines << QStringLiteral("L");
            break;
        case Kind::Tab:
            lines << QStringLiteral("tab");
            break;
        case Kind::ListStart:
            lines << QStringLiteral("[");
            break;
        case Kind::ListItem:
            lines << QStringLiteral("*") + e.Text;
            break;
        case Kind::ListEnd:
            lines << QStringLiteral("]");
            break;
        case Kind::Picture:
            lines << QStringLiteral("pic");
            break;
        }
    }
    // The separator makes run borders visible: T:a|T:b is two elements, T:ab is one.
    return lines.join(u'|');
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void elements_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("outline");

        QTest::newRow("plain text") << "{\\rtf1\\ansi Hallo Welt}"
                                    << "T:Hallo Welt";
        QTest::newRow("no RTF at all") << "Hallo"
                                       << "T:Hallo";
        // The blank after \b or \i only ends the control word, so it is missing from the outline.
        // \b0 takes away bold alone, which leaves d italic.
        QTest::newRow("bold and italic runs") << "{\\rtf1 a\\b b\\i c\\b0 d\\i0 e}"
                                              << "T:a|TB:b|TBI:c|TI:d|T:e";
        QTest::newRow("underline and strike-out")
            << "{\\rtf1 \\ul u\\ulnone  \\strike s\\strike0 x}"
            << "TU:u|T: |TS:s|T:x";
        QTest::newRow("formatting ends with its group") << "{\\rtf1 {\\b fett} normal}"
                                                        << "TB:fett|T: normal";
        QTest::newRow("plain resets") << "{\\rtf1 \\b\\i x\\plain y}"
                                      << "TBI:x|T:y";
        QTest::newRow("hex escape by the code page") << "{\\rtf1\\ansi\\ansicpg1252 M\\'e4h}"
                                                     << "T:Mäh";
        QTest::newRow("other code page read as 1252") << "{\\rtf1\\ansicpg1250 \\'fc}"
                                                      << "T:ü";
        // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so this row
        // tells the two decodings apart.
        QTest::newRow("euro byte") << "{\\rtf1 \\'80}"
                                   << "T:€";
        QTest::newRow("unicode with replacement") << "{\\rtf1 \\u8364?x}"
                                                  << "T:€x";
        // RTF writes the number as signed 16 bits: -3913 + 65536 = 61623, which is hex F0B7.
        QTest::newRow("negative unicode") << "{\\rtf1 \\u-3913?}" << QStringLiteral("T:\uF0B7");
        // The escape \'80 is the first skipped character and the question mark the second, so x is
        // the first to remain.
        QTest::newRow("uc2 skips two, an escape counts as one") << "{\\rtf1\\uc2 \\u8364\\'80?x}"
                                                                << "T:€x";
        QTest::newRow("uc0 skips nothing") << "{\\rtf1\\uc0 \\u8364?}"
                                           << "T:€?";
        // The nested group belongs to the skipped destination; its closing brace must not end the
        // skipping early.
        QTest::newRow("starred destination skipped") << "{\\rtf1 a{\\*\\x geheim {\\b tief}}b}"
                                                     << "T:ab";
        QTest::newRow("font and colour tables skipped")
            << "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}x}"
            << "T:x";
        QTest::newRow("escaped braces and backslash") << "{\\rtf1 \\{a\\}\\\\}"
                                                      << "T:{a}\\";
        QTest::newRow("paragraph, line, tab") << "{\\rtf1 a\\par b\\line c\\tab d}"
                                              << "T:a|P|T:b|L|T:c|tab|T:d";
        QTest::newRow("blank after a control word is no text") << "{\\rtf1\\ansi Hallo\\par Welt}"
                                                               << "T:Hallo|P|T:Welt";
        QTest::newRow("line ends in the source are no text") << "{\\rtf1 a\r\nb}"
                                                             << "T:ab";
        QTest::newRow("quotes are text") << "{\\rtf1 \"a\" b\\par c}"
                                         << "T:\"a\" b|P|T:c";
        // The \pntext group supplies the item mark, without its tab, and the first one opens the
        // list. The second paragraph continues the same list, and the list is closed before the
        // text of the paragraph that has no mark.
        QTest::newRow("bullet items")
            << "{\\rtf1{\\fonttbl{\\f1 Symbol;}}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}"
               "\\pard{\\pntext\\f1\\'b7\\tab}Eins\\par{\\pntext\\f1\\'b7\\tab}Zwei\\par"
               "\\pard Ende\\par}"
            << "[|*·|T:Eins|P|*·|T:Zwei|P|]|T:Ende|P";
        // No further paragraph follows, so here the end of the input has to close the list.
        QTest::newRow("numbered items")
            << "{\\rtf1\\pard{\\listtext 1.\\tab}A\\par{\\listtext 2.\\tab}B\\par}"
            << "[|*1.|T:A|P|*2.|T:B|P|]";
        // The same picture is stored twice, for newer and older readers. Only the \shppict form
        // may count, although it is starred, or the outline would show two pictures.
        QTest::newRow("picture skipped") << "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 89504e47}}"
                                            "{\\nonshppict{\\pict\\wmetafile8 0100}}b}"
                                         << "T:a|pic|T:b";
        // After the blank, the three bytes }}{ are data and must not count as braces. The b is
        // still picture data, the next brace closes the picture, and c is text again.
        QTest::newRow("binary data skipped") << "{\\rtf1 a{\\pict\\bin3 }}{b}c}"
                                             << "T:a|pic|T:c";
        QTest::newRow("unbalanced: too many closing") << "{\\rtf1 a}}}b"
                                                      << "T:ab";
        QTest::newRow("unbalanced: never closed") << "{\\rtf1 {\\b a"
                                                  << "TB:a";
        QTest::newRow("cut-off escape") << "{\\rtf1 a\\'8"
                                        << "T:a";
        QTest::newRow("lone backslash at the end") << "a\\"
                                                   << "T:a";
        // The length reaches far beyond the input, so skipping has to stop at its end.
        QTest::newRow("huge binary length") << "{\\rtf1 a\\bin999999999 xyz}"
                                            << "T:a";
        QTest::newRow("huge parameter clamped") << "{\\rtf1 \\fs99999999999999999999 x}"
                                                << "T:x";
        // The word starts with b but is a different one; matching only its beginning would make x
        // bold.
        QTest::newRow("long control word matches nothing")
            << QStringLiteral("{\\rtf1 \\b%1 x}").arg(QString(40, u'x')) << "T:x";
    }
    void elements()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, outline);
        QCOMPARE(Outline(ReadRtfElements(rtf)), outline);
    }

    void attributes()
    {
        const auto elements = ReadRtfElements(QStringLiteral(
            "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times New Roman;}}"
            "\\pard\\qc\\f1\\fs28 Mitte\\par\\pard\\qr\\f0 rechts\\par\\pard\\qj b\\par}"));
        // Three texts, each followed by a paragraph end, so the texts sit at 0, 2 and 4. QCOMPARE
        // leaves the function on a mismatch, which protects the indexing below.
        QCOMPARE(elements.size(), 6);
        QCOMPARE(elements[0].Text, QStringLiteral("Mitte"));
        QCOMPARE(elements[0].FontName, QStringLiteral("Times New Roman"));
        // \fs counts half points, so 28 gives 14.0.
        QCOMPARE(elements[0].FontSize, 14.0);
        QCOMPARE(elements[0].Alignment, TKOBURtfAlignment::Center);
        QCOMPARE(elements[2].FontName, QStringLiteral("Arial"));
        QCOMPARE(elements[2].Alignment, TKOBURtfAlignment::Right);
        QCOMPARE(elements[4].Alignment, TKOBURtfAlignment::Justify);
        // The item's bullet font comes from the list text group.
        const auto list = ReadRtfElements(QStringLiteral(
            "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\\f0\\fs20{\\pntext\\f1\\'b7\\tab}x}"));
        // Index 0 is the list start. The \f1 applies only within the mark's group, so the text
        // after it is Arial again, while the size set before the group carries into it.
        QCOMPARE(list[1].Kind, Kind::ListItem);
        QCOMPARE(list[1].FontName, QStringLiteral("Symbol"));
        QCOMPARE(list[1].FontSize, 10.0);
        QCOMPARE(list[2].FontName, QStringLiteral("Arial"));
    }

    // The byte array form is needed here because a QString would already hold decoded characters.
    // Read as UTF-8 these two bytes would be an incomplete sequence.
    void bytes()
    {
        // Raw 8-bit characters are Windows-1252.
        QCOMPARE(Outline(ReadRtfElements(QByteArray("{\\rtf1 \xe4\x80}"))), QStringLiteral("T:ä€"));
    }

    void deepNesting()
    {
        // Far beyond the bound: read without stacking, no crash, text kept.
        const QString deep = QStringLiteral("{\\rtf1 ") + QString(10000, u'{') + u'x' +
                             QString(10000, u'}') + QStringLiteral("y}");
        QCOMPARE(Outline(ReadRtfElements(deep)), QStringLiteral("T:xy"));
        // Formatting inside groups beyond the bound stays in force after them.
        const QString deepBold = QStringLiteral("{\\rtf1 ") + QString(200, u'{') +
                                 QStringLiteral("\\b x") + QString(200, u'}') +
                                 QStringLiteral("y}");
        // The y comes after the 200 closing braces, back in the outermost group, and has to be
        // plain again.
        QCOMPARE(Outline(ReadRtfElements(deepBold)), QStringLiteral("TB:x|T:y"));
        // A skipped destination deep down is skipped whole.
        const QString deepSkip =
            QString(300, u'{') + QStringLiteral("{\\*\\x a{b}}c") + QString(300, u'}');
        QCOMPARE(Outline(ReadRtfElements(deepSkip)), QStringLiteral("T:c"));
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("text");
        // Both \par and \line become CR LF. There is no break at the end here, because no \par
        // follows the last word.
        QTest::newRow("paragraphs") << "{\\rtf1\\ansi Hallo\\par Welt}"
                                    << "Hallo\r\nWelt";
        QTest::newRow("line and tab") << "{\\rtf1 a\\line b\\tab c}"
                                      << "a\r\nb\tc";
        // The mark is followed by a tab even though the tab is not part of the item's text, and
        // the list's start and end add nothing.
        QTest::newRow("list items") << "{\\rtf1{\\listtext 1.\\tab}A\\par}"
                                    << "1.\tA\r\n";
    }
    void plainText()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, text);
        QCOMPARE(RtfToPlainText(rtf), text);
    }
};

// The reader needs no window or font system, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
