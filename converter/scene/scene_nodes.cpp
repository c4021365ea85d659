/*
 * Edits, searches and draws the contents of one scene. Whole instances are removed through
 * delete_mainnodes_, which records what it takes out and rebuilds the cached box, while
 * add_mainnode only grows that box. A preview mesh enters through update_dynamic_mesh and is later
 * handed to an instance by move_dynamic_to_mainnode; setting it and moving it both mark the box
 * invalid. Each render method draws one group of nodes and does nothing for a null renderer, so
 * the caller picks the passes and their order.
 */
#include "scene/scene_nodes.h"

#include "formats/dummy_cancel_func.h"
#include "formats/dummy_status_func.h"
#include "scene/RenderInstInterface.h"
#include "scene/RenderMachineInterface.h"
#include "scene/RenderPlaneInterface.h"
#include "scene/RenderPolyLineInterface.h"
#include "scene/RenderSceneFuncInterface.h"
#include "scene/SceneBoxes.h"

int32_t scene_nodes::m_pickId = 0;

scene_nodes::scene_nodes()
    : plate_node(std::make_shared<machine_node>())
{
}

std::shared_ptr<inst_mainnode> scene_nodes::add_mainnode(std::shared_ptr<inst_mainnode> instance)
{
    mainnodes.push_back(instance);
    bbox += instance->get_bbox();
    return instance;
}

bool scene_nodes::addMainNodeList(std::list<std::shared_ptr<inst_mainnode>>& instances)
{
    // Splicing moves the list nodes over without copying pointers and leaves the caller's list
    // empty.
    mainnodes.splice(mainnodes.end(), instances);
    return true;
}

std::shared_ptr<inst_mainnode> scene_nodes::addMainMesh(std::shared_ptr<trimesh::TriMesh> mesh, unsigned flags,
                                                        const std::string& name)
{
    // An empty mesh is turned away before an instance is made, so the scene stays unchanged.
    if (mesh->vertices.empty() || mesh->faces.empty()) return nullptr;
    auto instance = std::make_shared<inst_mainnode>();
    instance->add_main(std::move(mesh), name, flags);
    return add_mainnode(instance);
}

void scene_nodes::set_selected(bool on)
{
    for (const auto& instance : mainnodes) instance->set_selected(on);
}

bool scene_nodes::has_mainnode_selected() const
{
    for (const auto& instance : mainnodes)
        if (instance->is_selected()) return true;
    return false;
}

std::shared_ptr<inst_node> scene_nodes::findPickId(int id) const
{
    // The search follows list order and stops at the first instance that knows the id.
    for (const auto& instance : mainnodes)
        if (std::shared_ptr<inst_node> node = instance->findPickId(id)) return node;
    return nullptr;
}

void scene_nodes::recompute_bbox_()
{
    // Starts from an empty box because += can only grow one; after a removal the old box would
    // stay too large.
    trimesh::Box<3, float> box;
    for (const auto& instance : mainnodes) box += instance->get_bbox();
    bbox = box;
}

bool scene_nodes::filter_mainnode_func(std::function<int(inst_mainnode&)> f)
{
    // The callback's int result is ignored. It may change the instance it is given, so the box is
    // rebuilt afterwards.
    for (const auto& instance : mainnodes) f(*instance);
    recompute_bbox_();
    return true;
}

std::vector<std::shared_ptr<tool_node_info>> scene_nodes::delete_filter_nodes(std::function<bool(const inst_node&)> pred)
{
    std::vector<std::shared_ptr<tool_node_info>> records;
    for (const auto& instance : mainnodes) {
        // Only nodes inside an instance are removed here; the instance itself stays in mainnodes
        // even if it loses them all.
        const auto removed = instance->del_type_node(pred);
        records.insert(records.end(), removed.begin(), removed.end());
    }
    recompute_bbox_();
    return records;
}

std::set<tool_mainnode_info> scene_nodes::delete_mainnodes_(const std::function<bool(const inst_mainnode&)>& remove)
{
    std::set<tool_mainnode_info> records;
    for (auto it = mainnodes.begin(); it != mainnodes.end();) {
        const inst_mainnode& instance = **it;
        if (!remove(instance)) {
            ++it;
            continue;
        }
        // The record must be taken before the erase, which may release the last owner and leave
        // the reference dangling. Records with equal pick id and text merge in the set: two
        // instances without a main node and with the same text yield one entry.
        records.insert({instance.main_node ? instance.main_node->pick_id : -1, instance.getIdString()});
        it = mainnodes.erase(it);
    }
    recompute_bbox_();
    return records;
}

std::set<tool_mainnode_info> scene_nodes::delete_selected_mainnodes()
{
    return delete_mainnodes_([](const inst_mainnode& instance) { return instance.is_selected(); });
}

