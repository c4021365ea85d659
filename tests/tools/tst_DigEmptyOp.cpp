#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <tuple>
#include <vector>

#include "common/PoolThreads.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/MeshIterator.h"
#include "core/ModelSet.h"
#include "tools/DigEmptyOp.h"
#include "jobs/JobSequence.h"
#include "tools/ToolsProxy.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "tools/support/Scene.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"
#include "view/WindowOpPara.h"

namespace {

Model* addSelected(const MeshGenerators::TriangleList& triangles)
{
    auto* model = new Model("shell.stl");
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->finishMeshUpdate(false, false);
    model->_m_selected = true;
    ModelSet::getInstance()->addModel(model);
    return model;
}

// The waits below end as soon as the job is applied; the bound only stops a
// job that never ends. Tiled infill takes a few seconds on a slow machine and
// minutes in a sanitizer build.
constexpr int kJobBoundMs = 300000;

// Runs the step (a request, an undo or a redo) and waits until the job it
// starts, if any, is done and applied.
template <typename Step>
void runAndWait(Step step)
{
    QSignalSpy applied(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    step();
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle() && !applied.isEmpty(), kJobBoundMs);
    // The job's outcome is applied on this thread after its done signal.
    QTest::qWait(50);
}

void hollow(const QString& type, const QString& value)
{
    runAndWait([&] { ToolsProxy::getInstance()->doOperation("digEmpty", type, value); });
}

// Requests the hollow and waits until it is applied while reading the
// placement and the box the way the view does when it draws, without the
// model's lock: under ThreadSanitizer a move of the model on the job thread
// is a race with these reads.
void hollowWhileTheViewReads(Model* model, const QString& params)
{
    QSignalSpy applied(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    ToolsProxy::getInstance()->doOperation("digEmpty", "params", params);
    float seen = 0;
    const bool ended = QTest::qWaitFor(
        [&] {
            // Through a const reference: QMatrix4x4's other operator() marks the matrix written.
            const Model& drawn = *model;
            seen += drawn._m_position.z() + drawn._m_rotationMatrix(0, 0) + drawn._m_boxCentre.x()
                    + drawn._m_boxMin.z() + float(drawn._m_scale.x);
            return JobSequence::getInstance()->isIdle() && !applied.isEmpty();
        },
        kJobBoundMs);
    QVERIFY2(ended, "the hollow did not end");
    QVERIFY(std::isfinite(seen));
}

// The extent of the model's live triangles as the view places them.
QVector3D placedExtent(Model* model)
{
    std::vector<QVector3D> corners;
    MeshChecks::forEachTriangle(model->_m_mesh, [&](const QVector3D* c) { corners.insert(corners.end(), c, c + 3); });
    model->mapPoints(corners.data(), int(corners.size()));
    QVector3D lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const QVector3D& p : corners)
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], p[axis]);
            hi[axis] = std::max(hi[axis], p[axis]);
        }
    return hi - lo;
}

// Axis-aligned box from the origin with the given extents.
MeshGenerators::TriangleList box(const QVector3D& size)
{
    MeshGenerators::TriangleList out = MeshGenerators::cube({0, 0, 0}, 1);
    for (QVector3D& v : out)
        v *= size;
    return out;
}

// Overlap of pixel k (of size step from origin) with [low, high], in pixels.
double pixelShare(int k, double origin, double step, double low, double high)
{
    const double a = origin + k * step, b = a + step;
    return std::max(0.0, std::min(b, high) - std::max(a, low)) / step;
}

// The scene sliced at 0.5 mm on a 100 x 60 mm plate of 0.1 mm pixels: the
// lit share of the box [x0, x1] x [y0, y1] x [z0, z1], over the layers cut
// inside it.
double litShare(double x0, double x1, double y0, double y1, double z0, double z1)
{
    SliceRunSettings settings;
    settings.machineWidth = 100;
    settings.machineDepth = 60;
    settings.machineHeight = 200;
    settings.resolutionX = 1000;
    settings.resolutionY = 600;
    settings.current.layerHeight = 0.5;
    settings.current.maxGreyLevel = 255;
    settings.current.bAntiAliasing = true;
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(settings);
    job.exec();
    double lit = 0, all = 0;
    for (int i = 0; i < job.layerCount(); ++i) {
        const float z = job.getLayer(i)->cutHeight;
        short* image = nullptr;
        if (z < z0 || z > z1 || job.getLayerImage(i, &image, 1000, 600, 7, true) != 0)
            continue;
        for (int row = 0; row < 600; ++row) {
            // Row 0 is the plate's +y edge.
            const double across = pixelShare(599 - row, -30, 0.1, y0, y1);
            if (across <= 0)
                continue;
            for (int col = 0; col < 1000; ++col) {
                const double share = across * pixelShare(col, -50, 0.1, x0, x1);
                lit += share * image[row * 1000 + col] / 255.0;
                all += share;
            }
        }
    }
    return all > 0 ? lit / all : -1.0;
}

