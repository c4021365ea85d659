// Whole-run benchmark by phase: loads an STL as the program does, runs the
// slicing pass, then renders, encodes and packs every layer's PNG on
// workers that each take the next layer, as the zip image writer does, and
// writes the archive. Prints the wall and CPU time of every phase (load,
// cut, render, encode, archive), the CPU time per layer, the cut's floor
// (the crossing triangles' segments of every layer, unchained) and how far
// the cut is above it, the minor page faults of the phases, the archive's
// size and the peak memory. The cut is timed as the zip image writer slices,
// without the wall-thickness figure; a second run with the figure, as the
// writers that store it slice, is timed beside it and gives the layer
// figures' digest.
//
//   bench_SliceStl MODEL.stl RES_X RES_Y PIXEL_MM LAYER_MM [WORKERS] [ARCHIVE.zip]
//   bench_SliceStl --write-torus OUT.stl      (about 75,000 triangles)
//   bench_SliceStl --write-strip OUT.stl      an open wall bent three quarters
//                                             round (80,000 triangles): every
//                                             layer cuts one long open line
//   bench_SliceStl --refine IN.stl OUT.stl LEVELS SCALE [y-up]
//   bench_SliceStl --load MODEL.stl [RUNS]     load only: wall and CPU of each
//                                             load, and a fingerprint of the mesh
//   bench_SliceStl --cut RUNS MODEL.stl RES_X RES_Y PIXEL_MM LAYER_MM [WORKERS]
//                                             the cut and its floor, one after
//                                             the other RUNS times, and the
//                                             median of their CPU ratios: on a
//                                             busy machine one pair says little
#include "BenchMeshes.h"
#include "core/ElementMesh.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "formats/GreyPngEncoder.h"
#include "formats/SlicerJobLayerSource.h"
#include "formats/ZipArchiveStream.h"
#include "io/STLMesh.h"
#include "slicer/LayerRunImage.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long processMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A digest of the slicing pass's per-layer figures, the same whatever the
// worker count: a change to the pass that alters any of them shows here.
unsigned long long figuresDigest(const SlicerJobPool& pool)
{
    unsigned long long h = 1469598103934665603ull;
    const auto mix = [&h](float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (const LayerStats& stats : pool.layerStats) {
        mix(stats.height);
        for (const std::vector<float>* values : {&stats.largestArea, &stats.largestThickness})
            mix(values->empty() ? 0.0f : *std::max_element(values->begin(), values->end()));
    }
    return h;
}

// Wall and CPU seconds of one phase.
struct Phase
{
    const char* name;
    double wall = 0.0;
    double cpu = 0.0;
    long faults = 0;
};

class PhaseClock
{
public:
    PhaseClock() { restart(); }
    void restart()
    {
        wall_.start();
        cpu_ = processCpuSeconds();
        faults_ = processMinorFaults();
    }
    void stop(Phase& phase) const
    {
        phase.wall = wall_.nsecsElapsed() / 1e9;
        phase.cpu = processCpuSeconds() - cpu_;
        phase.faults = processMinorFaults() - faults_;
    }

private:
    QElapsedTimer wall_;
    double cpu_ = 0.0;
    long faults_ = 0;
};

int writeTorus(const QString& path)
{
    if (!BenchMeshes::writeStl(path, BenchMeshes::torus())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("wrote %s: %zu triangles\n", qPrintable(path), BenchMeshes::torus().size() / 3);
    return 0;
}

// A single open sheet: a wall of no thickness, 5 mm high, bent along three
// quarters of a circle whose lowest point is the arc's middle, so that the
// tracing of each layer's line starts halfway along it and walks both ways.
MeshGenerators::TriangleList openStrip()
{
    constexpr int segments = 20000, rows = 2;
    constexpr double radius = 40.0, height = 5.0, pi = 3.14159265358979323846;
    constexpr double first = -0.75 * pi - 0.5 * pi, sweep = 1.5 * pi;
    std::vector<QVector3D> grid;
    grid.reserve(size_t((segments + 1) * (rows + 1)));
    for (int r = 0; r <= rows; ++r)
        for (int i = 0; i <= segments; ++i) {
            const double a = first + sweep * i / segments;
            grid.emplace_back(float(60.0 + radius * std::cos(a)), float(60.0 + radius * std::sin(a)),
                              float(height * r / rows));
        }
    const auto at = [&](int r, int i) { return grid[size_t(r * (segments + 1) + i)]; };
    MeshGenerators::TriangleList t;
    t.reserve(size_t(6 * segments * rows));
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < segments; ++i)
            for (const QVector3D& v : {at(r, i), at(r, i + 1), at(r + 1, i + 1), at(r, i), at(r + 1, i + 1),
                                       at(r + 1, i)})
                t.push_back(v);
    return t;
}

int writeStrip(const QString& path)
{
    const MeshGenerators::TriangleList t = openStrip();
    if (!BenchMeshes::writeStl(path, t)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("wrote %s: %zu triangles\n", qPrintable(path), t.size() / 3);
    return 0;
}

int writeRefined(const QString& in, const QString& out, int levels, float scale, bool yUp)
{
    const MeshGenerators::TriangleList source = BenchMeshes::readStl(in);
    if (source.empty() || levels < 0 || levels > 8 || !(scale > 0)) {
        std::fprintf(stderr, "cannot refine %s\n", qPrintable(in));
        return 1;
    }
    const MeshGenerators::TriangleList t = BenchMeshes::refined(source, levels, scale, yUp);
    if (!BenchMeshes::writeStl(out, t)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("wrote %s: %zu triangles\n", qPrintable(out), t.size() / 3);
    return 0;
}

// What the render workers measured: CPU seconds of rendering, encoding and
// packing for the archive, summed over the workers, and the bytes of the
// pictures.
struct PictureTotals
{
    std::atomic<qint64> renderNs{0};
    std::atomic<qint64> encodeNs{0};
    std::atomic<qint64> packNs{0};
    std::atomic<qint64> bytes{0};
    std::atomic<int> failed{0};
};

// Every layer rendered, encoded and packed for the archive by the worker
// that takes it, as the zip image writer does.
std::vector<ZipArchiveStream::Packed> renderEncodeAndPack(SlicerJobLayerSource& source, int workers, int layers,
                                                          int width, int height, PictureTotals& totals)
{
    std::vector<ZipArchiveStream::Packed> packed(static_cast<size_t>(layers));
    const int n = source.beginRender(workers, {});
    std::vector<GreyPngEncoder> encoders(static_cast<size_t>(n));
    std::atomic<int> next{0};
    std::vector<QFuture<void>> tasks;
    for (int k = 0; k < n; ++k)
        tasks.push_back(QtConcurrent::run(QThreadPool::globalInstance(), [&, k] {
            for (int layer = next++; layer < layers; layer = next++) {
                const double start = threadCpuSeconds();
                const LayerRunImage* runs = source.renderLayerRuns(k, layer, width, height);
                const double rendered = threadCpuSeconds();
                if (!runs) {
                    ++totals.failed;
                    continue;
                }
                const QByteArray png = encoders[size_t(k)].encodeRuns(*runs);
                const double encoded = threadCpuSeconds();
                packed[size_t(layer)] = ZipArchiveStream::pack(png, Z_BEST_SPEED);
                const double done = threadCpuSeconds();
                totals.renderNs += qint64((rendered - start) * 1e9);
                totals.encodeNs += qint64((encoded - rendered) * 1e9);
                totals.packNs += qint64((done - encoded) * 1e9);
                totals.bytes += png.size();
            }
        }));
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
    source.endRender();
    return packed;
}

// The least any cut of these layers does: each layer's crossing triangles
// fetched from the plane bins and the points where the plane meets their
// edges, on `workers` threads that each take the next layer. No chaining,
// no contours: what the cut does beyond this is what chaining them costs.
struct CutFloor
{
    Phase phase{"cut floor"};
    long long segments = 0;
};

CutFloor cutFloor(const ElementMesh& mesh, const QVector3D& position, const std::vector<float>& heights, int workers)
{
    CutFloor floor;
    PhaseClock clock;
    std::atomic<size_t> next{0};
    std::atomic<long long> segments{0};
    std::vector<QFuture<void>> tasks;
    for (int k = 0; k < workers; ++k)
        tasks.push_back(QtConcurrent::run(QThreadPool::globalInstance(), [&] {
            std::vector<QVector3D> crossing;
            std::vector<QVector2D> points;
            long long made = 0;
            for (size_t i = next++; i < heights.size(); i = next++) {
                const float z = heights[i];
                crossing.clear();
                points.clear();
                mesh.appendTrianglesOnPlane(double(z - position.z()), crossing);
                for (size_t t = 0; t + 3 < crossing.size(); t += 4)
                    for (int e = 0; e < 3; ++e) {
                        const QVector3D a = crossing[t + size_t(e)] + position;
                        const QVector3D b = crossing[t + size_t(e + 1) % 3] + position;
                        if (z < std::min(a.z(), b.z()) || z > std::max(a.z(), b.z()) || a.z() == b.z())
                            continue;
                        const float f = (z - a.z()) / (b.z() - a.z());
                        points.emplace_back(a.x() + f * (b.x() - a.x()), a.y() + f * (b.y() - a.y()));
                    }
                made += (long long)(points.size() / 2);
            }
            segments += made;
        }));
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
    clock.stop(floor.phase);
    floor.segments = segments.load();
    return floor;
}

// The cut and its floor timed in turns, so that both meet the same load;
// prints each pair and the medians.
template <typename Cut, typename Floor>
int cutAgainstFloor(int runs, Cut cut, Floor floor, unsigned long long figures)
{
    std::vector<double> cuts, floors, ratios;
    for (int run = 0; run < runs; ++run) {
        Phase phase{"cut"};
        if (!cut(phase))
            return 1;
        const double floorCpu = std::max(floor(), 1e-9);
        cuts.push_back(phase.cpu);
        floors.push_back(floorCpu);
        ratios.push_back(phase.cpu / floorCpu);
        std::printf("run %-3d          cut CPU %.4f s, floor CPU %.4f s: %.2f x\n", run + 1, phase.cpu, floorCpu,
                    ratios.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::printf("layer figures    %016llx\n", figures);
    std::printf("median           cut CPU %.3f s, floor CPU %.3f s, ratio %.2f x (%d runs)\n", median(cuts),
                median(floors), median(ratios), runs);
    return 0;
}

bool writeArchive(const QString& path, const std::vector<ZipArchiveStream::Packed>& layers)
{
    ZipArchiveStream archive(path);
    bool ok = archive.open();
    for (size_t i = 0; ok && i < layers.size(); ++i)
        ok = archive.add(QStringLiteral("%1.png").arg(i + 1), layers[i]);
    if (ok && archive.commit())
        return true;
    std::fprintf(stderr, "archive failed: %s\n", qPrintable(archive.errorText()));
    return false;
}

// FNV-1a over every element's vertex and index arrays: equal meshes, equal prints.
quint64 meshFingerprint(const ElementMesh& mesh)
{
    quint64 h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    for (const MeshElement* element : mesh.elements) {
        mix(element->_m_vertexDat.constData(), size_t(element->vertexCount()) * sizeof(QVector3D));
        mix(element->_m_indexDat.constData(), size_t(element->indexCount()) * sizeof(uint32_t));
    }
    return h;
}

int loadOnly(const QString& path, int runs)
{
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toUtf8());
    for (int run = 0; run < runs; ++run) {
        Phase load{"load"};
        PhaseClock clock;
        Model model(path);
        if (STLMesh::getInstance()->load(path, &model) != 0) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
            return 1;
        }
        clock.stop(load);
        std::printf("load %d: wall %.3f s, cpu %.3f s; %lld triangles, %lld vertices, %d elements, "
                    "fingerprint %016llx, box %.4f %.4f %.4f, peak %.0f MB\n",
                    run + 1, load.wall, load.cpu, (long long)model._m_mesh.triangleCount(),
                    (long long)model._m_mesh.vertexCount(), int(model._m_mesh.elements.size()),
                    (unsigned long long)meshFingerprint(model._m_mesh), double(model._m_boxSize.x()),
                    double(model._m_boxSize.y()), double(model._m_boxSize.z()), peakMemoryMb());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int cutRuns = 0;
    if (argc > 2 && QByteArray(argv[1]) == "--cut") {
        cutRuns = std::max(1, std::atoi(argv[2]));
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--write-torus")
        return writeTorus(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--write-strip")
        return writeStrip(QString::fromLocal8Bit(argv[2]));
    if ((argc == 6 || argc == 7) && QByteArray(argv[1]) == "--refine")
        return writeRefined(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
                            float(std::atof(argv[5])), argc == 7 && QByteArray(argv[6]) == "y-up");
    if ((argc == 3 || argc == 4) && QByteArray(argv[1]) == "--load")
        return loadOnly(QString::fromLocal8Bit(argv[2]), argc == 4 ? std::max(1, std::atoi(argv[3])) : 3);
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: %s MODEL.stl RES_X RES_Y PIXEL_MM LAYER_MM [WORKERS] [ARCHIVE.zip]\n"
                     "       %s --write-torus OUT.stl\n"
                     "       %s --write-strip OUT.stl\n"
                     "       %s --refine IN.stl OUT.stl LEVELS SCALE [y-up]\n"
                     "       %s --load MODEL.stl [RUNS]\n"
                     "       %s --cut RUNS MODEL.stl RES_X RES_Y PIXEL_MM LAYER_MM [WORKERS]\n",
                     argv[0], argv[0], argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const float pixel = float(std::atof(argv[4])), layer = float(std::atof(argv[5]));
    const int workers = argc > 6 ? std::atoi(argv[6]) : QThread::idealThreadCount();
    if (width < 3 || height < 3 || !(pixel > 0) || !(layer > 0) || workers < 1) {
        std::fprintf(stderr, "bad printer set-up\n");
        return 2;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(workers, 2));
    QTemporaryDir scratch;
    // Loading reads the settings: an empty folder of their own, not the user's.
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toUtf8());
    const QString archive = argc > 7 ? QString::fromLocal8Bit(argv[7]) : scratch.filePath(QStringLiteral("out.zip"));

    QElapsedTimer wall;
    wall.start();
    Phase load{"load"}, cut{"cut"}, render{"render"}, encode{"encode"}, pack{"archive"};
    PhaseClock clock;
    Model model(QString::fromLocal8Bit(argv[1]));
    if (STLMesh::getInstance()->load(QString::fromLocal8Bit(argv[1]), &model) != 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    ElementMesh& mesh = model._m_mesh;
    mesh.preProcessSlicer(2, layer);
    clock.stop(load);

    // The model stands centred on the plate.
    SlicerJobPool pool;
    SlicerElement element;
    element.mesh = &mesh;
    mesh.boundingBox(&element.boxMin, &element.boxMax);
    element.position = QVector3D(-(element.boxMin.x() + element.boxMax.x()) / 2,
                                 -(element.boxMin.y() + element.boxMax.y()) / 2, -element.boxMin.z());
    pool.models.push_back(element);
    SlicerJob job(&pool);
    job.setPlatform(width * pixel, height * pixel);
    job.setRunParameters(layer, 1e9f, width, height);
    job.workerLimit = workers;

    const auto timedCut = [&](bool wallThickness, Phase& phase) {
        clock.restart();
        job.measureWallThickness = wallThickness;
        job.exec();
        clock.stop(phase);
        if (!job.cancelRequested && job.layerCount() != 0)
            return true;
        std::fprintf(stderr, "slicing failed: %s\n", qPrintable(job.errorText));
        return false;
    };
    // The zip image writer slices without the wall-thickness figure, which
    // its file never stores. A writer that stores the figure slices with
    // it: timed apart, and the layer figures are read from that run. The
    // same contours come out.
    Phase cutWithWalls{"cut + walls"};
    if (!timedCut(false, cut) || !timedCut(true, cutWithWalls))
        return 1;
    const int layers = job.layerCount();
    const unsigned long long figures = figuresDigest(pool);
    std::vector<float> heights;
    for (int i = 0; i < layers; ++i)
        heights.push_back(job.getLayer(i)->cutHeight);
    const CutFloor floor = cutFloor(mesh, element.position, heights, workers);
    if (cutRuns > 0)
        return cutAgainstFloor(cutRuns, [&](Phase& phase) { return timedCut(false, phase); },
                               [&] { return cutFloor(mesh, element.position, heights, workers).phase.cpu; },
                               figures);

    clock.restart();
    SlicerJobLayerSource source(job, pool);
    PictureTotals totals;
    const std::vector<ZipArchiveStream::Packed> packed =
        renderEncodeAndPack(source, std::min(workers, layers), layers, width, height, totals);
    Phase pictures{"pictures"};
    clock.stop(pictures);
    if (totals.failed > 0) {
        std::fprintf(stderr, "%d layers failed\n", int(totals.failed));
        return 1;
    }
    // The workers' own clocks split the pictures' time; the archive phase
    // is the packing on the workers and the writing after them.
    const double renderCpu = totals.renderNs / 1e9, encodeCpu = totals.encodeNs / 1e9;
    const double packCpu = totals.packNs / 1e9;
    const double workerCpu = std::max(renderCpu + encodeCpu + packCpu, 1e-9);
    const std::pair<Phase*, double> shares[] = {{&render, renderCpu}, {&encode, encodeCpu}, {&pack, packCpu}};
    for (const auto& [phase, share] : shares) {
        phase->cpu = pictures.cpu * share / workerCpu;
        phase->wall = pictures.wall * share / workerCpu;
    }

    clock.restart();
    if (!writeArchive(archive, packed))
        return 1;
    Phase written{"write"};
    clock.stop(written);
    pack.cpu += written.cpu;
    pack.wall += written.wall;
    const double wallSeconds = wall.nsecsElapsed() / 1e9;

    std::printf("model            %s (%lld triangles)\n", argv[1], (long long)mesh.triangleCount());
    std::printf("printer          %d x %d px, %.4g mm pixels, %.4g mm layers, %d workers\n", width, height,
                double(pixel), double(layer), workers);
    std::printf("layers           %d (volume %.6f mm3)\n", layers, job.resinVolume());
    std::printf("layer figures    %016llx (largest area and wall thickness of every layer)\n", figures);
    double cpuTotal = 0.0;
    for (const Phase* p : {&load, &cut, &render, &encode, &pack})
        cpuTotal += p->cpu;
    std::printf("phase            wall s    CPU s   CPU ms/layer  CPU share\n");
    for (const Phase* p : {&load, &cut, &render, &encode, &pack})
        std::printf("%-14s %8.3f %8.3f %12.3f %9.1f %%\n", p->name, p->wall, p->cpu, p->cpu * 1000.0 / layers,
                    100.0 * p->cpu / std::max(cpuTotal, 1e-9));
    std::printf("%-14s %8.3f %8.3f %12.3f\n", "total", wallSeconds, cpuTotal, cpuTotal * 1000.0 / layers);
    std::printf("cut floor        wall %.3f s, CPU %.3f s (%lld segments): the cut took %.2f x its CPU\n",
                floor.phase.wall, floor.phase.cpu, floor.segments, cut.cpu / std::max(floor.phase.cpu, 1e-9));
    std::printf("cut + walls      wall %.3f s, CPU %.3f s with the wall-thickness figure (a second run): "
                "%.2f x the floor's CPU\n",
                cutWithWalls.wall, cutWithWalls.cpu, cutWithWalls.cpu / std::max(floor.phase.cpu, 1e-9));
    // Each first touch of a fresh page is a trip into the kernel.
    std::printf("minor faults     load %ld, cut %ld, pictures %ld, write %ld\n", load.faults, cut.faults,
                pictures.faults, written.faults);
    std::printf("pictures         %lld bytes\n", (long long)totals.bytes.load());
    std::printf("archive          %lld bytes\n", (long long)QFileInfo(archive).size());
    std::printf("peak memory      %.1f MB\n", peakMemoryMb());
    return 0;
}
