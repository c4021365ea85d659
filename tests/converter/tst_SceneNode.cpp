// Scene nodes: placement and the matrices made from it, world vertices and
// boxes, pick ids, copies and tool records.

#include "converter/support/RecordingRenderers.h"
#include "converter/support/SceneMeshes.h"
#include "scene/Triangle3D.h"
#include "scene/inst_node.h"
#include "scene/scene_nodes.h"

#include "converter/support/VecChecks.h"

#include <QtTest>

#include <thread>
#include <vector>

using trimesh::vec3;
using VecChecks::near;
using VecChecks::translation;

namespace {

// Overload for single floats beside the vec3 one. The tolerance is absolute, so it suits values of
// about 1, such as quaternion parts.
bool near(float a, float b) { return std::fabs(a - b) < 1e-5f; }

// Three different side lengths make swapped axes show up in the bounds. The box centre is (1, 2,
// 3), which many expected translations build on. The flags go to the mesh matrix: 0 leaves the
// mesh in place, 1 centres it.
std::shared_ptr<inst_node> boxNode(unsigned flags = 0)
{
    return std::make_shared<inst_node>(boxMesh(vec3(0, 0, 0), vec3(2, 4, 6)), "models/part.stl", flags);
}

} // namespace

// A node keeps its placement, the world matrix made from it, and world vertices and box that are
// refreshed separately. Many slots call do_freshbbox first so that the dirty flags start clean and
// a later change can be seen.
class tst_SceneNode : public QObject
{
    Q_OBJECT

private slots:
    void meshNodeStartsConsistent()
    {
        const auto node = boxNode();
        // The local matrix holds the box centre, the point that mirroring works about.
        QVERIFY(translation(node->local_matrix) == vec3(1, 2, 3));
        float id[16];
        inst_node::reset_matrix(id);
        // isDirty compares the world matrix with the one given, so this says that a new node's
        // world matrix is the identity.
        QVERIFY(!node->nodeverts.isDirty(id));
        QVERIFY(node->nodeverts.bbox.valid);
        QVERIFY(node->nodeverts.bbox.min == vec3(0, 0, 0) && node->nodeverts.bbox.max == vec3(2, 4, 6));
        // The box is valid from the start, while the world vertices are still to be built. One
        // does not imply the other.
        QVERIFY(node->nodeverts.isVertsDirty());
        QVERIFY(node->is_visiable() && !node->is_selected() && !node->is_pickable());
        QCOMPARE(node->get_filename(), std::string("part"));
        QVERIFY(node->name.empty());
        // Re-running the transform with the stored values changes nothing.
        node->fresh_transform_matrix();
        QVERIFY(!node->nodeverts.isDirty(id));
    }

    void mirrorIsAboutBoxCentre()
    {
        const auto node = boxNode();
        node->set_mirror(-1, 1, 1);
        const float* w = node->nodeverts.matrix;
        QVERIFY(w[0] == -1 && w[1] == 0 && w[2] == 0 && w[3] == 0);
        // Mirroring about the centre x = 1 maps x to 1 - (x - 1) = 2 - x, hence the translation of
        // 2. The box therefore lands on itself.
        QVERIFY(translation(w) == vec3(2, 0, 0));
        QVERIFY(node->mirror == vec3(-1, 1, 1));
        node->do_freshbbox(false);
        QVERIFY(near(node->nodeverts.bbox.min, vec3(0, 0, 0)) && near(node->nodeverts.bbox.max, vec3(2, 4, 6)));
    }

    void centredMeshMovesAndRotatesInWorld()
    {
        // Flags 1: the mesh matrix centres the box at the origin.
        const auto node = boxNode(1);
        node->set_wpos(10, 0, 0);
        node->set_rotaxis_angle(0, 0, 1, 90);
        node->do_freshbbox(false);
        // The centred box turned a quarter about z, then moved by 10 in x.
        QVERIFY(near(node->nodeverts.bbox.min, vec3(8, -1, -3)));
        QVERIFY(near(node->nodeverts.bbox.max, vec3(12, 1, 3)));
        QVERIFY(!node->is_matrixdirty());
    }

