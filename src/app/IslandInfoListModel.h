#pragma once

#include "settings/BasicTreeModel.h"
#include "slicer/IslandInfo.h"
#include "slicer/IslandListPort.h"

#include <QVector>

// The island-information list of the island dialog: one row per island,
// shown as its layer text followed by its label. Lives on the GUI thread;
// producers on other threads hand their lists over with queued calls.
class IslandInfoListModel : public BasicTreeModel, public IslandListPort
{
    Q_OBJECT
public:
    static IslandInfoListModel* getInstance();
    explicit IslandInfoListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Empties both island lists; the shown rows stay until updateModel.
    void clearData() override;
    // Both lists in ascending numeric layer order (stable within a layer).
    void sortByLayer() override;
    // Rebuilds the rows from the first list and resets the model.
    void updateModel() override;
    // Appends to the first list; takes no lock (the caller serialises).
    void appendIsland(const IslandInfo& info) override;

    const QVector<IslandInfo>& islandList() const { return islands_; }
    const QVector<IslandInfo>& riskList() const { return risks_; }

private:
    QVector<IslandInfo> islands_;
    QVector<IslandInfo> risks_;
};
