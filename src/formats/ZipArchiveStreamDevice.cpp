#include "formats/ZipArchiveStreamDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// What is gathered before the thread gets it: a few entries of layer
// pictures, so that an entry's header patched when it closes is most often
// still here and the thread makes few, large writes.
const qint64 kPieceBytes = qint64(256) << 10;
// How far the thread may fall behind: the page cache may stall writes when
// much of the memory is dirty, and the archive must not pile up meanwhile.
const qint64 kMaxQueuedBytes = qint64(8) << 20;
// How much is written between two syncs of what was written, so that the
// fsync of the commit is left with the last few megabytes only.
const qint64 kSyncedBytes = qint64(4) << 20;

} // namespace

ZipArchiveStreamDevice::ZipArchiveStreamDevice(int handle) : handle_(handle), writer_(kMaxQueuedBytes) {}

ZipArchiveStreamDevice::~ZipArchiveStreamDevice()
{
    // The handle stays open until the owner closes it, after this.
    (void)finish();
}

bool ZipArchiveStreamDevice::start()
{
    if (handle_ < 0 || !open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!writer_.start()) {
        close();
        return false;
    }
    return true;
}

bool ZipArchiveStreamDevice::finish()
{
    if (writer_.running()) {
        handOver_();
        (void)writer_.finish();
    }
    if (isOpen())
        close();
    return failedErrno() == 0;
}

qint64 ZipArchiveStreamDevice::readData(char* data, qint64 maxSize)
{
    (void)data;
    (void)maxSize;
    return -1;
}

qint64 ZipArchiveStreamDevice::writeData(const char* data, qint64 size)
{
    if (!writer_.running() || failedErrno() != 0)
        return -1;
    const qint64 at = pos();
    const qint64 gatheredEnd = gatheredAt_ + gathered_.size();
    if (!gathered_.isEmpty() && at >= gatheredAt_ && at + size <= gatheredEnd) {
        std::memcpy(gathered_.data() + (at - gatheredAt_), data, size_t(size));
    } else {
        if (gathered_.isEmpty() || at != gatheredEnd) {
            handOver_();
            gatheredAt_ = at;
            gathered_.reserve(int(std::max(kPieceBytes, size)));
        }
        gathered_.append(data, int(size));
    }
    end_ = std::max(end_, at + size);
    if (gathered_.size() >= kPieceBytes && at + size == gatheredAt_ + gathered_.size())
        handOver_();
    return size;
}

void ZipArchiveStreamDevice::handOver_()
{
    if (gathered_.isEmpty())
        return;
    const qint64 offset = gatheredAt_;
    QByteArray bytes;
    bytes.swap(gathered_);
    const qint64 size = bytes.size();
    // A write after a failed one is dropped: the archive is given up.
    (void)writer_.post([this, offset, bytes] { return writeAt_(offset, bytes); }, size);
}

bool ZipArchiveStreamDevice::writeAt_(qint64 offset, const QByteArray& bytes)
{
    const qint64 size = bytes.size();
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(handle_, bytes.constData() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failedErrno_ = n == 0 || errno == 0 ? EIO : errno;
            return false;
        }
        done += n;
    }
    writtenEnd_ = std::max(writtenEnd_, offset + size);
    if (writtenEnd_ - syncedEnd_ >= kSyncedBytes)
        return syncWritten_();
    return true;
}

// Only started writeback (sync_file_range) left the final fsync some 20 ms
// of an 18 MB archive on ext4: the blocks the writeback allocated were still
// to be committed to the journal, behind the other files' writes. Synced
// here, beside the next entries, the journal takes them in step by step.
// The commit still syncs every byte before the file gets its name.
bool ZipArchiveStreamDevice::syncWritten_()
{
    if (::fdatasync(handle_) != 0) {
        failedErrno_ = errno == 0 ? EIO : errno;
        return false;
    }
    syncedEnd_ = writtenEnd_;
    return true;
}
