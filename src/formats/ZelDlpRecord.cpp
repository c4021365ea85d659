/*
 * Turns byte offsets in a fixed-size buffer into numbers and back, least significant byte first
 * whatever the host's byte order. The integer accessors go through readLittle and writeLittle, and
 * the float ones through the 32-bit accessors, so the bounds rule for fields sits in two places.
 * readFrom and writeTo move the whole buffer at the device's current position.
 */
#include "formats/ZelDlpRecord.h"

#include <cstring>

ZelDlpRecord ZelDlpRecord::fromBytes(const QByteArray& data, int size)
{
    ZelDlpRecord r(size);
    // Short data leaves the tail of the new record 0; longer data is cut at size.
    std::memcpy(r.bytes.data(), data.constData(), size_t(qMin(size, data.size())));
    return r;
}

uint64_t ZelDlpRecord::readLittle(int offset, int width) const
{
    if (!fits(offset, width))
        return 0;
    uint64_t v = 0;
    // Starts at the highest byte: the stored bytes 34 12 give 0x12 first, then 0x1234.
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return v;
}

void ZelDlpRecord::writeLittle(int offset, int width, uint64_t value)
{
    if (!fits(offset, width))
        return;
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFFu);
}

uint32_t ZelDlpRecord::u32(int offset) const { return uint32_t(readLittle(offset, 4)); }
uint16_t ZelDlpRecord::u16(int offset) const { return uint16_t(readLittle(offset, 2)); }
uint64_t ZelDlpRecord::u64(int offset) const { return readLittle(offset, 8); }

float ZelDlpRecord::f32(int offset) const
{
    const uint32_t bits = u32(offset);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void ZelDlpRecord::setU32(int offset, uint32_t value) { writeLittle(offset, 4, value); }
void ZelDlpRecord::setU16(int offset, uint16_t value) { writeLittle(offset, 2, value); }
void ZelDlpRecord::setU64(int offset, uint64_t value) { writeLittle(offset, 8, value); }

void ZelDlpRecord::setF32(int offset, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    setU32(offset, bits);
}

void ZelDlpRecord::copyFrom(int offset, const ZelDlpRecord& other, int otherOffset, int count)
{
    // A copy that does not fit on both sides is dropped whole, not shortened.
    if (count <= 0 || !fits(offset, count) || !other.fits(otherOffset, count))
        return;
    std::memcpy(bytes.data() + offset, other.bytes.constData() + otherOffset, size_t(count));
}

bool ZelDlpRecord::readFrom(QIODevice& device)
{
    const QByteArray got = device.read(bytes.size());
    if (got.size() != bytes.size())
        return false;
    bytes = got;
    return true;
}

bool ZelDlpRecord::writeTo(QIODevice& device) const
{
    return device.write(bytes) == bytes.size();
}
