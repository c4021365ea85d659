#pragma once

#include "formats/ZipArchiveStreamThread.h"

#include <QByteArray>
#include <QIODevice>

#include <atomic>

// The device a zip archive stream's QuaZip writes into: it gathers what
// QuaZip writes and hands it in pieces to a thread of its own, which writes
// them to an open file at their places and syncs them to the disk every few
// megabytes. The copy into the page cache, some third of the archive's own
// work, thus runs beside the next entries. Writes stay in order, so a header
// patched after its entry wins; how far the thread may fall behind is
// bounded.
class ZipArchiveStreamDevice : public QIODevice
{
    Q_OBJECT
public:
    // Writes to `handle` (open for writing, not closed here) from offset 0.
    explicit ZipArchiveStreamDevice(int handle);
    ~ZipArchiveStreamDevice() override;

    // Opens for writing and starts the thread.
    [[nodiscard]] bool start();
    // Writes what is left, waits for it and stops the thread; false (with
    // failedErrno()) when any write failed. Nothing may be written after.
    [[nodiscard]] bool finish();
    // The errno of the first failed write, 0 while none failed.
    int failedErrno() const { return failedErrno_; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Hands the gathered bytes to the thread.
    void handOver_();
    // Writer thread.
    bool writeAt_(qint64 offset, const QByteArray& bytes);
    // Syncs what was written to the disk; false (with the errno) when it
    // fails.
    bool syncWritten_();

    const int handle_;
    // Archive side only.
    qint64 gatheredAt_ = 0;
    QByteArray gathered_;
    qint64 end_ = 0;

    std::atomic<int> failedErrno_{0};
    ZipArchiveStreamThread writer_;

    // Writer thread only.
    qint64 writtenEnd_ = 0;
    qint64 syncedEnd_ = 0;
};
