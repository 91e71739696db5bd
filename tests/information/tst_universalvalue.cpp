/*
 * Checks a value object that can hold several kinds of content at once, such as text, numbers,
 * dates, markup, a table or an image, and convert between them. Slots ending in _data fill rows
 * that the slot of the same name fetches and checks one by one. Expected results are fixed
 * literals, so the German number and date forms and the stored markup are pinned exactly. The
 * storage tests write a value to text, read it into a second value and compare both. The test
 * class keeps no fields; only the rows pass data between slots.
 */
#include "HvkAdvUniversalValue.h"
#include "HvkBasicValues.h"
#include "KOBUClock.h"
#include "KOBUDateTime.h"
#include "KOBUError.h"

#include <QTest>

#include <limits>

// QTest columns carry their data through Qt's metatype system, so addColumn and QFETCH rely on
// these declarations. The macro specialises a template in the global namespace and therefore has
// to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(IBasicUniversalValueRef)
Q_DECLARE_METATYPE(TComparisonOperation)

namespace {

// Each output format returns a different text, so a comparison shows which of the four methods the
// value called.
class TFixedComplex : public IComplexOutput
{
public:
    QString AsHTML() override { return QStringLiteral("<b>c</b>"); }
    QString AsRTF() override { return QStringLiteral("{c}"); }
    QString AsString() override { return QStringLiteral("c"); }
    QString AsXML() override { return QStringLiteral("<c/>"); }
};

// Lets a data row build, in one expression, a value that needs setters rather than a constructor.
// The callback runs once, before the value is handed out.
IBasicUniversalValueRef Value(const std::function<void(IBasicUniversalValue &)> &fill)
{
    auto v = NewUniversalValue();
    fill(*v);
    return v;
}

// Without a time the result is midnight. The results also go into a column of type double, so
// dates are compared as plain numbers.
TDateTime Date(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateToDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

class TestUniversalValue : public QObject
{
    Q_OBJECT

private slots:
    // A float without a fraction is recorded as an integer too: 3.0 carries both kinds and prints
    // as 3. With a fraction only the float kind is set, and the text has a decimal comma and four
    // places.
    void floatKinds()
    {
        TBasicUniversalValue whole(3.0);
        QCOMPARE(whole.GetResultAssigned(), TUniversalTypes({utInteger, utFloat}));
        QCOMPARE(whole.GetAsString(), QStringLiteral("3"));
        TBasicUniversalValue half(2.5);
        QCOMPARE(half.GetResultAssigned(), TUniversalTypes({utFloat}));
        QCOMPARE(half.GetAsString(), QStringLiteral("2,5000"));
        // Setters add their kind and keep the others.
        half.SetAsString(QStringLiteral("x"));
        QCOMPARE(half.GetResultAssigned(), TUniversalTypes({utString, utFloat}));
        // The float is read from its own field. Converting the newer string "x" instead would give
        // 0, as "abc" does in textConversions.
        QCOMPARE(half.GetAsFloat(), 2.5);
    }

    void asInteger_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("integer");
        // This row and the next together pin rounding half to even: 2.5 gives 2 and 3.5 gives 4.
        // Rounding half up would give 3 and 4, cutting off the fraction 2 and 3.
        QTest::newRow("2.5 to even") << 2.5 << 2;
        QTest::newRow("3.5 to even") << 3.5 << 4;
        QTest::newRow("-2.5") << -2.5 << -2;
        // In C++ casting a double that does not fit into an int is undefined, so the value has to
        // be limited to the int range before the cast.
        QTest::newRow("huge clamps") << 1e300 << std::numeric_limits<int>::max();
        QTest::newRow("huge negative clamps") << -1e300 << std::numeric_limits<int>::min();
        // NaN compares false with both range limits, so limiting by comparison alone does not
        // catch it. It needs its own case, and that gives 0.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                                  << std::numeric_limits<int>::max();
    }
    void asInteger()
    {
        QFETCH(double, value);
        QFETCH(int, integer);
        QCOMPARE(TBasicUniversalValue(value).GetAsInteger(), integer);
    }

    void textConversions()
    {
        // The string constructor looks at the start of the text: with this leading tag the value
        // becomes HTML and not a string. The tag stays in the raw text, unlike the XML marker
        // further down.
        TBasicUniversalValue html(QStringLiteral("<HTML>x"));
        QCOMPARE(html.GetResultAssigned(), TUniversalTypes({utHTML}));
        QCOMPARE(html.GetRawHTML(), QStringLiteral("<HTML>x"));

        // Blanks around a number are skipped when text is read as an integer. The number does not
        // become an ident, for which -1 means that none is set.
        TBasicUniversalValue text(QStringLiteral(" 42 "));
        QCOMPARE(text.GetAsInteger(), 42);
        QCOMPARE(text.GetIdent(), -1);
        // Comma and point are both accepted as the decimal sign, and text that is no number gives
        // 0 instead of an exception.
        QCOMPARE(TBasicUniversalValue(QStringLiteral("1,5")).GetAsFloat(), 1.5);
        QCOMPARE(TBasicUniversalValue(QStringLiteral("1.5")).GetAsFloat(), 1.5);
        QCOMPARE(TBasicUniversalValue(QStringLiteral("abc")).GetAsFloat(), 0.0);

        // The CR LF pair counts as one line break: one br element in HTML and one \line in RTF,
        // while the XML form keeps both characters as references.
        TBasicUniversalValue lines(QStringLiteral("a\r\nb & \"c\""));
        QCOMPARE(lines.GetAsHTML(), QStringLiteral("a<br/>b & \"c\""));
        QCOMPARE(lines.GetAsRTF(), QStringLiteral("a\\line b & \"c\""));
        QCOMPARE(lines.GetAsXML(), QStringLiteral("a&#13;&#10;b &amp; &quot;c&quot;"));
        QCOMPARE(lines.GetAsXMLAttribute(), QStringLiteral("a\r\nb & &quot;c&quot;"));

        TBasicUniversalValue xml;
        // The setter strips the leading XML marker and keeps the rest as it is, entities included.
        // GetAsString then resolves the entities but leaves the tags in place.
        xml.SetAsXML(QStringLiteral("<XML><a>&amp;</a>"));
        QCOMPARE(xml.GetRawXML(), QStringLiteral("<a>&amp;</a>"));
        QCOMPARE(xml.GetAsString(), QStringLiteral("<a>&</a>"));

        TBasicUniversalValue rtf;
        // The leading \par adds no line break to the text, and the byte escape \'fc has to come
        // out as ü.
        rtf.SetAsRTF(QStringLiteral("{\\rtf1\\ansi \\par M\\'fcller}"));
        QCOMPARE(rtf.GetAsString(), QStringLiteral("Müller"));

        TBasicUniversalValue ident;
        ident.SetAsTokenInstance(QStringLiteral("<TI ID=\"1\" ></TI>"));
        QCOMPARE(ident.GetAsString(), QStringLiteral("<TI ID=\"1\" ></TI>"));
        // Once an ident is set it decides the text, although the token instance was set first: the
        // result changes from the markup to "7".
        ident.SetIdent(7);
        QCOMPARE(ident.GetAsString(), QStringLiteral("7"));
        QCOMPARE(ident.GetIdent(), 7);

        TBasicUniversalValue complex(5);
        // The composite takes precedence over the integer 5 for HTML output. Passing null takes
        // the composite kind away again and leaves the integer kind in place.
        complex.SetComplex(std::make_shared<TFixedComplex>());
        QCOMPARE(complex.GetAsHTML(), QStringLiteral("<b>c</b>"));
        complex.SetComplex(nullptr);
        QCOMPARE(complex.GetResultAssigned(), TUniversalTypes({utInteger}));
    }

    void boolean_data()
    {
        QTest::addColumn<IBasicUniversalValueRef>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ja") << NewUniversalValue(QStringLiteral("ja")) << true;
        QTest::newRow("Yes") << NewUniversalValue(QStringLiteral("Yes")) << true;
        QTest::newRow("nein") << NewUniversalValue(QStringLiteral("nein")) << false;
        QTest::newRow("empty string") << NewUniversalValue(QString()) << false;
        QTest::newRow("integer 0") << NewUniversalValue(0) << false;
        QTest::newRow("integer 5") << NewUniversalValue(5) << true;
        // Together with the rows for 0 and 5 this shows that a negative integer is false, so the
        // rule is not simply "not zero".
        QTest::newRow("integer -1") << NewUniversalValue(-1) << false;
        QTest::newRow("nothing") << NewUniversalValue() << false;
    }
    void boolean()
    {
        QFETCH(IBasicUniversalValueRef, value);
        QFETCH(bool, expected);
        QCOMPARE(value->GetAsBoolean(), expected);
    }

    void dates_data()
    {
        QTest::addColumn<IBasicUniversalValueRef>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("date");
        const auto day = Value([](auto &v) { v.SetAsDatetime(Date(2020, 2, 28)); });
        const auto dayTime = Value([](auto &v) { v.SetAsDatetime(Date(2020, 2, 28, 12, 30)); });
        // A date at midnight prints without a time. The next row, with 12:30, gets hours, minutes
        // and seconds.
        QTest::newRow("date") << day << "2020-02-28" << Date(2020, 2, 28);
        QTest::newRow("date and time")
            << dayTime << "2020-02-28 12:30:00" << Date(2020, 2, 28, 12, 30);
        // An expression keeps its text but is worked out when read as a date: with the clock fixed
        // at 14 May 2024, @firstof:m gives 1 May 2024.
        QTest::newRow("expression")
            << NewUniversalValue(QStringLiteral("@firstof:m")) << "@firstof:m" << Date(2024, 5, 1);
        // An expression that cannot be worked out gives 0.0 without an exception, the same result
        // as text that is no date.
        QTest::newRow("bad expression")
            << NewUniversalValue(QStringLiteral("@bogus")) << "@bogus" << 0.0;
        QTest::newRow("lone @") << NewUniversalValue(QStringLiteral("@")) << "@" << 0.0;
        // The day comes before the month and the two-digit year falls in this century, so 1.5.24
        // is 1 May 2024.
        QTest::newRow("German short date with time")
            << NewUniversalValue(QStringLiteral("1.5.24 10:30")) << "1.5.24 10:30"
            << Date(2024, 5, 1, 10, 30);
        QTest::newRow("no date") << NewUniversalValue(QStringLiteral("kein Datum")) << "kein Datum"
                                 << 0.0;
    }
    void dates()
    {
        QFETCH(IBasicUniversalValueRef, value);
        QFETCH(QString, text);
        QFETCH(double, date);
        // The clock is fixed here and not in dates_data, because that slot has already returned
        // when the rows run. The object has to stay in scope until the date has been read.
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2024, 5, 14), QTime(9, 0))));
        QCOMPARE(value->GetAsString(), text);
        // QCOMPARE allows doubles a tiny relative difference, which absorbs rounding in the time
        // part. Against an expected 0.0 that margin is nil, so the failure rows need an exact
        // zero.
        QCOMPARE(value->GetAsDatetime(), date);
    }

    void storageRoundTrip_data()
    {
        QTest::addColumn<IBasicUniversalValueRef>("value");
        QTest::addColumn<QString>("stored"); // "" = not checked
        auto str = [](const QString &s) {
            return NewUniversalValue(s);
        };
        QTest::newRow("empty") << NewUniversalValue() << "";
        // Blanks in a string are written as character references, also between words as in "a b"
        // below, so whitespace handling in an XML reader cannot drop them.
        QTest::newRow("blank") << str(QStringLiteral(" ")) << "<v t=\"s\">&#32;</v>";
        QTest::newRow("comma blank") << str(QStringLiteral(", ")) << "<v t=\"s\">,&#32;</v>";
        QTest::newRow("quote") << str(QStringLiteral("\"")) << "<v t=\"s\">&quot;</v>";
        QTest::newRow("euro") << str(QStringLiteral("€")) << "<v t=\"s\">€</v>";
        // For this row and the next two only the round trip counts, since the exact stored text is
        // left open.
        QTest::newRow("outside 1252") << str(QStringLiteral("ł ő ş Ж")) << "";
        // The z ends the hex escape. A character from a to f in its place would be read as a
        // further hex digit and change the control character. XML 1.0 has no form for U+0001, so
        // writer and reader must agree on one.
        QTest::newRow("control character") << str(QStringLiteral("a\x01z\tb")) << "";
        QTest::newRow("markup in a string") << str(QStringLiteral("<a>&amp;</a>")) << "";
        // XML content is stored as child elements, not escaped. Two elements side by side are
        // possible because the surrounding v element serves as the single root.
        QTest::newRow("two XML elements")
            << Value([](auto &v) { v.SetAsXML(QStringLiteral("<a/><b>x</b>")); })
            << "<v t=\"x\"><a/><b>x</b></v>";
        // Each kind gets an element of its own, so a value with several kinds is stored as a
        // sequence without a common root.
        QTest::newRow("string and integer") << Value([](auto &v) {
            v.SetAsString(QStringLiteral("a b"));
            v.SetAsInteger(5);
        }) << "<v t=\"s\">a&#32;b</v><v t=\"i\">5</v>";
        // Stored floats use a decimal point and as many digits as needed, unlike GetAsString with
        // its comma and four places. That form would turn 0.1 into 0,1000 and lose digits of finer
        // values.
        QTest::newRow("float") << NewUniversalValue(0.1) << "<v t=\"f\">0.1</v>";
        // Two elements appear because a whole float also carries the integer kind, as floatKinds
        // shows.
        QTest::newRow("whole float")
            << NewUniversalValue(3.0) << "<v t=\"i\">3</v><v t=\"f\">3</v>";
        // The stored form is a run of 14 digits from year to second, without separators.
        QTest::newRow("date and time")
            << Value([](auto &v) { v.SetAsDatetime(Date(2024, 5, 14, 10, 30)); })
            << "<v t=\"d\">20240514103000</v>";
        QTest::newRow("boolean") << Value([](auto &v) { v.SetAsBoolean(true); })
                                 << "<v t=\"b\">T</v>";
        QTest::newRow("RTF and HTML") << Value([](auto &v) {
            v.SetAsRTF(QStringLiteral("{\\rtf1 x}"));
            v.SetAsHTML(QStringLiteral("<p>x</p>"));
        }) << "";
        // The markup has to come back character for character, including the blank before the
        // closing bracket that an XML writer would normally drop. No raw getter is compared for
        // this kind, so the last check of storageRoundTrip covers it.
        QTest::newRow("token instance with markup") << Value([](auto &v) {
            v.SetAsTokenInstance(QStringLiteral("<TI ID=\"100\" ><rd></rd></TI>"));
        }) << "<v t=\"n\"><TI ID=\"100\" ><rd></rd></TI></v>";
        QTest::newRow("string and ident: the ident stays in memory") << Value([](auto &v) {
            v.SetAsString(QStringLiteral("abc"));
            v.SetIdent(42);
        }) << "<v t=\"s\">abc</v>";
        QTest::newRow("integer and composite") << Value([](auto &v) {
            v.SetAsInteger(7);
            v.SetComplex(std::make_shared<TFixedComplex>());
        }) << "<v t=\"i\">7</v>";
    }
    void storageRoundTrip()
    {
        QFETCH(IBasicUniversalValueRef, value);
        QFETCH(QString, stored);
        const QString text = value->GetStorageString();
        // An empty expectation normally means that the text is not checked. A value without kinds
        // is the exception, as it really has to be stored as empty text: the row "empty" is
        // compared here, "outside 1252" is not.
        if (!stored.isEmpty() || value->GetResultAssigned().IsEmpty())
            QCOMPARE(text, stored);

        TBasicUniversalValue back;
        back.SetStorageString(text);
        TUniversalTypes expectedKinds = value->GetResultAssigned();
        // Ident and composite are not written to storage, so they cannot come back. A value with
        // string and ident is expected to return as a string alone.
        expectedKinds.Exclude(utIdent);
        expectedKinds.Exclude(utComplex);
        QCOMPARE(back.GetResultAssigned(), expectedKinds);
        QCOMPARE(back.GetRawString(), value->GetRawString());
        QCOMPARE(back.GetRawRTF(), value->GetRawRTF());
        QCOMPARE(back.GetRawHTML(), value->GetRawHTML());
        QCOMPARE(back.GetRawXML(), value->GetRawXML());
        QCOMPARE(back.GetRawInteger(), value->GetRawInteger());
        QCOMPARE(back.GetRawFloat(), value->GetRawFloat());
        QCOMPARE(back.GetRawDatetime(), value->GetRawDatetime());
        QCOMPARE(back.GetRawBoolean(), value->GetRawBoolean());
        // Storing the read value once more must give the same text. This also catches losses in
        // kinds that the raw getters above do not cover.
        QCOMPARE(back.GetStorageString(), text);
    }

    void storageReading()
    {
        TBasicUniversalValue v;
        // The icon index has a kind of its own but shares the field of the integer, so its number
        // is read with GetRawInteger.
        v.SetStorageString(QStringLiteral("<v t=\"c\">7</v>"));
        QCOMPARE(v.GetResultAssigned(), TUniversalTypes({utIconIndex}));
        QCOMPARE(v.GetRawInteger(), 7);

        // Letters in any case; unknown and missing letters are strings.
        v.SetStorageString(QStringLiteral("<v t=\"I\">8</v><v t=\"q\">a</v>"));
        // The icon index of the previous read is gone: reading replaces the whole value and does
        // not add to it.
        QCOMPARE(v.GetResultAssigned(), TUniversalTypes({utString, utInteger}));
        QCOMPARE(v.GetRawString(), QStringLiteral("a"));
        v.SetStorageString(QStringLiteral("<v>b</v>"));
        QCOMPARE(v.GetAsString(), QStringLiteral("b"));

        // Kinds read back without their object hold nothing.
        v.SetStorageString(QStringLiteral("<v t=\"l\"></v><v t=\"t\"/><v t=\"m\"></v>"));
        QCOMPARE(v.GetResultAssigned(), TUniversalTypes({uTDBObjectList, utTable, utImage}));
        // The integer of an object list is its number of entries. Here the kind is set without a
        // list behind it, so the getter must cope with the missing object and give 0.
        QCOMPARE(v.GetAsInteger(), 0);
        QCOMPARE(v.GetAsString(), QStringLiteral("todo"));
        QCOMPARE(v.GetRowCount(), 0);
        QVERIFY(!v.Image());

        // A token instance without child element is its text.
        v.SetStorageString(QStringLiteral("<v t=\"n\">&lt;x&gt;</v>"));
        QCOMPARE(v.GetAsTokenInstance(), QStringLiteral("<x>"));

        // A date without all its digits gives 0.0 and no exception. The letter for true must be a
        // capital T, although the type letters may be in any case.
        v.SetStorageString(QStringLiteral("<v t=\"d\">2024</v><v t=\"b\">t</v>"));
        QCOMPARE(v.GetRawDatetime(), 0.0);
        QCOMPARE(v.GetRawBoolean(), false);
    }

    void storageErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unclosed") << "<v t=\"s\">a";
        QTest::newRow("mismatched") << "<v t=\"s\">a</w>";
        // XML predefines only five entities, and this one from HTML is not among them.
        QTest::newRow("undefined entity") << "<v t=\"s\">&nbsp;</v>";
        // The entity is declared here, so the declaration itself has to lead to the refusal, not
        // an unknown name.
        QTest::newRow("doctype") << "<!DOCTYPE x [<!ENTITY a \"b\">]><v>&a;</v>";
        // The v element counts as the first level, so 32 elements inside it make 33.
        QTest::newRow("33 deep") << QStringLiteral("<v t=\"x\">") + QString("<a>").repeated(32) +
                                        QString("</a>").repeated(32) + QStringLiteral("</v>");
        // Reading this recursively without a limit could exhaust the stack. It has to end in the
        // same exception as the other rows.
        QTest::newRow("10,000 deep") << QString("<a>").repeated(10000);
    }
    void storageErrors()
    {
        QFETCH(QString, text);
        // The value starts with text to show that a failed read empties it: neither the old
        // content nor a part of the new one may remain.
        TBasicUniversalValue v(QStringLiteral("vorher"));
        QVERIFY_THROWS_EXCEPTION(EValueError, v.SetStorageString(text));
        QVERIFY(v.GetResultAssigned().IsEmpty());
        QCOMPARE(v.GetRawString(), QString());
    }

    // Counterpart of the row "33 deep": together they pin the limit from both sides, so a change
    // by one level fails one of the two.
    void storageDepthLimit()
    {
        // 32 levels in all (the value element and 31 inside it) are read.
        const QString xml = QString("<a>").repeated(31) + QString("</a>").repeated(31);
        TBasicUniversalValue v;
        v.SetStorageString(QStringLiteral("<v t=\"x\">") + xml + QStringLiteral("</v>"));
        QCOMPARE(v.GetRawXML(), xml);
    }

    void compare_data()
    {
        QTest::addColumn<IBasicUniversalValueRef>("a");
        QTest::addColumn<IBasicUniversalValueRef>("b");
        QTest::addColumn<TComparisonOperation>("op");
        QTest::addColumn<bool>("result");
        auto s = [](const char *t) {
            return NewUniversalValue(QString::fromUtf8(t));
        };
        auto f = [](double d) {
            return NewUniversalValue(d);
        };
        auto i = [](int n) {
            return NewUniversalValue(n);
        };
        // HTML goes through its setter because the constructor would take these texts for strings,
        // as they lack the leading HTML tag.
        auto h = [](const char *t) {
            return Value([t](auto &v) { v.SetAsHTML(QString::fromUtf8(t)); });
        };
        // The gap is 0.00001 and so below the tolerance of 0.0001. cmpIdentical in the next row
        // grants no tolerance and tells the same two numbers apart.
        QTest::newRow("floats within 0.0001 equal") << f(1.00001) << f(1.00002) << cmpEqual << true;
        QTest::newRow("floats within 0.0001 not identical")
            << f(1.00001) << f(1.00002) << cmpIdentical << false;
        QTest::newRow("floats unequal") << f(1.5) << f(1.6) << cmpUnequal << true;
        QTest::newRow("float less") << f(1.5) << f(1.6) << cmpLess << true;
        QTest::newRow("float contains is false") << f(1.5) << f(1.5) << cmpContains << false;
        QTest::newRow("strings ignore case") << s("abc") << s("ABC") << cmpEqual << true;
        QTest::newRow("strings ignore case, not identical")
            << s("abc") << s("ABC") << cmpIdentical << false;
        QTest::newRow("identical strings") << s("abc") << s("abc") << cmpIdentical << true;
        QTest::newRow("unidentical strings") << s("abc") << s("abd") << cmpUnidentical << true;
        QTest::newRow("HTML keeps case") << h("<b>a</b>") << h("<B>a</B>") << cmpEqual << false;
        QTest::newRow("HTML equal") << h("<b>a</b>") << h("<b>a</b>") << cmpEqual << true;
        // Compared as text, "10" comes first because the character 1 sorts before 9. The integers
        // 10 and 9 in the next row are ordered by their value.
        QTest::newRow("string order, not numbers") << s("10") << s("9x") << cmpLess << true;
        QTest::newRow("integers") << i(10) << i(9) << cmpGreater << true;
        QTest::newRow("integers identical") << i(3) << i(3) << cmpIdentical << true;
        // The gap of 0.00001 would pass between two floats, yet this pair is unequal. The
        // tolerance does not apply to an integer on the left, and the float is not rounded to 3
        // either.
        QTest::newRow("integer and float: float") << i(3) << f(3.00001) << cmpEqual << false;
        QTest::newRow("shorter") << s("ab") << s("abc") << cmpShorter << true;
        // The length operations look at the number of characters alone, so different texts of two
        // characters match.
        QTest::newRow("equal length") << s("ab") << s("xy") << cmpEqualLength << true;
        QTest::newRow("longer") << s("abcd") << s("abc") << cmpLonger << true;
        QTest::newRow("contains, any case") << s("Reitturnier") << s("TURN") << cmpContains << true;
        QTest::newRow("begins with") << s("Reitturnier") << s("reit") << cmpBeginsWith << true;
        // Without a defined operation the result is false, even for equal operands.
        QTest::newRow("undefined") << s("a") << s("a") << cmpUndefined << false;
        // The emptiness operations judge the left value: the filled right side does not matter
        // here, nor does the empty one in the next row.
        QTest::newRow("empty string") << s("") << s("x") << cmpEmpty << true;
        QTest::newRow("not empty") << s("a") << s("") << cmpNotEmpty << true;
        // The filled string does not help: a value that also carries an empty HTML kind counts as
        // empty.
        QTest::newRow("empty HTML next to a string") << Value([](auto &v) {
            v.SetAsString(QStringLiteral("x"));
            v.SetAsHTML(QString());
        }) << s("") << cmpEmpty << true;
        QTest::newRow("integer 0 is not empty") << i(0) << s("") << cmpEmpty << false;
        QTest::newRow("nothing is empty") << NewUniversalValue() << s("") << cmpEmpty << true;
        // Null sources also set the integer kind with 0, as the test sources shows. Still the
        // value is empty, unlike the plain integer 0 above.
        QTest::newRow("no sources is empty")
            << Value([](auto &v) { v.SetInformationSources(nullptr); }) << s("") << cmpEmpty
            << true;
        QTest::newRow("booleans") << Value([](auto &v) { v.SetAsBoolean(true); })
                                  << Value([](auto &v) { v.SetAsBoolean(true); }) << cmpEqual
                                  << true;
        QTest::newRow("token instances")
            << Value([](auto &v) { v.SetAsTokenInstance(QStringLiteral("<TI/>")); })
            << Value([](auto &v) { v.SetAsTokenInstance(QStringLiteral("<TI/>")); }) << cmpIdentical
            << true;
        QTest::newRow("dates") << Value([](auto &v) { v.SetAsDatetime(Date(2024, 1, 1)); })
                               << Value([](auto &v) { v.SetAsDatetime(Date(2024, 1, 2)); })
                               << cmpLessEqual << true;
    }
    void compare()
    {
        QFETCH(IBasicUniversalValueRef, a);
        QFETCH(IBasicUniversalValueRef, b);
        QFETCH(TComparisonOperation, op);
        QFETCH(bool, result);
        // Both operands are passed as raw pointers. The fetched references a and b keep the values
        // alive until the comparison is done.
        const TComparableUniversalValue left(a.get());
        QCOMPARE(left.CompareTo(b.get(), op), result);
    }

    void comparable()
    {
        QVERIFY(TComparableUniversalValue(QStringLiteral("a")).IsComparable());
        QVERIFY(!TComparableUniversalValue().IsComparable());
        TComparableUniversalValue object;
        object.SetAsObject(QStringLiteral("TX"), 3);
        QVERIFY(!object.IsComparable());
        // The id is given out only if the class name matches, otherwise the answer is -1. A null
        // class name skips that check.
        QCOMPARE(object.GetAsObject(QStringLiteral("TX")), 3);
        QCOMPARE(object.GetAsObject(QStringLiteral("TY")), -1);
        QCOMPARE(object.GetAsObject(QString()), 3);
    }

    void table()
    {
        TBasicUniversalValue v;
        // Indices start at 0 and the table grows to fit, so cell (1, 2) makes 2 rows and 3
        // columns.
        v.SetCell(1, 2, NewUniversalValue(5));
        QCOMPARE(v.GetRowCount(), 2);
        QCOMPARE(v.GetColCount(), 3);
        QCOMPARE(v.GetCell(1, 2)->GetAsInteger(), 5);
        QVERIFY(v.GetResultAssigned().Contains(utTable));
        // Missing cells are new empty values.
        QVERIFY(v.GetCell(0, 0)->GetResultAssigned().IsEmpty());
        QVERIFY(v.GetCell(7, 0)->GetResultAssigned().IsEmpty());
        QVERIFY(v.GetCell(-1, 0)->GetResultAssigned().IsEmpty());
        // Negative indices are ignored, huge ones refused without change.
        v.SetCell(-1, 0, NewUniversalValue(1));
        QCOMPARE(v.GetRowCount(), 2);
        // The limits have to be checked before the table grows: the call must fail without trying
        // to allocate the rows, and the size stays at 2 by 3.
        QVERIFY_THROWS_EXCEPTION(EValueError, v.SetCell(2000000000, 0, NewUniversalValue(1)));
        QVERIFY_THROWS_EXCEPTION(EValueError, v.SetCell(0, 10000, NewUniversalValue(1)));
        QCOMPARE(v.GetRowCount(), 2);
        QCOMPARE(v.GetColCount(), 3);
        // On a value without a table the refused call must not create one either, so no kind may
        // be set afterwards.
        TBasicUniversalValue fresh;
        QVERIFY_THROWS_EXCEPTION(EValueError, fresh.SetCell(2000000000, 0, NewUniversalValue(1)));
        QCOMPARE(fresh.GetRowCount(), 0);
        QVERIFY(fresh.GetResultAssigned().IsEmpty());
    }

    void objectList()
    {
        TBasicUniversalValue v;
        TIdList ids;
        ids.add(4);
        ids.add(9);
        v.SetAsObjectListt(QStringLiteral("TPart"), ids);
        QCOMPARE(v.GetAsInteger(), 2);
        // The getter returns the list held by the value and not a copy, so adding an id through it
        // raises the count from 2 to 3.
        v.GetAsObjectList(QString())->add(11);
        QCOMPARE(v.GetAsInteger(), 3);
        QCOMPARE(v.GetObjectsAreOfClass(), QStringLiteral("TPart"));
    }

    void assign()
    {
        TBasicUniversalValue source(QStringLiteral("Text"));
        source.SetAsInteger(3);
        source.SetIdent(12);
        QBuffer image;
        image.setData(QByteArray("PNG-Daten"));
        image.open(QIODevice::ReadOnly);
        // The stream is moved off its start on purpose. WriteImage has to take all nine bytes
        // regardless of the position and leave the stream at 0.
        image.seek(4);
        source.WriteImage(&image);
        QCOMPARE(image.pos(), 0);
        QCOMPARE(source.Image()->data(), QByteArray("PNG-Daten"));

        // The target starts with a float to show that Assign replaces the kinds and does not merge
        // them. The ident is copied as well, although storage leaves it out.
        TBasicUniversalValue copy(2.5);
        copy.Assign(&source);
        QCOMPARE(copy.GetResultAssigned(), source.GetResultAssigned());
        QCOMPARE(copy.GetRawString(), QStringLiteral("Text"));
        QCOMPARE(copy.GetRawInteger(), 3);
        QCOMPARE(copy.GetIdent(), 12);
        QCOMPARE(copy.Image()->data(), QByteArray("PNG-Daten"));
        // Assigning a value to itself must not clear the fields before they are copied.
        copy.Assign(&copy);
        QCOMPARE(copy.GetRawString(), QStringLiteral("Text"));

        copy.clear();
        QVERIFY(copy.GetResultAssigned().IsEmpty());
        QVERIFY(!copy.Image());
        QCOMPARE(copy.GetIdent(), -1);
    }

    void assignBasicValue()
    {
        TBasicUniversalValue v;
        const TStrValue text(QStringLiteral("abc"));
        v.Assign(&text);
        QCOMPARE(v.GetAsString(), QStringLiteral("abc"));
        const TFloatValue number(2.5);
        v.Assign(&number);
        QCOMPARE(v.GetRawFloat(), 2.5);
        // The cast picks the overload for basic values, since a bare null pointer could match more
        // than one. Null and a plain TBasicValue are both accepted without an exception.
        v.Assign(static_cast<const TBasicValue *>(nullptr));
        const TBasicValue none;
        v.Assign(&none);
        const TIdentValue ident(5);
        // An unsupported basic value raises an error whose message names the method and the class.
        // QFAIL returns from the slot, so a missing exception cannot pass unnoticed.
        try {
            v.Assign(&ident);
            QFAIL("no error");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QStringLiteral("TBasicUniversalValue.Assign TIdentValue"));
        }
    }

    void errors()
    {
        TBasicUniversalValue v;
        v.Error(QStringLiteral("eins"));
        v.Error(QStringLiteral("zwei"));
        // Each new message goes in front and is followed by the separator: "eins>>" becomes
        // "zwei>>eins>>".
        QCOMPARE(v.GetError(), QStringLiteral("zwei>>eins>>"));
    }

    void loadFromStream()
    {
        QBuffer rtf;
        rtf.setData(QByteArray("{\\rtf1 Preis \\'80 5\\par}"));
        rtf.open(QIODevice::ReadOnly);
        TBasicUniversalValue v(7);
        // The value starts with an integer, which loading replaces. With the type "rtf" the markup
        // is kept unconverted.
        v.LoadFromStream(&rtf, QStringLiteral("rtf"));
        QCOMPARE(v.GetResultAssigned(), TUniversalTypes({utRTF}));
        QCOMPARE(v.GetRawRTF(), QStringLiteral("{\\rtf1 Preis \\'80 5\\par}"));

        QBuffer raw;
        // The escape \'80 and the raw byte 0x80 both stand for the euro sign in Windows-1252.
        // Loaded as "txt", RTF content is reduced to its plain text and held as a string.
        raw.setData(QByteArray("{\\rtf1 Preis \\'80 \x80}"));
        raw.open(QIODevice::ReadOnly);
        v.LoadFromStream(&raw, QStringLiteral("txt"));
        QCOMPARE(v.GetResultAssigned(), TUniversalTypes({utString}));
        QCOMPARE(v.GetRawString(), QStringLiteral("Preis € €"));

        // A null stream is accepted and gives an empty RTF value, and the string loaded before is
        // gone.
        v.LoadFromStream(nullptr, QString());
        QCOMPARE(v.GetResultAssigned(), TUniversalTypes({utRTF}));
        QCOMPARE(v.GetRawRTF(), QString());

        QBuffer huge;
        // One byte above the limit is enough for the refusal.
        huge.setData(QByteArray(TBasicUniversalValue::MaxStreamBytes + 1, 'a'));
        huge.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(EValueError, v.LoadFromStream(&huge, QString()));
    }

    void sources()
    {
        TBasicUniversalValue v;
        v.SetInformationSources(nullptr);
        QCOMPARE(v.GetResultAssigned(), TUniversalTypes({utInteger, utInformationSources}));
        QCOMPARE(v.GetAsInteger(), 0);
    }
};

// Runs the slots without a GUI application. The moc include that follows is needed because a class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestUniversalValue)
#include "tst_universalvalue.moc"
