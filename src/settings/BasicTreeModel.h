#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QVariant>

// A node of a BasicTreeModel; owns its children.
struct TreeItem
{
    ~TreeItem();

    TreeItem* parent = nullptr;
    QList<TreeItem*> children;
    QList<QVariant> values;
};

// One-column tree model; subclasses create the root and supply data and roleNames.
class BasicTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int NameRole = Qt::UserRole + 1;

    explicit BasicTreeModel(QObject* parent = nullptr);
    ~BasicTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends a node holding the four texts; emits no model signal.
    static void appendTreeItem(TreeItem* parent, const QString& s0, const QString& s1, const QString& s2,
                               const QString& s3);
    // Deletes everything under the node; the node itself stays.
    static void freeTreeItem(TreeItem* item);

protected:
    // The shared data rule: role NameRole gives the node's first value.
    QVariant nodeText(const QModelIndex& index, int role) const;
    TreeItem* itemAt(const QModelIndex& index) const;

    TreeItem* root = nullptr;
};
