// Face reduction and booleans on models of about 1,000,000 triangles.
#include <benchmark/benchmark.h>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "geometry/TrisBoolOp.h"
#include "geometry/VertexClusterReducer.h"
#include "../tests/support/MeshGenerators.h"

namespace {

// 2 * 707 * 707 triangles.
const MeshGenerators::TriangleList& torus()
{
    static const MeshGenerators::TriangleList triangles = MeshGenerators::torus(40, 10, 707, 707);
    return triangles;
}

// 2 * 500 * 499 triangles each: two spheres that overlap by half a radius.
const MeshGenerators::TriangleList& leftSphere()
{
    static const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(20, 500, 500);
    return triangles;
}

const MeshGenerators::TriangleList& rightSphere()
{
    static const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(20, 500, 500, QVector3D(10, 0, 0));
    return triangles;
}

void reduceFaces(benchmark::State& state)
{
    std::vector<VertexClusterReducer::Triangle> triangles;
    for (size_t i = 0; i + 2 < torus().size(); i += 3)
        triangles.push_back({torus()[i], torus()[i + 1], torus()[i + 2]});
    for (auto _ : state) {
        VertexClusterReducer reducer;
        reducer.run(triangles);
        benchmark::DoNotOptimize(reducer.faces.size());
    }
    state.SetItemsProcessed(state.iterations() * qint64(triangles.size()));
}
BENCHMARK(reduceFaces)->Unit(benchmark::kMillisecond);

void booleanUnion(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Model a(QStringLiteral("a.stl")), b(QStringLiteral("b.stl"));
        MeshGenerators::addTo(a._m_mesh, leftSphere());
        MeshGenerators::addTo(b._m_mesh, rightSphere());
        a.finishMeshUpdate(false, true);
        b.finishMeshUpdate(false, true);
        state.ResumeTiming();
        TrisBoolOp op;
        op.run(&a, &b, TrisBoolOp::Union);
        benchmark::DoNotOptimize(a._m_mesh.triangleCount());
    }
}
BENCHMARK(booleanUnion)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
