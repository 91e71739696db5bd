#pragma once

#include "HvkBasicTypes.h"
#include "KOBUDateTime.h"
#include "KOBUError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TIDTransformationTable;

// Typed values that convert themselves to and from the other kinds and to and from
// text, and a list that maps names to such values.

enum TValueDataType : std::uint8_t {
    vNone,
    vBool,
    vInt,
    vFloat,
    vDateTime,
    vString,
    vIdent,
    vInts,
    vObj,     // no value class
    vDouble,  // no value class
    vTriBool, // no value class
};

// The error of the value family.
class EValueError : public EKOBUError
{
public:
    using EKOBUError::EKOBUError;
};

// A value of no kind (vNone) and the base of every value class. Every getter of the
// base answers a neutral value (false, 0, 0.0, no date, "", ident -1, no integer list,
// tbFalse); every setter raises EValueError. A subclass overrides the conversions that
// its kind offers.
class TBasicValue
{
public:
    TBasicValue() = default;
    TBasicValue(const TBasicValue &) = delete;
    TBasicValue &operator=(const TBasicValue &) = delete;
    virtual ~TBasicValue() = default;

    virtual TValueDataType GetValType() const { return vNone; }
    bool GetIsBool() const { return GetValType() == vBool; }
    bool GetIsTriBool() const { return GetValType() == vTriBool; }
    bool GetIsInt() const { return GetValType() == vInt; }
    bool GetIsFloat() const { return GetValType() == vFloat; }
    bool GetIsDateTime() const { return GetValType() == vDateTime; }
    bool GetIsString() const { return GetValType() == vString; }
    bool GetIsIdent() const { return GetValType() == vIdent; }
    bool GetIsInts() const { return GetValType() == vInts; }

    virtual bool GetAsBool() const { return false; }
    virtual void SetAsBool(bool aValue);
    virtual int GetAsInt() const { return 0; }
    virtual void SetAsInt(int aValue);
    virtual double GetAsFloat() const { return 0.0; }
    virtual void SetAsFloat(double aValue);
    virtual TDateTime GetAsDateTime() const { return 0.0; }
    virtual void SetAsDateTime(TDateTime aValue);
    virtual QString GetAsStr() const { return QString(); }
    virtual void SetAsStr(const QString &aValue);
    // The integer list of the value; null when the kind has none.
    virtual const TInts *GetAsInts() const { return nullptr; }
    virtual void SetAsInts(const TInts &aValue);
    // The value's XML content: "T"/"F", decimal, the "." form of a float, the storage
    // form of a date, the text as is, the integers each followed by ";".
    virtual QString GetXML() const;
    // Reads the XML content written by GetXML.
    virtual void SetXML(const QString &aValue);
    virtual int GetAsIdent() const { return -1; }
    virtual void SetAsIdent(int aValue);
    virtual TTriBool GetAsTriBool() const { return TTriBool{tbFalse}; }
    virtual void SetAsTriBool(TTriBool aValue);
    // The tagged text ("\I=5", "\B=T", ...); empty for the base.
    virtual QString GetTaggedText() const { return QString(); }
    virtual void SetTaggedText(const QString &aValue);
    static bool AcceptsTaggedText(const QString &) { return false; }

protected:
    [[noreturn]] static void NotDefined();
};

class TBoolValue : public TBasicValue
{
public:
    explicit TBoolValue(bool aValue = false)
        : FValue(aValue)
    {}
    TValueDataType GetValType() const override { return vBool; }
    bool GetAsBool() const override { return FValue; }
    void SetAsBool(bool aValue) override { FValue = aValue; }
    int GetAsInt() const override { return FValue ? 1 : 0; }
    void SetAsInt(int aValue) override { FValue = aValue != 0; }
    double GetAsFloat() const override { return FValue ? 1.0 : 0.0; }
    void SetAsFloat(double aValue) override { FValue = aValue != 0.0; }
    TDateTime GetAsDateTime() const override { return GetAsFloat(); }
    void SetAsDateTime(TDateTime aValue) override { SetAsFloat(aValue); }
    QString GetAsStr() const override;
    void SetAsStr(const QString &aValue) override;
    QString GetXML() const override { return GetAsStr(); }
    void SetXML(const QString &aValue) override { FValue = aValue == u"T"; }
    QString GetTaggedText() const override;
    void SetTaggedText(const QString &aValue) override;
    static bool AcceptsTaggedText(const QString &aText);

private:
    bool FValue;
};

