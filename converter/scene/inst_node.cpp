/*
 * Turns the stored position, scale, rotation and mirror of a node into a local and a world matrix,
 * and hands out its mesh as raw pointers, copies or single triangles. A setter such as set_wscale
 * stores its value, resets the world box and ends in the virtual set_transform, so a derived class
 * can replace the matrix step alone. World vertices are a cache that do_freshbbox(false) rebuilds
 * from the mesh and the world matrix. The instance owns its nodes through shared pointers, so a
 * node points back with a weak one.
 */
#include "scene/inst_node.h"

#include "scene/InstObjectColors.h"
#include "scene/RenderInstInterface.h"
#include "scene/SceneMatrix.h"
#include "scene/Triangle3D.h"
#include "scene/inst_mainnode.h"
#include "scene/scene_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

using vec3 = trimesh::Vec<3, float>;

constexpr float kPlateLimit = 500.0f;
constexpr float kMatrixTol = 1e-6f;

// move_wpos is a read-check-add of the position followed by the box and
// matrix refresh; one lock keeps it whole when several threads move nodes.
std::mutex& wpos_mutex()
{
    static std::mutex m;
    return m;
}

// NaN comes out as -500, because std::max keeps its first argument when the comparison fails.
// move_wpos relies on this to reject NaN in x and y.
float clamp_plate(float v)
{
    return std::min(kPlateLimit, std::max(-kPlateLimit, v));
}

vec3 box_size(const trimesh::Box<3, float>& b)
{
    return b.valid ? b.max - b.min : vec3();
}

} // namespace

int32_t inst_node::next_pick_id_()
{
    return scene_nodes::m_pickId++;
}

inst_node::inst_node()
    : meshobj(std::make_shared<mesh_object>())
    , pick_id(next_pick_id_())
{
    reset_placement_();
    colors[0] = InstObjectColors::MAIN_NORMAl;
    colors[1] = InstObjectColors::MAIN_SELECT;
}

// Builds a new mesh object because place_from_mesh_ writes to its matrix; on a shared one that
// would disturb other nodes.
inst_node::inst_node(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& name, unsigned flags)
    : meshobj(std::make_shared<mesh_object>(std::move(mesh), &name))
    , pick_id(next_pick_id_())
{
    place_from_mesh_(flags);
    colors[0] = InstObjectColors::MAIN_NORMAl;
    colors[1] = InstObjectColors::MAIN_SELECT;
    set_visiable(true);
    alpha = 1.0f;
}

// The copy shares the mesh object but has its own placement, vertex cache and tool record. It
// belongs to no instance until set_mainnode is called, and it starts unselected.
inst_node::inst_node(const inst_node& o)
    : meshobj(o.meshobj)
    , nodeverts(o.nodeverts)
    , state_flags(o.state_flags)
    , wpos(o.wpos)
    , mirror(o.mirror)
    , wscale(o.wscale)
    , wquater(o.wquater)
    , basequater(o.basequater)
    , pick_id(next_pick_id_())
    , name(o.name)
    , type_name(o.type_name)
    , alpha(o.alpha)
{
    SceneMatrix::copy(o.local_matrix, local_matrix);
    SceneMatrix::copy(o.host_invmatrix, host_invmatrix);
    colors[0] = o.colors[0];
    colors[1] = o.colors[1];
    if (o.toolnode_info) toolnode_info = o.toolnode_info->clone();
    set_selected(false);
}

inst_node::~inst_node() = default;

std::shared_ptr<inst_node> inst_node::clone() const
{
    return std::make_shared<inst_node>(*this);
}

void inst_node::reset_placement_()
{
    SceneMatrix::identity(local_matrix);
    SceneMatrix::identity(host_invmatrix);
    SceneMatrix::identity(nodeverts.matrix);
    wpos = vec3();
    mirror = vec3(1.0f, 1.0f, 1.0f);
    wscale = vec3(1.0f, 1.0f, 1.0f);
    // Quaternions are stored as x, y, z, w although the setters take w first, so this is no
    // rotation.
    wquater = trimesh::Vec<4, float>(0.0f, 0.0f, 0.0f, 1.0f);
    basequater = wquater;
}

void inst_node::place_from_mesh_(unsigned flags)
{
    reset_placement_();
    SceneMatrix::identity(meshobj->matrix);
    meshobj->post_matrix_process(flags);
    SceneMatrix::copy(meshobj->matrix, nodeverts.matrix);
    nodeverts.bbox = meshobj->bbox;
    if (nodeverts.bbox.valid) {
        // wpos was just reset, so t is the box centre: a mesh spanning 0 to 10 puts 5 into the
        // local matrix. That equals what set_transform builds for the default placement.
        const vec3 t = nodeverts.bbox.center() + wpos;
        for (int i = 0; i < 3; ++i) local_matrix[12 + i] += t[i];
    }
}

