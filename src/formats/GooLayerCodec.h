#pragma once

#include <cstdint>
#include <vector>

class LayerRunImage;

// The run coding of goo layer images: one grey byte a pixel, row after
// row, cut into runs of equal value. ".goo" files may code a run by its
// small difference to the run before; ".prz" files never do.
namespace GooLayerCodec {

using Bytes = std::vector<uint8_t>;

// Appends the code of one run of `length` pixels of `value`.
void putRun(int value, int previous, uint32_t length, Bytes& out, bool differenceCodes);
// Codes a whole image of 16-bit samples (their low byte is the grey).
void encodeImage(const uint16_t* image, uint32_t pixelCount, Bytes& out, bool differenceCodes);
// The same code for an image given as runs, without visiting its pixels.
void encodeRunImage(const LayerRunImage& image, Bytes& out, bool differenceCodes);
// Decodes into image[0 .. pixelCount - 1]; never reads or writes past
// either buffer. Returns the number of pixels written.
uint32_t decodeRuns(const uint8_t* data, uint32_t length, uint8_t* image, uint32_t pixelCount);
// 255 minus the byte sum modulo 256.
uint8_t gooChecksum(const uint8_t* data, uint32_t length);

} // namespace GooLayerCodec
