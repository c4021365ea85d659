#include <QTest>
#include <cmath>

#include "MeshChecks.h"
#include "MeshGenerators.h"
#include "SupportTestKit.h"
#include "core/Box2f.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "support/RaftBuilder.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

// The raft shapes built from the model's footprint.
class TestRaftShapes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void skateRaftCoversEveryIsland();
    void skateRaftIsATrayOnThePlatform();
    void skateRaftIsClosedAndConsistentlyWound_data();
    void skateRaftIsClosedAndConsistentlyWound();
    void skateRaftOuterWallLeansOutAroundNotches_data();
    void skateRaftOuterWallLeansOutAroundNotches();
    void skateRaftWithoutNotchesKeepsItsShape_data();
    void skateRaftWithoutNotchesKeepsItsShape();
    void slopeAngleIsKeptWithinRange_data();
    void slopeAngleIsKeptWithinRange();
    void areaRatioGrowsTheBox();
    void gridRafts_data();
    void gridRafts();
    void gridRaftFootprintLeavesTheCellsOpen_data();
    void gridRaftFootprintLeavesTheCellsOpen();
    void gridWithoutCellsStillGivesOnePart();
    void modelWithoutFootprintGetsNoSkate();

private:
    void loadModel_(const MeshGenerators::TriangleList& triangles);
    QList<SupportPart*> raftParts_() const;

    Model* model = nullptr;
    SupportGroup* group = nullptr;
    SupportPara* para = nullptr;
};

void TestRaftShapes::init()
{
    para = SupportPara::getInstance();
    para->supportMiddleDiameter = 1.0;
    para->supportMiddleShape = "Cylinder";
    para->raftShape = "Skate";
    para->raftThickness = 0.5;
    para->raftHeight = 2.0;
    para->raftAngle = 45.0;
    para->raftAreaRatio = 100.0;
    para->raftGridWidth = 1.0;
    para->raftGridPolyLen = 2.0;
}

void TestRaftShapes::cleanup()
{
    SupportTestKit::clearScene();
    model = nullptr;
    group = nullptr;
}

void TestRaftShapes::loadModel_(const MeshGenerators::TriangleList& triangles)
{
    model = new Model("raft.stl");
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    model->_m_position = QVector3D(0, 0, 3);
    model->_m_lift = 2;
    ModelSet::getInstance()->addModel(model);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
}

QList<SupportPart*> TestRaftShapes::raftParts_() const
{
    QList<SupportPart*> rafts;
    for (SupportPart* part : group->parts)
        if (part->type == RaftPiece)
            rafts << part;
    return rafts;
}

void TestRaftShapes::skateRaftCoversEveryIsland()
{
    MeshGenerators::TriangleList triangles = MeshGenerators::cube({0, 0, 0}, 5);
    const MeshGenerators::TriangleList right = MeshGenerators::cube({20, 3, 0}, 5);
    triangles.insert(triangles.end(), right.begin(), right.end());
    loadModel_(triangles);
    RaftBuilder().build(model, false, 10000);

    QCOMPARE(raftParts_().size(), 2);
    QCOMPARE(int(group->raftPolygons.size()), 2);
    QCOMPARE(int(group->raftPolygonBoxes.size()), 2);
    // The outer rim stands (thickness + half rise) / tan(45°) = 1.25 outside
    // the foot, the raised teeth another 0.75: the bounds hold both islands
    // with that margin.
    const Box2f& bounds = group->raftBox;
    for (const Box2f& island : group->raftPolygonBoxes) {
        QVERIFY(!island.isEmpty());
        QVERIFY(bounds.contains(island.expanded(1.2)));
    }
    QVERIFY(bounds.minX < -1.2f && bounds.minX > -2.4f);
    QVERIFY(bounds.maxX > 26.2f && bounds.maxX < 27.4f);
    QVERIFY(bounds.minY < -1.2f && bounds.minY > -2.4f);
    QVERIFY(bounds.maxY > 9.2f && bounds.maxY < 10.4f);
}

