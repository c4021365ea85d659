#include <QTest>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "geometry/PlaneCutModel.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"

namespace {

// A model of the triangles, placed like a loaded one: centred over (x, y)
// and resting on the plate.
Model* addModel(const MeshGenerators::TriangleList& triangles, const QString& name, float x = 0,
                float y = 0)
{
    auto* model = new Model(name);
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->finishMeshUpdate(false, false);
    model->_m_position.setX(x);
    model->_m_position.setY(y);
    ModelSet::getInstance()->addModel(model);
    return model;
}

void clearScene()
{
    ModelSet* scene = ModelSet::getInstance();
    for (Model* m : scene->models()) {
        scene->removeModel(m);
        delete m;
    }
    QList<SupportGroup*>& groups = SupportSet::getInstance()->supportGroups;
    qDeleteAll(groups);
    groups.clear();
}

double volumeOf(Model* m)
{
    return MeshChecks::signedVolume(m->_m_mesh);
}

bool isClosed(Model* m)
{
    const MeshChecks::EdgeReport r = MeshChecks::edgeReport(m->_m_mesh);
    return r.border == 0 && r.misoriented == 0;
}

// Lowest and highest placed z of the model.
std::pair<float, float> placedHeights(Model* m)
{
    const float z = m->_m_position.z() + m->_m_lift;
    return {z + m->_m_boxMin.z(), z + m->_m_boxMax.z()};
}

Model* modelNamed(const QString& name)
{
    for (Model* m : ModelSet::getInstance()->models())
        if (m->_m_name == name)
            return m;
    return nullptr;
}

// A closed tetrahedron facing out.
MeshGenerators::TriangleList tetrahedron(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d)
{
    const bool outward = QVector3D::dotProduct(QVector3D::crossProduct(b - a, c - a), d - a) < 0;
    return outward ? MeshGenerators::TriangleList{a, b, c, a, d, b, b, d, c, c, d, a}
                   : MeshGenerators::TriangleList{a, c, b, a, b, d, b, c, d, c, a, d};
}

// Two closed wedges on either side of x = 0 that meet only at their top
// corner, their upright edges from it a hair apart at the foot: a plane
// across both edges meets them at one float point.
MeshGenerators::TriangleList wedgesTouchingAlongAnEdge()
{
    const QVector3D top(0, 0, 1);
    return MeshGenerators::joined(tetrahedron(top, {0, 0, 0}, {1, 0.5f, 0.5f}, {1, -0.5f, 0.5f}),
                                  tetrahedron(top, {0, 0, 1.0f / 16384}, {-1, 0.5f, 0.5f}, {-1, -0.5f, 0.5f}));
}

MeshGenerators::TriangleList shapeNumbered(int shape)
{
    switch (shape) {
    case 0:
        return MeshGenerators::sphere(5, 16, 24);
    case 1:
        return MeshGenerators::torus(6, 2, 32, 16);
    default:
        return wedgesTouchingAlongAnEdge();
    }
}

} // namespace

class TestPlaneCutModel : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { clearScene(); }
    void boxAtMidHeight();
    void closedShapesSplitIntoClosedParts_data();
    void closedShapesSplitIntoClosedParts();
    void originSideKeepsTheModel();
    void keepInputAddsCopyAndPartWithOwnIds();
    void planeMissingTheModelChangesNothing_data();
    void planeMissingTheModelChangesNothing();
    void pointsOnOneLineCutNothing();
};

void TestPlaneCutModel::boxAtMidHeight()
{
    Model* box = addModel(MeshGenerators::cube({-5, -5, -5}, 10), "box.stl");
    QCOMPARE(placedHeights(box).first, 0.0f);
    PlaneCutModel cutter;
    cutter.cut({box}, {0, 0, 3}, {1, 0, 3}, {0, 1, 3}, false);
    QCOMPARE(ModelSet::getInstance()->count(), 2);
    Model* part = modelNamed("box.stl_Part");
    QVERIFY(part && part != box && part->_m_id != box->_m_id);
    // The model's origin lies above the plane, so it keeps the upper part.
    QVERIFY(std::fabs(volumeOf(box) - 700.0) < 1e-3);
    QVERIFY(std::fabs(volumeOf(part) - 300.0) < 1e-3);
    QVERIFY(isClosed(box));
    QVERIFY(isClosed(part));
    QVERIFY(std::fabs(placedHeights(box).first - 3.0f) < 1e-4f);
    QVERIFY(std::fabs(placedHeights(part).second - 3.0f) < 1e-4f);
    QCOMPARE(box->_m_cutOutGroups.size(), 1);
    QCOMPARE(box->_m_cutOutGroups[0], QVector<Model*>{part});
    QCOMPARE(box->_m_cutBackups.size(), 1);
}

