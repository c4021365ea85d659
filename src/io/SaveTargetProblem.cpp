#include "io/SaveTargetProblem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <climits>
#include <unistd.h>

namespace {
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What the file system of the folder takes, or the system's own limit
// where it does not say.
long folderLimit(const QString& folder, int name, long fallback)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), name);
    return limit > 0 ? limit : fallback;
}
} // namespace

QString SaveTargetProblem::of(const QString& path)
{
    const QFileInfo target(path);
    if (target.isDir())
        return tr("%1 is a folder.").arg(shown(target.absoluteFilePath()));
    const QString folder = target.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return ofMissingFolder_(folder);
    if (!folderInfo.isDir())
        return tr("%1 is a file, not a folder.").arg(shown(folder));
    const QString tooLong = ofLongName_(target, folder);
    if (!tooLong.isEmpty())
        return tooLong;
    const QString refused = ofFolder_(folder);
    if (!refused.isEmpty())
        return refused;
    if (target.exists() && !target.isWritable())
        return tr("%1 is write-protected.").arg(shown(target.absoluteFilePath()));
    return QString();
}

// The nearest part of the path that is there tells whether a folder is
// missing or a file stands in a folder's place.
QString SaveTargetProblem::ofMissingFolder_(const QString& folder)
{
    QString existing = folder;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    if (QFileInfo(existing).isFile())
        return tr("%1 is a file, not a folder.").arg(shown(existing));
    return tr("The folder %1 does not exist.").arg(shown(folder));
}

// The limits count bytes, not letters: a name of 90 Chinese letters is
// 270 bytes, over the 255 most folders take, though it looks short. The
// suffix the dialog adds may be what tips it over.
QString SaveTargetProblem::ofLongName_(const QFileInfo& target, const QString& folder)
{
    const qint64 nameBytes = QFile::encodeName(target.fileName()).size();
    const long longestName = folderLimit(folder, _PC_NAME_MAX, NAME_MAX);
    if (nameBytes > longestName)
        return tr("The name %1 is too long: it takes %2 bytes, and the folder %3 takes names of at most %4 bytes.")
            .arg(target.fileName())
            .arg(nameBytes)
            .arg(shown(folder))
            .arg(longestName);
    // The limit counts the closing zero byte.
    const qint64 pathBytes = QFile::encodeName(target.absoluteFilePath()).size();
    const long longestPath = folderLimit(folder, _PC_PATH_MAX, PATH_MAX);
    if (pathBytes >= longestPath)
        return tr("The path %1 is too long: it takes %2 bytes, and at most %3 are taken.")
            .arg(shown(target.absoluteFilePath()))
            .arg(pathBytes)
            .arg(longestPath - 1);
    return QString();
}

// Permissions alone do not tell (an administrator passes them, a read-only
// disk does not): a new file is tried there and removed at once.
QString SaveTargetProblem::ofFolder_(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.write-test-XXXXXX"));
    if (probe.open())
        return QString();
    return tr("The folder %1 does not take new files (%2).").arg(shown(folder), probe.errorString());
}
