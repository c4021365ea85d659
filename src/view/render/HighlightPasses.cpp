/*
 * Paints the extra layers over the models: picked-face diamonds, the symmetry preview, debug
 * primitives, bad triangles and edges, model hints, the move gizmo and area-select points. The
 * paint functions take their data from a shared object under that object's mutex, look up a
 * renderer by name, skip the layer when there is nothing to draw or no renderer, and run bind,
 * setDat, draw and release. Where data carries a dirty flag, its vertex buffers are rebuilt here,
 * so these functions need a current GL context.
 */
#include "view/render/HighlightPasses.h"

#include <QDebug>
#include <QMatrix4x4>
#include <QMutexLocker>
#include <QOpenGLBuffer>
#include <QStringList>
#include <QVector3D>
#include <QVector4D>

#include <algorithm>

#include "core/DebugInfoPort.h"
#include "core/GlReleaseQueue.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/RenderFeatures.h"
#include "core/VertexFill.h"
#include "scene/AreaSelectPnts.h"
#include "scene/BadEdgeShow.h"
#include "scene/BadTriShow.h"
#include "scene/ModelHintData.h"
#include "scene/MoveGizmoShow.h"
#include "scene/SymmetryPreviewData.h"
#include "view/ViewLog.h"
#include "view/render/ApointFacesShow.h"
#include "view/render/BadTriRender.h"
#include "view/render/FaceRender.h"
#include "view/render/ModelEditBall.h"
#include "view/render/ModelHintRender.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

