/*
 * Writes small G-code texts to a temporary folder, loads them through the shared GcodeMesh
 * instance and checks what comes out: wall triangles, print summary, layer heights, layer images,
 * file copies and the designer's picture items. The loader, the machine parameters and the
 * designer's layer model are singletons, so state outlives a test and each test loads, clears or
 * sets what it relies on. A painter is made before each test and destroyed after it, and it
 * receives the summary and images the loader sends. The .gcodex tests also run the way back, from
 * designer layers to a file.
 */
#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <memory>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "io/GcodeLine.h"
#include "io/GcodePathData.h"
#include "io/GcodeMesh.h"
#include "io/MeshLoaderProxy.h"
#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PreviewPaiter.h"
#include "settings/CurrentMachinePara.h"

namespace {

// A failed QVERIFY leaves this helper but not its caller, so the test is marked as failed and
// still runs on. The file is closed, and so flushed, when it goes out of scope, which lets a
// loader read the whole text straight after the call.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Two extruded squares of side 10 at two heights, each reached by a travel.
const QByteArray twoLayers = "G90\n"
                             "G1 Z0.1\n"
                             "G1 X0 Y0\n"
                             "G1 X10 Y0 E1\n"
                             "G1 X10 Y10 E2\n"
                             "G1 X0 Y10 E3\n"
                             "G1 X0 Y0 E4\n"
                             "G1 Z0.2\n"
                             "G1 X0 Y0\n"
                             "G1 X10 Y0 E5\n"
                             "G1 X10 Y10 E6\n";

} // namespace

class TestGcodeMesh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void registeredForItsSuffixes_data();
    void registeredForItsSuffixes();
    void wallsRiseFromTheLayerBelow();
    void summaryDescribesTheFile_data();
    void summaryDescribesTheFile();
    void heightsAndIndexes();
    void layerImageShowsExtrudingMoves();
    void unreadableFileLeavesNothingStale();
    void copyKeepsTheOpenedFile();
    void gcodexLayersBecomeDesignerPaths();
    void gcodexKeepsTheVisiblePaths();
    void cancelledPathsLeaveNothing();
    void jobThreadHandsThePathsOver();

private:
    int load(const QByteArray& text, Model& model);
    QTemporaryDir folder;
    std::unique_ptr<PreviewPaiter> painter;
};

// The pixel positions expected later rest on these values: 200 pixels over a width of 40 and 100
// over a depth of 20 both give 5 pixels per unit, so a square of side 10 covers 50 by 50 pixels.
void TestGcodeMesh::initTestCase()
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->resolutionX = 200;
    machine->resolutionY = 100;
    machine->machineWidth = 40;
    machine->machineDepth = 20;
}

void TestGcodeMesh::init()
{
    painter.reset(new PreviewPaiter);
}

void TestGcodeMesh::cleanup()
{
    painter.reset();
}

// Runs the load on the calling thread and returns the loader's code, 0 for success. The same
// part.gcode is overwritten on each call, and the cancel flag is cleared first because the shared
// loader could still carry one from earlier work.
int TestGcodeMesh::load(const QByteArray& text, Model& model)
{
    const QString path = folder.filePath("part.gcode");
    writeText(path, text);
    GcodeMesh* loader = GcodeMesh::getInstance();
    loader->cancelRequested = false;
    return loader->load(path, &model);
}

void TestGcodeMesh::registeredForItsSuffixes_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("gcode") << "a.gcode";
    // The capitals show that the lookup ignores case.
    QTest::newRow("nc") << "a.NC";
    QTest::newRow("gcodex") << "a.gcodex";
}

void TestGcodeMesh::registeredForItsSuffixes()
{
    QFETCH(QString, path);
    // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
    QCOMPARE(MeshLoaderProxy::getInstance()->loaderForPath(path), static_cast<MeshLoaderBase*>(GcodeMesh::getInstance()));
}

void TestGcodeMesh::wallsRiseFromTheLayerBelow()
{
    Model model("part");
    QCOMPARE(load(twoLayers, model), 0);
    // Four extruding moves at 0.1, two at 0.2: two triangles each.
    QCOMPARE(model._m_mesh.triangleCount(), qint64(12));
    // The same text is read a second time into bare path data, so that addWalls can be checked
    // without the other steps of a load.
    GcodePathData data;
    Model walls("walls");
    QBuffer buffer;
    // QBuffer takes new data only while it is closed, so setData has to come before open.
    buffer.setData(twoLayers);
    buffer.open(QIODevice::ReadOnly);
    GcodeMesh::getInstance()->cancelRequested = false;
    data.readFile(buffer, *GcodeMesh::getInstance());
    GcodeMesh::addWalls(data, walls, nullptr);
    walls._m_mesh.finishBuilding();
    walls.finishMeshUpdate(false, false);
    // The first walls stand on the plate and reach 0.1, the second go from 0.1 to 0.2, so the box
    // is 0.2 high. Walls that began at their own layer's height would not give this sum.
    QCOMPARE(walls._m_boxSize.z(), 0.2f);
}

