/*
 * Scans text and measures size on a borrowed FILE, working from its current position. Peeks push
 * their character back and size queries seek back, so these calls can be mixed with direct reads
 * of the same stream.
 */
#include "formats/MeshStream.h"

#include <cctype>
#include <cstring>
#include <strings.h>

bool MeshStream::skip_comments()
{
    for (;;) {
        const int c = std::fgetc(f_);
        if (c == EOF) return false;
        if (std::isspace(c)) continue;
        if (c == '#') {
            if (!skip_line()) return false;
            continue;
        }
        // The first character of real content goes back, so the next read sees the whole line.
        std::ungetc(c, f_);
        return true;
    }
}

bool MeshStream::read_line(std::string& line)
{
    char buf[1024];
    if (!std::fgets(buf, sizeof buf, f_)) return false;
    line.assign(buf);
    return true;
}

bool MeshStream::skip_line()
{
    for (;;) {
        const int c = std::fgetc(f_);
        if (c == EOF) return false;
        if (c == '\n') return true;
    }
}

bool MeshStream::at_end()
{
    const int c = std::fgetc(f_);
    if (c == EOF) return true;
    std::ungetc(c, f_);
    return false;
}

int64_t MeshStream::total_size()
{
    const long here = std::ftell(f_);
    if (here < 0 || std::fseek(f_, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f_);
    std::fseek(f_, here, SEEK_SET);
    return end;
}

int64_t MeshStream::remaining()
{
    const long here = std::ftell(f_);
    const int64_t total = total_size();
    if (here < 0 || total < 0) return -1;
    // With 1000 bytes in total and the position at 400 this gives 600; a position at or past the
    // end gives 0, not a negative count.
    return total > here ? total - here : 0;
}

bool MeshStream::rewind()
{
    return std::fseek(f_, 0, SEEK_SET) == 0;
}

double MeshStream::fraction(int64_t total)
{
    if (total <= 0) return 0.0;
    const long here = std::ftell(f_);
    return here < 0 ? 0.0 : double(here) / double(total);
}

bool MeshStream::begins_with(const std::string& line, const char* prefix)
{
    return strncasecmp(line.c_str(), prefix, std::strlen(prefix)) == 0;
}
