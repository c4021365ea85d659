/*
 * Resolves the file a save will replace and checks whether it may be written. Links are followed
 * on the encoded native path, one hop at a time, before the permission check looks at the result.
 */
#include "core/SaveTarget.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

QByteArray followLinks(QByteArray path, int& error)
{
    // One pass more than maxLinks, so the target of the fortieth link is still examined.
    for (int hops = 0; hops <= maxLinks; ++hops) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer - 1);
        if (length <= 0)
            return path;
        const QByteArray link(buffer, int(length));
        if (link.startsWith('/')) {
            path = link;
        } else {
            // A relative link counts from the folder holding it: /a/cur naming old/x gives
            // /a/old/x.
            const int slash = path.lastIndexOf('/');
            path = slash < 0 ? link : path.left(slash + 1) + link;
        }
    }
    error = ELOOP;
    return path;
}
} // namespace

SaveTarget::SaveTarget(const QString& path)
    : path_(QFile::decodeName(followLinks(QFile::encodeName(path), linkError_)))
{
}

int SaveTarget::problem() const
{
    if (linkError_ != 0)
        return linkError_;
    const QByteArray native = QFile::encodeName(path_);
    struct stat info;
    // A path that cannot be examined, such as a file not made yet, is no reason to refuse.
    if (::stat(native.constData(), &info) != 0)
        return 0;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    // Asked as the process acts, not as whoever started it.
    if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}
