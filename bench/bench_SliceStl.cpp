// Whole-run slicing benchmark: loads an STL, runs the layer pass, then cuts
// every layer and composes it into its packed row-run image on the pool
// workers, as a slice-file writer would, and reports the timings.
//
//   bench_SliceStl MODEL.stl RES_X RES_Y PIXEL_MM LAYER_MM [WORKERS]
//   bench_SliceStl --write-torus OUT.stl      (about 75,000 triangles)
#include "core/ElementMesh.h"
#include "io/STLMesh.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../tests/support/MeshGenerators.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

int writeTorus(const QString& path)
{
    // 2 * 250 * 150 = 75,000 triangles, 110 mm across and 30 mm high.
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::torus(40, 15, 250, 150, QVector3D(0, 0, 15)));
    mesh.finalizeVertices();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !STLMesh::writeHeader(file, quint32(mesh.triangleCount()))
        || !STLMesh::writeTriangles(file, mesh, 0, 0, 0) || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("wrote %s: %lld triangles\n", qPrintable(path), (long long)mesh.triangleCount());
    return 0;
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// Worker k takes layers k, k + n, ...; each layer's time is its own slot.
void renderAllLayers(SlicerJobPool& pool, int layers, int width, int height, std::vector<double>& times,
                     long& litPixels)
{
    const int n = int(pool.workers.size());
    std::vector<QFuture<long>> futures;
    for (int k = 0; k < n; ++k)
        futures.push_back(QtConcurrent::run(QThreadPool::globalInstance(), [&, k] {
            long lit = 0;
            SlicerJob* worker = pool.workers[size_t(k)];
            for (int layer = k; layer < layers; layer += n) {
                QElapsedTimer t;
                t.start();
                short* image = nullptr;
                if (worker->getLayerImage(layer, &image, width, height, 7, true) != 0) {
                    std::fprintf(stderr, "layer %d failed: %s\n", layer, qPrintable(worker->errorText));
                    continue;
                }
                for (const auto& row : worker->getLayerRuns())
                    for (const auto& run : row)
                        if (run.grey > 0)
                            lit += run.last - run.first + 1;
                times[size_t(layer)] = t.nsecsElapsed() / 1e6;
            }
            return lit;
        }));
    litPixels = 0;
    for (QFuture<long>& f : futures)
        litPixels += f.result();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write-torus")
        return writeTorus(QString::fromLocal8Bit(argv[2]));
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s MODEL.stl RES_X RES_Y PIXEL_MM LAYER_MM [WORKERS]\n"
                             "       %s --write-torus OUT.stl\n", argv[0], argv[0]);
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

    QElapsedTimer wall;
    wall.start();
    ElementMesh mesh;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly) || STLMesh::readTriangles(file, &mesh, nullptr) != 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    mesh.finalizeVertices();
    mesh.preProcessSlicer(2, layer);
    const double loadMs = wall.nsecsElapsed() / 1e6;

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

    QElapsedTimer phase;
    phase.start();
    job.exec();
    const double runMs = phase.nsecsElapsed() / 1e6;
    if (job.cancelRequested || job.layerCount() == 0) {
        std::fprintf(stderr, "slicing failed: %s\n", qPrintable(job.errorText));
        return 1;
    }

    phase.restart();
    const int layers = job.layerCount();
    pool.init(std::min(workers, layers), job);
    pool.rowRuns = true;
    std::vector<double> times(size_t(layers), 0.0);
    long litPixels = 0;
    renderAllLayers(pool, layers, width, height, times, litPixels);
    const double renderMs = phase.nsecsElapsed() / 1e6;
    pool.clear();
    const double wallMs = wall.nsecsElapsed() / 1e6;

    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / layers;
    std::printf("model            %s (%lld triangles)\n", argv[1], (long long)mesh.triangleCount());
    std::printf("printer          %d x %d px, %.4g mm pixels, %.4g mm layers, %d workers\n", width, height,
                double(pixel), double(layer), workers);
    std::printf("layers           %d\n", layers);
    std::printf("load             %.1f ms\n", loadMs);
    std::printf("layer pass       %.1f ms (volume %.1f mm3)\n", runMs, job.resinVolume());
    std::printf("images           %.1f ms (lit volume %.1f mm3)\n", renderMs,
                double(litPixels) * pixel * pixel * layer);
    std::printf("per layer        mean %.2f ms, p95 %.2f ms\n", mean, percentile(times, 0.95));
    std::printf("total wall       %.1f ms\n", wallMs);
    std::printf("peak memory      %.1f MB\n", peakMemoryMb());
    return 0;
}
