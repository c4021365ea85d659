#include "view/render/HighlightPasses.h"

#include <QMutexLocker>
#include <QStringList>
#include <QVector3D>

#include <algorithm>

#include "core/DebugInfoPort.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/VertexFill.h"
#include "view/ViewLog.h"
#include "view/WindowOpPara.h"
#include "view/render/ApointFacesShow.h"
#include "view/render/ModelEditBall.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/render/SymmetryPreviewData.h"

namespace {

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

QVector3D pointOf(const QStringList& tokens, int first)
{
    return QVector3D(tokens.at(first).toFloat(), tokens.at(first + 1).toFloat(), tokens.at(first + 2).toFloat());
}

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
    const int faces = std::min(show->faceCorners.size() / 3, show->models.size());
    for (int f = 0; f < faces; ++f) {
        const Model* model = show->models.at(f);
        QVector3D points[4] = {show->faceCorners.at(3 * f), show->faceCorners.at(3 * f + 1),
                               show->faceCorners.at(3 * f + 2), show->localPoints.value(f)};
        if (model)
            model->mapPoints(points, 4);
        const QVector3D n = QVector3D::normal(points[0], points[1], points[2]);
        for (QVector3D& p : points)
            p += 0.1f * n;
        const QVector3D e1 = points[1] - points[0];
        const QVector3D e2 = points[2] - points[0];
        const float e2Length = e2.lengthSquared();
        if (e2Length == 0.0f)
            continue;
        const float k = std::abs(QVector3D::dotProduct(e1, e2)) / e2Length;
        const QVector3D u = (points[0] + k * e2 - points[1]).normalized();
        const QVector3D v = e2.normalized();
        const QVector3D& p = points[3];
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
    if (data->meshes.isEmpty() || !model || !ModelSet::getInstance()->contains(model) || model->_m_deleted)
        return;
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("model");
    if (!render)
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    RenderViewState* state = RenderViewState::getInstance();
    state->seeThrough = true;
    const uint32_t colour = model->_m_colour;
    model->_m_colour = 0x33CC33;
    render->bind(model);
    for (const QVector<float>& mesh : qAsConst(data->meshes)) {
        render->setDat(1, mesh.constData(), mesh.size());
        render->draw();
    }
    render->release();
    model->_m_colour = colour;
    view->refreshXRayFlag();
    state->seeThrough = view->xRayView;
}

void paintDebugCommands()
{
    DebugInfoPort* debug = DebugInfoPort::instance();
    QStringList commands;
    {
        QMutexLocker lock(&debug->mutex);
        if (!debug->uiVisible)
            return;
        commands << debug->selectedCommand << debug->typedCommand;
    }
    for (const QString& command : qAsConst(commands)) {
        if (command.isEmpty())
            continue;
        for (const QString& primitive : command.split(QLatin1Char(',')))
            drawPrimitive(primitive, debug);
    }
}
