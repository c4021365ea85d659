#pragma once

// Automatic runs on real meshes of the assimp test models (Debian package
// assimp-testmodels), and what the sliced result leaves floating: the
// program's own island rule and an independent walk from the plate up
// (FloatingRegions.h) over the very same layers.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "AutoSupportScene.h"
#include "FloatingRegions.h"
#include "core/ElementMesh.h"
#include "io/STLMesh.h"
#include "slicer/LayerIslandFinder.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace ScannedMeshScene {

using MeshGenerators::TriangleList;

// A region smaller than this many pixels cures onto whatever grows next to
// it; one this large prints as a loose flake.
constexpr int significantPixels = 20;
constexpr float pixelSize = 0.05f;
constexpr float layerHeight = 0.05f;
constexpr float lift = 5.0f;

struct Mesh
{
    const char* name;
    const char* file;
    // Largest side after scaling, mm.
    float size;
};

inline QString folder()
{
    return QStringLiteral("/usr/share/assimp/models/");
}

inline std::vector<Mesh> meshes()
{
    return {{"wuson", "STL/Wuson.stl", 40.0f},
            {"spider", "STL/Spider_binary.stl", 40.0f},
            {"3ds max export", "STL/3DSMaxExport.STL", 40.0f},
            {"sphere with hole", "STL/sphereWithHole.stl", 40.0f}};
}

// A size for load() that keeps the file's own scale.
constexpr float ownSize = 0.0f;

// The file's triangles scaled so that the largest side measures `size`
// (unscaled for ownSize), centred on the plate's middle and standing on
// z = 0; empty when the file is missing or unreadable.
inline TriangleList load(const QString& path, float size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ElementMesh mesh;
    if (STLMesh::readTriangles(file, &mesh, nullptr) < 0)
        return {};
    TriangleList t;
    QVector3D v[3];
    for (qint64 i = 0; i < mesh.triangleCount(); ++i)
        if (mesh.triangleVertices(i, v))
            t.insert(t.end(), {v[0], v[1], v[2]});
    QVector3D lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const QVector3D& p : t)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    const QVector3D extent = hi - lo;
    const float largest = std::max({extent.x(), extent.y(), extent.z()});
    if (t.empty() || !(largest > 0.0f))
        return {};
    const float scale = size == ownSize ? 1.0f : size / largest;
    const QVector3D centre((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, lo.z());
    for (QVector3D& p : t)
        p = (p - centre) * scale;
    return t;
}

// Tips that touch the model: one per support.
inline int supportCount(const SupportGroup* group)
{
    int count = 0;
    for (const SupportPart* part : group->parts)
        count += part->type == TopTip || part->type == SmallPillar ? 1 : 0;
    return count;
}

// A printer with square pixels of pixelSize, wide enough for the model and
// whatever its supports and raft add around it.
inline SliceRunSettings printerFor(const TriangleList& t)
{
    float reach = 0.0f, top = 0.0f;
    for (const QVector3D& p : t) {
        reach = std::max({reach, std::abs(p.x()), std::abs(p.y())});
        top = std::max(top, p.z());
    }
    SliceRunSettings s = AutoSupportScene::printer();
    const int pixels = int(std::ceil((2.0f * reach + 16.0f) / pixelSize / 8.0f)) * 8;
    s.machineWidth = s.machineDepth = float(pixels) * pixelSize;
    s.resolutionX = s.resolutionY = pixels;
    s.machineHeight = top + lift + 10.0f;
    s.current.layerHeight = layerHeight;
    auto walk = std::make_shared<LayerWalkInputs>(*s.walk);
    walk->profiles["current"] = s.current;
    walk->buildHeight = s.machineHeight;
    s.walk = walk;
    return s;
}

// Where on the plate (mm) and at which cut height the pixel (x, y) of a
// layer image of printerFor(model) lies: rows run from the plate's back
// edge, layers are cut in their middle.
inline QVector3D plateOf(int x, int y, int layer, const TriangleList& model)
{
    const SliceRunSettings s = printerFor(model);
    return QVector3D(-s.machineWidth / 2 + (float(x) + 0.5f) * pixelSize,
                     s.machineDepth / 2 - (float(y) + 0.5f) * pixelSize, (float(layer) + 0.5f) * layerHeight);
}

