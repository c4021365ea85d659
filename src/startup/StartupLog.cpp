#include "startup/StartupLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(startupLog, "volmirax.startup", QtInfoMsg)
