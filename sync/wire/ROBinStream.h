#pragma once

#include "WireError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// Primitive encodings of the binary message: little-endian integers, strings with
// an Int32 length prefix, binaries with a presence byte, and variants with their
// type code.
namespace ROWire {

// Variant type codes.
enum VariantCode : qint32 {
    vcEmpty = 0x0000,
    vcNull = 0x0001,
    vcInt16 = 0x0002,
    vcInt32 = 0x0003,
    vcSingle = 0x0004,
    vcDouble = 0x0005,
    vcCurrency = 0x0006,
    vcDateTime = 0x0007,
    vcOleStr = 0x0008,
    vcBoolean = 0x000B,
    vcVariant = 0x000C,
    vcInt8 = 0x0010,
    vcByte = 0x0011,
    vcWord = 0x0012,
    vcLongWord = 0x0013,
    vcInt64 = 0x0014,
    vcString = 0x0100,
    vcUString = 0x0102,
    vcArray = 0x2000,
    vcByteArray = 0x2011,
};

// 8-bit text is Windows-1252 on the wire.
QByteArray ToWindows1252(const QString &aText);
QString FromWindows1252(QByteArrayView aBytes);

// Whether a name read from a message (Latin-1 bytes) is aName without regard to case,
// as QString::compare with Qt::CaseInsensitive would find it, without making a string.
bool SameName(QByteArrayView aLatin1, QStringView aName);

class TROBinWriter
{
public:
    TROBinWriter() = default;
    // Starts with room for aBytes, so a message of about that size grows only once.
    explicit TROBinWriter(qsizetype aBytes) { fData.reserve(aBytes); }

    void WriteByte(quint8 aValue);
    void WriteInt32(qint32 aValue);
    void WriteInt64(qint64 aValue);
    void WriteDouble(double aValue);
    void WriteBoolean(bool aValue);
    void WriteUtf8String(const QString &aValue);
    void WriteAnsiString(const QString &aValue);
    void WriteWideString(const QString &aValue);
    // A nullopt is written as nil (presence byte 0).
    void WriteBinary(const std::optional<QByteArray> &aValue);
    // Interface, operation and struct type names.
    void WriteName(const QString &aName);
    // Writes the type code and payload. Supported: invalid (empty), nullptr (null),
    // bool, the integer types, float, double, QString, QByteArray (byte array) and
    // QVariantList (variant array). Anything else throws EWireError.
    void WriteVariant(const QVariant &aValue);
    // Struct and library-array framing.
    void WriteNil();
    void WriteStructBegin(const QString &aTypeName);
    void WriteArrayBegin(qint32 aCount);
    void WriteRaw(QByteArrayView aBytes);

    const QByteArray &Data() const { return fData; }
    // The bytes written; the writer is empty afterwards.
    QByteArray TakeData() { return std::exchange(fData, QByteArray()); }

private:
    void writeVariant(const QVariant &aValue, int aDepth);
    // Appends aCount bytes and returns where they start.
    char *grow(qsizetype aCount);

    QByteArray fData;
};

// Reads from a buffer it does not own. Every read checks the remaining length
// first, so a length field can never make it allocate more than the buffer holds;
// nesting of variant arrays is limited. Errors throw EWireError.
class TROBinReader
{
public:
    static constexpr int kMaxVariantDepth = 16;

    explicit TROBinReader(QByteArrayView aData);

    quint8 ReadByte();
    qint32 ReadInt32();
    qint64 ReadInt64();
    double ReadDouble();
    bool ReadBoolean();
    QString ReadUtf8String();
    QString ReadAnsiString();
    QString ReadWideString();
    std::optional<QByteArray> ReadBinary();
    QString ReadName();
    // A name's bytes as they stand in the message (Latin-1), for SameName.
    QByteArrayView ReadNameBytes();
    QVariant ReadVariant();
    // The presence byte of a struct, array or binary: true = assigned.
    bool ReadAssigned();
    // A struct's type name, checked against the expected one (without regard to case).
    void ReadStructName(const QString &aExpected);
    // An element count; each element needs at least aMinElementSize bytes.
    qint32 ReadCount(qsizetype aMinElementSize);

    qsizetype Remaining() const { return fData.size() - fPos; }
    bool AtEnd() const { return fPos == fData.size(); }

private:
    QByteArrayView take(qsizetype aCount, const char *aWhat);
    qsizetype readLength(qsizetype aUnitSize, const char *aWhat);
    QVariant readVariant(int aDepth);

    QByteArrayView fData;
    qsizetype fPos = 0;
};

} // namespace ROWire
