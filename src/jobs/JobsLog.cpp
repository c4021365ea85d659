#include "jobs/JobsLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(jobsLog, "volmirax.jobs", QtInfoMsg)
