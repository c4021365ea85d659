#include "formats/qfzImg.h"

#include <climits>
#include <cstring>

#include <lz4.h>

namespace {

// Bytes of the raw buffer, or -1 when LZ4 cannot take them in one block.
int rawSize(const SlicedImageProperty* p)
{
    if (p->height <= 0 || p->line_bytes <= 0)
        return -1;
    const int64_t size = int64_t(p->height) * p->line_bytes;
    return size <= LZ4_MAX_INPUT_SIZE ? static_cast<int>(size) : -1;
}

}  // namespace

int qfzImg::Encoder(const unsigned char* raw, SlicedImageProperty* p)
{
    anti_headers.assign(1, SlicedAntiHeader());
    encoded.clear();
    p->lit_count = 0;
    const int size = rawSize(p);
    if (size > 0) {
        std::vector<unsigned char> block(static_cast<size_t>(LZ4_compressBound(size)));
        const int packed = LZ4_compress_default(reinterpret_cast<const char*>(raw),
                                                reinterpret_cast<char*>(block.data()), size,
                                                static_cast<int>(block.size()));
        if (packed > 0)
            encoded.assign(block.begin(), block.begin() + packed);
    }
    anti_headers[0] = {0, 0, static_cast<int32_t>(encoded.size()), 0};
    return encoded.empty() ? 0 : 1;
}

// The block holds the raw bytes as they were: a binary decode gives them
// unchanged as well.
int qfzImg::decode_(unsigned char* raw, SlicedImageProperty* p, bool)
{
    const int size = rawSize(p);
    if (size <= 0)
        return 0;
    const int unpacked =
        encoded.size() > INT_MAX
            ? -1
            : LZ4_decompress_safe(reinterpret_cast<const char*>(encoded.data()),
                                  reinterpret_cast<char*>(raw), static_cast<int>(encoded.size()), size);
    if (unpacked == size)
        return 1;
    // LZ4 may have written anywhere in the buffer, padding included.
    std::memset(raw, 0, static_cast<size_t>(size));
    return 0;
}

uint64_t qfzImg::mostPixels(uint64_t encodedBytes) const
{
    // LZ4 expands a byte to at most 255; the block ends in a few literals.
    return encodedBytes * 256 + 64;
}
