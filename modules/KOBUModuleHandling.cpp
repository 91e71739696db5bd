/*
 * Offers a project's newest version module, followed by its sub modules, for display. The version
 * list behind it is built lazily, so even asking for the last version creates it.
 */
#include "KOBUModuleHandling.h"

TKOBUModuleTournamentHandling::~TKOBUModuleTournamentHandling() = default;

void TKOBUModuleTournamentHandling::AddModulesToShow(QList<TKOBUModuleBase *> &where)
{
    TKOBUModuleTournamentVersion *last = LastVersion();
    if (!last)
        return;
    where.append(last);
    where.append(last->SubModules());
}

TKOBUModuleTournamentVersions *TKOBUModuleTournamentHandling::Versions()
{
    if (!FVersions)
        FVersions = std::make_unique<TKOBUModuleTournamentVersions>(Controller(), false);
    return FVersions.get();
}
