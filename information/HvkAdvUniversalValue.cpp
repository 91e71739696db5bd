/*
 * Implements a value that can hold several representations at once, with fAssigned recording which
 * of them are valid. Setters add a kind and leave the others in place, so a reused value keeps its
 * older kinds until something such as clear resets fAssigned. A getter prefers its own kind and
 * otherwise converts another in a fixed order, often by way of GetAsString. GetStorageString and
 * SetStorageString turn the value into a series of "v" elements and back.
 * TComparableUniversalValue copies a value and compares it by the first kind both sides share, or
 * else as text.
 */
#include "HvkAdvUniversalValue.h"

#include "HvkBasicStringProcs.h"
#include "HvkBasicTransforms.h"
#include "HvkBasicValues.h"
#include "HvkBasicXML.h"
#include "HvkUtilDateCalc.h"
#include "KOBUText.h"
#include "KOBUXmlNodes.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <type_traits>

using namespace KOBUText;

namespace {

// Letters by kind; utIdent has none, the composite's "c" is never written.
constexpr char16_t kLetters[KOBUUniversalTypeCount] = {
    u's', u'r', u'h', u'x', u'i', u'f', u'd', u'b', u'o', u'\0',
    u'l', u'c', u't', u'y', u'u', u'n', u'c', u'm', u'?', u'p',
};

// The only line break that GetAsHTML and GetAsRTF convert; a lone line feed passes through them
// unchanged.
const QString kCrLf = QStringLiteral("\r\n");

// Fourteen digits without separators: 5 March 2024, 07:08:09 gives "20240305070809". An invalid
// date or time gives an empty text. SetStorageString hands this form to StorageToDateTime.
QString DateTimeStorageText(TDateTime aValue)
{
    const QDate date = DateTimeToQDate(aValue);
    const QTime time = DateTimeToQTime(aValue);
    if (!date.isValid() || !time.isValid())
        return QString();
    return QString::asprintf("%04d%02d%02d%02d%02d%02d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second());
}

// Shows the time only when there is one: "2024-03-05" for a time part of 0, otherwise "2024-03-05
// 07:08:09".
QString DateTimeDisplayText(TDateTime aValue)
{
    const QDate date = DateTimeToQDate(aValue);
    const QTime time = DateTimeToQTime(aValue);
    if (!date.isValid())
        return QString();
    QString text = QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
    if (TimeOf(aValue) != 0 && time.isValid())
        text += QString::asprintf(" %02d:%02d:%02d", time.hour(), time.minute(), time.second());
    return text;
}

} // namespace

// aKind must lie below KOBUUniversalTypeCount, as the table is read without a check. A kind
// without a letter gives the null character.
QChar UniversalTypeLetter(TUniversalType aKind)
{
    return QChar(kLetters[aKind]);
}

// Falls back to utString for an unknown letter, an empty text or more than one character, so a
// stored element without a "t" attribute reads as a string.
TUniversalType UniversalTypeOfLetter(const QString &aLetter)
{
    const QString letter = Lower(aLetter);
    // "c" stands twice in kLetters and the search below would stop at the first one, so it is
    // settled here.
    if (letter == u"c")
        return utIconIndex;
    if (letter.size() == 1) {
        for (int k = 0; k < KOBUUniversalTypeCount; ++k) {
            // The null entry must not match, or a null character would be taken for the kind that
            // has no letter.
            if (kLetters[k] != u'\0' && letter[0] == QChar(kLetters[k]))
                return TUniversalType(k);
        }
    }
    return utString;
}

// --- TUniversal2DimArray ----------------------------------------------------------------

int TUniversal2DimArray::ColCOunt() const
{
    // Rows may differ in length because SetCell widens only the row it writes to, so the width is
    // that of the longest row.
    std::size_t longest = 0;
    for (const auto &row : rows)
        longest = std::max(longest, row.size());
    return int(longest);
}

// Null means either that the position lies outside the stored cells or that it is a gap nobody has
// filled.
IBasicUniversalValueRef TUniversal2DimArray::GetCell(int row, int col) const
{
    if (row < 0 || col < 0 || std::size_t(row) >= rows.size())
        return nullptr;
    const auto &cells = rows[std::size_t(row)];
    if (std::size_t(col) >= cells.size())
        return nullptr;
    return cells[std::size_t(col)];
}

void TUniversal2DimArray::SetCell(int row, int col, const IBasicUniversalValueRef &Value)
{
    // A negative position is ignored silently, while one past the limits throws.
    if (row < 0 || col < 0)
        return;
    // Checked before any resize, so an excessive index neither allocates memory nor changes the
    // table.
    if (row >= MaxRows || col >= MaxCols)
        throw EValueError(QStringLiteral("Die Tabelle hat höchstens %1 Zeilen und %2 Spalten "
                                         "(Zelle %3, %4).")
                              .arg(MaxRows)
                              .arg(MaxCols)
                              .arg(row)
                              .arg(col));
    // Grows only as far as needed. On an empty table, SetCell(2, 3, v) creates three rows; the
    // first two stay empty and the third gets four cells, of which the first three are null.
    if (rows.size() <= std::size_t(row))
        rows.resize(std::size_t(row) + 1);
    auto &cells = rows[std::size_t(row)];
    if (cells.size() <= std::size_t(col))
        cells.resize(std::size_t(col) + 1);
    cells[std::size_t(col)] = Value;
}

// --- TBasicUniversalValue ---------------------------------------------------------------

TBasicUniversalValue::TBasicUniversalValue() = default;

// Goes through SetAsFloat, so a whole number such as 40.0 is held as an integer too.
TBasicUniversalValue::TBasicUniversalValue(double Value)
{
    SetAsFloat(Value);
}

TBasicUniversalValue::TBasicUniversalValue(int Value)
{
    SetAsInteger(Value);
}

// Goes through SetAsString, so a text beginning with "<html" is held as HTML and not as a string.
TBasicUniversalValue::TBasicUniversalValue(const QString &Value)
{
    SetAsString(Value);
}

TBasicUniversalValue::~TBasicUniversalValue() = default;

void TBasicUniversalValue::Assign(const IBasicUniversalValue *AnotherValue)
{
    // A null argument leaves the current value as it was; it does not empty it.
    if (!AnotherValue || AnotherValue == this)
        return;
    const TUniversalTypes other = AnotherValue->GetResultAssigned();
    if (other.Contains(utString))
        fAsString = AnotherValue->GetRawString();
    if (other.Contains(utRTF))
        fAsRTF = AnotherValue->GetRawRTF();
    if (other.Contains(utHTML))
        fAsHTML = AnotherValue->GetRawHTML();
    if (other.Contains(utXML))
        fAsXML = AnotherValue->GetRawXML();
    // The icon index lives in the integer field too.
    if (other.Contains(utInteger) || other.Contains(utIconIndex))
        fAsInteger = AnotherValue->GetRawInteger();
    if (other.Contains(utIdent))
        fIdent = AnotherValue->GetRawIdent();
    if (other.Contains(utFloat))
        fAsFloat = AnotherValue->GetRawFloat();
    if (other.Contains(utDatetime))
        fAsDatetime = AnotherValue->GetRawDatetime();
    if (other.Contains(utBoolean))
        fAsBoolean = AnotherValue->GetRawBoolean();
    // Token instances share fAsString with plain strings, so when both kinds are marked this later
    // write decides the text.
    if (other.Contains(utTokenInstance))
        fAsString = AnotherValue->GetAsTokenInstance();
    if (other.Contains(utImage) && AnotherValue->Image())
        WriteImage(AnotherValue->Image());
    // Replaces the whole set instead of adding to it, so kinds held before but missing in the
    // other value no longer count, even though their fields keep old data. It stands last because
    // WriteImage marks a kind itself.
    fAssigned = other;
}

// Adds the kind of AValue to those already held; nothing is cleared. A value holding the string
// "abc" that is assigned an integer 5 still answers "abc" from GetAsString and 5 from
// GetAsInteger. Null and vNone change nothing, and unsupported types throw before any field is
// touched.
void TBasicUniversalValue::Assign(const TBasicValue *AValue)
{
    if (!AValue || AValue->GetValType() == vNone)
        return;
    switch (AValue->GetValType()) {
    case vString:
        SetAsString(AValue->GetAsStr());
        return;
    case vBool:
        SetAsBoolean(AValue->GetAsBool());
        return;
    case vInt:
        SetAsInteger(AValue->GetAsInt());
        return;
    case vDateTime:
        SetAsDatetime(AValue->GetAsDateTime());
        return;
    case vFloat:
        SetAsFloat(AValue->GetAsFloat());
        return;
    case vIdent:
        throw EKOBUError(QStringLiteral("TBasicUniversalValue.Assign TIdentValue"));
    case vInts:
        throw EKOBUError(QStringLiteral("TBasicUniversalValue.Assign TIntsValue"));
    default:
        throw EKOBUError(QStringLiteral("TBasicUniversalValue.Assign TBasicValue"));
    }
}

void TBasicUniversalValue::clear()
{
    fAsString.clear();
    fAsRTF.clear();
    fAsHTML.clear();
    fAsXML.clear();
    fAsInteger = 0;
    fAsFloat = 0;
    fAsDatetime = 0;
    fAsBoolean = false;
    // For object ids and identifiers -1 stands for "none", since GetAsObject and GetIdent return
    // it too when they have nothing.
    fAsObject = -1;
    fIdent = -1;
    fObjectsAreOfClass.clear();
    fError.clear();
    fAssigned = TUniversalTypes();
    fAsObjectList.reset();
    fCells.reset();
    fDictionaryRows.reset();
    fImage.reset();
    fComplex.reset();
    fInformationSources.reset();
}

// Puts the newest message in front: after Error("a") and Error("b"), fError is "b>>a>>".
void TBasicUniversalValue::Error(const QString &Msg)
{
    fError = Msg + QStringLiteral(">>") + fError;
}

// An explicit boolean decides first, then a string, then an integer; a value holding only a
// fraction is false.
bool TBasicUniversalValue::GetAsBoolean() const
{
    if (fAssigned.Contains(utBoolean))
        return fAsBoolean;
    if (fAssigned.Contains(utString)) {
        if (fAsString.isEmpty())
            return false;
        // Only the first character counts, in either case: "Ja" and "true" are true, "Nein" and
        // "1" are false.
        return QStringLiteral("JOTYjoty").contains(fAsString[0]);
    }
    // Only positive numbers are true, so -1 gives false.
    if (fAssigned.Contains(utInteger))
        return fAsInteger > 0;
    return false;
}

TDateTime TBasicUniversalValue::GetAsDatetime() const
{
    if (fAssigned.Contains(utDatetime))
        return fAsDatetime;
    if (!fAssigned.Contains(utString))
        return 0;
    // "@" introduces an expression evaluated relative to the current moment, so the result can
    // change from call to call. A lone "@" has no expression and is read as an ordinary date text.
    if (fAsString.size() > 1 && fAsString.startsWith(u'@')) {
        try {
            // An expression that raises EKOBUError counts as no date and gives 0, so callers need
            // not catch it.
            return EvaluateDateExpression(fAsString.mid(1), nullptr, DateTimeNow());
        } catch (const EKOBUError &) {
            return 0;
        }
    }
    return ReadDateText(fAsString, 0);
}

double TBasicUniversalValue::GetAsFloat() const
{
    if (fAssigned.Contains(utFloat))
        return fAsFloat;
    if (fAssigned.Contains(utInteger))
        return fAsInteger;
    // Accepts "," and "." as the decimal mark, so " 12,5 " gives 12.5; unreadable text gives 0.
    return TextToFloatDef(GetAsString().trimmed(), 0);
}

// Tries the marked-up kinds from HTML to XML, RTF and composite output before plain text. A value
// that also holds a string therefore still yields its markup.
QString TBasicUniversalValue::GetAsHTML() const
{
    if (fAssigned.Contains(utHTML))
        return fAsHTML;
    if (fAssigned.Contains(utXML))
        return TTransformerLease()->XML2HTML(fAsXML);
    if (fAssigned.Contains(utRTF))
        return TTransformerLease()->RTF2HTML(fAsRTF, QString());
    if (fAssigned.Contains(utComplex) && fComplex)
        return fComplex->AsHTML();
    // replace works in place, so it is applied to a separate QString and the stored string stays
    // untouched.
    return QString(GetAsString()).replace(kCrLf, QStringLiteral("<br/>"));
}

int TBasicUniversalValue::GetIdent() const
{
    if (fAssigned.Contains(utIdent))
        return fIdent;
    // The text is not trimmed here, unlike in GetAsInteger: " 5" gives -1, where GetAsInteger
    // gives 5.
    return TextToIntDef(GetAsString(), -1);
}

int TBasicUniversalValue::GetAsInteger() const
{
    if (fAssigned.Contains(utInteger))
        return fAsInteger;
    // A list of objects counts as the number of its entries.
    if (fAssigned.Contains(uTDBObjectList))
        return fAsObjectList ? fAsObjectList->Count() : 0;
    // Reached only when no integer is marked. 2.5 gives 2 and 3.5 gives 4, as ties go to the even
    // neighbour; 3E9 gives 2147483647. Clamping has to precede the narrowing to int.
    if (fAssigned.Contains(utFloat)) {
        // Clamped to the 32-bit range; NaN gives 0.
        return int(std::clamp<qint64>(RoundHalfEven(fAsFloat), std::numeric_limits<qint32>::min(),
                                      std::numeric_limits<qint32>::max()));
    }
    return TextToIntDef(GetAsString().trimmed(), 0);
}

int TBasicUniversalValue::GetAsObject(const QString &AClass) const
{
    if (!fAssigned.Contains(utObject))
        return -1;
    // The class is compared only when both sides name one; an empty name on either side matches
    // everything.
    if (!AClass.isEmpty() && !fObjectsAreOfClass.isEmpty() && AClass != fObjectsAreOfClass)
        return -1;
    return fAsObject;
}

// More than a read: it marks the kind and creates an empty list if there is none, so callers can
// fill the result directly. The list belongs to this value, and the pointer ends with clear or
// with the value itself. The class argument is ignored.
TIdList *TBasicUniversalValue::GetAsObjectList(const QString &)
{
    fAssigned.Include(uTDBObjectList);
    if (!fAsObjectList)
        fAsObjectList = std::make_unique<TIdList>(4);
    return fAsObjectList.get();
}

// Only the XML branch adds an RTF frame around its text. Plain text comes back as a bare fragment
// with its line breaks written as "\line ".
QString TBasicUniversalValue::GetAsRTF() const
{
    if (fAssigned.Contains(utRTF))
        return fAsRTF;
    if (fAssigned.Contains(utXML))
        return QStringLiteral("{\\rtf1\\ansi\\deff0\\deflang1031\\pard\\plain\\f0\\fs16\\cf0 ") +
               QString(fAsXML).replace(kCrLf, QStringLiteral("\\line ")) +
               QStringLiteral("\\par }}");
    if (fAssigned.Contains(utHTML))
        return fAsHTML;
    if (fAssigned.Contains(utComplex) && fComplex)
        return fComplex->AsRTF();
    return QString(GetAsString()).replace(kCrLf, QStringLiteral("\\line "));
}

QString TBasicUniversalValue::GetStorageString() const
{
    QString out;
    for (int k = 0; k <= int(utNone); ++k) {
        const auto kind = TUniversalType(k);
        if (!fAssigned.Contains(kind) || kind == utIdent || kind == utComplex)
            continue;
        QString content;
        switch (kind) {
        case utString:
            content = EscapeXMLText(fAsString);
            break;
        case utRTF:
            content = EscapeXMLText(fAsRTF);
            break;
        case utHTML:
            content = EscapeXMLText(fAsHTML);
            break;
        case utXML:
            // Goes in unescaped because SetStorageString takes it back raw from Inner. It has to
            // be well-formed, or reading the stored text will fail as a whole.
            content = fAsXML;
            break;
        case utInteger:
        case utObject:
        case utIconIndex:
            content = QString::number(fAsInteger);
            break;
        case utFloat:
            // The shortest digits that give the same double again, with a decimal point whatever
            // the locale; TextToFloatDef accepts the point when reading.
            content = QString::number(fAsFloat, 'g', QLocale::FloatingPointShortest);
            break;
        case utDatetime:
            content = DateTimeStorageText(fAsDatetime);
            break;
        case utBoolean:
            content = fAsBoolean ? QStringLiteral("T") : QStringLiteral("F");
            break;
        case utTokenInstance:
            content = fAsString;
            break;
        default:
            break;
        }
        out += QStringLiteral("<v t=\"") + UniversalTypeLetter(kind) + QStringLiteral("\">") +
               content + QStringLiteral("</v>");
    }
    return out;
}

// The order of the checks decides which form wins when several kinds are marked. Many other
// getters and the text comparison end here, so changing it changes their results too.
QString TBasicUniversalValue::GetAsString() const
{
    if (fAssigned.Contains(utString))
        return fAsString;
    if (fAssigned.Contains(utBoolean))
        return fAsBoolean ? QStringLiteral("T") : QStringLiteral("F");
    if (fAssigned.Contains(utXML))
        return XMLUnescape(fAsXML);
    if (fAssigned.Contains(utHTML))
        return TTransformerLease()->HTML2Str(fAsHTML);
    if (fAssigned.Contains(utRTF)) {
        QString text = TTransformerLease()->RTF2Str(fAsRTF);
        // Skips the control characters, such as line breaks, that lead the converted text; those
        // inside and at the end stay.
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].unicode() < 32)
            ++lead;
        return text.mid(lead);
    }
    // Stands before the float so that whole numbers read plainly: 40.0 gives "40", while 2.5 has
    // no integer form and is written with four decimals.
    if (fAssigned.Contains(utInteger))
        return QString::number(fAsInteger);
    if (fAssigned.Contains(utFloat))
        return FormatFloatPattern(QStringLiteral("#######0.0000"), fAsFloat);
    if (fAssigned.Contains(utDatetime))
        return DateTimeDisplayText(fAsDatetime);
    if (fAssigned.Contains(utObject))
        return QString::number(fAsObject);
    if (fAssigned.Contains(uTDBObjectList))
        return QStringLiteral("todo");
    if (fAssigned.Contains(utComplex) && fComplex)
        return fComplex->AsString();
    if (fAssigned.Contains(utIdent))
        return QString::number(fIdent);
    if (fAssigned.Contains(utTokenInstance))
        return fAsString;
    return QString();
}

