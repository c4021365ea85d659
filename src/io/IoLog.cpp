#include "io/IoLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(ioLog, "volmirax.io", QtInfoMsg)
