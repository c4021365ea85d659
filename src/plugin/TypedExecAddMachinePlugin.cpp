/*
 * Sets the plugin type and forwards preInit to the shared preInitTyped_, asking for a converter
 * too.
 */
#include "plugin/TypedExecAddMachinePlugin.h"

TypedExecAddMachinePlugin::TypedExecAddMachinePlugin()
{
    type = PluginTypeTypedExecAddMachine;
}

bool TypedExecAddMachinePlugin::preInit(const QString& manifestPath)
{
    return preInitTyped_(manifestPath, "TypedExecAddMachinePlugin::preInit", true);
}
