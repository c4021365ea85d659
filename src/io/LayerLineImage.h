#pragma once

#include <QImage>
#include <QVector>

// Layer pictures that vector readers draw as lines, as island detection
// wants them: one byte a pixel, row by row, 255 where the pixel is light.
class LayerLineImage
{
public:
    static void toMonoBytes(const QImage& image, QVector<unsigned char>& data);
};
