#pragma once
// One model instance: its main node, further meshes (sub-nodes) and supports.
// Transforms go to the main node and the others follow; the instance keeps
// the box of the whole.

#include "scene/RenderMainNodeFuncObj.h"
#include "scene/inst_node.h"
#include "scene/maininst_subnode.h"
#include "scene/nodelist.h"
#include "scene/support_node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class inst_mainnode : public std::enable_shared_from_this<inst_mainnode>
{
public:
    using ToolRecords = std::vector<std::shared_ptr<tool_node_info>>;
    using BoxHits = std::tuple<std::shared_ptr<nodelist<inst_node>>, std::shared_ptr<nodelist<support_node>>>;

    std::shared_ptr<inst_node> main_node;
    std::shared_ptr<nodelist<maininst_subnode>> sub_nodes = std::make_shared<nodelist<maininst_subnode>>();
    std::shared_ptr<nodelist<support_node>> supp_nodes = std::make_shared<nodelist<support_node>>();
    trimesh::Box<3, float> bbox;
    uint32_t state_flags = 0; // bit 0: drop onto the platform at the next refresh

    inst_mainnode() = default;
    // Deep copy whose nodes stay unbound; clone() binds them.
    inst_mainnode(const inst_mainnode& other);
    inst_mainnode& operator=(const inst_mainnode&) = delete;
    virtual ~inst_mainnode();
    virtual bool render(const RenderMainNodeFuncObj& funcs);

    std::shared_ptr<inst_mainnode> clone() const;

    std::shared_ptr<inst_node> add_main(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& name, unsigned flags);
    void add_mesh(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& type);
    std::shared_ptr<support_node> add_support(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& name);
    void add_support(std::shared_ptr<support_node> node, const std::string& name);
    void add_support_node(std::shared_ptr<support_node> node, const std::string& type);
    // Replaces the main mesh and drops every sub-node and support.
    void change_main(std::shared_ptr<trimesh::TriMesh> mesh, unsigned flags);

    bool has_type(const std::string& text) const;
    int filter_node_func(std::function<int(inst_node&)> f);
    int filter_minstnode_func(std::function<int(inst_node&)> f);
    int filter_suppnode_func(std::function<int(support_node&)> f);
    int check_suppnode_func(std::function<bool(support_node&)> pred, bool first_only);
    std::shared_ptr<inst_node> findPickId(int id) const;

    void set_selected(bool on);
    void set_visiable(bool on);
    void assign_basequater();
    void set_basequater(float w, float x, float y, float z);
    void set_wquater(float w, float x, float y, float z);
    void set_rotaxis_angle(float ax, float ay, float az, float deg);
    void add_axis_rotate(float ax, float ay, float az, float deg);
    void add_rot_wquater(float w, float x, float y, float z);
    void set_wscale(float x, float y, float z);
    void move_wpos(float x, float y, float z);
    void set_mirror(float x, float y, float z);
    void do_freshbbox(bool only_box);

    ToolRecords del_type_node(const std::string& text);
    ToolRecords del_type_node(std::function<bool(const inst_node&)> pred);
    ToolRecords del_type_suppnode(std::function<bool(support_node&)> pred, bool first_only);
    BoxHits clipper_bbox(const trimesh::Box<3, float>& box) const;
    // Mask bits: 1 main node, 2 "hollow_node", 4 "text_node", 8 supports.
    std::shared_ptr<trimesh::TriMesh> get_mainmesh(unsigned mask);

    std::string getIdString() const;
    bool is_selected() const;
    void set_bbox(const trimesh::Box<3, float>& box) { bbox = box; }
    trimesh::Box<3, float> get_bbox() const { return bbox; }
    void set_onplatform(bool on) { state_flags = on ? (state_flags | 1u) : (state_flags & ~1u); }
    bool need_onplatform() const { return state_flags & 1u; }
    bool need_freshbbox() const { return !bbox.valid || need_onplatform(); }
    void do_onplatform();

private:
    // Every node in visiting order: main node, sub-nodes, supports.
    template <class F> void for_each_node_(F f) const;
    // Throws std::bad_weak_ptr when the instance is not owned by a shared pointer.
    std::weak_ptr<inst_mainnode> self_();
    void follow_main_();
    // Binds the node to this instance relative to the main node; the name,
    // when given, is set before the node joins its list.
    template <class T>
    void attach_(const std::shared_ptr<T>& node, nodelist<T>& list, const std::string* name);
};
