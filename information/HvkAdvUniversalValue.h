#pragma once

#include "HvkBasicInformationInterface.h"
#include "HvkBasicTypes.h"
#include "KOBUDateTime.h"

#include <QBuffer>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// The one value type of the information engine: a value that holds the same datum in
// several representations at once (a number as integer and float, a text as string and
// HTML). A set of kinds records which representations are filled; reading one that is
// not filled converts from the best filled one by fixed precedence.

class TBasicValue;
class TUniversalValueDictionaryList;

// The kinds; the ordinal is the bit number in TUniversalTypes.
enum TUniversalType : std::uint8_t {
    utString,
    utRTF,
    utHTML,
    utXML,
    utInteger,
    utFloat,
    utDatetime,
    utBoolean,
    utObject,
    utIdent,
    uTDBObjectList,
    utIconIndex,
    utTable,
    utDictionaryRows,
    utInformationSources,
    utTokenInstance,
    utComplex,
    utImage,
    utNone,
    utPDF,
};
inline constexpr int KOBUUniversalTypeCount = 20;

// A set of kinds in one 32-bit word (bit n = kind n).
class TUniversalTypes
{
public:
    constexpr TUniversalTypes() = default;
    constexpr TUniversalTypes(std::initializer_list<TUniversalType> aKinds)
    {
        for (TUniversalType k : aKinds)
            fBits |= Bit(k);
    }
    static constexpr TUniversalTypes FromBits(quint32 aBits)
    {
        TUniversalTypes t;
        t.fBits = aBits & ((1u << KOBUUniversalTypeCount) - 1);
        return t;
    }

    constexpr quint32 Bits() const { return fBits; }
    constexpr bool Contains(TUniversalType aKind) const { return fBits & Bit(aKind); }
    constexpr bool ContainsAny(TUniversalTypes aKinds) const { return fBits & aKinds.fBits; }
    constexpr bool IsEmpty() const { return fBits == 0; }
    constexpr void Include(TUniversalType aKind) { fBits |= Bit(aKind); }
    constexpr void Exclude(TUniversalType aKind) { fBits &= ~Bit(aKind); }
    constexpr bool operator==(const TUniversalTypes &) const = default;

private:
    static constexpr quint32 Bit(TUniversalType aKind) { return 1u << quint32(aKind); }
    quint32 fBits = 0;
};

// The letter of a kind in storage strings: s r h x i f d b o l c t y u n c m ? p; a
// null character for utIdent, which has none.
QChar UniversalTypeLetter(TUniversalType aKind);
// The kind of a letter (compared in lower case); an unknown or missing letter is
// utString, "c" is utIconIndex.
TUniversalType UniversalTypeOfLetter(const QString &aLetter);

// A composite value that renders itself. Nothing in this program implements it; the
// kind is carried through.
class IComplexOutput
{
public:
    virtual ~IComplexOutput() = default;
    virtual QString AsHTML() = 0;
    virtual QString AsRTF() = 0;
    virtual QString AsString() = 0;
    virtual QString AsXML() = 0;
};
using IComplexOutputRef = std::shared_ptr<IComplexOutput>;

// The comparison operators of conditions.
enum TComparisonOperation : std::uint8_t {
    cmpUndefined,
    cmpEqual,
    cmpUnequal,
    cmpIdentical,
    cmpUnidentical,
    cmpLess,
    cmpLessEqual,
    cmpGreater,
    cmpGreaterEqual,
    cmpShorter,
    cmpEqualLength,
    cmpLonger,
    cmpContains,
    cmpBeginsWith,
    cmpEmpty,
    cmpNotEmpty,
};

// The interface every universal value is used through (shared by IBasicUniversalValueRef).
class IBasicUniversalValue
{
public:
    virtual ~IBasicUniversalValue() = default;

