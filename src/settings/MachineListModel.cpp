#include "settings/MachineListModel.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include "settings/CommandRecorderPort.h"
#include "settings/PluginCatalogPort.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"

MachineListModel* MachineListModel::getInstance()
{
    static MachineListModel* instance = new MachineListModel();
    return instance;
}

MachineListModel::MachineListModel()
{
    PluginCatalogPort::instance()->connectPrinterList(this);
}

int MachineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries.size();
}

QVariant MachineListModel::data(const QModelIndex& index, int role) const
{
    if (role != MachineNameRole || !isValidRow_(index.row()))
        return QVariant();
    return entries.at(index.row()).machineName;
}

QHash<int, QByteArray> MachineListModel::roleNames() const
{
    return {{MachineNameRole, "machineName"}};
}

void MachineListModel::rowChanged_(int row)
{
    if (isValidRow_(row))
        emit dataChanged(index(row), index(row));
}

void MachineListModel::setCurrentIndex(int row)
{
    if (!isValidRow_(row))
        return;
    currentIndex = row;
    emit currentIndex_Notify();
    ConfigSet::getInstance()->changedMachine(entries.at(row).machineName);
    rowChanged_(row);
}

QString MachineListModel::getCurrentMachineName() const
{
    return isValidRow_(currentIndex) ? entries.at(currentIndex).machineName : QString("None");
}

void MachineListModel::setCurrentMachineName(QString name)
{
    if (!isValidRow_(currentIndex))
        return;
    ConfigSet* store = ConfigSet::getInstance();
    Configuration* conf = store->findMachineConfig(entries.at(currentIndex).machineName);
    if (!conf)
        return;
    QString unique;
    {
        QMutexLocker lock(&store->mutex);
        conf->setMachineName(QString()); // its own old name does not count as taken
        unique = store->uniqueMachineName(name);
        conf->setMachineName(unique);
        conf->modified = true; // so that the new name reaches the printer's file
    }
    if (store->currentMachineConf)
        store->setGlobalConfParaS("currMachine", store->currentMachineConf->values.value("__name"));
    emit store->changeMachineTypeSig(store->getMachineConfParaS("machineType"));
    entries[currentIndex].machineName = unique;
    rowChanged_(currentIndex);
}

void MachineListModel::appendEntry_(const QString& name, const QString& type)
{
    beginInsertRows(QModelIndex(), entries.size(), entries.size());
    entries.append({name, type});
    endInsertRows();
}

void MachineListModel::appendMachine(const QString& name, const QString& type, bool select)
{
    appendEntry_(name, type);
    if (select) {
        setCurrentIndex(entries.size() - 1);
        emit count_Notify();
    }
}

void MachineListModel::selectMachineByName(const QString& name)
{
    for (int row = 0; row < entries.size(); ++row) {
        if (entries.at(row).machineName == name) {
            currentIndex = row;
            emit currentIndex_Notify();
            break;
        }
    }
    rowChanged_(currentIndex);
}

void MachineListModel::clear()
{
    beginResetModel();
    entries.clear();
    endResetModel();
}

void MachineListModel::deleteMachineByUniqueName(QString name, bool enforce)
{
    if (!QCoreApplication::instance())
        return;
    if (entries.size() <= 1 && !enforce)
        return; // the last printer goes only with its plug-in
    ConfigSet::getInstance()->deleteMachineConfig(name);
    beginResetModel();
    for (int row = 0; row < entries.size();) {
        if (entries.at(row).machineName == name)
            entries.removeAt(row);
        else
            ++row;
    }
    if (currentIndex >= entries.size())
        currentIndex = entries.size() - 1;
    endResetModel();
    setCurrentIndex(currentIndex);
    emit currentIndex_Notify();
    emit count_Notify();
}

void MachineListModel::deleteMachineByindex(int row)
{
    if (isValidRow_(row))
        deleteMachineByUniqueName(entries.at(row).machineName, false);
}

void MachineListModel::deleteCurrentMachine()
{
    if (isValidRow_(currentIndex))
        deleteMachineByUniqueName(entries.at(currentIndex).machineName, false);
}

void MachineListModel::addNewMachine(QString machineName, QString machineType, QString currProfile,
                                     double thickness)
{
    ConfigSet* store = ConfigSet::getInstance();
    // A printer without its definition has no plate and no motion values:
    // it is neither added nor selected, and the current printer stays.
    if (!store->checkMachineType(machineType))
        return;
    Configuration* conf = store->createMachineConfig(machineName, machineType);
    if (!conf)
        return;
    CommandRecorderPort::instance()->record("@createMachineIfNotExist", conf->machineName(), true);
    if (!currProfile.isEmpty()) {
        QMutexLocker lock(&store->mutex);
        conf->values.insert("currProfile", currProfile);
        if (thickness > 0)
            conf->values.insert(QString("@@%1@@layerHeight").arg(currProfile), ConfigSet::numberText(thickness));
    }
    appendEntry_(conf->machineName(), machineType);
    setCurrentIndex(entries.size() - 1);
    emit count_Notify();
    CurrentMachinePara::getInstance()->switchCurrentProfile(currProfile);
}

void MachineListModel::deletePluginMachineListSlot(QStringList machineList)
{
    QStringList doomed;
    QList<QPair<QString, QString>> kept;
    for (const QString& type : machineList) {
        for (const MachineListItem& entry : qAsConst(entries)) {
            if (entry.machineType != type)
                continue;
            doomed.append(entry.machineName);
            kept.append({type, entry.machineName.split(" *").first()});
        }
    }
    for (const QString& name : qAsConst(doomed))
        deleteMachineByUniqueName(name, true);
    backup.insert(kept);
}

void MachineListModel::applyPluginSlot(PluginBase* plugin)
{
    if (!plugin)
        return;
    QList<QPair<QString, QString>> restored;
    for (const QString& type : PluginCatalogPort::instance()->machineTypesOf(plugin)) {
        for (const QString& name : backup.take(type))
            restored.append({name, type});
    }
    for (const auto& printer : qAsConst(restored))
        addNewMachine(printer.first, printer.second, QString(), 0);
}
