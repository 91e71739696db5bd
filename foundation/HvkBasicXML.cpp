/*
 * Reads and writes XML-like text by searching a single string for tags, with no document tree.
 * Element readers first look for the position of a start tag; spanAt turns that position into the
 * bounds of the element, and the caller cuts out the whole or the inner text. Attribute readers
 * take the raw quoted text, decode it and then convert it, falling back to a default when one of
 * these steps gives nothing. The indexed attribute readers copy the element into a temporary
 * THvXML and ask that one. Writers change the same string the readers search, so a position found
 * before a change must not be used after it.
 */
#include "HvkBasicXML.h"

#include "HvkBasicStringProcs.h"
#include "HvkUtilDateCalc.h"
#include "KOBUFoundationLogging.h"
#include "KOBUText.h"

#include <cmath>
#include <limits>

using namespace KOBUText;

// ---------------------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------------------

namespace {

// Works on single characters and does not recognise entities already in the text, so escaping
// twice changes the result: "<" gives "&lt;", and a second pass gives "&amp;lt;".
QString Escape(const QString &text, bool euro)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The blank is escaped too, so "a b" becomes "a&#32;b". With blanks, quotes and ">" all
        // encoded, a value can neither look like the start of another attribute nor end the start
        // tag early for the substring searches of THvXML.
        if (u <= 32)
            result += QStringLiteral("&#%1;").arg(int(u));
        else if (u == u'"')
            result += QStringLiteral("&quot;");
        else if (u == u'&')
            result += QStringLiteral("&amp;");
        else if (u == u'<')
            result += QStringLiteral("&lt;");
        else if (u == u'>')
            result += QStringLiteral("&gt;");
        else if (euro && u == 0x20AC)
            result += QStringLiteral("&#8364;");
        else
            result += c;
    }
    return result;
}

// The letters of element names as the writers check them: A-Z, a-z, 0x9C, 0x9F and
// 0xC0-0xFF without 0xD7 and 0xF7.
bool IsNameLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == 0x9C || u == 0x9F ||
           (u >= 0xC0 && u <= 0xFF && u != 0xD7 && u != 0xF7);
}

// "hh:nn" or "hh:nn:ss" (by `withSeconds`) as a time of day.
std::optional<TDateTime> ReadTimeOfDay(const QString &text, bool withSeconds)
{
    // The size is tested first, so the fixed places 2 and 5 exist when they are read. It also
    // makes leading zeros mandatory: "7:30" is refused, "07:30" is read.
    if (text.size() != (withSeconds ? 8 : 5) || text[2] != u':' || (withSeconds && text[5] != u':'))
        return std::nullopt;
    // Two digits at a fixed place, or -1 when one of them is no ASCII digit; "09" gives 9.
    auto part = [&text](qsizetype at) -> int {
        const QChar a = text[at], b = text[at + 1];
        if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
            return -1;
        return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
    };
    const int h = part(0), n = part(3), sec = withSeconds ? part(6) : 0;
    TDateTime result = 0;
    // The signs are tested before the call, so the -1 of a failed part never reaches
    // TryEncodeTime.
    if (h < 0 || n < 0 || sec < 0 || !TryEncodeTime(h, n, sec, 0, result))
        return std::nullopt;
    return result;
}

// StorageToDateTime answers 0 both for a failed text and for 30 December 1899. A zero is therefore
// accepted only when the text starts with "18991230"; otherwise it counts as a failure, and
// callers can put their own default in its place.
std::optional<TDateTime> TryCompactToDateTime(const QString &text)
{
    if (text.size() != 8 && text.size() != 14)
        return std::nullopt;
    // StorageToDateTime accepts 14 digits only, so a plain date gets midnight appended: "20240501"
    // is read as "20240501000000".
    const TDateTime value =
        StorageToDateTime(text.size() == 8 ? text + QStringLiteral("000000") : text);
    if (value == 0 && text.left(8) != u"18991230")
        return std::nullopt;
    return value;
}

