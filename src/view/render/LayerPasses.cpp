/*
 * Draws the sliced layers over the scene: contours as lines, the layer's image as coloured
 * rectangles, and short ticks showing which way contours run. Each pass first checks that a
 * finished slice exists, then compares the wanted height with the one its cache was built for, and
 * rebuilds only on a change; other frames just redraw the buffers. The caches are file-level state
 * holding GL buffers, so they must be built, cleared and drawn with the GL context current. Slicer
 * data is read under the slicer's layer mutex or as a copy.
 */
#include "view/render/LayerPasses.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QOpenGLBuffer>
#include <QRandomGenerator>
#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/RenderFeatures.h"
#include "core/VertexFill.h"
#include "io/MeshLoaderBase.h"
#include "slicer/LonelyIsland.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/SliceContour.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJob.h"
#include "view/ViewLog.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"

namespace layerPasses {

// The cache owns its buffers, so both the GL object and the wrapper are released here. The height
// is left alone; callers set it themselves when they rebuild.
void LineCache::clear()
{
    for (QOpenGLBuffer* buffer : qAsConst(buffers)) {
        buffer->destroy();
        delete buffer;
    }
    buffers.clear();
    arrays.clear();
}

// Keeps the two lists parallel: entry i of arrays supplies the float count that draw() passes
// along with buffer i.
void LineCache::add(const QVector<float>& lines)
{
    arrays.append(lines);
    buffers.append(createVertexBuffer(lines.constData(), lines.size() * int(sizeof(float)),
                                      QOpenGLBuffer::VertexBuffer));
}

void LineCache::draw(float lineWidth) const
{
    if (buffers.isEmpty())
        return;
    RenderBase* line = RenderProxy::getInstance()->getRenderByName("line");
    if (!line)
        return;
    line->bind(&lineWidth);
    for (int i = 0; i < buffers.size(); ++i) {
        line->setDat(6, buffers[i], arrays[i].size());
        line->draw();
    }
    line->release();
}

// Splits a row into runs of equal value and drops those of value 0, so a layer needs few
// rectangles instead of one per pixel. The row 0 0 5 5 -1 gives {2, 4, 5} and {4, 5, -1}, with the
// end exclusive.
QVector<PixelRun> rowRuns(const short* row, int width)
{
    QVector<PixelRun> runs;
    int start = 0;
    // Goes one step past the last pixel to close the final run; the x < width test comes first so
    // that row[width] is not read. A width of 0 yields no runs.
    for (int x = 1; x <= width; ++x) {
        if (x < width && row[x] == row[start])
            continue;
        if (row[start] != 0)
            runs.append({start, x, row[start]});
        start = x;
    }
    return runs;
}

} // namespace layerPasses

using layerPasses::LineCache;

