// Drain holes drilled into hollowed scans as a user varies them: on the
// bottom, on curved and flat-ish sides, in a valley where the surface rises
// round the hole, wider than the wall is thick, deeper than the cavity, on
// an open scan and on one repaired first, several on one model; then
// automatic supports on the drained model.

#include <QMatrix4x4>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/support/ScannedMeshScene.h"
#include "common/FramesOfModel.h"
#include "common/PoolThreads.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/DigHoleJob.h"
#include "meshedit/support/EditScene.h"
#include "scene/LoadedFileListModel.h"
#include "settings/support/SettingsFixture.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "support/SupportTestKit.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using editscene::TriangleList;

namespace {

// A crossing of a ray with the mesh: how far along, and whether the
// triangle faces back toward the ray's start (a surface the ray enters
// material through).
struct Crossing
{
    float t;
    bool facesBack;
};

std::vector<Crossing> crossings(const std::vector<QVector3D>& corners, const QVector3D& from, const QVector3D& direction)
{
    std::vector<Crossing> out;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        float t = 0;
        if (editscene::rayCrossesTriangle(&corners[i], from, direction, t) && t > 0)
            out.push_back(
                {t, QVector3D::dotProduct(QVector3D::normal(corners[i], corners[i + 1], corners[i + 2]), direction) < 0});
    }
    std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
    return out;
}

// Where a user clicks to drill: the outermost point of the mesh on the ray
// from its box's middle along the direction, with the normal of the
// triangle there.
bool clickPoint(const std::vector<QVector3D>& corners, const QVector3D& direction, QVector3D& point, QVector3D& normal)
{
    QVector3D lo = corners.front(), hi = lo;
    for (const QVector3D& p : corners)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    return editscene::outermostCrossing(corners, (lo + hi) / 2, direction, point, normal);
}

// Along the hole's axis from 1 mm outside the clicked point: where it
// enters the wall, where it passes into the cavity and where it meets the
// cavity's far side.
struct AxisThroughWall
{
    float outer = -1, cavity = -1, farSide = -1;
};

AxisThroughWall axisThroughWall(const std::vector<QVector3D>& corners, const QVector3D& point, const QVector3D& normal)
{
    AxisThroughWall a;
    for (const Crossing& c : crossings(corners, point + normal, -normal)) {
        if (a.outer < 0) {
            if (c.facesBack)
                a.outer = c.t;
        } else if (a.cavity < 0) {
            if (!c.facesBack && c.t > a.outer + 0.01f)
                a.cavity = c.t;
        } else if (c.t > a.cavity + 0.01f) {
            a.farSide = c.t;
            break;
        }
    }
    return a;
}

// A scan at the size, repaired or turned first when asked, hollowed with
// walls of that thickness.
Model* hollowedScan(const char* name, bool repair, float size = 50.0f, float wall = 2.0f, bool turned = false)
{
    const ScannedMeshes::Scan* scan = nullptr;
    static const std::vector<ScannedMeshes::Scan> all = ScannedMeshes::allScans();
    for (const ScannedMeshes::Scan& s : all)
        if (qstrcmp(s.name, name) == 0)
            scan = &s;
    const TriangleList triangles = scan ? ScannedMeshes::load(*scan, size) : TriangleList();
    if (triangles.empty())
        return nullptr;
    Model* model = editscene::addModel(triangles);
    if (repair)
        editscene::runAndWait(QStringLiteral("autoModelRepair"), QString(), QString());
    if (turned) {
        editscene::runAndWait(QStringLiteral("rotate"), QStringLiteral("xRotateAdd"), QStringLiteral("90"));
        editscene::runAndWait(QStringLiteral("rotate"), QStringLiteral("zRotateAdd"), QStringLiteral("35"));
    }
    editscene::runAndWait(QStringLiteral("digEmpty"), QStringLiteral("params"),
                          QStringLiteral("%1,0,0,0,0,0").arg(double(wall)));
    return model;
}

QVector3D sceneOffset(Model* model)
{
    return model->_m_position + QVector3D(0, 0, model->_m_lift);
}

// The texts the progress line showed while the drilling ran.
QStringList drillWatched(QObject* context, Model* model, const QVector3D& point, const QVector3D& normal,
                         const QString& params)
{
    QStringList texts;
    WindowOpPara* view = WindowOpPara::getInstance();
    auto watch = QObject::connect(view, &WindowOpPara::progressText_Notify, context,
                                  [&texts, view] { texts << view->getProgressText(); });
    editscene::drill(model, sceneOffset(model) + point, normal, params);
    QObject::disconnect(watch);
    return texts;
}