// A number with "," or "." as decimal mark (the first of each taken as the mark).
std::optional<double> ReadAttributeNumber(QString text)
{
    // Thousands marks are not removed. A text with both marks, such as "1.234,5", reaches
    // TextToFloat with two decimal separators in it.
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0)
        text[comma] = kDecimalSeparator;
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0)
        text[dot] = kDecimalSeparator;
    return TextToFloat(text);
}

} // namespace

QString EscapeXMLText(const QString &text)
{
    return Escape(text, false);
}

QString EscapeXMLTextEuro(const QString &text)
{
    return Escape(text, true);
}

QString UnescapeXMLText(const QString &text)
{
    // The steps build on each other, so an escape that only appears through an earlier step is
    // decoded as well: "&amp;#32;" first becomes "&#32;" and then a blank.
    QString result = MultiReplace(DecodeMarkupEntities(text), {QStringLiteral("&euro;")},
                                  {QStringLiteral("€")}, false);
    return DecodePercentCodes(DecodeCharReferences(result, 32), 32);
}

QString DecodeXMLValue(const QString &text, bool utf8)
{
    // Every escape handled further down contains one of these two marks, so a text without them
    // can skip the replacing.
    if (!text.contains(u'&') && !text.contains(QStringLiteral("%%")))
        return utf8 ? RepairUtf8(text) : text;
    QString result = DecodeMarkupEntities(text);
    result.replace(QStringLiteral("&#xA;"), QStringLiteral("\n"));
    // The repair has to come before the numeric references are resolved. Characters from 127 to
    // 255 that were written as "&#n;" are meant as they stand and would otherwise look like pieces
    // of mis-decoded UTF-8.
    if (utf8)
        result = RepairUtf8(result);
    return DecodePercentCodes(DecodeCharReferences(result, 32));
}

QString EncodeXMLName(const QString &name)
{
    static const std::pair<QStringView, QStringView> kPairs[] = {
        {u"$", u"__D"}, {u"/", u"__S"},  {u"\\", u"__B"}, {u"&", u"__A"},  {u"§", u"__P"},
        {u"#", u"__C"}, {u"{", u"__X1"}, {u"}", u"__X2"}, {u"=", u"__EQ"}, {u".", u"__XP"}};
    QString result = name;
    // The order of the pairs does not matter, because the codes consist of letters, digits and
    // underscores and so hold no character that another pair replaces. "a/b" becomes "a__Sb". A
    // new pair must keep to this.
    for (const auto &[plain, code] : kPairs)
        result.replace(plain.toString(), code.toString());
    // The replaced text is tested, not the name as given: "/x" passes because it has become
    // "__Sx", while "1a" fails on its first character and "a b" on the blank.
    const bool valid = result.isEmpty() || ((IsNameLetter(result[0]) || result[0] == u'_') &&
                                            std::all_of(result.begin(), result.end(), [](QChar c) {
                                                return IsNameLetter(c) ||
                                                       (c >= u'0' && c <= u'9') || c == u'-' ||
                                                       c == u'.' || c == u'_';
                                            }));
    if (valid)
        return result;
    qCWarning(lcValues).noquote()
        << QStringLiteral("\"%1\" kann nicht als XML-Elementname geschrieben werden; "
                          "geschrieben wird ERROR")
               .arg(name);
    // The caller still gets a usable element name, so the value itself is written, though under a
    // name that several refused names can share.
    return QStringLiteral("ERROR");
}

TDateTime CompactToDateTime(const QString &text)
{
    // A result of 0 is ambiguous here, since it also stands for 30 December 1899. Code that has to
    // tell the two apart uses TryCompactToDateTime.
    return TryCompactToDateTime(text).value_or(0);
}

// ---------------------------------------------------------------------------------------
// THvXML
// ---------------------------------------------------------------------------------------

