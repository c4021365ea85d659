/*
 * Holds what the move gizmo shows and tells which arrow lies under a pixel. show sets the point
 * and the colours under the mutex; axisAt reads the pick picture under the same mutex and matches
 * colours exactly, so the colour constants here and its cases must change together.
 */
#include "scene/MoveGizmoShow.h"

#include <QMutexLocker>

#include "core/CodeGenerateModel.h"
#include "core/ViewStatePort.h"

namespace {
const QVector3D xColour(1, 0, 0);
const QVector3D yColour(0, 200.0f / 255.0f, 0);
const QVector3D zColour(0, 0, 1);
} // namespace

MoveGizmoShow* MoveGizmoShow::getInstance()
{
    static MoveGizmoShow* instance = new MoveGizmoShow();
    return instance;
}

MoveGizmoShow::MoveGizmoShow()
{
    CodeGenerateModel* meshes = CodeGenerateModel::getInstance();
    if (meshes->_m_arrowVertices.isEmpty())
        meshes->genTransformModel(meshes->_m_arrowVertices);
    arrowMesh = meshes->_m_arrowVertices;
}

void MoveGizmoShow::show(const QVector3D& at, int axisMask)
{
    QMutexLocker lock(&mutex);
    visible = true;
    centre = at;
    // A mask of 5 asks for X and Y: 5 & axisZ is 0, so Z gets the zero colour.
    colourZ = (axisMask & axisZ) ? zColour : QVector3D();
    colourX = (axisMask & axisX) ? xColour : QVector3D();
    colourY = (axisMask & axisY) ? yColour : QVector3D();
}

int MoveGizmoShow::axisUnderMouse()
{
    const ViewStatePort* view = ViewStatePort::instance();
    const float dpr = view->devicePixelRatio;
    return axisAt(float(int(view->mousePos.x() * dpr)), float(int(view->mousePos.y() * dpr)));
}

int MoveGizmoShow::axisAt(float x, float y)
{
    QMutexLocker lock(&mutex);
    const QPoint pixel{int(x), int(y)};
    if (!pickImage.valid(pixel))
        return -1;
    switch (pickImage.pixel(pixel)) {
    case 0xFFFF0000u:
        return 0;
    // 0xC8 is 200, the green of yColour.
    case 0xFF00C800u:
        return 1;
    case 0xFF0000FFu:
        return 2;
    default:
        return -1;
    }
}
