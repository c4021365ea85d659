#pragma once

#include <QString>

class QIODevice;

// The central directory of a zip archive, checked before the archive goes to
// the zip library: the end record lies in the last 64 KiB (with its zip64
// record where it names one), the directory lies inside the file before that
// record, it holds no more entries than fit in it, and every entry header
// with its name, extra field and comment lies inside it. The library trusts
// these sizes: given a directory that claims more than the file holds, it
// reads on past the directory's end a few bytes at a time.
class ZipCentralDirectory
{
public:
    static bool isWhole(QIODevice& archive);
    static bool isWhole(const QString& path);

private:
    struct Place
    {
        qint64 start = 0;
        qint64 end = 0;
        quint64 entries = 0;
    };

    static bool findDirectory_(QIODevice& archive, Place& place);
    static bool readZip64End_(QIODevice& archive, qint64 endRecordAt, Place& place);
    static bool entriesFit_(QIODevice& archive, const Place& place);
};
