/*
 * Estimates the whole seconds a print takes by adding up exposure, lift and retract moves and
 * waiting over the layers. Each estimator rejects unusable speeds, times the moves of one layer,
 * and spreads that over bottom, normal and, in some variants, transition layers. The variants
 * differ in the constants given to the move helpers, in how a move is split into slow and fast
 * parts, and in the shortest wait. Totals leave through toSeconds, which turns an unusable one
 * into 0. The helpers taking speed_half depend on call order, because it is process-wide state.
 */
#include "formats/calcPrintTime.h"

#include <cmath>
#include <initializer_list>

#include "formats/Marlin_Time.h"
#include "formats/Planer_Funs.h"

namespace {

// Printers whose firmware timing the estimators single out.
const char* const kQuillonShortName = "Lumora Quillon";
const char* const kBramwelShortName = "Lumora Bramwel";
const char* const kHoplinShortName = "Lumora Hoplin";
const char* const kIvrelName = "Kestrano Lumora Ivrel";
const char* const kRanickName = "Kestrano Lumora Ranick";

// Zero, negative, infinite and NaN speeds all fail, so the estimators can leave with 0 before any
// move is timed with them.
bool usableSpeeds(std::initializer_list<float> speeds)
{
    for (float speed : speeds)
        if (!std::isfinite(speed) || speed <= 0.0f)
            return false;
    return true;
}

bool singleStageUsable(const CalcTimePara& p)
{
    return usableSpeeds({p.zup_speed, p.zdown_speed});
}

bool multiStageUsable(const CalcTimePara& p)
{
    return usableSpeeds({p.bott_0_up_speed, p.bott_1_up_speed, p.bott_0_down_speed,
                         p.bott_1_down_speed, p.normal_0_up_speed, p.normal_1_up_speed,
                         p.normal_0_down_speed, p.normal_1_down_speed});
}

// Only the speeds of the mode in use are checked, so unset speeds of the other mode do no harm.
// The estimators branch on the same test for exactly 1; the two must stay in step.
bool stagesUsable(const CalcTimePara& p)
{
    return p.multi_state_used == 1 ? multiStageUsable(p) : singleStageUsable(p);
}

// Whole seconds of a total; 0 for a total that is no usable time.
int64_t toSeconds(double total)
{
    // The upper bound lies below the int64_t limit of about 9.2e18, so the casts below stay
    // defined. The fraction is cut, not rounded: 59.9 gives 59.
    if (!std::isfinite(total) || total < 0.0 || total >= 4.0e18)
        return 0;
    return static_cast<int64_t>(static_cast<double>(static_cast<uint64_t>(total)));
}

int64_t toSeconds(float total)
{
    return toSeconds(static_cast<double>(total));
}

// Wait of one layer: the off time, or the firmware's minimum when shorter.
float layerWait(float offTime, double minimumMs)
{
    // The off time is in seconds and the minimum in milliseconds. With a minimum of 254, an off
    // time of 0.2 gives 200 and becomes 0.254, while 0.5 stays 0.5.
    return 1000.0f * offTime > minimumMs ? offTime : static_cast<float>(minimumMs / 1000.0);
}

// Bottom layers first (the first ceil(nb), at most N), then normal layers,
// summed one at a time.
int64_t countLayers(const CalcTimePara& p, double move, double settle)
{
    if (p.layer_count == 0)
        return 0;
    double total = 0.0;
    uint64_t i = 1;
    // With bott_layers 2.5 the test holds for i - 1 = 0, 1 and 2, so three layers get the bottom
    // time. The next loop goes on from the same i, so no layer is counted twice.
    for (; p.bott_layers > float(i - 1) && i <= p.layer_count; ++i)
        total += p.bott_time + move + settle + p.off_time;
    for (; i <= p.layer_count; ++i)
        total += p.exposure_time + move + settle + p.off_time;
    return toSeconds(total);
}

// Three quarters of the height are timed at full speed and one quarter at half speed: a lift of 8
// at speed 2 becomes 6 at 2 and 2 at 1.
float halfSpeedUp(const CalcTimePara& p)
{
    const float h = p.zup_height, vu = p.zup_speed;
    const float first = move_time_cal_v0(8, 0.75f * h, vu, 0.5f * vu);
    return first + move_time_cal(8, 0.25f * h, 0.5f * vu);
}

float halfSpeedDown(const CalcTimePara& p)
{
    // The retract is shorter than the lift by one layer thickness, since the part has grown by
    // that much.
    const float hd = p.zup_height - p.layer_thickness, vd = p.zdown_speed;
    const float first = move_time_cal(8, 0.75f * hd, vd);
    return first + move_time_cal_v0(8, 0.25f * hd, 0.5f * vd, vd);
}

// Two-stage lift and retract of one layer with move_time_cal2.
float stagedMotion(float a, float zt, float h0, float u0, float d0, float h1, float u1, float d1)
{
    // The retract takes the stages in reverse, and the layer thickness comes off its first piece.
    // With h0 = 3, h1 = 5 and zt = 0.05 it covers 4.95 at d1, then 3 at d0.
    return move_time_cal2(a, 0, h0, u0, 0) + move_time_cal2(a, u0, h1, u1, 1) +
           move_time_cal2(a, 0, h1 - zt, d1, 0) + move_time_cal2(a, d1, h0, d0, 2);
}

float bottomStaged(float a, const CalcTimePara& p)
{
    // The arguments are all floats, so a swapped pair would still compile; keep the order height,
    // up speed, down speed for each stage.
    return stagedMotion(a, p.layer_thickness, p.bott_0_height, p.bott_0_up_speed,
                        p.bott_0_down_speed, p.bott_1_height, p.bott_1_up_speed,
                        p.bott_1_down_speed);
}

float normalStaged(float a, const CalcTimePara& p)
{
    return stagedMotion(a, p.layer_thickness, p.normal_0_height, p.normal_0_up_speed,
                        p.normal_0_down_speed, p.normal_1_height, p.normal_1_up_speed,
                        p.normal_1_down_speed);
}

// Staged total shared by the frame-time and quarter-split estimators:
// transition layers move like bottom layers.
float stagedTotal(const CalcTimePara& p, float bottom, float normal, float w)
{
    // Transition layers are exposed for the mean of bottom and normal time. With 100 layers, nb =
    // 5, T = 10, tb = 30 and te = 2, C is 85 and exposure adds 150 + 160 + 170 = 480 seconds.
    const float nb = p.bott_layers, te = p.exposure_time, tb = p.bott_time;
    const float T = float(p.transition_layercount);
    const float C = float(p.layer_count) - nb - T;
    return nb * (bottom + w) + (tb + te) * T * 0.5f + tb * nb + te * C + (bottom + w) * T +
           C * (normal + w);
}

float singleStageTotal(const CalcTimePara& p, float up, float down, float w)
{
    const float N = float(p.layer_count), nb = p.bott_layers;
    return (N - nb) * p.exposure_time + nb * p.bott_time + N * (up + down + w);
}

int64_t slowStartTotal(const CalcTimePara& p, float up, float down, double minimumMs)
{
    return toSeconds(singleStageTotal(p, up, down, layerWait(p.off_time, minimumMs)));
}

// Fixed run-in of the quarter-split printer: the first 40 layers settle longer.
double quarterSplitRunIn(const CalcTimePara& p)
{
    const double nb = p.bott_layers, toff = p.off_time;
    // With nb = 6 and an off time of 1, 16 layers add 39 seconds each and the other 24 add 19
    // each, 1080 in all. From nb = 30 on, all 40 layers add the larger amount.
    if (nb + 10 < 40)
        return (40 - toff) * (nb + 10) + (40 - (nb + 10)) * (20 - toff);
    return (40 - toff) * 40;
}

// Symmetric-ramp lift (or retract) of one stage pair.
float symStagedUp(float h0, float u0, float h1, float u1)
{
    // speed_half is read anew after each helper call. The calls stand in separate statements
    // because the operands of a sum have no fixed order of evaluation, and merging them could read
    // speed_half too early.
    const float first = move_time_cal(2, h0, u0);
    const float second = move_time_cal_v0_reserve(2, h1, u1, speed_half);
    return first + second + move_time_cal_finish(2, speed_half);
}

float symStagedDown(float h1, float d1, float h0, float d0)
{
    // A retract that slows down between its stages is timed by one call over both; equal or rising
    // speeds are timed stage by stage.
    if (d1 > d0) {
        const float both = move_v0_time_cal(2, h1, d1, h0, d0);
        return both + move_time_cal_finish(2, speed_half);
    }
    const float first = move_time_cal(2, h1, d1);
    const float second = move_time_cal_v0_reserve(2, h0, d0, speed_half);
    return first + second + move_time_cal_finish(2, speed_half);
}

float symSingle(float h, float v)
{
    const float move = move_time_cal_sym(2, h, v);
    return move + move_time_cal_finish(2, speed_half);
}

}  // namespace

