#include "formats/GreyPngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t kAdlerBase = 65521;
constexpr int kMaxMatch = 258;
constexpr int kMinMatch = 3;

// The fixed literal/length code of deflate, bit-reversed so that it can be
// written least significant bit first like every other deflate field.
struct FixedCode
{
    std::array<uint16_t, 288> bits{};
    std::array<uint8_t, 288> length{};

    FixedCode()
    {
        for (int symbol = 0; symbol < 288; ++symbol) {
            int code = 0, size = 0;
            if (symbol < 144) {
                code = 0x30 + symbol;
                size = 8;
            } else if (symbol < 256) {
                code = 0x190 + symbol - 144;
                size = 9;
            } else if (symbol < 280) {
                code = symbol - 256;
                size = 7;
            } else {
                code = 0xC0 + symbol - 280;
                size = 8;
            }
            int reversed = 0;
            for (int i = 0; i < size; ++i)
                reversed |= ((code >> i) & 1) << (size - 1 - i);
            bits[size_t(symbol)] = uint16_t(reversed);
            length[size_t(symbol)] = uint8_t(size);
        }
    }
};

// Length symbol, extra bit count and extra value of each match length.
struct LengthCode
{
    std::array<uint16_t, kMaxMatch + 1> symbol{};
    std::array<uint8_t, kMaxMatch + 1> extraBits{};
    std::array<uint8_t, kMaxMatch + 1> extraValue{};

    LengthCode()
    {
        static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int code = 0; code < 29; ++code) {
            const int last = code == 28 ? 258 : base[code + 1] - 1;
            for (int len = base[code]; len <= last && len <= kMaxMatch; ++len) {
                symbol[size_t(len)] = uint16_t(257 + code);
                extraBits[size_t(len)] = uint8_t(extra[code]);
                extraValue[size_t(len)] = uint8_t(len - base[code]);
            }
        }
    }
};

const FixedCode& fixedCode()
{
    static const FixedCode code;
    return code;
}

const LengthCode& lengthCode()
{
    static const LengthCode code;
    return code;
}

class BitWriter
{
public:
    explicit BitWriter(QByteArray& out) : out_(out) {}

    void put(uint32_t value, int count)
    {
        buffer_ |= uint64_t(value) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_.append(char(buffer_ & 0xFF));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }

    void flushToByte()
    {
        if (filled_ > 0)
            out_.append(char(buffer_ & 0xFF));
        buffer_ = 0;
        filled_ = 0;
    }

private:
    QByteArray& out_;
    uint64_t buffer_ = 0;
    int filled_ = 0;
};

// Codes the unfiltered image stream (a zero filter byte before each row)
// as runs, and sums it for Adler-32 on the way.
class RunDeflater
{
public:
    explicit RunDeflater(QByteArray& out) : bits_(out) { bits_.put(0x3, 3); } // final block, fixed codes

    void add(uint8_t value, uint64_t count)
    {
        if (count == 0)
            return;
        if (pending_ > 0 && value == value_) {
            pending_ += count;
            return;
        }
        flush_();
        value_ = value;
        pending_ = count;
    }

    // Ends the block; returns the Adler-32 of every byte added.
    uint32_t finish()
    {
        flush_();
        putSymbol_(256);
        bits_.flushToByte();
        return (b_ << 16) | a_;
    }

private:
    void putSymbol_(int symbol)
    {
        const FixedCode& code = fixedCode();
        bits_.put(code.bits[size_t(symbol)], code.length[size_t(symbol)]);
    }

    void putCopyOfPrevious_(int length)
    {
        const LengthCode& lengths = lengthCode();
        putSymbol_(lengths.symbol[size_t(length)]);
        if (lengths.extraBits[size_t(length)])
            bits_.put(lengths.extraValue[size_t(length)], lengths.extraBits[size_t(length)]);
        bits_.put(0, 5); // distance 1
    }

    void sumRun_(uint64_t n)
    {
        // n bytes of v: a grows by n * v, b by n * a + v * n (n + 1) / 2.
        const uint64_t v = value_;
        const uint64_t triangle = (n % 2 == 0) ? (n / 2) % kAdlerBase * ((n + 1) % kAdlerBase)
                                               : n % kAdlerBase * (((n + 1) / 2) % kAdlerBase);
        b_ = uint32_t((b_ + n % kAdlerBase * a_ + v * (triangle % kAdlerBase)) % kAdlerBase);
        a_ = uint32_t((a_ + n % kAdlerBase * v) % kAdlerBase);
    }

    void flush_()
    {
        if (pending_ == 0)
            return;
        sumRun_(pending_);
        putSymbol_(value_);
        uint64_t left = pending_ - 1;
        while (left >= uint64_t(kMinMatch)) {
            const int length = int(std::min<uint64_t>(left, kMaxMatch));
            putCopyOfPrevious_(length);
            left -= uint64_t(length);
        }
        for (; left > 0; --left)
            putSymbol_(value_);
        pending_ = 0;
    }

    BitWriter bits_;
    uint8_t value_ = 0;
    uint64_t pending_ = 0;
    uint32_t a_ = 1;
    uint32_t b_ = 0;
};

// The end of the run of grey v that starts at x (4 samples at a time while
// they all match exactly).
int runEnd(const uint16_t* row, int x, int width, uint8_t v)
{
    const uint64_t four = uint64_t(v) * 0x0001000100010001ull;
    while (x + 4 <= width) {
        uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        if (word != four)
            break;
        x += 4;
    }
    while (x < width && uint8_t(row[x] & 0xFF) == v)
        ++x;
    return x;
}

void appendBe32(QByteArray& out, uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendBe32(out, uint32_t(data.size()));
    const int typeAt = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.constData() + typeAt), uInt(data.size() + 4));
    appendBe32(out, uint32_t(crc));
}

} // namespace

QByteArray GreyPngEncoder::encode(const uint16_t* samples, int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBe32(header, uint32_t(width));
    appendBe32(header, uint32_t(height));
    header.append("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);

    QByteArray stream("\x78\x01", 2); // deflate, 32 KiB window, fastest
    RunDeflater deflater(stream);
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = samples + size_t(y) * size_t(width);
        deflater.add(0, 1); // filter: none
        for (int x = 0; x < width;) {
            const uint8_t v = uint8_t(row[x] & 0xFF);
            const int end = runEnd(row, x + 1, width, v);
            deflater.add(v, uint64_t(end - x));
            x = end;
        }
    }
    appendBe32(stream, deflater.finish());
    appendChunk(png, "IDAT", stream);
    appendChunk(png, "IEND", QByteArray());
    return png;
}
