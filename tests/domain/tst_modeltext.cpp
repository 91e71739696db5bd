/*
 * Checks the cleaning of HTML texts and the reading, writing and searching of nested text groups.
 * The strip tests feed strings to the two static cleaners and to the setter that applies both. The
 * other tests build JSON with block and group, read it into a group or into the admin that holds
 * several groups, and look at structure, owners and the results of ByPath. Failing reads go
 * through readError, which turns the exception into a text, and must leave the former content as
 * it was.
 */
#include "KOBUError.h"
#include "KOBUModelText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Picks the function a row of strip_data is for; the rows carry it as int and strip() casts it
// back.
enum TStrip { Header, Fonts, Setter };

QString block(const QString &name, const QString &path)
{
    // The name is also put into the text, so a block can be recognised by its content: "G1a" gives
    // "<p>G1a</p>".
    return QStringLiteral(
               "{\"MTyp\":\"TEXT\",\"name\":\"%1\",\"path\":\"%2\",\"text\":\"<p>%1</p>\"}")
        .arg(name, path);
}

QString group(const QString &name, const QString &path, const QStringList &blocks,
              const QStringList &groups = {})
{
    // The arg call with several strings replaces in a single pass, so a percent sign inside the
    // nested blocks or groups is never taken for a marker. The key order is the one the group
    // writes.
    return QStringLiteral(
               "{\"MTyp\":\"TEXTE\",\"name\":\"%1\",\"path\":\"%2\",\"tbs\":[%3],\"tbg\":[%4]}")
        .arg(name, path, blocks.join(u','), groups.join(u','));
}

QStringList names(const QList<TKOBUModelBase *> &models)
{
    QStringList out;
    // Reads the name as a property because a ByPath result mixes blocks and groups, which share
    // just the base class here.
    for (TKOBUModelBase *m : models)
        out << m->property("Name").toString();
    return out;
}

// Reads aText into aTarget and answers the error text (empty when the read succeeded).
QString readError(THvkJSONData &aTarget, const QString &aText)
{
    try {
        // Text that is no array goes on as an object. Even unparsable text does, since object() of
        // an empty document gives an empty object.
        const QJsonDocument doc = QJsonDocument::fromJson(aText.toUtf8());
        if (aText.isEmpty())
            aTarget.SetAsJSON(QJsonValue(QJsonValue::Undefined));
        else
            aTarget.SetAsJSON(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    } catch (const EKOBUError &e) {
        return e.Message();
    }
    return {};
}

} // namespace

class TestModelText : public QObject
{
    Q_OBJECT

private slots:
    void strip_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("body without attributes")
            << int(Header) << "<html><head><title>t</title></head><body><p>a</p></body></html>"
            << "<p>a</p>";
        // The text is cut at "</html>" and loses "</body>", so the line break that stays is the
        // one between these two tags, not the last one.
        QTest::newRow("body with attributes")
            << int(Header)
            << "<html><body style=\"margin:0\" bgcolor=\"#fff\">text</body>\r\n</html>\r\n"
            << "text\r\n";
        QTest::newRow("upper case") << int(Header) << "<HTML><BODY>x</Body></HTML>"
                                    << "x";
        // Without a body start tag nothing is removed, not even the end tags.
        QTest::newRow("no body") << int(Header) << "<p>x</p></body></html>"
                                 << "<p>x</p></body></html>";
        QTest::newRow("cut at the first html end") << int(Header) << "<body>a</html>b</html>c"
                                                   << "a";
        // The start tag never closes, so there is no body to take out and the text stays whole.
        QTest::newRow("body start tag without >") << int(Header) << "<p>a</p><body class="
                                                  << "<p>a</p><body class=";
        QTest::newRow("lone <") << int(Header) << "a < b"
                                << "a < b";

        QTest::newRow("nested fonts")
            << int(Fonts)
            << "<font size=\"14\" name=\"Segoe UI\"><p>a<FONT color=red>b</FONT>c</p></font>"
            << "<p>abc</p>";
        // Removing "<font x>" joins the rest to "<font y>z</font>". The search must therefore look
        // again at the place where it cut.
        QTest::newRow("font tag formed across a removed one")
            << int(Fonts) << "<<font x>font y>z</font>"
            << "z";
        QTest::newRow("end tags only") << int(Fonts) << "a</font>b</FONT>"
                                       << "ab";
        // Complete tags go, but a start tag without ">" stays, and the search has to end there
        // instead of looping.
        QTest::newRow("font start tag without >") << int(Fonts) << "<font a>x</font><font size=3"
                                                  << "x<font size=3";
        QTest::newRow("lone <") << int(Fonts) << "1 < 2"
                                << "1 < 2";
        // Of 1001 start tags 1000 are removed and one stays, which bounds the work on odd input.
        // The end tag is removed nevertheless.
        QTest::newRow("at most 1000 start tags")
            << int(Fonts) << QStringLiteral("<font>").repeated(1001) + QStringLiteral("x</font>")
            << "<font>x";

