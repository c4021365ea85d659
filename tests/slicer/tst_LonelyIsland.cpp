// Island detection over a sliced scene and over an opened slice file, the
// island list model and the island tools the preview binds to.
#include "app/IslandInfoListModel.h"
#include "picture/PixelProcessSave.h"
#include "scene/QmlSignalProxy.h"
#include "slicer/LonelyIsland.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/SceneModels.h"
#include "support/SmallPrinter.h"
#include "view/WindowOpPara.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// A T (a post under a wider cap) beside a cube floating 1 mm above the
// plate: only the cube's first layer, layer 30, rests on nothing.
MeshGenerators::TriangleList overhangScene()
{
    // The post spans z = 0 to 2, the cap 2 to 6 and the floating cube 3 to 5. The cap is wider
    // than the post but covers it, so its first layer still rests on lit pixels and is no island.
    MeshGenerators::TriangleList t = MeshGenerators::cube(QVector3D(-4, -1, 0), 2);
    const auto cap = MeshGenerators::cube(QVector3D(-5, -2, 2), 4);
    const auto floating = MeshGenerators::cube(QVector3D(1, -1, 3), 2);
    t.insert(t.end(), cap.begin(), cap.end());
    t.insert(t.end(), floating.begin(), floating.end());
    return t;
}

// Counted from 0: the cube's underside at z = 3 mm, over layers of 0.1 mm.
constexpr int floatingFirstLayer = 30;

// An opened slice file of 8 x 6 pixel layers, answering on the caller's
// thread as loaders do; counts how many callers are inside it at once.
class FakeSliceFile : public QObject
{
public:
    QSize size{8, 6};
    QVector<QVector<unsigned char>> layers;
    // Atomic because layerImage() runs on whichever thread asks, and a reader that worked in
    // parallel would call it from several at once.
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};

    void imageSize(QSize& out) { out = size; }
    void layerImage(int layer, QVector<unsigned char>& out)
    {
        const int now = ++inside;
        mostInside = std::max(mostInside.load(), now);
        // The pause keeps each caller inside long enough for a second one to overlap with it and
        // be counted. It also makes a run last long enough to be interrupted.
        QThread::msleep(3);
        // A layer outside the file leaves the caller's buffer as it was.
        if (layer >= 0 && layer < layers.size())
            out = layers[layer];
        --inside;
    }
};

// Turns drawn rows into layer bytes, '#' being lit (255) and every other character dark (0). Rows
// follow one another, so pixel (x, y) of an 8 pixel wide layer is byte y * 8 + x.
QVector<unsigned char> bytesOf(const QStringList& rows)
{
    QVector<unsigned char> out;
    for (const QString& row : rows)
        for (const QChar c : row)
            out.append(c == '#' ? 255 : 0);
    return out;
}

} // namespace

// Each test gets a fresh job, detector and tools from init(). A scene test slices models with
// `job` first; a file test calls openFile() instead, and the detector then obtains the layer
// count, size and bytes through signals answered by this object and `file`. runOnJobThread()
// performs the detection, after which the results are read from `island`, `tools` and the shared
// list model.
class tst_LonelyIsland : public QObject
{
    Q_OBJECT
public:
    // Points the configuration directory at a temporary one before any test function runs, so the
    // user's own settings are neither read nor changed where this variable is honoured. `home` is
    // already built, since members come before the constructor's body.
    tst_LonelyIsland() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private:
    QTemporaryDir home;
    // Declared ahead of the job and the detector, which both hold its address, so it is destroyed
    // after them.
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    std::unique_ptr<LonelyIsland> island;
    std::unique_ptr<LonelyIslandTools> tools;
    FakeSliceFile file;
    int layerCount = 0;

