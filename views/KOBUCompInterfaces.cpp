/*
 * Turns a model key and a property name into a read or write through Qt's meta-object system, so
 * that controls need no knowledge of the concrete model classes. The public getters and setters
 * are thin: getters go through Read, setters through Write, and both first resolve the key with
 * Lookup and then the name with propertyOf. Values travel as QVariant, and the conversion to the
 * requested type happens at the end of a read or inside the property write. A key without a model
 * leads to a default or a skipped write, while an unknown key or name throws.
 */
#include "KOBUCompInterfaces.h"

#include "HvkJSONData.h"
#include "KOBUError.h"

// The enumeration test has to come before the switch, because an enum property has its own meta
// type id and would otherwise end as pkOther. Bool is reported as pkEnumeration too, so callers
// cannot tell the two apart by the kind.
TKOBUPropertyKind PropertyKindOf(const QMetaProperty &aProperty)
{
    if (!aProperty.isValid())
        return TKOBUPropertyKind::pkUnknown;
    if (aProperty.isEnumType())
        return TKOBUPropertyKind::pkEnumeration;
    switch (aProperty.metaType().id()) {
    case QMetaType::Bool:
        return TKOBUPropertyKind::pkEnumeration;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
        return TKOBUPropertyKind::pkInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TKOBUPropertyKind::pkInt64;
    case QMetaType::Double:
    case QMetaType::Float:
        return TKOBUPropertyKind::pkFloat;
    case QMetaType::QString:
        return TKOBUPropertyKind::pkString;
    default:
        break;
    }
    // Each pointer class has a meta type id of its own, so object properties are recognised by
    // this flag instead of by a case above.
    if (aProperty.metaType().flags() & QMetaType::PointerToQObject)
        return TKOBUPropertyKind::pkClass;
    return TKOBUPropertyKind::pkOther;
}

namespace {

// Throws instead of returning an invalid property, so callers can use the result without testing
// it.
QMetaProperty propertyOf(const TKOBUModelBase *aModel, const QString &AProperty)
{
    const QMetaProperty p = FindPropertyByName(aModel->metaObject(), AProperty);
    if (!p.isValid())
        throw EKOBUError(
            QStringLiteral("Unbekannte Eigenschaft \"%1\" in %2")
                .arg(AProperty, QString::fromLatin1(aModel->metaObject()->className())));
    return p;
}

} // namespace

TKOBUModelBase *TKOBUModelSource::Lookup(const QString &aOperation, const QString &aModel) const
{
    // The key is tested separately because Value() gives a null pointer both for an unknown key
    // and for a key that holds no model; only the first is an error here.
    if (!FModelList || !FModelList->ContainsKey(aModel))
        throw EKOBUError(QStringLiteral("KOBUModelSource ") + aOperation +
                         QStringLiteral(" asked for missing ") + aModel);
    return FModelList->Value(aModel);
}

QVariant TKOBUModelSource::Read(const QString &aOperation, const QString &aModel,
                                const QString &AProperty, bool &aFound) const
{
    TKOBUModelBase *model = Lookup(aOperation, aModel);
    // False means only that the key holds no model; the getters then use their default. A missing
    // key or property has thrown by then.
    aFound = model != nullptr;
    if (!model)
        return {};
    return propertyOf(model, AProperty).read(model);
}

void TKOBUModelSource::Write(const QString &aOperation, const QString &aModel,
                             const QString &AProperty, const QVariant &aValue)
{
    TKOBUModelBase *model = Lookup(aOperation, aModel);
    if (!model)
        return;
    const QMetaProperty p = propertyOf(model, AProperty);
    if (p.isEnumType()) {
        // The property itself takes any ordinal (the JSON reader keeps unknown ones);
        // what the user sets must be one of the named values.
        QVariant ordinal = aValue;
        // Two conversions: the first brings the value, such as the text of a name, to the
        // enumeration's type, the second yields its ordinal for the check. The copy is used for
        // checking only; the write below gets aValue itself.
        if (!ordinal.convert(p.metaType()) || !ordinal.convert(QMetaType::fromType<int>()))
            RaisePropertyValueError(aValue.toString(), AProperty);
        CheckEnumValue(p.enumerator(), ordinal.toInt(), AProperty);
    }
    // The write fails when the value does not convert to the property's type, for example "abc"
    // for an int property, or when the property is read-only.
    if (!p.write(model, aValue))
        RaisePropertyValueError(aValue.toString(), AProperty);
}

QString TKOBUModelSource::GetValueStr(const QString &aModel, const QString &AProperty) const
{
    bool found = false;
    const QVariant v = Read(QStringLiteral("GetValueStr"), aModel, AProperty, found);
    return found ? v.toString() : QStringLiteral("undefined");
}

int TKOBUModelSource::GetValueInt(const QString &aModel, const QString &AProperty) const
{
    bool found = false;
    const QVariant v = Read(QStringLiteral("GetValueInt"), aModel, AProperty, found);
    // A value that does not convert gives 0, not -999, which stands for a key without a model.
    return found ? v.toInt() : -999;
}

double TKOBUModelSource::GetValueFloat(const QString &aModel, const QString &AProperty) const
{
    bool found = false;
    const QVariant v = Read(QStringLiteral("GetValueFloat"), aModel, AProperty, found);
    return found ? v.toDouble() : -9.99;
}

TDateTime TKOBUModelSource::GetValueDate(const QString &aModel, const QString &AProperty) const
{
    bool found = false;
    const QVariant v = Read(QStringLiteral("GetValueDate"), aModel, AProperty, found);
    return found ? v.toDouble() : 0;
}

bool TKOBUModelSource::GetValueBool(const QString &aModel, const QString &AProperty) const
{
    bool found = false;
    const QVariant v = Read(QStringLiteral("GetValueBool"), aModel, AProperty, found);
    // The type is tested as well, so an int property holding 1 gives false instead of being
    // converted to true.
    return found && v.typeId() == QMetaType::Bool && v.toBool();
}

TKOBUPropertyKind TKOBUModelSource::GetValueType(const QString &aModel,
                                                 const QString &AProperty) const
{
    TKOBUModelBase *model = Lookup(QStringLiteral("GetValueType"), aModel);
    if (!model)
        return TKOBUPropertyKind::pkUnknown;
    return PropertyKindOf(propertyOf(model, AProperty));
}

void TKOBUModelSource::SetValueStr(const QString &aModel, const QString &AProperty,
                                   const QString &AValue)
{
    Write(QStringLiteral("SetValueStr"), aModel, AProperty, AValue);
}

void TKOBUModelSource::SetValueInt(const QString &aModel, const QString &AProperty, int Value)
{
    Write(QStringLiteral("SetValueInt"), aModel, AProperty, Value);
}

void TKOBUModelSource::SetValueFloat(const QString &aModel, const QString &AProperty, double Value)
{
    Write(QStringLiteral("SetValueFloat"), aModel, AProperty, Value);
}

void TKOBUModelSource::SetValueDate(const QString &aModel, const QString &AProperty,
                                    TDateTime Value)
{
    Write(QStringLiteral("SetValueDate"), aModel, AProperty, Value);
}

void TKOBUModelSource::SetValueBool(const QString &aModel, const QString &AProperty, bool Value)
{
    Write(QStringLiteral("SetValueBool"), aModel, AProperty, Value);
}
