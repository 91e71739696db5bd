/*
 * Defines the categories, whose messages show from info level up by default.
 */
#include "SyncServerLogging.h"

Q_LOGGING_CATEGORY(lcSyncServer, "kobu.server", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSyncFunctions, "kobu.server.functions", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSyncStore, "kobu.server.store", QtInfoMsg)
