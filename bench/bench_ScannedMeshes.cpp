// The engines on the scanned meshes of the tests (tests/common/ScannedMeshes.h:
// the assimp test models, a refined copy and a generated pebble, each scaled
// to 50 mm): per mesh and operation the time of the operation and, as
// counters, the mesh's triangles and what the welded mesh looks like before
// and after: open, non-manifold and misoriented edges and edge-connected
// shells (the scans' own defects stay in the model after a hollow).
//
// Each operation is one entry of operations(): it gets the scan's model in
// the scene and returns the model's triangles as the operation leaves them.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>
#include <string>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "slicer/Hollow.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"

namespace {

using MeshGenerators::TriangleList;

const float scanSize = 50.0f;
const float wallThickness = 2.0f;

struct Operation
{
    std::string name;
    // Timed; returns the whole model as it is afterwards.
    std::function<TriangleList(Model*, const TriangleList&)> run;
};

// The inner surface added to the model's own, as the hollow operation adds it.
TriangleList hollowed(Model* model, const TriangleList& own, float precision)
{
    Hollow hollow;
    hollow.reset();
    hollow.setWallProfile(precision, wallThickness);
    SlicerElement element;
    element.mesh = &model->_m_mesh;
    element.modelId = model->_m_id;
    hollow.run(element, nullptr, false);
    TriangleList out = own;
    out.insert(out.end(), hollow.result.begin(), hollow.result.end());
    return out;
}

std::vector<Operation> operations()
{
    return {{"Hollow/2mm", [](Model* m, const TriangleList& t) { return hollowed(m, t, 0.0f); }},
            {"Hollow/2mm fine", [](Model* m, const TriangleList& t) { return hollowed(m, t, 0.5f); }}};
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
    removeModel(model);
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
    for (const Operation& operation : operations())
        for (const ScannedMeshes::Scan& scan : ScannedMeshes::scans())
            benchmark::RegisterBenchmark((operation.name + "/" + scan.name).c_str(), scanned, scan, operation)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
