#include "driver/TemporaryOutput.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TemporaryOutput::TemporaryOutput(std::string target) : m_target(std::move(target)) {}

TemporaryOutput::~TemporaryOutput()
{
    if (!m_path.empty())
        std::remove(m_path.c_str());
}

bool TemporaryOutput::create()
{
    std::string pattern = m_target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; give it the permissions any new file
    // of the user would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    m_path = name.data();
    return true;
}

bool TemporaryOutput::commit()
{
    if (m_path.empty() || std::rename(m_path.c_str(), m_target.c_str()) != 0)
        return false;
    m_path.clear();
    return true;
}
