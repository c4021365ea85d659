#pragma once
// One polyline placed in the scene with a colour and display flags.

#include "scene/polyline_object.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class RenderPolyLineInterface;

class polyline_node
{
public:
    enum StateBits : uint32_t { VISIBLE = 1u << 0, SELECTED = 1u << 1, PICKABLE = 1u << 2 };

    std::shared_ptr<polyline_object> object;
    float matrices[2][16]; // kept for the renderer
    uint32_t state_flags = 0;
    std::string name;
    trimesh::Vec<3, float> colors[2]; // [0] not selected, [1] selected

    polyline_node(std::shared_ptr<polyline_object::Points> points, bool uniform);
    polyline_node(const polyline_node&) = delete;
    polyline_node& operator=(const polyline_node&) = delete;
    virtual ~polyline_node() = default;
    virtual bool render(RenderPolyLineInterface* r);

    void update_points(std::shared_ptr<polyline_object::Points> points, bool uniform);

    void set_selected(bool on) { set_bit_(SELECTED, on); }
    bool is_selected() const { return state_flags & SELECTED; }
    void set_visiable(bool on) { set_bit_(VISIBLE, on); }
    bool is_visiable() const { return state_flags & VISIBLE; }
    void set_pickable(bool on) { set_bit_(PICKABLE, on); }
    bool is_pickable() const { return state_flags & PICKABLE; }

    // Trace of the points, written only when write is set.
    void qdebug_points(bool write, std::ostream& out) const;
    static void reset_matrix(float* m);

private:
    void set_bit_(uint32_t bit, bool on) { state_flags = on ? (state_flags | bit) : (state_flags & ~bit); }
};