// XML and token instances are returned raw, as both are held as markup; other kinds are converted,
// and plain text is escaped.
QString TBasicUniversalValue::GetAsXML() const
{
    if (fAssigned.Contains(utXML))
        return fAsXML;
    if (fAssigned.Contains(utTokenInstance))
        return fAsString;
    if (fAssigned.Contains(utHTML))
        return TTransformerLease()->HTML2XML(fAsHTML);
    if (fAssigned.Contains(utRTF))
        return TTransformerLease()->RTF2XML(fAsRTF);
    if (fAssigned.Contains(utComplex) && fComplex)
        return fComplex->AsXML();
    return XMLEscape(GetAsString());
}

QString TBasicUniversalValue::GetAsXMLAttribute() const
{
    return QString(GetAsString()).replace(u'"', QStringLiteral("&quot;"));
}

// Does not return null, even outside the table. The stand-by value for a missing cell is new on
// each call and not stored, so changes made to it do not reach the table; use SetCell for that.
IBasicUniversalValueRef TBasicUniversalValue::GetCell(int row, int col) const
{
    IBasicUniversalValueRef cell = fCells ? fCells->GetCell(row, col) : nullptr;
    return cell ? cell : NewUniversalValue();
}

int TBasicUniversalValue::GetColCount() const
{
    return fCells ? fCells->ColCOunt() : 0;
}

