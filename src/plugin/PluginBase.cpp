#include "plugin/PluginBase.h"

#include "plugin/PluginManifest.h"
#include "settings/ConfigSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PluginBase::~PluginBase()
{
    if (!unpackedFolder.isEmpty())
        QDir(unpackedFolder).removeRecursively();
    if (removeOnDestroy && !pluginPath.isEmpty() && !isBuiltIn() && pluginPath != unpackedFolder)
        QFile::moveToTrash(QFileInfo(pluginPath).absoluteFilePath());
}

bool PluginBase::isBuiltIn() const
{
    if (pluginPath.isEmpty())
        return false;
    const QString parent = QFileInfo(QFileInfo(pluginPath).absoluteFilePath()).absolutePath();
    return QDir(parent) == QDir(ConfigSet::getInstance()->getPath(8, QString()));
}

void PluginBase::readInfo(const QJsonObject& manifest)
{
    manifestText(manifest, QStringLiteral("info.name"), name);
    manifestText(manifest, QStringLiteral("info.description"), description);
    manifestText(manifest, QStringLiteral("info.author"), author);
    manifestText(manifest, QStringLiteral("info.email"), email);
    manifestText(manifest, QStringLiteral("info.detail"), detail);
    manifestText(manifest, QStringLiteral("info.requireVersion"), requireVersion);
    manifestText(manifest, QStringLiteral("info.type"), typeStr);
    manifestInt(manifest, QStringLiteral("pluginVersion"), pluginVersion);
    if (pluginVersion <= 0)
        pluginVersion = 1;
    checkRequireVersion(this);
}

void PluginBase::readRequireVersion(const QJsonObject& manifest)
{
    manifestText(manifest, QStringLiteral("info.requireVersion"), requireVersion);
    checkRequireVersion(this);
}

void PluginBase::clearInfo()
{
    name.clear();
    description.clear();
    author.clear();
    email.clear();
    detail.clear();
    requireVersion.clear();
}
