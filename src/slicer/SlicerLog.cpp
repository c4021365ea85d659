#include "slicer/SlicerLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(slicerLog, "volmirax.slicer", QtInfoMsg)
