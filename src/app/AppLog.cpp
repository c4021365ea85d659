#include "app/AppLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(appLog, "volmirax.app", QtInfoMsg)
