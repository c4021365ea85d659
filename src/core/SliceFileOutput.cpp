#include "core/SliceFileOutput.h"

#include "core/DiskSpace.h"
#include "core/SaveTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int tagLength = 6;
const int createAttempts = 100;
// Smaller files are freed quickly enough inside rename(2).
const off_t heldFileBytes = 1 << 20;

QString randomTag()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < tagLength; ++i)
        tag += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return tag;
}

// What sets a temporary file of ours apart from a user's file beside the
// target: leftovers are removed by name, and "plate.goo.backup.tmp" is a
// name a user gives.
const char* const temporaryMark = "~vxsave-";

// The start of the target's name that its temporary names repeat: all of
// it, or for a name near the longest the folder takes, as much as leaves
// room for the mark, the tag and ".tmp", so that every name the folder
// takes can be saved. Never cut inside a letter.
QString temporaryStemOf(const QFileInfo& target)
{
    long longest = ::pathconf(QFile::encodeName(target.absolutePath()).constData(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const int room = int(longest) - int(1 + qstrlen(temporaryMark) + tagLength + qstrlen(".tmp"));
    QString stem = target.fileName();
    while (!stem.isEmpty() && QFile::encodeName(stem).size() > room)
        stem.chop(stem.size() > 1 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return stem;
}

QString temporaryNameOf(const QString& targetPath)
{
    const QFileInfo target(targetPath);
    return QDir(target.path()).filePath(
        QStringLiteral("%1.%2%3.tmp").arg(temporaryStemOf(target), QLatin1String(temporaryMark), randomTag()));
}

QRegularExpression temporaryNamePattern(const QString& stem)
{
    return QRegularExpression(QStringLiteral("^%1\\.%2[A-Za-z0-9]{%3}\\.tmp$")
                                  .arg(QRegularExpression::escape(stem),
                                       QRegularExpression::escape(QLatin1String(temporaryMark)))
                                  .arg(tagLength));
}

// The rename reaches the disk with the folder's entries.
void syncFolderOf(const QString& path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

// When the last name of a large file goes, rename(2) frees its pages and
// blocks before it returns: some milliseconds for every ten megabytes of an
// archive saved over the last one. Held open across the rename, the old
// file is freed when it is closed instead, on a thread of its own. Only a
// regular file of one name is held, and the open never waits (a pipe at the
// target would otherwise block it).
int holdReplacedFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < heldFileBytes) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void releaseReplacedFile(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

} // namespace

SliceFileOutput::SliceFileOutput(const QString& targetPath) : targetPath_(SaveTarget(targetPath).path()) {}

SliceFileOutput::~SliceFileOutput()
{
    // A save that ended without commit leaves nothing behind.
    if (!done_)
        discard();
}

QStringList SliceFileOutput::temporaryFilesOf(const QString& targetPath)
{
    const QFileInfo target(targetPath);
    const QRegularExpression pattern = temporaryNamePattern(temporaryStemOf(target));
    const QDir folder = target.absoluteDir();
    QStringList found;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (pattern.match(name).hasMatch())
            found.append(folder.filePath(name));
    return found;
}

void SliceFileOutput::removeLeftovers_(const QString& targetPath)
{
    for (const QString& path : temporaryFilesOf(targetPath)) {
        // A running save holds its lock; the lock of a killed one is gone.
        FileLock leftover;
        if (leftover.take(path))
            QFile::remove(path);
    }
}

bool SliceFileOutput::createTemporary_()
{
    // The new file gets the permissions of the one it replaces.
    struct stat target;
    const bool keepMode = ::stat(QFile::encodeName(targetPath_).constData(), &target) == 0 && S_ISREG(target.st_mode);
    for (int attempt = 0; attempt < createAttempts; ++attempt) {
        const QString candidate = temporaryNameOf(targetPath_);
        // Another save sweeping leftovers may catch the file between its
        // creation and the lock (EAGAIN): it removes it, and this save
        // takes another name.
        if (!lock_.create(candidate)) {
            if (errno == EEXIST || errno == EAGAIN)
                continue;
            return false;
        }
        if (keepMode)
            ::fchmod(lock_.handle(), target.st_mode & 0777);
        temporaryPath_ = candidate;
        return true;
    }
    return false;
}

bool SliceFileOutput::open()
{
    if (file_.isOpen())
        return true;
    if (const int refused = SaveTarget(targetPath_).problem()) {
        DiskSpace::noteFailedWrite(targetPath_, refused);
        return false;
    }
    removeLeftovers_(targetPath_);
    if (!createTemporary_()) {
        DiskSpace::noteFailedWrite(targetPath_, errno);
        return false;
    }
    file_.setFileName(temporaryPath_);
    if (!file_.open(QIODevice::ReadWrite))
        return fail_(errno);
    done_ = false;
    return true;
}

void SliceFileOutput::startWriteback()
{
    using namespace std::chrono_literals;
    if (writeback_.valid() && writeback_.wait_for(0s) != std::future_status::ready)
        return;
    if (!file_.isOpen() || !lock_.isLocked() || !file_.flush())
        return;
    const qint64 end = file_.size();
#ifdef __linux__
    // Only a hint: commit() still waits for every byte with fsync.
    if (end > writebackEnd_) {
        const int handle = lock_.handle();
        const qint64 start = writebackEnd_;
        writeback_ = std::async(std::launch::async, [handle, start, end] {
            ::sync_file_range(handle, start, end - start, SYNC_FILE_RANGE_WRITE);
        });
    }
#endif
    writebackEnd_ = end;
}

void SliceFileOutput::waitForWriteback_()
{
    // The writeback uses the locked handle, which commit() and discard() close.
    if (writeback_.valid())
        writeback_.wait();
}

bool SliceFileOutput::close()
{
    waitForWriteback_();
    if (!file_.isOpen())
        return !failed();
    const bool flushed = file_.flush();
    const bool ok = flushed && file_.error() == QFileDevice::NoError;
    file_.close();
    if (!ok)
        failed_ = true;
    return !failed_;
}

void SliceFileOutput::markFailed()
{
    failed_ = true;
    DiskSpace::noteFailedWrite(temporaryPath_.isEmpty() ? targetPath_ : temporaryPath_);
}

bool SliceFileOutput::fail_(int errorCode)
{
    DiskSpace::noteFailedWrite(temporaryPath_.isEmpty() ? targetPath_ : temporaryPath_, errorCode);
    discard();
    return false;
}

bool SliceFileOutput::commit()
{
    if (!lock_.isLocked())
        return fail_(0);
    if (!close() || failed_)
        return fail_(0);
    // The data reaches the disk before the name does, so a crash after the
    // rename cannot leave an empty or partial file at the target.
    if (::fsync(lock_.handle()) != 0)
        return fail_(errno);
    // rename(2) replaces the target in one step: there is no moment without
    // either the old or the new file.
    const QByteArray target = QFile::encodeName(targetPath_);
    const int replaced = holdReplacedFile(target);
    const bool renamed = std::rename(QFile::encodeName(temporaryPath_).constData(), target.constData()) == 0;
    const int renameError = errno;
    releaseReplacedFile(replaced);
    if (!renamed)
        return fail_(renameError);
    syncFolderOf(targetPath_);
    lock_.unlock();
    done_ = true;
    return true;
}

void SliceFileOutput::discard()
{
    waitForWriteback_();
    // A writer that gives up after a failed write leaves the noting to this
    // call; the partial file still takes its room here, so a full disk shows.
    const bool writeFailed = failed();
    if (file_.isOpen())
        file_.close();
    // Only while locked is the file at the name surely this save's own.
    if (lock_.isLocked()) {
        if (writeFailed)
            DiskSpace::noteFailedWrite(temporaryPath_);
        QFile::remove(temporaryPath_);
    }
    lock_.unlock();
    done_ = true;
}
