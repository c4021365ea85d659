#pragma once

#include <QImage>
#include <QPointF>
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

    using Generator = void (CodeGenerateModel::*)(QVector<float>&);
    // Copies a handle mesh of CodeGenerateModel into own, generating it there
    // first when needed; does nothing once own holds it.
    static void takeMesh(QVector<float>& own, QVector<float>& generated, Generator generate);

private:
    QVector3D colours[3];
};
