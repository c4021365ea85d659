#pragma once

#include <QStringList>

#include <optional>

#include "settings/BasicTreeModel.h"

// The findings of the mesh-repair analysis as the repair page's tree: four
// branches (broken surface, broken edges, broken holes, redundant shells),
// each titled with its number of findings and holding one child per
// finding, the decimal number of the finding's group. One per process, GUI
// thread only.
class RepairInfoModel : public BasicTreeModel
{
    Q_OBJECT
    // How many holes the last check found, for the panel's repair button.
    Q_PROPERTY(int holeCount READ holeCount NOTIFY holeCount_Notify)
public:
    using Findings = std::optional<QStringList>;

    static RepairInfoModel* getInstance();

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rebuilds the four branches from the lists given (an absent list leaves
    // its branch empty). Callable from any thread: the rebuild runs on the
    // GUI thread with copies of the lists.
    void updateRepairInfo(Findings surface, Findings edge, Findings hole, Findings shell);

    // A click on a node of the tree.
    Q_INVOKABLE void clickIndex(QModelIndex index);

    int holeCount() const { return holeBranch ? int(holeBranch->children.size()) : 0; }

    TreeItem* surfaceBranch = nullptr;
    TreeItem* edgeBranch = nullptr;
    TreeItem* holeBranch = nullptr;
    TreeItem* shellBranch = nullptr;

signals:
    void holeCount_Notify();

private:
    RepairInfoModel();
    void rebuild_(const Findings& surface, const Findings& edge, const Findings& hole, const Findings& shell);
    void setTitles_();
};
