// Automatic supports on real meshes with the printer's shipped settings:
// sliced together with the model, they leave nothing floating.

#include <QtTest>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/zqAddSupport.h"
#include "common/PatientWaits.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "geometry/ModelStruct.h"
#include "jobs/JobSequence.h"
#include "meshedit/ModelRepairOp.h"
#include "scene/CurrentModelPara.h"
#include "settings/support/SettingsFixture.h"
#include "support/MeshChecks.h"
#include "support/ScannedMeshScene.h"
#include "support/SupportTestKit.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using namespace ScannedMeshScene;

Q_DECLARE_METATYPE(ScannedMeshes::Turn)

namespace {

using EdgeOnPlate = std::pair<QVector3D, QVector3D>;

// Wuson laid over about y: the open seam between its mirror halves lies
// level.
TriangleList wusonOnItsSide()
{
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
    for (const ScannedMeshes::Scan& scan : scans)
        if (qstrcmp(scan.name, "wuson") == 0)
            return ScannedMeshes::load(scan, 50.0f, ScannedMeshes::Turn::quarterAboutY);
    return {};
}

// The supported model, sliced: the regions that float, each as the plate
// point where it starts.
std::vector<QVector3D> floatingStarts(Model* model, const TriangleList& triangles)
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    if (!group || !group->engine)
        return {};
    AutoSupportScene::run(group, true);
    std::vector<QVector3D> starts;
    for (const FloatingRegion& r : findFloating(triangles).regions)
        starts.push_back(plateOf(r.x, r.y, r.firstLayer, triangles));
    return starts;
}

// The open and non-manifold edges that the repair check of the window lists
// for the model, on the plate.
std::vector<EdgeOnPlate> edgesTheRepairCheckShows(Model* model)
{
    ModelRepairOp* check = ModelRepairOp::getInstance();
    check->model = nullptr;
    check->modelStruct.reset();
    WindowOpPara::getInstance()->currentModel = model;
    CurrentModelPara::getInstance()->updateCurrentModel(model);
    ToolsProxy::getInstance()->doOperation("modelRepair", "modelRepairInit", "");
    const bool checked = QTest::qWaitFor(
        [&] { return check->model == model && check->modelStruct && JobSequence::getInstance()->isIdle(); },
        kPatientWaitMs);
    // The scene is cleared after the test: nothing may point at its model.
    auto forget = qScopeGuard([check] {
        WindowOpPara::getInstance()->currentModel = nullptr;
        CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
        check->model = nullptr;
        check->modelStruct.reset();
        check->clearFindings();
    });
    if (!checked)
        return {};
    const QVector3D offset = model->_m_position + QVector3D(0.0f, 0.0f, model->_m_lift);
    const std::vector<QVector3D>& vertices = check->modelStruct->vertices;
    std::vector<EdgeOnPlate> edges;
    for (const std::vector<uint64_t>& group : check->findings.badEdgeGroups)
        for (const uint64_t key : group) {
            const size_t a = size_t(key >> 32), b = size_t(key & 0xFFFFFFFFu);
            if (a < vertices.size() && b < vertices.size())
                edges.emplace_back(vertices[a] + offset, vertices[b] + offset);
        }
    return edges;
}

float distanceToEdge(const QVector3D& p, const EdgeOnPlate& s)
{
    const QVector3D d = s.second - s.first;
    const float length2 = QVector3D::dotProduct(d, d);
    const float t = length2 > 0.0f ? std::clamp(QVector3D::dotProduct(p - s.first, d) / length2, 0.0f, 1.0f) : 0.0f;
    return (s.first + t * d - p).length();
}

float distanceToNearest(const QVector3D& p, const std::vector<EdgeOnPlate>& edges)
{
    float nearest = FLT_MAX;
    for (const EdgeOnPlate& e : edges)
        nearest = std::min(nearest, distanceToEdge(p, e));
    return nearest;
}

QString placeText(const QVector3D& p)
{
    return QStringLiteral("(%1, %2, %3)").arg(double(p.x()), 0, 'f', 2).arg(double(p.y()), 0, 'f', 2).arg(double(p.z()), 0, 'f', 2);
}

} // namespace

class TestScannedMeshSupports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void nothingLeftFloating_data();
    void nothingLeftFloating();
    void fullSizeScansLeaveNothingFloating_data();
    void fullSizeScansLeaveNothingFloating();
    void theRepairCheckShowsWhereAnOpenSeamFloats();
    void repairingFirstLeavesTheSeamHeld();
    void theSeamsSupportGoesWithTheRunsUndo();

private:
    SettingsFixture settings;
    QString shippedRaftShape;
};

