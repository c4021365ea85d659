/*
 * Packs a plug-in folder into a zip archive, unpacks such an archive again, and reads the JSON
 * manifest and version texts that a plug-in carries. An archive is built under a temporary name
 * and renamed into place; unpacking vets an entry before writing it and empties the target folder
 * when something fails. A manifest is found by locateManifest, parsed by readManifest and then
 * queried by dotted key through one common lookup. The functions keep no state between calls and
 * report failure by their return value, some with an error text besides.
 */
#include "plugin/PluginManifest.h"

#include "core/SaveTarget.h"
#include "plugin/PluginBase.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>


#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Goes through versionNumber once the letter is stripped, so "v1.9.5" compares as 1009005.
const char* const kProgramVersion = "v1.9.5";

namespace {

const QString kPackageSuffix = QStringLiteral(".VXplugin");

// Walks the dotted key; returns false when the last member is missing.
bool lookUp(const QJsonObject& manifest, const QString& key, QJsonValue* out)
{
    // An array on the way is searched for its first object that has the next part of the key: with
    // "a.b" and a = [{"c":1},{"b":2}], the second element is entered and the result is 2.
    const QStringList parts = key.split('.');
    QJsonObject current = manifest;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QJsonValue v = current.value(parts.at(i));
        if (v.isObject()) {
            current = v.toObject();
        } else if (v.isArray()) {
            for (const QJsonValue& e : v.toArray()) {
                if (e.isObject() && e.toObject().contains(parts.at(i + 1))) {
                    current = e.toObject();
                    break;
                }
            }
        }
    }
    if (!current.contains(parts.last()))
        return false;
    *out = current.value(parts.last());
    return true;
}

// Numbers take the shortest digits that read back as the same double, so 1.10 in the manifest
// becomes "1.1". Null, objects and arrays give a null string.
QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

bool addFolderToZip(QuaZip& zip, const QString& folder)
{
    const QDir root(folder);
    // Only files are listed, so an empty sub-folder leaves no trace in the archive. Hidden files
    // are packed too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QuaZipFile out(&zip);
        // Names are stored relative to the folder itself, so unpacking puts the manifest directly
        // into the target, with no enclosing folder.
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(root.relativeFilePath(path), path)))
            return false;
        const QByteArray data = in.readAll();
        if (out.write(data) != data.size())
            return false;
        // Closing finishes the compressed entry and can itself fail, hence the error is read after
        // it.
        out.close();
        if (out.getZipError() != 0)
            return false;
    }
    return true;
}

// An entry name that stays inside the target: relative, no "..".
bool entryStaysInside(const QString& name)
{
    // The colon rules out drive letters such as "C:".
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\') || name.contains(':'))
        return false;
    // Backslashes count as separators here, so "a\..\b" is refused, while a name like "a..b"
    // passes because only a whole part equal to ".." matters.
    for (const QString& part : QString(name).replace('\\', '/').split('/'))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

bool packPluginFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return false;
    // For "/p/foo" this gives "/p/foo.VXplugin". The archive lies beside the folder, not in it, so
    // the walk over the folder never meets the archive being written.
    const QString archive = QDir(folder).absolutePath() + kPackageSuffix;
    const QString partial = archive + QStringLiteral(".part");
    QFile::remove(partial);
    bool ok = packFolderInto(folder, partial);
    if (ok) {
        // QFile::rename does not overwrite, so the old archive has to go first. It is removed only
        // once the new one is completely written.
        QFile::remove(archive);
        ok = QFile::rename(partial, archive);
    }
    if (!ok)
        QFile::remove(partial);
    return ok;
}

bool packFolderInto(const QString& folder, const QString& archive)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QuaZip zip(archive);
    bool ok = zip.open(QuaZip::mdCreate);
    ok = ok && addFolderToZip(zip, folder);
    // Closing writes the zip's central directory; without the error check after it, an archive cut
    // short there would pass as good.
    zip.close();
    return ok && zip.getZipError() == 0;
}

