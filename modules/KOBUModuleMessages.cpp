/*
 * Passes messages and alerts to the installed route, or to the log when the route or the needed
 * function is absent.
 */
#include "KOBUModuleMessages.h"

#include "KOBUModulesLogging.h"

std::shared_ptr<const TKOBUModuleMessageRoute>
KOBUModuleMessages::Route(TKOBUModuleMessageRoute aRoute)
{
    return std::make_shared<const TKOBUModuleMessageRoute>(std::move(aRoute));
}

int KOBUModuleMessages::Message(const QString &aText, bool aWithCancel, const QString &aCaption,
                                bool aIgnoreKeys)
{
    // This shared pointer keeps the route alive during the call, even if another thread replaces
    // it meanwhile.
    const std::shared_ptr<const TKOBUModuleMessageRoute> route = Service::Get();
    if (route && route->Message)
        return route->Message(aText, aWithCancel, aCaption, aIgnoreKeys);
    qCWarning(lcModules).noquote() << "message without a dialog:" << aCaption << aText;
    // Cancel is the cautious answer: ActiveTournamentModule then overwrites nothing.
    return 2;
}

void KOBUModuleMessages::Alert(const QString &aText, const QString &aCaption)
{
    const std::shared_ptr<const TKOBUModuleMessageRoute> route = Service::Get();
    if (route && route->Alert)
        route->Alert(aText, aCaption);
    else
        qCWarning(lcModules).noquote() << "alert without a dialog:" << aCaption << aText;
}
