#pragma once

#include <QLoggingCategory>

// The logging categories of kobu_app, declared here only.
// kobu.app: the program: start, unexpected errors and their crash reports
Q_DECLARE_LOGGING_CATEGORY(lcApp)