        QTest::newRow("editor document")
            << int(Setter)
            << "<html><head></head><body lang=\"de\"><font size=\"14\" name=\"Segoe UI\"><p>Hallo "
               "<b>Welt</b></p></font></body></html>"
            << "<p>Hallo <b>Welt</b></p>";
        QTest::newRow("plain text") << int(Setter) << "nur Text"
                                    << "nur Text";
    }

    void strip()
    {
        QFETCH(int, which);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        switch (TStrip(which)) {
        case Header:
            QCOMPARE(TKOBUModelText::StripHTMLHeader(input), expected);
            break;
        case Fonts:
            QCOMPARE(TKOBUModelText::StripFontElements(input), expected);
            break;
        case Setter: {
            TKOBUModelText text;
            text.SetmyText(input);
            QCOMPARE(text.myText(), expected);
            // The reader goes through the same setter.
            TKOBUModelText read;
            // A text that comes in by JSON must be cleaned in the same way as one that is set
            // directly, or stored documents would keep their frame.
            QJsonObject obj{{"MTyp", "BASE"}, {"myText", input}};
            read.SetAsJSON(obj);
            QCOMPARE(read.myText(), expected);
            break;
        }
        }
    }

    void groupReadAndWritten()
    {
        const QString text =
            group(QStringLiteral("Turnier"), QStringLiteral("CTOU"),
                  {block("B1", "BBst"), block("B2", "TNGr"), block("B3", "BBst")},
                  {group("G1", "BBst", {block("G1a", "BBst")}), group("G2", "X", {})});
        TKOBUTextBlocks blocks;
        QVERIFY(blocks.SetAsJSONText(text));
        QCOMPARE(blocks.ErrorState, QString());
        QCOMPARE(blocks.Name, QStringLiteral("Turnier"));
        QCOMPARE(blocks.BlockList().Count(), 3);
        QCOMPARE(blocks.Groups().Count(), 2);
        QCOMPARE(blocks.BlockList().Item(0)->MasterModel(), &blocks);
        QCOMPARE(blocks.Groups().Item(0)->MasterModel(), &blocks);
        QCOMPARE(blocks.Groups().Item(0)->BlockList().Item(0)->Text, QStringLiteral("<p>G1a</p>"));
        QCOMPARE(blocks.GetAsJSONText(), text);

        // Blocks first, then groups, in order.
        const QList<TKOBUModelBase *> &bbst = blocks.ByPath(QStringLiteral("BBst"));
        // Only direct children are searched: G1a also has the path BBst but lies inside G1 and is
        // missing. B2 and G2 have other paths.
        QCOMPARE(names(bbst), (QStringList{"B1", "B3", "G1"}));
        // Equal addresses show that the list is built once and then kept. An empty result is kept
        // too, and looking it up must not move the lists handed out before.
        QCOMPARE(&blocks.ByPath(QStringLiteral("BBst")), &bbst);
        const QList<TKOBUModelBase *> &none = blocks.ByPath(QStringLiteral("nichts"));
        QVERIFY(none.isEmpty());
        QCOMPARE(&blocks.ByPath(QStringLiteral("nichts")), &none);

        // Read again, the lists are new: nothing may come from the old cache.
        QVERIFY(blocks.SetAsJSONText(group("Turnier", "CTOU", {block("N1", "BBst")})));
        QCOMPARE(names(blocks.ByPath(QStringLiteral("BBst"))), QStringList{"N1"});
        // The five former children have left the submodels; the new block is the only one.
        QCOMPARE(blocks.Submodels().size(), 1);

        auto added = std::make_unique<TKOBUTextBlock>();
        added->Name = QStringLiteral("N2");
        added->Path = QStringLiteral("BBst");
        // The call before has filled the cache for BBst, so AddBlock must drop or extend it;
        // otherwise N2 would not be found.
        blocks.AddBlock(std::move(added));
        QCOMPARE(names(blocks.ByPath(QStringLiteral("BBst"))), (QStringList{"N1", "N2"}));
    }

    void groupReadErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        const QString noData = QStringLiteral("Keine Daten für TextBlocks vorhanden!");
        QTest::newRow("{}") << "{}" << noData;
        QTest::newRow("no value") << "" << noData;
        QTest::newRow("array") << "[]" << noData;
        QTest::newRow("without tbg")
            << "{\"MTyp\":\"TEXTE\",\"name\":\"n\",\"path\":\"p\",\"tbs\":[]}"
            << "TextBlocks ohne Liste \"tbg\"";
        // An object in place of the array is reported like a missing list, not read as an empty
        // one.
        QTest::newRow("tbs not an array")
            << "{\"MTyp\":\"TEXTE\",\"name\":\"n\",\"path\":\"p\",\"tbs\":{},\"tbg\":[]}"
            << "TextBlocks ohne Liste \"tbs\"";
        // The block before it is fine, yet the error in the subgroup fails the whole read.
        QTest::newRow("empty subgroup") << group("n", "p", {block("x", "p")}, {"{}"}) << noData;
    }

    void groupReadErrors()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        TKOBUTextBlocks blocks;
        // The group is filled first and read without error, so that the failing read has something
        // to lose.
        QVERIFY(blocks.SetAsJSONText(group("Alt", "CTOU", {block("A1", "BBst")})));
        const QString before = blocks.GetAsJSONText();
        QCOMPARE(readError(blocks, json), error);
        // Nothing of the former content is lost.
        QCOMPARE(blocks.GetAsJSONText(), before);
        QCOMPARE(names(blocks.ByPath(QStringLiteral("BBst"))), QStringList{"A1"});
    }

    void admin()
    {
        TKOBUModelTextBlockAdmin admin;
        // The admin reads an array of objects, each holding one complete group under "tbs".
        QCOMPARE(readError(admin, QStringLiteral("[{\"tbs\":%1},{\"tbs\":%2}]")
                                      .arg(group("Turnier", "CTOU", {block("B1", "BBst")}),
                                           group("Prüfung", "CTOUP", {}))),
                 QString());
        QCOMPARE(admin.Paths(), (QStringList{"CTOU", "CTOUP"}));
        TKOBUTextBlocks *show = admin.Group(QStringLiteral("CTOU"));
        QVERIFY(show);
        QCOMPARE(show->MasterModel(), &admin);
        QCOMPARE(names(show->ByPath(QStringLiteral("BBst"))), QStringList{"B1"});
        // Group looks for the path of a group itself; BBst is the path of a block inside one.
        QVERIFY(!admin.Group(QStringLiteral("BBst")));
        // The groups are not part of what the admin writes.
        QCOMPARE(admin.GetAsJSONText(), QStringLiteral("{\"MTyp\":\"BASE\"}"));

        // Failing reads keep the groups.
        const QString noData = QStringLiteral("Keine Daten für ValueObject vorhanden!");
        QCOMPARE(readError(admin, QString()), noData);
        QCOMPARE(readError(admin, QStringLiteral("{}")), noData);
        // The same marker stands twice, so both elements hold a group with the path CTOU. The path
        // is the key in the admin and must be unique.
        QCOMPARE(
            readError(admin,
                      QStringLiteral("[{\"tbs\":%1},{\"tbs\":%1}]").arg(group("A", "CTOU", {}))),
            QStringLiteral("Duplicates not allowed: CTOU"));
        // The array itself is accepted here. The missing "tbs" fails one level down, hence the
        // message of the group and not of the admin.
        QCOMPARE(readError(admin, QStringLiteral("[{\"x\":1}]")),
                 QStringLiteral("Keine Daten für TextBlocks vorhanden!"));
        QCOMPARE(admin.Count(), 2);
        // The same pointer as before: a failing read must not even rebuild the groups.
        QCOMPARE(admin.Group(QStringLiteral("CTOU")), show);

        // Any other value empties it.
        QCOMPARE(readError(admin, QStringLiteral("{\"a\":1}")), QString());
        QCOMPARE(admin.Count(), 0);
        QVERIFY(admin.Submodels().isEmpty());
    }
};

// The tests handle plain data, so the main without GUI is enough.
QTEST_GUILESS_MAIN(TestModelText)
#include "tst_modeltext.moc"
