#pragma once

#include "KOBUModelsBase.h"

#include <QObject>
#include <QString>

// Reads and writes the models of a module by model key (the empty key is the main
// model). Holds the module's dictionary without owning it.
class TKOBUModelSource
{
public:
    explicit TKOBUModelSource(const TKOBUModelDictionary *AModelList)
        : FModelList(AModelList)
    {}

    // The model under aModel, or none for an unknown key.
    TKOBUModelBase *Model(const QString &aModel) const
    {
        return FModelList ? FModelList->Value(aModel) : nullptr;
    }

private:
    const TKOBUModelDictionary *FModelList;
};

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
