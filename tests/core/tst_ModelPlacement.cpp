/*
 * Checks how a model is placed on the plate and how scale and rotation are baked into its
 * vertices. Position, lift, rotation steps and scale are kept beside the mesh until
 * applyTransform() writes scale and rotation into it, turns the supports along and resets the
 * pending rotation. Most tests start from boxModel(), which returns a centred box standing on the
 * plate, and then change its fields. The last test follows a ray from the screen to a hit on the
 * mesh. Support mode and the camera live in a singleton shared by all tests.
 */
#include <QRegularExpression>
#include <QTest>

#include <cmath>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "core/support/BoxMesh.h"
#include "core/support/SceneSupports.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

class TestModelPlacement : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void modelMatrixComposition();
    void nothingToBakeOutsideSupportMode();
    void supportModeReplacesEditedMeshOnce();
    void ownAxisScaleFollowsLocalAxes();
    void rotationSteps();
    void bakeTurnsMeshAxesAndSupports();
    void bakeIntoOtherMeshKeepsModel();
    void dropSkipsUntilSomethingChanges();
    void mirror();
    void boundsWithSupports();
    void rotateAroundZ();
    void statusHistory();
    void emptyHistoryStillReplaces();
    void pickRayHitsExpectedFace();
};

// finishMeshUpdate() centres the vertices and sets z to half the height, so the corners passed in
// fix the size but not the final mesh coordinates: {0, 0, 0} to {4, 2, 2} ends up as -2..2, -1..1,
// -1..1. Tests must use the centred values.
static Model* boxModel(const QVector3D& lo, const QVector3D& hi)
{
    auto* model = new Model("box.stl");
    addBoxTriangles(model->_m_mesh, lo, hi);
    model->finishMeshUpdate(false, false);
    ModelSet::getInstance()->addModel(model);
    return model;
}

// Expects a model that is already in the scene, because the group is looked up by its id. Start
// and end are in the model's own coordinates, and the single triangle gives the part a mesh whose
// vertices and indexes can be checked.
static SupportPart* addPart(Model* model, const QVector3D& a, const QVector3D& b)
{
    auto* part = new SupportPart;
    part->start = a;
    part->end = b;
    part->mesh.addTriangle(a, b, a + QVector3D(0.5f, 0, 0));
    SupportSet::getInstance()->getSupportGroup(model->_m_id)->parts.append(part);
    return part;
}

// Compares by distance, since sines and cosines of 90 degrees leave small rounding errors that an
// exact comparison may reject.
static bool samePoint(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < 1e-4f;
}

void TestModelPlacement::cleanup()
{
    // One test switches support mode on, and applyTransform() behaves differently there, so the
    // flag must be off again before the next test.
    WindowOpPara::getInstance()->isSupportMode = false;
    clearSceneAndSupports();
}

void TestModelPlacement::modelMatrixComposition()
{
    Model* model = boxModel({-1, -1, -1}, {1, 1, 1});
    model->_m_position = QVector3D(10, 20, 1);
    model->_m_lift = 5;
    model->addRotationStep(2, 90);
    QMatrix4x4 m;
    model->getModelMatrix(m);
    // The turn takes (1, 0, 0) to (0, 1, 0), then the position is added, with the lift on top of
    // z: 1 + 5 = 6.
    QVERIFY(samePoint(m.map(QVector3D(1, 0, 0)), QVector3D(10, 21, 6)));
    model->_m_plainScale = true;
    model->_m_scale = Vec3d(2, 1, 1);
    QVector3D p(1, 0, 0);
    model->mapPoints(&p, 1);
    // Scaling comes before the turn: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), which gives y =
    // 22. In the reverse order the factor 2 would act on an x of 0 and y would stay 21.
    QVERIFY(samePoint(p, QVector3D(10, 22, 6)));
}