namespace {

LineCache contourCache;
LineCache directionCache;
// Vertices of the current image. They are kept after the upload because their count is needed for
// drawing, and an empty array means there is nothing to show.
QVector<float> imageArray;
QOpenGLBuffer* imageBuffer = nullptr;
float imageHeight = 0.0f;
// Holds the stepped preview layer the image was built for, negative when none was set, rather than
// the index of the layer shown. Together with imageHeight it is the cache key.
int imageLayerIndex = -1;

// While a slicing run is under way the old result counts as absent, so the passes stay off layers
// that are being replaced.
bool sliceResultShown()
{
    const SlicerJob* slicer = SlicerJob::getInstance();
    return slicer->sliceDataValid && !slicer->running && slicer->layerCount() > 0;
}

float activePlaneHeight()
{
    const RenderViewState* state = RenderViewState::getInstance();
    return state->lastMovedTop ? state->topVisibleHeight : state->bottomVisibleHeight;
}

// The layer the view shows: the stepped preview layer, else the one at the
// active plane; -1 for none.
int shownLayerIndex()
{
    const int preview = WindowOpPara::getInstance()->layerPlanes.previewLayer;
    return preview >= 0 ? preview : SlicerJob::getInstance()->heightToLayerIndex(activePlaneHeight());
}

// Shifts the drawing off the layer towards the side of the plane moved last: up for the top plane,
// down for the bottom one. A layer height of 0.05 with an extra of 0.1 gives 0.15 or -0.15. The
// image asks for a larger extra than the lines, so the two do not share a plane.
float layerLift(float extra)
{
    const float thickness = float(RenderViewState::getInstance()->printer.layerHeight) + extra;
    return RenderViewState::getInstance()->lastMovedTop ? thickness : -thickness;
}

void appendVertex(QVector<float>& out, const QVector2D& p, float z, const QVector3D& colour)
{
    out << p.x() << p.y() << z << colour.x() << colour.y() << colour.z();
}

// With Ctrl and R held each contour gets a random colour, which tells neighbours apart. The colour
// goes into the cached vertices, so it lasts until the next rebuild and does not flicker from
// frame to frame.
QVector3D contourColour(const SliceContour& contour)
{
    const RenderViewState::HeldKeys& keys = RenderViewState::getInstance()->heldKeys;
    if (keys.ctrl && keys.r) {
        QRandomGenerator* random = QRandomGenerator::global();
        return QVector3D(float(random->generateDouble()), float(random->generateDouble()),
                         float(random->generateDouble()));
    }
    return contour.outer ? QVector3D(0, 1, 0) : QVector3D(1, 0.3f, 0);
}

// Open segments of every contour of the list with two points or more.
void appendContourLines(const std::vector<SliceContour*>& contours, float z, QVector<float>& out)
{
    for (const SliceContour* contour : contours) {
        const std::vector<QVector2D>& points = contour->points;
        if (points.size() < 2)
            continue;
        const QVector3D colour = contourColour(*contour);
        // Each neighbouring pair becomes a separate line of two vertices, so four points give
        // three lines and 36 floats. The last point is not joined to the first; a loop looks
        // closed only if its points repeat the start.
        for (size_t k = 1; k < points.size(); ++k) {
            appendVertex(out, points.at(k - 1), z, colour);
            appendVertex(out, points.at(k), z, colour);
        }
    }
}

void rebuildContours(int index, float layerZ, bool currentLayerOnly)
{
    SlicerJob* slicer = SlicerJob::getInstance();
    const float lift = currentLayerOnly ? layerLift(0.1f) : 0.0f;
    // Either the one layer, lifted clear of its plane, or the whole stack from the bottom up to it
    // at true height. The lock is taken anew for each layer, so other readers can get in between.
    for (int i = currentLayerOnly ? index : 0; i <= index; ++i) {
        // Locked before the layer is taken: a re-slice frees the layers, and
        // another reader may release the cut of the one it returned.
        QMutexLocker lock(&slicer->layerMutex());
        SliceLayer* layer = slicer->getLayer(i);
        if (!layer)
            continue;
        const float z = (i == index ? layerZ : slicer->layerIndexToHeight(i)) + lift;
        for (const std::vector<SliceContour*>* list :
             {&layer->modelContours, &layer->supportContours, &layer->raftContours}) {
            QVector<float> lines;
            appendContourLines(*list, z, lines);
            // Empty lists get no buffer, so a layer adds at most three.
            if (!lines.isEmpty())
                contourCache.add(lines);
        }
    }
}

void dropImageCache()
{
    if (imageBuffer) {
        imageBuffer->destroy();
        delete imageBuffer;
        imageBuffer = nullptr;
    }
    imageArray.clear();
}

// The island view shows the layer: it follows on the GUI thread.
void markIslands(int layer, short* pixels, int width, int height)
{
    LonelyIsland* islands = LonelyIsland::existingInstance();
    LonelyIslandTools* tools = LonelyIslandTools::getInstance();
    if (!islands || islands->getIsRuning() || !(tools->getIsShowLonelyIsland() || tools->getIsShowRisk()))
        return;
    // Queued because this runs on the render thread, while the tools object is to be changed on
    // its own; the layer number is captured by value.
    QMetaObject::invokeMethod(tools, [tools, layer] { tools->setModelCurrentLayer(layer); },
                              Qt::QueuedConnection);
    if (!tools->getIsShowLonelyIsland())
        return;
    QVector<QPoint> points;
    islands->getLayerIslandPoints(layer, points);
    for (const QPoint& p : qAsConst(points)) {
        // -1 serves as the island mark, which buildImage() paints red. Points outside the picture
        // are dropped, as they would write beyond the row or the buffer.
        if (p.x() >= 0 && p.y() >= 0 && p.x() < width && p.y() < height)
            pixels[qint64(p.y()) * width + p.x()] = -1;
    }
}

void buildImage(int index, float planeHeight)
{
    SlicerJob* slicer = SlicerJob::getInstance();
    const RenderViewState::Printer& printer = RenderViewState::getInstance()->printer;
    const int resX = printer.resolutionX;
    const int resY = printer.resolutionY;
    if (index < 0 || index >= slicer->layerCount() || resX <= 0 || resY <= 0)
        return;
    Q_UNUSED(planeHeight);
    const float layerZ = slicer->layerIndexToHeight(index);
    // A copy taken under the slicer's lock: a re-slice may reallocate its
    // image while this frame reads, and the island marks stay out of it.
    std::vector<int16_t> image;
    // A failed or short image ends the build with imageArray still empty, and the caller then
    // draws nothing.
    if (slicer->getLayerImage(index, image, resX, resY, 7, false, MeshLoaderBase::getDisplayCorrectMatrix()) < 0 ||
        image.size() < size_t(resX) * size_t(resY))
        return;
    const float lift = layerLift(0.2f);
    markIslands(index, image.data(), resX, resY);
    const double sizeX = printer.width, sizeY = printer.depth;
    const float z = layerZ + lift;
    const bool topLast = RenderViewState::getInstance()->lastMovedTop;
    for (int i = 0; i < resY; ++i) {
        // Row 0 lies at the positive y edge and the plate is centred on the origin. With a depth
        // of 80 and 1000 rows, row 0 runs from y = 40 down to 39.92. Neighbouring rows compute
        // their common edge by the same formula, so no gaps open between them.
        const float yTop = float(-(i * sizeY / resY - sizeY / 2));
        const float yBottom = float(-((i + 1) * sizeY / resY - sizeY / 2));
        for (const layerPasses::PixelRun& run : layerPasses::rowRuns(image.data() + qint64(i) * resX, resX)) {
            const float x0 = float(run.from * sizeX / resX - sizeX / 2);
            const float x1 = float(run.to * sizeX / resX - sizeX / 2);
            // The low byte serves as all three colour channels. The island mark has to be tested
            // on the whole value, as its low byte alone would pass for white.
            const int grey = run.value & 0xFF;
            const int colour = run.value == -1 ? 0xFF0000 : (grey << 16) | (grey << 8) | grey;
            // Exchanging the x ends reverses the winding, so the rectangle faces the side from
            // which the active plane is viewed.
            if (topLast)
                appendRectSwapX(imageArray, QVector3D(x0, yBottom, z), QVector3D(x1, yTop, z), colour);
            else
                appendRectSwapX(imageArray, QVector3D(x1, yBottom, z), QVector3D(x0, yTop, z), colour);
        }
    }
}

} // namespace

