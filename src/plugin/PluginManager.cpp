#include "plugin/PluginManager.h"

#include "plugin/PluginBase.h"
#include "plugin/PluginFactory.h"
#include "plugin/PluginLog.h"
#include "plugin/PluginManifest.h"
#include "plugin/PluginSlicerDeal.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "settings/MessagePort.h"
#include "ui/VenderMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

QSharedPointer<PluginManager> PluginManager::getInstance()
{
    static QSharedPointer<PluginManager> instance(new PluginManager());
    return instance;
}

PluginManager::PluginManager()
{
    connect(this, &PluginManager::applyPluginSig, this, &PluginManager::applyPluginSlot);
    connect(this, &PluginManager::applyPluginNotifyOutSideSig, this, &PluginManager::waitAddPluginSlot);
    connect(this, &PluginManager::applyPluginFailureSig, this, &PluginManager::waitAddPluginSlot);
    connect(ConfigSet::getInstance(), &ConfigSet::changeMachineTypeSig, this, &PluginManager::updateMachineSuffixSlot);
    connect(this, &PluginManager::removePluginSig, this, [this]() { announceMachineType_(); });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this,
                [this]() { disconnect(this, &PluginManager::removePluginSig, nullptr, nullptr); },
                Qt::DirectConnection);
}

PluginManager::~PluginManager()
{
    QMap<QString, QSharedPointer<PluginBase>> plugins;
    {
        QMutexLocker lock(&registryMutex);
        plugins.swap(registry);
    }
    pending.clear();
}

QSharedPointer<PluginBase> PluginManager::own_(PluginBase* plugin)
{
    if (!plugin)
        return nullptr;
    return QSharedPointer<PluginBase>(plugin, [](PluginBase* p) {
        if (p->thread() == QThread::currentThread())
            delete p;
        else
            p->deleteLater();
    });
}

QSharedPointer<PluginBase> PluginManager::takePending_(PluginBase* plugin)
{
    QSharedPointer<PluginBase> owner = pending.take(plugin);
    return owner ? owner : own_(plugin);
}

QList<QSharedPointer<PluginBase>> PluginManager::installed_() const
{
    QMutexLocker lock(&registryMutex);
    return registry.values();
}

QMap<QString, PluginBase*> PluginManager::pluginMap() const
{
    QMap<QString, PluginBase*> out;
    QMutexLocker lock(&registryMutex);
    for (auto it = registry.constBegin(); it != registry.constEnd(); ++it)
        out.insert(it.key(), it.value().data());
    return out;
}

void PluginManager::announceMachineType_()
{
    emit ConfigSet::getInstance()->changeMachineTypeSig(CurrentMachinePara::getInstance()->machineType);
}

// ------------------------------------------------------------------ loading

void PluginManager::scanPluginFolders(const QStringList& folders)
{
    for (PluginBase* p : pluginMap())
        removePlugin(p, false);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : names) {
            const QString path = QDir(dir.absoluteFilePath(name)).absolutePath();
            if (!ignoreList.contains(path))
                queue.append(path);
        }
    }
    waitAddPluginSlot();
}

void PluginManager::waitAddPluginSlot()
{
    if (!queue.isEmpty())
        loadPlugin(queue.takeFirst(), ExecutablePlugin::ProgressCallback());
}

bool PluginManager::installPackage(const QString& package)
{
    return loadPlugin(package, ExecutablePlugin::ProgressCallback());
}

bool PluginManager::loadPlugin(const QString& path, const ExecutablePlugin::ProgressCallback& callback)
{
    // A conversion reads the registry on the job thread; it changes only
    // between conversions.
    if (PluginSlicerDeal::isConverting()) {
        const QString failure = QStringLiteral("plugin create failure ") + path
                                + QStringLiteral(" errInfo a conversion is running");
        emit applyPluginFailureSig(failure);
        VenderMessage::showMessage(tr("Prompt"), tr("A file is being converted by a plugin. Try again when it is done."));
        return false;
    }
    QString error;
    QSharedPointer<PluginBase> plugin =
        own_(PluginFactory::getPluginInstace(path, callback ? callback : defaultCallback, error));
    if (!plugin) {
        const QString failure = QStringLiteral("plugin create failure ") + path + QStringLiteral(" errInfo ") + error;
        qCWarning(pluginLog) << failure;
        emit applyPluginFailureSig(failure);
        return false;
    }
    if (!plugin->packageCheck()) {
        refuse_(std::move(plugin), QStringLiteral("plugin package check failure"),
                tr("The plugin package is incomplete: a file it names is missing or lies outside its folder."));
        return false;
    }
    if (!plugin->versionOk()) {
        refuse_(std::move(plugin), QStringLiteral("plugin version not match"),
                tr("The current software version is too low. \nThe plugin cannot be successfully imported and used!"));
        return false;
    }
    pending.insert(plugin.data(), plugin);
    if (pluginMap().contains(plugin->uuid)) {
        askRepeat_(plugin.data());
        return true;
    }
    // Applied at once: the plug-in is registered, or it failed and is gone.
    const QString id = plugin->uuid;
    emit applyPluginSig(plugin.data());
    return pluginMap().contains(id);
}

