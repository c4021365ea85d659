#include "net/PreviewMachineListModel.h"

#include "net/NetSending.h"
#include "net/NetSendingModel.h"
#include "net/NetSendingPreview.h"

PreviewMachineListModel* PreviewMachineListModel::getInstance()
{
    static PreviewMachineListModel* model = new PreviewMachineListModel;
    return model;
}

PreviewMachineListModel::PreviewMachineListModel() : marks(3, '\0'), sender(NetSending::getInstance())
{
    for (const char* ip : {"46", "47", "48"})
        machines.append({QStringLiteral("45"), QString(), QStringLiteral("47"), QLatin1String(ip)});
    connect(sender, &NetSending::previewMachineListModelSignal, this, &PreviewMachineListModel::upDataSlot);
}

int PreviewMachineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : machines.size();
}

QVariant PreviewMachineListModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index.row()))
        return QVariant();
    const Machine& machine = machines.at(index.row());
    switch (role) {
    case MachineNameRole:
        return machine.name;
    case StateRole:
        return machine.state;
    case UseAndResidueRole:
        return machine.useAndResidue;
    case IpRole:
        return machine.ip;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> PreviewMachineListModel::roleNames() const
{
    return {{MachineNameRole, "previewMachineName"},
            {StateRole, "previewStateStr"},
            {UseAndResidueRole, "previewUseAndResidue"},
            {IpRole, "previewIpStr"}};
}

void PreviewMachineListModel::clear()
{
    beginResetModel();
    machines.clear();
    marks.clear();
    endResetModel();
}

void PreviewMachineListModel::indexSelect(int index, bool flag)
{
    if (isRow(index))
        marks[index] = flag ? 1 : 0;
}

void PreviewMachineListModel::setCurrSelectRow(int index)
{
    currentRow = index;
    sender->setCurrentIpIndex(index);
}

void PreviewMachineListModel::renameDevice(QString newName, int index)
{
    if (isRow(index)) {
        machines[index].name = newName;
        emit dataChanged(this->index(index), this->index(index), {MachineNameRole});
    }
    sender->renameDevice(newName);
}

void PreviewMachineListModel::deleteMachine(int index)
{
    QStringList addresses;
    if (isRow(index) && !marks.at(index))
        addresses << machines.at(index).ip;
    for (int row = 0; row < machines.size(); ++row) {
        if (!marks.at(row))
            continue;
        marks[row] = 0;
        addresses << machines.at(row).ip;
    }
    for (const QString& ip : addresses) {
        NetSendingModel::getInstance()->removeAddress(ip);
        removeAddress_(ip);
    }
}

void PreviewMachineListModel::removeAddress_(const QString& ip)
{
    for (int row = machines.size() - 1; row >= 0; --row) {
        if (machines.at(row).ip != ip)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        machines.removeAt(row);
        marks.remove(row, 1);
        endRemoveRows();
    }
}

void PreviewMachineListModel::connectMachine()
{
    for (int row = 0; row < machines.size(); ++row)
        if (marks.at(row))
            if (!sender->sendingCmdTo("M4001", QStringLiteral("start"), QHostAddress(machines.at(row).ip)))
                return;
}

void PreviewMachineListModel::upDataSlot()
{
    if (sender->currentOperation() != QLatin1String("getFilePreview"))
        return;
    showValuesOf(sender->heldPreviewBytes());
}

void PreviewMachineListModel::showValuesOf(const QByteArray& header)
{
    NetSendingPreview::Values values;
    values.liftHeight = liftHeight;
    values.liftSpeed = liftSpeed;
    values.dropSpeed = dropSpeed;
    if (!NetSendingPreview::readValues(header, &values))
        return;
    liftHeight = values.liftHeight;
    emit previewLayerLiftHeight_Notify();
    liftSpeed = values.liftSpeed;
    emit previewLayerLiftSpeed_Notify();
    dropSpeed = values.dropSpeed;
    emit previewLayerDropSpeed_Notify();
    bottomExposureTime = values.bottomExposureTime;
    emit previewBottomExposureTime_Notify();
    exposureTime = values.exposureTime;
    emit previewExposureTime_Notify();
    layerHeight = values.layerHeight;
    emit previewLayerHeight_Notify();
}
