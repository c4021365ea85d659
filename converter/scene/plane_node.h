#pragma once
// A textured square placed by a normal and a point, showing a cut plane.

#include "scene/gpu_resource.h"
#include "trimesh/TriMesh.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class RenderPlaneInterface;

class plane_node
{
public:
    enum StateBits : uint32_t { VISIBLE = 1u << 0, SELECTED = 1u << 1, PICKABLE = 1u << 2 };
    // Four vertices of x, y, z, u, v, in triangle-strip order.
    using VertexBlock = std::array<float, 20>;

    std::vector<VertexBlock> verts;
    float matrix[16];
    float width;
    float height;
    uint32_t state_flags = 0;
    gpu_resource gpu;
    bool gl_created = false;
    std::function<bool(plane_node&)> delOpt_func;

    plane_node(float width, float height);
    plane_node(const plane_node&) = delete;
    plane_node& operator=(const plane_node&) = delete;
    virtual ~plane_node();
    virtual bool render(RenderPlaneInterface* r);

    // The square's size is fixed by the first call.
    void update(trimesh::Vec<3, float>& normal, trimesh::Vec<3, float>& point, bool visible);
    std::pair<const float*, uint32_t> get_vertsptr() const;
    bool is_empty() const { return verts.empty(); }

    void set_visiable(bool on) { set_bit_(VISIBLE, on); }
    bool is_visiable() const { return state_flags & VISIBLE; }
    void set_selected(bool on) { set_bit_(SELECTED, on); }
    bool is_selected() const { return state_flags & SELECTED; }
    void set_pickable(bool on) { set_bit_(PICKABLE, on); }
    bool is_pickable() const { return state_flags & PICKABLE; }

    bool create_gl_resource(std::function<bool(plane_node&)> f);
    bool set_delOpt_Func(std::function<bool(plane_node&)> f);

private:
    void set_bit_(uint32_t bit, bool on) { state_flags = on ? (state_flags | bit) : (state_flags & ~bit); }
};