    void openFile(const QVector<QVector<unsigned char>>& layers);
    void runOnJobThread();

private slots:
    void init();
    void cleanup();
    void slicedSceneFindsTheFloatingCube();
    void erasedIslandsAreNotFoundAgain();
    void listModelIsResetOnItsOwnThread();
    void openedFileReadsOneLayerAtATime();
    void openedFileIslandsAndLabels();
    void openedFileKeepsNoErasedPixels();
    void unusableSourcesClearCanGetData_data();
    void unusableSourcesClearCanGetData();
    void leavingThePreviewStopsTheRun();
    void jumpsBetweenIslandLayers();
    void toolPropertiesNotifyOnEveryWrite();
    void islandSizeRebuildsAnEmptyList();
    void paintingMarksIslandsRed();
};

void tst_LonelyIsland::init()
{
    // The view is shared by all tests, and one of them leaves it in another mode. A run goes on
    // only while the preview is open, so the mode is set again each time.
    WindowOpPara::getInstance()->setUiMode(QStringLiteral("preview"));
    // The interface makes the pixel store; runs reset it through its thread.
    PixelProcessSave::getInstance();
    job.reset(new SlicerJob(&pool));
    island.reset(new LonelyIsland(job.get(), &pool));
    tools.reset(new LonelyIslandTools(island.get()));
    WindowOpPara* view = WindowOpPara::getInstance();
    // The answer comes back through a reference, so the slot has to run inside the emit, on the
    // emitting thread. A queued call could not fill `count` before the sender reads it.
    connect(view, &WindowOpPara::requestPaintPreviewLayerCnt, this, [this](int& count) { count = layerCount; },
            Qt::DirectConnection);
    connect(island.get(), &LonelyIsland::getLayerImageSizeSig, &file,
            [this](QSize& s) { file.imageSize(s); }, Qt::DirectConnection);
    connect(island.get(), &LonelyIsland::getLayerImageSig, &file,
            [this](int layer, QVector<unsigned char>& out) { file.layerImage(layer, out); }, Qt::DirectConnection);
}

void tst_LonelyIsland::cleanup()
{
    // The view outlives the test, so without this every init() would add one more answering slot.
    // The connections made from `island` end with it.
    disconnect(WindowOpPara::getInstance(), &WindowOpPara::requestPaintPreviewLayerCnt, this, nullptr);
    // Taken down in the reverse of the order in init(): the tools hold a pointer to the detector,
    // and the detector one to the job.
    tools.reset();
    island.reset();
    job.reset();
    SceneModels::clear();
    file.layers.clear();
    file.size = QSize(8, 6);
    file.mostInside = 0;
    layerCount = 0;
    // Delivers what the finished test left queued, so that it does not turn up in the next one.
    QCoreApplication::processEvents();
}

void tst_LonelyIsland::openFile(const QVector<QVector<unsigned char>>& layers)
{
    // Sets the count the view reports along with the layers. A test that wants the two to disagree
    // has to change layerCount after this call.
    file.layers = layers;
    layerCount = layers.size();
}