int TBasicUniversalValue::GetRowCount() const
{
    return fCells ? fCells->RowCOunt() : 0;
}

void TBasicUniversalValue::LoadFromStream(QIODevice *Stream, const QString &Format)
{
    // Dropping the marks first means that a failed load leaves no kind assigned rather than the
    // previous content.
    fAssigned = TUniversalTypes();
    QString text;
    if (Stream) {
        // One byte more than allowed is requested, so a stream that is too long can be told from
        // one that fits exactly, without reading all of it.
        const QByteArray bytes = Stream->read(MaxStreamBytes + 1);
        if (bytes.size() > MaxStreamBytes)
            throw EValueError(QStringLiteral("Der Text ist zu groß (mehr als 64 MiB)."));
        text = FromCp1252(bytes);
    }
    const QString format = Upper(Format);
    // An empty format or "RTF" in any case keeps the text as RTF; any other format stores only the
    // plain text extracted from it. A null stream loads an empty text.
    if (!format.isEmpty() && format != u"RTF")
        SetAsString(TTransformerLease()->RTF2Str(text));
    else
        SetAsRTF(text);
}

void TBasicUniversalValue::LoadFromStreamWithNames(QIODevice *Stream,
                                                   IBasicInformationSource *Names,
                                                   const QString &Format)
{
    fAssigned = TUniversalTypes();
    // Must run before LoadFromStream, which consumes the same stream from its current position.
    if (Stream)
        TTransformerLease()->SetNamesInStream(Stream, Names);
    LoadFromStream(Stream, Format);
}

