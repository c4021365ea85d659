#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "formats/CalcTimePara.h"

// Print-time estimators, one per printer family, in whole seconds. They share
// process-wide state (speed_half, the frame-time map) and run on one thread
// at a time. Inputs with a speed that is not a positive finite number, or
// that give no finite non-negative total, estimate 0.
int64_t calcPrintTime_qfs(const CalcTimePara& para);
int64_t calcPrintTime_halfSpeedTail(const CalcTimePara& para);
int64_t calcPrintTime_halfSpeedTailClosed(const CalcTimePara& para);
int64_t calcPrintTime_slowStart(const CalcTimePara& para);
int64_t calcPrintTime_slowStartNamed(const CalcTimePara& para);
int64_t calcPrintTime_frameTime(const CalcTimePara& para);
int64_t calcPrintTime_quarterSplit(const CalcTimePara& para);
int64_t calcPrintTime_symStages(const CalcTimePara& para);
int64_t calcPrintTime_stepperSim(const CalcTimePara& para);

// Frame time in milliseconds by machine name; grows by a 0.0 entry for every
// name calcPrintTime_frameTime looks up and does not find.
std::map<std::string, double>& machine_frametime_map();
