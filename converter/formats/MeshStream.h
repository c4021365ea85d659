#pragma once
// Line and size helpers over a C stdio stream for the mesh text formats.

#include <cstdint>
#include <cstdio>
#include <string>

class MeshStream {
public:
    explicit MeshStream(std::FILE* f) : f_(f) {}

    std::FILE* file() const { return f_; }

    // Skips white space and "#" comments up to the end of their line.
    // Returns false at the end of the stream.
    bool skip_comments();
    // Reads one line of at most 1023 characters (line end included, as
    // fgets gives it). False at the end of the stream.
    bool read_line(std::string& line);
    // Reads the rest of the current line, whatever its length.
    bool skip_line();
    bool at_end();

    // Total size and the bytes left behind the current position, or -1 for
    // a stream that cannot be repositioned.
    int64_t total_size();
    int64_t remaining();
    bool rewind();
    double fraction(int64_t total);

    static bool begins_with(const std::string& line, const char* prefix);

private:
    std::FILE* f_;
};
