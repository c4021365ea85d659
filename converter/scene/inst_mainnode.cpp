#include "scene/inst_mainnode.h"

#include "scene/RenderInstInterface.h"
#include "scene/SceneBoxes.h"
#include "scene/SceneMatrix.h"
#include "scene/merge_meshes_funcs.h"


namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

inst_mainnode::inst_mainnode(const inst_mainnode& other)
    : std::enable_shared_from_this<inst_mainnode>()
    , bbox(other.bbox)
    , state_flags(other.state_flags)
{
    if (other.main_node) main_node = other.main_node->clone();
    for (const auto& node : other.sub_nodes->nodes) sub_nodes->push_back(node->clone());
    for (const auto& node : other.supp_nodes->nodes) supp_nodes->push_back(node->clone());
}

inst_mainnode::~inst_mainnode()
{
    sub_nodes->clear();
    supp_nodes->clear();
    supp_nodes.reset();
    sub_nodes.reset();
    main_node.reset();
}

std::shared_ptr<inst_mainnode> inst_mainnode::clone() const
{
    auto copy = std::make_shared<inst_mainnode>(*this);
    const std::weak_ptr<inst_mainnode> self = copy;
    copy->for_each_node_([&](inst_node& node) { node.set_mainnode(self); });
    return copy;
}

template <class F>
void inst_mainnode::for_each_node_(F f) const
{
    if (main_node) f(*main_node);
    for (const auto& node : sub_nodes->nodes) f(*node);
    for (const auto& node : supp_nodes->nodes) f(*node);
}

std::weak_ptr<inst_mainnode> inst_mainnode::self_()
{
    return std::weak_ptr<inst_mainnode>(shared_from_this());
}

template <class T>
void inst_mainnode::attach_(const std::shared_ptr<T>& node, nodelist<T>& list, const std::string* name)
{
    const std::weak_ptr<inst_mainnode> self = self_();
    float host[16];
    // Without a main node the node is placed as if its host were the identity.
    if (main_node) SceneMatrix::copy(main_node->nodeverts.matrix, host);
    else SceneMatrix::identity(host);
    node->set_mainnode(self, host);
    node->set_pickable(true);
    if (name) node->name = *name;
    list.push_back(node);
    bbox += node->nodeverts.bbox;
}

std::shared_ptr<inst_node> inst_mainnode::add_main(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& name,
                                                   unsigned flags)
{
    auto node = std::make_shared<inst_node>(std::move(mesh), name, flags);
    node->type_name = "inst_main_node";
    node->set_mainnode(self_());
    node->set_pickable(true);
    main_node = node;
    bbox += node->nodeverts.bbox;
    return node;
}

void inst_mainnode::add_mesh(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& type)
{
    attach_(std::make_shared<maininst_subnode>(std::move(mesh), type, 0u), *sub_nodes, nullptr);
}

std::shared_ptr<support_node> inst_mainnode::add_support(std::shared_ptr<trimesh::TriMesh> mesh, const std::string& name)
{
    auto node = std::make_shared<support_node>(std::move(mesh), name, 0u);
    attach_(node, *supp_nodes, &name);
    return node;
}

void inst_mainnode::add_support(std::shared_ptr<support_node> node, const std::string& name)
{
    node->type_name = "support_node";
    attach_(node, *supp_nodes, &name);
}

void inst_mainnode::add_support_node(std::shared_ptr<support_node> node, const std::string& type)
{
    node->type_name = type;
    attach_(node, *supp_nodes, &type);
}

void inst_mainnode::change_main(std::shared_ptr<trimesh::TriMesh> mesh, unsigned flags)
{
    sub_nodes->clear();
    supp_nodes->clear();
    if (!main_node) return;
    main_node->update_mesh(std::move(mesh), flags);
    bbox = main_node->nodeverts.bbox;
}

