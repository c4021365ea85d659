/*
 * Packs a 32-bit id into four colour bytes, red lowest, and reads it back from a pixel; toBytes
 * and fromBytes undo each other.
 */
#include "scene/PickId.h"

#include <QImage>

quint32 PickId::at(const QImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || image.depth() != 32)
        return none;
    const uchar* pixel = image.constScanLine(y) + 4 * x;
    return fromBytes(pixel[0], pixel[1], pixel[2], pixel[3]);
}

quint32 PickId::fromBytes(quint8 red, quint8 green, quint8 blue, quint8 alpha)
{
    // Red 3, green 2, blue 1 and alpha 0 give 0x00010203.
    return quint32(red) | quint32(green) << 8 | quint32(blue) << 16 | quint32(alpha) << 24;
}

void PickId::toBytes(quint32 id, quint8 bytes[4])
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = quint8(id >> (8 * i));
}
