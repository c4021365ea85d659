#include "formats/ZipArchiveStream.h"

#include "formats/ZipImageArchive.h"

#include "core/DiskSpace.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

namespace {

// Unix regular file, rw-r--r--, in the high half of the external attributes.
const quint32 kRegularFileAttributes = (0100000u | 0644u) << 16;
// The largest memory level: a little faster and smaller than the default.
const int kMemoryLevel = 9;

bool deflateRaw(const QByteArray& data, int level, QByteArray& out)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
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

} // namespace

ZipArchiveStream::Packed ZipArchiveStream::pack(const QByteArray& data, int level)
{
    Packed packed;
    packed.size = data.size();
    packed.crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    packed.deflated = level > 0;
    packed.level = packed.deflated ? level : 0;
    if (!packed.deflated)
        packed.bytes = data;
    else if (!deflateRaw(data, level, packed.bytes))
        packed.error = QStringLiteral("cannot compress");
    return packed;
}

ZipArchiveStream::Packed ZipArchiveStream::packFile(const QString& path, int level)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        Packed failed;
        failed.error = QStringLiteral("cannot read %1").arg(path);
        return failed;
    }
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        Packed failed;
        failed.error = QStringLiteral("cannot read %1").arg(path);
        return failed;
    }
    Packed packed = pack(data, level);
    if (!packed.error.isEmpty())
        packed.error = QStringLiteral("cannot compress %1").arg(path);
    return packed;
}

ZipArchiveStream::ZipArchiveStream(const QString& targetPath) : out_(targetPath) {}

ZipArchiveStream::~ZipArchiveStream()
{
    // The archive's own file handle goes before the output discards it.
    zip_.reset();
}

bool ZipArchiveStream::fail_(const QString& text)
{
    if (error_.isEmpty())
        error_ = text;
    // While the partial archive still takes its room.
    DiskSpace::noteFailedWrite(out_.temporaryPath().isEmpty() ? out_.targetPath() : out_.temporaryPath());
    return false;
}

bool ZipArchiveStream::open()
{
    const QString targetPath = out_.targetPath();
    if (!QDir().mkpath(QFileInfo(targetPath).absolutePath()))
        return fail_(QStringLiteral("cannot create the folder of %1").arg(targetPath));
    if (!out_.open())
        return fail_(QStringLiteral("cannot create a file beside %1").arg(targetPath));
    zip_ = std::make_unique<QuaZip>(&out_.file());
    // The output commits the file itself, after checking it.
    zip_->setAutoClose(false);
    zip_->setZip64Enabled(false);
    if (!zip_->open(QuaZip::mdCreate)) {
        zip_.reset();
        return fail_(QStringLiteral("cannot create %1").arg(out_.temporaryPath()));
    }
    return true;
}

bool ZipArchiveStream::add(const QString& name, const Packed& entry)
{
    if (!zip_)
        return fail_(QStringLiteral("the archive is not open"));
    if (!entry.error.isEmpty())
        return fail_(entry.error);
    if (!ZipImageArchive::isPlainFileName(name))
        return fail_(QStringLiteral("bad entry name %1").arg(name));
    QuaZipNewInfo info(name);
    info.externalAttr = kRegularFileAttributes;
    info.uncompressedSize = ulong(entry.size);
    QuaZipFile file(zip_.get());
    const int method = entry.deflated ? Z_DEFLATED : 0;
    // Raw: the bytes are written as they are, under the CRC given here.
    if (!file.open(QIODevice::WriteOnly, info, nullptr, entry.crc, method, entry.level, true))
        return fail_(QStringLiteral("cannot add %1").arg(name));
    const bool written = file.write(entry.bytes) == entry.bytes.size();
    file.close();
    if (!written || file.getZipError() != ZIP_OK)
        return fail_(QStringLiteral("cannot write %1").arg(name));
    return true;
}

bool ZipArchiveStream::addFiles(const QDir& folder, const QStringList& names, int level)
{
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (QFileInfo::exists(path) && !add(name, packFile(path, level)))
            return false;
    }
    return true;
}

bool ZipArchiveStream::commit()
{
    if (!zip_)
        return fail_(QStringLiteral("the archive is not open"));
    zip_->close();
    const bool closed = zip_->getZipError() == ZIP_OK;
    zip_.reset();
    if (!closed)
        return fail_(QStringLiteral("cannot finish %1").arg(out_.temporaryPath()));
    if (!out_.commit())
        return fail_(QStringLiteral("cannot replace %1").arg(out_.targetPath()));
    return true;
}