void TestGcodeMesh::summaryDescribesTheFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("layerHeight");
    QTest::addColumn<int>("layers");
    // With only two heights the summary gives a layer height of 0. The third height in the next
    // row makes it the step between the first two, 0.1, and not the later step of 0.15. The
    // expected value is subtracted in float and then widened, because a double 0.1 differs by more
    // than QCOMPARE tolerates.
    QTest::newRow("two heights") << twoLayers << 0.0 << 2;
    QTest::newRow("three heights") << twoLayers + "G1 Z0.35\nG1 X1 Y1 E7\n" << double(0.2f - 0.1f) << 3;
}

void TestGcodeMesh::summaryDescribesTheFile()
{
    QFETCH(QByteArray, text);
    QFETCH(double, layerHeight);
    QFETCH(int, layers);
    Model model("part");
    QCOMPARE(load(text, model), 0);
    // The summary is read from the painter directly after the load, with no event loop in between,
    // so the loader has to deliver it before it returns.
    const PreviewPaiter::PrintSummary s = painter->printSummary();
    QCOMPARE(s.layerHeight, layerHeight);
    QCOMPARE(s.totalLayer, layers);
    QCOMPARE(s.currFileName, QString("part.gcode"));
    QCOMPARE(s.previewSaveFilter, PreviewPaiter::saveFilterForFile("part.gcode"));
    QCOMPARE(s.volume, 0.0);
}

// Covers the answers inside and outside the range of layers. The results are passed by reference
// and start at -1, a value none of the checks expects, so a question that nobody answers cannot
// pass.
void TestGcodeMesh::heightsAndIndexes()
{
    Model model("part");
    QCOMPARE(load(twoLayers, model), 0);
    GcodeMesh* loader = GcodeMesh::getInstance();
    int count = -1, index = -1;
    float height = -1;
    loader->paintPreviewLayerCnt(count);
    QCOMPARE(count, 2);
    // A height between two layers belongs to the upper one: 0.15 lies above 0.1 (index 0) and
    // gives index 1. Above the top layer the index equals the layer count, here 2, which is one
    // past the last valid index.
    loader->paintPreviewGetHeightIndex(0.15f, index);
    QCOMPARE(index, 1);
    loader->paintPreviewGetHeightIndex(5.0f, index);
    QCOMPARE(index, 2);
    // Indexes outside the range are still answered: 7 gives the height of the top layer, and -1
    // gives 0, the plate.
    loader->paintPreviewGetIndexHeight(7, height);
    QCOMPARE(height, 0.2f);
    loader->paintPreviewGetIndexHeight(-1, height);
    QCOMPARE(height, 0.0f);
    // A height above the top layer paints nothing.
    painter->layerImage = QImage();
    loader->paintPreviewImage(5.0f, index);
    QVERIFY(painter->layerImage.isNull());
}

void TestGcodeMesh::layerImageShowsExtrudingMoves()
{
    Model model("part");
    QCOMPARE(load(twoLayers, model), 0);
    GcodeMesh* loader = GcodeMesh::getInstance();
    QSize size;
    loader->getLayerImageSizeSlot(size);
    QCOMPARE(size, QSize(200, 100));
    QVector<unsigned char> bytes;
    loader->getLayerImageDataSlot(0, bytes);
    // One byte per pixel, row after row, so pixel (x, y) is found at y * 200 + x.
    QCOMPARE(bytes.size(), 200 * 100);
    // The drawing is centred: the square spans x 75..125, y 25..75 pixels.
    auto nearLeftEdge = [&](int y) {
        // Three columns are joined because the outline may be rounded to either side of x = 75.
        return bytes[y * 200 + 74] | bytes[y * 200 + 75] | bytes[y * 200 + 76];
    };
    // Row 50 crosses the middle of the square. Its left edge, the last extruding move of layer 0,
    // is drawn with 255, while the centre at (100, 50) stays 0, so the outline is not filled.
    QCOMPARE(int(nearLeftEdge(50)), 255);
    QCOMPARE(int(bytes[50 * 200 + 100]), 0);

    loader->paintPreviewImageNr(0);
    const QImage& shown = painter->layerImage;
    QCOMPARE(shown.size(), QSize(200, 100));
    // The preview shows the same edge in pure green, with the same tolerance of one pixel to each
    // side.
    const bool green = QColor(shown.pixel(74, 50)) == QColor(0, 255, 0)
                       || QColor(shown.pixel(75, 50)) == QColor(0, 255, 0)
                       || QColor(shown.pixel(76, 50)) == QColor(0, 255, 0);
    QVERIFY(green);
}

