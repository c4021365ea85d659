#pragma once

#include "formats/ZipArchiveStream.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The zip container of the image slice files. Archives are written under
// the target name with ".tmp" appended and moved over the target only when
// every entry went in, so a failed save keeps the user's older file. Reading
// unpacks only plain entries into a folder the caller owns: names that climb
// out of it, absolute names and links are refused, and the unpacked size is
// capped, so a hostile archive cannot write elsewhere or fill the disk.
class ZipImageArchive
{
public:
    struct Entry
    {
        QString name;       // name inside the archive, no folders
        QString sourcePath; // file to store, or empty to store `data`
        QByteArray data;
        bool stored = false; // kept as it is, for data that are compressed already
    };

    struct Limits
    {
        qint64 maxTotalBytes = qint64(16) << 30;
        int maxEntries = 1000000;
        // One entry's unpacked bytes.
        qint64 maxEntryBytes = qint64(16) << 30;
    };

    // Every file directly in the folder (sorted by name), as entries, all
    // deflated: a layer picture's rows repeat, and its deflate stream
    // repeats with them, so a second pass takes most of what is left.
    static QVector<Entry> folderEntries(const QString& folder);

    // Writes the entries (deflated at `level`, 0..9, unless stored) into an archive at
    // targetPath, compressing them on every core. False (target untouched,
    // error set) on any failure.
    [[nodiscard]] static bool write(const QVector<Entry>& entries, const QString& targetPath, int level, QString* error);
    // One entry packed as write() packs it: read, then deflated at `level`
    // unless stored.
    static ZipArchiveStream::Packed packEntry(const Entry& entry, int level);

    // Unpacks every entry into folder (which must exist). False on the first
    // refused entry or read/write failure; what was unpacked before stays.
    [[nodiscard]] static bool extract(const QString& archivePath, const QString& folder, const Limits& limits,
                        QString* error);

    // True when the file opens as a zip archive whose central directory is
    // whole (ZipCentralDirectory).
    static bool isArchive(const QString& path);

    // A name that is a single plain file name: not empty, no folder
    // separators, not "." or "..", no drive letter.
    static bool isPlainFileName(const QString& name);
};
