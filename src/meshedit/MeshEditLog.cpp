#include "meshedit/MeshEditLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(meshEditLog, "volmirax.meshedit", QtInfoMsg)