// A good load comes first so that there is old data to lose. After the failed open the layer count
// must be 0 and the image data empty, not those of the earlier file.
void TestGcodeMesh::unreadableFileLeavesNothingStale()
{
    Model model("part");
    QCOMPARE(load(twoLayers, model), 0);
    Model other("missing");
    GcodeMesh* loader = GcodeMesh::getInstance();
    QCOMPARE(loader->load(folder.filePath("missing.gcode"), &other), MeshLoaderBase::errOpen);
    int count = -1;
    loader->paintPreviewLayerCnt(count);
    QCOMPARE(count, 0);
    QVector<unsigned char> bytes;
    loader->getLayerImageDataSlot(0, bytes);
    QVERIFY(bytes.isEmpty());
}

void TestGcodeMesh::copyKeepsTheOpenedFile()
{
    Model model("part");
    QCOMPARE(load(twoLayers, model), 0);
    const QString target = folder.filePath("copy.gcode");
    writeText(target, "old");
    // Permissions for the owner alone differ from what a new file usually gets, so finding them
    // again afterwards shows that the copy keeps those of the file it replaces.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    // A file of the user's that merely looks like a temporary name.
    writeText(target + ".tmp", "mine");
    QCOMPARE(GcodeMesh::getInstance()->copy(target), 0);
    QFile copied(target);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), twoLayers);
    // Qt reports the current user's rights besides the owner's. The test user owns the file, so
    // both pairs of flags are set although only the owner's were requested.
    QCOMPARE(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile mine(target + ".tmp");
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

void TestGcodeMesh::gcodexLayersBecomeDesignerPaths()
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    designer->clear();
    designer->updatePainterSize();
    // G-code counts y upwards and the designer downwards, so a y from the file becomes h - y. The
    // height is read after updatePainterSize, so that the expected values use the current one.
    const double h = designer->paintHeight;
    QSignalSpy changed(designer, &PictureLayerListModel::dataChanged);
    const QString path = folder.filePath("part.gcodex");
    writeText(path, twoLayers);
    Model model("part");
    GcodeMesh::getInstance()->cancelRequested = false;
    QCOMPARE(GcodeMesh::getInstance()->load(path, &model), 0);
    // Both items arrive in a single change, so a view of the model is refreshed once per file.
    QCOMPARE(changed.count(), 1);

    const QList<PictureItem*>& items = designer->currLayer()->items;
    QCOMPARE(items.size(), 2); // one per height
    QCOMPARE(items[0]->kind, int(PictureItem::polygon));
    const QVector<PathNode>& nodes = items[0]->nodes;
    QCOMPARE(nodes.first().type, int(PathNode::moveTo));
    // The last extruding move of the first layer, (0, 10) to (0, 0), y flipped.
    const PathNode& last = nodes.last();
    QCOMPARE(last.type, int(PathNode::segment));
    QCOMPARE(last.start, QPointF(0, h - 10));
    // A segment has two control points. On a straight line they coincide with its ends.
    QCOMPARE(last.c1, last.start);
    QCOMPARE(last.end, QPointF(0, h));
    QCOMPARE(last.c2, last.end);
}