THvXML::THvXML(QString AString, bool IsAnsi)
    : fString(std::move(AString))
    , FHoldsAnsiString(IsAnsi)
{}

// Accepts the -1 of a failed search, so callers can pass the result of firstStart on without
// testing it. For the text <a x="1">t</a> and position 0, tagEnd is 8, innerEnd is 10 and end is
// 14.
std::optional<THvXML::Span> THvXML::spanAt(const QString &TagName, qsizetype aStart) const
{
    if (aStart < 0)
        return std::nullopt;
    const qsizetype tagEnd = fString.indexOf(u'>', aStart + 1 + TagName.size());
    if (tagEnd < 0)
        return std::nullopt;
    if (fString[tagEnd - 1] == u'/')
        return Span{aStart, tagEnd, tagEnd + 1, tagEnd + 1, true};
    const QString endTag = QStringLiteral("</") + TagName + u'>';
    const qsizetype close = fString.indexOf(endTag, tagEnd + 1);
    // An element whose closing tag is absent counts as missing, just like a start tag without ">".
    if (close < 0)
        return std::nullopt;
    return Span{aStart, tagEnd, close, close + endTag.size(), false};
}

qsizetype THvXML::firstStart(const QString &TagName) const
{
    // An element with attributes is preferred even when a bare one stands before it. In <a>1</a><a
    // x="2">3</a> the first element is the second one here, whereas elementStarts counts both in
    // text order.
    const qsizetype withAttributes = fString.indexOf(u'<' + TagName + u' ');
    return withAttributes >= 0 ? withAttributes : fString.indexOf(u'<' + TagName + u'>');
}

QList<qsizetype> THvXML::elementStarts(const QString &TagName, int aMax) const
{
    QList<qsizetype> starts;
    if (TagName.isEmpty())
        return starts;
    const QString open = u'<' + TagName;
    // Positions from 1: the search ends at a candidate beyond this one.
    const qsizetype limit = fString.size() - TagName.size() - 2;
    // The smallest complete elements counted here, "<ab />" with 6 characters and "<ab></ab>" with
    // 9, are at least TagName's length + 4 long, so the jump from a counted element does not pass
    // over its next sibling.
    for (qsizetype at = fString.indexOf(open); at >= 0 && at + 1 <= limit && starts.size() < aMax;
         at = fString.indexOf(open, at + TagName.size() + 4)) {
        // The character behind the name decides, so a search for "redir" does not count
        // "<redirect>".
        const qsizetype after = at + open.size();
        if (after < fString.size() && (fString[after] == u' ' || fString[after] == u'>'))
            starts.append(at);
    }
    return starts;
}

std::optional<THvXML::Span> THvXML::indexed(const QString &TagName, int Idx) const
{
    // This test also protects back() below: for Idx 0 the list would be empty, its size would
    // equal Idx, and there would be no last entry to take.
    if (Idx < 1)
        return std::nullopt;
    const QList<qsizetype> starts = elementStarts(TagName, Idx);
    return starts.size() == Idx ? spanAt(TagName, starts.back()) : std::nullopt;
}

int THvXML::EntityCount(const QString &TagName) const
{
    // Only start tags are counted. An element that is never closed is included, although reading
    // it by its index then gives empty text.
    return int(elementStarts(TagName, std::numeric_limits<int>::max()).size());
}

// --- attributes ------------------------------------------------------------------------

