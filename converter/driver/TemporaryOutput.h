#pragma once

#include <string>

// A file created beside the target that takes the target's place only when
// committed; otherwise it is removed, so a failed conversion leaves an
// existing target as it was.
class TemporaryOutput
{
public:
    explicit TemporaryOutput(std::string target);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // Creates the temporary file; false when the target's folder is not
    // writable.
    bool create();
    const std::string& path() const { return m_path; }
    // Moves the temporary file onto the target; false when that failed.
    bool commit();

private:
    std::string m_target;
    std::string m_path;
};
