#include "KOBUSyncMessageRouting.h"

#include "KOBUDlgMessage.h"
#include "KOBUSyncClientController.h"

void RouteSyncMessagesToDialogs()
{
    KOBUSyncMessages::Service::Set(KOBUSyncMessages::Sink(
        [](const QString &aText) { ShowMsgDlg(aText, false, QStringLiteral("Fehler...")); }));
}
