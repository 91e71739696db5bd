/*
 * Writes objects as JSON text and fills them from JSON, driven by tables that bind properties to
 * JSON names. A table is built once from the meta-object, with a write kind and a read kind for
 * each binding. Writing walks the table and sends keys and values to a text writer, which sets the
 * commas and can take back a piece that turned out empty. Reading walks the same table, turns each
 * value into text and converts that to the property's kind. Nested objects and arrays take part
 * through the same two virtual methods, WriteJSON and SetAsJSON. Missing attributes are collected
 * in ErrorState, while values that cannot be converted raise an error.
 */
#include "HvkJSONData.h"

#include "KOBUDateTime.h"
#include "KOBUError.h"
#include "KOBUText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <cmath>

using K = TJSONValueDataType;

namespace {

bool isFloatingPoint(const QMetaProperty &p)
{
    return p.metaType().id() == QMetaType::Double || p.metaType().id() == QMetaType::Float;
}

// The kinds a property of jvNone takes, derived from its type (write, read). A date-time
// is a double to the meta-object system, so floating-point properties never get here.
std::pair<K, K> derivedKinds(const QMetaProperty &p)
{
    // Asked before the type switch, so an enumeration is bound by its ordinal whatever its type id
    // is.
    if (p.isEnumType())
        return {K::jvOrd, K::jvOrd};
    switch (p.metaType().id()) {
    case QMetaType::Int:
        return {K::jvInt, K::jvInt};
    case QMetaType::Bool:
        return {K::jvBool, K::jvBool};
    case QMetaType::QString:
        return {K::jvString, K::jvString};
    case QMetaType::LongLong:
        return {K::jvIdent, K::jvIdent};
    default:
        break;
    }
    // Objects are written but, without an explicit kind, never read back.
    if (p.metaType().flags() & QMetaType::PointerToQObject)
        return {K::jvObj, K::jvNone};
    // A type not handled above is skipped in both directions unless its binding names a kind.
    return {K::jvNone, K::jvNone};
}

// The name of a JSON value's kind in the conversion error.
QString kindName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("Boolean");
    case QJsonValue::Double:
        return QStringLiteral("Number");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("Array");
    case QJsonValue::Object:
        return QStringLiteral("Object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("Undefined");
}

[[noreturn]] void kindError(const QJsonValue &aFound, const QString &aWanted)
{
    throw EKOBUError(QStringLiteral("Konvertierung von %1 in %2 wird nicht unterstützt")
                         .arg(kindName(aFound), aWanted));
}

// The value under aKey of the object aValue, which must be of the kind aWanted.
QJsonValue valueAt(const QJsonValue &aValue, const QString &aKey, QJsonValue::Type aWanted,
                   const QString &aWantedName)
{
    if (!aValue.isObject())
        kindError(aValue, QStringLiteral("Object"));
    const QJsonValue found = aValue.toObject().value(aKey);
    // A missing key yields Undefined. It is tested before the kind so that the error can name the
    // key; a key that holds null fails the kind test below instead.
    if (found.isUndefined())
        throw EKOBUError(QStringLiteral("Wert '%1' nicht gefunden").arg(aKey));
    if (found.type() != aWanted)
        kindError(found, aWantedName);
    return found;
}

} // namespace

QString JSONValueText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers below 2^53 convert exactly to qint64 and are written without a fraction or
        // exponent, so 5.0 becomes "5" and can be read as an integer. Others get 17 significant
        // digits, enough to restore the same double.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QJsonArray JSONArrayAt(const QJsonValue &aValue, const QString &aKey)
{
    return valueAt(aValue, aKey, QJsonValue::Array, QStringLiteral("Array")).toArray();
}

QJsonObject JSONObjectAt(const QJsonValue &aValue, const QString &aKey)
{
    return valueAt(aValue, aKey, QJsonValue::Object, QStringLiteral("Object")).toObject();
}

QJsonObject JSONAsObject(const QJsonValue &aValue)
{
    if (!aValue.isObject())
        kindError(aValue, QStringLiteral("Object"));
    return aValue.toObject();
}

QJsonArray JSONAsArray(const QJsonValue &aValue)
{
    if (!aValue.isArray())
        kindError(aValue, QStringLiteral("Array"));
    return aValue.toArray();
}

