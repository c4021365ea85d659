#pragma once

#include "formats/CalcTimePara.h"

#include <cstdint>
#include <string>

// One small print job and the print time that each printer row's estimator
// gives for it, worked out by hand from the estimators' formulas (the
// motion times of one layer are noted beside the figures).
//
// 10 layers of 0.05 mm, 2 of them bottom layers exposed 20 s, the others
// 2.25 s; 1.25 s off time; 6 mm lift at 2 mm/s, retract at 3 mm/s. The
// staged job adds two transition layers and lifts in two stages: bottom
// 2 mm at 1 mm/s then 4 mm at 3 mm/s (retract 1 then 3 mm/s), normal
// 1.5 mm at 1.5 mm/s then 3.5 mm at 3 mm/s (retract 1.5 then 3 mm/s).
class WorkedPrintJob
{
public:
    static CalcTimePara parameters(bool staged);
    // Whether the row's estimator times staged lifts differently.
    static bool stagesMatter(int row);
    // Seconds the estimator of printer row `row` gives for the job.
    static int64_t seconds(int row, bool staged);
};