namespace {

// Replaces all buffers with one per list; counts holds floats, not vertices or bytes, at the same
// index as its buffer.
void rebuildBuffers(QVector<QOpenGLBuffer*>& buffers, QVector<int>& counts, const QVector<QVector<float>>& lists)
{
    for (QOpenGLBuffer* buffer : qAsConst(buffers)) {
        buffer->destroy();
        delete buffer;
    }
    buffers.clear();
    counts.clear();
    for (const QVector<float>& list : lists) {
        buffers.append(createVertexBuffer(list.constData(), list.size() * int(sizeof(float)),
                                          QOpenGLBuffer::VertexBuffer));
        counts.append(list.size());
    }
}

// Packs a slot into one interleaved buffer: six floats per vertex with colours, three without.
// Three coloured vertices give a floatCount of 18. A slot without vertices ends with a null buffer
// and a count of 0, which paintModelHints skips.
void uploadSlot(HintSlot& slot)
{
    if (slot.buffer) {
        slot.buffer->destroy();
        delete slot.buffer;
        slot.buffer = nullptr;
    }
    const bool coloured = !slot.colours.empty();
    QVector<float> floats;
    floats.reserve(int(slot.vertices.size()) * (coloured ? 6 : 3));
    for (size_t k = 0; k < slot.vertices.size(); ++k) {
        const QVector3D& v = slot.vertices[k];
        floats << v.x() << v.y() << v.z();
        if (coloured) {
            // A vertex beyond the end of the colour list is black, so the stride stays at six
            // floats throughout.
            const int c = k < slot.colours.size() ? slot.colours[k] : 0;
            floats << ((c >> 16) & 0xFF) / 255.0f << ((c >> 8) & 0xFF) / 255.0f << (c & 0xFF) / 255.0f;
        }
    }
    if (!floats.isEmpty())
        slot.buffer = createVertexBuffer(floats.constData(), floats.size() * int(sizeof(float)),
                                         QOpenGLBuffer::VertexBuffer);
    slot.floatCount = floats.size();
    slot.dirty = false;
}

void drawColouredTriangles(const QVector<float>& floats)
{
    RenderBase* model2 = RenderProxy::getInstance()->getRenderByName("model2");
    if (!model2 || floats.isEmpty())
        return;
    model2->bind(nullptr);
    model2->setExtraPara(nullptr, QString());
    model2->setDat(1, floats.constData(), floats.size());
    model2->draw();
    model2->release();
}

void drawLines(const QVector<float>& floats, float width)
{
    RenderBase* line = RenderProxy::getInstance()->getRenderByName("line");
    if (!line || floats.isEmpty())
        return;
    line->bind(&width);
    line->setDat(5, floats.constData(), floats.size());
    line->draw();
    line->release();
}

void appendLineVertex(QVector<float>& out, const QVector3D& p, const QVector3D& colour)
{
    out << p.x() << p.y() << p.z() << colour.x() << colour.y() << colour.z();
}

// The caller checks the token count first, as at() needs valid indexes. Text that is not a number
// becomes 0.
QVector3D pointOf(const QStringList& tokens, int first)
{
    return QVector3D(tokens.at(first).toFloat(), tokens.at(first + 1).toFloat(), tokens.at(first + 2).toFloat());
}

// Shows the direction of the line by its red: it starts at 0.5 and gains a fifth of each segment's
// length up to 1. Segments of length 1 and 2 run from 0.5 to 0.7 and then to 1. A single point
// yields no line.
void drawPolyline(const std::vector<QVector2D>& points)
{
    QVector<float> lines;
    float ramp = 0.5f;
    for (size_t j = 1; j < points.size(); ++j) {
        appendLineVertex(lines, QVector3D(points[j - 1], 0), QVector3D(ramp, 0, 0));
        if (ramp != 1.0f)
            ramp = std::min(1.0f, ramp + points[j - 1].distanceToPoint(points[j]) / 5.0f);
        appendLineVertex(lines, QVector3D(points[j], 0), QVector3D(ramp, 0, 0));
    }
    drawLines(lines, 1.0f);
}

// The kind and the exact number of tokens must both match, or nothing is drawn. "L 0 0 0 10 0 0"
// has 7 tokens and draws a line from dark to full red; a doubled space adds an empty token and so
// spoils the match.
void drawPrimitive(const QString& primitive, DebugInfoPort* debug)
{
    qCDebug(viewLog) << " info:" << primitive;
    const QStringList tokens = primitive.split(QLatin1Char(' '));
    const QString& kind = tokens.first();
    if (kind == QLatin1String("P") && tokens.size() == 4) {
        const QVector3D centre = pointOf(tokens, 1);
        ModelEditBall::build(0.1f, &centre, 0.0f, 0xFF0000, true);
    } else if (kind == QLatin1String("L") && tokens.size() == 7) {
        QVector<float> line;
        appendLineVertex(line, pointOf(tokens, 1), QVector3D(0.5f, 0, 0));
        appendLineVertex(line, pointOf(tokens, 4), QVector3D(1, 0, 0));
        drawLines(line, 1.0f);
    } else if (kind == QLatin1String("F") && tokens.size() == 10) {
        QVector<float> triangle;
        appendTriangleVertices(triangle, pointOf(tokens, 1), pointOf(tokens, 4), pointOf(tokens, 7));
        drawColouredTriangles(triangle);
    } else if (kind == QLatin1String("S2") && tokens.size() == 2) {
        const int n = tokens.at(1).toInt();
        std::vector<QVector2D> points;
        {
            // The points are copied under the lock and drawn after it, so the mutex is not held
            // during GL calls.
            QMutexLocker lock(&debug->mutex);
            if (n >= 0 && size_t(n) < debug->polylines.size())
                points = debug->polylines[size_t(n)];
        }
        if (!points.empty())
            drawPolyline(points);
    }
}

} // namespace

void paintPickedFaceMarkers(ApointFacesShow* show)
{
    QMutexLocker lock(&show->mutex);
    if (show->faceCorners.size() <= 2)
        return;
    QVector<float> diamonds;
    // Only faces with three corners and a model entry count: 7 corners and 3 models give 2 faces.
    const int faces = std::min(show->faceCorners.size() / 3, show->models.size());
    for (int f = 0; f < faces; ++f) {
        const Model* model = show->models.at(f);
        QVector3D points[4] = {show->faceCorners.at(3 * f), show->faceCorners.at(3 * f + 1),
                               show->faceCorners.at(3 * f + 2), show->localPoints.value(f)};
        if (model)
            model->mapPoints(points, 4);
        const QVector3D n = QVector3D::normal(points[0], points[1], points[2]);
        // Lifts the points by 0.1 along the normal so that the diamond does not lie in the plane
        // of the face.
        for (QVector3D& p : points)
            p += 0.1f * n;
        const QVector3D e1 = points[1] - points[0];
        const QVector3D e2 = points[2] - points[0];
        const float e2Length = e2.lengthSquared();
        // Corners 0 and 2 coincide, so there is no edge to take a direction from, and k would
        // divide by zero.
        if (e2Length == 0.0f)
            continue;
        const float k = std::abs(QVector3D::dotProduct(e1, e2)) / e2Length;
        const QVector3D u = (points[0] + k * e2 - points[1]).normalized();
        const QVector3D v = e2.normalized();
        const QVector3D& p = points[3];
        // The diamond has a fixed size, 20 along both u and v, whatever the face measures. With u
        // = (0, -1, 0), v = (1, 0, 0) and p at the origin, a is (-10, 0, 0) and b is (0, 10, 0);
        // the two triangles share the edge from b to c.
        const QVector3D a = p - 10 * v, b = p - 10 * u, c = p + 10 * u, d = p + 10 * v;
        appendTriangleColored(diamonds, a, b, c, show->color);
        appendTriangleColored(diamonds, c, b, d, show->color);
    }
    drawColouredTriangles(diamonds);
}

