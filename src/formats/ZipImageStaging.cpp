#include "formats/ZipImageStaging.h"

#include "core/CommonUtils.h"
#include "core/DiskSpace.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ZipImageStaging {

namespace {

qint64 ageSeconds(const QFileInfo& info)
{
    // Not every file system records a birth time.
    QDateTime made = info.birthTime();
    if (!made.isValid())
        made = info.lastModified();
    return qAbs(made.secsTo(QDateTime::currentDateTime()));
}

void removeFilesIn(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

// The folders of killed saves: base or base_N with a lock nobody holds.
void removeLeftovers(const QString& base)
{
    const QFileInfo info(base);
    const QDir parent = info.absoluteDir();
    const QRegularExpression ours(
        QStringLiteral("^%1(_[0-9]+)?\\.lock$").arg(QRegularExpression::escape(info.fileName())));
    for (const QString& name : parent.entryList(QDir::Files | QDir::Hidden)) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString lockPath = parent.filePath(name);
        FileLock lock;
        if (!lock.take(lockPath))
            continue;
        const QString folder = lockPath.left(lockPath.size() - int(qstrlen(".lock")));
        const QFileInfo left(folder);
        if (left.isDir() && !left.isSymLink())
            removeDirRecursively(folder);
        QFile::remove(lockPath);
    }
}

// Marks the folder as in use; null when another save got there first.
std::unique_ptr<FileLock> holdFolder(const QString& path)
{
    auto lock = std::make_unique<FileLock>();
    if (!lock->create(lockPathOf(path)))
        return nullptr;
    return lock;
}

// The folder when it can be used now; empty otherwise (failed set when it
// could not be made).
Folder tryFolder(const QString& path, bool& failed)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QDir().mkpath(path)) {
            failed = true;
            return Folder();
        }
    } else if (!info.isDir() || info.isSymLink() || ageSeconds(info) < kReuseAgeSeconds) {
        return Folder();
    }
    std::unique_ptr<FileLock> lock = holdFolder(path);
    if (!lock)
        return Folder();
    if (info.exists())
        removeFilesIn(path);
    return Folder(path, std::move(lock));
}

} // namespace

Folder::Folder(const QString& path, std::unique_ptr<FileLock> lock) : path_(path), lock_(std::move(lock)) {}

Folder::~Folder()
{
    if (lock_ && lock_->isLocked()) {
        QFile::remove(lockPathOf(path_));
        lock_->unlock();
    }
}

QString defaultBase()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("zipTmpDir"));
}

QString lockPathOf(const QString& folder)
{
    return folder + QStringLiteral(".lock");
}

Folder acquire(const QString& base)
{
    if (!QDir().mkpath(QFileInfo(base).absolutePath())) {
        DiskSpace::noteFailedWrite(base);
        return Folder();
    }
    removeLeftovers(base);
    bool failed = false;
    Folder folder = tryFolder(base, failed);
    for (int k = 1; folder.path().isEmpty() && !failed; ++k)
        folder = tryFolder(QStringLiteral("%1_%2").arg(base).arg(k), failed);
    // A folder that cannot be made may be on a full disk.
    if (failed)
        DiskSpace::noteFailedWrite(base);
    return folder;
}

} // namespace ZipImageStaging
