/*
 * Gives the category declared in the header its one definition.
 */
#include "KOBUAppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "kobu.app")
