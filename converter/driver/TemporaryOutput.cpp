#include "driver/TemporaryOutput.h"

#include "driver/ConversionPaths.h"
#include "driver/SignalCleanup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TemporaryOutput::TemporaryOutput(std::string target) : m_target(std::move(target)) {}

namespace {
const char* const kTemporarySuffix = ".part";
const char* const kTemporaryMark = ".~vxconv-";
constexpr size_t kTagLength = 6;

bool isTagCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool writtenBefore(const struct stat& file, const timespec& moment)
{
    return file.st_mtim.tv_sec < moment.tv_sec
           || (file.st_mtim.tv_sec == moment.tv_sec && file.st_mtim.tv_nsec < moment.tv_nsec);
}

std::string baseNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of the target's name that the temporary names repeat: all of
// it, or for a name near the folder's longest as much as leaves room for
// the tag and the suffix, so that a target the folder can hold can always
// be written. Never cut inside a UTF-8 letter.
std::string stemOf(const std::string& folder, const std::string& targetName)
{
    long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const size_t room = std::strlen(kTemporaryMark) + kTagLength + std::strlen(kTemporarySuffix);
    if (targetName.size() + room <= size_t(longest))
        return targetName;
    size_t kept = size_t(longest) > room ? size_t(longest) - room : 0;
    while (kept > 0 && (static_cast<unsigned char>(targetName[kept]) & 0xC0) == 0x80)
        --kept;
    return targetName.substr(0, kept);
}

// Removes path when it is still the regular file `seen` and no run holds
// its lock; the lock is held while the name goes.
void removeIfUnheld(const std::string& path, const struct stat& seen)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev
        && opened.st_ino == seen.st_ino)
        unlink(path.c_str());
    close(fd);
}
} // namespace

TemporaryOutput::~TemporaryOutput()
{
    if (!m_path.empty()) {
        std::remove(m_path.c_str());
        SignalCleanup::forget();
    }
    release_();
}

void TemporaryOutput::release_()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

bool TemporaryOutput::isTemporaryName(const std::string& stem, const std::string& name)
{
    const std::string suffix = kTemporarySuffix;
    const std::string mark = kTemporaryMark;
    const size_t expected = stem.size() + mark.size() + kTagLength + suffix.size();
    if (name.size() != expected || name.compare(0, stem.size(), stem) != 0
        || name.compare(stem.size(), mark.size(), mark) != 0
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = stem.size() + mark.size(); i < stem.size() + mark.size() + kTagLength; ++i)
        if (!isTagCharacter(name[i]))
            return false;
    return true;
}

void TemporaryOutput::removeLeftovers_() const
{
    timespec began{};
    clock_gettime(CLOCK_REALTIME, &began);
    const std::string folder = ConversionPaths::folderOf(m_target);
    const std::string stem = stemOf(folder, baseNameOf(m_target));
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(stem, name))
            continue;
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat seen;
        if (lstat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode) && writtenBefore(seen, began))
            removeIfUnheld(path, seen);
    }
    closedir(dir);
}

bool TemporaryOutput::create()
{
    removeLeftovers_();
    const std::string targetName = baseNameOf(m_target);
    const std::string stem = stemOf(ConversionPaths::folderOf(m_target), targetName);
    std::string pattern =
        m_target.substr(0, m_target.size() - targetName.size()) + stem + kTemporaryMark + "XXXXXX" + kTemporarySuffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const SignalCleanup::Hold held;
    const int fd = mkostemps(name.data(), int(std::char_traits<char>::length(kTemporarySuffix)), O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    m_path = name.data();
    // A path too long for the handler only goes unremoved if a signal stops
    // this run; the next run removes what a stopped one left.
    (void)SignalCleanup::removeOnSignal(m_path);
    // Held while the run lasts: a later run leaves a locked file alone.
    flock(fd, LOCK_EX | LOCK_NB);
    // mkstemp makes the file private: it gets the target's permissions, or
    // those any new file of the user would get.
    struct stat existing;
    if (stat(m_target.c_str(), &existing) == 0) {
        fchmod(fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    m_fd = fd;
    return true;
}

namespace {
// The data reach the disk before the name does, so a crash right after the
// rename cannot leave an empty or partial file at the target.
bool syncFile(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

} // namespace

bool TemporaryOutput::commit()
{
    if (!m_path.empty() && !syncFile(m_path, O_RDONLY)) {
        m_error = errno;
        return false;
    }
    if (m_path.empty() || std::rename(m_path.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        return false;
    }
    // Forgotten only after the rename, so that a signal in between finds
    // nothing left to remove rather than leaving the file.
    m_path.clear();
    SignalCleanup::forget();
    release_();
    syncFile(ConversionPaths::folderOf(m_target), O_RDONLY | O_DIRECTORY);
    return true;
}
