// The engines on the scanned meshes of the tests (tests/common/ScannedMeshes.h:
// the assimp test models, some written as STL by assimp's tool first, refined
// copies and a generated pebble, each scaled to 50 mm): per mesh and
// operation the time of the operation and, as counters, the mesh's triangles and what the welded mesh looks like before
// and after: open, non-manifold and misoriented edges and edge-connected
// shells (the scans' own defects stay in the model after a hollow).
//
// Each operation is one entry of operations(): it gets the scan's model in
// the scene and returns the model's triangles as the operation leaves them.
// The operations: hollowing at 2 mm, the automatic repair, the mesh boolean
// (union, difference and intersection with a copy of the scan shifted
// 0.01 mm and 5 mm, and a difference with one shifted 1e-6 mm, which rounds
// onto the same grid points and shares every face with the scan; the
// kernel itself, which runs on open scans too, where the boolean operation
// refuses them), and automatic supports of the whole model lifted 5 mm, with
// what the sliced layers leave floating (regions of 20 pixels or more by the
// walk from the plate, and the program's own islands).
//
//   bench_ScannedMeshes [benchmark flags]
//   bench_ScannedMeshes --hollow MODEL.stl [PRECISION]   one 2 mm hollowing of a
//                      file (precision 0..1, 0.1 unless given), timed
//   bench_ScannedMeshes --write-scan NAME REFINEMENTS OUT.stl   the scan of
//                      that name at 50 mm, every triangle split into four
//                      REFINEMENTS more times, as binary STL (the pebble
//                      twice: 316,800 triangles)

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "BenchMeshes.h"
#include "autosupport/support/ScannedMeshScene.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "geometry/TrisBoolOp.h"
#include "io/STLMesh.h"
#include "settings/support/SettingsFixture.h"
#include "slicer/Hollow.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"
#include "support/SupportTestKit.h"
#include "tools/AutoModelRepairJob.h"
#include "tools/AutoModelRepairOp.h"

