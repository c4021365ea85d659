/*
 * Queues pick requests and tracks a left-button drag. While a drag is on and a target is set, each
 * move projects the picked point onto the hovered face, stores the point and normal in the target
 * and queues a request. The mutex guards the queue; the drag state and target are used without
 * taking it.
 */
#include "view/render/CursorPickRequest.h"

#include <QMutexLocker>

#include "core/DistanceQueries.h"
#include "core/Model.h"
#include "view/WindowOpPara.h"

CursorPickRequest* CursorPickRequest::getInstance()
{
    static CursorPickRequest* instance = new CursorPickRequest();
    return instance;
}

CursorPickRequest::CursorPickRequest()
    : pointBuffers(8)
{
    pointBuffers.max_load_factor(1.0f);
}

void CursorPickRequest::enqueue(PickRequest* request)
{
    QMutexLocker lock(&mutex);
    requests.push_back(request);
}

PickRequest* CursorPickRequest::takeRequest()
{
    QMutexLocker lock(&mutex);
    if (requests.empty())
        return nullptr;
    PickRequest* request = requests.front();
    requests.pop_front();
    return request;
}

void CursorPickRequest::mousePressed()
{
    if (enabled)
        dragState = 1;
}

bool CursorPickRequest::mouseDragged()
{
    // State 1, a press alone, is not yet a drag.
    if (!enabled || (dragState != 2 && dragState != 3))
        return false;
    dragState = 3;
    if (target)
        requestForTarget_();
    return true;
}

void CursorPickRequest::mouseReleased()
{
    if (!enabled)
        return;
    dragState = 0;
    target = nullptr;
}

void CursorPickRequest::requestForTarget_()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    Model* model = target->model;
    if (!model || !view->isHoverModel || view->hoveredModel != model || view->hoveredFaceIndex < 0)
        return;
    // The face index is widened before tripling, as 3 * 800000000 would overflow an int.
    const qint64 first = 3 * qint64(view->hoveredFaceIndex);
    const ElementMesh& mesh = model->_m_mesh;
    const std::optional<QVector3D> normal = mesh.faceNormalAt(first);
    QVector3D corners[3];
    for (int k = 0; k < 3; ++k) {
        const QVector3D* corner = mesh.vertexAtIndexPosition(first + k);
        if (!corner || !normal)
            return;
        corners[k] = *corner;
    }
    // Brings the picked point into the frame of the mesh corners by taking off the model's
    // position and lift.
    const QVector3D q = view->pickPoint - (model->_m_position + QVector3D(0, 0, model->_m_lift));
    QVector3D hit;
    printerHelper::distancePointToPlane(q, corners[0], *normal, hit);
    // A foot outside the triangle is moved to the closest point of its three edges; projected
    // keeps the foot because hit is overwritten as closer edges turn up.
    if (!printerHelper::pointInTriangleStrict(hit, corners, *normal)) {
        double nearest = 1000000000.0;
        const QVector3D projected = hit;
        for (int k = 0; k < 3; ++k) {
            QVector3D onEdge;
            const double d = printerHelper::distancePointToSegment3f(projected, corners[k], corners[(k + 1) % 3], onEdge);
            if (d < nearest) {
                nearest = d;
                hit = onEdge;
            }
        }
    }
    target->hitPoint = hit;
    target->normal = *normal;
    auto* request = new PickRequest;
    request->model = model;
    request->indices.push_back(target->index);
    request->kind = 3;
    enqueue(request);
}
