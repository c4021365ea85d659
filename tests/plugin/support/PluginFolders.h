#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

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

// A converter of a few shell lines.
inline bool writeScript(const QString& path, const QByteArray& body)
{
    if (!writeFile(path, "#!/bin/sh\n" + body + "\n"))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace PluginFolders
