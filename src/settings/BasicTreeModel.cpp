/*
 * Serves Qt views straight from a tree of heap nodes. A valid index carries its node's pointer,
 * and an invalid one stands for the root, which is never a row itself; itemAt translates one way,
 * index and parent the other. Deleting the root frees the whole tree through the node destructors.
 * The static helpers change nodes without notifying views, so the caller has to announce the
 * change and drop indexes to freed nodes.
 */
#include "settings/BasicTreeModel.h"

TreeItem::~TreeItem()
{
    qDeleteAll(children);
}

BasicTreeModel::BasicTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

BasicTreeModel::~BasicTreeModel()
{
    delete root;
}

TreeItem* BasicTreeModel::itemAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TreeItem*>(index.internalPointer()) : root;
}

QModelIndex BasicTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const TreeItem* node = itemAt(parent);
    if (!node || row < 0 || row >= node->children.size() || !node->children.at(row))
        return QModelIndex();
    return createIndex(row, column, node->children.at(row));
}

QModelIndex BasicTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    TreeItem* up = static_cast<TreeItem*>(child.internalPointer())->parent;
    // Top-level nodes hang under the root, which has no index, so their parent is reported as
    // invalid.
    if (!up || up == root)
        return QModelIndex();
    // An index needs the parent's own place among its siblings, not the child's row.
    const int row = up->parent ? up->parent->children.indexOf(up) : 0;
    return createIndex(row, 0, up);
}

int BasicTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const TreeItem* node = itemAt(parent);
    return node ? node->children.size() : 0;
}

int BasicTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

Qt::ItemFlags BasicTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant BasicTreeModel::nodeText(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != NameRole)
        return QVariant();
    const TreeItem* node = static_cast<TreeItem*>(index.internalPointer());
    return node->values.isEmpty() ? QVariant() : node->values.first();
}

void BasicTreeModel::appendTreeItem(TreeItem* parent, const QString& s0, const QString& s1, const QString& s2,
                                    const QString& s3)
{
    auto* item = new TreeItem;
    item->values = {QVariant(s0), QVariant(s1), QVariant(s2), QVariant(s3)};
    item->parent = parent;
    parent->children.append(item);
}

void BasicTreeModel::freeTreeItem(TreeItem* item)
{
    qDeleteAll(item->children);
    // qDeleteAll leaves the dangling pointers in the list, and this node lives on, so they must be
    // removed or its destructor would delete them again.
    item->children.clear();
}
