// Node lists with their cached box, sub-instance nodes that follow their
// main node, and the cut plane.

#include "converter/support/RecordingRenderers.h"
#include "converter/support/SceneMeshes.h"
#include "scene/SceneMatrix.h"
#include "scene/inst_mainnode.h"
#include "scene/nodelist.h"
#include "scene/plane_node.h"
#include "scene/tool_suppnode_info.h"

#include "converter/support/VecChecks.h"

#include <QtTest>

using trimesh::vec3;
using VecChecks::near;
using VecChecks::translation;

namespace {

// The cube has side 1 and starts at x, so expected boxes can be read off the arguments:
// supportAt(4, ...) spans 4 to 5 in x and 0 to 1 in y and z.
std::shared_ptr<support_node> supportAt(float x, const std::string& name)
{
    auto node = std::make_shared<support_node>(boxMesh(vec3(x, 0, 0), vec3(x + 1, 1, 1)), "support_node", 0);
    node->name = name;
    return node;
}

// Matrices are stored column by column, so column c starts at index 4 * c. Column 2 is m[8], m[9],
// m[10]; the fourth value of the column is dropped.
vec3 column(const float* m, int c) { return vec3(m[4 * c], m[4 * c + 1], m[4 * c + 2]); }

} // namespace

// Qt Test runs the private slots in declaration order, and a slot ending in _data supplies the
// rows for the slot it is named after. A failing QVERIFY or QCOMPARE returns from its slot at
// once, so later lines may rely on the earlier checks.
class tst_SceneNodeLists : public QObject
{
    Q_OBJECT

private slots:
    void appendLeavesBoxAlone()
    {
        nodelist<support_node> list;
        list.push_back(supportAt(0, "a"));
        // The node spans 0 to 1 on each axis, so a box grown by push_back would be valid here with
        // a maximum of (1, 1, 1).
        QVERIFY(!list.bbox.valid);
        QVERIFY(list.bbox.min == vec3() && list.bbox.max == vec3());
    }

    void deleteFirstOnlyKeepsOthersInBox()
    {
        nodelist<support_node> list;
        list.push_back(supportAt(0, "keep"));
        list.push_back(supportAt(2, "match"));
        list.push_back(supportAt(4, "match"));
        list.push_back(supportAt(6, "match"));
        // The last argument, true, stops after the first match, so two of the three matching nodes
        // stay.
        const auto removed = list.del_filter_node<support_node>(
            [](support_node& n) { return n.name == "match"; }, true);
        QCOMPARE(removed.size(), std::size_t(1));
        QCOMPARE(list.size(), std::size_t(3));
        QVERIFY(list.bbox.valid);
        // The nodes left start at x = 0, 4 and 6, which gives 0 to 7. Appending never made this
        // box valid, so the deletion itself has to work it out.
        QVERIFY(list.bbox.min == vec3(0, 0, 0) && list.bbox.max == vec3(7, 1, 1));
        // The box would be the same whichever of the first two matches went. The second node now
        // starting at x = 4 shows that the one at x = 2 was removed.
        QVERIFY(std::next(list.nodes.begin())->get()->nodeverts.bbox.min == vec3(4, 0, 0));
    }

    void deleteAllGivesRecordsInOrder()
    {
        // The list holds the base type, so a plain node and a support node can sit side by side
        // and the kind of each record can be checked.
        nodelist<inst_node> list;
        auto a = std::make_shared<inst_node>(triangleMesh(), "a", 0);
        auto b = supportAt(3, "b");
        list.push_back(a);
        list.push_back(b);
        const auto removed = list.del_filter_node<const inst_node>([](const inst_node&) { return true; }, false);
        QCOMPARE(removed.size(), std::size_t(2));
        // The cast gives null for another record type, so this checks both the order of the
        // records and that a support node gets its own kind.
        QVERIFY(std::dynamic_pointer_cast<tool_suppnode_info>(removed[1]));
        QVERIFY(list.nodes.empty());
        QVERIFY(!list.bbox.valid);
    }