// Undo gives back the hollowed mesh bit for bit, redo the drilled one, and
// drilling again at the point of the model's frame, on one thread or three,
// the drilled one too; else what differs.
QString drillsAlikeAgain(Model* model, const std::vector<QVector3D>& hollowed, const QVector3D& point,
                         const QVector3D& normal, const QString& params)
{
    const std::vector<QVector3D> drilled = editscene::corners(model);
    editscene::undoAndWait();
    if (editscene::corners(model) != hollowed)
        return QStringLiteral("undo");
    editscene::redoAndWait();
    if (editscene::corners(model) != drilled)
        return QStringLiteral("redo");
    for (int threads : {1, 3}) {
        editscene::undoAndWait();
        PoolThreads pool(threads);
        editscene::drill(model, sceneOffset(model) + point, normal, params);
        if (editscene::corners(model) != drilled)
            return QStringLiteral("on %1 threads").arg(threads);
    }
    return QString();
}

QString edgeText(const MeshChecks::EdgeReport& r)
{
    return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 shells")
        .arg(r.border).arg(r.nonManifold).arg(r.misoriented).arg(r.shells);
}

// The model's corners where the view shows them, its pending turn and scale
// applied.
std::vector<QVector3D> placedCorners(Model* model)
{
    QMatrix4x4 placement;
    model->getModelMatrix(placement);
    std::vector<QVector3D> placed = editscene::corners(model);
    for (QVector3D& p : placed)
        p = placement.map(p);
    return placed;
}

// Where a user clicks on the model as the view shows it, its pending turn
// and scale applied: the direction is taken in the model's own frame.
bool clickPlaced(Model* model, const QVector3D& direction, QVector3D& point, QVector3D& normal)
{
    if (!clickPoint(editscene::corners(model), direction.normalized(), point, normal))
        return false;
    QMatrix4x4 placement;
    model->getModelMatrix(placement);
    point = placement.map(point);
    normal = placement.inverted().transposed().mapVector(normal).normalized();
    return true;
}

// Directions from a scan's middle to where the hole goes.
const QVector3D bottom(0, 0, -1);
const QVector3D duckHead(-0.5522f, 0.0787f, 0.83f);
const QVector3D spiderUpperSide(0.6271f, -0.4137f, 0.66f);
const QVector3D spiderFlank(0.3102f, -0.1972f, 0.93f);

} // namespace

class TestDrainHolesInScans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void drainHoleThroughTheWall_data();
    void drainHoleThroughTheWall();
    void severalHolesInOneScan();
    void holeWhereTheWallGivesOut_data();
    void holeWhereTheWallGivesOut();
    void hollowedAgainAfterTheHole_data();
    void hollowedAgainAfterTheHole();
    void holeUnderTheMiddle_data();
    void editsOfATurnedScanWhileFramesDraw_data();
    void editsOfATurnedScanWhileFramesDraw();
    void holeUnderTheMiddle();
    void holeInATurnedScanWhileFramesDraw_data();
    void holeInATurnedScanWhileFramesDraw();
    void supportsOnADrainedScan_data();
    void supportsOnADrainedScan();

private:
    SettingsFixture settings;
};

void TestDrainHolesInScans::initTestCase()
{
    settings.freshStore();
    SupportPara::getInstance()->updateUI();
    // What floats then comes from the model's own supports.
    SupportPara::getInstance()->raftShape = QStringLiteral("None");
}

void TestDrainHolesInScans::init()
{
    editscene::clear();
    // A new model may get the id of one deleted before: no support group
    // of an earlier row may be taken for its own.
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
}

