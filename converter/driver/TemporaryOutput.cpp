#include "driver/TemporaryOutput.h"

#include "driver/ConversionPaths.h"
#include "driver/SignalCleanup.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TemporaryOutput::TemporaryOutput(std::string target) : m_target(std::move(target)) {}

TemporaryOutput::~TemporaryOutput()
{
    if (!m_path.empty()) {
        std::remove(m_path.c_str());
        SignalCleanup::forget();
    }
}

bool TemporaryOutput::create()
{
    std::string pattern = m_target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const SignalCleanup::Hold held;
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    m_path = name.data();
    SignalCleanup::removeOnSignal(m_path);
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
    close(fd);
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
    syncFile(ConversionPaths::folderOf(m_target), O_RDONLY | O_DIRECTORY);
    return true;
}
