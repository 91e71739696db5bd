#include "KOBUModelTournament.h"

#include "KOBUDateFormat.h"
#include "KOBUModelProjectVersions.h"

QString THvkKobuTournamentData::GetKey() const
{
    if (const auto *version = qobject_cast<const TKOBUModelProjectVersion *>(MasterModel()))
        return version->GetKey();
    return QStringLiteral("????");
}

QString THvkKobuTournamentPartDefCatalog::GetKey() const
{
    return QStringLiteral("CAT") + FormatDateTime(QStringLiteral("yyyy-mm-dd"), ValidFrom);
}
