// The group's hit tests against the view state and the model, and the
// automatic-support request's connections.
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "MeshGenerators.h"
#include "SupportTestKit.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace {

// Replaces the group's own engine in init(). Both raft hooks answer that there is no raft, so the
// queries run against the model's mesh without raft data.
class ModelEngine : public SupportEngine
{
public:
    std::unique_ptr<float[]> raftFootprintRecord(int, int& size) override
    {
        // The size is zeroed along with the null return, so a caller that reads the size first
        // finds nothing to copy.
        size = 0;
        return nullptr;
    }
    SupportGroup* restoreRaftFootprint(int, const float*) override { return nullptr; }
};

} // namespace

class TestSupportQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void snapsOntoUnselectedPartsOnly_data();
    void snapsOntoUnselectedPartsOnly();
    void dragPlaneNeedsASlantedView_data();
    void dragPlaneNeedsASlantedView();
    void modelHitNearestTheTarget_data();
    void modelHitNearestTheTarget();
    void noRaftPiecesNoOutlines();
    void repeatedRunRequestsFinishOnce();

private:
    Model* model = nullptr;
    SupportGroup* group = nullptr;
};

// The order matters: the mesh is filled and finished before its box and XY grid are computed from
// it, and the model joins the set before the group is looked up by its id.
void TestSupportQueries::init()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = 50;
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 1.0;
    model = new Model("block.stl");
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    // The block spans 0..10 on every axis.
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    // The engine's preparation: the hit tests search the model's XY grid.
    model->_m_mesh.preProcessSliceXY(1.0, nullptr, 0, 100);
    ModelSet::getInstance()->addModel(model);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    // The group's first engine is freed before its pointer is overwritten. The new one gets its
    // model by hand.
    delete group->engine;
    group->engine = new ModelEngine;
    group->engine->model = model;
}

// The view state is a singleton that outlives each data row, so whatever a test wrote there has to
// be undone here.
void TestSupportQueries::cleanup()
{
    SupportTestKit::clearScene();
    ViewStatePort* view = ViewStatePort::instance();
    view->hoveredFaceIndex = view->hoveredSupportIndex = view->hoveredSupportFace = -1;
    view->viewportWidth = view->viewportHeight = 0;
    view->mousePos = QPointF();
    // Perspective, translate and rotate multiply onto the present matrix. Without this reset, the
    // row with heading 90 would start from the matrices left by heading 0.
    for (QMatrix4x4* m : {&view->projectionMatrix, &view->viewTranslateMatrix, &view->viewRotateMatrix,
                          &view->viewProjectionMatrix})
        m->setToIdentity();
}

void TestSupportQueries::snapsOntoUnselectedPartsOnly_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("a part of the group") << false;
    QTest::newRow("a part being edited") << true;
}

void TestSupportQueries::snapsOntoUnselectedPartsOnly()
{
    QFETCH(bool, selected);
    // This first pillar takes index 0, so that the hovered index 1 set below must pick out the
    // second one.
    group->addPart(Pillar, {20, 0, 5}, {20, 0, -5});
    SupportPart* pillar = group->addPart(Pillar, {30, 0, 5}, {30, 0, -5});
    QVERIFY(pillar);
    if (selected)
        group->selection.append(pillar);
    // Hover the middle of one of its faces, a little off the surface.
    int face = 0;
    QVector3D tri[3];
    QVector3D n;
    // The loop has no bound of its own: once the faces run out, triangleVertices() returns false
    // and QVERIFY leaves the test.
    for (;; ++face) {
        QVERIFY(pillar->triangleVertices(face, tri));
        n = QVector3D::normal(tri[0], tri[1], tri[2]);
        // Takes a face that is steep (normal z under 0.5, so no end cap) and whose first edge is
        // longer than 0.01, so its centre and normal are well defined.
        if (std::fabs(n.z()) < 0.5f && (tri[0] - tri[1]).length() > 0.01f)
            break;
    }
    ViewStatePort* view = ViewStatePort::instance();
    view->hoveredFaceIndex = -1;
    view->hoveredSupportIndex = 1;
    view->hoveredSupportFace = face;
    const QVector3D centre = (tri[0] + tri[1] + tri[2]) / 3;
    QVector3D projection, normal;
    // The query point floats 0.2 off the face along its normal, so a correct projection drops back
    // onto the centre. For a selected pillar only the refusal is checked, not the outputs.
    QCOMPARE(group->snapToHoveredTriangle(centre + 0.2f * n, projection, normal), !selected);
    if (selected)
        return;
    QVERIFY(projection.distanceToPoint(centre) < 1e-4f);
    QVERIFY(normal.distanceToPoint(n) < 1e-4f);
}

void TestSupportQueries::dragPlaneNeedsASlantedView_data()
{
    QTest::addColumn<float>("heading");
    QTest::addColumn<bool>("moves");
    QTest::newRow("along y") << 0.0f << false;
    QTest::newRow("along x") << 90.0f << false;
    QTest::newRow("slanted") << 30.0f << true;
}

