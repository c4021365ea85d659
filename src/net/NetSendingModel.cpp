/*
 * Keeps the list of found printers and serves it to Qt views, one row per address. Each change to
 * the list runs between the matching begin and end calls, so attached views stay in step with it.
 * Removing a row moves the later ones up, so an index held from before may then name another
 * printer.
 */
#include "net/NetSendingModel.h"

NetSendingModel* NetSendingModel::getInstance()
{
    static NetSendingModel* model = new NetSendingModel;
    return model;
}

int NetSendingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : printers.size();
}

QVariant NetSendingModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index.row()))
        return QVariant();
    const Printer& printer = printers.at(index.row());
    switch (role) {
    case IpRole:
        return printer.ip;
    case DeviceNameRole:
        return printer.deviceName;
    case ModelDataRole:
        return printer.deviceName + QLatin1Char('/') + printer.ip;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> NetSendingModel::roleNames() const
{
    return {{IpRole, "IP"}, {DeviceNameRole, "deviceName"}, {ModelDataRole, "modelData"}};
}

QString NetSendingModel::deviceName(int index) const
{
    return isRow(index) ? printers.at(index).deviceName : QString();
}

void NetSendingModel::clear()
{
    beginResetModel();
    printers.clear();
    endResetModel();
}

void NetSendingModel::addPrinter(const Printer& printer)
{
    // The old entry goes first, because the new row's number is taken from the size that remains.
    removeAddress(printer.ip);
    beginInsertRows(QModelIndex(), printers.size(), printers.size());
    printers.append(printer);
    endInsertRows();
}

void NetSendingModel::removeAddress(const QString& ip)
{
    // Runs from the last row down, so a removal does not shift the rows still to be checked.
    for (int row = printers.size() - 1; row >= 0; --row) {
        if (printers.at(row).ip != ip)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        printers.removeAt(row);
        endRemoveRows();
    }
}