    // The raw fields of each kind the other value holds, then its kind set. Objects,
    // object lists, tables, rows, sources and composites are not copied.
    virtual void Assign(const IBasicUniversalValue *AnotherValue) = 0;
    // String, boolean, integer, date-time or float of a basic value, tested in this
    // order; nothing for a null value or one without type. Raises
    // "TBasicUniversalValue.Assign " + class name for any other type.
    virtual void Assign(const TBasicValue *AValue) = 0;
    virtual void clear() = 0;
    // The error text becomes Msg + ">>" + the previous one.
    virtual void Error(const QString &Msg) = 0;
    virtual bool GetAsBoolean() const = 0;
    virtual IComplexOutputRef GetComplex() const = 0;
    virtual TDateTime GetAsDatetime() const = 0;
    // The rows, owned by the value (may be null).
    virtual std::shared_ptr<TUniversalValueDictionaryList> GetDictionaryRows() const = 0;
    virtual double GetAsFloat() const = 0;
    virtual QString GetAsHTML() const = 0;
    virtual int GetIdent() const = 0;
    virtual std::shared_ptr<IBasicInformationSources> GetInformationSources() const = 0;
    virtual int GetAsInteger() const = 0;
    virtual int GetAsObject(const QString &AClass) const = 0;
    // Adds the kind and gives the list (made when missing) to fill; the class is not
    // tested.
    virtual TIdList *GetAsObjectList(const QString &AClass) = 0;
    virtual QString GetAsRTF() const = 0;
    virtual QString GetAsText() const = 0;
    virtual TUniversalTypes GetResultAssigned() const = 0;
    virtual QString GetStorageString() const = 0;
    virtual QString GetAsString() const = 0;
    virtual QString GetAsTokenInstance() const = 0;
    virtual QString GetAsXML() const = 0;
    virtual QString GetAsXMLAttribute() const = 0;
    // The cell, or a new empty value when it does not exist.
    virtual IBasicUniversalValueRef GetCell(int row, int col) const = 0;
    virtual QString GetError() const = 0;
    // The image stream itself (null when there is none).
    virtual QBuffer *Image() const = 0;
    virtual QString GetObjectsAreOfClass() const = 0;
    // The stored fields, without any conversion.
    virtual bool GetRawBoolean() const = 0;
    virtual TDateTime GetRawDatetime() const = 0;
    virtual double GetRawFloat() const = 0;
    virtual QString GetRawHTML() const = 0;
    virtual int GetRawIdent() const = 0;
    virtual int GetRawInteger() const = 0;
    virtual QString GetRawRTF() const = 0;
    virtual QString GetRawString() const = 0;
    virtual QString GetRawXML() const = 0;
    virtual int GetColCount() const = 0;
    virtual int GetRowCount() const = 0;
    virtual void LoadFromStream(QIODevice *Stream, const QString &Format) = 0;
    virtual void LoadFromStreamWithNames(QIODevice *Stream, IBasicInformationSource *Names,
                                         const QString &Format) = 0;
    virtual void SetAsBoolean(bool Value) = 0;
    virtual void SetComplex(const IComplexOutputRef &C) = 0;
    virtual void SetAsDatetime(TDateTime Value) = 0;
    virtual void SetDictionaryRows(std::shared_ptr<TUniversalValueDictionaryList> List) = 0;
    virtual void SetAsFloat(double Value) = 0;
    virtual void SetAsHTML(const QString &Value) = 0;
    virtual void SetIdent(int Value) = 0;
    virtual void SetInformationSources(std::shared_ptr<IBasicInformationSources> Sources) = 0;
    virtual void SetAsInteger(int Value) = 0;
    virtual void SetAsObject(const QString &AClass, int Value) = 0;
    virtual void SetAsObjectListt(const QString &AClass, const TIdList &Value) = 0;
    virtual void SetAsRTF(const QString &Value) = 0;
    virtual void SetStorageString(const QString &Value) = 0;
    virtual void SetAsString(const QString &Value) = 0;
    virtual void SetAsPDF(const QString &Value) = 0;
    virtual void SetAsTokenInstance(const QString &Value) = 0;
    virtual void SetAsXML(const QString &Value) = 0;
    virtual void SetCell(int row, int col, const IBasicUniversalValueRef &Value) = 0;
    virtual void SetObjectsAreOfClass(const QString &Value) = 0;
    virtual void WriteImage(QIODevice *Stream) = 0;
};

