#include "KOBUSyncMessageRouting.h"

#include "KOBUDlgMessage.h"
#include "KOBUSyncClientController.h"

void RouteSyncMessagesToDialogs()
{
    KOBUSyncMessages::SetSink(
        [](const QString &aText) { ShowMsgDlg(aText, false, QStringLiteral("Fehler...")); });
}
