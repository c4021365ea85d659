/*
 * Checks the directory of a zip archive with plain reads, before any zip library sees it.
 * findDirectory_() locates the end record and fills a Place with the directory's bounds and entry
 * count, turning to readZip64End_() when a field is too small for its value. entriesFit_() then
 * walks the entry headers inside those bounds. A failed read or a field that does not fit ends the
 * check with false.
 */
#include "formats/ZipCentralDirectory.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QtEndian>

namespace {

const int kEndRecordSize = 22;
const int kMaxComment = 0xFFFF;
const int kZip64LocatorSize = 20;
const int kZip64EndSize = 56;
const int kEntryHeaderSize = 46;
const char kEndSignature[] = "PK\x05\x06";
const char kZip64LocatorSignature[] = "PK\x06\x07";
const char kZip64EndSignature[] = "PK\x06\x06";
const char kEntrySignature[] = "PK\x01\x02";

quint16 u16(const char* at)
{
    return qFromLittleEndian<quint16>(at);
}

quint32 u32(const char* at)
{
    return qFromLittleEndian<quint32>(at);
}

quint64 u64(const char* at)
{
    return qFromLittleEndian<quint64>(at);
}

// length bytes at offset, or an empty array when the file does not hold them.
QByteArray bytesAt(QIODevice& device, qint64 offset, int length)
{
    // Subtracting the length from the size keeps a huge offset from overflowing a sum, and a file
    // shorter than the length gives a negative bound that refuses any offset.
    if (offset < 0 || offset > device.size() - length || !device.seek(offset))
        return QByteArray();
    const QByteArray bytes = device.read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

} // namespace

bool ZipCentralDirectory::isWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isWhole(file);
}

bool ZipCentralDirectory::isWhole(QIODevice& archive)
{
    Place place;
    return findDirectory_(archive, place) && entriesFit_(archive, place);
}

// The end record nearest the end of the file, as the library finds it; the
// directory ends where the end record (or its zip64 record) begins and is
// as long as the record says, so bytes in front of the archive are allowed.
bool ZipCentralDirectory::findDirectory_(QIODevice& archive, Place& place)
{
    const qint64 size = archive.size();
    if (size < kEndRecordSize)
        return false;
    // The end record may be followed by a comment of up to 65535 bytes, so the last 22 + 65535 =
    // 65557 bytes are enough to find it.
    const int tailLength = int(std::min<qint64>(size, kEndRecordSize + kMaxComment));
    const qint64 tailAt = size - tailLength;
    const QByteArray tail = bytesAt(archive, tailAt, tailLength);
    if (tail.isEmpty())
        return false;
    // The search starts 22 bytes before the end, so a match always has a full record behind it and
    // the fixed offsets below stay inside the tail.
    const int found = tail.lastIndexOf(QByteArray(kEndSignature, 4), tailLength - kEndRecordSize);
    if (found < 0)
        return false;
    const char* end = tail.constData() + found;
    // Archives split over several disks are no slice files.
    if (u16(end + 4) != 0 || u16(end + 6) != 0)
        return false;
    const qint64 endAt = tailAt + found;
    place.entries = u16(end + 10);
    const quint64 length = u32(end + 12);
    const quint64 offset = u32(end + 16);
    // A field with all bits set says that the real value stands in the zip64 record.
    if (place.entries == 0xFFFF || length == 0xFFFFFFFFu || offset == 0xFFFFFFFFu)
        return readZip64End_(archive, endAt, place);
    if (length + offset > quint64(endAt))
        return false;
    place.end = endAt;
    // Counted back from the end record, not taken from the offset: with the record at 1000, a
    // length of 200 and an offset of 700, the directory starts at 800 and 100 bytes lie in front
    // of the archive.
    place.start = endAt - qint64(length);
    return true;
}

bool ZipCentralDirectory::readZip64End_(QIODevice& archive, qint64 endRecordAt, Place& place)
{
    // The locator lies directly before the end record; too little room for it gives a negative
    // offset, which bytesAt() refuses.
    const QByteArray locator = bytesAt(archive, endRecordAt - kZip64LocatorSize, kZip64LocatorSize);
    if (locator.isEmpty() || !locator.startsWith(kZip64LocatorSignature))
        return false;
    const quint64 recordAt = u64(locator.constData() + 8);
    if (recordAt > quint64(endRecordAt - kZip64LocatorSize))
        return false;
    const QByteArray record = bytesAt(archive, qint64(recordAt), kZip64EndSize);
    if (record.isEmpty() || !record.startsWith(kZip64EndSignature))
        return false;
    const char* r = record.constData();
    if (u32(r + 16) != 0 || u32(r + 20) != 0)
        return false;
    place.entries = u64(r + 32);
    const quint64 length = u64(r + 40);
    const quint64 offset = u64(r + 48);
    // The length is compared first so that the unsigned subtraction after it cannot wrap.
    if (length > recordAt || offset > recordAt - length)
        return false;
    place.end = qint64(recordAt);
    place.start = qint64(recordAt - length);
    return true;
}

bool ZipCentralDirectory::entriesFit_(QIODevice& archive, const Place& place)
{
    const qint64 length = place.end - place.start;
    // Bounds the loop before it starts: a directory of 460 bytes can hold at most 10 headers of
    // 46.
    if (place.entries > quint64(length / kEntryHeaderSize))
        return false;
    qint64 at = place.start;
    for (quint64 i = 0; i < place.entries; ++i) {
        if (at > place.end - kEntryHeaderSize)
            return false;
        const QByteArray header = bytesAt(archive, at, kEntryHeaderSize);
        if (header.isEmpty() || !header.startsWith(kEntrySignature))
            return false;
        const char* h = header.constData();
        // The next header follows the name, extra field and comment: a name of 8 bytes and nothing
        // else moves on by 54.
        at += kEntryHeaderSize + qint64(u16(h + 28)) + u16(h + 30) + u16(h + 32);
        if (at > place.end)
            return false;
    }
    return true;
}
