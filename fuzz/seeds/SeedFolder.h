#pragma once

#include <string>

// Where the seed writer puts one target's seeds: corpus/<target>/ below the
// folder it was given.
class SeedFolder
{
public:
    SeedFolder(const std::string& root, const std::string& target);
    // Writes one seed; false when it could not be written.
    bool write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};
