// The scene root: instances and their cached box, preview nodes, removal
// records, the box query and the render passes.

#include "converter/support/RecordingRenderers.h"
#include "converter/support/SceneMeshes.h"
#include "formats/dummy_cancel_func.h"
#include "formats/dummy_status_func.h"
#include "scene/scene_nodes.h"

#include "converter/support/VecChecks.h"

#include <QtTest>

using trimesh::vec3;
using VecChecks::near;
using VecChecks::translation;

namespace {

// Side 1, from x to x + 1, so the expected scene boxes follow straight from the arguments.
std::shared_ptr<trimesh::TriMesh> cube(float x)
{
    return boxMesh(vec3(x, 0, 0), vec3(x + 1, 1, 1));
}

// Keeps only the percentages, in the order reported; the step counts are ignored.
class CountingStatus final : public StatusFunc
{
public:
    std::vector<int> percents;
    void max_progress_steps(int) override {}
    void curr_progress_step(int) override {}
    void call_progress(int percent, const Msg&) override { percents.push_back(percent); }
};

class CancelAfter final : public CancelFunc
{
public:
    explicit CancelAfter(int allowed) : m_allowed(allowed) {}
    // The first allowed calls return 0 and each later one returns 1. With allowed = 1 the answers
    // are 0, 1, 1.
    int cancel_progress() override { return m_allowed-- > 0 ? 0 : 1; }
    // Each call hands out a new flag that is false, so a cancel can only be seen through
    // cancel_progress.
    std::shared_ptr<bool> get_cancel_flag() override { return std::make_shared<bool>(false); }

private:
    int m_allowed;
};

} // namespace

// Many slots here follow the scene's cached box. addMainMesh and the deletions bring it up to
// date, addMainNodeList leaves it as it was, and a change of the dynamic mesh marks it invalid.
class tst_SceneRoot : public QObject
{
    Q_OBJECT

private slots:
    void newSceneDrawsOnlyThePlate()
    {
        scene_nodes scene;
        QVERIFY(scene.mainnodes.empty() && scene.plate_node);
        QVERIFY(!scene.bbox.valid && scene.bbox.min == vec3());
        RecordingSceneRenderer main;
        RecordingInstRenderer inst;
        RecordingPolyLineRenderer lines, normals;
        RecordingPlaneRenderer plane;
        RecordingMachineRenderer machine;
        scene.renderMainNodes(&main);
        scene.renderPolyLinesNodes(&lines);
        scene.renderSupportPointNorNode(&normals);
        scene.renderPickerNode(&inst);
        scene.renderPlaneNode(&plane);
        scene.renderSplitDyNode(&inst);
        scene.renderMachine(&machine);
        const std::vector<std::string> bracket = {"begin", "end"};
        // These passes send begin and end even when there is nothing to draw, while the picker,
        // split and plane passes below send nothing at all without their node.
        QCOMPARE(main.calls, bracket);
        QCOMPARE(lines.calls, bracket);
        QCOMPARE(normals.calls, bracket);
        QVERIFY(inst.calls.empty() && plane.calls.empty());
        QCOMPARE(machine.calls, bracket); // no plate meshes made yet
        // No result to check: the call only has to return without touching the null renderer.
        scene.renderMainNodes(nullptr);
    }

    void addingInstances()
    {
        scene_nodes scene;
        // The vertices stay and only the faces go, so the mesh is refused for having no faces and
        // not for being empty.
        auto noFaces = cube(0);
        noFaces->faces.clear();
        QVERIFY(!scene.addMainMesh(noFaces, 0, "x"));
        QVERIFY(scene.mainnodes.empty() && !scene.bbox.valid);

        QVERIFY(scene.addMainMesh(cube(0), 0, "a.stl"));
        QVERIFY(scene.addMainMesh(cube(4), 0, "b.stl"));
        QVERIFY(scene.bbox.min == vec3(0, 0, 0) && scene.bbox.max == vec3(5, 1, 1));

        std::list<std::shared_ptr<inst_mainnode>> more;
        for (int i = 0; i < 3; ++i) {
            auto instance = std::make_shared<inst_mainnode>();
            instance->add_main(cube(10), "c", 0);
            more.push_back(instance);
        }
        QVERIFY(scene.addMainNodeList(more));
        // The scene takes the instances over and leaves the caller's list empty.
        QVERIFY(more.empty());
        QCOMPARE(scene.mainnodes.size(), std::size_t(5));
        // The three new cubes reach x = 11, but adding a list does not touch the cached box.
        QVERIFY(scene.bbox.max == vec3(5, 1, 1));

        // The callback changes nothing, yet the pass ends with a fresh box, so this is one way to
        // catch up after addMainNodeList.
        QVERIFY(scene.filter_mainnode_func([](inst_mainnode&) { return 0; }));
        QVERIFY(scene.bbox.max == vec3(11, 1, 1));
    }

