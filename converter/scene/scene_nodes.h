/*
 * Keeps the nodes of a scene together and declares the calls that edit, query and draw them. The
 * node members are shared pointers, so a caller may go on holding a node after the scene drops it.
 * Delete and filter calls rebuild the box, whereas setting a dynamic mesh only marks it invalid.
 * Drawing is split into one call per renderer interface and node group.
 */
#pragma once
// The root of the scene: model instances, build plate, preview nodes,
// polylines and the cut plane, with the scene-wide pick id counter and the
// cached box of all instances.

#include "formats/CancelFunc.h"
#include "formats/StatusFunc.h"
#include "scene/inst_mainnode.h"
#include "scene/machine_node.h"
#include "scene/plane_node.h"
#include "scene/polyline_node.h"
#include "scene/polylines_node.h"
#include "scene/split_dynamic_node.h"
#include "scene/tool_mainnode_info.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Forward declarations are enough, since the renderers appear here only as pointers.
class RenderInstInterface;
class RenderMachineInterface;
class RenderPlaneInterface;
class RenderPolyLineInterface;
class RenderSceneFuncInterface;

class scene_nodes
{
public:
    using BoxHits = inst_mainnode::BoxHits;

    // Every node construction takes the next value; ids are never reused.
    // Not atomic: nodes are made on one thread.
    static int32_t m_pickId;

    // A list, so that erasing one instance leaves iterators to the others valid.
    std::list<std::shared_ptr<inst_mainnode>> mainnodes;
    // Must stay set, because renderMachine uses it unchecked.
    std::shared_ptr<machine_node> plate_node;
    // Empty until the first updatePickerMesh call.
    std::shared_ptr<inst_node> picker_node;
    // The preview mesh; empty when there is none, and cleared again once its mesh has been moved
    // to an instance.
    std::shared_ptr<inst_node> dynamic_node;
    // Created from the first mesh given and kept until a null mesh arrives.
    std::shared_ptr<split_dynamic_node> split_node;
    // Two independent groups, chosen by the slot argument: false is index 0, true is index 1.
    // Either may be empty.
    std::shared_ptr<polylines_node> polylines[2];
    std::shared_ptr<polyline_node> supp_pt_nor_node;
    std::shared_ptr<plane_node> plane;
    // Read it only while its valid flag is set.
    trimesh::Box<3, float> bbox;

    scene_nodes();
    scene_nodes(const scene_nodes&) = delete;
    scene_nodes& operator=(const scene_nodes&) = delete;
    virtual ~scene_nodes() = default;

    std::shared_ptr<inst_mainnode> add_mainnode(std::shared_ptr<inst_mainnode> instance);
    // Takes over the instances and empties the given list.
    bool addMainNodeList(std::list<std::shared_ptr<inst_mainnode>>& instances);
    // Empty pointer for a mesh without vertices or faces.
    std::shared_ptr<inst_mainnode> addMainMesh(std::shared_ptr<trimesh::TriMesh> mesh, unsigned flags,
                                               const std::string& name);
    void set_selected(bool on);
    bool has_mainnode_selected() const;
    // Empty pointer when no instance knows the id.
    std::shared_ptr<inst_node> findPickId(int id) const;
    // Calls f on every instance for its side effects; the return value is true in all cases.
    bool filter_mainnode_func(std::function<int(inst_mainnode&)> f);
    std::vector<std::shared_ptr<tool_node_info>> delete_filter_nodes(std::function<bool(const inst_node&)> pred);
    std::set<tool_mainnode_info> delete_selected_mainnodes();
    // Removes the instances for which f returns nonzero.
    std::set<tool_mainnode_info> delete_filter_mainnodes(std::function<int(const inst_mainnode&)> f);
    // Gathers the nodes and supports hit by the box; a cancelled run returns a partial result.
    BoxHits clipper_bbox(trimesh::Box<3, float>& box, StatusFunc* status, CancelFunc* cancel);

    void update_dynamic_mesh(std::shared_ptr<trimesh::TriMesh> mesh);
    void update_dynamic_mesh(std::vector<float>& verts, std::vector<int>& indices);
    void updatePickerMesh(std::shared_ptr<trimesh::TriMesh> mesh);
    // Uses the mesh of the current preview and then drops that preview.
    void move_dynamic_to_mainnode(std::shared_ptr<inst_mainnode> instance, const std::string& type);
    void move_dynamic_to_mainnode(std::shared_ptr<trimesh::TriMesh> mesh, std::shared_ptr<inst_mainnode> instance,
                                  const std::string& type);
    void update_split_dynamic_mesh(std::shared_ptr<trimesh::TriMesh> mesh, std::vector<int>* face_ids);
    void updatePolyLines(polylines_node::PointLists& lines, bool slot);
    void updatePolyTrees(polylines_node::PathList& paths, bool slot);
    bool setPolyLineShowOnly(int index, bool slot);
    void setPolyLineShowAll(bool visible, bool slot);
    void updateSuppPtNor(std::shared_ptr<polyline_object::Points> points, trimesh::Vec<3, float>& colour);
    // The plane is created on first use, even when visible is false.
    void updatePlane(trimesh::Vec<3, float>& normal, trimesh::Vec<3, float>& point, bool visible);

    void renderMainNodes(RenderSceneFuncInterface* r);
    void renderMachine(RenderMachineInterface* r);
    void renderPickerNode(RenderInstInterface* r);
    void renderPolyLinesNodes(RenderPolyLineInterface* r);
    void renderSupportPointNorNode(RenderPolyLineInterface* r);
    void renderPlaneNode(RenderPlaneInterface* r);
    void renderSplitDyNode(RenderInstInterface* r);

private:
    void recompute_bbox_();
    // Removes the instances the test picks and records them.
    std::set<tool_mainnode_info> delete_mainnodes_(const std::function<bool(const inst_mainnode&)>& remove);
    // Creates the node if it is empty, then shows the mesh in opaque blue.
    void show_mesh_(std::shared_ptr<inst_node>& node, std::shared_ptr<trimesh::TriMesh> mesh);
};
