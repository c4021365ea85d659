#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <string>

#include "formats/ByteOrder.h"

namespace simple {

// Typed reads from a file or an in-memory stream. The position counts the
// bytes requested since the last seek, whether or not they existed; a read
// that finds too few bytes leaves a value unchanged (a block keeps the bytes
// that were there) and marks the stream as short.
template <bool LittleEndian>
class file_istream
{
public:
    file_istream() = default;

    // Opens path for binary reading; false when it cannot be opened or its
    // size cannot be told (nothing is attached then).
    bool open(const std::string& path)
    {
        stream_.reset();
        auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
        if (!file->is_open())
            return false;
        return attach(file);
    }

    // Attaches a caller's stream; false when its size cannot be told.
    bool attach(std::shared_ptr<std::istream> stream)
    {
        stream_.reset();
        if (!stream)
            return false;
        stream->seekg(0, std::ios::end);
        const std::streamoff end = stream->tellg();
        if (end < 0)
            return false;
        stream->seekg(0, std::ios::beg);
        stream_ = std::move(stream);
        size_ = end;
        position_ = 0;
        short_ = false;
        return true;
    }

    bool is_open() const { return stream_ != nullptr; }
    int64_t size() const { return size_; }
    uint64_t position() const { return position_; }
    // Whether some read since attaching found fewer bytes than it asked for.
    bool hit_end() const { return short_; }
    std::istream* stream() const { return stream_.get(); }

    void seek(uint64_t offset)
    {
        position_ = offset;
        if (!stream_)
            return;
        stream_->clear();
        stream_->seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    }

    template <typename T>
    file_istream& read(T& value)
    {
        unsigned char bytes[sizeof(T)];
        if (readBytes(bytes, sizeof(T)) == sizeof(T)) {
            T stored;
            std::memcpy(&stored, bytes, sizeof(T));
            value = toStreamOrder<LittleEndian>(stored);
        }
        return *this;
    }

    file_istream& read(void* destination, uint64_t count)
    {
        readBytes(destination, count);
        return *this;
    }

private:
    uint64_t readBytes(void* destination, uint64_t count)
    {
        position_ += count;
        if (!stream_ || count == 0)
            return 0;
        stream_->read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
        const auto got = static_cast<uint64_t>(stream_->gcount());
        if (got < count)
            short_ = true;
        return got;
    }

    std::shared_ptr<std::istream> stream_;
    int64_t size_ = 0;
    uint64_t position_ = 0;
    bool short_ = false;
};

}  // namespace simple