void TestRaftShapes::skateRaftIsATrayOnThePlatform()
{
    loadModel_(MeshGenerators::cube({0, 0, 0}, 8));
    RaftBuilder().build(model, false, 10000);
    QCOMPARE(raftParts_().size(), 1);
    SupportPart* raft = raftParts_().front();
    QCOMPARE(raft->start, QVector3D(0, 0, -1e8f));
    QVERIFY(raft->mesh.triangleCount() > 20);
    QVector3D min, max;
    raft->mesh.boundingBox(&min, &max);
    // Platform at -(3 + 2); the teeth reach the raft height above it.
    QCOMPARE(min.z(), -5.0f);
    QVERIFY(qAbs(max.z() - (-5.0f + 2.0f)) < 1e-4f);
    QCOMPARE(group->raftThickness, 0.5f);
}

void TestRaftShapes::skateRaftIsClosedAndConsistentlyWound_data()
{
    QTest::addColumn<int>("islands");
    QTest::addColumn<double>("angle");
    QTest::newRow("one island") << 1 << 45.0;
    QTest::newRow("two islands") << 2 << 45.0;
    QTest::newRow("steep wall") << 1 << 70.0;
}

// Every raft is a solid: no open edge, every edge walked once each way, the
// volume positive (facing out).
void TestRaftShapes::skateRaftIsClosedAndConsistentlyWound()
{
    QFETCH(int, islands);
    QFETCH(double, angle);
    para->raftAngle = angle;
    MeshGenerators::TriangleList triangles = MeshGenerators::cube({0, 0, 0}, 8);
    if (islands == 2) {
        const MeshGenerators::TriangleList right = MeshGenerators::cube({20, 3, 0}, 5);
        triangles.insert(triangles.end(), right.begin(), right.end());
    }
    loadModel_(triangles);
    RaftBuilder().build(model, false, 10000);
    const QList<SupportPart*> rafts = raftParts_();
    QCOMPARE(rafts.size(), islands);
    for (SupportPart* raft : rafts) {
        const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(raft->mesh);
        QCOMPARE(edges.border, 0);
        QCOMPARE(edges.misoriented, 0);
        QVERIFY(MeshChecks::signedVolume(raft->mesh) > 0.0);
    }
}

void TestRaftShapes::skateRaftOuterWallLeansOutAroundNotches_data()
{
    QTest::addColumn<float>("notch");
    // The rim stands (0.5 + 2.75) / tan 45° = 3.25 outside the foot: it
    // bridges a notch up to 6.5 wide that the foot keeps.
    QTest::newRow("notch the rim bridges") << 5.5f;
    QTest::newRow("notch the rim keeps") << 9.0f;
}

