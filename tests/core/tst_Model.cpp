/*
 * Checks a model's own state: naming and copying, the cached bounding box, recentring, the
 * clean-up of its supports, and geometric queries on its surface. Models are made directly or
 * added to the shared scene, and box meshes give sizes and centres that can be worked out by hand.
 * The scene, the support groups and the support parameters are reached through singletons, so
 * cleanup() empties the scene and the supports between tests. Code that changes mesh vertices must
 * refresh the cached box before the box fields are read.
 */
#include <QTest>

#include <cfloat>
#include <cmath>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/support/BoxMesh.h"
#include "core/support/SceneSupports.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"

class TestModel : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void emptyNameKeepsUnknown();
    void displayNamesAreNumberedPerFile();
    void copyWithoutMainMesh();
    void supportParamSnapshot();
    void recenterKeepsPlateLocation();
    void recenterAtOriginTouchesNothing();
    void recenterZStandsOnPlate();
    void emptyMeshBox();
    void cleanSupportsDropsFarTriangles();
    void nearestSurfacePoint();
    void segmentHitsCrossBothFaces();
    void markDeletedFlagsGroup();
};

// Qt Test calls this slot after each test function, even a failed one. Numbering in
// displayNamesAreNumberedPerFile() and the missing group in markDeletedFlagsGroup() both depend on
// starting from empty sets.
void TestModel::cleanup()
{
    clearSceneAndSupports();
}

void TestModel::emptyNameKeepsUnknown()
{
    // The braces matter: with round brackets this line would declare a function taking a function
    // that returns a QString, not a model.
    Model model{QString()};
    QCOMPARE(model._m_id, 0);
    QCOMPARE(model._m_name, QString("unknown"));
    QVERIFY(model._m_displayName.isEmpty());
    QCOMPARE(model._m_scale, Vec3d(1, 1, 1));
    QVERIFY(model._m_rotationMatrix.isIdentity());
    QVERIFY(model._m_forceDrop);
    QVERIFY(model._m_previewDirty);
}

void TestModel::displayNamesAreNumberedPerFile()
{
    ModelSet* scene = ModelSet::getInstance();
    auto* first = new Model("C:/a/cube.stl");
    scene->addModel(first);
    // The same path is loaded twice on purpose, because the number after "#" tells apart models
    // that come from one file.
    auto* second = new Model("C:/a/cube.stl");
    scene->addModel(second);
    QCOMPARE(first->_m_displayName, QString("cube.stl #0"));
    QCOMPARE(second->_m_displayName, QString("cube.stl #1"));
    QCOMPARE(second->_m_id, 1);
    auto* copy = new Model(*second, true);
    scene->addModel(copy);
    // A copy is numbered under the display name of its source, so it starts a new count at #0
    // instead of becoming "cube.stl #2". The full path in _m_name is carried over unchanged.
    QCOMPARE(copy->_m_displayName, QString("cube.stl #1 #0"));
    QCOMPARE(copy->_m_name, QString("C:/a/cube.stl"));
    QVERIFY(copy->_m_serial != second->_m_serial);
}

void TestModel::copyWithoutMainMesh()
{
    Model source("part.obj");
    addBoxTriangles(source._m_mesh, {0, 0, 0}, {2, 2, 2});
    // The box fields are a cache and do not follow the mesh by themselves. Without this call the
    // copied size below would not be (2, 2, 2).
    source.updateBoundingBox();
    source._m_position = QVector3D(5, 6, 7);
    source._m_scale = Vec3d(2, 1, 1);
    source.addRotationStep(2, 30);
    source._m_replacePending = true;
    Model copy(source, false);
    QVERIFY(copy._m_mesh.elements.isEmpty());
    // The copy has no triangles but keeps the box of its source, so after such a copy the box
    // fields do not describe the copy's own mesh.
    QCOMPARE(copy._m_boxSize, QVector3D(2, 2, 2));
    QCOMPARE(copy._m_position, QVector3D(5, 6, 7));
    QCOMPARE(copy._m_scale, Vec3d(2, 1, 1));
    QCOMPARE(copy._m_rotationMatrix, source._m_rotationMatrix);
    // Pending work belongs to the source and is not inherited, while the forced drop is set so
    // that the copy gets placed anew.
    QVERIFY(!copy._m_replacePending);
    QVERIFY(copy._m_forceDrop);
    Model full(source, true);
    QCOMPARE(full._m_mesh.triangleCount(), qint64(12));
}

