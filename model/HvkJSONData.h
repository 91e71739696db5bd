#pragma once

#include "HvkUtilHTMLForms.h"
#include "KOBUPropertyByName.h"

#include <QJsonValue>
#include <QList>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class QJsonArray;
class QJsonObject;

// The kind of value of a bound property.
enum class TJSONValueDataType : int {
    jvNone = 0, // derive the kind from the property's type
    jvBool = 1,
    jvInt = 2,
    jvFloat = 3,
    jvDateTime = 4,
    jvString = 5,
    jvIdent = 6,
    jvInts = 7, // declared, neither written nor read
    jvObj = 8,
    jvDouble = 9,
    jvOrd = 10,
};

// Declares that a property takes part in the JSON form: the property's name, the
// JSON key and the kind.
struct JSONDataAttribute
{
    const char *Property;
    QString ID;
    TJSONValueDataType Typ = TJSONValueDataType::jvNone;
};

// A bound property of a class, resolved against its meta-object once.
struct TJSONBinding
{
    QByteArray Property;
    QString ID;
    TJSONValueDataType Declared = TJSONValueDataType::jvNone;
    TJSONValueDataType WriteKind = TJSONValueDataType::jvNone; // jvNone: skipped
    TJSONValueDataType ReadKind = TJSONValueDataType::jvNone;  // jvNone: skipped
    QMetaProperty Meta;                                        // invalid: not registered
};
using TJSONBindings = std::vector<TJSONBinding>;

// Builds the table of a class: the base's bindings first, then the class's own in
// declaration order, each resolved against aMeta. A floating-point property bound with
// jvNone raises an error naming class and property: it must say jvFloat or jvDateTime.
TJSONBindings JSONBindingsOf(const QMetaObject *aMeta, const TJSONBindings &aBase,
                             std::initializer_list<JSONDataAttribute> aOwn);

// Declares the JSON table of a bound class (inside the class, after Q_OBJECT):
//   KOBU_JSON_PROPERTIES(TMyModel, TKOBUModelBase,
//       {"Bezeichnung1", "Bez1"}, {"Datum", "Datum", TJSONValueDataType::jvDateTime})
// Every named property must be a Q_PROPERTY of the class or a base. Floating-point
// properties name their kind, jvFloat or jvDateTime: TDateTime is a double to the
// meta-object system, so the kind cannot be derived from the type (the table refuses
// jvNone for them).
#define KOBU_JSON_PROPERTIES(ThisClass, BaseClass, ...)                                            \
public:                                                                                            \
    static const TJSONBindings &StaticJSONBindings()                                               \
    {                                                                                              \
        static const TJSONBindings table = JSONBindingsOf(                                         \
            &ThisClass::staticMetaObject, BaseClass::StaticJSONBindings(), {__VA_ARGS__});         \
        return table;                                                                              \
    }                                                                                              \
    const TJSONBindings &JSONBindings() const override                                             \
    {                                                                                              \
        return StaticJSONBindings();                                                               \
    }                                                                                              \
                                                                                                   \
private:

// Enumerations read from JSON are tolerant: the reader keeps an ordinal outside the
// enumeration as it came, reports it in ErrorState and writes it back unchanged, so one
// odd value from a peer never fails a whole document. An enumeration therefore has a
// fixed underlying type (any int is a value of the type) and is registered with Q_ENUM
// or Q_ENUM_NS; the property's write path (MEMBER, or a setter that checks nothing)
// takes any ordinal. What the program sets itself stays inside the enumeration: typed
// setters pass the value through CheckedEnum, by-name writes of bound controls through
// CheckEnumValue.

