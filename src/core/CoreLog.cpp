#include "core/CoreLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(coreLog, "volmirax.core", QtInfoMsg)
