#include "net/NetLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(netLog, "volmirax.net", QtInfoMsg)