// The run as the job queue makes it: on a thread of its own.
void tst_LonelyIsland::runOnJobThread()
{
    // The main thread keeps handling events while it waits, because the run hands work such as the
    // list model's reset back to it. Blocking on the future would leave that work undelivered.
    QFuture<void> run = QtConcurrent::run([this] { island->exec(); });
    while (!run.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more pass for events posted just before the run ended.
    QCoreApplication::processEvents();
}

void tst_LonelyIsland::slicedSceneFindsTheFloatingCube()
{
    SceneModels::addModel(overhangScene());
    job->setRunSettings(SmallPrinter::settings(200, 120, false));
    job->exec();
    QVERIFY(job->sliceDataValid);
    // The scene is 6 mm tall, at 0.1 mm a layer.
    QCOMPARE(job->layerCount(), 60);
    QSignalSpy listsChanged(tools.get(), &LonelyIslandTools::qmlLonelyIslandList_Notify);
    runOnJobThread();
    QCOMPARE(island->getTotalNum(), qulonglong(60));
    QCOMPARE(island->islandLayers(), QList<int>{floatingFirstLayer});
    // Layer numbers in this list are the internal ones, counted from 0, written as text.
    QCOMPARE(tools->get_qmlLonelyIslandList(), QStringList{QString::number(floatingFirstLayer)});
    QVERIFY(listsChanged.count() >= 1);
    // The accepted range is 361 to 484 points around the ideal 400, which leaves room for how edge
    // pixels are rounded.
    QVector<QPoint> points;
    island->getLayerIslandPoints(floatingFirstLayer, points);
    // 2 mm at 0.1 mm pixels: a square of about 20 x 20.
    QVERIFY2(points.size() >= 19 * 19 && points.size() <= 22 * 22, qPrintable(QString::number(points.size())));
    SpecificIslandInfoListModel* model = SpecificIslandInfoListModel::getInstance();
    QCOMPARE(model->islandList.size(), 1);
    const IslandInfo& info = model->islandList.first();
    // The list model is meant for display and counts layers from 1, so layer 30 appears as 31.
    QCOMPARE(info.layer, QString::number(floatingFirstLayer + 1));
    QVERIFY(info.label.startsWith(QStringLiteral("_ 0 x: ")));
    QVERIFY(std::abs(info.size.width() - 20) <= 2 && std::abs(info.size.height() - 20) <= 2);
    // One node for the layer, with the island under it.
    QCOMPARE(model->rowCount(), 1);
    // The tree has two levels: the layer's node is named "31", and the island's name under it puts
    // the label after that number, as in "31_ 0 x: ...".
    const QModelIndex layerNode = model->index(0, 0);
    QCOMPARE(model->data(layerNode, BasicTreeModel::NameRole).toString(), info.layer);
    QCOMPARE(model->data(model->index(0, 0, layerNode), BasicTreeModel::NameRole).toString(),
             info.layer + info.label);
    QVERIFY(!island->getIsRuning());

    // runOnJobThread() calls exec() alone, so the finishing slot is called by hand before the
    // layer total is read.
    island->done_Slot(island.get());
    QCOMPARE(island->getLonelyIslandLayerTotal(), 1);
}

void tst_LonelyIsland::erasedIslandsAreNotFoundAgain()
{
    SceneModels::addModel(overhangScene());
    job->setRunSettings(SmallPrinter::settings(200, 120, false));
    job->exec();
    runOnJobThread();
    island->done_Slot(island.get());
    PixelProcessSave pixels(island.get(), tools.get());
    // The store is given the run's layer count, 60 here, before any island is marked in it.
    pixels.resetForRun(int(island->getTotalNum()));
    QSignalSpy total(island.get(), &LonelyIsland::lonelyIslandLayerTotal_Notify);
    // The second call has nothing left to erase, and the single change of the total checked below
    // shows that it does not notify again.
    pixels.setIslandPixel(floatingFirstLayer);
    pixels.setIslandPixel(floatingFirstLayer);
    QCOMPARE(island->getLonelyIslandLayerTotal(), 0);
    QCOMPARE(total.count(), 1);
    QVERIFY(!island->hasIslandLayer(floatingFirstLayer));
    QVector<PixelColor> colours;
    island->getLayerPixelColors(floatingFirstLayer, colours);
    QVERIFY(colours.size() >= 19 * 19);
    // Erased pixels carry the value 0, black with zero alpha.
    QCOMPARE(colours.first().colour, QRgb(0));

    runOnJobThread();
    // The erased pixels read as unlit: the layer above now rests on nothing.
    QVERIFY(!island->hasIslandLayer(floatingFirstLayer));
    QVERIFY(island->hasIslandLayer(floatingFirstLayer + 1));
}

void tst_LonelyIsland::listModelIsResetOnItsOwnThread()
{
    // Layer 0 is dark, so everything lit in layer 1 is an island: a patch of 2 x 2 and a lone
    // pixel.
    openFile({bytesOf({"........", "........", "........", "........", "........", "........"}),
              bytesOf({"........", ".##.....", ".##.....", "........", "........", "......#."})});
    SpecificIslandInfoListModel* model = SpecificIslandInfoListModel::getInstance();
    // Watches the model's signals and structure throughout the run and reports a breach of the
    // item model contract as a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVector<QThread*> resetThreads;
    // A direct connection runs the lambda on the thread that emits the reset, which is what has to
    // be recorded. A queued one would run on the model's thread whatever happened.
    const QMetaObject::Connection c = connect(
        model, &QAbstractItemModel::modelReset, model,
        [&resetThreads] { resetThreads.append(QThread::currentThread()); }, Qt::DirectConnection);
    runOnJobThread();
    // The model is shared and outlives this function, while the lambda refers to a local vector.
    disconnect(c);
    // With no reset recorded, the loop below would pass without checking anything.
    QVERIFY(!resetThreads.isEmpty());
    for (QThread* t : resetThreads)
        QCOMPARE(t, model->thread());
    // Both islands lie in one layer: one layer node with two islands.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->rowCount(model->index(0, 0)), 2);
}

void tst_LonelyIsland::openedFileReadsOneLayerAtATime()
{
    // Twelve equal layers, each resting on the one below. The first has nothing under it and still
    // is no island, so the expected count is 0.
    QVector<QVector<unsigned char>> layers;
    for (int i = 0; i < 12; ++i)
        layers.append(bytesOf({"........", "..##....", "..##....", "........", "........", "........"}));
    openFile(layers);
    runOnJobThread();
    QCOMPARE(file.mostInside.load(), 1);
    QCOMPARE(island->islandLayerCount(), 0);
}

void tst_LonelyIsland::openedFileIslandsAndLabels()
{
    openFile({bytesOf({"#.......", "........", "........", "........", "........", "........"}),
              // a patch touching layer 0's pixel only diagonally, and a lone pixel
              bytesOf({"........", ".##.....", ".##.....", "........", "........", "......#."}),
              bytesOf({"........", ".##.....", ".##.....", "........", "........", "........"})});
    runOnJobThread();
    // Contact across a corner does not carry the patch: it covers (1, 1) to (2, 2), and the pixel
    // lit below is (0, 0). The patch in layer 2 lies on that of layer 1 and is no island.
    QCOMPARE(island->islandLayers(), QList<int>{1});
    QVector<QPoint> points;
    island->getLayerIslandPoints(1, points);
    // The patch's four pixels and the single one, gathered for the whole layer.
    QCOMPARE(points.size(), 5);
    // Sorted by layer, the islands of one layer come out last found first.
    const QList<IslandInfo> infos = SpecificIslandInfoListModel::getInstance()->islandList;
    QCOMPARE(infos.size(), 2);
    QCOMPARE(infos[1].layer, QStringLiteral("2"));
    // A label holds the island's number within its layer, counted from 0, and its position. The
    // layer itself is shown counted from 1, so layer 1 reads "2".
    QCOMPARE(infos[1].label, QStringLiteral("_ 0 x: 1, y: 1"));
    QCOMPARE(infos[1].size, QSize(2, 2));
    QCOMPARE(infos[0].label, QStringLiteral("_ 1 x: 6, y: 5"));
    QCOMPARE(infos[0].size, QSize(1, 1));
}

void tst_LonelyIsland::openedFileKeepsNoErasedPixels()
{
    openFile({bytesOf({"........", "........", "........", "........", "........", "........"}),
              bytesOf({"........", "........", "...#....", "........", "........", "........"})});
    runOnJobThread();
    // -1 stands for all island layers instead of a single one.
    island->eraseIslands(-1);
    QCOMPARE(island->islandLayerCount(), 0);
    // Layers of an opened file are read without the colour changes.
    runOnJobThread();
    QCOMPARE(island->islandLayers(), QList<int>{1});
}

void tst_LonelyIsland::unusableSourcesClearCanGetData_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::newRow("negative layer count") << -1 << QSize(8, 6);
    QTest::newRow("size beyond any printer") << 3 << QSize(LonelyIsland::maxResolution + 1, 6);
    QTest::newRow("empty size") << 3 << QSize(0, 0);
}