class TIntValue : public TBasicValue
{
public:
    explicit TIntValue(int aValue = 0)
        : FValue(aValue)
    {}
    TValueDataType GetValType() const override { return vInt; }
    bool GetAsBool() const override { return FValue != 0; }
    void SetAsBool(bool aValue) override { SetAsInt(aValue ? 1 : 0); }
    int GetAsInt() const override { return FValue; }
    void SetAsInt(int aValue) override;
    double GetAsFloat() const override { return FValue; }
    void SetAsFloat(double aValue) override;
    TDateTime GetAsDateTime() const override { return FValue; }
    void SetAsDateTime(TDateTime aValue) override { SetAsFloat(aValue); }
    QString GetAsStr() const override { return QString::number(FValue); }
    void SetAsStr(const QString &aValue) override;
    // A one-element list holding the value, kept until the value is set again.
    const TInts *GetAsInts() const override;
    // Copies the list; its first element (if any) becomes the value.
    void SetAsInts(const TInts &aValue) override;
    QString GetXML() const override { return GetAsStr(); }
    void SetXML(const QString &aValue) override { SetAsStr(aValue); }
    QString GetTaggedText() const override;
    void SetTaggedText(const QString &aValue) override;
    static bool AcceptsTaggedText(const QString &aText);

private:
    qint32 FValue;
    mutable std::unique_ptr<TInts> FValues;
};

class TFloatValue : public TBasicValue
{
public:
    explicit TFloatValue(double aValue = 0.0)
        : FValue(aValue)
    {}
    TValueDataType GetValType() const override { return vFloat; }
    bool GetAsBool() const override { return FValue != 0.0; }
    void SetAsBool(bool aValue) override { FValue = aValue ? 1.0 : 0.0; }
    int GetAsInt() const override;
    void SetAsInt(int aValue) override { FValue = aValue; }
    double GetAsFloat() const override { return FValue; }
    void SetAsFloat(double aValue) override { FValue = aValue; }
    TDateTime GetAsDateTime() const override { return FValue; }
    void SetAsDateTime(TDateTime aValue) override { FValue = aValue; }
    QString GetAsStr() const override;
    void SetAsStr(const QString &aValue) override;
    QString GetXML() const override { return GetAsStr(); }
    void SetXML(const QString &aValue) override;
    QString GetTaggedText() const override;
    void SetTaggedText(const QString &aValue) override;
    static bool AcceptsTaggedText(const QString &aText);

private:
    double FValue;
};

class TDTimeValue : public TBasicValue
{
public:
    explicit TDTimeValue(TDateTime aValue = 0.0)
        : FValue(aValue)
    {}
    TValueDataType GetValType() const override { return vDateTime; }
    bool GetAsBool() const override { return FValue != 0.0; }
    void SetAsBool(bool aValue) override { FValue = aValue ? 1.0 : 0.0; }
    int GetAsInt() const override;
    void SetAsInt(int aValue) override { FValue = aValue; }
    double GetAsFloat() const override { return FValue; }
    void SetAsFloat(double aValue) override { FValue = aValue; }
    TDateTime GetAsDateTime() const override { return FValue; }
    void SetAsDateTime(TDateTime aValue) override { FValue = aValue; }
    // The German date and time form ("14.05.2024 10:30:00", "14.05.2024" without a
    // time of day).
    QString GetAsStr() const override;
    // "" sets 0; a text that is no date raises EValueError.
    void SetAsStr(const QString &aValue) override;
    QString GetXML() const override;
    void SetXML(const QString &aValue) override;
    QString GetTaggedText() const override;
    void SetTaggedText(const QString &aValue) override;
    static bool AcceptsTaggedText(const QString &aText);

private:
    TDateTime FValue;
};

class TStrValue : public TBasicValue
{
public:
    explicit TStrValue(QString aValue = QString())
        : FValue(std::move(aValue))
    {}
    TValueDataType GetValType() const override { return vString; }
    bool GetAsBool() const override;
    void SetAsBool(bool aValue) override;
    int GetAsInt() const override;
    void SetAsInt(int aValue) override { FValue = QString::number(aValue); }
    double GetAsFloat() const override;
    void SetAsFloat(double aValue) override;
    // 0 when the text is empty or no date.
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime aValue) override;
    QString GetAsStr() const override { return FValue; }
    void SetAsStr(const QString &aValue) override { FValue = aValue; }
    QString GetXML() const override { return FValue; }
    void SetXML(const QString &aValue) override { FValue = aValue; }
    QString GetTaggedText() const override;
    void SetTaggedText(const QString &aValue) override;
    static bool AcceptsTaggedText(const QString &aText);

private:
    QString FValue;
};

