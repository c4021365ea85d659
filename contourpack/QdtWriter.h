#ifndef CONTOURPACK_QDTWRITER_H
#define CONTOURPACK_QDTWRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writer of the ".qdt" contour file. All numbers are little-endian; lengths
// are whole micrometres.
//
//   offset  type       field
//   0       char[4]    magic "QDTC"
//   4       uint32     layout version, 1
//   8       uint32     header size in bytes, 32 (layer records start here)
//   12      uint32     layer count L
//   16      uint32     layer thickness (um)
//   20      int32      coordinate window edge (mm): every |x|, |y| is at
//                      most half of it
//   24      uint32     rotate flag: 0 normal projection, 1 any other
//   28      uint32     reserved, 0
//
// then L layer records in ascending order:
//
//   int32   minimum Z of the layer (um)
//   uint32  contour count C
//   C times:
//     uint32  vertex count V
//     V times int32 x (um), int32 y (um)
//
// Contours keep the order, orientation and closing vertex of the source:
// outer boundaries and holes alike, the last vertex repeating the first.
//
// The file is written under a partial name of its own beside the target
// (the target's name, a mark and random letters, then ".part"; the
// target's name cut short where the whole would be too long) and only
// replaces the target in commit(), so a failed or cancelled conversion leaves
// an existing target untouched. A symbolic link at the target is followed
// and kept; a read-only target is refused by open(). A replaced target's
// permissions carry over to the new file.
class QdtWriter
{
public:
    struct Header
    {
        std::uint32_t layerCount = 0;
        std::uint32_t thicknessUm = 0;
        std::int32_t windowMm = 0;
        std::uint32_t rotate = 0;
    };

    using Contour = std::vector<std::int32_t>; // x0, y0, x1, y1, ... (um)

    QdtWriter() = default;
    ~QdtWriter();
    QdtWriter(const QdtWriter&) = delete;
    QdtWriter& operator=(const QdtWriter&) = delete;

    bool open(const std::string& targetPath);
    bool writeLayer(std::int32_t minZUm, const std::vector<Contour>& contours);
    // Completes the header, flushes the file to disk and moves it over the target.
    bool commit(const Header& header);
    // Removes the partial file; the target stays as it was.
    void discard();

private:
    static std::string partStemOf_(const std::string& targetPath);
    std::FILE* createPartFile_(const std::string& stem);
    // Gives the partial file the permissions of the target it replaces.
    void keepModeOf_(const std::string& target);
    bool write_(const void* bytes, std::size_t count);
    bool writeHeader_(const Header& header);

    std::FILE* file_ = nullptr;
    std::string targetPath_;
    std::string partPath_;
    std::vector<unsigned char> buffer_;
};

#endif
