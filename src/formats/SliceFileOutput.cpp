#include "formats/SliceFileOutput.h"

#include <cstdio>

SliceFileOutput::SliceFileOutput(const QString& targetPath)
    : targetPath_(targetPath), temporaryPath_(targetPath + QStringLiteral(".tmp")), file_(temporaryPath_)
{
}

SliceFileOutput::~SliceFileOutput()
{
    // A save that ended without commit leaves nothing behind.
    if (!done_)
        discard();
}

bool SliceFileOutput::open()
{
    return file_.open(QIODevice::ReadWrite | QIODevice::Truncate);
}

bool SliceFileOutput::close()
{
    if (!file_.isOpen())
        return !failed();
    const bool flushed = file_.flush();
    const bool ok = flushed && file_.error() == QFileDevice::NoError;
    file_.close();
    if (!ok)
        failed_ = true;
    return !failed_;
}

bool SliceFileOutput::commit()
{
    if (!close() || failed_) {
        discard();
        return false;
    }
    // rename(2) replaces the target in one step: there is no moment without
    // either the old or the new file.
    if (std::rename(QFile::encodeName(temporaryPath_).constData(), QFile::encodeName(targetPath_).constData())
        != 0) {
        discard();
        return false;
    }
    done_ = true;
    return true;
}

void SliceFileOutput::discard()
{
    if (file_.isOpen())
        file_.close();
    QFile::remove(temporaryPath_);
    done_ = true;
}