    void setWposClampsAndSkipsUnchanged()
    {
        const auto node = boxNode();
        node->set_wpos(600, -700, 900);
        // x and y are clamped to 500 either way; z is not, so 900 stays.
        QVERIFY(node->wpos == vec3(500, -500, 900));
        node->do_freshbbox(false);
        QVERIFY(!node->nodeverts.isVertsDirty());
        // The same request clamps to the position already held, so the vertices stay clean and no
        // rebuild is caused.
        node->set_wpos(600, -700, 900);
        QVERIFY(!node->nodeverts.isVertsDirty());
    }

    void moveWposRefusesLeavingPlate()
    {
        const auto node = boxNode();
        node->set_wpos(495, 0, 0);
        node->do_freshbbox(false);
        const trimesh::Box<3, float> before = node->nodeverts.bbox;
        // 495 + 10 would pass the limit of 500. Unlike set_wpos, move_wpos does not clamp: it
        // drops the whole move and leaves position, box and vertices as they were.
        node->move_wpos(vec3(10, 0, 0));
        QVERIFY(node->wpos == vec3(495, 0, 0));
        QVERIFY(node->nodeverts.bbox.min == before.min && !node->nodeverts.isVertsDirty());

        node->set_wpos(480, 0, 0);
        node->do_freshbbox(false);
        const trimesh::Box<3, float> start = node->nodeverts.bbox;
        node->move_wpos(vec3(10, 0, 0));
        QVERIFY(node->wpos == vec3(490, 0, 0));
        // An accepted move shifts the box at once and keeps it valid, but marks the world vertices
        // for a rebuild.
        QVERIFY(node->nodeverts.bbox.valid && node->nodeverts.isVertsDirty());
        QVERIFY(near(node->nodeverts.bbox.min, start.min + vec3(10, 0, 0)));
        QVERIFY(near(translation(node->nodeverts.matrix), vec3(490, 0, 0)));
    }

