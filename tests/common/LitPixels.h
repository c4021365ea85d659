#pragma once

#include <QImage>

// The pixels of an image whose grey is above black: how much of a layer
// picture is lit.
inline int litPixelCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 0;
    return n;
}