// What an undo or a redo must give back bit for bit: every live triangle,
// in the mesh's order or sorted, and where the model stands. Each triangle
// starts from its least corner: the slicer's binning turns a triangle's
// corners round in place, which changes nothing of its surface.
struct Placed
{
    std::vector<QVector3D> corners;
    QVector3D position;
    QVector3D boxMin, boxMax;

    Placed(Model* model, bool inMeshOrder)
        : position(model->_m_position), boxMin(model->_m_boxMin), boxMax(model->_m_boxMax)
    {
        using Triangle = std::array<std::tuple<float, float, float>, 3>;
        std::vector<Triangle> triangles;
        MeshChecks::forEachTriangle(model->_m_mesh, [&](const QVector3D* c) {
            Triangle t;
            for (int k = 0; k < 3; ++k)
                t[size_t(k)] = MeshChecks::pointOf(c[k]);
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            triangles.push_back(t);
        });
        if (!inMeshOrder)
            std::sort(triangles.begin(), triangles.end());
        for (const Triangle& t : triangles)
            for (const auto& [x, y, z] : t)
                corners.emplace_back(x, y, z);
    }
    bool operator==(const Placed& o) const
    {
        return corners == o.corners && position == o.position && boxMin == o.boxMin && boxMax == o.boxMax;
    }
    // The largest gap between corners in the same places, for the message.
    float farthestFrom(const Placed& o) const
    {
        if (corners.size() != o.corners.size())
            return INFINITY;
        float d = (position - o.position).length();
        for (size_t i = 0; i < corners.size(); ++i)
            d = std::max(d, (corners[i] - o.corners[i]).length());
        return d;
    }
};

} // namespace

class TestDigEmptyOp : public QObject
{
    Q_OBJECT
private slots:
    void init() { scene::clear(); }
    void sphereBecomesClosedShell();
    void outerSideKeepsTheInnerSurface();
    void undoTakesBackOnlyWhatWasApplied();
    void failedHollowIsUndoneWithoutPopping();
    void eachModelGetsItsOwnWall();
    void slicingTakesTheFillDensityOfAHollow();
    void bottomSideIsUndoneWithBothBackups();
    void bottomSideLeavesAClosedShell();
    void latticeInfillLeavesAClosedResult();
    void latticeNeedsRoomForTheGrid();
    void tiledInfillFillsTheCavity_data();
    void tiledInfillFillsTheCavity();
    void undoWhileQueuedTakesBackTheRun();
    void cancelledRunLeavesTheModelAsItWas_data();
    void cancelledRunLeavesTheModelAsItWas();
    void scannedModelStaysClosed_data();
    void scannedModelStaysClosed();
    void sameOnEveryRun_data();
    void sameOnEveryRun();
    void undoAndRedoAreExact_data();
    void undoAndRedoAreExact();
    void hollowOfATurnedAndScaledScan_data();
    void hollowOfATurnedAndScaledScan();
    void parametersOutOfRangeAreRefused_data();
    void parametersOutOfRangeAreRefused();
};