    void checkFilter()
    {
        nodelist<support_node> list;
        // With true the result is the pick_id of the first match, or -1 if there is none. With
        // false it is the number of matches, so an empty list gives 0.
        QCOMPARE(list.check_filter_node([](support_node&) { return true; }, true), -1);
        QCOMPARE(list.check_filter_node([](support_node&) { return true; }, false), 0);
        list.push_back(supportAt(0, "x"));
        list.push_back(supportAt(1, "y"));
        list.push_back(supportAt(2, "y"));
        QCOMPARE(list.check_filter_node([](support_node& n) { return n.name == "y"; }, true),
                 std::next(list.nodes.begin())->get()->pick_id);
        QCOMPARE(list.check_filter_node([](support_node& n) { return n.name == "y"; }, false), 2);
        // A null filter becomes an empty std::function, which throws when called. The list still
        // holds three nodes here, so there is something to call it on.
        QVERIFY_EXCEPTION_THROWN(list.check_filter_node(nullptr, false), std::bad_function_call);
    }

    void addNodelistGrowsBox()
    {
        nodelist<support_node> list;
        list.push_back(supportAt(0, "a"));
        list.clear();
        QVERIFY(!list.bbox.valid);
        list.add_nodelist(nodelist<support_node>());
        QVERIFY(!list.bbox.valid);
        nodelist<support_node> other;
        other.push_back(supportAt(5, "b"));
        other.push_back(supportAt(-3, "c"));
        // The box of the other list is still invalid, because push_back does not grow it. The
        // result must therefore come from the nodes: 5 to 6 joined with -3 to -2 gives -3 to 6.
        list.add_nodelist(other);
        QCOMPARE(list.size(), std::size_t(2));
        QVERIFY(list.bbox.valid);
        QVERIFY(list.bbox.min == vec3(-3, 0, 0) && list.bbox.max == vec3(6, 1, 1));
    }

    void subnodeFollowsMainNode()
    {
        auto instance = std::make_shared<inst_mainnode>();
        auto main = instance->add_main(boxMesh(vec3(0, 0, 0), vec3(2, 2, 2)), "m", 0);
        // The main node is moved before the sub-node is attached, so W0 is not the identity and
        // leaving out its inverse would show up.
        main->set_wpos(3, 0, 0);
        float w0[16];
        // A copy is needed because the rotation further down changes the main node's matrix, while
        // the expected value still needs the one from the time of attaching.
        SceneMatrix::copy(main->nodeverts.matrix, w0);
        instance->add_mesh(triangleMesh(), "hollow_node");
        const auto sub = instance->sub_nodes->nodes.front();
        QCOMPARE(sub->meshobj->filename, std::string("inner_main"));
        QVERIFY(sub->colors[0] == vec3(0.691f, 0.438f, 0.32f));
        // Attached under W0: world = W0 * W0^-1 * local * M = local.
        QVERIFY(near(vec3(sub->nodeverts.matrix[12], sub->nodeverts.matrix[13], sub->nodeverts.matrix[14]), vec3(), 1e-5f));

        main->set_rotaxis_angle(0, 0, 1, 90);
        // The sub-node's matrix is compared only after this explicit refresh, which brings in the
        // main node's new rotation.
        sub->fresh_transform_matrix();
        float expected[16], inv[16];
        SceneMatrix::invert(w0, inv);
        SceneMatrix::multiply(main->nodeverts.matrix, inv, expected);
        // The expected matrix is W * W0^-1 * local. The result is written over the left input, so
        // multiply must not read that input after it has started to overwrite it.
        SceneMatrix::multiply(expected, sub->local_matrix, expected);
        QVERIFY(SceneMatrix::near(sub->nodeverts.matrix, expected, 1e-5f));

        // Mirroring one axis reverses the triangle winding. That is reported through keep_winding,
        // while the world matrix stays as it was.
        sub->set_mirror(-1, 1, 1);
        QVERIFY(sub->mirror == vec3(-1, 1, 1));
        QVERIFY(SceneMatrix::near(sub->nodeverts.matrix, expected, 1e-5f));
        QVERIFY(!sub->getTriVertTexs().keep_winding);

        // The local pointers keep the main node and the sub-node alive, so only the instance goes
        // away. Without it the sub-node's world matrix is its local matrix alone.
        instance.reset();
        sub->fresh_transform_matrix();
        QVERIFY(SceneMatrix::near(sub->nodeverts.matrix, sub->local_matrix, 0));
    }

