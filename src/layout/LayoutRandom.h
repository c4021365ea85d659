#pragma once

#include <QMutex>

#include <cstdint>
#include <random>

// The random source of the plate layouts: where a model that does not fit
// is parked beside the plate. Seedable, so that a run can be repeated; the
// same seed gives the same sequence on every platform. The plate layouts
// start a generator of their own each run; the tooth arch shares one.
class LayoutRandom
{
public:
    static constexpr int maxValue = 32767;

    explicit LayoutRandom(uint32_t seed = 1);

    // The generator the tooth arch layout shares between its runs.
    static LayoutRandom& shared();

    void seed(uint32_t value);
    // 0 .. maxValue.
    int next();
    // next() / maxValue.
    float nextUnit();

private:
    QMutex mutex_;
    std::mt19937 engine_;
};