void TestDigEmptyOp::sphereBecomesClosedShell()
{
    Model* ball = addSelected(MeshGenerators::sphere(10, 24, 32));
    const double outer = scene::volumeOf(ball);
    hollow("params", "2,0,0,0,0,0");
    QCOMPARE(int(ball->_m_hollowCount), 1);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(ball->_m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    // The inner shell alone, from the elements the run added.
    ElementMesh inner;
    {
        MeshIterator walk(&ball->_m_mesh);
        walk.setElementInvalid(0, ball->_m_innerShellFirst);
        QVector3D v[3];
        while (walk.nextLiveTriangle(v))
            inner.addTriangle(v[0], v[1], v[2]);
    }
    const double shell = -MeshChecks::signedVolume(inner);
    QVERIFY(shell > 0.8 * 4.0 / 3.0 * M_PI * 512);
    QVERIFY2(std::abs(scene::volumeOf(ball) - (outer - shell)) < 0.01 * (outer - shell),
             qPrintable(QStringLiteral("%1 vs %2").arg(scene::volumeOf(ball)).arg(outer - shell)));
}

void TestDigEmptyOp::outerSideKeepsTheInnerSurface()
{
    Model* ball = addSelected(MeshGenerators::sphere(10, 24, 32));
    const double outer = scene::volumeOf(ball);
    hollow("1", "2");
    QCOMPARE(MeshChecks::edgeReport(ball->_m_mesh).border, 0);
    const double v = scene::volumeOf(ball);
    QVERIFY(v > 0 && v < 0.6 * outer);
}

void TestDigEmptyOp::undoTakesBackOnlyWhatWasApplied()
{
    Model* ball = addSelected(MeshGenerators::sphere(10, 24, 32));
    const double outer = scene::volumeOf(ball);
    const int triangles = MeshChecks::liveTriangles(ball->_m_mesh);
    hollow("params", "2,0,0,0,0,0");
    QVERIFY(MeshChecks::liveTriangles(ball->_m_mesh) > triangles);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(MeshChecks::liveTriangles(ball->_m_mesh), triangles);
    QCOMPARE(int(ball->_m_hollowCount), 0);
    QVERIFY(std::abs(scene::volumeOf(ball) - outer) < 1e-6 * outer);
    QVERIFY(ball->_m_digEmptyBackups.isEmpty());
}

void TestDigEmptyOp::failedHollowIsUndoneWithoutPopping()
{
    // An earlier hollow's backup must survive the undo of a run that
    // applied nothing (the model is too thin for the second wall).
    Model* plate = addSelected(MeshGenerators::cube({0, 0, 0}, 20));
    hollow("params", "2,0,0,0,0,0");
    QCOMPARE(plate->_m_digEmptyBackups.size(), 1);
    const int triangles = MeshChecks::liveTriangles(plate->_m_mesh);
    hollow("params", "12,0,0,0,0,0");
    QCOMPARE(int(plate->_m_hollowCount), 1);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(plate->_m_digEmptyBackups.size(), 1);
    QCOMPARE(MeshChecks::liveTriangles(plate->_m_mesh), triangles);
    QCOMPARE(int(plate->_m_hollowCount), 1);
}

// A large model and a small one hollowed in one run: the large one's wall
// is raised to bound its cell grid, the small one keeps the wall asked for.
void TestDigEmptyOp::eachModelGetsItsOwnWall()
{
    const float large = 250, small = 20, asked = 0.5f;
    Model* big = addSelected(box({large, large, large}));
    Model* little = addSelected(box({small, small, small}));
    const double raised = 2 * std::pow(double(large) * large * large / 3e7, 0.333333);
    QVERIFY(raised > 3 * double(asked));
    hollow("params", QStringLiteral("%1,0,0,0,0,0").arg(double(asked)));
    QCOMPARE(int(big->_m_hollowCount), 1);
    QCOMPARE(int(little->_m_hollowCount), 1);
    // A box's cavity is about the box a wall smaller on every side; its
    // edges and corners are rounded off, which makes the wall seem thicker.
    const auto wallOf = [](Model* m, double side) { return (side - std::cbrt(std::pow(side, 3) - scene::volumeOf(m))) / 2; };
    QVERIFY2(std::fabs(wallOf(big, large) - raised) < 0.2 * raised, qPrintable(QString::number(wallOf(big, large))));
    QVERIFY2(std::fabs(wallOf(little, small) - double(asked)) < 0.2 * double(asked),
             qPrintable(QStringLiteral("a %1 mm wall, %2 asked for").arg(wallOf(little, small)).arg(double(asked))));
}

void TestDigEmptyOp::slicingTakesTheFillDensityOfAHollow()
{
    CurrentMachinePara::getInstance()->fillDensity = 35.0;
    SlicerJob* slicer = SlicerJob::getInstance();
    slicer->infillDensity = 0.0f;
    addSelected(MeshGenerators::cube({0, 0, 0}, 20));
    // A wall too thick for the model hollows nothing and takes nothing.
    hollow("params", "12,0,0,0,0,0");
    QCOMPARE(slicer->infillDensity, 0.0f);
    hollow("params", "2,0,0,0,0,0");
    QCOMPARE(slicer->infillDensity, 35.0f);
}

void TestDigEmptyOp::bottomSideIsUndoneWithBothBackups()
{
    Model* box = addSelected(MeshGenerators::cube({0, 0, 0}, 20));
    const double outer = scene::volumeOf(box);
    const int triangles = MeshChecks::liveTriangles(box->_m_mesh);
    hollow("params", "2,0,2,0,0,0");
    QCOMPARE(box->_m_digEmptyBackups.size(), 2);
    QCOMPARE(int(box->_m_hollowCount), 1);
    QVERIFY(scene::volumeOf(box) < outer);
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(box->_m_digEmptyBackups.isEmpty());
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), triangles);
    QVERIFY(std::abs(scene::volumeOf(box) - outer) < 1e-3 * outer);
}