void TBasicUniversalValue::SetAsBoolean(bool Value)
{
    fAsBoolean = Value;
    fAssigned.Include(utBoolean);
}

// Setting null withdraws the kind again, so this setter can also unmark.
void TBasicUniversalValue::SetComplex(const IComplexOutputRef &C)
{
    fComplex = C;
    if (C)
        fAssigned.Include(utComplex);
    else
        fAssigned.Exclude(utComplex);
}

void TBasicUniversalValue::SetAsDatetime(TDateTime Value)
{
    fAsDatetime = Value;
    fAssigned.Include(utDatetime);
}

void TBasicUniversalValue::SetDictionaryRows(std::shared_ptr<TUniversalValueDictionaryList> List)
{
    fDictionaryRows = std::move(List);
    fAssigned.Include(utDictionaryRows);
}

void TBasicUniversalValue::SetAsFloat(double Value)
{
    fAsFloat = Value;
    fAssigned.Include(utFloat);
    // Whole numbers get an integer form as well, so 40.0 is readable as 40 and comparable with
    // integers. The range test must precede the cast, because converting an out-of-range double to
    // an integer is undefined; it also stops infinities, and NaN fails the first test.
    if (Value == std::trunc(Value) && Value > -2147483647.0 && Value < 2147483647.0) {
        fAsInteger = qint32(Value);
        fAssigned.Include(utInteger);
    }
}

