#include "scene/polylines_node.h"

#include "scene/RenderPolyLineInterface.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

struct TraceSettings
{
    std::mutex mutex;
    bool enabled = false;
    std::string folder; // made once, only readable by us
    std::string last_file;
};

TraceSettings& trace_settings()
{
    static TraceSettings settings;
    return settings;
}

// A folder of our own under the system's temporary folder, so that nothing
// else can place a file or link under the trace's name.
std::string private_trace_folder(TraceSettings& s)
{
    std::error_code ec;
    if (!s.folder.empty() && std::filesystem::is_directory(s.folder, ec)) return s.folder;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return std::string();
    std::string pattern = (base / "kestrano-trace-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return std::string();
    s.folder = buffer.data();
    return s.folder;
}

} // namespace

polylines_node::polylines_node(PointLists& lines)
{
    updatePolyLines(lines);
}

polylines_node::polylines_node(PathList& paths)
{
    updatePolyTrees(paths);
}

void polylines_node::updatePolyLines(PointLists& lines)
{
    nodes.clear();
    const float scale = 1.0f / 2147483648.0f; // 2^-31
    for (const std::shared_ptr<polyline_object::Points>& points : lines) {
        auto node = std::make_shared<polyline_node>(points, false);
        const float r1 = float(std::rand()) * scale;
        const float r2 = float(std::rand()) * scale;
        const float r3 = float(std::rand()) * scale;
        node->colors[node->is_selected() ? 1 : 0] = trimesh::Vec<3, float>(r3, r2, r1);
        nodes.push_back(node);
    }
}

void polylines_node::updatePolyTrees(PathList& paths)
{
    nodes.clear();
    for (const std::shared_ptr<polyline_object::polyline_path_t>& path : paths) {
        auto node = std::make_shared<polyline_node>(path->points, false);
        node->colors[node->is_selected() ? 1 : 0] =
            path->marked ? trimesh::Vec<3, float>(1.0f, 0.0f, 0.0f) : trimesh::Vec<3, float>(0.0f, 0.0f, 1.0f);
        nodes.push_back(node);
    }
}

bool polylines_node::setPolyLineShowOnly(int index)
{
    if (unsigned(index) >= nodes.size()) return false;
    if (trace_points()) write_trace_(index);
    int i = 0;
    for (const std::shared_ptr<polyline_node>& node : nodes) {
        node->set_visiable(i == index);
        node->colors[node->is_selected() ? 1 : 0] = trimesh::Vec<3, float>(1.0f, 0.0f, 0.0f);
        ++i;
    }
    return true;
}

void polylines_node::write_trace_(int index) const
{
    TraceSettings& s = trace_settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string folder = private_trace_folder(s);
    if (folder.empty()) return;
    const std::filesystem::path target = std::filesystem::path(folder) / "watch.txt";
    const std::filesystem::path temp = std::filesystem::path(folder) / "watch.txt.part";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "polylines_node : count = " << nodes.size() << " .\n";
        int i = 0;
        for (const std::shared_ptr<polyline_node>& node : nodes) node->qdebug_points(i++ == index, out);
        out.close();
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (!ec) s.last_file = target.string();
}

void polylines_node::setPolyLineShowAll(bool visible)
{
    for (const std::shared_ptr<polyline_node>& node : nodes) node->set_visiable(visible);
}

bool polylines_node::render(RenderPolyLineInterface* r)
{
    for (const std::shared_ptr<polyline_node>& node : nodes) node->render(r);
    return true;
}

void polylines_node::set_trace_points(bool on)
{
    TraceSettings& s = trace_settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.enabled = on;
}

bool polylines_node::trace_points()
{
    TraceSettings& s = trace_settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.enabled;
}

std::string polylines_node::trace_file_path()
{
    TraceSettings& s = trace_settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.last_file;
}
