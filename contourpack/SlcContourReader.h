#ifndef CONTOURPACK_SLCCONTOURREADER_H
#define CONTOURPACK_SLCCONTOURREADER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One contour layer record of an SLC file: its minimum Z (mm) and its
// boundaries, each a flat list x0, y0, x1, y1, ... (mm). Boundaries without
// vertices are dropped on reading.
struct SlcLayer
{
    float minZ = 0.0f;
    std::vector<std::vector<float>> boundaries;
};

// Sequential reader of an SLC 2.0 contour file: text header ended by
// CR LF SUB within the first 2049 bytes, 256 reserved bytes, the sampling
// table, then layer records up to the 0xFFFFFFFF end marker. Every count read
// from the file is checked against the bytes left before anything is
// allocated for it, so a damaged file cannot ask for more memory than its size.
class SlcContourReader
{
public:
    enum class Status { Ok, CannotOpen, Invalid };
    enum class Next { Layer, End, Invalid };

    SlcContourReader() = default;
    ~SlcContourReader();
    SlcContourReader(const SlcContourReader&) = delete;
    SlcContourReader& operator=(const SlcContourReader&) = delete;

    // Opens a regular file and reads everything up to the first layer record.
    Status open(const std::string& path);

    // Reads the next layer record. A file that ends cleanly between records
    // (with or without the end marker) gives End; a record cut short or
    // holding counts the file cannot hold gives Invalid.
    Next readLayer(SlcLayer& layer);

    std::uint64_t position() const { return position_; }
    std::uint64_t size() const { return size_; }

private:
    bool readHeader_();
    bool readExactly_(void* target, std::uint64_t count);
    bool readUint32_(std::uint32_t& value);
    bool readFloat_(float& value);
    bool readBoundary_(std::vector<float>& vertices);
    std::uint64_t remaining_() const { return size_ - position_; }

    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

#endif
