#include "converter/support/WorkedPrintJob.h"

namespace {

struct Figure
{
    int64_t single;
    int64_t staged; // -1: the estimator has no staged lift
};

// Motion of one layer, lift + retract, in seconds:
// - rows 0-2, ramps of 3.5 mm/s^2 over the full 6 mm both ways: 3.2857 +
//   2.4286, 0.3 s settling: 2 x 20 + 8 x 2.25 + 10 x (5.7143 + 0.3 + 1.25).
// - rows 3-5, 8, 9 (slow start, the full names wait at least 375 ms) and
//   row 11: 5.86 + 4.26, wait 1.25 s: 2 x 20 + 8 x 2.25 + 10 x 11.37.
// - row 6, half-speed tails at 8 mm/s^2: 3.9062 + 2.7604, 0.25 s settling.
// - row 7, the same motion in the closed form, plus 5 (tb - te) - 10 te.
// - rows 10 and 14 (frame times 700 and 1350 ms): 4.1875 + 3.1617, waiting
//   1.25 and 1.35 s; staged 9.0750 a bottom or transition layer, 6.1764 a
//   normal one.
// - row 12, 2 mm/s^2 ramps: 6.1562 + 4.5602, base 177.66 truncated, plus
//   10 ((tb + te) / 2 - te) = 87.5 and the run-in 38.75 x 12 + 28 x 18.75;
//   staged 9.8642 and 7.1456, base 170.58.
// - row 13, symmetric ramps with braking: 4.0 + 3.5; staged 5.0 + 6.75 a
//   bottom layer, 3.8542 + 4.9583 a normal one.
// - row 15, the stepper simulation: 5.5380 + 3.7013, base 162.89 truncated
//   plus 87.5; staged 9.7048 a bottom or transition layer with its wait,
//   6.5757 a normal one.
const Figure figures[16] = {
    {130, -1}, {130, -1}, {130, -1}, {171, -1}, {171, -1}, {171, -1}, {139, -1}, {205, -1},
    {171, -1}, {171, -1}, {143, 161}, {171, -1}, {1255, 1160}, {145, 182}, {144, 162}, {250, 154},
};

} // namespace

CalcTimePara WorkedPrintJob::parameters(bool staged)
{
    CalcTimePara p;
    p.layer_count = 10;
    p.bott_layers = 2;
    p.bott_time = 20;
    p.exposure_time = 2.25f;
    p.off_time = 1.25f;
    p.layer_thickness = 0.05f;
    p.zup_height = 6;
    p.zup_speed = 2;
    p.zdown_speed = 3;
    if (staged) {
        p.multi_state_used = 1;
        p.transition_layercount = 2;
        p.bott_0_height = 2;
        p.bott_0_up_speed = 1;
        p.bott_0_down_speed = 3;
        p.bott_1_height = 4;
        p.bott_1_up_speed = 3;
        p.bott_1_down_speed = 1;
        p.normal_0_height = 1.5f;
        p.normal_0_up_speed = 1.5f;
        p.normal_0_down_speed = 3;
        p.normal_1_height = 3.5f;
        p.normal_1_up_speed = 3;
        p.normal_1_down_speed = 1.5f;
    }
    return p;
}

bool WorkedPrintJob::stagesMatter(int row)
{
    return row >= 0 && row < 16 && figures[row].staged >= 0;
}

int64_t WorkedPrintJob::seconds(int row, bool staged)
{
    if (row < 0 || row >= 16)
        return -1;
    return staged && figures[row].staged >= 0 ? figures[row].staged : figures[row].single;
}
