/*
 * Feeds small hand-made paths to the triangle builders and compares the vertex lists they write,
 * three entries per triangle, in exact order. The strip builders replace both output vectors, so
 * the tests reuse them between calls. subdivideTriangle and splitTriangleByCut get an output that
 * is cleared by hand before a second call. Winding matters throughout, because the expected
 * normals are derived from vertex order.
 */
#include <QTest>

#include "core/TriangleStrips.h"

using namespace printerHelper;
using Path3 = std::vector<QVector3D>;

class TestTriangleStrips : public QObject
{
    Q_OBJECT
private slots:
    void equalPaths();
    void polylinesFollowShorterDiagonal();
    void polylineFan();
    void loops();
    void loopWithOnePoint();
    void subdivide();
    void splitByCut();
};

// Recomputes each flat normal from the winding and expects it on all three corners. The vertex
// count must be a multiple of three, or the last round reads past the end. A failed QCOMPARE
// returns from this helper only, so the calling test carries on.
static void checkNormals(const Path3& vertices, const Path3& normals)
{
    QCOMPARE(normals.size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); i += 3) {
        const QVector3D n = QVector3D::crossProduct(vertices[i + 1] - vertices[i],
                                                    vertices[i + 2] - vertices[i]).normalized();
        for (size_t k = 0; k < 3; ++k)
            QCOMPARE(normals[i + k], n);
    }
}

void TestTriangleStrips::equalPaths()
{
    // The stray point must vanish: 2 segments * 2 triangles * 3 vertices = 12, not 13.
    Path3 v{{1, 1, 1}}, n;
    const Path3 a{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const Path3 b{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}};
    triangulateBetweenPaths(a, b, v, n);
    QCOMPARE(v.size(), size_t(12));
    QCOMPARE(v[0], a[0]);
    QCOMPARE(v[1], b[0]);
    QCOMPARE(v[2], b[1]);
    QCOMPARE(v[5], a[1]);
    checkNormals(v, n);
    // Three points against four cannot be paired, and both outputs, still full from the first
    // call, must come back empty.
    triangulateBetweenPaths(a, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}, v, n);
    QVERIFY(v.empty());
    QVERIFY(n.empty());
}

void TestTriangleStrips::polylinesFollowShorterDiagonal()
{
    const Path3 a{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const Path3 b{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    Path3 v, n;
    triangulateBetweenPolylines(a, b, v, n);
    // The first quad's diagonals tie at sqrt(2), and the tie advances a. Then a[2]-b[0] is sqrt(5)
    // but a[1]-b[1] is 1, so b advances. The second quad repeats this.
    const Path3 expected{b[0], a[1], a[0], a[1], b[0], b[1], b[1], a[2], a[1], a[2], b[1], b[2]};
    QCOMPARE(v, expected);
    checkNormals(v, n);
}

void TestTriangleStrips::polylineFan()
{
    const Path3 apex{{0, 0, 5}};
    const Path3 b{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Path3 v, n;
    triangulateBetweenPolylines(apex, b, v, n);
    // A one-point path stays put while b advances over its 3 segments, giving 3 triangles.
    QCOMPARE(v.size(), size_t(9));
    for (size_t k = 0; k < 3; ++k) {
        QCOMPARE(v[3 * k], apex[0]);
        QCOMPARE(v[3 * k + 1], b[k]);
        QCOMPARE(v[3 * k + 2], b[k + 1]);
    }
    // Two single points have no segment between them to build on.
    triangulateBetweenPolylines({{0, 0, 0}}, {{1, 0, 0}}, v, n);
    QVERIFY(v.empty());
}

void TestTriangleStrips::loops()
{
    const Path3 a{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    // Same square higher up, starting at another corner.
    const Path3 b{{2, 2, 1}, {0, 2, 1}, {0, 0, 1}, {2, 0, 1}};
    Path3 v, n;
    triangulateBetweenLoops(a, b, v, n, 2);
    // Closed loops yield one triangle per edge of either loop: 4 + 4 = 8 triangles, 24 vertices.
    QCOMPARE(v.size(), size_t(24));
    checkNormals(v, n);
    // Starts at a's first point and b's corner above it (index 2).
    QCOMPARE(v[0], b[2]);
    QCOMPARE(v[2], a[0]);
}

void TestTriangleStrips::loopWithOnePoint()
{
    const Path3 b{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Path3 v, n;
    // Has to be registered before the call that warns; the test also fails if the warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, "tri bad path");
    triangulateBetweenLoops({{0.5f, 0.5f, 2}}, b, v, n, 2);
    // The count is still the sum of the points, 1 + 4 = 5 triangles.
    QCOMPARE(v.size(), size_t(3 * 5));
    QTest::ignoreMessage(QtWarningMsg, "tri bad path");
    triangulateBetweenLoops({{0, 0, 0}}, {{1, 1, 1}}, v, n, 2);
    QVERIFY(v.empty());
}

void TestTriangleStrips::subdivide()
{
    Path3 out;
    // The limit is a squared length. Both legs measure exactly 4 and stay whole; only the
    // hypotenuse, at 8, is cut.
    subdivideTriangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, 4.0f, out);
    QCOMPARE(out.size(), size_t(6));
    for (size_t i = 0; i < out.size(); i += 3)
        for (size_t k = 0; k < 3; ++k)
            QVERIFY((out[i + (k + 1) % 3] - out[i + k]).lengthSquared() <= 4.0f);
    // Hypotenuse bc split: (b, m, a) then (m, c, a).
    QCOMPARE(out[0], QVector3D(2, 0, 0));
    QCOMPARE(out[1], QVector3D(1, 1, 0));
    QCOMPARE(out[2], QVector3D(0, 0, 0));
    QCOMPARE(out[3], QVector3D(1, 1, 0));
    out.clear();
    subdivideTriangle({0, 0, 0}, {8, 0, 0}, {0, 8, 0}, 1.0f, out);
    QCOMPARE(out.size() % 3, size_t(0));
    // The area is 32 and a triangle with sides up to 1 covers less than 0.5, so over 64 pieces are
    // needed; 32 is a loose lower bound.
    QVERIFY(out.size() > 3 * 32);
}

void TestTriangleStrips::splitByCut()
{
    const int32_t v[3] = {10, 11, 12};
    std::vector<IndexTriple> out;
    // -1 means that the cut does not touch that corner or edge.
    const int32_t noCorner[3] = {-1, -1, -1};
    const int32_t twoEdges[3] = {20, 21, -1};
    splitTriangleByCut(v, noCorner, twoEdges, out);
    // Point 20 lies on edge 10-11 and 21 on edge 11-12. Corner 11 is cut off, and the remaining
    // quad is fanned from 20 with the winding kept.
    QCOMPARE(out, (std::vector<IndexTriple>{{20, 11, 21}, {20, 21, 12}, {20, 12, 10}}));

    out.clear();
    const int32_t cornerOne[3] = {-1, 30, -1};
    const int32_t oppositeEdge[3] = {-1, -1, 31};
    splitTriangleByCut(v, cornerOne, oppositeEdge, out);
    // Index 30 takes the place of corner 11, and 31 lies on the edge 12-10 opposite it, so two
    // triangles suffice.
    QCOMPARE(out, (std::vector<IndexTriple>{{10, 30, 31}, {30, 12, 31}}));
}

QTEST_GUILESS_MAIN(TestTriangleStrips)
#include "tst_TriangleStrips.moc"
