#include "formats/GreyPngEncoder.h"

#include "formats/DeflateHuffmanCode.h"
#include "slicer/LayerRunImage.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAdlerBase = 65521;
// Runs shorter than this sum for Adler-32 in 64 bits without reducing on
// the way: n (n + 1) / 2 and n * a both stay far below 2^63.
constexpr uint64_t kShortRun = uint64_t(1) << 31;
constexpr int kMaxMatch = 258;
constexpr int kMinMatch = 3;
constexpr int kEndOfBlock = 256;
constexpr int kLiteralSymbols = 286;
constexpr int kMaxCodeLength = 15;
constexpr int kMaxCodeLengthCodeLength = 7;
// Every copy repeats the byte before it: distance code 0. Two distance codes
// of one bit each keep the distance code complete for strict decoders.
constexpr int kDistanceCodes = 2;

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

const LengthCode& lengthCode()
{
    static const LengthCode code;
    return code;
}

// Packs deflate fields least significant bit first into a buffer that the
// caller sized for the worst case.
class BitWriter
{
public:
    explicit BitWriter(char* out) : out_(out) {}

    void put(uint32_t value, int count)
    {
        buffer_ |= uint64_t(value) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const uint32_t word = uint32_t(buffer_);
            const char bytes[4] = {char(word), char(word >> 8), char(word >> 16), char(word >> 24)};
            std::memcpy(out_, bytes, 4);
            out_ += 4;
            buffer_ >>= 32;
            filled_ -= 32;
        }
    }

    // Writes the bits still held, padded to a whole byte; returns the end.
    char* finish()
    {
        for (; filled_ > 0; filled_ -= 8) {
            *out_++ = char(buffer_ & 0xFF);
            buffer_ >>= 8;
        }
        filled_ = 0;
        return out_;
    }

private:
    char* out_;
    uint64_t buffer_ = 0;
    int filled_ = 0;
};

// One literal or one copy of the byte before (symbol in the low 9 bits,
// extra bit count and value above it).
using Token = uint32_t;

Token literalToken(int value)
{
    return Token(value);
}

Token copyToken(int length)
{
    const LengthCode& lengths = lengthCode();
    return Token(lengths.symbol[size_t(length)]) | Token(lengths.extraBits[size_t(length)]) << 9
           | Token(lengths.extraValue[size_t(length)]) << 12;
}

int tokenSymbol(Token t)
{
    return int(t & 0x1FF);
}

// Turns the image stream (a filter byte before each row) into tokens,
// counts the symbols for the block's code and sums the stream for Adler-32
// on the way.
class RunTokenizer
{
public:
    RunTokenizer() : frequencies_(kLiteralSymbols, 0) {}

    // Ready for the next picture; the token memory is kept.
    void reset()
    {
        tokens_.clear();
        std::fill(frequencies_.begin(), frequencies_.end(), 0u);
        value_ = 0;
        pending_ = 0;
        a_ = 1;
        b_ = 0;
    }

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

    void finish()
    {
        flush_();
        push_(Token(kEndOfBlock));
    }

    const std::vector<Token>& tokens() const { return tokens_; }
    const std::vector<uint32_t>& frequencies() const { return frequencies_; }
    uint32_t adler() const { return (b_ << 16) | a_; }

private:
    void push_(Token t)
    {
        tokens_.push_back(t);
        ++frequencies_[size_t(tokenSymbol(t))];
    }

    void sumRun_(uint64_t n)
    {
        // n bytes of v: a grows by n * v, b by n * a + v * n (n + 1) / 2.
        const uint64_t v = value_;
        if (n < kShortRun) {
            // Nothing of it can overflow: one reduction a sum.
            const uint64_t triangle = n * (n + 1) / 2 % kAdlerBase;
            b_ = uint32_t((b_ + n * a_ + v * triangle) % kAdlerBase);
            a_ = uint32_t((a_ + n * v) % kAdlerBase);
            return;
        }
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
        push_(literalToken(value_));
        uint64_t left = pending_ - 1;
        if (left >= uint64_t(kMaxMatch)) {
            // Long runs (whole dark rows) are mostly longest copies.
            const Token longest = copyToken(kMaxMatch);
            for (; left >= uint64_t(kMaxMatch); left -= kMaxMatch)
                push_(longest);
        }
        if (left >= uint64_t(kMinMatch)) {
            push_(copyToken(int(left)));
            left = 0;
        }
        for (; left > 0; --left)
            push_(literalToken(value_));
        pending_ = 0;
    }

    std::vector<Token> tokens_;
    std::vector<uint32_t> frequencies_;
    uint8_t value_ = 0;
    uint64_t pending_ = 0;
    uint32_t a_ = 1;
    uint32_t b_ = 0;
};

// The header of a dynamic block lists the code lengths of both codes with a
// code of its own: lengths and runs of them (16 repeats the previous length
// 3-6 times, 17 and 18 are runs of zeros of 3-10 and 11-138).
struct CodeLengthSymbol
{
    uint8_t symbol;
    uint8_t extraBits;
    uint8_t extraValue;
};