void TestDigEmptyOp::bottomSideLeavesAClosedShell()
{
    // The floor is rebuilt from the cut's outline and the cavity capped
    // just above it: no seam may stay open.
    Model* ball = addSelected(MeshGenerators::sphere(10, 24, 32));
    const double outer = scene::volumeOf(ball);
    hollow("params", "2,0,2,0,0,0");
    QCOMPARE(int(ball->_m_hollowCount), 1);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(ball->_m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    const double v = scene::volumeOf(ball);
    QVERIFY(v > 0.2 * outer && v < 0.6 * outer);
}

void TestDigEmptyOp::latticeInfillLeavesAClosedResult()
{
    Model* ball = addSelected(MeshGenerators::sphere(10, 24, 32));
    hollow("params", "2,0,0,0,0,0");
    const double shellOnly = scene::volumeOf(ball);
    ToolsProxy::getInstance()->undoOperation();
    hollow("params", "2,0,0,1,50,0");
    QCOMPARE(int(ball->_m_hollowCount), 1);
    QCOMPARE(MeshChecks::edgeReport(ball->_m_mesh).border, 0);
    // Beams add material inside the cavity, but far from filling it.
    const double withLattice = scene::volumeOf(ball);
    QVERIFY2(withLattice > 1.02 * shellOnly && withLattice < 0.9 * 4.0 / 3.0 * M_PI * 1000,
             qPrintable(QStringLiteral("%1 vs %2").arg(withLattice).arg(shellOnly)));
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(ball->_m_digEmptyBackups.isEmpty());
    QCOMPARE(int(ball->_m_hollowCount), 0);
}

void TestDigEmptyOp::latticeNeedsRoomForTheGrid()
{
    // 1.5 mm thin: with 1 mm cells the grid is 9 cells high, no room for
    // a wall band and an interior, so nothing is added.
    Model* sheet = addSelected(box({30, 30, 1.5f}));
    const int triangles = MeshChecks::liveTriangles(sheet->_m_mesh);
    hollow("params", "2,0,0,1,50,0");
    QCOMPARE(MeshChecks::liveTriangles(sheet->_m_mesh), triangles);
    QCOMPARE(int(sheet->_m_hollowCount), 0);
    QVERIFY(sheet->_m_digEmptyBackups.isEmpty());
}

void TestDigEmptyOp::tiledInfillFillsTheCavity_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("kind 1") << 1;
    QTest::newRow("kind 2") << 2;
}

void TestDigEmptyOp::tiledInfillFillsTheCavity()
{
    QFETCH(int, kind);
    // The shipped cell model is a lattice of 12 strut periods filling a
    // fifth of its box; the tiling stretches it over 61 cells of the grid,
    // which are half the 2 mm wall each. A window of whole periods inside
    // the cavity sees the lattice's own share whatever its phase.
    const double density = 0.20;
    const double pitch = 61.0 * 1.0 / 12;
    Model* cube = addSelected(box({30, 30, 30}));
    hollow("params", QStringLiteral("2,0,0,1,20,%1").arg(kind));
    auto* op = qobject_cast<DigEmptyOp*>(ToolsProxy::getInstance()->getTool("digEmpty"));
    QVERIFY(op);
    QVERIFY2(op->infillCellModel()->_m_mesh.triangleCount() > 0,
             "the infill cell model is missing from the resources");
    QCOMPARE(int(cube->_m_hollowCount), 1);
    const QVector3D centre = cube->_m_position;
    const double across = 2 * pitch, high = 1.5 * pitch;
    const double share = litShare(centre.x() - across, centre.x() + across, centre.y() - across,
                                  centre.y() + across, 15 - high, 15 + high);
    QVERIFY2(std::fabs(share - density) < 0.01, qPrintable(QStringLiteral("infill fills %1 of the cavity").arg(share)));
}

