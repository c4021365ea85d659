#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "formats/ByteOrder.h"

namespace simple {

// Typed writes to a file or an in-memory stream. Write positions are those
// of the underlying stream.
template <bool LittleEndian>
class file_ostream
{
public:
    file_ostream() = default;

    // Opens path for binary output, truncating it.
    [[nodiscard]] bool open(const std::string& path)
    {
        stream_.reset();
        auto file = std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::trunc);
        if (!file->is_open())
            return false;
        stream_ = file;
        return true;
    }

    [[nodiscard]] bool attach(std::shared_ptr<std::ostream> stream)
    {
        stream_ = std::move(stream);
        return stream_ != nullptr;
    }

    bool is_open() const { return stream_ != nullptr; }
    std::ostream* stream() const { return stream_.get(); }
    bool good() const { return stream_ && stream_->good(); }

    int64_t tell() const { return stream_ ? static_cast<int64_t>(stream_->tellp()) : -1; }

    // Moves the write position to offset; a target behind the end is reached
    // by writing zero bytes, so that in-memory streams behave like files.
    void seek(int64_t offset)
    {
        if (!stream_ || !stream_->good())
            return;
        stream_->seekp(0, std::ios::end);
        const int64_t end = stream_->tellp();
        if (end >= 0 && offset > end) {
            static const char zeros[4096] = {};
            for (int64_t left = offset - end; left > 0 && stream_->good();) {
                const int64_t chunk = left < 4096 ? left : 4096;
                stream_->write(zeros, chunk);
                left -= chunk;
            }
            return;
        }
        stream_->seekp(offset, std::ios::beg);
    }

    template <typename T>
    file_ostream& write(T value)
    {
        const T stored = toStreamOrder<LittleEndian>(value);
        return write(&stored, sizeof(T));
    }

    file_ostream& write(const void* source, uint64_t count)
    {
        if (stream_ && count > 0)
            stream_->write(static_cast<const char*>(source), static_cast<std::streamsize>(count));
        return *this;
    }

    [[nodiscard]] bool flush()
    {
        if (!stream_)
            return false;
        stream_->flush();
        return stream_->good();
    }

private:
    std::shared_ptr<std::ostream> stream_;
};

}  // namespace simple