// Saves one visible path, reads it back and compares both directions. The rectangle and the hidden
// layer are there to be left out: neither may add a line to the file.
void TestGcodeMesh::gcodexKeepsTheVisiblePaths()
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    designer->clear();
    designer->updatePainterSize();
    const double h = designer->paintHeight;
    PictureItem* path = new PictureItem(PictureItem::polygon);
    path->nodes = {PathNode::figureStart({1, 2}), PathNode::straight({1, 2}, {5.5, 2}),
                   PathNode::straight({5.5, 2}, {5.5, 7})};
    designer->currLayer()->items.append(path);
    designer->currLayer()->items.append(new PictureItem(6)); // a rectangle: no path
    designer->addNewLayer();
    // addNewLayer has made the new layer the current one, so this hides the second layer and
    // leaves the first visible.
    designer->currLayer()->visible = false;
    PictureItem* hidden = new PictureItem(PictureItem::polygon);
    hidden->nodes = {PathNode::figureStart({9, 9})};
    designer->currLayer()->items.append(hidden);

    const QString target = folder.filePath("paths.gcodex");
    GcodeMesh* loader = GcodeMesh::getInstance();
    loader->cancelRequested = false;
    QCOMPARE(loader->save(target), 0);
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // After homing and the feed rate comes one G0 per node, the start node included, with y
    // flipped: y = 2 is written as h - 2. The 5.5 shows that fractions survive.
    const QByteArray expected = "G28 X0 Y0\nG0 F7200\nG0 X1 Y" + QByteArray::number(h - 2) + "\nG0 X5.5 Y"
                                + QByteArray::number(h - 2) + "\nG0 X5.5 Y" + QByteArray::number(h - 7) + "\n";
    QCOMPARE(written.readAll(), expected);
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());

    // Read back: one layer at height 0 and one polyline from the homed origin.
    designer->clear();
    Model model("paths");
    QCOMPARE(loader->load(target, &model), 0);
    int count = 0;
    loader->paintPreviewLayerCnt(count);
    QCOMPARE(count, 1);
    const QList<PictureItem*>& items = designer->currLayer()->items;
    QCOMPARE(items.size(), 1);
    const QVector<PathNode>& nodes = items[0]->nodes;
    // Three nodes were saved and four come back. G0 moves in a .gcodex file are drawn, so the move
    // from the origin to (1, 2) becomes a line too, and the origin itself, (0, h) after the flip,
    // becomes the start node.
    QCOMPARE(nodes.size(), 4);
    QCOMPARE(nodes[0].type, int(PathNode::moveTo));
    QCOMPARE(nodes[0].start, QPointF(0, h));
    QCOMPARE(nodes[1].end, QPointF(1, 2));
    QCOMPARE(nodes[3].type, int(PathNode::segment));
    QCOMPARE(nodes[3].end, QPointF(5.5, 7));
}

// pictureItems is called directly on path data made by hand. With the flag already set it returns
// nothing instead of part of the paths; with the flag clear, the travel point and the extruding
// point give one item of two nodes.
void TestGcodeMesh::cancelledPathsLeaveNothing()
{
    GcodePathData data;
    data.points = {GcodePoint{0, 0, 0.1f, gcodeUnsetFloat}, GcodePoint{5, 0, 0.1f, 1.0f}};
    // The key has to be the very same float as the points' z and the entry in heights, because
    // layers are grouped by exact height.
    data.pointsByHeight.insert(0.1f, {0, 1});
    data.heights = {0.1f};
    const std::atomic<bool> cancelled{true};
    QVERIFY(GcodeMesh::pictureItems(data, 100, &cancelled).isEmpty());
    const std::atomic<bool> running{false};
    const QList<PictureItem*> items = GcodeMesh::pictureItems(data, 100, &running);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->nodes.size(), 2);
    QCOMPARE(items[0]->nodes[1].end, QPointF(5, 100));
    // The returned items belong to the caller, as no layer has taken them.
    qDeleteAll(items);
}

// Reads run on the job thread; the designer must only change on its own.
void TestGcodeMesh::jobThreadHandsThePathsOver()
{
    painter.reset(); // the print summary is not what this test looks at
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    designer->clear();
    // The designer starts without a layer, so the row counted at the end can only come from the
    // handover.
    designer->set_currentLayerIndex(-1);
    QSignalSpy changed(designer, &PictureLayerListModel::dataChanged);
    const QString path = folder.filePath("threaded.gcodex");
    writeText(path, twoLayers);
    GcodeMesh* loader = GcodeMesh::getInstance();
    loader->cancelRequested = false;
    Model model("threaded");
    int result = -1;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = loader->load(path, &model); }));
    worker->start();
    QVERIFY(worker->wait(kPatientWaitMs));
    QCOMPARE(result, 0);
    // wait blocks this thread without running its event loop, so the finished load has not yet
    // touched the designer. QTRY_COMPARE then runs the loop, and the paths arrive in one change.
    QCOMPARE(designer->rowCount(), 0);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(designer->rowCount(), 1);
    QCOMPARE(designer->currLayer()->items.size(), 2);
}

QTEST_MAIN(TestGcodeMesh)
#include "tst_GcodeMesh.moc"
