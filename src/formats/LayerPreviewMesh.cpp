#include "formats/LayerPreviewMesh.h"

#include "core/Model.h"
#include "core/VertexFill.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

enum class Rect { SwapZ, SwapY, SwapX };

// 1 for a lit byte (not 0), 0 for an empty one, worked out without a branch:
// the builder looks at every pixel of every layer several times.
inline unsigned litBit(uint8_t v)
{
    return (unsigned(v) + 255u) >> 8;
}

class FaceBuilder
{
public:
    explicit FaceBuilder(const buildLayerFacesParam& p) : p(p), w(p.width), h(p.height) {}

    // One sweep down the rows: a row without a lit pixel makes no face and
    // ends every wall run, so it costs one scan, however wide the picture
    // is. The walls along the columns are followed in the same sweep, row by
    // row, instead of walking each column through the whole picture.
    void run()
    {
        if (!p.model || !p.current || w <= 0 || h <= 0)
            return;
        // What lies beyond the picture and beyond the first and last layer
        // is empty.
        empty.assign(size_t(w), 0);
        wallOpen.assign(size_t(w), 0);
        westStart.assign(size_t(w), -1);
        eastStart.assign(size_t(w), -1);
        bool wallsOpen = false;
        for (int n = 0; n < h; ++n) {
            if (!anyLit(row(p.current, n))) {
                if (wallsOpen)
                    closeWalls(n);
                wallsOpen = false;
                continue;
            }
            rowPass(n);
            wallsOpen = wallStep(n);
        }
        if (wallsOpen)
            closeWalls(h);
    }

private:
    enum WallBit : unsigned { West = 1, East = 2 };

