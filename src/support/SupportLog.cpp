#include "support/SupportLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(supportLog, "volmirax.support", QtInfoMsg)