    void planeStartsEmptyAndKeepsItsBlock()
    {
        plane_node plane(300, 300);
        QVERIFY(plane.is_visiable() && !plane.is_selected() && !plane.is_pickable());
        QVERIFY(plane.is_empty());
        QCOMPARE(plane.get_vertsptr().second, 0u);
        // The normal has length 5 on purpose: the expected matrix below has no scale, so the
        // length must not leak into it.
        vec3 n(0, 0, 5), p(1, 2, 3);
        plane.update(n, p, true);
        QCOMPARE(plane.get_vertsptr().second, 4u);
        // With a width of 300 this is -300 / 20 = -15.
        QCOMPARE(plane.get_vertsptr().first[3], -15.0f); // u = -w / 20
        // Passing false hides the plane but keeps its four vertices.
        plane.update(n, p, false);
        QCOMPARE(plane.get_vertsptr().second, 4u);
        QVERIFY(!plane.is_visiable());
        const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
        QVERIFY(SceneMatrix::near(plane.matrix, expected, 1e-6f));
    }

    void planeOrientation_data()
    {
        QTest::addColumn<vec3>("normal");
        // Opposite to +z, the direction that needs no turn. The cross product of the two is zero
        // here, so it gives no rotation axis.
        QTest::newRow("down") << vec3(0, 0, -1);
        QTest::newRow("along x") << vec3(1, 0, 0);
        QTest::newRow("slanted, not unit") << vec3(0, 3, 4);
    }

    void planeOrientation()
    {
        QFETCH(vec3, normal);
        plane_node plane(300, 300);
        vec3 n = normal, p(0, 0, 0);
        plane.update(n, p, true);
        vec3 unit = normal;
        trimesh::normalize(unit);
        // Column 2 is where the plane's own z axis ends up, so it must equal the unit normal. For
        // (0, 3, 4) that is (0, 0.6, 0.8).
        QVERIFY(near(column(plane.matrix, 2), unit, 1e-5f));
        // Still a rotation: the other columns are unit and at right angles.
        QVERIFY(std::fabs(trimesh::len(column(plane.matrix, 0)) - 1) < 1e-5f);
        QVERIFY(std::fabs(trimesh::dot(column(plane.matrix, 0), column(plane.matrix, 2))) < 1e-5f);
    }

    void planeRenderAndGpuRelease()
    {
        // The counter is declared outside the inner block because the callback holds a reference
        // to it and runs while the plane is being destroyed.
        int deletes = 0;
        RecordingPlaneRenderer r;
        {
            plane_node plane(10, 10);
            QVERIFY(plane.render(&r));
            QVERIFY(plane.set_delOpt_Func([&](plane_node&) { ++deletes; return true; }));
            // There is no GL context in this test, so the flag and the id are set by hand to make
            // the plane look uploaded. Leaving the block then has to run the callback exactly
            // once.
            plane.gl_created = true;
            plane.gpu.gpu_id = 1;
        }
        QCOMPARE(deletes, 1);
        QCOMPARE(r.calls, std::vector<std::string>{"node"});
    }
};

// No application object is created. The moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_SceneNodeLists)
#include "tst_SceneNodeLists.moc"