class TIdentValue : public TBasicValue
{
public:
    explicit TIdentValue(int aValue = -1)
        : fident(aValue)
    {}
    TValueDataType GetValType() const override { return vIdent; }
    int GetAsIdent() const override { return fident; }
    void SetAsIdent(int aValue) override { fident = aValue; }
    QString GetXML() const override { return QString::number(fident); }
    void SetXML(const QString &aValue) override;
    QString GetTaggedText() const override;
    void SetTaggedText(const QString &aValue) override;
    static bool AcceptsTaggedText(const QString &aText);

private:
    qint32 fident;
};

class TIntsValue : public TBasicValue
{
public:
    TIntsValue() = default;
    TValueDataType GetValType() const override { return vInts; }
    bool GetAsBool() const override { return FValue.Count() > 0; }
    void SetAsBool(bool) override {}
    void SetAsInt(int) override {}
    void SetAsFloat(double) override {}
    void SetAsDateTime(TDateTime) override {}
    QString GetAsStr() const override { return FValue.Joined(u';'); }
    void SetAsStr(const QString &) override {}
    const TInts *GetAsInts() const override { return &FValue; }
    void SetAsInts(const TInts &aValue) override { FValue.Assign(&aValue); }
    QString GetXML() const override;
    void SetXML(const QString &aValue) override;
    QString GetTaggedText() const override;
    void SetTaggedText(const QString &aValue) override;
    static bool AcceptsTaggedText(const QString &aText);

private:
    TInts FValue;
};

// The escaping of texts in the tagged form: "$" becomes "/ddd " (first, so that the
// "$" of the other escapes is never touched), tab "$T", line feed "$L", carriage return
// "$C", "{" "$(", "}" "$)"; every other character below 32 becomes "_". So that every
// text (but those control characters) reads back unchanged, a "/" that begins "/ddd "
// is written "$/", and a "¡" that begins one of the older forms below is written "$!".
QString EscapeTaggedText(const QString &aText);
// Reverses EscapeTaggedText in one pass from left to right, so that no replacement is
// read again by another. Also reads the older forms "¡{" for "{", "¡/{" for "}", "¡C"
// for carriage return and "¡L" for line feed. The older form "/ddd )" for "}" is not
// read: it is the escape of "$)".
QString UnescapeTaggedText(const QString &aText);

// The float form of the value texts: "." as decimal separator, up to 15 significant
// digits ("12.5", "1.5E20").
QString FloatToDotText(double aValue);
// Reads a float with "," or "." as decimal separator; 0 when the text is no number.
double TolerantTextToFloat(const QString &aText);

// Maps names to values. Names are kept in order and compared without regard to case;
// the list owns its values. A missing name reads as the neutral values of TBasicValue.
class TValueList
{
public:
    TValueList();
    TValueList(const TValueList &) = delete;
    TValueList &operator=(const TValueList &) = delete;
    ~TValueList();

    int Count() const { return int(FList.size()); }
    void Clear() { FList.clear(); }
    std::unique_ptr<TValueList> Clone() const;
    // Clear, then copy every entry of Source.
    void Assign(const TValueList &Source);

    // The value under the name; for a missing name ending in ";" the value under the
    // name without it; otherwise the shared empty value (never null).
    const TBasicValue &GetValue(const QString &aName) const;

    bool GetBool(const QString &aName) const { return GetValue(aName).GetAsBool(); }
    int GetInt(const QString &aName) const { return GetValue(aName).GetAsInt(); }
    double GetFloat(const QString &aName) const { return GetValue(aName).GetAsFloat(); }
    TDateTime GetDTime(const QString &aName) const { return GetValue(aName).GetAsDateTime(); }
    QString GetStr(const QString &aName) const { return GetValue(aName).GetAsStr(); }
    int GetIdent(const QString &aName) const { return GetValue(aName).GetAsIdent(); }
    // The integer list under the name. A missing name gets a new empty list entry; a
    // value of another kind is left as it is and answers its own list (an integer
    // value a one-element list) or an empty one.
    const TInts &GetInts(const QString &aName);

    // Set the value when the entry has the kind, else replace the entry by a value of
    // the kind.
    void SetBool(const QString &aName, bool aValue);
    void SetInt(const QString &aName, int aValue);
    void SetFloat(const QString &aName, double aValue);
    void SetDTime(const QString &aName, TDateTime aValue);
    void SetStr(const QString &aName, const QString &aValue);
    void SetIdent(const QString &aName, int aValue);
    void SetInts(const QString &aName, const TInts &aValue);