QString converterInside(const QString& folder, const QString& relative)
{
    if (relative.isEmpty())
        return QString();
    // Canonical paths have links and ".." resolved, so a link that leads out of the folder is
    // caught. The comparison includes the slash, otherwise "/p/foo2/x" would count as inside
    // "/p/foo". A path that does not exist has an empty canonical form and fails too.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(folder + '/' + relative).canonicalFilePath();
    if (root.isEmpty() || !canonical.startsWith(root + '/') || !QFileInfo(canonical).isFile())
        return QString();
    return canonical;
}

QString randomFileTag(int length)
{
    // sizeof counts the closing null as well: 63 minus 1 leaves 62 characters, and bounded(62)
    // yields indexes 0 to 61.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < length; ++i)
        tag += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return tag;
}

QString scratchPathBeside(const QString& target)
{
    // Same suffix, since converters pick the format by it.
    const QFileInfo info(target);
    // For "/out/part.v2.gcode" the name looks like "/out/.part.v2-AbCdEf.gcode". Staying in the
    // target's folder keeps a later rename on one file system.
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
                         + QStringLiteral("-XXXXXX.") + info.suffix());
    if (!probe.open())
        return QString();
    return probe.fileName(); // removed again when probe goes
}

namespace {

// Limits on what one package may unpack to: far above any real plug-in
// (manifest, pictures, a converter), far below what fills a disk.
constexpr int kMaxPackageEntries = 2000;
constexpr qint64 kMaxEntryBytes = 128ll * 1024 * 1024;
constexpr qint64 kMaxPackageBytes = 256ll * 1024 * 1024;

void emptyFolder(const QDir& root)
{
    for (const QString& entry : root.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString p = root.absoluteFilePath(entry);
        // isDir follows links, so without the link test a linked folder would have its contents
        // deleted elsewhere; this way only the link goes.
        if (QFileInfo(p).isDir() && !QFileInfo(p).isSymLink())
            QDir(p).removeRecursively();
        else
            QFile::remove(p);
    }
}

// The entry's own name, or why it may not be unpacked.
QString refusalOf(const QuaZipFileInfo64& info, const QString& rootPath, const QDir& root)
{
    // rootPath must end with a slash, so that a sibling folder whose name merely begins like the
    // root does not match. A null result means the entry is accepted.
    const QString path = QDir::cleanPath(root.absoluteFilePath(info.name));
    if (!entryStaysInside(info.name) || !path.startsWith(rootPath))
        return QStringLiteral("the package entry %1 leaves the plug-in folder").arg(info.name);
    if (info.isSymbolicLink())
        return QStringLiteral("the package entry %1 is a symbolic link").arg(info.name);
    return QString();
}

// Copies the current entry in pieces, counting what it really unpacks to,
// whatever its header claims.
bool copyEntry(QuaZip& zip, const QString& path, qint64* unpackedTotal, QString* error)
{
    QuaZipFile in(&zip);
    // QSaveFile shows the file under its real name only after commit, so an early return leaves no
    // half-written file there.
    QSaveFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot unpack %1").arg(zip.getCurrentFileName());
        return false;
    }
    qint64 entryBytes = 0;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0 || in.getZipError() != 0) {
            *error = QStringLiteral("cannot unpack %1").arg(zip.getCurrentFileName());
            return false;
        }
        if (got == 0)
            break;
        entryBytes += got;
        *unpackedTotal += got;
        // Checked before the piece is written. Entries of 100, 100 and 60 MB each keep to the
        // entry limit, but the third one breaks the package limit of 256 MB. Reaching a limit
        // exactly is still allowed.
        if (entryBytes > kMaxEntryBytes || *unpackedTotal > kMaxPackageBytes) {
            *error = QStringLiteral("the package unpacks to more than %1 MB").arg(kMaxPackageBytes >> 20);
            if (entryBytes > kMaxEntryBytes)
                *error = QStringLiteral("the package entry %1 unpacks to more than %2 MB")
                             .arg(zip.getCurrentFileName())
                             .arg(kMaxEntryBytes >> 20);
            return false;
        }
        if (out.write(buffer.constData(), got) != got) {
            *error = QStringLiteral("cannot unpack %1").arg(zip.getCurrentFileName());
            return false;
        }
    }
    // Write errors that were held back until now surface here.
    if (!out.commit()) {
        *error = QStringLiteral("cannot unpack %1").arg(zip.getCurrentFileName());
        return false;
    }
    return true;
}

