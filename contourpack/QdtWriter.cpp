#include "QdtWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

constexpr char magic[4] = {'Q', 'D', 'T', 'C'};
constexpr std::uint32_t layoutVersion = 1;
constexpr std::uint32_t headerBytes = 32;
// The partial file's name: the target's, a mark of ours and six random
// letters before ".part". A name of the target's alone with ".part" is
// what a browser calls the partial download of a file of that name: a
// user's file, never ours to overwrite or remove.
const char* const partMark = ".~vxqdt-";
constexpr std::size_t partRandomLetters = 6;
const char* const partSuffix = ".part";
// Tries before giving up on finding a free partial name.
constexpr int partNameTries = 100;
// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

void appendUint32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// The file a save to path replaces: a symbolic link stays and the file it
// names gets the new content. Empty on a cycle of links.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops <= maxLinks; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char buffer[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (length <= 0)
            return path;
        const std::string link(buffer, std::size_t(length));
        const std::size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return std::string();
}

// A file its owner made read-only is kept, although its folder would let
// the rename replace it.
bool mayReplace(const std::string& target)
{
    struct stat info;
    if (stat(target.c_str(), &info) != 0)
        return true;
    return !S_ISDIR(info.st_mode) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

QdtWriter::~QdtWriter()
{
    discard();
}

// The start of the partial file's name: the target's path, its name cut
// short where the whole partial name would be longer than the folder takes.
std::string QdtWriter::partStemOf_(const std::string& targetPath)
{
    const std::size_t slash = targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : targetPath.substr(0, slash + 1);
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    std::size_t kept = targetPath.size() - nameStart;
    const std::size_t room = std::size_t(longest) - std::strlen(partMark) - partRandomLetters - std::strlen(partSuffix);
    if (kept > room) {
        kept = room;
        // Not inside a UTF-8 letter.
        while (kept > 0 && (static_cast<unsigned char>(targetPath[nameStart + kept]) & 0xC0) == 0x80)
            --kept;
    }
    return targetPath.substr(0, nameStart + kept);
}

// Creates the partial file under a name no file has yet. The file gets the
// permissions of any new file of the user (the umask applies), as the
// target would if written directly; keepModeOf_ then gives it those of a
// file it replaces.
std::FILE* QdtWriter::createPartFile_(const std::string& stem)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<std::size_t> letter(0, sizeof letters - 2);
    for (int attempt = 0; attempt < partNameTries; ++attempt) {
        std::string name = stem + partMark;
        for (std::size_t i = 0; i < partRandomLetters; ++i)
            name += letters[letter(pick)];
        name += partSuffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        std::FILE* file = fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            std::remove(name.c_str());
            return nullptr;
        }
        partPath_ = name;
        return file;
    }
    return nullptr;
}

bool QdtWriter::open(const std::string& targetPath)
{
    targetPath_ = followLinks(targetPath);
    if (targetPath_.empty() || !mayReplace(targetPath_))
        return false;
    file_ = createPartFile_(partStemOf_(targetPath_));
    if (!file_)
        return false;
    keepModeOf_(targetPath_);
    // Room for the header, which is only known once every layer is written.
    return writeHeader_(Header());
}

// A private file saved again stays private, whatever the umask says.
void QdtWriter::keepModeOf_(const std::string& target)
{
    struct stat replaced;
    if (stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
        (void)fchmod(fileno(file_), replaced.st_mode & 0777);
}

bool QdtWriter::writeLayer(std::int32_t minZUm, const std::vector<Contour>& contours)
{
    buffer_.clear();
    appendUint32(buffer_, static_cast<std::uint32_t>(minZUm));
    appendUint32(buffer_, static_cast<std::uint32_t>(contours.size()));
    for (const Contour& contour : contours) {
        appendUint32(buffer_, static_cast<std::uint32_t>(contour.size() / 2));
        for (std::int32_t coordinate : contour)
            appendUint32(buffer_, static_cast<std::uint32_t>(coordinate));
    }
    return write_(buffer_.data(), buffer_.size());
}

bool QdtWriter::commit(const Header& header)
{
    if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0 || !writeHeader_(header))
        return false;
    const bool flushed = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed || std::rename(partPath_.c_str(), targetPath_.c_str()) != 0) {
        std::remove(partPath_.c_str());
        partPath_.clear();
        return false;
    }
    partPath_.clear();
    return true;
}

void QdtWriter::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!partPath_.empty()) {
        std::remove(partPath_.c_str());
        partPath_.clear();
    }
}

bool QdtWriter::writeHeader_(const Header& header)
{
    buffer_.assign(magic, magic + sizeof magic);
    appendUint32(buffer_, layoutVersion);
    appendUint32(buffer_, headerBytes);
    appendUint32(buffer_, header.layerCount);
    appendUint32(buffer_, header.thicknessUm);
    appendUint32(buffer_, static_cast<std::uint32_t>(header.windowMm));
    appendUint32(buffer_, header.rotate);
    appendUint32(buffer_, 0);
    return write_(buffer_.data(), buffer_.size());
}

bool QdtWriter::write_(const void* bytes, std::size_t count)
{
    return file_ && std::fwrite(bytes, 1, count, file_) == count;
}
