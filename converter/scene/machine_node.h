#pragma once
// The build plate: a copy of the printer model row and the meshes that show
// the plate (slab, frame between print and LCD area, label tab, label).

#include "driver/MachineLcd.h"
#include "scene/inst_node.h"
#include "trimesh/TriMesh.h"

#include <list>
#include <memory>
#include <vector>

class RenderMachineInterface;

// Places vertices 2 mm beyond the middle of the LCD area's lower edge, or,
// for a portrait LCD (w < h), turned a quarter and beyond its right edge.
void transf_machine_verts(std::vector<trimesh::Vec<3, float>>& verts, float w, float h);

class machine_node
{
public:
    MachineLcd machine;
    bool changed = true; // set with the row, cleared when the meshes are rebuilt
    std::list<std::shared_ptr<inst_node>> plat_nodes;

    machine_node();
    explicit machine_node(const MachineLcd& row);
    machine_node(const machine_node&) = delete;
    machine_node& operator=(const machine_node&) = delete;
    virtual ~machine_node();
    virtual bool render(RenderMachineInterface* r);

    void set_machine(const MachineLcd& row);
    std::shared_ptr<trimesh::TriMesh> create_machine_platbase();
    std::shared_ptr<trimesh::TriMesh> create_machine_platouter();
    std::shared_ptr<trimesh::TriMesh> create_machine_front();
    // size: the label's x and y extent, both non-zero.
    void fitscale_machine_objs(std::shared_ptr<trimesh::TriMesh> label, const trimesh::Vec<2, float>& size);
    void create_machine_objs(std::shared_ptr<trimesh::TriMesh> label, const trimesh::Vec<2, float>& size);

    // The LCD area in millimetres.
    float lcd_width() const;
    float lcd_height() const;
};
