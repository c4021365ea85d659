// Every packing of the Layout menu over a grid of scenes of eight scanned
// models (tests/layout/support/ScanPackingScene.h): four printers of the
// catalogue, three sets of margins, three spacings, six size ranges, the
// scans as loaded and turned about z (the two smallest ranges, turned,
// also laid over on a side). Per packing, the time of the whole
// grid and, as counters, how many scenes it has and how many of them the
// layout test's checks find fault with (room left unused, overlaps, a
// wrong note). Each faulty scene is written to stderr by its row name, to
// be taken into the layout test's table.
//
//   bench_ScanPackingSweep [benchmark flags]

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <vector>

#include "app/GlobalPara.h"
#include "layout/support/ModelScene.h"
#include "layout/support/ScanPackingScene.h"

namespace {

using namespace scanpacking;

std::vector<Scene> sweepOf(Packing packing)
{
    const Printer printers[] = {defaultPrinter, saturn, squarish, mars3};
    const QVector4D margins[] = {{0, 0, 0, 0}, {2, 2, 2, 2}, {15, 15, 10, 10}};
    const float spacings[] = {3, 10, 27};
    const QVector2D sizes[] = {{8, 13}, {11, 18}, {17, 26}, {20, 32}, {30, 45}, {30, 60}};
    std::vector<Scene> scenes;
    for (const Printer& printer : printers)
        for (const QVector4D& m : margins)
            for (float spacing : spacings)
                for (const QVector2D& size : sizes)
                    for (bool turned : {false, true})
                        scenes.push_back({packing, printer, m, spacing, size, turned, turned && size.x() < 20});
    return scenes;
}

ScanShelf& shelf()
{
    static ScanShelf scans;
    return scans;
}

void sweep(benchmark::State& state, Packing packing)
{
    const std::vector<Scene> scenes = sweepOf(packing);
    int faulty = 0;
    for (auto _ : state) {
        faulty = 0;
        for (const Scene& scene : scenes) {
            const QStringList problems = packAndCheck(scene, shelf());
            modelscene::clear();
            if (problems.isEmpty())
                continue;
            ++faulty;
            std::fprintf(stderr, "%s: %s\n", qPrintable(nameOf(scene)),
                         qPrintable(problems.join(QStringLiteral("; "))));
        }
    }
    state.counters["scenes"] = double(scenes.size());
    state.counters["faulty"] = double(faulty);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GlobalPara::getInstance()->setBLayoutFixRotationAngle(false);
    GlobalPara::getInstance()->setLayoutStrategy(0);
    for (Packing packing : {Packing::alongX, Packing::alongY, Packing::centred, Packing::outline, Packing::cluster})
        benchmark::RegisterBenchmark((std::string("ScanPackingSweep/") + nameOf(packing)).c_str(), sweep, packing)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
