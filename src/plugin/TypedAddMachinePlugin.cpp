#include "plugin/TypedAddMachinePlugin.h"

#include "plugin/PluginLog.h"
#include "plugin/PluginManifest.h"

#include <QFileInfo>

TypedAddMachinePlugin::TypedAddMachinePlugin()
{
    type = PluginTypeTypedAddMachine;
}

TypedAddMachinePlugin::~TypedAddMachinePlugin()
{
    uninstall();
}

bool TypedAddMachinePlugin::preInit(const QString& manifestPath)
{
    return preInitTyped_(manifestPath, "TypedAddMachinePlugin::preInit", false);
}

bool TypedAddMachinePlugin::preInitTyped_(const QString& manifestPath, const char* who, bool withConverter)
{
    manifest = readManifest(manifestPath);
    if (manifest.isEmpty()) {
        qCWarning(pluginLog) << who << __LINE__ << "error jsonObject is empty" << manifestPath;
        return false;
    }
    pluginPath = QFileInfo(manifestPath).absolutePath();
    readRequireVersion(manifest);
    manifestText(manifest, QStringLiteral("machine.producer"), Producer);
    if (withConverter)
        loadExecInfo(manifest);
    manifestText(manifest, QStringLiteral("uuid"), uuid);
    return true;
}

bool TypedAddMachinePlugin::init(const QString& pluginFolder)
{
    pluginPath = pluginFolder;
    manifest = readManifest(locateManifest(pluginFolder));
    if (manifest.isEmpty())
        return false;
    readInfo(manifest);
    loadExecInfo(manifest);
    addMachineInit(manifest);
    valid = true;
    addMachines();
    return true;
}

bool TypedAddMachinePlugin::uninstall()
{
    removeMachines();
    if (valid) {
        clearInfo();
        clearExecInfo();
        clearMachineInfo();
    }
    valid = false;
    return true;
}