bool unpackEntries(QuaZip& zip, const QDir& root, QString* error)
{
    // Folder entries count as well. The check comes before anything is written.
    if (zip.getEntriesCount() > kMaxPackageEntries) {
        *error = QStringLiteral("the package holds more than %1 files").arg(kMaxPackageEntries);
        return false;
    }
    const QString rootPath = root.absolutePath() + '/';
    qint64 unpackedTotal = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            *error = QStringLiteral("cannot read the package");
            return false;
        }
        *error = refusalOf(info, rootPath, root);
        if (!error->isEmpty())
            return false;
        const QString path = QDir::cleanPath(root.absoluteFilePath(info.name));
        // A trailing slash marks a folder entry, which has no data to copy.
        if (info.name.endsWith('/')) {
            if (!root.mkpath(path)) {
                *error = QStringLiteral("cannot unpack %1").arg(info.name);
                return false;
            }
            continue;
        }
        // The parent folder is made here because an archive need not list its folders; those
        // packed by addFolderToZip do not.
        if (!root.mkpath(QFileInfo(path).absolutePath()) || !copyEntry(zip, path, &unpackedTotal, error)) {
            // refusalOf left the text empty and copyEntry sets one whenever it fails, so an empty
            // text means that mkpath failed.
            if (error->isEmpty())
                *error = QStringLiteral("cannot unpack %1").arg(info.name);
            return false;
        }
    }
    // The loop ends in the same way after the last entry and on a read error; only the zip's error
    // code tells them apart.
    if (zip.getZipError() != 0) {
        *error = QStringLiteral("cannot read the package");
        return false;
    }
    return true;
}

} // namespace

// Puts a finished file in the target's place so that a crash leaves either the old or the new
// content. Both must be on one file system, since rename does not cross them. On failure the
// finished file stays where it is, for the caller to deal with.
bool replaceWithSynced(const QString& finished, const QString& target)
{
    const SaveTarget replaced(target);
    if (replaced.problem() != 0)
        return false;
    const QByteArray from = QFile::encodeName(finished);
    const int file = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    // The data must reach the disk before the rename; otherwise a power cut could leave the
    // target's name on incomplete content.
    const bool synced = ::fsync(file) == 0;
    ::close(file);
    if (!synced || std::rename(from.constData(), QFile::encodeName(replaced.path()).constData()) != 0)
        return false;
    // Syncing the folder makes the rename itself durable. The new file is already in place by now,
    // so a failure here does not change the result.
    const int folder = ::open(QFile::encodeName(QFileInfo(replaced.path()).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// The target must hold nothing else worth keeping, because a failed unpacking deletes its whole
// contents. The error pointer must not be null.
bool unpackPluginPackage(const QString& package, const QString& target, QString* error)
{
    const QDir root(target);
    QuaZip zip(package);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("cannot open the package");
        return false;
    }
    const bool ok = unpackEntries(zip, root, error);
    zip.close();
    // The folder was made for this package alone; empty it again.
    if (!ok)
        emptyFolder(root);
    return ok;
}

bool isPluginPackage(const QString& path)
{
    return path.endsWith(kPackageSuffix, Qt::CaseInsensitive);
}

QString packageFolderName(const QString& package)
{
    // The suffix is cut by length, so its case does not matter: "Foo.vxplugin" gives "Foo". Other
    // file names come back whole, extension included.
    QString name = QFileInfo(package).fileName();
    if (isPluginPackage(name))
        name.chop(kPackageSuffix.size());
    return name;
}

QString locateManifest(const QString& folder)
{
    const QDir dir(folder);
    // A plug-in may carry data files of its own in JSON beside its manifest.
    // The name the build command requires wins; otherwise the first by name,
    // so the unpacked package and its installed copy agree on every file
    // system, whose listing orders differ.
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return QString();
    // This match is case-sensitive: "Plugin.json" gets no preference and takes its turn in the
    // sorted list.
    const QString preferred = QStringLiteral("plugin.json");
    return dir.path() + '/' + (names.contains(preferred) ? preferred : names.first());
}

// Failure and a manifest of "{}" both return an empty object; only the error text distinguishes
// them. It is not cleared on success, so the caller should pass an empty string, or null if the
// reason is of no interest.
QJsonObject readManifest(const QString& path, QString* error)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1").arg(path);
        return QJsonObject();
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not an object");
        return QJsonObject();
    }
    return doc.object();
}

