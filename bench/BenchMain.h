#pragma once

// The start of a benchmark program that runs the program's code.

#include <benchmark/benchmark.h>

#include "core/HugePages.h"

#include <QByteArray>
#include <QtGlobal>

namespace BenchMain {

// Before the application object: no display needed unless one is asked
// for, and the thread heaps on large pages as the program has them.
inline void startAsTheProgram()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    HugePages::adviseThreadHeap();
}

// Runs the registered benchmarks that the flags select.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchMain
