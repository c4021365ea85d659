#pragma once

#include <QString>

class QSaveFile;

// Tells a full disk from other write failures. A write that fails is noted
// with the path it wrote to; when that path's disk has (next to) no room
// left, the folder is remembered until the save that made the write asks
// for it, so the user learns that the disk is full and where, not only that
// some file could not be written. Any thread may note; the save's thread
// takes the note.
class DiskSpace
{
public:
    // Less free room than this counts as full: a write that ran out of room
    // has used up the last blocks.
    static constexpr qint64 fullBelowBytes = 256 * 1024;

    // Whether the disk of the path (or of its nearest existing folder) is full.
    static bool isFull(const QString& path);
    // After a failed write to path: remembers its folder when the error
    // code says there is no room (ENOSPC, EDQUOT) or the disk is full.
    static bool noteFailedWrite(const QString& path, int errorCode = 0);
    // The folder of the last noted full disk, forgotten by this call.
    static QString takeFullFolder();
    // Ends a save through a QSaveFile: commits it when everything was
    // written, else drops it. A failure (a write, the last flush, which
    // commit() would not see, or the commit) is noted while the partial file
    // still takes its room. True when the file is in place.
    static bool finishSave(QSaveFile& file, bool written);
    // The message for a full disk holding the folder.
    static QString fullDiskText(const QString& folder);
};
