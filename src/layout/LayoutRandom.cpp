#include "layout/LayoutRandom.h"

#include <QMutexLocker>

LayoutRandom::LayoutRandom(uint32_t seed) : engine_(seed) {}

LayoutRandom& LayoutRandom::shared()
{
    static LayoutRandom instance;
    return instance;
}

void LayoutRandom::seed(uint32_t value)
{
    QMutexLocker lock(&mutex_);
    engine_.seed(value);
}

int LayoutRandom::next()
{
    QMutexLocker lock(&mutex_);
    // The engine's raw output is fixed by the standard; distributions are not.
    return int(engine_() % uint32_t(maxValue + 1));
}

float LayoutRandom::nextUnit()
{
    return float(next()) / float(maxValue);
}