    void pickAndSelect()
    {
        scene_nodes scene;
        auto a = scene.addMainMesh(cube(0), 0, "a");
        auto support = a->add_support(cube(2), "s");
        // The search goes into the instances and finds a support, not just main nodes. The cast
        // makes both sides of the comparison the same pointer type.
        QCOMPARE(scene.findPickId(support->pick_id), std::static_pointer_cast<inst_node>(support));
        QVERIFY(!scene.findPickId(-1));
        QVERIFY(!scene.has_mainnode_selected());
        // Selecting the scene reaches down to the supports within each instance.
        scene.set_selected(true);
        QVERIFY(scene.has_mainnode_selected() && support->is_selected());
    }

    void deleteSelectedGivesOrderedRecords()
    {
        scene_nodes scene;
        auto first = scene.addMainMesh(cube(0), 0, "dir/first.stl");
        auto kept = scene.addMainMesh(cube(4), 0, "kept.stl");
        auto second = scene.addMainMesh(cube(8), 0, "second.stl");
        // The ids run against the order of insertion, so records sorted by pick_id (3, then 7) can
        // be told from records in list order.
        first->main_node->pick_id = 7;
        second->main_node->pick_id = 3;
        first->set_selected(true);
        second->set_selected(true);
        const auto removed = scene.delete_selected_mainnodes();
        QCOMPARE(removed.size(), std::size_t(2));
        QCOMPARE(removed.begin()->pick_id, 3);
        // The record text is the file name without its extension: second.stl gives second.
        QCOMPARE(removed.begin()->id_text, std::string("second"));
        QCOMPARE(std::next(removed.begin())->pick_id, 7);
        QVERIFY(scene.bbox.min == vec3(4, 0, 0) && scene.bbox.max == vec3(5, 1, 1));

        kept->set_selected(true);
        scene.delete_selected_mainnodes();
        // With the last instance gone the box is unset again and its corner is back at zero, not
        // left at the old values.
        QVERIFY(!scene.bbox.valid && scene.bbox.min == vec3());
    }

    void deleteInstanceWithoutMainNode()
    {
        scene_nodes scene;
        // An instance with no main node can be in the scene. Deleting it must not read the missing
        // node, so the record gets the id -1 and a fixed text.
        scene.add_mainnode(std::make_shared<inst_mainnode>());
        const auto removed = scene.delete_filter_mainnodes([](const inst_mainnode&) { return 1; });
        QCOMPARE(removed.size(), std::size_t(1));
        QCOMPARE(removed.begin()->pick_id, -1);
        QCOMPARE(removed.begin()->id_text, std::string("error_empty_main"));
        QVERIFY(scene.mainnodes.empty());
    }

    void deleteFilterNodesKeepsInstances()
    {
        scene_nodes scene;
        auto a = scene.addMainMesh(cube(0), 0, "a");
        a->add_support(cube(-5), "s");
        scene.addMainMesh(cube(4), 0, "b")->add_mesh(cube(9), "hollow_node");
        // The filter accepts every node it is given, yet both main nodes survive. The two records
        // are the support at -5 and the extra mesh at 9, and without them the box shrinks to 0 to
        // 5.
        const auto records = scene.delete_filter_nodes([](const inst_node&) { return true; });
        QCOMPARE(records.size(), std::size_t(2));
        QCOMPARE(scene.mainnodes.size(), std::size_t(2));
        QVERIFY(scene.bbox.min == vec3(0, 0, 0) && scene.bbox.max == vec3(5, 1, 1));
    }

