#include "tools/HandlePicker.h"

#include "core/CodeGenerateModel.h"

#include <QColor>

#include <cmath>
#include <cstdlib>

HandlePicker::HandlePicker(const QVector3D& x, const QVector3D& y, const QVector3D& z)
    : colours{x, y, z}
{
}

int HandlePicker::handleAt(const QImage& pickImage, const QPoint& mouse, float devicePixelRatio) const
{
    const QPoint pixel(qRound(mouse.x() * devicePixelRatio), qRound(mouse.y() * devicePixelRatio));
    if (!pickImage.valid(pixel))
        return -1;
    const QColor c = pickImage.pixelColor(pixel);
    const int channels[3] = {c.red(), c.green(), c.blue()};
    for (int handle = 0; handle < 3; ++handle) {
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
