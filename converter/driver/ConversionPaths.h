#pragma once

#include <string>

// The input and output of one conversion as the file system sees them. The
// output's symbolic links are followed to the file they name, which is the
// one replaced; a conversion that would replace its own input, or anything
// that is not a regular file or that the user may not write, is refused
// before any file is opened.
class ConversionPaths
{
public:
    ConversionPaths(std::string input, std::string output);

    const std::string& input() const { return m_input; }
    const std::string& output() const { return m_output; }
    // The file the conversion writes: the output with its links followed.
    const std::string& target() const { return m_target; }

    // Why the input cannot be read: empty when it is a readable regular
    // file, else a line naming it and the reason.
    std::string inputProblem() const;
    // Why the output cannot be written, checked the same way.
    std::string outputProblem() const;

    // The system's reason for errno code, as one line naming the file.
    static std::string complaint(const char* role, const std::string& path, const std::string& reason);
    static std::string reason(int code);
    // The folder that holds path's file: "." for a bare name, "/" at the root.
    static std::string folderOf(const std::string& path);

private:
    std::string m_input;
    std::string m_output;
    std::string m_target;
    int m_linkError = 0;
};
