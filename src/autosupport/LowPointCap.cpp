/*
 * Builds a small graph of the mesh surface around one candidate point and measures how far that
 * surface spreads just above it. The constructor links the corners of the triangles it keeps, and
 * walk then goes breadth-first from the candidate, growing an XY extent until the surface dips,
 * the extent gets too wide or the queue runs out. A walk changes no member, so one cap can be
 * walked again with another band.
 */
#include "autosupport/LowPointCap.h"

#include "core/Box2f.h"
#include "core/Box3f.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

struct ExactPointHash
{
    size_t operator()(const QVector3D& p) const
    {
        uint32_t w[3];
        std::memcpy(w, &p, sizeof w);
        return size_t(w[0]) * 73856093u ^ size_t(w[1]) * 19349663u ^ size_t(w[2]) * 83492791u;
    }
};

struct ExactPointEqual
{
    // Compares raw bytes, as the hash does, so equal keys have equal hashes; a tolerance here
    // would break that.
    bool operator()(const QVector3D& a, const QVector3D& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
};

} // namespace

LowPointCap::LowPointCap(const QVector3D& candidate, const QVector<QVector3D>& triangles, const Box3f& box)
    : vertices{candidate}, adjacent(1)
{
    std::unordered_map<QVector3D, int, ExactPointHash, ExactPointEqual> index;
    index.emplace(candidate, 0);
    auto localIndex = [&](const QVector3D& v) {
        auto found = index.find(v);
        if (found != index.end())
            return found->second;
        const int k = int(vertices.size());
        index.emplace(v, k);
        vertices.push_back(v);
        adjacent.emplace_back();
        return k;
    };
    for (int t = 0; t + 2 < triangles.size(); t += 3) {
        const QVector3D* tri = triangles.constData() + t;
        // A triangle that crosses the box without a corner inside it is left out.
        if (!box.contains(tri[0]) && !box.contains(tri[1]) && !box.contains(tri[2]))
            continue;
        const int k[3] = {localIndex(tri[0]), localIndex(tri[1]), localIndex(tri[2])};
        for (int e = 0; e < 3; ++e) {
            adjacent[size_t(k[e])].insert(k[(e + 1) % 3]);
            adjacent[size_t(k[(e + 1) % 3])].insert(k[e]);
        }
    }
}

LowPointCap::Shape LowPointCap::walk(float band) const
{
    const QVector3D& p = vertices.front();
    const float top = p.z() + band;
    std::vector<int> queue{0};
    std::vector<char> visited(vertices.size(), 0);
    visited[0] = 1;
    std::set<std::pair<int, int>> seenEdges;
    Box2f extent;
    for (size_t at = 0; at < queue.size(); ++at) {
        const int u = queue[at];
        const QVector3D& pu = vertices[size_t(u)];
        for (int v : adjacent[size_t(u)]) {
            const QVector3D& pv = vertices[size_t(v)];
            // A neighbour level with the candidate passes. Vertices at or above top are tested
            // here but not queued, so the surface beyond them is not looked at.
            if (pv.z() < p.z())
                return Shape::dipsBelow;
            if (!seenEdges.insert({std::min(u, v), std::max(u, v)}).second)
                continue;
            if (pv.z() >= top) {
                bool addedU = false;
                if (top - pu.z() < 0.01f) {
                    extent.extend(pu.x(), pu.y());
                    addedU = true;
                }
                if (pv.z() - top < 0.01f) {
                    extent.extend(pv.x(), pv.y());
                } else if (!addedU) {
                    // Only the part of the edge below top counts. With p.z 0, band 0.15, pu.z 0.05
                    // and pv.z 0.25 the factor is 0.1 / 0.2, so the edge's midpoint is added.
                    const QVector3D x = pu + (pv - pu) * ((top - pu.z()) / (pv.z() - pu.z()));
                    extent.extend(x.x(), x.y());
                }
            } else {
                extent.extend(pv.x(), pv.y());
                if (!visited[size_t(v)]) {
                    visited[size_t(v)] = 1;
                    queue.push_back(v);
                }
            }
            if (extent.maxY - extent.minY > 1.0f || extent.maxX - extent.minX > 1.0f)
                return Shape::tooWide;
        }
    }
    return Shape::fits;
}
