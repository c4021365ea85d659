#include "common/IsolatedHome.h"

// Linked into every benchmark: before main, the settings, data, cache and
// runtime folders point into a folder of the run's own, so a benchmark
// neither reads what the user configured nor changes it.
//
// A whole-process benchmark names a fresh folder in BENCH_HOME and removes
// it itself once the run is timed: the program never removes its home, and
// a run that removed one would time that removal (some milliseconds a
// folder on a busy disk) as the program's.
namespace {
const IsolatedHome benchmarkHome = qEnvironmentVariableIsEmpty("BENCH_HOME")
                                       ? IsolatedHome()
                                       : IsolatedHome(qEnvironmentVariable("BENCH_HOME"));
} // namespace
