#pragma once

#include <QImage>
#include <QMatrix4x4>
#include <QPointF>
#include <QVector4D>
#include <QVector3D>
#include <QVector>

class CodeGenerateModel;

// Decodes which of the three handles of a transform tool lies under the
// mouse, from the colours the handles were drawn in off screen.
class HandlePicker
{
public:
    // Pick colours of the handles X, Y, Z (0..1 per channel).
    explicit HandlePicker(const QVector3D& x, const QVector3D& y, const QVector3D& z);

    // 0, 1 or 2 for the first handle whose colour is within 3 (summed over
    // the channels, 0..255) of the pixel under the mouse; -1 for none. The
    // mouse position is in logical pixels, the image in device pixels.
    int handleAt(const QImage& pickImage, const QPoint& mouse, float devicePixelRatio) const;

    const QVector3D& colour(int handle) const { return colours[handle]; }

    // The two passes of a tool's handles in one frame (render thread): the
    // handles in their pick colours into the pick picture, whose pixel under
    // the view's last mouse position gives the hovered handle (returned,
    // -1 for none); then on screen, the hovered handle in its highlight
    // colour. rotations are per handle (X, Y, Z), drawn in drawOrder;
    // placement as HandleRenderPort::drawHandles takes it.
    int drawAndPick(const QVector<float>& mesh, const QMatrix4x4 (&rotations)[3], const int (&drawOrder)[3],
                    const QVector4D* placement) const;

    // Highlight colours of a hovered handle X, Y, Z.
    static QVector3D highlightColour(int handle);

    using Generator = void (CodeGenerateModel::*)(QVector<float>&);
    // Copies a handle mesh of CodeGenerateModel into own, generating it there
    // first when needed; does nothing once own holds it.
    static void takeMesh(QVector<float>& own, QVector<float>& generated, Generator generate);

private:
    QVector3D colours[3];
};