void TestModel::supportParamSnapshot()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = 60;
    para->supportTipUpDiameter = 0.4;
    para->supportMiddleDiameter = 1.2;
    Model model("a.stl");
    // A model that has not yet remembered any parameters counts as changed.
    QVERIFY(model.supportParamsChanged());
    model.rememberSupportParams();
    QVERIFY(!model.supportParamsChanged());
    // A difference of 0.0005 lies within the tolerance and is taken as equal; the later step to
    // 1.3 is not.
    para->supportMiddleDiameter = 1.2005;
    QVERIFY(!model.supportParamsChanged());
    para->supportMiddleDiameter = 1.3;
    QVERIFY(model.supportParamsChanged());
}

void TestModel::recenterKeepsPlateLocation()
{
    Model model("a.stl");
    addBoxTriangles(model._m_mesh, {0, 1, 2}, {2, 3, 4});
    model.updateBoundingBox();
    QCOMPARE(model._m_boxCentre, QVector3D(1, 2, 3));
    model.recenterMesh(true);
    // The vertices move by minus the centre and the position by plus the centre, so each point
    // stays where it was on the plate: the corner (0, 1, 2) becomes (-1, -1, -1) + (1, 2, 3).
    QCOMPARE(model._m_position, QVector3D(1, 2, 3));
    QCOMPARE(model._m_boxMin, QVector3D(-1, -1, -1));
    QVERIFY(model._m_buffersDirty);
    QVector3D min, max;
    model._m_mesh.boundingBox(&min, &max);
    QCOMPARE(min, QVector3D(-1, -1, -1));
    QCOMPARE(max, QVector3D(1, 1, 1));
}

void TestModel::recenterAtOriginTouchesNothing()
{
    Model model("a.stl");
    addBoxTriangles(model._m_mesh, {-1, -1, -1}, {1, 1, 1});
    model.updateBoundingBox();
    model.recenterMesh(true);
    // With the centre already at the origin the shift is zero, and neither the model nor its
    // element may be marked for a new upload.
    QVERIFY(!model._m_buffersDirty);
    QVERIFY(!model._m_mesh.elements[0]->_m_needUpload);
    QCOMPARE(model._m_position, QVector3D());
}

void TestModel::recenterZStandsOnPlate()
{
    Model model("a.stl");
    addBoxTriangles(model._m_mesh, {0, 0, 4}, {2, 2, 10});
    model.recenterMeshZ();
    // The mesh is 6 high, so its position is half of that, 3, not the old centre of 7. Unlike
    // recenterMesh(true), this moves the model down to the plate.
    QCOMPARE(model._m_position.z(), 3.0f);
    QCOMPARE(model._m_boxMin.z(), -3.0f);
    QVector3D min, max;
    model._m_mesh.boundingBox(&min, &max);
    QCOMPARE(min.z(), -3.0f);
    // Only z is centred; x and y keep their values.
    QCOMPARE(min.x(), 0.0f);
}

void TestModel::emptyMeshBox()
{
    Model model("a.stl");
    model.updateBoundingBox();
    // These are the start values of a minimum and maximum search that met no vertex. Their
    // difference, -FLT_MAX - FLT_MAX, overflows to minus infinity, while their sum is zero and
    // gives a centre at the origin.
    QCOMPARE(model._m_boxMin.x(), FLT_MAX);
    QCOMPARE(model._m_boxMax.x(), -FLT_MAX);
    QVERIFY(std::isinf(model._m_boxSize.x()) && model._m_boxSize.x() < 0);
    QCOMPARE(model._m_boxCentre, QVector3D());
}

