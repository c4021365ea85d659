/*
 * Cuts meshes at a height, keeps what lies above and checks both results: the surface that remains
 * and the closed outlines found in the cutting plane. The remaining surface is measured by walking
 * the mesh, so the tests do not depend on how the cut splits its triangles. The last test goes
 * through cutModelBottom, which works on a whole model, and also checks its dirty mark and its
 * lock.
 */
#include <QTest>

#include <cmath>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/PathUtils.h"
#include "geometry/CutBottom.h"
#include "support/MeshGenerators.h"

namespace {

struct Surface
{
    int triangles = 0;
    double area = 0;
    // Stays at this value if no triangle is counted.
    float minZ = 1e9f;
};

Surface surfaceOf(ElementMesh& mesh)
{
    Surface s;
    MeshIterator it(&mesh);
    QVector3D c[3];
    int flags = 0;
    while (it.nextTriangle(c, nullptr, &flags)) {
        // Triangles with this flag value are not counted, so the result can be smaller than the
        // number of triangles the iterator returns.
        if (flags == 1)
            continue;
        ++s.triangles;
        s.area += 0.5 * double(QVector3D::crossProduct(c[1] - c[0], c[2] - c[0]).length());
        s.minZ = std::min({s.minZ, c[0].z(), c[1].z(), c[2].z()});
    }
    return s;
}

} // namespace

class TestCutBottom : public QObject
{
    Q_OBJECT
private slots:
    void boxLosesItsBottom();
    void cornerOnThePlane_data();
    void cornerOnThePlane();
    void triangleInThePlaneGivesItsEdges();
    void heightOutsideTheMesh();
    void modelCutMarksBuffersAndReleasesLock();
};

void TestCutBottom::boxLosesItsBottom()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube({0, 0, 0}, 10));
    // The list starts with a leftover outline, to show that the cut replaces the contents and does
    // not append to them.
    std::vector<std::vector<QVector2D>> outlines{{{1, 1}}};
    CutBottom().cut(mesh, 0.2f, outlines);
    QCOMPARE(outlines.size(), size_t(1));
    // A closed outline repeats its first point at the end. Its direction is left open here, hence
    // the absolute value of the area below.
    QCOMPARE(outlines[0].front(), outlines[0].back());
    QVERIFY(std::fabs(std::fabs(printerHelper::polygonArea(outlines[0])) - 100.0) < 1e-3);
    const Surface s = surfaceOf(mesh);
    QVERIFY(std::fabs(s.minZ - 0.2f) < 1e-5f);
    // The top gives 100 and each wall 10 * 9.8, together 492. A remaining bottom or a cap over the
    // cut would add about 100.
    QVERIFY(std::fabs(s.area - (100.0 + 4 * 10 * 9.8)) < 1e-2);
}

void TestCutBottom::cornerOnThePlane_data()
{
    QTest::addColumn<float>("otherZ");
    QTest::addColumn<int>("remaining");
    // One corner lies exactly at the cutting height of 1 and the other two at 3 or -3. Touching
    // the plane in a single point must not yield an outline.
    QTest::newRow("rest above stays") << 3.0f << 1;
    QTest::newRow("rest below goes") << -3.0f << 0;
}

void TestCutBottom::cornerOnThePlane()
{
    QFETCH(float, otherZ);
    QFETCH(int, remaining);
    ElementMesh mesh;
    mesh.addTriangle({0, 0, 1}, {5, 0, otherZ}, {0, 5, otherZ});
    std::vector<std::vector<QVector2D>> outlines;
    CutBottom().cut(mesh, 1.0f, outlines);
    QCOMPARE(surfaceOf(mesh).triangles, remaining);
    QVERIFY(outlines.empty());
}

void TestCutBottom::triangleInThePlaneGivesItsEdges()
{
    ElementMesh mesh;
    mesh.addTriangle({0, 0, 1}, {5, 0, 1}, {0, 5, 1});
    std::vector<std::vector<QVector2D>> outlines;
    CutBottom().cut(mesh, 1.0f, outlines);
    QCOMPARE(surfaceOf(mesh).triangles, 1);
    QCOMPARE(outlines.size(), size_t(1));
    // Three corners plus the repeated first one; the area is 5 * 5 / 2 = 12.5. The triangle itself
    // also stays in the mesh.
    QCOMPARE(outlines[0].size(), size_t(4));
    QVERIFY(std::fabs(std::fabs(printerHelper::polygonArea(outlines[0])) - 12.5) < 1e-4);
}

void TestCutBottom::heightOutsideTheMesh()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, MeshGenerators::cube({0, 0, 0}, 10));
    std::vector<std::vector<QVector2D>> outlines;
    CutBottom().cut(mesh, -1.0f, outlines);
    QCOMPARE(surfaceOf(mesh).triangles, 12);
    QVERIFY(outlines.empty());
    CutBottom().cut(mesh, 11.0f, outlines);
    QCOMPARE(surfaceOf(mesh).triangles, 0);
    QVERIFY(outlines.empty());
}

void TestCutBottom::modelCutMarksBuffersAndReleasesLock()
{
    Model model(QString{});
    MeshGenerators::addTo(model._m_mesh, MeshGenerators::cube({0, 0, 0}, 10));
    // Cleared first, so that only the cut can account for the mark checked below.
    model._m_buffersDirty = false;
    std::vector<std::vector<QVector2D>> outlines;
    CutBottom cutter;
    cutModelBottom(cutter, &model, 0.2f, outlines);
    QCOMPARE(outlines.size(), size_t(1));
    QVERIFY(std::fabs(surfaceOf(model._m_mesh).minZ - 0.2f) < 1e-5f);
    QVERIFY(model._m_buffersDirty);
    // Succeeds only if the cut has given the lock back. It also takes the lock, which has to be
    // released before the model is destroyed.
    QVERIFY(model._m_mutex.tryLock());
    model._m_mutex.unlock();
}

QTEST_APPLESS_MAIN(TestCutBottom)
#include "tst_CutBottom.moc"