void paintSymmetryPreview(SymmetryPreviewData* data)
{
    QMutexLocker lock(&data->mutex);
    Model* model = data->model;
    // contains comes before _m_deleted is read, so a pointer to a model that has left the set is
    // not followed.
    if (data->meshes.isEmpty() || !model || !ModelSet::getInstance()->contains(model) || model->_m_deleted)
        return;
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("model");
    if (!render)
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    RenderViewState* state = RenderViewState::getInstance();
    state->seeThrough = true;
    const uint32_t colour = model->_m_colour;
    // The preview borrows the model's own colour, so it is set before bind and put back only after
    // release.
    model->_m_colour = 0x33CC33;
    render->bind(model);
    for (const QVector<float>& mesh : qAsConst(data->meshes)) {
        render->setDat(1, mesh.constData(), mesh.size());
        render->draw();
    }
    render->release();
    model->_m_colour = colour;
    // The see-through state is not saved but taken from the view again, so the flag has to be
    // refreshed before it is copied.
    view->refreshXRayFlag();
    state->seeThrough = view->xRayView;
}

void paintDebugCommands()
{
    DebugInfoPort* debug = DebugInfoPort::instance();
    QStringList commands;
    {
        // The commands are copied and the lock dropped here because drawPrimitive takes the same
        // mutex for "S2".
        QMutexLocker lock(&debug->mutex);
        if (!debug->uiVisible)
            return;
        commands << debug->selectedCommand << debug->typedCommand;
    }
    for (const QString& command : qAsConst(commands)) {
        if (command.isEmpty())
            continue;
        // No space may follow the comma: it would make the first token empty and the primitive
        // would match no kind.
        for (const QString& primitive : command.split(QLatin1Char(',')))
            drawPrimitive(primitive, debug);
    }
}

void paintBadTriangles(BadTriShow* show)
{
    {
        QMutexLocker lock(&show->mutex);
        if (show->dirty) {
            show->dirty = false;
            for (QOpenGLBuffer* buffer : qAsConst(show->buffers)) {
                buffer->destroy();
                delete buffer;
            }
            show->buffers.clear();
            show->floatCounts.clear();
            for (const QVector<float>& list : qAsConst(show->triangleLists)) {
                show->buffers.append(createVertexBuffer(list.constData(), list.size() * int(sizeof(float)),
                                                        QOpenGLBuffer::VertexBuffer));
                show->floatCounts.append(list.size());
            }
        }
        if (show->buffers.isEmpty())
            return;
        auto* render = static_cast<BadTriRender*>(RenderProxy::getInstance()->getRenderByName("badTri"));
        if (!render)
            return;
        render->bind(show->model);
        render->setColor(QVector4D(0.8f, 0.0f, 0.0f, 0.4f));
        for (int i = 0; i < show->buffers.size(); ++i) {
            render->setDat(6, show->buffers[i], show->floatCounts[i]);
            render->draw();
        }
        render->release();
    }
    // Emitted with the mutex free, so a directly called slot may lock it; frames that drew nothing
    // return before this.
    emit WindowOpPara::getInstance()->updateRequestSig();
}

void paintBadEdges(BadEdgeShow* show)
{
    QMutexLocker lock(&show->mutex);
    if (show->dirty) {
        show->dirty = false;
        rebuildBuffers(show->buffers, show->floatCounts, show->lineLists);
    }
    if (show->buffers.isEmpty())
        return;
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("badEdge");
    if (!render)
        return;
    render->bind(show->model);
    for (int i = 0; i < show->buffers.size(); ++i) {
        render->setDat(6, show->buffers[i], show->floatCounts[i]);
        render->draw();
    }
    render->release();
}