namespace {

// Writes the last two decimal digits of v with a leading zero: 7 gives 07. A higher digit is
// dropped, so the caller must write it itself.
void appendTwo(QString &out, int v)
{
    out += QChar(u'0' + (v / 10) % 10);
    out += QChar(u'0' + v % 10);
}

// 2019-05-04T13:07:00.000Z: the value as held, the Z a fixed letter.
QString dateTimeText(TDateTime aValue)
{
    const QDate d = DateTimeToQDate(aValue);
    const QTime t = DateTimeToQTime(aValue);
    if (!d.isValid() || !t.isValid())
        throw EKOBUError(QStringLiteral("Ungültiges Datum: ") + QString::number(aValue));
    QString out;
    out.reserve(24);
    out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    out += u'-';
    appendTwo(out, d.month());
    out += u'-';
    appendTwo(out, d.day());
    out += u'T';
    appendTwo(out, t.hour());
    out += u':';
    appendTwo(out, t.minute());
    out += u':';
    appendTwo(out, t.second());
    out += u'.';
    // The hundreds digit comes first and the remaining two follow: 45 ms gives 0 and then 45, so
    // ".045".
    out += QChar(u'0' + t.msec() / 100);
    appendTwo(out, t.msec() % 100);
    out += u'Z';
    return out;
}

int piece(const QString &text, int pos, int len)
{
    // Positions count from 1, as in 2019-05-04T13:07:00.000Z, where the month is at 6 and the hour
    // at 12. A piece that is no number counts as 0.
    return KOBUText::TextToIntDef(KOBUText::Copy(text, pos, len), 0);
}

TDateTime readDateTime(const QString &text)
{
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(piece(text, 1, 4), piece(text, 6, 2), piece(text, 9, 2), date) ||
        !TryEncodeTime(piece(text, 12, 2), piece(text, 15, 2), piece(text, 18, 2),
                       piece(text, 21, 3), time))
        throw EKOBUError(QStringLiteral("Ungültiges Datum: ") + text);
    return ComposeDateTime(date, time);
}

[[noreturn]] void conversionError(const QString &text)
{
    throw EKOBUError(QStringLiteral("Ungültiger Wert: ") + text);
}

} // namespace

// Copies the base table and appends the class's own bindings, so inherited attributes are written
// first. aMeta must not be null. Each property is looked up here once, and later reads and writes
// use the stored meta property.
TJSONBindings JSONBindingsOf(const QMetaObject *aMeta, const TJSONBindings &aBase,
                             std::initializer_list<JSONDataAttribute> aOwn)
{
    TJSONBindings table = aBase;
    table.reserve(aBase.size() + aOwn.size());
    for (const JSONDataAttribute &a : aOwn) {
        TJSONBinding b;
        b.Property = a.Property;
        b.ID = a.ID;
        b.Declared = a.Typ;
        const int index = aMeta->indexOfProperty(a.Property);
        if (index >= 0)
            b.Meta = aMeta->property(index);
        // Without a declared kind, the kind follows from the property's type. A TDateTime cannot
        // be told from a plain double that way, so a floating-point property is rejected while the
        // table is built and not when a value is written wrongly.
        if (a.Typ == K::jvNone) {
            if (b.Meta.isValid() && isFloatingPoint(b.Meta))
                throw EKOBUError(QString::fromLatin1(aMeta->className()) + u'.' +
                                 QString::fromLatin1(a.Property) +
                                 QStringLiteral(": a floating-point property must be bound as "
                                                "jvFloat or jvDateTime"));
            if (b.Meta.isValid())
                std::tie(b.WriteKind, b.ReadKind) = derivedKinds(b.Meta);
            else
                b.WriteKind = K::jvString; // reported as not registered when written
        } else if (a.Typ != K::jvInts) {
            // jvDouble is folded into jvFloat, and a declared kind serves both directions.
            // Declaring jvObj thus makes a nested object readable, which the derived kinds do not.
            b.WriteKind = a.Typ == K::jvDouble ? K::jvFloat : a.Typ;
            b.ReadKind = b.WriteKind;
        }
        table.push_back(std::move(b));
    }
    return table;
}

void RaisePropertyValueError(const QString &aValue, const QString &aProperty)
{
    throw EKOBUError(
        QStringLiteral("Der Wert \"%1\" passt nicht zur Eigenschaft %2").arg(aValue, aProperty));
}

void CheckEnumValue(const QMetaEnum &aEnum, int aOrdinal, const QString &aProperty)
{
    // valueToKey gives null for an ordinal that has no key of its own.
    if (!aEnum.valueToKey(aOrdinal))
        RaisePropertyValueError(QString::number(aOrdinal), aProperty);
}

// ---- writer ---------------------------------------------------------------------------