std::optional<QString> THvXML::rawAttribute(const QString &TagName, const QString &Attr) const
{
    if (TagName.isEmpty() || Attr.isEmpty())
        return std::nullopt;
    const qsizetype start = fString.indexOf(u'<' + TagName + u' ');
    if (start < 0)
        return std::nullopt;
    // Index of the blank behind the name. The attribute search starts on it, because the pattern
    // begins with a blank and must be able to match the first attribute.
    const qsizetype blank = start + 1 + TagName.size();
    qsizetype tagEnd = fString.indexOf(u'>', blank);
    if (tagEnd < 0)
        tagEnd = fString.size() - 1;
    // The leading blank keeps "id" from matching the end of a longer attribute name such as "Kid".
    const QString pattern = u' ' + Attr + QStringLiteral("=\"");
    const qsizetype at = fString.indexOf(pattern, blank);
    // A match behind the end of the start tag belongs to some later element and must not be
    // returned for this one.
    if (at < 0 || at > tagEnd)
        return std::nullopt;
    const qsizetype from = at + pattern.size();
    qsizetype to = fString.indexOf(u'"', from);
    if (to < 0)
        to = fString.size() - 1;
    // The maximum covers a text that ends right after the opening quote, where `to` lies one
    // before `from`.
    return fString.mid(from, std::max<qsizetype>(to - from, 0));
}

// Keeps a missing attribute apart from an empty one: x="" gives an empty text, so Attribut returns
// "" and not its default.
std::optional<QString> THvXML::attributeValue(const QString &TagName, const QString &Attr) const
{
    const std::optional<QString> raw = rawAttribute(TagName, Attr);
    if (!raw)
        return std::nullopt;
    return DecodeXMLValue(*raw, !FHoldsAnsiString);
}

QString THvXML::Attribut(const QString &TagName, const QString &Attr, const QString &aDefault) const
{
    return attributeValue(TagName, Attr).value_or(DecodeXMLValue(aDefault, !FHoldsAnsiString));
}

int THvXML::IntAttribut(const QString &TagName, const QString &Attr, int aDefault) const
{
    const std::optional<QString> text = attributeValue(TagName, Attr);
    const std::optional<double> value = text ? ReadAttributeNumber(*text) : std::nullopt;
    // The comparison is negated so that a NaN gives the default too. Values just below the bound
    // still round to 2147483647, while 2147483647.5 would round to 2147483648 and overflow. The
    // bound is symmetric, so -2147483648 gives the default as well.
    if (!value || !(std::fabs(*value) < 2147483647.5))
        return aDefault;
    return int(RoundHalfEven(*value));
}

qint64 THvXML::Int64Attribut(const QString &TagName, const QString &Attr, qint64 aDefault) const
{
    // Converted straight from the text and not through a double as in IntAttribut, because a
    // double holds integers exactly only up to 2^53.
    const std::optional<QString> text = attributeValue(TagName, Attr);
    return text ? TextToInt64(*text).value_or(aDefault) : aDefault;
}

double THvXML::floatAttribut(const QString &TagName, const QString &Attr, double aDefault) const
{
    const std::optional<QString> text = attributeValue(TagName, Attr);
    return text ? ReadAttributeNumber(*text).value_or(aDefault) : aDefault;
}

TDateTime THvXML::DateAttribut(const QString &TagName, const QString &Attr,
                               TDateTime aDefault) const
{
    const std::optional<QString> text = attributeValue(TagName, Attr);
    // The text "18991230" gives 0 and not aDefault, since TryCompactToDateTime accepts it as a
    // real date.
    return text ? TryCompactToDateTime(*text).value_or(aDefault) : aDefault;
}

TDateTime THvXML::TimeAttribut(const QString &TagName, const QString &Attr,
                               TDateTime aDefault) const
{
    const std::optional<QString> text = attributeValue(TagName, Attr);
    return text ? ReadTimeOfDay(*text, false).value_or(aDefault) : aDefault;
}

TDateTime THvXML::FullTimeAttribut(const QString &TagName, const QString &Attr,
                                   TDateTime aDefault) const
{
    const std::optional<QString> text = attributeValue(TagName, Attr);
    // The length must fit exactly: "12:30" gives the default here, and "12:30:00" gives the
    // default in TimeAttribut.
    return text ? ReadTimeOfDay(*text, true).value_or(aDefault) : aDefault;
}

// --- the first element -------------------------------------------------------------------

