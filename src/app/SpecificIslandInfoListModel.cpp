#include "app/SpecificIslandInfoListModel.h"

#include <QCoreApplication>

#include <algorithm>

SpecificIslandInfoListModel* SpecificIslandInfoListModel::getInstance()
{
    static SpecificIslandInfoListModel* instance = new SpecificIslandInfoListModel();
    return instance;
}

SpecificIslandInfoListModel::SpecificIslandInfoListModel(QObject* parent) : BasicTreeModel(parent)
{
    root = new TreeItem();
    // Views read the rows on the GUI thread, whoever asked for the model first.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

QVariant SpecificIslandInfoListModel::data(const QModelIndex& index, int role) const
{
    return nodeText(index, role);
}

QHash<int, QByteArray> SpecificIslandInfoListModel::roleNames() const
{
    return {{NameRole, "name"}};
}

void SpecificIslandInfoListModel::clearData()
{
    islands_.clear();
    risks_.clear();
}

void SpecificIslandInfoListModel::sortByLayer()
{
    const auto byLayer = [](const IslandInfo& a, const IslandInfo& b) { return a.layer.toInt() < b.layer.toInt(); };
    std::stable_sort(islands_.begin(), islands_.end(), byLayer);
    std::stable_sort(risks_.begin(), risks_.end(), byLayer);
}

void SpecificIslandInfoListModel::updateModel()
{
    beginResetModel();
    freeTreeItem(root);
    for (const IslandInfo& info : islands_)
        appendTreeItem(root, info.layer + info.label,
                       QStringLiteral("%1x%2").arg(info.size.width()).arg(info.size.height()),
                       QString::number(info.centreX), QString::number(info.centreY));
    endResetModel();
}

void SpecificIslandInfoListModel::appendIsland(const IslandInfo& info)
{
    islands_.append(info);
}
