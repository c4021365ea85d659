#include "supportmode/SupportModeLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(supportModeLog, "volmirax.supportmode", QtInfoMsg)
