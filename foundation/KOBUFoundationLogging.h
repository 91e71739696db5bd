#pragma once

#include <QLoggingCategory>

// The logging categories of kobu_foundation, declared here only.
// kobu.foundation.values: values and their XML forms
Q_DECLARE_LOGGING_CATEGORY(lcValues)
