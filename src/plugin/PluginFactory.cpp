#include "plugin/PluginFactory.h"

#include "plugin/OrdinaryExecAddMachinePlugin.h"
#include "plugin/OrdinaryExecPlugin.h"
#include "plugin/PluginLog.h"
#include "plugin/PluginManifest.h"
#include "plugin/PluginSlicerDeal.h"
#include "plugin/PluginUnpackFolder.h"
#include "plugin/TypedExecAddMachinePlugin.h"
#include "settings/ConfigSet.h"
#include "settings/VendorListModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

PluginBase* fail(QString& error, const QString& text, int line)
{
    error = text;
    qCWarning(pluginLog) << "@#Debug#@" << "PluginFactory::getPluginInstace" << line << error;
    return nullptr;
}

} // namespace

PluginBase* PluginFactory::getPluginInstace(const QString& path, const ExecutablePlugin::ProgressCallback& callback,
                                            QString& error)
{
    QString folder = path;
    QString unpacked;
    // Removes the unpacked folder on every way out but the plug-in's.
    std::shared_ptr<PluginUnpackFolder> hold;
    if (isPluginPackage(path)) {
        // A fresh folder of our own: the package's neighbours stay untouched.
        PluginUnpackFolder::removeLeftovers();
        hold = std::make_shared<PluginUnpackFolder>();
        if (!hold->create())
            return fail(error, QStringLiteral("package unpack error no folder of ours in ") + QDir::tempPath(),
                        __LINE__);
        unpacked = hold->path();
        QString unpackError;
        if (!unpackPluginPackage(path, unpacked, &unpackError))
            return fail(error, QStringLiteral("package unpack error ") + unpackError, __LINE__);
        folder = unpacked;
    }
    const QString manifestPath = locateManifest(folder);
    QFile file(manifestPath);
    if (manifestPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (!unpacked.isEmpty())
            QDir(unpacked).removeRecursively();
        if (manifestPath.isEmpty())
            return fail(error, QStringLiteral("json open error no manifest in ") + path, __LINE__);
        return fail(error, QStringLiteral("json open error ") + manifestPath + QLatin1Char(' ') + file.errorString(),
                    __LINE__);
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (!unpacked.isEmpty())
            QDir(unpacked).removeRecursively();
        return fail(error, QStringLiteral("json Object error ") + parseError.errorString(), __LINE__);
    }
    PluginBase* plugin = createForManifest_(doc.object(), error);
    if (!plugin) {
        if (!unpacked.isEmpty())
            QDir(unpacked).removeRecursively();
        return nullptr;
    }
    plugin->unpackedFolder = unpacked;
    plugin->unpackedHold = hold;
    plugin->installName = unpacked.isEmpty() ? QFileInfo(path).fileName() : packageFolderName(path);
    connect_(plugin, callback);
    if (!plugin->preInit(manifestPath)) {
        plugin->markForRemoval();
        plugin->deleteLater();
        return fail(error, QStringLiteral("plugin preInit error  %1").arg(plugin->type), __LINE__);
    }
    return plugin;
}

PluginBase* PluginFactory::createForManifest_(const QJsonObject& manifest, QString& error)
{
    const QString version = manifestText(manifest, QStringLiteral("pluginVersion"));
    const QString kind = manifestText(manifest, QStringLiteral("pluginType"));
    if (version.isEmpty() && kind.isEmpty()) {
        if (manifestText(manifest, QStringLiteral("info.type")).compare(QLatin1String("device"), Qt::CaseInsensitive)
            == 0)
            return new OrdinaryExecAddMachinePlugin;
        return new OrdinaryExecPlugin;
    }
    if (kind == QLatin1String("SliceExecutable"))
        return new TypedExecAddMachinePlugin;
    if (kind == QLatin1String("SliceNotExecutable"))
        return new TypedAddMachinePlugin;
    return fail(error, QStringLiteral("UnKonw plugin"), __LINE__);
}

void PluginFactory::connect_(PluginBase* plugin, const ExecutablePlugin::ProgressCallback& callback)
{
    VendorListModel* vendors = VendorListModel::getInstance();
    if (auto* ordinary = qobject_cast<OrdinaryExecPlugin*>(plugin))
        QObject::connect(ordinary, &OrdinaryExecPlugin::getPluginProducerSig, vendors,
                         &VendorListModel::getPluginProducerSlot, Qt::DirectConnection);
    if (auto* machines = qobject_cast<AddMachinePlugin*>(plugin)) {
        ConfigSet* settings = ConfigSet::getInstance();
        QObject::connect(machines, &AddMachinePlugin::qmlAddMachineSig, vendors, &VendorListModel::updateVenderSlot);
        QObject::connect(machines, &AddMachinePlugin::qmlDeAddMachineSig, vendors,
                         &VendorListModel::deleteMahcinesSlot);
        QObject::connect(machines, &AddMachinePlugin::cfgAddMachineSig, settings, &ConfigSet::addMahicneSlot);
        QObject::connect(machines, &AddMachinePlugin::cfgDeAddMachineSig, settings, &ConfigSet::deleteMahicneSlot);
    }
    auto* exec = qobject_cast<ExecutablePlugin*>(plugin);
    if (!exec || plugin->type == PluginTypeTypedAddMachine)
        return;
    PluginSlicerDeal* deal = PluginSlicerDeal::getInstance();
    QObject::connect(exec, &ExecutablePlugin::addSuffixSig, deal, &PluginSlicerDeal::appendSuffixSlot);
    QObject::connect(exec, &ExecutablePlugin::delSuffixSig, deal, &PluginSlicerDeal::removeSuffixSlot);
    QObject::connect(exec, &ExecutablePlugin::processFinishNotifyOutSideSig, deal,
                     &PluginSlicerDeal::updateThreadIsNotRun);
    exec->processCallback = callback ? callback : [deal](float v, QString t) { deal->setProgress(v, t); };
}