void LayerWall::build(bool currentLayerOnly)
{
    const float lineWidth = currentLayerOnly ? 1.0f : 0.5f;
    if (!sliceResultShown()) {
        // Marks the cache as stale without freeing it. A new slice may put a layer at the same
        // height as before, and the comparison below would otherwise keep the old contours.
        contourCache.height = -1.0f;
        return;
    }
    SlicerJob* slicer = SlicerJob::getInstance();
    const int index = shownLayerIndex();
    if (index < 0 || index >= slicer->layerCount())
        return;
    const float layerZ = slicer->layerIndexToHeight(index);
    if (layerZ != contourCache.height) {
        contourCache.height = layerZ;
        contourCache.clear();
        // An exception must not escape into the frame. Layers added before it stay in the cache
        // and are drawn, and since the height is already stored the build is not repeated each
        // frame.
        try {
            rebuildContours(index, layerZ, currentLayerOnly);
        } catch (const std::out_of_range&) {
            qCWarning(viewLog) << "LayerWall::build" << 141 << "out_of_range";
        } catch (...) {
            qCWarning(viewLog) << "LayerWall::build" << 144 << "... exception";
        }
    }
    contourCache.draw(lineWidth);
}

void paintLayerImage()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const RenderViewState::HeldKeys& keys = RenderViewState::getInstance()->heldKeys;
    if (keys.u && keys.shift)
        return;
    if (!sliceResultShown()) {
        imageHeight = -1.0f;
        return;
    }
    const float plane = activePlaneHeight();
    // The preview layer is compared too, because stepping through layers changes the picture while
    // the plane stays where it is.
    if (plane != imageHeight || view->layerPlanes.previewLayer != imageLayerIndex) {
        dropImageCache();
        imageLayerIndex = view->layerPlanes.previewLayer;
        imageHeight = plane;
        buildImage(shownLayerIndex(), plane);
    }
    if (imageArray.isEmpty())
        return;
    RenderBase* model2 = RenderProxy::getInstance()->getRenderByName("model2");
    if (!model2)
        return;
    model2->bind(nullptr);
    model2->setExtraPara(nullptr, QString());
    // Uploaded on the first draw after a rebuild and reused until dropImageCache() deletes it.
    if (!imageBuffer)
        imageBuffer = createVertexBuffer(imageArray.constData(), imageArray.size() * int(sizeof(float)),
                                         QOpenGLBuffer::VertexBuffer);
    model2->setDat(3, imageBuffer, imageArray.size());
    model2->draw();
    model2->release();
}

