/*
 * Welds points by sorting records that remember their original index, then walking the sorted list
 * once. The three deduplicate functions differ only in where the points come from and where the
 * result goes: each builds records, lets weld shrink them to the distinct positions, and uses the
 * returned map to renumber corners. Vertices therefore come out sorted by position, not in input
 * order. Triangles whose corners fall together are kept.
 */
#include "trimesh/deduplicate_verts.h"

#include <algorithm>
#include <future>
#include <thread>

void parallel_sort(std::vector<Vertex>::iterator first, std::vector<Vertex>::iterator last, int threads)
{
    const auto count = last - first;
    if (threads <= 1 || count < 2) {
        std::sort(first, last);
        return;
    }
    const auto mid = first + count / 2;
    // One half goes to a task while the caller sorts the other. Larger counts halve on the way
    // down: 8 becomes 4, then 2; a count of 3 leaves 1 for each half, which is a plain sort.
    if (threads == 2) {
        auto left = std::async([first, mid] { parallel_sort(first, mid, 1); });
        std::sort(mid, last);
        left.get();
    } else {
        auto left = std::async(std::launch::async, [first, mid, threads] { parallel_sort(first, mid, threads / 2); });
        auto right = std::async(std::launch::async, [mid, last, threads] { parallel_sort(mid, last, threads / 2); });
        left.get();
        right.get();
    }
    // Merging needs both halves sorted, which is why the futures are waited for first.
    if (first != mid && mid != last) std::inplace_merge(first, mid, last);
}

namespace deduplicate_verts_funcs {

namespace {

int sort_threads()
{
    const unsigned h = std::thread::hardware_concurrency();
    return h == 0 ? 2 : int(h);
}

std::vector<Vertex> records_of(const std::vector<float>& verts, std::size_t n)
{
    std::vector<Vertex> records(n);
    for (std::size_t i = 0; i < n; ++i)
        records[i] = Vertex{verts[3 * i], verts[3 * i + 1], verts[3 * i + 2], int32_t(i)};
    return records;
}

// Sorts the records, keeps one per position at the front of the list and
// returns, for every original index, the index of its kept record.
std::vector<int> weld(std::vector<Vertex>& records)
{
    // Sorting puts equal positions side by side, so comparing with the last kept record is enough.
    // Positions A, B, A sort to A, A, B; two records are kept and the map is {0, 1, 0}.
    parallel_sort(records.begin(), records.end(), sort_threads());
    std::vector<int> map(records.size(), 0);
    std::size_t k = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Writes go to places at or before i, so record i is still intact.
        const std::size_t original = std::size_t(records[i].index);
        if (k == 0 || !records[i].same_position(records[k - 1])) records[k++] = records[i];
        map[original] = int(k - 1);
    }
    records.resize(k);
    return map;
}

void fill_vertices(trimesh::TriMesh& mesh, const std::vector<Vertex>& kept)
{
    mesh.vertices.clear();
    mesh.vertices.reserve(kept.size());
    // Marking the box invalid makes it grow from the new vertices alone.
    mesh.bbox.valid = false;
    for (const Vertex& v : kept) {
        mesh.vertices.emplace_back(v.x, v.y, v.z);
        mesh.bbox += mesh.vertices.back();
    }
}

} // namespace

trimesh::TriMesh* convert_trimesh(const std::vector<float>& verts, const std::vector<int>& indices)
{
    auto* mesh = new trimesh::TriMesh;
    // Writing i + 2 < size avoids an unsigned underflow on short lists and drops an incomplete
    // last point: 10 floats give 3 points. Nothing is welded here, and the caller owns the mesh.
    for (std::size_t i = 0; i + 2 < verts.size(); i += 3) {
        mesh->vertices.emplace_back(verts[i], verts[i + 1], verts[i + 2]);
        mesh->bbox += mesh->vertices.back();
    }
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        mesh->faces.emplace_back(indices[i], indices[i + 1], indices[i + 2]);
    return mesh;
}

trimesh::TriMesh* deduplicate_vertexs(std::vector<Vertex>& soup)
{
    for (std::size_t i = 0; i < soup.size(); ++i) soup[i].index = int32_t(i);
    // Triangles are counted before weld, which shrinks the soup. The map keeps one entry per
    // original record, so it can still be read corner by corner.
    const std::size_t triangles = soup.size() / 3;
    const std::vector<int> map = weld(soup);
    if (soup.size() <= 2) return nullptr;

    std::vector<trimesh::TriMesh::Face> faces(triangles);
    for (std::size_t i = 0; i < 3 * triangles; ++i) faces[i / 3][int(i % 3)] = map[i];
    auto* mesh = new trimesh::TriMesh;
    fill_vertices(*mesh, soup);
    mesh->faces.swap(faces);
    return mesh;
}

void deduplicate_trimesh(trimesh::TriMesh* mesh)
{
    std::vector<Vertex> records(mesh->vertices.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const trimesh::point& p = mesh->vertices[i];
        records[i] = Vertex{p[0], p[1], p[2], int32_t(i)};
    }
    const std::vector<int> map = weld(records);
    fill_vertices(*mesh, records);
    // The limit is the old vertex count, since faces still hold old indices. Corners outside it
    // have no map entry and stay as they are.
    const int n = int(map.size());
    for (trimesh::TriMesh::Face& f : mesh->faces)
        for (int k = 0; k < 3; ++k)
            if (f[k] >= 0 && f[k] < n) f[k] = map[std::size_t(f[k])];
}

bool deduplicate_mesh_verts(std::vector<float>& verts, std::vector<int>& indices, trimesh::TriMesh* mesh)
{
    // Every point needs an entry for its new index.
    const std::size_t n = verts.size() / 3;
    // Without this room the copy of the map below would run past the end of the list.
    if (indices.size() < n) indices.resize(n, 0);
    std::vector<Vertex> records = records_of(verts, n);
    const std::vector<int> map = weld(records);
    verts.resize(3 * records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        verts[3 * i] = records[i].x;
        verts[3 * i + 1] = records[i].y;
        verts[3 * i + 2] = records[i].z;
    }
    std::copy(map.begin(), map.end(), indices.begin());
    if (mesh) {
        fill_vertices(*mesh, records);
        mesh->faces.clear();
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            mesh->faces.emplace_back(indices[i], indices[i + 1], indices[i + 2]);
    }
    return true;
}

} // namespace deduplicate_verts_funcs
