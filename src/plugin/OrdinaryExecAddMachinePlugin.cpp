#include "plugin/OrdinaryExecAddMachinePlugin.h"

#include "plugin/PluginLog.h"
#include "plugin/PluginManifest.h"

#include <QFileInfo>

OrdinaryExecAddMachinePlugin::OrdinaryExecAddMachinePlugin()
{
    type = PluginTypeOrdinaryExecAddMachine;
}

OrdinaryExecAddMachinePlugin::~OrdinaryExecAddMachinePlugin()
{
    uninstall();
}

AddMachinePlugin::MachineEntry OrdinaryExecAddMachinePlugin::deviceEntry_() const
{
    const QString cfg = pluginPath + QStringLiteral("/device.cfg");
    return {readMachineType(cfg), pluginPath + QStringLiteral("/device.png"), cfg};
}

void OrdinaryExecAddMachinePlugin::useDeviceEntry_(const MachineEntry& entry)
{
    clearMachineLists();
    machines.append(entry);
    MachineTypeList.append(entry.machineType);
}

bool OrdinaryExecAddMachinePlugin::preInit(const QString& manifestPath)
{
    const QJsonObject m = readManifest(manifestPath);
    if (m.isEmpty()) {
        qCWarning(pluginLog) << "OrdinaryExecAddMachinePlugin::preInit" << __LINE__ << "error jsonObject is empty"
                             << manifestPath;
        return false;
    }
    pluginPath = QFileInfo(manifestPath).absolutePath();
    readRequireVersion(m);
    Producer = manifestText(m, QStringLiteral("info.vender"));
    if (Producer.isEmpty())
        Producer = QStringLiteral("Others_%1").arg(manifestText(m, QStringLiteral("info.name")));
    uuid = producerIdentifier(Producer.toLatin1());
    resolveExecPath(m);
    useDeviceEntry_(deviceEntry_());
    return true;
}

bool OrdinaryExecAddMachinePlugin::packageCheck()
{
    if (!execPathAcceptable() || machines.isEmpty())
        return false;
    const MachineEntry& first = machines.first();
    return !first.machineType.isEmpty() && QFileInfo::exists(first.cfgPath) && QFileInfo::exists(first.picturePath);
}

bool OrdinaryExecAddMachinePlugin::init(const QString& pluginFolder)
{
    if (!loadFolder(pluginFolder))
        return false;
    useDeviceEntry_(deviceEntry_());
    addMachines();
    return true;
}

bool OrdinaryExecAddMachinePlugin::uninstall()
{
    removeMachines();
    if (valid) {
        clearInfo();
        clearExecInfo();
        clearMachineLists();
    }
    valid = false;
    return true;
}
