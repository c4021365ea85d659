// Building, pre-processing and querying the mesh store on a generated model.
#include <benchmark/benchmark.h>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/MeshTopology.h"
#include "../tests/support/MeshGenerators.h"

namespace {

// The list holds three corners per triangle. It is generated on the first call and then shared by
// reference, so the cases all work on the same 2 x 600 x 300 = 360,000 triangles.
const MeshGenerators::TriangleList& model()
{
    static const MeshGenerators::TriangleList triangles = MeshGenerators::torus(40, 10, 600, 300);
    return triangles;
}

void buildExact(benchmark::State& state)
{
    for (auto _ : state) {
        ElementMesh mesh;
        // The exact triangle count is announced before the first triangle is added; the welded
        // case leaves it unset.
        mesh.expectedTriangles = qint64(model().size() / 3);
        MeshGenerators::addTo(mesh, model());
        benchmark::DoNotOptimize(mesh.vertexCount());
    }
    // Counts triangles as items, so the reported rate is triangles per second.
    state.SetItemsProcessed(state.iterations() * qint64(model().size() / 3));
}
BENCHMARK(buildExact)->Unit(benchmark::kMillisecond);

void buildWelded(benchmark::State& state)
{
    for (auto _ : state) {
        ElementMesh mesh;
        // Set while the mesh is still empty, so the tolerance is in place for every triangle
        // added.
        mesh.weldTolerance = 0.001f;
        MeshGenerators::addTo(mesh, model());
        mesh.finalizeVertices();
        benchmark::DoNotOptimize(mesh.vertexCount());
    }
}
BENCHMARK(buildWelded)->Unit(benchmark::kMillisecond);

void planeQueries(benchmark::State& state)
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, model());
    // Done once ahead of the loop, which therefore times the queries alone.
    mesh.preProcessSlicer(2, 0.01);
    QVector<QVector3D> points;
    for (auto _ : state) {
        // About 400 planes per iteration, 0.05 apart.
        for (double z = -10; z <= 10; z += 0.05) {
            points.clear();
            MeshIterator it(&mesh);
            QVector3D v[3];
            it.nextTriangleOnPlane(z, v, nullptr, &points);
        }
        benchmark::DoNotOptimize(points.size());
    }
}
BENCHMARK(planeQueries)->Unit(benchmark::kMillisecond);

void columnQueries(benchmark::State& state)
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, model());
    mesh.preProcessSliceXY(0.5, nullptr, 0, 100);
    int found = 0;
    for (auto _ : state) {
        for (float x = -50; x <= 50; x += 1.0f) {
            // Opposite corners of a 0.2 by 0.2 column; x steps by 1, giving 101 columns per
            // iteration.
            const QVector2D rect[2] = {QVector2D(x, -0.2f), QVector2D(x + 0.2f, 0.0f)};
            MeshIterator it(&mesh);
            QVector3D v[3];
            // A fresh iterator per column is drained until it returns false; found keeps adding up
            // across iterations.
            while (it.nextTriangleInColumn(rect, v))
                ++found;
        }
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(columnQueries)->Unit(benchmark::kMillisecond);

void topologyWithEdges(benchmark::State& state)
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, model());
    for (auto _ : state) {
        // A new topology each time, so no iteration reuses the edges of the one before.
        MeshTopology topology;
        topology.build(&mesh, nullptr, 0, 100);
        topology.buildEdgeMap(nullptr, 0, 100);
        benchmark::DoNotOptimize(topology.edges.size());
    }
}
BENCHMARK(topologyWithEdges)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
