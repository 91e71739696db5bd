#include "ROBinStream.h"

#include <QStringEncoder>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace ROWire {
namespace {

// Windows-1252 code points of the bytes 0x80..0x9F; the five bytes the code page
// leaves undefined map to the C1 control of the same number, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Takes the bytes through a pointer with no alignment demand, since values can start at any offset
// in a message.
template<typename T> T readLE(const char *p)
{
    return qFromLittleEndian<T>(p);
}

QString describeVariant(const QVariant &aValue)
{
    return QString::fromLatin1(aValue.typeName() ? aValue.typeName() : "?");
}

} // namespace

// Writes one byte per character of aText at aOut.
static void toWindows1252(QStringView aText, char *aOut)
{
    const char16_t *from = aText.utf16();
    const char16_t *const end = from + aText.size();
    // Names and most texts are ASCII throughout.
    while (from != end && *from < 0x80)
        *aOut++ = char(*from++);
    for (; from != end; ++from) {
        const char16_t u = *from;
        char mapped = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            mapped = char(u);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (kCp1252High[i] == u) {
                    mapped = char(0x80 + i);
                    break;
                }
            }
        }
        *aOut++ = mapped;
    }
}

QByteArray ToWindows1252(const QString &aText)
{
    QByteArray out(aText.size(), Qt::Uninitialized);
    toWindows1252(aText, out.data());
    return out;
}

QString FromWindows1252(QByteArrayView aBytes)
{
    QString out;
    out.reserve(aBytes.size());
    for (const char ch : aBytes) {
        // Where char is signed, a byte such as 0x9A would be negative and miss the range test, so
        // it is made unsigned first.
        const auto b = static_cast<unsigned char>(ch);
        out.append(QChar(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b)));
    }
    return out;
}

bool SameName(QByteArrayView aLatin1, QStringView aName)
{
    if (aLatin1.size() != aName.size())
        return false;
    const auto lower = [](char16_t c) {
        return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
    };
    for (qsizetype i = 0; i < aName.size(); ++i) {
        const char16_t a = static_cast<unsigned char>(aLatin1[i]);
        const char16_t b = aName[i].unicode();
        if (a == b || (a < 0x80 && b < 0x80 && lower(a) == lower(b)))
            continue;
        // Beyond ASCII, case folding is Unicode's.
        if (a >= 0x80 || b >= 0x80)
            return QLatin1StringView(aLatin1).compare(aName, Qt::CaseInsensitive) == 0;
        return false;
    }
    return true;
}

// ---- writer --------------------------------------------------------------------

char *TROBinWriter::grow(qsizetype aCount)
{
    const qsizetype at = fData.size();
    fData.resize(at + aCount);
    return fData.data() + at;
}

void TROBinWriter::WriteByte(quint8 aValue)
{
    fData.append(char(aValue));
}

void TROBinWriter::WriteInt32(qint32 aValue)
{
    qToLittleEndian(aValue, grow(4));
}

void TROBinWriter::WriteInt64(qint64 aValue)
{
    qToLittleEndian(aValue, grow(8));
}

void TROBinWriter::WriteDouble(double aValue)
{
    // Copying the bits is the well-defined way to view a double as an integer; WriteInt64 then
    // fixes the byte order for every host.
    quint64 bits;
    std::memcpy(&bits, &aValue, 8);
    WriteInt64(qint64(bits));
}

void TROBinWriter::WriteBoolean(bool aValue)
{
    // A boolean takes four bytes. ReadBoolean accepts any non-zero value as true.
    WriteInt32(aValue ? 1 : 0);
}

static qint32 checkedLength(qsizetype aLength)
{
    // Tested before narrowing, as a wrapped length would make the reader lose its place in the
    // rest of the message.
    if (aLength > std::numeric_limits<qint32>::max())
        throw EWireError(QStringLiteral("Value too long for the binary message"));
    return qint32(aLength);
}