// A model whose footprint is a U: its raft's outer wall rises from the foot
// to the rim leaning outward everywhere, so that no triangle of it faces up
// and cuts through the floor the supports stand on, and the raft is a solid.
void TestRaftShapes::skateRaftOuterWallLeansOutAroundNotches()
{
    QFETCH(float, notch);
    para->raftHeight = 6.0;
    const float arm = 4.0f;
    MeshGenerators::TriangleList triangles;
    for (const QVector3D& corner : {QVector3D(0, 0, 0), QVector3D(0, arm, 0), QVector3D(0, 2 * arm, 0),
                                    QVector3D(arm + notch, 0, 0), QVector3D(arm + notch, arm, 0),
                                    QVector3D(arm + notch, 2 * arm, 0)}) {
        const MeshGenerators::TriangleList block = MeshGenerators::cube(corner, arm);
        triangles.insert(triangles.end(), block.begin(), block.end());
    }
    for (float x = arm; x < arm + notch; x += arm) {
        const MeshGenerators::TriangleList bar = MeshGenerators::cube(QVector3D(x, 0, 0), std::min(arm, arm + notch - x));
        triangles.insert(triangles.end(), bar.begin(), bar.end());
    }
    loadModel_(triangles);
    RaftBuilder().build(model, false, 10000);
    const QList<SupportPart*> rafts = raftParts_();
    QCOMPARE(rafts.size(), 1);
    QVector3D min, max;
    rafts.front()->mesh.boundingBox(&min, &max);
    const float rim = min.z() + 0.5f + 2.75f;
    int facingUp = 0, wall = 0;
    MeshIterator it(&rafts.front()->mesh);
    QVector3D t[3];
    while (it.nextTriangle(t)) {
        const float low = std::min({t[0].z(), t[1].z(), t[2].z()});
        const float high = std::max({t[0].z(), t[1].z(), t[2].z()});
        if (std::fabs(low - min.z()) > 1e-4f || std::fabs(high - rim) > 1e-4f)
            continue;
        ++wall;
        // A sliver on two nearly equal foot points may stand a hair past
        // upright; a fold lies across the floor, facing up.
        facingUp += QVector3D::normal(t[0], t[1], t[2]).z() > 0.5f ? 1 : 0;
    }
    QVERIFY(wall > 0);
    QCOMPARE(facingUp, 0);
    // Taken inward from the rim or grown from the footprint, the rings
    // still make one closed solid.
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(rafts.front()->mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    QVERIFY(MeshChecks::signedVolume(rafts.front()->mesh) > 0.0);
}

void TestRaftShapes::skateRaftWithoutNotchesKeepsItsShape_data()
{
    QTest::addColumn<bool>("round");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<QVector2D>("firstTooth");
    QTest::newRow("square") << false << 532 << QVector2D(7.44692f, -1.33462f);
    QTest::newRow("round") << true << 820 << QVector2D(0.67f, -6.27f);
}

// A footprint without notches keeps the raft its rings, grown straight from
// it, have always given: the same triangles, the teeth in the same places.
// Taken inward from the rim, the rings had other points and the teeth stood
// elsewhere, in front of a pillar foot a user clicks.
void TestRaftShapes::skateRaftWithoutNotchesKeepsItsShape()
{
    QFETCH(bool, round);
    QFETCH(int, triangles);
    QFETCH(QVector2D, firstTooth);
    loadModel_(round ? MeshGenerators::sphere(5.0f, 12, 24, QVector3D(0, 0, 5)) : MeshGenerators::cube({0, 0, 0}, 8));
    RaftBuilder().build(model, false, 10000);
    const QList<SupportPart*> rafts = raftParts_();
    QCOMPARE(rafts.size(), 1);
    QVector3D min, max;
    rafts.front()->mesh.boundingBox(&min, &max);
    // The first corner at the teeth's height the mesh holds: on the first tooth.
    QVector2D top;
    MeshIterator it(&rafts.front()->mesh);
    QVector3D t[3];
    while (it.nextTriangle(t) && top.isNull())
        for (const QVector3D& corner : t)
            if (std::fabs(corner.z() - max.z()) < 1e-4f) {
                top = corner.toVector2D();
                break;
            }
    QCOMPARE(int(rafts.front()->mesh.triangleCount()), triangles);
    QVERIFY((top - firstTooth).length() < 1e-3f);
}

void TestRaftShapes::slopeAngleIsKeptWithinRange_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<float>("used");
    QTest::newRow("flat") << 0.0 << 1.0f;
    QTest::newRow("upright") << 90.0 << 89.0f;
    QTest::newRow("between") << 30.0 << 30.0f;
}

void TestRaftShapes::slopeAngleIsKeptWithinRange()
{
    QFETCH(double, angle);
    QFETCH(float, used);
    loadModel_(MeshGenerators::cube({0, 0, 0}, 8));
    para->raftAngle = angle;
    RaftBuilder builder;
    builder.build(model, false, 10000);
    QCOMPARE(builder.slopeAngle, used);
}