std::vector<CodeLengthSymbol> codeLengthSymbols(const std::vector<uint8_t>& lengths)
{
    std::vector<CodeLengthSymbol> out;
    for (size_t i = 0; i < lengths.size();) {
        const uint8_t length = lengths[i];
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == length)
            ++run;
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138))
                out.push_back({18, 7, uint8_t(std::min<size_t>(run, 138) - 11)});
            if (run >= 3) {
                out.push_back({17, 3, uint8_t(run - 3)});
                run = 0;
            }
        } else {
            out.push_back({length, 0, 0});
            for (--run; run >= 3; run -= std::min<size_t>(run, 6))
                out.push_back({16, 2, uint8_t(std::min<size_t>(run, 6) - 3)});
        }
        for (; run > 0; --run)
            out.push_back({length, 0, 0});
    }
    return out;
}

// Writes the tokens as one final deflate block with codes made for them.
char* writeDynamicBlock(const RunTokenizer& runs, char* out)
{
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const DeflateHuffmanCode literals = DeflateHuffmanCode::fromFrequencies(runs.frequencies(), kMaxCodeLength);
    int literalCount = kLiteralSymbols;
    while (literalCount > kEndOfBlock + 1 && literals.length(literalCount - 1) == 0)
        --literalCount;

    std::vector<uint8_t> allLengths(literals.lengths().begin(), literals.lengths().begin() + literalCount);
    allLengths.insert(allLengths.end(), kDistanceCodes, 1);
    const std::vector<CodeLengthSymbol> header = codeLengthSymbols(allLengths);
    std::vector<uint32_t> headerFrequencies(19, 0);
    for (const CodeLengthSymbol& s : header)
        ++headerFrequencies[s.symbol];
    const DeflateHuffmanCode headerCode =
        DeflateHuffmanCode::fromFrequencies(headerFrequencies, kMaxCodeLengthCodeLength);
    int headerCodeCount = 19;
    while (headerCodeCount > 4 && headerCode.length(order[headerCodeCount - 1]) == 0)
        --headerCodeCount;

    BitWriter bits(out);
    bits.put(1, 1); // final block
    bits.put(2, 2); // dynamic codes
    bits.put(uint32_t(literalCount - 257), 5);
    bits.put(uint32_t(kDistanceCodes - 1), 5);
    bits.put(uint32_t(headerCodeCount - 4), 4);
    for (int i = 0; i < headerCodeCount; ++i)
        bits.put(uint32_t(headerCode.length(order[i])), 3);
    for (const CodeLengthSymbol& s : header) {
        bits.put(headerCode.reversedCode(s.symbol), headerCode.length(s.symbol));
        if (s.extraBits)
            bits.put(s.extraValue, s.extraBits);
    }
    for (const Token t : runs.tokens()) {
        const int symbol = tokenSymbol(t);
        const int length = literals.length(symbol);
        uint32_t field = literals.reversedCode(symbol);
        int fieldBits = length;
        if (symbol > kEndOfBlock) {
            // Extra bits, then the one-bit distance code 0.
            const int extraBits = int((t >> 9) & 0x7);
            field |= ((t >> 12) & 0x1F) << fieldBits;
            fieldBits += extraBits + 1;
        }
        bits.put(field, fieldBits);
    }
    return bits.finish();
}

// Worst case of the block: the header, then every token with the longest
// code, five extra bits and a distance bit.
size_t blockBound(size_t tokenCount)
{
    return 1024 + tokenCount * 3;
}

// The end of the run of grey v that starts at x, sixteen samples at a time
// while they all match exactly.
int runEnd(const uint16_t* row, int x, int width, uint8_t v)
{
    typedef uint64_t Lanes __attribute__((vector_size(16)));
    const uint64_t four = uint64_t(v) * 0x0001000100010001ull;
    const Lanes pattern = {four, four};
    while (x + 16 <= width) {
        Lanes low, high;
        std::memcpy(&low, row + x, sizeof low);
        std::memcpy(&high, row + x + 8, sizeof high);
        const Lanes differ = (low ^ pattern) | (high ^ pattern);
        if ((differ[0] | differ[1]) != 0)
            break;
        x += 16;
    }
    while (x < width && uint8_t(row[x] & 0xFF) == v)
        ++x;
    return x;
}

void putBe32(char* out, uint32_t value)
{
    out[0] = char(value >> 24);
    out[1] = char(value >> 16);
    out[2] = char(value >> 8);
    out[3] = char(value);
}

// A chunk whose data were written after the 8 bytes of its length and
// type: fills both in and appends the CRC; returns the chunk's end.
char* closeChunk(char* chunk, const char* type, size_t dataSize)
{
    putBe32(chunk, uint32_t(dataSize));
    std::memcpy(chunk + 4, type, 4);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(chunk + 4), uInt(dataSize + 4));
    putBe32(chunk + 8 + dataSize, uint32_t(crc));
    return chunk + 12 + dataSize;
}

// A stretch of one byte of an Up-filtered row.
struct Piece
{
    uint8_t value;
    uint32_t length;
};