void TestModelPlacement::nothingToBakeOutsideSupportMode()
{
    Model* model = boxModel({-1, -1, -1}, {1, 1, 1});
    model->_m_position = QVector3D(3, 4, 1);
    // A position alone is not baked. Without scale, rotation or support mode, the call reports
    // that nothing was done and leaves the position in place.
    QVERIFY(!model->applyTransform(false, nullptr, nullptr));
    QCOMPARE(model->_m_position, QVector3D(3, 4, 1));
    Model empty("empty.stl");
    empty.addRotationStep(0, 30);
    // A rotation is pending here, but there are no vertices to turn, so the result is false again.
    QVERIFY(!empty.applyTransform(false, nullptr, nullptr));
}

void TestModelPlacement::supportModeReplacesEditedMeshOnce()
{
    Model* model = boxModel({-1, -1, -1}, {1, 1, 1});
    WindowOpPara::getInstance()->isSupportMode = true;
    model->resetSlicePreprocess(true);
    QVERIFY(model->_m_replacePending);
    // There is no scale or rotation to bake; the pending flag alone makes this call work in
    // support mode. The call clears the flag, so the second one has nothing left to do.
    QVERIFY(model->applyTransform(false, nullptr, nullptr));
    QVERIFY(!model->_m_replacePending);
    QVERIFY(!model->applyTransform(false, nullptr, nullptr));
}

void TestModelPlacement::ownAxisScaleFollowsLocalAxes()
{
    Model model("a.stl");
    // The model's own x axis points along plate y, as after a quarter turn, so the x factor of 2
    // must stretch plate y and leave plate x alone.
    model._m_localXAxis = Vec3d(0, 1, 0);
    model._m_localZAxis = Vec3d(0, 0, 1);
    model._m_scale = Vec3d(2, 1, 1);
    QMatrix4x4 s;
    model.scaleAlongOwnAxes(s);
    QVERIFY(samePoint(s.map(QVector3D(0, 1, 0)), QVector3D(0, 2, 0)));
    QVERIFY(samePoint(s.map(QVector3D(1, 0, 0)), QVector3D(1, 0, 0)));
    QVERIFY(samePoint(s.map(QVector3D(0, 0, 1)), QVector3D(0, 0, 1)));
    // The scale is relative to the last bake.
    model._m_referenceScale = Vec3d(2, 1, 1);
    // The factor is now 2 / 2 = 1. The matrix still holds the earlier stretch, so this also shows
    // that the call overwrites it instead of multiplying onto it.
    model.scaleAlongOwnAxes(s);
    QVERIFY(s.isIdentity() || samePoint(s.map(QVector3D(0, 1, 0)), QVector3D(0, 1, 0)));
}

void TestModelPlacement::rotationSteps()
{
    Model model("a.stl");
    // The step types are 0 for x, 1 for y and 2 for z. The y step is stored first, even with an
    // angle of 0, and the x step follows.
    model.setRotationXY(90, 0);
    QCOMPARE(model._m_rotationSteps.size(), size_t(2));
    QCOMPARE(model._m_rotationSteps[0].type, 1);
    QCOMPARE(model._m_rotationSteps[1].type, 0);
    QCOMPARE(model._m_rotationSteps[1].a, 90.0f);
    QVERIFY(samePoint(model._m_rotationMatrix.map(QVector3D(0, 1, 0)), QVector3D(0, 0, 1)));

    Model dragged("b.stl");
    dragged.addRotationStep(2, 30);
    dragged.addRotationStep(2, 30);
    // Consecutive steps about the same axis are merged into one, which keeps the list short during
    // a drag.
    QCOMPARE(dragged._m_rotationSteps.size(), size_t(1));
    dragged.addRotationStep(0, 10);
    dragged.addRotationStep(2, 5);
    // The last z step is not merged with the first, because an x step lies between them and turns
    // about different axes cannot be swapped.
    QCOMPARE(dragged._m_rotationSteps.size(), size_t(3));

    // The first step turns first, later ones about the fixed plate axes.
    Model ordered("c.stl");
    ordered.addRotationStep(2, 90);
    ordered.addRotationStep(0, 90);
    // The z step takes (1, 0, 0) to (0, 1, 0) and the x step takes that to (0, 0, 1). In the other
    // order the x step would change nothing and the result would be (0, 1, 0).
    QVERIFY(samePoint(ordered._m_rotationMatrix.map(QVector3D(1, 0, 0)), QVector3D(0, 0, 1)));

    // Committing moves the steps to the previous list and resets the matrix; restoring brings them
    // back and rebuilds the same matrix from them.
    ordered.commitRotationSteps();
    QVERIFY(ordered._m_rotationMatrix.isIdentity());
    QCOMPARE(ordered._m_previousRotationSteps.size(), size_t(2));
    ordered.restoreRotationSteps();
    QVERIFY(samePoint(ordered._m_rotationMatrix.map(QVector3D(1, 0, 0)), QVector3D(0, 0, 1)));
}

