#pragma once

#include <QByteArray>

#include <cstdint>

// The 1-bit run coding of ".lumoras" layers. One byte per run: colour in
// bit 7 (1 lit), run length - 1 in bits 6..0, then the byte's bit order
// reversed. Runs go through the image in memory order and do not stop at
// row ends.
class LumorasLayerCodec
{
public:
    // width x height samples; a sample above 127 is lit. litPixels: the lit
    // pixels of the runs.
    static QByteArray encodeLumorasLayer(const uint16_t* samples, int width, int height, int32_t& litPixels);

    // Fills width x height bytes (0 or 1) from the run bytes and mirrors
    // every row back, since the writer stores rows mirrored. Pixels no run
    // reaches stay 0; a run that would pass the image end stops the decode.
    // False (nothing decoded) for more run bytes than pixels.
    static bool decodeLumorasLayer(const char* runs, int64_t byteCount, int width, int height, uint8_t* out);

    // The stored byte of a run.
    static uint8_t runByte(bool lit, int length);
};
