/*
 * Converts seven kinds of value (Boolean, integer, float, date and time, string, ident, integer
 * list) to and from text, and keeps them by name in a list. Each value class writes a tagged text
 * that starts with a short backslash tag, and ValueFromTaggedText asks the classes in a fixed
 * order which of them accepts a text. TValueList holds its entries sorted by lower-cased name, so
 * lookups are binary searches, and AddValue is the one place where an entry is inserted. The list
 * readers fill a temporary list first and touch the real one only at the end, so a text that fails
 * as a whole changes nothing.
 */
#include "HvkBasicValues.h"

#include "HvkBasicStringProcs.h"
#include "HvkUtilDateCalc.h"
#include "HvkUtilidassign.h"
#include "KOBUDateFormat.h"
#include "KOBUFoundationLogging.h"
#include "KOBUText.h"

#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace KOBUText;

namespace {

// The tags differ by case alone in places: "\I=" is an integer and "\i=" an ident, "\t=" a date
// that must be readable and "\T=" one that may fail. Each tag is three characters long, and the
// fixed offsets 3 and 4 in the AcceptsTaggedText methods depend on that.
const QString kTagBool = QStringLiteral("\\B=");
const QString kTagInt = QStringLiteral("\\I=");
const QString kTagFloat = QStringLiteral("\\F=");
const QString kTagDate = QStringLiteral("\\t=");
const QString kTagDateLenient = QStringLiteral("\\T=");
const QString kTagText = QStringLiteral("\\S=");
const QString kTagIdent = QStringLiteral("\\i=");
const QString kTagInts = QStringLiteral("\\I[");

// A double as a 32-bit integer: NaN gives 0, values beyond the range its nearest limit.
int ClampToInt(double aValue)
{
    // NaN fails both comparisons below and would reach the cast, where converting it to int is
    // undefined in C++.
    if (std::isnan(aValue))
        return 0;
    // The limits are tested before the cast, because casting a double outside the range of int is
    // undefined as well.
    if (aValue <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (aValue >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(aValue);
}

int RoundToInt(double aValue)
{
    // The rounding is done in 64 bits and only then limited, so 3000000000.0 gives 2147483647
    // instead of wrapping round to a negative number.
    const qint64 rounded = RoundHalfEven(aValue);
    return int(std::clamp<qint64>(rounded, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// The German date and time form of a value, as the date and time of the user's
// settings are written.
QString LocalDateTimeText(TDateTime aValue)
{
    return FormatDateTime(QStringLiteral("c"), aValue);
}

// The integers of a ";"-list; empty items are skipped, other non-numbers read as
// `aFallback`.
void ReadIntItems(const QString &aText, int aFallback, TInts &aInts)
{
    aInts.Clear();
    // Skipping empty parts lets both "1;2;3" and "1;2;3;" read as three integers, which matters
    // because TIntsValue::GetXML ends every item with a semicolon. With a fallback of -1, "1;;x;3"
    // gives 1, -1, 3.
    const QStringList items = aText.split(u';', Qt::SkipEmptyParts);
    for (const QString &item : items)
        aInts.Add(TextToInt(item).value_or(aFallback));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------------------

QString FloatToDotText(double aValue)
{
    QString text = FloatToText(aValue);
    // Storage texts use a dot whatever kDecimalSeparator is, so they do not depend on how numbers
    // are displayed.
    text.replace(kDecimalSeparator, u'.');
    return text;
}

double TolerantTextToFloat(const QString &aText)
{
    // Text that is not a number counts as 0 and raises nothing; a caller that must tell "0" from
    // garbage has to use TextToFloat itself.
    return TextToFloat(aText).value_or(0.0);
}

QString EscapeTaggedText(const QString &aText)
{
    QString result;
    result.reserve(aText.size() + 8);
    const QStringView text(aText);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The slash and "¡" are escaped only when what follows would make them look like a code,
        // so the loop needs the text behind the current character.
        const QStringView rest = text.mid(i + 1);
        switch (c.unicode()) {
        case u'/':
            // Only where the text itself holds the escape of "$" or one of the older
            // forms; elsewhere the character stays as it is.
            result += rest.startsWith(u"ddd ") ? QStringLiteral("$/") : QStringLiteral("/");
            break;
        case u'\u00A1': // "¡"
            // "¡C" in the source would come back as a carriage return, so it is written "$!C"; a
            // "¡" before any other character is left alone.
            result += rest.startsWith(u'{') || rest.startsWith(u"/{") || rest.startsWith(u'C') ||
                              rest.startsWith(u'L')
                          ? QStringLiteral("$!")
                          : QStringLiteral("\u00A1");
            break;
        case u'$':
            // Since every "$" of the source is replaced here, a "$" in the result always begins
            // one of the codes. The text "/ddd " itself becomes "$/ddd ", which reads back as "/"
            // followed by "ddd ".
            result += QStringLiteral("/ddd ");
            break;
        case u'\t':
            result += QStringLiteral("$T");
            break;
        case u'\n':
            result += QStringLiteral("$L");
            break;
        case u'\r':
            result += QStringLiteral("$C");
            break;
        // Braces must not survive in the result: WriteToStr encloses each entry in them, and
        // ReadFromList ends an entry at the first closing brace it meets.
        case u'{':
            result += QStringLiteral("$(");
            break;
        case u'}':
            result += QStringLiteral("$)");
            break;
        default:
            // Control characters without a code of their own become an underscore; this is the one
            // replacement that UnescapeTaggedText cannot undo.
            result += c.unicode() < 32 ? QChar(u'_') : c;
        }
    }
    return result;
}

QString UnescapeTaggedText(const QString &aText)
{
    // Longer forms first where one begins with another ("¡/{" before "¡{"). The older
    // form "/ddd )" for "}" is not read: a writer of today produces exactly that text
    // for "$)", which must come back as "$)".
    static const struct
    {
        QStringView code;
        QChar plain;
    } kCodes[] = {
        {u"/ddd ", u'$'}, {u"$T", u'\t'}, {u"$L", u'\n'}, {u"$C", u'\r'},
        {u"$(", u'{'},    {u"$)", u'}'},  {u"¡/{", u'}'}, {u"¡{", u'{'},
        {u"¡C", u'\r'},   {u"¡L", u'\n'}, {u"$/", u'/'},  {u"$!", u'\u00A1'},
    };
    // Every code in the table begins with one of these three characters, so a text without them
    // can be returned as it is.
    if (!aText.contains(u'$') && !aText.contains(u'/') && !aText.contains(u'¡'))
        return aText;
    QString result;
    result.reserve(aText.size());
    const QStringView text(aText);
    qsizetype i = 0;
    while (i < text.size()) {
        bool matched = false;
        // The text is read once from left to right and decoded characters are not looked at again,
        // so the "/" produced from "$/" cannot join the following "ddd " into a new code.
        for (const auto &code : kCodes) {
            if (text.mid(i).startsWith(code.code)) {
                result += code.plain;
                i += code.code.size();
                matched = true;
                break;
            }
        }
        // A "$", "/" or "¡" that begins no known code is kept as an ordinary character.
        if (!matched)
            result += text[i++];
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// TBasicValue
// ---------------------------------------------------------------------------------------

void TBasicValue::NotDefined()
{
    // The setters below all end here, so a value class that does not override one of them raises
    // EValueError when that conversion is asked for.
    throw EValueError(QStringLiteral("ist doch garnicht definiert !"));
}

void TBasicValue::SetAsBool(bool)
{
    NotDefined();
}
void TBasicValue::SetAsInt(int)
{
    NotDefined();
}
void TBasicValue::SetAsFloat(double)
{
    NotDefined();
}
void TBasicValue::SetAsDateTime(TDateTime)
{
    NotDefined();
}
void TBasicValue::SetAsStr(const QString &)
{
    NotDefined();
}
void TBasicValue::SetAsInts(const TInts &)
{
    NotDefined();
}
void TBasicValue::SetXML(const QString &)
{
    NotDefined();
}
void TBasicValue::SetAsIdent(int)
{
    NotDefined();
}
void TBasicValue::SetAsTriBool(TTriBool)
{
    NotDefined();
}
void TBasicValue::SetTaggedText(const QString &)
{
    NotDefined();
}

QString TBasicValue::GetXML() const
{
    return QStringLiteral("<%n% type=\"\"><%n%>");
}

// ---------------------------------------------------------------------------------------
// TBoolValue
// ---------------------------------------------------------------------------------------

QString TBoolValue::GetAsStr() const
{
    return FValue ? QStringLiteral("T") : QStringLiteral("F");
}

void TBoolValue::SetAsStr(const QString &aValue)
{
    // Only the first letter counts: "true" and "T" give true, while "1" and an empty text give
    // false. SetTaggedText is stricter about the text but does take "1".
    FValue = aValue.startsWith(u'T') || aValue.startsWith(u't');
}

QString TBoolValue::GetTaggedText() const
{
    return kTagBool + GetAsStr();
}

bool TBoolValue::AcceptsTaggedText(const QString &aText)
{
    // The size is tested first, so the fourth character exists when it is read: three for the tag
    // and one for the value, as in "\B=T".
    return aText.size() == 4 && aText.startsWith(kTagBool) &&
           QStringView(u"01FTft").contains(aText[3]);
}

void TBoolValue::SetTaggedText(const QString &aValue)
{
    // A text of another shape raises, and FValue keeps its former state because it is assigned
    // only in the two matching branches.
    if (aValue.size() == 4 && aValue.startsWith(kTagBool)) {
        const QChar c = aValue[3];
        if (c == u'1' || c == u'T' || c == u't') {
            FValue = true;
            return;
        }
        if (c == u'0' || c == u'F' || c == u'f') {
            FValue = false;
            return;
        }
    }
    throw EValueError(aValue + QStringLiteral(" ist kein gültiger Boolean-Wert."));
}

// ---------------------------------------------------------------------------------------
// TIntValue
// ---------------------------------------------------------------------------------------

void TIntValue::SetAsInt(int aValue)
{
    // FValue and the list FValues describe the same value. The list must be dropped whenever the
    // number changes, or GetAsInts would go on answering the old one; GetAsInts rebuilds it on
    // demand.
    FValue = aValue;
    FValues.reset();
}

void TIntValue::SetAsFloat(double aValue)
{
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. TFloatValue::GetAsInt
    // rounds instead and gives 3 for 2.9.
    SetAsInt(ClampToInt(std::trunc(aValue)));
}

void TIntValue::SetAsStr(const QString &aValue)
{
    SetAsInt(TextToInt(aValue).value_or(0));
}

const TInts *TIntValue::GetAsInts() const
{
    // The one-element list is built at the first request and then kept. The value owns it, so the
    // returned pointer holds only until a setter drops or replaces the list.
    if (!FValues) {
        FValues = std::make_unique<TInts>();
        FValues->Add(FValue);
    }
    return FValues.get();
}

void TIntValue::SetAsInts(const TInts &aValue)
{
    // The copy is finished before FValues is replaced, so aValue may be the very list that
    // GetAsInts returned. The first integer also becomes the single number; an empty list leaves
    // that number as it was.
    auto copy = std::make_unique<TInts>();
    copy->Assign(&aValue);
    if (copy->Count() > 0)
        FValue = copy->GetInts(0);
    FValues = std::move(copy);
}

QString TIntValue::GetTaggedText() const
{
    // Only the single number is written; further integers given through SetAsInts do not appear in
    // this form.
    return kTagInt + QString::number(FValue);
}

bool TIntValue::AcceptsTaggedText(const QString &aText)
{
    // At least one character must follow the tag. Its content is not checked: "\I=abc" is accepted
    // here and read as 0, while a bare "\I=" is refused and ends up as a string in
    // ValueFromTaggedText.
    return aText.size() >= 4 && aText.startsWith(kTagInt);
}

void TIntValue::SetTaggedText(const QString &aValue)
{
    // The tag is optional, so a plain number can be passed too. Going through SetAsStr and
    // SetAsInt also drops the cached list.
    SetAsStr(aValue.startsWith(kTagInt) ? aValue.mid(kTagInt.size()) : aValue);
}

// ---------------------------------------------------------------------------------------
// TFloatValue
// ---------------------------------------------------------------------------------------

int TFloatValue::GetAsInt() const
{
    // Rounds and limits to the range of int, unlike TIntValue::SetAsFloat, which cuts the fraction
    // off.
    return RoundToInt(FValue);
}

QString TFloatValue::GetAsStr() const
{
    return FloatToDotText(FValue);
}

void TFloatValue::SetAsStr(const QString &aValue)
{
    FValue = TolerantTextToFloat(aValue);
}

void TFloatValue::SetXML(const QString &aValue)
{
    // Stray characters (blanks, units) are dropped; the exponent of large and small
    // numbers is kept, since the writer produces it ("1.5E20").
    QString kept;
    // "12,5 kg" keeps "12,5". Both separators pass the filter, so the choice between them is left
    // to the conversion below, which gives 0 when the rest is no number.
    for (const QChar c : aValue) {
        if ((c >= u'0' && c <= u'9') || QStringView(u",-.Ee+").contains(c))
            kept += c;
    }
    FValue = TolerantTextToFloat(kept);
}

QString TFloatValue::GetTaggedText() const
{
    return kTagFloat + GetAsStr();
}

bool TFloatValue::AcceptsTaggedText(const QString &aText)
{
    return aText.size() >= 4 && aText.startsWith(kTagFloat);
}

void TFloatValue::SetTaggedText(const QString &aValue)
{
    // The tag is required here, but the number after it is read tolerantly: a wrong tag raises,
    // unreadable digits give 0.
    if (!aValue.startsWith(kTagFloat))
        throw EValueError(aValue + QStringLiteral(" ist kein gültiger Float-Wert."));
    FValue = TolerantTextToFloat(aValue.mid(kTagFloat.size()));
}

// ---------------------------------------------------------------------------------------
// TDTimeValue
// ---------------------------------------------------------------------------------------

int TDTimeValue::GetAsInt() const
{
    // The fraction is rounded, not cut, so a stored value of 45000.75 answers 45001.
    return RoundToInt(FValue);
}

QString TDTimeValue::GetAsStr() const
{
    return LocalDateTimeText(FValue);
}

void TDTimeValue::SetAsStr(const QString &aValue)
{
    // Zero stands for "no date" in this class and in TStrValue, and an empty text is its written
    // form.
    if (aValue.isEmpty()) {
        FValue = 0;
        return;
    }
    // The text is read into a local first, so a failed conversion raises with FValue unchanged.
    TDateTime value = 0;
    if (!ReadGermanDateTime(aValue.trimmed(), true, value))
        throw EValueError(QStringLiteral("'%1' ist kein gültiges Datum und Uhrzeit").arg(aValue));
    FValue = value;
}

QString TDTimeValue::GetXML() const
{
    return DateToStorage(FValue);
}

void TDTimeValue::SetXML(const QString &aValue)
{
    // Unlike TStrValue::GetAsDateTime, a text that cannot be read raises here and does not count
    // as zero; FValue then keeps its former value.
    const std::optional<TDateTime> value = TryParseDateText(aValue);
    if (!value)
        throw EValueError(aValue + QStringLiteral(" ist kein gültiger DateTime-Wert."));
    FValue = *value;
}

QString TDTimeValue::GetTaggedText() const
{
    // A zero date is written as the bare tag, so AcceptsTaggedText must take a text of only three
    // characters, where the integer and float classes ask for four.
    if (FValue == 0)
        return kTagDate;
    return kTagDate + FormatDateTime(QStringLiteral("yyyymmddhhnnss"), FValue);
}

bool TDTimeValue::AcceptsTaggedText(const QString &aText)
{
    return aText.size() > 2 && (aText.startsWith(kTagDate) || aText.startsWith(kTagDateLenient));
}

void TDTimeValue::SetTaggedText(const QString &aValue)
{
    const QString rest = aValue.mid(kTagDate.size());
    // "\T=" turns an unreadable date into 0, whereas "\t=" raises for the same text. Only "\t=" is
    // written by GetTaggedText.
    if (aValue.startsWith(kTagDateLenient)) {
        FValue = TryParseDateText(rest).value_or(0);
        return;
    }
    // A text with neither tag takes the empty optional and therefore raises like an unreadable
    // date.
    const std::optional<TDateTime> value =
        aValue.startsWith(kTagDate) ? TryParseDateText(rest) : std::nullopt;
    if (!value)
        throw EValueError(aValue + QStringLiteral(" ist kein gültiger DateTime-Wert."));
    FValue = *value;
}

// ---------------------------------------------------------------------------------------
// TStrValue
// ---------------------------------------------------------------------------------------

bool TStrValue::GetAsBool() const
{
    // The same first-letter rule as TBoolValue::SetAsStr, so both classes judge a text alike.
    return FValue.startsWith(u'T') || FValue.startsWith(u't');
}

void TStrValue::SetAsBool(bool aValue)
{
    FValue = aValue ? QStringLiteral("T") : QStringLiteral("F");
}

int TStrValue::GetAsInt() const
{
    return TextToInt(FValue).value_or(0);
}

double TStrValue::GetAsFloat() const
{
    return TolerantTextToFloat(FValue);
}

void TStrValue::SetAsFloat(double aValue)
{
    FValue = FloatToDotText(aValue);
}

TDateTime TStrValue::GetAsDateTime() const
{
    // Unreadable text answers 0 here, while TDTimeValue::SetAsStr raises for it: a getter on free
    // text has to cope with any content.
    TDateTime value = 0;
    return ReadGermanDateTime(FValue.trimmed(), true, value) ? value : 0;
}

void TStrValue::SetAsDateTime(TDateTime aValue)
{
    // Zero becomes an empty text and not a formatted date, matching the reading of an empty text
    // in TDTimeValue::SetAsStr.
    FValue = aValue == 0 ? QString() : LocalDateTimeText(aValue);
}

QString TStrValue::GetTaggedText() const
{
    // Most strings are written without a tag. One that begins with a backslash gets "\S=", since
    // "\I=5" would otherwise return as the integer 5. An empty string gives an empty text, which
    // WriteToStr and AsDisplay leave out.
    const QString escaped = EscapeTaggedText(FValue);
    return escaped.startsWith(u'\\') ? kTagText + escaped : escaped;
}

bool TStrValue::AcceptsTaggedText(const QString &aText)
{
    // Refuses only a backslash followed by something other than a second backslash, unless it is
    // the string's own tag. This lets ValueFromTaggedText ask for strings before idents and
    // integer lists without taking their texts away.
    return !(aText.size() >= 2 && aText[0] == u'\\' && aText[1] != u'\\' &&
             !aText.startsWith(kTagText));
}

void TStrValue::SetTaggedText(const QString &aValue)
{
    // The tag is removed before the escapes are decoded, and a text without a tag is decoded as
    // well.
    FValue = UnescapeTaggedText(aValue.startsWith(kTagText) ? aValue.mid(kTagText.size()) : aValue);
}

// ---------------------------------------------------------------------------------------
// TIdentValue
// ---------------------------------------------------------------------------------------

void TIdentValue::SetXML(const QString &aValue)
{
    // An unreadable ident becomes -1, not 0; TIdList also answers -1 where it has no ID.
    fident = TextToInt(aValue).value_or(-1);
}

QString TIdentValue::GetTaggedText() const
{
    return kTagIdent + QString::number(fident);
}

bool TIdentValue::AcceptsTaggedText(const QString &aText)
{
    // No minimum length is asked for, so the bare tag is accepted too; a rest that is not a number
    // reads as -1.
    return aText.startsWith(kTagIdent);
}

void TIdentValue::SetTaggedText(const QString &aValue)
{
    fident = TextToInt(aValue.startsWith(kTagIdent) ? aValue.mid(kTagIdent.size()) : aValue)
                 .value_or(-1);
}

// ---------------------------------------------------------------------------------------
// TIntsValue
// ---------------------------------------------------------------------------------------

QString TIntsValue::GetXML() const
{
    QString result;
    // Every item is followed by a semicolon, the last one included ("1;2;3;"), while the tagged
    // form only separates them. ReadIntItems copes with both, and an empty list gives an empty
    // text.
    for (int i = 0; i < FValue.Count(); ++i)
        result += QString::number(FValue.GetInts(i)) + u';';
    return result;
}

void TIntsValue::SetXML(const QString &aValue)
{
    // Items that are not numbers become -1 here but 0 in SetTaggedText.
    ReadIntItems(aValue, -1, FValue);
}

QString TIntsValue::GetTaggedText() const
{
    return kTagInts + FValue.Joined(u';') + u']';
}

bool TIntsValue::AcceptsTaggedText(const QString &aText)
{
    // The shortest valid form is the empty list "\I[]", exactly four characters. Testing the size
    // first keeps the length of the inner part, size minus 4, from going negative.
    if (aText.size() < 4 || !aText.startsWith(kTagInts) || !aText.endsWith(u']'))
        return false;
    // A minus sign is accepted too: lists of IDs hold -1, and the writer produces it.
    const QStringView inner = QStringView(aText).mid(3, aText.size() - 4);
    // The test holds for an empty inner part too, so "\I[]" is accepted as a list without items.
    return std::all_of(inner.begin(), inner.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || c == u';' || c == u'-'; });
}

void TIntsValue::SetTaggedText(const QString &aValue)
{
    // Tag and closing bracket are each optional, so the bare items "1;2" are read as well.
    QString inner = aValue;
    if (inner.startsWith(kTagInts))
        inner = inner.mid(kTagInts.size());
    if (inner.endsWith(u']'))
        inner.chop(1);
    ReadIntItems(inner, 0, FValue);
}

// ---------------------------------------------------------------------------------------
// Values from their text forms
// ---------------------------------------------------------------------------------------

namespace {

// The pointer owns the value from the start, so it is freed when SetTaggedText raises; the
// exception goes on to the caller.
template<class T> std::unique_ptr<TBasicValue> ReadTagged(const QString &aText)
{
    auto value = std::make_unique<T>();
    value->SetTaggedText(aText);
    return value;
}

} // namespace

std::unique_ptr<TBasicValue> ValueFromTaggedText(const QString &aText)
{
    // The order matters only for strings, which accept everything without a foreign tag. A class
    // that accepts a text may still refuse its content: "\t=" followed by an unreadable date
    // raises and does not fall back to a string.
    if (TBoolValue::AcceptsTaggedText(aText))
        return ReadTagged<TBoolValue>(aText);
    if (TIntValue::AcceptsTaggedText(aText))
        return ReadTagged<TIntValue>(aText);
    if (TFloatValue::AcceptsTaggedText(aText))
        return ReadTagged<TFloatValue>(aText);
    if (TDTimeValue::AcceptsTaggedText(aText))
        return ReadTagged<TDTimeValue>(aText);
    if (TStrValue::AcceptsTaggedText(aText))
        return ReadTagged<TStrValue>(aText);
    if (TIdentValue::AcceptsTaggedText(aText))
        return ReadTagged<TIdentValue>(aText);
    if (TIntsValue::AcceptsTaggedText(aText))
        return ReadTagged<TIntsValue>(aText);
    // Reached by texts with an unknown or malformed tag, such as "\X=1" or "\I[a]". They are
    // handed whole to a string value, with neither tag nor escapes removed.
    return std::make_unique<TStrValue>(aText);
}

namespace {

// EncodeSpecialChars writes control characters as "&#n;", which an XML parser refuses.
// Before parsing they become the percent codes "%%n$" that the readers decode in the
// parsed text anyway; other references are left to the parser.
QString ControlReferencesAsPercentCodes(const QString &aXML)
{
    if (!aXML.contains(QStringLiteral("&#")))
        return aXML;
    QString result;
    result.reserve(aXML.size());
    qsizetype i = 0;
    while (i < aXML.size()) {
        const qsizetype at = aXML.indexOf(QStringLiteral("&#"), i);
        if (at < 0)
            break;
        result += QStringView(aXML).mid(i, at - i);
        qsizetype end = at + 2;
        int code = 0;
        // At most three digits are read, since "end - at" is 2, 3 and 4 at the accepted positions.
        // This also keeps the number below 1000, so it cannot overflow.
        while (end < aXML.size() && end - at <= 4 && aXML[end] >= u'0' && aXML[end] <= u'9') {
            code = code * 10 + (aXML[end].unicode() - u'0');
            ++end;
        }
        // A decimal reference with at least one digit, a closing semicolon and a number below 32
        // is replaced: "&#9;" becomes "%%9$". "&#228;" and the hexadecimal form "&#x9;" do not
        // match.
        if (end > at + 2 && end < aXML.size() && aXML[end] == u';' && code < 32) {
            result += QStringLiteral("%%") + QString::number(code) + u'$';
            i = end + 1;
        } else {
            // Only the two opening characters are copied and the search goes on right behind them;
            // the digits follow later as ordinary text. Moving on by two also guarantees that the
            // loop ends.
            result += QStringLiteral("&#");
            i = at + 2;
        }
    }
    // Copies what follows the last reference, or nothing when the text ends with one.
    result += QStringView(aXML).mid(i);
    return result;
}

std::unique_ptr<TBasicValue> NewValueOfKind(TValueDataType aKind)
{
    // Kinds without a value class in this list answer a null pointer; SetXML calls this only with
    // kinds that KindOfName has found.
    switch (aKind) {
    case vBool:
        return std::make_unique<TBoolValue>();
    case vInt:
        return std::make_unique<TIntValue>();
    case vFloat:
        return std::make_unique<TFloatValue>();
    case vDateTime:
        return std::make_unique<TDTimeValue>();
    case vString:
        return std::make_unique<TStrValue>();
    case vIdent:
        return std::make_unique<TIdentValue>();
    case vInts:
        return std::make_unique<TIntsValue>();
    default:
        return nullptr;
    }
}

const QString &KindName(TValueDataType aKind)
{
    // The position in the array is the numeric value of the kind, so the order must follow
    // TValueDataType. A kind beyond the end answers the last name and does not read outside the
    // array.
    static const QString names[] = {
        QStringLiteral("?"),      QStringLiteral("bool"),     QStringLiteral("int"),
        QStringLiteral("float"),  QStringLiteral("datetime"), QStringLiteral("str"),
        QStringLiteral("ident"),  QStringLiteral("ints"),     QStringLiteral("obj"),
        QStringLiteral("double"), QStringLiteral("tb")};
    return names[std::min<size_t>(aKind, std::size(names) - 1)];
}

const QString &KindCode(TValueDataType aKind)
{
    // Must stay in the same order as the names above. Case matters: "i" is an integer and "I" an
    // ident. "d" occurs twice, and SetServiceXML reads it as a date.
    static const QString codes[] = {QStringLiteral("?"), QStringLiteral("b"), QStringLiteral("i"),
                                    QStringLiteral("f"), QStringLiteral("d"), QStringLiteral("s"),
                                    QStringLiteral("I"), QStringLiteral("t"), QStringLiteral("o"),
                                    QStringLiteral("d"), QStringLiteral("Y")};
    return codes[std::min<size_t>(aKind, std::size(codes) - 1)];
}

std::optional<TValueDataType> KindOfName(QStringView aName)
{
    // The search stops at vInts, so the later names "obj", "double" and "tb" are not found and
    // SetXML reports them as unknown types. The comparison is exact, including case.
    for (int kind = vBool; kind <= vInts; ++kind) {
        if (KindName(TValueDataType(kind)) == aName)
            return TValueDataType(kind);
    }
    return std::nullopt;
}

bool IsXmlNameStart(QChar c)
{
    // The lower limit 0xC0 matters because Qt also counts 0xAA, 0xB5 and 0xBA as letters, which
    // may not begin an XML name. The colon is left out, as the stream reader would take it for a
    // namespace prefix.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           (c.unicode() >= 0xC0 && c.unicode() != 0xD7 && c.unicode() != 0xF7 && c.isLetter());
}

bool IsXmlElementName(const QString &aName)
{
    if (aName.isEmpty() || !IsXmlNameStart(aName[0]))
        return false;
    // The first character has been tested above, and the name is known not to be empty, so
    // starting one behind the beginning is valid.
    return std::all_of(aName.begin() + 1, aName.end(), [](QChar c) {
        return IsXmlNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    });
}

void Report(QStringList *aErrors, const QString &aText)
{
    // The message goes to the log in any case; the caller's list is optional and may be null.
    qCWarning(lcValues).noquote() << aText;
    if (aErrors)
        aErrors->append(aText);
}

// The element names of the entries that can be written to XML, with errors for the
// others (names that hold "@" are left out without an error: they are never written).
// An element name must be valid XML, must read back as the same name, and must not be
// taken by an earlier entry.
class ElementNames
{
public:
    // One object serves one output text, because it remembers the element names already given out.
    // The error list belongs to the caller.
    explicit ElementNames(QStringList *aErrors)
        : fErrors(aErrors)
    {}

    std::optional<QString> Of(const QString &aName)
    {
        if (aName.contains(u'@'))
            return std::nullopt;
        // "ERROR" is the encoder's sign of failure unless the name itself is "ERROR". Decoding the
        // element again catches names that could be written but would come back as different ones.
        const QString element = EncodeIdentifier(aName);
        const bool failed = element == u"ERROR" && aName != u"ERROR";
        if (failed || !IsXmlElementName(element) || DecodeIdentifier(element) != aName) {
            Report(fErrors, QStringLiteral("Der Name \"%1\" kann nicht als XML-Element "
                                           "geschrieben werden; der Wert fehlt im XML.")
                                .arg(aName));
            return std::nullopt;
        }
        // Compared in lower case, because the list ignores case: two elements that differ only in
        // case could meet on one key when read, and the later would replace the earlier.
        if (fUsed.contains(Lower(element))) {
            Report(fErrors, QStringLiteral("Der Name \"%1\" ergibt dasselbe XML-Element wie ein "
                                           "anderer Name; der Wert fehlt im XML.")
                                .arg(aName));
            return std::nullopt;
        }
        // A name is marked as used only once it has passed all the tests, so a refused entry does
        // not block a later one.
        fUsed.insert(Lower(element));
        return element;
    }

private:
    QStringList *fErrors;
    QSet<QString> fUsed;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TValueList
// ---------------------------------------------------------------------------------------

TValueList::TValueList() = default;
TValueList::~TValueList() = default;

int TValueList::lowerBound(const QString &aKey) const
{
    // Answers the position of the first key not less than aKey, or Count when there is none; that
    // is also where a new entry belongs. The key must already be in lower case, as the stored ones
    // are.
    const auto it =
        std::lower_bound(FList.begin(), FList.end(), aKey,
                         [](const Entry &e, const QString &key) { return e.key < key; });
    return int(it - FList.begin());
}

int TValueList::find(const QString &aName) const
{
    const QString key = Lower(aName);
    const int at = lowerBound(key);
    return at < Count() && FList[size_t(at)].key == key ? at : -1;
}

TBasicValue *TValueList::valueOf(const QString &aName) const
{
    // The list keeps ownership. The pointer survives insertions of other names, as those move only
    // the owning pointers, but not the removal or replacement of its own entry.
    const int at = find(aName);
    return at >= 0 ? FList[size_t(at)].value.get() : nullptr;
}

void TValueList::checkIndex(int aIndex) const
{
    if (aIndex < 0 || aIndex >= Count())
        throw EValueError(QStringLiteral("Index außerhalb Werteliste: %1").arg(aIndex));
}

std::unique_ptr<TValueList> TValueList::Clone() const
{
    auto copy = std::make_unique<TValueList>();
    copy->Assign(*this);
    return copy;
}

void TValueList::Assign(const TValueList &Source)
{
    // Copying a list onto itself has nothing to do, so the work is saved.
    if (&Source == this)
        return;
    // The copy is built aside and moved in at the end; when an unknown kind raises halfway, the
    // target still has its old entries.
    std::vector<Entry> copy;
    copy.reserve(Source.FList.size());
    for (const Entry &entry : Source.FList) {
        const TBasicValue &from = *entry.value;
        std::unique_ptr<TBasicValue> value;
        switch (from.GetValType()) {
        case vBool:
            value = std::make_unique<TBoolValue>(from.GetAsBool());
            break;
        case vInt:
            value = std::make_unique<TIntValue>(from.GetAsInt());
            break;
        case vFloat:
            value = std::make_unique<TFloatValue>(from.GetAsFloat());
            break;
        case vDateTime:
            value = std::make_unique<TDTimeValue>(from.GetAsDateTime());
            break;
        case vString:
            value = std::make_unique<TStrValue>(from.GetAsStr());
            break;
        case vIdent:
            value = std::make_unique<TIdentValue>(from.GetAsIdent());
            break;
        case vInts:
            value = std::make_unique<TIntsValue>();
            value->SetAsInts(*from.GetAsInts());
            break;
        default:
            throw EValueError(QStringLiteral("TValueList.Clone: unbekannter Value-Typ für ") +
                              entry.name);
        }
        // The source is sorted, so appending in its order keeps the copy sorted without a search.
        copy.push_back(Entry{entry.name, entry.key, std::move(value)});
    }
    FList = std::move(copy);
}

const TBasicValue &TValueList::GetValue(const QString &aName) const
{
    if (const TBasicValue *value = valueOf(aName))
        return *value;
    // A name that is not found but ends in a semicolon is tried once more without it, so "Name;"
    // finds "Name". After that the shared empty value is answered, never a null reference.
    if (aName.endsWith(u';')) {
        if (const TBasicValue *value = valueOf(aName.chopped(1)))
            return *value;
    }
    return FEmpty;
}

const TInts &TValueList::GetInts(const QString &aName)
{
    // Asking for a missing name adds an empty integer list under it, which is why this getter is
    // not const.
    TBasicValue *value = valueOf(aName);
    if (!value) {
        auto created = std::make_unique<TIntsValue>();
        // The plain pointer stays valid after the move below: ownership passes to the list, but
        // the object itself does not move.
        value = created.get();
        AddValue(aName, std::move(created));
    }
    // A kind that has no integer form answers null, and the shared empty list takes its place.
    const TInts *ints = value->GetAsInts();
    return ints ? *ints : FEmptyInts;
}

template<class T, class V> void TValueList::setTyped(const QString &aName, const V &aValue)
{
    TBasicValue *value = valueOf(aName);
    // An entry of the same class is changed in place, so pointers and references to it remain
    // valid. An entry of another class is replaced below, which destroys the old value.
    if (value && dynamic_cast<T *>(value)) {
        // The branches must be chosen at compile time: the other setters would not compile for
        // every argument type, a TInts for a bool parameter for instance.
        if constexpr (std::is_same_v<T, TBoolValue>)
            value->SetAsBool(aValue);
        else if constexpr (std::is_same_v<T, TIntValue>)
            value->SetAsInt(aValue);
        else if constexpr (std::is_same_v<T, TFloatValue>)
            value->SetAsFloat(aValue);
        else if constexpr (std::is_same_v<T, TDTimeValue>)
            value->SetAsDateTime(aValue);
        else if constexpr (std::is_same_v<T, TStrValue>)
            value->SetAsStr(aValue);
        else if constexpr (std::is_same_v<T, TIdentValue>)
            value->SetAsIdent(aValue);
        else
            value->SetAsInts(aValue);
        return;
    }
    std::unique_ptr<T> created;
    // The integer list value is created empty and filled through its setter, while the other
    // classes take the value in their constructor.
    if constexpr (std::is_same_v<T, TIntsValue>) {
        created = std::make_unique<T>();
        created->SetAsInts(aValue);
    } else {
        created = std::make_unique<T>(aValue);
    }
    AddValue(aName, std::move(created));
}

void TValueList::SetBool(const QString &aName, bool aValue)
{
    setTyped<TBoolValue>(aName, aValue);
}
void TValueList::SetInt(const QString &aName, int aValue)
{
    setTyped<TIntValue>(aName, aValue);
}
void TValueList::SetFloat(const QString &aName, double aValue)
{
    setTyped<TFloatValue>(aName, aValue);
}
void TValueList::SetDTime(const QString &aName, TDateTime aValue)
{
    setTyped<TDTimeValue>(aName, aValue);
}
void TValueList::SetStr(const QString &aName, const QString &aValue)
{
    setTyped<TStrValue>(aName, aValue);
}
void TValueList::SetIdent(const QString &aName, int aValue)
{
    setTyped<TIdentValue>(aName, aValue);
}
void TValueList::SetInts(const QString &aName, const TInts &aValue)
{
    setTyped<TIntsValue>(aName, aValue);
}

void TValueList::AddValue(const QString &aName, std::unique_ptr<TBasicValue> aValue)
{
    // The sort key is derived here from the name, so every insertion must come through this method
    // for find to work.
    const QString key = Lower(aName);
    const int at = lowerBound(key);
    if (at < Count() && FList[size_t(at)].key == key) {
        // Replacing frees the old value but keeps the spelling of the first name: adding "ABC"
        // over "abc" leaves the entry named "abc".
        FList[size_t(at)].value = std::move(aValue);
        return;
    }
    // Inserting at the lower bound keeps the keys sorted and unique, which both the binary
    // searches and the array methods below need.
    FList.insert(FList.begin() + at, Entry{aName, key, std::move(aValue)});
}

void TValueList::AddBoolean(const QString &aName, bool aValue)
{
    // The Add methods put a new object in place even when the entry already has this kind, so
    // earlier pointers to its value become invalid; the Set methods above avoid that.
    AddValue(aName, std::make_unique<TBoolValue>(aValue));
}
void TValueList::AddInteger(const QString &aName, int aValue)
{
    AddValue(aName, std::make_unique<TIntValue>(aValue));
}
void TValueList::AddFloat(const QString &aName, double aValue)
{
    AddValue(aName, std::make_unique<TFloatValue>(aValue));
}
void TValueList::AddDateTime(const QString &aName, TDateTime aValue)
{
    AddValue(aName, std::make_unique<TDTimeValue>(aValue));
}
void TValueList::AddString(const QString &aName, const QString &aValue)
{
    AddValue(aName, std::make_unique<TStrValue>(aValue));
}
void TValueList::AddIdent(const QString &aName, int aValue)
{
    AddValue(aName, std::make_unique<TIdentValue>(aValue));
}
void TValueList::AddInts(const QString &aName, const TInts &aValue)
{
    auto value = std::make_unique<TIntsValue>();
    value->SetAsInts(aValue);
    AddValue(aName, std::move(value));
}

void TValueList::Remove(const QString &aName)
{
    // A name that is not in the list is ignored.
    const int at = find(aName);
    if (at >= 0)
        FList.erase(FList.begin() + at);
}

const TBasicValue &TValueList::ValueAt(int aIndex) const
{
    checkIndex(aIndex);
    return *FList[size_t(aIndex)].value;
}

TBasicValue &TValueList::ValueAt(int aIndex)
{
    checkIndex(aIndex);
    return *FList[size_t(aIndex)].value;
}

QString TValueList::NameAt(int aIndex) const
{
    checkIndex(aIndex);
    return FList[size_t(aIndex)].name;
}

void TValueList::SetNameAt(int aIndex, const QString &aNewName)
{
    checkIndex(aIndex);
    // Finding the entry itself is allowed, so a name can be changed in its case alone.
    const int other = find(aNewName);
    if (other >= 0 && other != aIndex)
        throw EValueError(
            QStringLiteral("Der Name \"%1\" ist in der Werteliste schon vergeben").arg(aNewName));
    // The value is taken out first, because erasing the entry would destroy it. The entry is then
    // sorted in anew and may get another index: renaming "a" to "d" in a, b, c moves it from 0 to
    // 2.
    std::unique_ptr<TBasicValue> value = std::move(FList[size_t(aIndex)].value);
    FList.erase(FList.begin() + aIndex);
    AddValue(aNewName, std::move(value));
}

// --- arrays ------------------------------------------------------------------------------

namespace {

// The largest index that fits the four digits of an element name.
constexpr int kMaxArrayIndex = 9999;

QString ElementName(const QString &aName, int aIndex)
{
    // Index 7 of "Pos" becomes "Pos_0007". The leading zeros make the sorted order of the names
    // equal to the order of the indexes.
    return aName + u'_' + QStringLiteral("%1").arg(aIndex, 4, 10, QLatin1Char('0'));
}

} // namespace

int TValueList::GetArCount(const QString &aName) const
{
    const QString prefix = Lower(aName) + u'_';
    int count = 0;
    // Keys with a common prefix stand next to each other in the sorted list, so the scan starts at
    // the first and ends at the first that does not match.
    for (int at = lowerBound(prefix); at < Count(); ++at) {
        const QString &key = FList[size_t(at)].key;
        if (!key.startsWith(prefix))
            break;
        const QStringView digits = QStringView(key).mid(prefix.size());
        // Exactly four digits make an element, so "Pos_Name" and "Pos_12345" are passed over. The
        // result is the number of elements, not the highest index: with 0000 and 0002 it is 2.
        if (digits.size() == 4 && std::all_of(digits.begin(), digits.end(),
                                              [](QChar c) { return c >= u'0' && c <= u'9'; }))
            ++count;
    }
    return count;
}

void TValueList::ArAdd(const QString &aName, const QString &aText)
{
    // The number of elements serves as the next index, which is free as long as the indexes run
    // from 0 without a gap.
    SetArStr(aName, GetArCount(aName), aText);
}

QString TValueList::GetArStr(const QString &aName, int aIndex) const
{
    // Reading outside the range gives an empty text, whereas SetArStr raises for the same index.
    if (aIndex < 0 || aIndex > kMaxArrayIndex)
        return QString();
    return GetStr(ElementName(aName, aIndex));
}

void TValueList::SetArStr(const QString &aName, int aIndex, const QString &aText)
{
    if (aIndex < 0 || aIndex > kMaxArrayIndex)
        throw EValueError(QStringLiteral("Index außerhalb Werteliste: %1").arg(aIndex));
    SetStr(ElementName(aName, aIndex), aText);
}

void TValueList::ArDel(const QString &aName, int aIndex)
{
    const int count = GetArCount(aName);
    if (aIndex < 0 || aIndex >= count)
        return;
    // Each following element moves down by one with its kind intact. Deleting index 1 of four
    // moves 2 to 1 and 3 to 2; the first step overwrites the deleted element. A gap is closed with
    // an empty string.
    for (int i = aIndex; i + 1 < count; ++i) {
        const int from = find(ElementName(aName, i + 1));
        std::unique_ptr<TBasicValue> value =
            from >= 0 ? std::move(FList[size_t(from)].value) : std::make_unique<TStrValue>();
        // The entry has lost its value to the move above and must not stay in the list with an
        // empty pointer.
        Remove(ElementName(aName, i + 1));
        AddValue(ElementName(aName, i), std::move(value));
    }
    // Takes effect when the last or only element is deleted, since the loop does not run then;
    // otherwise the loop has already removed this name and nothing happens.
    Remove(ElementName(aName, count - 1));
}

void TValueList::ArClear(const QString &aName)
{
    const QString prefix = Lower(aName) + u'_';
    // Uses the same test as GetArCount, so other names with this prefix stay. Removing entries
    // does not disturb the order of the rest.
    std::erase_if(FList, [&prefix](const Entry &e) {
        if (e.key.size() != prefix.size() + 4 || !e.key.startsWith(prefix))
            return false;
        const QStringView digits = QStringView(e.key).mid(prefix.size());
        return std::all_of(digits.begin(), digits.end(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
}

// --- the list text form ------------------------------------------------------------------

QString TValueList::WriteToStr(int aMax) const
{
    QString result;
    for (const Entry &entry : FList) {
        // Only an empty string gives an empty text here. It is left out, so after reading back the
        // name is missing from the list.
        const QString tagged = entry.value->GetTaggedText();
        if (tagged.isEmpty())
            continue;
        QString piece = u'{' + entry.name + u':' + tagged + u'}';
        // A negative aMax means no limit; otherwise the result stays shorter than aMax.
        if (aMax < 0 || result.size() + piece.size() < aMax) {
            result += piece;
            continue;
        }
        // With aMax 100 and 70 characters written, room is 30: 25 characters of the piece, three
        // dots and the closing brace make 29, 99 in all. With room for 20 or fewer the entry is
        // dropped, though a shorter later one may still fit.
        const qsizetype room = aMax - result.size();
        if (room > 20)
            result += piece.left(room - 5) + QStringLiteral("...") + piece.back();
    }
    return result;
}

void TValueList::ReadFromList(const QString &aText)
{
    TValueList read;
    qsizetype from = 0;
    for (;;) {
        // An entry runs from an opening brace over the first colon to the next closing brace; text
        // between entries is skipped. At the first incomplete entry or empty name reading stops,
        // and what was read before it counts.
        const qsizetype open = aText.indexOf(u'{', from);
        if (open < 0)
            break;
        const qsizetype colon = aText.indexOf(u':', open + 1);
        if (colon < 0)
            break;
        const qsizetype close = aText.indexOf(u'}', colon + 1);
        if (close < 0)
            break;
        const QString name = aText.mid(open + 1, colon - open - 1);
        if (name.isEmpty())
            break;
        const QString value = aText.mid(colon + 1, close - colon - 1);
        from = close + 1;
        // Text without a leading backslash can only be a string, so it is decoded directly; empty
        // and tagged texts go through the choice of class, which may raise.
        if (!value.isEmpty() && !value.startsWith(u'\\'))
            read.AddString(name, UnescapeTaggedText(value));
        else
            read.AddValue(name, ValueFromTaggedText(value));
    }
    // Replaces the whole list, also with an empty one when the text holds no entry. An exception
    // above leaves the old entries in place.
    FList = std::move(read.FList);
}

QString TValueList::AsDisplay() const
{
    QString result;
    for (const Entry &entry : FList) {
        const QString tagged = entry.value->GetTaggedText();
        if (!tagged.isEmpty())
            result += entry.name + u':' + tagged + QStringLiteral("\r\n");
    }
    return result;
}

void TValueList::AsList(QStringList &dest) const
{
    // Earlier content of the caller's list is discarded.
    dest.clear();
    for (const Entry &entry : FList) {
        const TBasicValue &value = *entry.value;
        QString kind;
        switch (value.GetValType()) {
        case vBool:
            kind = QStringLiteral(" (logisch) = ");
            break;
        case vInt:
            kind = QStringLiteral(" (ganze Zahl) = ");
            break;
        case vFloat:
            kind = QStringLiteral(" (Fließkomma) = ");
            break;
        case vDateTime:
            kind = QStringLiteral(" (Zeit) = ");
            break;
        case vString:
            kind = QStringLiteral(" = ");
            break;
        // Kinds without a label here, such as idents and integer lists, are left out, so the
        // number of lines can be smaller than Count.
        default:
            continue;
        }
        dest.append(entry.name + kind + value.GetAsStr());
    }
}

// --- XML forms ---------------------------------------------------------------------------

QString TValueList::AsXML(QStringList *aErrors) const
{
    // An empty list gives no root element at all, and SetXML answers false for such an empty text.
    if (FList.empty())
        return QString();
    ElementNames names(aErrors);
    QString result = QStringLiteral("<Valuelist>\r\n");
    for (const Entry &entry : FList) {
        const std::optional<QString> element = names.Of(entry.name);
        if (!element)
            continue;
        // The kind goes into the type attribute by its long name, which SetXML looks up again with
        // KindOfName.
        result += u'<' + *element + QStringLiteral(" type=\"") +
                  KindName(entry.value->GetValType()) + QStringLiteral("\" >") +
                  EncodeSpecialChars(entry.value->GetXML()) + QStringLiteral("</") + *element +
                  QStringLiteral(" >\r\n");
    }
    result += QStringLiteral("</Valuelist>\r\n");
    return result;
}

bool TValueList::SetXML(const QString &aXML, const TIDTransformationTable *aIdl,
                        QStringList *aErrors)
{
    QXmlStreamReader reader(ControlReferencesAsPercentCodes(aXML));
    // The name of the root element is not checked; any root is entered and its children are read
    // as entries.
    if (!reader.readNextStartElement()) {
        Report(aErrors, QStringLiteral("Werteliste: kein XML-Element gefunden"));
        return false;
    }
    TValueList read;
    while (reader.readNextStartElement()) {
        const QString element = reader.name().toString();
        const QString type = reader.attributes().value(QStringLiteral("type")).toString();
        // Reading the text also moves the reader past the end of the element, so the next turn
        // starts at its sibling. The percent codes are decoded only now, as the parser has to see
        // them in encoded form.
        const QString content =
            DecodePercentCodes(reader.readElementText(QXmlStreamReader::SkipChildElements));
        // After a parser error the text may be incomplete, so it is not used.
        if (reader.hasError())
            break;
        const QString name = DecodeIdentifier(element);
        const std::optional<TValueDataType> kind = KindOfName(type);
        if (!kind) {
            Report(aErrors,
                   QStringLiteral("Werteliste: unbekannter Typ \"%1\" für \"%2\"").arg(type, name));
            // One unknown type or unreadable value costs only that entry; the others are still
            // read and the result remains true.
            continue;
        }
        std::unique_ptr<TBasicValue> value = NewValueOfKind(*kind);
        try {
            value->SetXML(content);
        } catch (const EKOBUError &error) {
            Report(aErrors, QStringLiteral("Werteliste: \"%1\": %2").arg(name, error.Message()));
            continue;
        }
        // Idents are translated through the table only when the caller passes one; without it they
        // keep the numbers in the text.
        if (*kind == vIdent && aIdl)
            value->SetAsIdent(aIdl->GetNew(value->GetAsIdent()));
        read.AddValue(name, std::move(value));
    }
    // Malformed XML discards the entries read before the error as well.
    if (reader.hasError()) {
        Report(aErrors, QStringLiteral("Werteliste: fehlerhaftes XML (Zeile %1): %2")
                            .arg(reader.lineNumber())
                            .arg(reader.errorString()));
        return false;
    }
    // The entries are merged: those with the same name are replaced, others stay. SetServiceXML
    // replaces the whole list instead.
    for (Entry &entry : read.FList)
        AddValue(entry.name, std::move(entry.value));
    return true;
}

QString TValueList::ServiceXML(QStringList *aErrors) const
{
    ElementNames names(aErrors);
    QString result;
    for (const Entry &entry : FList) {
        const std::optional<QString> element = names.Of(entry.name);
        if (!element)
            continue;
        // The attribute's name carries the kind and its value the content: an integer Count of 5
        // becomes an empty element Count with the attribute i set to 5. There is no root element,
        // and an empty list gives an empty text.
        result += u'<' + *element + u' ' + KindCode(entry.value->GetValType()) +
                  QStringLiteral("=\"") + EncodeSpecialChars(entry.value->GetXML()) +
                  QStringLiteral("\"/>");
    }
    return result;
}

bool TValueList::SetServiceXML(const QString &aXML, QStringList *aErrors)
{
    // Each code leads to the tag of its class, so ValueFromTaggedText can do the reading. Strings
    // have no entry: they are added directly, as a text that begins with a backslash could be
    // taken for a tag.
    static const QHash<QString, QString> tags = {
        {QStringLiteral("b"), kTagBool},  {QStringLiteral("i"), kTagInt},
        {QStringLiteral("f"), kTagFloat}, {QStringLiteral("d"), kTagDate},
        {QStringLiteral("I"), kTagIdent}, {QStringLiteral("t"), kTagInts},
    };
    // The form is a run of elements without a root: read it inside one.
    QXmlStreamReader reader(QStringLiteral("<r>") + ControlReferencesAsPercentCodes(aXML) +
                            QStringLiteral("</r>"));
    reader.readNextStartElement();
    TValueList read;
    while (reader.readNextStartElement()) {
        const QString name = DecodeIdentifier(reader.name().toString());
        const QXmlStreamAttributes attributes = reader.attributes();
        // An element without attributes is a string whose content is its own text; otherwise only
        // the first attribute counts.
        const QString code =
            attributes.isEmpty() ? QStringLiteral("s") : attributes.front().name().toString();
        const QString content = DecodePercentCodes(
            attributes.isEmpty() ? reader.readElementText(QXmlStreamReader::SkipChildElements)
                                 : attributes.front().value().toString());
        // Reading attributes does not move the reader on. Without this step the next search would
        // meet the end of this element and finish the loop early.
        if (!attributes.isEmpty())
            reader.skipCurrentElement();
        if (reader.hasError())
            break;
        if (code == u"s") {
            read.AddString(name, content);
            continue;
        }
        if (!tags.contains(code)) {
            Report(aErrors,
                   QStringLiteral("Werteliste: unbekannter Typ \"%1\" für \"%2\"").arg(code, name));
            continue;
        }
        // Code "t" with "1;2;" becomes "\I[1;2;]" once the bracket is added below, and that reads
        // as the two integers 1 and 2.
        QString tagged = tags.value(code) + content;
        if (code == u"t")
            tagged += u']';
        try {
            read.AddValue(name, ValueFromTaggedText(tagged));
        } catch (const EKOBUError &error) {
            Report(aErrors, QStringLiteral("Werteliste: \"%1\": %2").arg(name, error.Message()));
        }
    }
    if (reader.hasError()) {
        Report(aErrors,
               QStringLiteral("Werteliste: fehlerhaftes XML: %1").arg(reader.errorString()));
        return false;
    }
    // Unlike SetXML, this drops all former entries; an empty text is valid and leaves an empty
    // list.
    FList = std::move(read.FList);
    return true;
}

bool TValueList::SetSimpleXML(const QString &aXML, QStringList *aErrors)
{
    QString text = aXML.trimmed();
    // The opening tag has three characters and the closing one four, so the inner text is seven
    // shorter than the whole.
    if (text.startsWith(QStringLiteral("<p>")) && text.endsWith(QStringLiteral("</p>")))
        text = text.mid(3, text.size() - 7);
    // The simple form consists of self-closing elements only, so after the outer pair is gone an
    // end tag means another form; the list is then left unchanged.
    if (text.contains(QStringLiteral("</"))) {
        Report(aErrors, QStringLiteral("Werteliste: die einfache Form enthält ein Ende-Tag"));
        return false;
    }
    return SetServiceXML(text, aErrors);
}
