#include "geometry/VertexClusterReducer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/ProgressSink.h"
#include "geometry/CollapseSurface.h"

namespace {

// Cells of twice the cluster distance: every neighbour within it lies in
// the 27 cells around a point.
constexpr float cellSize = 2 * VertexClusterReducer::clusterDistance;

long long cellKey(long long x, long long y, long long z)
{
    return (x & 0x1fffff) | ((y & 0x1fffff) << 21) | ((z & 0x1fffff) << 42);
}

long long cellOf(float v)
{
    return (long long)std::floor(v / cellSize);
}

bool within(const QVector3D& a, const QVector3D& b, float d)
{
    return std::fabs(a.x() - b.x()) <= d && std::fabs(a.y() - b.y()) <= d && std::fabs(a.z() - b.z()) <= d;
}

} // namespace

// Corners of equal coordinates are one vertex at once: they are the soup's
// own surface. Corners only near each other are joined by the merge pass.
int VertexClusterReducer::vertexOf_(const QVector3D& p)
{
    // Adding zero makes -0 and +0 one key.
    const std::array<float, 3> key = {p.x() + 0.0f, p.y() + 0.0f, p.z() + 0.0f};
    const auto found = indexOf_.emplace(key, int(vertices.size()));
    if (!found.second)
        return found.first->second;
    const int index = found.first->second;
    vertices.push_back(p);
    grid_[cellKey(cellOf(p.x()), cellOf(p.y()), cellOf(p.z()))].push_back(index);
    return index;
}

std::vector<int> VertexClusterReducer::near_(const QVector3D& p, float distance) const
{
    std::vector<int> out;
    const long long cx = cellOf(p.x()), cy = cellOf(p.y()), cz = cellOf(p.z());
    for (long long x = cx - 1; x <= cx + 1; ++x)
        for (long long y = cy - 1; y <= cy + 1; ++y)
            for (long long z = cz - 1; z <= cz + 1; ++z) {
                const auto it = grid_.find(cellKey(x, y, z));
                if (it == grid_.end())
                    continue;
                for (int i : it->second)
                    if (within(vertices[size_t(i)], p, distance))
                        out.push_back(i);
            }
    std::sort(out.begin(), out.end());
    return out;
}

void VertexClusterReducer::run(const std::vector<Triangle>& input, ProgressSink* progress)
{
    grid_.clear();
    indexOf_.clear();
    vertices.clear();
    faces.clear();
    oldCount = int(input.size());
    std::vector<std::array<int, 3>> welded;
    welded.reserve(input.size());
    int lastPercent = -1;
    for (size_t t = 0; t < input.size(); ++t) {
        const int percent = int(90.0 * double(t + 1) / double(input.size()));
        if (progress && percent != lastPercent)
            progress->setProgress(float(percent) / 100.0f);
        lastPercent = percent;
        const std::array<int, 3> f = {vertexOf_(input[t][0]), vertexOf_(input[t][1]), vertexOf_(input[t][2])};
        if (f[0] != f[1] && f[1] != f[2] && f[0] != f[2])
            welded.push_back(f);
    }
    CollapseSurface surface(std::move(welded), vertices);
    std::vector<char> merged(vertices.size(), 0);
    mergePass_(surface, merged, weldDistance, nullptr);
    if (progress)
        progress->setProgress(0.9f);
    mergePass_(surface, merged, clusterDistance, progress);
    if (progress)
        progress->setProgress(0.99f);
    keepUsedVertices_(surface.faces());
    grid_.clear();
    indexOf_.clear();
}

// The vertices the faces use, in their order; the faces renumbered.
void VertexClusterReducer::keepUsedVertices_(std::vector<std::array<int, 3>> kept)
{
    std::vector<int> renumbered(vertices.size(), -1);
    std::vector<QVector3D> used;
    for (const auto& f : kept)
        for (int v : f)
            renumbered[size_t(v)] = 0;
    for (size_t v = 0; v < vertices.size(); ++v)
        if (renumbered[v] == 0) {
            renumbered[v] = int(used.size());
            used.push_back(vertices[v]);
        }
    for (auto& f : kept)
        for (int& v : f)
            v = renumbered[size_t(v)];
    vertices = std::move(used);
    faces = std::move(kept);
}

// Each vertex, in order, takes over the later vertices within the distance
// that still stand for themselves, one merge at a time on the surface, so
// that a merge that would pinch it, tear it or turn a face over is left out;
// one left out is tried again after the others, as the merges around it can
// make it sound. The weld distance joins the copies of a corner a soup
// stores with rounding, the cluster distance then coarsens the surface.
void VertexClusterReducer::mergePass_(CollapseSurface& surface, std::vector<char>& merged, float distance,
                                      ProgressSink* progress) const
{
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (progress && i == vertices.size() / 2)
            progress->setProgress(0.95f);
        if (merged[i])
            continue;
        std::vector<int> candidates;
        for (int j : near_(vertices[i], distance))
            if (size_t(j) > i && !merged[size_t(j)])
                candidates.push_back(j);
        for (bool changed = true; changed;) {
            changed = false;
            for (int& j : candidates) {
                if (j < 0 || !surface.canMerge(int(i), j))
                    continue;
                surface.merge(int(i), j);
                merged[size_t(j)] = 1;
                j = -1;
                changed = true;
            }
        }
    }
}
