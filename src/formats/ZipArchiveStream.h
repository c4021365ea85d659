#pragma once

#include "core/SliceFileOutput.h"
#include "formats/ZipArchiveStreamThread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QDir;
class QuaZip;
struct QuaZipNewInfo;
class ZipArchiveStreamDevice;

// Writes a zip archive one entry at a time, in the order the entries come.
// The costly part of an entry, its compression, is done apart by pack(),
// which any thread may call, so a writer that makes entries on several
// workers packs them there and the archive only copies bytes. The archive
// goes to a temporary file beside the target and replaces it only in
// commit(), after every entry went in; a stream destroyed uncommitted leaves
// the target as it was. The entries go into the archive on a thread of its
// own, and its bytes reach the file on another, so that the caller makes
// the next entries meanwhile; a failure is told by the add() or commit()
// after it.
class ZipArchiveStream
{
public:
    // An entry ready for the archive: its bytes as they go in (raw deflate
    // data unless stored), the CRC-32 and size of the original.
    struct Packed
    {
        QByteArray bytes;
        quint32 crc = 0;
        qint64 size = 0;
        bool deflated = false;
        int level = 0; // the deflate level, noted in the entry's header
        QString error; // why the entry could not be packed
    };

    // `data` deflated at `level` (1..9), or kept as it is for level 0.
    static Packed pack(const QByteArray& data, int level);
    // The file at `path`, packed like pack() does; the error names the file.
    static Packed packFile(const QString& path, int level);

    explicit ZipArchiveStream(const QString& targetPath);
    ~ZipArchiveStream();
    ZipArchiveStream(const ZipArchiveStream&) = delete;
    ZipArchiveStream& operator=(const ZipArchiveStream&) = delete;

    // Creates the temporary archive; false with errorText() on failure.
    [[nodiscard]] bool open();
    // Adds one packed entry under a plain file name (no folders); false
    // once this or an earlier entry failed.
    bool add(const QString& name, const Packed& entry);
    // Adds those of the named files that the folder holds, under their
    // names, deflated at `level`.
    bool addFiles(const QDir& folder, const QStringList& names, int level);
    // Finishes the archive and moves it over the target.
    [[nodiscard]] bool commit();

    QString errorText() const;

private:
    // The archive's thread: the entry into the archive.
    bool addNow_(const QString& name, const Packed& entry);
    bool fail_(const QString& text, int errorCode = 0);
    // The first failed write of the device, told as the failure of `what`.
    bool failWrite_(const QString& what);

    // Declared in the order they are made: each goes before the one it
    // writes into.
    SliceFileOutput out_;
    std::unique_ptr<ZipArchiveStreamDevice> device_;
    std::unique_ptr<QuaZip> zip_;
    // Every entry is stamped with the time the archive was opened.
    std::unique_ptr<QuaZipNewInfo> entryInfo_;
    ZipArchiveStreamThread entries_;
    mutable std::mutex errorMutex_;
    QString error_;
};
