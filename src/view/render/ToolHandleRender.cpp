/*
 * Draws tool handles through the shared "face" renderer in a fixed sequence: choose pick picture
 * or screen, bind the placement, load the mesh once, then draw it for each handle with that
 * handle's rotation and colour. Without the renderer or any mesh data it returns a null image.
 */
#include "view/render/ToolHandleRender.h"

#include "view/render/FaceRender.h"
#include "view/render/RenderProxy.h"

ToolHandleRender* ToolHandleRender::getInstance()
{
    static ToolHandleRender* instance = new ToolHandleRender();
    return instance;
}

QImage ToolHandleRender::drawHandles(const QVector<float>& mesh, const QVector<Handle>& handles,
                                     const QVector4D* placement, bool pick)
{
    auto* face = static_cast<FaceRender*>(RenderProxy::getInstance()->getRenderByName("face"));
    if (!face || mesh.isEmpty())
        return QImage();
    if (pick)
        face->prepareTarget();
    face->setExtraPara(&pick, QString());
    // The renderer may move a placement it is given (w = 0 puts it at 0).
    QVector4D where = placement ? *placement : QVector4D();
    face->bind(placement ? &where : nullptr);
    face->setDat(5, mesh.constData(), mesh.size());
    for (const Handle& handle : handles) {
        face->setModelRotateMatrix(handle.rotation);
        face->setColor(handle.colour);
        face->draw();
    }
    // The picture is taken before release; a draw on screen returns a null image.
    const QImage picture = pick ? face->image() : QImage();
    face->release();
    // The renderer is shared, so the pick flag goes back to false for its next user.
    const bool onScreen = false;
    face->setExtraPara(&onScreen, QString());
    return picture;
}
