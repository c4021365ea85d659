#pragma once

#include <QFile>
#include <QString>

// The output of a slice-file save: written under the target name with
// ".tmp" appended and moved over the target only after every write was
// checked, so a failed or cancelled save never touches the user's older
// file at the target.
class SliceFileOutput
{
public:
    explicit SliceFileOutput(const QString& targetPath);
    ~SliceFileOutput();
    SliceFileOutput(const SliceFileOutput&) = delete;
    SliceFileOutput& operator=(const SliceFileOutput&) = delete;

    // Opens the temporary file (truncated) for reading and writing.
    bool open();
    QFile& file() { return file_; }
    const QString& temporaryPath() const { return temporaryPath_; }
    const QString& targetPath() const { return targetPath_; }

    // Records a failed write; commit() then refuses.
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_ || file_.error() != QFileDevice::NoError; }

    // Flushes and closes the temporary file, leaving it for later steps on
    // the closed file (such as a footer).
    bool close();
    // Replaces the target by the temporary file; false (temporary file
    // removed, target untouched) when any write failed or the move did.
    bool commit();
    // Removes the temporary file only.
    void discard();

private:
    QString targetPath_;
    QString temporaryPath_;
    QFile file_;
    bool failed_ = false;
    bool done_ = false;
};
