#include "formats/ZipImageArchive.h"

#include "core/SliceFileOutput.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

const qint64 kChunk = 1 << 16;
// Entries compressed together per thread before they are written.
const int kEntriesPerThread = 16;
// Unix file type bits in the high half of an entry's external attributes.
const quint32 kUnixTypeMask = 0170000;
const quint32 kUnixLink = 0120000;
const quint32 kUnixRegular = 0100000;
// Host system "Unix" in the high byte of "version made by".
const int kHostUnix = 3;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool isUnixLink(const QuaZipFileInfo64& info)
{
    if ((info.versionCreated >> 8) != kHostUnix)
        return false;
    return ((info.externalAttr >> 16) & kUnixTypeMask) == kUnixLink;
}

bool isUnixSpecial(const QuaZipFileInfo64& info)
{
    if ((info.versionCreated >> 8) != kHostUnix)
        return false;
    const quint32 type = (info.externalAttr >> 16) & kUnixTypeMask;
    return type != 0 && type != kUnixRegular;
}

// Absolute names, drive letters and ".." parts: names meant to land
// outside the folder they are unpacked into.
bool climbsOut(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return true;
    for (const QString& part : name.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (part == QLatin1String(".."))
            return true;
    return name.contains(QChar(0));
}

// An entry made ready for the archive: its bytes as they go in (deflated
// unless stored), the CRC and size of the original.
struct PackedEntry
{
    QByteArray bytes;
    quint32 crc = 0;
    qint64 size = 0;
    bool deflated = false;
    QString error;
};

bool deflateRaw(const QByteArray& data, int level, QByteArray& out)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(int(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

PackedEntry packEntry(const ZipImageArchive::Entry& entry, int level)
{
    PackedEntry packed;
    QByteArray data = entry.data;
    if (!entry.sourcePath.isEmpty()) {
        QFile in(entry.sourcePath);
        if (!in.open(QIODevice::ReadOnly)) {
            packed.error = QStringLiteral("cannot read %1").arg(entry.sourcePath);
            return packed;
        }
        data = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            packed.error = QStringLiteral("cannot read %1").arg(entry.sourcePath);
            return packed;
        }
    }
    packed.size = data.size();
    packed.crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    packed.deflated = !entry.stored && level > 0;
    if (!packed.deflated)
        packed.bytes = data;
    else if (!deflateRaw(data, level, packed.bytes))
        packed.error = QStringLiteral("cannot compress %1").arg(entry.name);
    return packed;
}

bool writePacked(QuaZip& zip, const QString& name, const PackedEntry& packed, int level, QString* error)
{
    if (!packed.error.isEmpty()) {
        setError(error, packed.error);
        return false;
    }
    QuaZipNewInfo info(name);
    info.externalAttr = (kUnixRegular | 0644u) << 16;
    info.uncompressedSize = ulong(packed.size);
    QuaZipFile out(&zip);
    const int method = packed.deflated ? Z_DEFLATED : 0;
    if (!out.open(QIODevice::WriteOnly, info, nullptr, packed.crc, method, packed.deflated ? level : 0, true)) {
        setError(error, QStringLiteral("cannot add %1").arg(name));
        return false;
    }
    const bool written = out.write(packed.bytes) == packed.bytes.size();
    out.close();
    if (!written || out.getZipError() != ZIP_OK) {
        setError(error, QStringLiteral("cannot write %1").arg(name));
        return false;
    }
    return true;
}

} // namespace

bool ZipImageArchive::isArchive(const QString& path)
{
    QuaZip zip(path);
    return zip.open(QuaZip::mdUnzip);
}

bool ZipImageArchive::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    return !name.contains(QChar(0));
}

QVector<ZipImageArchive::Entry> ZipImageArchive::folderEntries(const QString& folder)
{
    QVector<Entry> entries;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name))
        entries.push_back(
            Entry{name, dir.filePath(name), QByteArray(), false});
    return entries;
}

