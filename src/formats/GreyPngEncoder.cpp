#include "formats/GreyPngEncoder.h"

#include "formats/DeflateHuffmanCode.h"
#include "slicer/LayerRunImage.h"

#include <QtEndian>

#include <isa-l/crc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAdlerBase = 65521;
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

// How the rest of a run after its longest copies (0 - 257 bytes) is coded:
// 3 bytes or more as one copy, fewer as literals. Runs without that copy
// count it under symbol kLiteralSymbols, which no code has.
struct RestCode
{
    std::array<uint16_t, kMaxMatch> copySymbol{};
    uint16_t symbolOfLongest = 0;

    explicit RestCode(const LengthCode& lengths) : symbolOfLongest(lengths.symbol[kMaxMatch])
    {
        for (int rest = 0; rest < kMaxMatch; ++rest)
            copySymbol[size_t(rest)] = rest >= kMinMatch ? lengths.symbol[size_t(rest)] : uint16_t(kLiteralSymbols);
    }
};

const RestCode& restCode()
{
    static const RestCode code(lengthCode());
    return code;
}

// Packs deflate fields least significant bit first into a buffer that the
// caller sized for the worst case and 8 bytes more: every field stores a
// whole 64-bit word, of which only the finished bytes count.
class BitWriter
{
public:
    // Longest field put() takes.
    static constexpr int kMaxField = 56;

    explicit BitWriter(char* out) : out_(out) {}

    // `value` has no bits set at or above `count`.
    void put(uint64_t value, int count)
    {
        buffer_ |= value << filled_;
        filled_ += count;
        qToLittleEndian<quint64>(buffer_, out_);
        out_ += filled_ >> 3;
        buffer_ >>= filled_ & ~7;
        filled_ &= 7;
    }

    // Writes the bits still held, padded to a whole byte; returns the end.
    char* finish()
    {
        if (filled_ > 0)
            *out_++ = char(buffer_ & 0xFF);
        buffer_ = 0;
        filled_ = 0;
        return out_;
    }

private:
    char* out_;
    uint64_t buffer_ = 0;
    int filled_ = 0;
};

// A run of n bytes: one literal, then (n - 1) / 258 longest copies, then
// the rest as one copy when it is 3 bytes or more, else as literals.
struct RunSplit
{
    uint64_t longest;
    uint32_t rest;

    explicit RunSplit(uint64_t length)
        : longest((length - 1) / kMaxMatch), rest(uint32_t((length - 1) % kMaxMatch))
    {
    }
};

// A run as the block writes it, once surveyed: its byte, how its rest is
// coded and its longest copies, as `longest << 20 | rest << 8 | byte`. The
// rest is the rest's length when it is one copy (3 - 257 bytes), else
// 258 + 3 * byte + the number of literals after the first (0 - 2). 44 bits
// of longest copies hold runs far longer than any picture's stream.
struct CodedRun
{
    static constexpr int kRestShift = 8;
    static constexpr int kLongestShift = 20;
    static constexpr int kRests = kMaxMatch + 3 * 256;

    static uint64_t make(uint8_t value, uint32_t restCode, uint64_t longest)
    {
        return longest << kLongestShift | uint64_t(restCode) << kRestShift | value;
    }
    static uint8_t value(uint64_t run) { return uint8_t(run); }
    static uint32_t rest(uint64_t run) { return uint32_t(run >> kRestShift) & 0xFFF; }
    static uint64_t longest(uint64_t run) { return run >> kLongestShift; }
};

// The Adler-32 sum of the stream, run by run. The sums are reduced only
// every kDeferredBytes bytes, or around a longer run: before a reduction
// a stays below 65521 + 255 * 2^24 < 2^33, so n * a adds less than 2^57
// over those bytes, and v * n (n + 1) / 2 less than 2^55.
class RunAdler
{
public:
    Q_ALWAYS_INLINE void add(uint8_t value, uint64_t n)
    {
        const uint64_t v = value;
        if (unreduced_ + n > kDeferredBytes) {
            reduce_();
            if (n > kDeferredBytes) {
                const Sums sums = addLong_(a_, b_, v, n);
                a_ = sums.a;
                b_ = sums.b;
                return;
            }
        }
        // n bytes of v: a grows by n * v, b by n * a + v * n (n + 1) / 2,
        // which is n (a + a' + v) / 2 with a' the grown a: one product
        // fewer, and n (2 a + v (n + 1)) is even.
        const uint64_t grown = a_ + n * v;
        b_ += n * (a_ + grown + v) >> 1;
        a_ = grown;
        unreduced_ += n;
    }