// What a sliced scene leaves floating, above the first layer (which lies on
// the plate).
struct Floating
{
    int layers = 0;
    // The islands the program's own rule finds, of at least
    // significantPixels, by layer.
    QStringList programIslands;
    // Regions of the walk from the plate whose starting patch has at least
    // significantPixels.
    std::vector<FloatingRegion> regions;
    int programCount() const { return programIslands.size(); }
    int regionCount() const { return int(regions.size()); }
};

// Slices the scene (every model with its supports) and finds what floats.
// Pool workers compose the layers a batch at a time, as the island
// detection does; the batch is then walked in order.
inline Floating findFloating(const TriangleList& model)
{
    Floating out;
    SlicerJobPool pool;
    SlicerJob slicer(&pool);
    const SliceRunSettings settings = printerFor(model);
    slicer.setRunSettings(settings);
    slicer.exec();
    if (!slicer.sliceDataValid)
        return out;
    out.layers = slicer.layerCount();
    const int w = settings.resolutionX, h = settings.resolutionY;
    const size_t pixels = size_t(w) * size_t(h);
    const int workers = std::max(2, QThread::idealThreadCount());
    std::vector<std::unique_ptr<SlicerJob>> composers;
    for (int i = 0; i < workers; ++i) {
        composers.emplace_back(new SlicerJob(&pool, i, &slicer));
        slicer.syncWorkerFromMain(*composers.back());
    }
    // images[0] holds the layer below the batch.
    std::vector<std::vector<int16_t>> images(size_t(workers) + 1, std::vector<int16_t>(pixels, 0));
    FloatingRegionTracker tracker(w, h);
    LayerIslandFinder finder;
    finder.resize(w, h);
    for (int first = 0; first < out.layers; first += workers) {
        const int count = std::min(workers, out.layers - first);
        std::vector<int> batch(static_cast<size_t>(count), 0);
        std::iota(batch.begin(), batch.end(), 0);
        std::atomic<bool> failed{false};
        QtConcurrent::blockingMap(batch, [&](int i) {
            short* image = nullptr;
            if (composers[size_t(i)]->getLayerImage(first + i, &image, w, h, 7, true) < 0 || !image) {
                failed = true;
                return;
            }
            std::copy(image, image + pixels, images[size_t(i) + 1].begin());
        });
        if (failed) {
            out.layers = first;
            break;
        }
        for (int i = 0; i < count; ++i) {
            const int16_t* current = images[size_t(i) + 1].data();
            tracker.addLayer(current);
            if (first + i == 0)
                continue;
            finder.find(current, images[size_t(i)].data());
            for (const std::vector<int>& island : finder.islands())
                if (int(island.size()) >= significantPixels)
                    out.programIslands << QStringLiteral("%1 (%2 px at pixel %3, %4)")
                                              .arg(first + i)
                                              .arg(island.size())
                                              .arg(island[0] % w)
                                              .arg(island[0] / w);
        }
        images[0].swap(images[size_t(count)]);
    }
    for (const FloatingRegion& r : tracker.regions())
        if (r.startPixels >= significantPixels)
            out.regions.push_back(r);
    return out;
}

inline QString describe(const FloatingRegion& r)
{
    return QStringLiteral("layers %1-%2 at pixel (%3, %4): %5 px, up to %6 px")
        .arg(r.firstLayer)
        .arg(r.lastLayer)
        .arg(r.x)
        .arg(r.y)
        .arg(r.startPixels)
        .arg(r.largestPixels);
}

// Every region, as describe() gives it.
inline QStringList describe(const std::vector<FloatingRegion>& regions)
{
    QStringList out;
    for (const FloatingRegion& r : regions)
        out << describe(r);
    return out;
}

} // namespace ScannedMeshScene
