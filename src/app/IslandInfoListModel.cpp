/*
 * Holds two island lists and builds a two-level tree from the one that currShowModeIndex selects;
 * selecting an island steers the slice preview. clearData, appendIsland and sortByLayer change the
 * lists without touching the tree, so updateModel has to follow before views see the result.
 * getIndex turns a tree node into the list position that setCurrSelectIndex takes. A rebuild drops
 * the selection, because a position is meaningful just for the list it was taken from.
 */
#include "app/IslandInfoListModel.h"

#include "picture/PreviewPaiter.h"
#include "view/WindowOpPara.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// Whether the last click on the selected island went back to the whole layer.
bool zoomToggle = false;

// Text that is not a number counts as 0, so such a layer sorts ahead of layer "1".
quint64 layerNumber(const QString& layer)
{
    bool isNumber = false;
    const quint64 n = layer.toULongLong(&isNumber);
    return isNumber ? n : 0;
}
} // namespace

SpecificIslandInfoListModel* SpecificIslandInfoListModel::getInstance()
{
    static SpecificIslandInfoListModel* instance = new SpecificIslandInfoListModel();
    return instance;
}

// Pairs the two lists by position, so labels must be at least as long as layers.
QList<IslandInfo> SpecificIslandInfoListModel::sampleList_(const QStringList& layers, const QStringList& labels)
{
    QList<IslandInfo> list;
    for (int i = 0; i < layers.size(); ++i) {
        IslandInfo info;
        info.layer = layers.at(i);
        info.label = labels.at(i);
        list.append(info);
    }
    return list;
}

SpecificIslandInfoListModel::SpecificIslandInfoListModel()
{
    // Views read the tree on the GUI thread, whoever asked for the model first.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
    // Shown until the first detection replaces them.
    islandList = sampleList_({"1", "1", "1", "2", "2", "2", "2"}, {".1", ".2", ".3", ".1", ".2", ".3", ".4"});
    secondIslandList =
        sampleList_({"11", "11", "11", "21", "21", "21", "21"}, {".-1", ".-2", ".-3", ".-1", ".-2", ".-3", ".-4"});
    // No view can be attached during construction, so the tree is built here without a model
    // reset.
    rebuild_();
    // Switching the shown list needs a new tree; setCurrShowModeIndex gets it through this
    // connection and does not rebuild by itself.
    connect(this, &SpecificIslandInfoListModel::currShowModeIndex_Notify, this,
            &SpecificIslandInfoListModel::updateModel);
}

QVariant SpecificIslandInfoListModel::data(const QModelIndex& index, int role) const
{
    return nodeText(index, role);
}

QHash<int, QByteArray> SpecificIslandInfoListModel::roleNames() const
{
    return {{NameRole, "islandInfo"}};
}

const QList<IslandInfo>& SpecificIslandInfoListModel::shownList_() const
{
    // Mode 0 shows the first list, any other value the second.
    return currShowModeIndex == 0 ? islandList : secondIslandList;
}

void SpecificIslandInfoListModel::clearData()
{
    islandList.clear();
    secondIslandList.clear();
}

void SpecificIslandInfoListModel::appendIsland(const IslandInfo& info)
{
    islandList.append(info);
}

void SpecificIslandInfoListModel::sortList_(QList<IslandInfo>& list)
{
    // Reversing first lets the stable sort leave the latest appended island of a layer in front:
    // 2.1, 1.1, 2.2 becomes 2.2, 1.1, 2.1 and then 1.1, 2.2, 2.1.
    std::reverse(list.begin(), list.end());
    std::stable_sort(list.begin(), list.end(), [](const IslandInfo& a, const IslandInfo& b) {
        return layerNumber(a.layer) < layerNumber(b.layer);
    });
}

void SpecificIslandInfoListModel::sortByLayer()
{
    sortList_(islandList);
    sortList_(secondIslandList);
}

void SpecificIslandInfoListModel::updateModel()
{
    // Model indexes hold raw pointers to tree nodes, which getIndex follows. The rebuild replaces
    // those nodes, so it has to run inside a reset that makes views give up their indexes.
    beginResetModel();
    rebuild_();
    endResetModel();
}

