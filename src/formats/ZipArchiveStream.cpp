#include "formats/ZipArchiveStream.h"

#include "formats/ZipArchiveStreamDevice.h"
#include "formats/ZipImageArchive.h"

#include "core/DiskSpace.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

// Unix regular file, rw-r--r--, in the high half of the external attributes.
const quint32 kRegularFileAttributes = (0100000u | 0644u) << 16;
// How many bytes of entries may wait for the archive's thread: some dozens
// of layer pictures.
const qint64 kMaxQueuedEntryBytes = qint64(8) << 20;

// Entries are packed whole, so ISA-L's one-shot deflater serves: on layer
// pictures, themselves deflate streams, its fastest level takes under half
// the CPU of libdeflate's and a sixth of zlib's for about the same size.
// Its levels stop at 3: the finer ones of zlib's scale get its best. Each
// thread keeps a working buffer per level.
std::vector<uint8_t>& levelBuffer(int level)
{
    static const std::array<size_t, ISAL_DEF_MAX_LEVEL + 1> sizes = {
        ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};
    thread_local std::array<std::vector<uint8_t>, ISAL_DEF_MAX_LEVEL + 1> kept;
    std::vector<uint8_t>& buffer = kept[size_t(level)];
    if (buffer.empty())
        buffer.resize(sizes[size_t(level)]);
    return buffer;
}

bool deflateRaw(const QByteArray& data, int level, QByteArray& out)
{
    const int isalLevel = std::clamp(level, 1, ISAL_DEF_MAX_LEVEL);
    std::vector<uint8_t>& buffer = levelBuffer(isalLevel);
    const size_t size = size_t(data.size());
    // A stored block's headers at the most beyond the data.
    const size_t room = size + 5 * (size / 65535 + 1) + ISAL_DEF_MAX_HDR_SIZE;
    if (room > size_t(std::numeric_limits<int>::max()))
        return false;
    out.resize(int(room));
    isal_zstream stream;
    isal_deflate_stateless_init(&stream);
    stream.level = uint32_t(isalLevel);
    stream.level_buf = buffer.data();
    stream.level_buf_size = uint32_t(buffer.size());
    stream.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(data.constData()));
    stream.avail_in = uint32_t(size);
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = uint32_t(out.size());
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    if (isal_deflate_stateless(&stream) != COMP_OK)
        return false;
    out.resize(int(stream.total_out));
    return true;
}

} // namespace

ZipArchiveStream::Packed ZipArchiveStream::pack(const QByteArray& data, int level)
{
    Packed packed;
    packed.size = data.size();
    packed.crc = quint32(crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(data.constData()), uint64_t(data.size())));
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

ZipArchiveStream::ZipArchiveStream(const QString& targetPath) : out_(targetPath), entries_(kMaxQueuedEntryBytes) {}

ZipArchiveStream::~ZipArchiveStream()
{
    // The entries still queued, the archive, then the device it writes
    // into go before the output discards the file they write.
    entries_.abandon();
    zip_.reset();
    device_.reset();
}

QString ZipArchiveStream::errorText() const
{
    std::lock_guard<std::mutex> lock(errorMutex_);
    return error_;
}

bool ZipArchiveStream::fail_(const QString& text, int errorCode)
{
    {
        std::lock_guard<std::mutex> lock(errorMutex_);
        if (error_.isEmpty())
            error_ = text;
    }
    // While the partial archive still takes its room.
    DiskSpace::noteFailedWrite(out_.temporaryPath().isEmpty() ? out_.targetPath() : out_.temporaryPath(), errorCode);
    return false;
}

bool ZipArchiveStream::open()
{
    const QString targetPath = out_.targetPath();
    if (!QDir().mkpath(QFileInfo(targetPath).absolutePath()))
        return fail_(QStringLiteral("cannot create the folder of %1").arg(targetPath));
    if (!out_.open())
        return fail_(QStringLiteral("cannot create a file beside %1").arg(targetPath));
    device_ = std::make_unique<ZipArchiveStreamDevice>(out_.file().handle());
    if (!device_->start()) {
        device_.reset();
        return fail_(QStringLiteral("cannot write %1").arg(out_.temporaryPath()));
    }
    // The time of day is looked up once: per entry its time zone took a
    // file status call.
    entryInfo_ = std::make_unique<QuaZipNewInfo>(QString());
    entryInfo_->externalAttr = kRegularFileAttributes;
    zip_ = std::make_unique<QuaZip>(device_.get());
    // The output commits the file itself, after checking it.
    zip_->setAutoClose(false);
    zip_->setZip64Enabled(false);
    if (!zip_->open(QuaZip::mdCreate)) {
        zip_.reset();
        return fail_(QStringLiteral("cannot create %1").arg(out_.temporaryPath()));
    }
    if (!entries_.start()) {
        zip_.reset();
        return fail_(QStringLiteral("cannot write %1").arg(out_.temporaryPath()));
    }
    return true;
}

bool ZipArchiveStream::add(const QString& name, const Packed& entry)
{
    if (!zip_ || !entries_.running())
        return fail_(QStringLiteral("the archive is not open"));
    if (!entry.error.isEmpty())
        return fail_(entry.error);
    if (!ZipImageArchive::isPlainFileName(name))
        return fail_(QStringLiteral("bad entry name %1").arg(name));
    return entries_.post([this, name, entry] { return addNow_(name, entry); }, entry.bytes.size());
}

bool ZipArchiveStream::addNow_(const QString& name, const Packed& entry)
{
    QuaZipNewInfo info = *entryInfo_;
    info.name = name;
    info.uncompressedSize = ulong(entry.size);
    QuaZipFile file(zip_.get());
    const int method = entry.deflated ? Z_DEFLATED : 0;
    // Raw: the bytes are written as they are, under the CRC given here.
    if (!file.open(QIODevice::WriteOnly, info, nullptr, entry.crc, method, entry.level, true))
        return fail_(QStringLiteral("cannot add %1").arg(name));
    const bool written = file.write(entry.bytes) == entry.bytes.size();
    file.close();
    if (device_->failedErrno() != 0)
        return failWrite_(name);
    if (!written || file.getZipError() != ZIP_OK)
        return fail_(QStringLiteral("cannot write %1").arg(name));
    return true;
}

bool ZipArchiveStream::failWrite_(const QString& what)
{
    // A full disk is told by the errno of the write.
    return fail_(QStringLiteral("cannot write %1").arg(what), device_->failedErrno());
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
    // The failed entry told why.
    if (!entries_.finish())
        return false;
    zip_->close();
    const bool closed = zip_->getZipError() == ZIP_OK;
    zip_.reset();
    if (!device_->finish())
        return failWrite_(out_.temporaryPath());
    if (!closed)
        return fail_(QStringLiteral("cannot finish %1").arg(out_.temporaryPath()));
    if (!out_.commit())
        return fail_(QStringLiteral("cannot replace %1").arg(out_.targetPath()));
    return true;
}