void TestScannedMeshSupports::initTestCase()
{
    settings.freshStore();
    SupportPara* para = SupportPara::getInstance();
    para->updateUI();
    // The shipped printer: middle weight supports.
    QCOMPARE(para->supportWeight, QString("middle"));
    // Without the raft, what floats comes from the model's supports alone;
    // the rows that want the shipped raft ask for it.
    shippedRaftShape = para->raftShape;
    QCOMPARE(shippedRaftShape, QString("Skate"));
    para->raftShape = QStringLiteral("None");
}

void TestScannedMeshSupports::cleanup()
{
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportPara::getInstance()->raftShape = QStringLiteral("None");
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
}

void TestScannedMeshSupports::nothingLeftFloating_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("wholeModel");
    QTest::addColumn<int>("maxPoints");
    // The support points these runs asked for before nothing was left
    // floating; the same settings must not ask for more. The 3ds Max export
    // asks for two more since the roofs beyond the end of a lower layer are
    // no longer taken for gaps between layers.
    const int ceilings[] = {21, 48, 46, 32};
    int i = 0;
    for (const Mesh& mesh : meshes()) {
        const QString path = folder() + mesh.file;
        QTest::addRow("%s, whole model", mesh.name) << path << mesh.size << true << ceilings[i];
        QTest::addRow("%s, platform", mesh.name) << path << mesh.size << false << ceilings[i];
        ++i;
    }
}

void TestScannedMeshSupports::nothingLeftFloating()
{
    QFETCH(QString, path);
    QFETCH(float, size);
    QFETCH(bool, wholeModel);
    QFETCH(int, maxPoints);
    if (!QFileInfo::exists(path))
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    const TriangleList triangles = load(path, size);
    QVERIFY(!triangles.empty());
    Model* model = AutoSupportScene::addModel(triangles, lift);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    AutoSupportScene::run(group, wholeModel);
    const int supports = supportCount(group);
    const int points =
        int(static_cast<zqAddSupport*>(group->engine)->context().determination->points().size());
    QVERIFY(supports > 0);
    QVERIFY2(points <= maxPoints, qPrintable(QString::number(points)));
    QVERIFY(supports <= points);

    const Floating floating = findFloating(triangles);
    QVERIFY(floating.layers > 0);
    const QStringList regions = describe(floating.regions);
    QVERIFY2(floating.programIslands.isEmpty(), qPrintable(floating.programIslands.join(", ")));
    QVERIFY2(regions.isEmpty(), qPrintable(regions.join("; ")));
}

void TestScannedMeshSupports::fullSizeScansLeaveNothingFloating_data()
{
    using ScannedMeshes::Turn;
    QTest::addColumn<int>("scan");
    QTest::addColumn<Turn>("turn");
    QTest::addColumn<bool>("shippedRaft");
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
    // The scans first, then the meshes written as STL.
    const std::vector<ScannedMeshes::Scan> all = ScannedMeshes::allScans();
    auto indexOf = [&](const char* name) {
        for (size_t i = 0; i < all.size(); ++i)
            if (qstrcmp(all[i].name, name) == 0)
                return int(i);
        return -1;
    };
    for (size_t i = 0; i < scans.size(); ++i)
        if (scans[i].refinements == 0)
            QTest::addRow("%s", scans[i].name) << int(i) << Turn::none << false;
    // Laid over, the scans turn other faces down. Wuson about x shows a
    // shallow dip in a nearly flat face, held only by a support beyond a
    // low ridge, about y the open seam between its mirror halves lying
    // level; the 3ds Max export about x a low spot on the outline of its
    // underside, between the sample columns; about y a bumpy bowl and low
    // points a fraction of a millimetre above faces of the model below.
    QTest::newRow("wuson, turned about x") << indexOf("wuson") << Turn::quarterAboutX << false;
    QTest::newRow("wuson, turned about y") << indexOf("wuson") << Turn::quarterAboutY << false;
    QTest::newRow("3ds max export, turned about x") << indexOf("3ds max export") << Turn::quarterAboutX << false;
    QTest::newRow("3ds max export, turned about y") << indexOf("3ds max export") << Turn::quarterAboutY << false;
    // Meshes the program does not read itself, written as STL first.
    for (size_t i = scans.size(); i < all.size(); ++i)
        QTest::addRow("%s", all[i].name) << int(i) << Turn::none << false;
    // On the shipped raft the supports stand on its floor. Where the rim
    // bridged a notch of the footprint, the raft's outer wall folded across
    // that floor, and supports standing there began in mid-air.
    QTest::newRow("3ds max export, shipped raft") << indexOf("3ds max export") << Turn::none << true;
    QTest::newRow("human, shipped raft") << indexOf("human") << Turn::none << true;
}

