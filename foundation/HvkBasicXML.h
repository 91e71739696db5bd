#pragma once

#include "HvkBasicValues.h"
#include "KOBUDateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A light reader and writer that works on a text holding XML-like markup by substring
// search, without a document tree. It answers questions such as "attribute t of the
// third redir element" or "the text inside the first format element" and appends
// simple value elements.
//
// Element search. A start tag is "<" + name + " " (with attributes) or "<" + name + ">"
// (without), compared exactly. It ends at the first ">" after the name and is
// self-closing when a "/" stands before that ">". A non-self-closing element ends at the
// first following "</" + name + ">", so equally named elements cannot nest; "<name/>"
// is never found. Comments and CDATA are not understood.
//
// Indices of elements count from 1. Readers never raise: missing elements, attributes
// and texts that do not convert give the default or empty text.
class THvXML
{
public:
    explicit THvXML(QString AString = QString(), bool IsAnsi = false);

    static QString PlaceHolderName() { return QStringLiteral("@@pname"); }
    static QString PlaceHolderTyp() { return QStringLiteral("@@ptyp"); }

    const QString &GetAsString() const { return fString; }
    void SetAsString(const QString &Value) { fString = Value; }
    void AddString(const QString &AString) { fString += AString; }
    void AddXML(const THvXML &aXML) { fString += aXML.fString; }
    // When set, attribute values are taken as they stand; otherwise mis-decoded UTF-8
    // in them is repaired.
    void set_HoldsAnsiString(bool Value) { FHoldsAnsiString = Value; }
    bool HoldsAnsiString() const { return FHoldsAnsiString; }

    // --- attributes of the first element with attributes --------------------------------
    // The decoded value of the attribute; `aDefault` (decoded) when the element or the
    // attribute is missing.
    QString Attribut(const QString &TagName, const QString &Attr,
                     const QString &aDefault = QString()) const;
    // A number with "," or "." as decimal mark, rounded to the nearest integer (ties to
    // even).
    int IntAttribut(const QString &TagName, const QString &Attr, int aDefault = 0) const;
    qint64 Int64Attribut(const QString &TagName, const QString &Attr, qint64 aDefault = 0) const;
    double floatAttribut(const QString &TagName, const QString &Attr, double aDefault = 0) const;
    // "yyyymmdd" or "yyyymmddhhnnss".
    TDateTime DateAttribut(const QString &TagName, const QString &Attr,
                           TDateTime aDefault = 0) const;
    // "hh:nn" as a time of day.
    TDateTime TimeAttribut(const QString &TagName, const QString &Attr,
                           TDateTime aDefault = 0) const;
    // "hh:nn:ss" as a time of day.
    TDateTime FullTimeAttribut(const QString &TagName, const QString &Attr,
                               TDateTime aDefault = 0) const;

    // --- the first element ----------------------------------------------------------------
    // Removes the whole first element from the text and returns it; "" when none.
    QString DestructiveReadEntity(const QString &TagName);
    // The content of the first element (a self-closing one whole); "" when none.
    QString AdvReadEntity(const QString &TagName) const;
    // Makes AdvReadEntity(TagName) the whole text; unchanged when there is none.
    void TruncByEntity(const QString &TagName);

    // --- indexed elements -----------------------------------------------------------------
    // The number of elements "<" + TagName followed by a blank or ">".
    int EntityCount(const QString &TagName) const;
    // The Idx-th element with attributes, whole; "" when there are fewer.
    QString ReadEntity(const QString &TagName, int Idx) const;
    // The Idx-th element, whole; "" when there are fewer.
    QString AdvReadEntity(const QString &TagName, int Idx) const;
    // The text inside the Idx-th element, undecoded; "" for a self-closing one.
    QString AdvReadInnerEntity(const QString &TagName, int Idx) const;
    // That text as a decimal integer; -1 when it is none.
    int AdvReadInnerEntityAsInteger(const QString &TagName, int Idx) const;
    // That text decoded (DecodeXMLValue with the UTF-8 repair).
    QString AdvReadInnerEntityAsAnsiString(const QString &TagName, int Idx) const;
    std::unique_ptr<THvXML> AdvReadEntityAsXML(const QString &TagName, int Idx) const;
    // Makes the text inside the Idx-th element the whole text; unchanged when there is
    // no such element.
    void TruncByInnerEntity(const QString &TagName, int Idx);
    // Clears `sl` and adds the inner text of every element Head.
    void SetStringListAsXML(QStringList &sl, const QString &Head) const;

