#include "KOBUSyncLogging.h"

// From info level upwards messages appear by default; logging rules can change that.
Q_LOGGING_CATEGORY(lcLocalFiles, "kobu.sync.local", QtInfoMsg)
