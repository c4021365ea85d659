/*
 * Tests the list of layers behind the designer: how layers are created, stacked, coloured, edited,
 * and deleted, and how the current index and the current layer stay in step. The model is one
 * object for the whole program, so init() brings it back to an empty list with index -1. Asking
 * for the current layer creates one on demand, and many tests start that way. No editor item is
 * created here, which one test uses to check the selection tools without one.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"

class TestPictureLayerListModel : public QObject
{
    Q_OBJECT
public:
    // Set before the model is first fetched, so settings looked up through XDG_CONFIG_HOME come
    // from the temporary directory.
    TestPictureLayerListModel() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void init();
    void firstLayerComesWithTheFirstUse();
    void newLayerStacksOnTheCurrentOne();
    void coloursCycleThroughTheTable();
    void clearKeepsTheIndex();
    void indexBelowTheListStillGivesALayer();
    void rolesDescribeTheLayers();
    void paintSizeFollowsThePlate_data();
    void paintSizeFollowsThePlate();
    void withoutAnEditorSelectionToolsDoNothing();
    void deletingLayersMovesTheCurrentDown();
    void layerValuesNeedACurrentLayer();
    void layerHeightCarriesToTheNextLayer();
    void layerEditsOutsideTheListDoNothing();
    void recolouringTakesTheItemsAlong();

private:
    QTemporaryDir home;
};

void TestPictureLayerListModel::init()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->clear();
    // Has to be done apart from clear(), which leaves the index as it was.
    model->set_currentLayerIndex(-1);
}

void TestPictureLayerListModel::firstLayerComesWithTheFirstUse()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    QCOMPARE(model->rowCount(), 0);
    PictureLayer* layer = model->currLayer();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->currentLayerIndex, 0);
    QCOMPARE(model->currentLayer, layer);
    QCOMPARE(layer->name, QString("layer 1"));
    QCOMPARE(layer->color, QColor("#000000"));
    QCOMPARE(layer->z, 0.0);
    // The height of a new layer follows the last height set on the model. This value of 3 holds
    // only as long as other tests put it back.
    QCOMPARE(layer->height, 3.0);
    QCOMPARE(model->currLayer(), layer);
}

void TestPictureLayerListModel::newLayerStacksOnTheCurrentOne()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureLayer* first = model->currLayer();
    model->addNewLayer();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->currentLayerIndex, 1);
    PictureLayer* second = model->layers.at(1);
    QCOMPARE(model->currentLayer, second);
    QCOMPARE(second->name, QString("layer 2"));
    // The new layer sits on top of the current one: 0 + 3 = 3.
    QCOMPARE(second->z, first->z + first->height);
    QCOMPARE(second->color, QColor("#aa0000"));
    QCOMPARE(model->color, QColor("#aa0000"));
}

void TestPictureLayerListModel::coloursCycleThroughTheTable()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    // The list is empty at first, so 13 calls fill the indices 0 to 12. Index 12 is black again
    // like index 0, so the colours repeat after twelve.
    for (int i = 0; i < 13; ++i)
        model->addNewLayer();
    QCOMPARE(model->layers.at(6)->color, QColor("#00ff00"));
    QCOMPARE(model->layers.at(7)->color, QColor("#aaff00"));
    QCOMPARE(model->layers.at(12)->color, QColor("#000000"));
}

void TestPictureLayerListModel::clearKeepsTheIndex()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->currLayer()->items.append(new PictureItem(PictureItem::polygon));
    model->addNewLayer();
    model->clear();
    QCOMPARE(model->rowCount(), 0);
    // After clearing, the index still says 1 while no layer exists and currentLayer is null. The
    // index alone does not prove that there is a layer; currLayer() repairs this by making one and
    // setting the index to 0.
    QCOMPARE(model->currentLayerIndex, 1);
    QVERIFY(!model->currentLayer);
    PictureLayer* fresh = model->currLayer();
    QCOMPARE(model->currentLayerIndex, 0);
    QCOMPARE(fresh->name, QString("layer 1"));
}

// QML may write any index; program code asking for the current layer must
// still get one.
void TestPictureLayerListModel::indexBelowTheListStillGivesALayer()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->set_currentLayerIndex(-5);
    PictureLayer* layer = model->currLayer();
    QVERIFY(layer);
    QCOMPARE(model->currentLayerIndex, 0);
    QCOMPARE(model->currentLayer, layer);
    // The colour is chosen from a position in the list, and a position of -5 must not reach the
    // colour table. The fresh layer gets the first colour.
    QCOMPARE(layer->color, QColor("#000000"));
}

void TestPictureLayerListModel::rolesDescribeTheLayers()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    // The tester listens to the model's signals from here on and fails the test if rows change
    // without the proper notices. The first layer is added while it is watching.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->currLayer()->visible = false;
    const QModelIndex row = model->index(0);
    QCOMPARE(model->data(row, PictureLayerListModel::NameRole).toString(), QString("layer 1"));
    QCOMPARE(model->data(row, PictureLayerListModel::LayerVisibleRole).toBool(), false);
    QCOMPARE(model->data(row, PictureLayerListModel::LayerColorRole).value<QColor>(), QColor("#000000"));
    QVERIFY(!model->data(row, Qt::DisplayRole).isValid());
    // 258 is Qt::UserRole, which is 256, plus 2. QML binds to the role by this name.
    QCOMPARE(model->roleNames().value(258), QByteArray("layerVisible"));
}

void TestPictureLayerListModel::paintSizeFollowsThePlate_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("depth");
    QTest::addColumn<QSize>("size");
    // The canvas fits into 1920 x 1080 and keeps the plate's proportions. 192 / 120 = 1.6 is
    // narrower than 16:9, so the height stays at 1080 and the width is 1080 * 1.6 = 1728. At 200 /
    // 100 = 2 the width is the limit, and the height is 1920 / 2 = 960.
    QTest::newRow("192 x 120") << 192.0 << 120.0 << QSize(1728, 1080);
    QTest::newRow("200 x 100") << 200.0 << 100.0 << QSize(1920, 960);
    QTest::newRow("exactly 16:9") << 160.0 << 90.0 << QSize(1920, 1080);
    // A zero side must not be divided by; the full 1920 x 1080 is used instead.
    QTest::newRow("no plate yet") << 0.0 << 0.0 << QSize(1920, 1080);
    QTest::newRow("no depth") << 120.0 << 0.0 << QSize(1920, 1080);
}

void TestPictureLayerListModel::paintSizeFollowsThePlate()
{
    QFETCH(double, width);
    QFETCH(double, depth);
    QFETCH(QSize, size);
    QCOMPARE(PictureLayerListModel::paintSizeFor(width, depth), size);
}

void TestPictureLayerListModel::withoutAnEditorSelectionToolsDoNothing()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureLayer* layer = model->currLayer();
    model->storeItemSizeX(50);
    model->updateSelectionGeometry();
    QCOMPARE(model->itemSizeX, 0.0);
    // Three points would make a valid outline, but without an editor the result is null.
    QVERIFY(!model->pathItemFromPoints({{0, 0}, {10, 0}, {0, 10}}));
    model->setItemMirrorX();
    model->setItemOffset(1);
    model->genItemConvexHull();
    model->currImageToPath();
    model->currImageToGrey(100);
    // Gives the calls that follow something they could remove, so that the count of 1 means
    // something.
    layer->items.append(new PictureItem(PictureItem::line));
    model->allCleanFunction();
    model->sendSelectCleanFunction();
    model->applyAllLayer();
    QCOMPARE(layer->items.size(), 1);
    // The list is emptied right after the delete, so the layer holds no dangling pointer when the
    // model is cleared later.
    qDeleteAll(layer->items);
    layer->items.clear();
}

void TestPictureLayerListModel::deletingLayersMovesTheCurrentDown()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->currLayer();
    model->addNewLayer();
    model->addNewLayer();
    PictureLayer* middle = model->layers.at(1);
    // The top layer is given an item, so deleting a layer that is not empty is covered too.
    model->currentLayer->items.append(new PictureItem(PictureItem::line));
    QCOMPARE(model->currentLayerIndex, 2);
    QSignalSpy indexSpy(model, &PictureLayerListModel::currentLayerIndex_Notify);
    model->deleteCurrLayer();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->currentLayerIndex, 1);
    QCOMPARE(model->currentLayer, middle);
    // At least one notice is required, and more are allowed, since the index may pass through
    // intermediate values.
    QVERIFY(indexSpy.count() >= 1);
    // Deleting row 0 shifts the middle layer down to row 0. It becomes the current layer although
    // the index ends up the same number, so currentLayer has to be refreshed even then.
    model->set_currentLayerIndex(0);
    model->deleteCurrLayer();
    QCOMPARE(model->currentLayer, middle);
    model->deleteCurrLayer();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->currentLayerIndex, -1);
    QVERIFY(!model->currentLayer);
    // Nothing left to delete.
    model->deleteCurrLayer();
    QCOMPARE(model->currentLayerIndex, -1);
}

void TestPictureLayerListModel::layerValuesNeedACurrentLayer()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->setLayerZ(4);
    model->set_layerHeight(7);
    model->setLayerOffset(1);
    // Without a current layer the setters above have no effect here, and the getters answer 0.
    QCOMPARE(model->getLayerZ(), 0.0);
    QCOMPARE(model->getLayerHeight(), 0.0);
    QCOMPARE(model->getLayerOffset(), 0.0);
    PictureLayer* layer = model->currLayer();
    // Goes through the property system as QML does, so the property's name and its setter are both
    // checked. A negative offset is kept as it is.
    model->setProperty("layerZ", 2.5);
    model->setProperty("layerOffset", -0.5);
    QCOMPARE(layer->z, 2.5);
    QCOMPARE(layer->offset, -0.5);
    QCOMPARE(model->property("layerZ").toDouble(), 2.5);
    QCOMPARE(model->property("layerHeight").toDouble(), layer->height);
}

void TestPictureLayerListModel::layerHeightCarriesToTheNextLayer()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureLayer* first = model->currLayer();
    model->set_layerHeight(1.5);
    QCOMPARE(first->height, 1.5);
    model->addNewLayer();
    QCOMPARE(model->currentLayer->height, 1.5);
    // The second layer starts at 0 + 1.5, the top of the first one at its new height.
    QCOMPARE(model->currentLayer->z, 1.5);
    // The model outlives this test, so the height of 3 that new layers start with is put back.
    model->set_layerHeight(3);
}

void TestPictureLayerListModel::layerEditsOutsideTheListDoNothing()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureLayer* layer = model->currLayer();
    // With one layer only index 0 exists; 1 is just past the end and -1 just before it.
    model->setLayerName(1, QStringLiteral("beyond"));
    model->setLayerName(-1, QStringLiteral("before"));
    model->setLayerVisible(3, false);
    QCOMPARE(layer->name, QString("layer 1"));
    QVERIFY(layer->visible);
    // The spy starts after the calls outside the list, so only the edits of row 0 are counted.
    QSignalSpy changed(model, &PictureLayerListModel::dataChanged);
    model->setLayerName(0, QStringLiteral("base"));
    model->setLayerVisible(0, false);
    QCOMPARE(model->data(model->index(0), PictureLayerListModel::NameRole).toString(), QString("base"));
    QVERIFY(!layer->visible);
    QCOMPARE(changed.count(), 1);
}

void TestPictureLayerListModel::recolouringTakesTheItemsAlong()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    // Without a layer there is nothing to recolour.
    model->setColor(Qt::red);
    model->setLayerColor(Qt::blue);
    // Without a layer setColor() still sets the model's own colour, while setLayerColor() leaves
    // it alone: it stays red, not blue.
    QCOMPARE(model->color, QColor(Qt::red));
    PictureLayer* layer = model->currLayer();
    layer->items.append(new PictureItem(PictureItem::rectangle));
    model->setLayerColor(QColor("#123456"));
    QCOMPARE(layer->color, QColor("#123456"));
    QCOMPARE(layer->items.first()->color, QColor("#123456"));
    // Three places must agree after a recolouring: the layer, its items, and the model's current
    // colour.
    QCOMPARE(model->color, QColor("#123456"));
}

QTEST_GUILESS_MAIN(TestPictureLayerListModel)
#include "tst_PictureLayerListModel.moc"