QString THvXML::DestructiveReadEntity(const QString &TagName)
{
    const std::optional<Span> span = spanAt(TagName, firstStart(TagName));
    if (!span)
        return QString();
    // The copy is taken before the removal, because both use positions in the unchanged text.
    // Repeated calls take out one element after another, those with attributes first, until "" is
    // returned.
    const QString element = fString.mid(span->start, span->end - span->start);
    fString.remove(span->start, span->end - span->start);
    return element;
}

QString THvXML::AdvReadEntity(const QString &TagName) const
{
    const std::optional<Span> span = spanAt(TagName, firstStart(TagName));
    if (!span)
        return QString();
    // A self-closing element has no inner text, so its whole tag is returned and its attributes
    // stay readable. Note that the overload with an index returns the whole element in either
    // case.
    if (span->selfClosing)
        return fString.mid(span->start, span->end - span->start);
    return fString.mid(span->tagEnd + 1, span->innerEnd - span->tagEnd - 1);
}

void THvXML::TruncByEntity(const QString &TagName)
{
    // The span is tested first because AdvReadEntity gives "" for a missing element and for an
    // empty one. Only the empty one may clear the text.
    if (spanAt(TagName, firstStart(TagName)))
        fString = AdvReadEntity(TagName);
}

// --- indexed elements --------------------------------------------------------------------

QString THvXML::ReadEntity(const QString &TagName, int Idx) const
{
    const qsizetype n = TagName.size();
    if (Idx < 1 || !(n + 2 < fString.size()))
        return QString();
    const QString open = u'<' + TagName + u' ';
    const qsizetype limit = fString.size() - n - 2; // positions from 1
    int count = 0;
    qsizetype last = -1;
    // Only start tags followed by a blank are counted, so the index can differ from that of
    // AdvReadEntity: in <a>1</a><a x="2" /> ReadEntity("a", 1) gives the second element and
    // AdvReadEntity("a", 1) the first.
    for (qsizetype p = 1; count < Idx && p <= limit;) {
        if (QStringView(fString).mid(p - 1).startsWith(open)) {
            ++count;
            last = p - 1;
            p += n + 2;
        } else {
            ++p;
        }
    }
    if (count != Idx)
        return QString();
    const std::optional<Span> span = spanAt(TagName, last);
    return span ? fString.mid(span->start, span->end - span->start) : QString();
}

QString THvXML::AdvReadEntity(const QString &TagName, int Idx) const
{
    const std::optional<Span> span = indexed(TagName, Idx);
    return span ? fString.mid(span->start, span->end - span->start) : QString();
}

QString THvXML::AdvReadInnerEntity(const QString &TagName, int Idx) const
{
    const std::optional<Span> span = indexed(TagName, Idx);
    return span ? fString.mid(span->tagEnd + 1, span->innerEnd - span->tagEnd - 1) : QString();
}

int THvXML::AdvReadInnerEntityAsInteger(const QString &TagName, int Idx) const
{
    return TextToInt(AdvReadInnerEntity(TagName, Idx)).value_or(-1);
}

// Always decodes with the UTF-8 repair, whatever HoldsAnsiString says for this object.
QString THvXML::AdvReadInnerEntityAsAnsiString(const QString &TagName, int Idx) const
{
    return DecodeXMLValue(AdvReadInnerEntity(TagName, Idx), true);
}

// Never gives a null pointer: for a missing element the new object holds empty text. Its flag
// starts as false and is not taken over from this object.
std::unique_ptr<THvXML> THvXML::AdvReadEntityAsXML(const QString &TagName, int Idx) const
{
    return std::make_unique<THvXML>(AdvReadEntity(TagName, Idx), false);
}

void THvXML::TruncByInnerEntity(const QString &TagName, int Idx)
{
    // Existence is tested separately, since an empty inner text is a valid result that has to
    // clear the string.
    if (indexed(TagName, Idx))
        fString = AdvReadInnerEntity(TagName, Idx);
}

