/*
 * Checks how templates with fields written <%name%> are merged with values, and how the dictionary
 * of those fields is filled, converted, stored and read back. A dictionary maps a field name to a
 * definition such as "E=F1"; a merge evaluates that definition against the counting source, which
 * looks up the HTML for the name and counts the call. The source is shared by all tests, so init()
 * must reset it before each of them. The dictionaries are local to the tests but use one common
 * factory.
 */
#include "HvkBasicInformationEvaluation.h"
#include "HvkBasicInformationFactory.h"
#include "HvkUtilHTMLForms.h"
#include "HvkUtilHTMLTokenDictionary.h"
#include "HvkUtilParamHelper.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers token 100 ("E=name") with the HTML held under that name and counts the
// evaluations per name.
class TCountingSource : public TBasicInterfacedObject, public IBasicInformationSource
{
public:
    // HTML by name. A name that is not in here evaluates to an empty text, not to an error.
    QHash<QString, QString> Values;
    QHash<QString, int> Counts;

    // Returns itself and leaves the chain alone, so evaluation takes place directly on this
    // object.
    IBasicInformationSource *CalcInformationTarget(TBasicInformationRedirector *,
                                                   TIBasicInformationSourceList *) override
    {
        return this;
    }
    void Evaluate(TBasicInformationEvaluation *Evaluation) override
    {
        // Parameter 1 is the text behind "E=", so for "E=F1" this is "F1".
        const QString name = Evaluation->GetParam(1)->GetAsString();
        // The index operator creates a missing entry with 0, so the first evaluation of a name
        // counts as 1.
        ++Counts[name];
        Evaluation->Value()->SetAsHTML(Values.value(name));
    }
    QString GetDisplayname() const override { return QStringLiteral("Counting"); }
    int GetImageIndex() const override { return -1; }
    IBasicUniversalValueRef Query(const TInformationQueryCommand &) override { return nullptr; }
    QObject *TheInstance() override { return nullptr; }
    void Prepare() override {}
};

// The text a merge puts in place of an unknown field: three question marks on both sides of the
// name, underlined. The literals are split because two question marks followed by "<" form a
// trigraph, which a compiler may turn into a brace; adjacent literals are joined only after that
// step.
QString Missing(const QString &aName)
{
    return QStringLiteral("<U>??"
                          "?") +
           aName +
           QStringLiteral("??"
                          "?</U>");
}

} // namespace

class TestTokenDictionary : public QObject
{
    Q_OBJECT

    THTMLInformationFactory &factory = HTMLInformationFactory();
    // One object for all tests of the class; its counters go on from test to test unless init()
    // clears them.
    std::shared_ptr<TCountingSource> source = std::make_shared<TCountingSource>();

    // A dictionary whose field Fn (and "f1", "A", "B") reads "E=<name>".
    void fill(THvHTMLTokenDictionary &aDic, const QStringList &aNames)
    {
        // "F1" becomes "E=F1". Names must not repeat, as Add() throws on one that is already
        // there.
        for (const QString &name : aNames)
            aDic.Add(name, QStringLiteral("E=") + name);
    }

private slots:
    // Qt Test calls this before each test function and before each data row.
    void init()
    {
        // F1 and F2 are plain values. The other three hold field references themselves: Self names
        // itself, and A and B name each other, which would go on forever if results were expanded
        // without a stop.
        source->Values = {{QStringLiteral("F1"), QStringLiteral("X")},
                          {QStringLiteral("F2"), QStringLiteral("Y")},
                          {QStringLiteral("Self"), QStringLiteral("<%Self%>")},
                          {QStringLiteral("A"), QStringLiteral("<%B%>")},
                          {QStringLiteral("B"), QStringLiteral("<%A%>")}};
        source->Counts.clear();
    }

