#include "formats/ZelDlpLayerCodec.h"

#include <algorithm>
#include <cstring>

namespace ZelDlpLayerCodec {

namespace {

int clampGrey(int g) { return std::clamp(g, 0, 255); }

uint8_t valueByte(int grey, bool hasLength)
{
    return uint8_t((clampGrey(grey) >> 1) | (hasLength ? 0x80 : 0x00));
}

template <typename PutRun>
void encodeRunsFromImage(Bytes& out, const uint16_t* image, int pixelCount, uint32_t maxRun,
                         PutRun put)
{
    int start = 0;
    while (start < pixelCount) {
        const uint16_t grey = image[start];
        int end = start + 1;
        while (end < pixelCount && image[end] == grey && uint32_t(end - start) < maxRun)
            ++end;
        put(out, uint32_t(end - start), grey);
        start = end;
    }
}

uint8_t greyByteCode(int grey) { return uint8_t(0x80 | ((grey * 124) / 255)); }

} // namespace

namespace {

// One length form: lengths up to maxLength take `bytes` bytes, the first
// carrying `prefix` above the length's top bits.
struct LengthForm
{
    uint32_t maxLength;
    uint8_t prefix;
    int bytes;
};

constexpr LengthForm kGreyRunForms[] = {
    {127, 0x00, 1}, {0x3FFF, 0x80, 2}, {0x1FFFFF, 0xC0, 3}, {kMaxGreyRun, 0xE0, 4}};
constexpr LengthForm kGfRunForms[] = {
    {63, 0x00, 1}, {0x3FFF, 0x40, 2}, {0x3FFFFF, 0x80, 3}, {kMaxGfRun, 0xC0, 4}};

void putRun(Bytes& out, uint32_t n, int grey, const LengthForm (&forms)[4])
{
    out.push_back(valueByte(grey, n >= 2));
    if (n < 2)
        return;
    const LengthForm* form = &forms[3];
    for (const LengthForm& f : forms)
        if (n <= f.maxLength) {
            form = &f;
            break;
        }
    for (int i = form->bytes - 1; i >= 0; --i) {
        uint8_t b = uint8_t(n >> (8 * i));
        if (i == form->bytes - 1)
            b = uint8_t(b | form->prefix); // the range keeps the prefix bits of n clear
        out.push_back(b);
    }
}

} // namespace

void putGreyRun(Bytes& out, uint32_t n, int grey)
{
    putRun(out, n, grey, kGreyRunForms);
}

void putGfRun(Bytes& out, uint32_t n, int grey)
{
    putRun(out, n, grey, kGfRunForms);
}

void encodeGreyRunsFromImage(Bytes& out, const uint16_t* image, int pixelCount)
{
    encodeRunsFromImage(out, image, pixelCount, kMaxGreyRun, putGreyRun);
}

void encodeGfRunsFromImage(Bytes& out, const uint16_t* image, int pixelCount)
{
    encodeRunsFromImage(out, image, pixelCount, kMaxGfRun, putGfRun);
}

void encodeGreyRunsFromRows(Bytes& out, const RowRuns& rows)
{
    int grey = -1;
    uint32_t length = 0;
    for (const auto& row : rows) {
        for (const auto& run : row) {
            if (run.second <= 0)
                continue;
            if (run.first == grey && length + uint32_t(run.second) <= kMaxGreyRun) {
                length += uint32_t(run.second);
                continue;
            }
            if (length > 0)
                putGreyRun(out, length, grey);
            grey = run.first;
            length = uint32_t(run.second);
        }
    }
    if (length > 0)
        putGreyRun(out, length, grey);
}

int binaryThreshold(int set, int setCount)
{
    return (set * 510 + 255) / (2 * std::max(setCount, 1));
}

void encodeBinaryRuns(Bytes& out, const uint16_t* image, int pixelCount, int set, int setCount)
{
    const int threshold = binaryThreshold(set, setCount);
    int start = 0;
    while (start < pixelCount) {
        const bool lit = image[start] > threshold;
        int end = start + 1;
        while (end < pixelCount && (image[end] > threshold) == lit)
            ++end;
        int left = end - start;
        const uint8_t litBit = lit ? 0x80 : 0x00;
        for (; left > 125; left -= 125)
            out.push_back(uint8_t(litBit | 125));
        out.push_back(uint8_t(litBit | left));
        start = end;
    }
}

void encodeGreyBytes(Bytes& out, const uint16_t* image, int width, int height, bool antiAliasing)
{
    const int middle = width / 2;
    int current = -1;
    int pending = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int g = clampGrey(image[size_t(y) * width + x]);
            if (!antiAliasing)
                g = g > 127 ? 255 : 0;
            if (g != current || x == 0 || x == middle) {
                if (pending != 0)
                    out.push_back(uint8_t(pending));
                pending = 0;
                current = g;
                out.push_back(greyByteCode(g));
                continue;
            }
            if (++pending == 125) {
                out.push_back(0x7D);
                pending = 0;
            }
        }
    }
    out.push_back(uint8_t(pending));
}

