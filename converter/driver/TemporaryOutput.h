#pragma once

#include <string>

// A file created beside the target that takes the target's place only when
// committed; otherwise it is removed, also when SIGTERM or SIGINT stops the
// process, so a failed conversion leaves an existing target as it was.
class TemporaryOutput
{
public:
    // target is the file to replace, its links already followed.
    explicit TemporaryOutput(std::string target);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // Creates the temporary file with the permissions of an existing target
    // (those of any new file of the user otherwise); false when the target's
    // folder is not writable, with errorCode() telling why.
    bool create();
    const std::string& path() const { return m_path; }
    // Moves the temporary file onto the target; false when that failed.
    bool commit();
    int errorCode() const { return m_error; }

private:
    std::string m_target;
    std::string m_path;
    int m_error = 0;
};
