#include "KOBUAppInfo.h"

#include "KOBUVersion.h"

#include <QStandardPaths>

QString KOBUProgramVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(KOBU_VERSION_MAJOR)
        .arg(KOBU_VERSION_MINOR)
        .arg(KOBU_VERSION_RELEASE)
        .arg(KOBU_VERSION_BUILD);
}

QString KOBULocalAppDataFolder()
{
    const QString overridden = qEnvironmentVariable("KOBU_APPDATA");
    if (!overridden.isEmpty())
        return overridden;
    // On Windows this is the user's local application-data folder; elsewhere the
    // per-user data folder (~/.local/share) plays that role.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
