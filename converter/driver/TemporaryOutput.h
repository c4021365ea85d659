#pragma once

#include <string>

// A file created beside the target ("<target>.~vxconv-XXXXXX.part", the target's
// name shortened when the whole would be too long) that takes the
// target's place only when committed; otherwise it is removed, also when
// SIGTERM or SIGINT stops the process, so a failed conversion leaves an
// existing target as it was. The run holds a lock on it; a run removes the
// temporary files of its target that earlier runs left when they were
// killed (older than the run, and locked by none).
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
    [[nodiscard]] bool create();
    const std::string& path() const { return m_path; }
    // Moves the temporary file onto the target; false when that failed.
    [[nodiscard]] bool commit();
    int errorCode() const { return m_error; }

    // The name a temporary file whose target's name starts with stem has:
    // "<stem>.~vxconv-XXXXXX.part". The mark keeps a user's file such as
    // "plate.qfs.backup.part" from being taken for a leftover.
    static bool isTemporaryName(const std::string& stem, const std::string& name);

private:
    // Removes the temporary files of the target that no run holds and that
    // were last written before this run began.
    void removeLeftovers_() const;
    void release_();

    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
};
