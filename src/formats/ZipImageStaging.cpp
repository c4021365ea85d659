#include "formats/ZipImageStaging.h"

#include "settings/ConfigSet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace ZipImageStaging {

namespace {
const int kConfigFolderKind = 4;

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

// The folder when it can be used now; empty otherwise (error set when it
// could not be made).
QString tryFolder(const QString& path, bool& failed)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QDir().mkpath(path))
            failed = true;
        return failed ? QString() : path;
    }
    if (!info.isDir() || info.isSymLink() || ageSeconds(info) < kReuseAgeSeconds)
        return QString();
    removeFilesIn(path);
    return path;
}
} // namespace

QString defaultBase()
{
    return ConfigSet::getInstance()->getPath(kConfigFolderKind, QStringLiteral("zipTmpDir"));
}

QString acquire(const QString& base)
{
    bool failed = false;
    QString folder = tryFolder(base, failed);
    for (int k = 1; folder.isEmpty() && !failed; ++k)
        folder = tryFolder(QStringLiteral("%1_%2").arg(base).arg(k), failed);
    return folder;
}

} // namespace ZipImageStaging
