#include "common/IsolatedHome.h"

// Linked into every benchmark: before main, the settings, data, cache and
// runtime folders point into a temporary folder of the run's own, so a
// benchmark neither reads what the user configured nor changes it.
namespace {
const IsolatedHome benchmarkHome;
} // namespace
