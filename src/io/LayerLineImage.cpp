/*
 * Reduces a picture to black and white bytes by a fixed grey threshold.
 */
#include "io/LayerLineImage.h"

void LayerLineImage::toMonoBytes(const QImage& image, QVector<unsigned char>& data)
{
    // Gives the pixel layout the cast below needs.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    data.resize(rgb.width() * rgb.height());
    unsigned char* out = data.data();
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // Grey 127 gives 0, 128 gives 255.
        for (int x = 0; x < rgb.width(); ++x)
            *out++ = qGray(row[x]) > 127 ? 255 : 0;
    }
}