void TestDrainHolesInScans::drainHoleThroughTheWall_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("repair");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("drains");
    const QString small = QStringLiteral("-1,2,6,88,0,1,0,0"), medium = QStringLiteral("-1,5,6,88,0,1,0,0");
    const QString wide = QStringLiteral("-1,9,6,88,0,1,0,0"), deep = QStringLiteral("-1,5,30,88,0,1,0,0");
    QTest::newRow("pebble, bottom, 9 mm across a 2 mm wall") << "pebble" << false << bottom << wide << true;
    QTest::newRow("pebble, curved side, 2 mm") << "pebble" << false << QVector3D(0.3337f, 0.8582f, -0.39f) << small
                                               << true;
    // The surface rises round the hole there: the cutter's side edges start
    // inside the material and meet the cavity wall first. Taken for the
    // far side's outer surface, they made the hole refused, or cut through
    // the far side of the model as well.
    QTest::newRow("duck refined, bottom") << "duck refined" << false << bottom << medium << true;
    QTest::newRow("duck refined, head, deeper than the cavity") << "duck refined" << false << duckHead << deep << true;
    QTest::newRow("ogre thing refined, 9 mm") << "ogre thing refined" << false << QVector3D(-0.4925f, 0.8421f, 0.22f)
                                              << wide << true;
    QTest::newRow("wuson, open scan, deeper than the cavity") << "wuson" << false
                                                              << QVector3D(0.6271f, -0.4137f, 0.66f) << deep << true;
    QTest::newRow("wuson repaired first") << "wuson" << true << QVector3D(0.3337f, 0.8582f, -0.39f) << medium
                                          << true;
    QTest::newRow("spider, upper side") << "spider" << false << spiderUpperSide << medium << true;
    // The body's cavity is shallow there: a side of a 5 mm cutter passes
    // the cavity's far wall before it meets the near one. Cut that deep,
    // the hole went into the far wall, or left the mesh with faces turned
    // over and edges on four faces, and was reported as made.
    QTest::newRow("spider, side, wider than the cavity is deep") << "spider" << false << QVector3D(0, -1, 0)
                                                                 << medium << false;
    QTest::newRow("spider, flank, deeper than the cavity") << "spider" << false << spiderFlank << deep << false;
}

// The hole joins the cavity to the outside without a new bad edge (a
// closed scan stays closed, manifold and oriented), the axis runs from
// outside through the cavity to its untouched far side, the volume taken
// is about the hole's cylinder through the wall, and drilling again, on one
// thread or three, gives the same mesh; undo gives back the hollowed mesh
// bit for bit, redo the drilled one. Where the hole cannot drain the
// cavity, it is refused and the model stays as it was.
void TestDrainHolesInScans::drainHoleThroughTheWall()
{
    QFETCH(QString, scan);
    QFETCH(bool, repair);
    QFETCH(QVector3D, direction);
    QFETCH(QString, params);
    QFETCH(bool, drains);
    Model* model = hollowedScan(qPrintable(scan), repair);
    if (!model)
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    const std::vector<QVector3D> hollowed = editscene::corners(model);
    const MeshChecks::EdgeReport before = MeshChecks::edgeReport(model->_m_mesh);
    QVector3D point, normal;
    QVERIFY(clickPoint(hollowed, direction.normalized(), point, normal));
    const AxisThroughWall axis = axisThroughWall(hollowed, point, normal);
    QVERIFY2(axis.cavity > 0 && axis.farSide > 0, "no cavity behind the clicked point");
    const double volumeBefore = editscene::volume(model);

    const QStringList texts = drillWatched(this, model, point, normal, params);
    const std::vector<QVector3D> drilled = editscene::corners(model);
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    if (!drains) {
        QVERIFY2(texts.contains(DigHoleJob::failureText()), qPrintable(texts.join(" | ")));
        QVERIFY2(drilled == hollowed, qPrintable(edgeText(after)));
        return;
    }
    QVERIFY2(drilled != hollowed, qPrintable(texts.join(" | ")));
    QVERIFY2(after.border == before.border && after.nonManifold == before.nonManifold
                 && after.misoriented == before.misoriented,
             qPrintable(edgeText(after) + QStringLiteral("; before ") + edgeText(before)));
    if (before.closedAndOriented())
        QVERIFY(after.closedAndOriented());
    QCOMPARE(after.shells, before.shells - 1);
    const std::vector<Crossing> through = crossings(drilled, point + normal, -normal);
    QVERIFY(!through.empty());
    QVERIFY2(std::fabs(through.front().t - axis.farSide) < 1e-3f,
             qPrintable(QStringLiteral("the axis first meets the mesh at %1, the cavity's far side lies at %2")
                            .arg(double(through.front().t)).arg(double(axis.farSide))));
    const float size = params.section(QLatin1Char(','), 1, 1).toFloat();
    const double cylinder = M_PI * size * size / 4 * double(axis.cavity - axis.outer);
    const double taken = volumeBefore - editscene::volume(model);
    QVERIFY2(taken > 0.7 * cylinder && taken < 1.4 * cylinder,
             qPrintable(QStringLiteral("%1 mm3 taken, the cylinder through the wall holds %2").arg(taken).arg(cylinder)));

    const QString again = drillsAlikeAgain(model, hollowed, point, normal, params);
    QVERIFY2(again.isEmpty(), qPrintable(again));
}

