#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/TypedMoves.h"
#include "common/MeshCorners.h"
#include "core/DebugLineList.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "dental/GenTeethLineJob.h"
#include "dental/support/ArchModels.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

constexpr float archRadius = 25.0f;
constexpr float archArm = 10.0f;
// How far the line may stray from the gum line: the job's own point
// tolerance of its paths.
constexpr float gumTolerance = 0.5f;

// Where the arch's generating frame lies in its mesh (the mesh is centred on
// its box; the arms end at y = -archArm, the base stands on z = 0).
QVector3D generatorShift(Model* arch)
{
    QVector3D lo, hi;
    arch->_m_mesh.boundingBox(&lo, &hi);
    return QVector3D(-(lo.x() + hi.x()) / 2, -archArm - lo.y(), -lo.z());
}

// Distance of a point (generating frame of the arch) from the gum line: the
// foot of either side of the teeth at the gum height.
float offGumLine(const QVector3D& p)
{
    const float across = archmodels::distanceFromArchMiddle(archRadius, archArm, p.toVector2D());
    return std::max(std::abs(across - archmodels::toothedToothHalf), std::abs(p.z() - archmodels::toothedGumHeight));
}

void runTeethLine(Model* current)
{
    WindowOpPara::getInstance()->currentModel = current;
    ToolsProxy::getInstance()->doOperation("genTeethLine", "", "");
    QVERIFY(archmodels::waitForJobs());
}

} // namespace

class TestGenTeethLineJob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void lineRunsAlongTheGumLine();
    void shownLineClosesAndLeavesTheModelAlone();
    void cancelLeavesTheModelAndShowsNothing();
    void nothingToDoClearsTheLines();
    void regionsOfPoints_data();
    void regionsOfPoints();
    void valleysOfAPath_data();
    void valleysOfAPath();
    void candidatesLinkWithinTheRadius_data();
    void candidatesLinkWithinTheRadius();
    void oneFrontPathIsTheWholeLine_data();
    void oneFrontPathIsTheWholeLine();
    void chainRunsRoundBothArms();
    void typedMoveWhileTheLineIsTraced();
};

void TestGenTeethLineJob::init()
{
    archmodels::clear();
    WindowOpPara::getInstance()->currentModel = nullptr;
    LoadedFileListModel::getInstance()->bSelectAll = false;
}

void TestGenTeethLineJob::cleanupTestCase()
{
    archmodels::clear();
}

// The steps up to the extension, run one by one: every point of the line
// the paths make lies on the gum line, and the line reaches round both arms.
void TestGenTeethLineJob::lineRunsAlongTheGumLine()
{
    Model* arch = archmodels::addToothedArch(archRadius, archArm);
    OperationRecord record;
    record.model = arch;
    GenTeethLineJob job(record);
    QVERIFY(job.prepareWorkCopy_(arch));
    QVERIFY(job.orientArch_());
    QVERIFY(job.collectCandiPntsY_());
    QVERIFY(job.collectCandiPntsX_());
    QVERIFY(!job.candiPnts.empty());
    job.buildCandiTree_();
    job.connectCandiPnts_();
    job.extendTeethLine_();
    QVERIFY(job.linePnts.size() > 20);
    const QVector3D shift = generatorShift(arch);
    float worst = 0, leftmost = 1e9f, rightmost = -1e9f, lowestY = 1e9f;
    for (const QVector3D& q : job.linePnts) {
        const QVector3D p = job.orientRotInv.rotatedVector(q) + shift;
        worst = std::max(worst, offGumLine(p));
        leftmost = std::min(leftmost, p.x());
        rightmost = std::max(rightmost, p.x());
        lowestY = std::min(lowestY, p.y());
    }
    QVERIFY2(worst <= gumTolerance, qPrintable(QString::number(worst)));
    // Both arms, down to near their ends.
    QVERIFY(leftmost < -archRadius);
    QVERIFY(rightmost > archRadius);
    QVERIFY2(lowestY < -archArm + 2, qPrintable(QString::number(lowestY)));

    const size_t open = job.linePnts.size();
    QVERIFY(job.sliceHori_());
    QVERIFY(job.linePnts.size() > open);
}

