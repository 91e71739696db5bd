/*
 * Checks the text functions of HvkBasicStringProcs against fixed expected results, mainly through
 * QTest tables: a slot whose name ends in _data fills columns and rows, and the slot of the same
 * name without that ending runs once for each row and fetches its values. QFETCH finds a column by
 * name and type at run time, so both slots must change together. The slots keep no state in the
 * class; each builds its own texts and can run alone. Related functions are often fed the same
 * row, so that they cannot drift apart, and MultiReplace is also compared with a plain loop on
 * random texts.
 */
#include "HvkBasicStringProcs.h"
#include "KOBUError.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

class TestStringProcs : public QObject
{
    Q_OBJECT

private slots:
    // --- Quote-aware field lists ---------------------------------------------------------

    void fields_data()
    {
        // n counts from 1. The count column belongs to the text and not to n, so rows sharing text
        // and separator must repeat the same count.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("sep");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("unquote");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("field"); // read with fallback "x"

        // Typed as QChar because a table cell must have exactly the type of its column; a bare
        // u';' is a char16_t and would fail the type check when the row is filled.
        const QChar semi = u';';
        // Empty text has no field at all, while "a;" further down has two: a separator at the end
        // opens one more, empty field.
        QTest::newRow("empty text") << "" << semi << 1 << true << 0 << "x";
        QTest::newRow("a, field 1") << "a" << semi << 1 << true << 1 << "a";
        // Field number 0 is read as field 1 and does not give the fallback.
        QTest::newRow("a, field 0 reads field 1") << "a" << semi << 0 << true << 1 << "a";
        QTest::newRow("a, field 2") << "a" << semi << 2 << true << 1 << "x";
        QTest::newRow("a;, field 1") << "a;" << semi << 1 << true << 2 << "a";
        // The empty field after the final separator is counted, yet reading it gives the fallback.
        // An empty field between two separators, as in "a;;b", reads as an empty text instead.
        QTest::newRow("a;, field 2 is the fallback") << "a;" << semi << 2 << true << 2 << "x";
        QTest::newRow("a;;b, field 2 empty") << "a;;b" << semi << 2 << true << 3 << "";
        QTest::newRow("a;;b, field 3") << "a;;b" << semi << 3 << true << 3 << "b";
        QTest::newRow("a;;b, field 4") << "a;;b" << semi << 4 << true << 3 << "x";
        // The separator between the quotes does not split, so the fields are x, the quoted a;b and
        // y. Unquoting then strips the pair of quotes around field 2.
        QTest::newRow("quoted separator, unquoted")
            << "x;\"a;b\";y" << semi << 2 << true << 3 << "a;b";
        QTest::newRow("quoted separator, quotes kept")
            << "x;\"a;b\";y" << semi << 2 << false << 3 << "\"a;b\"";
        QTest::newRow("quoted separator, field 3")
            << "x;\"a;b\";y" << semi << 3 << true << 3 << "y";
        // A quote directly after an equals sign also hides separators. The quotes stay in the
        // result although unquote is true, because they do not enclose the whole field.
        QTest::newRow("quoted value after =")
            << "k=\"a;b\";m=1" << semi << 1 << true << 2 << "k=\"a;b\"";
        QTest::newRow("quoted value after =, field 2")
            << "k=\"a;b\";m=1" << semi << 2 << true << 2 << "m=1";
        QTest::newRow("empty quoted value") << "a=\"\";b" << semi << 1 << true << 2 << "a=\"\"";
        QTest::newRow("empty quoted value, field 2") << "a=\"\";b" << semi << 2 << true << 2 << "b";
        // A field consisting of just two quotes is present and empty, so it gives an empty text
        // and not the fallback.
        QTest::newRow("empty quoted field") << "\"\";x" << semi << 1 << true << 2 << "";
        QTest::newRow("whole text quoted") << "\"a;b\"" << semi << 1 << true << 1 << "a;b";
        // This quote follows the letter c, neither starting the field nor following an equals
        // sign, so it opens nothing and the semicolon after it still splits.
        QTest::newRow("stray quote is text") << "abc\";def" << semi << 1 << true << 2 << "abc\"";
        QTest::newRow("stray quote, field 2") << "abc\";def" << semi << 2 << true << 2 << "def";
        // A stray quote must not pair up with a later one: field 2 still opens its own quoted
        // part, which gives abc", then x;y, then z.
        QTest::newRow("stray quote, later quoted field")
            << "abc\";\"x;y\";z" << semi << 2 << true << 3 << "x;y";
        // Separators inside a format element are hidden just like quoted ones, so there are two
        // fields, not three. The pa element in the next row behaves alike, and its tags stay in
        // the field.
        QTest::newRow("format element masked")
            << "<format>a;b</format>;c" << semi << 2 << true << 2 << "c";
        QTest::newRow("pa element masked")
            << "<pa>a;b</pa>" << semi << 1 << true << 1 << "<pa>a;b</pa>";
        // An unrelated element in front must not keep the format element from being recognised.
        QTest::newRow("format after another tag")
            << "<b>x</b><format>a;b</format>;c" << semi << 2 << true << 2 << "c";
        // Hiding applies to particular element names. Inside a b element the semicolon splits,
        // which leaves an unpaired tag in each of the two fields.
        QTest::newRow("other element not masked")
            << "<b>a;b</b>" << semi << 2 << true << 2 << "b</b>";
        QTest::newRow("comma list") << "1,\"a,b\",3" << QChar(u',') << 2 << true << 3 << "a,b";
        // Quoting works for other separators as well: the caret in a^b is hidden, and field 2
        // loses its quotes because they enclose it completely.
        QTest::newRow("caret list")
            << "/host=x^\"/p=a^b\"" << QChar(u'^') << 2 << true << 2 << "/p=a^b";
    }
    // Sends each row through the general functions and, where the row allows it, through the
    // semicolon shorthands, which must agree with them.
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QChar, sep);
        QFETCH(int, n);
        QFETCH(bool, unquote);
        QFETCH(int, count);
        QFETCH(QString, field);
        QCOMPARE(FieldCount(text, sep), count);
        QCOMPARE(GetField(text, n, QStringLiteral("x"), unquote, sep), field);
        // The Semi functions take no separator argument, so the comma and caret rows cannot be put
        // to them.
        if (sep == u';') {
            QCOMPARE(SemiCount(text), count);
            // SemiField has no switch for quotes and strips them, so a row that expects them kept
            // would not match.
            if (unquote) {
                QCOMPARE(SemiField(text, n, QStringLiteral("x")), field);
                // Collects the fields one by one to check SemiFields against them. For empty text
                // the loop does not run, so SemiFields must return an empty list there, not a list
                // with one empty entry.
                QStringList all;
                for (int i = 1; i <= count; ++i)
                    all << SemiField(text, i);
                QCOMPARE(SemiFields(text), all);
            }
        }
    }

    // The mask is as long as the text and keeps just the separators that really split, with blanks
    // everywhere else. In x;"a;b";y these stand at indexes 1 and 7, while the quoted one at index
    // 4 is blanked. Positions in the mask can therefore be used directly in the text.
    void fieldMask()
    {
        QCOMPARE(FieldMask(QStringLiteral("x;\"a;b\";y"), u';'), QStringLiteral(" ;     ; "));
        QCOMPARE(FieldMask(QString(), u';'), QString());
        // A blank separator still reads right (the mask itself is then all blanks).
        QCOMPARE(FieldCount(QStringLiteral("a \"b c\" d"), u' '), 3);
    }

    // Without a separator the text stays whole, although it then consists of one field only. With
    // a separator at the end, "a;" becomes empty. A caller that deletes fields in a loop therefore
    // cannot wait for the text to become empty.
    void deleteFirstField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no separator") << "abc"
                                      << "abc";
        QTest::newRow("separator last") << "a;"
                                        << "";
        QTest::newRow("three fields") << "a;b;c"
                                      << "b;c";
        QTest::newRow("quoted first field") << "\"x;y\";z"
                                            << "z";
        QTest::newRow("empty") << ""
                               << "";
    }
    // DeleteFirstField changes its argument in place, so the fetched local variable serves as both
    // input and result.
    void deleteFirstField()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        DeleteFirstField(text);
        QCOMPARE(text, expected);
    }

    void fieldLookups()
    {
        // Text a stands in fields 1 and 3 and the answer is 3, so the last match wins. Fields
        // count from 1, and -1 means not found. The third argument switches from whole fields to
        // beginnings: ab is no field here but begins field 4, abc.
        const QString list = QStringLiteral("a;b;a;abc");
        QCOMPARE(FieldIndex(list, QStringLiteral("a"), false), 3);
        QCOMPARE(FieldIndex(list, QStringLiteral("ab"), false), -1);
        QCOMPARE(FieldIndex(list, QStringLiteral("ab"), true), 4);
        // Every text begins with an empty one, yet an empty search finds the empty field 2 and not
        // the last field, y. Empty searches thus match empty fields only, even when looking for
        // beginnings.
        QCOMPARE(FieldIndex(QStringLiteral("x;;y"), QString(), true), 2);
        QCOMPARE(FieldIndex(QString(), QStringLiteral("a"), true), -1);
        // FieldIndexText takes the search text first and the list second, the reverse of
        // FieldIndex, and it ignores case. Both are plain strings, so swapping them would still
        // compile.
        QCOMPARE(FieldIndexText(QStringLiteral("B"), QStringLiteral("a;b;c")), 2);
        // Field 2 is compared without its quotes, and it is the answer although field 1 differs
        // from the search text in case alone.
        QCOMPARE(FieldIndexText(QStringLiteral("Ä"), QStringLiteral("ä;\"Ä\"")), 2);
        QCOMPARE(FieldIndexText(QStringLiteral("d"), QStringLiteral("a;b;c")), -1);
    }

    void fieldAsNumber()
    {
        // The fields are 1, x, -5, an empty one, the quoted 2;5, and EUR 1.234,50. There is no
        // field 7, so reading it shows that a missing field gives the fallback, just like the
        // unreadable field 2 and the empty field 4.
        const QString list = QStringLiteral("1;x;-5;;\"2;5\";EUR 1.234,50");
        QCOMPARE(FieldAsInt(list, 1, 9), 1);
        QCOMPARE(FieldAsInt(list, 2, 9), 9);
        QCOMPARE(FieldAsInt(list, 3, 9), -5);
        QCOMPARE(FieldAsInt(list, 4, 9), 9);
        QCOMPARE(FieldAsInt(list, 7, 9), 9);
        QCOMPARE(FieldAsFloat(list, 5, 2), 25.0); // "2;5" -> NumberChars "25"
        // Points are dropped as grouping and the comma is the decimal sign, so EUR 1.234,50 turns
        // into 1234,50 and is read as 1234.5.
        QCOMPARE(FieldAsFloat(list, 6, 2), 1234.5);
        QCOMPARE(FieldAsFloat(list, 4, 2), 2.0);
        QCOMPARE(FieldAsFloat(QStringLiteral("a;b;c;d;2,5 cm"), 5, 2), 2.5);
    }

    // --- Other splitting -----------------------------------------------------------------

    void plainField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected"); // fallback "d"
        // Number 0 reads field 1 here too. Just past the end there is a special step: field 4 of
        // a,b,c is still an empty text, and the fallback begins with field 5.
        for (const auto &[n, expected] : {std::pair{0, "a"}, std::pair{1, "a"}, std::pair{2, "b"},
                                          std::pair{3, "c"}, std::pair{4, ""}, std::pair{5, "d"}})
            QTest::addRow("a,b,c field %d", n) << "a,b,c"
                                               << "," << n << expected;
        // When the text ends with the separator, field 3 is the empty field behind it, and field 4
        // already gives the fallback. That is one step earlier, counted from the last filled field
        // plus its empty successor, than a reader of the a,b,c rows might expect.
        QTest::newRow("ending with sep, field 3") << "a,b,"
                                                  << "," << 3 << "";
        QTest::newRow("ending with sep, field 4") << "a,b,"
                                                  << "," << 4 << "d";
        // PlainField knows no quoting, unlike GetField: the comma between the quotes splits, and
        // field 2 is b followed by the closing quote.
        QTest::newRow("quotes are plain") << "\"a,b\",c"
                                          << "," << 2 << "b\"";
        QTest::newRow("long separator") << "a::b::c"
                                        << "::" << 2 << "b";
        QTest::newRow("long separator, last") << "a::b::c"
                                              << "::" << 3 << "c";
        QTest::newRow("empty field") << "a,,c"
                                     << "," << 2 << "";
        // An empty separator never splits, so the whole text is field 1, and field 2 gives the
        // fallback at once.
        QTest::newRow("empty separator") << "a,b"
                                         << "" << 1 << "a,b";
        QTest::newRow("empty separator, field 2") << "a,b"
                                                  << "" << 2 << "d";
    }
    void plainField()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(PlainField(text, n, sep, QStringLiteral("d")), expected);
    }

    // Counts plain fields, splits at a set of characters and looks for a character outside quotes;
    // none of these follow the rules of the quote-aware field lists above.
    void plainFieldCountAndSplit()
    {
        QCOMPARE(PlainFieldCount(QStringLiteral("a,b,c"), QStringLiteral(",")), 3);
        QCOMPARE(PlainFieldCount(QStringLiteral("a,b,"), QStringLiteral(",")), 3);
        // The count is one more than the number of separators found, except for empty text, which
        // has no fields.
        QCOMPARE(PlainFieldCount(QString(), QStringLiteral(",")), 0);
        // Overlapping separators are counted: aa is found in aaa at the first and at the second
        // letter, which makes 2 + 1 = 3.
        QCOMPARE(PlainFieldCount(QStringLiteral("aaa"), QStringLiteral("aa")), 3);

        // With false the new parts are appended, so old stays in front. Neighbouring separators
        // give no empty parts, and 3 is the greatest length of a part: cdef is cut to cde.
        QStringList list{QStringLiteral("old")};
        QVERIFY(
            SplitAtChars(QStringLiteral(" ab,,cdef; g"), QStringLiteral(" ,;"), list, false, 3));
        QCOMPARE(list, (QStringList{"old", "ab", "cde", "g"}));
        // With true the list is emptied first. A length of 0 means no limit, otherwise x would be
        // cut to nothing.
        SplitAtChars(QStringLiteral("x"), QStringLiteral(","), list, true, 0);
        QCOMPARE(list, QStringList{"x"});

        // Positions count from 1, with 0 for not found. The equals signs at 3 and 7 lie inside
        // double and single quotes, so the first free one is at 9.
        QCOMPARE(QuoteFreePos(QStringLiteral("a\"=\"'b='=c"), u'='), 9);
        QCOMPARE(QuoteFreePos(QStringLiteral("a=b"), u'='), 2);
        // A quote that is never closed hides the rest of the text.
        QCOMPARE(QuoteFreePos(QStringLiteral("'a=b"), u'='), 0);
    }

    // --- Replacing ------------------------------------------------------------------------

    void multiReplace_data()
    {
        // Entries of the two lists belong together by position. Each pair is applied to the whole
        // text before the next pair starts, so later pairs see the output of earlier ones.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("replacements");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("expected");
        // The replacement contains the search text. Such a pair is applied to the matches once and
        // its output is not searched again; repeating it would never end.
        QTest::newRow("& to &amp; does not grow")
            << "a&b&" << QStringList{"&"} << QStringList{"&amp;"} << false << "a&amp;b&amp;";
        // Here the replacement does not contain the search text, so replacing goes on until
        // nothing is left to find: aaaa, aaa, aa, a.
        QTest::newRow("aa to a repeats")
            << "aaaa" << QStringList{"aa"} << QStringList{"a"} << false << "a";
        QTest::newRow("odd count")
            << "aaaaa" << QStringList{"aa"} << QStringList{"a"} << false << "a";
        // Replacing ab in aab leaves ab again, formed by the untouched a on the left and the new
        // b. The search must therefore step back before the place just replaced.
        QTest::newRow("formed with left neighbour")
            << "aab" << QStringList{"ab"} << QStringList{"b"} << false << "b";
        // The mirrored case: in abb the new a joins with the b to its right, giving ab and then a.
        QTest::newRow("formed with right neighbour")
            << "abb" << QStringList{"ab"} << QStringList{"a"} << false << "a";
        QTest::newRow("deletion") << "<p>x</p>" << QStringList{"<p>", "</p>"}
                                  << QStringList{"", "<br>"} << false << "x<br>";
        // The first pair turns abc into bbc. The second then changes both b, the old one and the
        // new one, and gives ccc.
        QTest::newRow("pairs in order")
            << "abc" << QStringList{"a", "b"} << QStringList{"b", "c"} << false << "ccc";
        // Working from the end, aa at the second letter gives aaax. The inserted text begins with
        // aa, so the first a pairs with its neighbour once more, which gives aaxax.
        QTest::newRow("replacement begins with search, overlapping")
            << "aaa" << QStringList{"aa"} << QStringList{"aax"} << false << "aaxax";
        QTest::newRow("replacement contains search")
            << "abcabc" << QStringList{"b"} << QStringList{"xbx"} << false << "axbxcaxbxc";
        // Again from the end, the second and third letter become xaa, giving axaa. The x now
        // follows the first a, so no further match exists, whereas a pass from the front would
        // have given xaaa.
        QTest::newRow("contains search, no overlaps from the end")
            << "aaa" << QStringList{"aa"} << QStringList{"xaa"} << false << "axaa";
        QTest::newRow("ignore case, removal") << "6 J. und älter" << QStringList{"j.", "und"}
                                              << QStringList{"", "-"} << true << "6  - älter";
        QTest::newRow("ignore case, umlaut")
            << "+ÄLT. x" << QStringList{"+ält."} << QStringList{"-99"} << true << "-99 x";
        // With ignoreCase the replacement is inserted in lower case, so B arrives as b. Text that
        // is not replaced keeps its case.
        QTest::newRow("ignore case, replacement lower-cased")
            << "xAx" << QStringList{"a"} << QStringList{"B"} << true << "xbx";
        // When the replacement contains the search text, ignoreCase lowers the pair but not the
        // text being searched: the capital A is left alone and only the small a becomes ab.
        QTest::newRow("ignore case, insertion finds lower case only")
            << "A&a" << QStringList{"a"} << QStringList{"ab"} << true << "A&ab";
        QTest::newRow("case matters without ignoreCase")
            << "Vom vom" << QStringList{"Vom "} << QStringList{"vom "} << false << "vom vom";
        // An empty search text would match at every position, and a pair that changes nothing
        // would be found again for ever, so both this pair and the one in the next row are passed
        // over.
        QTest::newRow("empty search skipped")
            << "abc" << QStringList{""} << QStringList{"x"} << false << "abc";
        QTest::newRow("search equal replacement skipped")
            << "abc" << QStringList{"b"} << QStringList{"b"} << false << "abc";
        QTest::newRow("no pairs") << "abc" << QStringList{} << QStringList{} << false << "abc";
        QTest::newRow("empty text") << "" << QStringList{"a"} << QStringList{"b"} << false << "";
    }
    void multiReplace()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, searches);
        QFETCH(QStringList, replacements);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, expected);
        QCOMPARE(MultiReplace(text, searches, replacements, ignoreCase), expected);
    }

    // Lists of different length are refused with an exception, not cut to the shorter one. The
    // message is compared literally, so rewording it breaks this check.
    void multiReplaceListsMustMatch()
    {
        try {
            MultiReplace(QStringLiteral("abc"), {QStringLiteral("a")}, {}, false);
            // Reached only if MultiReplace returns normally.
            QFAIL("no error raised");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QStringLiteral("msr #args not equal"));
        }
    }

    // Resuming just before each replacement must give what restarting from the front
    // gives, for every pair whose replacement does not contain its search text.
    void multiReplaceMatchesRestartingLoop()
    {
        // The fixed seed gives the same texts on each run, so a failing round can be repeated.
        QRandomGenerator random(4711);
        // bounded(k) yields 0 to k - 1, hence the + 1: word(1, 3) draws bounded(3) and returns one
        // to three letters. A search text gets at least one letter, as empty ones are skipped by
        // MultiReplace.
        auto word = [&](int minLength, int maxLength) {
            QString w;
            const int length = minLength + int(random.bounded(maxLength - minLength + 1));
            // Just three letters make matches frequent, and the capital A lets ignoreCase matter.
            for (int i = 0; i < length; ++i)
                w += QChar(u"abA"[random.bounded(3)]);
            return w;
        };
        int compared = 0;
        for (int round = 0; round < 4000; ++round) {
            const QString text = word(0, 24);
            const QString s = word(1, 3);
            const QString r = word(0, 3);
            const bool ignoreCase = random.bounded(2) == 1;
            // MultiReplace inserts the replacement in lower case when it ignores case, so the
            // plain loop must use lowered texts too or the results would differ in case.
            const QString ls = ignoreCase ? s.toLower() : s;
            const QString lr = ignoreCase ? r.toLower() : r;
            // For such a pair the loop below would find its own output again without end, and
            // MultiReplace treats it by the other, single-pass rule. The lowered forms are tested,
            // so A to a is passed over when case is ignored.
            if (lr.contains(ls))
                continue;
            QString expected = text;
            int steps = 0;
            // The plain reference: search from the front after each replacement. With ignoreCase
            // the search runs on a lowered copy, but the position is used in the original text;
            // this works because lowering a, b and A keeps the length.
            for (qsizetype p;
                 (p = (ignoreCase ? expected.toLower() : expected).indexOf(ls)) >= 0;) {
                expected.replace(p, ls.size(), lr);
                // Some pairs end only after very many steps. Replacing ab by bba in fourteen a
                // followed by one b takes 2^14 - 1 = 16383 steps, since each a doubles the number
                // of b it passes.
                if (++steps > 10000)
                    break;
            }
            // The loop was cut off with 10001 steps, so expected is unfinished and must not be
            // compared.
            if (steps > 10000)
                continue;
            QCOMPARE(MultiReplace(text, {s}, {r}, ignoreCase), expected);
            ++compared;
        }
        // Guards against the two skips above emptying the test unnoticed: more than 1000 of the
        // 4000 rounds must really have been compared.
        QVERIFY(compared > 1000);
    }

    void multiReplaceLongText()
    {
        // A restarting loop needs time quadratic in the length for these.
        const QString as(200000, u'a');
        // Each replacement shortens the text by one letter, so 199999 of them are needed to get
        // down to a single a.
        QCOMPARE(MultiReplace(as, {QStringLiteral("aa")}, {QStringLiteral("a")}, false),
                 QStringLiteral("a"));
        const QString amps = QStringLiteral("x&").repeated(100000);
        QCOMPARE(MultiReplace(amps, {QStringLiteral("&")}, {QStringLiteral("&amp;")}, false),
                 QStringLiteral("x&amp;").repeated(100000));
        // ab -> bbaa needs 2^30 - 1 replacements on a^30 b: the bound stops it.
        const QString grown = MultiReplace(QString(30, u'a') + u'b', {QStringLiteral("ab")},
                                           {QStringLiteral("bbaa")}, false);
        // Each replacement adds two letters to the 31 at the start, so passing a million takes
        // about half a million replacements. The result is thus an unfinished text: when the bound
        // is hit, the call returns what it has and raises no error.
        QVERIFY(grown.size() > 1000000);
    }

    // ReplaceAll changes its last argument in place and does not search its own output, so aaa
    // doubles to six letters and stops. This differs from MultiReplace, which repeats a pair that
    // can form new matches.
    void replaceAllAndChar()
    {
        QString text = QStringLiteral("abcab");
        ReplaceAll(QStringLiteral("ab"), QStringLiteral("x"), text);
        QCOMPARE(text, QStringLiteral("xcx"));
        text = QStringLiteral("aaa");
        ReplaceAll(QStringLiteral("a"), QStringLiteral("aa"), text);
        QCOMPARE(text, QStringLiteral("aaaaaa"));
        // An empty search text and a replacement equal to the search text both leave the text as
        // it is; one comparison after the two calls covers both.
        ReplaceAll(QString(), QStringLiteral("x"), text);
        ReplaceAll(QStringLiteral("a"), QStringLiteral("a"), text);
        QCOMPARE(text, QStringLiteral("aaaaaa"));
        QCOMPARE(ReplaceChar(u'.', u',', QStringLiteral("1.2.3")), QStringLiteral("1,2,3"));
    }

    // --- Trimming ---------------------------------------------------------------------------

    void removeTrailingSeparator_data()
    {
        // At most one separator is removed from the end, in contrast to StripTrailingChar, which
        // takes the whole run.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("semicolon") << "a;"
                                   << "a";
        // Only the blank goes. The comma in front of it is a separator as well, but it stays.
        QTest::newRow("only one removed") << "a, "
                                          << "a,";
        for (const char *sep : {"\t", "&", "+", "-", "."})
            QTest::addRow("separator %s", sep) << QStringLiteral("a") + QLatin1String(sep) << "a";
        // CR LF counts as one separator and goes together; with two LF, as in a row below, just
        // the last one goes.
        QTest::newRow("CR LF") << "a\r\n"
                               << "a";
        QTest::newRow("LF alone") << "a\n"
                                  << "a";
        QTest::newRow("LF only text") << "\n"
                                      << "";
        QTest::newRow("CR LF only text") << "\r\n"
                                         << "";
        QTest::newRow("LF after LF") << "a\n\n"
                                     << "a\n";
        QTest::newRow("letter") << "ab"
                                << "ab";
        QTest::newRow("empty") << ""
                               << "";
    }
    void removeTrailingSeparator()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(RemoveTrailingSeparator(text), expected);
    }

    // StripTrailingChar and RemoveSuffix change their argument in place, whereas
    // EnsureTrailingBackslash returns the result, so the first two need a variable.
    void trimming()
    {
        QString text = QStringLiteral("a;;;");
        StripTrailingChar(text, u';');
        QCOMPARE(text, QStringLiteral("a"));
        // A text made up of nothing but the character is emptied; the search for its end must stop
        // at the front.
        text = QStringLiteral(";;");
        StripTrailingChar(text, u';');
        QCOMPARE(text, QString());

        text = QStringLiteral("file.txt");
        RemoveSuffix(text, QStringLiteral(".txt"));
        QCOMPARE(text, QStringLiteral("file"));
        // A suffix equal to the whole text leaves an empty text, while the shorter txt, which
        // lacks the point, is not touched.
        text = QStringLiteral(".txt");
        RemoveSuffix(text, QStringLiteral(".txt"));
        QCOMPARE(text, QString());
        text = QStringLiteral("txt");
        RemoveSuffix(text, QStringLiteral(".txt"));
        QCOMPARE(text, QStringLiteral("txt"));

        // Even an empty path gets a backslash, which on Windows turns "no folder" into the root of
        // the current drive.
        QCOMPARE(EnsureTrailingBackslash(QString()), QStringLiteral("\\"));
        QCOMPARE(EnsureTrailingBackslash(QStringLiteral("a")), QStringLiteral("a\\"));
        QCOMPARE(EnsureTrailingBackslash(QStringLiteral("a\\")), QStringLiteral("a\\"));

        QString head, rest;
        // Only the first break splits, and it belongs to neither part. The second one stays in
        // rest, so calling again with rest walks through the lines.
        SplitAtFirstBreak(QStringLiteral("a<br/>b<br/>c"), true, head, rest);
        QCOMPARE(head, QStringLiteral("a"));
        QCOMPARE(rest, QStringLiteral("b<br/>c"));
        SplitAtFirstBreak(QStringLiteral("a\r\nb"), false, head, rest);
        QCOMPARE(head, QStringLiteral("a"));
        QCOMPARE(rest, QStringLiteral("b"));
        // With false the br tag is ordinary text. No break is found, so head takes everything, and
        // rest is emptied: the b from the call before must not remain.
        SplitAtFirstBreak(QStringLiteral("a<br/>b"), false, head, rest);
        QCOMPARE(head, QStringLiteral("a<br/>b"));
        QCOMPARE(rest, QString());

        // Positions count from 1, and the search starts after the given one. In abcb the b stand
        // at 2 and 4: from 2 the answer is 4, from 4 it is 0 for none. Passing back the last
        // result therefore finds the next match. A negative start counts as the front.
        QCOMPARE(PosFrom(QStringLiteral("b"), QStringLiteral("abcb"), 0), 2);
        QCOMPARE(PosFrom(QStringLiteral("b"), QStringLiteral("abcb"), 2), 4);
        QCOMPARE(PosFrom(QStringLiteral("b"), QStringLiteral("abcb"), 4), 0);
        QCOMPARE(PosFrom(QStringLiteral("b"), QStringLiteral("abcb"), -1), 2);
    }

    void bodyOfHTML_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Tag names are found in any case, and the attributes of the body tag go with it.
        QTest::newRow("whole document") << "<html><BODY class=\"x\">hi</Body></HTML>"
                                        << "hi";
        // End tags are taken out, not used as a limit: the first closing body and the first
        // closing html tag vanish, and the b behind them stays, as do the second ones.
        QTest::newRow("only first end tags") << "<body>a</body>b</body></html></html>"
                                             << "ab</body></html>";
        QTest::newRow("no body") << "<p>x</p>"
                                 << "<p>x</p>";
        // A body tag that is never closed swallows the rest, so nothing is left.
        QTest::newRow("unclosed start tag") << "<body"
                                            << "";
    }
    void bodyOfHTML()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(BodyOfHTML(text), expected);
    }

    // --- Filling, shortening and picking ----------------------------------------------------

    void filling_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // An odd number of blanks puts the extra one on the right: 5 - 2 = 3 gives one in front
        // and two behind.
        QTest::newRow("center ab to 5") << "center"
                                        << "ab" << 5 << " ab  ";
        QTest::newRow("center abc to 5") << "center"
                                         << "abc" << 5 << " abc ";
        // CenterText always returns exactly width characters and cuts longer text at the end;
        // PadLeft below leaves longer text whole.
        QTest::newRow("center cuts") << "center"
                                     << "abcdef" << 3 << "abc";
        QTest::newRow("center empty") << "center"
                                      << "" << 2 << "  ";
        QTest::newRow("pad") << "pad"
                             << "7" << 3 << "  7";
        QTest::newRow("pad longer text") << "pad"
                                         << "1234" << 3 << "1234";
        // The dots already appear when the length equals the limit, and they come on top of it:
        // abc with limit 3 gives five characters. Callers must allow for the extra two.
        QTest::newRow("shorten at max") << "shorten"
                                        << "abc" << 3 << "abc..";
        QTest::newRow("shorten shorter") << "shorten"
                                         << "ab" << 3 << "ab";
        // This text has 7 characters, well under the limit of 10, and is still replaced as a whole
        // by four dots.
        QTest::newRow("shorten 0020") << "shorten"
                                      << "0020xyz" << 10 << "....";
    }
    void filling()
    {
        QFETCH(QString, function);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        // Names other than center and pad end in ShortenText, so rows for a further function need
        // a branch of their own here.
        if (function == u"center")
            QCOMPARE(CenterText(text, width), expected);
        else if (function == u"pad")
            QCOMPARE(PadLeft(text, width), expected);
        else
            QCOMPARE(ShortenText(text, width), expected);
    }

    void picking()
    {
        // Empty braces give an empty text, while a missing brace on either side gives a text of
        // one NUL character. Callers can tell the two apart only by testing for that character;
        // isEmpty is false for it.
        QCOMPARE(TextInBraces(QStringLiteral("a{b}c")), QStringLiteral("b"));
        QCOMPARE(TextInBraces(QStringLiteral("{}")), QString());
        QCOMPARE(TextInBraces(QStringLiteral("a{b")), QString(QChar(0)));
        QCOMPARE(TextInBraces(QStringLiteral("a}b")), QString(QChar(0)));

        // An empty prefix fits any text here that is not empty, but empty text begins with
        // nothing, not even the empty prefix. This differs from QString::startsWith.
        QVERIFY(!StartsWithText(QString(), QString(), false));
        QVERIFY(StartsWithText(QStringLiteral("abc"), QString(), false));
        QVERIFY(StartsWithText(QStringLiteral("Äbc"), QStringLiteral("äb"), true));
        QVERIFY(!StartsWithText(QStringLiteral("Abc"), QStringLiteral("ab"), false));

        // These lookups return list indexes from 0, unlike the field functions, which count from
        // 1. The last argument true ignores case, and an empty text finds the empty entry.
        const QStringList salutations{QStringLiteral("Frau"), QStringLiteral("Herr"), QString()};
        QCOMPARE(IndexOfText(QStringLiteral("Herr"), salutations, false), 1);
        QCOMPARE(IndexOfText(QString(), salutations, false), 2);
        QCOMPARE(IndexOfText(QStringLiteral("herr"), salutations, false), -1);
        QCOMPARE(IndexOfText(QStringLiteral("herr"), salutations, true), 1);
        // The roles are turned round: the list holds the prefixes, and the result says which of
        // them begins the text. Herrmann begins with Herr, entry 1.
        QCOMPARE(IndexOfPrefix(QStringLiteral("Herrmann"), salutations, false), 1);
        QCOMPARE(IndexOfPrefix(QStringLiteral("x"), {QStringLiteral("y")}, false), -1);

        // The flag of MatchPrefix means the opposite of the one above: true respects case, false
        // ignores it. With false, AB fits abcdef and leaves cdef in rest.
        QString rest = QStringLiteral("old");
        QCOMPARE(MatchPrefix(QStringLiteral("abcdef"), {QStringLiteral("x"), QStringLiteral("AB")},
                             false, rest),
                 1);
        QCOMPARE(rest, QStringLiteral("cdef"));
        // A miss empties rest instead of leaving the old value. A complete match empties it as
        // well, so only the returned index tells whether something was found.
        QCOMPARE(MatchPrefix(QStringLiteral("abcdef"), {QStringLiteral("AB")}, true, rest), -1);
        QCOMPARE(rest, QString());
        QCOMPARE(MatchPrefix(QStringLiteral("ab"), {QStringLiteral("ab")}, true, rest), 0);
        QCOMPARE(rest, QString());

        QCOMPARE(IfThenText(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
        QCOMPARE(IfThenText(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
        QCOMPARE(IntToText(-42), QStringLiteral("-42"));
        // Unreadable text gives -1, so the result alone does not separate it from a real -1.
        QCOMPARE(TextToIntOrMinus1(QStringLiteral("17")), 17);
        QCOMPARE(TextToIntOrMinus1(QStringLiteral("x")), -1);
        QCOMPARE(MinOf(3, -2), -2);
        QCOMPARE(MaxOf(3, -2), 3);
    }

    // --- Numbers in free text ---------------------------------------------------------------

    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // The text before and after the number is ignored, and a comma or a point serves as the
        // decimal sign.
        QTest::newRow("with unit") << "ca. 12,5 kg" << true << 12.5;
        QTest::newRow("negative") << "-3 Grad" << true << -3.0;
        QTest::newRow("label") << "Preis: 5" << true << 5.0;
        QTest::newRow("point") << "x 2.25" << true << 2.25;
        QTest::newRow("exponent") << "1e3x" << true << 1000.0;
        // A number with both a grouping point and a decimal comma is refused, not read in part.
        // FieldAsFloat does read this text, since it filters it through NumberChars first.
        QTest::newRow("grouped") << "EUR 1.234,50" << false << 0.0;
        QTest::newRow("no digits") << "abc" << false << 0.0;
        QTest::newRow("sign only") << "+" << false << 0.0;
        // The minus is taken as the start of the number, but b follows instead of a digit. Reading
        // fails there and does not go on to the 5.
        QTest::newRow("sign far from digits") << "a-b 5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // Starts at a value no failing row expects, which proves that TryReadNumber sets the
        // result to 0 when it fails and does not leave it untouched.
        double read = -1;
        QCOMPARE(TryReadNumber(text, read), ok);
        QCOMPARE(read, value);
        // ReadNumber returns 0 both for unreadable text and for a real zero; TryReadNumber is the
        // one that tells them apart.
        QCOMPARE(ReadNumber(text), value);
    }

    void numberChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("numberChars");
        QTest::addColumn<QString>("integerChars");
        // NumberChars keeps digits, minus signs and the rightmost comma; IntegerChars drops that
        // comma too. The decimals then run on into the integer: 1234,50 becomes 123450.
        QTest::newRow("money") << "EUR 1.234,50"
                               << "1234,50"
                               << "123450";
        QTest::newRow("rightmost comma stays") << "1,2,3"
                                               << "12,3"
                                               << "123";
        QTest::newRow("minus kept") << "a-1b"
                                    << "-1"
                                    << "-1";
        // A point counts as grouping even where it was meant as the decimal sign, so 12.5 becomes
        // 125, ten times the value.
        QTest::newRow("point dropped") << "12.5"
                                       << "125"
                                       << "125";
        QTest::newRow("nothing") << "abc"
                                 << ""
                                 << "";
    }
    void numberChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, numberChars);
        QFETCH(QString, integerChars);
        QCOMPARE(NumberChars(text), numberChars);
        QCOMPARE(IntegerChars(text), integerChars);
    }

    void numberConversions()
    {
        QCOMPARE(ReadInteger(QStringLiteral("Nr. 42"), 0), 42);
        QCOMPARE(ReadInteger(QStringLiteral("x"), 7), 7);
        // A minus between digits makes the text unreadable, so the fallback is returned, not 1 or
        // 12.
        QCOMPARE(ReadInteger(QStringLiteral("1-2"), 7), 7);

        QCOMPARE(CommaTextToFloat(QStringLiteral("12,5")), 12.5);
        QCOMPARE(CommaTextToFloat(QStringLiteral("12.5")), 12.5);
        // Comma and point are both accepted as the decimal sign, but not together: 1.234,5 gives
        // 0.0, the same result as plain letters. NumberTextToFloat shares this limit and differs
        // in ignoring text around the number.
        QCOMPARE(CommaTextToFloat(QStringLiteral("1.234,5")), 0.0);
        QCOMPARE(CommaTextToFloat(QStringLiteral("abc")), 0.0);
        QCOMPARE(NumberTextToFloat(QStringLiteral("EUR 12,50")), 12.5);
        QCOMPARE(NumberTextToFloat(QStringLiteral("-0.5 m")), -0.5);
        QCOMPARE(NumberTextToFloat(QStringLiteral("1.234,5 EUR")), 0.0);

        // A lone minus passes, so true does not guarantee that the text can be converted. The
        // minus may stand only in front, and plus signs and blanks are refused.
        QVERIFY(IsIntegerText(QStringLiteral("-")));
        QVERIFY(IsIntegerText(QStringLiteral("12")));
        QVERIFY(IsIntegerText(QStringLiteral("-12")));
        QVERIFY(!IsIntegerText(QString()));
        QVERIFY(!IsIntegerText(QStringLiteral("1-2")));
        QVERIFY(!IsIntegerText(QStringLiteral("+1")));
        QVERIFY(!IsIntegerText(QStringLiteral(" 1")));
    }

    void hexToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        // The value exceeds the 32-bit signed range and must still come out positive: eight digits
        // are not widened from a negative 32-bit number.
        QTest::newRow("eight digits") << "FF077568" << qint64(4278678888LL);
        QTest::newRow("lower case") << "ff" << qint64(255);
        QTest::newRow("sixteen digits") << "7FFFFFFFFFFFFFFF" << std::numeric_limits<qint64>::max();
        // Sixteen digits fill all 64 bits, and the highest one is the sign, so all F gives -1.
        // Anything longer gives 0 and does not wrap around.
        QTest::newRow("all bits") << "FFFFFFFFFFFFFFFF" << qint64(-1);
        QTest::newRow("seventeen digits") << "10000000000000000" << qint64(0);
        // One bad digit spoils the whole text; the leading 1 is not returned. A result of 0 may
        // therefore mean zero, empty, too long or unreadable.
        QTest::newRow("not hex") << "1G" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void hexToInt()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(HexToInt(text), value);
    }

    void formatFloatPattern_data()
    {
        // Patterns use a comma for groups and a point for decimals, while the output has them the
        // German way round: pattern #,##0.00 writes 1.234,50.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("four decimals") << "#######0.0000" << 2.5 << "2,5000";
        QTest::newRow("groups") << "###,###,##0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("negative with groups") << "#,##0.00" << -1234.5 << "-1.234,50";
        QTest::newRow("zero") << "#,##0.00" << 0.0 << "0,00";
        // Ties are rounded on the decimal digits and away from zero: 12.345 becomes 12,35 and
        // -12.345 becomes -12,35. Likewise 2.5 without decimals gives 3, where rounding to even
        // would give 2.
        QTest::newRow("half up on the written digits") << "0.00" << 12.345 << "12,35";
        QTest::newRow("half away from zero, negative") << "0.00" << -12.345 << "-12,35";
        QTest::newRow("no decimals") << "0" << 2.5 << "3";
        // Rounding can lengthen the integer part: 9.999 carries through all digits to 10,00.
        QTest::newRow("carry into a new digit") << "0.00" << 9.999 << "10,00";
        QTest::newRow("more digits than placeholders") << "0" << 123456.0 << "123456";
        // A value that rounds to zero loses its minus sign.
        QTest::newRow("negative rounds to zero") << "0.00" << -0.001 << "0,00";
        // The decimal comma disappears together with the last optional digit, so the text is 2 and
        // not 2 with a comma behind it.
        QTest::newRow("optional decimals dropped") << "0.##" << 2.0 << "2";
        QTest::newRow("optional decimals kept") << "0.0#" << 2.125 << "2,13";
        // A # before the point demands no digit, so 0.5 starts with the comma; a 0 in that place
        // would force one.
        QTest::newRow("no forced integer digit") << "#.00" << 0.5 << ",50";
        QTest::newRow("leading zeros") << "000" << 7.0 << "007";
        QTest::newRow("literals") << "0.00 'kg'" << 1.5 << "1,50 kg";
        QTest::newRow("literal prefix") << "EUR #,##0" << 1500.0 << "EUR 1.500";
        QTest::newRow("tiny value") << "0.00" << 1e-300 << "0,00";
        QTest::newRow("empty pattern") << "" << 12.5 << "12,5";
        // NaN is written as a word whatever the pattern says.
        QTest::newRow("NaN") << "0.00" << std::numeric_limits<double>::quiet_NaN() << "NAN";
    }
    void formatFloatPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatFloatPattern(pattern, value), text);
    }

    // --- Character classes ------------------------------------------------------------------

    void characterClasses_data()
    {
        QTest::addColumn<QString>("text");
        // Columns in order: NumberLike, Digits, Letters, WordText, NameText, Whitespace,
        // Identifier.
        QTest::addColumn<QString>("expected");
        // Empty text passes all seven tests, so callers that need content must check for emptiness
        // themselves.
        QTest::newRow("empty") << ""
                               << "TTTTTTT";
        QTest::newRow("digits") << "123"
                                << "TTFFFFT";
        // The comma, sign and point rows here pass as number-like only; the test looks at the
        // characters and not at whether they form a number.
        QTest::newRow("number") << "-1,5"
                                << "TFFFFFF";
        QTest::newRow("plus and point") << "+1.5"
                                        << "TFFFFFF";
        QTest::newRow("letters with umlauts") << "abcÄßÿ"
                                              << "FFTTTFT";
        // Minus and slash are allowed in words and names but not in identifiers. A blank, as in
        // the next row, is allowed in names alone.
        QTest::newRow("word") << "a-b/c"
                              << "FFFTTFF";
        QTest::newRow("name") << "Anna Maria"
                              << "FFFFTFF";
        QTest::newRow("white space") << " \t\r\n"
                                     << "FFFFFTF";
        // Point, underscore and digit are fine in an identifier and keep the text out of the other
        // classes.
        QTest::newRow("identifier") << "a.b_1"
                                    << "FFFFFFT";
        // In Windows-1252, code 156 is the letter oe, and it counts as one. The same letter under
        // its Unicode number, 339, does not: letters are looked for among the codes up to 255.
        QTest::newRow("code 156 is a letter") << QString(QChar(156)) << "FFTTTFT";
        QTest::newRow("oe above 255 is none") << "œ"
                                              << "FFFFFFF";
        // The multiplication and division signs lie in the middle of the Latin-1 letters (215 and
        // 247), so a simple range check would let them through.
        QTest::newRow("multiplication sign") << "×"
                                             << "FFFFFFF";
        QTest::newRow("division sign") << "÷"
                                       << "FFFFFFF";
    }
    void characterClasses()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Gathers seven answers into one text so that a failing row shows them together. The empty
        // QString in front makes each + append a character; without it the char16_t values would
        // be added as numbers.
        const QString actual = QString() + (IsNumberLike(text) ? u'T' : u'F') +
                               (IsDigits(text) ? u'T' : u'F') + (IsLetters(text) ? u'T' : u'F') +
                               (IsWordText(text) ? u'T' : u'F') + (IsNameText(text) ? u'T' : u'F') +
                               (IsWhitespace(text) ? u'T' : u'F') +
                               (IsIdentifier(text) ? u'T' : u'F');
        QCOMPARE(actual, expected);
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slash and colon") << "a/b:c"
                                         << "a_b_c";
        // Each of the 16 characters becomes one underscore, so the length is kept. Different names
        // can therefore end up the same.
        QTest::newRow("all unsafe characters") << "\"'*+,/:;<=>?[\\]|" << QString(16, u'_');
        QTest::newRow("umlauts stay") << "Müller"
                                      << "Müller";
        // Windows drops points and blanks at the end of a name, and the names of one or two points
        // mean folders. Trailing ones are therefore replaced, while those further in stay.
        QTest::newRow("dot") << "."
                             << "_";
        QTest::newRow("dot dot") << ".."
                                 << "__";
        QTest::newRow("trailing dot") << "name."
                                      << "name_";
        QTest::newRow("trailing blanks") << "name  "
                                         << "name__";
        QTest::newRow("inner dot and blank stay") << "a. b.c"
                                                  << "a. b.c";
        QTest::newRow("control characters") << "a\tb\x7f"
                                            << "a_b_";
        // CON, NUL, COM1 and LPT9 name devices on Windows, in any case and even with an extension.
        // The underscore goes in front, as one added behind the extension would not help.
        QTest::newRow("device") << "CON"
                                << "_CON";
        QTest::newRow("device in lower case with extension") << "nul.txt"
                                                             << "_nul.txt";
        QTest::newRow("numbered device") << "com1"
                                         << "_com1";
        QTest::newRow("printer port") << "LPT9"
                                      << "_LPT9";
        // Only a single digit makes a port a device name, and the whole name must match, so COM10
        // and CONSOLE stay as they are.
        QTest::newRow("not a device") << "COM10"
                                      << "COM10";
        QTest::newRow("longer name") << "CONSOLE"
                                     << "CONSOLE";
        // Empty text stays empty, so the result is a usable file name only if the input had
        // content.
        QTest::newRow("empty") << ""
                               << "";
    }
    void safeFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SafeFileName(text), expected);
    }

    void matchMask_data()
    {
        // A percent element has a type letter, a least length and a greatest length, with - for no
        // upper limit: %R14 takes one to four digits. Other characters must appear literally. The
        // runs column lists the text taken by each element, in order.
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("iso date") << "%R14-%R12-%R12"
                                  << "2024-1-15" << true << QStringList{"2024", "1", "15"};
        // A run is stored before its length is checked, so the 123 that makes the match fail is
        // the last entry. The letter in 24x in the next row is kept the same way.
        QTest::newRow("iso date, month too long")
            << "%R14-%R12-%R12"
            << "2024-123-1" << false << QStringList{"2024", "123"};
        QTest::newRow("iso date, letter") << "%R14-%R12-%R12"
                                          << "24x-1-1" << false << QStringList{"24x"};
        QTest::newRow("german date") << "%R12.%R12.%R14"
                                     << "1.5.2024" << true << QStringList{"1", "5", "2024"};
        QTest::newRow("german date, month too long")
            << "%R12.%R12.%R14"
            << "1.123.2024" << false << QStringList{"1", "123"};
        QTest::newRow("german date, year too long")
            << "%R12.%R12.%R14"
            << "1.5.20245" << false << QStringList{"1", "5", "20245"};
        // The second element needs a point behind it, and none follows. Its run has no end and is
        // not stored, unlike a run that is merely too long.
        QTest::newRow("german date, missing part") << "%R12.%R12.%R14"
                                                   << "1.5" << false << QStringList{"1"};
        // The two digits are always separate limits: 68 means six to eight, not sixty-eight, which
        // is why seven digits pass too.
        QTest::newRow("compact date") << "%R68"
                                      << "20240515" << true << QStringList{"20240515"};
        QTest::newRow("compact date, seven digits") << "%R68"
                                                    << "2024051" << true << QStringList{"2024051"};
        QTest::newRow("compact date, too short") << "%R68"
                                                 << "12345" << false << QStringList{"12345"};
        QTest::newRow("month name") << "%R12. %A3- %R24"
                                    << "5. Mai 2024" << true << QStringList{"5", "Mai", "2024"};
        // The blank that should end the month is missing, so Mai2024 is not stored and the list
        // stops after the day.
        QTest::newRow("month name, blank missing") << "%R12. %A3- %R24"
                                                   << "5. Mai2024" << false << QStringList{"5"};
        // With no literal between two elements, the first run ends where its type no longer fits:
        // abc ends at the 1.
        QTest::newRow("typed runs side by side") << "%A1-%R1-"
                                                 << "abc123" << true << QStringList{"abc", "123"};
        // An empty run is still stored, as an empty entry, even when the least length makes it
        // fail.
        QTest::newRow("empty run below minimum") << "%R1-"
                                                 << "" << false << QStringList{""};
        QTest::newRow("empty run allowed") << "%R0-"
                                           << "" << true << QStringList{""};
        QTest::newRow("literal then run") << "x%R1-"
                                          << "x5" << true << QStringList{"5"};
        QTest::newRow("literal missing") << "x%R1-"
                                         << "y5" << false << QStringList{};
        QTest::newRow("literals only") << "abc"
                                       << "abc" << true << QStringList{};
        QTest::newRow("literals differ") << "abc"
                                         << "abd" << false << QStringList{};
        QTest::newRow("white space run") << "%S1-"
                                         << " \t" << true << QStringList{" \t"};
        QTest::newRow("number run") << "%N1-"
                                    << "-1,5" << true << QStringList{"-1,5"};
        // A type letter without a rule of its own checks the length only, so letters, digits and
        // signs all pass.
        QTest::newRow("untested type") << "%Q1-"
                                       << "a1!" << true << QStringList{"a1!"};
        // An element needs its three characters after the percent sign; a shorter one at the end
        // of the mask fails and stores nothing.
        QTest::newRow("element cut short by the end") << "%R"
                                                      << "123" << false << QStringList{};
    }
    void matchMask()
    {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QFETCH(QStringList, runs);
        // The old entry proves that the list is emptied on each call, also when the match fails at
        // once. The second call shows that the list may be left out without changing the answer.
        QStringList list{QStringLiteral("old")};
        QCOMPARE(MatchMask(mask, text, &list), fits);
        QCOMPARE(list, runs);
        QCOMPARE(MatchMask(mask, text), fits);
    }

    // --- Escapes and encodings --------------------------------------------------------------

    void decodeEscapeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The word needs no mark at its end, so the y follows directly, and it yields a comma plus
        // a blank.
        QTest::newRow("komma") << "x#kommay"
                               << "x, y";
        QTest::newRow("newline") << "#newline"
                                 << "<br/>";
        // A backslash introduces a word just as # does.
        QTest::newRow("backslash newline") << "a\\newlineb"
                                           << "a<br/>b";
        QTest::newRow("semi") << "a\\semib"
                              << "a;b";
        QTest::newRow("braces") << "#cbok#cbc"
                                << "{k}";
        // This gives the entity and not the quote character itself, so the result is still meant
        // to be read as HTML, like the br tag for newline.
        QTest::newRow("quot") << "#quot"
                              << "&quot;";
        QTest::newRow("bslash") << "a\\bslashb"
                                << "a\\b";
        // The null word stands for nothing; it vanishes and leaves its neighbours joined.
        QTest::newRow("null") << "a#nullb"
                              << "ab";
        QTest::newRow("tabs and blanks") << "a#tabb\\tabc\\blankd"
                                         << "a b c d";
        QTest::newRow("plain") << "plain"
                               << "plain";
    }
    void decodeEscapeWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DecodeEscapeWords(text), expected);
    }

    void appendWithSeparator()
    {
        QString acc;
        // No separator is written while the text is still empty, so a loop can call this for each
        // part without treating the first one specially.
        AppendWithSeparator(acc, QStringLiteral("x"), QStringLiteral(";"));
        QCOMPARE(acc, QStringLiteral("x"));
        AppendWithSeparator(acc, QStringLiteral("y"), QStringLiteral(";"));
        QCOMPARE(acc, QStringLiteral("x;y"));
        acc.clear();
        // The word is decoded here too, but into CR LF, whereas DecodeEscapeWords turns it into a
        // br tag.
        AppendWithSeparator(acc, QStringLiteral("#newline"), QStringLiteral(";"));
        QCOMPARE(acc, QStringLiteral("\r\n"));
    }

    void specialChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // CR and LF get a percent code of their own, while the other control characters below
        // become numeric references such as &#9; for the tab.
        QTest::newRow("CR LF") << "a\r\nb"
                               << "a%%13$%%10$b";
        QTest::newRow("markup") << "<a href=\"x\">&</a>"
                                << "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;";
        QTest::newRow("tab") << "a\tb"
                             << "a&#9;b";
        QTest::newRow("umlauts and euro") << "Müller & Söhne €"
                                          << "Müller &amp; Söhne €";
        // The literal is split after \x01 because a hex escape takes in all hex digits that
        // follow: \x01b would be the single character 27.
        QTest::newRow("control characters as references") << QStringLiteral("a\x01"
                                                                            "b\x1F") +
                                                                 QChar(0) + QStringLiteral("c\v\f")
                                                          << "a&#1;b&#31;&#0;c&#11;&#12;";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Decoding must give back exactly what was encoded, so a character newly encoded on one side
    // needs its counterpart on the other.
    void specialChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(EncodeSpecialChars(text), encoded);
        QCOMPARE(DecodeSpecialChars(encoded), text);
    }

    void decodeSpecialChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("correct text stays") << "Müller"
                                            << "Müller";
        // The two UTF-8 bytes of ü, C3 and BC, were once read as two characters. The text is
        // turned back into bytes and decoded again.
        QTest::newRow("mis-decoded UTF-8 repaired") << "MÃ¼ller"
                                                    << "Müller";
        QTest::newRow("repair after entities") << "MÃ¼ller &amp; Co"
                                               << "Müller & Co";
        // In Windows-1252 the euro sign is byte 80, which may not stand alone in UTF-8. The bytes
        // are then not valid as a whole, and the text is kept without repairing just the part in
        // front.
        QTest::newRow("kept when the bytes are no UTF-8") << "Ã¼ €"
                                                          << "Ã¼ €";
        // This A with a macron has no byte in Windows-1252, so the text cannot have come from
        // misread bytes and is kept.
        QTest::newRow("kept beside a unit without a byte") << "Ã¼ Ā"
                                                           << "Ã¼ Ā";
        // The second byte of ß is 9F, which Windows-1252 shows as a character beyond 255. A repair
        // through Latin-1 alone would miss this row and the next three.
        QTest::newRow("sharp s through Windows-1252") << "StraÃŸe"
                                                      << "Straße";
        QTest::newRow("capital U umlaut through Windows-1252") << "Ãœbung"
                                                               << "Übung";
        QTest::newRow("capital A umlaut through Windows-1252") << "Ã„rger"
                                                               << "Ärger";
        QTest::newRow("euro through Windows-1252") << "â‚¬ 5"
                                                   << "€ 5";
        QTest::newRow("euro reference") << "&#8364; 5"
                                        << "€ 5";
        QTest::newRow("high reference") << "&#228;"
                                        << "ä";
        QTest::newRow("control reference of old data") << "a&#1;b"
                                                       << "a\x01"
                                                          "b";
        QTest::newRow("percent codes") << "%%13$%%10$"
                                       << "\r\n";
        // Decoding is repeated: the first step leaves &amp; and the second leaves &. A text that
        // is meant to show an entity literally therefore does not survive.
        QTest::newRow("entities decode repeatedly") << "&amp;amp;"
                                                    << "&";
        QTest::newRow("plain") << "abc"
                               << "abc";
    }
    void decodeSpecialChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DecodeSpecialChars(text), expected);
    }

    void smallDecoders()
    {
        // Percent codes stand for control characters only: 9 and 31 are decoded, while 32, the
        // blank, stays as written.
        QCOMPARE(DecodePercentCodes(QStringLiteral("a%%9$b%%31$%%32$")),
                 QStringLiteral("a\tb\x1f%%32$"));
        QCOMPARE(DecodePercentCodes(QStringLiteral("100%")), QStringLiteral("100%"));
        // The amp entity is deliberately absent from the result's changes: it stays encoded while
        // letters and symbols are decoded, so a later step can still tell it from real markup. The
        // no-break space becomes character A0, not a blank.
        QCOMPARE(DecodeHTMLEntities(QStringLiteral("&Auml;rger &amp; &euro;&nbsp;1 &copy;")),
                 QStringLiteral("Ärger &amp; €\u00A01 ©"));
    }

    void transliteration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("transliterated");
        QTest::addColumn<QString>("asciiName");
        QTest::newRow("n tilde") << "ñ"
                                 << "n"
                                 << "n";
        // Transliterate gives one letter for each of the 31, so positions stay valid, with æ
        // becoming a and þ becoming p. ToASCIIName writes ä, æ, ö, ø and ü as two letters and so
        // makes the text longer.
        QTest::newRow("all small letters") << "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ"
                                           << "aaaaaaaceeeeiiiidnoooooouuuuypy"
                                           << "aaaaaeaaeceeeeiiiidnoooooeoeuuuueypy";
        // Capitals pass through both functions unchanged, so a result is plain ASCII only if the
        // text was in lower case first.
        QTest::newRow("capitals unchanged") << "ÄÑÆ"
                                            << "ÄÑÆ"
                                            << "ÄÑÆ";
        QTest::newRow("division sign") << "÷"
                                       << "÷"
                                       << "÷";
        // The ß is changed by ToASCIIName alone, which writes ss.
        QTest::newRow("name") << "Müßig"
                              << "Mußig"
                              << "Muessig";
        QTest::newRow("nordic") << "Bjørn"
                                << "Bjorn"
                                << "Bjoern";
    }
    void transliteration()
    {
        QFETCH(QString, text);
        QFETCH(QString, transliterated);
        QFETCH(QString, asciiName);
        QCOMPARE(Transliterate(text), transliterated);
        QCOMPARE(ToASCIIName(text), asciiName);
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Each character that is not allowed becomes two underscores and a short code, here M for
        // the minus. A single underscore, as in a later row, is an ordinary character.
        QTest::newRow("minus") << "a-b"
                               << "a__Mb";
        QTest::newRow("dollar and slash") << "x$y/z"
                                          << "x__Dy__Sz";
        QTest::newRow("braces and equals") << "{k=v}"
                                           << "__X1k__EQv__X2";
        QTest::newRow("paragraph, hash, ampersand, backslash") << "§#&\\"
                                                               << "__P__C__A__B";
        QTest::newRow("already an identifier") << "ä.1_"
                                               << "ä.1_";
        QTest::newRow("empty") << ""
                               << "";
    }
    // DecodeIdentifier must undo each code, so a code added to one function belongs in the other
    // as well.
    void identifiers()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(EncodeIdentifier(text), encoded);
        QCOMPARE(DecodeIdentifier(encoded), text);
    }

    // A character without a code, such as a blank or a semicolon, makes the whole result the word
    // ERROR. No exception is raised, so callers have to compare the text.
    void identifierErrors()
    {
        QCOMPARE(EncodeIdentifier(QStringLiteral("a b")), QStringLiteral("ERROR"));
        QCOMPARE(EncodeIdentifier(QStringLiteral("a;b")), QStringLiteral("ERROR"));
    }

    // --- XML on plain text ------------------------------------------------------------------

    void elements_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("name");
        // k picks the k-th element of that name, counting from 1.
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("element");
        const QString xml = QStringLiteral("<r><v t=\"s\">one</v><v>two</v><w a=\"1\"/></r>");
        QTest::newRow("first, with attributes") << xml << "v" << 1 << "one"
                                                << "<v t=\"s\">one</v>";
        QTest::newRow("second, plain") << xml << "v" << 2 << "two"
                                       << "<v>two</v>";
        // Not found gives empty text from both functions. ElementText is also empty for an element
        // without content, as in the next row, so only ElementXML shows whether the element
        // exists.
        QTest::newRow("third, none") << xml << "v" << 3 << ""
                                     << "";
        QTest::newRow("empty element") << xml << "w" << 1 << ""
                                       << "<w a=\"1\"/>";
        QTest::newRow("outer element")
            << xml << "r" << 1 << "<v t=\"s\">one</v><v>two</v><w a=\"1\"/>" << xml;
        // The name must end after the v; the beginning of a longer tag name is not a match.
        QTest::newRow("longer name not taken") << "<vv>x</vv>"
                                               << "v" << 1 << ""
                                               << "";
        QTest::newRow("missing end tag") << "<a>x"
                                         << "a" << 1 << ""
                                         << "";
        // Nesting is not followed: the first closing tag ends the outer element, which cuts it
        // short. Elements that can contain their own name cannot be read this way.
        QTest::newRow("nested: first end tag closes") << "<a><a>x</a></a>"
                                                      << "a" << 1 << "<a>x"
                                                      << "<a><a>x</a>";
        // Content comes back still escaped, unlike attribute values, so the caller has to unescape
        // it once.
        QTest::newRow("no entity decoded") << "<a>&amp;</a>"
                                           << "a" << 1 << "&amp;"
                                           << "<a>&amp;</a>";
    }
    void elements()
    {
        QFETCH(QString, xml);
        QFETCH(QString, name);
        QFETCH(int, k);
        QFETCH(QString, text);
        QFETCH(QString, element);
        QCOMPARE(ElementText(xml, name, k), text);
        QCOMPARE(ElementXML(xml, name, k), element);
    }

    void attributes_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("attr");
        QTest::addColumn<QString>("value"); // fallback "f&lt;"
        QTest::newRow("unescaped") << "<cap v=\"a &amp; b\" />"
                                   << "v"
                                   << "a & b";
        // The fallback is unescaped just like a value that was found, so a fallback holding a
        // literal & must be passed in escaped form.
        QTest::newRow("missing gives unescaped fallback") << "<cap x=\"1\"/>"
                                                          << "v"
                                                          << "f<";
        // Only the first cap element is looked at; the attribute in the second does not help.
        QTest::newRow("later element not read") << "<cap x=\"1\"/><cap v=\"2\"/>"
                                                << "v"
                                                << "f<";
        // Values must stand in double quotes, although XML itself allows apostrophes too.
        QTest::newRow("apostrophes not read") << "<cap v='1'/>"
                                              << "v"
                                              << "f<";
        // The search ends with the tag, so text behind it that looks like an attribute is not
        // read.
        QTest::newRow("not after the tag") << "<cap a=\"1\">text v=\"2\""
                                           << "v"
                                           << "f<";
        // Looking for s must not stop at the end of fs, which would give 20.
        QTest::newRow("whole name only") << "<cap fs=\"20\" s=\"3\"/>"
                                         << "s"
                                         << "3";
        // If the closing quote is missing, the value runs to the end of the text instead of giving
        // the fallback.
        QTest::newRow("value to the end") << "<cap v=\"abc"
                                          << "v"
                                          << "abc";
        QTest::newRow("no element") << "<capx v=\"1\"/>"
                                    << "v"
                                    << "f<";
    }
    void attributes()
    {
        QFETCH(QString, xml);
        QFETCH(QString, attr);
        QFETCH(QString, value);
        QCOMPARE(AttributeValue(xml, QStringLiteral("cap"), attr, QStringLiteral("f&lt;")), value);
    }

    void attributeNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("asFloat");
        QTest::addColumn<qint64>("asInt");
        // Halves are rounded to the even neighbour: 12.5 gives 12, 3.5 gives 4 and -2.5 gives -2.
        // FormatFloatPattern rounds halves away from zero, so the two can differ by one.
        QTest::newRow("comma") << "12,5" << 12.5 << qint64(12);
        QTest::newRow("point") << "3.5" << 3.5 << qint64(4);
        QTest::newRow("negative half") << "-2,5" << -2.5 << qint64(-2);
        QTest::newRow("not a number") << "abc" << 0.0 << qint64(0);
    }
    void attributeNumbers()
    {
        QFETCH(QString, value);
        QFETCH(double, asFloat);
        QFETCH(qint64, asInt);
        const QString xml = QStringLiteral("<text fs=\"%1\"/>").arg(value);
        QCOMPARE(AttributeAsFloat(xml, QStringLiteral("text"), QStringLiteral("fs")), asFloat);
        QCOMPARE(AttributeAsInt(xml, QStringLiteral("text"), QStringLiteral("fs")), asInt);
        // A missing attribute reads as 0, like one that is not a number.
        QCOMPARE(AttributeAsFloat(xml, QStringLiteral("text"), QStringLiteral("x")), 0.0);
    }

    void xmlEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // The euro sign is carried as the currency sign, character A4, which is the place the euro
        // takes in ISO 8859-15.
        QTest::newRow("euro") << "€"
                              << "¤";
        // The & has to be escaped before the other characters, otherwise the & of each newly made
        // entity would be escaped again.
        QTest::newRow("entity text escaped once") << "&lt;"
                                                  << "&amp;lt;";
        QTest::newRow("markup and breaks") << "a\"<b>\n\r\t"
                                           << "a&quot;&lt;b&gt;&#10;&#13;&#9;";
        QTest::newRow("plain") << "Müller"
                               << "Müller";
    }
    void xmlEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(XMLEscape(text), escaped);
        // Going back turns each currency sign into a euro, so a text that really contains a
        // currency sign does not return unchanged.
        QCOMPARE(XMLUnescape(escaped), text);
    }

    void xmlUnescape()
    {
        QCOMPARE(XMLUnescape(QStringLiteral("&#65;&#255;&#34;")), QStringLiteral("Aÿ\""));
        // Numeric references are decoded up to 255; from 256 on they stay as written.
        // DecodeSpecialChars differs here and decodes the euro's 8364.
        QCOMPARE(XMLUnescape(QStringLiteral("&#256;")), QStringLiteral("&#256;"));
        QCOMPARE(XMLUnescape(QStringLiteral("no entities")), QStringLiteral("no entities"));
        // XMLUnescapePlain leaves the currency sign alone and otherwise decodes entities and
        // references, for texts in which that sign does not stand for the euro.
        QCOMPARE(XMLUnescapePlain(QStringLiteral("¤ &amp;")), QStringLiteral("¤ &"));
        QCOMPARE(XMLUnescapePlain(QStringLiteral("¤")), QStringLiteral("¤"));
        QCOMPARE(XMLUnescapePlain(QStringLiteral("&#10;")), QStringLiteral("\n"));
    }
};

// Creates a main function with a QCoreApplication, so the tests need no display. The moc output is
// included below because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestStringProcs)
#include "tst_stringprocs.moc"
