#pragma once

#include <QLoggingCategory>

// The logging categories of kobu_syncclient, declared here only.
// kobu.sync: the sync client: connections, requests, messages to the user
Q_DECLARE_LOGGING_CATEGORY(lcSyncClient)
