/*
 * Checks raft building from single pieces up to whole groups: strips and pads as raw triangle
 * lists, the spanning tree that picks which feet to join, the RaftBuilder that turns both into
 * parts, and the sections that give the raft's outlines. Geometry is judged by closed edges,
 * signed volume and winding rather than by lists of vertices. The tests share one scene, set up
 * afresh by init(), in which the platform lies at z -5 in the model's frame. Raft sizes come from
 * the SupportPara singleton, so a test changes a parameter there before it builds. Outlines have
 * to be collected after the pieces exist.
 */
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <set>

#include "MeshChecks.h"
#include "MeshGenerators.h"
#include "SupportTestKit.h"
#include "core/Model.h"
#include "core/PathUtils.h"
#include "core/ViewStatePort.h"
#include "support/MeshSection.h"
#include "support/MinSpanningTree.h"
#include "support/RaftBuilder.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace {

// Reads three positions per triangle and drops an incomplete rest. The caller owns the returned
// mesh.
ElementMesh* meshOf(const std::vector<QVector3D>& positions)
{
    auto* mesh = new ElementMesh;
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        mesh->addTriangle(positions[i], positions[i + 1], positions[i + 2]);
    return mesh;
}

// Every triangle with an area turns the way its normal says.
bool windingFollowsNormals(const std::vector<QVector3D>& positions, const std::vector<QVector3D>& normals)
{
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        const QVector3D n =
            QVector3D::crossProduct(positions[i + 1] - positions[i], positions[i + 2] - positions[i]);
        // The cross product's length is twice the area, so collapsed triangles, which have no
        // direction to compare, are passed over. Only the first corner's normal is looked at, and
        // just its sign counts, not its length.
        if (n.length() > 1e-6f && QVector3D::dotProduct(n, normals[i]) <= 0)
            return false;
    }
    return true;
}

} // namespace

class TestSupportRaft : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stripSpansTheWidthAtPlatformLevel();
    void stripIsAClosedBox();
    void coincidentFeetCollapseQuietly();
    void padsAreClosedAndAppend();
    void sizesFollowThePillarDiameter();
    void spanningTree_data();
    void spanningTree();
    void connectedRaftJoinsTheFeet();
    void connectedMarkerIsOneDegenerateTriangle();
    void raftOnlyOnEmptyGroups();
    void sectionOutlines();
    void mergedSectionKeepsCornersExact();

private:
    Model* model = nullptr;
    SupportGroup* group = nullptr;
    SupportPara* para = nullptr;
};

// The parameters live in a singleton and some tests change them, so each one is written again
// before every test. Position z 3 and lift 2 put the platform at -(3 + 2) = -5 in the model's
// frame.
void TestSupportRaft::init()
{
    para = SupportPara::getInstance();
    para->supportMiddleDiameter = 1.0;
    para->raftThickness = 0.5;
    para->raftShape = "Bottom connected";
    para->supportMiddleShape = "Cylinder";
    model = new Model("m.stl");
    model->_m_position = QVector3D(0, 0, 3);
    model->_m_lift = 2;
    ModelSet::getInstance()->addModel(model);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
}

void TestSupportRaft::cleanup()
{
    SupportTestKit::clearScene();
}

