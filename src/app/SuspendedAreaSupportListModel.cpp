#include "app/SuspendedAreaSupportListModel.h"

#include <algorithm>

#include "app/AppLog.h"
#include "settings/ConfigSet.h"

namespace {

// Choosing the shown area again flips between the area and its whole model;
// this remembers which of the two the last repeat showed.
bool sameAreaChosenAgain = false;

} // namespace

SuspendedAreaSupportListModel::SuspendedAreaSupportListModel(QObject* parent) : BasicTreeModel(parent)
{
    root = new TreeItem;
}

QVariant SuspendedAreaSupportListModel::data(const QModelIndex& index, int role) const
{
    return nodeText(index, role);
}

QHash<int, QByteArray> SuspendedAreaSupportListModel::roleNames() const
{
    return {{NameRole, "name"}};
}

void SuspendedAreaSupportListModel::setCurrModelUniqueName(const QString& name)
{
    currModelUniqueName = name;
    emit currModelUniqueName_Notify();
}

void SuspendedAreaSupportListModel::setOverallPartView(bool value)
{
    overallPartView = value;
    emit overallPartView_Notify();
}

void SuspendedAreaSupportListModel::setCurrIndex(int index)
{
    currIndex = index;
    emit currIndex_Notify();
}

void SuspendedAreaSupportListModel::setCurrShowModeIndex(int index)
{
    const bool otherList = (index == 0) != (currShowModeIndex == 0);
    currShowModeIndex = index;
    if (otherList)
        rebuildTree_();
    emit currShowModeIndex_Notify();
}

const QVector<SuspendedAreaSupportListModel::AreaRecord>& SuspendedAreaSupportListModel::activeAreas_() const
{
    return areaLists[currShowModeIndex == 0 ? 0 : 1];
}

void SuspendedAreaSupportListModel::setAreas(int listIndex, const QVector<AreaRecord>& areas)
{
    const int slot = listIndex == 0 ? 0 : 1;
    areaLists[slot] = areas;
    if (&areaLists[slot] == &activeAreas_())
        rebuildTree_();
}

void SuspendedAreaSupportListModel::rebuildTree_()
{
    beginResetModel();
    freeTreeItem(root);
    for (const AreaRecord& area : activeAreas_()) {
        TreeItem* modelRow = nullptr;
        for (TreeItem* row : root->children) {
            if (row->values.value(0).toString() == area.modelName)
                modelRow = row;
        }
        if (!modelRow) {
            appendTreeItem(root, area.modelName, QString(), QString(), QString());
            modelRow = root->children.last();
        }
        appendTreeItem(modelRow, area.areaKey, area.modelName, QString(), QString());
    }
    endResetModel();
}

int SuspendedAreaSupportListModel::getIndex(QModelIndex index) const
{
    if (!index.isValid())
        return -1;
    const TreeItem* node = itemAt(index);
    const QString key = node->values.isEmpty() ? QString() : node->values.first().toString();
    const QVector<AreaRecord>& areas = activeAreas_();
    for (int i = 0; i < areas.size(); ++i) {
        if (areas[i].modelName == key)
            return -1;
        if (areas[i].areaKey == key)
            return i;
    }
    return -1;
}

void SuspendedAreaSupportListModel::setCurrSelectIndex(int index, bool multi, int startIndex)
{
    const QVector<AreaRecord>& areas = activeAreas_();
    if (index < 0 || index >= areas.size()) {
        setCurrModelUniqueName(QString());
        return;
    }
    setCurrModelUniqueName(areas[index].modelName);
    if (multi) {
        selected.append(areas[index].modelName);
    } else {
        selected.clear();
        const int last = std::min(int(std::max(index, startIndex)), int(areas.size()) - 1);
        for (int i = std::max(0, std::min(index, startIndex)); i <= last; ++i)
            selected.append(areas[i].modelName);
    }
    qCDebug(appLog) << "select " << index << multi << startIndex;
    if (ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("suspendedSupportSwitchViewMode")) !=
        QLatin1String("1"))
        return;
    if (index == currIndex && !sameAreaChosenAgain) {
        sameAreaChosenAgain = true;
        overallPartView = true;
    } else {
        sameAreaChosenAgain = false;
        setCurrIndex(index);
        overallPartView = false;
    }
    emit overallPartView_Notify();
}
