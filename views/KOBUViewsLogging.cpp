/*
 * Defines the logging categories; lcProjectView leaves out debug messages unless logging rules
 * enable them.
 */
#include "KOBUViewsLogging.h"

Q_LOGGING_CATEGORY(lcViews, "kobu.views")
Q_LOGGING_CATEGORY(lcLogin, "kobu.login")
Q_LOGGING_CATEGORY(lcCredentials, "kobu.credentials")
Q_LOGGING_CATEGORY(lcProjectView, "kobu.views.project", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "kobu.update")