void TBasicUniversalValue::SetAsHTML(const QString &Value)
{
    fAsHTML = Value;
    fAssigned.Include(utHTML);
}

void TBasicUniversalValue::SetIdent(int Value)
{
    fIdent = Value;
    fAssigned.Include(utIdent);
}

void TBasicUniversalValue::SetInformationSources(std::shared_ptr<IBasicInformationSources> Sources)
{
    fInformationSources = std::move(Sources);
    fAssigned.Include(utInteger);
    fAssigned.Include(utInformationSources);
    // Reads the member because Sources was emptied by the move above. The number of sources
    // becomes the integer form, 0 for null.
    fAsInteger = fInformationSources ? fInformationSources->GetCount() : 0;
}

void TBasicUniversalValue::SetAsInteger(int Value)
{
    fAsInteger = Value;
    fAssigned.Include(utInteger);
}

void TBasicUniversalValue::SetAsObject(const QString &AClass, int Value)
{
    fAsObject = Value;
    // Shared with SetAsObjectListt: the class named last applies to both the single object and the
    // list.
    fObjectsAreOfClass = AClass;
    fAssigned.Include(utObject);
}

void TBasicUniversalValue::SetAsObjectListt(const QString &AClass, const TIdList &Value)
{
    if (!fAsObjectList)
        fAsObjectList = std::make_unique<TIdList>(4);
    // Emptied before Value is read, so Value must not be the list that GetAsObjectList returned
    // for this same value.
    fAsObjectList->clear();
    fAsObjectList->AddList(Value);
    fObjectsAreOfClass = AClass;
    fAssigned.Include(uTDBObjectList);
}

