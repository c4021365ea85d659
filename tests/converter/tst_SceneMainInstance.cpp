// Model instances: attaching, moving, merging, removing, querying and
// cloning their main node, sub-nodes and supports.

#include "converter/support/RecordingRenderers.h"
#include "converter/support/SceneMeshes.h"
#include "scene/inst_mainnode.h"

#include "converter/support/VecChecks.h"

#include <QtTest>

using trimesh::vec3;
using VecChecks::near;

namespace {


// Main box (0,0,0)-(2,2,2), a hollow and a text sub-node, three supports.
std::shared_ptr<inst_mainnode> sampleInstance()
{
    // Has to come from make_shared, because add_main throws std::bad_weak_ptr for an instance that
    // no shared_ptr owns.
    auto instance = std::make_shared<inst_mainnode>();
    instance->add_main(boxMesh(vec3(0, 0, 0), vec3(2, 2, 2)), "dir/model.stl", 0);
    instance->add_mesh(boxMesh(vec3(0.5f, 0.5f, 0.5f), vec3(1, 1, 1)), "hollow_node");
    instance->add_mesh(boxMesh(vec3(0, 0, 2), vec3(1, 1, 3)), "text_node");
    // Support i spans x = i to i + 0.5, so support_2 ends at 2.5, past the main box's 2. That
    // makes its share in the instance box visible.
    for (int i = 0; i < 3; ++i) {
        auto support = std::make_shared<support_node>(boxMesh(vec3(float(i), 0, -2), vec3(float(i) + 0.5f, 0.5f, 0)),
                                                      "support_node", 0);
        instance->add_support(support, "support_" + std::to_string(i));
    }
    return instance;
}

} // namespace

// Qt Test runs the private slots one after another and feeds a slot from its _data partner where
// there is one. The slots build their own instances, so none relies on another having run. Many
// expected numbers come from the boxes in sampleInstance(), so a change there has to be carried
// through the class.
class tst_SceneMainInstance : public QObject
{
    Q_OBJECT

private slots:
    void attachingUnitesBoxes()
    {
        const auto instance = sampleInstance();
        QVERIFY(instance->bbox.valid);
        // The low z of -2 comes from the supports, the x of 2.5 from support_2 and the z of 3 from
        // the text sub-node.
        QVERIFY(instance->bbox.min == vec3(0, 0, -2) && instance->bbox.max == vec3(2.5f, 2, 3));
        QCOMPARE(instance->main_node->type_name, std::string("inst_main_node"));
        // The id drops both folder and extension: "dir/model.stl" gives "model".
        QCOMPARE(instance->getIdString(), std::string("model"));
        for (const auto& s : instance->supp_nodes->nodes) {
            QVERIFY(s->is_pickable());
            QCOMPARE(s->mainnode.lock(), instance);
        }
        QCOMPARE(instance->supp_nodes->nodes.back()->name, std::string("support_2"));
        // Attaching grows the instance's box but leaves the support group's own box invalid, so
        // bounds must be read from the instance.
        QVERIFY(!instance->supp_nodes->bbox.valid);
    }

    // An instance on the stack has no shared owner to hand to its nodes, so add_main throws. The
    // checks after it show that the failed call leaves the instance empty and still usable for
    // queries.
    void withoutSharedOwnerNothingAttaches()
    {
        inst_mainnode loose;
        QVERIFY_EXCEPTION_THROWN(loose.add_main(triangleMesh(), "m", 0), std::bad_weak_ptr);
        QVERIFY(!loose.main_node);
        QVERIFY(!loose.bbox.valid);
        QCOMPARE(loose.getIdString(), std::string("error_empty_main"));
        // Without a main node the result is a null pointer, unlike a mask that matches nothing,
        // which gives a mesh without vertices.
        QVERIFY(!loose.get_mainmesh(15));
        QVERIFY(!loose.is_selected());
    }

