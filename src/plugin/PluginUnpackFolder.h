#pragma once

#include "platform/FileLock.h"

#include <QString>

// The folder in the temporary folder that an imported package is unpacked
// into ("volmirax-plugin-XXXXXX"), with a lock file beside it
// ("<folder>.lock") held while the folder is in use. Both go when the
// object goes; what a killed program left (a folder whose lock nobody holds)
// is removed by the next import.
class PluginUnpackFolder
{
public:
    PluginUnpackFolder() = default;
    ~PluginUnpackFolder();
    PluginUnpackFolder(const PluginUnpackFolder&) = delete;
    PluginUnpackFolder& operator=(const PluginUnpackFolder&) = delete;

    // Makes the lock, then the folder; false when either cannot be made.
    bool create();
    const QString& path() const { return path_; }

    // Removes the unpack folders and lock files that no running program
    // holds.
    static void removeLeftovers();

private:
    QString path_;
    FileLock lock_;
};
