// Face reduction and booleans on models of about 1,000,000 triangles.
//
//   bench_MeshEdit [benchmark options]        the Google Benchmark runs
//   bench_MeshEdit --union A.stl B.stl [RUNS [THREADS]]
//                                             union of two STL files taken in
//                                             their file coordinates, on the
//                                             pool's own thread count or on
//                                             THREADS threads: wall and
//                                             CPU of each run, wall over CPU
//                                             per core used (1 where every one
//                                             was busy throughout), the load
//                                             average, result triangles,
//                                             volume, open edges, fingerprint
//                                             and peak memory, with the
//                                             resident memory before the boolean
//   bench_MeshEdit --write-spheres A.stl B.stl  the two spheres of booleanUnion
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "BenchMeshes.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "geometry/TrisBoolOp.h"
#include "geometry/VertexClusterReducer.h"
#include "io/STLMesh.h"
#include "../tests/support/MeshChecks.h"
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
        (void)op.run(&a, &b, TrisBoolOp::Union); // timed only
        benchmark::DoNotOptimize(a._m_mesh.triangleCount());
    }
}
BENCHMARK(booleanUnion)->Unit(benchmark::kMillisecond)->Iterations(1);

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Resident memory now, from /proc; 0 where it cannot be read.
double residentMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The machine's load over the last minute, from /proc; -1 where it cannot be read.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = file.readAll().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

// Triangles exactly as the file has them, placed where the file puts them.
bool loadStl(const char* path, Model& model)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly) || STLMesh::readTriangles(file, &model._m_mesh, nullptr) != 0) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    model.finishMeshUpdate(false, true);
    return true;
}

// Changes with any coordinate or the order of the result's triangles.
unsigned long long fingerprint(ElementMesh& mesh)
{
    unsigned long long h = 1469598103934665603ull;
    MeshChecks::forEachTriangle(mesh, [&h](const QVector3D* c) {
        for (int k = 0; k < 3; ++k)
            for (float f : {c[k].x(), c[k].y(), c[k].z()}) {
                uint32_t bits = 0;
                std::memcpy(&bits, &f, sizeof bits);
                h = (h ^ bits) * 1099511628211ull;
            }
    });
    return h;
}

int unionOfFiles(const char* pathA, const char* pathB, int runs, int threads)
{
    for (int run = 0; run < runs; ++run) {
        Model a(QString::fromLocal8Bit(pathA)), b(QString::fromLocal8Bit(pathB));
        if (!loadStl(pathA, a) || !loadStl(pathB, b))
            return 1;
        // The inputs' own share of the peak.
        const double before = residentMemoryMb();
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        {
            TrisBoolOp op;
            (void)op.run(&a, &b, TrisBoolOp::Union); // timed only
        }
        const double seconds = wall.nsecsElapsed() / 1e9, used = cpuSeconds() - cpu;
        // The result is recentred on its model's position: volume and edges
        // do not depend on that.
        const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(a._m_mesh);
        std::printf("union %d: wall %.3f s, cpu %.3f s, wall / (cpu / %d) %.2f, load %.1f; %d triangles, volume "
                    "%.6f mm3, %d open and %d misoriented edges, fingerprint %016llx, peak %.0f MB (%.0f MB before)\n",
                    run + 1, seconds, used, threads, used > 0 ? seconds / (used / threads) : 0.0, loadAverage(),
                    MeshChecks::liveTriangles(a._m_mesh),
                    MeshChecks::signedVolume(a._m_mesh), edges.border, edges.misoriented,
                    fingerprint(a._m_mesh), peakMemoryMb(), before);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && argc <= 6 && std::strcmp(argv[1], "--union") == 0) {
        if (argc == 6)
            QThreadPool::globalInstance()->setMaxThreadCount(std::max(1, std::atoi(argv[5])));
        // The boolean's steps run on the caller and as many helpers as the
        // pool may run, on at most every core.
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        const int threads = std::min(cores, QThreadPool::globalInstance()->maxThreadCount() + 1);
        return unionOfFiles(argv[2], argv[3], argc >= 5 ? std::max(1, std::atoi(argv[4])) : 1, threads);
    }
    if (argc == 4 && std::strcmp(argv[1], "--write-spheres") == 0)
        return BenchMeshes::writeStl(QString::fromLocal8Bit(argv[2]), leftSphere())
                       && BenchMeshes::writeStl(QString::fromLocal8Bit(argv[3]), rightSphere())
                   ? 0
                   : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
