/*
 * Writes lists of entries to a zip archive through ZipArchiveStream and unpacks archives into a
 * folder within given limits. write() packs a batch on worker threads, adds the results in order
 * and commits at the end. extract() has ZipCentralDirectory check the archive before QuaZip opens
 * it, then judges an entry's name, type and declared size before creating its file.
 * isPlainFileName() rules both directions, so that an entry name is never a path.
 */
#include "formats/ZipImageArchive.h"

#include "formats/ZipCentralDirectory.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent>


#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

const qint64 kChunk = 1 << 16;
// Entries compressed together per thread before they are written.
const int kEntriesPerThread = 16;
// Unix file type bits in the high half of an entry's external attributes.
const quint32 kUnixTypeMask = 0170000;
const quint32 kUnixLink = 0120000;
const quint32 kUnixRegular = 0100000;
// Host system "Unix" in the high byte of "version made by".
const int kHostUnix = 3;

// Callers may pass null when they do not want the text.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The upper 16 bits of the external attributes hold a Unix mode only when the archive was made on
// a Unix host: a version of 0x0314 has 3 in its high byte, and a mode of 0120777 masked with
// 0170000 leaves 0120000, a link.
bool isUnixLink(const QuaZipFileInfo64& info)
{
    if ((info.versionCreated >> 8) != kHostUnix)
        return false;
    return ((info.externalAttr >> 16) & kUnixTypeMask) == kUnixLink;
}

bool isUnixSpecial(const QuaZipFileInfo64& info)
{
    if ((info.versionCreated >> 8) != kHostUnix)
        return false;
    const quint32 type = (info.externalAttr >> 16) & kUnixTypeMask;
    // A type of 0 means the mode carries no type bits, which is taken as an ordinary file.
    return type != 0 && type != kUnixRegular;
}

// Absolute names, drive letters and ".." parts: names meant to land
// outside the folder they are unpacked into.
bool climbsOut(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return true;
    // Only a whole part equal to ".." counts: "a/../b" is refused, while "a..b" is a name like
    // others.
    for (const QString& part : name.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (part == QLatin1String(".."))
            return true;
    return name.contains(QChar(0));
}

} // namespace

bool ZipImageArchive::isArchive(const QString& path)
{
    // The zip library is handed only archives whose directory is whole.
    if (!ZipCentralDirectory::isWhole(path))
        return false;
    QuaZip zip(path);
    return zip.open(QuaZip::mdUnzip);
}

// A name that passes can be joined to a folder and stays directly inside it. The colon is refused
// for drive letters, the null character because system calls would end the name there.
bool ZipImageArchive::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    return !name.contains(QChar(0));
}

// Sorted by name, so that the order of the archive does not depend on how the file system lists
// the folder. Only paths are noted here; the contents are read later, in packEntry().
QVector<ZipImageArchive::Entry> ZipImageArchive::folderEntries(const QString& folder)
{
    QVector<Entry> entries;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name))
        entries.push_back(
            Entry{name, dir.filePath(name), QByteArray(), false});
    return entries;
}

// A filled source path wins over the data held in memory. This runs on several threads at once
// under write(), so it must not touch shared state.
ZipArchiveStream::Packed ZipImageArchive::packEntry(const Entry& entry, int level)
{
    const int entryLevel = entry.stored ? 0 : level;
    if (entry.sourcePath.isEmpty())
        return ZipArchiveStream::pack(entry.data, entryLevel);
    return ZipArchiveStream::packFile(entry.sourcePath, entryLevel);
}

bool ZipImageArchive::write(const QVector<Entry>& entries, const QString& targetPath, int level, QString* error)
{
    // All names are checked before the stream is made, so a bad one stops the call before a
    // temporary archive exists.
    for (const Entry& entry : entries) {
        if (!isPlainFileName(entry.name)) {
            setError(error, QStringLiteral("bad entry name %1").arg(entry.name));
            return false;
        }
    }
    ZipArchiveStream archive(targetPath);
    bool ok = archive.open();
    // Entries are read and compressed on every core a batch at a time
    // (bounded memory) and go into the archive in their order.
    const int batch = std::max(QThread::idealThreadCount(), 1) * kEntriesPerThread;
    // With 8 threads a batch is 128 entries, so 300 entries go in rounds of 128, 128 and 44.
    for (int first = 0; ok && first < entries.size(); first += batch) {
        const int count = std::min(batch, entries.size() - first);
        // Sized up front so that each worker fills the slot of its own index, with no lock and no
        // reallocation.
        std::vector<ZipArchiveStream::Packed> packed(static_cast<size_t>(count));
        std::vector<int> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        // Returns only when the whole batch is packed, so the references captured by the lambda
        // stay valid and the loop below finds the slots filled.
        QtConcurrent::blockingMap(order, [&](int k) { packed[size_t(k)] = packEntry(entries[first + k], level); });
        for (int k = 0; ok && k < count; ++k)
            ok = archive.add(entries[first + k].name, packed[size_t(k)]);
    }
    // After a failure the commit is skipped, and the stream's destruction leaves the target as it
    // was.
    if (ok)
        ok = archive.commit();
    if (!ok)
        setError(error, archive.errorText());
    return ok;
}