std::map<std::string, double>& machine_frametime_map()
{
    // Built on the first call and handed out by reference, so a frame time changed by a caller
    // holds for later estimates.
    static std::map<std::string, double> frameTimes = {{kIvrelName, 700.0}, {kRanickName, 1350.0}};
    return frameTimes;
}

int64_t calcPrintTime_qfs(const CalcTimePara& p)
{
    if (!singleStageUsable(p))
        return 0;
    const float up = move_time_cal(3.5f, p.zup_height, p.zup_speed);
    // The retract covers the full lift height here; the layer thickness is not taken off.
    const float down = move_time_cal(3.5f, p.zup_height, p.zdown_speed);
    return countLayers(p, double(up) + double(down), 0.3);
}

int64_t calcPrintTime_halfSpeedTail(const CalcTimePara& p)
{
    if (!singleStageUsable(p))
        return 0;
    const float up = halfSpeedUp(p);
    const float down = halfSpeedDown(p);
    return countLayers(p, double(up) + double(down), 0.25);
}

int64_t calcPrintTime_halfSpeedTailClosed(const CalcTimePara& p)
{
    if (!singleStageUsable(p))
        return 0;
    const float up = halfSpeedUp(p);
    const float move = up + halfSpeedDown(p);
    const float f = move + p.off_time + 0.25f;
    const float nb = p.bott_layers, te = p.exposure_time, tb = p.bott_time;
    // The last term is a flat correction that does not depend on the layer count: tb = 30 and te =
    // 2 give 140 - 20 = 120 seconds.
    const float total = (float(p.layer_count) - nb) * (te + f) + (f + tb) * nb +
                        static_cast<float>(5.0 * (tb - te) - 10.0 * te);
    return toSeconds(total);
}

