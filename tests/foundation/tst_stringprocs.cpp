#include "HvkBasicStringProcs.h"
#include "KOBUError.h"

#include <QRandomGenerator>
#include <QTest>

class TestStringProcs : public QObject
{
    Q_OBJECT

private slots:
    // --- Quote-aware field lists ---------------------------------------------------------

    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("sep");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("unquote");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("field"); // read with fallback "x"

        const QChar semi = u';';
        QTest::newRow("empty text") << "" << semi << 1 << true << 0 << "x";
        QTest::newRow("a, field 1") << "a" << semi << 1 << true << 1 << "a";
        QTest::newRow("a, field 0 reads field 1") << "a" << semi << 0 << true << 1 << "a";
        QTest::newRow("a, field 2") << "a" << semi << 2 << true << 1 << "x";
        QTest::newRow("a;, field 1") << "a;" << semi << 1 << true << 2 << "a";
        QTest::newRow("a;, field 2 is the fallback") << "a;" << semi << 2 << true << 2 << "x";
        QTest::newRow("a;;b, field 2 empty") << "a;;b" << semi << 2 << true << 3 << "";
        QTest::newRow("a;;b, field 3") << "a;;b" << semi << 3 << true << 3 << "b";
        QTest::newRow("a;;b, field 4") << "a;;b" << semi << 4 << true << 3 << "x";
        QTest::newRow("quoted separator, unquoted")
            << "x;\"a;b\";y" << semi << 2 << true << 3 << "a;b";
        QTest::newRow("quoted separator, quotes kept")
            << "x;\"a;b\";y" << semi << 2 << false << 3 << "\"a;b\"";
        QTest::newRow("quoted separator, field 3")
            << "x;\"a;b\";y" << semi << 3 << true << 3 << "y";
        QTest::newRow("quoted value after =")
            << "k=\"a;b\";m=1" << semi << 1 << true << 2 << "k=\"a;b\"";
        QTest::newRow("quoted value after =, field 2")
            << "k=\"a;b\";m=1" << semi << 2 << true << 2 << "m=1";
        QTest::newRow("empty quoted value") << "a=\"\";b" << semi << 1 << true << 2 << "a=\"\"";
        QTest::newRow("empty quoted value, field 2") << "a=\"\";b" << semi << 2 << true << 2 << "b";
        QTest::newRow("empty quoted field") << "\"\";x" << semi << 1 << true << 2 << "";
        QTest::newRow("whole text quoted") << "\"a;b\"" << semi << 1 << true << 1 << "a;b";
        QTest::newRow("stray quote is text") << "abc\";def" << semi << 1 << true << 2 << "abc\"";
        QTest::newRow("stray quote, field 2") << "abc\";def" << semi << 2 << true << 2 << "def";
        QTest::newRow("stray quote, later quoted field")
            << "abc\";\"x;y\";z" << semi << 2 << true << 3 << "x;y";
        QTest::newRow("format element masked")
            << "<format>a;b</format>;c" << semi << 2 << true << 2 << "c";
        QTest::newRow("pa element masked")
            << "<pa>a;b</pa>" << semi << 1 << true << 1 << "<pa>a;b</pa>";
        QTest::newRow("format after another tag")
            << "<b>x</b><format>a;b</format>;c" << semi << 2 << true << 2 << "c";
        QTest::newRow("other element not masked")
            << "<b>a;b</b>" << semi << 2 << true << 2 << "b</b>";
        QTest::newRow("comma list") << "1,\"a,b\",3" << QChar(u',') << 2 << true << 3 << "a,b";
        QTest::newRow("caret list")
            << "/host=x^\"/p=a^b\"" << QChar(u'^') << 2 << true << 2 << "/p=a^b";
    }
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
        if (sep == u';') {
            QCOMPARE(SemiCount(text), count);
            if (unquote) {
                QCOMPARE(SemiField(text, n, QStringLiteral("x")), field);
                QStringList all;
                for (int i = 1; i <= count; ++i)
                    all << SemiField(text, i);
                QCOMPARE(SemiFields(text), all);
            }
        }
    }

    void fieldMask()
    {
        QCOMPARE(FieldMask(QStringLiteral("x;\"a;b\";y"), u';'), QStringLiteral(" ;     ; "));
        QCOMPARE(FieldMask(QString(), u';'), QString());
        // A blank separator still reads right (the mask itself is then all blanks).
        QCOMPARE(FieldCount(QStringLiteral("a \"b c\" d"), u' '), 3);
    }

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
    void deleteFirstField()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        DeleteFirstField(text);
        QCOMPARE(text, expected);
    }

    void fieldLookups()
    {
        const QString list = QStringLiteral("a;b;a;abc");
        QCOMPARE(FieldIndex(list, QStringLiteral("a"), false), 3);
        QCOMPARE(FieldIndex(list, QStringLiteral("ab"), false), -1);
        QCOMPARE(FieldIndex(list, QStringLiteral("ab"), true), 4);
        QCOMPARE(FieldIndex(QStringLiteral("x;;y"), QString(), true), 2);
        QCOMPARE(FieldIndex(QString(), QStringLiteral("a"), true), -1);
        QCOMPARE(FieldIndexText(QStringLiteral("B"), QStringLiteral("a;b;c")), 2);
        QCOMPARE(FieldIndexText(QStringLiteral("Ä"), QStringLiteral("ä;\"Ä\"")), 2);
        QCOMPARE(FieldIndexText(QStringLiteral("d"), QStringLiteral("a;b;c")), -1);
    }

    void fieldAsNumber()
    {
        const QString list = QStringLiteral("1;x;-5;;\"2;5\";EUR 1.234,50");
        QCOMPARE(FieldAsInt(list, 1, 9), 1);
        QCOMPARE(FieldAsInt(list, 2, 9), 9);
        QCOMPARE(FieldAsInt(list, 3, 9), -5);
        QCOMPARE(FieldAsInt(list, 4, 9), 9);
        QCOMPARE(FieldAsInt(list, 7, 9), 9);
        QCOMPARE(FieldAsFloat(list, 5, 2), 25.0); // "2;5" -> NumberChars "25"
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
        for (const auto &[n, expected] : {std::pair{0, "a"}, std::pair{1, "a"}, std::pair{2, "b"},
                                          std::pair{3, "c"}, std::pair{4, ""}, std::pair{5, "d"}})
            QTest::addRow("a,b,c field %d", n) << "a,b,c"
                                               << "," << n << expected;
        QTest::newRow("ending with sep, field 3") << "a,b,"
                                                  << "," << 3 << "";
        QTest::newRow("ending with sep, field 4") << "a,b,"
                                                  << "," << 4 << "d";
        QTest::newRow("quotes are plain") << "\"a,b\",c"
                                          << "," << 2 << "b\"";
        QTest::newRow("long separator") << "a::b::c"
                                        << "::" << 2 << "b";
        QTest::newRow("long separator, last") << "a::b::c"
                                              << "::" << 3 << "c";
        QTest::newRow("empty field") << "a,,c"
                                     << "," << 2 << "";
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

    void plainFieldCountAndSplit()
    {
        QCOMPARE(PlainFieldCount(QStringLiteral("a,b,c"), QStringLiteral(",")), 3);
        QCOMPARE(PlainFieldCount(QStringLiteral("a,b,"), QStringLiteral(",")), 3);
        QCOMPARE(PlainFieldCount(QString(), QStringLiteral(",")), 0);
        QCOMPARE(PlainFieldCount(QStringLiteral("aaa"), QStringLiteral("aa")), 3);

        QStringList list{QStringLiteral("old")};
        QVERIFY(
            SplitAtChars(QStringLiteral(" ab,,cdef; g"), QStringLiteral(" ,;"), list, false, 3));
        QCOMPARE(list, (QStringList{"old", "ab", "cde", "g"}));
        SplitAtChars(QStringLiteral("x"), QStringLiteral(","), list, true, 0);
        QCOMPARE(list, QStringList{"x"});

        QCOMPARE(QuoteFreePos(QStringLiteral("a\"=\"'b='=c"), u'='), 9);
        QCOMPARE(QuoteFreePos(QStringLiteral("a=b"), u'='), 2);
        QCOMPARE(QuoteFreePos(QStringLiteral("'a=b"), u'='), 0);
    }

    // --- Replacing ------------------------------------------------------------------------

    void multiReplace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("replacements");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("& to &amp; does not grow")
            << "a&b&" << QStringList{"&"} << QStringList{"&amp;"} << false << "a&amp;b&amp;";
        QTest::newRow("aa to a repeats")
            << "aaaa" << QStringList{"aa"} << QStringList{"a"} << false << "a";
        QTest::newRow("odd count")
            << "aaaaa" << QStringList{"aa"} << QStringList{"a"} << false << "a";
        QTest::newRow("formed with left neighbour")
            << "aab" << QStringList{"ab"} << QStringList{"b"} << false << "b";
        QTest::newRow("formed with right neighbour")
            << "abb" << QStringList{"ab"} << QStringList{"a"} << false << "a";
        QTest::newRow("deletion") << "<p>x</p>" << QStringList{"<p>", "</p>"}
                                  << QStringList{"", "<br>"} << false << "x<br>";
        QTest::newRow("pairs in order")
            << "abc" << QStringList{"a", "b"} << QStringList{"b", "c"} << false << "ccc";
        QTest::newRow("replacement begins with search, overlapping")
            << "aaa" << QStringList{"aa"} << QStringList{"aax"} << false << "aaxax";
        QTest::newRow("replacement contains search")
            << "abcabc" << QStringList{"b"} << QStringList{"xbx"} << false << "axbxcaxbxc";
        QTest::newRow("contains search, no overlaps from the end")
            << "aaa" << QStringList{"aa"} << QStringList{"xaa"} << false << "axaa";
        QTest::newRow("ignore case, removal") << "6 J. und älter" << QStringList{"j.", "und"}
                                              << QStringList{"", "-"} << true << "6  - älter";
        QTest::newRow("ignore case, umlaut")
            << "+ÄLT. x" << QStringList{"+ält."} << QStringList{"-99"} << true << "-99 x";
        QTest::newRow("ignore case, replacement lower-cased")
            << "xAx" << QStringList{"a"} << QStringList{"B"} << true << "xbx";
        QTest::newRow("ignore case, insertion finds lower case only")
            << "A&a" << QStringList{"a"} << QStringList{"ab"} << true << "A&ab";
        QTest::newRow("case matters without ignoreCase")
            << "Vom vom" << QStringList{"Vom "} << QStringList{"vom "} << false << "vom vom";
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

    void multiReplaceListsMustMatch()
    {
        try {
            MultiReplace(QStringLiteral("abc"), {QStringLiteral("a")}, {}, false);
            QFAIL("no error raised");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QStringLiteral("msr #args not equal"));
        }
    }

    // Resuming just before each replacement must give what restarting from the front
    // gives, for every pair whose replacement does not contain its search text.
    void multiReplaceMatchesRestartingLoop()
    {
        QRandomGenerator random(4711);
        auto word = [&](int minLength, int maxLength) {
            QString w;
            const int length = minLength + int(random.bounded(maxLength - minLength + 1));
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
            const QString ls = ignoreCase ? s.toLower() : s;
            const QString lr = ignoreCase ? r.toLower() : r;
            if (lr.contains(ls))
                continue;
            QString expected = text;
            int steps = 0;
            for (qsizetype p;
                 (p = (ignoreCase ? expected.toLower() : expected).indexOf(ls)) >= 0;) {
                expected.replace(p, ls.size(), lr);
                if (++steps > 10000)
                    break;
            }
            if (steps > 10000)
                continue;
            QCOMPARE(MultiReplace(text, {s}, {r}, ignoreCase), expected);
            ++compared;
        }
        QVERIFY(compared > 1000);
    }

    void multiReplaceLongText()
    {
        // A restarting loop needs time quadratic in the length for these.
        const QString as(200000, u'a');
        QCOMPARE(MultiReplace(as, {QStringLiteral("aa")}, {QStringLiteral("a")}, false),
                 QStringLiteral("a"));
        const QString amps = QStringLiteral("x&").repeated(100000);
        QCOMPARE(MultiReplace(amps, {QStringLiteral("&")}, {QStringLiteral("&amp;")}, false),
                 QStringLiteral("x&amp;").repeated(100000));
        // ab -> bbaa needs 2^30 - 1 replacements on a^30 b: the bound stops it.
        const QString grown = MultiReplace(QString(30, u'a') + u'b', {QStringLiteral("ab")},
                                           {QStringLiteral("bbaa")}, false);
        QVERIFY(grown.size() > 1000000);
    }
};

QTEST_GUILESS_MAIN(TestStringProcs)
#include "tst_stringprocs.moc"
