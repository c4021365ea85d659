/*
 * Turns the values of a print summary into a total print time and writes it back into that
 * summary. The motion of a normal and of a bottom layer is worked out first, then joined with the
 * rests or the light-off time, and finally multiplied by the layer counts. Machine types found in
 * a small table take a one-stage lift formula with a correction factor, others a two-stage one.
 * Speeds are per minute, hence the factors of 60.
 */
#include "slicer/PrintTimeEstimate.h"

#include "settings/CurrentMachinePara.h"

#include <QHash>

#include <algorithm>

namespace {

// The defaults are neutral: share 0, ratio 1 and scale 1 give a correction factor of exactly 1 in
// motionTime.
struct MotionFactors
{
    float motionShare = 0.0f;
    float motionRatio = 1.0f;
    float motionScale = 1.0f;
};

const QHash<QString, MotionFactors>& motionFactorTable()
{
    static const QHash<QString, MotionFactors> table{
        {QStringLiteral("Kestrano Lumora Mono X"), {0.25f, 0.5f, 1.0f}},
        {QStringLiteral("Kestrano Lumora X"), {0.25f, 0.5f, 1.0f}},
        {QStringLiteral("Kestrano Lumora Mono"), {0.2f, 0.2f, 1.0f}},
        {QStringLiteral("Kestrano Lumora Mono SE"), {0.2f, 0.2f, 1.0f}},
    };
    return table;
}

// An opened file that does not store a rest time or a second lift or
// retract stage leaves it at -1, "unset": it adds no time and moves nothing.
// Taken as it stands, each unset rest would take a second a layer off the
// estimate and each unset stage shorten the move by a millimetre.
double unsetAsNothing(double value)
{
    return value > 0 ? value : 0.0;
}

} // namespace

double PrintTimeEstimate::motionTime(const PrintSummary& s, bool bottom)
{
    const QHash<QString, MotionFactors>& table = motionFactorTable();
    const auto factors = table.constFind(s.machineType);
    if (factors != table.constEnd()) {
        const double liftHeight = bottom ? s.bottomLayerLiftHeight : s.normalLayerLiftHeight;
        // A slow distance of 0 means the whole lift runs at lift speed: the term for the rest of
        // the lift then becomes zero.
        const double slow = s.zSlowUpDistance != 0.0 ? s.zSlowUpDistance : liftHeight;
        double t = 0.4;
        if (!bottom)
            t = slow * 60 / s.normalLayerLiftSpeed + (s.normalLayerLiftHeight - slow) * 60 / s.normalLayerDropSpeed
                + s.normalLayerLiftHeight * 60 / s.normalLayerDropSpeed + 0.4;
        else if (s.normalLayerDropSpeed > 0)
            t = slow * 60 / s.bottomLayerLiftSpeed + (s.bottomLayerLiftHeight - slow) * 60 / s.normalLayerDropSpeed
                + s.bottomLayerLiftHeight * 60 / s.normalLayerDropSpeed + 0.4;
        const float a = factors->motionShare, b = factors->motionRatio, c = factors->motionScale;
        // With share 0.25, ratio 0.5 and scale 1 this is (0.375 + 0.25) / 0.5 = 1.25, so a 10 s
        // move counts as 12.5 s.
        const float factor = ((1.0f - a) * b + c * a) / b * c;
        return double(factor) * t;
    }
    const float liftHeight = float(bottom ? s.bottomLayerLiftHeight : s.normalLayerLiftHeight);
    const float liftSpeed = float(bottom ? s.bottomLayerLiftSpeed : s.normalLayerLiftSpeed);
    const float liftHeight2 = float(unsetAsNothing(bottom ? s.bottomLayerLiftHeight2 : s.normalLayerLiftHeight2));
    const float liftSpeed2 = float(bottom ? s.bottomLayerLiftSpeed2 : s.normalLayerLiftSpeed2);
    const float dropSpeed = float(bottom ? s.bottomLayerDropSpeed : s.normalLayerDropSpeed);
    const float dropHeight2 = float(unsetAsNothing(bottom ? s.bottomLayerDropHeight2 : s.normalLayerDropHeight2));
    const float dropSpeed2 = float(bottom ? s.bottomLayerDropSpeed2 : s.normalLayerDropSpeed2);
    float t = 0.0f;
    // A stage without height or speed adds no time, which also keeps the division away from zero.
    if (liftHeight > 0.001f && liftSpeed > 0.001f)
        t += liftHeight * 60.0f / liftSpeed;
    if (liftHeight2 > 0.0f && liftSpeed2 > 0.0f)
        t += liftHeight2 * 60.0f / liftSpeed2;
    // The first retract stage covers what was lifted less the second stage's share: lifts of 5 and
    // 3 mm with a second drop of 2 mm leave 6 mm.
    const float d = liftHeight + liftHeight2 - dropHeight2;
    if (d > 0.001f && dropSpeed > 0.001f)
        t += d * 60.0f / dropSpeed;
    if (dropHeight2 > 0.0f && dropSpeed2 > 0.0f)
        t += dropHeight2 * 60.0f / dropSpeed2;
    return double(t);
}

bool PrintTimeEstimate::update(PrintSummary& s, double c)
{
    if (s.zSlowUpDistance < 0
        || (s.zSlowUpDistance > s.normalLayerLiftHeight && s.zSlowUpDistance > s.bottomLayerLiftHeight))
        s.zSlowUpDistance = 0;
    // The table formula divides by these speeds. On false, printTimeSeconds keeps its former
    // value, though the slow distance may already have been reset.
    if (s.normalLayerDropSpeed == 0 || s.normalLayerLiftSpeed == 0 || s.bottomLayerLiftSpeed == 0)
        return false;
    const double mn = motionTime(s, false);
    const double mb = motionTime(s, true);
    double gn, gb;
    if (s.printWaitMode == 0) {
        const double rests = unsetAsNothing(s.normalRestTimeBeforeLift) + unsetAsNothing(s.normalRestTimeAfterLift)
                             + unsetAsNothing(s.normalRestTimeAfterRetract);
        gn = mn + rests;
        gb = mb + rests;
    } else {
        // Here the light-off time spans the motion instead of adding to it: 8 s with 6 s of motion
        // counts as 8 s.
        gn = std::max(s.lightOffTime, mn);
        gb = std::max(s.bottomLightOffTime, mb);
    }
    // Counts from an opened file can be anything: their difference is
    // taken in double, where it cannot overflow.
    const double normalLayers = double(s.totalLayer) - double(s.bottomLayerCount);
    // For example 100 layers, 5 of them bottom, with c = 0, exposures of 2 and 30 s and gaps of 6
    // and 8 s give 8 * 95 + 38 * 5 = 950 s.
    s.printTimeSeconds =
        (c + s.normalExposureTime + gn) * normalLayers + (c + s.bottomLayerExposureTime + gb) * s.bottomLayerCount;
    return true;
}

double PrintTimeEstimate::compensationOf(const CurrentMachinePara& machine)
{
    return machine.bPrintTimeCompensationEnable ? double(float(machine.layerPrintTime)) : 0.0;
}
