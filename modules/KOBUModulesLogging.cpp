/*
 * Defines the logging category; its debug messages are off by default.
 */
#include "KOBUModulesLogging.h"

Q_LOGGING_CATEGORY(lcModules, "kobu.modules", QtInfoMsg)