void TestDigEmptyOp::undoWhileQueuedTakesBackTheRun()
{
    Model* ball = addSelected(MeshGenerators::sphere(10, 24, 32));
    const int triangles = MeshChecks::liveTriangles(ball->_m_mesh);
    QSignalSpy applied(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    ToolsProxy::getInstance()->doOperation("digEmpty", "params", "2,0,2,0,0,0");
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle() && applied.size() >= 2, kJobBoundMs);
    QTest::qWait(50);
    QVERIFY(ball->_m_digEmptyBackups.isEmpty());
    QCOMPARE(int(ball->_m_hollowCount), 0);
    QCOMPARE(MeshChecks::liveTriangles(ball->_m_mesh), triangles);
}

void TestDigEmptyOp::cancelledRunLeavesTheModelAsItWas_data()
{
    QTest::addColumn<QString>("params");
    // The progress past which the user stops the run: inside the engine,
    // or once it is done and the voxel sweeps run.
    QTest::addColumn<float>("stopPast");
    // The bottom side puts the triangles its cut took back after the others.
    QTest::addColumn<bool>("inMeshOrder");
    QTest::newRow("inner, in the engine") << "2,0,0,0,0,0" << 0.3f << true;
    QTest::newRow("outer, in the engine") << "2,0,1,0,0,0" << 0.3f << true;
    QTest::newRow("bottom, in the engine") << "2,0,2,0,0,0" << 0.3f << false;
    QTest::newRow("lattice, in the sweeps") << "2,0,0,1,20,0" << 0.925f << true;
    QTest::newRow("tiled infill, in the sweeps") << "2,0,0,1,20,1" << 0.925f << true;
}

// The user stops a hollow of a scan midway: the model stays exactly as it
// was, closed, with nothing to undo, and a hollow asked for next works.
void TestDigEmptyOp::cancelledRunLeavesTheModelAsItWas()
{
    QFETCH(QString, params);
    QFETCH(float, stopPast);
    QFETCH(bool, inMeshOrder);
    Model* model = addSelected(ScannedMeshes::load(ScannedMeshes::allScans()[6], 30.0f)); // the pebble
    const Placed original(model, inMeshOrder);
    const QMetaObject::Connection started = QObject::connect(
        JobSequence::getInstance(), &JobSequence::jobStartedSig, [stopPast](Job* job) {
            if (job->name != QLatin1String("digEmptyJob"))
                return;
            QObject::connect(job, &Job::pogressSig, job, [job, stopPast](float progress) {
                if (progress > stopPast)
                    JobSequence::getInstance()->cancelCurrentJob(job->name);
            }, Qt::DirectConnection);
        });
    hollow("params", params);
    QObject::disconnect(started);
    QCOMPARE(int(model->_m_hollowCount), 0);
    const Placed stopped(model, inMeshOrder);
    QVERIFY2(stopped == original, qPrintable(QStringLiteral("the stopped run moved corners by up to %1 mm, %2 of %3 triangles")
                                                 .arg(double(stopped.farthestFrom(original)))
                                                 .arg(stopped.corners.size() / 3)
                                                 .arg(original.corners.size() / 3)));
    QVERIFY(MeshChecks::edgeReport(model->_m_mesh).closedAndOriented());
    QVERIFY(model->_m_digEmptyBackups.isEmpty());

    hollow("params", params);
    QCOMPARE(int(model->_m_hollowCount), 1);
    QVERIFY(MeshChecks::edgeReport(model->_m_mesh).border == 0);
}

