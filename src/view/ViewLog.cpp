#include "view/ViewLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(viewLog, "volmirax.view", QtInfoMsg)