void TestModelPlacement::bakeTurnsMeshAxesAndSupports()
{
    Model* model = boxModel({0, 0, 0}, {4, 2, 2});
    model->_m_position = QVector3D(10, 10, 1);
    // The start lies below the middle of the right side of the centred mesh, so the quarter turn
    // must take it to (0, 2, -1).
    SupportPart* part = addPart(model, {2, 0, -1}, {2, 0, -3});
    model->addRotationStep(2, 90);
    QVERIFY(model->applyTransform(false, nullptr, nullptr));
    QVERIFY(model->_m_rotationMatrix.isIdentity());
    QVERIFY(model->_m_rotationSteps.empty());
    QCOMPARE(model->_m_previousRotationSteps.size(), size_t(1));
    // The local axes turn with the vertices, so a later scale along the model's own x still finds
    // the right direction.
    QVERIFY(std::fabs(model->_m_localXAxis.y - 1.0) < 1e-6);
    QVERIFY(model->_m_buffersDirty);
    // The turned mesh is 2 wide in x and 4 in y, centred, standing on the plate.
    QVector3D min, max;
    model->_m_mesh.boundingBox(&min, &max);
    QVERIFY(samePoint(min, QVector3D(-1, -2, -1)));
    QVERIFY(samePoint(model->_m_position, QVector3D(10, 10, 1)));
    // The support turned with the mesh and followed its horizontal recentring.
    QVERIFY(samePoint(part->start, QVector3D(0, 2, -1)));
    QVERIFY(part->dirty);
}

void TestModelPlacement::bakeIntoOtherMeshKeepsModel()
{
    Model* model = boxModel({-1, -1, -1}, {1, 1, 1});
    model->_m_scale = Vec3d(2, 2, 2);
    ElementMesh target;
    QVERIFY(model->applyTransform(true, &target, nullptr));
    QVector3D min, max;
    target.boundingBox(&min, &max);
    // The target gets the scaled vertices without the plate position: with z = 1 added, the top
    // would be at 3.
    QVERIFY(samePoint(max, QVector3D(2, 2, 2)));
    model->_m_mesh.boundingBox(&min, &max);
    QVERIFY(samePoint(max, QVector3D(1, 1, 1)));
    // The reference scale stays at 1 because the model's own mesh was not scaled. Updating it
    // would make the pending factor of 2 disappear.
    QCOMPARE(model->_m_referenceScale, Vec3d(1, 1, 1));
}

void TestModelPlacement::dropSkipsUntilSomethingChanges()
{
    Model* model = boxModel({-1, -1, -1}, {1, 1, 1});
    QCOMPARE(model->_m_position.z(), 1.0f);
    QVERIFY(!model->_m_forceDrop);
    model->_m_mesh.translate(QVector3D(0, 0, 3));
    model->dropToPlatform();
    // The mesh now spans z = 2 to 4, but neither the forced drop nor the lift has changed since
    // the last drop, so the call returns without measuring it.
    QCOMPARE(model->_m_position.z(), 1.0f);
    model->_m_lift = 2;
    model->dropToPlatform();
    // The changed lift triggers a new drop. The lowest vertex is at z = 2, so the position becomes
    // -2; the lift is not part of it and is remembered separately for the next comparison.
    QCOMPARE(model->_m_position.z(), -2.0f);
    QCOMPARE(model->_m_dropLift, 2.0f);
}

