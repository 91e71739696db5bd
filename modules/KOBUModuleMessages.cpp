#include "KOBUModuleMessages.h"

#include <QLoggingCategory>

#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcModules)

namespace {

std::mutex &routeMutex()
{
    static std::mutex m;
    return m;
}

TKOBUModuleMessageRoute &routeSlot()
{
    static TKOBUModuleMessageRoute route;
    return route;
}

TKOBUModuleMessageRoute currentRoute()
{
    std::lock_guard lock(routeMutex());
    return routeSlot();
}

} // namespace

TKOBUModuleMessageRoute KOBUModuleMessages::SetRoute(TKOBUModuleMessageRoute aRoute)
{
    std::lock_guard lock(routeMutex());
    return std::exchange(routeSlot(), std::move(aRoute));
}

int KOBUModuleMessages::Message(const QString &aText, bool aWithCancel, const QString &aCaption,
                                bool aIgnoreKeys)
{
    const TKOBUModuleMessageRoute route = currentRoute();
    if (route.Message)
        return route.Message(aText, aWithCancel, aCaption, aIgnoreKeys);
    qCWarning(lcModules).noquote() << "message without a dialog:" << aCaption << aText;
    return 2;
}

void KOBUModuleMessages::Alert(const QString &aText, const QString &aCaption)
{
    const TKOBUModuleMessageRoute route = currentRoute();
    if (route.Alert)
        route.Alert(aText, aCaption);
    else
        qCWarning(lcModules).noquote() << "alert without a dialog:" << aCaption << aText;
}