    // Store a new value under the name, replacing whatever was stored there.
    void AddBoolean(const QString &aName, bool aValue);
    void AddInteger(const QString &aName, int aValue);
    void AddFloat(const QString &aName, double aValue);
    void AddDateTime(const QString &aName, TDateTime aValue);
    void AddString(const QString &aName, const QString &aValue);
    void AddIdent(const QString &aName, int aValue);
    void AddInts(const QString &aName, const TInts &aValue);
    void AddValue(const QString &aName, std::unique_ptr<TBasicValue> aValue);

    bool GetExist(const QString &aName) const { return find(aName) >= 0; }
    void Remove(const QString &aName);

    // By position in name order; raise EValueError outside 0 .. Count - 1.
    const TBasicValue &ValueAt(int aIndex) const;
    TBasicValue &ValueAt(int aIndex);
    QString NameAt(int aIndex) const;
    // Moves the value at aIndex to a new name. Raises EValueError when another entry
    // already holds that name (nothing changes then).
    void SetNameAt(int aIndex, const QString &aNewName);

    // Arrays: element i of array A is stored under A + "_" + i written with four
    // digits ("A_0000"). Element indices run from 0 to 9999.
    // The number of names that are A + "_" + four digits.
    int GetArCount(const QString &aName) const;
    // Stores the text under the next index (GetArCount); raises when the array is full.
    void ArAdd(const QString &aName, const QString &aText);
    QString GetArStr(const QString &aName, int aIndex) const;
    // Raises EValueError for an index outside 0 .. 9999.
    void SetArStr(const QString &aName, int aIndex, const QString &aText);
    // Removes element aIndex and moves the later elements down by one.
    void ArDel(const QString &aName, int aIndex);
    void ArClear(const QString &aName);

    // The list text form: "{" + name + ":" + tagged text + "}" per entry with a tagged
    // text, in name order. aMax < 0 means no limit; otherwise the result stays shorter
    // than aMax (pieces that do not fit are shortened or left out).
    QString WriteToStr(int aMax = -1) const;
    // Clears the list and reads the list text form.
    void ReadFromList(const QString &aText);
    QString AsString() const { return WriteToStr(); }
    void SetAsString(const QString &aText) { ReadFromList(aText); }

    // name + ":" + tagged text + CR LF per entry with a tagged text.
    QString AsDisplay() const;
    // One line per entry of kind bool, int, float, date or text: the name, the kind in
    // German and the text form.
    void AsList(QStringList &dest) const;

    // "<Valuelist>" with one element per entry, each named by the entry's name and
    // carrying its kind in the attribute "type"; "" for an empty list. Names that
    // contain "@" are never written. A name that cannot be made a valid element name,
    // or whose element name another entry already took, is skipped and reported in
    // aErrors (when given) and in the log.
    QString AsXML(QStringList *aErrors = nullptr) const;
    // Reads the children of the root element of an AsXML text into the list (entries
    // of the same name are replaced); ident values are translated through aIdl when
    // given. Returns false and leaves the list alone when the text is no well-formed
    // XML; an entry that cannot be read is skipped and reported in aErrors and the log.
    bool SetXML(const QString &aXML, const TIDTransformationTable *aIdl,
                QStringList *aErrors = nullptr);

    // One empty element per entry, its one attribute named by the kind code and holding
    // the value's XML content.
    QString ServiceXML(QStringList *aErrors = nullptr) const;
    // Clears the list and reads the elements of the service form. Entries that cannot
    // be read are skipped and reported.
    bool SetServiceXML(const QString &aXML, QStringList *aErrors = nullptr);
    QString SimpleXML(QStringList *aErrors = nullptr) const { return ServiceXML(aErrors); }
    // As SetServiceXML after stripping a surrounding paragraph element; reads nothing
    // (and answers false) when the text then holds an end tag.
    bool SetSimpleXML(const QString &aXML, QStringList *aErrors = nullptr);

private:
    struct Entry
    {
        QString name;
        QString key; // the name lower-cased, the sort key
        std::unique_ptr<TBasicValue> value;
    };

    int find(const QString &aName) const;
    int lowerBound(const QString &aKey) const;
    TBasicValue *valueOf(const QString &aName) const;
    void checkIndex(int aIndex) const;
    template<class T, class V> void setTyped(const QString &aName, const V &aValue);

    std::vector<Entry> FList;
    TBasicValue FEmpty;
    TInts FEmptyInts;
};

// A new value of the given kind from its tagged text, trying the kinds in the order
// bool, int, float, date, text, ident, integer list; a text value holding the text
// when none accepts it.
std::unique_ptr<TBasicValue> ValueFromTaggedText(const QString &aText);
