/*
 * Runs zlib's crc32 over buffers and files piece by piece, and writes or reads the result as the
 * last four bytes of a file. The object holds the register before its final inversion, so update
 * can be called again and again and value asked at any point. A writer calls appendFooter once all
 * content is in the file; a check compares readFooter with withoutFooter.
 */
#include "formats/FileCrc.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>

namespace {

// Entry n is what the register becomes when the byte n is shifted out of it bit by bit. For n =
// 128 seven shifts leave 1, and the eighth gives the polynomial itself.
std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

// Large reads: zlib's crc32 works through many bytes per step.
constexpr qint64 kReadPiece = 1 << 16;

} // namespace

const std::array<uint32_t, 256>& FileCrc::sharedTable()
{
    static const std::array<uint32_t, 256> table = makeTable();
    return table;
}

// Feeding "ab" and then "c" gives the same value as "abc" at once. A length of zero leaves the
// register as it was.
void FileCrc::update(const char* data, qint64 length)
{
    // zlib keeps the running value without the final inversion.
    uLong running = value();
    while (length > 0) {
        // zlib takes a 32-bit length, so longer input is passed on in pieces of at most 1 GiB.
        const uInt piece = uInt(std::min<qint64>(length, qint64(1) << 30));
        running = crc32(running, reinterpret_cast<const Bytef*>(data), piece);
        data += piece;
        length -= piece;
    }
    // Inverts again, back to the form that value() and the next update expect.
    crc = uint32_t(running) ^ 0xFFFFFFFFu;
}

uint32_t FileCrc::ofBuffer(const QByteArray& data)
{
    FileCrc c;
    c.update(data.constData(), data.size());
    return c.value();
}

uint32_t FileCrc::ofFilePrefix(const QString& path, qint64 bytesToSkipAtEnd)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Zero or negative for a file no longer than the skipped end; the loop then does not run and
    // the result is 0, the CRC of no bytes.
    qint64 left = file.size() - bytesToSkipAtEnd;
    FileCrc c;
    QByteArray buffer(int(kReadPiece), Qt::Uninitialized);
    char* piece = buffer.data();
    while (left > 0) {
        const qint64 got = file.read(piece, qMin(left, kReadPiece));
        if (got <= 0)
            break;
        c.update(piece, got);
        left -= got;
    }
    return c.value();
}

uint32_t FileCrc::wholeFile(const QString& path)
{
    return ofFilePrefix(path, 0);
}

uint32_t FileCrc::withoutFooter(const QString& path)
{
    return ofFilePrefix(path, 4);
}

bool FileCrc::appendFooter(const QString& path)
{
    // Opening for append would create a missing file.
    if (!QFile::exists(path))
        return false;
    // Taken before the footer is added, so it covers the content alone. A second call would count
    // the first footer as content and add another.
    const uint32_t crc = wholeFile(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const char bytes[4] = {char(crc & 0xFF), char((crc >> 8) & 0xFF), char((crc >> 16) & 0xFF),
                           char((crc >> 24) & 0xFF)};
    return file.write(bytes, 4) == 4 && file.flush();
}

bool FileCrc::readFooter(const QString& path, uint32_t& footer)
{
    QFile file(path);
    // On failure the caller's footer keeps its old value.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4 || !file.seek(file.size() - 4))
        return false;
    const QByteArray b = file.read(4);
    if (b.size() != 4)
        return false;
    // The casts stop sign extension: 78 56 34 12 reads as 0x12345678.
    footer = uint32_t(uint8_t(b[0])) | uint32_t(uint8_t(b[1])) << 8 | uint32_t(uint8_t(b[2])) << 16
             | uint32_t(uint8_t(b[3])) << 24;
    return true;
}
