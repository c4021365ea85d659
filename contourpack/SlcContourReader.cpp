/*
 * Walks an SLC file from front to back: open() finds the end of the text header, steps over the
 * reserved bytes and the sampling table and stops at the first layer, and each readLayer() then
 * decodes one record. The read helpers and the seeks keep position_ level with the stream offset,
 * and remaining_() derives from it, so code that moves one must move the other. readLayer() relies
 * on an open() that returned Status::Ok.
 */
#include "SlcContourReader.h"

#include <sys/stat.h>

#include <cstring>

namespace {

constexpr unsigned char headerEnd[3] = {0x0D, 0x0A, 0x1A};
// The terminator must start at offset 2046 or lower.
constexpr std::size_t lastHeaderEndOffset = 2046;
constexpr std::uint64_t reservedBytes = 256;
constexpr std::uint64_t samplingEntryBytes = 16;
constexpr std::uint32_t endOfLayers = 0xFFFFFFFFu;
constexpr std::uint64_t boundaryHeadBytes = 8;
constexpr std::uint64_t vertexBytes = 8;

std::uint32_t decodeUint32(const unsigned char* bytes)
{
    // Shifts make the result independent of the host's byte order: 01 02 00 00 gives 1 + 2 * 256 =
    // 513.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

float decodeFloat(const unsigned char* bytes)
{
    const std::uint32_t bits = decodeUint32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

SlcContourReader::~SlcContourReader()
{
    if (file_)
        std::fclose(file_);
}

SlcContourReader::Status SlcContourReader::open(const std::string& path)
{
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return Status::CannotOpen;
    // Asked of the open handle, so type and size belong to the file being read; on refusal the
    // destructor closes it.
    struct stat info;
    if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode))
        return Status::CannotOpen;
    size_ = std::uint64_t(info.st_size);
    // setvbuf() has to precede the first read.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    return readHeader_() ? Status::Ok : Status::Invalid;
}

bool SlcContourReader::readHeader_()
{
    unsigned char head[lastHeaderEndOffset + sizeof headerEnd];
    const std::size_t headBytes = std::fread(head, 1, sizeof head, file_);
    const unsigned char* found = nullptr;
    for (std::size_t i = 0; i + sizeof headerEnd <= headBytes; ++i) {
        if (std::memcmp(head + i, headerEnd, sizeof headerEnd) == 0) {
            found = head + i;
            break;
        }
    }
    if (!found)
        return false;
    // A terminator at offset 100 puts the entry count at 100 + 3 + 256 = 359. Seeking past the end
    // succeeds, so it is the one-byte read below that refuses a file ending before the table.
    const std::uint64_t tableCountOffset = std::uint64_t(found - head) + sizeof headerEnd + reservedBytes;
    if (std::fseek(file_, long(tableCountOffset), SEEK_SET) != 0)
        return false;
    position_ = tableCountOffset;
    unsigned char entryCount = 0;
    if (!readExactly_(&entryCount, 1) || entryCount == 0)
        return false;
    // The sampling table only tells layer thicknesses, which the caller
    // passes itself; it is checked for completeness and skipped.
    const std::uint64_t tableBytes = entryCount * samplingEntryBytes;
    if (tableBytes > remaining_() || std::fseek(file_, long(tableBytes), SEEK_CUR) != 0)
        return false;
    position_ += tableBytes;
    return true;
}

SlcContourReader::Next SlcContourReader::readLayer(SlcLayer& layer)
{
    layer.boundaries.clear();
    std::uint32_t boundaryCount = 0;
    // Z and count take 4 bytes each. Fewer than 8 bytes left count as End, so a caller that must
    // notice truncation has to count the layers.
    if (remaining_() < 8 || !readFloat_(layer.minZ) || !readUint32_(boundaryCount))
        return Next::End;
    // Tested before the size check, which would take the marker for a boundary count and refuse
    // it.
    if (boundaryCount == endOfLayers)
        return Next::End;
    if (boundaryCount > remaining_() / boundaryHeadBytes)
        return Next::Invalid;
    layer.boundaries.reserve(boundaryCount);
    for (std::uint32_t i = 0; i < boundaryCount; ++i) {
        std::vector<float> vertices;
        if (!readBoundary_(vertices))
            return Next::Invalid;
        if (!vertices.empty())
            layer.boundaries.push_back(std::move(vertices));
    }
    return Next::Layer;
}

bool SlcContourReader::readBoundary_(std::vector<float>& vertices)
{
    std::uint32_t vertexCount = 0;
    std::uint32_t gapCount = 0;
    // The gap count is read only to step over it.
    if (!readUint32_(vertexCount) || !readUint32_(gapCount))
        return false;
    if (vertexCount > remaining_() / vertexBytes)
        return false;
    std::vector<unsigned char> bytes(vertexCount * vertexBytes);
    if (!readExactly_(bytes.data(), bytes.size()))
        return false;
    vertices.resize(std::size_t(vertexCount) * 2);
    // The y of vertex 1 is vertices[3], taken from bytes 12 to 15.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = decodeFloat(bytes.data() + 4 * i);
    return true;
}

bool SlcContourReader::readExactly_(void* target, std::uint64_t count)
{
    if (count > remaining_())
        return false;
    const std::size_t got = std::fread(target, 1, std::size_t(count), file_);
    position_ += got;
    return got == count;
}

bool SlcContourReader::readUint32_(std::uint32_t& value)
{
    unsigned char bytes[4];
    if (!readExactly_(bytes, sizeof bytes))
        return false;
    value = decodeUint32(bytes);
    return true;
}

bool SlcContourReader::readFloat_(float& value)
{
    unsigned char bytes[4];
    if (!readExactly_(bytes, sizeof bytes))
        return false;
    value = decodeFloat(bytes);
    return true;
}
