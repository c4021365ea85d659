#include "platform/PlatformLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(platformLog, "volmirax.platform", QtInfoMsg)
