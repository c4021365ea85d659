#pragma once

#include "driver/ResinPara.h"

#include <map>
#include <string>

// Defaults a new resin record starts from: the resin property, and the
// slicing parameters of each printer model keyed by its exact row name.
extern const ResinProperty BasicResinProperty;
extern const std::map<std::string, MachineSlicePara> LumoraBasicResinMap;
