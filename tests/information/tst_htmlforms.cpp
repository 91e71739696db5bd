/*
 * Tests how a token's text is parsed, evaluated against a model and turned into HTML, and how
 * whole forms with such tokens are merged, saved and loaded. TTestModel supplies the properties
 * that tokens read by name, and its TTestList the nested items; evaluate() takes one token the
 * whole way from text to HTML. The tests with a _data method run once for each row, with the
 * expected text beside the input. All tests share one token factory, and the limit on merged
 * tokens is static, so a test that changes it has to put it back.
 */
#include "HvkBasicInformationEvaluation.h"
#include "HvkUtilHTMLForms.h"
#include "HvkUtilParamHelper.h"
#include "KOBUPropertyByName.h"

#include <QBuffer>
#include <QPointer>
#include <QTest>

#include <memory>
#include <vector>

// The model owns a list and the list points to models, so one of the two has to be declared ahead.
class TTestList;

// A model as the forms see it: plain and marked texts, numbers, a date, an object and a
// list.
class TTestModel : public THTMLInformationSource
{
    Q_OBJECT
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Notes MEMBER Notes)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(double Datum MEMBER Datum)
    Q_PROPERTY(double Betrag MEMBER Betrag)
    Q_PROPERTY(Qt::AlignmentFlag Align MEMBER Align)
    Q_PROPERTY(QObject *Owner MEMBER Owner)
    Q_PROPERTY(QObject *Items READ ItemsObject)
    KOBU_HTML_PROPERTY("Notes")
    KOBU_PROPERTY_ALIAS("Größe", "Betrag")

public:
    // Constructor and destructor are defined below TTestList, because the unique_ptr member needs
    // the complete type to delete the list.
    TTestModel();
    ~TTestModel() override;

    QObject *ItemsObject() const;
    TTestList &Items();

    int ID = 0;
    // Not marked as HTML, so its text is escaped on output: "A & B" becomes "A &amp; B".
    QString Name;
    // Named in KOBU_HTML_PROPERTY, so its markup goes into the result unescaped.
    QString Notes;
    bool Flag = false;
    // A day number with the time as its fraction; 0 means no date and gives an empty text.
    double Datum = 0;
    double Betrag = 0;
    // Qt::AlignRight has the value 2, which is what the token reads as text.
    Qt::AlignmentFlag Align = Qt::AlignRight;
    // Not owned; a test must keep the object alive as long as tokens are evaluated.
    QObject *Owner = nullptr;
    // The form list tokens merge this model into; the standard one when empty.
    std::unique_ptr<TMergableHTML> Form;

    TMergableHTML *GetHTMLTemplate(const QString &AName) override
    {
        // The base class is named explicitly, since an unqualified call would come back to this
        // override without end.
        return Form ? Form.get() : THTMLInformationSource::GetHTMLTemplate(AName);
    }

private:
    // Created in the constructor and not replaced, so Items() may dereference it without a check.
    std::unique_ptr<TTestList> fItems;
};

// A list of models, not owning them.
class TTestList : public THTMLInformationSource, public IBasicInformationSources
{
    Q_OBJECT
    Q_INTERFACES(IBasicInformationSources)

public:
    // A QPointer turns null when its model is destroyed, so the list holds no dangling address
    // when the items go first.
    QList<QPointer<TTestModel>> Models;

    void Clear() override { Models.clear(); }
    int GetCount() const override { return int(Models.size()); }
    // QList::value returns a null pointer for an index outside the list, where at() would assert.
    IBasicInformationSource *GetInfoItem(int idx) const override { return Models.value(idx); }
    void RemoveSource(int) override {}
};

TTestModel::TTestModel()
    : fItems(std::make_unique<TTestList>())
{}
TTestModel::~TTestModel() = default;
// Defined here because turning a TTestList pointer into a QObject pointer needs the complete
// class.
QObject *TTestModel::ItemsObject() const
{
    return fItems.get();
}
TTestList &TTestModel::Items()
{
    return *fItems;
}

class TestHTMLForms : public QObject
{
    Q_OBJECT

    THTMLInformationFactory &factory = HTMLInformationFactory();

