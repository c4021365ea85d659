#include "formats/ZipArchiveStreamDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What is gathered before the thread gets it: a few entries of layer
// pictures, so that an entry's header patched when it closes is most often
// still here and the thread makes few, large writes.
const qint64 kPieceBytes = qint64(256) << 10;
// How far the thread may fall behind: the page cache may stall writes when
// much of the memory is dirty, and the archive must not pile up meanwhile.
const qint64 kMaxQueuedBytes = qint64(8) << 20;
// How much is written between two hints to start the disk writing it, so
// that the fsync of the commit is left with the last few megabytes only.
const qint64 kWritebackBytes = qint64(4) << 20;

} // namespace

ZipArchiveStreamDevice::ZipArchiveStreamDevice(int handle) : handle_(handle) {}

ZipArchiveStreamDevice::~ZipArchiveStreamDevice()
{
    // The handle stays open until the owner closes it, after this.
    (void)finish();
}

bool ZipArchiveStreamDevice::start()
{
    if (handle_ < 0 || !open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    try {
        writer_ = std::thread([this] { writePieces_(); });
    } catch (const std::system_error&) {
        close();
        return false;
    }
    return true;
}

bool ZipArchiveStreamDevice::finish()
{
    if (writer_.joinable()) {
        handOver_();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finishing_ = true;
        }
        queued_.notify_one();
        writer_.join();
    }
    if (isOpen())
        close();
    return failedErrno() == 0;
}

int ZipArchiveStreamDevice::failedErrno() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failedErrno_;
}

qint64 ZipArchiveStreamDevice::readData(char* data, qint64 maxSize)
{
    (void)data;
    (void)maxSize;
    return -1;
}

qint64 ZipArchiveStreamDevice::writeData(const char* data, qint64 size)
{
    if (!writer_.joinable() || failedErrno() != 0)
        return -1;
    const qint64 at = pos();
    const qint64 gatheredEnd = gathered_.offset + gathered_.bytes.size();
    if (!gathered_.bytes.isEmpty() && at >= gathered_.offset && at + size <= gatheredEnd) {
        std::memcpy(gathered_.bytes.data() + (at - gathered_.offset), data, size_t(size));
    } else {
        if (gathered_.bytes.isEmpty() || at != gatheredEnd) {
            handOver_();
            gathered_.offset = at;
            gathered_.bytes.reserve(int(std::max(kPieceBytes, size)));
        }
        gathered_.bytes.append(data, int(size));
    }
    end_ = std::max(end_, at + size);
    if (gathered_.bytes.size() >= kPieceBytes && at + size == gathered_.offset + gathered_.bytes.size())
        handOver_();
    return size;
}

void ZipArchiveStreamDevice::handOver_()
{
    if (gathered_.bytes.isEmpty())
        return;
    const qint64 bytes = gathered_.bytes.size();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        drained_.wait(lock, [this] { return queuedBytes_ < kMaxQueuedBytes || failedErrno_ != 0; });
        queue_.push_back(std::move(gathered_));
        queuedBytes_ += bytes;
    }
    queued_.notify_one();
    gathered_ = Piece();
}

void ZipArchiveStreamDevice::writePieces_()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        queued_.wait(lock, [this] { return !queue_.empty() || finishing_; });
        if (queue_.empty())
            return;
        Piece piece = std::move(queue_.front());
        queue_.pop_front();
        // After a failed write the rest only leaves the queue: the archive
        // is dropped.
        const bool failed = failedErrno_ != 0;
        lock.unlock();
        const int error = failed || writeAt_(piece) ? 0 : (errno != 0 ? errno : EIO);
        lock.lock();
        queuedBytes_ -= piece.bytes.size();
        if (error != 0 && failedErrno_ == 0)
            failedErrno_ = error;
        drained_.notify_all();
    }
}

bool ZipArchiveStreamDevice::writeAt_(const Piece& piece)
{
    const char* bytes = piece.bytes.constData();
    const qint64 size = piece.bytes.size();
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(handle_, bytes + done, size_t(size - done), off_t(piece.offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    const qint64 end = piece.offset + size;
    if (end > writtenEnd_)
        writtenEnd_ = end;
    if (writtenEnd_ - hintedEnd_ >= kWritebackBytes)
        hintWriteback_(writtenEnd_);
    return true;
}

void ZipArchiveStreamDevice::hintWriteback_(qint64 upTo)
{
#ifdef __linux__
    // Only a hint: the commit still waits for every byte with fsync.
    ::sync_file_range(handle_, off_t(hintedEnd_), off_t(upTo - hintedEnd_), SYNC_FILE_RANGE_WRITE);
#endif
    hintedEnd_ = upTo;
}
