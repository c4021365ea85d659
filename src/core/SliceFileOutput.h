#pragma once

#include "platform/FileLock.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <future>

// The output of a file save: written to a temporary file of its own next to
// the target ("<target>.~vxsave-XXXXXX.tmp", a fresh name each save, so no
// file of the user's is ever written over or taken for a leftover) and
// moved over the target in one rename,
// after every write was checked and the data reached the disk. A failed or
// cancelled save never touches the user's older file at the target.
//
// While a save runs it holds a lock on its temporary file; the next save to
// the same target removes the temporary files that no save holds any more,
// which a killed program left behind.
//
// A symbolic link at the target is kept: the file it names is the one
// replaced. A target its owner made read-only is not replaced.
class SliceFileOutput
{
public:
    explicit SliceFileOutput(const QString& targetPath);
    ~SliceFileOutput();
    SliceFileOutput(const SliceFileOutput&) = delete;
    SliceFileOutput& operator=(const SliceFileOutput&) = delete;

    // Creates the temporary file (with the target's permissions when the
    // target exists) and opens it for reading and writing.
    [[nodiscard]] bool open();
    QFile& file() { return file_; }
    // Empty until open() succeeded.
    const QString& temporaryPath() const { return temporaryPath_; }
    // The file replaced: the target with its links followed.
    const QString& targetPath() const { return targetPath_; }

    // Starts moving what was written so far to the disk on a thread of its
    // own, so that on a large file commit() has little left to wait for and
    // the writer never waits for the disk meanwhile. A call while the last
    // one still runs does nothing; the next one takes its bytes too.
    void startWriteback();

    // Records a failed write; commit() then refuses. Every failure is told
    // to DiskSpace while the partial file still takes its room.
    void markFailed();
    bool failed() const { return failed_ || file_.error() != QFileDevice::NoError; }

    // Flushes and closes the temporary file, leaving it for later steps on
    // the closed file (such as a footer).
    bool close();
    // Replaces the target by the temporary file; false (temporary file
    // removed, target untouched) when any write failed or the move did.
    [[nodiscard]] bool commit();
    // Removes the temporary file only.
    void discard();

    // Every file beside the target named as this class names its temporary
    // files, held by a running save or not.
    static QStringList temporaryFilesOf(const QString& targetPath);

private:
    // Removes the temporary files of earlier saves to the target that no
    // running save holds.
    static void removeLeftovers_(const QString& targetPath);
    bool createTemporary_();
    // Notes the failure, drops the temporary file and answers false.
    bool fail_(int errorCode);

    QString targetPath_;
    QString temporaryPath_;
    QFile file_;
    // Marks the temporary file as in use, from open() until commit() or
    // discard().
    FileLock lock_;
    bool failed_ = false;
    bool done_ = false;
    // The writeback under way, and where the last one started ended.
    std::future<void> writeback_;
    qint64 writebackEnd_ = 0;
    void waitForWriteback_();
};
