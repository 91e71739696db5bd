/*
 * Forwards connection news to the controller's callback; without one, drops it.
 */
#include "HvSyncClientConnectorAbstract.h"

void THvSyncClientConnectorBase::InformMe(const QString &AMessage, bool LoggedIn)
{
    if (FInfoProc)
        FInfoProc(AMessage, LoggedIn);
}
