#include "dental/DentalLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(dentalLog, "volmirax.dental", QtInfoMsg)
