#include "plugin/PluginManager.h"

#include "plugin/PluginBase.h"
#include "settings/MachineListModel.h"

#include <QDir>

QSharedPointer<PluginManager> PluginManager::getInstance()
{
    static QSharedPointer<PluginManager> instance(new PluginManager());
    return instance;
}

void PluginManager::scanPluginFolders(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : names) {
            const QString path = QDir(dir.absoluteFilePath(name)).absolutePath();
            if (!ignoreList.contains(path))
                queue.append(path);
        }
    }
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