void TestModelPlacement::mirror()
{
    Model* model = boxModel({0, 0, 0}, {2, 2, 4});
    SupportPart* part = addPart(model, {0.5f, 0.5f, -1}, {0.5f, 0.5f, -2});
    // A copy, not a reference: QVector detaches on write, so these indexes keep the order from
    // before mirroring.
    const QVector<uint32_t> words = part->mesh.elements[0]->_m_indexDat;
    // 3 is not an axis and must leave the supports alone. Axis 2 does so as well, because supports
    // keep standing below the model when it is flipped in z.
    model->mirror(3);
    QCOMPARE(part->start, QVector3D(0.5f, 0.5f, -1));
    model->mirror(2);
    QCOMPARE(part->start, QVector3D(0.5f, 0.5f, -1));
    model->mirror(0);
    QCOMPARE(part->start, QVector3D(-0.5f, 0.5f, -1));
    const QVector<uint32_t>& mirrored = part->mesh.elements[0]->_m_indexDat;
    // A reflection reverses the winding, so the first and third corners are swapped to keep the
    // triangle facing the same way.
    QCOMPARE(mirrored[0], words[2]);
    QCOMPARE(mirrored[2], words[0]);
    QVERIFY(model->_m_buffersDirty);
}

void TestModelPlacement::boundsWithSupports()
{
    Model* model = boxModel({-1, -1, -1}, {1, 1, 1});
    model->_m_lift = 5;
    Box3f box;
    model->boundsWithSupports(box);
    // The box is 2 high and stands on the plate, so a lift of 5 gives 5 to 7. The support's lower
    // end at local z = -6 then lands at -6 + 1 + 5 = 0.
    QCOMPARE(box.minZ, 5.0f);
    QCOMPARE(box.maxZ, 7.0f);
    addPart(model, {0, 0, -1}, {0, 0, -6});
    model->boundsWithSupports(box);
    QCOMPARE(box.minZ, 0.0f);
    QCOMPARE(box.maxX, 1.0f);
}

void TestModelPlacement::rotateAroundZ()
{
    Model* model = boxModel({0, -1, -1}, {4, 1, 1});
    // The angle is in radians here, unlike in addRotationStep(), and goes straight into the mesh
    // without a separate bake. The half length of 2 moves from x to y.
    model->rotateAroundZ(M_PI / 2);
    QVERIFY(std::fabs(model->_m_localXAxis.y - 1.0) < 1e-9);
    QVector3D min, max;
    model->_m_mesh.boundingBox(&min, &max);
    QVERIFY(samePoint(max, QVector3D(1, 2, 1)));
}

void TestModelPlacement::statusHistory()
{
    Model* model = boxModel({-1, -1, -1}, {1, 1, 1});
    model->_m_position = QVector3D(3, 4, 1);
    model->_m_scale = Vec3d(1.5, 1.5, 1.5);
    model->saveCurrentStatus();
    model->_m_position = QVector3D(9, 9, 9);
    model->resetAxesAndScale();
    model->backToLastStatus();
    QCOMPARE(model->_m_scale, Vec3d(1.5, 1.5, 1.5));
    // The reference is restored together with the scale, so the factor between them is 1 and the
    // next bake does not apply the 1.5 again.
    QCOMPARE(model->_m_referenceScale, Vec3d(1.5, 1.5, 1.5));
    QCOMPARE(model->_m_position, QVector3D(3, 4, 1));
    // Going back uses up the saved entry, so each saved state can be restored once.
    QVERIFY(model->_m_historyPosition.empty());
    QVERIFY(model->_m_replacePending);
}

