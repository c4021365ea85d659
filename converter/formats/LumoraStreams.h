#pragma once
// The reader and writer streams of a lumora or lumoras file object, in the
// format's byte order.

#include "formats/file_istream.h"
#include "formats/file_ostream.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

template <bool LittleEndian>
class LumoraStreams {
public:
    using Reader = simple::file_istream<LittleEndian>;
    using Writer = simple::file_ostream<LittleEndian>;

    // Mode 0 attaches a reader, any other mode a writer; 1 when attached.
    int open(const std::string& path, int mode)
    {
        if (mode != 0) {
            auto w = std::make_shared<Writer>();
            writer = w->open(path) ? w : nullptr;
            return writer ? 1 : 0;
        }
        auto r = std::make_shared<Reader>();
        if (!r->open(path)) return 0;
        reader = r;
        return 1;
    }

    int attach(std::shared_ptr<std::stringstream> stream, int mode)
    {
        if (mode != 0) {
            auto w = std::make_shared<Writer>();
            writer = w->attach(stream) ? w : nullptr;
            return writer ? 1 : 0;
        }
        auto r = std::make_shared<Reader>();
        if (!r->attach(stream)) return 0;
        reader = r;
        return 1;
    }

    // 0 when something written did not reach the stream.
    int close()
    {
        const bool ok = !writer || writer->flush();
        writer.reset();
        reader.reset();
        return ok ? 1 : 0;
    }

    // Whether size bytes from offset lie inside what the reader holds.
    bool fits(uint64_t offset, uint64_t size) const
    {
        const uint64_t total = reader ? uint64_t(reader->size()) : 0;
        return offset <= total && size <= total - offset;
    }

    bool read_ok() const { return reader && !reader->hit_end(); }
    int write_result() const { return writer && writer->good() ? 1 : 0; }

    std::shared_ptr<Reader> reader;
    std::shared_ptr<Writer> writer;
};