vec3 inst_node::mesh_center_() const
{
    if (!meshobj->trimesh || !meshobj->bbox.valid) return vec3();
    return (meshobj->bbox.min + meshobj->bbox.max) / 2.0f;
}

// Only the matrices change here; callers store the values themselves. With c = 5 and scale 2 at
// position 0, a mesh point at 0 goes to -5, then -10, then -5, while the centre stays at 5.
void inst_node::set_transform(const vec3& p, const vec3& s, const trimesh::Vec<4, float>& q, const vec3& m)
{
    const vec3 c = mesh_center_();
    float local[16];
    SceneMatrix::translate_rotate_scale(p + c, q, s, local);
    // local_matrix holds no mirror, so a mirror change alone would pass the matrix test and needs
    // its own comparison.
    if (SceneMatrix::near(local, local_matrix, kMatrixTol) && m == mirror) return;
    SceneMatrix::copy(local, local_matrix);

    // World = T(p + c) * D * R * S * T(-c) * M: the mirror acts along the
    // world axes, about the box centre.
    float rs[16], world[16], tmp[16];
    SceneMatrix::translate_rotate_scale(vec3(), q, s, rs);
    SceneMatrix::diagonal(m, tmp);
    SceneMatrix::multiply(tmp, rs, world);
    SceneMatrix::translation(p + c, tmp);
    SceneMatrix::multiply(tmp, world, world);
    SceneMatrix::translation(-c, tmp);
    SceneMatrix::multiply(world, tmp, world);
    SceneMatrix::multiply(world, meshobj->matrix, nodeverts.matrix);
}

void inst_node::transform_stored_()
{
    set_transform(wpos, wscale, wquater, mirror);
}

// Clamps instead of refusing: (620, -10, 5) is stored as (500, -10, 5). z passes through
// unchanged.
void inst_node::set_wpos(float x, float y, float z)
{
    const vec3 n(clamp_plate(x), clamp_plate(y), z);
    if (n == wpos) return;
    wpos = n;
    nodeverts.resetBBox();
    transform_stored_();
}

void inst_node::move_wpos(const vec3& d)
{
    std::lock_guard<std::mutex> lock(wpos_mutex());
    const vec3 n = wpos + d;
    // An out-of-range step is dropped whole: from x = 490 a step of 20 in x moves nothing, not
    // even in y or z. z has no clamp, so NaN there needs its own test.
    if (clamp_plate(n[0]) != n[0] || clamp_plate(n[1]) != n[1] || std::isnan(n[2])) return;
    wpos += d;
    // A pure shift keeps the size of the box, so it is moved along instead of being reset.
    nodeverts.moveBBox(d);
    transform_stored_();
}

void inst_node::set_wscale(float x, float y, float z)
{
    wscale = vec3(x, y, z);
    nodeverts.resetBBox();
    transform_stored_();
}

void inst_node::set_mirror(float x, float y, float z)
{
    const vec3 m(x, y, z);
    nodeverts.resetBBox();
    // The member is set after the call, since set_transform compares m with the old mirror and
    // could otherwise return early.
    set_transform(wpos, wscale, wquater, m);
    mirror = m;
}

void inst_node::set_wquater(float w, float x, float y, float z)
{
    wquater = trimesh::Vec<4, float>(x, y, z, w);
    nodeverts.resetBBox();
    transform_stored_();
}

void inst_node::set_basequater(float w, float x, float y, float z)
{
    basequater = trimesh::Vec<4, float>(x, y, z, w);
}

// Makes the result the new base as well, so a later add_axis_rotate starts from it.
void inst_node::add_rot_wquater(float w, float x, float y, float z)
{
    const trimesh::Vec<4, float> q = SceneMatrix::quat_multiply(trimesh::Vec<4, float>(x, y, z, w), wquater);
    set_basequater(q[3], q[0], q[1], q[2]);
    set_wquater(q[3], q[0], q[1], q[2]);
}