void TROBinWriter::WriteUtf8String(const QString &aValue)
{
    // Encoded straight into the message behind its length. A string that is not valid
    // UTF-16 (a lone surrogate) goes the way of QString::toUtf8, which writes "?" for
    // it where the encoder would write U+FFFD.
    const qsizetype at = fData.size();
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char *const start = grow(4 + encoder.requiredSpace(aValue.size())) + 4;
    const qsizetype length = encoder.appendToBuffer(start, aValue) - start;
    if (encoder.hasError() || length > std::numeric_limits<qint32>::max()) {
        fData.truncate(at);
        const QByteArray bytes = aValue.toUtf8();
        WriteInt32(checkedLength(bytes.size()));
        fData.append(bytes);
        return;
    }
    qToLittleEndian(qint32(length), start - 4);
    fData.truncate(at + 4 + length);
}

void TROBinWriter::WriteAnsiString(const QString &aValue)
{
    WriteInt32(checkedLength(aValue.size()));
    toWindows1252(aValue, grow(aValue.size()));
}

void TROBinWriter::WriteWideString(const QString &aValue)
{
    WriteInt32(checkedLength(aValue.size()));
    char *to = grow(2 * aValue.size());
    for (const QChar c : aValue) {
        qToLittleEndian(quint16(c.unicode()), to);
        to += 2;
    }
}

void TROBinWriter::WriteBinary(const std::optional<QByteArray> &aValue)
{
    // The presence byte keeps a missing value apart from an empty one: the first is a single 0,
    // the second is a 1 followed by a zero length.
    if (!aValue) {
        WriteNil();
        return;
    }
    WriteByte(1);
    WriteInt32(checkedLength(aValue->size()));
    fData.append(*aValue);
}

void TROBinWriter::WriteName(const QString &aName)
{
    WriteAnsiString(aName);
}

void TROBinWriter::WriteVariant(const QVariant &aValue)
{
    writeVariant(aValue, 0);
}

// aDepth is 0 for the outer value and grows by one per nested list. The reader applies the same
// limit, so nesting accepted here is not refused there.
void TROBinWriter::writeVariant(const QVariant &aValue, int aDepth)
{
    if (aDepth > TROBinReader::kMaxVariantDepth)
        throw EWireError(QStringLiteral("Variant arrays nested too deeply"));
    // An invalid variant and one holding nullptr get different codes, and the reader restores that
    // difference.
    if (!aValue.isValid()) {
        WriteInt32(vcEmpty);
        return;
    }
    switch (aValue.typeId()) {
    case QMetaType::Nullptr:
        WriteInt32(vcNull);
        return;
    case QMetaType::Bool:
        WriteInt32(vcBoolean);
        WriteBoolean(aValue.toBool());
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        WriteInt32(vcInt32);
        WriteInt32(aValue.toInt());
        return;
    case QMetaType::UInt:
        WriteInt32(vcLongWord);
        // The bit pattern is kept: 4294967295 goes out as -1, and the reader turns it back by
        // reading the four bytes as unsigned.
        WriteInt32(qint32(aValue.toUInt()));
        return;
    // Long is 32 or 64 bits wide depending on the platform; always using the 64-bit code makes the
    // output the same on each.
    case QMetaType::Long:
    case QMetaType::LongLong:
        WriteInt32(vcInt64);
        WriteInt64(aValue.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = aValue.toULongLong();
        // The 64-bit code is signed, so a larger value would come back negative. The test precedes
        // the type code, which keeps a code without its value out of the buffer.
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            throw EWireError(QStringLiteral("Unsigned value too large for a variant"));
        WriteInt32(vcInt64);
        WriteInt64(qint64(v));
        return;
    }
    case QMetaType::Float: {
        const float f = aValue.toFloat();
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        WriteInt32(vcSingle);
        WriteInt32(qint32(bits));
        return;
    }
    case QMetaType::Double:
        WriteInt32(vcDouble);
        WriteDouble(aValue.toDouble());
        return;
    case QMetaType::QString:
        // The payload is UTF-8 despite the wide-string code; readVariant decodes it the same way.
        WriteInt32(vcOleStr);
        WriteUtf8String(aValue.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = aValue.toByteArray();
        // Unlike WriteBinary, no presence byte comes before the length, because the type code
        // already says that a value follows.
        WriteInt32(vcByteArray);
        WriteInt32(checkedLength(bytes.size()));
        fData.append(bytes);
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = aValue.toList();
        WriteInt32(vcArray | vcVariant);
        // The bounds are inclusive: three elements give 0 and 2, an empty list gives 0 and -1,
        // which the reader counts as zero elements.
        WriteInt32(0);
        WriteInt32(checkedLength(list.size()) - 1);
        for (const QVariant &element : list)
            writeVariant(element, aDepth + 1);
        return;
    }
    default:
        throw EWireError(
            QStringLiteral("Unsupported variant type: %1").arg(describeVariant(aValue)));
    }
}

