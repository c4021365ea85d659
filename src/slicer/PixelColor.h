#pragma once

#include <QPoint>
#include <QRgb>

// One pixel colour change of a layer image (layer-image pixels); erased
// island pixels carry colour 0.
struct PixelColor
{
    QPoint position;
    QRgb colour = 0;
};