    float x(int i) const { return float(i - w / 2) * p.sizeX / float(w); }
    float y(int n) const { return float(h / 2 - n) * p.sizeY / float(h); }
    const uint8_t* row(const uint8_t* layer, int n) const
    {
        return layer && n >= 0 && n < h ? layer + size_t(n) * size_t(w) : empty.data();
    }
    bool anyLit(const uint8_t* row) const
    {
        return std::memcmp(row, empty.data(), size_t(w)) != 0;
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

    // The faces of row n along the row: north, south, top and bottom (bits
    // 0 to 3), each where a lit pixel has an empty neighbour on that side.
    // Runs of equal faces become one rectangle each.
    void rowPass(int n)
    {
        const uint8_t* current = row(p.current, n);
        const uint8_t* north = row(p.current, n - 1);
        const uint8_t* south = row(p.current, n + 1);
        const uint8_t* above = row(p.above, n);
        const uint8_t* below = row(p.below, n);
        int start[4] = {-1, -1, -1, -1};
        unsigned open = 0;
        for (int i = 0; i <= w; ++i) {
            unsigned faces = 0;
            if (i < w)
                faces = litBit(current[i])
                        * ((1u - litBit(north[i])) | (1u - litBit(south[i])) << 1 | (1u - litBit(above[i])) << 2
                           | (1u - litBit(below[i])) << 3);
            if (faces == open)
                continue;
            for (int k = 0; k < 4; ++k) {
                const unsigned bit = 1u << k;
                if ((faces & bit) && !(open & bit))
                    start[k] = i;
                else if (!(faces & bit) && (open & bit))
                    closeRowRun(k, n, start[k], i);
            }
            open = faces;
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

    // Row n of the west and east walls: a wall runs down a column while its
    // pixel is lit and its neighbour on that side is not. True while a run
    // is still open.
    bool wallStep(int n)
    {
        const uint8_t* current = row(p.current, n);
        unsigned anyOpen = 0;
        unsigned left = 0, here = litBit(current[0]);
        for (int i = 0; i < w; ++i) {
            const unsigned right = i + 1 < w ? litBit(current[i + 1]) : 0u;
            const unsigned walls = here * ((1u - left) * West | (1u - right) * East);
            if (walls != wallOpen[size_t(i)])
                changeWalls(i, n, walls);
            anyOpen |= walls;
            left = here;
            here = right;
        }
        return anyOpen != 0;
    }

    void changeWalls(int i, int n, unsigned walls)
    {
        const unsigned open = wallOpen[size_t(i)];
        if ((walls & West) && !(open & West))
            westStart[size_t(i)] = n;
        else if (!(walls & West) && (open & West))
            closeWall(i, n, true);
        if ((walls & East) && !(open & East))
            eastStart[size_t(i)] = n;
        else if (!(walls & East) && (open & East))
            closeWall(i, n, false);
        wallOpen[size_t(i)] = uint8_t(walls);
    }

    // Every open run ends above row n.
    void closeWalls(int n)
    {
        for (int i = 0; i < w; ++i)
            if (wallOpen[size_t(i)] != 0)
                changeWalls(i, n, 0);
    }

    void closeWall(int i, int n, bool west)
    {
        if (west)
            add(Rect::SwapY, QVector3D(x(i), y(n), p.z1), QVector3D(x(i), y(westStart[size_t(i)]), p.z0));
        else
            add(Rect::SwapY, QVector3D(x(i + 1), y(eastStart[size_t(i)]), p.z1), QVector3D(x(i + 1), y(n), p.z0));
    }

    const buildLayerFacesParam& p;
    const int w;
    const int h;
    std::vector<uint8_t> empty;
    // Per column: the wall runs open now (WallBit) and the rows they began.
    std::vector<uint8_t> wallOpen;
    std::vector<int> westStart;
    std::vector<int> eastStart;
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

// A decoded layer picture, shared by the tasks of the layers below, at and
// above it and freed with the last of them.
using LayerPicture = std::shared_ptr<const std::vector<uint8_t>>;

void waitAll(std::deque<QFuture<int>>& running)
{
    for (QFuture<int>& task : running)
        task.waitForFinished();
    running.clear();
}

} // namespace

int LayerPreviewMesh::build(int layerCount, int workers, const DecodeLayer& decode, const LayerHeights& heights,
                            const std::atomic<bool>* cancelFlag, const Progress& progress)
{
    if (layerCount <= 0 || width_ <= 0 || height_ <= 0)
        return 0;
    const size_t pixels = size_t(width_) * size_t(height_);
    const size_t inFlight = size_t(std::max(workers, 1));
    // Each layer is decoded once, into a picture of its own: no picture is
    // copied from task to task, and only those of running tasks are held.
    const auto decodeInto = [&](int layer, LayerPicture& out) {
        auto picture = std::make_shared<std::vector<uint8_t>>(pixels, 0);
        const int r = decode(layer, picture->data());
        out = std::move(picture);
        return r;
    };
    std::deque<QFuture<int>> running;
    LayerPicture below, current, above;
    for (int i = 0; i < layerCount; ++i) {
        if (cancelFlag && *cancelFlag) {
            waitAll(running);
            return cancelled;
        }
        if (progress)
            progress(float(i) / float(layerCount));
        if (running.size() >= inFlight) {
            running.front().waitForFinished();
            running.pop_front();
        }
        if (i == 0) {
            const int r = decodeInto(0, current);
            if (r < 0) {
                waitAll(running);
                return r;
            }
        }
        above.reset();
        if (i + 1 < layerCount) {
            const int r = decodeInto(i + 1, above);
            if (r < 0) {
                waitAll(running);
                return r;
            }
        }
        buildLayerFacesParam p;
        p.model = model_;
        // No layer below the first or above the last: nothing is lit there.
        p.below = below ? below->data() : nullptr;
        p.current = current->data();
        p.above = above ? above->data() : nullptr;
        const std::pair<float, float> z = heights(i);
        p.z0 = z.first;
        p.z1 = z.second;
        p.width = width_;
        p.height = height_;
        p.sizeX = sizeX_;
        p.sizeY = sizeY_;
        p.meshMutex = &meshMutex_;
        running.push_back(QtConcurrent::run(QThreadPool::globalInstance(),
                                            [p, below, current, above] { return buildLayerFaces(p); }));
        below = std::move(current);
        current = std::move(above);
    }
    waitAll(running);
    return 0;
}
