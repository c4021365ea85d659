/*
 * Takes the shared SpecificIslandInfoListModel through filling, sorting, clicking and erasing, and
 * mostly compares it as text made by tree_. The tests run in slot order and inherit the model's
 * state: the first expects the trees present at the start, and indexOfAClickedNode reads what the
 * sorting test left. Tests that fill the model call clearData, then appendIsland, then updateModel
 * before they look at the tree. The click test also follows the view of a PreviewPaiter, which the
 * model moves.
 */
#include "app/IslandInfoListModel.h"
#include "picture/PreviewPaiter.h"
#include "view/WindowOpPara.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// The island tree: its layers and islands, sorting, and clicks that zoom
// the layer preview onto an island and back.
class tst_IslandInfoListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sampleTreesOfBothLists();
    void islandsGatherUnderTheirLayer();
    void indexOfAClickedNode();
    void clicksAlternateBetweenIslandAndLayer();
    void erasedLayersLeaveTheTree_data();
    void erasedLayersLeaveTheTree();

private:
    QStringList tree_() const;
    static IslandInfo island_(const QString& layer, const QString& label, QSize box = QSize(), QPoint centre = {});
    SpecificIslandInfoListModel* model = nullptr;
};

void tst_IslandInfoListModel::initTestCase()
{
    model = SpecificIslandInfoListModel::getInstance();
    // Owned by the test object, the tester stays on the model through all the tests.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    QCOMPARE(model->roleNames().value(BasicTreeModel::NameRole), QByteArray("islandInfo"));
}

IslandInfo tst_IslandInfoListModel::island_(const QString& layer, const QString& label, QSize box,
                                                    QPoint centre)
{
    IslandInfo info;
    info.layer = layer;
    // The label is only the part after the layer: layer "12" with label "_ 0" reads "12_ 0" in the
    // tree.
    info.label = label;
    info.size = box;
    info.centreX = centre.x();
    info.centreY = centre.y();
    return info;
}

// Layer nodes with their islands in brackets.
QStringList tst_IslandInfoListModel::tree_() const
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex layer = model->index(row, 0);
        QStringList islands;
        for (int child = 0; child < model->rowCount(layer); ++child)
            islands << model->data(model->index(child, 0, layer), BasicTreeModel::NameRole).toString();
        texts << model->data(layer, BasicTreeModel::NameRole).toString() + "[" + islands.join(' ') + "]";
    }
    return texts;
}

void tst_IslandInfoListModel::sampleTreesOfBothLists()
{
    QCOMPARE(tree_(), QStringList({"1[1.1 1.2 1.3]", "2[2.1 2.2 2.3 2.4]"}));
    model->setCurrShowModeIndex(1);
    QCOMPARE(tree_(), QStringList({"11[11.-1 11.-2 11.-3]", "21[21.-1 21.-2 21.-3 21.-4]"}));
    // Later tests share this model, so the first list is put back.
    model->setCurrShowModeIndex(0);
}

void tst_IslandInfoListModel::islandsGatherUnderTheirLayer()
{
    model->clearData();
    model->appendIsland(island_("12", "_ 0"));
    model->appendIsland(island_("3", "_ 0"));
    model->appendIsland(island_("12", "_ 1"));
    model->updateModel();
    // Layers stand in the order they first came, and the second island of layer 12 joins its node
    // although layer 3 came between.
    QCOMPARE(tree_(), QStringList({"12[12_ 0 12_ 1]", "3[3_ 0]"}));
    model->sortByLayer();
    model->updateModel();
    // Layers sort as numbers, since as text "12" would come before "3". The two islands of layer
    // 12 change places as well.
    QCOMPARE(tree_(), QStringList({"3[3_ 0]", "12[12_ 1 12_ 0]"}));
    QCOMPARE(model->getCurrIndex(), -1);
}

