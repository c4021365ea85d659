#include "driver/ConversionPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with the links of its last part followed; a link to a file that
// does not exist yet gives that file. Sets error to ELOOP on a cycle.
std::string followLinks(std::string path, int& error)
{
    for (int hops = 0; hops <= maxLinks; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char buffer[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (length < 0)
            return path;
        const std::string link(buffer, size_t(length));
        path = link[0] == '/' ? link : ConversionPaths::folderOf(path) + "/" + link;
    }
    error = ELOOP;
    return path;
}

// The canonical form of a path whose last part need not exist.
std::string canonical(const std::string& path)
{
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer))
        return buffer;
    if (realpath(ConversionPaths::folderOf(path).c_str(), buffer))
        return std::string(buffer) + "/" + nameOf(path);
    return path;
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first, second;
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return canonical(a) == canonical(b);
}

} // namespace

ConversionPaths::ConversionPaths(std::string input, std::string output)
    : m_input(std::move(input)), m_output(std::move(output))
{
    m_target = followLinks(m_output, m_linkError);
}

std::string ConversionPaths::reason(int code)
{
    return std::strerror(code);
}

std::string ConversionPaths::complaint(const char* role, const std::string& path, const std::string& why)
{
    return std::string(role) + " file \"" + path + "\": " + why + "\n";
}

std::string ConversionPaths::inputProblem() const
{
    struct stat info;
    if (stat(m_input.c_str(), &info) != 0)
        return complaint("input", m_input, reason(errno));
    // A pipe or device would block the reading or give no size.
    if (!S_ISREG(info.st_mode))
        return complaint("input", m_input, S_ISDIR(info.st_mode) ? reason(EISDIR) : "not a regular file");
    const int fd = open(m_input.c_str(), O_RDONLY);
    if (fd < 0)
        return complaint("input", m_input, reason(errno));
    close(fd);
    return std::string();
}

std::string ConversionPaths::outputProblem() const
{
    if (m_linkError != 0)
        return complaint("output", m_output, reason(m_linkError));
    if (sameFile(m_input, m_target))
        return complaint("output", m_output, "this is the input file, which the conversion reads");
    struct stat info;
    if (stat(m_target.c_str(), &info) != 0)
        return std::string();
    if (!S_ISREG(info.st_mode))
        return complaint("output", m_output,
                         S_ISDIR(info.st_mode) ? reason(EISDIR) : "not a regular file, so it is not replaced");
    // The new file takes the old one's name, which its folder allows even
    // for a file its owner made read-only: such a file is kept, as writing
    // into it would be refused.
    if (access(m_target.c_str(), W_OK) != 0)
        return complaint("output", m_output, reason(errno));
    return std::string();
}

std::string ConversionPaths::folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
