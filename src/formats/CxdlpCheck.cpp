/*
 * Probes a cxdlp file for its magic text and version, and checks or appends its four-byte trailer.
 * checkFileIntegrity() lets the probe choose between the XOR sum and the CRC. Both verifiers and
 * appendFileCrc() read the file through readChunks() and carry the running value from chunk to
 * chunk. Swapping the trailer bytes twice restores them, so reading and writing share
 * toFileOrder().
 */
#include "formats/CxdlpCheck.h"

#include "formats/CxdlpByteOrder.h"
#include "formats/FileCrc.h"
#include "formats/FormatsLog.h"

#include <QFile>
#include <cstdlib>
#include <cstring>

namespace {

constexpr qint64 kCheckChunk = 1024;
constexpr int kTrailerBytes = 4;

struct KnownMagic
{
    const char* text;
    bool hasVersion;
    int kind; // for files without a version word
};

// The first match decides; files with a version word pick their kind from it.
const KnownMagic kMagics[] = {
    {"MKSDLP", false, CxdlpCheck::NoTrailer},   {"CXSW3D", false, CxdlpCheck::NoTrailer},
    {"CXSW3D3", false, CxdlpCheck::XorTrailer}, {"CXSW3DV3", false, CxdlpCheck::XorTrailer},
    {"CXSW3DV2", true, CxdlpCheck::XorTrailer}, {"CXLINEV2", true, CxdlpCheck::CrcTrailer},
};

int kindForVersion(const QString& magic, int version)
{
    if (magic == QLatin1String("CXLINEV2"))
        return CxdlpCheck::CrcTrailer;
    // For CXSW3DV2, version 2 means the XOR sum, and version 3 or higher the CRC.
    return version < 3 ? CxdlpCheck::XorTrailer : CxdlpCheck::CrcTrailer;
}

// The four trailer bytes as stored: big-endian on every host.
void toFileOrder(char bytes[kTrailerBytes])
{
    if (cxdlp::byteOrderJudge() == cxdlp::HostLittleEndian)
        cxdlp::changeByteOrder(bytes, kTrailerBytes);
}

// Needs a file of at least four bytes, which both verifiers check first.
bool readTrailer(QFile& file, uint32_t& trailer)
{
    char bytes[kTrailerBytes];
    if (!file.seek(file.size() - kTrailerBytes) || file.read(bytes, kTrailerBytes) != kTrailerBytes)
        return false;
    toFileOrder(bytes);
    std::memcpy(&trailer, bytes, kTrailerBytes);
    return true;
}

// Calls eat(chunk, length) over the first `length` bytes of the file.
template <typename Eat>
bool readChunks(QFile& file, qint64 length, Eat eat)
{
    if (!file.seek(0))
        return false;
    char chunk[kCheckChunk];
    while (length > 0) {
        // The last chunk is cut to what is left, so a verifier keeps the trailer out of its sum. A
        // file that ends early fails instead of giving a value over fewer bytes.
        const qint64 got = file.read(chunk, qMin(length, kCheckChunk));
        if (got <= 0)
            return false;
        eat(chunk, got);
        length -= got;
    }
    return true;
}

} // namespace

const std::array<uint32_t, 256>& CxdlpCheck::crcTable()
{
    return FileCrc::sharedTable();
}

uint32_t CxdlpCheck::trailerCrc(uint32_t crc, const char* data, int64_t length)
{
    const std::array<uint32_t, 256>& table = crcTable();
    // Works byte by byte, so the result does not depend on how the data is cut into chunks.
    for (int64_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFFu];
    return crc;
}

int CxdlpCheck::getFileVersionInfo(const QString& path, QString& magic, int& version, int& kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -2;
    version = 0;
    kind = NoTrailer;
    // One byte longer than what is read, so the text ends in a zero whatever the file holds. An
    // empty file leaves zeros and ends in -4.
    unsigned char head[16] = {};
    file.read(reinterpret_cast<char*>(head), 15);
    magic = QString::fromLatin1(reinterpret_cast<const char*>(head + 4));
    for (const KnownMagic& known : kMagics) {
        // The whole text must match, so CXSW3D does not catch a CXSW3DV2 file.
        if (magic != QLatin1String(known.text))
            continue;
        if (known.hasVersion) {
            // The eight-character magic takes bytes 4 to 11 and its zero byte 12, so the version
            // follows at 13 and 14, high byte first: 0x00 0x04 is 4.
            version = (head[13] << 8) | head[14];
            kind = kindForVersion(magic, version);
        } else {
            kind = known.kind;
        }
        return 0;
    }
    return -4;
}

int CxdlpCheck::checkFileIntegrity(const QString& path)
{
    QString magic;
    int version = 0;
    int kind = NoTrailer;
    const int ret = getFileVersionInfo(path, magic, version, kind);
    if (ret != 0) {
        qCWarning(formatsLog, "getFileVersionInfo failed, ret:%d", ret);
        return -1;
    }
    if (kind == XorTrailer)
        return verifyFileXor(path);
    if (kind == CrcTrailer)
        return verifyFileCrc(path);
    return 0;
}

int CxdlpCheck::verifyFileCrc(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -2;
    if (file.size() < kTrailerBytes)
        return -5;
    uint32_t crc = 0;
    const bool read = readChunks(file, file.size() - kTrailerBytes,
                                 [&crc](const char* chunk, qint64 got) { crc = trailerCrc(crc, chunk, got); });
    uint32_t trailer = 0;
    return read && readTrailer(file, trailer) && trailer == crc ? 0 : -5;
}

int CxdlpCheck::verifyFileXor(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -2;
    if (file.size() < kTrailerBytes)
        return -5;
    unsigned sum = 0;
    const bool read = readChunks(file, file.size() - kTrailerBytes, [&sum](const char* chunk, qint64 got) {
        for (qint64 i = 0; i < got; ++i)
            sum ^= static_cast<uint8_t>(chunk[i]);
    });
    uint32_t trailer = 0;
    if (!read || !readTrailer(file, trailer))
        return -5;
    // Older writers stored the sum either as the unsigned byte or sign-extended.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(static_cast<int32_t>(trailer)));
    // A sum of 240 stored sign-extended is 0xFFFFFFF0, or -16, whose magnitude 16 equals 256 -
    // 240. Stored as the plain byte it is 240 and matches directly.
    return magnitude == sum || magnitude == 256 - sum ? 0 : -5;
}

int CxdlpCheck::appendFileCrc(const QString& path)
{
    if (path.isEmpty())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return -2;
    uint32_t crc = 0;
    // The size is taken before the trailer is written, so the CRC covers the same range that
    // verifyFileCrc() reads back. A second call on the same file would add another trailer after
    // the first.
    if (!readChunks(file, file.size(),
                    [&crc](const char* chunk, qint64 got) { crc = trailerCrc(crc, chunk, got); }))
        return -2;
    char bytes[kTrailerBytes];
    std::memcpy(bytes, &crc, kTrailerBytes);
    toFileOrder(bytes);
    // QFile may still hold the bytes in its buffer, so flush() is needed to notice a failed write
    // here.
    if (!file.seek(file.size()) || file.write(bytes, kTrailerBytes) != kTrailerBytes || !file.flush())
        return -2;
    return 0;
}