bool inst_mainnode::has_type(const std::string& text) const
{
    for (const auto& node : sub_nodes->nodes)
        if (contains(node->type_name, text)) return true;
    for (const auto& node : supp_nodes->nodes)
        if (contains(node->type_name, text)) return true;
    return false;
}

int inst_mainnode::filter_node_func(std::function<int(inst_node&)> f)
{
    int sum = 0;
    for (const auto& node : sub_nodes->nodes) sum += f(*node);
    for (const auto& node : supp_nodes->nodes) sum += f(*node);
    return sum;
}

int inst_mainnode::filter_minstnode_func(std::function<int(inst_node&)> f)
{
    int sum = main_node ? f(*main_node) : 0;
    for (const auto& node : sub_nodes->nodes) sum += f(*node);
    return sum;
}

int inst_mainnode::filter_suppnode_func(std::function<int(support_node&)> f)
{
    int sum = 0;
    for (const auto& node : supp_nodes->nodes) sum += f(*node);
    return sum;
}

int inst_mainnode::check_suppnode_func(std::function<bool(support_node&)> pred, bool first_only)
{
    return supp_nodes->check_filter_node(std::move(pred), first_only);
}

std::shared_ptr<inst_node> inst_mainnode::findPickId(int id) const
{
    if (main_node && main_node->pick_id == id) return main_node;
    for (const auto& node : sub_nodes->nodes)
        if (node->pick_id == id) return node;
    for (const auto& node : supp_nodes->nodes)
        if (node->pick_id == id) return node;
    return nullptr;
}

void inst_mainnode::set_selected(bool on)
{
    for_each_node_([on](inst_node& node) { node.set_selected(on); });
}

void inst_mainnode::set_visiable(bool on)
{
    for_each_node_([on](inst_node& node) { node.set_visiable(on); });
}

void inst_mainnode::assign_basequater()
{
    for_each_node_([](inst_node& node) {
        const trimesh::Vec<4, float> q = node.wquater;
        node.set_basequater(q[3], q[0], q[1], q[2]);
    });
}

void inst_mainnode::follow_main_()
{
    for (const auto& node : sub_nodes->nodes) node->fresh_transform_matrix();
    for (const auto& node : supp_nodes->nodes) node->fresh_transform_matrix();
}

void inst_mainnode::set_basequater(float w, float x, float y, float z)
{
    if (main_node) main_node->set_basequater(w, x, y, z);
    follow_main_();
}

void inst_mainnode::set_wquater(float w, float x, float y, float z)
{
    if (main_node) main_node->set_wquater(w, x, y, z);
    follow_main_();
}

void inst_mainnode::set_rotaxis_angle(float ax, float ay, float az, float deg)
{
    if (main_node) main_node->set_rotaxis_angle(ax, ay, az, deg);
    follow_main_();
}

void inst_mainnode::add_axis_rotate(float ax, float ay, float az, float deg)
{
    if (main_node) main_node->add_axis_rotate(ax, ay, az, deg);
    follow_main_();
}

void inst_mainnode::add_rot_wquater(float w, float x, float y, float z)
{
    if (main_node) main_node->add_rot_wquater(w, x, y, z);
    follow_main_();
}

void inst_mainnode::set_wscale(float x, float y, float z)
{
    if (main_node) main_node->set_wscale(x, y, z);
    follow_main_();
}

void inst_mainnode::move_wpos(float x, float y, float z)
{
    const trimesh::Vec<3, float> d(x, y, z);
    if (main_node) main_node->move_wpos(d);
    follow_main_();
    bbox = SceneBoxes::translated(bbox, d);
}

void inst_mainnode::set_mirror(float x, float y, float z)
{
    for_each_node_([=](inst_node& node) { node.set_mirror(x, y, z); });
}

void inst_mainnode::do_freshbbox(bool only_box)
{
    bbox.valid = false;
    for_each_node_([&](inst_node& node) {
        node.do_freshbbox(only_box);
        bbox += node.nodeverts.bbox;
    });
}

