#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QStringList>

#include "settings/IgnorePluginInfo.h"
#include "settings/PluginCatalogPort.h"

class PluginBase;

// The registry of installed plug-ins. Start-up hands it the plug-in folders;
// folders on the ignore list are left out.
class PluginManager : public QObject, public PluginCatalogPort
{
    Q_OBJECT
public:
    static QSharedPointer<PluginManager> getInstance();

    // Queues every sub-folder of the given folders, in order, that the ignore
    // list does not name; the queue is loaded one folder at a time.
    void scanPluginFolders(const QStringList& folders) override;
    QStringList machineTypesOf(PluginBase* plugin) const override;
    void connectPrinterList(MachineListModel* printers) override;

    QStringList queue; // folders waiting to be loaded
    IgnorePluginInfo ignoreList;

signals:
    void applyPluginNotifyOutSideSig(PluginBase* plugin);
    void deletePluginMachineListSig(QStringList machineList);

private:
    PluginManager() = default;
};
