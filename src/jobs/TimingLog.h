#pragma once

#include <QString>

// Development helpers that log the time between calls. Each keeps its
// reference time in process-wide storage shared by all callers.

// Logs "<name>::(<ms>ms)" as the job queue's trace with the time since the last
// call (or restart) and returns it in whole milliseconds; restart only resets.
int printTimeCost(const char* name, bool restart = false);

// With init, sets the unit ("ms" for milliseconds, anything else for raw
// clock ticks) and starts measuring; otherwise logs the interval since the
// start under the given name. restart starts measuring again afterwards.
void printInterval(const QString& name, bool init = false, bool restart = false);
