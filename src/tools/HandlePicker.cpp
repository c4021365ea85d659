/*
 * Finds the handle under the mouse by colour: drawAndPick has the renderer draw the three handles
 * off screen, handleAt compares one pixel of that picture with the pick colours, and a second pass
 * draws on screen with the match highlighted. The picker keeps no hover state, so a result holds
 * for that one call. Separately, takeMesh fills a tool's own mesh from a shared one.
 */
#include "tools/HandlePicker.h"

#include "core/CodeGenerateModel.h"
#include "core/ViewStatePort.h"
#include "tools/HandleRenderPort.h"

#include <QColor>

#include <cmath>
#include <cstdlib>

HandlePicker::HandlePicker(const QVector3D& x, const QVector3D& y, const QVector3D& z)
    : colours{x, y, z}
{
}

int HandlePicker::handleAt(const QImage& pickImage, const QPoint& mouse, float devicePixelRatio) const
{
    // At a ratio of 1.5 the mouse at (100, 41) reads pixel (150, 62). A null picture has no valid
    // pixel, so it ends in -1 below.
    const QPoint pixel(qRound(mouse.x() * devicePixelRatio), qRound(mouse.y() * devicePixelRatio));
    if (!pickImage.valid(pixel))
        return -1;
    const QColor c = pickImage.pixelColor(pixel);
    const int channels[3] = {c.red(), c.green(), c.blue()};
    for (int handle = 0; handle < 3; ++handle) {
        // Pick colours are truncated, not rounded: 0.5 expects 127, so a pixel value of 128 adds 1
        // to the sum.
        int difference = 0;
        for (int k = 0; k < 3; ++k)
            difference += std::abs(channels[k] - int(colours[handle][k] * 255.0f));
        if (difference < 3)
            return handle;
    }
    return -1;
}

void HandlePicker::takeMesh(QVector<float>& own, QVector<float>& generated, Generator generate)
{
    if (!own.isEmpty())
        return;
    if (generated.isEmpty())
        (CodeGenerateModel::getInstance()->*generate)(generated);
    own = generated;
}

QVector3D HandlePicker::highlightColour(int handle)
{
    static const QVector3D highlights[3] = {{0.8f, 0.3f, 0.3f}, {0.3f, 0.8f, 0.3f}, {0.3f, 0.3f, 0.8f}};
    return highlights[handle];
}

int HandlePicker::drawAndPick(const QVector<float>& mesh, const QMatrix4x4 (&rotations)[3],
                              const int (&drawOrder)[3], const QVector4D* placement) const
{
    HandleRenderPort* renderer = HandleRenderPort::instance();
    QVector<HandleRenderPort::Handle> handles;
    for (int handle : drawOrder)
        handles.append({rotations[handle], colours[handle]});
    // The renderer may move a placement it is given; each pass gets a copy.
    QVector4D pickPlacement = placement ? *placement : QVector4D();
    const QImage picture = renderer->drawHandles(mesh, handles, placement ? &pickPlacement : nullptr, true);
    const ViewStatePort* view = ViewStatePort::instance();
    const int hovered = handleAt(picture, view->lastMousePos, view->devicePixelRatio);
    // The handles list follows drawOrder, so the match is by position: with order {2, 0, 1} and
    // handle 0 hovered, handles[1] is recoloured.
    for (int i = 0; i < 3; ++i) {
        if (drawOrder[i] == hovered)
            handles[i].colour = highlightColour(hovered);
    }
    QVector4D screenPlacement = placement ? *placement : QVector4D();
    renderer->drawHandles(mesh, handles, placement ? &screenPlacement : nullptr, false);
    return hovered;
}
