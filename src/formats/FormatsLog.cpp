#include "formats/FormatsLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(formatsLog, "volmirax.formats", QtInfoMsg)
