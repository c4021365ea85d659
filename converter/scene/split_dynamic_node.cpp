/*
 * Builds a split preview and recolours it by face. The constructor shows the source mesh as it is;
 * each reset_faceids call then shows a freshly coloured copy, so colours from earlier calls never
 * add up.
 */
#include "scene/split_dynamic_node.h"

#include "scene/InstObjectColors.h"

split_dynamic_node::split_dynamic_node(std::shared_ptr<trimesh::TriMesh> mesh)
    : source_mesh(mesh)
{
    const std::string file = "inner_split_dynamic_node";
    meshobj = std::make_shared<mesh_object>(std::move(mesh), &file);
    nodeverts.bbox = meshobj->bbox;
    colors[0] = InstObjectColors::SUPPORT_NORMAL;
    colors[1] = InstObjectColors::SUPPORT_SELECT;
    set_visiable(true);
    set_pickable(false);
    alpha = 1.0f;
}

void split_dynamic_node::reset_faceids(std::vector<int>& face_ids)
{
    const std::vector<trimesh::point> vertices = source_mesh->vertices;
    const std::vector<trimesh::TriMesh::Face> faces = source_mesh->faces;
    const trimesh::Vec<3, float>& rest = InstObjectColors::SPLITRES_NORMAL;
    const trimesh::Vec<3, float>& cut = InstObjectColors::SPLITCUT_NORMAL;
    // Colour is stored per vertex, so an uncut face sharing a corner with a cut one also takes on
    // some of the cut colour.
    std::vector<trimesh::TriMesh::Color> colours(vertices.size(), trimesh::TriMesh::Color(rest[0], rest[1], rest[2], 1.0f));
    for (int id : face_ids) {
        // A negative id is caught too: -1 becomes a huge size_t, which at() rejects before
        // update_mesh is reached.
        const trimesh::TriMesh::Face& face = faces.at(std::size_t(id));
        for (int k = 0; k < 3; ++k)
            colours.at(std::size_t(face[k])) = trimesh::TriMesh::Color(cut[0], cut[1], cut[2], 0.3f);
    }

    auto shown = std::make_shared<trimesh::TriMesh>();
    shown->vertices = vertices;
    shown->faces = faces;
    shown->colors = std::move(colours);
    update_mesh(shown, 0);
}
