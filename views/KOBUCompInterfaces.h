#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelsBase.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>

// The kind of a model property, as the bound controls distinguish them. Booleans are
// enumerations.
enum class TKOBUPropertyKind {
    pkUnknown,
    pkInteger,
    pkEnumeration,
    pkFloat,
    pkString,
    pkInt64,
    pkClass,
    pkOther
};

// Reads and writes the properties of a module's models by model key (the empty key
// is the main model) and property name (without regard to letter case). Holds the
// module's dictionary without owning it.
//
// Every getter and setter raises "KOBUModelSource <operation> asked for missing <key>"
// for a key that is not in the dictionary; a key that holds no model gives the
// operation's default, and a setter then writes nothing. An unknown property name
// raises an error too.
class TKOBUModelSource
{
public:
    explicit TKOBUModelSource(const TKOBUModelDictionary *AModelList)
        : FModelList(AModelList)
    {}

    // The model under aModel, or none for an unknown key (never raises).
    TKOBUModelBase *Model(const QString &aModel) const
    {
        return FModelList ? FModelList->Value(aModel) : nullptr;
    }

    QString GetValueStr(const QString &aModel, const QString &AProperty) const;    // "undefined"
    int GetValueInt(const QString &aModel, const QString &AProperty) const;        // -999
    double GetValueFloat(const QString &aModel, const QString &AProperty) const;   // -9.99
    TDateTime GetValueDate(const QString &aModel, const QString &AProperty) const; // 0
    bool GetValueBool(const QString &aModel, const QString &AProperty) const;      // false
    TKOBUPropertyKind GetValueType(const QString &aModel, const QString &AProperty) const;

    void SetValueStr(const QString &aModel, const QString &AProperty, const QString &AValue);
    void SetValueInt(const QString &aModel, const QString &AProperty, int Value);
    void SetValueFloat(const QString &aModel, const QString &AProperty, double Value);
    void SetValueDate(const QString &aModel, const QString &AProperty, TDateTime Value);
    void SetValueBool(const QString &aModel, const QString &AProperty, bool Value);

private:
    // The model under the key (none when the key holds no model); raises for a key
    // that is not in the dictionary.
    TKOBUModelBase *Lookup(const QString &aOperation, const QString &aModel) const;
    QVariant Read(const QString &aOperation, const QString &aModel, const QString &AProperty,
                  bool &aFound) const;
    void Write(const QString &aOperation, const QString &aModel, const QString &AProperty,
               const QVariant &aValue);

    const TKOBUModelDictionary *FModelList;
};

// The kind of a property as the controls see it.
TKOBUPropertyKind PropertyKindOf(const QMetaProperty &aProperty);

// A control bound to a model property. Bound controls are QObjects that declare
// Q_INTERFACES(IKOBUModelEdit) and register with their frame.
class IKOBUModelEdit
{
public:
    virtual ~IKOBUModelEdit() = default;
    virtual void SetSource(TKOBUModelSource *ASource) = 0;
    // Shows the bound property's current value.
    virtual void Model2Edit() = 0;
    // Writes the control's value to the bound property.
    virtual void Edit2Model() = 0;
};

#define IKOBUModelEdit_iid "{D5638CE0-2C3A-44A0-A6E0-C0BDFC6C9DB9}"
Q_DECLARE_INTERFACE(IKOBUModelEdit, IKOBUModelEdit_iid)
