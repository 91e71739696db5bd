/*
 * Installs lambdas in two replaceable services, so that the sync client and the modules reach the
 * dialogs without calling them directly.
 */
#include "KOBUSyncMessageRouting.h"

#include "KOBUDlgMessage.h"
#include "KOBUModuleMessages.h"
#include "KOBUSyncClientController.h"

void RouteSyncMessagesToDialogs()
{
    KOBUSyncMessages::Service::Set(KOBUSyncMessages::Sink(
        [](const QString &aText) { ShowMsgDlg(aText, false, QStringLiteral("Fehler...")); }));
}

void RouteModuleMessagesToDialogs()
{
    // The first handler passes ShowMsgDlg's result back to the asking module; the alert has none.
    KOBUModuleMessages::Service::Set(KOBUModuleMessages::Route(
        {[](const QString &aText, bool aWithCancel, const QString &aCaption, bool aIgnoreKeys) {
             return ShowMsgDlg(aText, aWithCancel, aCaption, aIgnoreKeys);
         },
         [](const QString &aText, const QString &aCaption) {
             ShowAlertDlg(aText, aCaption);
         }}));
}
