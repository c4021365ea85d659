/*
 * Builds label boards from square outlines and judges them by measured properties: triangle counts
 * at a height, winding against the stored normal, and enclosed volume. The first two tests read
 * the builder's own triangle and contour lists. The last one passes true as the final argument,
 * which also puts a model of the board into the shared scene, and measures that model's mesh
 * instead.
 */
#include <QTest>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathUtils.h"
#include "geometry/BoardBuilder.h"
#include "support/MeshChecks.h"
#include "support/TestShapes.h"

using Path = std::vector<QVector2D>;

using TestShapes::reversed;
using TestShapes::squareF;

namespace {

// Divergence theorem over the triangles: positive when they close a solid
// and face out of it.
double boardVolume(const std::vector<BoardTriangle>& tris)
{
    // Each triangle spans a signed tetrahedron with the origin, of volume a·(b×c)/6. On a closed
    // surface the parts outside the solid cancel, so the origin may lie anywhere.
    double v = 0;
    for (const BoardTriangle& t : tris)
        v += double(QVector3D::dotProduct(t.corners[0],
                                          QVector3D::crossProduct(t.corners[1], t.corners[2])))
             / 6.0;
    return v;
}

// Each triangle's winding agrees with its stored normal.
bool windingMatchesNormals(const std::vector<BoardTriangle>& tris)
{
    for (const BoardTriangle& t : tris) {
        // A degenerate triangle fails too: its computed normal is the null vector, so the dot
        // product is 0.
        const QVector3D n = QVector3D::normal(t.corners[0], t.corners[1], t.corners[2]);
        if (QVector3D::dotProduct(n, t.normal) < 0.999f)
            return false;
    }
    return true;
}

// Counts the triangles lying flat at height z. The float comparisons are exact, which works
// because the heights used here (0, 1.5, 2, 2.5) have exact binary values.
int countAt(const std::vector<BoardTriangle>& tris, float z, float nz)
{
    int c = 0;
    for (const BoardTriangle& t : tris)
        c += (t.corners[0].z() == z && t.corners[1].z() == z && t.corners[2].z() == z
              && t.normal.z() == nz);
    return c;
}

} // namespace

class TestBoardBuilder : public QObject
{
    Q_OBJECT
private slots:
    void plainPlate_data();
    void plainPlate();
    void pocketAndBoss_data();
    void pocketAndBoss();
    void boardsJoinTheSceneNumbered();
};

void TestBoardBuilder::plainPlate_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("counter-clockwise") << false;
    QTest::newRow("clockwise outline is turned") << true;
}

void TestBoardBuilder::plainPlate()
{
    QFETCH(bool, clockwise);
    const Path outline = clockwise ? reversed(squareF(0, 0, 10)) : squareF(0, 0, 10);
    BoardBuilder b;
    b.buildLabelBoard(outline, 2.0f, {}, 0.5f, false, false);
    // Two triangles for the top, two for the bottom and two for each of the four walls.
    QCOMPARE(b.triangles.size(), size_t(12));
    QCOMPARE(countAt(b.triangles, 2.0f, 1.0f), 2);
    QCOMPARE(countAt(b.triangles, 0.0f, -1.0f), 2);
    QVERIFY(printerHelper::polygonArea(b.contours[0]) > 0);
    QVERIFY(windingMatchesNormals(b.triangles));
    QVERIFY(std::fabs(boardVolume(b.triangles) - 200.0) < 1e-3);
}

void TestBoardBuilder::pocketAndBoss_data()
{
    QTest::addColumn<bool>("raise");
    QTest::addColumn<float>("floorZ");
    QTest::addColumn<double>("volume");
    // The 4 by 4 inner square shifts the surface by 0.5, so 8 is taken from or added to 10 * 10 *
    // 2 = 200.
    QTest::newRow("pocket") << false << 1.5f << 200.0 - 16 * 0.5;
    QTest::newRow("boss") << true << 2.5f << 200.0 + 16 * 0.5;
}

void TestBoardBuilder::pocketAndBoss()
{
    QFETCH(bool, raise);
    QFETCH(float, floorZ);
    QFETCH(double, volume);
    BoardBuilder b;
    // The inner square is given counter-clockwise and is turned.
    b.buildLabelBoard(squareF(0, 0, 10), 2.0f, {squareF(3, 3, 4)}, 0.5f, raise, false);
    QVERIFY(printerHelper::polygonArea(b.contours[1]) < 0);
    QCOMPARE(countAt(b.triangles, floorZ, 1.0f), 2);
    int innerWalls = 0;
    for (const BoardTriangle& t : b.triangles) {
        const float lo = std::min({t.corners[0].z(), t.corners[1].z(), t.corners[2].z()});
        const float hi = std::max({t.corners[0].z(), t.corners[1].z(), t.corners[2].z()});
        // Picks the walls of the step: they span 1.5 to 2 for the pocket and 2 to 2.5 for the
        // boss. The outer walls start at 0 and so never match. Four sides of two triangles give
        // the 8 expected below.
        innerWalls += lo == std::min(2.0f, floorZ) && hi == std::max(2.0f, floorZ) && t.normal.z() == 0;
    }
    QCOMPARE(innerWalls, 8);
    QVERIFY(windingMatchesNormals(b.triangles));
    QVERIFY(std::fabs(boardVolume(b.triangles) - volume) < 1e-3);
}

void TestBoardBuilder::boardsJoinTheSceneNumbered()
{
    ModelSet* scene = ModelSet::getInstance();
    BoardBuilder b;
    b.buildLabelBoard(squareF(0, 0, 10), 2.0f, {squareF(3, 3, 4)}, 0.5f, false, true);
    Model* first = b.boardModel;
    b.buildLabelBoard(squareF(0, 0, 5), 1.0f, {}, 0.5f, false, true);
    Model* second = b.boardModel;
    QVERIFY(first && second && first != second);
    QVERIFY(scene->contains(first) && scene->contains(second));
    // The numbers count on these being the first boards put into the scene; the other tests pass
    // false as the last argument.
    QCOMPARE(first->_m_name, QString("CarveBoard_1"));
    QCOMPARE(second->_m_name, QString("CarveBoard_2"));
    QVERIFY(first->_m_id != second->_m_id);
    // The plate is closed and faces out: its volume is the ring's.
    QCOMPARE(MeshChecks::edgeReport(first->_m_mesh).border, 0);
    QVERIFY(std::fabs(MeshChecks::signedVolume(first->_m_mesh) - (200.0 - 16 * 0.5)) < 1e-2);
    QCOMPARE(MeshChecks::liveTriangles(second->_m_mesh), 12);
    for (Model* m : {first, second}) {
        // The scene outlives this test, so each model leaves it before being deleted; otherwise it
        // would keep a dangling pointer.
        scene->removeModel(m);
        delete m;
    }
}

QTEST_APPLESS_MAIN(TestBoardBuilder)
#include "tst_BoardBuilder.moc"