void TestGenTeethLineJob::shownLineClosesAndLeavesTheModelAlone()
{
    Model* arch = archmodels::addToothedArch(archRadius, archArm);
    arch->_m_position = QVector3D(12, -7, 0);
    const std::vector<QVector3D> before = cornersInMeshOrder(arch);
    runTeethLine(arch);
    QCOMPARE(cornersInMeshOrder(arch), before);
    const QVector<DebugLineList::Strip> strips = DebugLineList::getInstance()->strips();
    QCOMPARE(strips.size(), 1);
    const QVector<QVector3D>& line = strips[0].points;
    QVERIFY(line.size() > 20);
    // On the gum line, or, where the horizontal section closes the line,
    // on the arch's side wall or an arm's end face below the gum.
    const QVector3D shift = generatorShift(arch) - arch->_m_position;
    for (const QVector3D& world : line) {
        const QVector3D p = world + shift;
        const float across = archmodels::distanceFromArchMiddle(archRadius, archArm, p.toVector2D());
        const bool onWall = (std::abs(across - archmodels::bandHalfWidth) <= gumTolerance ||
                             std::abs(p.y() + archArm) <= gumTolerance) &&
                            p.z() <= archmodels::toothedGumHeight && p.z() >= archmodels::toothedGumHeight - 2;
        QVERIFY2(offGumLine(p) <= gumTolerance || onWall, qPrintable(QStringLiteral("%1 %2 %3").arg(p.x()).arg(p.y()).arg(p.z())));
    }
    // The strip closes on itself, and the closing run ends next to where
    // the line starts.
    QCOMPARE(line.back(), line.front());
    QVERIFY(line[line.size() - 2].distanceToPoint(line.front()) < 3.0f);
}

void TestGenTeethLineJob::cancelLeavesTheModelAndShowsNothing()
{
    Model* arch = archmodels::addToothedArch(archRadius, archArm);
    const std::vector<QVector3D> before = cornersInMeshOrder(arch);
    OperationRecord record;
    record.model = arch;
    GenTeethLineJob job(record);
    job.cancel();
    job.exec();
    QCOMPARE(job.linesShown(), 0);
    QCOMPARE(DebugLineList::getInstance()->stripCount(), 0);
    QCOMPARE(cornersInMeshOrder(arch), before);
}

void TestGenTeethLineJob::nothingToDoClearsTheLines()
{
    DebugLineList::getInstance()->addPolylines({{QVector3D(0, 0, 0), QVector3D(1, 0, 0)}}, QVector3D(), 0xffffff);
    archmodels::addBlock(10, 10, 10);
    runTeethLine(nullptr);
    QCOMPARE(DebugLineList::getInstance()->stripCount(), 0);
}

void TestGenTeethLineJob::regionsOfPoints_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<int>("region");
    // Front below y = 0; the arms' centre lines are x = -10 and x = 10.
    QTest::newRow("front") << QVector3D(0, -1, 0) << 0;
    QTest::newRow("on the front line") << QVector3D(-12, 0, 0) << 1;
    QTest::newRow("left outer") << QVector3D(-12, 5, 0) << 1;
    QTest::newRow("left on its centre line") << QVector3D(-10, 5, 0) << 3;
    QTest::newRow("left inner") << QVector3D(-8, 5, 0) << 3;
    QTest::newRow("middle belongs right") << QVector3D(0, 5, 0) << 4;
    QTest::newRow("right outer") << QVector3D(12, 5, 0) << 2;
    QTest::newRow("right on its centre line") << QVector3D(10, 5, 0) << 4;
}

void TestGenTeethLineJob::regionsOfPoints()
{
    QFETCH(QVector3D, point);
    QFETCH(int, region);
    GenTeethLineJob job{OperationRecord()};
    job.frontY = 0;
    job.midX = 0;
    job.leftLineLower = QVector2D(-10, 0);
    job.leftLineUpper = QVector2D(-10, 20);
    job.rightLineLower = QVector2D(10, 0);
    job.rightLineUpper = QVector2D(10, 20);
    QCOMPARE(int(job.regionOf_(point)), region);
}