void TestPlaneCutModel::closedShapesSplitIntoClosedParts_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QVector3D>("p0");
    QTest::addColumn<QVector3D>("p1");
    QTest::addColumn<QVector3D>("p2");
    // Sphere of radius 5 resting on the plate: centre at z 5.
    QTest::newRow("sphere level") << 0 << QVector3D(0, 0, 6.3f) << QVector3D(1, 0, 6.3f)
                                  << QVector3D(0, 1, 6.3f);
    QTest::newRow("sphere oblique") << 0 << QVector3D(0, 0, 4) << QVector3D(1, 0, 4.5f)
                                    << QVector3D(0, 1, 3.7f);
    QTest::newRow("sphere upright") << 0 << QVector3D(1.1f, 0, 0) << QVector3D(1.1f, 1, 0)
                                    << QVector3D(1.1f, 0, 1);
    // The ring's vertices lie in the plane: triangles touch it at corners and edges.
    QTest::newRow("sphere through a vertex ring")
        << 0 << QVector3D(0, 0, 5) << QVector3D(1, 0, 5) << QVector3D(0, 1, 5);
    // Across the hole: each cap is a ring, its hole left open.
    QTest::newRow("torus across the hole")
        << 1 << QVector3D(0, 0, 1.6f) << QVector3D(1, 0, 1.6f) << QVector3D(0, 1, 1.6f);
    QTest::newRow("torus upright through the hole")
        << 1 << QVector3D(0.3f, 0, 0) << QVector3D(0.3f, 1, 0) << QVector3D(0.3f, 0, 1);
    // Both parts of each wedge keep their own point on the shared edge.
    QTest::newRow("wedges touching along an edge, across it")
        << 2 << QVector3D(0, 0, 0.9f) << QVector3D(1, 0, 0.9f) << QVector3D(0, 1, 0.9f);
}

void TestPlaneCutModel::closedShapesSplitIntoClosedParts()
{
    QFETCH(int, shape);
    QFETCH(QVector3D, p0);
    QFETCH(QVector3D, p1);
    QFETCH(QVector3D, p2);
    const auto triangles = shapeNumbered(shape);
    Model* model = addModel(triangles, "shape.stl");
    const double volume = volumeOf(model);
    QVERIFY(isClosed(model));
    PlaneCutModel cutter;
    cutter.cut({model}, p0, p1, p2, false);
    Model* part = modelNamed("shape.stl_Part");
    QVERIFY(part);
    QVERIFY(isClosed(model));
    QVERIFY(isClosed(part));
    QVERIFY(volumeOf(model) > 0 && volumeOf(part) > 0);
    QVERIFY(std::fabs(volumeOf(model) + volumeOf(part) - volume) < 1e-4 * volume);
}

void TestPlaneCutModel::originSideKeepsTheModel()
{
    // The box stands at x 20, so its origin is on the far side of x = 18.
    Model* box = addModel(MeshGenerators::cube({-5, -5, -5}, 10), "box.stl", 20, 0);
    PlaneCutModel cutter;
    cutter.cut({box}, {18, 0, 0}, {18, 1, 0}, {18, 0, 1}, false);
    Model* part = modelNamed("box.stl_Part");
    QVERIFY(part);
    QVERIFY(std::fabs(volumeOf(box) - 700.0) < 1e-3);
    QVERIFY(std::fabs(volumeOf(part) - 300.0) < 1e-3);
    QVERIFY(std::fabs(box->_m_position.x() + box->_m_boxMin.x() - 18.0f) < 1e-4f);
    QVERIFY(std::fabs(part->_m_position.x() + part->_m_boxMax.x() - 18.0f) < 1e-4f);
}