void paintContourDirections(bool currentLayerOnly)
{
    const float lineWidth = currentLayerOnly ? 1.0f : 0.5f;
    if (!sliceResultShown())
        return;
    SlicerJob* slicer = SlicerJob::getInstance();
    const float plane = activePlaneHeight();
    if (plane != directionCache.height) {
        directionCache.height = plane;
        const int index = slicer->heightToLayerIndex(plane);
        if (index < 0)
            return;
        directionCache.clear();
        const float thickness = float(RenderViewState::getInstance()->printer.layerHeight);
        const int start = currentLayerOnly ? index : 0;
        const float offset = currentLayerOnly ? layerLift(0.1f) : 0.0f;
        for (int i = start; i <= index && i < slicer->layerCount(); ++i) {
            QMutexLocker lock(&slicer->layerMutex());
            SliceLayer* layer = slicer->getLayer(i);
            if (!layer)
                continue;
            QVector<float> ticks;
            const float z = i * thickness + offset;
            for (const SliceContour* contour : layer->modelContours) {
                const std::vector<QVector2D>& points = contour->points;
                for (size_t k = 1; k < points.size(); ++k) {
                    const QVector2D a = points.at(k - 1);
                    // The tick starts at the segment's first point and reaches 0.5 to the left of
                    // its direction: from (0, 0) towards (2, 0) it ends at (0, 0.5). Two equal
                    // points give a null direction and thus a tick of no length.
                    const QVector2D u = (points.at(k) - a).normalized();
                    appendVertex(ticks, a, z, QVector3D(1, 0.3f, 0.9f));
                    appendVertex(ticks, QVector2D(a.x() - 0.5f * u.y(), a.y() + 0.5f * u.x()), z,
                                 QVector3D(0.4f, 0.8f, 0.2f));
                }
            }
            if (!ticks.isEmpty())
                directionCache.add(ticks);
        }
    }
    directionCache.draw(lineWidth);
}