void inst_node::set_rotaxis_angle(float ax, float ay, float az, float deg)
{
    // A zero axis gives no direction to turn about; it clears the rotation and the base together.
    if (std::fabs(ax) < 1e-6f && std::fabs(ay) < 1e-6f && std::fabs(az) < 1e-6f) {
        set_wquater(1.0f, 0.0f, 0.0f, 0.0f);
        set_basequater(1.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    wquater = SceneMatrix::quat_axis_angle(ax, ay, az, deg);
    nodeverts.resetBBox();
    transform_stored_();
}

// Turns from basequater, not from the current rotation, so repeated calls do not add up: 10 and
// then 25 degrees about one axis end at 25 from the base.
void inst_node::add_axis_rotate(float ax, float ay, float az, float deg)
{
    wquater = SceneMatrix::quat_multiply(SceneMatrix::quat_axis_angle(ax, ay, az, deg), basequater);
    nodeverts.resetBBox();
    transform_stored_();
}

void inst_node::set_matrix(const std::array<float, 16>& local, const std::array<float, 3>& flip)
{
    const vec3 c = mesh_center_();
    vec3 factors = mirror;
    bool flipped = false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(flip[std::size_t(i)]) > 1e-6f) {
            // A non-zero flip entry toggles that axis: mirror (1, 1, 1) with flip (0, 1, 0) gives
            // (1, -1, 1).
            factors[i] = -mirror[i];
            flipped = true;
        }
    if (!flipped && SceneMatrix::near(local.data(), local_matrix, kMatrixTol)) return;

    SceneMatrix::copy(local.data(), local_matrix);
    // Here the mirror acts along the object's axes, before the local matrix.
    float world[16], tmp[16];
    SceneMatrix::diagonal(factors, tmp);
    SceneMatrix::multiply(local_matrix, tmp, world);
    SceneMatrix::translation(-c, tmp);
    SceneMatrix::multiply(world, tmp, world);
    SceneMatrix::multiply(world, meshobj->matrix, nodeverts.matrix);
    nodeverts.resetBBox();
    set_matrixdirty(true);
}

void inst_node::fresh_transform_matrix()
{
    nodeverts.resetBBox();
    transform_stored_();
}

int32_t inst_node::instance_main_id_() const
{
    const std::shared_ptr<inst_mainnode> owner = mainnode.lock();
    if (!owner || !owner->main_node) return -1;
    return owner->main_node->pick_id;
}

void inst_node::set_mainnode(std::weak_ptr<inst_mainnode> owner)
{
    mainnode = std::move(owner);
    if (toolnode_info) toolnode_info->main_id = instance_main_id_();
}

void inst_node::set_mainnode(std::weak_ptr<inst_mainnode> owner, const float* host)
{
    mainnode = std::move(owner);
    // The inverse is set before the rebuild, because a set_transform override may use
    // follow_host_, which reads it.
    set_hostmatrix(host);
    transform_stored_();
    if (toolnode_info) toolnode_info->main_id = instance_main_id_();
}

void inst_node::set_hostmatrix(const float* host)
{
    SceneMatrix::invert(host, host_invmatrix);
}

void inst_node::reset_matrix(float* m)
{
    SceneMatrix::identity(m);
}

bool inst_node::host_world_matrix_(float* out) const
{
    const std::shared_ptr<inst_mainnode> owner = mainnode.lock();
    if (!owner || !owner->main_node) return false;
    SceneMatrix::copy(owner->main_node->nodeverts.matrix, out);
    return true;
}

// H * host_inv is the identity while the host stands as it did at binding, so only its later
// changes carry over: bound with the host at x = 10, a node shifts by 5 once the host is at 15.
void inst_node::follow_host_(float* world) const
{
    float host[16];
    if (host_world_matrix_(host)) {
        SceneMatrix::multiply(host, host_invmatrix, world);
        SceneMatrix::multiply(world, local_matrix, world);
    } else {
        SceneMatrix::copy(local_matrix, world);
    }
    SceneMatrix::multiply(world, meshobj->matrix, world);
}

std::shared_ptr<tool_node_info> inst_node::get_toolnode_info()
{
    // Name and type are copied when the record is made; later set_mainnode calls refresh main_id
    // alone.
    if (!toolnode_info) {
        toolnode_info = std::make_shared<tool_node_info>();
        toolnode_info->main_id = instance_main_id_();
        toolnode_info->type_name = type_name;
        toolnode_info->name = name;
    }
    return toolnode_info;
}

void inst_node::set_toolnode_info(std::shared_ptr<tool_node_info> info)
{
    // Stores a clone so that the caller's record stays separate; null clears it, and the next
    // get_toolnode_info makes a new one.
    toolnode_info = info ? info->clone() : nullptr;
}

bool inst_node::test_toolnode_info(std::shared_ptr<tool_node_info> info, bool partial) const
{
    if (!toolnode_info) return false;
    return toolnode_info->compare(std::move(info), partial);
}

trimesh::Vec<4, float> inst_node::fresh_color(const vec3&, bool)
{
    const vec3& c = colors[is_selected() ? 1 : 0];
    return trimesh::Vec<4, float>(c[0], c[1], c[2], alpha);
}

bool inst_node::render(RenderInstInterface* r)
{
    return r->render_node(*this);
}

std::string inst_node::get_filename() const
{
    return meshobj->getFileName();
}

vec3 inst_node::get_wscale_bound(vec3* size) const
{
    if (size && meshobj->trimesh) *size = box_size(nodeverts.bbox);
    return wscale;
}

vec3 inst_node::get_wscale_objmesh_bound(vec3* size) const
{
    if (size && meshobj->trimesh) *size = box_size(meshobj->bbox);
    return wscale;
}

void inst_node::do_freshbbox(bool only_box)
{
    if (only_box) {
        nodeverts.freshbbox();
        return;
    }
    nodeverts.freshOriginVerts(meshobj->trimesh, nodeverts.matrix);
    set_matrixdirty(false);
}

// Needs a mesh. The view points into the cache and the mesh and owns neither, so it is valid until
// either is resized or released. Three floats per vertex: 8 vertices make 24.
mesh_triverts_ptr inst_node::getTriVerts()
{
    trimesh::TriMesh& mesh = *meshobj->trimesh;
    nodeverts.verts.resize(3 * mesh.vertices.size(), 0.0f);
    mesh_triverts_ptr view;
    view.verts = nodeverts.verts.data();
    view.nverts = int32_t(mesh.vertices.size());
    view.faces = mesh.faces.empty() ? nullptr : &mesh.faces[0][0];
    view.nfaces = int32_t(mesh.faces.size());
    return view;
}

mesh_triverts_constptr inst_node::getTriVertTexs() const
{
    const trimesh::TriMesh& mesh = *meshobj->trimesh;
    mesh_triverts_constptr view;
    view.verts = nodeverts.verts.data();
    view.nverts = int32_t(nodeverts.verts.size() / 3);
    view.faces = mesh.faces.empty() ? nullptr : &mesh.faces[0][0];
    view.nfaces = int32_t(mesh.faces.size());
    view.vcolors = mesh.colors.empty() ? nullptr : &mesh.colors[0][0];
    view.texcoords = mesh.texcoords.empty() ? nullptr : &mesh.texcoords[0][0];
    // An odd number of mirrored axes turns the faces inside out.
    const int mirrored = int(mirror[0] == -1.0f) + int(mirror[1] == -1.0f) + int(mirror[2] == -1.0f);
    // Two mirrored axes cancel out: (-1, -1, 1) counts 2 and keeps the winding, (-1, 1, 1) counts
    // 1 and does not.
    view.keep_winding = (mirrored % 2) == 0;
    return view;
}

bool inst_node::copyTriVerts(std::vector<float>& v, std::vector<int>& f) const
{
    v = nodeverts.verts;
    f.clear();
    const trimesh::TriMesh& mesh = *meshobj->trimesh;
    f.reserve(3 * mesh.faces.size());
    for (const trimesh::TriMesh::Face& face : mesh.faces)
        for (int k = 0; k < 3; ++k) f.push_back(face[k]);
    return !nodeverts.verts.empty();
}

int inst_node::get_triface(int index, std::shared_ptr<Triangle3D> tri) const
{
    const std::shared_ptr<trimesh::TriMesh>& mesh = meshobj->trimesh;
    if (!mesh) return -1;
    if (index < 0 || std::size_t(index) >= mesh->faces.size()) return -2;

    tri->face_id = index;
    const trimesh::TriMesh::Face& face = mesh->faces[std::size_t(index)];
    for (int k = 0; k < 3; ++k) tri->verts[k] = mesh->vertices.at(std::size_t(face[k]));
    const Triangle3D moved = Triangle3D::Transform(tri.get(), nodeverts.matrix, true);
    tri->normal = moved.normal;
    for (int k = 0; k < 3; ++k) tri->verts[k] = moved.verts[k];

    vec3 n = trimesh::cross(tri->verts[1] - tri->verts[0], tri->verts[2] - tri->verts[0]);
    // A triangle without area has no normal, so it gets +z.
    tri->normal = trimesh::len(n) == 0.0f ? vec3(0.0f, 0.0f, 1.0f) : trimesh::normalize(n);
    return index;
}

void inst_node::update_mesh(std::shared_ptr<trimesh::TriMesh> mesh, unsigned flags)
{
    const std::string file = meshobj->filename;
    meshobj = std::make_shared<mesh_object>(std::move(mesh), &file);
    // With flags 0 only the mesh object is exchanged and the placement stays; other values reset
    // position, scale, rotation and mirror. Clones keep the old mesh object.
    if (flags == 0) return;
    place_from_mesh_(flags);
}
