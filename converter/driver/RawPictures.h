#pragma once

#include "formats/PrevImage.h"
#include "formats/SlicedImage.h"

#include <vector>

// Decodes the pictures a conversion moves into raw buffers owned by the
// caller. The buffers are sized from the codec's description, which comes
// from the file, so an impossible description is refused instead of sized.
class RawPictures
{
public:
    // The preview as 4 bytes a pixel in pixel order 1; description receives
    // the layout of raw. False when the preview's size is impossible.
    [[nodiscard]] static bool decodePreview(PrevImage& source, std::vector<unsigned char>& raw, PrevImage::Property& description);

    // The layer as one grey byte a pixel, in a buffer large enough for both
    // the source's layout and the target's, so that neither codec can run
    // past its end. False when either layout is impossible.
    [[nodiscard]] static bool decodeLayer(SlicedImage& source, const SlicedImageProperty& target, std::vector<unsigned char>& raw);

    // Whether a raw layer buffer of this layout can hold every row.
    static bool plausibleLayout(const SlicedImageProperty& property);
    // Whether the layer's encoded bytes can describe as many pixels as its
    // size claims; a layer that cannot is damaged.
    static bool dataCoversLayer(const SlicedImage& layer);
    static size_t layerBytes(const SlicedImageProperty& property);
};