void TestPlaneCutModel::keepInputAddsCopyAndPartWithOwnIds()
{
    Model* box = addModel(MeshGenerators::cube({-5, -5, -5}, 10), "box.stl");
    auto* support = new SupportPart;
    SupportSet::getInstance()->getSupportGroup(box->_m_id)->parts.append(support);
    PlaneCutModel cutter;
    cutter.cut({box}, {0, 0, 4}, {1, 0, 4}, {0, 1, 4}, true);
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 3);
    // The input stays as it was.
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 12);
    QVERIFY(std::fabs(volumeOf(box) - 1000.0) < 1e-3);
    QCOMPARE(box->_m_cutOutGroups.size(), 1);
    const QVector<Model*> added = box->_m_cutOutGroups[0];
    QCOMPARE(added.size(), 2);
    Model* above = added[0];
    Model* below = added[1];
    QVERIFY(scene->contains(above) && scene->contains(below));
    QVERIFY(std::fabs(volumeOf(above) - 600.0) < 1e-3);
    QVERIFY(std::fabs(volumeOf(below) - 400.0) < 1e-3);
    QCOMPARE(below->_m_name, QString("box.stl_Part"));
    QCOMPARE(above->_m_name, QString("box.stl"));
    // Three models, three ids, and the supports went to the copy alone.
    QVERIFY(box->_m_id != above->_m_id && box->_m_id != below->_m_id);
    QVERIFY(above->_m_id != below->_m_id);
    SupportSet* supports = SupportSet::getInstance();
    QCOMPARE(supports->findSupportGroup(above->_m_id)->parts.size(), 1);
    QVERIFY(supports->findSupportGroup(above->_m_id)->parts[0] != support);
    SupportGroup* partGroup = supports->findSupportGroup(below->_m_id);
    QVERIFY(!partGroup || partGroup->parts.isEmpty());
    QCOMPARE(supports->findSupportGroup(box->_m_id)->parts.size(), 1);
}

void TestPlaneCutModel::planeMissingTheModelChangesNothing_data()
{
    QTest::addColumn<bool>("keepInput");
    QTest::addColumn<float>("height");
    QTest::newRow("above") << false << 20.0f;
    QTest::newRow("below") << false << -3.0f;
    QTest::newRow("touching the top") << false << 10.0f;
    QTest::newRow("above, keeping the input") << true << 20.0f;
    QTest::newRow("below, keeping the input") << true << -3.0f;
}

void TestPlaneCutModel::planeMissingTheModelChangesNothing()
{
    QFETCH(bool, keepInput);
    QFETCH(float, height);
    Model* box = addModel(MeshGenerators::cube({-5, -5, -5}, 10), "box.stl");
    SupportSet* supports = SupportSet::getInstance();
    supports->getSupportGroup(box->_m_id)->parts.append(new SupportPart);
    const int groups = supports->supportGroups.size();
    PlaneCutModel cutter;
    cutter.cut({box}, {0, 0, height}, {1, 0, height}, {0, 1, height}, keepInput);
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 12);
    QVERIFY(std::fabs(volumeOf(box) - 1000.0) < 1e-3);
    QVERIFY(box->_m_cutOutGroups.isEmpty());
    QVERIFY(box->_m_cutBackups.isEmpty());
    // An abandoned copy takes its support group with it.
    QCOMPARE(supports->supportGroups.size(), groups);
}

void TestPlaneCutModel::pointsOnOneLineCutNothing()
{
    Model* box = addModel(MeshGenerators::cube({-5, -5, -5}, 10), "box.stl");
    PlaneCutModel cutter;
    cutter.cut({box}, {0, 0, 3}, {1, 0, 3}, {2, 0, 3}, false);
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    QCOMPARE(MeshChecks::liveTriangles(box->_m_mesh), 12);
}

QTEST_GUILESS_MAIN(TestPlaneCutModel)
#include "tst_PlaneCutModel.moc"