void TBasicUniversalValue::SetAsRTF(const QString &Value)
{
    fAsRTF = Value;
    fAssigned.Include(utRTF);
}

// Replaces the whole value. It clears first, so an unreadable text throws and leaves the value
// empty; an empty text gives an empty value without an error. Elements with other names are
// skipped, and if a kind occurs twice the last one wins.
void TBasicUniversalValue::SetStorageString(const QString &Value)
{
    clear();
    QString error;
    const auto elements = ReadXmlElements(Value, KOBUXmlMaxDepth, &error);
    if (!elements)
        throw EValueError(QStringLiteral("Der gespeicherte Wert ist nicht lesbar: ") + error);
    for (const TKOBUXmlNode &v : *elements) {
        if (v.Name != u"v")
            continue;
        const TUniversalType kind = UniversalTypeOfLetter(v.Attribute(QStringLiteral("t")));
        // Fields are set directly and not through the setters, which could mark further kinds:
        // SetAsFloat adds an integer and SetAsString may switch to HTML.
        fAssigned.Include(kind);
        switch (kind) {
        case utString:
            fAsString = v.Text();
            break;
        case utRTF:
            fAsRTF = v.Text();
            break;
        case utHTML:
            fAsHTML = v.Text();
            break;
        case utXML:
            // Taken raw, as GetStorageString wrote it unescaped; decoding would turn an escaped
            // "&lt;" into markup.
            fAsXML = v.Inner;
            break;
        case utInteger:
            fAsInteger = TextToIntDef(v.Text(), 0);
            break;
        case utFloat:
            fAsFloat = TextToFloatDef(v.Text(), 0);
            break;
        case utDatetime:
            fAsDatetime = StorageToDateTime(v.Text());
            break;
        case utBoolean:
            fAsBoolean = v.Text() == u"T";
            break;
        case utIconIndex:
            fAsInteger = TextToIntDef(v.Text(), -1);
            break;
        case utTokenInstance:
            // With child elements the content is markup and stays raw; without any it is treated
            // as text and its references are decoded.
            fAsString = v.Children.isEmpty() ? v.Text() : v.Inner;
            break;
        default:
            break;
        }
    }
}

void TBasicUniversalValue::SetAsString(const QString &Value)
{
    // Looks at the first five characters in any case, so "<HTML>" is recognised, but not when a
    // blank precedes it.
    if (Lower(Value.left(5)) == u"<html") {
        SetAsHTML(Value);
        return;
    }
    fAsString = Value;
    fAssigned.Include(utString);
}

void TBasicUniversalValue::SetAsPDF(const QString &Value)
{
    SetAsString(Value);
    fAssigned.Include(utPDF);
}

void TBasicUniversalValue::SetAsTokenInstance(const QString &Value)
{
    // Overwrites the field that plain strings use, so if utString is marked as well, GetAsString
    // returns this text.
    fAsString = Value;
    fAssigned.Include(utTokenInstance);
}

void TBasicUniversalValue::SetAsXML(const QString &Value)
{
    // Removes the leading five-character marker, written exactly so: "<XML>Hi" is stored as "Hi".
    fAsXML = Value.startsWith(QStringLiteral("<XML>")) ? Value.mid(5) : Value;
    fAssigned.Include(utXML);
}

