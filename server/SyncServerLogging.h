#pragma once

#include <QLoggingCategory>

// The logging categories of kobu_syncserver, declared here only.
// kobu.server: the HTTP front
Q_DECLARE_LOGGING_CATEGORY(lcSyncServer)
// kobu.server.functions: the sync functions
Q_DECLARE_LOGGING_CATEGORY(lcSyncFunctions)
// kobu.server.store: the storage
Q_DECLARE_LOGGING_CATEGORY(lcSyncStore)