void TestDigEmptyOp::scannedModelStaysClosed_data()
{
    using ScannedMeshes::Turn;
    QTest::addColumn<int>("scan"); // in ScannedMeshes::allScans()
    QTest::addColumn<int>("turn");
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("shells");
    const int wuson = 0, spider = 2, pebble = 6, duck = 7, ogre = 8;
    // The generated pebble, the one closed scan: its hollow is closed as a
    // whole, whichever side the wall is built on. The bottom side's cavity
    // is capped just above the rebuilt floor.
    QTest::newRow("inner") << pebble << int(Turn::none) << 50.0f << "2,0,0,0,0,0" << 2;
    QTest::newRow("outer") << pebble << int(Turn::none) << 50.0f << "2,0,1,0,0,0" << 1;
    QTest::newRow("bottom") << pebble << int(Turn::none) << 50.0f << "2,0,2,0,0,0" << 2;
    QTest::newRow("inner with lattice") << pebble << int(Turn::none) << 50.0f << "2,0,0,1,20,0" << -1;
    // Wider than a tile of the cell model (61 cells of half the wall): the
    // copies meet across the tiles' seams, where caps end.
    QTest::newRow("at 40 mm, 1 mm wall, tiled infill over two tiles")
        << pebble << int(Turn::none) << 40.0f << "1,50,0,1,20,1" << -1;
    QTest::newRow("inner with tiled infill") << pebble << int(Turn::none) << 50.0f << "2,0,0,1,20,1" << -1;
    QTest::newRow("inner with the other tiled infill") << pebble << int(Turn::none) << 50.0f << "2,0,0,1,20,2" << -1;
    QTest::newRow("laid over about y, inner with lattice")
        << pebble << int(Turn::quarterAboutY) << 50.0f << "2,0,0,1,20,0" << -1;
    // Small, the cut at the bottom leaves rim corners 2 um apart, a little
    // more than the band's snapping reach, of which the cut's outline keeps
    // one.
    QTest::newRow("at 20 mm, bottom") << pebble << int(Turn::none) << 20.0f << "2,0,2,0,0,0" << 2;
    QTest::newRow("at 20 mm, 1 mm wall, bottom") << pebble << int(Turn::none) << 20.0f << "1,0,2,0,0,0" << 2;
    QTest::newRow("at 20 mm, 1 mm wall, outer") << pebble << int(Turn::none) << 20.0f << "1,0,1,0,0,0" << 1;
    // Closed scans the program does not read itself. Laid over, the duck's
    // cut at the bottom leaves two rim corners a micrometre apart, of which
    // the cut's outline keeps one.
    QTest::newRow("duck refined, inner with tiled infill") << duck << int(Turn::none) << 50.0f << "2,0,0,1,20,1" << -1;
    QTest::newRow("duck refined laid over about y, bottom")
        << duck << int(Turn::quarterAboutY) << 50.0f << "2,0,2,0,0,0" << 2;
    QTest::newRow("duck refined at 20 mm, 1 mm wall, bottom") << duck << int(Turn::none) << 20.0f << "1,0,2,0,0,0" << 2;
    QTest::newRow("ogre thing refined laid over about x, outer")
        << ogre << int(Turn::quarterAboutX) << 50.0f << "2,0,1,0,0,0" << -1;
    // Open scans keep their own defects and gain none. Small, the outlines
    // of their cut hold points closer than a cell of the floor's grid,
    // which the floor takes as one corner.
    QTest::newRow("wuson at 20 mm, bottom") << wuson << int(Turn::none) << 20.0f << "2,0,2,0,0,0" << -1;
    QTest::newRow("spider at 20 mm, 1 mm wall, bottom") << spider << int(Turn::none) << 20.0f << "1,0,2,0,0,0" << -1;
    QTest::newRow("wuson at 20 mm, outer") << wuson << int(Turn::none) << 20.0f << "2,0,1,0,0,0" << 1;
}

// A hollow adds no open, non-manifold or misoriented edge: a closed scan
// stays closed, an open one keeps at most the defects it had.
void TestDigEmptyOp::scannedModelStaysClosed()
{
    QFETCH(int, scan);
    QFETCH(int, turn);
    QFETCH(float, size);
    QFETCH(QString, params);
    QFETCH(int, shells);
    const ScannedMeshes::Scan source = ScannedMeshes::allScans()[size_t(scan)];
    const MeshGenerators::TriangleList triangles = ScannedMeshes::load(source, size, ScannedMeshes::Turn(turn));
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    Model* model = addSelected(triangles);
    const MeshChecks::EdgeReport own = MeshChecks::edgeReport(model->_m_mesh);
    QCOMPARE(own.closedAndOriented(), source.closed);
    hollow("params", params);
    QCOMPARE(int(model->_m_hollowCount), 1);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(model->_m_mesh);
    // The tiled copies of the cell model meet each other and their caps at
    // the same floats, corner to corner.
    QVERIFY2(edges.border <= own.border && edges.nonManifold <= own.nonManifold && edges.misoriented <= own.misoriented,
             qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented; before %4, %5, %6")
                            .arg(edges.border)
                            .arg(edges.nonManifold)
                            .arg(edges.misoriented)
                            .arg(own.border)
                            .arg(own.nonManifold)
                            .arg(own.misoriented)));
    if (shells >= 0)
        QCOMPARE(edges.shells, shells);
    QVERIFY(scene::volumeOf(model) > 0);
}

