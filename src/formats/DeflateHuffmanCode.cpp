#include "formats/DeflateHuffmanCode.h"

#include <algorithm>

namespace {

// Every byte with its bits in reverse order.
struct ReversedBytes
{
    uint8_t of[256];

    ReversedBytes()
    {
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            for (int i = 0; i < 8; ++i)
                r |= ((b >> i) & 1) << (7 - i);
            of[b] = uint8_t(r);
        }
    }
};

// The low `length` bits of code, last bit first.
uint16_t reverseBits(uint32_t code, int length)
{
    if (length > 16) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        return uint16_t(reversed);
    }
    static const ReversedBytes reversed;
    const uint32_t all16 = uint32_t(reversed.of[code & 0xFF]) << 8 | reversed.of[(code >> 8) & 0xFF];
    return uint16_t(all16 >> (16 - length));
}

// The symbols of non-zero frequency ordered by frequency, the lower symbol
// first among equal ones: a stable sort by each byte of the frequencies in
// turn, lowest first, over the symbols in their order. It takes the same
// steps whatever the frequencies, where a comparison sort of a few hundred
// symbols mispredicts a branch at every other step.
std::vector<uint32_t> symbolsByFrequency(const std::vector<uint32_t>& frequencies)
{
    std::vector<uint32_t> order, sorted;
    order.reserve(frequencies.size());
    uint32_t highest = 0;
    for (size_t s = 0; s < frequencies.size(); ++s)
        if (frequencies[s] > 0) {
            order.push_back(uint32_t(s));
            highest = std::max(highest, frequencies[s]);
        }
    sorted.resize(order.size());
    for (int shift = 0; shift < 32 && (highest >> shift) != 0; shift += 8) {
        uint32_t start[257] = {};
        for (const uint32_t s : order)
            ++start[((frequencies[s] >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            start[b + 1] += start[b];
        for (const uint32_t s : order)
            sorted[start[(frequencies[s] >> shift) & 0xFF]++] = s;
        order.swap(sorted);
    }
    return order;
}

} // namespace

// Depth of every used symbol in a Huffman tree of the frequencies (0 for
// unused ones), built with the two-queue method over the sorted leaves.
std::vector<uint8_t> DeflateHuffmanCode::treeDepths_(const std::vector<uint32_t>& frequencies)
{
    // The used symbols by weight, the lower symbol first among equal weights.
    const std::vector<uint32_t> leaves = symbolsByFrequency(frequencies);
    const size_t n = leaves.size();
    std::vector<uint8_t> lengths(frequencies.size(), 0);
    if (n < 2)
        return lengths;
    // Nodes 0..n-1 are the leaves in order, n.. the merged nodes in the
    // order they were made, which is also the order of their weights.
    std::vector<uint64_t> weight(2 * n);
    std::vector<int> parent(2 * n, -1);
    for (size_t i = 0; i < n; ++i)
        weight[i] = frequencies[size_t(leaves[i])];
    size_t nextLeaf = 0, nextMerged = n, made = n;
    auto takeLightest = [&]() {
        if (nextLeaf < n && (nextMerged >= made || weight[nextLeaf] <= weight[nextMerged]))
            return nextLeaf++;
        return nextMerged++;
    };
    while (made < 2 * n - 1) {
        const size_t a = takeLightest(), b = takeLightest();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = int(made);
        ++made;
    }
    // Parents come after their children, so depths fill in from the root down.
    std::vector<int> depth(2 * n, 0);
    for (size_t node = 2 * n - 1; node-- > 0;)
        if (parent[node] >= 0)
            depth[node] = depth[size_t(parent[node])] + 1;
    for (size_t i = 0; i < n; ++i)
        lengths[size_t(leaves[i])] = uint8_t(std::min(depth[i], 255));
    return lengths;
}

DeflateHuffmanCode DeflateHuffmanCode::fromFrequencies(const std::vector<uint32_t>& frequencies, int maxLength)
{
    std::vector<uint32_t> weights = frequencies;
    // One symbol alone would get no bits: give unused neighbours a weight
    // until two symbols are in the code.
    size_t used = size_t(std::count_if(weights.begin(), weights.end(), [](uint32_t f) { return f > 0; }));
    for (size_t s = 0; used < 2 && s < weights.size(); ++s)
        if (weights[s] == 0) {
            weights[s] = 1;
            ++used;
        }
    if (weights.empty())
        return fromLengths({});
    while (true) {
        std::vector<uint8_t> lengths = treeDepths_(weights);
        if (*std::max_element(lengths.begin(), lengths.end()) <= maxLength)
            return fromLengths(std::move(lengths));
        // Too deep: flatten the weights and build again. Each round halves
        // the spread, and equal weights give a tree of log2(n) levels.
        for (uint32_t& w : weights)
            if (w > 0)
                w = std::max<uint32_t>(1, w >> 1);
    }
}

DeflateHuffmanCode DeflateHuffmanCode::fromLengths(std::vector<uint8_t> lengths)
{
    DeflateHuffmanCode code;
    const int longest = lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
    std::vector<uint32_t> countOfLength(size_t(longest) + 1, 0);
    for (uint8_t l : lengths)
        if (l > 0)
            ++countOfLength[l];
    std::vector<uint32_t> nextCode(size_t(longest) + 2, 0);
    uint32_t next = 0;
    for (int l = 1; l <= longest; ++l) {
        next = (next + countOfLength[size_t(l) - 1]) << 1;
        nextCode[size_t(l)] = next;
    }
    code.codes_.assign(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] > 0)
            code.codes_[s] = reverseBits(nextCode[lengths[s]]++, lengths[s]);
    code.lengths_ = std::move(lengths);
    return code;
}
