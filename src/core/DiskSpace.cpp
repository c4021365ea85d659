#include "core/DiskSpace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <cerrno>
#include <sys/statvfs.h>

namespace {

QMutex& noteMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& notedFolder()
{
    static QString folder;
    return folder;
}

// The folder the path is in, or the path itself when it is a folder; the
// nearest one that exists, as a failed save may have removed its own.
QString existingFolderOf(const QString& path)
{
    QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace

bool DiskSpace::isFull(const QString& path)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(existingFolderOf(path)).constData(), &disk) != 0)
        return false;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize) < fullBelowBytes;
}

bool DiskSpace::noteFailedWrite(const QString& path, int errorCode)
{
    bool noRoom = errorCode == ENOSPC;
#ifdef EDQUOT
    noRoom = noRoom || errorCode == EDQUOT;
#endif
    if (!noRoom && !isFull(path))
        return false;
    QMutexLocker lock(&noteMutex());
    notedFolder() = QDir::toNativeSeparators(existingFolderOf(path));
    return true;
}

QString DiskSpace::takeFullFolder()
{
    QMutexLocker lock(&noteMutex());
    QString folder;
    folder.swap(notedFolder());
    return folder;
}

bool DiskSpace::finishSave(QSaveFile& file, bool written)
{
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        noteFailedWrite(file.fileName());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        noteFailedWrite(file.fileName());
        return false;
    }
    return true;
}

QString DiskSpace::fullDiskText(const QString& folder)
{
    return QCoreApplication::translate("DiskSpace", "The disk is full: there is no room left in %1.").arg(folder);
}