void TestDrainHolesInScans::holeInATurnedScanWhileFramesDraw_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("drains");
    const QString medium = QStringLiteral("-1,5,6,88,0,1,0,0"), wide = QStringLiteral("-1,9,6,88,0,1,0,0");
    // Each step is "tool type value" as the panels send it; the direction
    // is taken in the model's own frame, so that the turned model is drilled
    // at the same place of its surface.
    QTest::newRow("pebble turned and scaled, bottom")
        << "pebble" << QStringList{"rotate zRotate 30", "scale xratio 120"} << bottom << wide << true;
    QTest::newRow("duck refined turned, bottom")
        << "duck refined" << QStringList{"rotate zRotate 40"} << bottom << medium << true;
    QTest::newRow("duck refined mirrored and tilted, head")
        << "duck refined" << QStringList{"mirror x ", "rotate xRotate 15"} << duckHead
        << QStringLiteral("-1,5,30,88,0,1,0,0") << true;
    QTest::newRow("spider scaled and turned, upper side")
        << "spider" << QStringList{"scale xratio 110", "rotate zRotate 30"} << spiderUpperSide << medium << true;
    QTest::newRow("ogre thing refined turned, side")
        << "ogre thing refined" << QStringList{"rotate zRotate 25"} << QVector3D(-0.4925f, 0.8421f, 0.22f) << wide
        << true;
    QTest::newRow("spider turned, side wider than the cavity is deep")
        << "spider" << QStringList{"rotate zRotate 20"} << QVector3D(0, -1, 0) << medium << false;
}

// A hollowed scan turned, scaled or mirrored and not yet baked, drilled
// where the view shows it while frames draw it: the hole goes through the
// wall where it was clicked, every frame shows the model where it stood
// before the drilling or where it stands after it (never moved aside while
// the boolean runs, nor baked half-way), and a refused hole leaves the
// model as it was, its turn still pending.
void TestDrainHolesInScans::holeInATurnedScanWhileFramesDraw()
{
    QFETCH(QString, scan);
    QFETCH(QStringList, steps);
    QFETCH(QVector3D, direction);
    QFETCH(QString, params);
    QFETCH(bool, drains);
    Model* model = hollowedScan(qPrintable(scan), false);
    if (!model)
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    for (const QString& step : steps) {
        const QStringList f = step.split(QLatin1Char(' '));
        ToolsProxy::getInstance()->doOperation(f.at(0), f.at(1), f.at(2));
    }
    QVERIFY(!model->_m_rotationMatrix.isIdentity());
    const std::vector<QVector3D> meshBefore = editscene::corners(model);
    const std::vector<QVector3D> shown = placedCorners(model);
    QVector3D point, normal;
    QVERIFY(clickPlaced(model, direction, point, normal));
    const AxisThroughWall axis = axisThroughWall(shown, point, normal);
    QVERIFY2(axis.cavity > 0 && axis.farSide > 0, "no cavity behind the clicked point");
    const Box3f before = FramesOfModel::boxNow(model);

    // The drilled model as its job leaves it, before the layout that
    // follows moves it on the plate.
    std::vector<QVector3D> drilled;
    Box3f after;
    FramesOfModel frames(model);
    auto atEnd = QObject::connect(LoadedFileListModel::getInstance(), &LoadedFileListModel::requestSyncWithModelSet,
                                  this, [&] {
                                      if (!drilled.empty())
                                          return;
                                      drilled = placedCorners(model);
                                      after = FramesOfModel::boxNow(model);
                                      frames.stop();
                                  });
    const QStringList texts = drillWatched(this, model, point - sceneOffset(model), normal, params);
    QObject::disconnect(atEnd);
    QVERIFY(!drilled.empty());
    QVERIFY(frames.frameCount() > 0);
    QCOMPARE(frames.framesShowingNeither(before, after), 0);
    if (!drains) {
        QVERIFY2(texts.contains(DigHoleJob::failureText()), qPrintable(texts.join(" | ")));
        QVERIFY(!model->_m_rotationMatrix.isIdentity());
        QVERIFY(editscene::corners(model) == meshBefore);
        return;
    }
    QVERIFY2(drilled != shown, qPrintable(texts.join(" | ")));
    const std::vector<Crossing> through = crossings(drilled, point + normal, -normal);
    QVERIFY(!through.empty());
    QVERIFY2(std::fabs(through.front().t - axis.farSide) < 1e-3f,
             qPrintable(QStringLiteral("the axis first meets the mesh at %1, the cavity's far side lies at %2")
                            .arg(double(through.front().t)).arg(double(axis.farSide))));
}