    // Position, matrix and box have to change as one step under concurrent moves, or the three
    // would end up with different sums.
    void moveWposFromSeveralThreadsLosesNothing()
    {
        const auto node = boxNode();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                // Four threads make 250 moves of 0.25, which adds up to 250. A quarter is exact in
                // binary, so no rounding creeps in and a single lost move would leave the sum at
                // least 0.25 short.
                for (int i = 0; i < 250; ++i) node->move_wpos(vec3(0, 0, 0.25f));
            });
        for (std::thread& t : threads) t.join();
        QCOMPARE(node->wpos[2], 250.0f);
        QCOMPARE(node->nodeverts.matrix[14], 250.0f);
        QCOMPARE(node->nodeverts.bbox.min[2], 250.0f);
    }

    void rotations()
    {
        const auto node = boxNode();
        node->set_rotaxis_angle(0, 0, 1, 90);
        // Quaternions are stored x, y, z, w. A 90 degree turn about z has sin 45 and cos 45, both
        // 0.7071068, in the last two places.
        QVERIFY(near(node->wquater[2], 0.7071068f) && near(node->wquater[3], 0.7071068f));
        // A base other than identity, so that its reset by the next call can be seen.
        node->set_basequater(0.5f, 0.5f, 0.5f, 0.5f);
        // An axis of zero length has no direction; the angle is ignored and both quaternions
        // return to identity.
        node->set_rotaxis_angle(0, 0, 0, 45);
        QVERIFY(node->wquater == trimesh::vec4(0, 0, 0, 1));
        QVERIFY(node->basequater == trimesh::vec4(0, 0, 0, 1));

        node->add_axis_rotate(0, 0, 1, 90);
        const trimesh::vec4 once = node->wquater;
        // add_axis_rotate turns from basequater, which it does not update, so repeating it gives
        // 90 degrees again and not 180.
        node->add_axis_rotate(0, 0, 1, 90);
        QVERIFY(node->wquater == once);

        // Takes w first, unlike the stored order, hence once[3] in front. This call adds to the
        // current rotation and also stores the result as the new base.
        node->add_rot_wquater(once[3], once[0], once[1], once[2]);
        // Two quarter turns about z: a half turn.
        QVERIFY(near(node->wquater[2], 1.0f) && near(node->wquater[3], 0.0f));
        QVERIFY(node->basequater == node->wquater);
    }

    void setMatrixFlipDoesNotChangeMirror()
    {
        const auto node = boxNode();
        std::array<float, 16> local;
        std::copy(node->local_matrix, node->local_matrix + 16, local.begin());
        node->do_freshbbox(false);
        // The same matrix without flips changes nothing, so nothing is marked dirty.
        node->set_matrix(local, {0, 0, 0});
        QVERIFY(!node->is_matrixdirty() && !node->nodeverts.isVertsDirty());

        node->set_matrix(local, {1, 0, 0});
        QVERIFY(node->is_matrixdirty());
        // The flip goes into the world matrix alone; code that reads the mirror field does not see
        // it.
        QVERIFY(node->mirror == vec3(1, 1, 1));
        QCOMPARE(node->nodeverts.matrix[0], -1.0f);
        // local * D(-1, 1, 1) * T(-c): x mirrored about the box centre.
        QVERIFY(translation(node->nodeverts.matrix) == vec3(2, 0, 0));
    }

    void keepWinding_data()
    {
        QTest::addColumn<float>("mx");
        QTest::addColumn<float>("my");
        QTest::addColumn<float>("mz");
        QTest::addColumn<bool>("keep");
        QTest::newRow("none") << 1.f << 1.f << 1.f << true;
        // The sign of the product decides: two mirrored axes cancel out and keep the winding,
        // while one or three reverse it.
        QTest::newRow("two axes") << -1.f << -1.f << 1.f << true;
        QTest::newRow("one axis") << -1.f << 1.f << 1.f << false;
        QTest::newRow("three axes") << -1.f << -1.f << -1.f << false;
    }

    void keepWinding()
    {
        QFETCH(float, mx);
        QFETCH(float, my);
        QFETCH(float, mz);
        QFETCH(bool, keep);
        const auto node = boxNode();
        node->set_mirror(mx, my, mz);
        QCOMPARE(node->getTriVertTexs().keep_winding, keep);
    }

    void copyHasNewIdAndClonedRecord()
    {
        const auto node = boxNode();
        node->type_name = "inst_main_node";
        node->name = "a";
        node->set_selected(true);
        // Taken before cloning, because the record is made on first request and the copy is to
        // have one to clone.
        const auto record = node->get_toolnode_info();
        // The static counter holds the next id to be given out, so the copy must get this value
        // and leave the counter one higher.
        const int32_t next = scene_nodes::m_pickId;
        const auto copy = node->clone();
        QCOMPARE(copy->pick_id, next);
        QCOMPARE(scene_nodes::m_pickId, next + 1);
        // A copied node belongs to no instance and is not selected, though its source was. The
        // mesh is shared, while the tool record is a separate object with equal content.
        QVERIFY(copy->mainnode.expired());
        QVERIFY(!copy->is_selected());
        QCOMPARE(copy->meshobj.get(), node->meshobj.get());
        QVERIFY(copy->toolnode_info && copy->toolnode_info != record);
        QVERIFY(copy->test_toolnode_info(record, false));
    }

    void toolRecordIsMadeOnce()
    {
        const auto node = boxNode();
        // A node without a record matches nothing.
        QVERIFY(!node->test_toolnode_info(std::make_shared<tool_node_info>(), false));
        node->name = "first";
        const auto record = node->get_toolnode_info();
        node->name = "second";
        // The record keeps the name from the moment it was made, so the later rename does not
        // reach it. The main id is -1 because the node belongs to no instance.
        QCOMPARE(node->get_toolnode_info(), record);
        QCOMPARE(record->name, std::string("first"));
        QCOMPARE(record->main_id, -1);
        node->set_toolnode_info(nullptr);
        QVERIFY(!node->toolnode_info);
    }

    void recordCompare_data()
    {
        QTest::addColumn<int>("mainA");
        QTest::addColumn<QString>("nameA");
        QTest::addColumn<int>("mainB");
        QTest::addColumn<QString>("nameB");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<bool>("equal");
        // Partial comparison asks whether the left name contains the right one, so swapping the
        // two sides can change the answer, as the next row shows.
        QTest::newRow("longer name contains") << 1 << "support_3" << 1 << "support" << true << true;
        QTest::newRow("reverse does not") << 1 << "support" << 1 << "support_3" << true << false;
        QTest::newRow("names ignored") << 1 << "support" << 1 << "support_3" << false << true;
        QTest::newRow("empty name contained") << 1 << "x" << 1 << "" << true << true;
        // Main ids must agree even when names are not compared.
        QTest::newRow("other main id") << 1 << "support" << 2 << "support" << false << false;
    }

    void recordCompare()
    {
        QFETCH(int, mainA);
        QFETCH(QString, nameA);
        QFETCH(int, mainB);
        QFETCH(QString, nameB);
        QFETCH(bool, partial);
        QFETCH(bool, equal);
        tool_node_info a;
        a.main_id = mainA;
        a.type_name = "support_node";
        a.name = nameA.toStdString();
        auto b = std::make_shared<tool_node_info>();
        b->main_id = mainB;
        b->type_name = "support_node";
        b->name = nameB.toStdString();
        QCOMPARE(a.compare(b, partial), equal);
    }

    void worldTriangle()
    {
        const auto node = boxNode();
        node->set_wpos(10, 0, 0);
        auto tri = std::make_shared<Triangle3D>();
        // The box has 12 faces, so 0 to 11 are valid. Outside that range the result is -2; a node
        // without a mesh gives -1; success returns the index itself.
        QCOMPARE(node->get_triface(12, tri), -2);
        QCOMPARE(node->get_triface(-1, tri), -2);
        QCOMPARE(node->get_triface(2, tri), 2);
        QCOMPARE(tri->face_id, 2);
        // Face (4, 5, 6) of the box lies on its top z = 6, facing +z.
        QVERIFY(near(tri->verts[0], vec3(10, 0, 6)));
        QVERIFY(near(tri->normal, vec3(0, 0, 1)));
        QCOMPARE(inst_node().get_triface(0, tri), -1);
    }

    void updateMesh()
    {
        const auto node = boxNode();
        node->set_wpos(5, 0, 0);
        const auto old = node->meshobj;
        // With flags 0 the new mesh takes over the file name and the node keeps its position.
        node->update_mesh(boxMesh(vec3(0, 0, 0), vec3(4, 4, 4)), 0);
        QVERIFY(node->meshobj != old);
        QCOMPARE(node->meshobj->filename, std::string("models/part.stl"));
        QVERIFY(node->wpos == vec3(5, 0, 0));
        // With flags 3 the position returns to zero. The cube's centre (2, 2, 2) gives a mesh
        // matrix of (-2, -2, 0), after which the box centre is (0, 0, 2), as the local matrix
        // shows.
        node->update_mesh(boxMesh(vec3(0, 0, 0), vec3(4, 4, 4)), 3);
        QVERIFY(node->wpos == vec3());
        QVERIFY(translation(node->meshobj->matrix) == vec3(-2, -2, 0));
        QVERIFY(translation(node->local_matrix) == vec3(0, 0, 2));
    }

    void boundsAndRender()
    {
        const auto node = boxNode();
        node->set_wscale(2, 1, 1);
        // Filled with nines to prove that the call writes zeros while there is no valid world box.
        vec3 size(9, 9, 9);
        QVERIFY(node->get_wscale_bound(&size) == vec3(2, 1, 1));
        QVERIFY(size == vec3()); // scaling dropped the world box
        node->do_freshbbox(false);
        node->get_wscale_bound(&size);
        // The world size includes the scale, 2 * 2 = 4 in x. The mesh size read next does not.
        QVERIFY(near(size, vec3(4, 4, 6)));
        node->get_wscale_objmesh_bound(&size);
        QVERIFY(size == vec3(2, 4, 6));
        std::vector<float> v;
        std::vector<int> f;
        QVERIFY(node->copyTriVerts(v, f));
        // 8 vertices of 3 floats make 24, and 12 faces of 3 indices make 36.
        QCOMPARE(v.size(), std::size_t(24));
        QCOMPARE(f.size(), std::size_t(36));

        RecordingInstRenderer r;
        QVERIFY(node->render(&r));
        // A node rendered on its own makes a single call, without the opening and "end" calls an
        // instance adds around its nodes.
        QCOMPARE(r.calls, std::vector<std::string>{"node:" + std::to_string(node->pick_id)});
        node->set_selected(true);
        // The colour parts are multiples of 1/256, such as 19/256 = 0.07421875, and so exact as
        // floats, which makes == reliable here.
        QVERIFY(node->fresh_color(vec3(), true) == trimesh::vec4(0.07421875f, 0.92578125f, 0.9296875f, 1.0f));
    }
};

QTEST_APPLESS_MAIN(tst_SceneNode)
#include "tst_SceneNode.moc"
