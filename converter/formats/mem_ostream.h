#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/ByteOrder.h"

namespace simple {

// Typed writes into an owned, growing buffer: writing at the end appends,
// writing inside overwrites in place.
template <bool LittleEndian>
class mem_ostream
{
public:
    uint64_t position() const { return position_; }
    void seek(uint64_t offset) { position_ = offset; }
    const std::vector<unsigned char>& buffer() const { return buffer_; }

    template <typename T>
    mem_ostream& write(T value)
    {
        const T stored = toStreamOrder<LittleEndian>(value);
        return write(&stored, sizeof(T));
    }

    mem_ostream& write(const void* source, uint64_t count)
    {
        if (buffer_.size() < position_ + count)
            buffer_.resize(position_ + count, 0);
        if (count > 0)
            std::memcpy(buffer_.data() + position_, source, count);
        position_ += count;
        return *this;
    }

private:
    std::vector<unsigned char> buffer_;
    uint64_t position_ = 0;
};

}  // namespace simple
