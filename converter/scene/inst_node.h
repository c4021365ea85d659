#pragma once
// One placed mesh of the scene: placement (position, scale, rotation,
// mirror), the local and world matrices made from it, cached world vertices,
// flags, pick id, colours and a lazily made tool record.

#include "scene/mesh_object.h"
#include "scene/mesh_triverts_constptr.h"
#include "scene/mesh_triverts_ptr.h"
#include "scene/nodeverts_object.h"
#include "scene/tool_node_info.h"
#include "trimesh/TriMesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class inst_mainnode;
class RenderInstInterface;
class Triangle3D;

class inst_node
{
public:
    enum StateBits : uint32_t {
        SELECTED = 1u << 0,
        VISIBLE = 1u << 1,
        PICKABLE = 1u << 2,
        MATRIX_DIRTY = 1u << 3,
        ON_PLATFORM = 1u << 4,
    };

    std::shared_ptr<mesh_object> meshobj;
    nodeverts_object nodeverts;
    float local_matrix[16];
    float host_invmatrix[16];
    uint32_t state_flags = VISIBLE;
    trimesh::Vec<3, float> wpos;
    trimesh::Vec<3, float> mirror;
    trimesh::Vec<3, float> wscale;
    trimesh::Vec<4, float> wquater;
    trimesh::Vec<4, float> basequater;
    int32_t pick_id = 0;
    std::string name;
    std::string type_name;
    trimesh::Vec<3, float> colors[2];
    float alpha = 1.0f;
    std::weak_ptr<inst_mainnode> mainnode;
    std::shared_ptr<tool_node_info> toolnode_info;

    inst_node();
    // name becomes the mesh object's file name; flags go to post_matrix_process.
    inst_node(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& name, unsigned flags);
    inst_node(const inst_node& other);
    inst_node& operator=(const inst_node&) = delete;

    virtual void set_transform(const trimesh::Vec<3, float>& wpos, const trimesh::Vec<3, float>& wscale,
                               const trimesh::Vec<4, float>& wquater, const trimesh::Vec<3, float>& mirror);
    virtual ~inst_node();
    virtual std::shared_ptr<tool_node_info> get_toolnode_info();
    virtual void set_toolnode_info(std::shared_ptr<tool_node_info> info);
    virtual bool test_toolnode_info(std::shared_ptr<tool_node_info> info, bool partial) const;
    virtual trimesh::Vec<4, float> fresh_color(const trimesh::Vec<3, float>& point, bool hide_low);
    virtual bool render(RenderInstInterface* r);

    std::shared_ptr<inst_node> clone() const;

    // Placement; each ends in set_transform with the stored values.
    void set_wpos(float x, float y, float z);
    void move_wpos(const trimesh::Vec<3, float>& d);
    void set_wscale(float x, float y, float z);
    void set_mirror(float x, float y, float z);
    void set_wquater(float w, float x, float y, float z);
    void set_basequater(float w, float x, float y, float z);
    void add_rot_wquater(float w, float x, float y, float z);
    void set_rotaxis_angle(float ax, float ay, float az, float deg);
    void add_axis_rotate(float ax, float ay, float az, float deg);
    void set_matrix(const std::array<float, 16>& local, const std::array<float, 3>& flip);
    void fresh_transform_matrix();
    void set_mainnode(std::weak_ptr<inst_mainnode> owner);
    void set_mainnode(std::weak_ptr<inst_mainnode> owner, const float* host);
    void set_hostmatrix(const float* host);
    static void reset_matrix(float* m);

    void set_selected(bool on) { set_bit_(SELECTED, on); }
    bool is_selected() const { return state_flags & SELECTED; }
    void set_visiable(bool on) { set_bit_(VISIBLE, on); }
    bool is_visiable() const { return state_flags & VISIBLE; }
    void set_pickable(bool on) { set_bit_(PICKABLE, on); }
    bool is_pickable() const { return state_flags & PICKABLE; }
    void set_matrixdirty(bool on) { set_bit_(MATRIX_DIRTY, on); }
    bool is_matrixdirty() const { return state_flags & MATRIX_DIRTY; }
    void set_onplatform(bool on) { set_bit_(ON_PLATFORM, on); }

    std::string get_filename() const;
    trimesh::Vec<3, float> get_wscale_bound(trimesh::Vec<3, float>* size) const;
    trimesh::Vec<3, float> get_wscale_objmesh_bound(trimesh::Vec<3, float>* size) const;
    // true: recompute the box from the held world vertices; false: rebuild the
    // world vertices from the mesh and the world matrix.
    void do_freshbbox(bool only_box);
    mesh_triverts_ptr getTriVerts();
    mesh_triverts_constptr getTriVertTexs() const;
    bool copyTriVerts(std::vector<float>& v, std::vector<int>& f) const;
    // Index on success; -1 without mesh, -2 for an index outside the faces.
    int get_triface(int index, std::shared_ptr<Triangle3D> tri) const;
    void update_mesh(std::shared_ptr<trimesh::TriMesh> mesh, unsigned flags);

protected:
    // World matrix of the main node this node follows; false when the
    // instance is gone or has no main node.
    bool host_world_matrix_(float* out) const;
    // world = H * host_inv * local * M when following a main node, else
    // local * M.
    void follow_host_(float* world) const;
    int32_t instance_main_id_() const;
    trimesh::Vec<3, float> mesh_center_() const;
    static int32_t next_pick_id_();

private:
    void set_bit_(uint32_t bit, bool on) { state_flags = on ? (state_flags | bit) : (state_flags & ~bit); }
    void reset_placement_();
    void place_from_mesh_(unsigned flags);
    void transform_stored_();
};