    void typesAndFilters()
    {
        const auto instance = sampleInstance();
        QVERIFY(instance->has_type("support"));
        auto lonely = std::make_shared<inst_mainnode>();
        lonely->add_main(triangleMesh(), "m", 0);
        // The main node's type name contains "inst_main", yet has_type says no: the main node is
        // left out of the search.
        QVERIFY(!lonely->has_type("inst_main"));

        // The filters add up the callback's results. Five is two sub-nodes plus three supports,
        // without the main node; three is the main node plus the two sub-nodes; two for each of
        // three supports makes six.
        QCOMPARE(instance->filter_node_func([](inst_node&) { return 1; }), 5);
        QCOMPARE(instance->filter_minstnode_func([](inst_node&) { return 1; }), 3);
        QCOMPARE(instance->filter_suppnode_func([](support_node&) { return 2; }), 6);
        const int first = instance->supp_nodes->nodes.front()->pick_id;
        // With true as last argument the search ends at the first match and returns its pick id;
        // -1 means no match.
        QCOMPARE(instance->check_suppnode_func([](support_node&) { return true; }, true), first);
        QCOMPARE(instance->check_suppnode_func([](support_node& s) { return s.name == "none"; }, true), -1);

        const auto last = instance->supp_nodes->nodes.back();
        QCOMPARE(instance->findPickId(last->pick_id), std::static_pointer_cast<inst_node>(last));
        QVERIFY(!instance->findPickId(-7));
    }

    void mergedMesh_data()
    {
        QTest::addColumn<unsigned>("mask");
        QTest::addColumn<int>("vertices");
        QTest::newRow("main") << 1u << 8;
        // The mask is a set of bits: 1 selects the main node, 2 and 4 together the hollow and text
        // nodes, 8 the supports. A box has 8 vertices, so mask 6 gives 2 * 8 = 16.
        QTest::newRow("hollow and text") << 6u << 16;
        QTest::newRow("supports") << 8u << 24;
        QTest::newRow("all") << 15u << 48;
    }

    void mergedMesh()
    {
        QFETCH(unsigned, mask);
        QFETCH(int, vertices);
        const auto instance = sampleInstance();
        // This type belongs to no mask bit. If it were merged, its vertices would push the "all"
        // row past 48.
        instance->add_mesh(triangleMesh(), "other_node");
        instance->do_freshbbox(false);
        const auto mesh = instance->get_mainmesh(mask);
        QVERIFY(mesh);
        QCOMPARE(int(mesh->vertices.size()), vertices);
        // A box has 12 faces for its 8 vertices, so 16 vertices mean 16 / 8 * 12 = 24 faces.
        QCOMPARE(int(mesh->faces.size()), vertices / 8 * 12);
    }

    void mergedMeshSkipsRenamedMain()
    {
        const auto instance = sampleInstance();
        instance->do_freshbbox(false);
        // The merge picks the main node by its type name, not by its place in the instance, so
        // renaming the type takes it out of the result.
        instance->main_node->type_name = "renamed";
        QVERIFY(instance->get_mainmesh(1)->vertices.empty());
    }

    void mergedMeshUsesWorldVertices()
    {
        const auto instance = sampleInstance();
        instance->move_wpos(10, 0, 0);
        instance->do_freshbbox(false);
        // Mask 9 leaves out the text node, so the top is z = 2 and not 3. The x range of 0 to 2.5
        // has moved by 10.
        const auto mesh = instance->get_mainmesh(1 | 8);
        QVERIFY(near(mesh->bbox.min, vec3(10, 0, -2)));
        QVERIFY(near(mesh->bbox.max, vec3(12.5f, 2, 2)));
        QVERIFY(near(instance->bbox.min, vec3(10, 0, -2)));
    }

    void mirroredInstanceKeepsOutwardFaces()
    {
        const auto instance = sampleInstance();
        // Mirroring about the box centre maps this box onto itself, so the bounds cannot reveal
        // it. The swapped face indices do: a mirror turns faces inside out unless their winding is
        // reversed too.
        instance->set_mirror(-1, 1, 1);
        instance->do_freshbbox(false);
        const auto mesh = instance->get_mainmesh(1);
        // Face 0 (0, 2, 1) of the box comes out with its last two indices swapped.
        QVERIFY(mesh->faces[0] == trimesh::ivec3(0, 1, 2));
        QVERIFY(near(mesh->bbox.min, vec3(0, 0, 0)) && near(mesh->bbox.max, vec3(2, 2, 2)));
    }

