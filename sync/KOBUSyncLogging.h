#pragma once

#include <QLoggingCategory>

// The logging categories of kobu_sync, declared here only.
// kobu.sync.local: the local files
Q_DECLARE_LOGGING_CATEGORY(lcLocalFiles)