void TestGenTeethLineJob::valleysOfAPath_data()
{
    QTest::addColumn<QVector<float>>("heights");
    QTest::addColumn<QVector<int>>("valleys");
    // Points 1.0 apart along x in the front.
    QTest::newRow("V with three a side") << QVector<float>{3, 2, 1, 0, 1, 2, 3} << QVector<int>{3};
    QTest::newRow("V with two on one side") << QVector<float>{2, 1, 0, 1, 2, 3} << QVector<int>{};
    QTest::newRow("one small descent forgiven") << QVector<float>{3, 2, 1, 0, 1, 0.95f, 2} << QVector<int>{3};
    QTest::newRow("a deep descent rejects") << QVector<float>{3, 2, 1, 0, 1, 0.5f, 2} << QVector<int>{};
    QTest::newRow("two descents reject") << QVector<float>{3, 2, 1, 0, 0.95f, 0.9f, 0.85f} << QVector<int>{};
}

void TestGenTeethLineJob::valleysOfAPath()
{
    QFETCH(QVector<float>, heights);
    QFETCH(QVector<int>, valleys);
    GenTeethLineJob job{OperationRecord()};
    job.frontY = 100;
    GenTeethLinePath path;
    for (int i = 0; i < heights.size(); ++i)
        path.pnts.emplace_back(float(i), 0.0f, heights[i]);
    job.findPathValleys_(path);
    QCOMPARE(QVector<int>(path.valleyIdx.begin(), path.valleyIdx.end()), valleys);
}

void TestGenTeethLineJob::candidatesLinkWithinTheRadius_data()
{
    QTest::addColumn<QVector3D>("offset");
    QTest::addColumn<bool>("linked");
    QTest::newRow("radius along x") << QVector3D(0.15f, 0, 0) << true;
    QTest::newRow("radius along z") << QVector3D(0, 0, 0.15f) << true;
    QTest::newRow("past it along y") << QVector3D(0, 0.16f, 0) << false;
    QTest::newRow("past it along z") << QVector3D(0, 0, 0.16f) << false;
}

void TestGenTeethLineJob::candidatesLinkWithinTheRadius()
{
    QFETCH(QVector3D, offset);
    QFETCH(bool, linked);
    GenTeethLineJob job{OperationRecord()};
    for (const QVector3D& p : {QVector3D(1, 1, 1), QVector3D(1, 1, 1) + offset}) {
        auto* c = new GenTeethLineCandiPnt();
        c->pnt = p;
        c->id = int(job.candiPnts.size());
        job.candiPnts.push_back(c);
    }
    job.buildCandiTree_();
    QHash<int, QSet<int>> graph;
    job.linkNearCandiPnts_(0, job.linkRadius, graph);
    QCOMPARE(graph.value(0).contains(1), linked);
    QCOMPARE(graph.value(1).contains(0), linked);
}

// With nothing to link to, the line is the front path between its ends, in
// its own order when it runs towards +x.
void TestGenTeethLineJob::oneFrontPathIsTheWholeLine_data()
{
    QTest::addColumn<bool>("towardsPlusX");
    QTest::newRow("left to right") << true;
    QTest::newRow("right to left") << false;
}

void TestGenTeethLineJob::oneFrontPathIsTheWholeLine()
{
    QFETCH(bool, towardsPlusX);
    GenTeethLineJob job{OperationRecord()};
    job.frontY = 10;
    job.footMinX = -20;
    job.footMaxX = 20;
    job.footMinY = -10;
    job.footMaxY = 20;
    GenTeethLinePath path;
    for (int i = -5; i <= 5; ++i) {
        const float x = float(towardsPlusX ? i : -i);
        path.pnts.emplace_back(x, 0.2f * x * x, 1.0f);
    }
    path.minX = -5, path.maxX = 5, path.minY = 0, path.maxY = 5, path.minZ = path.maxZ = 1;
    job.regionPaths[0].push_back(path);
    job.extendTeethLine_();
    std::vector<QVector3D> expected = path.pnts;
    if (!towardsPlusX)
        std::reverse(expected.begin(), expected.end());
    QCOMPARE(job.linePnts, expected);
}

