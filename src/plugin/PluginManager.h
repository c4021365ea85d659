#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

#include "plugin/ExecutablePlugin.h"
#include "settings/IgnorePluginInfo.h"
#include "settings/PluginCatalogPort.h"

class PluginBase;

// The registry of installed plug-ins and their installer: loads the plug-in
// folders at start-up one at a time, imports packages, replaces and removes
// plug-ins, and answers which suffixes the plug-ins load and save for the
// current printer. GUI thread; the converter bridge looks plug-ins up from
// the job thread, under the registry's lock, and holds the one it uses, so a
// plug-in removed meanwhile lives until that conversion is done.
class PluginManager : public QObject, public PluginCatalogPort
{
    Q_OBJECT
    Q_PROPERTY(bool pluginUiVisible READ getPluginUiVisible WRITE setPluginUiVisible NOTIFY pluginUiVisibleNotify)
public:
    enum Command { CommandSave = 1, CommandLoad = 2, CommandMiddleSuffix = 3 };
    using SuffixTable = QMap<int, QMap<QString, QString>>;

    static QSharedPointer<PluginManager> getInstance();
    ~PluginManager() override;

    // Queues every sub-folder of the given folders, in order, that the ignore
    // list does not name; the queue is loaded one folder at a time.
    void scanPluginFolders(const QStringList& folders) override;
    QStringList machineTypesOf(PluginBase* plugin) const override;
    void connectPrinterList(MachineListModel* printers) override;
    bool installPackage(const QString& package) override;
    void setPluginUiVisible(bool visible) override;
    bool getPluginUiVisible() const override { return pluginUiVisible; }
    bool hasMachineSpecifyFormat(const QString& machineType) const override;
    QStringList suffixFilterList(int scope) const override;
    QString suffixFilter(int scope) const override;
    QString saveSuffixPattern(int scope) const override;

    bool loadPlugin(const QString& path, const ExecutablePlugin::ProgressCallback& callback);
    bool removePlugin(PluginBase* plugin, bool withFiles);
    void replacePlugin(PluginBase* plugin);
    bool isBuiltIn(PluginBase* plugin) const;
    // The installed plug-ins by identifier; GUI thread.
    QMap<QString, PluginBase*> pluginMap() const;
    bool buildPackage(const QString& folder);
    void setDefaultCallback(const ExecutablePlugin::ProgressCallback& callback) { defaultCallback = callback; }

    QMap<QString, QString> collectSuffixes(int scope, const SuffixTable& table) const;
    QStringList loadFilterList(int scope) const override;
    QString loadSuffixPattern(int scope) const override;
    // Any thread: the installed plug-in that handles the command for the
    // path, kept alive for as long as the caller holds it.
    QSharedPointer<PluginBase> findPlugin(int command, const QString& path) const;
    bool runCommand(int command, QVariantList& arguments, PluginBase* plugin);
    static QString commandText(int command);

    QStringList queue; // folders waiting to be loaded
    IgnorePluginInfo ignoreList;
    SuffixTable inputSuffixes;
    SuffixTable outputSuffixes;

signals:
    void useNewPluginSig(PluginBase* plugin);
    void applyPluginSig(PluginBase* plugin);
    void applyPluginNotifyOutSideSig(PluginBase* plugin);
    void applyPluginFailureSig(QString failureInfo);
    void removePluginSig(QString uuid);
    void pluginRunCancelSig();
    void pluginUiVisibleNotify();
    void deletePluginMachineListSig(QStringList machineList);

public slots:
    void updateMachineSuffixSlot(QString machineType);
    void applyPluginSlot(PluginBase* plugin);
    void waitAddPluginSlot();

private:
    PluginManager();
    static bool isInstalledCopy_(PluginBase* plugin);
    // The owner of a plug-in this manager made; the last holder off the GUI
    // thread hands the deletion to the plug-in's thread.
    static QSharedPointer<PluginBase> own_(PluginBase* plugin);
    // The owner of a plug-in that waits for the user's answer or for its
    // installation, taken out of the waiting list (or made, for one given
    // from outside).
    QSharedPointer<PluginBase> takePending_(PluginBase* plugin);
    QList<QSharedPointer<PluginBase>> installed_() const;
    void refuse_(QSharedPointer<PluginBase> plugin, const QString& failure, const QString& message);
    void askRepeat_(PluginBase* plugin);
    void askGiveUp_(PluginBase* plugin);
    [[nodiscard]] bool copyIntoConfigFolder_(PluginBase* plugin, QString* installed);
    [[nodiscard]] static bool copyFolder_(const QString& source, const QString& target);
    // Where in the configuration plug-in folder a plug-in is installed: the
    // given name, or that name numbered when another plug-in lives there.
    QString installFolderFor_(const QString& configFolder, const QString& name, PluginBase* plugin);
    // Another plug-in, installed or removed but still held by a conversion,
    // lives in the folder.
    bool folderOfAnother_(const QString& folder, PluginBase* plugin);
    void announceMachineType_();
    static QList<int> scopeTypes_(int scope, const SuffixTable& table);

    // Written on the GUI thread under the lock; read under it from any thread.
    QMap<QString, QSharedPointer<PluginBase>> registry;
    mutable QMutex registryMutex;
    // Made, not installed yet: waiting for the user's answer or installation.
    QHash<PluginBase*, QSharedPointer<PluginBase>> pending;
    // Removed plug-ins, alive while a conversion holds them; GUI thread.
    QList<QWeakPointer<PluginBase>> leaving;
    ExecutablePlugin::ProgressCallback defaultCallback;
    bool pluginUiVisible = false;
};