void TROBinWriter::WriteNil()
{
    WriteByte(0);
}

void TROBinWriter::WriteStructBegin(const QString &aTypeName)
{
    // The leading 1 is what ReadAssigned consumes before ReadStructName reads the name; an absent
    // struct is written with WriteNil instead.
    WriteByte(1);
    WriteName(aTypeName);
}

// Writes just the presence byte and the count. The caller must follow with exactly aCount
// elements, or the reader takes later data for elements.
void TROBinWriter::WriteArrayBegin(qint32 aCount)
{
    WriteByte(1);
    WriteInt32(aCount);
}

void TROBinWriter::WriteRaw(QByteArrayView aBytes)
{
    // No length is added, so the bytes must already be in wire form.
    fData.append(aBytes.data(), aBytes.size());
}

// ---- reader --------------------------------------------------------------------

TROBinReader::TROBinReader(QByteArrayView aData)
    : fData(aData)
{}

// The one place where the position moves. It stays put when the check fails, and the result is a
// view into the input, not a copy, so callers convert it before they hand it on.
QByteArrayView TROBinReader::take(qsizetype aCount, const char *aWhat)
{
    if (aCount < 0 || aCount > Remaining())
        throw EWireError(QStringLiteral("Message too short: %1 needs %2 bytes, %3 left")
                             .arg(QLatin1String(aWhat))
                             .arg(aCount)
                             .arg(Remaining()));
    const QByteArrayView v = fData.sliced(fPos, aCount);
    fPos += aCount;
    return v;
}

qsizetype TROBinReader::readLength(qsizetype aUnitSize, const char *aWhat)
{
    const qint32 n = readLE<qint32>(take(4, aWhat).data());
    if (n < 0)
        throw EWireError(QStringLiteral("Negative length in %1").arg(QLatin1String(aWhat)));
    // Dividing the remainder avoids a product that could overflow. With 5 bytes left and units of
    // 2, a length of 2 passes and 3 is refused. The result is in bytes, not units.
    if (qsizetype(n) > Remaining() / aUnitSize)
        throw EWireError(QStringLiteral("Length of %1 (%2) exceeds the message")
                             .arg(QLatin1String(aWhat))
                             .arg(n));
    return qsizetype(n) * aUnitSize;
}

quint8 TROBinReader::ReadByte()
{
    return quint8(take(1, "byte")[0]);
}

qint32 TROBinReader::ReadInt32()
{
    return readLE<qint32>(take(4, "Int32").data());
}

qint64 TROBinReader::ReadInt64()
{
    return readLE<qint64>(take(8, "Int64").data());
}

