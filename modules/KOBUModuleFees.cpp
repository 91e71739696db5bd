/*
 * Names the category that TKOBUModuleProject::CategoriesToShow lists as "Gebühren".
 */
#include "KOBUModuleFees.h"

QString TKOBUModuleTournamentFees::Category() const
{
    return QStringLiteral("Gebühren");
}
