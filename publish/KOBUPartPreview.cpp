#include "KOBUPartPreview.h"

#include "HvkUtilHTMLForms.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

QString PartPreviewHTML(THvkKobuTournamentPartData *aPart)
{
    THvkKobuTournamentData *show = aPart ? aPart->Tournament() : nullptr;
    if (!show)
        return {};
    // Loaded afresh: the settings' form may have changed since the show cached it.
    TMergableHTML form(&HTMLInformationFactory());
    form.LoadFromString(show->Settings()->FormPart()->HTML);
    return form.MergeHTMLBodyOnly(aPart).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}