void PluginManager::refuse_(QSharedPointer<PluginBase> plugin, const QString& failure, const QString& message)
{
    if (plugin->isBuiltIn())
        ignoreList.add({qMakePair(plugin->pluginPath, plugin->pluginPath)});
    else if (isInstalledCopy_(plugin.data()))
        plugin->markForRemoval();
    plugin.reset();
    emit applyPluginFailureSig(failure);
    VenderMessage::showMessage(tr("Prompt"), message);
}

void PluginManager::askRepeat_(PluginBase* plugin)
{
    VenderMessage::askPluginRepeat([this, plugin](void*) { askGiveUp_(plugin); },
                                   [this, plugin](void*) {
                                       replacePlugin(plugin);
                                       emit useNewPluginSig(plugin);
                                       emit applyPluginSig(plugin);
                                   },
                                   [this, plugin](void*) { askGiveUp_(plugin); }, nullptr);
}

void PluginManager::askGiveUp_(PluginBase* plugin)
{
    auto giveUp = [this, plugin](void*) {
        if (isInstalledCopy_(plugin))
            plugin->markForRemoval();
        takePending_(plugin).reset();
        waitAddPluginSlot();
    };
    auto askAgain = [this, plugin](void*) { askRepeat_(plugin); };
    VenderMessage::askGiveUpPlugin(giveUp, askAgain, askAgain, nullptr);
}

void PluginManager::applyPluginSlot(PluginBase* given)
{
    QSharedPointer<PluginBase> owner = takePending_(given);
    PluginBase* plugin = owner.data();
    QString failure;
    QString installed;
    if (!copyIntoConfigFolder_(plugin, &installed)) {
        failure = QStringLiteral("Plugin copy failed");
    } else if (!plugin->init(installed)) {
        failure = QStringLiteral("Plugin initialization failed");
    } else if (!plugin->versionOk()) {
        failure = QStringLiteral("plugin version not match");
    } else if (plugin->valid && !plugin->pluginPath.isEmpty()) {
        // The unpacked copy has served its purpose.
        if (!plugin->unpackedFolder.isEmpty()) {
            QDir(plugin->unpackedFolder).removeRecursively();
            plugin->unpackedFolder.clear();
            plugin->unpackedHold.reset();
        }
        {
            QMutexLocker lock(&registryMutex);
            registry.insert(plugin->uuid, owner);
        }
        emit applyPluginNotifyOutSideSig(plugin);
        announceMachineType_();
        return;
    } else {
        failure = QStringLiteral("Failed to insert the plugin into the container");
    }
    if (!plugin->isBuiltIn() && plugin->pluginPath == installed)
        plugin->markForRemoval();
    owner.reset();
    qCWarning(pluginLog) << "@#Debug#@" << "PluginManager::applyPluginSlot" << __LINE__ << failure;
    emit applyPluginFailureSig(failure);
}

bool PluginManager::copyIntoConfigFolder_(PluginBase* plugin, QString* installed)
{
    const QString configFolder = ConfigSet::getInstance()->getPath(9, QString());
    const QString parent = QFileInfo(QFileInfo(plugin->pluginPath).absoluteFilePath()).absolutePath();
    if (plugin->isBuiltIn() || QDir(parent) == QDir(configFolder)) {
        *installed = plugin->pluginPath;
        return true;
    }
    const QString name = plugin->installName.isEmpty() ? QFileInfo(plugin->pluginPath).fileName()
                                                       : plugin->installName;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString target = installFolderFor_(configFolder, name, plugin);
    if (!copyFolder_(plugin->pluginPath, target))
        return false;
    // Only a folder this program unpacked goes; a folder the user pointed
    // at stays where it is.
    *installed = target;
    return true;
}

