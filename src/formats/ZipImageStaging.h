#pragma once

#include <QString>

// The working folder in which the zip image and CWS writers gather the
// entries of a file. A folder left by an earlier save stays untouched for
// two days (a raw save hands it to the user), so a younger one makes the
// next save take base_1, base_2, ... instead.
namespace ZipImageStaging {

constexpr qint64 kReuseAgeSeconds = 172800;

// "zipTmpDir" under the user configuration folder.
QString defaultBase();

// A folder to work in: created when missing, or an old one emptied of its
// files. Empty when no folder could be created.
QString acquire(const QString& base);

} // namespace ZipImageStaging