// An absent key returns a null string but leaves the field as it was, so a default set beforehand
// survives. A key that is present overwrites it, even with an empty text.
QString manifestText(const QJsonObject& manifest, const QString& key, QString& field)
{
    QJsonValue v;
    if (!lookUp(manifest, key, &v))
        return QString();
    field = textOf(v);
    return field;
}

QString manifestText(const QJsonObject& manifest, const QString& key)
{
    QString ignored;
    return manifestText(manifest, key, ignored);
}

// A single string counts as a list of one. A present value of another kind, such as a number,
// empties the list, while an absent key leaves it alone. Array elements without a text form become
// empty strings, so positions are kept.
QStringList manifestTextList(const QJsonObject& manifest, const QString& key, QStringList& list)
{
    QJsonValue v;
    if (!lookUp(manifest, key, &v))
        return QStringList();
    QStringList result;
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            result << textOf(e);
    } else if (v.isString()) {
        result << v.toString();
    }
    list = result;
    return result;
}

// An absent key returns 0 and keeps the target's value, so use the target, not the result, where a
// default matters.
int manifestInt(const QJsonObject& manifest, const QString& key, int& target)
{
    QJsonValue v;
    if (!lookUp(manifest, key, &v))
        return 0;
    int value = 0;
    if (v.isDouble()) {
        // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        value = int(std::lround(v.toDouble()));
    } else if (v.isString()) {
        bool ok = false;
        value = v.toString().toInt(&ok);
        if (!ok)
            value = 0;
    }
    target = value;
    return value;
}

// Packs three parts into one comparable number: "1.9.5" gives 1009005 and "1.10" gives 1010000, so
// 1.10 ranks higher. Missing or non-numeric parts count as 0 and a fourth part is ignored. The
// order holds only while the second and third parts stay below 1000.
int versionNumber(const QString& text)
{
    const QStringList parts = text.split('.');
    int n[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts.at(i).toInt(&ok);
        n[i] = ok ? v : 0;
    }
    return (n[0] * 1000 + n[1]) * 1000 + n[2];
}

bool programVersionAtLeast(const QString& version)
{
    const int program = versionNumber(QString::fromLatin1(kProgramVersion).remove('v').remove('V'));
    return program >= versionNumber(QString(version).remove('v').remove('V'));
}

// Accepts either one version with a leading v or a list of editions. "Basic:v1.8.0;Pro:v2.0.0" is
// satisfied, since only the basic entry is compared and 1008000 is not above 1009005. A text with
// neither form, such as "1.8.0" or an empty one, is refused.
bool requireVersionSatisfied(const QString& requireVersion)
{
    if (requireVersion.startsWith('v') || requireVersion.startsWith('V'))
        return programVersionAtLeast(requireVersion);
    QHash<QString, QString> editions;
    for (const QString& entry : requireVersion.split(';')) {
        const QStringList kv = entry.split(':');
        // Skips pieces without exactly one colon, including the empty one after a trailing
        // semicolon.
        if (kv.size() != 2)
            continue;
        editions.insert(kv.at(0).toLower(), kv.at(1));
    }
    if (!editions.contains(QStringLiteral("basic")))
        return false;
    return programVersionAtLeast(editions.value(QStringLiteral("basic")));
}

// Needs requireVersion filled in beforehand; a later change to it calls for another check.
void checkRequireVersion(PluginBase* plugin)
{
    plugin->versionIsOk = requireVersionSatisfied(plugin->requireVersion);
}

// Equal bytes give the same 64 lower-case hex digits, and empty input also gives a full-length
// identifier.
QString producerIdentifier(const QByteArray& producer)
{
    return QString::fromLatin1(QCryptographicHash::hash(producer, QCryptographicHash::Sha256).toHex());
}
