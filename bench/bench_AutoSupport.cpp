// A whole automatic support run (points, tips, routing, landings, bracing,
// the parts built) on a torus raised 5 mm above the plate, of about 100,000
// triangles (and 1,000,000 with --large), and on the real meshes of the
// assimp test models with the printer's shipped settings, whole model and
// plate only, each sliced afterwards for what it leaves floating.
// `--model FILE.stl` runs the same repeated run on any STL, at its own size,
// centred on the plate and raised 5 mm.
//
// The torus runs are repeated, each on a new model, and reported one by one
// and as mean, median and "first": the first run of a process takes its
// memory fresh from the system, the later ones reuse what the heap kept.

#include <benchmark/benchmark.h>

#include "../tests/autosupport/support/AutoSupportScene.h"
#include "../tests/autosupport/support/ScannedMeshScene.h"
#include "../tests/settings/support/SettingsFixture.h"
#include "BenchMeshes.h"
#include "support/SupportPart.h"
#include "support/SupportTestKit.h"

#include <QApplication>
#include <QFileInfo>

#include <cstring>

#include <sys/resource.h>


namespace {

// Each first touch of a fresh small page of memory.
long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

const float modelLift = 5.0f;

void autoSupport(benchmark::State& state, const MeshGenerators::TriangleList& triangles)
{
    if (triangles.empty()) {
        state.SkipWithError("the model could not be read");
        return;
    }
    AutoSupportScene::useTypicalParameters();
    Model* model = AutoSupportScene::addModel(triangles, modelLift);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    if (!group || !group->engine) {
        state.SkipWithError("no support engine installed");
        return;
    }
    int parts = 0;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        group->clearParts();
        const long faultsBefore = minorPageFaults();
        state.ResumeTiming();
        AutoSupportScene::run(group, true);
        parts = group->parts.size();
        benchmark::DoNotOptimize(parts);
        state.PauseTiming();
        faults += minorPageFaults() - faultsBefore;
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(triangles.size() / 3);
    state.counters["parts"] = double(parts);
    state.counters["page faults"] = double(faults);
    SupportTestKit::clearScene();
}

// The run is timed; the slicing and the floating check come after it.
void scannedMesh(benchmark::State& state, const ScannedMeshScene::Mesh& mesh, bool wholeModel)
{
    // The shipped settings again, whatever an earlier benchmark set.
    SupportPara::getInstance()->updateUI();
    const MeshGenerators::TriangleList triangles =
        ScannedMeshScene::load(ScannedMeshScene::folder() + mesh.file, mesh.size);
    if (triangles.empty()) {
        state.SkipWithError("the assimp test models are not installed");
        return;
    }
    Model* model = AutoSupportScene::addModel(triangles, ScannedMeshScene::lift);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    if (!group || !group->engine) {
        state.SkipWithError("no support engine installed");
        SupportTestKit::clearScene();
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        group->clearParts();
        state.ResumeTiming();
        AutoSupportScene::run(group, wholeModel);
    }
    const ScannedMeshScene::Floating floating = ScannedMeshScene::findFloating(triangles);
    state.counters["triangles"] = double(triangles.size() / 3);
    state.counters["supports"] = double(ScannedMeshScene::supportCount(group));
    state.counters["floating"] = double(floating.regionCount());
    state.counters["islands"] = double(floating.programCount());
    SupportTestKit::clearScene();
}

// Each on a model of its own, as a user's first run on a fresh model.
const int torusRuns = 5;

double firstRun(const std::vector<double>& runs)
{
    return runs.empty() ? 0.0 : runs.front();
}

void registerRepeatedRun(const std::string& name, const MeshGenerators::TriangleList& triangles)
{
    benchmark::RegisterBenchmark(name.c_str(), autoSupport, triangles)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(torusRuns)
        ->ComputeStatistics("first", firstRun);
}

// The file after --model, taken out of the arguments Google Benchmark reads.
QString modelArgument(int& argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--model") == 0) {
            const QString file = QString::fromLocal8Bit(argv[i + 1]);
            for (int k = i; k + 2 < argc; ++k)
                argv[k] = argv[k + 2];
            argc -= 2;
            return file;
        }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<BenchMeshes::TorusSize> sizes = BenchMeshes::supportTorusSizes(argc, argv);
    // The largest torus first: its first run is the first of the process,
    // which pays for the memory every later run gets back from the heap.
    for (auto size = sizes.rbegin(); size != sizes.rend(); ++size) {
        const std::string name = std::string("AutoSupport/") + size->name;
        registerRepeatedRun(name, MeshGenerators::torus(40, 15, size->n, size->m));
    }
    const QString modelFile = modelArgument(argc, argv);
    if (!modelFile.isEmpty())
        registerRepeatedRun("AutoSupport/" + QFileInfo(modelFile).fileName().toStdString(),
                            ScannedMeshScene::load(modelFile, ScannedMeshScene::ownSize));
    // The scanned meshes run with the printer's shipped settings.
    static SettingsFixture settings;
    settings.freshStore();
    SupportPara::getInstance()->updateUI();
    for (const ScannedMeshScene::Mesh& mesh : ScannedMeshScene::meshes())
        for (const bool whole : {true, false}) {
            const std::string name =
                std::string("AutoSupport/") + mesh.name + (whole ? "/whole model" : "/platform");
            benchmark::RegisterBenchmark(name.c_str(), scannedMesh, mesh, whole)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
