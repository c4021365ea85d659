#pragma once

#include <QString>
#include <array>
#include <cstdint>

// File-level checks of the cxdlp family: the probe of a file's magic text
// and version, and the big-endian trailer after the last byte (an XOR byte
// sum in older files, a CRC-32 without the usual pre- and post-inversion in
// newer ones).
class CxdlpCheck
{
public:
    enum TrailerKind { NoTrailer = 0, XorTrailer = 1, CrcTrailer = 2 };

    // 0, -2 (cannot be read) or -4 (magic text not known).
    static int getFileVersionInfo(const QString& path, QString& magic, int& version, int& kind);
    // 0 when the trailer matches or the file has none, -1 when the probe
    // fails, -2 when the file cannot be read, -5 on a mismatch.
    static int checkFileIntegrity(const QString& path);
    static int verifyFileCrc(const QString& path);
    static int verifyFileXor(const QString& path);
    // Appends the trailer CRC of the whole file (a missing file is
    // created): 0, -1 (empty path) or -2 (cannot open or write).
    static int appendFileCrc(const QString& path);

    static const std::array<uint32_t, 256>& crcTable();
    // Continues a trailer CRC (start from 0) over the given bytes.
    static uint32_t trailerCrc(uint32_t crc, const char* data, int64_t length);
};
