#pragma once

#include <QString>

#include <functional>

// Where a printer's shared folder is reached. The password stays in memory:
// it is never put on a command line nor written to a file.
class SharedFolderTarget
{
public:
    using Connected = std::function<void(bool ok, const QString& root, const QString& error)>;

    virtual ~SharedFolderTarget();
    virtual void connectShare(const QString& address, const QString& user, const QString& password,
                              Connected done) = 0;
    virtual void disconnectShare() = 0;
};

// A share already present as a folder of this computer (mounted by the
// desktop or the system): the setting names it, "%1" standing for the
// printer's address.
class MountedFolderTarget : public SharedFolderTarget
{
public:
    static const char* const rootKey;

    void connectShare(const QString& address, const QString& user, const QString& password,
                      Connected done) override;
    void disconnectShare() override {}
};