// The folder must exist already, as opening a file does not create it. A failure returns at once
// and leaves the files written so far in the folder, the unfinished one among them, for the caller
// to deal with.
bool ZipImageArchive::extract(const QString& archivePath, const QString& folder, const Limits& limits,
                              QString* error)
{
    QuaZip zip(archivePath);
    if (!ZipCentralDirectory::isWhole(archivePath) || !zip.open(QuaZip::mdUnzip)) {
        setError(error, QStringLiteral("not a zip archive"));
        return false;
    }
    const QDir dir(folder);
    qint64 total = 0;
    int count = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            setError(error, QStringLiteral("unreadable entry"));
            return false;
        }
        // Counted before the name is looked at, so skipped folder entries use up the limit too.
        if (++count > limits.maxEntries) {
            setError(error, QStringLiteral("too many entries"));
            return false;
        }
        if (!isPlainFileName(info.name)) {
            if (climbsOut(info.name)) {
                setError(error, QStringLiteral("refused entry name %1").arg(info.name));
                return false;
            }
            // Folders and what lies in them are no part of the formats.
            continue;
        }
        if (isUnixLink(info) || isUnixSpecial(info)) {
            setError(error, QStringLiteral("refused link entry %1").arg(info.name));
            return false;
        }
        // The declared size gives an early refusal before a file is created. Comparing with what
        // remains avoids an overflowing sum: with a limit of 100 and 60 already out, 41 is refused
        // and 40 passes.
        if (qint64(info.uncompressedSize) > limits.maxTotalBytes - total) {
            setError(error, QStringLiteral("archive unpacks too large"));
            return false;
        }
        if (qint64(info.uncompressedSize) > limits.maxEntryBytes) {
            setError(error, QStringLiteral("entry %1 unpacks too large").arg(info.name));
            return false;
        }
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("cannot open entry %1").arg(info.name));
            return false;
        }
        QFile out(dir.filePath(info.name));
        // Existing files are never overwritten, which also refuses a second entry of the same
        // name. NewOnly makes the creation itself fail if the file appeared after the exists()
        // test.
        if (out.exists() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            setError(error, QStringLiteral("cannot create %1").arg(info.name));
            return false;
        }
        // The stored size may lie: count the bytes that really come out.
        QByteArray chunk;
        qint64 entryBytes = 0;
        while (!(chunk = in.read(kChunk)).isEmpty()) {
            total += chunk.size();
            entryBytes += chunk.size();
            // Tested before the chunk is written, so the bytes sent to the files never pass the
            // limit.
            if (total > limits.maxTotalBytes) {
                setError(error, QStringLiteral("archive unpacks too large"));
                return false;
            }
            if (entryBytes > limits.maxEntryBytes) {
                setError(error, QStringLiteral("entry %1 unpacks too large").arg(info.name));
                return false;
            }
            if (out.write(chunk) != chunk.size()) {
                setError(error, QStringLiteral("cannot write %1").arg(info.name));
                return false;
            }
        }
        in.close();
        // An empty read ends the loop at the end of the entry and on an error alike. The error is
        // therefore asked for after close(), which also reports a checksum that does not match.
        if (in.getZipError() != UNZ_OK) {
            setError(error, QStringLiteral("damaged entry %1").arg(info.name));
            return false;
        }
        // Pushes out what QFile still buffers, so that a full disk is noticed here and not lost
        // when the file is destroyed.
        if (!out.flush()) {
            setError(error, QStringLiteral("cannot write %1").arg(info.name));
            return false;
        }
    }
    // goToNextFile() returns false both after the last entry and on an error; the error code tells
    // the two apart.
    if (zip.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("damaged archive"));
        return false;
    }
    return true;
}