// Three holes of different sizes in one hollowed pebble: the first joins
// the cavity to the outside, the others keep the model one closed shell;
// undoing all three gives back the hollowed mesh, redoing them the same
// drilled mesh.
void TestDrainHolesInScans::severalHolesInOneScan()
{
    Model* model = hollowedScan("pebble", false);
    QVERIFY(model);
    const std::vector<QVector3D> hollowed = editscene::corners(model);
    const QVector3D directions[] = {bottom, QVector3D(0.6271f, -0.4137f, 0.66f), QVector3D(-0.6836f, -0.6698f, -0.29f)};
    const QString params[] = {QStringLiteral("-1,3,6,88,0,1,0,0"), QStringLiteral("-1,6,6,88,0,0,0,0"),
                              QStringLiteral("-1,2,6,88,0,1,0,1")};
    for (int i = 0; i < 3; ++i) {
        QVector3D point, normal;
        const std::vector<QVector3D> current = editscene::corners(model);
        QVERIFY(clickPoint(current, directions[i], point, normal));
        drillWatched(this, model, point, normal, params[i]);
        QVERIFY2(editscene::corners(model) != current, qPrintable(QStringLiteral("hole %1 refused").arg(i + 1)));
        const MeshChecks::EdgeReport r = MeshChecks::edgeReport(model->_m_mesh);
        QVERIFY2(r.closedAndOriented() && r.shells == 1, qPrintable(edgeText(r)));
    }
    const std::vector<QVector3D> drilled = editscene::corners(model);
    for (int i = 0; i < 3; ++i)
        editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == hollowed);
    for (int i = 0; i < 3; ++i)
        editscene::redoAndWait();
    QVERIFY(editscene::corners(model) == drilled);
}

void TestDrainHolesInScans::holeWhereTheWallGivesOut_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<float>("wall");
    // Clicked one after the other on the hollowed surface, each from the
    // model's middle.
    QTest::addColumn<QVector<QVector3D>>("directions");
    // How many of them drill; -1 where refusing the last is as good.
    QTest::addColumn<int>("holes");
    // On the 50 mm pebble these lie 3.7 and 5.2 mm from the first hole's
    // axis: the second ring crosses the first hole, the third passes by.
    QTest::newRow("pebble, a hole whose ring crosses the first")
        << "pebble" << 2.0f << QVector<QVector3D>{bottom, QVector3D(0.25f, 0, -1)} << -1;
    QTest::newRow("pebble, a hole just beside the first")
        << "pebble" << 2.0f << QVector<QVector3D>{bottom, QVector3D(0.35f, 0, -1)} << 2;
    QTest::newRow("pebble, 0.5 mm wall") << "pebble" << 0.5f << QVector<QVector3D>{bottom} << 1;
    // The axis runs down the 2 mm wall beside the cavity: no cavity to drain.
    QTest::newRow("box, hanging over the top's edge") << "box" << 2.0f << QVector<QVector3D>{QVector3D(0.85f, 0, 1)}
                                                      << 0;
    QTest::newRow("box, on the top's edge") << "box" << 2.0f << QVector<QVector3D>{QVector3D(1, 0.2f, 1)} << 0;
    QTest::newRow("box, at a corner") << "box" << 2.0f << QVector<QVector3D>{QVector3D(1, 1, 1)} << 0;
}

