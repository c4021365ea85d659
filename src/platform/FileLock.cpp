#include "platform/FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::create(const QString& path)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    const int handle = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0)
        return false;
    if (!lockAndCheck_(handle, name)) {
        errno = EAGAIN;
        return false;
    }
    return true;
}

bool FileLock::take(const QString& path)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    const int handle = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat info;
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        return false;
    }
    return lockAndCheck_(handle, name);
}

// The lock counts only while the name still leads to the locked file: one
// removed or replaced in between is no longer the file asked for.
bool FileLock::lockAndCheck_(int handle, const QByteArray& name)
{
    struct stat byName, byHandle;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0 || ::lstat(name.constData(), &byName) != 0
        || ::fstat(handle, &byHandle) != 0 || byName.st_dev != byHandle.st_dev || byName.st_ino != byHandle.st_ino) {
        ::close(handle);
        return false;
    }
    handle_ = handle;
    return true;
}

void FileLock::unlock()
{
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}
