/*
 * Checks typed values that convert between kinds, their tagged one-line text form, and a named
 * list of them with text, display and XML forms. A test with a partner slot ending in _data runs
 * once per table row: the partner fills the columns and the test fetches them by name. MakeValue
 * turns the kind and start value of a row into an object. Round trips write a value, read it back
 * and compare, so writer and reader must change together. The list tests often compare AsString,
 * which shows names, kinds and contents at once but leaves out empty texts.
 */
#include "HvkBasicValues.h"
#include "HvkUtilidassign.h"
#include "KOBUClock.h"
#include "KOBUDateTime.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

// Days since 30 December 1899, the zero day of this date form. The fraction is the time of day:
// 0.4375 of 24 hours is 10:30.
constexpr double k14May2024 = 45426.0;

// Empty pieces are skipped, so an empty text gives an empty list rather than a single zero. toInt
// turns a piece that is no number into 0.
TInts IntsOf(const QString &aText)
{
    TInts ints;
    for (const QString &item : aText.split(u';', Qt::SkipEmptyParts))
        ints.Add(item.toInt());
    return ints;
}

// Rows give the start value as a QVariant, which is converted here by kind; an integer list comes
// as text such as 1;-2. A kind that matches none of the names, such as "none", gives the plain
// base class, whose SetAsInt raises an error.
std::unique_ptr<TBasicValue> MakeValue(const QString &aKind, const QVariant &aInit)
{
    if (aKind == u"bool")
        return std::make_unique<TBoolValue>(aInit.toBool());
    if (aKind == u"int")
        return std::make_unique<TIntValue>(aInit.toInt());
    if (aKind == u"float")
        return std::make_unique<TFloatValue>(aInit.toDouble());
    if (aKind == u"date")
        return std::make_unique<TDTimeValue>(aInit.toDouble());
    if (aKind == u"str")
        return std::make_unique<TStrValue>(aInit.toString());
    if (aKind == u"ident")
        return std::make_unique<TIdentValue>(aInit.toInt());
    if (aKind == u"ints") {
        auto value = std::make_unique<TIntsValue>();
        value->SetAsInts(IntsOf(aInit.toString()));
        return value;
    }
    return std::make_unique<TBasicValue>();
}

// Whether the text is well-formed XML for a strict reader.
QString XmlError(const QString &aXml)
{
    // atEnd also becomes true after an error, so the loop ends at the first malformed spot. A
    // well-formed text gives an empty result; callers compare with QString() and so see the
    // reader's error text when the check fails.
    QXmlStreamReader reader(aXml);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

} // namespace

class TestBasicValues : public QObject
{
    Q_OBJECT

private slots:
    // --- the values --------------------------------------------------------------------

