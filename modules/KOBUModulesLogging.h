#pragma once

#include <QLoggingCategory>

// The logging categories of kobu_modules, declared here only.
// kobu.modules: the application logic
Q_DECLARE_LOGGING_CATEGORY(lcModules)