void paintModelHints(ModelHintData* hints)
{
    // Retired buffers go first, so they are freed even on frames that return early below.
    for (QOpenGLBuffer* buffer : hints->takeRetiredBuffers()) {
        buffer->destroy();
        delete buffer;
    }
    if ((hints->maps[0].empty() && hints->maps[1].empty()) || !WindowOpPara::getInstance()->isSupportMode)
        return;
    auto* render = static_cast<ModelHintRender*>(RenderProxy::getInstance()->getRenderByName("modelHint"));
    if (!render)
        return;
    QMutexLocker lock(&hints->mutex);
    render->bindProgram();
    ModelSet* scene = ModelSet::getInstance();
    // Map 1 is drawn last, as the overlay. An id whose model cannot be found is passed over and
    // its hints stay stored.
    for (int map = 0; map < 2; ++map) {
        render->setOverlay(map == 1);
        for (auto& entry : hints->maps[map]) {
            Model* model = scene->getModelById(entry.first);
            if (!model)
                continue;
            for (int kind = 1; kind <= 3; ++kind) {
                render->setPrimitive(kind);
                for (HintSlot* slot : {&entry.second[size_t(kind)].slotA, &entry.second[size_t(kind)].slotB}) {
                    render->setHasColour(!slot->colours.empty());
                    // Uploading first matters: it can leave the slot without a buffer, which the
                    // next check catches.
                    if (slot->dirty)
                        uploadSlot(*slot);
                    if (!slot->buffer)
                        continue;
                    render->bind(model);
                    render->setDat(7, slot->buffer, slot->floatCount);
                    render->draw();
                    render->release();
                }
            }
        }
    }
    render->releaseProgram();
}

void paintMoveGizmo(MoveGizmoShow* gizmo)
{
    if (!gizmo->visible)
        return;
    auto* face = static_cast<FaceRender*>(RenderProxy::getInstance()->getRenderByName("face"));
    if (!face)
        return;
    QMutexLocker lock(&gizmo->mutex);
    // This order is Z, X, Y, while colours below runs X, Y, Z, so the two are not indexed alike.
    face->axisColours[0] = gizmo->colourZ;
    face->axisColours[1] = gizmo->colourX;
    face->axisColours[2] = gizmo->colourY;
    QMatrix4x4 turns[3];
    // turns[0] takes +Y to +Z, turns[1] +X to +Y and turns[2] +X to +Z.
    turns[0].rotate(90, 1, 0, 0);
    turns[1].rotate(90, 0, 0, 1);
    turns[2].rotate(-90, 0, 1, 0);
    const QVector3D colours[3] = {gizmo->colourX, gizmo->colourY, gizmo->colourZ};
    // The same mesh is drawn twice, first into the pick framebuffer and then to the screen, so the
    // colours in pickImage tell which axis lies under a pixel.
    for (const bool pickStage : {true, false}) {
        if (pickStage)
            face->prepareTarget();
        face->setExtraPara(&pickStage, QString());
        QVector4D placement(gizmo->centre, 0.7f);
        face->bind(&placement);
        face->setDat(5, gizmo->arrowMesh.constData(), gizmo->arrowMesh.size());
        for (int axis = 0; axis < 3; ++axis) {
            face->setModelRotateMatrix(turns[axis]);
            face->setColor(colours[axis]);
            face->draw();
        }
        // Taken before release, which unbinds the framebuffer.
        if (pickStage)
            gizmo->pickImage = face->image();
        face->release();
    }
    const bool onScreen = false;
    face->setExtraPara(&onScreen, QString());
}

void paintAreaSelectPoints(AreaSelectPnts* cloud)
{
    QMutexLocker lock(&cloud->mutex);
    if (cloud->dirty) {
        cloud->dirty = false;
        // The old buffer is handed to the release queue, and buffer is replaced at once, with null
        // for an empty cloud, which ends the pass below.
        GlReleaseQueue::release(cloud->buffer);
        cloud->bufferCount = cloud->points.size();
        cloud->buffer = cloud->points.isEmpty()
                            ? nullptr
                            : createVertexBuffer(cloud->points.constData(), cloud->bufferCount * int(sizeof(float)),
                                                 QOpenGLBuffer::VertexBuffer);
    }
    if (!cloud->buffer)
        return;
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("pointsSimple");
    if (!render)
        return;
    render->bind(cloud->model);
    render->setDat(3, cloud->buffer, cloud->bufferCount);
    render->draw();
    render->release();
}
