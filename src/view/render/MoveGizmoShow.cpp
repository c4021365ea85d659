/*
 * Draws three coloured arrows for moving a model and tells which one lies under a pixel.
 * paintMoveGizmo draws them twice through the "face" renderer, first for a pick image and then for
 * the screen, and axisAt later looks pixels up in that image. The mutex keeps painting and picking
 * from meeting half-changed colours or images.
 */
#include "view/render/MoveGizmoShow.h"

#include <QMutexLocker>
#include <QVector4D>

#include "core/CodeGenerateModel.h"
#include "view/WindowOpPara.h"
#include "view/render/FaceRender.h"
#include "view/render/RenderProxy.h"

namespace {
const QVector3D xColour(1, 0, 0);
// 200 / 255 is stored as byte 200, which is 0xC8, so this green reads back as the 0xFF00C800 that
// axisAt looks for.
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
    // An axis missing from the mask turns black, which axisAt matches to no arrow.
    colourZ = (axisMask & axisZ) ? zColour : QVector3D();
    colourX = (axisMask & axisX) ? xColour : QVector3D();
    colourY = (axisMask & axisY) ? yColour : QVector3D();
}

int MoveGizmoShow::axisUnderMouse()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const float dpr = view->devicePixelRatio;
    // Mouse positions are scaled to device pixels and cut to whole ones: 101 at a ratio of 1.5
    // becomes 151.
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
    case 0xFF00C800u:
        return 1;
    case 0xFF0000FFu:
        return 2;
    default:
        return -1;
    }
}

void paintMoveGizmo(MoveGizmoShow* gizmo)
{
    if (!gizmo->visible)
        return;
    auto* face = static_cast<FaceRender*>(RenderProxy::getInstance()->getRenderByName("face"));
    if (!face)
        return;
    QMutexLocker lock(&gizmo->mutex);
    // axisColours runs Z, X, Y, unlike the X, Y, Z order of turns and colours below.
    face->axisColours[0] = gizmo->colourZ;
    face->axisColours[1] = gizmo->colourX;
    face->axisColours[2] = gizmo->colourY;
    QMatrix4x4 turns[3];
    turns[0].rotate(90, 1, 0, 0);
    turns[1].rotate(90, 0, 0, 1);
    turns[2].rotate(-90, 0, 1, 0);
    const QVector3D colours[3] = {gizmo->colourX, gizmo->colourY, gizmo->colourZ};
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
        // Read between drawing and release, so that the image holds the arrows just drawn.
        if (pickStage)
            gizmo->pickImage = face->image();
        face->release();
    }
    const bool onScreen = false;
    face->setExtraPara(&onScreen, QString());
}
