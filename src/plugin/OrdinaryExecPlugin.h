#pragma once

#include "plugin/ExecutablePlugin.h"

// The converter kind of a manifest without "pluginType": a converter and
// nothing else; its identifier comes from the vendor of its printers.
class OrdinaryExecPlugin : public ExecutablePlugin
{
    Q_OBJECT
public:
    OrdinaryExecPlugin();
    ~OrdinaryExecPlugin() override;

    bool preInit(const QString& manifestPath) override;
    bool packageCheck() override { return execPathAcceptable(); }
    bool init(const QString& pluginFolder) override;
    bool uninstall() override;

signals:
    void getPluginProducerSig(QStringList keyStrList, QString& producer);
};
