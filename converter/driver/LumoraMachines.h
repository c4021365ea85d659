#pragma once

#include "driver/MachineLcdMap.h"

// The built-in printer models. The default row answers every name the table
// does not know; the table itself is never changed after start-up.
extern const MachineLcd LumoraCutomMachine;
extern const MachineLcdMap LumoraMachineMap;
