/*
 * Presents one command container to QML views as a flat, read-only list. Setting uniqueId asks
 * IconContainerManage for that container's list and keeps a borrowed pointer to it; rowCount and
 * data then read through the pointer on each call, so nothing is copied into the model. Until a
 * known container is set the pointer is null and the model has no rows.
 */
#include "app/IconContainerModel.h"

#include "app/AppLog.h"
#include "app/IconContainerManage.h"
#include "core/DiagnosticLines.h"

IconContainerModel::IconContainerModel(QObject* parent) : QAbstractListModel(parent) {}

int IconContainerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !items ? 0 : items->size();
}

QVariant IconContainerModel::data(const QModelIndex& index, int role) const
{
    // The list belongs to the manager and can change between two reads, so the row is checked
    // against its present size.
    if (!items || !index.isValid() || index.row() >= items->size())
        return QVariant();
    const IconItem& item = items->at(index.row());
    switch (role) {
    case BaseUrlRole:
        return item.baseUrl;
    case SelectUrlRole:
        return item.selectUrl;
    case RawTextRole:
        return item.rawText;
    case ItemIdRole:
        return item.itemId;
    case ImageTitleRole:
        return item.imageTitle;
    case DetailedTextRole:
        return item.detailedText;
    case ImageModeRole:
        return item.imageMode;
    case ImageModeSizeRole:
        return item.imageMode.size();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> IconContainerModel::roleNames() const
{
    return {
        {BaseUrlRole, "baseUrl"},
        {SelectUrlRole, "selectUrl"},
        {RawTextRole, "rawText"},
        {ItemIdRole, "itemId"},
        {ImageTitleRole, "imageTitle"},
        {DetailedTextRole, "detailedText"},
        {ImageModeRole, "imageMode"},
        {ImageModeSizeRole, "imageModeSize"},
    };
}

void IconContainerModel::set_uniqueId(const QString& id)
{
    uniqueId = id;
    const QList<IconItem>* attached = IconContainerManage::getInstance()->container(id);
    if (!attached) {
        VOLMIRAX_ERROR_LINE("IconContainerModel::set_uniqueId");
        qCWarning(appLog) << "unknow uniqueId:" << id;
    }
    // The rows change with the container: views must read them afresh.
    beginResetModel();
    // The pointer is swapped between the two reset calls, so views drop their old rows before the
    // new list is read.
    items = attached;
    endResetModel();
}
