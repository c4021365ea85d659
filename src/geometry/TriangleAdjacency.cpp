/*
 * Indexes triangles by their shared edges and walks across them. build() numbers the corners by
 * position, files each triangle under its three edges, marks repeats and finally blocks crowded
 * edges; blocking comes last because it counts only unmarked triangles. The queries read this
 * state without changing it, so they can be repeated between builds.
 */
#include "geometry/TriangleAdjacency.h"

#include <cstring>

namespace {

uint64_t bitsOf(const QVector3D& p)
{
    uint32_t w[3];
    const float f[3] = {p.x(), p.y(), p.z()};
    std::memcpy(w, f, sizeof(w));
    return (uint64_t(w[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(w[1]) << 17) ^ (uint64_t(w[2]) * 0xC2B2AE3D27D4EB4Full);
}

// Compares the corners cyclically: (1, 2, 3) matches (2, 3, 1) but not (1, 3, 2), which is wound
// the other way.
bool sameRotation(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    for (int r = 0; r < 3; ++r)
        if (a[0] == b[size_t(r)] && a[1] == b[size_t((r + 1) % 3)] && a[2] == b[size_t((r + 2) % 3)])
            return true;
    return false;
}

} // namespace

uint64_t TriangleAdjacency::key_(int a, int b)
{
    return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
}

int TriangleAdjacency::vertex_(const QVector3D& p)
{
    // The hash only narrows the search; positions sharing a bucket are told apart by comparison.
    std::vector<int>& bucket = vertexBuckets_[bitsOf(p)];
    for (int v : bucket)
        if (vertices_[size_t(v)] == p)
            return v;
    bucket.push_back(int(vertices_.size()));
    vertices_.push_back(p);
    return bucket.back();
}

void TriangleAdjacency::build(const std::vector<Triangle>& triangles)
{
    vertices_.clear();
    vertexBuckets_.clear();
    triangles_.clear();
    edges_.clear();
    for (const Triangle& t : triangles)
        triangles_.push_back({vertex_(t[0]), vertex_(t[1]), vertex_(t[2])});
    marks_.assign(triangles_.size(), Free);
    for (size_t t = 0; t < triangles_.size(); ++t) {
        const auto& f = triangles_[t];
        for (int k = 0; k < 3; ++k) {
            Edge& e = edges_[key_(f[size_t(k)], f[size_t((k + 1) % 3)])];
            // tris and opposite stay parallel, and tris ascends because triangles are filed in
            // order.
            e.tris.push_back(int(t));
            e.opposite.push_back(f[size_t((k + 2) % 3)]);
        }
    }
    for (auto& entry : edges_) {
        Edge& e = entry.second;
        // The later of two repeats is marked: with distinct corners, copies 4, 7 and 9 leave 4.
        // Comparing the opposite corners first spares most rotation tests.
        for (size_t i = 0; i < e.tris.size(); ++i)
            for (size_t j = i + 1; j < e.tris.size(); ++j)
                if (marks_[size_t(e.tris[i])] != Duplicate && marks_[size_t(e.tris[j])] != Duplicate
                    && e.opposite[i] == e.opposite[j]
                    && sameRotation(triangles_[size_t(e.tris[i])], triangles_[size_t(e.tris[j])]))
                    marks_[size_t(e.tris[j])] = Duplicate;
    }
    for (auto& entry : edges_) {
        int live = 0;
        for (int t : entry.second.tris)
            live += marks_[size_t(t)] != Duplicate;
        entry.second.blocked = live > 2;
    }
}

int TriangleAdjacency::liveCount() const
{
    int n = 0;
    for (uint8_t m : marks_)
        n += m != Duplicate;
    return n;
}

std::vector<int> TriangleAdjacency::connectedFrom(int start) const
{
    std::vector<int> reached;
    if (start < 0 || size_t(start) >= triangles_.size() || marks_[size_t(start)] == Duplicate)
        return reached;
    // Starting from the marks keeps duplicates out, as only Free triangles are entered, and leaves
    // marks_ untouched.
    std::vector<uint8_t> seen(marks_);
    seen[size_t(start)] = Reached;
    reached.push_back(start);
    // reached doubles as the queue of a breadth-first walk; it grows inside the loop, hence the
    // index.
    for (size_t q = 0; q < reached.size(); ++q) {
        const auto& f = triangles_[size_t(reached[q])];
        for (int k = 0; k < 3; ++k) {
            const auto e = edges_.find(key_(f[size_t(k)], f[size_t((k + 1) % 3)]));
            if (e == edges_.end() || e->second.blocked)
                continue;
            for (int t : e->second.tris)
                if (seen[size_t(t)] == Free) {
                    seen[size_t(t)] = Reached;
                    reached.push_back(t);
                }
        }
    }
    return reached;
}
