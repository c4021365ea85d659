#pragma once

#include <cstdint>
#include <cstring>

#include "formats/ByteOrder.h"

namespace simple {

// Typed reads from a caller-owned memory buffer. A read that would pass the
// end of the buffer (or starts at its end) reads nothing, leaves the position
// and the destination unchanged and returns false.
template <bool LittleEndian>
class ptr_istream
{
public:
    ptr_istream(const unsigned char* buffer, uint64_t size) : buffer_(buffer), size_(size) {}

    uint64_t position() const { return position_; }
    uint64_t size() const { return size_; }
    void seek(uint64_t offset) { position_ = offset; }

    template <typename T>
    bool read(T& value)
    {
        T stored;
        if (!read(&stored, sizeof(T)))
            return false;
        value = toStreamOrder<LittleEndian>(stored);
        return true;
    }

    bool read(void* destination, uint64_t count)
    {
        if (position_ >= size_ || count > size_ - position_)
            return false;
        if (count > 0)
            std::memcpy(destination, buffer_ + position_, count);
        position_ += count;
        return true;
    }

private:
    const unsigned char* buffer_;
    uint64_t size_;
    uint64_t position_ = 0;
};

}  // namespace simple