void TestDigEmptyOp::sameOnEveryRun_data()
{
    QTest::addColumn<int>("scan"); // in ScannedMeshes::allScans()
    QTest::addColumn<float>("size");
    QTest::addColumn<QString>("params");
    const int wuson = 0, pebble = 6;
    QTest::newRow("pebble, tiled infill") << pebble << 50.0f << "2,0,0,1,20,1";
    QTest::newRow("pebble at 20 mm, bottom") << pebble << 20.0f << "2,0,2,0,0,0";
    QTest::newRow("wuson at 20 mm, bottom") << wuson << 20.0f << "2,0,2,0,0,0";
    QTest::newRow("wuson, outer") << wuson << 50.0f << "1,0,1,0,0,0";
    QTest::newRow("pebble, lattice") << pebble << 50.0f << "2,100,0,1,30,0";
    QTest::newRow("pebble at 2 mm, thinnest wall") << pebble << 2.0f << "0.1,1,0,0,0,0";
    QTest::newRow("pebble at 40 mm, tiled infill over two tiles") << pebble << 40.0f << "1,50,0,1,20,2";
}

// Neither a repeated run nor the number of threads changes a triangle.
void TestDigEmptyOp::sameOnEveryRun()
{
    QFETCH(int, scan);
    QFETCH(float, size);
    QFETCH(QString, params);
    const ScannedMeshes::Scan source = ScannedMeshes::allScans()[size_t(scan)];
    std::vector<QVector3D> first;
    for (int threads : {8, 1, 4, 8}) {
        PoolThreads pool(threads);
        scene::clear();
        const MeshGenerators::TriangleList triangles = ScannedMeshes::load(source, size);
        if (triangles.empty())
            QSKIP("the assimp test models are not installed");
        Model* model = addSelected(triangles);
        hollow("params", params);
        QCOMPARE(int(model->_m_hollowCount), 1);
        std::vector<QVector3D> corners;
        MeshChecks::forEachTriangle(model->_m_mesh,
                                    [&](const QVector3D* c) { corners.insert(corners.end(), c, c + 3); });
        if (first.empty()) {
            first = corners;
            continue;
        }
        QVERIFY2(corners == first, qPrintable(QStringLiteral("%1 threads: %2 triangles, first run %3")
                                                  .arg(threads)
                                                  .arg(corners.size() / 3)
                                                  .arg(first.size() / 3)));
    }
}

void TestDigEmptyOp::undoAndRedoAreExact_data()
{
    QTest::addColumn<int>("scan"); // in ScannedMeshes::allScans()
    QTest::addColumn<QString>("params");
    // The bottom side's undo puts the triangles its cut removed back after
    // the others.
    QTest::addColumn<bool>("inMeshOrder");
    const int wuson = 0, pebble = 6;
    QTest::newRow("pebble, inner") << pebble << "2,0,0,0,0,0" << true;
    QTest::newRow("pebble, outer") << pebble << "2,0,1,0,0,0" << true;
    QTest::newRow("pebble, bottom") << pebble << "2,0,2,0,0,0" << false;
    QTest::newRow("wuson, inner") << wuson << "2,0,0,0,0,0" << true;
    QTest::newRow("wuson, outer") << wuson << "2,0,1,0,0,0" << true;
    QTest::newRow("pebble, lattice") << pebble << "2,0,0,1,30,0" << true;
    QTest::newRow("pebble, tiled infill") << pebble << "2,0,0,1,20,2" << true;
}

// Do, undo, redo, twice over: each undo gives back the model exactly as it
// was, each redo exactly what the first run made, though the outer and the
// bottom side move the mesh to the new surface's centre, and the outer side
// drops the smaller surface onto the plate.
void TestDigEmptyOp::undoAndRedoAreExact()
{
    QFETCH(int, scan);
    QFETCH(QString, params);
    QFETCH(bool, inMeshOrder);
    const MeshGenerators::TriangleList triangles = ScannedMeshes::load(ScannedMeshes::allScans()[size_t(scan)], 50.0f);
    if (triangles.empty())
        QSKIP("the assimp test models are not installed");
    Model* model = addSelected(triangles);
    const Placed original(model, inMeshOrder);
    hollow("params", params);
    QCOMPARE(int(model->_m_hollowCount), 1);
    const Placed hollowed(model, inMeshOrder);
    QVERIFY(!(hollowed == original));
    for (int round = 0; round < 2; ++round) {
        runAndWait([] { ToolsProxy::getInstance()->undoOperation(); });
        const Placed undone(model, inMeshOrder);
        QVERIFY2(undone == original, qPrintable(QStringLiteral("round %1: undo off by %2 mm")
                                                    .arg(round).arg(double(undone.farthestFrom(original)))));
        QCOMPARE(int(model->_m_hollowCount), 0);
        runAndWait([] { ToolsProxy::getInstance()->redoOperation(); });
        const Placed redone(model, inMeshOrder);
        QVERIFY2(redone == hollowed, qPrintable(QStringLiteral("round %1: redo off by %2 mm")
                                                    .arg(round).arg(double(redone.farthestFrom(hollowed)))));
    }
}