// The row as the Up filter stores it (each byte less the one above): one
// piece for every stretch where neither row changes, neighbours of the same
// byte joined. Stops once it has `limit` pieces, which cannot win.
void upPieces(const LayerRunImage::Run* row, const LayerRunImage::Run* rowEnd, const LayerRunImage::Run* above,
              const LayerRunImage::Run* aboveEnd, size_t limit, std::vector<Piece>& out)
{
    out.clear();
    int32_t x = 0;
    while (row != rowEnd && above != aboveEnd) {
        const int32_t end = std::min(row->last, above->last);
        const uint8_t value = uint8_t((row->grey - above->grey) & 0xFF);
        if (!out.empty() && out.back().value == value) {
            out.back().length += uint32_t(end - x + 1);
        } else {
            out.push_back({value, uint32_t(end - x + 1)});
            if (out.size() >= limit)
                return;
        }
        x = end + 1;
        if (row->last == end)
            ++row;
        if (above->last == end)
            ++above;
    }
}

} // namespace

struct GreyPngEncoder::Buffers
{
    RunTokenizer tokens;
    std::vector<Piece> up;
    std::vector<char> file;
    LayerRunImage sampleRuns;
};

GreyPngEncoder::GreyPngEncoder() : buffers_(std::make_unique<Buffers>()) {}
GreyPngEncoder::~GreyPngEncoder() = default;
GreyPngEncoder::GreyPngEncoder(GreyPngEncoder&&) noexcept = default;
GreyPngEncoder& GreyPngEncoder::operator=(GreyPngEncoder&&) noexcept = default;

QByteArray GreyPngEncoder::encodeRuns(const LayerRunImage& image)
{
    Buffers& b = *buffers_;
    RunTokenizer& runs = b.tokens;
    runs.reset();
    const int width = image.width(), height = image.rowCount();
    for (int y = 0; y < height; ++y) {
        const LayerRunImage::Run* row = image.rowBegin(y);
        const LayerRunImage::Run* rowEnd = image.rowEnd(y);
        const size_t plain = size_t(rowEnd - row);
        if (y > 0 && plain > 1) {
            upPieces(row, rowEnd, image.rowBegin(y - 1), image.rowEnd(y - 1), plain, b.up);
            if (b.up.size() < plain) {
                runs.add(2, 1); // filter: Up
                for (const Piece& piece : b.up)
                    runs.add(piece.value, piece.length);
                continue;
            }
        }
        runs.add(0, 1); // filter: none
        for (; row != rowEnd; ++row)
            runs.add(uint8_t(row->grey & 0xFF), uint64_t(row->last - row->first + 1));
    }
    runs.finish();

    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    const size_t bound = 8 + 25 + 12 + 2 + blockBound(runs.tokens().size()) + 4 + 12;
    // Grown only, so its pages are touched once, not once a layer.
    if (b.file.size() < bound)
        b.file.resize(bound);
    char* out = b.file.data();
    std::memcpy(out, signature, 8);
    char* header = out + 8;
    putBe32(header + 8, uint32_t(width));
    putBe32(header + 12, uint32_t(height));
    std::memcpy(header + 16, "\x08\x00\x00\x00\x00", 5); // 8 bits, grey, deflate, filters per row, no interlace
    char* data = closeChunk(header, "IHDR", 13);
    data[8] = '\x78'; // deflate, 32 KiB window
    data[9] = '\x01'; // fastest, no dictionary
    char* end = writeDynamicBlock(runs, data + 10);
    putBe32(end, runs.adler());
    end += 4;
    char* last = closeChunk(data, "IDAT", size_t(end - (data + 8)));
    last = closeChunk(last, "IEND", 0);
    return QByteArray(out, int(last - out));
}

QByteArray GreyPngEncoder::encodeSamples(const uint16_t* samples, int width, int height,
                                         const std::optional<QRect>& lit)
{
    LayerRunImage& image = buffers_->sampleRuns;
    image.reset(width, height);
    const QRect box = lit.value_or(QRect(0, 0, width, height));
    const int firstColumn = std::max(box.left(), 0), lastColumn = std::min(box.right(), width - 1);
    const int firstRow = std::max(box.top(), 0), lastRow = std::min(box.bottom(), height - 1);
    const bool empty = box.isEmpty() || firstColumn > lastColumn || firstRow > lastRow;
    for (int y = 0; y < height; ++y) {
        if (!empty && y >= firstRow && y <= lastRow) {
            if (firstColumn > 0)
                image.add(0, firstColumn - 1, 0);
            const uint16_t* row = samples + size_t(y) * size_t(width);
            for (int x = firstColumn; x <= lastColumn;) {
                const uint8_t v = uint8_t(row[x] & 0xFF);
                const int end = runEnd(row, x + 1, lastColumn + 1, v);
                image.add(x, end - 1, v);
                x = end;
            }
            if (lastColumn < width - 1)
                image.add(lastColumn + 1, width - 1, 0);
        }
        image.endRow();
    }
    return encodeRuns(image);
}

QByteArray GreyPngEncoder::encode(const uint16_t* samples, int width, int height, const std::optional<QRect>& lit)
{
    GreyPngEncoder encoder;
    return encoder.encodeSamples(samples, width, height, lit);
}
