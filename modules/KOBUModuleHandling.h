#pragma once

#include "KOBUModuleVersions.h"

#include <memory>

// The version handling of a project: its version modules. Nothing pushes versions into
// it yet, so it lists nothing.
class TKOBUModuleTournamentHandling : public TKOBUModuleBase
{
    Q_OBJECT

public:
    using TKOBUModuleBase::TKOBUModuleBase;
    ~TKOBUModuleTournamentHandling() override;

    // The last version and its sub modules; nothing without one (never itself).
    void AddModulesToShow(QList<TKOBUModuleBase *> &where) override;

    // Created on first access, not owning, with the handling's parent as controller.
    TKOBUModuleTournamentVersions *Versions();
    TKOBUModuleTournamentVersion *LastVersion() { return Versions()->Last(); }

private:
    std::unique_ptr<TKOBUModuleTournamentVersions> FVersions;
};
