#pragma once

#include "plugin/AddMachinePlugin.h"

// The printer kind of a manifest without "pluginType" ("info.type" device):
// one printer from "device.cfg" and "device.png" beside the manifest.
class OrdinaryExecAddMachinePlugin : public AddMachinePlugin
{
    Q_OBJECT
public:
    OrdinaryExecAddMachinePlugin();
    ~OrdinaryExecAddMachinePlugin() override;

    bool preInit(const QString& manifestPath) override;
    bool packageCheck() override;
    bool init(const QString& pluginFolder) override;
    bool uninstall() override;

private:
    MachineEntry deviceEntry_() const;
    // The one printer of this kind, listed by type too: removing the
    // plug-in then takes the user's printers of that type along, and a
    // reinstall brings them back.
    void useDeviceEntry_(const MachineEntry& entry);
};
