#pragma once

#include <QByteArray>
#include <QIODevice>
#include <cstdint>

// One fixed-size record of a slice file, kept as its little-endian bytes so
// that what is written and read is exactly the stored layout. Fields are
// addressed by byte offset; reads and writes outside the record are ignored
// (reads give 0), so a short or corrupt record cannot reach past its bytes.
class ZelDlpRecord
{
public:
    explicit ZelDlpRecord(int size = 0) : bytes(size, '\0') {}
    static ZelDlpRecord fromBytes(const QByteArray& data, int size);

    int size() const { return bytes.size(); }
    void clear() { bytes.fill('\0'); }
    const QByteArray& data() const { return bytes; }
    char* raw() { return bytes.data(); }

    uint32_t u32(int offset) const;
    uint16_t u16(int offset) const;
    uint64_t u64(int offset) const;
    int32_t i32(int offset) const { return static_cast<int32_t>(u32(offset)); }
    float f32(int offset) const;

    void setU32(int offset, uint32_t value);
    void setU16(int offset, uint16_t value);
    void setU64(int offset, uint64_t value);
    void setI32(int offset, int32_t value) { setU32(offset, static_cast<uint32_t>(value)); }
    void setF32(int offset, float value);

    // Copies count bytes of another record into this one.
    void copyFrom(int offset, const ZelDlpRecord& other, int otherOffset, int count);

    // Reads exactly size() bytes; false (record unchanged) on a short read.
    [[nodiscard]] bool readFrom(QIODevice& device);
    [[nodiscard]] bool writeTo(QIODevice& device) const;

private:
    bool fits(int offset, int width) const { return offset >= 0 && offset + width <= bytes.size(); }
    uint64_t readLittle(int offset, int width) const;
    void writeLittle(int offset, int width, uint64_t value);

    QByteArray bytes;
};