void TJSONTextWriter::AppendEscaped(QString &aOut, const QString &aValue)
{
    static const char hex[] = "0123456789abcdef";
    aOut += u'"';
    for (const QChar c : aValue) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            // Quote and backslash get a backslash in front; without it the string would end early
            // or swallow the next character.
            aOut += u'\\';
            aOut += c;
        } else if (u < 32 || u > 127) {
            const char16_t esc[6] = {u'\\',
                                     u'u',
                                     char16_t(hex[(u >> 12) & 15]),
                                     char16_t(hex[(u >> 8) & 15]),
                                     char16_t(hex[(u >> 4) & 15]),
                                     char16_t(hex[u & 15])};
            aOut.append(reinterpret_cast<const QChar *>(esc), 6);
        } else {
            aOut += c;
        }
    }
    aOut += u'"';
}

// Runs before each key or value and decides on the comma. A value right after its key gets none,
// as the key has already dealt with it. Otherwise the top of fFirst tells whether the innermost
// open container is still empty. For {"a":"1","b":"2"} only the key b finds the flag cleared and
// adds a comma.
void TJSONTextWriter::Prefix()
{
    if (fPending) {
        fPending = false;
        return;
    }
    if (fFirst.empty())
        return;
    if (fFirst.back())
        fFirst.back() = false;
    else
        fText += u',';
}

void TJSONTextWriter::BeginObject()
{
    // Must come before the push: the comma belongs to the enclosing container, not to the new one.
    Prefix();
    fText += u'{';
    fFirst.push_back(true);
}

void TJSONTextWriter::EndObject()
{
    fText += u'}';
    // Each end needs its begin, since pop_back on an empty vector is undefined.
    fFirst.pop_back();
}

void TJSONTextWriter::BeginArray()
{
    Prefix();
    fText += u'[';
    fFirst.push_back(true);
}

void TJSONTextWriter::EndArray()
{
    fText += u']';
    fFirst.pop_back();
}

void TJSONTextWriter::Key(const QString &aKey)
{
    Prefix();
    AppendEscaped(fText, aKey);
    fText += u':';
    fPending = true;
}

void TJSONTextWriter::String(const QString &aValue)
{
    Prefix();
    AppendEscaped(fText, aValue);
}

TJSONTextWriter::Position TJSONTextWriter::Mark() const
{
    // The flag of the innermost container is saved along with the length, because a key or value
    // written after the mark clears it.
    return {fText.size(), fFirst.empty() ? true : bool(fFirst.back()), fPending};
}

// Valid only at the nesting depth of the mark, since just the top flag is restored and not the
// stack. If the first element of an array is taken back, the flag is true again and the next
// element gets no comma.
void TJSONTextWriter::Rewind(const Position &aMark)
{
    fText.truncate(aMark.size);
    if (!fFirst.empty())
        fFirst.back() = aMark.first;
    fPending = aMark.pending;
}

// ---- bound objects --------------------------------------------------------------------

THvkJSONData::THvkJSONData(QObject *parent)
    : THTMLInformationSource(parent)
{}

TJSONWritten THvkJSONData::WriteJSON(TJSONTextWriter &) const
{
    // Tells a caller that has already written a key to take it back.
    return TJSONWritten::Nothing;
}

void THvkJSONData::SetAsJSON(const QJsonValue &) {}

QString THvkJSONData::GetAsJSONText() const
{
    TJSONTextWriter writer;
    WriteJSON(writer);
    return writer.TakeText();
}

