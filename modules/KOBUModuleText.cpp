/*
 * Links a text module to its text model and fetches text blocks from the show that is the model's
 * master.
 */
#include "KOBUModuleText.h"

#include "KOBUModelText.h"
#include "KOBUModelTournament.h"

QString TKOBUModuleTournamentText::Category() const
{
    return QStringLiteral("Texte");
}

void TKOBUModuleTournamentText::SetTextModel(TKOBUModelText *Value)
{
    FTextModel = Value;
    Models().AddOrSetValue(QString(), Value);
}

std::optional<QList<TKOBUModelBase *>>
TKOBUModuleTournamentText::GetBuildingBlocks(const QString &aPropertyName)
{
    for (TKOBUModelBase *model : Models().Values()) {
        if (!qobject_cast<TKOBUModelText *>(model))
            continue;
        // The first text model decides: if its master is no show, the answer is none and later
        // models are not tried.
        if (auto *show = qobject_cast<THvkKobuTournamentData *>(model->MasterModel()))
            return show->GetBuildingBlocks(aPropertyName);
        return std::nullopt;
    }
    return std::nullopt;
}

QObject *TKOBUModuleTournamentText::TextModelObject() const
{
    return FTextModel;
}