    // A source that is not a THTMLInformationSource would be passed on as null by the cast. The
    // evaluation works on the instance's address, so the instance is declared first and outlives
    // it.
    QString evaluate(QObject *aSource, const QString &aToken)
    {
        TBasicInformationInstance instance(&factory);
        instance.SetAsString(aToken);
        TBasicInformationEvaluation evaluation(&instance);
        evaluation.evaluate(qobject_cast<THTMLInformationSource *>(aSource));
        return evaluation.ResultAsHTML();
    }

private slots:
    // The expected texts belong to the values set in objectProperty(): ID 7, Flag true, Datum
    // 45426, Betrag 1234.5, Owner the inner model and two items in the list.
    void objectProperty_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << "E=ID;I0"
                                 << "7";
        QTest::newRow("integer default") << "E=ID;I"
                                         << "7";
        // What a missing property gives depends on the letter: a text read gives ":n/a:", an
        // integer read in the next row -1.
        QTest::newRow("missing property") << "E=Missing;S"
                                          << ":n/a:";
        QTest::newRow("missing ordinal") << "E=Nix;I"
                                         << "-1";
        // The quotes keep "BJa;Nein" one parameter, the letter B followed by the texts for true
        // and false. Unquoted, the semicolon would make a third parameter, and the row "three
        // parameters" shows that this gives an empty text.
        QTest::newRow("boolean choice") << "E=Flag;\"BJa;Nein\""
                                        << "Ja";
        QTest::newRow("boolean") << "E=Flag;B"
                                 << "T";
        QTest::newRow("date") << "E=Datum;D0dd.mm.yyyy"
                              << "14.05.2024";
        QTest::newRow("date E") << "E=Datum;E"
                                << "2024-05-14";
        // The part after @ is an output format, applied to the text that the D read has produced.
        QTest::newRow("date with output format") << "E=Datum;D@Ddd.mm.yyyy"
                                                 << "14.05.2024";
        // The pattern is written with a comma for groups and a point for decimals, the result has
        // them the German way round: 1234.5 becomes 1.234,50.
        QTest::newRow("float pattern") << "E=Betrag;F#,##0.00"
                                       << "1.234,50";
        QTest::newRow("float without pattern") << "E=Betrag;F"
                                               << "";
        QTest::newRow("alias") << "E=Größe;F0.0"
                               << "1234,5";
        QTest::newRow("number read as text") << "E=Betrag;S"
                                             << "1234,5";
        QTest::newRow("boolean read as text") << "E=Flag;S"
                                              << "True";
        QTest::newRow("enumeration read as text") << "E=Align;S"
                                                  << "2";
        QTest::newRow("object read as text") << "E=Items;S"
                                             << "";
        QTest::newRow("default letter") << "E=Name"
                                        << "A &amp; B &lt;c&gt; &quot;d&quot;";
        QTest::newRow("escaped") << "E=Name;S"
                                 << "A &amp; B &lt;c&gt; &quot;d&quot;";
        QTest::newRow("marked goes in as it is") << "E=Notes;S"
                                                 << "<b>fett</b>";
        // Only the value is escaped, the affixes from the output format stay markup. Escaping
        // after they were added would show the <i> as text.
        QTest::newRow("prefix stays markup") << "E=Name;S@S;;;;;;<i>;</i>"
                                             << "<i>A &amp; B &lt;c&gt; &quot;d&quot;</i>";
        QTest::newRow("through an object") << "E=Owner;OName"
                                           << "Inner &amp; Co";
        // What follows the letter O is again a property with its letter, read from the object:
        // "ID;I00" on the owner with ID 8 gives 08.
        QTest::newRow("through an object, letter") << "E=Owner;\"OID;I00\""
                                                   << "08";
        // The break follows each item, the last one too.
        QTest::newRow("list") << "E=Items;\"LName;S\""
                              << "Inner &amp; Co<br>Zweiter<br>";
        QTest::newRow("wrong letter") << "E=Name;Q"
                                      << "wrong format char Q";
        QTest::newRow("three parameters") << "E=Name;S;x"
                                          << "";
        // Adding 9000 years to 2024 would lead to 11024. The failure comes back as text that names
        // the token's parameters, so one bad token does not stop the page.
        QTest::newRow("calc out of range")
            << "E=Datum;D<format>D<calc unit=\"y\" value=\"9000\"></format>"
            << "Fehler bei \"Datum=D\"";
        // The escape \semi puts a semicolon into the text where a plain one would separate
        // parameters. In a text token #newline becomes <br/>; in an output format it becomes CR
        // LF, as a row of outputFormat shows.
        QTest::newRow("text token") << "/T=a\\semib#newline"
                                    << "a;b<br/>";
        // The five parameters are the left token, the operator, the right token and the tokens for
        // true and false. Flag read with B gives "T", which equals the text token "T".
        QTest::newRow("conditional true") << "IIF=\"E=Flag;B\";eq;\"/T=T\";\"/T=ja\";\"/T=nein\""
                                          << "ja";
        // An unknown operator counts as not fulfilled, so the last token is taken.
        QTest::newRow("conditional undefined operator")
            << "IIF=\"E=Flag;B\";xx;\"/T=T\";\"/T=ja\";\"/T=nein\""
            << "nein";
        // 7 is greater than 5, so the name is chosen; the format after the closing quote belongs
        // to the whole token and wraps the chosen result in brackets.
        QTest::newRow("conditional with format")
            << "IIF=\"E=ID;I\";gt;\"/T=5\";\"E=Name;S\";\"/T=klein\"@S;;;;;;[;]"
            << "[A &amp; B &lt;c&gt; &quot;d&quot;]";
    }
    // The models are built anew for each row, so no row sees what another one left behind.
    void objectProperty()
    {
        QFETCH(QString, token);
        QFETCH(QString, expected);
        TTestModel model;
        TTestModel inner;
        TTestModel second;
        model.ID = 7;
        model.Name = QStringLiteral("A & B <c> \"d\"");
        model.Notes = QStringLiteral("<b>fett</b>");
        model.Flag = true;
        model.Datum = 45426; // 14.05.2024
        model.Betrag = 1234.5;
        model.Owner = &inner;
        inner.ID = 8;
        inner.Name = QStringLiteral("Inner & Co");
        second.Name = QStringLiteral("Zweiter");
        model.Items().Models = {&inner, &second};
        QCOMPARE(evaluate(&model, token), expected);
    }

    // A fresh model has Datum 0, Flag false and no owner: the date formats give nothing and the
    // choice takes its second text.
    void zeroDate()
    {
        TTestModel model;
        QCOMPARE(evaluate(&model, QStringLiteral("E=Datum;D0dd.mm.yyyy")), QString());
        QCOMPARE(evaluate(&model, QStringLiteral("E=Datum;E")), QString());
        QCOMPARE(evaluate(&model, QStringLiteral("E=Flag;\"BJa;Nein\"")), QStringLiteral("Nein"));
        // Without the object on the path.
        QCOMPARE(evaluate(&model, QStringLiteral("E=Owner.Name;S")), QStringLiteral("n/a"));
        // The missing owner gives 0 here, unlike a missing property, whose integer read gives -1.
        QCOMPARE(evaluate(&model, QStringLiteral("E=Owner.ID;I")), QStringLiteral("0"));
        QCOMPARE(evaluate(&model, QStringLiteral("E=Owner;OName")), QString());
    }

    // Fields of a format are separated by semicolons: first the kind letter with its pattern, then
    // width, alignment, the extraction with its two arguments, prefix, suffix and the text for an
    // empty result.
    void outputFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty format") << "a<b"
                                      << "" << true << "a&lt;b";
        QTest::newRow("upper") << "abc"
                               << "SU" << false << "ABC";
        QTest::newRow("lower kind letter") << "ABC"
                                           << "sL" << false << "abc";
        QTest::newRow("capitalised") << "anna meier"
                                     << "SC" << false << "Anna Meier";
        // Counts from 1: three characters from the second on, so "Hallo Welt" gives "all".
        QTest::newRow("C extraction") << "Hallo Welt"
                                      << "S;;;C;2;3" << false << "all";
        QTest::newRow("W extraction") << "Anna Maria Meier"
                                      << "S;;;W;2" << false << "Maria";
        QTest::newRow("W out of range") << "Anna"
                                        << "S;;;W;3" << false << "";
        // With a separator in the sixth field the pieces are no longer words: split at the line
        // break, the second piece is "c d".
        QTest::newRow("W at new lines") << "a b\r\nc d"
                                        << "S;;;W;2;#newline" << false << "c d";
        // The number is picked out of the surrounding text, and without a pattern it is written
        // with groups and two decimals.
        QTest::newRow("number") << "EUR 1.234,5"
                                << "#" << false << "1.234,50";
        // Here the comma groups and the point is the decimal sign, so the value is 1234.5; the
        // pattern has no groups and the output uses a decimal comma.
        QTest::newRow("number point") << "1,234.5"
                                      << "#0.0" << false << "1234,5";
        // A text without a number counts as 0 and is still formatted.
        QTest::newRow("number zero kind") << "x"
                                          << "0" << false << "0,00";
        QTest::newRow("N with P") << "1234,5"
                                  << "NP#,##0.00" << false << "1.234.50";
        QTest::newRow("N P alone") << "5"
                                   << "NP" << false << "";
        // May lies in the second quarter, and the slash of the pattern comes out as the German
        // date separator, a point.
        QTest::newRow("date quarter") << "14.05.2024"
                                      << "Dq/yyyy" << false << "2.2024";
        QTest::newRow("date sort key") << "14.05.2024"
                                       << "Dx" << false << "#545730000000000";
        // The calc tag is taken out of the pattern and applied to the date first: 14 + 7 days
        // gives the 21st.
        QTest::newRow("date calc")
            << "14.05.2024"
            << "Ddd.mm.yyyy<calc unit=\"d\" value=\"7\">" << false << "21.05.2024";
        QTest::newRow("date empty") << ""
                                    << "D" << false << "";
        QTest::newRow("time") << "14.05.2024 10:30:15"
                              << "T" << false << "10:30:15";
        QTest::newRow("date and time") << "14.05.2024 10:30:15"
                                       << "Z" << false << "2024-05-14 10:30:15";
        QTest::newRow("other kind") << "x"
                                    << "Q" << false << "";
        // Four spaces are missing to the width of 6, two go on each side.
        QTest::newRow("centre") << "ab"
                                << "S;6;C" << false << "  ab  ";
        // The width is also a maximum: a longer text loses its end.
        QTest::newRow("centre cuts") << "abcdef"
                                     << "S;3;C" << false << "abc";
        // Without a width the alignment only trims, and does so on both sides.
        QTest::newRow("left trims") << "  ab  "
                                    << "S;;L" << false << "ab";
        QTest::newRow("right") << "ab"
                               << "S;5;R" << false << "   ab";
        // The width is capped at 10000 characters, 9998 spaces and the two letters. Otherwise a
        // number in a format could ask for gigabytes.
        QTest::newRow("huge width") << "ab"
                                    << "S;2000000000;R" << false << QString(9998, u' ') + "ab";
        QTest::newRow("wrapped") << "x"
                                 << "S;;;;;;(;)" << false << "(x)";
        // An empty text gets no affixes, so no stray brackets appear around a missing value.
        QTest::newRow("empty not wrapped") << ""
                                           << "S;;;;;;(;)" << false << "";
        // The ninth field replaces an empty text and is not wrapped either.
        QTest::newRow("dash for empty") << ""
                                        << "S;;;;;;(;);-" << false << "-";
        QTest::newRow("affix new line") << "x"
                                        << "S;;;;;;#newline;#tab" << false << "\r\nx\t";
        QTest::newRow("escaped, affixes markup") << "A & B"
                                                 << "S;;;;;;<b>;</b>" << true << "<b>A &amp; B</b>";
        // When the text equals the tenth field, the ninth is written instead. The comparison uses
        // the text before escaping; "A&amp;B" would not match "A&B".
        QTest::newRow("field 10 unescaped") << "A&B"
                                            << "S;;;;;;;;leer;A&B" << true << "leer";
        // The space becomes U+00A0 and the hyphen U+2011, so the line cannot break at either.
        QTest::newRow("no-break") << "a b-c"
                                  << "S;;;;;;;;;;;;y" << false
                                  << QString("a") + QChar(0x00A0) + "b" + QChar(0x2011) + "c";
    }
    void outputFormat()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(bool, escape);
        QFETCH(QString, expected);
        QCOMPARE(ApplyOutputFormat(text, format, escape), expected);
    }

    // The columns are the token number found from the name, the parameters written back as an old
    // string and the output format.
    void tokenText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("token");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("format");
        QTest::newRow("format tail") << "E=Datum;D<format>Ddd.mm.yyyy</format>" << 100 << "Datum;D"
                                     << "Ddd.mm.yyyy";
        // An @ outside quotes starts the output format, so an unquoted mail address loses its end
        // to it; the next row shows that quotes prevent this.
        QTest::newRow("at splits") << "/T=info@example.com" << 50105 << "info"
                                   << "example.com";
        QTest::newRow("quoted at stays") << "/T=\"info@example.com\"" << 50105 << "info@example.com"
                                         << "";
        // With nothing after it the @ starts no format and stays part of the parameter.
        QTest::newRow("at at the end") << "E=x@" << 100 << "x@"
                                       << "";
        QTest::newRow("equals inside quotes") << "E=\"a=b\";S" << 100 << "a=b;S"
                                              << "";
        QTest::newRow("number") << "123=x" << 123 << "x"
                                << "";
        QTest::newRow("local name") << "Offizielle=R;\", \"" << 8201 << "R;, "
                                    << "";
        // An unknown name gives the token -1, but its parameters are kept.
        QTest::newRow("unknown name") << "LHTML=x" << -1 << "x"
                                      << "";
    }
    void tokenText()
    {
        QFETCH(QString, text);
        QFETCH(int, token);
        QFETCH(QString, params);
        QFETCH(QString, format);
        TBasicInformationInstance instance(&factory);
        instance.SetAsString(text);
        QCOMPARE(instance.Token(), token);
        QCOMPARE(instance.ParamList()->AsOldString(), params);
        QCOMPARE(instance.Format(), format);
    }

    // The text starts like a stored token but its elements are not closed. It is not refused with
    // an exception: the instance becomes the text token 50105, whose text is the error message, so
    // the fault shows on the page.
    void brokenStoredToken()
    {
        TBasicInformationInstance instance(&factory);
        instance.SetAsString(QStringLiteral("<TI ID=\"100\" ><rd>"));
        QCOMPARE(instance.Token(), 50105);
        TTestModel model;
        TBasicInformationEvaluation evaluation(&instance);
        evaluation.evaluate(&model);
        QVERIFY2(evaluation.ResultAsHTML().startsWith(QStringLiteral("Kein gültiges Token")),
                 qPrintable(evaluation.ResultAsHTML()));
    }

    // The items have the IDs 10, 11 and 12. The range counts from 0 and includes its end, and an
    // end past the list is cut: from 1 to 5 gives 11 and 12.
    void propertyList()
    {
        TTestModel model;
        // Owns the items, since the model's list holds only weak pointers to them.
        std::vector<std::unique_ptr<TTestModel>> items;
        for (int i = 0; i < 3; ++i) {
            items.push_back(std::make_unique<TTestModel>());
            items.back()->ID = 10 + i;
            model.Items().Models.append(items.back().get());
        }
        const QString std = QStringLiteral("<b>Information Std</b><br/>ID=%1<br/>\r\n");
        QCOMPARE(evaluate(&model, QStringLiteral("407=<prop str=\"Items\"/><form str=\"Std\"/>"
                                                 "<from int=\"1\"/><to int=\"5\"/>")),
                 QStringLiteral("<div class=\"Items\" >") + std.arg(11) +
                     QStringLiteral("</div>\r\n<div class=\"Items\" >") + std.arg(12) +
                     QStringLiteral("</div>\r\n"));
        // A missing "to" is 0.
        QCOMPARE(evaluate(&model, QStringLiteral("407=<prop str=\"Items\"/><form str=\"Std\"/>")),
                 QStringLiteral("<div class=\"Items\" >") + std.arg(10) +
                     QStringLiteral("</div>\r\n"));
        // A token that cannot be resolved yields a message in place of the list, here with the
        // name of the model's class.
        QCOMPARE(evaluate(&model, QStringLiteral("407=<prop str=\"Nix\"/><form str=\"Std\"/>")),
                 QStringLiteral("property Nix not found for TTestModel"));
        // The owner is a single model and no list of sources, so it is found but cannot be
        // iterated.
        model.Owner = items[0].get();
        QCOMPARE(evaluate(&model, QStringLiteral("407=<prop str=\"Owner\"/><form str=\"Std\"/>")),
                 QStringLiteral("property is not iinformationsourcesStd"));
        // Written as an old parameter string, 407 finds no parameters by name.
        QCOMPARE(evaluate(&model, QStringLiteral("407=Items;Std;0;9")),
                 QStringLiteral("property  not found for TTestModel"));
    }

    // A model whose form lists a list that leads back to it.
    void recursionEnds()
    {
        TTestModel model;
        // The list contains the model itself, so each merge of the form starts the next one on the
        // same model.
        model.Items().Models = {&model};
        model.Form = std::make_unique<TMergableHTML>(&factory);
        model.Form->HTML = QStringLiteral("[<%F1%>]");
        // The end 0 gives one item per level, which makes a simple chain and not a tree of merges.
        model.Form->TokenDic.Add(
            QStringLiteral("F1"),
            QStringLiteral("407=<prop str=\"Items\"/><form str=\"Self\"/><to int=\"0\"/>"));
        const QString out = model.Form->MergeHTML(&model);
        // Each level writes one opening bracket, so their number is the depth reached. At the
        // limit the token gives an error text, and the outer levels still finish their HTML.
        QCOMPARE(out.count(QStringLiteral("[")), THvHTMLTokenDictionary::MaxMergeDepth);
        QVERIFY(out.contains(QStringLiteral("Fehler bei \"Items=Self\"")));
    }

    // The outer form has only two tokens, far below the limit of 50. It can be exceeded only
    // because the merges of the 100 items count towards the same budget. Unlike the depth limit,
    // this one leaves MergeHTML as an exception.
    void tokenBudgetOverNestedMerges()
    {
        TTestModel model;
        std::vector<std::unique_ptr<TTestModel>> items;
        for (int i = 0; i < 100; ++i) {
            items.push_back(std::make_unique<TTestModel>());
            model.Items().Models.append(items.back().get());
        }
        TMergableHTML form(&factory);
        form.HTML = QStringLiteral("<%F1%>\r\n<%F2%>");
        form.TokenDic.Add(
            QStringLiteral("F1"),
            QStringLiteral("407=<prop str=\"Items\"/><form str=\"Std\"/><to int=\"99\"/>"));
        form.TokenDic.Add(QStringLiteral("F2"), QStringLiteral("E=ID;I"));
        THvHTMLTokenDictionary::SetMaxMergeTokens(50);
        QString error;
        try {
            form.MergeHTML(&model);
        } catch (const EHTMLMergeLimit &e) {
            error = e.Message();
        }
        // Put back before the check, because a failing QVERIFY2 returns from the method at once
        // and would leave the limit of 50 to the tests after it.
        THvHTMLTokenDictionary::SetMaxMergeTokens(THvHTMLTokenDictionary::DefaultMaxMergeTokens);
        QVERIFY2(error.startsWith(QStringLiteral("Zu viele Felder")), qPrintable(error));
        // Within the budget the same form merges.
        QVERIFY(form.MergeHTML(&model).contains(QStringLiteral("ID=0")));
    }

    // A saved form is its HTML with a block of field definitions put in; loading takes the block
    // out again and fills the dictionary from it.
    void mergeableHTML()
    {
        TMergableHTML form(&factory);
        form.HTML = QStringLiteral("<html><HEAD><title>t</title></HEAD><body><%F1%></body></html>");
        form.TokenDic.Add(QStringLiteral("F1"), QStringLiteral("E=ID;I"));
        const QString saved = form.SaveToString();
        QVERIFY(saved.contains(TMergableHTML::FieldBlockStart + QStringLiteral("\r\n<Fields>")));
        // The block goes inside the head, whose end tag is found although it is written in
        // capitals.
        QVERIFY(saved.indexOf(TMergableHTML::FieldBlockStart) < saved.indexOf(u"</HEAD>"));

        TMergableHTML back(&factory);
        // The block start is found in any letter case.
        back.LoadFromString(
            QString(saved).replace(QStringLiteral("fields"), QStringLiteral("FIELDS")));
        // Equal HTML shows that the block was removed completely, with the line break that came
        // with it.
        QCOMPARE(back.HTML, form.HTML);
        QCOMPARE(back.TokenDic.AsXML(), form.TokenDic.AsXML());
        TTestModel model;
        model.ID = 5;
        // The html, head and body tags are left out and a line break closes the text.
        QCOMPARE(back.MergeHTMLBodyOnly(&model), QStringLiteral("5\r\n"));

        // Without a block: the text is the HTML, the dictionary empty.
        back.LoadFromString(QStringLiteral("<p>neu</p>"));
        QCOMPARE(back.HTML, QStringLiteral("<p>neu</p>"));
        // Loading replaces the dictionary; the field F1 from the load before must not remain.
        QCOMPARE(back.TokenDic.Count(), 0);

        // Without "</head>" the block goes first and nothing is lost.
        form.HTML = QStringLiteral("<p><%F1%></p>");
        QVERIFY(form.SaveToString().startsWith(TMergableHTML::FieldBlockStart));
        back.LoadFromString(form.SaveToString());
        QCOMPARE(back.HTML, form.HTML);
        QCOMPARE(back.TokenDic.Count(), 1);

        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        // Old content longer than the form: if Save left a rest of it behind the new text, the
        // HTML loaded below would end in x characters.
        stream.write(QByteArray(5000, 'x'));
        form.Save(&stream);
        // Save leaves the stream at its start, ready to be read.
        QCOMPARE(stream.pos(), 0);
        back.Load(&stream);
        QCOMPARE(back.HTML, form.HTML);

        // A broken field block, one without its end and a second one raise and leave no
        // tokens: saved and read again, such a form would not read.
        const QString good = form.SaveToString();
        for (const QString &broken :
             {TMergableHTML::FieldBlockStart + QStringLiteral("<Fields><f></xml>"),
              TMergableHTML::FieldBlockStart + QStringLiteral("</head>"),
              good + TMergableHTML::FieldBlockStart.toUpper(),
              good + TMergableHTML::FieldBlockStart + QStringLiteral("</xml>")}) {
            // A good form is loaded first so that the dictionary holds a token; otherwise the
            // count of 0 after the failure would prove nothing.
            back.LoadFromString(good);
            QVERIFY_THROWS_EXCEPTION(EKOBUError, back.LoadFromString(broken));
            QCOMPARE(back.TokenDic.Count(), 0);
        }
    }

    // The base class is called by name to get past the override in TTestModel. Two different names
    // give the same form object, so the name does not matter here and a change to the form would
    // show under both.
    void standardTemplate()
    {
        TTestModel model;
        model.ID = 3;
        TMergableHTML *form = model.THTMLInformationSource::GetHTMLTemplate(QStringLiteral("x"));
        QCOMPARE(model.THTMLInformationSource::GetHTMLTemplate(QStringLiteral("y")), form);
        // Merged directly, the form ends without a line break; the one after each item in
        // propertyList() comes from the list.
        QCOMPARE(form->MergeHTML(&model), QStringLiteral("<b>Information Std</b><br/>ID=3<br/>"));
        QVERIFY(!model.Query(TInformationQueryCommand()));
    }

    // Both signs can be the decimal sign: when a text has both, the one that comes last is, and
    // the other one only groups.
    void readFormattedNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << "1.234,5" << 1234.5;
        QTest::newRow("point") << "1,234.5" << 1234.5;
        QTest::newRow("negative") << "-12,25 EUR" << -12.25;
        QTest::newRow("integer") << "42" << 42.0;
        QTest::newRow("nothing") << "abc" << 0.0;
        // A minus between digits makes the whole text unreadable; the result is 0 and not the 1 in
        // front of it.
        QTest::newRow("two minus") << "1-2" << 0.0;
    }
    void readFormattedNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a small relative difference, which shrinks to nothing when 0 is
        // expected.
        QCOMPARE(ReadFormattedNumber(text), expected);
    }
};

// Runs without a GUI application, so no display is needed. The moc file included below holds the
// meta-objects of the classes declared with Q_OBJECT in this source; without it they would not
// link.
QTEST_GUILESS_MAIN(TestHTMLForms)
#include "tst_htmlforms.moc"