void TestRaftShapes::areaRatioGrowsTheBox()
{
    MeshGenerators::TriangleList box;
    const MeshGenerators::TriangleList a = MeshGenerators::cube({0, 0, 0}, 10);
    const MeshGenerators::TriangleList b = MeshGenerators::cube({0, 10, 0}, 10);
    box.insert(box.end(), a.begin(), a.end());
    box.insert(box.end(), b.begin(), b.end());
    loadModel_(box);
    para->raftAreaRatio = 200.0;
    RaftBuilder builder;
    builder.build(model, false, 10000);
    // About (sqrt(900 + 800) - 30) / 2 for a 10 x 20 footprint box; the
    // traced box is a little larger than the model's.
    QVERIFY(qAbs(builder.areaMargin - 5.616f) < 0.1f);
}

void TestRaftShapes::gridRafts_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("cross") << "Cross grid";
    QTest::newRow("hexagonal") << "Hexagonal grid";
}

void TestRaftShapes::gridRafts()
{
    QFETCH(QString, shape);
    loadModel_(MeshGenerators::cube({0, 0, 0}, 10));
    para->raftShape = shape;
    RaftBuilder().build(model, false, 10000);
    QCOMPARE(raftParts_().size(), 1);
    SupportPart* raft = raftParts_().front();
    QVERIFY(raft->mesh.triangleCount() > 0);
    QVector3D min, max;
    raft->mesh.boundingBox(&min, &max);
    QCOMPARE(min.z(), -5.0f);
    QCOMPARE(max.z(), -4.5f);
    // The footprint grown by the bar width.
    QVERIFY(group->raftBox.minX < -0.9f && group->raftBox.maxX > 10.9f);
}

void TestRaftShapes::gridRaftFootprintLeavesTheCellsOpen_data()
{
    // Open share of a cell: a 2 mm square in a 3 mm pitch is 4/9; the
    // hexagon of inner radius 1 in its 3 mm row is a third.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<double>("openShare");
    QTest::newRow("cross") << "Cross grid" << 4.0 / 9.0;
    QTest::newRow("hexagonal") << "Hexagonal grid" << 1.0 / 3.0;
}

// A pillar foot over a cell's hole has no raft under it and must go on to
// the plate; the footprint the feet are tested against carries the holes.
void TestRaftShapes::gridRaftFootprintLeavesTheCellsOpen()
{
    QFETCH(QString, shape);
    QFETCH(double, openShare);
    loadModel_(MeshGenerators::cube({0, 0, 0}, 10));
    para->raftShape = shape;
    RaftBuilder().build(model, false, 10000);
    group->collectRaftOutlines();
    // Whole rows of cells, the first centred on the grown footprint's corner
    // (-1, -1) and 3 mm apart.
    int open = 0, samples = 0;
    for (float x = 0.5f; x < 9.5f; x += 0.05f)
        for (float y = 0.5f; y < 9.5f; y += 0.05f, ++samples)
            open += group->pointInRaftOutline({x, y}) ? 0 : 1;
    const double share = double(open) / samples;
    QVERIFY2(std::fabs(share - openShare) < 0.05, qPrintable(QString::number(share)));
}

void TestRaftShapes::gridWithoutCellsStillGivesOnePart()
{
    loadModel_(MeshGenerators::cube({0, 0, 0}, 1));
    para->raftShape = "Cross grid";
    para->raftGridWidth = 0.1;
    para->raftGridPolyLen = 50.0;
    para->raftAreaRatio = 1.0;
    RaftBuilder().build(model, false, 10000);
    // The cells start at the bounds' corner, outside the small outline.
    QCOMPARE(raftParts_().size(), 1);
    QCOMPARE(raftParts_().front()->mesh.triangleCount(), qint64(0));
}

void TestRaftShapes::modelWithoutFootprintGetsNoSkate()
{
    loadModel_({});
    para->raftShape = "cross grid"; // letter case differs: the skate raft
    RaftBuilder().build(model, false, 10000);
    QVERIFY(raftParts_().isEmpty());
    QVERIFY(group->raftPolygons.empty());
}

QTEST_MAIN(TestRaftShapes)
#include "tst_RaftShapes.moc"
