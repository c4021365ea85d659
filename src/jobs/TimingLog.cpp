/*
 * Logs elapsed time from the steady clock in two independent ways. printTimeCost moves its static
 * reference forward on each call and so reports the gap between neighbouring calls, while
 * printInterval measures from a start that stays put until init or restart sets it again.
 */
#include "jobs/TimingLog.h"

#include "jobs/JobsLog.h"

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

// 64-bit steady readings: no wrap within any run, no jumps with the wall clock.
qint64 microsecondsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

qint64 millisecondsNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
}

qint64 ticksNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

struct IntervalState
{
    QString unit;
    qint64 start = -1;

    // Start and end are both read here and so share one unit: any text but "ms" gives nanoseconds.
    qint64 read() const { return unit == QLatin1String("ms") ? millisecondsNow() : ticksNow(); }
};

IntervalState& intervalState()
{
    static IntervalState state;
    return state;
}

} // namespace

int printTimeCost(const char* name, bool restart)
{
    static qint64 last = microsecondsNow();
    if (restart) {
        last = microsecondsNow();
        return 0;
    }
    // The fraction is logged but cut from the result: 2500 microseconds log as 2.5 and return 2.
    const float elapsedMs = float(microsecondsNow() - last) / 1000.0f;
    qCDebug(jobsLog).nospace().noquote() << name << "::(" << elapsedMs << "ms)";
    // Read again so that the cost of logging stays out of the next gap.
    last = microsecondsNow();
    return int(elapsedMs);
}

void printInterval(const QString& name, bool init, bool restart)
{
    IntervalState& state = intervalState();
    if (init) {
        state.unit = name;
        // read() picks its clock by the unit, so the unit must be set first.
        state.start = state.read();
    } else if (state.start == -1) {
        qCWarning(jobsLog).noquote() << "   Error!!!printInterval(),Do you forget to init?";
    } else {
        const qint64 interval = state.read() - state.start;
        const QString unit = state.unit == QLatin1String("ms") ? QStringLiteral("ms") : QString();
        qCDebug(jobsLog).noquote() << QStringLiteral("   ::::interval:(%1 %2) :%3").arg(interval).arg(unit, name);
    }
    if (restart)
        state.start = state.read();
}
