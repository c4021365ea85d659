#include "plugin/OrdinaryExecPlugin.h"

#include "plugin/PluginLog.h"
#include "plugin/PluginManifest.h"

#include <QFileInfo>

OrdinaryExecPlugin::OrdinaryExecPlugin()
{
    type = PluginTypeOrdinaryExec;
}

OrdinaryExecPlugin::~OrdinaryExecPlugin()
{
    uninstall();
}

bool OrdinaryExecPlugin::preInit(const QString& manifestPath)
{
    const QJsonObject m = readManifest(manifestPath);
    if (m.isEmpty()) {
        qCWarning(pluginLog) << "OrdinaryExecPlugin::preInit" << __LINE__ << "error jsonObject is empty"
                             << manifestPath;
        return false;
    }
    pluginPath = QFileInfo(manifestPath).absolutePath();
    readRequireVersion(m);
    const QString fullName = manifestText(m, QStringLiteral("info.name"));
    const int cut = fullName.indexOf(QLatin1String("_plugin"));
    const QString fallback = cut < 0 ? fullName : fullName.left(cut);
    BindingDevice = manifestText(m, QStringLiteral("info.bindingDevice")).split(',');
    QStringList keys;
    for (const QString& device : qAsConst(BindingDevice))
        if (!device.contains(QLatin1String("default"), Qt::CaseInsensitive))
            keys << device;
    QString producer;
    emit getPluginProducerSig(keys, producer);
    if (producer.isEmpty())
        producer = fallback;
    uuid = producerIdentifier(producer.toUtf8());
    // The converter is checked against the unpacked folder before install.
    resolveExecPath(m);
    return true;
}

bool OrdinaryExecPlugin::init(const QString& pluginFolder)
{
    return loadFolder(pluginFolder);
}

bool OrdinaryExecPlugin::uninstall()
{
    if (valid) {
        clearInfo();
        clearExecInfo();
    }
    valid = false;
    return true;
}