bool ZipImageArchive::write(const QVector<Entry>& entries, const QString& targetPath, int level, QString* error)
{
    const QFileInfo target(targetPath);
    if (!QDir().mkpath(target.absolutePath())) {
        setError(error, QStringLiteral("cannot create the folder of %1").arg(targetPath));
        return false;
    }
    SliceFileOutput out(targetPath);
    if (!out.open()) {
        setError(error, QStringLiteral("cannot create a file beside %1").arg(targetPath));
        return false;
    }
    bool ok = true;
    {
        QuaZip zip(&out.file());
        // The output commits the file itself, after checking it.
        zip.setAutoClose(false);
        zip.setZip64Enabled(false);
        if (!zip.open(QuaZip::mdCreate)) {
            setError(error, QStringLiteral("cannot create %1").arg(out.temporaryPath()));
            return false;
        }
        for (const Entry& entry : entries) {
            if (!isPlainFileName(entry.name)) {
                setError(error, QStringLiteral("bad entry name %1").arg(entry.name));
                ok = false;
                break;
            }
        }
        // Entries are read and compressed on every core a batch at a time
        // (bounded memory) and go into the archive in their order.
        const int batch = std::max(QThread::idealThreadCount(), 1) * kEntriesPerThread;
        for (int first = 0; ok && first < entries.size(); first += batch) {
            const int count = std::min(batch, entries.size() - first);
            std::vector<PackedEntry> packed(static_cast<size_t>(count));
            std::vector<int> order(static_cast<size_t>(count));
            std::iota(order.begin(), order.end(), 0);
            QtConcurrent::blockingMap(order, [&](int k) { packed[size_t(k)] = packEntry(entries[first + k], level); });
            for (int k = 0; ok && k < count; ++k)
                ok = writePacked(zip, entries[first + k].name, packed[size_t(k)], level, error);
        }
        zip.close();
        if (ok && zip.getZipError() != ZIP_OK) {
            setError(error, QStringLiteral("cannot finish %1").arg(out.temporaryPath()));
            ok = false;
        }
    }
    if (ok && !out.commit()) {
        setError(error, QStringLiteral("cannot replace %1").arg(targetPath));
        ok = false;
    }
    return ok;
}

bool ZipImageArchive::extract(const QString& archivePath, const QString& folder, const Limits& limits,
                              QString* error)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip)) {
        setError(error, QStringLiteral("not a zip archive"));
        return false;
    }
    const QDir dir(folder);
    qint64 total = 0;
    int count = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            setError(error, QStringLiteral("unreadable entry"));
            return false;
        }
        if (++count > limits.maxEntries) {
            setError(error, QStringLiteral("too many entries"));
            return false;
        }
        if (!isPlainFileName(info.name)) {
            if (climbsOut(info.name)) {
                setError(error, QStringLiteral("refused entry name %1").arg(info.name));
                return false;
            }
            // Folders and what lies in them are no part of the formats.
            continue;
        }
        if (isUnixLink(info) || isUnixSpecial(info)) {
            setError(error, QStringLiteral("refused link entry %1").arg(info.name));
            return false;
        }
        if (qint64(info.uncompressedSize) > limits.maxTotalBytes - total) {
            setError(error, QStringLiteral("archive unpacks too large"));
            return false;
        }
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("cannot open entry %1").arg(info.name));
            return false;
        }
        QFile out(dir.filePath(info.name));
        if (out.exists() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            setError(error, QStringLiteral("cannot create %1").arg(info.name));
            return false;
        }
        // The stored size may lie: count the bytes that really come out.
        QByteArray chunk;
        while (!(chunk = in.read(kChunk)).isEmpty()) {
            total += chunk.size();
            if (total > limits.maxTotalBytes) {
                setError(error, QStringLiteral("archive unpacks too large"));
                return false;
            }
            if (out.write(chunk) != chunk.size()) {
                setError(error, QStringLiteral("cannot write %1").arg(info.name));
                return false;
            }
        }
        in.close();
        if (in.getZipError() != UNZ_OK) {
            setError(error, QStringLiteral("damaged entry %1").arg(info.name));
            return false;
        }
        if (!out.flush()) {
            setError(error, QStringLiteral("cannot write %1").arg(info.name));
            return false;
        }
    }
    if (zip.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("damaged archive"));
        return false;
    }
    return true;
}