void TestSupportRaft::stripSpansTheWidthAtPlatformLevel()
{
    std::vector<QVector3D> positions, normals;
    group->buildRaftStrip({0, 0}, {10, 0}, positions, normals);
    // A box has 6 faces of 2 triangles with 3 corners each, which makes 36 positions with one
    // normal apiece.
    QCOMPARE(int(positions.size()), 36);
    QCOMPARE(int(normals.size()), 36);
    QCOMPARE(group->platformLevel, -5.0f);
    float minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const QVector3D& p : positions) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
        minZ = std::min(minZ, p.z());
        maxZ = std::max(maxZ, p.z());
    }
    // The half-width is 1.5 times the pillar diameter of 1.0.
    QCOMPARE(minY, -1.5f);
    QCOMPARE(maxY, 1.5f);
    // The strip stands on the platform at -5 and rises by the raft thickness of 0.5.
    QCOMPARE(minZ, -5.0f);
    QCOMPARE(maxZ, -4.5f);
    // The sides carry the half-width offset as their normal.
    QCOMPARE(normals[12], QVector3D(0, 1.5f, 0));
    // Each face takes six entries, so 12 and 18 are the first corners of the third and fourth
    // face. These normals have length 1.5, not 1, and code that uses them can't count on unit
    // length.
    QCOMPARE(normals[18], QVector3D(0, -1.5f, 0));
    QVERIFY(windingFollowsNormals(positions, normals));
    // A second strip replaces the first in the lists.
    group->buildRaftStrip({0, 0}, {0, 4}, positions, normals);
    QCOMPARE(int(positions.size()), 36);
    // The first position belongs to the second foot's end of the strip, so its y of 4 shows that
    // the new strip's data is at the front.
    QCOMPARE(positions[0].y(), 4.0f);
}

void TestSupportRaft::stripIsAClosedBox()
{
    std::vector<QVector3D> positions, normals;
    // The feet are 3 and 4 apart on the two axes, hence 5 apart, with the strip running oblique to
    // both. A volume of 5 * 3 * 0.5 = 7.5 means that it ends flush with the feet.
    group->buildRaftStrip({1, 2}, {4, 6}, positions, normals);
    std::unique_ptr<ElementMesh> mesh(meshOf(positions));
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(*mesh);
    QCOMPARE(edges.border, 0);
    // Closed, evenly oriented edges could still describe a box turned inside out; the signed
    // volume below rules that out by having to be positive.
    QCOMPARE(edges.misoriented, 0);
    // 5 long, 3 wide, 0.5 thick.
    QVERIFY(std::fabs(MeshChecks::signedVolume(*mesh) - 7.5) < 1e-4);
}

// Feet at the same spot give the strip no direction to take its width from. It still yields 36
// positions, but all of them lie on the foot.
void TestSupportRaft::coincidentFeetCollapseQuietly()
{
    std::vector<QVector3D> positions, normals;
    group->buildRaftStrip({2, 2}, {2, 2}, positions, normals);
    QCOMPARE(int(positions.size()), 36);
    // The exact comparison also fails for NaN, which dividing by the zero length would produce.
    for (const QVector3D& p : positions)
        QVERIFY(p.x() == 2 && p.y() == 2);
}