void TBasicUniversalValue::SetCell(int row, int col, const IBasicUniversalValueRef &Value)
{
    if (row < 0 || col < 0)
        return;
    if (!fCells) {
        // The new table is filled before it is stored. If the position is past the limits, the
        // exception leaves the value without a table and without the utTable mark.
        auto cells = std::make_unique<TUniversal2DimArray>();
        cells->SetCell(row, col, Value);
        fCells = std::move(cells);
    } else {
        fCells->SetCell(row, col, Value);
    }
    fAssigned.Include(utTable);
}

// Replaces the image with the entire content of Stream, which must be open for reading and
// seekable. With null the image becomes an empty, open buffer.
void TBasicUniversalValue::WriteImage(QIODevice *Stream)
{
    fAssigned.Include(utImage);
    if (!fImage)
        fImage = std::make_unique<QBuffer>();
    // QBuffer ignores setData while it is open, so closing has to come first or the old image
    // would remain.
    fImage->close();
    fImage->setData(QByteArray());
    fImage->open(QIODevice::ReadWrite);
    if (!Stream)
        return;
    Stream->seek(0);
    constexpr qint64 chunk = 1048576;
    while (true) {
        // Reading in pieces of 1 MiB limits each temporary array; an empty piece means the end of
        // the stream or a read error.
        const QByteArray part = Stream->read(chunk);
        if (part.isEmpty())
            break;
        fImage->write(part);
    }
    // Both streams go back to the start, so the next reader of either one sees the full image.
    Stream->seek(0);
    fImage->seek(0);
}

// --- TComparableUniversalValue ----------------------------------------------------------

TComparableUniversalValue::TComparableUniversalValue(
    const IBasicUniversalValue *AsIBasicUniversalValue)
{
    Assign(AsIBasicUniversalValue);
}

// True when at least one kind with a textual or numeric form is marked; a value holding only a
// table or an image, for example, is not comparable.
bool TComparableUniversalValue::IsComparable() const
{
    return fAssigned.ContainsAny({utString, utRTF, utHTML, utXML, utInteger, utFloat, utDatetime,
                                  utBoolean, utIconIndex, utTokenInstance});
}

bool TComparableUniversalValue::IsEmptyValue() const
{
    // Has to come first: SetInformationSources also marks an integer, and a count of 0 would
    // otherwise read as the text "0" and pass for not empty.
    if (fAssigned.Contains(utInformationSources))
        return !fInformationSources || fInformationSources->GetCount() == 0;
    // The raw markup is tested, so RTF that shows no visible text still counts as filled.
    if (fAssigned.Contains(utRTF))
        return fAsRTF.isEmpty();
    if (fAssigned.Contains(utXML))
        return fAsXML.isEmpty();
    if (fAssigned.Contains(utHTML))
        return fAsHTML.isEmpty();
    if (fAssigned.Contains(utString))
        return fAsString.isEmpty();
    // A number is not empty, even when it is 0, because its text is "0".
    return GetAsString().isEmpty();
}

namespace {

// Numbers: equality of floats and date-times allows 0.0001, of integers none;
// "identical" is exact and needs `identicalKind` (both hold the kind it asks for).
template<typename T> bool CompareOrdered(T a, T b, bool identicalKind, TComparisonOperation op)
{
    bool equal = a == b;
    bool unequal = a != b;
    if constexpr (std::is_floating_point_v<T>) {
        // The ordering operators below ignore this tolerance: 1.00005 against 1.0 is true for
        // cmpEqual and for cmpGreater, but false for cmpIdentical.
        equal = std::abs(a - b) < 0.0001;
        unequal = std::abs(a - b) > 0.0001;
    }
    switch (op) {
    case cmpEqual:
        return equal;
    case cmpUnequal:
        return unequal;
    case cmpIdentical:
        return a == b && identicalKind;
    case cmpUnidentical:
        return !(a == b && identicalKind);
    case cmpLess:
        return a < b;
    case cmpLessEqual:
        return a <= b;
    case cmpGreater:
        return a > b;
    case cmpGreaterEqual:
        return a >= b;
    // Operations that make sense only for texts, such as cmpContains, are false for numbers.
    default:
        return false;
    }
}

// Booleans and token instances know only equality.
bool CompareEquality(bool equal, TComparisonOperation op)
{
    switch (op) {
    case cmpEqual:
    case cmpIdentical:
        return equal;
    case cmpUnequal:
    case cmpUnidentical:
        return !equal;
    default:
        return false;
    }
}

// `a` and `b` are the texts compared; `identical` whether both hold the kind with
// equal texts; `plainEqual` whether both hold a plain string with equal text.
bool CompareTexts(const QString &a, const QString &b, bool identical, bool plainEqual,
                  TComparisonOperation op)
{
    // Compares by character codes and not by language rules, so "10" comes before "9" and "Z"
    // before "a".
    const int cmp = QString::compare(a, b, Qt::CaseSensitive);
    switch (op) {
    case cmpEqual:
        return cmp == 0;
    case cmpUnequal:
        return cmp != 0;
    case cmpIdentical:
        return identical;
    case cmpUnidentical:
        return !plainEqual;
    case cmpLess:
        return cmp < 0;
    case cmpLessEqual:
        return cmp <= 0;
    case cmpGreater:
        return cmp > 0;
    case cmpGreaterEqual:
        return cmp >= 0;
    case cmpShorter:
        // Lengths are counted in UTF-16 units.
        return a.size() < b.size();
    case cmpEqualLength:
        return a.size() == b.size();
    case cmpLonger:
        return a.size() > b.size();
    case cmpContains:
        return a.contains(b);
    case cmpBeginsWith:
        return a.startsWith(b);
    default:
        return false;
    }
}

} // namespace