int64_t calcPrintTime_slowStart(const CalcTimePara& p)
{
    if (!singleStageUsable(p))
        return 0;
    const float h = p.zup_height, hd = p.zup_height - p.layer_thickness;
    const float vu = p.zup_speed, vd = p.zdown_speed;
    // A lift of 10 at speed 5 is timed as 2 at speed 1 and 8 at speed 5. The products are formed
    // in double and then narrowed, unlike in calcPrintTime_slowStartNamed, so the last bits may
    // differ between the two.
    const float upFirst = move_time_cal2(4, 0, float(0.2 * h), float(0.2 * vu), 0);
    const float up = upFirst + move_time_cal2(4, float(0.2 * vu), float(0.8 * h), vu, 1);
    const float downFirst = move_time_cal2(4, 0, float(0.8 * hd), vd, 2);
    const float down = downFirst + move_time_cal2(4, 0, float(0.2 * hd), float(0.2 * vd), 0);
    return slowStartTotal(p, up, down, 254.0);
}

int64_t calcPrintTime_slowStartNamed(const CalcTimePara& p)
{
    if (!singleStageUsable(p))
        return 0;
    float a = 4;
    double minimumMs = 375.0;
    // The names must match in full; one with a prefix or other letter case keeps the defaults 4
    // and 375.
    if (p.machine_name == kQuillonShortName || p.machine_name == kBramwelShortName) {
        minimumMs = 254.0;
    } else if (p.machine_name == kHoplinShortName) {
        a = 2;
        minimumMs = 254.0;
    }
    const float h = p.zup_height, hd = p.zup_height - p.layer_thickness;
    const float vu = p.zup_speed, vd = p.zdown_speed;
    const float upFirst = move_time_cal2(a, 0, 0.2f * h, 0.2f * vu, 0);
    const float up = upFirst + move_time_cal2(a, 0.2f * vu, 0.8f * h, vu, 1);
    const float downFirst = move_time_cal2(a, 0, 0.8f * hd, vd, 2);
    const float down = downFirst + move_time_cal2(a, 0, 0.2f * hd, 0.2f * vd, 0);
    return slowStartTotal(p, up, down, minimumMs);
}

