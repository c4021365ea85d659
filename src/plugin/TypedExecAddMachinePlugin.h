/*
 * Adds a converter to the printers-only plugin: canHandle and runCommand skip the parent's stubs
 * and go to ExecutablePlugin.
 */
#pragma once

#include "plugin/TypedAddMachinePlugin.h"

// "SliceExecutable": printers listed in the manifest and a converter.
class TypedExecAddMachinePlugin : public TypedAddMachinePlugin
{
    Q_OBJECT
public:
    TypedExecAddMachinePlugin();

    bool preInit(const QString& manifestPath) override;
    // The converter path is checked first; if it is refused, the machine files are not looked at.
    bool packageCheck() override { return execPathAcceptable() && machineFilesInside(manifest); }
    bool canHandle(const QVariantList& modeAndPath) override { return ExecutablePlugin::canHandle(modeAndPath); }
    bool runCommand(const QString& command, QVariantList& arguments) override
    {
        return ExecutablePlugin::runCommand(command, arguments);
    }
};