std::set<tool_mainnode_info> scene_nodes::delete_filter_mainnodes(std::function<int(const inst_mainnode&)> f)
{
    // Any nonzero result, negative ones included, means remove.
    return delete_mainnodes_([&f](const inst_mainnode& instance) { return f(instance) != 0; });
}

scene_nodes::BoxHits scene_nodes::clipper_bbox(trimesh::Box<3, float>& box, StatusFunc* status, CancelFunc* cancel)
{
    auto nodes = std::make_shared<nodelist<inst_node>>();
    auto supports = std::make_shared<nodelist<support_node>>();
    // The dummy types stand for "no cancelling" and "no reporting". Callers without such an object
    // must pass a dummy and not null: a null pointer also casts to null, would count as a real
    // object and would then be called through.
    const bool may_cancel = dynamic_cast<dummy_cancel_func*>(cancel) == nullptr;
    const bool reports = dynamic_cast<dummy_status_func*>(status) == nullptr;
    const std::size_t count = mainnodes.size();
    std::size_t visited = 0;
    for (const auto& instance : mainnodes) {
        ++visited;
        // The cheap box test comes first, so instances outside the box cost neither a cancel query
        // nor a detailed search.
        if (!SceneBoxes::overlaps(box, instance->get_bbox())) continue;
        // Cancelling ends the loop but still returns the hits gathered so far.
        if (may_cancel && cancel->cancel_progress() != 0) break;
        const BoxHits hits = instance->clipper_bbox(box);
        nodes->add_nodelist(*std::get<0>(hits));
        supports->add_nodelist(*std::get<1>(hits));
        // Skipped instances count as visited without being reported. With four instances, a hit on
        // the third reports 3 * 100 / 4 = 75, and if the fourth lies outside the box, 75 is the
        // last value sent.
        if (reports) status->call_progress(int(visited * 100 / count), status->msg);
    }
    return BoxHits(nodes, supports);
}

// Takes the node by reference so that the first call can fill the scene's member; later calls
// reuse the same node and swap only its mesh.
void scene_nodes::show_mesh_(std::shared_ptr<inst_node>& node, std::shared_ptr<trimesh::TriMesh> mesh)
{
    if (!node) node = std::make_shared<inst_node>();
    node->update_mesh(std::move(mesh), 0u);
    // Slot 1 holds the selected colour and slot 0 the normal one; only the slot matching the
    // present state turns blue.
    node->colors[node->is_selected() ? 1 : 0] = trimesh::Vec<3, float>(0.0f, 0.0f, 1.0f);
    node->alpha = 1.0f;
}

void scene_nodes::update_dynamic_mesh(std::shared_ptr<trimesh::TriMesh> mesh)
{
    // A null mesh drops the preview and returns before the scene box is touched.
    if (!mesh) {
        dynamic_node.reset();
        return;
    }
    show_mesh_(dynamic_node, std::move(mesh));
    bbox.valid = false;
}

void scene_nodes::update_dynamic_mesh(std::vector<float>& verts, std::vector<int>& indices)
{
    auto mesh = std::make_shared<trimesh::TriMesh>();
    // Writing the test as i + 3 <= size avoids unsigned wrap-around on an empty list and ignores
    // an incomplete tail: seven floats give two points and the last float is unused.
    for (std::size_t i = 0; i + 3 <= verts.size(); i += 3) {
        const trimesh::point p(verts[i], verts[i + 1], verts[i + 2]);
        mesh->vertices.push_back(p);
        mesh->bbox += p;
    }
    // Indices are copied unchecked, so the caller must keep them within the points built above.
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3)
        mesh->faces.emplace_back(indices[i], indices[i + 1], indices[i + 2]);
    update_dynamic_mesh(mesh);
}

void scene_nodes::updatePickerMesh(std::shared_ptr<trimesh::TriMesh> mesh)
{
    show_mesh_(picker_node, std::move(mesh));
}

void scene_nodes::move_dynamic_to_mainnode(std::shared_ptr<inst_mainnode> instance, const std::string& type)
{
    // Runs before the check below, so the instance becomes visible even when there is no preview
    // to move.
    instance->set_visiable(true);
    if (!dynamic_node || !dynamic_node->meshobj || !dynamic_node->meshobj->trimesh) return;
    // The mesh pointer is passed by value, so the mesh outlives the preview node that is released
    // next.
    move_dynamic_to_mainnode(dynamic_node->meshobj->trimesh, instance, type);
    dynamic_node.reset();
}