double TROBinReader::ReadDouble()
{
    const quint64 bits = readLE<quint64>(take(8, "Double").data());
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

bool TROBinReader::ReadBoolean()
{
    return ReadInt32() != 0;
}

QString TROBinReader::ReadUtf8String()
{
    const qsizetype n = readLength(1, "Utf8String");
    return QString::fromUtf8(take(n, "Utf8String"));
}

QString TROBinReader::ReadAnsiString()
{
    const qsizetype n = readLength(1, "AnsiString");
    return FromWindows1252(take(n, "AnsiString"));
}

QString TROBinReader::ReadWideString()
{
    const qsizetype n = readLength(2, "WideString");
    const QByteArrayView bytes = take(n, "WideString");
    // n is a byte count here, hence the halving.
    QString out(n / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < n / 2; ++i)
        out[i] = QChar(readLE<quint16>(bytes.data() + 2 * i));
    return out;
}

std::optional<QByteArray> TROBinReader::ReadBinary()
{
    if (!ReadAssigned())
        return std::nullopt;
    const qsizetype n = readLength(1, "Binary");
    return take(n, "Binary").toByteArray();
}

QString TROBinReader::ReadName()
{
    return QString::fromLatin1(ReadNameBytes());
}

QByteArrayView TROBinReader::ReadNameBytes()
{
    const qsizetype n = readLength(1, "name");
    return take(n, "name");
}

bool TROBinReader::ReadAssigned()
{
    const quint8 flag = ReadByte();
    // Refusing everything but 0 and 1 helps to notice early that reader and writer are out of
    // step.
    if (flag > 1)
        throw EWireError(QStringLiteral("Invalid presence flag %1").arg(flag));
    return flag == 1;
}

void TROBinReader::ReadStructName(const QString &aExpected)
{
    const QByteArrayView name = ReadNameBytes();
    if (!SameName(name, aExpected))
        throw EWireError(QStringLiteral("Expected struct %1, found %2")
                             .arg(aExpected, QString::fromLatin1(name)));
}

// Bounds the count before the caller sizes anything by it: with 12 bytes left and elements of at
// least 4, a count of 3 passes and 4 is refused. An aMinElementSize of zero or less skips that
// test, but not the one for negative counts.
qint32 TROBinReader::ReadCount(qsizetype aMinElementSize)
{
    const qint32 n = ReadInt32();
    if (n < 0)
        throw EWireError(QStringLiteral("Negative element count"));
    if (aMinElementSize > 0 && qsizetype(n) > Remaining() / aMinElementSize)
        throw EWireError(QStringLiteral("Element count %1 exceeds the message").arg(n));
    return n;
}

QVariant TROBinReader::ReadVariant()
{
    return readVariant(0);
}

// Folds the wire types into fewer Qt types, so a value written back can get another code: an Int16
// becomes an int and goes out as Int32, a Byte becomes a uint and goes out as LongWord.
QVariant TROBinReader::readVariant(int aDepth)
{
    if (aDepth > kMaxVariantDepth)
        throw EWireError(QStringLiteral("Variant arrays nested too deeply"));
    const qint32 code = ReadInt32();
    switch (code) {
    case vcEmpty:
        return QVariant();
    case vcNull:
        return QVariant::fromValue(nullptr);
    case vcInt16:
        return int(readLE<qint16>(take(2, "Int16").data()));
    case vcInt32:
        return ReadInt32();
    case vcSingle: {
        const quint32 bits = readLE<quint32>(take(4, "Single").data());
        float f;
        std::memcpy(&f, &bits, 4);
        return double(f);
    }
    case vcDouble:
        return ReadDouble();
    case vcCurrency:
        // Currency travels as an integer scaled by 10000: 12500 becomes 1.25.
        return double(ReadInt64()) / 10000.0;
    case vcDateTime:
        // Days since 1899-12-30; the value stays a number, as the program's
        // date-time values are.
        return ReadDouble();
    case vcOleStr:
    case vcUString:
        return ReadUtf8String();
    case vcString:
        return ReadAnsiString();
    case vcBoolean:
        return ReadBoolean();
    case vcInt8:
        return int(qint8(ReadByte()));
    case vcByte:
        return uint(ReadByte());
    case vcWord:
        return uint(readLE<quint16>(take(2, "Word").data()));
    case vcLongWord:
        return uint(readLE<quint32>(take(4, "LongWord").data()));
    case vcInt64:
        return qlonglong(ReadInt64());
    case vcByteArray: {
        const qsizetype n = readLength(1, "byte array");
        return take(n, "byte array").toByteArray();
    }
    default:
        break;
    }
    // An array code has the array bit set and no bit outside 0x2FFF, which also rules out negative
    // codes.
    if ((code & vcArray) != 0 && (code & ~0x2FFF) == 0) {
        const qint32 low = ReadInt32();
        const qint32 high = ReadInt32();
        // Computed in 64 bits because extreme bounds exceed 32: -2147483648..2147483647 would be
        // 4294967296 elements. The lower bound is not kept, so 5..7 gives a list of three with
        // indexes 0 to 2.
        const qint64 count = qint64(high) - qint64(low) + 1;
        // Every element is a variant of at least its 4-byte type code.
        if (count < 0 || count > Remaining() / 4)
            throw EWireError(
                QStringLiteral("Invalid variant array bounds %1..%2").arg(low).arg(high));
        QVariantList list;
        list.reserve(qsizetype(count));
        for (qint64 i = 0; i < count; ++i)
            list.append(readVariant(aDepth + 1));
        return list;
    }
    throw EWireError(QStringLiteral("Unknown variant type code 0x%1")
                         .arg(quint32(code), 4, 16, QLatin1Char('0')));
}

} // namespace ROWire