    void dynamicMesh()
    {
        scene_nodes scene;
        scene.addMainMesh(cube(0), 0, "a");
        scene.update_dynamic_mesh(cube(3));
        QVERIFY(scene.dynamic_node);
        QVERIFY(scene.dynamic_node->colors[0] == vec3(0, 0, 1));
        QCOMPARE(scene.dynamic_node->alpha, 1.0f);
        // addMainMesh had made the box valid; setting a dynamic mesh takes that back.
        QVERIFY(!scene.bbox.valid);
        const int id = scene.dynamic_node->pick_id;
        scene.update_dynamic_mesh(cube(6));
        // The second update keeps the node and its pick_id and only swaps the mesh, so an id held
        // elsewhere stays good.
        QCOMPARE(scene.dynamic_node->pick_id, id);

        RecordingSceneRenderer r;
        RecordingInstRenderer inst;
        // The dynamic node is drawn through this nested renderer, so its calls are recorded apart
        // from those of the main pass.
        r.inst_render = &inst;
        scene.renderMainNodes(&r);
        QCOMPARE(inst.calls, (std::vector<std::string>{"begin", "node:" + std::to_string(id), "end"}));
        QCOMPARE(r.calls.size(), std::size_t(3));

        scene.update_dynamic_mesh(std::shared_ptr<trimesh::TriMesh>());
        QVERIFY(!scene.dynamic_node);
        // The recorder only adds to its list, so the calls of the first pass must be cleared
        // before looking for new ones.
        inst.calls.clear();
        scene.renderMainNodes(&r);
        QVERIFY(inst.calls.empty());
    }

    void dynamicMeshFromArrays()
    {
        scene_nodes scene;
        // Seven floats make two whole vertices, and the 9 left over is dropped. In the same way
        // five indices make one face, (0, 1, 0), and the last two are ignored.
        std::vector<float> verts = {0, 0, 0, 1, 0, 0, 9};
        std::vector<int> indices = {0, 1, 0, 1, 1};
        scene.update_dynamic_mesh(verts, indices);
        const auto& mesh = *scene.dynamic_node->meshobj->trimesh;
        QCOMPARE(mesh.vertices.size(), std::size_t(2));
        QCOMPARE(mesh.faces.size(), std::size_t(1));
        QVERIFY(mesh.bbox.valid && mesh.bbox.max == vec3(1, 0, 0));
    }

    void moveDynamicToMainNode()
    {
        scene_nodes scene;
        auto instance = scene.addMainMesh(cube(0), 0, "a");
        instance->set_visiable(false);
        // There is no dynamic mesh yet, so nothing is replaced; the call just makes the hidden
        // main node visible and leaves the scene box valid.
        scene.move_dynamic_to_mainnode(instance, "inst_main_node");
        QVERIFY(instance->main_node->is_visiable());
        QVERIFY(scene.bbox.valid);

        instance->main_node->set_wpos(20, 0, 0);
        // The box is off centre and above the plate, so both corrections show: x goes from 0..2 to
        // -1..1 and then to 19..21, and z goes from 3..5 to 0..2.
        scene.update_dynamic_mesh(boxMesh(vec3(0, 0, 3), vec3(2, 2, 5)));
        scene.move_dynamic_to_mainnode(instance, "inst_main_node");
        QVERIFY(!scene.dynamic_node);
        QVERIFY(instance->main_node->wpos == vec3(20, 0, 0));
        QVERIFY(instance->need_onplatform());
        QVERIFY(!scene.bbox.valid);
        // The move only marks things as out of date, so the instance's box has to be refreshed
        // before it is read.
        instance->do_freshbbox(false);
        // Centred in x and y with its bottom at z = 0, then back at x = 20.
        QVERIFY(near(instance->bbox.min, vec3(19, -1, 0)) && near(instance->bbox.max, vec3(21, 1, 2)));

        // With this type name the mesh is added as a sub-node and the main mesh is not replaced.
        scene.move_dynamic_to_mainnode(cube(1), instance, "text_node");
        QCOMPARE(instance->sub_nodes->size(), std::size_t(1));
        QCOMPARE(instance->sub_nodes->nodes.front()->type_name, std::string("text_node"));
    }

