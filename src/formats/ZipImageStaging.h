#pragma once

#include "platform/FileLock.h"

#include <QString>

#include <memory>

// The working folder in which the zip image and CWS writers gather the
// entries of a file. A folder left by an earlier save stays untouched for
// two days (a raw save hands it to the user), so a younger one makes the
// next save take base_1, base_2, ... instead.
//
// A save holds a lock beside its folder ("<folder>.lock") while it works in
// it; a folder whose lock nobody holds any more was left by a killed save
// and goes with the next save.
namespace ZipImageStaging {

constexpr qint64 kReuseAgeSeconds = 172800;

// "zipTmpDir" under the user's cache folder.
QString defaultBase();

// A working folder held by one save; the hold ends with the object, the
// folder stays.
class Folder
{
public:
    Folder() = default;
    Folder(const QString& path, std::unique_ptr<FileLock> lock);
    ~Folder();
    Folder(Folder&&) = default;
    Folder& operator=(Folder&&) = default;

    // Empty when no folder could be had.
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<FileLock> lock_;
};

// A folder to work in: created when missing, or an old one (or one of a
// killed save) emptied of its files. Its path is empty when no folder could
// be created.
Folder acquire(const QString& base);

// The lock file that marks a working folder as in use.
QString lockPathOf(const QString& folder);

} // namespace ZipImageStaging