    void merge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("twice in a line") << "a<%F1%>b<%F1%>c"
                                         << "aXbXc";
        // Unlike the value dictionary, field names are case-sensitive: only F1 was added, so f1 is
        // reported as missing.
        QTest::newRow("names are exact") << "<%f1%>|<%F1%>" << Missing("f1") + "|X";
        QTest::newRow("missing") << "<%Nix%>" << Missing("Nix");
        QTest::newRow("empty name") << "<%%>" << Missing("");
        // The first opening mark meets another one before any closing mark, so it stays as text
        // and the inner pair is still replaced.
        QTest::newRow("lone open kept") << "x <% y <%F1%> z"
                                        << "x <% y X z";
        QTest::newRow("open without close") << "<%F1%> <%F2"
                                            << "X <%F2";
        // The value of Self contains Self again; the reference is left standing instead of being
        // expanded once more.
        QTest::newRow("result holding its reference") << "<%Self%>!"
                                                      << "<%Self%>!";
        // A leads to B and B back to A. The merge must come to an end, and a reference to B is
        // what remains.
        QTest::newRow("A to B to A ends") << "<%A%>"
                                          << "<%B%>";
        // CR LF, LF and a lone CR each end a line on input. Output lines are joined with CR LF,
        // and the line break at the very end is dropped.
        QTest::newRow("lines") << "<%F1%>\r\n<%F2%>\n<%F1%>\rend\r\n"
                               << "X\r\nY\r\nX\r\nend";
        QTest::newRow("empty") << ""
                               << "";
    }
    void merge()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        THvHTMLTokenDictionary dic(&factory);
        fill(dic, {"F1", "F2", "Self", "A", "B"});
        QCOMPARE(dic.ReplaceInTemplate(text, source.get(), QStringLiteral("HTML")), expected);
    }

    void oneEvaluationPerNameAndLine()
    {
        THvHTMLTokenDictionary dic(&factory);
        fill(dic, {"F1", "F2"});
        QString line;
        // Each piece has 6 characters of field and 45 dots, 51 in all, so 20000 pieces make
        // 1,020,000 characters. F1 and F2 alternate and occur 10000 times each.
        for (int i = 0; i < 20000; ++i)
            line +=
                (i % 2 ? QStringLiteral("<%F1%>") : QStringLiteral("<%F2%>")) + QString(45, u'.');
        QVERIFY(line.size() > 1000000);
        const QString out = dic.ReplaceInTemplate(line + QStringLiteral("\r\n") + line,
                                                  source.get(), QStringLiteral("HTML"));
        // Two lines give two evaluations per name, although each name stands 20000 times in the
        // text. Results are reused within a line but not across lines.
        QCOMPARE(source->Counts.value(QStringLiteral("F1")), 2);
        QCOMPARE(source->Counts.value(QStringLiteral("F2")), 2);
        // 10000 fields F1 in each of two lines; the filler contains no X that could disturb the
        // count.
        QCOMPARE(out.count(u'X'), 20000);
    }

    void tokenBudget()
    {
        THvHTMLTokenDictionary dic(&factory);
        fill(dic, {"F1", "F2"});
        // The limit is static and so applies to every dictionary in the process.
        THvHTMLTokenDictionary::SetMaxMergeTokens(3);
        QString error;
        try {
            // One field on each of four lines: the fourth exceeds the limit of 3, which shows that
            // the count runs on across lines.
            dic.ReplaceInTemplate(QStringLiteral("<%F1%>\n<%F2%>\n<%F1%>\n<%F2%>"), source.get(),
                                  QStringLiteral("HTML"));
        } catch (const EHTMLMergeLimit &e) {
            error = e.Message();
        }
        // Restored before the check, because a failing QVERIFY2 returns at once and the tests that
        // follow would run with a limit of 3.
        THvHTMLTokenDictionary::SetMaxMergeTokens(THvHTMLTokenDictionary::DefaultMaxMergeTokens);
        QVERIFY2(error.startsWith(QStringLiteral("Zu viele Felder")), qPrintable(error));
        // The limit is per top-level merge: the next one starts afresh.
        QCOMPARE(
            dic.ReplaceInTemplate(QStringLiteral("<%F1%>"), source.get(), QStringLiteral("HTML")),
            QStringLiteral("X"));
    }

    void bodyOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only the text between the body tags is merged and returned, and it ends with CR LF,
        // unlike the result of the plain merge.
        QTest::newRow("lower case") << "<html><body><p><%F1%></p></body></html>"
                                    << "<p>X</p>\r\n";
        // The body starts behind the ">" of the tag, attributes included. Its own line breaks
        // stay, and one more is added at the end.
        QTest::newRow("upper case, attributes")
            << "<HTML><HEAD></HEAD><BODY class=\"a\">\r\n<h1><%F1%></h1>\r\n</BODY></HTML>"
            << "\r\n<h1>X</h1>\r\n\r\n";
        // Without a body tag the whole text counts as body.
        QTest::newRow("no body") << "<p><%F1%></p>"
                                 << "<p>X</p>\r\n";
    }
    void bodyOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        THvHTMLTokenDictionary dic(&factory);
        fill(dic, {"F1"});
        QCOMPARE(dic.ReplaceInTemplateBodyOnly(text, source.get(), QStringLiteral("HTML")),
                 expected);
    }

    void nextFieldName()
    {
        THvHTMLTokenDictionary dic(&factory);
        QCOMPARE(dic.NextFieldName(), QStringLiteral("F1"));
        fill(dic, {"F1", "F3"});
        // The lowest free number is taken, so the gap at 2 is filled before F4 is used.
        QCOMPARE(dic.NextFieldName(), QStringLiteral("F2"));
        // Adding a name twice is an error and does not overwrite the first definition.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, dic.Add(QStringLiteral("F1"), QStringLiteral("E=x")));
    }

    void convertFromOld()
    {
        THvHTMLTokenDictionary dic(&factory);
        const QString text = dic.ConvertFromOld(
            QStringLiteral("Am {#100=Datum;D} und {#100=DATUM;D}, {} {E=Ort;S}}\r\n{E=Ort;S}"));
        // The two date fields differ only in case and share F1. Empty braces and the surplus
        // closing brace stay as text. The same place definition becomes F2 on the first line and
        // F3 on the second, since fields are reused only within a line.
        QCOMPARE(text, QStringLiteral("Am <%F1%> und <%F1%>, {} <%F2%>}\r\n<%F3%>\r\n"));
        TBasicInformationInstance *f1 = dic.GetInstance(QStringLiteral("F1"));
        QVERIFY(f1);
        // The number behind "#" becomes the token; the rest is the parameter list, in the spelling
        // of the first occurrence.
        QCOMPARE(f1->Token(), 100);
        QCOMPARE(f1->ParamList()->AsOldString(), QStringLiteral("Datum;D"));
        QCOMPARE(dic.Count(), 3);
    }

    void clean()
    {
        THvHTMLTokenDictionary dic(&factory);
        fill(dic, {"F1", "F2", "F3"});
        // Removes the fields the text does not use, here F2. The lone opening mark does not hide
        // the F1 behind it.
        dic.Clean(QStringLiteral("<%F3%> <% <%F1%>"));
        QCOMPARE(dic.Names(), QStringList({"F1", "F3"}));
    }

    void asXML()
    {
        THvHTMLTokenDictionary dic(&factory);
        fill(dic, {"F10", "F2", "F1"});
        // Quotes, ampersand and angle brackets in a name have to be escaped in the XML and must
        // survive the way back.
        dic.Add(QStringLiteral("say \"hi\" & <go>"), QStringLiteral("E=Name;S"));
        const QString xml = dic.AsXML();
        // The fields are written by number, not in the order they were added; a plain text sort
        // would put F10 before F2. The quotes in the search keep "F1" from matching inside "F10".
        QVERIFY(xml.indexOf(u"\"F1\"") < xml.indexOf(u"\"F2\""));
        QVERIFY(xml.indexOf(u"\"F2\"") < xml.indexOf(u"\"F10\""));
        THvHTMLTokenDictionary back(&factory);
        back.SetAsXML(xml);
        QCOMPARE(back.Names(), dic.Names());
        QCOMPARE(back.AsXML(), xml);
        QCOMPARE(back.GetInstance(QStringLiteral("say \"hi\" & <go>"))->AsString(),
                 dic.GetInstance(QStringLiteral("say \"hi\" & <go>"))->AsString());

        // The element is not closed, so reading throws. The entries from the earlier read are gone
        // as well: a failed read leaves an empty dictionary.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, back.SetAsXML(QStringLiteral("<Fields><f n=\"F1\">")));
        QCOMPARE(back.Count(), 0);
        back.SetAsXML(QString());
        QCOMPARE(back.Count(), 0);
    }

    void streamAndFiles()
    {
        THvHTMLTokenDictionary dic(&factory);
        fill(dic, {"F1"});
        QBuffer in;
        in.open(QIODevice::ReadWrite);
        // Writing leaves the position at the end, yet the whole text is expected in the result, so
        // the merge must start from the beginning of the stream.
        in.write(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                     .encode(QStringLiteral("ä <%F1%>\r\nü")));
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        // Longer than the result of 8 characters. If the merge did not cut the stream, the
        // remaining z bytes would show up in the decoded text.
        out.write(QByteArray(100, 'z'));
        dic.ReplaceInStreamTemplate(&in, &out, source.get());
        // The output is rewound, so the caller can read it at once.
        QCOMPARE(out.pos(), 0);
        QCOMPARE(QStringDecoder(QStringConverter::Utf16).decode(out.readAll()),
                 QStringLiteral("ä X\r\nü\r\n"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("merged.html"));
        dic.ReplaceInTemplateAndSave(file, QStringLiteral("<%F1%>"), QStringLiteral("HTML"),
                                     source.get());
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), QByteArray("X\r\n"));
        // Missing directories are not created; a file that cannot be written is reported by an
        // exception.
        QVERIFY_THROWS_EXCEPTION(
            EKOBUError,
            dic.ReplaceInTemplateAndSave(dir.filePath("no/such/dir/x.html"), QStringLiteral("x"),
                                         QStringLiteral("HTML"), source.get()));
    }

    void displayFile()
    {
        THvHTMLTokenDictionary dic(&factory);
        dic.Add(QStringLiteral("F1"), QStringLiteral("E=Name;S"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("display.html"));
        // No source is passed, because the display file shows definitions instead of values. "~/"
        // is replaced by the given base address, a known field by the short name of its definition
        // on a coloured ground, and the unknown F9 by the usual missing text.
        dic.SaveToDisplayFile(QStringLiteral("<img src=\"~/a.png\"><%F1%><%F9%>"), file,
                              QStringLiteral("http://x/"));
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        // "E=" belongs to token 100, so the expected name is read from the factory instead of
        // being written out here.
        const QString def = factory.GetInformationDefById(100)->ShortName();
        QCOMPARE(QString::fromUtf8(read.readAll()),
                 QStringLiteral("<img src=\"http://x/a.png\"><SPAN style=\" background-color: "
                                "#E6F2FF\">") +
                     def + QStringLiteral("</SPAN>") + Missing("F9") + QStringLiteral("\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTokenDictionary)
#include "tst_tokendictionary.moc"