    uint32_t sum()
    {
        reduce_();
        return uint32_t(b_ << 16 | a_);
    }

private:
    static constexpr uint64_t kDeferredBytes = uint64_t(1) << 24;

    Q_ALWAYS_INLINE void reduce_()
    {
        a_ %= kAdlerBase;
        b_ %= kAdlerBase;
        unreduced_ = 0;
    }

    struct Sums
    {
        uint64_t a, b;
    };

    // A run too long to defer, onto reduced sums. It takes and gives the
    // sums by value, so the sums of the picture's survey stay in registers.
    static Sums addLong_(uint64_t a, uint64_t b, uint64_t v, uint64_t n)
    {
        const uint64_t triangle = (n % 2 == 0) ? (n / 2) % kAdlerBase * ((n + 1) % kAdlerBase)
                                               : n % kAdlerBase * (((n + 1) / 2) % kAdlerBase);
        return {(a + n % kAdlerBase * v) % kAdlerBase,
                (b + n % kAdlerBase * a + v * (triangle % kAdlerBase)) % kAdlerBase};
    }

    uint64_t a_ = 1;
    uint64_t b_ = 0;
    uint64_t unreduced_ = 0;
};

// Takes the image stream (a filter byte before each row) as runs of one
// byte and leaves it as deflate codes it, two neighbours never of the same
// byte: each run one literal followed by copies of the byte before it,
// kept as a CodedRun. On the way it counts the symbols of the block and
// sums the stream for Adler-32. A run is taken in once the next one shows
// where it ends.
//
// It works over buffers of the encoder's; kept on the stack for one
// picture, its sums stay in registers run after run.
class StreamSurvey
{
public:
    // `out` has room for every run, `counts` is one bin longer than the
    // literal and length symbols (it takes the copy that a rest of less
    // than 3 bytes does not make) and zero.
    StreamSurvey(uint64_t* out, uint32_t* counts) : rests_(restCode()), begin_(out), end_(out), counts_(counts) {}

    Q_ALWAYS_INLINE void add(uint8_t value, uint64_t count)
    {
        if (value == value_) {
            length_ += count;
            return;
        }
        addDifferent(value, count);
    }

    // A run whose byte is not the one of the run before.
    Q_ALWAYS_INLINE void addDifferent(uint8_t value, uint64_t count)
    {
        take_();
        value_ = value;
        length_ = count;
    }

    // Takes the last run and the end of the block in.
    void finish()
    {
        take_();
        counts_[restCode().symbolOfLongest] += uint32_t(longest_);
        ++counts_[kEndOfBlock];
    }

    const uint64_t* begin() const { return begin_; }
    const uint64_t* end() const { return end_; }

    // Tokens of the finished block, the end of it included: they bound its size.
    size_t tokens() const
    {
        // Every token is one symbol.
        size_t tokens = size_t(longest_);
        for (int s = 0; s < kLiteralSymbols; ++s)
            if (s != restCode().symbolOfLongest)
                tokens += counts_[size_t(s)];
        return tokens;
    }
    uint32_t adler() { return adler_.sum(); }

private:
    Q_ALWAYS_INLINE void take_()
    {
        const RestCode& rests = rests_;
        adler_.add(value_, length_);
        const RunSplit split(length_);
        longest_ += split.longest;
        // A rest of less than 3 bytes is that many literals more.
        const bool literalRest = split.rest < kMinMatch;
        counts_[value_] += 1 + (literalRest ? split.rest : 0);
        ++counts_[rests.copySymbol[split.rest]];
        const uint32_t restIndex = literalRest ? kMaxMatch + 3 * uint32_t(value_) + split.rest : split.rest;
        *end_++ = CodedRun::make(value_, restIndex, split.longest);
    }