// A table of values whose rows may differ in length.
class TUniversal2DimArray
{
public:
    // The largest table SetCell makes.
    static constexpr int MaxRows = 1000000;
    static constexpr int MaxCols = 10000;

    int RowCOunt() const { return int(rows.size()); }
    // The length of the longest row.
    int ColCOunt() const;
    // The cell; null when the row or column is out of range or the cell is unset.
    IBasicUniversalValueRef GetCell(int row, int col) const;
    // Stores the cell, extending the rows and the row as needed. Negative indices are
    // ignored; a row from MaxRows or a column from MaxCols on raises EValueError and
    // changes nothing.
    void SetCell(int row, int col, const IBasicUniversalValueRef &Value);

private:
    std::vector<std::vector<IBasicUniversalValueRef>> rows;
};

class TBasicUniversalValue : public IBasicUniversalValue
{
public:
    TBasicUniversalValue();
    explicit TBasicUniversalValue(double Value);
    explicit TBasicUniversalValue(int Value);
    explicit TBasicUniversalValue(const QString &Value);
    ~TBasicUniversalValue() override;
    TBasicUniversalValue(const TBasicUniversalValue &) = delete;
    TBasicUniversalValue &operator=(const TBasicUniversalValue &) = delete;

    // The most bytes LoadFromStream reads.
    static constexpr qint64 MaxStreamBytes = 64 * 1024 * 1024;

