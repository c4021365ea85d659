// Automatic supports on scans the user placed first: turned, scaled or
// mirrored and not yet baked, lifted. The run bakes the placement; every
// tip then touches the placed model, every support reaches the plate or
// the model, and the sliced result leaves nothing floating.

#include <QtTest>

#include <algorithm>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "support/MeshDistances.h"
#include "support/PartSnapshot.h"
#include "support/ScannedMeshScene.h"
#include "support/SupportTestKit.h"

using namespace ScannedMeshScene;

namespace PlacedScanSupports {

// One value for each way a user may have placed the scan. The first four change the linear part of
// the transform, the last only the height.
enum class Placement { turnedAboutX, turnedAboutZAndScaled, scaledUnevenly, mirroredInX, lifted };

// Changes a model that has just been added, before any support exists. The box is brought up to
// date before the drop, because a turn or a scale moves the lowest point of the model.
void place(Model* model, Placement how)
{
    switch (how) {
    case Placement::turnedAboutX:
        model->addRotationStep(0, 35.0f);
        break;
    case Placement::turnedAboutZAndScaled:
        model->addRotationStep(2, 40.0f);
        model->_m_scale = Vec3d(0.8, 0.8, 0.8);
        break;
    case Placement::scaledUnevenly:
        // Uneven factors also change the slopes of the faces, so the overhangs are no longer those
        // of the loaded scan.
        model->_m_scale = Vec3d(1.2, 0.7, 0.9);
        break;
    case Placement::mirroredInX:
        model->mirror(0);
        break;
    case Placement::lifted:
        // Added to the lift the model already got from addModel(), not set in its place.
        model->_m_lift += 3.0f;
        break;
    }
    model->updateTransformedBox();
    model->dropToPlatform();
}

} // namespace PlacedScanSupports

// Lets the enum travel through a test data column, from addColumn() to QFETCH.
Q_DECLARE_METATYPE(PlacedScanSupports::Placement)

class TestPlacedScanSupports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void placedScanIsHeldWhereItStands_data();
    void placedScanIsHeldWhereItStands();
    void secondModelChangesNothing();
};

void TestPlacedScanSupports::initTestCase()
{
    // Set once for the whole class and not before each row, so a parameter that a test changes
    // stays changed for the tests after it.
    AutoSupportScene::useTypicalParameters();
}

void TestPlacedScanSupports::cleanup()
{
    // Jobs have to be finished before the scene goes, as one still running could be working on its
    // models.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
}

void TestPlacedScanSupports::placedScanIsHeldWhereItStands_data()
{
    QTest::addColumn<int>("scan");
    QTest::addColumn<PlacedScanSupports::Placement>("placement");
    const std::vector<ScannedMeshes::Scan> all = ScannedMeshes::allScans();
    const struct
    {
        const char* name;
        PlacedScanSupports::Placement how;
    } placements[] = {{"turned about x", PlacedScanSupports::Placement::turnedAboutX},
                      {"turned about z and scaled", PlacedScanSupports::Placement::turnedAboutZAndScaled},
                      {"scaled unevenly", PlacedScanSupports::Placement::scaledUnevenly},
                      {"mirrored in x", PlacedScanSupports::Placement::mirroredInX},
                      {"lifted", PlacedScanSupports::Placement::lifted}};
    // The row carries the scan's index, not its name; the test calls allScans() again and relies
    // on getting the same order. With both scans in the list this makes 2 x 5 = 10 rows.
    for (size_t i = 0; i < all.size(); ++i) {
        // An open scan and a closed one.
        if (!(qstrcmp(all[i].name, "wuson") == 0 || qstrcmp(all[i].name, "duck refined") == 0))
            continue;
        for (const auto& p : placements)
            QTest::addRow("%s, %s", all[i].name, p.name) << int(i) << p.how;
    }
}

