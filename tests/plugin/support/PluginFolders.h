#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

// Plug-in folders as a plug-in's author lays them out: a manifest and the
// files it names.
namespace PluginFolders {

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline bool writeManifest(const QString& folder, const QJsonObject& manifest)
{
    return writeFile(folder + QStringLiteral("/plugin.json"), QJsonDocument(manifest).toJson());
}

// An untyped converter manifest: converts between `suffix` and gf for every
// printer with the program at `exec`.
inline QJsonObject converterManifest(const QString& name, const QString& suffix, const QString& exec)
{
    QJsonObject info{{"name", name},
                     {"description", name + QStringLiteral(" files")},
                     {"requireVersion", "v1.9.0"},
                     {"inputSuffix", suffix},
                     {"outputSuffix", suffix},
                     {"bindingDevice", "*"}};
    if (!exec.isEmpty())
        info.insert("winExecPath", exec);
    return QJsonObject{{"info", info}};
}

// A "SliceNotExecutable" manifest: printers without a converter, listed in
// `machine` (none when empty).
inline QJsonObject printersManifest(const QString& uuid, const QString& name, const QJsonObject& machine = {})
{
    QJsonObject manifest{{"pluginType", "SliceNotExecutable"},
                         {"uuid", uuid},
                         {"info", QJsonObject{{"name", name}, {"requireVersion", "v1.9.0"}}}};
    if (!machine.isEmpty())
        manifest.insert("machine", machine);
    return manifest;
}

// The printers of a manifest: "type:path" entries of settings files and
// pictures.
inline QJsonObject machineList(const QString& producer, const QStringList& cfgs, const QStringList& pictures)
{
    return QJsonObject{{"producer", producer},
                       {"machineCfg", QJsonArray::fromStringList(cfgs)},
                       {"machinePicture", QJsonArray::fromStringList(pictures)}};
}

// A printers plug-in of one printer: its manifest, its settings file (the
// printer type and `settings`) and its picture, at the paths given.
inline bool writePrinterPlugin(const QString& folder, const QString& uuid, const QString& machineType,
                               const QString& cfg, const QString& picture, const QByteArray& settings)
{
    const QJsonObject manifest = printersManifest(
        uuid, machineType + QStringLiteral(" printers"),
        machineList(machineType.section(' ', 0, 0), {machineType + ':' + cfg}, {machineType + ':' + picture}));
    return writeManifest(folder, manifest)
           && writeFile(folder + '/' + cfg, "machineType:" + machineType.toUtf8() + '\n' + settings)
           && writeFile(folder + '/' + picture, "png");
}

// A converter of a few shell lines.
inline bool writeScript(const QString& path, const QByteArray& body)
{
    if (!writeFile(path, "#!/bin/sh\n" + body + "\n"))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// One entry of a package written by hand: its name, its first bytes, then
// that many megabytes of zeros (which compress to almost nothing).
struct PackageEntry
{
    QString name;
    QByteArray bytes = "x";
    int zeroMegabytes = 0;
    bool symlink = false;
};

inline bool writePackage(const QString& path, const QVector<PackageEntry>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    const QByteArray zeros(1024 * 1024, '\0');
    bool ok = true;
    for (const PackageEntry& entry : entries) {
        QuaZipNewInfo info(entry.name);
        if (entry.symlink)
            info.externalAttr = quint32(0120777) << 16;
        QuaZipFile f(&zip);
        ok = ok && f.open(QIODevice::WriteOnly, info) && f.write(entry.bytes) == entry.bytes.size();
        for (int mb = 0; ok && mb < entry.zeroMegabytes; ++mb)
            ok = f.write(zeros) == zeros.size();
        f.close();
    }
    zip.close();
    return ok && zip.getZipError() == 0;
}

// Entries that make a package hostile, by name of the trick.
inline QVector<PackageEntry> hostileEntries(const QString& trick)
{
    QVector<PackageEntry> entries{{"plugin.json", "{}"}};
    if (trick == QLatin1String("parent"))
        entries.append({"../outside.txt"});
    else if (trick == QLatin1String("absolute"))
        entries.append({"/tmp/outside.txt"});
    else if (trick == QLatin1String("symlink"))
        entries.append({"link", "/etc/passwd", 0, true});
    else if (trick == QLatin1String("bomb"))
        for (int i = 0; i < 3; ++i)
            entries.append({QStringLiteral("part%1").arg(i), "x", 100});
    else if (trick == QLatin1String("huge entry"))
        entries.append({"huge", "x", 130});
    else if (trick == QLatin1String("many entries"))
        for (int i = 0; i < 2001; ++i)
            entries.append({QStringLiteral("part%1").arg(i)});
    return entries;
}

} // namespace PluginFolders