void TestSupportQueries::dragPlaneNeedsASlantedView()
{
    QFETCH(float, heading);
    QFETCH(bool, moves);
    ViewStatePort* view = ViewStatePort::instance();
    view->viewportWidth = view->viewportHeight = 600;
    // This is the middle of the 600 by 600 viewport, so the mouse ray runs straight along the
    // viewing direction.
    view->mousePos = QPointF(300, 300);
    view->projectionMatrix.perspective(45, 1, 1, 1000);
    view->viewTranslateMatrix.translate(0, 0, -60);
    // The camera looks level; heading turns it about the vertical.
    view->viewRotateMatrix.rotate(-90, 1, 0, 0);
    // QMatrix4x4 multiplies on the right, so a point is turned by the heading first and tipped by
    // the -90 degrees after that.
    view->viewRotateMatrix.rotate(heading, 0, 0, 1);
    view->viewProjectionMatrix = view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix;
    group->dragAnchor = QVector3D(3, 4, 1);
    QVector3D delta, hit;
    // Heading 0 looks exactly along y and 90 exactly along x, and both are refused. At 30 degrees
    // the direction has a part on both axes.
    QCOMPARE(group->dragPlaneDelta(delta, hit), moves);
    if (!moves)
        return;
    QCOMPARE(delta, hit - group->dragAnchor);
    // The hit lies in the upright plane through the anchor facing the camera.
    const QVector3D facing(std::sin(heading * float(M_PI) / 180), std::cos(heading * float(M_PI) / 180), 0);
    // At heading 30, facing is about (0.5, 0.866, 0). The central ray passes through the origin
    // and meets the plane through (3, 4, 1) near (2.48, 4.30, 0), so delta is about (-0.52, 0.30,
    // -1) and its product with facing is 0.
    QVERIFY(std::fabs(QVector3D::dotProduct(delta, facing)) < 1e-3f);
}

// The expected hit is the crossing closest to the far end of the segment, while the distance
// counts from its start. Going from z -5 to 15 crosses the block at 0 and 10; 10 is nearer to 15
// and lies 15 from the start.
void TestSupportQueries::modelHitNearestTheTarget_data()
{
    QTest::addColumn<QVector3D>("from");
    QTest::addColumn<QVector3D>("to");
    QTest::addColumn<QVector3D>("hit");
    QTest::addColumn<float>("distance");
    QTest::newRow("upwards: the top face") << QVector3D(5, 5, -5) << QVector3D(5, 5, 15) << QVector3D(5, 5, 10) << 15.0f;
    QTest::newRow("downwards: the bottom face") << QVector3D(5, 5, 15) << QVector3D(5, 5, -5) << QVector3D(5, 5, 0)
                                                << 15.0f;
    QTest::newRow("no crossing: the surface near the start")
        << QVector3D(10.5f, 5, 5) << QVector3D(10.5f, 8, 5) << QVector3D(10, 5, 5) << 0.5f;
}

void TestSupportQueries::modelHitNearestTheTarget()
{
    QFETCH(QVector3D, from);
    QFETCH(QVector3D, to);
    QFETCH(QVector3D, hit);
    QFETCH(float, distance);
    QVector3D found;
    float d = 0;
    QVERIFY(group->findModelHit(from, to, 1.0f, found, d));
    QVERIFY2(found.distanceToPoint(hit) < 1e-3f, qPrintable(QString("%1 %2 %3").arg(found.x()).arg(found.y()).arg(found.z())));
    QVERIFY(std::fabs(d - distance) < 1e-3f);
    // This segment starts 10 beyond the block on every axis and leads away, so there is neither a
    // crossing nor a surface near its start.
    QVERIFY(!group->findModelHit({20, 20, 20}, {30, 20, 20}, 1.0f, found, d));
}

void TestSupportQueries::noRaftPiecesNoOutlines()
{
    group->addPart(Pillar, {2, 2, 0}, {2, 2, -5});
    group->collectRaftOutlines();
    QVERIFY(group->raftOutlines.empty());
}

// Each request connects the job's signals; repeated requests must not
// finish the run more than once.
void TestSupportQueries::repeatedRunRequestsFinishOnce()
{
    group->prepareAutoSupportRun(true);
    group->prepareAutoSupportRun(false);
    // The second request's flag replaces the first's.
    QVERIFY(!group->engine->wholeModel);
    // The spy is attached after both requests, so it counts only what the emit below sets off.
    QSignalSpy finished(group, &SupportGroup::statusBatChangeSig);
    // Emitting the signal by hand stands for the job ending. No event loop runs before the count
    // is read, so the finish has to happen within the emit.
    emit group->doneSig(group);
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(TestSupportQueries)
#include "tst_SupportQueries.moc"