    void getters_data()
    {
        // Each row names a kind, a start value and what the six getters must answer. Where a
        // conversion makes no sense the getter raises nothing and answers neutrally: false, 0, an
        // empty text, or -1 for an ID.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("init");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asFloat");
        QTest::addColumn<double>("asDate");
        QTest::addColumn<QString>("asStr");
        QTest::addColumn<int>("asIdent");

        QTest::newRow("none is neutral")
            << "none" << QVariant() << false << 0 << 0.0 << 0.0 << "" << -1;
        QTest::newRow("bool true")
            << "bool" << QVariant(true) << true << 1 << 1.0 << 1.0 << "T" << -1;
        QTest::newRow("bool false")
            << "bool" << QVariant(false) << false << 0 << 0.0 << 0.0 << "F" << -1;
        QTest::newRow("int") << "int" << QVariant(-7) << true << -7 << -7.0 << -7.0 << "-7" << -1;
        QTest::newRow("int zero") << "int" << QVariant(0) << false << 0 << 0.0 << 0.0 << "0" << -1;
        // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Setting an int value from
        // a float cuts off the fraction instead, as the setter rows show.
        QTest::newRow("float tie rounds to even")
            << "float" << QVariant(2.5) << true << 2 << 2.5 << 2.5 << "2.5" << -1;
        QTest::newRow("float tie up to even")
            << "float" << QVariant(3.5) << true << 4 << 3.5 << 3.5 << "3.5" << -1;
        // 1.5e20 is far above INT_MAX, so the int getter must stop at that limit; a plain cast of
        // such a double is undefined in C++.
        QTest::newRow("float large keeps dot form")
            << "float" << QVariant(1.5e20) << true << INT_MAX << 1.5e20 << 1.5e20 << "1.5E20" << -1;
        QTest::newRow("date with time")
            << "date" << QVariant(k14May2024 + 0.4375) << true << int(k14May2024)
            << k14May2024 + 0.4375 << k14May2024 + 0.4375 << "14.05.2024 10:30:00" << -1;
        QTest::newRow("date without time")
            << "date" << QVariant(k14May2024) << true << int(k14May2024) << k14May2024 << k14May2024
            << "14.05.2024" << -1;
        QTest::newRow("text T") << "str" << QVariant("true") << true << 0 << 0.0 << 0.0 << "true"
                                << -1;
        QTest::newRow("text number")
            << "str" << QVariant("42") << false << 42 << 42.0 << 0.0 << "42" << -1;
        QTest::newRow("text comma float")
            << "str" << QVariant("1,5") << false << 0 << 1.5 << 0.0 << "1,5" << -1;
        // Also a German date without its year: 1 May of this year.
        QTest::newRow("text dot float")
            << "str" << QVariant("1.5") << false << 0 << 1.5
            << QDateToDateTime(QDate(KOBUClock::Today().year(), 5, 1)) << "1.5" << -1;
        QTest::newRow("text date") << "str" << QVariant("14.05.2024") << false << 0 << 0.0
                                   << k14May2024 << "14.05.2024" << -1;
        QTest::newRow("text no date")
            << "str" << QVariant("kein Datum") << false << 0 << 0.0 << 0.0 << "kein Datum" << -1;
        // The two-digit year 24 is read as 2024: 45426 - 13 = 45413 is 1 May 2024.
        QTest::newRow("text short German date") << "str" << QVariant("1.5.24") << false << 0 << 0.0
                                                << k14May2024 - 13 << "1.5.24" << -1;
        QTest::newRow("text date with time")
            << "str" << QVariant("14.05.2024 10:30") << false << 0 << 0.0 << k14May2024 + 0.4375
            << "14.05.2024 10:30" << -1;
        QTest::newRow("ints") << "ints" << QVariant("1;-2") << true << 0 << 0.0 << 0.0 << "1;-2"
                              << -1;
        QTest::newRow("ints empty")
            << "ints" << QVariant("") << false << 0 << 0.0 << 0.0 << "" << -1;
        // An ID does not pass as a number, a date or a text, even when it is positive; of these
        // getters only GetAsIdent gives it out.
        QTest::newRow("ident offers only itself")
            << "ident" << QVariant(5) << false << 0 << 0.0 << 0.0 << "" << 5;
    }
    void getters()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, init);
        const auto value = MakeValue(kind, init);
        QTEST(value->GetAsBool(), "asBool");
        QTEST(value->GetAsInt(), "asInt");
        QTEST(value->GetAsFloat(), "asFloat");
        QTEST(value->GetAsDateTime(), "asDate");
        QTEST(value->GetAsStr(), "asStr");
        QTEST(value->GetAsIdent(), "asIdent");
        QCOMPARE(value->GetAsTriBool(), TTriBool{tbFalse});
    }

    void setters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("init");
        QTest::addColumn<QString>("setter");
        QTest::addColumn<QVariant>("arg");
        QTest::addColumn<QString>("expected"); // GetAsStr afterwards
        QTest::addColumn<QString>("error");    // the error text, if one is raised

        QTest::newRow("bool from int 2") << "bool" << QVariant(false) << "int" << QVariant(2) << "T"
                                         << "";
        QTest::newRow("bool from float 0")
            << "bool" << QVariant(true) << "float" << QVariant(0.0) << "F"
            << "";
        // A text that begins with t is enough for true, as "tja" shows; "x" gives false and no
        // error.
        QTest::newRow("bool from text t")
            << "bool" << QVariant(false) << "str" << QVariant("tja") << "T"
            << "";
        QTest::newRow("bool from text x")
            << "bool" << QVariant(true) << "str" << QVariant("x") << "F"
            << "";
        QTest::newRow("int from bool") << "int" << QVariant(0) << "bool" << QVariant(true) << "1"
                                       << "";
        QTest::newRow("int truncates float")
            << "int" << QVariant(0) << "float" << QVariant(-2.9) << "-2"
            << "";
        QTest::newRow("int from huge float")
            << "int" << QVariant(0) << "float" << QVariant(1e30) << "2147483647"
            << "";
        QTest::newRow("int from text") << "int" << QVariant(0) << "str" << QVariant("12") << "12"
                                       << "";
        // There is no partial reading: "12a" gives 0, not 12, and that 0 replaces the old 5
        // without an error.
        QTest::newRow("int from non-number")
            << "int" << QVariant(5) << "str" << QVariant("12a") << "0"
            << "";
        QTest::newRow("float from comma text")
            << "float" << QVariant(0.0) << "str" << QVariant("1,25") << "1.25"
            << "";
        QTest::newRow("float from dot text")
            << "float" << QVariant(0.0) << "str" << QVariant("-1.25") << "-1.25"
            << "";
        QTest::newRow("float from non-number")
            << "float" << QVariant(3.0) << "str" << QVariant("x") << "0"
            << "";
        QTest::newRow("float from date")
            << "float" << QVariant(0.0) << "date" << QVariant(1.5) << "1.5"
            << "";
        QTest::newRow("date from empty text")
            << "date" << QVariant(k14May2024) << "str" << QVariant("") << "30.12.1899"
            << "";
        QTest::newRow("date from German text")
            << "date" << QVariant(0.0) << "str" << QVariant("14.05.2024 10:30:00")
            << "14.05.2024 10:30:00"
            << "";
        QTest::newRow("date from short German text")
            << "date" << QVariant(0.0) << "str" << QVariant("1.5.24") << "01.05.2024"
            << "";
        QTest::newRow("date keeps the time of its text")
            << "date" << QVariant(0.0) << "str" << QVariant("14.05.2024 10:30")
            << "14.05.2024 10:30:00"
            << "";
        QTest::newRow("date from the zero date's text")
            << "date" << QVariant(k14May2024) << "str" << QVariant("30.12.1899") << "30.12.1899"
            << "";
        // A date is stricter than a number: text that is no date raises an error and leaves the
        // old value, whereas an empty text is accepted and gives the zero date.
        QTest::newRow("date from no date")
            << "date" << QVariant(k14May2024) << "str" << QVariant("kein Datum") << "14.05.2024"
            << "'kein Datum' ist kein gültiges Datum und Uhrzeit";
        QTest::newRow("text from float")
            << "str" << QVariant("") << "float" << QVariant(1.5) << "1.5"
            << "";
        QTest::newRow("text from bool") << "str" << QVariant("") << "bool" << QVariant(false) << "F"
                                        << "";
        // A text value set from day 0 becomes empty, while a date value shows the same day as
        // 30.12.1899.
        QTest::newRow("text from date 0") << "str" << QVariant("x") << "date" << QVariant(0.0) << ""
                                          << "";
        QTest::newRow("text from date")
            << "str" << QVariant("") << "date" << QVariant(k14May2024) << "14.05.2024"
            << "";
        QTest::newRow("ints ignore int") << "ints" << QVariant("1") << "int" << QVariant(5) << "1"
                                         << "";
        QTest::newRow("ints ignore text")
            << "ints" << QVariant("1") << "str" << QVariant("7") << "1"
            << "";
        QTest::newRow("none refuses") << "none" << QVariant() << "int" << QVariant(1) << ""
                                      << "ist doch garnicht definiert !";
        QTest::newRow("ident refuses text")
            << "ident" << QVariant(1) << "str" << QVariant("1") << ""
            << "ist doch garnicht definiert !";
    }
    void setters()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, init);
        QFETCH(QString, setter);
        QFETCH(QVariant, arg);
        QFETCH(QString, error);
        const auto value = MakeValue(kind, init);
        QString raised;
        // The content is compared after an error as well, so a refused setter must leave the old
        // value. raised stays empty when nothing is thrown; an exception of another type is not
        // caught here and fails the test.
        try {
            if (setter == u"bool")
                value->SetAsBool(arg.toBool());
            else if (setter == u"int")
                value->SetAsInt(arg.toInt());
            else if (setter == u"float")
                value->SetAsFloat(arg.toDouble());
            else if (setter == u"date")
                value->SetAsDateTime(arg.toDouble());
            else
                value->SetAsStr(arg.toString());
        } catch (const EValueError &e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        QTEST(value->GetAsStr(), "expected");
    }

    void dateTextsReadBack_data()
    {
        QTest::addColumn<double>("date");
        QTest::newRow("zero date") << 0.0;
        QTest::newRow("date") << k14May2024;
        QTest::newRow("date and time") << k14May2024 + 0.4375;
        // 12 * 3600 + 34 * 60 + 56 = 45296 seconds, out of the day's 86400. The fraction is not
        // exact in binary, which QCOMPARE bears because it compares doubles with a small relative
        // tolerance.
        QTest::newRow("seconds") << k14May2024 + 45296.0 / 86400; // 12:34:56
        QTest::newRow("before 1900") << -36526.0;                 // 1 January 1800
    }
    void dateTextsReadBack()
    {
        QFETCH(double, date);
        const TDTimeValue written(date);
        // Starts at 1.0, a date that is in no row, so a SetAsStr that did nothing would be
        // noticed. The last check reads the same text through a text value, as both readers must
        // agree.
        TDTimeValue read(1.0);
        read.SetAsStr(written.GetAsStr());
        QCOMPARE(read.GetAsDateTime(), date);
        QCOMPARE(TStrValue(written.GetAsStr()).GetAsDateTime(), date);
    }

    // An int value can carry a whole list and then answers GetAsInt with its first number, 8 for
    // 8;9. Without a list it offers its own number as a list of one.
    void intValueKeepsItsList()
    {
        TIntValue value(4);
        QCOMPARE(value.GetAsInts()->Joined(u';'), QStringLiteral("4"));
        value.SetAsInts(IntsOf(QStringLiteral("8;9")));
        QCOMPARE(value.GetAsInt(), 8);
        QCOMPARE(value.GetAsInts()->Joined(u';'), QStringLiteral("8;9"));
        value.SetAsInt(3); // drops the list
        QCOMPARE(value.GetAsInts()->Joined(u';'), QStringLiteral("3"));
        value.SetAsInts(TInts()); // empty: the value stays
        QCOMPARE(value.GetAsInt(), 3);
    }

    // --- tagged texts --------------------------------------------------------------------

    void taggedRoundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("init");
        QTest::addColumn<QString>("tagged");

        QTest::newRow("bool") << "bool" << QVariant(true) << "\\B=T";
        QTest::newRow("int") << "int" << QVariant(-5) << "\\I=-5";
        QTest::newRow("float") << "float" << QVariant(0.1) << "\\F=0.1";
        // A date is written as 14 digits for year, month, day, hour, minute and second; day 0 is
        // written as nothing after the equals sign.
        QTest::newRow("date with time")
            << "date" << QVariant(k14May2024 + 0.4375) << "\\t=20240514103000";
        QTest::newRow("date zero") << "date" << QVariant(0.0) << "\\t=";
        QTest::newRow("ident") << "ident" << QVariant(-1) << "\\i=-1";
        QTest::newRow("ints with -1") << "ints" << QVariant("3;-1") << "\\I[3;-1]";
        QTest::newRow("ints empty") << "ints" << QVariant("") << "\\I[]";
        QTest::newRow("text plain") << "str" << QVariant("x") << "x";
        // A text that begins with a backslash could be taken for a tag, so it gets \S= in front.
        // Reading strips that prefix just once: \S=\S= comes back as \S=.
        QTest::newRow("text with backslash") << "str" << QVariant("\\abc") << "\\S=\\abc";
        QTest::newRow("text tag itself") << "str" << QVariant("\\S=") << "\\S=\\S=";
        QTest::newRow("text double backslash") << "str" << QVariant("\\\\x") << "\\S=\\\\x";
        QTest::newRow("text looks like int") << "str" << QVariant("\\I=5") << "\\S=\\I=5";
        QTest::newRow("text controls and braces")
            << "str" << QVariant("a\tb\r\nc{d}") << "a$Tb$C$Lc$(d$)";
        // $ starts an escape, so a $ of the text itself is written as /ddd and a blank. $T$) thus
        // becomes /ddd T/ddd ), and reading does not take it for a tab and a closing brace.
        QTest::newRow("text dollar first") << "str" << QVariant("$T$)") << "/ddd T/ddd )";
        QTest::newRow("text dollar brace") << "str" << QVariant("{$}") << "$(/ddd $)";
    }
    void taggedRoundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, init);
        QFETCH(QString, tagged);
        const auto value = MakeValue(kind, init);
        QCOMPARE(value->GetTaggedText(), tagged);
        const auto back = ValueFromTaggedText(tagged);
        QCOMPARE(back->GetValType(), value->GetValType());
        QCOMPARE(back->GetTaggedText(), tagged);
        QCOMPARE(back->GetAsStr(), value->GetAsStr());
    }

    void taggedReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("asStr");

        QTest::newRow("bool 1") << "\\B=1" << int(vBool) << "T";
        QTest::newRow("bool f") << "\\B=f" << int(vBool) << "F";
        // A bool tag with unreadable content falls back to a string holding the whole text, but an
        // int tag with a letter behind it keeps its kind and gives 0. With nothing after the
        // equals sign, the int tag becomes a string too.
        QTest::newRow("bool other is no bool") << "\\B=x" << int(vString) << "\\B=x";
        QTest::newRow("int no number") << "\\I=x" << int(vInt) << "0";
        QTest::newRow("int too short") << "\\I=" << int(vString) << "\\I=";
        QTest::newRow("float comma") << "\\F=1,5" << int(vFloat) << "1.5";
        // The upper-case \T forgives unreadable content and gives day 0, shown as 30.12.1899. With
        // the lower-case \t the same content raises an error, see taggedReadingErrors.
        QTest::newRow("date lenient unreadable")
            << "\\T=ab.cd.2024" << int(vDateTime) << "30.12.1899";
        QTest::newRow("date older form") << "\\t=20240514" << int(vDateTime) << "14.05.2024";
        QTest::newRow("ident no number") << "\\i=x" << int(vIdent) << "";
        QTest::newRow("ints skip empty items") << "\\I[1;;2;]" << int(vInts) << "1;2";
        QTest::newRow("ints with letters") << "\\I[1;a]" << int(vString) << "\\I[1;a]";
        // The older escapes begin with ¡: ¡{ is an opening brace, ¡/{ a closing one, ¡C a carriage
        // return and ¡L a line feed. They are still read, although writing uses the $ forms.
        QTest::newRow("old brace forms") << "¡{x¡/{¡Cy¡L" << int(vString) << "{x}\ry\n";
        QTest::newRow("unknown tag") << "\\Q=1" << int(vString) << "\\Q=1";
    }
    void taggedReading()
    {
        QFETCH(QString, text);
        const auto value = ValueFromTaggedText(text);
        QTEST(int(value->GetValType()), "kind");
        QTEST(value->GetAsStr(), "asStr");
    }

    void taggedReadingErrors()
    {
        // A value of fixed kind can't fall back to a text, so \B=x raises an error here although
        // ValueFromTaggedText accepts it as a string.
        TBoolValue b;
        QVERIFY_THROWS_EXCEPTION(EValueError, b.SetTaggedText(QStringLiteral("\\B=x")));
        TFloatValue f;
        try {
            f.SetTaggedText(QStringLiteral("1.5"));
            QFAIL("no error");
        } catch (const EValueError &e) {
            QCOMPARE(e.Message(), QStringLiteral("1.5 ist kein gültiger Float-Wert."));
        }
        TDTimeValue d(k14May2024);
        try {
            d.SetTaggedText(QStringLiteral("\\t=ab.cd.2024"));
            QFAIL("no error");
        } catch (const EValueError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("\\t=ab.cd.2024 ist kein gültiger DateTime-Wert."));
        }
        QCOMPARE(d.GetAsDateTime(), k14May2024);
    }

    void escapeRoundTrip_data()
    {
        // Several rows already look like escapes, in the current or the older form. They must come
        // back unchanged, so writing has to protect them instead of passing them through.
        QTest::addColumn<QString>("text");
        QTest::newRow("dollar escapes") << "$T$L$C$($)";
        QTest::newRow("escaped forms as text") << "/ddd $T$/$!";
        QTest::newRow("older forms as text") << "¡{¡/{¡C¡L¡";
        QTest::newRow("slashes") << "a/b//ddd";
        QTest::newRow("mixed") << "a{b}\tc\r\nd$e";
        QTest::newRow("unicode") << "Prüfung €";
    }
    void escapeRoundTrip()
    {
        QFETCH(QString, text);
        QCOMPARE(UnescapeTaggedText(EscapeTaggedText(text)), text);
        // Braces enclose the entries in a value list's text form, so a bare one inside a value
        // could be taken for the end of its piece.
        QVERIFY(!EscapeTaggedText(text).contains(u'{'));
        QVERIFY(!EscapeTaggedText(text).contains(u'}'));
    }

    void escapeKeepsPlainSlashes()
    {
        QCOMPARE(EscapeTaggedText(QStringLiteral("1/2 ¡x")), QStringLiteral("1/2 ¡x"));
    }

    void otherControlCharactersBecomeUnderscore()
    {
        // The literal is split because \x01b would be read as the single character 0x1B. The
        // underscore does not tell which character it replaced, so such a text has no round trip.
        QCOMPARE(EscapeTaggedText(QStringLiteral("a\x01"
                                                 "b")),
                 QStringLiteral("a_b"));
    }

    // --- the list ------------------------------------------------------------------------

    void missingNamesReadNeutral()
    {
        // Reading a missing name adds no entry, as the final count of 1 shows. GetInts differs,
        // see getIntsCreatesOnlyWhenMissing.
        TValueList list;
        list.AddInteger(QStringLiteral("n"), 3);
        QCOMPARE(list.GetStr(QStringLiteral("x")), QString());
        QCOMPARE(list.GetIdent(QStringLiteral("x")), -1);
        QCOMPARE(list.GetInt(QStringLiteral("x")), 0);
        QCOMPARE(list.GetBool(QStringLiteral("x")), false);
        QCOMPARE(list.GetFloat(QStringLiteral("x")), 0.0);
        QCOMPARE(list.GetDTime(QStringLiteral("x")), 0.0);
        QCOMPARE(list.GetValue(QStringLiteral("x")).GetValType(), vNone);
        QCOMPARE(list.GetInt(QStringLiteral("n;")), 3); // a trailing ";" is dropped
        QCOMPARE(list.Count(), 1);
    }

    void namesIgnoreCaseAndSort()
    {
        // Names are ordered without regard to case: alpha comes before Beta, though by character
        // code the capital B would come first.
        TValueList list;
        list.AddInteger(QStringLiteral("Beta"), 2);
        list.AddString(QStringLiteral("alpha"), QStringLiteral("a"));
        list.AddFloat(QStringLiteral("ÄRA"), 1.5);
        QCOMPARE(list.GetInt(QStringLiteral("BETA")), 2);
        QCOMPARE(list.GetStr(QStringLiteral("ALPHA")), QStringLiteral("a"));
        QCOMPARE(list.GetFloat(QStringLiteral("ära")), 1.5);
        QCOMPARE(list.NameAt(0), QStringLiteral("alpha"));
        QCOMPARE(list.NameAt(1), QStringLiteral("Beta"));

        list.AddInteger(QStringLiteral("bEtA"), 7); // replaces, keeps one entry
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.GetInt(QStringLiteral("beta")), 7);
        QVERIFY(list.GetExist(QStringLiteral("ALPHA")));
        list.Remove(QStringLiteral("Alpha"));
        QVERIFY(!list.GetExist(QStringLiteral("alpha")));
    }

    void settersReplaceOtherKinds()
    {
        TValueList list;
        list.AddString(QStringLiteral("a"), QStringLiteral("x"));
        list.SetInt(QStringLiteral("A"), 5);
        QVERIFY(list.GetValue(QStringLiteral("a")).GetIsInt());
        QCOMPARE(list.GetInt(QStringLiteral("a")), 5);
        QCOMPARE(list.Count(), 1);

        // The address shows whether the object was kept. It is good for the next comparison only,
        // since the later SetStr changes the kind and so replaces the object.
        const TBasicValue *before = &list.GetValue(QStringLiteral("a"));
        list.SetInt(QStringLiteral("a"), 6); // same kind: set in place
        QCOMPARE(&list.GetValue(QStringLiteral("a")), before);

        list.SetStr(QStringLiteral("a"), QStringLiteral("7"));
        QVERIFY(list.GetValue(QStringLiteral("a")).GetIsString());
        list.SetBool(QStringLiteral("b"), true);
        list.SetDTime(QStringLiteral("d"), k14May2024);
        list.SetIdent(QStringLiteral("i"), 9);
        list.SetFloat(QStringLiteral("f"), 0.5);
        list.SetInts(QStringLiteral("l"), IntsOf(QStringLiteral("1;2")));
        // The entries come in name order, whatever the order of the calls. The 7 has no tag
        // because it is a text by now, and the date carries six zeros for midnight.
        QCOMPARE(list.AsString(), QStringLiteral("{a:7}{b:\\B=T}{d:\\t=20240514000000}"
                                                 "{f:\\F=0.5}{i:\\i=9}{l:\\I[1;2]}"));
    }

    void getIntsCreatesOnlyWhenMissing()
    {
        // Asking for a list under an unused name creates an empty one. An existing entry of
        // another kind stays as it is: the int 4 is offered as a list of one, and the text gives
        // an empty list.
        TValueList list;
        QCOMPARE(list.GetInts(QStringLiteral("l")).Count(), 0);
        QVERIFY(list.GetValue(QStringLiteral("l")).GetIsInts());

        list.AddInteger(QStringLiteral("n"), 4);
        QCOMPARE(list.GetInts(QStringLiteral("n")).Joined(u';'), QStringLiteral("4"));
        list.AddString(QStringLiteral("s"), QStringLiteral("keep"));
        QCOMPARE(list.GetInts(QStringLiteral("s")).Count(), 0);
        QCOMPARE(list.GetInt(QStringLiteral("n")), 4);
        QCOMPARE(list.GetStr(QStringLiteral("s")), QStringLiteral("keep"));
    }

    void positionsAndRenaming()
    {
        TValueList list;
        list.AddInteger(QStringLiteral("a"), 1);
        list.AddInteger(QStringLiteral("b"), 2);
        QCOMPARE(list.ValueAt(1).GetAsInt(), 2);
        try {
            list.ValueAt(2);
            QFAIL("no error");
        } catch (const EValueError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Index außerhalb Werteliste: 2"));
        }
        QVERIFY_THROWS_EXCEPTION(EValueError, list.NameAt(-1));

        // Renaming moves the entry to its new place in the order: a was at 0, and as c it stands
        // behind b at 1. Positions remembered from before a rename may therefore point to another
        // entry.
        list.SetNameAt(0, QStringLiteral("c"));
        QCOMPARE(list.NameAt(1), QStringLiteral("c"));
        QCOMPARE(list.GetInt(QStringLiteral("c")), 1);
        QVERIFY(!list.GetExist(QStringLiteral("a")));
        // Renaming onto another entry's name would lose that entry.
        QVERIFY_THROWS_EXCEPTION(EValueError, list.SetNameAt(0, QStringLiteral("C")));
        QCOMPARE(list.GetInt(QStringLiteral("b")), 2);
        QCOMPARE(list.GetInt(QStringLiteral("c")), 1);
        list.SetNameAt(1, QStringLiteral("C")); // its own name in another case
        QCOMPARE(list.NameAt(1), QStringLiteral("C"));
    }

    void cloneCopiesEveryKind()
    {
        TValueList list;
        list.AddBoolean(QStringLiteral("b"), true);
        list.AddInteger(QStringLiteral("i"), 3);
        list.AddFloat(QStringLiteral("f"), 2.25);
        list.AddDateTime(QStringLiteral("d"), k14May2024);
        list.AddString(QStringLiteral("s"), QStringLiteral("t"));
        list.AddIdent(QStringLiteral("id"), 8);
        list.AddInts(QStringLiteral("l"), IntsOf(QStringLiteral("5;6")));
        const auto copy = list.Clone();
        QCOMPARE(copy->AsString(), list.AsString());
        list.SetInt(QStringLiteral("i"), 4);
        QCOMPARE(copy->GetInt(QStringLiteral("i")), 3);
    }

    void arrays()
    {
        TValueList list;
        // Array elements are ordinary entries named by the array, an underscore and a four-digit
        // index, such as a_0000. The three entries added below them look similar but break that
        // pattern, so they must not be counted.
        list.ArAdd(QStringLiteral("a"), QStringLiteral("x"));
        list.ArAdd(QStringLiteral("A"), QStringLiteral("y"));
        list.ArAdd(QStringLiteral("a"), QStringLiteral("z"));
        list.AddString(QStringLiteral("a_x"), QStringLiteral("other"));
        list.AddString(QStringLiteral("a_00001"), QStringLiteral("other"));
        list.AddString(QStringLiteral("ab_0000"), QStringLiteral("other"));
        QCOMPARE(list.GetArCount(QStringLiteral("a")), 3);
        QCOMPARE(list.NameAt(0), QStringLiteral("a_0000"));
        QCOMPARE(list.GetArStr(QStringLiteral("a"), 1), QStringLiteral("y"));

        // The elements behind the deleted one move down, so no gap is left: y goes from 1 to 0, z
        // from 2 to 1, and index 2 then reads as empty.
        list.ArDel(QStringLiteral("a"), 0);
        QCOMPARE(list.GetArCount(QStringLiteral("a")), 2);
        QCOMPARE(list.GetArStr(QStringLiteral("a"), 0), QStringLiteral("y"));
        QCOMPARE(list.GetArStr(QStringLiteral("a"), 1), QStringLiteral("z"));
        QCOMPARE(list.GetArStr(QStringLiteral("a"), 2), QString());
        list.ArDel(QStringLiteral("a"), 5); // outside: nothing happens
        QCOMPARE(list.GetArCount(QStringLiteral("a")), 2);

        list.SetArStr(QStringLiteral("a"), 1, QStringLiteral("w"));
        QCOMPARE(list.GetArStr(QStringLiteral("a"), 1), QStringLiteral("w"));
        // The index has four digits, so 9999 is the highest; 10000 would give a name with five
        // digits, which does not count as an element.
        QVERIFY_THROWS_EXCEPTION(EValueError, list.SetArStr(QStringLiteral("a"), 10000, QString()));
        QVERIFY_THROWS_EXCEPTION(EValueError, list.SetArStr(QStringLiteral("a"), -1, QString()));

        list.ArClear(QStringLiteral("a"));
        QCOMPARE(list.GetArCount(QStringLiteral("a")), 0);
        QCOMPARE(list.Count(), 3); // a_x, a_00001 and ab_0000 are no elements of a
    }

    // --- the list text form --------------------------------------------------------------

    void textFormRoundTrip()
    {
        TValueList list;
        list.ReadFromList(QStringLiteral("{a:\\I=5}{b:x}"));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.GetInt(QStringLiteral("A")), 5);
        QVERIFY(list.GetValue(QStringLiteral("a")).GetIsInt());
        QCOMPARE(list.GetStr(QStringLiteral("B")), QStringLiteral("x"));
        QCOMPARE(list.AsString(), QStringLiteral("{a:\\I=5}{b:x}"));

        // Setting the text replaces the former entries a and b. What stands before the first brace
        // is skipped, e is not reached, and the escapes in d come back as braces.
        list.SetAsString(QStringLiteral("junk{c:\\S=\\abc}{d:a$(b$)}{:x}{e:\\B=T}"));
        QCOMPARE(list.Count(), 2); // reading stops at the piece without a name
        QCOMPARE(list.GetStr(QStringLiteral("c")), QStringLiteral("\\abc"));
        QCOMPARE(list.GetStr(QStringLiteral("d")), QStringLiteral("a{b}"));
    }

    void textFormSkipsEmptyTexts()
    {
        TValueList list;
        // An empty text leaves no trace in the text form, so an entry that exists with empty
        // content is gone after a round trip: of two entries, one comes back.
        list.AddString(QStringLiteral("e"), QString());
        list.AddString(QStringLiteral("s"), QStringLiteral("\\x"));
        QCOMPARE(list.AsString(), QStringLiteral("{s:\\S=\\x}"));
        QCOMPARE(list.AsDisplay(), QStringLiteral("s:\\S=\\x\r\n"));

        TValueList back;
        back.SetAsString(list.AsString());
        QCOMPARE(back.GetStr(QStringLiteral("s")), QStringLiteral("\\x"));
        QCOMPARE(back.Count(), 1);
    }

    void textFormWithLimit()
    {
        TValueList list;
        list.AddString(QStringLiteral("a"), QStringLiteral("1234567890123456789012345"));
        list.AddString(QStringLiteral("b"), QStringLiteral("x"));
        list.AddString(QStringLiteral("c"), QStringLiteral("y"));
        // The first piece (29 characters) does not fit into 26; 26 > 20 characters of
        // room remain, so it is shortened to room - 5 characters, "..." and its "}".
        const QString limited = list.WriteToStr(26);
        // The shortened piece has 26 - 5 = 21 characters for {a: and 18 digits; the dots and the
        // brace make it 25. That leaves 1, too little for the other pieces.
        QCOMPARE(limited, QStringLiteral("{a:123456789012345678...}"));
        // A piece that does not fit into little room is left out, later ones still come.
        QCOMPARE(list.WriteToStr(6), QStringLiteral("{b:x}"));
        QVERIFY(list.WriteToStr(11).size() < 11);
        QCOMPARE(list.WriteToStr(0), QString());
    }

    void readingAnUnreadablePieceKeepsTheList()
    {
        // The first piece is readable and the second is not. That a does not appear afterwards
        // shows that all pieces must be read before the list is touched.
        TValueList list;
        list.AddInteger(QStringLiteral("keep"), 1);
        QVERIFY_THROWS_EXCEPTION(EValueError,
                                 list.ReadFromList(QStringLiteral("{a:\\I=1}{d:\\t=ab.cd.2024}")));
        QCOMPARE(list.AsString(), QStringLiteral("{keep:\\I=1}"));
    }

    void asList()
    {
        TValueList list;
        list.AddBoolean(QStringLiteral("b"), true);
        list.AddInteger(QStringLiteral("i"), 3);
        list.AddFloat(QStringLiteral("f"), 2.5);
        list.AddDateTime(QStringLiteral("d"), k14May2024);
        list.AddString(QStringLiteral("s"), QStringLiteral("t"));
        list.AddIdent(QStringLiteral("id"), 8);
        list.AddInts(QStringLiteral("l"), IntsOf(QStringLiteral("5")));
        // The old line must be gone, since AsList replaces the content of lines. IDs and integer
        // lists are left out, and a text is shown without naming its kind.
        QStringList lines{QStringLiteral("old")};
        list.AsList(lines);
        QCOMPARE(
            lines,
            QStringList({QStringLiteral("b (logisch) = T"), QStringLiteral("d (Zeit) = 14.05.2024"),
                         QStringLiteral("f (Fließkomma) = 2.5"),
                         QStringLiteral("i (ganze Zahl) = 3"), QStringLiteral("s = t")}));
    }

    // --- XML forms -----------------------------------------------------------------------

    void xmlRoundTrip()
    {
        TValueList list;
        list.AddBoolean(QStringLiteral("b"), true);
        list.AddInteger(QStringLiteral("i"), -3);
        list.AddFloat(QStringLiteral("f"), 1.5e20);
        list.AddDateTime(QStringLiteral("d"), k14May2024 + 0.4375);
        list.AddString(QStringLiteral("s"), QStringLiteral("<a & \"b\">\r\n\tü€ "));
        list.AddString(QStringLiteral("a-b$"), QStringLiteral("named"));
        list.AddIdent(QStringLiteral("id"), 8);
        list.AddInts(QStringLiteral("l"), IntsOf(QStringLiteral("5;-1")));
        // A name with @ is left out without an error message, so the list read back has one entry
        // fewer, and this one must be removed before the texts are compared.
        list.AddString(QStringLiteral("x@y"), QStringLiteral("never written"));

        QStringList errors;
        const QString xml = list.AsXML(&errors);
        QCOMPARE(errors, QStringList());
        QCOMPARE(XmlError(xml), QString());
        // In element names a hyphen is spelled __M and a dollar sign __D, so a-b$ becomes
        // a__Mb__D. It sorts first and thus follows directly after the root.
        QVERIFY(xml.startsWith(
            QStringLiteral("<Valuelist>\r\n<a__Mb__D type=\"str\" >named</a__Mb__D >\r\n")));
        QVERIFY(xml.contains(QStringLiteral("<i type=\"int\" >-3</i >\r\n")));
        QVERIFY(xml.endsWith(QStringLiteral("</Valuelist>\r\n")));
        QVERIFY(!xml.contains(u'@'));

        // Reading translates IDs through this table: 8 is written and 80 comes back. Setting it to
        // 8 again further down makes both lists comparable.
        TIDTransformationTable idl;
        idl.Add(8);
        idl.SetNew(0, 80);
        TValueList back;
        QVERIFY(back.SetXML(xml, &idl, &errors));
        QCOMPARE(errors, QStringList());
        QCOMPARE(back.Count(), list.Count() - 1);
        QCOMPARE(back.GetIdent(QStringLiteral("id")), 80);
        back.SetIdent(QStringLiteral("id"), 8);
        list.Remove(QStringLiteral("x@y"));
        QCOMPARE(back.AsString(), list.AsString());
        QCOMPARE(TValueList().AsXML(), QString());
    }

    void controlCharactersRoundTrip()
    {
        TValueList list;
        list.AddString(QStringLiteral("soh"), QStringLiteral("a\x01"
                                                             "b"));
        list.AddString(QStringLiteral("vt"), QStringLiteral("\v"));
        // The character reference at the end is plain text here and must not turn into a control
        // character, so writing has to escape its ampersand.
        list.AddString(QStringLiteral("us"), QStringLiteral("x\x1Fy&#1;"));
        const QString xml = list.AsXML();
        // XML 1.0 does not allow U+0001 even as a reference, so this text is read back through the
        // list's own readers and not through the strict XmlError.
        QVERIFY(xml.contains(QStringLiteral("a&#1;b")));
        TValueList back;
        QStringList errors;
        QVERIFY(back.SetXML(xml, nullptr, &errors));
        QCOMPARE(errors, QStringList());
        QCOMPARE(back.AsString(), list.AsString());

        const QString service = list.ServiceXML();
        TValueList serviceBack;
        QVERIFY(serviceBack.SetServiceXML(service, &errors));
        QCOMPARE(errors, QStringList());
        QCOMPARE(serviceBack.AsString(), list.AsString());
        QCOMPARE(serviceBack.GetStr(QStringLiteral("us")), QStringLiteral("x\x1Fy&#1;"));
    }

    void xmlSkipsNamesItCannotWrite()
    {
        TValueList list;
        list.AddString(QStringLiteral("1abc"), QStringLiteral("digit first"));
        list.AddString(QStringLiteral("a b"), QStringLiteral("blank"));
        list.AddString(QStringLiteral("x\u009C"), QStringLiteral("control character"));
        list.AddString(QStringLiteral("a-b"), QStringLiteral("fine"));
        // a-b is written as a__Mb, so an entry that really has this name would come back as a-b
        // and collide with it. It is refused with an error, like the first three names.
        list.AddString(QStringLiteral("a__Mb"), QStringLiteral("reads back as a-b"));
        QStringList errors;
        const QString xml = list.AsXML(&errors);
        QCOMPARE(XmlError(xml), QString());
        QCOMPARE(errors.size(), 4);
        QVERIFY(errors.at(0).contains(QStringLiteral("\"1abc\"")));
        QCOMPARE(xml.count(QStringLiteral("type=")), 1);
        QVERIFY(!xml.contains(QStringLiteral("ERROR")));

        TValueList back;
        QVERIFY(back.SetXML(xml, nullptr));
        QCOMPARE(back.GetStr(QStringLiteral("a-b")), QStringLiteral("fine"));
        QCOMPARE(back.Count(), 1);

        // Errors are appended, not replaced: four from AsXML and four more from ServiceXML make 8.
        // The root element put around the result lets the strict reader accept several elements
        // side by side.
        const QString service = list.ServiceXML(&errors);
        QCOMPARE(XmlError(QStringLiteral("<r>") + service + QStringLiteral("</r>")), QString());
        QCOMPARE(errors.size(), 8);
    }

    void xmlReadingErrors()
    {
        TValueList list;
        list.AddInteger(QStringLiteral("keep"), 1);
        QStringList errors;
        QVERIFY(!list.SetXML(QStringLiteral("<Valuelist><a type=\"int\">1</a>"), nullptr, &errors));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(list.AsString(), QStringLiteral("{keep:\\I=1}"));

        errors.clear();
        // An unreadable entry costs only itself: the type obj and the unreadable date each add an
        // error, and SetXML still returns true. In b the leading number is read, with the comma as
        // decimal point and the unit ignored.
        QVERIFY(list.SetXML(QStringLiteral("<V><a type=\"obj\">1</a><b type=\"float\"> 2,5 kg</b>"
                                           "<c type=\"datetime\">ab.cd.2024</c></V>"),
                            nullptr, &errors));
        QCOMPARE(errors.size(), 2);
        QCOMPARE(list.GetFloat(QStringLiteral("b")), 2.5);
        QVERIFY(!list.GetExist(QStringLiteral("a")));
        QVERIFY(!list.GetExist(QStringLiteral("c")));
    }

    void serviceXml()
    {
        TValueList list;
        list.AddBoolean(QStringLiteral("b"), false);
        list.AddInteger(QStringLiteral("i"), 7);
        list.AddFloat(QStringLiteral("f"), 0.25);
        list.AddDateTime(QStringLiteral("d"), k14May2024);
        list.AddString(QStringLiteral("s"), QStringLiteral("\\a \"q\"\r\n"));
        list.AddIdent(QStringLiteral("id"), -1);
        list.AddInts(QStringLiteral("l"), IntsOf(QStringLiteral("1;2")));
        const QString xml = list.ServiceXML();
        QVERIFY(xml.contains(QStringLiteral("<i i=\"7\"/>")));
        // A list ends with a semicolon in this form, unlike in the tagged one; reading must not
        // make an extra number out of it.
        QVERIFY(xml.contains(QStringLiteral("<l t=\"1;2;\"/>")));

        TValueList back;
        QVERIFY(back.SetServiceXML(xml));
        QCOMPARE(back.AsString(), list.AsString());

        // The new content replaces the earlier entries. y has no attribute and still gets an
        // entry, but AsString does not show it, hence the separate check.
        QVERIFY(back.SetSimpleXML(QStringLiteral("<p><x i=\"3\"/><y/></p>")));
        QCOMPARE(back.AsString(), QStringLiteral("{x:\\I=3}"));
        QVERIFY(back.GetExist(QStringLiteral("y")));

        QStringList errors;
        QVERIFY(!back.SetSimpleXML(QStringLiteral("<a i=\"1\"></a>"), &errors));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(back.GetInt(QStringLiteral("x")), 3); // nothing read, nothing lost
    }
};

QTEST_GUILESS_MAIN(TestBasicValues)
#include "tst_basicvalues.moc"