// Raises "Der Wert "<aValue>" passt nicht zur Eigenschaft <aProperty>".
[[noreturn]] void RaisePropertyValueError(const QString &aValue, const QString &aProperty);
// Raises that error when aOrdinal is none of aEnum's named values.
void CheckEnumValue(const QMetaEnum &aEnum, int aOrdinal, const QString &aProperty);
// aValue, when it is one of its enumeration's named values; raises otherwise.
template<class E> E CheckedEnum(E aValue, const char *aProperty)
{
    CheckEnumValue(QMetaEnum::fromType<E>(), int(aValue), QString::fromLatin1(aProperty));
    return aValue;
}
// True when aValue is one of its enumeration's named values.
template<class E> bool IsKnownEnumValue(E aValue)
{
    return QMetaEnum::fromType<E>().valueToKey(int(aValue)) != nullptr;
}

// Compact JSON text as the program stores and sends it: pairs in table order, every
// UTF-16 unit below 32 and above 127 written as a \u escape, so the text is ASCII.
class TJSONTextWriter
{
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(const QString &aKey);
    void String(const QString &aValue);

    // A point to come back to when a nested writer turns out to write nothing.
    struct Position
    {
        qsizetype size;
        bool first;
        bool pending;
    };
    Position Mark() const;
    void Rewind(const Position &aMark);

    const QString &Text() const { return fText; }
    QString TakeText() { return std::move(fText); }

    static void AppendEscaped(QString &aOut, const QString &aValue);

private:
    // Writes the separator a new value or key needs.
    void Prefix();

    QString fText;
    std::vector<bool> fFirst; // per open container: nothing written in it yet
    bool fPending = false;    // a key was written; its value comes next
};

// The text of a JSON value as the readers take it: a string's content, else the value's
// literal JSON text ("" for an absent value).
QString JSONValueText(const QJsonValue &aValue);
// The array or object under aKey of the object aValue. An absent key, or a value of
// another kind (also when aValue is no object), raises the JSON model's error.
QJsonArray JSONArrayAt(const QJsonValue &aValue, const QString &aKey);
QJsonObject JSONObjectAt(const QJsonValue &aValue, const QString &aKey);
// aValue as an object; any other kind raises the JSON model's conversion error.
QJsonObject JSONAsObject(const QJsonValue &aValue);
// aValue as an array; any other kind raises the JSON model's conversion error.
QJsonArray JSONAsArray(const QJsonValue &aValue);

// What a bound object wrote.
enum class TJSONWritten { Nothing, Object, Array };

// Base of every bound object: reads and writes itself as JSON.
class THvkJSONData : public THTMLInformationSource
{
    Q_OBJECT

public:
    explicit THvkJSONData(QObject *parent = nullptr);

    // Writes this object's JSON value; the base writes nothing.
    virtual TJSONWritten WriteJSON(TJSONTextWriter &aWriter) const;
    // Sets this object from a JSON value; the base does nothing.
    virtual void SetAsJSON(const QJsonValue &Value);

    // The JSON text of the object (empty when it writes nothing).
    QString GetAsJSONText() const;
    // The JSON value of the object (undefined when it writes nothing).
    QJsonValue GetAsJSON() const;
    // Parses aText and reads it; false when the text is not JSON (nothing is read).
    bool SetAsJSONText(const QString &aText);
};

// A JSON object bound to the class's property table.
class THvkJSONObjectData : public THvkJSONData
{
    Q_OBJECT

public:
    explicit THvkJSONObjectData(QObject *parent = nullptr);

    static const TJSONBindings &StaticJSONBindings();
    virtual const TJSONBindings &JSONBindings() const { return StaticJSONBindings(); }

    TJSONWritten WriteJSON(TJSONTextWriter &aWriter) const override;
    void SetAsJSON(const QJsonValue &Value) override;
    // Creates the object of a nested property that is still empty when the reader
    // reaches it; none in this class. The reader makes the result a child of this object.
    virtual THvkJSONObjectData *CreateJSONObjProp(const QJsonValue &Value);

    // The report of the last read that found keys missing or ordinals outside their
    // enumeration (not cleared by later reads).
    QString ErrorState;

protected:
    // Writes the pairs a class keeps outside its table, behind the table's pairs; none
    // in this class.
    virtual void WriteMoreJSON(TJSONTextWriter &aWriter) const;

private:
    void ReadProperty(const TJSONBinding &b, const QJsonObject &obj, QString &report);
};