    const RestCode& rests_;
    uint64_t* begin_;
    uint64_t* end_;
    uint32_t* counts_;
    RunAdler adler_;
    uint64_t longest_ = 0;
    // The run not taken in yet. The stream starts with the first row's
    // filter byte, 0: it joins this run of no bytes, never taken in alone.
    uint8_t value_ = 0;
    uint64_t length_ = 0;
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
    // A symbol at most for every length.
    out.reserve(lengths.size());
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

// The fields of the block's codes, ready to be put: every literal, every
// rest of a run (one copy with its extra bits and distance bit, or
// literals), and rows of longest copies. A run mostly goes out as one
// field: its literal, its longest copies, then its rest.
class RunFields
{
public:
    explicit RunFields(const DeflateHuffmanCode& code)
    {
        for (int v = 0; v < 256; ++v) {
            const uint32_t bits = code.reversedCode(v);
            const int count = code.length(v);
            literal_[size_t(v)] = pack_(bits, count);
            const size_t first = size_t(kMaxMatch + 3 * v);
            rest_[first] = 0;
            rest_[first + 1] = pack_(bits, count);
            rest_[first + 2] = pack_(bits | bits << count, 2 * count);
        }
        const LengthCode& lengths = lengthCode();
        for (int n = kMinMatch; n < kMaxMatch; ++n)
            rest_[size_t(n)] = copy_(code, lengths, n);
        const uint64_t longest = copy_(code, lengths, kMaxMatch);
        longestBits_ = count_(longest);
        // A literal and a rest (two more literals at most) always fit a field.
        static_assert(BitWriter::kMaxField >= 3 * kMaxCodeLength, "");
        const int most = BitWriter::kMaxField / longestBits_;
        for (int k = 1; k <= most; ++k)
            longestRow_[size_t(k)] = longestRow_[size_t(k) - 1] | bits_(longest) << ((k - 1) * longestBits_);
        for (int room = 0; room <= BitWriter::kMaxField; ++room)
            longestIn_[size_t(room)] = uint8_t(room / longestBits_);
        end_ = pack_(code.reversedCode(kEndOfBlock), code.length(kEndOfBlock));
    }

    void putRun(BitWriter& bits, uint64_t run) const
    {
        const uint64_t lit = literal_[CodedRun::value(run)];
        const uint64_t rest = rest_[CodedRun::rest(run)];
        const uint64_t longest = CodedRun::longest(run);
        const int litCount = count_(lit), restCount = count_(rest);
        const uint64_t together =
            std::min<uint64_t>(longest, longestIn_[size_t(BitWriter::kMaxField - litCount - restCount)]);
        uint64_t field = bits_(lit) | longestRow_[size_t(together)] << litCount;
        int count = litCount + int(together) * longestBits_;
        if (together < longest) {
            // A long run (dark rows mostly): the copies in fields of their own.
            bits.put(field, count);
            putLongest_(bits, longest - together);
            field = 0;
            count = 0;
        }
        bits.put(field | bits_(rest) << count, count + restCount);
    }

    void putEnd(BitWriter& bits) const { bits.put(bits_(end_), count_(end_)); }

private:
    // A field as `count << 32 | bits`.
    static uint64_t pack_(uint32_t bits, int count) { return uint64_t(count) << 32 | bits; }
    static uint64_t bits_(uint64_t field) { return uint32_t(field); }
    static int count_(uint64_t field) { return int(field >> 32); }

    static uint64_t copy_(const DeflateHuffmanCode& code, const LengthCode& lengths, int n)
    {
        // The length code, its extra bits, then the one-bit distance code 0.
        const int symbol = lengths.symbol[size_t(n)];
        const int length = code.length(symbol);
        return pack_(code.reversedCode(symbol) | uint32_t(lengths.extraValue[size_t(n)]) << length,
                     length + lengths.extraBits[size_t(n)] + 1);
    }

    void putLongest_(BitWriter& bits, uint64_t count) const
    {
        const uint64_t most = longestIn_[BitWriter::kMaxField];
        for (; count >= most; count -= most)
            bits.put(longestRow_[size_t(most)], int(most) * longestBits_);
        bits.put(longestRow_[size_t(count)], int(count) * longestBits_);
    }