// Islands gather under the first node of their layer, even when the list is
// not sorted; layer nodes keep the order in which their layers first occur.
void SpecificIslandInfoListModel::rebuild_()
{
    currIndex = -1;
    isNeedDrawCrossLine = false;
    if (!root)
        root = new TreeItem();
    freeTreeItem(root);
    // Islands 1.1, 2.1, 1.2 give the layer nodes 1 and 2, with 1.1 and 1.2 together under 1. A
    // layer node is added just when none matches, so an island is placed once.
    for (const IslandInfo& info : shownList_()) {
        const QString shown = info.layer + info.label;
        bool placed = false;
        for (TreeItem* layerNode : qAsConst(root->children)) {
            if (layerNode->values.value(0) == QVariant(info.layer)) {
                appendTreeItem(layerNode, shown, QString(), QString(), QString());
                placed = true;
            }
        }
        if (!placed) {
            appendTreeItem(root, info.layer, QString(), QString(), QString());
            appendTreeItem(root->children.last(), shown, QString(), QString(), QString());
        }
    }
}

int SpecificIslandInfoListModel::getIndex(QModelIndex index) const
{
    if (!index.isValid())
        return -1;
    // The node is matched by its text, not by its place in the tree. With the sample list, "2.3"
    // gives position 5 and "2" gives -1; of two islands with the same text the first is found.
    const QString text = static_cast<TreeItem*>(index.internalPointer())->values.value(0).toString();
    const QList<IslandInfo>& list = shownList_();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).layer == text)
            return -1;
        if (list.at(i).layer + list.at(i).label == text)
            return i;
    }
    return -1;
}

void SpecificIslandInfoListModel::setCurrSelectIndex(int index)
{
    PreviewPaiter* painter = PreviewPaiter::getInstance();
    if (!painter)
        return;
    // The second click on an island ends here and shows the stored initial view. It sets
    // zoomToggle, so a third click falls through and zooms onto the island again.
    if (index == currIndex && !zoomToggle) {
        zoomToggle = true;
        setIsNeedDrawCrossLine(true);
        painter->setViewCentre(initCenterPos.x(), initCenterPos.y());
        painter->setViewScale(initScale);
        painter->updateViewRect();
        painter->update();
        return;
    }
    const QList<IslandInfo>& list = shownList_();
    if (index < 0 || index >= list.size())
        return;
    setIsNeedDrawCrossLine(false);
    currIndex = index;
    zoomToggle = false;
    const IslandInfo& island = list.at(index);
    // Layer texts count from 1 and the preview steps from 0, so "12" becomes 11.
    WindowOpPara::getInstance()->layerViewStep(QStringLiteral("Set_layer"), island.layer.toInt() - 1);
    painter->setViewCentre(double(island.centreX), double(island.centreY));
    // A region four islands across (or high) fills the preview.
    const int width = island.size.width(), height = island.size.height();
    // The longer side of the island decides. A 50 wide, 20 high island in an 800 pixel wide item
    // with pixelAspect 1 gives 4 * 50 / 800 = 0.25.
    double scale;
    if (4 * height > 4 * width)
        scale = 4.0 * height / painter->itemPixelHeight();
    else
        scale = 4.0 * width / (painter->itemPixelWidth() * painter->pixelAspect);
    painter->setViewScale(double(float(scale)));
    painter->updateViewRect();
    painter->update();
}

void SpecificIslandInfoListModel::updatePreviewUI()
{
    if (PreviewPaiter* painter = PreviewPaiter::getInstance())
        painter->update();
}

void SpecificIslandInfoListModel::setInitialView(QPointF centre, double scale)
{
    initCenterPos = centre;
    initScale = scale;
    emit initScale_Notify();
}

void SpecificIslandInfoListModel::removeLayerIslands(int layer)
{
    // The argument counts layers from 0, so 4 removes the islands of layer "5"; -1 removes the
    // whole first list. The second list is left alone.
    const QString shownLayer = QString::number(layer + 1);
    const auto erased = [&](const IslandInfo& info) { return layer == -1 || info.layer == shownLayer; };
    islandList.erase(std::remove_if(islandList.begin(), islandList.end(), erased), islandList.end());
    updateModel();
}

void SpecificIslandInfoListModel::setIsNeedDrawCrossLine(bool value)
{
    isNeedDrawCrossLine = value;
    emit isNeedDrawCrossLine_Notify();
}

void SpecificIslandInfoListModel::setCurrIndex(int value)
{
    currIndex = value;
    emit currIndex_Notify();
}

void SpecificIslandInfoListModel::setInitScale(double value)
{
    initScale = value;
    emit initScale_Notify();
}

void SpecificIslandInfoListModel::setCurrShowModeIndex(int value)
{
    currShowModeIndex = value;
    emit currShowModeIndex_Notify();
}
