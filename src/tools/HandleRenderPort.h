#pragma once

#include <QImage>
#include <QMatrix4x4>
#include <QVector3D>
#include <QVector4D>
#include <QVector>

// How the transform tools draw their handles: the 3D view's marker renderer
// ("face") does the drawing and implements this; it is installed at start-up.
// Until then nothing is drawn and no handle is ever under the mouse.
class HandleRenderPort
{
public:
    static HandleRenderPort* instance();
    static void install(HandleRenderPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(HandleRenderPort* (*maker)());

    virtual ~HandleRenderPort();

    // One handle: its turn (applied to the mesh, which points along +X) and
    // colour. A black handle is not drawn.
    struct Handle
    {
        QMatrix4x4 rotation;
        QVector3D colour;
    };

    // Render thread, inside the paint pass. Draws the mesh (three floats per
    // corner) once per handle, in the given order, at the placement (x, y, z
    // and a size factor; null: at the view's current model), at a constant
    // size on screen. pick draws into the renderer's own pick picture,
    // cleared to white first, and returns that picture (device pixels, top
    // row first); otherwise it draws on screen and returns a null image.
    virtual QImage drawHandles(const QVector<float>& mesh, const QVector<Handle>& handles,
                               const QVector4D* placement, bool pick);
};