    std::array<uint64_t, 256> literal_;
    std::array<uint64_t, CodedRun::kRests> rest_{};
    int longestBits_ = 0;
    // k longest copies in a row, for k up to a field's worth.
    std::array<uint64_t, BitWriter::kMaxField + 1> longestRow_{};
    // How many longest copies fit into that many bits.
    std::array<uint8_t, BitWriter::kMaxField + 1> longestIn_{};
    uint64_t end_ = 0;
};

// Writes the runs as one final deflate block with codes made for their
// symbol counts.
char* writeDynamicBlock(const StreamSurvey& runs, const std::vector<uint32_t>& frequencies, char* out)
{
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const DeflateHuffmanCode literals = DeflateHuffmanCode::fromFrequencies(frequencies, kMaxCodeLength);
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
    const RunFields fields(literals);
    for (const uint64_t run : runs)
        fields.putRun(bits, run);
    fields.putEnd(bits);
    return bits.finish();
}

// Worst case of the block: the header, then every token with the longest
// code, five extra bits and a distance bit, and the word the bit writer
// stores past its end.
size_t blockBound(size_t tokenCount)
{
    return 1024 + tokenCount * 3 + 8;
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
    putBe32(chunk + 8 + dataSize, crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(chunk + 4), dataSize + 4));
    return chunk + 12 + dataSize;
}

// The row as the Up filter stores it (each byte less the one above) is one
// piece for every stretch where neither row changes, neighbours of the same
// byte joined. This counts the pieces, up to the row's own run count: from
// there on the Up filter cannot win.
class UpPieceCount
{
public:
    UpPieceCount(const LayerRunImage& image, int y)
        : row_(image.rowBegin(y)), rowEnd_(image.rowEnd(y)), above_(image.rowBegin(y - 1)),
          aboveEnd_(image.rowEnd(y - 1)), left_(int(rowEnd_ - row_))
    {
    }

    bool done() const { return left_ == 0 || row_ == rowEnd_ || above_ == aboveEnd_; }

    // The next stretch.
    void step()
    {
        const int32_t rowLast = row_->last, aboveLast = above_->last;
        const int value = uint8_t((row_->grey - above_->grey) & 0xFF);
        left_ -= value != last_;
        last_ = value;
        row_ += rowLast <= aboveLast;
        above_ += aboveLast <= rowLast;
    }

    bool upWins() const { return left_ > 0; }

private:
    const LayerRunImage::Run* row_;
    const LayerRunImage::Run* rowEnd_;
    const LayerRunImage::Run* above_;
    const LayerRunImage::Run* aboveEnd_;
    // Pieces the Up filter may still take and win.
    int left_;
    int last_ = -1;
};

// Chooses each row's filter: Up where it stores the row in fewer pieces
// than the row has runs (never the first row or a row of one run).
//
// When the bytes of both rows change at every boundary of their runs, the
// Up-filtered row changes at every boundary of either row but those the
// two share with the same step there (the byte after less the byte
// before): Up wins when the shared boundaries, and once more those of the
// same step, outnumber the boundaries of the row above. Each row leaves
// its boundaries in a table by column (the row's number and its step),
// where the next row finds them without walking beside the row above.
// Rows whose runs' low bytes repeat count the pieces by that walk.
class RowFilterChoice
{
public:
    // The marks and the row number belong to the encoder and go on from
    // one image to the next, so the table is cleared never.
    RowFilterChoice(std::vector<uint64_t>& marks, uint64_t& rowNumber, int width)
        : marks_(marks), rowNumber_(rowNumber)
    {
        if (marks_.size() < size_t(width))
            marks_.resize(size_t(width), 0);
        // Rows are numbered on from the last image, one number left out:
        // no mark of it matches the first row.
        rowNumber_ += 2;
    }

    // Whether row y takes the Up filter; marks its boundaries for the next
    // row. `changesEverywhere` tells whether the bytes of its runs change
    // at each of its boundaries.
    bool takeRow(const LayerRunImage& image, int y, bool& changesEverywhere)
    {
        const LayerRunImage::Run* row = image.rowBegin(y);
        const LayerRunImage::Run* rowEnd = image.rowEnd(y);
        const uint32_t runCount = uint32_t(rowEnd - row);
        const uint64_t mark = rowNumber_ << kNumberShift;
        const uint64_t above = (rowNumber_ - 1) << kNumberShift;
        uint32_t changes = 0, shared = 0;
        uint32_t left = uint8_t(row->grey);
        for (; row + 1 < rowEnd; ++row) {
            const uint32_t right = uint8_t(row[1].grey);
            const uint64_t step = uint8_t(right - left);
            const uint64_t there = marks_[size_t(row->last)];
            shared += uint32_t((there & kNumberMask) == above) + uint32_t(there == (above | step));
            changes += step != 0;
            marks_[size_t(row->last)] = mark | step;
            left = right;
        }
        changesEverywhere = changes + 1 == runCount;
        bool up = false;
        if (y > 0 && runCount > 1) {
            if (changesEverywhere && aboveChangesEverywhere_) {
                up = shared > aboveChanges_;
            } else {
                UpPieceCount walk(image, y);
                while (!walk.done())
                    walk.step();
                up = walk.upWins();
            }
        }
        aboveChanges_ = changes;
        aboveChangesEverywhere_ = changesEverywhere;
        ++rowNumber_;
        return up;
    }

private:
    static constexpr int kNumberShift = 8;
    static constexpr uint64_t kNumberMask = ~uint64_t(0) << kNumberShift;

