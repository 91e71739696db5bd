/*
 * Gives every login model the same fixed key, whatever its user.
 */
#include "KOBUModelLogin.h"

QString TKOBUModelLogin::GetKey() const
{
    return QStringLiteral("settings");
}
