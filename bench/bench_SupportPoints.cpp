// Support-point determination on a torus of about 100,000 triangles (and
// 1,000,000 with --large) at densities 0, 50 and 100. Besides the time it
// reports the points found per overhang area against area / spacing^2,
// the count an ideal square packing at the spacing would give.

#include <benchmark/benchmark.h>

#include "BenchMeshes.h"
#include "autosupport/DetermineSupPnt.h"
#include "core/Model.h"
#include "support/SupportPara.h"

#include <QCoreApplication>

#include <cmath>
#include <map>
#include <memory>

namespace {

// Runs one benchmark per torus size and density, and sets the support points found against the
// overhang area. main registers the runs; determination fills the shared SupportPara, takes its
// torus from torusModel and reports the counters. Model and overhang area are cached per size, so
// its three densities reuse them.
struct BenchModel
{
    std::unique_ptr<Model> model;
    double overhangArea = 0.0;
};

// 2 * n * m triangles, 110 mm across.
BenchModel& torusModel(int n, int m)
{
    static std::map<int, BenchModel> cache;
    // The key is unique while m stays below 100,000 and fits an int up to n = 21,473. Map
    // references survive later insertions, so callers may keep the one returned.
    BenchModel& entry = cache[n * 100000 + m];
    if (entry.model)
        return entry;
    const MeshGenerators::TriangleList t = MeshGenerators::torus(40, 15, n, m, QVector3D(0, 0, 15));
    entry.model = std::make_unique<Model>(QStringLiteral("bench torus"));
    MeshGenerators::addTo(entry.model->_m_mesh, t);
    entry.model->_m_mesh.finishBuilding();
    entry.model->updateBoundingBox();
    return entry;
}

double overhangArea(const MeshGenerators::TriangleList& t, double angle)
{
    // For 45 degrees the limit is -cos(45.1) = -0.7059. A face tilted exactly 45 degrees has z =
    // -0.7071 and counts, one at 46 has -0.6947 and does not.
    const float limit = float(-std::cos((angle + 0.1) * M_PI / 180.0));
    double area = 0.0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D c = QVector3D::crossProduct(t[i + 1] - t[i], t[i + 2] - t[i]);
        // A triangle without area normalizes to a zero vector, whose z is not below the negative
        // limit.
        if (c.normalized().z() < limit)
            area += 0.5 * double(c.length());
    }
    return area;
}

void determination(benchmark::State& state, int n, int m, double density)
{
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = density;
    para->supportMiddleDiameter = 1.0;
    // The 45 passed to overhangArea below has to match this, or points and area describe different
    // faces.
    para->autoSupportAngle = 45;
    para->supportLengthMin = 1.0;
    BenchModel& bench = torusModel(n, m);
    // Zero marks an area not yet computed.
    if (bench.overhangArea == 0.0)
        bench.overhangArea = overhangArea(MeshGenerators::torus(40, 15, n, m, QVector3D(0, 0, 15)), 45);
    size_t points = 0;
    float spacing = 1.0f;
    for (auto _ : state) {
        DetermineSupPnt det;
        det.determine(bench.model.get(), false, nullptr, 0, 50);
        points = det.points().size();
        spacing = det.data().spacing;
        benchmark::DoNotOptimize(points);
    }
    // With 1000 mm2 and a spacing of 2 mm the ideal is 250; 300 points found would give a ratio of
    // 1.2.
    const double ideal = bench.overhangArea / (double(spacing) * spacing);
    state.counters["triangles"] = double(2 * n * m);
    state.counters["points"] = double(points);
    state.counters["overhang_mm2"] = bench.overhangArea;
    state.counters["area_per_spacing2"] = ideal;
    state.counters["points_vs_ideal"] = ideal > 0.0 ? double(points) / ideal : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<BenchMeshes::TorusSize> sizes = BenchMeshes::supportTorusSizes(argc, argv);
    for (const BenchMeshes::TorusSize& size : sizes)
        for (double density : {0.0, 50.0, 100.0}) {
            const std::string name = std::string("SupportPoints/") + size.name + "/density" + std::to_string(int(density));
            benchmark::RegisterBenchmark(name.c_str(), determination, size.n, size.m, density)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