int64_t calcPrintTime_frameTime(const CalcTimePara& p)
{
    // An unknown name yields 0.0, so layerWait then returns any positive off time unchanged.
    const double frameMs = machine_frametime_map()[p.machine_name];
    if (!stagesUsable(p))
        return 0;
    const float w = layerWait(p.off_time, frameMs);
    if (p.multi_state_used == 1)
        return toSeconds(stagedTotal(p, bottomStaged(8, p), normalStaged(8, p), w));

    const float h = p.zup_height, hd = p.zup_height - p.layer_thickness;
    const float vu = p.zup_speed, vd = p.zdown_speed;
    // h is a float, so this is no integer division: a lift of 6 gives a first piece of 1.5.
    const float upFirst = move_time_cal2(8, 0, h * 25 / 100, vu * 50 / 100, 0);
    const float up = upFirst + move_time_cal2(8, vu * 50 / 100, h * 75 / 100, vu * 100 / 100, 1);
    const float downFirst = move_time_cal2(8, 0, hd * 75 / 100, vd * 100 / 100, 0);
    const float down = downFirst + move_time_cal2(8, vd * 100 / 100, hd * 25 / 100, vd * 50 / 100, 2);
    return toSeconds(singleStageTotal(p, up, down, w));
}

int64_t calcPrintTime_quarterSplit(const CalcTimePara& p)
{
    if (!stagesUsable(p))
        return 0;
    const float w = layerWait(p.off_time, 500.0);
    double total;
    if (p.multi_state_used == 1) {
        const float base = stagedTotal(p, bottomStaged(2, p), normalStaged(2, p), w);
        // toSeconds would turn a non-finite base into 0, and the run-in added below would then
        // pass for a real estimate.
        if (!std::isfinite(base))
            return 0;
        total = double(toSeconds(base));
    } else {
        const float h = p.zup_height, hd = p.zup_height - p.layer_thickness;
        const float vu = p.zup_speed, vd = p.zdown_speed;
        const float upFirst = move_time_cal2(2, 0, 0.25f * h, 0.25f * vu, 0);
        float up = upFirst + move_time_cal2(2, 0.25f * vu, 0.75f * h, vu, 1);
        // Above speed 3 each lift costs a flat half second more; exactly 3 adds nothing.
        if (vu > 3)
            up += 0.5f;
        const float downFirst = move_time_cal2(2, 0.25f * vd, 0.75f * hd, vd, 2);
        float down = downFirst + move_time_cal2(2, 0, 0.25f * hd, 0.25f * vd, 0);
        if (vd > 3)
            down += 0.5f;
        const float base = singleStageTotal(p, up, down, w);
        if (!std::isfinite(base))
            return 0;
        total = double(toSeconds(base));
        // Ten layers are raised from normal to mean exposure: tb = 30 and te = 2 add 10 * (16 - 2)
        // = 140 seconds. The staged branch needs no such term, as stagedTotal counts transition
        // layers itself.
        total += 10.0 * ((p.bott_time + p.exposure_time) * 0.5 - p.exposure_time);
    }
    return toSeconds(total + quarterSplitRunIn(p));
}

