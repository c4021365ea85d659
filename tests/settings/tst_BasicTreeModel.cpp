/*
 * Checks the structure, flags and texts of BasicTreeModel on trees of at most two levels. A small
 * subclass supplies the root and refills it from a map of group names to child names; the tests
 * then read the result back through model indexes. createRoot() has to come before the first
 * rebuild(), and without a root the model must answer as an empty one.
 */
#include <QAbstractItemModelTester>
#include <QTest>

#include "settings/BasicTreeModel.h"

// A minimal subclass: the base leaves the root and data to its subclasses.
class TwoLevelTree : public BasicTreeModel
{
public:
    QVariant data(const QModelIndex& index, int role) const override { return nodeText(index, role); }
    void createRoot() { root = new TreeItem; }
    TreeItem* rootItem() const { return root; }
    // Builds an index for column 1 by hand, carrying the same node as the row's first column, to
    // ask the model about a column other than 0.
    QModelIndex secondColumn(int row) const { return createIndex(row, 1, root->children.at(row)); }
    // The root must outlive freeTreeItem(), because new nodes are appended to it at once. QMap
    // iterates in key order, so "A" becomes row 0 and "B" row 1.
    void rebuild(const QMap<QString, QStringList>& groups)
    {
        beginResetModel();
        freeTreeItem(root);
        for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
            appendTreeItem(root, it.key(), "", "", "");
            for (const QString& child : it.value())
                appendTreeItem(root->children.last(), child, "", "", "");
        }
        endResetModel();
    }
};

class TestBasicTreeModel : public QObject
{
    Q_OBJECT
private slots:
    void withoutRootThereAreNoRows();
    void structure();
    void dataRule();
    void freeingTheRootEmptiesTheModel();
};

void TestBasicTreeModel::withoutRootThereAreNoRows()
{
    TwoLevelTree tree;
    QCOMPARE(tree.rowCount(), 0);
    QVERIFY(!tree.index(0, 0).isValid());
    QCOMPARE(tree.columnCount(), 1);
}

void TestBasicTreeModel::structure()
{
    TwoLevelTree tree;
    tree.createRoot();
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Runs with the tester attached, so the reset is checked too.
    tree.rebuild({{"A", {"a1", "a2"}}, {"B", {"b1"}}});

    QCOMPARE(tree.rowCount(), 2);
    const QModelIndex b = tree.index(1, 0);
    QCOMPARE(tree.rowCount(b), 1);
    QVERIFY(!tree.parent(b).isValid());
    const QModelIndex b1 = tree.index(0, 0, b);
    QCOMPARE(tree.parent(b1), b);
    QCOMPARE(tree.parent(b1).row(), 1);
    QVERIFY(!tree.index(2, 0).isValid());
    QVERIFY(!tree.index(-1, 0).isValid());
    QVERIFY(!tree.index(5, 0, b).isValid());
    // "A" has two children, yet only its column 0 may report them.
    QCOMPARE(tree.rowCount(tree.secondColumn(0)), 0);
    // 33 is ItemIsEnabled (32) plus ItemIsSelectable (1).
    QCOMPARE(int(tree.flags(b1)), 33);
    QCOMPARE(int(tree.flags(QModelIndex())), 0);
}

void TestBasicTreeModel::dataRule()
{
    TwoLevelTree tree;
    tree.createRoot();
    tree.rebuild({{"A", {"a1"}}});
    const QModelIndex a1 = tree.index(0, 0, tree.index(0, 0));
    QCOMPARE(tree.data(a1, BasicTreeModel::NameRole).toString(), QString("a1"));
    QVERIFY(!tree.data(a1, Qt::DisplayRole).isValid());
    QVERIFY(!tree.data(QModelIndex(), BasicTreeModel::NameRole).isValid());

    // A node without texts must give an invalid value, not a read past the end.
    tree.rootItem()->children.first()->values.clear();
    QVERIFY(!tree.data(tree.index(0, 0), BasicTreeModel::NameRole).isValid());
}

void TestBasicTreeModel::freeingTheRootEmptiesTheModel()
{
    TwoLevelTree tree;
    tree.createRoot();
    tree.rebuild({{"A", {"a1"}}});
    // An empty map removes the nodes but leaves a root that can be filled again.
    tree.rebuild({});
    QCOMPARE(tree.rowCount(), 0);
    tree.rebuild({{"C", {}}});
    QCOMPARE(tree.rowCount(), 1);
    QCOMPARE(tree.data(tree.index(0, 0), BasicTreeModel::NameRole).toString(), QString("C"));
}

QTEST_GUILESS_MAIN(TestBasicTreeModel)
#include "tst_BasicTreeModel.moc"
