/*
 * Gives typed access to the single contact model that the module holds.
 */
#include "KOBUModuleObjWContext.h"

#include "HvkJSONObjects.h"

QString TKOBUModuleObjWContexts::Category() const
{
    return QStringLiteral("Adressen");
}

TKOBUModelWithContexts *TKOBUModuleObjWContexts::TheObject() const
{
    // The cast yields null when the model is of another class.
    return qobject_cast<TKOBUModelWithContexts *>(Models().Value(QString()));
}

void TKOBUModuleObjWContexts::SetTheObject(TKOBUModelWithContexts *Value)
{
    Models().Clear();
    Models().AddOrSetValue(QString(), Value);
}

QObject *TKOBUModuleObjWContexts::TheObjectObject() const
{
    return TheObject();
}
