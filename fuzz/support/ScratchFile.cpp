/*
 * Saves input bytes as a named file in a temporary folder, which the first call creates and a
 * static object's destructor removes at exit. Reusing a name overwrites the previous file.
 */
#include "support/ScratchFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

struct Folder
{
    Folder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/volmirax-fuzz.XXXXXX";
        // mkdtemp fills in the X's in place, so it needs a writable, terminated buffer; if it
        // fails, path stays empty and write gives up.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            path = name.data();
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

const std::string& ScratchFile::folder()
{
    static Folder scratch;
    return scratch.path;
}

std::string ScratchFile::write(const std::string& name, const uint8_t* data, size_t size)
{
    if (folder().empty())
        return std::string();
    const std::string path = folder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return std::string();
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose comes first, so the file is closed even after a short write, and a failed flush
    // counts too.
    return std::fclose(file) == 0 && written ? path : std::string();
}