void TestModelPlacement::emptyHistoryStillReplaces()
{
    Model* model = boxModel({-1, -1, 0}, {1, 1, 6});
    model->_m_position.setZ(0);
    // Must be set before the call. A pattern is used because the line number and file path vary,
    // and the test fails if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^#!!!!Error LINE \\d+ FILE .*  FUNC: "
                                                        "Model::backToLastStatus$"));
    model->backToLastStatus();
    // The z of 0 set above is corrected to half the height, 6 / 2 = 3: the model is put back on
    // the plate although there was no state to restore.
    QCOMPARE(model->_m_position.z(), 3.0f);
}

void TestModelPlacement::pickRayHitsExpectedFace()
{
    // A 20 mm cube on the plate at (30, 10), seen from above and in front.
    Model* model = boxModel({-10, -10, -10}, {10, 10, 10});
    model->_m_position = QVector3D(30, 10, 10);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->projectionMatrix.setToIdentity();
    view->projectionMatrix.perspective(30, 1.5f, 10, 3000);
    view->viewTranslateMatrix.setToIdentity();
    view->viewTranslateMatrix.translate(0, -50, -370);
    view->viewRotateMatrix.setToIdentity();
    view->viewRotateMatrix.rotate(-70, 1, 0, 0);
    view->viewRotateMatrix.rotate(15, 0, 0, 1);
    // The combined matrix is stored apart from its factors and has to be set too. Points are
    // rotated first, then shifted, then projected.
    view->viewProjectionMatrix =
        view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix;

    const QVector3D target(32, 13, 20); // on the top face
    // map() also divides by w, so x and y are already in the range -1 to 1 that screenToRay() is
    // given.
    const QVector3D ndc = view->viewProjectionMatrix.map(target);
    QVector3D first, second;
    screenToRay(ndc.x(), ndc.y(), &first, &second);
    const QVector3D direction = (second - first).normalized();

    QMatrix4x4 toLocal;
    model->getModelMatrix(toLocal);
    // The mesh is searched in its own coordinates, so the ray is taken there by the inverse
    // matrix. The target (32, 13, 20) becomes (2, 3, 10).
    toLocal = toLocal.inverted();
    model->_m_mesh.preProcessSliceXY(2.0, nullptr, 0, 100);
    std::vector<std::pair<QVector3D, QVector3D>> hits;
    // The ray is extended by 1000 both ways so that the segment passes right through the cube; the
    // camera is about 373 from the origin.
    model->segmentHits(toLocal.map(first - direction * 1000), toLocal.map(first + direction * 1000),
                       &hits, 0.001);
    // Stops the test here when nothing was hit, since front() on an empty vector is undefined.
    QVERIFY(!hits.empty());
    // The hit nearest the camera is the top face at the target.
    const QVector3D eye = (view->viewTranslateMatrix * view->viewRotateMatrix).inverted().map(QVector3D());
    // The list is searched without relying on its order. Comparing in local coordinates gives the
    // same nearest hit, because this model has no scale and distances are kept.
    auto nearest = hits.front();
    for (const auto& hit : hits)
        if ((hit.first - toLocal.map(eye)).length() < (nearest.first - toLocal.map(eye)).length())
            nearest = hit;
    // The normal tells which face was hit, so a ray that entered through a side face fails here
    // even if it passes close to the target.
    QVERIFY((nearest.second - QVector3D(0, 0, 1)).length() < 1e-5f);
    QVERIFY2((nearest.first - QVector3D(2, 3, 10)).length() < 0.01f,
             qPrintable(QString("%1 %2 %3").arg(nearest.first.x()).arg(nearest.first.y())
                            .arg(nearest.first.z())));
}

QTEST_GUILESS_MAIN(TestModelPlacement)
#include "tst_ModelPlacement.moc"