QString PluginManager::installFolderFor_(const QString& configFolder, const QString& name, PluginBase* plugin)
{
    // Packages of two vendors may bear one name; sharing a folder, the
    // second would overwrite the first one's manifest and files. An update
    // of the same plug-in has removed the older one by now.
    const QDir config(configFolder);
    const QString plain = config.absoluteFilePath(name);
    if (!folderOfAnother_(plain, plugin))
        return plain;
    for (int n = 2;; ++n) {
        const QString numbered = config.absoluteFilePath(QStringLiteral("%1-%2").arg(name).arg(n));
        if (!QFileInfo::exists(numbered) && !folderOfAnother_(numbered, plugin))
            return numbered;
    }
}

bool PluginManager::folderOfAnother_(const QString& folder, PluginBase* plugin)
{
    QList<QSharedPointer<PluginBase>> holders = installed_();
    for (auto it = leaving.begin(); it != leaving.end();) {
        if (const QSharedPointer<PluginBase> alive = it->toStrongRef()) {
            holders.append(alive);
            ++it;
        } else {
            it = leaving.erase(it);
        }
    }
    for (const QSharedPointer<PluginBase>& p : holders)
        if (p.data() != plugin && QDir(p->pluginPath) == QDir(folder))
            return true;
    return false;
}

bool PluginManager::copyFolder_(const QString& source, const QString& target)
{
    if (!QDir().mkpath(target))
        return false;
    const QDir from(source);
    for (const QFileInfo& entry : from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (entry.isSymLink())
            continue; // a link could lead anywhere
        const QString to = QDir(target).absoluteFilePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyFolder_(entry.absoluteFilePath(), to))
                return false;
            continue;
        }
        if (QFileInfo::exists(to) && !QFile::remove(to))
            return false;
        if (!QFile::copy(entry.absoluteFilePath(), to))
            return false;
    }
    return true;
}

bool PluginManager::removePlugin(PluginBase* plugin, bool withFiles)
{
    if (withFiles) {
        if (!plugin->isBuiltIn())
            plugin->markForRemoval();
        ignoreList.remove({plugin->pluginPath});
        const QVariant types = plugin->property("MachineTypeList");
        if (types.isValid())
            emit deletePluginMachineListSig(types.toStringList());
    }
    const QString id = plugin->uuid;
    QSharedPointer<PluginBase> owner;
    {
        QMutexLocker lock(&registryMutex);
        const auto found = registry.find(id);
        if (found != registry.end() && found.value() == plugin) {
            owner = found.value();
            registry.erase(found);
        }
    }
    if (!owner)
        owner = takePending_(plugin);
    emit removePluginSig(id);
    // Gone now, unless a conversion still holds it; its folder is then
    // trashed only when that ends, and is no place for a new plug-in.
    leaving.append(owner.toWeakRef());
    owner.reset();
    return true;
}

void PluginManager::replacePlugin(PluginBase* plugin)
{
    QList<QPair<QString, QString>> keep;
    PluginBase* old = pluginMap().value(plugin->uuid);
    if (!old)
        return;
    if (old->isBuiltIn())
        keep << qMakePair(plugin->pluginPath, old->pluginPath);
    removePlugin(old, true);
    ignoreList.add(keep);
}

bool PluginManager::isInstalledCopy_(PluginBase* plugin)
{
    // Only folders in the configuration plug-in folder are ours to discard;
    // a folder the user imported from stays.
    const QString parent = QFileInfo(QFileInfo(plugin->pluginPath).absoluteFilePath()).absolutePath();
    return !plugin->pluginPath.isEmpty() && QDir(parent) == QDir(ConfigSet::getInstance()->getPath(9, QString()));
}

bool PluginManager::isBuiltIn(PluginBase* plugin) const
{
    return plugin && plugin->isBuiltIn();
}

bool PluginManager::buildPackage(const QString& folder)
{
    return packPluginFolder(folder);
}

QStringList PluginManager::machineTypesOf(PluginBase* plugin) const
{
    return plugin ? plugin->property("MachineTypeList").toStringList() : QStringList();
}

void PluginManager::connectPrinterList(MachineListModel* printers)
{
    connect(this, &PluginManager::applyPluginNotifyOutSideSig, printers, &MachineListModel::applyPluginSlot);
    connect(this, &PluginManager::deletePluginMachineListSig, printers, &MachineListModel::deletePluginMachineListSlot);
}

void PluginManager::setPluginUiVisible(bool visible)
{
    pluginUiVisible = visible;
    emit pluginUiVisibleNotify();
}

// ------------------------------------------------------------------ suffix tables