// Holes where the wall gives the drill less than a whole ring: across an
// earlier hole, on a thin wall, over the model's edge or corner. Each hole
// drains the cavity with a closed, oriented surface or is refused with the
// model as it was; undoing them all gives back the hollowed mesh.
void TestDrainHolesInScans::holeWhereTheWallGivesOut()
{
    QFETCH(QString, model);
    QFETCH(float, wall);
    QFETCH(QVector<QVector3D>, directions);
    QFETCH(int, holes);
    const QString params = QStringLiteral("-1,5,6,88,0,1,0,0");
    Model* m = nullptr;
    if (model == QLatin1String("box")) {
        m = editscene::addModel(MeshGenerators::cube({0, 0, 0}, 20));
        editscene::runAndWait(QStringLiteral("digEmpty"), QStringLiteral("params"),
                              QStringLiteral("%1,0,0,0,0,0").arg(double(wall)));
    } else {
        m = hollowedScan(qPrintable(model), false, 50.0f, wall);
    }
    QVERIFY(m);
    QCOMPARE(int(m->_m_hollowCount), 1);
    const std::vector<QVector3D> hollowed = editscene::corners(m);
    int made = 0;
    for (const QVector3D& direction : directions) {
        const std::vector<QVector3D> current = editscene::corners(m);
        const MeshChecks::EdgeReport before = MeshChecks::edgeReport(m->_m_mesh);
        QVector3D point, normal;
        QVERIFY(clickPoint(hollowed, direction.normalized(), point, normal));
        const QStringList texts = drillWatched(this, m, point, normal, params);
        if (editscene::corners(m) == current) {
            QVERIFY2(texts.contains(DigHoleJob::failureText()), qPrintable(texts.join(" | ")));
            continue;
        }
        ++made;
        const MeshChecks::EdgeReport after = MeshChecks::edgeReport(m->_m_mesh);
        QVERIFY2(after.closedAndOriented() && after.shells == 1,
                 qPrintable(edgeText(after) + QStringLiteral("; before ") + edgeText(before)));
        QVERIFY(editscene::volume(m) > 0);
    }
    if (holes >= 0)
        QCOMPARE(made, holes);
    else
        QVERIFY(made >= int(directions.size()) - 1);
    for (int i = 0; i < made; ++i)
        editscene::undoAndWait();
    QVERIFY(editscene::corners(m) == hollowed);
}

void TestDrainHolesInScans::hollowedAgainAfterTheHole_data()
{
    QTest::addColumn<QString>("params");
    QTest::newRow("inner") << "1,50,0,0,0,0";
    QTest::newRow("outer") << "1,50,1,0,0,0";
    QTest::newRow("bottom") << "1,50,2,0,0,0";
    QTest::newRow("inner with lattice") << "1,50,0,1,20,0";
    QTest::newRow("inner with tiled infill") << "1,50,0,1,20,1";
}

// A drained scan hollowed again, as a user does who wants thinner walls:
// the surface stays closed and oriented, holds less than before, and an
// undo gives back the drained mesh.
void TestDrainHolesInScans::hollowedAgainAfterTheHole()
{
    QFETCH(QString, params);
    Model* model = hollowedScan("pebble", false, 40.0f, 3.0f);
    QVERIFY(model);
    QVector3D point, normal;
    QVERIFY(clickPoint(editscene::corners(model), bottom, point, normal));
    drillWatched(this, model, point, normal, QStringLiteral("-1,4,6,88,0,0,0,0"));
    const std::vector<QVector3D> drained = editscene::corners(model);
    QVERIFY(MeshChecks::edgeReport(model->_m_mesh).closedAndOriented());
    const double volume = editscene::volume(model);
    editscene::runAndWait(QStringLiteral("digEmpty"), QStringLiteral("params"), params);
    QCOMPARE(int(model->_m_hollowCount), 2);
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY2(after.closedAndOriented(), qPrintable(edgeText(after)));
    const double now = editscene::volume(model);
    QVERIFY2(now > 0 && now < volume, qPrintable(QStringLiteral("%1 mm3, drained %2").arg(now).arg(volume)));
    editscene::undoAndWait();
    QVERIFY(editscene::fingerprintOf(editscene::corners(model)) == editscene::fingerprintOf(drained));
}

void TestDrainHolesInScans::holeUnderTheMiddle_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("wall");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<float>("hole");
    QTest::addColumn<float>("depth");
    QTest::addColumn<bool>("drains");
    // The creature's body is about 2 mm thick 1.5 mm beside its middle,
    // and the pebble's bottom rises there to 2 mm under its top: the
    // cavity is narrower than a 3 mm hole, though its axis meets it.
    QTest::newRow("ogre thing refined 15 mm, 1 mm walls, 3 mm hole") << "ogre thing refined" << 15.0f << 1.0f << false
                                                                      << 3.0f << 6.0f << false;
    QTest::newRow("ogre thing refined turned, 3 mm hole") << "ogre thing refined" << 15.0f << 1.0f << true << 3.0f
                                                          << 6.0f << false;
    QTest::newRow("ogre thing refined, 1 mm hole") << "ogre thing refined" << 15.0f << 1.0f << false << 1.0f << 6.0f
                                                   << true;
    QTest::newRow("ogre thing refined turned, 1 mm hole") << "ogre thing refined" << 15.0f << 1.0f << true << 1.0f
                                                          << 6.0f << true;
    QTest::newRow("pebble 12 mm, 2 mm walls, 3 mm hole") << "pebble" << 12.0f << 2.0f << false << 3.0f << 6.0f << false;
    QTest::newRow("pebble 12 mm, 2 mm walls, 1 mm hole") << "pebble" << 12.0f << 2.0f << false << 1.0f << 6.0f << true;
    // A jewellery detail and a piece of architecture; at 5 m the hollowing's
    // grid leaves a wall of about 25 mm, so the hole is dug 40 mm deep.
    QTest::newRow("pebble 2 mm, 0.3 mm walls, 0.3 mm hole") << "pebble" << 2.0f << 0.3f << false << 0.3f << 6.0f
                                                            << true;
    QTest::newRow("pebble 5 m, 5 mm hole") << "pebble" << 5000.0f << 3.0f << false << 5.0f << 40.0f << true;
    QTest::newRow("pebble 5 m turned, 5 mm hole") << "pebble" << 5000.0f << 3.0f << true << 5.0f << 40.0f << true;
}

