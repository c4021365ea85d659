#include "io/SaveTargetProblem.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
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

// Permissions alone do not tell (an administrator passes them, a read-only
// disk does not): a new file is tried there and removed at once.
QString SaveTargetProblem::ofFolder_(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.write-test-XXXXXX"));
    if (probe.open())
        return QString();
    return tr("The folder %1 does not take new files (%2).").arg(shown(folder), probe.errorString());
}