void TestPlacedScanSupports::placedScanIsHeldWhereItStands()
{
    QFETCH(int, scan);
    QFETCH(PlacedScanSupports::Placement, placement);
    const TriangleList loaded = ScannedMeshes::load(ScannedMeshes::allScans()[size_t(scan)], 30.0f);
    if (loaded.empty())
        QSKIP("the assimp test models (assimp-testmodels) or assimp's command-line tool are not installed");
    Model* model = AutoSupportScene::addModel(loaded, lift);
    PlacedScanSupports::place(model, placement);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    AutoSupportScene::run(group, true);
    // Without this check a run that made no supports would pass the loop over the parts below.
    QVERIFY(supportCount(group) > 0);
    // The run baked the placement: the mesh is the placed model now.
    QMatrix4x4 linear;
    // An identity matrix means that turn, scale and mirror are now in the vertices. Only then can
    // the parts be measured against the mesh directly, and only a translation is left to apply
    // before slicing.
    model->getLinearMatrix(linear);
    QVERIFY(linear.isIdentity());
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    const SupportPara* para = SupportPara::getInstance();
    // A tip may sink into the model by its touch depth, so the deeper of the two settings is
    // allowed, plus 0.05 of slack: depths of 0.3 and 0.2 give 0.35.
    const float contact = float(std::max(para->supportTipTouchDepth, para->supportTailTouchDepth)) + 0.05f;
    // The plate's height as seen from the mesh, whose points reach plate coordinates by adding
    // position and lift. With a position of 10 and a lift of 5 the plate is at -15.
    const float plate = -(model->_m_position.z() + model->_m_lift);
    QStringList faults;
    for (const SupportPart* part : group->parts) {
        if (part->type == TopTip || part->type == TailTip) {
            // For both kinds of tip the start is the end that touches the model, so only that end
            // is measured.
            const float d = MeshDistances::distanceToMesh(part->start, mesh);
            if (d > contact)
                faults << QStringLiteral("tip %1 mm off the model: %2").arg(double(d)).arg(PartSnapshot::describe(part));
        }
        // Either end of a part may be the lower one. Faults are collected instead of stopping at
        // the first, and up to eight are shown together.
        if (std::min(part->start.z(), part->end.z()) < plate - 1e-3f)
            faults << QStringLiteral("below the plate: ") + PartSnapshot::describe(part);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 8).join("\n")));

    TriangleList placed = mesh;
    for (QVector3D& p : placed)
        p += model->_m_position + QVector3D(0, 0, model->_m_lift);
    const Floating floating = findFloating(placed);
    // Proves that layers were really examined; with none, the two empty lists below would mean
    // nothing.
    QVERIFY(floating.layers > 0);
    const QStringList regions = describe(floating.regions);
    QVERIFY2(floating.programIslands.isEmpty(), qPrintable(floating.programIslands.join(", ")));
    QVERIFY2(regions.isEmpty(), qPrintable(regions.join("; ")));
}

// Takes the supports of one scan standing alone as the reference, then repeats the run with a
// second model on the plate, in both orders. Parts are kept relative to their model, so moving it
// to x = 20 must not change the snapshot.
void TestPlacedScanSupports::secondModelChangesNothing()
{
    const std::vector<ScannedMeshes::Scan> all = ScannedMeshes::allScans();
    TriangleList wuson, duck;
    for (const ScannedMeshes::Scan& scan : all) {
        if (qstrcmp(scan.name, "wuson") == 0)
            wuson = ScannedMeshes::load(scan, 25.0f);
        if (qstrcmp(scan.name, "duck refined") == 0)
            duck = ScannedMeshes::load(scan, 25.0f);
    }
    if (wuson.empty() || duck.empty())
        QSKIP("the assimp test models (assimp-testmodels) or assimp's command-line tool are not installed");
    SupportPara::getInstance()->raftShape = "Skate";
    Model* alone = AutoSupportScene::addModel(wuson, lift);
    SupportGroup* aloneGroup = SupportSet::getInstance()->getSupportGroup(alone->_m_id);
    AutoSupportScene::run(aloneGroup, true);
    // The snapshot is text, so it outlives the parts that clearScene() removes next.
    const QStringList expected = PartSnapshot::of(aloneGroup);
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();

    // With the duck first, its supports already stand when the other scan is run. In the second
    // pass the duck is bare at that time, and its own later run must leave the finished supports
    // alone.
    for (bool duckFirst : {true, false}) {
        // The extra 2 of lift puts the plate at a different height for each model, so a mix-up of
        // the two would show in the parts.
        Model* other = AutoSupportScene::addModel(duck, lift + 2.0f);
        other->_m_position.setX(-20.0f);
        Model* model = AutoSupportScene::addModel(wuson, lift);
        model->_m_position.setX(20.0f);
        SupportGroup* otherGroup = SupportSet::getInstance()->getSupportGroup(other->_m_id);
        SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
        if (duckFirst)
            AutoSupportScene::run(otherGroup, true);
        AutoSupportScene::run(group, true);
        if (!duckFirst)
            AutoSupportScene::run(otherGroup, true);
        QCOMPARE(PartSnapshot::of(group), expected);
        QVERIFY(supportCount(otherGroup) > 0);
        // cleanup() runs only after the whole function, so each pass has to empty the scene
        // itself.
        SupportTestKit::clearScene();
        SupportSet::getInstance()->clearUndoRedoList();
    }
    SupportPara::getInstance()->raftShape = "None";
}

QTEST_MAIN(TestPlacedScanSupports)
#include "tst_PlacedScanSupports.moc"