// A hole clicked under the middle of a small hollowed scan: the vertical
// line there passes through the wall into the cavity, so the point and
// the direction are right. Where the cavity is narrower than the hole, the
// hole is refused and the model stays as it was; a smaller hole drains it,
// from a jewellery detail to a piece of architecture, and drills alike on
// undo, redo and any thread count.
void TestDrainHolesInScans::holeUnderTheMiddle()
{
    QFETCH(QString, scan);
    QFETCH(float, size);
    QFETCH(float, wall);
    QFETCH(bool, turned);
    QFETCH(float, hole);
    QFETCH(float, depth);
    QFETCH(bool, drains);
    Model* model = hollowedScan(qPrintable(scan), false, size, wall, turned);
    if (!model)
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    QVector3D at;
    QVERIFY(editscene::undersideMiddle(model, at));
    const QVector3D down(0, 0, -1);
    const AxisThroughWall axis = axisThroughWall(placedCorners(model), at, down);
    QVERIFY2(axis.cavity > 0 && axis.farSide > 0, "the line under the middle misses the cavity");
    const std::vector<QVector3D> hollowed = editscene::corners(model);
    const MeshChecks::EdgeReport before = MeshChecks::edgeReport(model->_m_mesh);

    const QString params = QStringLiteral("-1,%1,%2,90,0,0,0,0").arg(double(hole)).arg(double(depth));
    const QVector3D point = at - sceneOffset(model);
    const QStringList texts = drillWatched(this, model, point, down, params);
    if (!drains) {
        QVERIFY2(texts.contains(DigHoleJob::failureText()), qPrintable(texts.join(" | ")));
        QVERIFY(editscene::corners(model) == hollowed);
        return;
    }
    QVERIFY2(editscene::corners(model) != hollowed, qPrintable(texts.join(" | ")));
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY2(after.closedAndOriented() && after.shells == before.shells - 1, qPrintable(edgeText(after)));
    // The hole is where it was asked: up its axis the first face met is the
    // cavity's far side.
    const std::vector<Crossing> through = crossings(placedCorners(model), at + down, -down);
    QVERIFY(!through.empty());
    QVERIFY2(std::fabs(through.front().t - axis.farSide) < 1e-3f * std::max(1.0f, size / 50),
             qPrintable(QStringLiteral("%1 against %2").arg(double(through.front().t)).arg(double(axis.farSide))));
    const QString again = drillsAlikeAgain(model, hollowed, point, down, params);
    QVERIFY2(again.isEmpty(), qPrintable(again));
}

void TestDrainHolesInScans::editsOfATurnedScanWhileFramesDraw_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("hollowing") << "hollow";
    QTest::newRow("undo of a drain hole") << "undo";
    QTest::newRow("redo of a drain hole") << "redo";
}

