// The byte order of the head records of ".lumoras" files.
#include "formats/CxdlpByteOrder.h"
#include "formats/LumorasMesh.h"

#include <QIODevice>

namespace {
bool hostLittleEndian()
{
    return cxdlp::byteOrderJudge() == cxdlp::HostLittleEndian;
}

// Swapping twice restores the value, so one function serves both reading and writing. On a
// big-endian host it does nothing.
template <typename T>
void swapField(T& value)
{
    if (hostLittleEndian())
        cxdlp::changeByteOrder(reinterpret_cast<char*>(&value), int(sizeof value));
}

template <typename T>
bool readField(QIODevice& in, T& value)
{
    return in.read(reinterpret_cast<char*>(&value), qint64(sizeof value)) == qint64(sizeof value);
}

template <typename T>
bool writeField(QIODevice& out, const T& value)
{
    return out.write(reinterpret_cast<const char*>(&value), qint64(sizeof value)) == qint64(sizeof value);
}

// Calls f on every field in file order until one returns false.
template <typename Head, typename F>
bool eachHeadField(Head& h, F f)
{
    // This order is the file layout. Going field by field keeps out the padding a compiler may put
    // after bottomLayerCount: nine doubles and five 32-bit integers make exactly 92 bytes.
    return f(h.pixelSize) && f(h.layerHeight) && f(h.exposureTime) && f(h.lightOffTime) && f(h.bottomExposureTime)
           && f(h.bottomLayerCount) && f(h.liftHeight) && f(h.liftSpeed) && f(h.dropSpeed) && f(h.volume)
           && f(h.previewWidth) && f(h.fixedA) && f(h.previewHeight) && f(h.fixedB);
}

template <typename Head, typename F>
bool eachLayerHeadField(Head& h, F f)
{
    // Six 32-bit and two 16-bit fields make the 28 bytes of LumorasLayout::layerHeadSize.
    return f(h.litPixels) && f(h.reserved0) && f(h.reserved1) && f(h.width) && f(h.height) && f(h.bitLength)
           && f(h.width16) && f(h.height16);
}

// Big-endian with each byte's bits reversed.
void swapMirroredShort(int16_t& value)
{
    char* bytes = reinterpret_cast<char*>(&value);
    // A little-endian host needs bits and bytes turned round together; a big-endian one has the
    // bytes in place and turns only the bits within each. Either way 1920, or 0x0780, is stored as
    // E0 01.
    if (hostLittleEndian()) {
        reverseBitsAndBytes(bytes, 2);
    } else {
        reverseBitsAndBytes(bytes, 1);
        reverseBitsAndBytes(bytes + 1, 1);
    }
}
} // namespace

void LumorasMesh::swapHead(LumorasHead& head)
{
    eachHeadField(head, [](auto& field) {
        swapField(field);
        // Returning true keeps the walk going through the last field.
        return true;
    });
}

void LumorasMesh::swapLayerHead(LumorasLayerHead& head)
{
    swapField(head.litPixels);
    swapField(head.reserved0);
    swapField(head.reserved1);
    swapField(head.width);
    swapField(head.height);
    swapField(head.bitLength);
    // The two short fields have their bits mirrored as well, so the plain field swap would not do
    // for them.
    swapMirroredShort(head.width16);
    swapMirroredShort(head.height16);
}

bool LumorasMesh::readHead(QIODevice& in, LumorasHead& head)
{
    // Read into a local record, so the caller's head stays unchanged after a short read.
    LumorasHead stored;
    if (!eachHeadField(stored, [&in](auto& field) { return readField(in, field); }))
        return false;
    swapHead(stored);
    head = stored;
    return true;
}

bool LumorasMesh::writeHead(QIODevice& out, const LumorasHead& head)
{
    // Swapping works in place, so it is done on a copy and the caller keeps host order.
    LumorasHead stored = head;
    swapHead(stored);
    return eachHeadField(stored, [&out](const auto& field) { return writeField(out, field); });
}

bool LumorasMesh::readLayerHead(QIODevice& in, LumorasLayerHead& head)
{
    LumorasLayerHead stored;
    if (!eachLayerHeadField(stored, [&in](auto& field) { return readField(in, field); }))
        return false;
    swapLayerHead(stored);
    head = stored;
    return true;
}

bool LumorasMesh::writeLayerHead(QIODevice& out, const LumorasLayerHead& head)
{
    LumorasLayerHead stored = head;
    swapLayerHead(stored);
    return eachLayerHeadField(stored, [&out](const auto& field) { return writeField(out, field); });
}