void TestSupportRaft::padsAreClosedAndAppend()
{
    std::vector<QVector3D> positions, normals;
    // The pad is built around the origin without a group, from the parameters alone.
    SupportGroup::buildRaftPad(positions, normals);
    const size_t one = positions.size();
    QCOMPARE(normals.size(), one);
    QVERIFY(windingFollowsNormals(positions, normals));
    std::unique_ptr<ElementMesh> mesh(meshOf(positions));
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(*mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    // A 20-gon of radius 1.5 standing 0.5 high.
    const double area = 10 * 1.5 * 1.5 * std::sin(2 * M_PI / 20);
    // The area is 22.5 * sin(18 degrees) = 6.953, so the volume is 3.476. A full circle would give
    // 3.534, well outside the tolerance, so this also pins the number of sides.
    QVERIFY(std::fabs(MeshChecks::signedVolume(*mesh) - area * 0.5) < 1e-4);
    // Unlike the strip, which replaces the lists, a pad is added to what they already hold.
    SupportGroup::buildRaftPad(positions, normals);
    QCOMPARE(positions.size(), 2 * one);
}

void TestSupportRaft::sizesFollowThePillarDiameter()
{
    std::vector<QVector3D> positions, normals;
    para->supportMiddleDiameter = 2.0;
    group->buildRaftStrip({0, 0}, {10, 0}, positions, normals);
    float maxY = 0;
    for (const QVector3D& p : positions)
        maxY = std::max(maxY, p.y());
    QCOMPARE(maxY, 3.0f);
    // Needed because pads append: the strip's positions reach x 10 and would hide the pad's own
    // maximum of 1.5 * 2 = 3.
    positions.clear();
    SupportGroup::buildRaftPad(positions, normals);
    float maxX = 0;
    for (const QVector3D& p : positions)
        maxX = std::max(maxX, p.x());
    QCOMPARE(maxX, 3.0f);
}

// An edge is packed into a vector: x and y are the node numbers, z the weight. The expected tree
// lists its edges in the order they are taken, lightest first.
void TestSupportRaft::spanningTree_data()
{
    QTest::addColumn<int>("nodes");
    QTest::addColumn<QVector<QVector3D>>("edges"); // a, b, weight
    QTest::addColumn<QVector<QPoint>>("tree");
    QTest::newRow("no edges") << 3 << QVector<QVector3D>{} << QVector<QPoint>{};
    QTest::newRow("self loop") << 2 << QVector<QVector3D>{{1, 1, 0.5f}} << QVector<QPoint>{};
    // Both edges join the same two nodes, so only the lighter one, as it was given, stays in the
    // tree.
    QTest::newRow("pair twice") << 2 << QVector<QVector3D>{{0, 1, 1}, {1, 0, 2}} << QVector<QPoint>{{0, 1}};
    // Edge 0-1 (weight 1) is taken first, then 0-2 (1.5). Edge 1-2 (2) would close a ring and is
    // dropped, although it was added before 0-2.
    QTest::newRow("three nodes") << 3 << QVector<QVector3D>{{0, 1, 1}, {1, 2, 2}, {0, 2, 1.5f}}
                                 << QVector<QPoint>{{0, 1}, {0, 2}};
    // With no edge between the clusters the result is a forest: two edges for four nodes, and no
    // failure.
    QTest::newRow("two clusters") << 4 << QVector<QVector3D>{{0, 1, 1}, {2, 3, 2}}
                                  << QVector<QPoint>{{0, 1}, {2, 3}};
}

void TestSupportRaft::spanningTree()
{
    QFETCH(int, nodes);
    QFETCH(QVector<QVector3D>, edges);
    QFETCH(QVector<QPoint>, tree);
    MinSpanningTree mst;
    mst.nodeCount = nodes;
    for (const QVector3D& e : edges)
        mst.addEdge(int(e.x()), int(e.y()), e.z());
    // The list starts with a pair that no row expects, so the test fails if build() appends
    // instead of replacing.
    std::vector<std::pair<int, int>> result{{9, 9}};
    mst.build(result);
    QCOMPARE(int(result.size()), tree.size());
    for (int i = 0; i < tree.size(); ++i) {
        QCOMPARE(result[size_t(i)].first, tree[i].x());
        QCOMPARE(result[size_t(i)].second, tree[i].y());
    }
}

void TestSupportRaft::connectedRaftJoinsTheFeet()
{
    // Three feet on the platform (z = -5 in the model's frame) and one pillar
    // ending on a joint, which gets no pad.
    for (const QVector2D& foot : {QVector2D(0, 0), QVector2D(6, 0), QVector2D(0, 8)})
        group->appendPart(new SupportPart(Pillar, QVector3D(foot, 0), QVector3D(foot, -5), 0.5f, 0.5f));
    group->appendPart(new SupportPart(Pillar, {20, 0, 0}, {20, 0, -2}, 0.5f, 0.5f));
    // The joint is centred on z -2, exactly where the fourth pillar ends.
    group->appendPart(new SupportPart(Joint, {20, 0, -1.8f}, {20, 0, -2.2f}, 0.2f, 0.2f));
    RaftBuilder().build(model, false, 10000);
    int pieces = 0;
    for (SupportPart* part : group->parts) {
        if (part->type != RaftPiece)
            continue;
        ++pieces;
        const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(part->mesh);
        // Each pad and strip has to be a closed solid by itself; they overlap at the feet but
        // aren't joined into one mesh.
        QCOMPARE(edges.border, 0);
        QCOMPARE(edges.misoriented, 0);
        QCOMPARE(part->boundingBox().minZ, -5.0f);
        QCOMPARE(part->boundingBox().maxZ, -4.5f);
        // Raft pieces carry this far-off start point in place of a real axis, so start must not be
        // read as their location.
        QCOMPARE(part->start, QVector3D(0, 0, -1e8f));
        QVERIFY(part->dirty);
    }
    // The feet are 6, 8 and 10 apart. The tree keeps 6 and 8 and drops the diagonal.
    QCOMPARE(pieces, 3 + 2); // a pad per foot, a strip per tree edge
    QCOMPARE(group->raftThickness, 0.5f);
    group->collectRaftOutlines();
    QVERIFY(!group->raftOutlines.empty());
    // The point (3, 0) is 3 away from the nearest feet, beyond the pads' radius of 1.5, so only
    // the strip between them can cover it.
    for (const QVector2D& foot : {QVector2D(0, 0), QVector2D(6, 0), QVector2D(0, 8), QVector2D(3, 0)})
        QVERIFY(group->pointInRaftOutline(foot));
    QVERIFY(!group->pointInRaftOutline({20, 0}));
    // This point is inside the feet's bounding box but 5 or more from either strip, so a raft that
    // simply filled the box would fail here.
    QVERIFY(!group->pointInRaftOutline({5, 7}));
}

void TestSupportRaft::connectedMarkerIsOneDegenerateTriangle()
{
    group->appendPart(new SupportPart(Pillar, {0, 0, 0}, {0, 0, -5}, 0.5f, 0.5f));
    // The same call with the flag set adds a single marker part instead of pads and strips.
    RaftBuilder().build(model, true, 10000);
    QCOMPARE(group->parts.size(), 2);
    SupportPart* marker = group->parts.last();
    QCOMPARE(marker->type, int(RaftPiece));
    // The one triangle has no area. Its box is a vertical line from -5 to -4.5, which still tells
    // the raft's level and thickness.
    QCOMPARE(marker->mesh.triangleCount(), qint64(1));
    QVector3D min, max;
    marker->mesh.boundingBox(&min, &max);
    QCOMPARE(min, QVector3D(0, 0, -5));
    QCOMPARE(max, QVector3D(0, 0, -4.5f));
}

void TestSupportRaft::raftOnlyOnEmptyGroups()
{
    // The spy covers the whole test, so the counts below add up: 0 after the refused call, then 1,
    // then 2.
    QSignalSpy redraw(ViewStatePort::instance(), &ViewStatePort::updateRequestSig);
    group->appendPart(new SupportPart(Pillar, {0, 0, 0}, {0, 0, -5}, 0.5f, 0.5f));
    group->buildRaftOnly();
    // A group that already holds a part is left as it is, and no redraw is asked for.
    QCOMPARE(group->parts.size(), 1);
    QCOMPARE(redraw.count(), 0);
    group->clearParts();

    // With this shape nothing is built, yet the view is redrawn and the lift of 2 stays.
    para->raftShape = "None";
    group->buildRaftOnly();
    QVERIFY(group->parts.isEmpty());
    QCOMPARE(redraw.count(), 1);
    QCOMPARE(model->_m_lift, 2.0f);

    // A raft thicker than the lift raises the model.
    para->raftShape = "Skate";
    para->raftThickness = 3;
    group->buildRaftOnly();
    // The thickness of 3 exceeds the lift of 2, so the lift is set to the thickness rather than
    // increased by it.
    QCOMPARE(model->_m_lift, 3.0f);
    QCOMPARE(redraw.count(), 2);
}

void TestSupportRaft::sectionOutlines()
{
    ElementMesh box;
    MeshGenerators::addTo(box, MeshGenerators::cube({0, 0, 0}, 2));
    box.finishBuilding();
    // The slicing data is prepared from the finished mesh and has to exist before the first
    // section.
    box.preProcessSlicer(2, 0.01);
    MeshSection section;
    section.section(box, 1.0f, false);
    QCOMPARE(int(section.outlines.size()), 1);
    // The outer absolute value makes the check independent of the direction in which the outline
    // runs.
    QVERIFY(std::fabs(std::fabs(printerHelper::polygonArea(section.outlines[0])) - 4.0) < 1e-3);
    // Height 3 is above the box, which ends at 2. The empty result also shows that each section
    // discards the outlines of the one before.
    section.section(box, 3.0f, false);
    QVERIFY(section.outlines.empty());
    // Without raft pieces the group keeps no foot outlines.
    group->collectRaftOutlines();
    QVERIFY(group->raftOutlines.empty());
}

// The boxes overlap in x 1.025..2 and y 1.525..2. Merging should add only the two points where
// their borders cross and leave the outer corners as they were, not rounded to the merge's grid:
// 1.025 * 500 = 512.5 would not survive rounding.
void TestSupportRaft::mergedSectionKeepsCornersExact()
{
    // The second box's corners are no multiples of 1 / 500.
    ElementMesh boxes;
    MeshGenerators::addTo(boxes, MeshGenerators::cube({0, 0, 0}, 2));
    MeshGenerators::addTo(boxes, MeshGenerators::cube({1.025f, 1.525f, 0}, 2));
    boxes.finishBuilding();
    boxes.preProcessSlicer(2, 0.01);
    MeshSection section;
    section.section(boxes, 1.0f, false);
    QCOMPARE(int(section.outlines.size()), 2);
    std::set<std::pair<float, float>> unmerged;
    for (const std::vector<QVector2D>& outline : section.outlines)
        for (const QVector2D& p : outline)
            unmerged.insert({p.x(), p.y()});
    // The sectioned point nearest to where a corner should be.
    auto corner = [&](float x, float y) {
        // The search starts from a point far outside, so the first candidate replaces it.
        std::pair<float, float> best{1e9f, 1e9f};
        for (const auto& p : unmerged)
            if (std::hypot(p.first - x, p.second - y) < std::hypot(best.first - x, best.second - y))
                best = p;
        return best;
    };
    // Looked up among the sectioned points rather than written as literals, since the set search
    // further down compares floats exactly. The corners (2, 2) and (1.025, 1.525) are left out
    // because each lies inside the other box and vanishes in the merge.
    const std::vector<std::pair<float, float>> corners = {corner(0, 0), corner(2, 0), corner(0, 2),
                                                          corner(3.025f, 1.525f), corner(3.025f, 3.525f),
                                                          corner(1.025f, 3.525f)};
    section.section(boxes, 1.0f, true);
    QCOMPARE(int(section.outlines.size()), 1);
    std::set<std::pair<float, float>> merged;
    int crossings = 0;
    for (const QVector2D& p : section.outlines[0]) {
        merged.insert({p.x(), p.y()});
        if (unmerged.count({p.x(), p.y()}))
            continue;
        // New points lie on the merge's grid.
        ++crossings;
        QVERIFY(std::fabs(p.x() * 500 - std::round(p.x() * 500)) < 1e-3f);
        QVERIFY(std::fabs(p.y() * 500 - std::round(p.y() * 500)) < 1e-3f);
    }
    // The borders cross near (2, 1.525) and (1.025, 2), and nowhere else.
    QCOMPARE(crossings, 2);
    for (const auto& c : corners)
        QVERIFY(merged.count(c));
}

QTEST_MAIN(TestSupportRaft)
#include "tst_SupportRaft.moc"
