#include "layout/LayoutLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(layoutLog, "volmirax.layout", QtInfoMsg)
