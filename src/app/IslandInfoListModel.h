#pragma once

#include <QList>
#include <QPointF>

#include "settings/BasicTreeModel.h"
#include "slicer/IslandInfo.h"
#include "slicer/IslandListPort.h"

// The islands the island detection found, as a tree: one node per layer with
// islands, one child per island ("<layer><label>"). Clicking an island moves
// the slice preview to its layer and zooms onto it; clicking it again shows
// the whole layer with a cross line at the island. One per process; the tree
// and the lists belong to the GUI thread (the detection hands its results
// over with queued calls).
class SpecificIslandInfoListModel : public BasicTreeModel, public IslandListPort
{
    Q_OBJECT
    Q_PROPERTY(bool isNeedDrawCrossLine READ getIsNeedDrawCrossLine WRITE setIsNeedDrawCrossLine NOTIFY
                   isNeedDrawCrossLine_Notify)
    Q_PROPERTY(int currIndex READ getCurrIndex WRITE setCurrIndex NOTIFY currIndex_Notify)
    Q_PROPERTY(double initScale READ getInitScale WRITE setInitScale NOTIFY initScale_Notify)
    Q_PROPERTY(QPointF initCenterPos READ getInitCenterPos WRITE setInitCenterPos NOTIFY initCenterPos_Notify)
    Q_PROPERTY(int currShowModeIndex READ getCurrShowModeIndex WRITE setCurrShowModeIndex NOTIFY
                   currShowModeIndex_Notify)
public:
    static SpecificIslandInfoListModel* getInstance();

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Empties both lists; the tree stays until updateModel.
    void clearData() override;
    // Both lists in ascending numeric layer order; islands of one layer come
    // out most recently appended first.
    void sortByLayer() override;
    // Rebuilds the tree from the list on show.
    void updateModel() override;
    // Appends to the first list; takes no lock (the caller serialises).
    void appendIsland(const IslandInfo& info) override;
    void setInitialView(QPointF centre, double scale) override;
    // Drops the erased islands from the first list and rebuilds the tree.
    void removeLayerIslands(int layer) override;

    bool getIsNeedDrawCrossLine() const { return isNeedDrawCrossLine; }
    void setIsNeedDrawCrossLine(bool value);
    int getCurrIndex() const { return currIndex; }
    void setCurrIndex(int value);
    double getInitScale() const { return initScale; }
    void setInitScale(double value);
    QPointF getInitCenterPos() const { return initCenterPos; }
    // Stores only: the preview sets it together with the scale, which announces both.
    void setInitCenterPos(QPointF value) { initCenterPos = value; }
    int getCurrShowModeIndex() const { return currShowModeIndex; }
    void setCurrShowModeIndex(int value);

    // The list position of a clicked island node; -1 for a layer node.
    Q_INVOKABLE int getIndex(QModelIndex index) const;
    // Zooms the preview onto the island, or back to the whole layer when it
    // is the selected island clicked again.
    Q_INVOKABLE void setCurrSelectIndex(int index);
    Q_INVOKABLE void updatePreviewUI();

    QList<IslandInfo> islandList;
    QList<IslandInfo> secondIslandList;

signals:
    void isNeedDrawCrossLine_Notify();
    void currIndex_Notify();
    void initScale_Notify();
    void initCenterPos_Notify();
    void currShowModeIndex_Notify();

private:
    SpecificIslandInfoListModel();
    const QList<IslandInfo>& shownList_() const;
    void rebuild_();
    static void sortList_(QList<IslandInfo>& list);
    static QList<IslandInfo> sampleList_(const QStringList& layers, const QStringList& labels);

    double initScale = 0.0;
    bool isNeedDrawCrossLine = false;
    int currIndex = -1;
    int currShowModeIndex = 0;
    QPointF initCenterPos;
};
