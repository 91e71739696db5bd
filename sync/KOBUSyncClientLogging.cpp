/*
 * Defines the sync client's category; debug messages stay off unless logging rules enable them.
 */
#include "KOBUSyncClientLogging.h"

Q_LOGGING_CATEGORY(lcSyncClient, "kobu.sync", QtInfoMsg)
