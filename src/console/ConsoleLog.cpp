#include "console/ConsoleLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(consoleLog, "volmirax.console", QtInfoMsg)
