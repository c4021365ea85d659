// Triangles moved by a matrix and points snapped to their edge lines.

#include "scene/Triangle3D.h"

#include "converter/support/VecChecks.h"

#include <QtTest>

#include <cmath>

using trimesh::vec3;
using VecChecks::near;
using VecChecks::translation;

namespace {

// The right-angled triangle A(0,0), B(1,0), C(0,1) in the plane z = 0. Its normal and face id
// differ from the defaults, so a test can tell whether they were carried over.
Triangle3D unitTriangle()
{
    Triangle3D t;
    t.verts[0] = vec3(0, 0, 0);
    t.verts[1] = vec3(1, 0, 0);
    t.verts[2] = vec3(0, 1, 0);
    t.normal = vec3(0, 0, 1);
    t.face_id = 7;
    return t;
}

} // namespace

class tst_SceneTriangles : public QObject
{
    Q_OBJECT

private slots:
    // The last argument keeps the vertex order when true and swaps the second and third vertex
    // when false. Either way the result has a zero normal, and the id 7 is not copied.
    void transformIdentityKeepsOrSwapsWinding()
    {
        Triangle3D t = unitTriangle();
        const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const Triangle3D kept = Triangle3D::Transform(&t, id, true);
        QCOMPARE(kept.face_id, -1);
        QVERIFY(kept.normal == vec3());
        QVERIFY(kept.verts[1] == t.verts[1] && kept.verts[2] == t.verts[2]);
        const Triangle3D swapped = Triangle3D::Transform(&t, id, false);
        QVERIFY(swapped.verts[1] == t.verts[2] && swapped.verts[2] == t.verts[1]);
        QVERIFY(swapped.normal == vec3());
    }

    void transformIgnoresFourthRow()
    {
        Triangle3D t = unitTriangle();
        // Translation (10, 20, 30), scale 2, and a fourth row that a
        // projective transform would divide by.
        const float m[16] = {2, 0, 0, 5, 0, 2, 0, 5, 0, 0, 2, 5, 10, 20, 30, 9};
        // For B this gives 2 * 1 + 10 = 12 in x. Dividing by the fourth row would use 5 * 1 + 9 =
        // 14 and miss the expected point.
        const Triangle3D out = Triangle3D::Transform(&t, m, true);
        QVERIFY(near(out.verts[0], vec3(10, 20, 30), 1e-5f));
        QVERIFY(near(out.verts[1], vec3(12, 20, 30), 1e-5f));
        QVERIFY(near(out.verts[2], vec3(10, 22, 30), 1e-5f));
    }

    void closestToEdge_data()
    {
        QTest::addColumn<vec3>("point");
        QTest::addColumn<vec3>("expected");
        QTest::newRow("on edge AB") << vec3(0.5f, -0.1f, 0) << vec3(0.5f, 0, 0);
        QTest::newRow("beyond corner B, unclamped") << vec3(2, -0.1f, 0) << vec3(2, 0, 0);
        // The line through AB is 1 away and the one through CA only 0.5, so the point drops onto x
        // = 0, outside the segment.
        QTest::newRow("nearer the line through CA") << vec3(0.5f, -1, 0) << vec3(0, -1, 0);
        // The point already lies on AB, but a corner this close wins over the foot on the edge.
        QTest::newRow("corner snap") << vec3(0.005f, 0, 0) << vec3(0, 0, 0);
    }

    void closestToEdge()
    {
        QFETCH(vec3, point);
        QFETCH(vec3, expected);
        const vec3 got = unitTriangle().closetToEdge(point);
        QVERIFY2(near(got, expected, 1e-5f), qPrintable(QString("%1 %2 %3").arg(got[0]).arg(got[1]).arg(got[2])));
    }

    // With all corners equal the edges have no direction. A point near the corner still snaps to
    // it; a distant one keeps its own z and takes x and y from the corner.
    void degenerateTriangleUsesVerticalLine()
    {
        Triangle3D t;
        for (vec3& v : t.verts) v = vec3(1, 1, 1);
        QVERIFY(near(t.closetToEdge(vec3(1.001f, 1, 1)), vec3(1, 1, 1), 1e-5f));
        QVERIFY(near(t.closetToEdge(vec3(3, 4, 5)), vec3(1, 1, 5), 1e-5f));
    }
};

QTEST_APPLESS_MAIN(tst_SceneTriangles)
#include "tst_SceneTriangles.moc"