void PluginManager::updateMachineSuffixSlot(QString machineType)
{
    inputSuffixes.clear();
    outputSuffixes.clear();
    QSet<QString> claimedIn;
    QSet<QString> claimedOut;
    for (const QSharedPointer<PluginBase>& p : installed_()) {
        const QVariant binding = p->property("BindingDevice");
        if (!binding.isValid())
            continue;
        const QStringList devices = binding.toStringList();
        if (!devices.contains(QStringLiteral("*"), Qt::CaseInsensitive)
            && !devices.contains(machineType, Qt::CaseInsensitive))
            continue;
        const int type = p->type;
        for (const QString& s : p->property("InputSuffix").toStringList()) {
            if (claimedIn.contains(s))
                continue;
            inputSuffixes[type][s] = p->description;
            claimedIn.insert(s);
        }
        bool specific = false;
        for (const QString& entry : p->property("MachineSpecifyFormat").toStringList()) {
            const QStringList parts = entry.split(':');
            if (parts.size() != 2 || !parts.contains(machineType))
                continue;
            specific = true;
            for (const QString& s : parts.at(1).split(',')) {
                if (claimedOut.contains(s))
                    continue;
                outputSuffixes[type][s] = p->description;
                claimedOut.insert(s);
            }
        }
        if (specific)
            continue;
        for (const QString& s : p->property("OutputSuffix").toStringList()) {
            if (claimedOut.contains(s))
                continue;
            outputSuffixes[type][s] = p->description;
            claimedOut.insert(s);
        }
    }
}

QList<int> PluginManager::scopeTypes_(int scope, const SuffixTable& table)
{
    // 0: every kind present, 1: the four kinds in order, else none.
    if (scope == 0)
        return table.keys();
    if (scope == 1)
        return {PluginTypeOrdinaryExec, PluginTypeOrdinaryExecAddMachine, PluginTypeTypedAddMachine,
                PluginTypeTypedExecAddMachine};
    return {};
}

QMap<QString, QString> PluginManager::collectSuffixes(int scope, const SuffixTable& table) const
{
    QMap<QString, QString> out;
    for (int t : scopeTypes_(scope, table)) {
        const auto found = table.constFind(t);
        if (found == table.constEnd())
            continue;
        for (auto it = found->constBegin(); it != found->constEnd(); ++it)
            out.insert(it.key(), it.value());
    }
    return out;
}

QStringList PluginManager::loadFilterList(int scope) const
{
    QStringList out;
    const QMap<QString, QString> all = collectSuffixes(scope, inputSuffixes);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        out << it.value() + QStringLiteral("(*.") + it.key() + ')';
    return out;
}

QString PluginManager::loadSuffixPattern(int scope) const
{
    QString out;
    const QMap<QString, QString> all = collectSuffixes(scope, inputSuffixes);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        out += QStringLiteral(" *.") + it.key();
    return out;
}

QStringList PluginManager::suffixFilterList(int scope) const
{
    QStringList out;
    const QMap<QString, QString> all = collectSuffixes(scope, outputSuffixes);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        out << it.value() + QStringLiteral("(*.") + it.key() + ')';
    return out;
}

QString PluginManager::saveSuffixPattern(int scope) const
{
    QString out;
    const QMap<QString, QString> all = collectSuffixes(scope, outputSuffixes);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        out += QStringLiteral(" *.") + it.key();
    return out;
}

QString PluginManager::suffixFilter(int scope) const
{
    return suffixFilterList(scope).join(QStringLiteral(";;"));
}

bool PluginManager::hasMachineSpecifyFormat(const QString& machineType) const
{
    for (const QSharedPointer<PluginBase>& p : installed_())
        for (const QString& entry : p->property("MachineSpecifyFormat").toStringList())
            if (entry.split(':').contains(machineType))
                return true;
    return false;
}

// ------------------------------------------------------------------ commands

QString PluginManager::commandText(int command)
{
    switch (command) {
    case CommandSave:
        return QStringLiteral("save");
    case CommandLoad:
        return QStringLiteral("load");
    case CommandMiddleSuffix:
        return QStringLiteral("getMiddleSuffix");
    default:
        return QString();
    }
}

QSharedPointer<PluginBase> PluginManager::findPlugin(int command, const QString& path) const
{
    const QVariantList arguments{commandText(command), path};
    for (const QSharedPointer<PluginBase>& p : installed_())
        if (p->canHandle(arguments))
            return p;
    return nullptr;
}

bool PluginManager::runCommand(int command, QVariantList& arguments, PluginBase* plugin)
{
    if (!plugin)
        return false;
    disconnect(this, &PluginManager::pluginRunCancelSig, plugin, &PluginBase::deRun);
    connect(this, &PluginManager::pluginRunCancelSig, plugin, &PluginBase::deRun);
    return plugin->runCommand(commandText(command), arguments);
}