    void deleteByType()
    {
        const auto instance = sampleInstance();
        // The text matches part of a type name. The main node stays although "inst_main_node"
        // contains "node" as well. Removed records list the sub-nodes first, then the supports.
        const auto all = instance->del_type_node(std::string("node"));
        QCOMPARE(all.size(), std::size_t(5));
        QCOMPARE(all[0]->type_name, std::string("hollow_node"));
        QCOMPARE(all[4]->name, std::string("support_2"));
        QVERIFY(instance->bbox.min == vec3(0, 0, 0) && instance->bbox.max == vec3(2, 2, 2));

        const auto other = sampleInstance();
        QCOMPARE(other->del_type_node(std::string("hollow")).size(), std::size_t(1));
        QCOMPARE(other->sub_nodes->size(), std::size_t(1));
        QCOMPARE(other->supp_nodes->size(), std::size_t(3));
    }

    void deleteFirstSupport()
    {
        const auto instance = sampleInstance();
        // The predicate accepts every support, but the final true stops after the first one.
        const auto removed = instance->del_type_suppnode([](support_node&) { return true; }, true);
        QCOMPARE(removed.size(), std::size_t(1));
        QCOMPARE(removed[0]->name, std::string("support_0"));
        // The record still carries the main node's pick id after the support has left the
        // instance.
        QCOMPARE(removed[0]->main_id, instance->main_node->pick_id);
        QCOMPARE(instance->supp_nodes->size(), std::size_t(2));
        QVERIFY(instance->bbox.min == vec3(0, 0, -2) && instance->bbox.max == vec3(2.5f, 2, 2));
    }

    void moveTranslatesBoxEvenWhenRefused()
    {
        auto instance = std::make_shared<inst_mainnode>();
        instance->add_main(triangleMesh(), "m", 0);
        // Starts from an invalid box to show that the move makes it valid again before shifting
        // it.
        instance->bbox.valid = false;
        instance->move_wpos(1, 2, 3);
        QVERIFY(instance->bbox.valid);
        QVERIFY(near(instance->bbox.min, vec3(1, 2, 3)));

        const auto sample = sampleInstance();
        // Positions are limited to 500 in x, so the main node refuses 600 and keeps its place,
        // while the instance box is shifted regardless.
        sample->move_wpos(600, 0, 0);
        QVERIFY(sample->main_node->wpos == vec3());
        QVERIFY(near(sample->bbox.min, vec3(600, 0, -2)));
    }

    void dropOntoPlatform_data()
    {
        QTest::addColumn<float>("bottom");
        QTest::newRow("above") << 5.f;
        QTest::newRow("below") << -2.f;
    }

    void dropOntoPlatform()
    {
        QFETCH(float, bottom);
        auto instance = std::make_shared<inst_mainnode>();
        instance->add_main(boxMesh(vec3(0, 0, bottom), vec3(1, 1, bottom + 1)), "m", 0);
        instance->add_support(boxMesh(vec3(0, 0, bottom), vec3(1, 1, bottom + 0.5f)), "s");
        QVERIFY(!instance->need_freshbbox());
        instance->set_onplatform(true);
        QVERIFY(instance->need_freshbbox() && instance->need_onplatform());
        // The box must be current before do_onplatform, which takes the drop distance from it: a
        // bottom at 5 gives a z move of -5, a bottom at -2 a move of +2.
        instance->do_freshbbox(false);
        instance->do_onplatform();
        QVERIFY(!instance->need_onplatform());
        // The move dropped the world vertices, so the box asks for a rebuild.
        QVERIFY(instance->need_freshbbox());
        instance->do_freshbbox(false);
        QVERIFY(std::fabs(instance->bbox.min[2]) < 1e-5f);
        QVERIFY(std::fabs(instance->bbox.max[2] - 1) < 1e-5f);
        QVERIFY(near(instance->main_node->wpos, vec3(0, 0, -bottom)));
    }