void TestModel::cleanSupportsDropsFarTriangles()
{
    Model model("a.stl");
    addBoxTriangles(model._m_mesh, {0, 0, 0}, {1, 1, 1});
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model._m_id);
    auto* part = new SupportPart;
    // Two triangles on either side of the limit: the corner at 2e7 must go and the one at 9e6 must
    // stay.
    part->mesh.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 2e7f});
    part->mesh.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 9e6f});
    // Set to true first, so that the check below proves the clean-up invalidated the cached box.
    part->box3DValid = true;
    group->parts.append(part);
    model.finishMeshUpdate(true, false);
    QCOMPARE(part->mesh.indexCount(), qint64(3));
    // Looks up the third corner through the index list, which shows that the right triangle
    // survived and still refers to its own vertex.
    QCOMPARE(part->mesh.vertexOf(0, int(part->mesh.elements[0]->_m_indexDat[2])).z(), 9e6f);
    QVERIFY(part->dirty);
    QVERIFY(!part->box3DValid);
    // The model was recentred and dropped onto the plate.
    QCOMPARE(model._m_position.z(), 0.5f);
    QVERIFY(model._m_buffersDirty);
}

void TestModel::nearestSurfacePoint()
{
    Model model("a.stl");
    addBoxTriangles(model._m_mesh, {-1, -1, -1}, {1, 1, 1});
    model._m_mesh.preProcessSliceXY(0.5, nullptr, 0, 100);
    QVector3D point(9, 9, 9), normal(9, 9, 9);
    // The point is 2 above the top face, beyond the search distance of 1.5. A failed search
    // returns false and leaves both outputs as they were.
    QVERIFY(!model.nearestSurfacePoint({0, 0, 3}, 1.5f, &point, &normal));
    QCOMPARE(point, QVector3D(9, 9, 9));
    QVERIFY(model.nearestSurfacePoint({0.2f, 0.3f, 3}, 2.5f, &point, &normal));
    QCOMPARE(point, QVector3D(0.2f, 0.3f, 1));
    QCOMPARE(normal, QVector3D(0, 0, 1));
}

void TestModel::segmentHitsCrossBothFaces()
{
    Model model("a.stl");
    addBoxTriangles(model._m_mesh, {-1, -1, -1}, {1, 1, 1});
    model._m_mesh.preProcessSliceXY(0.5, nullptr, 0, 100);
    // Starts with a dummy entry, so a size of 2 also shows that segmentHits() empties the list
    // before filling it.
    std::vector<std::pair<QVector3D, QVector3D>> hits{{QVector3D(), QVector3D()}};
    // x and y differ in size, so the segment misses the diagonals of the top and bottom faces and
    // crosses one triangle on each.
    model.segmentHits({0.25f, 0.5f, -5}, {0.25f, 0.5f, 5}, &hits, 0.001);
    QCOMPARE(hits.size(), size_t(2));
    for (const auto& hit : hits) {
        QCOMPARE(qAbs(hit.first.z()), 1.0f);
        // The faces lie at z = 1 and z = -1, so the z of a hit is also the z of its outward
        // normal.
        QVERIFY((hit.second - QVector3D(0, 0, hit.first.z())).length() < 1e-6f);
    }
    model.segmentHits({5, 5, -5}, {5, 5, 5}, &hits, 0.001);
    QVERIFY(hits.empty());
}

void TestModel::markDeletedFlagsGroup()
{
    Model model("a.stl");
    // findSupportGroup() returns null when the model has no group, whereas markDeleted() creates
    // one so that the deletion can be recorded in it.
    QVERIFY(!SupportSet::getInstance()->findSupportGroup(model._m_id));
    SupportGroup* group = model.markDeleted();
    QVERIFY(model._m_deleted);
    QCOMPARE(group, SupportSet::getInstance()->findSupportGroup(model._m_id));
    QVERIFY(group->modelDeleted);
}

QTEST_GUILESS_MAIN(TestModel)
#include "tst_Model.moc"
