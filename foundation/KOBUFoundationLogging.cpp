/*
 * Defines the logging category that the header declares.
 */
#include "KOBUFoundationLogging.h"

Q_LOGGING_CATEGORY(lcValues, "kobu.foundation.values")