    void boxQuery()
    {
        const auto instance = sampleInstance();
        trimesh::Box<3, float> query;
        // A default box is empty and hits nothing, but both returned groups exist and can be
        // dereferenced.
        auto hits = instance->clipper_bbox(query);
        QVERIFY(std::get<0>(hits)->nodes.empty() && std::get<1>(hits)->nodes.empty());
        // Touches the main box's face x = 2 and the third support's top.
        query += vec3(2, 0, -1);
        query += vec3(3, 1, 0);
        // The query is now (2, 0, -1) to (3, 1, 0). Touching counts as a hit. The sub-nodes end at
        // x = 1 and support_1 at 1.5, so they stay out.
        hits = instance->clipper_bbox(query);
        QCOMPARE(std::get<0>(hits)->size(), std::size_t(1));
        QCOMPARE(std::get<0>(hits)->nodes.front(), instance->main_node);
        QCOMPARE(std::get<1>(hits)->size(), std::size_t(1));
        QCOMPARE(std::get<1>(hits)->nodes.front()->name, std::string("support_2"));
        QVERIFY(!std::get<0>(hits)->bbox.valid);
    }

    void cloneIsDeepAndBound()
    {
        const auto instance = sampleInstance();
        const auto copy = instance->clone();
        QVERIFY(copy->main_node != instance->main_node);
        QVERIFY(copy->main_node->pick_id != instance->main_node->pick_id);
        QCOMPARE(copy->main_node->mainnode.lock(), copy);
        // Walks both support lists in step, which also checks that cloning keeps their order.
        auto src = instance->supp_nodes->nodes.begin();
        for (const auto& s : copy->supp_nodes->nodes) {
            QVERIFY(s != *src);
            QCOMPARE(s->name, (*src)->name);
            QCOMPARE(s->mainnode.lock(), copy);
            ++src;
        }
        QCOMPARE(copy->sub_nodes->size(), std::size_t(2));
        QCOMPARE(copy->sub_nodes->nodes.front()->mainnode.lock(), copy);
        QVERIFY(copy->bbox.min == instance->bbox.min);

        // A constructor cannot bind nodes to its object, as no shared_ptr owns it yet. Copies made
        // this way stay unbound; clone() returns bound ones.
        const inst_mainnode unbound(*instance);
        QVERIFY(unbound.main_node->mainnode.expired());
    }

    void changeMainDropsOthers()
    {
        const auto instance = sampleInstance();
        instance->change_main(boxMesh(vec3(0, 0, 0), vec3(4, 4, 4)), 3);
        QCOMPARE(instance->sub_nodes->size(), std::size_t(0));
        QCOMPARE(instance->supp_nodes->size(), std::size_t(0));
        // Flags 3 centre the new mesh in x and y and put its bottom at zero, so 0 to 4 becomes -2
        // to 2 in x and y but stays 0 to 4 in z.
        QVERIFY(instance->bbox.min == vec3(-2, -2, 0) && instance->bbox.max == vec3(2, 2, 4));
    }

    void renderOrder()
    {
        const auto instance = sampleInstance();
        RecordingInstRenderer models, supports;
        QVERIFY(instance->render({&models, &supports}));
        // One opening call, three nodes and "end" make five. Index 1 is therefore the first node
        // and index 3 the last. The first renderer gets the main node and sub-nodes, the second
        // the supports.
        QCOMPARE(models.calls.size(), std::size_t(5));
        QCOMPARE(models.calls[1], "node:" + std::to_string(instance->main_node->pick_id));
        QCOMPARE(models.calls.back(), std::string("end"));
        QCOMPARE(supports.calls.size(), std::size_t(5));
        QCOMPARE(supports.calls[3], "node:" + std::to_string(instance->supp_nodes->nodes.back()->pick_id));
        QVERIFY(instance->render({nullptr, nullptr}));
    }

    void selectionAndRotationReachEveryNode()
    {
        const auto instance = sampleInstance();
        instance->set_selected(true);
        QVERIFY(instance->is_selected());
        QCOMPARE(instance->filter_node_func([](inst_node& n) { return n.is_selected() ? 1 : 0; }), 5);
        instance->set_rotaxis_angle(0, 0, 1, 90);
        instance->assign_basequater();
        QVERIFY(instance->main_node->basequater == instance->main_node->wquater);
        // The supports keep the identity quaternion, stored as x, y, z, w, as their base:
        // assign_basequater leaves them alone.
        QVERIFY(instance->supp_nodes->nodes.front()->basequater == trimesh::vec4(0, 0, 0, 1));
    }
};

// Runs the tests without creating an application object. The moc include has to follow because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(tst_SceneMainInstance)
#include "tst_SceneMainInstance.moc"
