/*
 * Packs preview colours and turns bit lengths into run byte counts: 112 bits give 119 / 8 - 4 =
 * 10.
 */
#include "formats/LumorasLayout.h"

constexpr char LumorasLayout::versionBlock[2];

uint16_t LumorasLayout::previewPixel(QRgb colour)
{
    return uint16_t(((qBlue(colour) / 8) << 11) | ((qGreen(colour) / 4) << 5) | (qRed(colour) / 8));
}

int64_t LumorasLayout::runByteCount(const LumorasLayerHead& head)
{
    return (int64_t(head.bitLength) + 7) / 8 - 4;
}
