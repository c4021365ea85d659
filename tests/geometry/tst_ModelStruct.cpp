#include <QTest>

#include "core/Model.h"
#include "geometry/ModelStruct.h"
#include "support/MeshGenerators.h"

namespace {

void fill(Model& m, const MeshGenerators::TriangleList& tris)
{
    MeshGenerators::addTo(m._m_mesh, tris);
    m._m_mesh.finishBuilding();
    m.updateBoundingBox();
}

MeshGenerators::TriangleList tetrahedron()
{
    const QVector3D a(0, 0, 0), b(10, 0, 0), c(0, 10, 0), d(0, 0, 10);
    return {a, c, b, a, b, d, b, c, d, c, a, d};
}

} // namespace

class TestModelStruct : public QObject
{
    Q_OBJECT
private slots:
    void welding_data();
    void welding();
    void firstVertexWins();
    void sliverIsDropped();
    void tetrahedron();
    void componentsOfSeveralShells();
};

void TestModelStruct::welding_data()
{
    QTest::addColumn<QVector3D>("shift");
    QTest::addColumn<int>("vertexCount");
    QTest::newRow("0.0015 on each axis welds") << QVector3D(0.0015f, 0.0015f, 0.0015f) << 4;
    QTest::newRow("0.0025 on one axis stays apart") << QVector3D(0.0025f, 0, 0) << 5;
}

void TestModelStruct::welding()
{
    QFETCH(QVector3D, shift);
    QFETCH(int, vertexCount);
    Model m("w.stl");
    fill(m, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, QVector3D(10, 0, 0) + shift, {10, 10, 0}, {0, 10, 0}});
    ModelStruct s(0.002f);
    s.model = &m;
    s.build();
    QCOMPARE(int(s.vertices.size()), vertexCount);
    QCOMPARE(s.triangles.size(), size_t(2));
}

void TestModelStruct::firstVertexWins()
{
    ModelStruct s(0.002f);
    Model m("f.stl");
    fill(m, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    s.model = &m;
    s.build();
    const int a = s.addVertex({5, 5, 0});
    QCOMPARE(s.addVertex({5.0015f, 5, 0}), a);
    const int c = s.addVertex({5.003f, 5, 0});
    QVERIFY(c != a);
}

void TestModelStruct::sliverIsDropped()
{
    Model m("s.stl");
    fill(m, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {0.001f, 0, 0}, {0, -10, 0},
             {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ModelStruct s(0.002f);
    s.model = &m;
    s.build();
    QCOMPARE(s.triangles.size(), size_t(2));
    QCOMPARE(s.triangles[1].corners[0], QVector3D(10, 0, 0));
}

void TestModelStruct::tetrahedron()
{
    Model m("t.stl");
    fill(m, ::tetrahedron());
    ModelStruct s(0.002f);
    s.model = &m;
    s.build();
    QCOMPARE(s.vertices.size(), size_t(4));
    QCOMPARE(s.triangles.size(), size_t(4));
    QCOMPARE(s.edges.size(), size_t(6));
    for (const auto& e : s.edges)
        QCOMPARE(e.second->tris.size(), size_t(2));
    s.labelComponents();
    QCOMPARE(s.componentCount, 1);
}

void TestModelStruct::componentsOfSeveralShells()
{
    Model m("c.stl");
    auto tris = MeshGenerators::cube({0, 0, 0}, 10);
    const auto second = MeshGenerators::cube({20, 0, 0}, 10);
    tris.insert(tris.end(), second.begin(), second.end());
    // A fin on an edge of the first cube: a non-manifold edge.
    tris.insert(tris.end(), {{0, 0, 0}, {10, 0, 0}, {5, -5, 0}});
    fill(m, tris);
    ModelStruct s(0.002f);
    s.model = &m;
    s.build();
    s.labelComponents();
    QCOMPARE(s.componentCount, 2);
    QCOMPARE(s.componentLabels.back(), s.componentLabels.front());
    QCOMPARE(s.edges.at(ModelStruct::edgeKey(s.addVertex({0, 0, 0}), s.addVertex({10, 0, 0})))->tris.size(),
             size_t(3));
    s.labelComponents();
    QCOMPARE(s.componentCount, 4);
    QCOMPARE(s.componentLabels.front(), 3);
    s.release();
    QVERIFY(s.vertices.empty() && !s.vertexTree);
}

QTEST_GUILESS_MAIN(TestModelStruct)
#include "tst_ModelStruct.moc"
