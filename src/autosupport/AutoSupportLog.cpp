#include "autosupport/AutoSupportLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(autoSupportLog, "volmirax.autosupport", QtInfoMsg)
