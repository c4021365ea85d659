#include "plugin/PluginSaveScratch.h"

#include "plugin/PluginManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {
constexpr int kScratchTagLength = 6;
constexpr int kScratchAttempts = 100;
const char* const kScratchLockSuffix = "lock";
// Bytes of a scratch name past ".<name>.<tag>.": its suffix, and what the
// writers beside it add for their own temporary files.
constexpr int kScratchSuffixRoom = 32;

// The target's name as the scratch names repeat it: whole, or for a name
// near the longest the folder takes, shortened so that they still fit.
QString stemOf(const QFileInfo& target)
{
    const long longest = PluginSaveScratch::longestNameIn(target.absolutePath());
    return PluginSaveScratch::shortened(target.fileName(), int(longest) - 3 - kScratchTagLength - kScratchSuffixRoom);
}

// ".<target name>.<tag>." and then anything: the middle file, the output,
// the lock, and whatever the writers beside them named after those.
QRegularExpression scratchName(const QFileInfo& target)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.%1\\.([A-Za-z0-9]{%2})\\..+").arg(QRegularExpression::escape(stemOf(target))).arg(kScratchTagLength)));
}

QString scratchPrefixOf(const QString& targetPath, const QString& tag)
{
    const QFileInfo target(targetPath);
    return target.absoluteDir().absoluteFilePath(QStringLiteral(".%1.%2.").arg(stemOf(target), tag));
}
} // namespace

PluginSaveScratch::PluginSaveScratch(const QString& targetPath) : targetPath_(targetPath) {}

PluginSaveScratch::~PluginSaveScratch()
{
    if (!lock_.isLocked())
        return;
    removeTag_(scratchPrefixOf(targetPath_, tag_) + QLatin1String(kScratchLockSuffix));
    lock_.unlock();
}

bool PluginSaveScratch::create()
{
    removeLeftovers_(targetPath_);
    for (int attempt = 0; attempt < kScratchAttempts; ++attempt) {
        const QString candidate = randomFileTag(kScratchTagLength);
        // A sweep of another save may catch the lock between its creation
        // and the lock itself (EAGAIN): it removes it, and this save takes
        // another tag.
        if (lock_.create(scratchPrefixOf(targetPath_, candidate) + QLatin1String(kScratchLockSuffix))) {
            tag_ = candidate;
            return true;
        }
        if (errno != EEXIST && errno != EAGAIN)
            return false;
    }
    return false;
}

long PluginSaveScratch::longestNameIn(const QString& folder)
{
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return longest > 0 ? longest : NAME_MAX;
}

QString PluginSaveScratch::shortened(QString name, int bytes)
{
    while (!name.isEmpty() && QFile::encodeName(name).size() > bytes)
        name.chop(name.size() > 1 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return name;
}

QString PluginSaveScratch::pathFor(const QString& suffix) const
{
    return scratchPrefixOf(targetPath_, tag_) + suffix;
}

QString PluginSaveScratch::keep(const QString& scratchPath)
{
    const QFileInfo target(targetPath_);
    // "<name>.<tag>.<suffix>": the name gives way when the whole would be
    // longer than the folder takes, so that a long target's file is kept too.
    const QString tail = QStringLiteral(".%1.%2").arg(tag_, target.suffix());
    const int room = int(longestNameIn(target.absolutePath())) - int(QFile::encodeName(tail).size());
    const QString kept = target.absoluteDir().absoluteFilePath(shortened(target.completeBaseName(), room) + tail);
    return QFile::rename(scratchPath, kept) ? kept : QString();
}

QStringList PluginSaveScratch::filesOf(const QString& targetPath)
{
    const QFileInfo target(targetPath);
    const QDir folder = target.absoluteDir();
    const QRegularExpression name = scratchName(target);
    QStringList out;
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.match(entry).hasMatch())
            out << folder.absoluteFilePath(entry);
    return out;
}

void PluginSaveScratch::removeLeftovers_(const QString& targetPath)
{
    const QRegularExpression name = scratchName(QFileInfo(targetPath));
    QStringList tags;
    for (const QString& path : filesOf(targetPath)) {
        const QString tag = name.match(QFileInfo(path).fileName()).captured(1);
        if (!tags.contains(tag))
            tags << tag;
    }
    for (const QString& tag : tags) {
        const QString lockPath = scratchPrefixOf(targetPath, tag) + QLatin1String(kScratchLockSuffix);
        // A running save holds its lock; the lock of a killed one is gone.
        // Every save makes its lock first and removes it last, so files
        // without one are a user's that only look like ours.
        FileLock leftover;
        if (!QFileInfo::exists(lockPath) || !leftover.take(lockPath))
            continue;
        removeTag_(lockPath);
    }
}

void PluginSaveScratch::removeTag_(const QString& lockPath)
{
    const QDir folder = QFileInfo(lockPath).absoluteDir();
    const QString start = QFileInfo(lockPath).fileName().chopped(int(qstrlen(kScratchLockSuffix)));
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.startsWith(start) && folder.absoluteFilePath(entry) != lockPath)
            QFile::remove(folder.absoluteFilePath(entry));
    QFile::remove(lockPath);
}