void tst_IslandInfoListModel::indexOfAClickedNode()
{
    // Needs the tree of the test before: 3[3_ 0], 12[12_ 1 12_ 0]. Islands are counted on through
    // all layers, so 3_ 0 is 0, 12_ 1 is 1 and 12_ 0, the second child of row 1, is 2. A layer
    // node or an invalid index gives -1.
    const QModelIndex layer = model->index(1, 0);
    QCOMPARE(model->getIndex(layer), -1);
    QCOMPARE(model->getIndex(model->index(1, 0, layer)), 2);
    QCOMPARE(model->getIndex(QModelIndex()), -1);
}

void tst_IslandInfoListModel::clicksAlternateBetweenIslandAndLayer()
{
    PreviewPaiter painter;
    painter.setWidth(800);
    painter.setHeight(1000);
    painter.setLayerImageSize(400, 200, 1.0f);
    // The model knows the painter's starting view, to which the second click returns.
    QCOMPARE(model->getInitScale(), painter.getViewScale());
    QCOMPARE(model->getInitCenterPos(), painter.viewCentre());
    model->clearData();
    model->appendIsland(island_("1", "_ 0", QSize(5, 5), QPoint(1, 1)));
    model->appendIsland(island_("7", "_ 0", QSize(10, 30), QPoint(40, 60)));
    model->updateModel();
    QList<QPair<QString, int>> steps;
    const QMetaObject::Connection c = connect(WindowOpPara::getInstance(), &WindowOpPara::layerViewStepSig,
                                              [&steps](QString cmd, int count) { steps.append({cmd, count}); });
    QSignalSpy crossLine(model, &SpecificIslandInfoListModel::isNeedDrawCrossLine_Notify);

    model->setCurrSelectIndex(1);
    // Layer 7 goes out as 6, because the preview counts layers from 0.
    QCOMPARE(steps, (QList<QPair<QString, int>>{{"Set_layer", 6}}));
    QCOMPARE(painter.viewCentre(), QPointF(40, 60));
    // Four island heights fill the 1000 pixels of the item.
    QCOMPARE(painter.getViewScale(), double(0.12f));
    QVERIFY(!model->getIsNeedDrawCrossLine());

    // Choosing the same island again is not ignored: it goes back to the starting scale, turns the
    // cross line on and sends no further layer step.
    model->setCurrSelectIndex(1);
    QVERIFY(model->getIsNeedDrawCrossLine());
    QCOMPARE(painter.getViewScale(), model->getInitScale());
    QCOMPARE(steps.size(), 1);

    model->setCurrSelectIndex(1);
    // The island is 30 high, and 30 * 4 / 1000 = 0.12. The expected value is widened from float
    // because 0.12f differs from the double 0.12 by more than QCOMPARE allows.
    QCOMPARE(painter.getViewScale(), double(0.12f));
    QCOMPARE(crossLine.count(), 3);
    // The lambda holds the local steps by reference while WindowOpPara lives on, so the connection
    // must end before steps does.
    disconnect(c);
}

void tst_IslandInfoListModel::erasedLayersLeaveTheTree_data()
{
    QTest::addColumn<int>("erased"); // counted from 0, as the preview counts
    QTest::addColumn<QStringList>("tree");
    // 11 means layer 12, and both its islands go though they were not appended side by side.
    // Below, 5 means layer 6, which has none, and -1 clears all layers.
    QTest::newRow("one layer") << 11 << QStringList({"3[3_ 0]"});
    QTest::newRow("a layer without islands") << 5 << QStringList({"12[12_ 0 12_ 1]", "3[3_ 0]"});
    QTest::newRow("every layer") << -1 << QStringList();
}

void tst_IslandInfoListModel::erasedLayersLeaveTheTree()
{
    QFETCH(int, erased);
    QFETCH(QStringList, tree);
    model->clearData();
    model->appendIsland(island_("12", "_ 0"));
    model->appendIsland(island_("3", "_ 0"));
    model->appendIsland(island_("12", "_ 1"));
    model->updateModel();
    // The tree is compared without another updateModel, so the removal has to update it by itself.
    model->removeLayerIslands(erased);
    QCOMPARE(tree_(), tree);
}

QTEST_MAIN(tst_IslandInfoListModel)
#include "tst_IslandInfoListModel.moc"