namespace {

using MeshGenerators::TriangleList;

const float scanSize = 50.0f;
const float wallThickness = 2.0f;

struct Operation
{
    std::string name;
    // Timed; returns the whole model as it is afterwards.
    std::function<TriangleList(Model*, const TriangleList&)> run;
    // Untimed, after the run, with the model still in the scene: figures
    // of the operation's own.
    std::function<void(benchmark::State&, const TriangleList&)> measure;
};

Model* addModel(const TriangleList& triangles);
void removeModel(Model* model);

TriangleList liveTriangles(Model* model)
{
    TriangleList t;
    MeshChecks::forEachTriangle(model->_m_mesh, [&t](const QVector3D* c) { t.insert(t.end(), c, c + 3); });
    return t;
}

// The inner surface of a 2 mm wall, as the hollow operation makes it.
TriangleList innerSurface(Model* model, float precision)
{
    Hollow hollow;
    hollow.reset();
    hollow.setWallProfile(precision, wallThickness);
    SlicerElement element;
    element.mesh = &model->_m_mesh;
    element.modelId = model->_m_id;
    hollow.run(element, nullptr, false);
    return std::move(hollow.result);
}

// The inner surface added to the model's own, as the hollow operation adds it.
TriangleList hollowed(Model* model, const TriangleList& own, float precision)
{
    TriangleList out = own;
    const TriangleList inner = innerSurface(model, precision);
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

double processCpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// One hollowing of a model file, loaded as the program loads it, for the
// comparison with another slicer's hollowing: prints its wall and CPU time.
int hollowFile(const QString& path, float precision)
{
    // The hollowing finds its model in the scene.
    auto* model = new Model(path);
    if (STLMesh::getInstance()->load(path, model) != 0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        delete model;
        return 1;
    }
    ModelSet::getInstance()->addModel(model);
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuSeconds();
    const TriangleList inner = innerSurface(model, precision);
    const double seconds = wall.nsecsElapsed() / 1e9, cpu = processCpuSeconds() - cpuBefore;
    // A change that keeps the inner surface keeps this fingerprint.
    quint64 fingerprint = 14695981039346656037ull;
    for (const QVector3D& corner : inner)
        for (int k = 0; k < 3; ++k) {
            quint32 bits;
            const float value = corner[k];
            std::memcpy(&bits, &value, sizeof bits);
            fingerprint = (fingerprint ^ bits) * 1099511628211ull;
        }
    std::printf("hollow: wall %.3f s, cpu %.3f s; %d triangles of the model, %zu of the inner surface, "
                "fingerprint %016llx\n",
                seconds, cpu, int(model->_m_mesh.triangleCount()), inner.size() / 3,
                static_cast<unsigned long long>(fingerprint));
    removeModel(model);
    return inner.empty() ? 1 : 0;
}

// The named scan, refined further, as binary STL for the whole-process
// comparisons.
int writeScan(const char* name, int refinements, const QString& path)
{
    for (const ScannedMeshes::Scan& scan : ScannedMeshes::allScans()) {
        if (std::strcmp(scan.name, name) != 0)
            continue;
        TriangleList triangles = ScannedMeshes::load(scan, scanSize);
        for (int i = 0; i < refinements; ++i)
            triangles = ScannedMeshes::refined(triangles);
        if (triangles.empty() || !BenchMeshes::writeStl(path, triangles)) {
            std::fprintf(stderr, "cannot write %s as %s\n", name, qPrintable(path));
            return 1;
        }
        std::printf("%s: %zu triangles\n", qPrintable(path), triangles.size() / 3);
        return 0;
    }
    std::fprintf(stderr, "no scan named %s\n", name);
    return 1;
}

TriangleList repaired(Model* model)
{
    OperationRecord record;
    record.models.append(model);
    record.bindModelSerials();
    AutoModelRepairOp op;
    AutoModelRepairJob job(&op, record);
    job.exec();
    return liveTriangles(model);
}

// The model combined with a copy of itself standing `shift` away.
TriangleList combined(Model* model, const TriangleList& own, uint8_t kind, const QVector3D& shift)
{
    Model* copy = addModel(own);
    copy->_m_position = model->_m_position + shift;
    TrisBoolOp boolean;
    // The edges of what it left are counted by the caller, whatever the run says.
    (void)boolean.run(model, copy, kind);
    removeModel(copy);
    return liveTriangles(model);
}

TriangleList supported(Model* model, const TriangleList& own)
{
    model->_m_lift = ScannedMeshScene::lift;
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    if (group && group->engine)
        AutoSupportScene::run(group, true);
    return own;
}

void countFloating(benchmark::State& state, const TriangleList& own)
{
    Model* model = ModelSet::getInstance()->modelAt(0);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    if (!group || !group->engine) {
        state.SkipWithError("no support engine installed");
        return;
    }
    const ScannedMeshScene::Floating floating = ScannedMeshScene::findFloating(own);
    state.counters["supports"] = double(ScannedMeshScene::supportCount(group));
    state.counters["floating"] = double(floating.regionCount());
    state.counters["islands"] = double(floating.programCount());
}

std::vector<Operation> operations()
{
    using K = TrisBoolOp::Kind;
    const QVector3D near(0.01f, 0.007f, 0.0f), apart(5.0f, 3.0f, 0.0f), same(1e-6f, 1e-6f, 0.0f);
    return {{"Hollow/2mm", [](Model* m, const TriangleList& t) { return hollowed(m, t, 0.0f); }, {}},
            {"Hollow/2mm fine", [](Model* m, const TriangleList& t) { return hollowed(m, t, 0.5f); }, {}},
            {"Repair", [](Model* m, const TriangleList&) { return repaired(m); }, {}},
            {"Union/copy 0.01 mm away",
             [near](Model* m, const TriangleList& t) { return combined(m, t, K::Union, near); }, {}},
            {"Difference/copy 0.01 mm away",
             [near](Model* m, const TriangleList& t) { return combined(m, t, K::Difference, near); }, {}},
            {"Intersection/copy 0.01 mm away",
             [near](Model* m, const TriangleList& t) { return combined(m, t, K::Intersection, near); }, {}},
            {"Difference/copy 1e-6 mm away",
             [same](Model* m, const TriangleList& t) { return combined(m, t, K::Difference, same); }, {}},
            {"Union/copy 5 mm away",
             [apart](Model* m, const TriangleList& t) { return combined(m, t, K::Union, apart); }, {}},
            {"Difference/copy 5 mm away",
             [apart](Model* m, const TriangleList& t) { return combined(m, t, K::Difference, apart); }, {}},
            {"Supports/whole model", supported, countFloating}};
}

Model* addModel(const TriangleList& triangles)
{
    auto* model = new Model("scan.stl");
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->finishMeshUpdate(false, false);
    ModelSet::getInstance()->addModel(model);
    return model;
}

void removeModel(Model* model)
{
    ModelSet::getInstance()->removeModel(model);
    delete model;
}

void count(benchmark::State& state, const std::string& suffix, const TriangleList& triangles)
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, triangles);
    const MeshChecks::EdgeReport report = MeshChecks::edgeReport(mesh);
    state.counters["open" + suffix] = double(report.border);
    state.counters["non-manifold" + suffix] = double(report.nonManifold);
    state.counters["misoriented" + suffix] = double(report.misoriented);
    state.counters["shells" + suffix] = double(report.shells);
}

void scanned(benchmark::State& state, const ScannedMeshes::Scan& scan, const Operation& operation)
{
    const TriangleList triangles = ScannedMeshes::load(scan, scanSize);
    if (triangles.empty()) {
        state.SkipWithError("the assimp test models are not installed");
        return;
    }
    Model* model = addModel(triangles);
    TriangleList after;
    for (auto _ : state)
        after = operation.run(model, triangles);
    if (operation.measure)
        operation.measure(state, triangles);
    SupportTestKit::clearScene();
    state.counters["triangles"] = double(triangles.size() / 3);
    state.counters["after"] = double(after.size() / 3);
    count(state, "", triangles);
    count(state, " after", after);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--hollow") == 0)
        return hollowFile(QString::fromLocal8Bit(argv[2]), argc == 4 ? float(std::atof(argv[3])) : 0.1f);
    if (argc == 5 && std::strcmp(argv[1], "--write-scan") == 0)
        return writeScan(argv[2], std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    // The supports run with the printer's shipped settings.
    static SettingsFixture settings;
    settings.freshStore();
    SupportPara::getInstance()->updateUI();
    for (const Operation& operation : operations())
        for (const ScannedMeshes::Scan& scan : ScannedMeshes::allScans())
            benchmark::RegisterBenchmark((operation.name + "/" + scan.name).c_str(), scanned, scan, operation)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