void TestDigEmptyOp::hollowOfATurnedAndScaledScan_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("shells");
    // The inner side keeps the surface as the user placed it; the others
    // build theirs inside it.
    QTest::addColumn<bool>("keepsSurface");
    QTest::newRow("inner") << "2,0,0,0,0,0" << 2 << true;
    QTest::newRow("outer") << "2,0,1,0,0,0" << 1 << false;
    QTest::newRow("bottom") << "2,0,2,0,0,0" << 2 << false;
}

// The hollow works on the scan as the user turned and scaled it, and
// leaves it baked, centred on its own box and standing on the plate; the
// bake and the move are the GUI thread's while the view reads the
// placement.
void TestDigEmptyOp::hollowOfATurnedAndScaledScan()
{
    QFETCH(QString, params);
    QFETCH(int, shells);
    QFETCH(bool, keepsSurface);
    Model* model = addSelected(ScannedMeshes::load(ScannedMeshes::allScans()[6], 20.0f)); // the pebble
    model->addRotationStep(0, 30);
    model->addRotationStep(2, 45);
    model->rebuildRotationMatrix();
    model->_m_scale = Vec3d(1.5, 1.5, 1.5);
    const QVector3D extent = placedExtent(model);
    hollowWhileTheViewReads(model, params);

    QCOMPARE(int(model->_m_hollowCount), 1);
    QVERIFY(model->_m_rotationMatrix.isIdentity());
    QVERIFY(model->_m_scale == model->_m_referenceScale);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY(edges.closedAndOriented());
    QCOMPARE(edges.shells, shells);
    QVERIFY(model->_m_boxCentre.isNull());
    QVERIFY(std::fabs(model->_m_boxMin.z() + model->_m_boxMax.z()) < 1e-3f);
    QVERIFY2(std::fabs(model->_m_position.z() + model->_m_boxMin.z()) < 1e-3f,
             qPrintable(QStringLiteral("lowest point at %1").arg(double(model->_m_position.z() + model->_m_boxMin.z()))));
    const QVector3D now = placedExtent(model);
    for (int k = 0; k < 3; ++k)
        QVERIFY2(now[k] <= extent[k] + 1e-3f && (!keepsSurface || now[k] >= extent[k] - 1e-3f),
                 qPrintable(QStringLiteral("%1 against %2").arg(double(now[k])).arg(double(extent[k]))));
    QVERIFY(scene::volumeOf(model) > 0);
}

void TestDigEmptyOp::parametersOutOfRangeAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("precision above 100 %") << "params" << "2,150,0,0,0,0";
    QTest::newRow("negative precision") << "params" << "2,-1,0,0,0,0";
    QTest::newRow("zero thickness") << "params" << "0,50,0,0,0,0";
    QTest::newRow("huge thickness") << "params" << "1e9,50,0,0,0,0";
    QTest::newRow("not a number") << "params" << "nan,50,0,0,0,0";
    QTest::newRow("infinite") << "params" << "inf,50,0,0,0,0";
    QTest::newRow("unknown side") << "params" << "2,50,7,0,0,0";
    QTest::newRow("too few fields") << "params" << "2,50";
    QTest::newRow("two fields, zero thickness") << "1" << "0";
    QTest::newRow("two fields, bad side") << "x" << "2";
}

void TestDigEmptyOp::parametersOutOfRangeAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    addSelected(MeshGenerators::cube({0, 0, 0}, 20));
    DigEmptyOp op;
    OperationRecord record;
    QVERIFY(!op.gatherOperation(record, type, value));
}

QTEST_MAIN(TestDigEmptyOp)
#include "tst_DigEmptyOp.moc"