QJsonValue THvkJSONData::GetAsJSON() const
{
    const QString text = GetAsJSONText();
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // The text holds only ASCII, as strings and keys are escaped, so Latin-1 loses nothing.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toLatin1());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

bool THvkJSONData::SetAsJSONText(const QString &aText)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(aText.toUtf8(), &error);
    // Text that does not parse returns false and leaves the object untouched. Errors raised by
    // SetAsJSON itself pass through to the caller.
    if (error.error != QJsonParseError::NoError)
        return false;
    SetAsJSON(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    return true;
}

THvkJSONObjectData::THvkJSONObjectData(QObject *parent)
    : THvkJSONData(parent)
{}

const TJSONBindings &THvkJSONObjectData::StaticJSONBindings()
{
    static const TJSONBindings empty;
    return empty;
}

THvkJSONObjectData *THvkJSONObjectData::CreateJSONObjProp(const QJsonValue &)
{
    // Null means that the property has no object to create; ReadProperty then leaves it as it is.
    return nullptr;
}

// Values are written as JSON strings, numbers and booleans included: 5 becomes "5" and true
// becomes "True". ReadProperty takes either form, since it converts from the value's text. A
// nested object's failure is caught here too and reported under the property that holds it.
TJSONWritten THvkJSONObjectData::WriteJSON(TJSONTextWriter &aWriter) const
{
    const TJSONBindings &table = JSONBindings();
    aWriter.BeginObject();
    for (const TJSONBinding &b : table) {
        if (b.WriteKind == K::jvNone)
            continue;
        try {
            if (!b.Meta.isValid())
                throw EKOBUError(QStringLiteral("not registered"));
            const QVariant v = b.Meta.read(this);
            switch (b.WriteKind) {
            case K::jvBool:
                aWriter.Key(b.ID);
                aWriter.String(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
                break;
            case K::jvInt:
            case K::jvIdent:
            case K::jvOrd:
                aWriter.Key(b.ID);
                aWriter.String(QString::number(v.toLongLong()));
                break;
            case K::jvFloat:
            case K::jvDouble:
                aWriter.Key(b.ID);
                aWriter.String(KOBUText::FloatToText(v.toDouble()));
                break;
            case K::jvDateTime:
                aWriter.Key(b.ID);
                aWriter.String(dateTimeText(v.toDouble()));
                break;
            case K::jvString:
                aWriter.Key(b.ID);
                aWriter.String(v.toString());
                break;
            case K::jvObj: {
                const auto *nested = qobject_cast<const THvkJSONData *>(v.value<QObject *>());
                // A null pointer or an object of another class writes no key at all.
                if (!nested)
                    break;
                // The mark is taken before the key, so that rewinding removes the key along with
                // the missing value.
                const TJSONTextWriter::Position mark = aWriter.Mark();
                aWriter.Key(b.ID);
                if (nested->WriteJSON(aWriter) == TJSONWritten::Nothing)
                    aWriter.Rewind(mark);
                break;
            }
            case K::jvNone:
            case K::jvInts:
                break;
            }
        } catch (const std::exception &) {
            throw EKOBUError(QStringLiteral("Error GetAsJSON Property: ") +
                             QString::fromLatin1(metaObject()->className()) +
                             QStringLiteral(" - ") + QString::fromLatin1(b.Property) +
                             QStringLiteral("\r\nIs it PUBLISHED?"));
        }
    }
    // Called while the object is still open, so a subclass can add keys after the bound ones.
    WriteMoreJSON(aWriter);
    aWriter.EndObject();
    return TJSONWritten::Object;
}

void THvkJSONObjectData::WriteMoreJSON(TJSONTextWriter &) const {}

void THvkJSONObjectData::SetAsJSON(const QJsonValue &Value)
{
    // Any other value, including Undefined for a missing attribute, leaves the object as it is.
    if (!Value.isObject())
        return;
    const QJsonObject obj = Value.toObject();
    QString report;
    for (const TJSONBinding &b : JSONBindings()) {
        if (b.ReadKind == K::jvNone || !b.Meta.isValid())
            continue;
        try {
            ReadProperty(b, obj, report);
        } catch (const std::exception &) {
            throw EKOBUError(QStringLiteral("Error SetAsJSON Property: ") +
                             QString::fromLatin1(b.Property));
        }
    }
    // Set once after all properties, so one message holds every missing attribute and unknown
    // ordinal. With nothing to report, ErrorState keeps its former text.
    if (!report.isEmpty())
        ErrorState = QString::fromLatin1(metaObject()->className()) +
                     QStringLiteral(".SetAsJSON: ") + report;
}

void THvkJSONObjectData::ReadProperty(const TJSONBinding &b, const QJsonObject &obj,
                                      QString &report)
{
    const auto it = obj.constFind(b.ID);
    if (b.ReadKind == K::jvObj) {
        // A missing attribute is passed on as Undefined and not reported: a nested object then
        // stays unchanged, while a nested array is cleared.
        const QJsonValue value = it == obj.constEnd() ? QJsonValue(QJsonValue::Undefined) : *it;
        auto *nested = qobject_cast<THvkJSONData *>(b.Meta.read(this).value<QObject *>());
        if (!nested) {
            // The new object is this object's child, which the property's setter keeps;
            // when the setter refuses it, it is freed again (and so leaves this object
            // and its submodels).
            THvkJSONObjectData *created = CreateJSONObjProp(value);
            if (!created)
                return;
            // A parent already chosen by CreateJSONObjProp is kept.
            if (!created->parent())
                created->setParent(this);
            auto refused = qScopeGuard([created] { delete created; });
            if (!b.Meta.write(this, QVariant::fromValue(static_cast<QObject *>(created))))
                conversionError(QString::fromLatin1(b.Property));
            refused.dismiss();
            nested = created;
        }
        // An existing nested object is filled in place, so pointers to it stay valid. A new one is
        // filled only after the setter has accepted it.
        nested->SetAsJSON(value);
        return;
    }

    // A missing attribute is no error: the property keeps its value and reading goes on with the
    // next binding.
    if (it == obj.constEnd()) {
        report += QStringLiteral("missing attibute ") + b.ID + QStringLiteral(" for prop: ") +
                  QString::fromLatin1(b.Property) + QStringLiteral("\r\n");
        return;
    }
    const QString text = JSONValueText(*it);
    QVariant v;
    switch (b.ReadKind) {
    case K::jvBool:
        // Letter case is ignored, so a JSON true, whose text is "true", is read just like the
        // written "True".
        if (KOBUText::SameText(text, QStringLiteral("True")))
            v = true;
        else if (KOBUText::SameText(text, QStringLiteral("False")))
            v = false;
        else
            conversionError(text);
        break;
    case K::jvInt: {
        const std::optional<int> i = KOBUText::TextToInt(text.trimmed());
        if (!i)
            conversionError(text);
        v = *i;
        break;
    }
    case K::jvFloat:
    case K::jvDouble: {
        const std::optional<double> d = KOBUText::TextToFloat(text);
        if (!d)
            conversionError(text);
        v = *d;
        break;
    }
    case K::jvDateTime:
        v = readDateTime(text);
        break;
    case K::jvString:
        v = text;
        break;
    case K::jvIdent:
        // Unlike jvInt, text that is no number gives 0 here and raises no error.
        v = KOBUText::TextToInt64(text).value_or(0);
        break;
    case K::jvOrd: {
        // An ordinal outside the enumeration is kept as it came (and so written back);
        // a text that is no number leaves the property alone. Both are reported.
        const std::optional<int> ordinal = KOBUText::TextToInt(text);
        if (!ordinal || (b.Meta.isEnumType() && !b.Meta.enumerator().valueToKey(*ordinal)))
            report += QStringLiteral("unknown value ") + text + QStringLiteral(" for prop: ") +
                      QString::fromLatin1(b.Property) + QStringLiteral("\r\n");
        if (!ordinal)
            return;
        v = *ordinal;
        break;
    }
    case K::jvObj:
    case K::jvNone:
    case K::jvInts:
        return;
    }
    // write returns false when the property cannot be set from v, for instance because it has no
    // setter.
    if (!b.Meta.write(this, v))
        conversionError(text);
}

// ---- arrays ---------------------------------------------------------------------------

THvkJSONArrayData::THvkJSONArrayData(QObject *parent)
    : THvkJSONData(parent)
{}

TJSONWritten THvkJSONArrayData::WriteJSON(TJSONTextWriter &aWriter) const
{
    aWriter.BeginArray();
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const TJSONTextWriter::Position mark = aWriter.Mark();
        // Only objects are elements; anything else an element writes is dropped.
        if (ItemAt(i)->WriteJSON(aWriter) != TJSONWritten::Object)
            aWriter.Rewind(mark);
    }
    aWriter.EndArray();
    return TJSONWritten::Array;
}

void THvkJSONArrayData::SetAsJSON(const QJsonValue &Value)
{
    // Done before the kind is tested, so a value that is no array leaves the list empty.
    Clear();
    if (!Value.isArray())
        return;
    const QJsonArray array = Value.toArray();
    for (const QJsonValue &element : array) {
        // The pointer owns the item until it is filled, so an error in SetAsJSON frees it;
        // elements added earlier stay in the list. The item is created before the element's kind
        // is known, so an array of two elements, one of them null, still calls Add twice if the
        // items are bound objects.
        std::unique_ptr<THvkJSONData> item(CreateItem());
        item->SetAsJSON(element);
        Add(item.release());
    }
}

IBasicInformationSource *THvkJSONArrayData::GetInfoItem(int idx) const
{
    return ItemAt(idx);
}

void THvkJSONArrayData::RangeError(int Index)
{
    throw EKOBUError(QStringLiteral("Argument außerhalb des gültigen Bereichs (%1)").arg(Index));
}

// Item may be null; the message then names its class as "(keine)".
void THvkJSONArrayData::WrongItemClass(const THvkJSONData *Item) const
{
    throw EKOBUError(QStringLiteral("%1 nimmt keine Elemente der Klasse %2 auf")
                         .arg(QString::fromLatin1(metaObject()->className()),
                              Item ? QString::fromLatin1(Item->metaObject()->className())
                                   : QStringLiteral("(keine)")));
}