    // Attribute of the Idx-th element.
    QString AdvReadAttribut(const QString &TagName, int Idx, const QString &Attrib,
                            bool IsAnsiString = false) const;
    int AdvReadIntAttribut(const QString &TagName, int Idx, const QString &Attrib,
                           bool IsAnsiString = false) const; // 0 when none
    int AdvReadIdAttribut(const QString &TagName, int Idx, const QString &Attrib,
                          bool IsAnsiString = false) const; // -1 when none
    qint64 AdvReadInt64Attribut(const QString &TagName, int Idx, const QString &Attrib,
                                bool IsAnsiString = false) const; // 0 when none
    double AdvReadFloatAttribut(const QString &TagName, int Idx, const QString &Attrib,
                                bool IsAnsiString = false) const; // 0 when none
    TDateTime AdvReadDateAttribut(const QString &TagName, int Idx, const QString &Attrib,
                                  bool IsAnsiString = false) const; // 0 when none
    TDateTime AdvReadTimeAttribut(const QString &TagName, int Idx, const QString &Attrib,
                                  bool IsAnsiString = false) const; // "hh:nn", 0 when none

    // --- writers --------------------------------------------------------------------------
    // Appends "<" + name + " " + kind letter + "=\"" + value + "\" />". The name is
    // encoded with EncodeXMLName, so a name that cannot be one is written as "ERROR".
    void ValueAppend(TValueDataType Kind, const QString &Name, const QString &Data);
    void ValueAppendBool(const QString &Name, bool Val);
    void ValueAppendInt(const QString &Name, int Val);
    void ValueAppendFloat(const QString &Name, double Val);
    void ValueAppendDateTime(const QString &Name, TDateTime Val);
    void ValueAppendString(const QString &Name, const QString &Val);
    void ValueAppendIdent(const QString &Name, int Val);
    void ValueAppendObj(const QString &Name, int Val);
    // When Val holds the name placeholder, the whole text becomes Val's text with the
    // placeholders of name and type filled in; otherwise Val is appended inside an
    // element named Name with the type in the attribute "A".
    void ValueAppendXML(const QString &Name, const THvXML &Val, const QString &Typ);
    // Adds the attribute to the first start tag with attributes of TagName, right before
    // its closing ">" or "/>"; nothing changes when there is none.
    void InsertAttribut(const QString &TagName, const QString &Attr, const QString &AttrValue);
    // A new reader: the text before the first "<" + TagName, then xmlToInsert, then the
    // text after the first "/>" that follows it. A copy of this text when either is
    // missing.
    std::unique_ptr<THvXML> replaceFirstInnerEntity(const QString &TagName,
                                                    const QString &xmlToInsert) const;

private:
    struct Span
    {
        qsizetype start;    // the "<"
        qsizetype tagEnd;   // the ">" of the start tag
        qsizetype innerEnd; // one past the inner text (tagEnd + 1 when self-closing)
        qsizetype end;      // one past the element
        bool selfClosing;
    };

    std::optional<Span> spanAt(const QString &TagName, qsizetype aStart) const;
    qsizetype firstStart(const QString &TagName) const;
    // The "<" of the first aMax elements: occurrences of "<" + TagName followed by a
    // blank or ">"; after each occurrence the search resumes TagName's length + 4
    // characters on.
    QList<qsizetype> elementStarts(const QString &TagName, int aMax) const;
    std::optional<Span> indexed(const QString &TagName, int Idx) const;
    std::optional<QString> rawAttribute(const QString &TagName, const QString &Attr) const;
    std::optional<QString> attributeValue(const QString &TagName, const QString &Attr) const;

    QString fString;
    bool FHoldsAnsiString = false;
};

// Characters 0..32 (the blank included) as "&#n;", '"' "&quot;", "&" "&amp;", "<" "&lt;",
// ">" "&gt;"; every other character stays.
QString EscapeXMLText(const QString &text);
// EscapeXMLText, and the euro sign as "&#8364;".
QString EscapeXMLTextEuro(const QString &text);
// Reverses the escapes: "&lt;", "&gt;", "&amp;", "&#34;", "&quot;", "&#8364;", "&euro;"
// (MultiReplace, in this order, each until it no longer occurs, so "&amp;amp;" gives
// "&"); then "&#n;" for n = 127..255 and then 0..32; then "%%n$" for n = 0..32.
QString UnescapeXMLText(const QString &text);
// The decoder of attribute values. Text without "&" and "%%" is only repaired (with
// `utf8`, RepairUtf8). Otherwise: the entities of DecodeMarkupEntities, "&#xA;" as a line
// feed, with `utf8` the repair, "&#n;" for n = 127..255 and then 0..32, and "%%n$" for
// n = 0..31.
QString DecodeXMLValue(const QString &text, bool utf8);
// A value name as element name: "$" "__D", "/" "__S", "\" "__B", "&" "__A", "§" "__P",
// "#" "__C", "{" "__X1", "}" "__X2", "=" "__EQ", "." "__XP". A result that is no valid
// element name (first character no letter or "_", other characters no letter, digit,
// "-", "." or "_"; letters are A-Z, a-z, 0x9C, 0x9F and 0xC0-0xFF without 0xD7 and 0xF7)
// becomes "ERROR", with a warning in the log; the empty name stays empty. Never raises.
QString EncodeXMLName(const QString &name);
// "yyyymmdd" as a date, "yyyymmddhhnnss" as date and time; 0 for any other length or a
// text that does not convert.
TDateTime CompactToDateTime(const QString &text);
