#include "geometry/GeometryLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(geometryLog, "volmirax.geometry", QtInfoMsg)