    void boxQueryAcrossInstances()
    {
        scene_nodes scene;
        auto a = scene.addMainMesh(cube(0), 0, "a");
        a->add_support(cube(0.25f), "s");
        scene.addMainMesh(cube(1), 0, "b"); // touches a on x = 1
        scene.addMainMesh(cube(10), 0, "far");
        dummy_status_func noStatus;
        dummy_cancel_func noCancel;
        trimesh::Box<3, float> query;
        CountingStatus status;
        CancelAfter never(100);
        auto hits = scene.clipper_bbox(query, &status, &never);
        // A box that no point was added to is invalid, so the query ends before any progress is
        // reported.
        QVERIFY(std::get<0>(hits)->nodes.empty() && status.percents.empty());

        query += vec3(0.5f, 0.5f, 0.5f);
        query += vec3(1, 1, 1);
        hits = scene.clipper_bbox(query, &noStatus, &noCancel);
        // The query covers 0.5 to 1 in x. The second cube starts exactly at x = 1, so a shared
        // face counts as a hit, and the far one at x = 10 is left out.
        QCOMPARE(std::get<0>(hits)->size(), std::size_t(2));
        QCOMPARE(std::get<1>(hits)->size(), std::size_t(1));
        QVERIFY(std::get<0>(hits)->bbox.valid && std::get<0>(hits)->bbox.max == vec3(2, 1, 1));

        // The first check lets one instance through and the second stops the loop. What was found
        // so far is still returned, and the only progress value is 100 / 3 = 33.
        CancelAfter once(1);
        hits = scene.clipper_bbox(query, &status, &once);
        QCOMPARE(std::get<0>(hits)->size(), std::size_t(1));
        QCOMPARE(status.percents, std::vector<int>{33});
    }

    void previewsPolylinesAndPlane()
    {
        scene_nodes scene;
        scene.updatePickerMesh(cube(0));
        RecordingInstRenderer picker;
        scene.renderPickerNode(&picker);
        QCOMPARE(picker.calls.size(), std::size_t(3));

        std::vector<int> faces = {0};
        scene.update_split_dynamic_mesh(cube(0), &faces);
        const auto split = scene.split_node;
        scene.update_split_dynamic_mesh(cube(5), nullptr);
        // An update keeps the split node and replaces its content, and a null face list is
        // allowed.
        QCOMPARE(scene.split_node, split);
        // The cube has far fewer than 100 faces, so index 99 must be caught by a range check and
        // not read past the end.
        std::vector<int> bad = {99};
        QVERIFY_EXCEPTION_THROWN(scene.update_split_dynamic_mesh(cube(5), &bad), std::out_of_range);
        scene.update_split_dynamic_mesh(nullptr, nullptr);
        QVERIFY(!scene.split_node);

        polylines_node::PointLists lines = {std::make_shared<polyline_object::Points>(1, vec3())};
        // The flag picks one of two slots: true fills slot 1 and leaves slot 0 empty, so show-only
        // with false fails below even for index 0.
        scene.updatePolyLines(lines, true);
        QVERIFY(!scene.polylines[0] && scene.polylines[1]);
        QVERIFY(scene.setPolyLineShowOnly(0, true));
        QVERIFY(!scene.setPolyLineShowOnly(0, false));
        RecordingPolyLineRenderer r;
        scene.renderPolyLinesNodes(&r);
        QCOMPARE(r.calls, (std::vector<std::string>{"begin", "node", "end"}));

        vec3 colour(0.1f, 0.2f, 0.3f);
        scene.updateSuppPtNor(std::make_shared<polyline_object::Points>(2, vec3()), colour);
        const auto normals = scene.supp_pt_nor_node;
        scene.updateSuppPtNor(std::make_shared<polyline_object::Points>(3, vec3()), colour);
        QCOMPARE(scene.supp_pt_nor_node, normals);
        // Each of the three points has the value 1, so the normals carry no ramp along the line,
        // and the new points have replaced the old two.
        QCOMPARE(normals->object->values, (std::vector<float>{1, 1, 1}));
        QVERIFY(normals->colors[0] == colour);

        vec3 n(0, 0, 1), p(0, 0, 0);
        scene.updatePlane(n, p, true);
        const auto plane = scene.plane;
        scene.updatePlane(n, p, false);
        QCOMPARE(scene.plane, plane);
        QCOMPARE(plane->width, 300.0f);
        // None of these previews enters the scene box, which covers instances only.
        QVERIFY(scene.bbox.min == vec3() && !scene.bbox.valid);
    }
};

QTEST_APPLESS_MAIN(tst_SceneRoot)
#include "tst_SceneRoot.moc"
