/*
 * Computes how long a move takes from acceleration, distance and speeds, choosing between a
 * profile that reaches the target speed and a shorter one that does not. Acceleration is a divisor
 * throughout, so it must not be zero. speed_half is shared by all callers: read it before the next
 * function that writes it runs.
 */
#include "formats/Planer_Funs.h"

#include <cmath>

float speed_half = 0.0f;

namespace {

// With a = 2, v = 4 and vs = 0, t is 2 and d is 4: s = 10 takes 6 / 4 + 2 = 3.5, while s = 1 takes
// 1 and leaves speed_half at 2.
float rampAndCruise(float a, float s, float v, float vs)
{
    const float t = std::fabs(v - vs) / a;
    const float d = static_cast<float>(0.5 * a * t * t);
    if (s > d) {
        speed_half = v;
        return (s - d) / v + t;
    }
    const float time = std::sqrt(2 * s / a);
    speed_half = a * time + vs;
    return time;
}

}  // namespace

float move_time_cal(float a, float s, float v)
{
    return rampAndCruise(a, s, v, 0.0f);
}

float move_time_cal1(float a, float s, float v)
{
    return rampAndCruise(a, s, v, 0.0f);
}

float move_time_cal_v0(float a, float s, float v, float vs)
{
    return rampAndCruise(a, s, v, vs);
}

float move_time_cal2(float a, float vs, float s, float v, int kind)
{
    double k = a / 2.0;
    if (a == 4.0f || a == 8.0f) {
        a = 4.0f;
        k = 2.0;
    }
    const float t1 = (v - vs) / a;
    const float d1 = static_cast<float>(vs * t1 + k * t1 * t1);
    if (kind == 0) {
        if (s >= d1)
            return t1 + (s - d1) / v;
    } else if (kind == 1 || kind == 2) {
        const float t2 = kind == 1 ? v / a : static_cast<float>((v - 0.2 * v) / a);
        const float d2 = static_cast<float>(v * t2 - k * t2 * t2);
        if (s >= d1 + d2)
            return t1 + t2 + (s - d1 - d2) / v;
    }
    return std::sqrt(2 * s / a);
}

// d spans two equal ramps, yet the result counts one ramp plus the cruise: a = 2, v = 4, s = 20
// gives 12 / 4 + 2 = 5. The other ramp lasts speed_half / a, which move_time_cal_finish yields for
// that speed.
float move_time_cal_sym(float a, float s, float v)
{
    const float t = v / a;
    const float d = a * t * t;
    if (s > d) {
        speed_half = v;
        return (s - d) / v + t;
    }
    const float time = std::sqrt(s / a);
    speed_half = a * time;
    return time;
}

float move_time_cal_v0_reserve(float a, float s, float v, float vs)
{
    const float t = std::fabs(v - vs) / a;
    const float d = 0.5f * a * t * t;
    if (s > d) {
        const float r = s - d - static_cast<float>(0.5 * a * (v / a) * (v / a));
        speed_half = v;
        return r > 0 ? t + r / v : t;
    }
    speed_half = 0.0f;
    return std::sqrt(2 * s / a);
}

float move_v0_time_cal(float a, float s, float v, float q, float vq)
{
    const float f = static_cast<float>(0.5 * a * (v / a) * (v / a));
    const float g = (v - vq) / a;
    const float e = static_cast<float>(0.5 * a * g * g);
    float l;
    if (s > f + e) {
        l = (s - f - e) / v + v / a + g;
        speed_half = vq;
    } else {
        const float u = 0.5f * vq + std::sqrt(std::fabs(2 * s - 0.5f * vq * vq));
        speed_half = u;
        l = (u - vq) / a + u / a;
    }
    const float m = static_cast<float>(0.5 * a * (vq / a) * (vq / a));
    if (q > m) {
        speed_half = vq;
        return (q - m) / vq + l;
    }
    speed_half = 0.0f;
    return l + std::sqrt(2 * q / a);
}

float move_time_cal_finish(float a, float v)
{
    return v / a;
}
