#pragma once

#include "KOBUModuleBase.h"

class TKOBUModelWithContexts;

// One contact of a show (entries, billing, online administrator), listed under "Adressen".
class TKOBUModuleObjWContexts : public TKOBUModuleBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *TheObject READ TheObjectObject)

public:
    using TKOBUModuleBase::TKOBUModuleBase;

    // "Adressen".
    QString Category() const override;

    // The contact under the empty key, or none.
    TKOBUModelWithContexts *TheObject() const;
    // Makes Value the module's only model (under the empty key); not owned.
    void SetTheObject(TKOBUModelWithContexts *Value);

private:
    QObject *TheObjectObject() const;
};
