#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320) over files and
// buffers. Slice files carry it as a little-endian footer over every byte
// before it.
class FileCrc
{
public:
    void reset() { crc = 0xFFFFFFFFu; }
    void update(const char* data, qint64 length);
    uint32_t value() const { return crc ^ 0xFFFFFFFFu; }

    // The reflected table of polynomial 0xEDB88320, built once and shared,
    // for checks that run the register without its final inversion.
    static const std::array<uint32_t, 256>& sharedTable();

    static uint32_t ofBuffer(const QByteArray& data);
    // CRC of every byte of the file; 0 when it cannot be read.
    static uint32_t wholeFile(const QString& path);
    // CRC of every byte but the last four (the footer).
    static uint32_t withoutFooter(const QString& path);
    // Appends the CRC of the whole file as 4 little-endian bytes.
    static bool appendFooter(const QString& path);
    // The last four bytes of the file as a little-endian u32; false when the
    // file is shorter than that or cannot be read.
    [[nodiscard]] static bool readFooter(const QString& path, uint32_t& footer);

private:
    static uint32_t ofFilePrefix(const QString& path, qint64 bytesToSkipAtEnd);

    uint32_t crc = 0xFFFFFFFFu;
};