// The scanned meshes of the engine tests at 50 mm (the OBJ export and the
// generated pebble too), standing as stored or laid over, lifted 5 mm, whole
// model, two on the shipped raft too: every region of the sliced layers, the
// raft's among them, grows from the plate, a support or the layer below.
void TestScannedMeshSupports::fullSizeScansLeaveNothingFloating()
{
    QFETCH(int, scan);
    QFETCH(ScannedMeshes::Turn, turn);
    QFETCH(bool, shippedRaft);
    if (shippedRaft)
        SupportPara::getInstance()->raftShape = shippedRaftShape;
    const TriangleList triangles = ScannedMeshes::load(ScannedMeshes::allScans()[size_t(scan)], 50.0f, turn);
    if (triangles.empty())
        QSKIP("the assimp test models (assimp-testmodels) or assimp's command-line tool are not installed");
    Model* model = AutoSupportScene::addModel(triangles, lift);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    AutoSupportScene::run(group, true);
    QVERIFY(supportCount(group) > 0);
    const Floating floating = findFloating(triangles);
    QVERIFY(floating.layers > 0);
    const QStringList regions = describe(floating.regions);
    // Wuson's two mirror halves are not joined: along the mirror plane the
    // file has open slits and doubled faces. Laid over about y that plane
    // lies level, and a wedge starts there as a line one pixel wide on an
    // open edge of the seam, joining the body five layers up. The run slices
    // its result and gives such an island a support at its lowest point.
    QVERIFY2(floating.programIslands.isEmpty(), qPrintable(floating.programIslands.join(", ")));
    QVERIFY2(regions.isEmpty(), qPrintable(regions.join("; ")));
}

// What floats of wuson on its side starts at its open seam; the repair
// check, the window's list of broken edges, shows the user an open edge at
// every such place before anything is printed.
void TestScannedMeshSupports::theRepairCheckShowsWhereAnOpenSeamFloats()
{
    const TriangleList triangles = wusonOnItsSide();
    if (triangles.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    Model* model = AutoSupportScene::addModel(triangles, lift);
    const std::vector<QVector3D> starts = floatingStarts(model, triangles);
    const std::vector<EdgeOnPlate> shown = edgesTheRepairCheckShows(model);
    QVERIFY(!shown.empty());
    QStringList unexplained;
    for (const QVector3D& p : starts)
        if (distanceToNearest(p, shown) > 0.5f)
            unexplained << placeText(p);
    QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.join(", ")));
}

// Tools > Repair closes the seam before the automatic run: none of the
// places where the open seam floated floats any more.
void TestScannedMeshSupports::repairingFirstLeavesTheSeamHeld()
{
    const TriangleList triangles = wusonOnItsSide();
    if (triangles.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    Model* open = AutoSupportScene::addModel(triangles, lift);
    const std::vector<QVector3D> before = floatingStarts(open, triangles);
    SupportTestKit::clearScene();

    Model* model = AutoSupportScene::addModel(triangles, lift);
    model->_m_selected = true;
    const int backups = model->_m_autoRepairBackups.size();
    ToolsProxy::getInstance()->doOperation("autoModelRepair", "", "");
    // The repair adds its backup on the job thread: read once it is done.
    SupportTestKit::waitForIdleJobs();
    QCOMPARE(model->_m_autoRepairBackups.size(), backups + 1);
    model->_m_selected = false;
    QCOMPARE(MeshChecks::edgeReport(model->_m_mesh).border, 0);
    const std::vector<QVector3D> after = floatingStarts(model, triangles);
    QStringList still, elsewhere;
    for (const QVector3D& p : after) {
        const bool atSeam = std::any_of(before.begin(), before.end(), [&](const QVector3D& q) {
            return QVector2D(p - q).length() <= 1.0f && std::fabs(p.z() - q.z()) <= 0.5f;
        });
        (atSeam ? still : elsewhere) << placeText(p);
    }
    QVERIFY2(still.isEmpty(), qPrintable(still.join(", ")));
    // The toes' skin is made of strips, each open all round, that overlap
    // like scales from one toe segment to the next. The repair joins the
    // strips of a segment across their slits into one closed tube; where
    // the end of one tube hangs below the next (x 20.4, y 8.5), that lip
    // needs a tip of its own.
    QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(", ")));
}

// The support the sliced result asked for at the seam is part of the run:
// one undo takes it back with the rest, and the redo brings it back too.
void TestScannedMeshSupports::theSeamsSupportGoesWithTheRunsUndo()
{
    const TriangleList triangles = wusonOnItsSide();
    if (triangles.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    Model* model = AutoSupportScene::addModel(triangles, lift);
    QVERIFY(floatingStarts(model, triangles).empty());
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    SupportSet::getInstance()->undo();
    QVERIFY(group->parts.isEmpty());
    SupportSet::getInstance()->redo();
    const Floating floating = findFloating(triangles);
    QVERIFY2(floating.programIslands.isEmpty(), qPrintable(floating.programIslands.join(", ")));
    QCOMPARE(floating.regionCount(), 0);
}

QTEST_MAIN(TestScannedMeshSupports)
#include "tst_ScannedMeshSupports.moc"
