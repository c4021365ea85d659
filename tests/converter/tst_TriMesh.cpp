// The mesh container's helpers: boxes, normals, strips, grids and messages.

#include "formats/StatusFunc.h"
#include "formats/dummy_cancel_func.h"
#include "trimesh/TriMesh.h"

#include <QtTest>

using trimesh::TriMesh;

namespace {
// The hooks are plain function pointers and cannot carry state, so captured messages go into a
// global list.
QStringList g_messages;
void capture(const char* text) { g_messages << QString::fromUtf8(text); }
}

// Lets a Face be used as a column type in the data-driven grid test.
Q_DECLARE_METATYPE(TriMesh::Face)

class tst_TriMesh : public QObject {
    Q_OBJECT

private slots:
    void boxGrowAndUnion()
    {
        trimesh::Box<3, float> b;
        b += trimesh::point(1, 2, 3);
        QVERIFY(b.valid);
        QCOMPARE(b.min, b.max);
        b += trimesh::point(-1, 5, 3);
        QCOMPARE(b.min, trimesh::point(-1, 2, 3));
        QCOMPARE(b.max, trimesh::point(1, 5, 3));

        // An invalid box united with another becomes a copy, flag included.
        trimesh::Box<3, float> target, other;
        // Only the corners are assigned, so the valid flag of this box stays false.
        other.min = trimesh::point(4, 4, 4);
        other.max = trimesh::point(6, 6, 6);
        target += other;
        QVERIFY(!target.valid);
        QCOMPARE(target.max, other.max);
        // A valid box takes the corners of the other whatever its flag.
        b += other;
        QCOMPARE(b.max, trimesh::point(6, 6, 6));
        QCOMPARE(b.min, trimesh::point(-1, 2, 3));
    }

    // The cross products are (0, 0, 16) and (1, 0, 0), so vertex 0 gets (1, 0, 16) normalised,
    // about (0.06, 0, 0.998). Equal weights would give 0.71 for both parts.
    void areaWeightedNormals()
    {
        TriMesh m;
        // A large triangle facing +z and a small one facing +x share vertex 0.
        m.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1}, {0, 1, 0}};
        m.faces = {{0, 1, 2}, {0, 4, 3}};
        m.need_normals();
        QCOMPARE(m.normals.size(), std::size_t(5));
        QCOMPARE(m.normals[1], trimesh::vec(0, 0, 1));
        const trimesh::vec& n = m.normals[0];
        QVERIFY(n[2] > 0.99f && n[0] > 0.0f);
        QVERIFY(std::fabs(trimesh::len(n) - 1.0f) < 1e-6f);
    }

    void stripsAlternateWinding()
    {
        TriMesh m;
        m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {5, 5, 5}};
        // Each strip starts with its length: five indices, then three. Every second triangle swaps
        // its first two indices to keep the facing, so 1, 2, 3 becomes (2, 1, 3). The strip 4, 4,
        // 5 repeats a vertex and yields no face.
        m.tstrips = {5, 0, 1, 2, 3, 4, 3, 4, 4, 5};
        m.unpack_tstrips();
        QVERIFY(m.tstrips.empty());
        QCOMPARE(m.faces.size(), std::size_t(3));  // the joining triangle is degenerate
        QCOMPARE(m.faces[0], TriMesh::Face(0, 1, 2));
        QCOMPARE(m.faces[1], TriMesh::Face(2, 1, 3));
        QCOMPARE(m.faces[2], TriMesh::Face(2, 3, 4));
    }

    // One form puts a length before each strip, the other a -1 after it, so both take nine entries
    // here and the conversion must work in both directions.
    void convertStrips()
    {
        TriMesh m;
        m.tstrips = {3, 0, 1, 2, 4, 3, 4, 5, 6};
        m.convert_strips(TriMesh::TSTRIP_TERM);
        QCOMPARE(m.tstrips, (std::vector<int>{0, 1, 2, -1, 3, 4, 5, 6, -1}));
        m.convert_strips(TriMesh::TSTRIP_LENGTH);
        QCOMPARE(m.tstrips, (std::vector<int>{3, 0, 1, 2, 4, 3, 4, 5, 6}));
    }

    // Flat, both diagonals measure 1.41 and the tie goes to 0-3. With a lift of 3 that diagonal
    // grows to the root of 11, about 3.32, and 1-2 is taken.
    void gridShorterDiagonal_data()
    {
        QTest::addColumn<float>("lift");
        QTest::addColumn<TriMesh::Face>("first");
        // Lifting the upper-right corner makes the other diagonal shorter.
        QTest::newRow("flat") << 0.0f << TriMesh::Face(0, 1, 3);
        QTest::newRow("lifted") << 3.0f << TriMesh::Face(0, 1, 2);
    }

    void gridShorterDiagonal()
    {
        QFETCH(float, lift);
        QFETCH(TriMesh::Face, first);
        TriMesh m;
        m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, lift}};
        m.grid = {0, 1, 2, 3};
        m.grid_width = m.grid_height = 2;
        m.triangulate_grid();
        QCOMPARE(m.faces.size(), std::size_t(2));
        QCOMPARE(m.faces[0], first);

        TriMesh holes = m;
        holes.faces.clear();
        // A -1 marks a grid cell without a vertex. The three corners left still form one triangle,
        // whatever the lift. The copied faces were cleared so that only new ones are counted.
        holes.grid = {0, -1, 2, 3};
        holes.triangulate_grid();
        QCOMPARE(holes.faces.size(), std::size_t(1));
        QCOMPARE(holes.faces[0], TriMesh::Face(0, 3, 2));
    }

    void messages()
    {
        TriMesh::set_eprintf_hook(capture);
        TriMesh::set_dprintf_hook(capture);
        TriMesh::eprintf("a %d", 1);
        TriMesh::set_verbose(0);
        TriMesh::dprintf("hidden");
        TriMesh::set_verbose(1);
        // The long text shows that a message of 3000 characters arrives whole.
        TriMesh::dprintf("%s", std::string(3000, 'x').c_str());
        // The hooks are removed before the checks, because a failing QCOMPARE leaves the function
        // at once and would keep them installed.
        TriMesh::set_eprintf_hook(nullptr);
        TriMesh::set_dprintf_hook(nullptr);
        QCOMPARE(g_messages.size(), 2);
        QCOMPARE(g_messages[0], QString("a 1"));
        QCOMPARE(g_messages[1].size(), 3000);
    }

    // The ids are fixed per text, so a change in how Msg derives them fails here.
    void messageIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("id");
        QTest::newRow("empty") << "" << 0x9E3779B9u;
        QTest::newRow("abc") << "abc" << 0x58756287u;
        QTest::newRow("progress") << "progressing ..." << 0x2E46DA58u;
    }

    void messageIds()
    {
        QFETCH(QString, text);
        QFETCH(uint, id);
        const StatusFunc::Msg msg(text.toStdString());
        QCOMPARE(msg.id, id);
        QCOMPARE(msg.text, text.toStdString());
    }

    void dummyCancelFlags()
    {
        dummy_cancel_func c;
        const auto a = c.get_cancel_flag(), b = c.get_cancel_flag();
        // Each call hands out a flag of its own, so setting one would not touch the other.
        QVERIFY(a != b);
        QVERIFY(!*a && !*b);
        QCOMPARE(c.cancel_progress(), 0);
    }
};

QTEST_APPLESS_MAIN(tst_TriMesh)
#include "tst_TriMesh.moc"