void THvXML::SetStringListAsXML(QStringList &sl, const QString &Head) const
{
    sl.clear();
    const int count = EntityCount(Head);
    // An element that cannot be read still adds an empty entry, so entry i - 1 of the list belongs
    // to index i. Each read searches from the start of the text again, so the effort grows with
    // the square of the count.
    for (int i = 1; i <= count; ++i)
        sl.append(AdvReadInnerEntity(Head, i));
}

QString THvXML::AdvReadAttribut(const QString &TagName, int Idx, const QString &Attrib,
                                bool IsAnsiString) const
{
    // The temporary object holds nothing but this element. An element without the attribute thus
    // gives "" instead of the attribute of a following sibling. The parameter, not this object's
    // flag, decides about the UTF-8 repair.
    const THvXML element(AdvReadEntity(TagName, Idx), IsAnsiString);
    return element.Attribut(TagName, Attrib, QString());
}

int THvXML::AdvReadIntAttribut(const QString &TagName, int Idx, const QString &Attrib,
                               bool IsAnsiString) const
{
    // Converted with TextToInt, without the decimal marks and the rounding that IntAttribut
    // offers.
    return TextToInt(AdvReadAttribut(TagName, Idx, Attrib, IsAnsiString)).value_or(0);
}

int THvXML::AdvReadIdAttribut(const QString &TagName, int Idx, const QString &Attrib,
                              bool IsAnsiString) const
{
    return TextToInt(AdvReadAttribut(TagName, Idx, Attrib, IsAnsiString)).value_or(-1);
}

qint64 THvXML::AdvReadInt64Attribut(const QString &TagName, int Idx, const QString &Attrib,
                                    bool IsAnsiString) const
{
    return TextToInt64(AdvReadAttribut(TagName, Idx, Attrib, IsAnsiString)).value_or(0);
}

double THvXML::AdvReadFloatAttribut(const QString &TagName, int Idx, const QString &Attrib,
                                    bool IsAnsiString) const
{
    return TolerantTextToFloat(AdvReadAttribut(TagName, Idx, Attrib, IsAnsiString));
}

TDateTime THvXML::AdvReadDateAttribut(const QString &TagName, int Idx, const QString &Attrib,
                                      bool IsAnsiString) const
{
    return CompactToDateTime(AdvReadAttribut(TagName, Idx, Attrib, IsAnsiString));
}

TDateTime THvXML::AdvReadTimeAttribut(const QString &TagName, int Idx, const QString &Attrib,
                                      bool IsAnsiString) const
{
    return ReadTimeOfDay(AdvReadAttribut(TagName, Idx, Attrib, IsAnsiString), false).value_or(0);
}

// --- writers -----------------------------------------------------------------------------

void THvXML::ValueAppend(TValueDataType Kind, const QString &Name, const QString &Data)
{
    // Integers and identifiers differ only in the case of the letter, "i" and "I", so the letter
    // must be compared exactly.
    QChar letter;
    switch (Kind) {
    case vBool:
        letter = u'b';
        break;
    case vInt:
        letter = u'i';
        break;
    case vFloat:
        letter = u'f';
        break;
    case vDateTime:
        letter = u't';
        break;
    case vString:
        letter = u's';
        break;
    case vIdent:
        letter = u'I';
        break;
    case vObj:
        letter = u'O';
        break;
    default:
        // Raised before fString is touched, so a refused kind leaves the text as it was.
        throw EValueError(QStringLiteral("ValueAppend: kein Wert-Typ für \"%1\"").arg(Name));
    }
    // Data goes in as it is; a caller with free text must escape it first. The blank after the
    // name is required, because attribute readers search for the name followed by a blank.
    fString += u'<' + EncodeXMLName(Name) + u' ' + letter + QStringLiteral("=\"") + Data +
               QStringLiteral("\" />");
}

void THvXML::ValueAppendBool(const QString &Name, bool Val)
{
    ValueAppend(vBool, Name, Val ? QStringLiteral("T") : QStringLiteral("F"));
}