void inst_mainnode::do_onplatform()
{
    move_wpos(0.0f, 0.0f, -bbox.min[2]);
    do_freshbbox(true);
    set_onplatform(false);
}

inst_mainnode::ToolRecords inst_mainnode::del_type_node(const std::string& text)
{
    return del_type_node([text](const inst_node& node) { return contains(node.type_name, text); });
}

inst_mainnode::ToolRecords inst_mainnode::del_type_node(std::function<bool(const inst_node&)> pred)
{
    trimesh::Box<3, float> box;
    if (main_node) box = main_node->nodeverts.bbox;
    ToolRecords records = sub_nodes->del_filter_node<const inst_node>(pred, false);
    box += sub_nodes->bbox;
    ToolRecords supports = supp_nodes->del_filter_node<const inst_node>(pred, false);
    box += supp_nodes->bbox;
    records.insert(records.end(), supports.begin(), supports.end());
    set_bbox(box);
    return records;
}

inst_mainnode::ToolRecords inst_mainnode::del_type_suppnode(std::function<bool(support_node&)> pred, bool first_only)
{
    trimesh::Box<3, float> box;
    if (main_node) box = main_node->nodeverts.bbox;
    box += sub_nodes->bbox;
    ToolRecords records = supp_nodes->del_filter_node<support_node>(std::move(pred), first_only);
    box += supp_nodes->bbox;
    set_bbox(box);
    return records;
}

inst_mainnode::BoxHits inst_mainnode::clipper_bbox(const trimesh::Box<3, float>& box) const
{
    auto nodes = std::make_shared<nodelist<inst_node>>();
    auto supports = std::make_shared<nodelist<support_node>>();
    if (main_node && SceneBoxes::overlaps(box, main_node->nodeverts.bbox)) nodes->push_back(main_node);
    for (const auto& node : sub_nodes->nodes)
        if (SceneBoxes::overlaps(box, node->nodeverts.bbox)) nodes->push_back(node);
    for (const auto& node : supp_nodes->nodes)
        if (SceneBoxes::overlaps(box, node->nodeverts.bbox)) supports->push_back(node);
    return BoxHits(nodes, supports);
}

std::shared_ptr<trimesh::TriMesh> inst_mainnode::get_mainmesh(unsigned mask)
{
    if (!main_node) return nullptr;
    auto mesh = std::make_shared<trimesh::TriMesh>();
    if ((mask & 1u) && main_node->type_name == "inst_main_node")
        merge_meshes_funcs::pushToTriMesh(mesh, main_node->getTriVertTexs());
    for (const auto& node : sub_nodes->nodes) {
        if ((mask & 2u) && node->type_name == "hollow_node") merge_meshes_funcs::pushToTriMesh(mesh, node->getTriVertTexs());
        if ((mask & 4u) && node->type_name == "text_node") merge_meshes_funcs::pushToTriMesh(mesh, node->getTriVertTexs());
    }
    if (mask & 8u)
        for (const auto& node : supp_nodes->nodes) merge_meshes_funcs::pushToTriMesh(mesh, node->getTriVertTexs());
    return mesh;
}

std::string inst_mainnode::getIdString() const
{
    return main_node ? main_node->get_filename() : std::string("error_empty_main");
}

bool inst_mainnode::is_selected() const
{
    return main_node && main_node->is_selected();
}

bool inst_mainnode::render(const RenderMainNodeFuncObj& funcs)
{
    if (RenderInstInterface* r = funcs.inst_render) {
        r->begin_render();
        if (main_node) r->render_node(*main_node);
        for (const auto& node : sub_nodes->nodes) r->render_node(*node);
        r->end_render();
    }
    if (RenderInstInterface* r = funcs.supp_render) {
        r->begin_render();
        for (const auto& node : supp_nodes->nodes) r->render_node(*node);
        r->end_render();
    }
    return true;
}
