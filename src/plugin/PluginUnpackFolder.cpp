#include "plugin/PluginUnpackFolder.h"

#include "plugin/PluginManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace {
const char* const kUnpackPrefix = "volmirax-plugin-";
const char* const kUnpackLockSuffix = ".lock";
constexpr int kUnpackTagLength = 6;
constexpr int kUnpackAttempts = 100;

// The folder and lock names this class makes.
const QRegularExpression& unpackFolderName()
{
    static const QRegularExpression name(
        QRegularExpression::anchoredPattern(QStringLiteral("%1[A-Za-z0-9]{%2}(%3)?")
                                                .arg(QLatin1String(kUnpackPrefix))
                                                .arg(kUnpackTagLength)
                                                .arg(QRegularExpression::escape(QLatin1String(kUnpackLockSuffix)))));
    return name;
}
} // namespace

PluginUnpackFolder::~PluginUnpackFolder()
{
    if (path_.isEmpty())
        return;
    QDir(path_).removeRecursively();
    QFile::remove(path_ + QLatin1String(kUnpackLockSuffix));
}

bool PluginUnpackFolder::create()
{
    const QDir temp(QDir::tempPath());
    for (int attempt = 0; attempt < kUnpackAttempts; ++attempt) {
        const QString candidate = temp.absoluteFilePath(QLatin1String(kUnpackPrefix) + randomFileTag(kUnpackTagLength));
        // The lock comes first: a folder whose lock is free is a leftover.
        if (!lock_.create(candidate + QLatin1String(kUnpackLockSuffix))) {
            if (errno == EEXIST || errno == EAGAIN)
                continue;
            return false;
        }
        if (temp.mkdir(QFileInfo(candidate).fileName())) {
            QFile::setPermissions(candidate, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            path_ = candidate;
            return true;
        }
        lock_.unlock();
        QFile::remove(candidate + QLatin1String(kUnpackLockSuffix));
        if (QFileInfo::exists(candidate))
            continue;
        return false;
    }
    return false;
}

void PluginUnpackFolder::removeLeftovers()
{
    const QDir temp(QDir::tempPath());
    const QStringList names = temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (!unpackFolderName().match(name).hasMatch() || name.endsWith(QLatin1String(kUnpackLockSuffix)))
            continue;
        const QString folder = temp.absoluteFilePath(name);
        const QString lockPath = folder + QLatin1String(kUnpackLockSuffix);
        FileLock leftover;
        // A running import holds its lock; a folder without one was left by
        // a program that ended before it could remove it.
        if (QFileInfo::exists(lockPath) && !leftover.take(lockPath))
            continue;
        if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
            QDir(folder).removeRecursively();
        QFile::remove(lockPath);
    }
    // Lock files whose folder is gone already.
    for (const QString& name : names) {
        if (!unpackFolderName().match(name).hasMatch() || !name.endsWith(QLatin1String(kUnpackLockSuffix)))
            continue;
        const QString lockPath = temp.absoluteFilePath(name);
        FileLock leftover;
        if (!QFileInfo::exists(lockPath.chopped(int(qstrlen(kUnpackLockSuffix)))) && leftover.take(lockPath))
            QFile::remove(lockPath);
    }
}