void THvXML::ValueAppendInt(const QString &Name, int Val)
{
    ValueAppend(vInt, Name, QString::number(Val));
}

void THvXML::ValueAppendFloat(const QString &Name, double Val)
{
    ValueAppend(vFloat, Name, FloatToDotText(Val));
}

void THvXML::ValueAppendDateTime(const QString &Name, TDateTime Val)
{
    // A value at midnight is written with 8 digits and any other with 14; DateAttribut reads both.
    // Milliseconds are lost, and a value outside the calendar range raises EDateParse.
    ValueAppend(vDateTime, Name, DateToStorage(Val));
}

void THvXML::ValueAppendString(const QString &Name, const QString &Val)
{
    ValueAppend(vString, Name, EscapeTaggedText(EscapeXMLText(Val)));
}

void THvXML::ValueAppendIdent(const QString &Name, int Val)
{
    ValueAppend(vIdent, Name, QString::number(Val));
}

void THvXML::ValueAppendObj(const QString &Name, int Val)
{
    ValueAppend(vObj, Name, QString::number(Val));
}

void THvXML::ValueAppendXML(const QString &Name, const THvXML &Val, const QString &Typ)
{
    const QString name = EncodeXMLName(Name);
    if (Val.fString.contains(PlaceHolderName())) {
        QString text = Val.fString;
        // The encoded name cannot contain "@", so the second replacement does not hit text that
        // the first one has put in. Assigning the result drops whatever was appended to this
        // object before.
        text.replace(PlaceHolderName(), name);
        text.replace(PlaceHolderTyp(), Typ);
        fString = text;
        return;
    }
    // The text of Val is inserted unescaped, because its elements have to stay readable as markup
    // inside the new one.
    fString += u'<' + name + QStringLiteral(" A=\"") + Typ + QStringLiteral("\" >") + Val.fString +
               QStringLiteral("</") + name + u'>';
}

void THvXML::InsertAttribut(const QString &TagName, const QString &Attr, const QString &AttrValue)
{
    const qsizetype start = fString.indexOf(u'<' + TagName + u' ');
    if (start < 0 || TagName.isEmpty())
        return;
    // The end of the start tag is the first ">" outside a quoted attribute value.
    qsizetype tagEnd = -1;
    bool quoted = false;
    for (qsizetype i = start + 1 + TagName.size(); i < fString.size(); ++i) {
        if (fString[i] == u'"')
            quoted = !quoted;
        else if (fString[i] == u'>' && !quoted) {
            tagEnd = i;
            break;
        }
    }
    if (tagEnd < 0)
        return;
    // Insertion point in front of "/>" or ">". With a blank already before it, the new attribute
    // brings its blank behind: <a x="1" /> becomes <a x="1" y="2" />. Otherwise the blank goes in
    // front: <a x="1"> becomes <a x="1" y="2">.
    qsizetype at = fString[tagEnd - 1] == u'/' ? tagEnd - 1 : tagEnd;
    const QString attribute =
        Attr + QStringLiteral("=\"") + EscapeXMLText(AttrValue) + QStringLiteral("\"");
    if (fString[at - 1] == u' ')
        fString.insert(at, attribute + u' ');
    else
        fString.insert(at, u' ' + attribute);
}

std::unique_ptr<THvXML> THvXML::replaceFirstInnerEntity(const QString &TagName,
                                                        const QString &xmlToInsert) const
{
    // The failed position -1 is handed on from search to search, so the single test of `close`
    // covers an empty name, a missing start and a missing "/>".
    const qsizetype start = TagName.isEmpty() ? -1 : fString.indexOf(u'<' + TagName);
    const qsizetype close = start < 0 ? -1 : fString.indexOf(QStringLiteral("/>"), start);
    if (close < 0)
        return std::make_unique<THvXML>(fString, false);
    return std::make_unique<THvXML>(fString.left(start) + xmlToInsert + fString.mid(close + 2),
                                    false);
}
