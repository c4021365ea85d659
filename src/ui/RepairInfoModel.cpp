#include "ui/RepairInfoModel.h"

#include "ui/RepairFindingsPort.h"

#include <QCoreApplication>
#include <QThread>

RepairInfoModel* RepairInfoModel::getInstance()
{
    static RepairInfoModel* instance = new RepairInfoModel();
    return instance;
}

RepairInfoModel::RepairInfoModel()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
    root = new TreeItem();
    for (TreeItem** branch : {&surfaceBranch, &edgeBranch, &holeBranch, &shellBranch}) {
        appendTreeItem(root, QString(), QString(), QString(), QString());
        *branch = root->children.last();
    }
    // Shown until the first analysis replaces it.
    appendTreeItem(shellBranch, QStringLiteral("test"), QString(), QString(), QString());
    setTitles_();
}

QVariant RepairInfoModel::data(const QModelIndex& index, int role) const
{
    return nodeText(index, role);
}

QHash<int, QByteArray> RepairInfoModel::roleNames() const
{
    QHash<int, QByteArray> roles = QAbstractItemModel::roleNames();
    roles.insert(NameRole, "name");
    return roles;
}

void RepairInfoModel::setTitles_()
{
    const auto title = [](TreeItem* branch, const QString& text) {
        branch->values = {QVariant(text.arg(branch->children.size())), QVariant(QString()), QVariant(QString()),
                          QVariant(QString())};
    };
    title(surfaceBranch, tr("Broken Surface(%1)"));
    title(edgeBranch, tr("Broken Edge(%1)"));
    title(holeBranch, tr("Broken Hole(%1)"));
    title(shellBranch, tr("Redundant Shell(%1)"));
}

void RepairInfoModel::updateRepairInfo(Findings surface, Findings edge, Findings hole, Findings shell)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, surface, edge, hole, shell] { rebuild_(surface, edge, hole, shell); });
        return;
    }
    rebuild_(surface, edge, hole, shell);
}

void RepairInfoModel::rebuild_(const Findings& surface, const Findings& edge, const Findings& hole,
                               const Findings& shell)
{
    beginResetModel();
    const QList<QPair<TreeItem*, const Findings*>> branches = {
        {surfaceBranch, &surface}, {edgeBranch, &edge}, {holeBranch, &hole}, {shellBranch, &shell}};
    for (const auto& branch : branches) {
        freeTreeItem(branch.first);
        if (*branch.second)
            for (const QString& text : **branch.second)
                appendTreeItem(branch.first, text, QString(), QString(), QString());
    }
    setTitles_();
    endResetModel();
    emit holeCount_Notify();
}

// The repair check keeps the analysed mesh and the finding groups and
// turns a click into the highlight.
void RepairInfoModel::clickIndex(QModelIndex index)
{
    TreeItem* item = itemAt(index);
    if (!item || item == root)
        return;
    const TreeItem* branches[4] = {surfaceBranch, edgeBranch, holeBranch, shellBranch};
    for (int b = 0; b < 4; ++b) {
        if (item == branches[b]) {
            RepairFindingsPort::instance()->showFinding(b, -1);
            return;
        }
        if (item->parent == branches[b]) {
            RepairFindingsPort::instance()->showFinding(b, branches[b]->children.indexOf(item));
            return;
        }
    }
}
