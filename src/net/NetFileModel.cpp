#include "net/NetFileModel.h"

NetFileModel* NetFileModel::getInstance()
{
    static NetFileModel* model = new NetFileModel;
    return model;
}

int NetFileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : files.size();
}

QVariant NetFileModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index.row()))
        return QVariant();
    const Entry& entry = files.at(index.row());
    if (role == FileNameRole)
        return entry.fileName;
    if (role == FileSizeRole)
        return entry.fileSize;
    return QVariant();
}

QHash<int, QByteArray> NetFileModel::roleNames() const
{
    return {{FileNameRole, "fileName"}, {FileSizeRole, "fileSize"}};
}

QString NetFileModel::fileName(int index) const
{
    return isRow(index) ? files.at(index).fileName : QString();
}

qint64 NetFileModel::fileSize(int index) const
{
    return isRow(index) ? files.at(index).fileSize : -1;
}

void NetFileModel::clear()
{
    beginResetModel();
    files.clear();
    endResetModel();
}

void NetFileModel::addFile(const QString& name, qint64 size)
{
    for (int row = files.size() - 1; row >= 0; --row) {
        if (files.at(row).fileName != name)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        files.removeAt(row);
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), files.size(), files.size());
    files.append({name, size});
    endInsertRows();
}
