#pragma once

#include <QString>

// An exclusive lock on a file, held while the object holds it. The system
// drops it when the process ends, however it ends, so a file whose lock can
// be taken is one that no running program is using: what a killed save
// left behind.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates the file, which must not exist yet, and locks it. False when
    // the name is taken (errno EEXIST), the file cannot be made, or another
    // program caught it before the lock (errno EAGAIN).
    bool create(const QString& path);
    // Locks an existing regular file; links are not followed. False when a
    // running program holds it or it cannot be opened.
    bool take(const QString& path);
    bool isLocked() const { return handle_ >= 0; }
    // The open file the lock is held on, or -1.
    int handle() const { return handle_; }
    void unlock();

private:
    bool lockAndCheck_(int handle, const QByteArray& name);

    int handle_ = -1;
};
