/*
 * Creates the target's folder, with any missing parents, on construction, then writes each seed in
 * binary, replacing a file of the same name.
 */
#include "seeds/SeedFolder.h"

#include <filesystem>
#include <fstream>

SeedFolder::SeedFolder(const std::string& root, const std::string& target) : path_(root + "/" + target)
{
    std::filesystem::create_directories(path_);
}

bool SeedFolder::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream file(path_ + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(file);
}