// A pebble turned and not yet baked, hollowed, or drilled and the hole
// undone and done again, while frames draw it: the step gives the model a
// new mesh and takes its turn away, or gives the turn back, and every frame
// shows the model as it stood before the step or after it, never the new
// mesh turned by the old placement.
void TestDrainHolesInScans::editsOfATurnedScanWhileFramesDraw()
{
    QFETCH(QString, step);
    Model* model = editscene::addModel(ScannedMeshes::load(*editscene::scanNamed("pebble"), 30));
    ToolsProxy* tools = ToolsProxy::getInstance();
    tools->doOperation(QStringLiteral("rotate"), QStringLiteral("zRotate"), QStringLiteral("30"));
    if (step != QLatin1String("hollow")) {
        editscene::runAndWait(QStringLiteral("digEmpty"), QStringLiteral("params"), QStringLiteral("2,0,0,0,0,0"));
        tools->doOperation(QStringLiteral("rotate"), QStringLiteral("zRotate"), QStringLiteral("40"));
        QVector3D point, normal;
        QVERIFY(clickPlaced(model, bottom, point, normal));
        const std::vector<QVector3D> hollowed = editscene::corners(model);
        drillWatched(this, model, point - sceneOffset(model), normal, QStringLiteral("-1,4,6,88,0,0,0,0"));
        QVERIFY2(editscene::corners(model) != hollowed, "the drilling was refused");
        if (step == QLatin1String("redo"))
            editscene::undoAndWait();
    }
    QVERIFY(step == QLatin1String("undo") || !model->_m_rotationMatrix.isIdentity());
    const Box3f before = FramesOfModel::boxNow(model);
    FramesOfModel frames(model);
    if (step == QLatin1String("hollow"))
        editscene::runAndWait(QStringLiteral("digEmpty"), QStringLiteral("params"), QStringLiteral("2,0,0,0,0,0"));
    else if (step == QLatin1String("undo"))
        editscene::undoAndWait();
    else
        editscene::redoAndWait();
    const Box3f after = FramesOfModel::boxNow(model);
    frames.stop();
    QVERIFY(frames.frameCount() > 0);
    QCOMPARE(frames.framesShowingNeither(before, after), 0);
    QCOMPARE(model->_m_rotationMatrix.isIdentity(), step != QLatin1String("undo"));
}

void TestDrainHolesInScans::supportsOnADrainedScan_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QVector3D>("direction");
    QTest::newRow("duck refined, drained at the bottom") << "duck refined" << bottom;
    QTest::newRow("ogre thing refined, drained at the bottom") << "ogre thing refined" << bottom;
}

// Automatic supports on a hollowed scan drained at its bottom: sliced with
// the model they leave nothing floating (by the program's island rule and
// by a walk from the plate), and no support passes through the model, as
// one standing in the cavity would have to.
void TestDrainHolesInScans::supportsOnADrainedScan()
{
    QFETCH(QString, scan);
    QFETCH(QVector3D, direction);
    Model* model = hollowedScan(qPrintable(scan), false);
    if (!model)
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    model->_m_selected = false;
    model->_m_lift = ScannedMeshScene::lift;
    const std::vector<QVector3D> hollowed = editscene::corners(model);
    QVector3D point, normal;
    QVERIFY(clickPoint(hollowed, direction, point, normal));
    drillWatched(this, model, point, normal, QStringLiteral("-1,4,6,88,0,0,0,0"));
    QVERIFY2(editscene::corners(model) != hollowed, "the drilling was refused");
    QCOMPARE(MeshChecks::edgeReport(model->_m_mesh).shells, 1);

    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    AutoSupportScene::run(group, true);
    QVERIFY(ScannedMeshScene::supportCount(group) > 0);
    std::vector<QVector3D> placed = editscene::corners(model);
    for (QVector3D& p : placed)
        p += sceneOffset(model);
    const ScannedMeshScene::Floating floating = ScannedMeshScene::findFloating(placed);
    QVERIFY(floating.layers > 0);
    QStringList regions;
    for (const FloatingRegion& r : floating.regions)
        regions << ScannedMeshScene::describe(r);
    QVERIFY2(floating.programIslands.isEmpty(), qPrintable(floating.programIslands.join(", ")));
    QVERIFY2(regions.isEmpty(), qPrintable(regions.join("; ")));

    // Tips and tails sink this far into the model on purpose.
    const SupportPara* para = SupportPara::getInstance();
    const float contact = float(std::max(para->supportTipTouchDepth, para->supportTailTouchDepth)) + 0.02f;
    AddSupportCtx probe;
    probe.model = model;
    for (const SupportPart* part : qAsConst(group->parts)) {
        if (part->type == RaftPiece || part->type == Joint)
            continue;
        const QVector3D along = part->end - part->start;
        if (along.length() <= 2.0f * contact)
            continue;
        const QVector3D u = along.normalized();
        QVERIFY2(!probe.segmentCollides(part->start + contact * u, part->end - contact * u, 0.01f, 1),
                 qPrintable(QStringLiteral("a part of type %1 from (%2, %3, %4)")
                                .arg(part->type)
                                .arg(double(part->start.x()))
                                .arg(double(part->start.y()))
                                .arg(double(part->start.z()))));
    }
}

QTEST_MAIN(TestDrainHolesInScans)
#include "tst_DrainHolesInScans.moc"
