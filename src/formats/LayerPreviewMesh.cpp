#include "formats/LayerPreviewMesh.h"

#include "core/Model.h"
#include "core/VertexFill.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum class Rect { SwapZ, SwapY, SwapX };

class FaceBuilder
{
public:
    explicit FaceBuilder(const buildLayerFacesParam& p) : p(p), w(p.width), h(p.height) {}

    void run()
    {
        if (!p.model || !p.current || w <= 0 || h <= 0)
            return;
        for (int n = 0; n < h; ++n)
            rowPass(n);
        for (int i = 0; i < w; ++i)
            columnPass(i);
    }

private:
    float x(int i) const { return float(i - w / 2) * p.sizeX / float(w); }
    float y(int n) const { return float(h / 2 - n) * p.sizeY / float(h); }
    bool lit(const uint8_t* layer, int i, int n) const
    {
        return layer && layer[size_t(n) * size_t(w) + size_t(i)] != 0;
    }

    void add(Rect kind, const QVector3D& a, const QVector3D& b)
    {
        QMutexLocker lock(p.meshMutex);
        switch (kind) {
        case Rect::SwapZ:
            addRectToModelSwapZ(*p.model, a, b);
            break;
        case Rect::SwapY:
            addRectToModelSwapY(*p.model, a, b);
            break;
        case Rect::SwapX:
            addRectToModelSwapX(*p.model, a, b);
            break;
        }
    }

    void rowPass(int n)
    {
        // north, south, top, bottom
        int start[4] = {-1, -1, -1, -1};
        for (int i = 0; i <= w; ++i) {
            const bool c = i < w && lit(p.current, i, n);
            const bool cond[4] = {c && (n == 0 || !lit(p.current, i, n - 1)),
                                  c && (n == h - 1 || !lit(p.current, i, n + 1)), c && !lit(p.above, i, n),
                                  c && !lit(p.below, i, n)};
            for (int k = 0; k < 4; ++k) {
                if (cond[k] && start[k] < 0)
                    start[k] = i;
                else if (!cond[k] && start[k] >= 0) {
                    closeRowRun(k, n, start[k], i);
                    start[k] = -1;
                }
            }
        }
    }

    void closeRowRun(int kind, int n, int s, int e)
    {
        switch (kind) {
        case 0:
            add(Rect::SwapZ, QVector3D(x(s), y(n), p.z0), QVector3D(x(e), y(n), p.z1));
            break;
        case 1:
            add(Rect::SwapZ, QVector3D(x(s), y(n + 1), p.z1), QVector3D(x(e), y(n + 1), p.z0));
            break;
        case 2:
            add(Rect::SwapX, QVector3D(x(s), y(n + 1), p.z1), QVector3D(x(e), y(n), p.z1));
            break;
        default:
            add(Rect::SwapX, QVector3D(x(s), y(n), p.z0), QVector3D(x(e), y(n + 1), p.z0));
            break;
        }
    }

    void columnPass(int i)
    {
        // west, east
        int start[2] = {-1, -1};
        for (int n = 0; n <= h; ++n) {
            const bool c = n < h && lit(p.current, i, n);
            const bool cond[2] = {c && (i == 0 || !lit(p.current, i - 1, n)),
                                  c && (i == w - 1 || !lit(p.current, i + 1, n))};
            for (int k = 0; k < 2; ++k) {
                if (cond[k] && start[k] < 0)
                    start[k] = n;
                else if (!cond[k] && start[k] >= 0) {
                    if (k == 0)
                        add(Rect::SwapY, QVector3D(x(i), y(n), p.z1), QVector3D(x(i), y(start[k]), p.z0));
                    else
                        add(Rect::SwapY, QVector3D(x(i + 1), y(start[k]), p.z1), QVector3D(x(i + 1), y(n), p.z0));
                    start[k] = -1;
                }
            }
        }
    }

    const buildLayerFacesParam& p;
    const int w;
    const int h;
};

} // namespace

int buildLayerFaces(const buildLayerFacesParam& param)
{
    FaceBuilder(param).run();
    return 0;
}

int addLayerImageToMesh(Model* model, const uint8_t* below, const uint8_t* current, const uint8_t* above,
                        float z0, float z1, int width, int height, float sizeX, float sizeY)
{
    buildLayerFacesParam p;
    p.model = model;
    p.below = below;
    p.current = current;
    p.above = above;
    p.z0 = z0;
    p.z1 = z1;
    p.width = width;
    p.height = height;
    p.sizeX = sizeX;
    p.sizeY = sizeY;
    return buildLayerFaces(p);
}

LayerPreviewMesh::LayerPreviewMesh(Model* model, int width, int height, float sizeX, float sizeY)
    : model_(model), width_(width), height_(height), sizeX_(sizeX), sizeY_(sizeY)
{
}

int LayerPreviewMesh::defaultWorkerCount()
{
    return std::min(std::max(QThreadPool::globalInstance()->maxThreadCount(), 2), 4);
}

namespace {

struct RingSlot
{
    std::vector<uint8_t> below, current, above;
    QFuture<int> task;
};

void waitAll(std::vector<RingSlot>& ring)
{
    for (RingSlot& s : ring)
        s.task.waitForFinished();
}

} // namespace

int LayerPreviewMesh::build(int layerCount, int workers, const DecodeLayer& decode, const LayerHeights& heights,
                            const bool* cancelFlag, const Progress& progress)
{
    if (layerCount <= 0 || width_ <= 0 || height_ <= 0)
        return 0;
    const size_t pixels = size_t(width_) * size_t(height_);
    std::vector<RingSlot> ring(size_t(std::max(workers, 1)));
    for (RingSlot& s : ring) {
        s.below.assign(pixels, 0);
        s.current.assign(pixels, 0);
        s.above.assign(pixels, 0);
    }
    const int n = int(ring.size());
    for (int i = 0; i < layerCount; ++i) {
        if (cancelFlag && *cancelFlag) {
            waitAll(ring);
            return cancelled;
        }
        if (progress)
            progress(float(i) / float(layerCount));
        RingSlot& slot = ring[size_t(i % n)];
        slot.task.waitForFinished();
        if (i == 0) {
            std::fill(slot.below.begin(), slot.below.end(), 0);
            std::fill(slot.current.begin(), slot.current.end(), 0);
            const int r = decode(0, slot.current.data());
            if (r < 0) {
                waitAll(ring);
                return r;
            }
        } else {
            const RingSlot& previous = ring[size_t((i - 1) % n)];
            slot.below = previous.current;
            slot.current = previous.above;
        }
        std::fill(slot.above.begin(), slot.above.end(), 0);
        if (i + 1 < layerCount) {
            const int r = decode(i + 1, slot.above.data());
            if (r < 0) {
                waitAll(ring);
                return r;
            }
        }
        buildLayerFacesParam p;
        p.model = model_;
        p.below = slot.below.data();
        p.current = slot.current.data();
        p.above = slot.above.data();
        const std::pair<float, float> z = heights(i);
        p.z0 = z.first;
        p.z1 = z.second;
        p.width = width_;
        p.height = height_;
        p.sizeX = sizeX_;
        p.sizeY = sizeY_;
        p.meshMutex = &meshMutex_;
        slot.task = QtConcurrent::run(QThreadPool::globalInstance(), [p] { return buildLayerFaces(p); });
    }
    waitAll(ring);
    return 0;
}