// Works through the kinds in a fixed order and lets the first one that both sides hold decide. The
// float 40.0 and the integer 40 meet as integers, for example, because SetAsFloat marked both
// kinds.
bool TComparableUniversalValue::CompareTo(const IBasicUniversalValue *AnotherValue,
                                          TComparisonOperation cmpOp) const
{
    // The two tests for emptiness concern this value alone, so they come before the null check and
    // work without a second value.
    if (cmpOp == cmpEmpty)
        return IsEmptyValue();
    if (cmpOp == cmpNotEmpty)
        return !IsEmptyValue();
    // Against null every remaining operation is false, cmpUnequal included.
    if (!AnotherValue)
        return false;
    const TUniversalTypes mine = fAssigned;
    const TUniversalTypes theirs = AnotherValue->GetResultAssigned();
    auto both = [&](TUniversalType k) {
        return mine.Contains(k) && theirs.Contains(k);
    };

    if (both(utTokenInstance))
        return CompareEquality(fAsString == AnotherValue->GetAsTokenInstance(), cmpOp);
    if (both(utIconIndex))
        return CompareOrdered(GetAsInteger(), AnotherValue->GetAsInteger(), both(utInteger), cmpOp);
    if (both(utDatetime))
        return CompareOrdered(fAsDatetime, AnotherValue->GetRawDatetime(), true, cmpOp);
    if (both(utFloat))
        return CompareOrdered(fAsFloat, AnotherValue->GetRawFloat(), true, cmpOp);
    if (both(utInteger))
        return CompareOrdered(fAsInteger, AnotherValue->GetRawInteger(), true, cmpOp);
    if (both(utBoolean))
        return CompareEquality(fAsBoolean == AnotherValue->GetRawBoolean(), cmpOp);
    const bool plainEqual = both(utString) && fAsString == AnotherValue->GetRawString();
    // Markup of a shared kind is compared raw and with regard to case, so tags take part in
    // cmpContains and in the length tests.
    if (both(utRTF)) {
        const QString other = AnotherValue->GetRawRTF();
        return CompareTexts(fAsRTF, other, fAsRTF == other, plainEqual, cmpOp);
    }
    if (both(utXML)) {
        const QString other = AnotherValue->GetRawXML();
        return CompareTexts(fAsXML, other, fAsXML == other, plainEqual, cmpOp);
    }
    if (both(utHTML)) {
        const QString other = AnotherValue->GetRawHTML();
        return CompareTexts(fAsHTML, other, fAsHTML == other, plainEqual, cmpOp);
    }
    // Plain string forms, without regard to case.
    return CompareTexts(Upper(GetAsString()), Upper(AnotherValue->GetAsString()), plainEqual,
                        plainEqual, cmpOp);
}

// --- Construction -----------------------------------------------------------------------

IBasicUniversalValueRef NewUniversalValue()
{
    // Holds no kind yet: its text is "", its integer 0 and its identifier -1.
    return std::make_shared<TBasicUniversalValue>();
}

IBasicUniversalValueRef NewUniversalValue(const QString &Value)
{
    return std::make_shared<TBasicUniversalValue>(Value);
}

IBasicUniversalValueRef NewUniversalValue(int Value)
{
    return std::make_shared<TBasicUniversalValue>(Value);
}

IBasicUniversalValueRef NewUniversalValue(double Value)
{
    return std::make_shared<TBasicUniversalValue>(Value);
}
