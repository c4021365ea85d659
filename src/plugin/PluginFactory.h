#pragma once

#include "plugin/ExecutablePlugin.h"

#include <QString>

class PluginBase;

// Turns a package file or a plug-in folder into a pre-initialised plug-in
// of the kind its manifest names. GUI thread.
class PluginFactory
{
public:
    // The caller owns the result; null with `error` filled on failure.
    static PluginBase* getPluginInstace(const QString& path, const ExecutablePlugin::ProgressCallback& callback,
                                        QString& error);

private:
    static PluginBase* createForManifest_(const QJsonObject& manifest, QString& error);
    static void connect_(PluginBase* plugin, const ExecutablePlugin::ProgressCallback& callback);
};
