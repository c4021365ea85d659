#include "plugin/AddMachinePlugin.h"

#include "plugin/PluginLog.h"
#include "plugin/PluginManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace {

// type -> path from entries "type:path"; bad entries are logged and skipped.
QHash<QString, QString> typedPaths(const QStringList& entries, const char* what, QStringList* types)
{
    QHash<QString, QString> paths;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(':');
        if (parts.size() != 2) {
            qCWarning(pluginLog) << "AddMachinePlugin::addMachineInit" << __LINE__ << "error : machine" << what
                                 << entry;
            continue;
        }
        paths.insert(parts.at(0), parts.at(1));
        if (types)
            types->append(parts.at(0));
    }
    return paths;
}

} // namespace

bool AddMachinePlugin::addMachines()
{
    if (!valid)
        return false;
    if (machines.isEmpty())
        return true;
    QVector<VendorListModel::PluginMachine> rows;
    QVector<QString> cfgs;
    for (const MachineEntry& m : qAsConst(machines)) {
        rows.append(VendorListModel::PluginMachine(Producer, m.machineType, m.machineType,
                                                   pictureUrl(m.picturePath), true));
        cfgs.append(m.cfgPath);
    }
    emit qmlAddMachineSig(rows);
    emit cfgAddMachineSig(cfgs);
    return true;
}

QString AddMachinePlugin::pictureUrl(const QString& picturePath)
{
    // Encoded, so that a '#', '?' or '%' in the folder stays part of the
    // path and the picture is found.
    return QUrl::fromLocalFile(picturePath).toString();
}

bool AddMachinePlugin::removeMachines()
{
    if (!valid)
        return false;
    if (machines.isEmpty())
        return true;
    QVector<QString> types;
    for (const MachineEntry& m : qAsConst(machines))
        types.append(m.machineType);
    emit qmlDeAddMachineSig(types);
    emit cfgDeAddMachineSig(types);
    return true;
}

QString AddMachinePlugin::inFolder_(const QString& path) const
{
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return QString();
    const QString root = QDir::cleanPath(QFileInfo(pluginPath).absoluteFilePath());
    const QString full = QDir::cleanPath(root + '/' + path);
    if (!full.startsWith(root + '/'))
        return QString();
    // A link inside may still point out of it.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(full).canonicalFilePath();
    if (!canonical.isEmpty() && !canonical.startsWith(canonicalRoot + '/'))
        return QString();
    return full;
}

bool AddMachinePlugin::machineFilesInside(const QJsonObject& manifest) const
{
    QStringList entries;
    QStringList pictureEntries;
    manifestTextList(manifest, QStringLiteral("machine.machineCfg"), entries);
    manifestTextList(manifest, QStringLiteral("machine.machinePicture"), pictureEntries);
    for (const QString& entry : entries + pictureEntries) {
        const QStringList parts = entry.split(':');
        if (parts.size() == 2 && inFolder_(parts.at(1)).isEmpty()) {
            qCWarning(pluginLog) << "AddMachinePlugin::machineFilesInside" << __LINE__
                                 << "error : outside the plugin folder"
                                 << entry;
            return false;
        }
    }
    return true;
}

void AddMachinePlugin::addMachineInit(const QJsonObject& manifest)
{
    MachineTypeList.clear();
    QStringList cfgEntries;
    QStringList pictureEntries;
    manifestTextList(manifest, QStringLiteral("machine.machineCfg"), cfgEntries);
    manifestTextList(manifest, QStringLiteral("machine.machinePicture"), pictureEntries);
    const QHash<QString, QString> cfgs = typedPaths(cfgEntries, "cfg", &MachineTypeList);
    const QHash<QString, QString> pictures = typedPaths(pictureEntries, "picture", nullptr);
    machines.clear();
    for (auto it = cfgs.constBegin(); it != cfgs.constEnd(); ++it) {
        if (!pictures.contains(it.key())) {
            qCWarning(pluginLog) << "AddMachinePlugin::addMachineInit" << __LINE__
                                 << "error : machine picture is missing "
                                 << it.key();
            continue;
        }
        const QString picture = inFolder_(pictures.value(it.key()));
        const QString cfg = inFolder_(it.value());
        if (picture.isEmpty() || cfg.isEmpty()) {
            qCWarning(pluginLog) << "AddMachinePlugin::addMachineInit" << __LINE__
                                 << "error : outside the plugin folder "
                                 << it.key();
            continue;
        }
        machines.append({it.key(), picture, cfg});
    }
}

QString AddMachinePlugin::readMachineType(const QString& cfgPath)
{
    QFile f(cfgPath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        if (line.startsWith(QLatin1String("machineType:"), Qt::CaseInsensitive))
            return line.mid(12).remove('\r').remove('\n');
    }
    return QString();
}

void AddMachinePlugin::clearMachineInfo()
{
    if (!valid)
        return;
    Producer.clear();
    clearMachineLists();
}

void AddMachinePlugin::clearMachineLists()
{
    MachineTypeList.clear();
    machines.clear();
}
