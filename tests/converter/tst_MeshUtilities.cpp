// Boxes and transforms of vertex arrays, vertex welding and the parallel
// sort.

#include "trimesh/TriMesh.h"
#include "trimesh/calcmesh_aabb.h"
#include "trimesh/deduplicate_verts.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

using trimesh::TriMesh;

namespace {

// The fixed seed gives the same points on every run of one build, so a failing row can be
// repeated. The result holds 3 * n floats, x, y and z of each point side by side.
std::vector<float> random_points(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    std::vector<float> v(3 * std::size_t(n));
    for (float& c : v) c = d(rng);
    return v;
}

// The reference the parallel code is measured against: one box grown point by point in a single
// thread. An empty array returns the box as it was default-constructed.
trimesh::Box<3, float> serial_box(const std::vector<float>& v)
{
    trimesh::Box<3, float> b;
    // Testing i + 2 < size, not i < size - 2, keeps the unsigned arithmetic from wrapping when the
    // array is empty.
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) b += trimesh::point(v[i], v[i + 1], v[i + 2]);
    return b;
}

// Twelve triangles of a unit cube as a soup of 36 corners.
std::vector<float> cube_soup()
{
    // The bits of a corner number are its coordinates, x lowest: corner 6 is binary 110 and
    // becomes (0, 1, 1).
    const int f[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                          {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    std::vector<float> soup;
    for (const auto& t : f)
        for (int c : t) {
            soup.push_back(float(c & 1));
            soup.push_back(float((c >> 1) & 1));
            soup.push_back(float((c >> 2) & 1));
        }
    return soup;
}

// Stored column by column, with the translation in elements 12 to 14, so x becomes 2x + 10 and z
// becomes 4z + 30. The three scales differ, so mixed-up axes change the result.
const float kShift[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1};

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class tst_MeshUtilities : public QObject {
    Q_OBJECT

private slots:
    void emptyBox()
    {
        // A null pointer is accepted with a count of 0. The box is then marked invalid, yet its
        // corners are plain default points and not leftover extremes.
        const auto b = calc_aabb_funcs::aabb_vertsptr(nullptr, 0);
        QVERIFY(!b.valid);
        QCOMPARE(b.min, trimesh::point());
        QCOMPARE(b.max, trimesh::point());
    }

    void boxMatchesSerial_data()
    {
        QTest::addColumn<int>("count");
        // Around the size where the work is split over tasks, whatever the
        // thread count of this machine.
        for (int n : {1, 7, 1024, 8192, 8200, 8210, 50001}) QTest::newRow(qPrintable(QString::number(n))) << n;
    }

    void boxMatchesSerial()
    {
        QFETCH(int, count);
        std::vector<float> v = random_points(count, unsigned(count));
        const auto expected = serial_box(v);
        const auto box = calc_aabb_funcs::aabb_vertsptr(v.data(), count);
        QVERIFY(box.valid);
        // Equality can be exact, because a minimum or maximum is one of the input values and does
        // not depend on the order in which partial boxes are joined.
        QCOMPARE(box.min, expected.min);
        QCOMPARE(box.max, expected.max);

        std::vector<float> moved = v;
        const auto moved_box = calc_aabb_funcs::update_mesh_verts(moved.data(), count, kShift);
        for (std::size_t i = 0; i < v.size(); i += 3) {
            QCOMPARE(moved[i], 2 * v[i] + 10);
            QCOMPARE(moved[i + 2], 4 * v[i + 2] + 30);
        }
        // The expected box is built from the moved array, so the returned box must describe the
        // points after the transform, not before.
        const auto moved_expected = serial_box(moved);
        QCOMPARE(moved_box.min, moved_expected.min);
        QCOMPARE(moved_box.max, moved_expected.max);
    }

    void eigenTransform()
    {
        std::vector<float> a = random_points(100, 3), b = a;
        calc_aabb_funcs::update_mesh_verts(a.data(), 100, kShift);
        const auto box = calc_aabb_funcs::update_mesh_verts_eigen(b.data(), 100, kShift);
        // With an affine matrix w stays 1, so both functions must give the same floats, element
        // for element.
        QCOMPARE(a, b);
        QVERIFY(box.valid);
        QCOMPARE(box.min, serial_box(b).min);

        // A perspective matrix: only the projective form divides by w.
        const float persp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 1};
        // For (2, 4, 2) this matrix gives w = 0.5 * 2 + 1 = 2. The projective form halves the
        // point to (1, 2, 1); the other one leaves it as it was.
        std::vector<float> p = {2, 4, 2}, q = p;
        calc_aabb_funcs::update_mesh_verts(p.data(), 1, persp);
        const auto pbox = calc_aabb_funcs::update_mesh_verts_eigen(q.data(), 1, persp);
        QCOMPARE(p, (std::vector<float>{2, 4, 2}));
        QCOMPARE(q, (std::vector<float>{1, 2, 1}));
        QCOMPARE(pbox.min, pbox.max);

        // A mirroring matrix keeps minimum below maximum.
        const float mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // x goes from 1 and 3 to -1 and -3. Carrying the old minimum and maximum through the
        // matrix would swap them, so the box has to come from the moved points.
        std::vector<float> two = {1, 0, 0, 3, 0, 0};
        const auto mbox = calc_aabb_funcs::update_mesh_verts_eigen(two.data(), 2, mirror);
        QCOMPARE(mbox.min[0], -3.0f);
        QCOMPARE(mbox.max[0], -1.0f);
        QVERIFY(!calc_aabb_funcs::update_mesh_verts_eigen(nullptr, 0, mirror).valid);
    }

    void weldCube()
    {
        std::vector<float> soup = cube_soup();
        std::vector<int> indices(36);
        TriMesh mesh;
        // The soup shrinks in place from 36 corners to 8 points, 24 floats, and indices[k] then
        // tells which point corner k became.
        QVERIFY(deduplicate_verts_funcs::deduplicate_mesh_verts(soup, indices, &mesh));
        QCOMPARE(soup.size(), std::size_t(24));
        QCOMPARE(mesh.vertices.size(), std::size_t(8));
        QCOMPARE(mesh.faces.size(), std::size_t(12));
        // Welded vertices come out ordered by x, then y, then z. The face numbers expected in
        // deduplicateSoup and deduplicateMeshInPlace rest on this order.
        QVERIFY(std::is_sorted(mesh.vertices.begin(), mesh.vertices.end(), [](const auto& a, const auto& b) {
            return std::tie(a[0], a[1], a[2]) < std::tie(b[0], b[1], b[2]);
        }));
        // Every corner still names its own position.
        const std::vector<float> original = cube_soup();
        for (int k = 0; k < 36; ++k)
            for (int c = 0; c < 3; ++c) QCOMPARE(soup[3 * std::size_t(indices[k]) + c], original[3 * std::size_t(k) + c]);
        QVERIFY(mesh.bbox.valid);
        QCOMPARE(mesh.bbox.max, trimesh::point(1, 1, 1));
    }

    void weldSignedZeroButNotNaN()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // 0.0 equals -0.0, so the first two points weld. NaN equals nothing, itself included, so
        // the last two stay apart: three points, nine floats.
        std::vector<float> v = {0.0f, 1, 1, -0.0f, 1, 1, nan, 0, 0, nan, 0, 0};
        std::vector<int> idx(4);
        // The mesh argument may be null when only the points and indices are wanted.
        deduplicate_verts_funcs::deduplicate_mesh_verts(v, idx, nullptr);
        QCOMPARE(v.size(), std::size_t(9));
        QCOMPARE(idx[0], idx[1]);
        QVERIFY(idx[2] != idx[3]);
    }

    void deduplicateSoup()
    {
        std::vector<Vertex> soup = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
        std::unique_ptr<TriMesh> m(deduplicate_verts_funcs::deduplicate_vertexs(soup));
        QVERIFY(m);
        QCOMPARE(m->vertices.size(), std::size_t(3));
        // Sorting puts (0, 1, 0) before (1, 0, 0), so corner 1 becomes vertex 2 and corner 2
        // becomes vertex 1.
        QCOMPARE(m->faces[0], TriMesh::Face(0, 2, 1));

        std::vector<Vertex> two = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}};
        // Only two distinct points remain, so no mesh is returned, but the soup has already been
        // shortened.
        QVERIFY(!deduplicate_verts_funcs::deduplicate_vertexs(two));
        QCOMPARE(two.size(), std::size_t(2));
    }

    void deduplicateMeshInPlace()
    {
        TriMesh m;
        const std::vector<float> soup = cube_soup();
        for (std::size_t i = 0; i < soup.size(); i += 3) m.vertices.emplace_back(soup[i], soup[i + 1], soup[i + 2]);
        for (int f = 0; f < 12; ++f) m.faces.emplace_back(3 * f, 3 * f + 1, 3 * f + 2);
        deduplicate_verts_funcs::deduplicate_trimesh(&m);
        QCOMPARE(m.vertices.size(), std::size_t(8));
        // In sorted order the four corners with x = 0 take numbers 0 to 3, which makes (1, 0, 0)
        // number 4.
        QCOMPARE(m.faces[0], TriMesh::Face(0, 2, 4));  // corners (0,0,0), (0,1,0), (1,0,0)
    }

    void convertTrimesh()
    {
        std::unique_ptr<TriMesh> m(deduplicate_verts_funcs::convert_trimesh({0, 0, 0, 2, 1, 0, 0, 3, 5}, {0, 1, 2}));
        QCOMPARE(m->vertices.size(), std::size_t(3));
        QCOMPARE(m->faces.size(), std::size_t(1));
        // The maximum is taken per axis: 2 comes from the second vertex, 3 and 5 from the third.
        QCOMPARE(m->bbox.max, trimesh::point(2, 3, 5));
    }

    // Budgets 0 and 1 leave nothing to share out and 3 does not halve evenly; the order must hold
    // for them all.
    void parallelSortAnyBudget_data()
    {
        QTest::addColumn<int>("budget");
        for (int t : {0, 1, 2, 3, 8}) QTest::newRow(qPrintable(QString::number(t))) << t;
    }

    void parallelSortAnyBudget()
    {
        QFETCH(int, budget);
        const std::vector<float> p = random_points(5000, 9);
        std::vector<Vertex> v(5000);
        for (int i = 0; i < 5000; ++i) v[std::size_t(i)] = {p[3 * i], float(i % 3), p[3 * i + 2], i};
        parallel_sort(v.begin(), v.end(), budget);
        QVERIFY(std::is_sorted(v.begin(), v.end()));
    }
};

QTEST_APPLESS_MAIN(tst_MeshUtilities)
#include "tst_MeshUtilities.moc"