    // By column: the number of the last row with a boundary after that
    // column, above its step there.
    std::vector<uint64_t>& marks_;
    // Counts on from image to image, so old marks never match.
    uint64_t& rowNumber_;
    // Boundaries of the row above, and whether its bytes change at each.
    uint32_t aboveChanges_ = 0;
    bool aboveChangesEverywhere_ = true;
};

// Adds the pieces of the Up-filtered row.
void addUpPieces(const LayerRunImage::Run* row, const LayerRunImage::Run* rowEnd, const LayerRunImage::Run* above,
                 const LayerRunImage::Run* aboveEnd, StreamSurvey& out)
{
    int32_t x = 0;
    while (row != rowEnd && above != aboveEnd) {
        const int32_t end = std::min(row->last, above->last);
        out.add(uint8_t((row->grey - above->grey) & 0xFF), uint64_t(end - x + 1));
        x = end + 1;
        row += row->last == end;
        above += above->last == end;
    }
}

// Adds a row to the stream: its filter byte, then its runs or, with the
// Up filter, its pieces.
void addRow(const LayerRunImage& image, int y, RowFilterChoice& filters, StreamSurvey& runs)
{
    const LayerRunImage::Run* row = image.rowBegin(y);
    const LayerRunImage::Run* rowEnd = image.rowEnd(y);
    bool changesEverywhere = true;
    if (filters.takeRow(image, y, changesEverywhere)) {
        runs.add(2, 1); // filter: Up
        addUpPieces(row, rowEnd, image.rowBegin(y - 1), image.rowEnd(y - 1), runs);
        return;
    }
    runs.add(0, 1); // filter: none
    runs.add(uint8_t(row->grey), uint64_t(row->last - row->first + 1));
    if (changesEverywhere) {
        for (++row; row != rowEnd; ++row)
            runs.addDifferent(uint8_t(row->grey), uint64_t(row->last - row->first + 1));
    } else {
        for (++row; row != rowEnd; ++row)
            runs.add(uint8_t(row->grey), uint64_t(row->last - row->first + 1));
    }
}

// The image stream, each row with the filter that gives it fewer runs.
void addImage(const LayerRunImage& image, RowFilterChoice&& filters, StreamSurvey& runs)
{
    const int height = image.rowCount();
    for (int y = 0; y < height; ++y)
        addRow(image, y, filters, runs);
}

} // namespace

struct GreyPngEncoder::Buffers
{
    std::vector<uint64_t> runs;
    std::array<uint32_t, kLiteralSymbols + 1> counts;
    // The row filter choice's boundary marks by column, and its row number.
    std::vector<uint64_t> rowMarks;
    uint64_t rowNumber = 0;
    std::vector<uint32_t> frequencies;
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
    const int width = image.width(), height = image.rowCount();
    // A row adds its filter byte and at most its own runs.
    const size_t most = image.runCount() + size_t(height);
    if (b.runs.size() < most)
        b.runs.resize(most);
    b.counts.fill(0);
    StreamSurvey runs(b.runs.data(), b.counts.data());
    addImage(image, RowFilterChoice(b.rowMarks, b.rowNumber, width), runs);
    runs.finish();
    b.frequencies.assign(b.counts.begin(), b.counts.begin() + kLiteralSymbols);

    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    const size_t bound = 8 + 25 + 12 + 2 + blockBound(runs.tokens()) + 4 + 12;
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
    char* end = writeDynamicBlock(runs, b.frequencies, data + 10);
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