void scene_nodes::move_dynamic_to_mainnode(std::shared_ptr<trimesh::TriMesh> mesh, std::shared_ptr<inst_mainnode> instance,
                                           const std::string& type)
{
    // A substring test: any type text containing this name replaces the main mesh, and other texts
    // add a further mesh under that type.
    if (type.find("inst_main_node") != std::string::npos) {
        // The instance needs a main node here; without one there is nothing to replace.
        if (instance->main_node) {
            // Copied by value before change_main, so that the instance can be put back at its old
            // position afterwards.
            const trimesh::Vec<3, float> position = instance->main_node->wpos;
            instance->change_main(std::move(mesh), 3u);
            instance->set_visiable(true);
            instance->move_wpos(position[0], position[1], position[2]);
            instance->set_onplatform(true);
        }
    } else {
        instance->add_mesh(std::move(mesh), type);
    }
    bbox.valid = false;
}

void scene_nodes::update_split_dynamic_mesh(std::shared_ptr<trimesh::TriMesh> mesh, std::vector<int>* face_ids)
{
    if (!mesh) {
        split_node.reset();
        return;
    }
    // The mesh is used only when no split node exists. To preview a different mesh, first call
    // with null to drop the old node.
    if (!split_node) split_node = std::make_shared<split_dynamic_node>(mesh);
    // Without a face list, an existing node keeps the colours it has.
    if (face_ids) split_node->reset_faceids(*face_ids);
}

void scene_nodes::updatePolyLines(polylines_node::PointLists& lines, bool slot)
{
    // The whole group in the slot is replaced, so earlier visibility choices go with it.
    polylines[slot ? 1 : 0] = std::make_shared<polylines_node>(lines);
}

void scene_nodes::updatePolyTrees(polylines_node::PathList& paths, bool slot)
{
    polylines[slot ? 1 : 0] = std::make_shared<polylines_node>(paths);
}

bool scene_nodes::setPolyLineShowOnly(int index, bool slot)
{
    const std::shared_ptr<polylines_node>& group = polylines[slot ? 1 : 0];
    // An empty slot gives false, just like an index outside the group.
    return group && group->setPolyLineShowOnly(index);
}

void scene_nodes::setPolyLineShowAll(bool visible, bool slot)
{
    if (const std::shared_ptr<polylines_node>& group = polylines[slot ? 1 : 0]) group->setPolyLineShowAll(visible);
}

void scene_nodes::updateSuppPtNor(std::shared_ptr<polyline_object::Points> points, trimesh::Vec<3, float>& colour)
{
    if (supp_pt_nor_node) supp_pt_nor_node->update_points(std::move(points), true);
    else supp_pt_nor_node = std::make_shared<polyline_node>(std::move(points), true);
    // As in show_mesh_, only the colour slot in use for the present selection state is set.
    supp_pt_nor_node->colors[supp_pt_nor_node->is_selected() ? 1 : 0] = colour;
}

void scene_nodes::updatePlane(trimesh::Vec<3, float>& normal, trimesh::Vec<3, float>& point, bool visible)
{
    // The size is fixed on the first call; later calls only update the existing plane.
    if (!plane) plane = std::make_shared<plane_node>(300.0f, 300.0f);
    plane->update(normal, point, visible);
}

void scene_nodes::renderMainNodes(RenderSceneFuncInterface* r)
{
    if (!r) return;
    r->begin_render();
    for (const auto& instance : mainnodes) r->render_mainnode(*instance);
    // The preview is drawn after the instances, inside the scene pass but with its own begin and
    // end on the instance renderer; without that renderer it is left out.
    if (dynamic_node && r->inst_render) {
        r->inst_render->begin_render();
        r->inst_render->render_node(*dynamic_node);
        r->inst_render->end_render();
    }
    r->end_render();
}

void scene_nodes::renderMachine(RenderMachineInterface* r)
{
    if (r) plate_node->render(r);
}

void scene_nodes::renderPickerNode(RenderInstInterface* r)
{
    // Returning before begin_render keeps begin and end calls paired.
    if (!r || !picker_node) return;
    r->begin_render();
    picker_node->render(r);
    r->end_render();
}

void scene_nodes::renderPolyLinesNodes(RenderPolyLineInterface* r)
{
    if (!r) return;
    // The pass is opened and closed even when both slots are empty, unlike the picker, plane and
    // split passes.
    r->begin_render();
    for (const std::shared_ptr<polylines_node>& group : polylines)
        if (group) group->render(r);
    r->end_render();
}

void scene_nodes::renderSupportPointNorNode(RenderPolyLineInterface* r)
{
    if (!r) return;
    r->begin_render();
    if (supp_pt_nor_node) supp_pt_nor_node->render(r);
    r->end_render();
}

void scene_nodes::renderPlaneNode(RenderPlaneInterface* r)
{
    if (!r || !plane) return;
    r->begin_render();
    plane->render(r);
    r->end_render();
}

void scene_nodes::renderSplitDyNode(RenderInstInterface* r)
{
    if (!r || !split_node) return;
    r->begin_render();
    r->render_node(*split_node);
    r->end_render();
}