// A JSON array of bound objects; list classes implement the element access.
class THvkJSONArrayData : public THvkJSONData, public IBasicInformationSources
{
    Q_OBJECT
    Q_INTERFACES(IBasicInformationSources)

public:
    explicit THvkJSONArrayData(QObject *parent = nullptr);

    void Clear() override = 0;
    virtual int Count() const = 0;
    // The element at Index; an index outside 0..Count-1 raises an error.
    virtual THvkJSONData *ItemAt(int Index) const = 0;
    // The class of the elements created on reading; none in the base.
    virtual const QMetaObject *ItemClass() const { return nullptr; }
    // Appends an element (the list takes ownership); returns its index.
    virtual int Add(THvkJSONData *Item) = 0;
    virtual void Remove(THvkJSONData *Item) = 0;

    TJSONWritten WriteJSON(TJSONTextWriter &aWriter) const override;
    void SetAsJSON(const QJsonValue &Value) override;

    int GetCount() const override { return Count(); }
    IBasicInformationSource *GetInfoItem(int idx) const override;
    void RemoveSource(int) override {}

protected:
    // A new element for the reader, made by the class's constructor without a master:
    // no owner is set here, but the defaults that the constructor sets do apply.
    virtual THvkJSONData *CreateItem() const = 0;
    // Raises the out-of-range error of ItemAt.
    [[noreturn]] static void RangeError(int Index);
    // Raises the error of an element of another class handed to Add.
    [[noreturn]] void WrongItemClass(const THvkJSONData *Item) const;
};

// An owning list of bound objects of class T.
template<class T> class THvkJSONList : public THvkJSONArrayData
{
public:
    explicit THvkJSONList(QObject *parent = nullptr)
        : THvkJSONArrayData(parent)
    {}

    void Clear() override { fItems.clear(); }
    int Count() const override { return int(fItems.size()); }
    THvkJSONData *ItemAt(int Index) const override { return Item(Index); }
    const QMetaObject *ItemClass() const override { return &T::staticMetaObject; }
    int Add(THvkJSONData *Item) override
    {
        T *typed = qobject_cast<T *>(Item);
        if (!typed)
            WrongItemClass(Item);
        return AddItem(std::unique_ptr<T>(typed));
    }
    void Remove(THvkJSONData *Item) override
    {
        for (auto it = fItems.begin(); it != fItems.end(); ++it) {
            if (it->get() == Item) {
                fItems.erase(it);
                return;
            }
        }
    }

    T *Item(int Index) const
    {
        if (Index < 0 || Index >= Count())
            RangeError(Index);
        return fItems[size_t(Index)].get();
    }
    virtual int AddItem(std::unique_ptr<T> aItem)
    {
        fItems.push_back(std::move(aItem));
        return Count() - 1;
    }
    // Removes the element at Index and hands it to the caller.
    std::unique_ptr<T> Extract(int Index)
    {
        Item(Index);
        auto item = std::move(fItems[size_t(Index)]);
        fItems.erase(fItems.begin() + Index);
        return item;
    }
    void Move(int aFrom, int aTo)
    {
        Item(aFrom);
        Item(aTo);
        auto item = std::move(fItems[size_t(aFrom)]);
        fItems.erase(fItems.begin() + aFrom);
        fItems.insert(fItems.begin() + aTo, std::move(item));
    }
    int IndexOf(const T *aItem) const
    {
        for (size_t i = 0; i < fItems.size(); ++i) {
            if (fItems[i].get() == aItem)
                return int(i);
        }
        return -1;
    }

protected:
    THvkJSONData *CreateItem() const override { return new T(); }
    std::vector<std::unique_ptr<T>> &Items() { return fItems; }

private:
    std::vector<std::unique_ptr<T>> fItems;
};
