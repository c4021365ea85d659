/*
 * Describes a plugin that only adds printers: canHandle refuses every request, so runCommand just
 * reports success and leaves its arguments untouched.
 */
#pragma once

#include "plugin/AddMachinePlugin.h"

// "SliceNotExecutable": printers listed in the manifest, no converter.
class TypedAddMachinePlugin : public AddMachinePlugin
{
    Q_OBJECT
public:
    TypedAddMachinePlugin();
    ~TypedAddMachinePlugin() override;

    bool preInit(const QString& manifestPath) override;
    bool packageCheck() override { return machineFilesInside(manifest); }
    bool init(const QString& pluginFolder) override;
    bool uninstall() override;
    // Converts nothing.
    bool canHandle(const QVariantList&) override { return false; }
    bool runCommand(const QString&, QVariantList&) override { return true; }

protected:
    // withConverter separates the two typed kinds; the subclass with a converter passes true and
    // its own method name as who.
    bool preInitTyped_(const QString& manifestPath, const char* who, bool withConverter);
};
