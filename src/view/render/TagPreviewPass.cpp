/*
 * Shows the tag mesh on the hovered model as a yellow preview while the tag dialog is open.
 * paintTagPreview checks the conditions, has TagMeshBuilder produce corners, shifts them to the
 * model's place and draws them with the "model" renderer.
 */
#include "view/render/TagPreviewPass.h"

#include "core/Model.h"
#include "core/VertexFill.h"
#include "picture/PictureLayerListModel.h"
#include "picture/TagMeshBuilder.h"
#include "slicer/ToolDialogsPort.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"

bool tagPreviewWanted()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The pointer is tested along with the flag, since paintTagPreview dereferences hoveredModel
    // relying on this result.
    return ToolDialogsPort::instance()->getDialogAddTagVisible()
           && !PictureLayerListModel::getInstance()->isGenerateModelInPlatform && view->isHoverModel
           && view->hoveredModel;
}

QVector<float> tagPreviewTriangles(const QVector<QVector3D>& corners, const QVector3D& origin)
{
    QVector<float> floats;
    // Room for 18 floats per whole triangle: 7 corners make 2 triangles and reserve 36, and the
    // loop drops the seventh corner.
    floats.reserve(corners.size() / 3 * 18);
    for (int i = 0; i + 2 < corners.size(); i += 3)
        appendTriangle(floats, corners.at(i) + origin, corners.at(i + 1) + origin, corners.at(i + 2) + origin);
    return floats;
}

void paintTagPreview()
{
    if (!tagPreviewWanted())
        return;
    const Model* model = WindowOpPara::getInstance()->hoveredModel;
    const QVector3D origin(model->_m_position.x(), model->_m_position.y(), model->_m_position.z() + model->_m_lift);
    QVector<QVector3D> corners;
    // The builder keeps the hovered model's section, so a still mouse does
    // not cut the model again every frame.
    TagMeshBuilder::getInstance()->buildTagMesh(corners);
    const QVector<float> floats = tagPreviewTriangles(corners, origin);
    if (floats.isEmpty())
        return;
    RenderBase* render = RenderProxy::getInstance()->getRenderByName("model");
    if (!render)
        return;
    static const QVector3D previewColour(0.8f, 0.8f, 0.0f);
    // The corners already include the model's position and lift; binding the model as well would
    // apply its placement on top.
    render->bind(nullptr);
    render->setExtraPara(&previewColour, QString());
    // Passes a pointer into floats, which therefore has to live until the draw is done.
    render->setDat(1, floats.constData(), floats.size());
    render->draw();
    render->release();
}