int64_t calcPrintTime_symStages(const CalcTimePara& p)
{
    if (!stagesUsable(p))
        return 0;
    const float w = layerWait(p.off_time, 354.0);
    const float N = float(p.layer_count), nb = p.bott_layers, te = p.exposure_time;
    const float tb = p.bott_time, T = float(p.transition_layercount);
    float total;
    if (p.multi_state_used != 1) {
        const float U = symSingle(p.zup_height, p.zup_speed);
        const float D = symSingle(p.zup_height, p.zdown_speed);
        if (nb < 0)
            total = (U + te + D + w) * N;
        else
            total = float(int64_t(N - nb)) * (te + U + D + w) + float(int64_t(nb)) * (U + tb + D + w);
        return toSeconds(total);
    }
    const float BU = symStagedUp(p.bott_0_height, p.bott_0_up_speed, p.bott_1_height, p.bott_1_up_speed);
    const float BD = symStagedDown(p.bott_1_height, p.bott_1_down_speed, p.bott_0_height,
                                   p.bott_0_down_speed);
    const float NU = symStagedUp(p.normal_0_height, p.normal_0_up_speed, p.normal_1_height,
                                 p.normal_1_up_speed);
    const float ND = symStagedDown(p.normal_1_height, p.normal_1_down_speed, p.normal_0_height,
                                   p.normal_0_down_speed);
    if (nb < 0) {
        // A negative nb cuts off the start of the exposure ramp. With nb = -2, T = 10, tb = 30 and
        // te = 2, the ramp starts at 24.4 and 8 layers average 13.2 seconds. The test also implies
        // T > 0, which the division needs.
        if (nb + T > 0)
            total = (tb - (-nb) * (tb - te) / T + te) * float(int64_t(nb + T)) * 0.5f +
                    te * (N - nb - T) + (NU + ND + w) * N;
        else
            total = (NU + te + ND + w) * N;
    } else {
        // Transition layers move like normal layers here, whereas stagedTotal gives them the
        // bottom motion.
        total = float(int64_t(nb)) * (BU + BD + tb + w) + (N - nb - T) * te + (te + tb) * T * 0.5f +
                float(int64_t(N - nb)) * (NU + ND + w);
    }
    return toSeconds(total);
}

int64_t calcPrintTime_stepperSim(const CalcTimePara& p)
{
    if (!stagesUsable(p))
        return 0;
    const float w = layerWait(p.off_time, 500.0);
    const float zt = p.layer_thickness;
    if (p.multi_state_used == 1) {
        const float gUp = Step_up_time(p.bott_0_height, p.bott_0_up_speed, p.bott_1_height, p.bott_1_up_speed);
        const float g = gUp + Step_down_time(p.bott_1_height - zt, p.bott_1_down_speed,
                                             p.bott_0_height, p.bott_0_down_speed) + w;
        const float fUp = Step_up_time(p.normal_0_height, p.normal_0_up_speed, p.normal_1_height,
                                       p.normal_1_up_speed);
        const float f = fUp + Step_down_time(p.normal_1_height - zt, p.normal_1_down_speed,
                                             p.normal_0_height, p.normal_0_down_speed) + w;
        const float nb = p.bott_layers, T = float(p.transition_layercount);
        const float r = float(p.layer_count) - nb - T;
        const float te = p.exposure_time, tb = p.bott_time;
        // The wait is already part of g and f, so it must not be added again.
        return toSeconds(te * r + (tb + te) * T * 0.5f + tb * nb + nb * g + T * g + r * f);
    }
    const float h = p.zup_height, hd = p.zup_height - zt;
    const float up = Step_up_time(0.25f * h, 0.25f * p.zup_speed, 0.75f * h, p.zup_speed);
    const float down = Step_down_time(0.75f * hd, p.zdown_speed, 0.25f * hd, 0.25f * p.zdown_speed);
    const float base = singleStageTotal(p, up, down, w);
    // Without this check a non-finite base would become 0 and the exposure correction alone would
    // be returned.
    if (!std::isfinite(base))
        return 0;
    double total = double(toSeconds(base));
    total += 10.0 * ((p.bott_time + p.exposure_time) * 0.5 - p.exposure_time);
    return toSeconds(total);
}
