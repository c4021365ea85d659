#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A canonical Huffman code as deflate stores it: the code of every symbol
// follows from its length alone, so a block header only lists lengths.
// Lengths are limited (15 bits for literals and distances, 7 for the
// code-length code); codes are kept bit-reversed, ready to be written least
// significant bit first like every other deflate field.
class DeflateHuffmanCode
{
public:
    // A code for `frequencies.size()` symbols whose lengths never exceed
    // maxLength. Unused symbols get length 0; when fewer than two symbols are
    // used, a second one is given a length too, so the code stays complete.
    static DeflateHuffmanCode fromFrequencies(const std::vector<uint32_t>& frequencies, int maxLength);

    // The canonical code of the given lengths (0 = symbol unused).
    static DeflateHuffmanCode fromLengths(std::vector<uint8_t> lengths);

    int size() const { return int(lengths_.size()); }
    int length(int symbol) const { return lengths_[size_t(symbol)]; }
    uint32_t reversedCode(int symbol) const { return codes_[size_t(symbol)]; }
    const std::vector<uint8_t>& lengths() const { return lengths_; }

private:
    static std::vector<uint8_t> treeDepths_(const std::vector<uint32_t>& frequencies);

    std::vector<uint8_t> lengths_;
    std::vector<uint16_t> codes_;
};