void tst_LonelyIsland::unusableSourcesClearCanGetData()
{
    QFETCH(int, count);
    QFETCH(QSize, size);
    // openFile() sets the layer count to 3, so the refused count and size have to be put in place
    // after it.
    openFile({bytesOf({"#"}), bytesOf({"#"}), bytesOf({"#"})});
    layerCount = count;
    file.size = size;
    runOnJobThread();
    QVERIFY(!island->getIsCanGetData());
    QCOMPARE(island->islandLayerCount(), 0);
    // A refused source reserves no per-layer marks.
    QCOMPARE(PixelProcessSave::getInstance()->layerCount, 0);
    QVERIFY(!island->getIsRuning());
}

void tst_LonelyIsland::leavingThePreviewStopsTheRun()
{
    // The lit pixel changes sides from layer to layer, so each layer above the first would be an
    // island if the run went to its end. The empty result below therefore shows that it was cut
    // short and kept nothing.
    QVector<QVector<unsigned char>> layers;
    for (int i = 0; i < 40; ++i)
        layers.append(bytesOf({i % 2 ? "#......." : ".......#", "........", "........", "........", "........",
                               "........"}));
    openFile(layers);
    // Raised beforehand so the last check can see that a cancelled run clears it.
    QmlSignalProxy::getInstance()->setDeleteIslandFlag(true);
    QFuture<void> run = QtConcurrent::run([this] { island->exec(); });
    // Reading 40 layers one at a time takes at least 120 ms at 3 ms each, so after 5 ms the run is
    // still under way.
    QTest::qWait(5);
    WindowOpPara::getInstance()->setUiMode(QStringLiteral("model"));
    while (!run.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    QVERIFY(island->cancelRequested);
    QCOMPARE(island->islandLayerCount(), 0);
    QVERIFY(!QmlSignalProxy::getInstance()->deleteIslandFlag);
}

void tst_LonelyIsland::jumpsBetweenIslandLayers()
{
    const QVector<unsigned char> dark = bytesOf({"........", "........", "........", "........", "........", "........"});
    const QVector<unsigned char> lit = bytesOf({"........", "........", "...#....", "........", "........", "........"});
    // Islands in layers 2 and 5 of 8.
    openFile({dark, dark, lit, dark, dark, lit, dark, dark});
    runOnJobThread();
    QCOMPARE(island->islandLayerCount(), 2);
    QSignalSpy steps(WindowOpPara::getInstance(), &WindowOpPara::layerViewStepSig);
    QSignalSpy current(tools.get(), &LonelyIslandTools::modelCurrentLayer_Notify);
    tools->setIsShowLonelyIsland(true);
    // A plain write to the field, which sends no notification and so does not disturb the count
    // checked below.
    tools->modelCurrentLayer = 0;

    // Down moves towards higher layer numbers, up towards lower ones. From 0 the next island layer
    // is 2.
    QVERIFY(tools->confirmWhichLayerDown());
    QCOMPARE(tools->modelCurrentLayer, 2);
    QCOMPARE(steps.last().at(0).toString(), QStringLiteral("Set_layer"));
    QCOMPARE(steps.last().at(1).toInt(), 2);
    // With false the view is asked for the step "Set_layer_down" instead of "Set_layer"; the
    // target, 5, is found the same way.
    tools->confirmWhichLayerDown(false);
    QCOMPARE(tools->modelCurrentLayer, 5);
    QCOMPARE(steps.last().at(0).toString(), QStringLiteral("Set_layer_down"));
    // The highest island layer keeps its place.
    tools->confirmWhichLayerDown();
    QCOMPARE(tools->modelCurrentLayer, 5);
    tools->confirmWhichLayerUp();
    QCOMPARE(tools->modelCurrentLayer, 2);
    // One notification for each of the four jumps, including the one that stayed at 5.
    QCOMPARE(current.count(), 4);

    // With the island display off, up goes straight to layer 0 and not to 1. Down with the risk
    // display on then goes to 7, the last of the 8 layers.
    tools->setIsShowLonelyIsland(false);
    tools->confirmWhichLayerUp();
    QCOMPARE(tools->modelCurrentLayer, 0);
    tools->setIsShowRisk(true);
    tools->confirmWhichLayerDown();
    QCOMPARE(tools->modelCurrentLayer, 7);

    // The number passed in counts from 1, as shown to the user, so 4 becomes layer 3.
    QmlSignalProxy::getInstance()->setJumpLayerShow(4);
    QCOMPARE(tools->modelCurrentLayer, 3);

    island->eraseIslands(-1);
    // With the islands erased the jump has no target and says so by returning false.
    QVERIFY(!tools->confirmWhichLayerUp());
}

void tst_LonelyIsland::toolPropertiesNotifyOnEveryWrite()
{
    QSignalSpy risk(tools.get(), &LonelyIslandTools::isShowRisk_Notify);
    QSignalSpy jump(tools.get(), &LonelyIslandTools::isNeedJumpSwitch_Notify);
    // setProperty() returns true only for a declared property, so this also checks the name the
    // interface binds to. The second write repeats the value and still has to notify.
    QVERIFY(tools->setProperty("isShowRisk", false));
    QVERIFY(tools->setProperty("isShowRisk", false));
    QVERIFY(tools->setProperty("isNeedJumpSwitch", true));
    QCOMPARE(risk.count(), 2);
    QCOMPARE(jump.count(), 1);
    QCOMPARE(QString(tools->metaObject()->className()), QStringLiteral("LonelyIslandTools"));
    QSignalSpy risks(tools.get(), &LonelyIslandTools::qmlRiskList_Notify);
    tools->setProperty("qmlRiskList", QStringList{"3"});
    QCOMPARE(risks.count(), 1);
    QCOMPARE(tools->getRiskSizeToQml(), 1);
}

void tst_LonelyIsland::islandSizeRebuildsAnEmptyList()
{
    openFile({bytesOf({"........", "........", "........", "........", "........", "........"}),
              bytesOf({"........", "........", "...#....", "........", "........", "........"})});
    runOnJobThread();
    // The run leaves the tools' own list empty; asking for its size is what fills it from the
    // detector, with layer 1 as text.
    QVERIFY(tools->storedIslandList().isEmpty());
    QCOMPARE(tools->getIslandSizeToQml(), 1);
    QCOMPARE(tools->storedIslandList(), QStringList{"1"});
}

void tst_LonelyIsland::paintingMarksIslandsRed()
{
    openFile({bytesOf({"........", "........", "........", "........", "........", "........"}),
              bytesOf({"........", "........", "...#....", "........", "........", "........"})});
    runOnJobThread();
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(0xff000000);
    QSignalSpy current(tools.get(), &LonelyIslandTools::modelCurrentLayer_Notify);
    // Painting makes the painted layer the current one even while islands are hidden, but leaves
    // the pixels alone.
    tools->paintLayerIslands(image, 1);
    QCOMPARE(tools->modelCurrentLayer, 1);
    QCOMPARE(image.pixel(3, 2), QRgb(0xff000000));
    tools->setIsShowLonelyIsland(true);
    tools->paintLayerIslands(image, 1);
    // The island is the '#' in column 3 of row 2. Its left neighbour has to stay black.
    QCOMPARE(image.pixel(3, 2), LonelyIslandTools::islandColour);
    QCOMPARE(image.pixel(2, 2), QRgb(0xff000000));
    // Layer 1 was painted twice but became current once; a repaint of the same layer does not
    // notify, unlike a jump that stays in place.
    QCOMPARE(current.count(), 1);
    tools->paintLayerIslands(image, 0);
    QCOMPARE(tools->modelCurrentLayer, 0);
    QCOMPARE(current.count(), 2);
}

QTEST_MAIN(tst_LonelyIsland)
#include "tst_LonelyIsland.moc"
