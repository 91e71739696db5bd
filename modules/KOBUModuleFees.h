#pragma once

#include "KOBUModuleBase.h"

// The show's prices and fees, listed under "Gebühren"; holds the show under the empty key.
class TKOBUModuleTournamentFees : public TKOBUModuleBase
{
    Q_OBJECT

public:
    using TKOBUModuleBase::TKOBUModuleBase;

    // "Gebühren".
    QString Category() const override;
};
