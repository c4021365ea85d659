#include "formats/LayerScrambler.h"

#include <cstring>

namespace LayerScrambler {

namespace {

struct StreamStart
{
    uint32_t a; // from the layer index
    uint32_t b; // from the key
};

StreamStart streamStart(uint32_t key, uint32_t layer, uint32_t flags,
                        const ZelDlpSecrets::ScramblerWords& w)
{
    if (flags & kPhzFlag)
        return {(layer ^ w.phzLayerMask) * w.phzLayerMul, (key % w.phzKeyDivisor) * w.phzKeyMul};
    if (flags & kFdgFlag)
        return {(layer ^ w.fdgLayerMask) * w.fdgLayerMul, (key + w.fdgKeyAdd) ^ w.fdgKeyMask};
    return {layer * w.vxrLayerMul - w.vxrLayerAdd, key * w.vxrKeyMul - w.vxrKeyAdd};
}

} // namespace

void scrambleLayerData(uint8_t* data, uint32_t size, uint32_t key, uint32_t layer, uint32_t flags,
                       const ZelDlpSecrets::ScramblerWords& words)
{
    if (key == 0 || data == nullptr)
        return;
    const uint32_t wordCount = size / 4 + (size % 4 ? 1 : 0);
    const StreamStart s = streamStart(key, layer, flags, words);
    // (A + j) x B grows by B per word.
    uint32_t stream = s.a * s.b;
    for (uint32_t j = 0; j < wordCount; ++j, stream += s.b) {
        uint8_t* p = data + size_t(j) * 4;
        const uint32_t w = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                           | uint32_t(p[3]) << 24;
        const uint32_t x = w ^ stream;
        p[0] = uint8_t(x);
        p[1] = uint8_t(x >> 8);
        p[2] = uint8_t(x >> 16);
        p[3] = uint8_t(x >> 24);
    }
}

} // namespace LayerScrambler