namespace {

// A path of points every 0.5 along y from y0 to y1, x running from x0 to
// x1 with it, at height z (which tells the paths apart in the line).
GenTeethLinePath sidePath(float x0, float x1, float y0, float y1, float z)
{
    GenTeethLinePath path;
    const int n = int(std::lround(std::abs(y1 - y0) / 0.5f));
    for (int i = 0; i <= n; ++i)
        path.pnts.emplace_back(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, z);
    path.minX = std::min(x0, x1), path.maxX = std::max(x0, x1);
    path.minY = std::min(y0, y1), path.maxY = std::max(y0, y1);
    path.minZ = path.maxZ = z;
    return path;
}

} // namespace

// Hand-made paths of an arch: the front, and on each arm an outer path
// running rearwards and an inner one running forwards. The line leaves the
// inner left path's front end, runs round the left rear onto the outer left
// path, across the front and out the same way on the right.
void TestGenTeethLineJob::chainRunsRoundBothArms()
{
    GenTeethLineJob job{OperationRecord()};
    job.frontY = 2;
    job.midX = 0;
    job.leftLineLower = QVector2D(-18, 0);
    job.leftLineUpper = QVector2D(-18, 15);
    job.rightLineLower = QVector2D(18, 0);
    job.rightLineUpper = QVector2D(18, 15);
    job.footMinX = -25, job.footMaxX = 25, job.footMinY = -11, job.footMaxY = 16;
    GenTeethLinePath front;
    for (int i = -40; i <= 40; ++i) {
        const float x = 0.5f * float(i);
        front.pnts.emplace_back(x, -10 + 10 * (x / 20) * (x / 20), 1.0f);
    }
    front.minX = -20, front.maxX = 20, front.minY = -10, front.maxY = 0, front.minZ = front.maxZ = 1.0f;
    job.regionPaths[0].push_back(front);
    job.regionPaths[1].push_back(sidePath(-20.2f, -21.6f, 1, 15, 1.02f));
    job.regionPaths[3].push_back(sidePath(-15, -15.7f, 15, 1, 1.04f));
    job.regionPaths[2].push_back(sidePath(20.2f, 21.6f, 1, 15, 1.06f));
    job.regionPaths[4].push_back(sidePath(15, 15.7f, 15, 1, 1.08f));
    job.extendTeethLine_();

    QVector<float> visited;
    for (const QVector3D& p : job.linePnts)
        if (visited.isEmpty() || visited.back() != p.z())
            visited.append(p.z());
    QCOMPARE(visited, (QVector<float>{1.04f, 1.02f, 1.0f, 1.06f, 1.08f}));
    // The side paths are run along from their front ends round the rear.
    QCOMPARE(job.linePnts.front(), job.regionPaths[3][0].pnts.back());
    QCOMPARE(job.linePnts.back(), job.regionPaths[4][0].pnts.back());
    for (float outer : {1.02f, 1.06f}) {
        float rearmost = -1e9f;
        for (const QVector3D& p : job.linePnts)
            if (p.z() == outer)
                rearmost = std::max(rearmost, p.y());
        QVERIFY2(rearmost >= 14.0f, qPrintable(QString::number(rearmost)));
    }
    // Nowhere does the line double back over itself.
    for (size_t i = 0; i < job.linePnts.size(); ++i)
        QCOMPARE(int(std::count(job.linePnts.begin(), job.linePnts.end(), job.linePnts[i])), 1);
}

// The user may type a new position for the arch while its line is traced;
// the job reads the arch's place to show the line.
void TestGenTeethLineJob::typedMoveWhileTheLineIsTraced()
{
    Model* arch = archmodels::addToothedArch(archRadius, archArm);
    CurrentModelPara::getInstance()->updateCurrentModel(arch);
    TypedMoves typing("x", 10, 20);
    typing.start();
    runTeethLine(arch);
    typing.stop();
    QCOMPARE(DebugLineList::getInstance()->strips().size(), 1);
    CurrentModelPara::getInstance()->forgetShownModel();
    if (typing.count() == 0)
        QSKIP("No move came while the line was traced");
}

QTEST_MAIN(TestGenTeethLineJob)
#include "tst_GenTeethLineJob.moc"