    void Assign(const IBasicUniversalValue *AnotherValue) override;
    void Assign(const TBasicValue *AValue) override;
    void clear() override;
    void Error(const QString &Msg) override;
    bool GetAsBoolean() const override;
    IComplexOutputRef GetComplex() const override { return fComplex; }
    TDateTime GetAsDatetime() const override;
    std::shared_ptr<TUniversalValueDictionaryList> GetDictionaryRows() const override
    {
        return fDictionaryRows;
    }
    double GetAsFloat() const override;
    QString GetAsHTML() const override;
    int GetIdent() const override;
    std::shared_ptr<IBasicInformationSources> GetInformationSources() const override
    {
        return fInformationSources;
    }
    int GetAsInteger() const override;
    int GetAsObject(const QString &AClass) const override;
    TIdList *GetAsObjectList(const QString &AClass) override;
    QString GetAsRTF() const override;
    QString GetAsText() const override { return GetAsString(); }
    TUniversalTypes GetResultAssigned() const override { return fAssigned; }
    // Overwrites the kind set (the fields stay as they are).
    void SetResultAssigned(TUniversalTypes Value) { fAssigned = Value; }
    // The stored form: one element <v t="letter"> per held kind, in kind order. The
    // ident and the composite live in memory only and are not written, nor is the PDF
    // mark.
    QString GetStorageString() const override;
    QString GetAsString() const override;
    QString GetAsTokenInstance() const override { return fAsString; }
    QString GetAsXML() const override;
    QString GetAsXMLAttribute() const override;
    IBasicUniversalValueRef GetCell(int row, int col) const override;
    QString GetError() const override { return fError; }
    QBuffer *Image() const override { return fImage.get(); }
    QString GetObjectsAreOfClass() const override { return fObjectsAreOfClass; }
    bool GetRawBoolean() const override { return fAsBoolean; }
    TDateTime GetRawDatetime() const override { return fAsDatetime; }
    double GetRawFloat() const override { return fAsFloat; }
    QString GetRawHTML() const override { return fAsHTML; }
    int GetRawIdent() const override { return fIdent; }
    int GetRawInteger() const override { return fAsInteger; }
    QString GetRawRTF() const override { return fAsRTF; }
    QString GetRawString() const override { return fAsString; }
    QString GetRawXML() const override { return fAsXML; }
    int GetColCount() const override;
    int GetRowCount() const override;
    // Empties the value and reads the stream (at most MaxStreamBytes, else EValueError)
    // as Windows-1252 text: plain text of the RTF when Format (any case) is neither ""
    // nor "RTF", else RTF.
    void LoadFromStream(QIODevice *Stream, const QString &Format) override;
    void LoadFromStreamWithNames(QIODevice *Stream, IBasicInformationSource *Names,
                                 const QString &Format) override;
    void SetAsBoolean(bool Value) override;
    void SetComplex(const IComplexOutputRef &C) override;
    void SetAsDatetime(TDateTime Value) override;
    void SetDictionaryRows(std::shared_ptr<TUniversalValueDictionaryList> List) override;
    void SetAsFloat(double Value) override;
    void SetAsHTML(const QString &Value) override;
    void SetIdent(int Value) override;
    void SetInformationSources(std::shared_ptr<IBasicInformationSources> Sources) override;
    void SetAsInteger(int Value) override;
    void SetAsObject(const QString &AClass, int Value) override;
    void SetAsObjectListt(const QString &AClass, const TIdList &Value) override;
    void SetAsRTF(const QString &Value) override;
    // Empties the value and reads a stored form. A text that is not well-formed or
    // nests deeper than 32 elements raises EValueError and leaves the value empty.
    void SetStorageString(const QString &Value) override;
    void SetAsString(const QString &Value) override;
    void SetAsPDF(const QString &Value) override;
    void SetAsTokenInstance(const QString &Value) override;
    void SetAsXML(const QString &Value) override;
    void SetCell(int row, int col, const IBasicUniversalValueRef &Value) override;
    void SetObjectsAreOfClass(const QString &Value) override { fObjectsAreOfClass = Value; }
    void WriteImage(QIODevice *Stream) override;

protected:
    bool fAsBoolean = false;
    TDateTime fAsDatetime = 0;
    double fAsFloat = 0;
    QString fAsHTML;
    qint32 fAsInteger = 0;
    qint32 fAsObject = -1;
    std::unique_ptr<TIdList> fAsObjectList;
    QString fAsRTF;
    TUniversalTypes fAssigned;
    QString fAsString;
    QString fAsXML;
    std::unique_ptr<TUniversal2DimArray> fCells;
    IComplexOutputRef fComplex;
    std::shared_ptr<TUniversalValueDictionaryList> fDictionaryRows;
    QString fError;
    qint32 fIdent = -1;
    std::unique_ptr<QBuffer> fImage;
    std::shared_ptr<IBasicInformationSources> fInformationSources;
    QString fObjectsAreOfClass;
};

// A value with the comparison of conditions.
class TComparableUniversalValue : public TBasicUniversalValue
{
public:
    using TBasicUniversalValue::TBasicUniversalValue;
    // An empty value that takes over the other's fields (Assign).
    explicit TComparableUniversalValue(const IBasicUniversalValue *AsIBasicUniversalValue);

    // Holds any of string, RTF, HTML, XML, integer, float, date-time, boolean, icon
    // index or token instance.
    bool IsComparable() const;
    // This value (left) against the other (right).
    bool CompareTo(const IBasicUniversalValue *AnotherValue, TComparisonOperation cmpOp) const;
    // The emptiness test of cmpEmpty: the text of RTF, XML, HTML or string (the first
    // held, in this order), else the string form; a value holding sources is empty when
    // it holds none.
    bool IsEmptyValue() const;
};

// A new empty value, and one holding a string, an integer or a float.
IBasicUniversalValueRef NewUniversalValue();
IBasicUniversalValueRef NewUniversalValue(const QString &Value);
IBasicUniversalValueRef NewUniversalValue(int Value);
IBasicUniversalValueRef NewUniversalValue(double Value);
