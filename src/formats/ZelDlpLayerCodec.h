#pragma once

#include <QPair>
#include <QVector>
#include <cstdint>
#include <vector>

// Layer image encodings of the slice-file family. Images are one grey
// (0..255) per pixel, row by row; runs continue across row ends.
namespace ZelDlpLayerCodec {

using Bytes = std::vector<uint8_t>;
// One list of (grey, length) pairs per image row.
using RowRuns = QVector<QVector<QPair<int, int>>>;

constexpr uint32_t kGreyRunsFlag = 0x1;
constexpr uint32_t kGfRunsFlag = 0x20;
constexpr uint32_t kMaxGreyRun = 0x0FFFFFFF;
constexpr uint32_t kMaxGfRun = 0x3FFFFFFF;

// Grey runs: value byte g >> 1, bit 7 set when a length of 1 to 4 bytes
// (most significant first) follows. length must be 1..kMaxGreyRun.
void putGreyRun(Bytes& out, uint32_t length, int grey);
// The same with the two-bit length prefix; length 1..kMaxGfRun.
void putGfRun(Bytes& out, uint32_t length, int grey);

void encodeGreyRunsFromImage(Bytes& out, const uint16_t* image, int pixelCount);
// Equal greys are merged across pairs and rows, so the result equals the
// image encoder's for the same image.
void encodeGreyRunsFromRows(Bytes& out, const RowRuns& rows);
void encodeGfRunsFromImage(Bytes& out, const uint16_t* image, int pixelCount);
// Two-level runs of layer set `set` of `setCount` (threshold
// (set x 510 + 255) / (2 x setCount)): bit 7 lit, bits 0..6 length 1..125.
void encodeBinaryRuns(Bytes& out, const uint16_t* image, int pixelCount, int set, int setCount);
// Grey bytes: grey byte (0x80 | g x 124 / 255) at every change, every row
// start and every row middle; count bytes 1..125 in between.
void encodeGreyBytes(Bytes& out, const uint16_t* image, int width, int height, bool antiAliasing);

int binaryThreshold(int set, int setCount);

enum class Encoding { BinaryRuns, GreyRuns, GfRuns, GreyBytes };
// The encoding a reader uses: binary runs outside grey mode, else by flags.
Encoding encodingFor(bool greyMode, uint32_t flags);

// Decodes length bytes into image[0 .. pixelCount - 1] from pixel 0 on.
// Returns false when the data are longer than the image or a run would pass
// the image end (decoding stops there; what was written stays). With
// zeroOne every written value becomes 1 when above 0, else 0.
bool decodeLayer(const uint8_t* data, uint32_t length, uint8_t* image, uint32_t pixelCount,
                 uint32_t flags, bool greyMode, bool zeroOne);

} // namespace ZelDlpLayerCodec
