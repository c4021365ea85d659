#include "app/IslandInfoListModel.h"

#include <QCoreApplication>

#include <algorithm>

IslandInfoListModel* IslandInfoListModel::getInstance()
{
    static IslandInfoListModel* instance = new IslandInfoListModel();
    return instance;
}

IslandInfoListModel::IslandInfoListModel(QObject* parent) : BasicTreeModel(parent)
{
    root = new TreeItem();
    // Views read the rows on the GUI thread, whoever asked for the model first.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

QVariant IslandInfoListModel::data(const QModelIndex& index, int role) const
{
    return nodeText(index, role);
}

QHash<int, QByteArray> IslandInfoListModel::roleNames() const
{
    return {{NameRole, "name"}};
}

void IslandInfoListModel::clearData()
{
    islands_.clear();
    risks_.clear();
}

void IslandInfoListModel::sortByLayer()
{
    const auto byLayer = [](const IslandInfo& a, const IslandInfo& b) { return a.layer.toInt() < b.layer.toInt(); };
    std::stable_sort(islands_.begin(), islands_.end(), byLayer);
    std::stable_sort(risks_.begin(), risks_.end(), byLayer);
}

void IslandInfoListModel::updateModel()
{
    beginResetModel();
    freeTreeItem(root);
    for (const IslandInfo& info : islands_)
        appendTreeItem(root, info.layer + info.label,
                       QStringLiteral("%1x%2").arg(info.size.width()).arg(info.size.height()),
                       QString::number(info.centreX), QString::number(info.centreY));
    endResetModel();
}

void IslandInfoListModel::appendIsland(const IslandInfo& info)
{
    islands_.append(info);
}