Encoding encodingFor(bool greyMode, uint32_t flags)
{
    if (!greyMode)
        return Encoding::BinaryRuns;
    if (flags & kGreyRunsFlag)
        return Encoding::GreyRuns;
    if (flags & kGfRunsFlag)
        return Encoding::GfRuns;
    return Encoding::GreyBytes;
}

namespace {

class Decoder
{
public:
    Decoder(const uint8_t* data, uint32_t length, uint8_t* image, uint32_t n, bool zeroOne)
        : data(data), length(length), image(image), n(n), zeroOne(zeroOne)
    {
    }

    bool binaryRuns()
    {
        for (; at < length; ++at) {
            if (!fill(data[at] & 0x7Fu, data[at] >> 7, false))
                return false;
        }
        return true;
    }

    bool greyRuns()
    {
        while (at < length) {
            const uint8_t first = data[at++];
            const uint8_t grey = uint8_t((first & 0x7F) * 2);
            uint32_t run = 1;
            if ((first & 0x80) && !greyRunLength(run))
                return true; // the length was cut off at the data end
            fill(run, grey, true);
        }
        return true;
    }

    bool gfRuns()
    {
        while (at < length) {
            const uint8_t first = data[at++];
            const uint8_t grey = uint8_t((first & 0x7F) * 2);
            uint32_t run = 1;
            if ((first & 0x80) && !gfRunLength(run))
                return true;
            if (!fill(run, grey, false))
                return false;
        }
        return true;
    }

    bool greyBytes()
    {
        uint8_t grey = 0;
        for (; at < length; ++at) {
            const uint8_t b = data[at];
            if (b & 0x80) {
                grey = uint8_t(std::min(((b & 0x7F) * 255) / 124, 255));
                if (!fill(1, grey, false))
                    return false;
            } else if (!fill(b, grey, false)) {
                return false;
            }
        }
        return true;
    }

private:
    bool takeBytes(int count, uint32_t& value)
    {
        if (at + uint32_t(count) > length)
            return false;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | data[at++];
        return true;
    }

    bool greyRunLength(uint32_t& run)
    {
        if (at >= length)
            return false;
        const uint8_t b = data[at++];
        // A byte of 0xF0 or more is taken as the length itself.
        if (b < 0x80 || b >= 0xF0) {
            run = b;
            return true;
        }
        const int more = b < 0xC0 ? 1 : b < 0xE0 ? 2 : 3;
        uint32_t v = b < 0xC0 ? (b & 0x3Fu) : b < 0xE0 ? (b & 0x1Fu) : (b & 0x0Fu);
        if (!takeBytes(more, v))
            return false;
        run = v;
        return true;
    }

    bool gfRunLength(uint32_t& run)
    {
        if (at >= length)
            return false;
        const uint8_t b = data[at++];
        const int more = b >> 6;
        uint32_t v = b & 0x3Fu;
        if (!takeBytes(more, v))
            return false;
        run = v;
        return true;
    }

    // Writes run pixels of value; a run passing the image end is cut when
    // `cut`, else it is refused.
    bool fill(uint32_t run, uint8_t value, bool cut)
    {
        const uint32_t left = n - pixel;
        if (run > left) {
            if (!cut)
                return false;
            run = left;
        }
        const uint8_t v = zeroOne ? (value > 0 ? 1 : 0) : value;
        std::memset(image + pixel, v, run);
        pixel += run;
        return true;
    }

    const uint8_t* data;
    uint32_t length;
    uint8_t* image;
    uint32_t n;
    bool zeroOne;
    uint32_t at = 0;
    uint32_t pixel = 0;
};

} // namespace

bool decodeLayer(const uint8_t* data, uint32_t length, uint8_t* image, uint32_t pixelCount,
                 uint32_t flags, bool greyMode, bool zeroOne)
{
    if (length > pixelCount)
        return false;
    Decoder d(data, length, image, pixelCount, zeroOne);
    switch (encodingFor(greyMode, flags)) {
    case Encoding::BinaryRuns:
        return d.binaryRuns();
    case Encoding::GreyRuns:
        return d.greyRuns();
    case Encoding::GfRuns:
        return d.gfRuns();
    case Encoding::GreyBytes:
        return d.greyBytes();
    }
    return false;
}

} // namespace ZelDlpLayerCodec
