/*
 * Refines a triangle mesh and then displaces its vertices. run() merges equal corners into indexed
 * vertices, cuts the long edges into chains of points, splits the triangles along those chains and
 * hands over to displace_(). Both triangles on an edge look up the same chain, which keeps them
 * joined. Split triangles are flagged in replaced_ instead of erased, so indices held in origin_
 * and faceNormals_ stay valid.
 */
#include "geometry/SurfaceBlur.h"

#include <QVector3D>

#include <cmath>
#include <cstring>
#include <deque>

#include "core/ProgressSink.h"

namespace {

// The smaller index goes in the upper half, so both directions of an edge give one key: (7, 3) and
// (3, 7) both pack as 3 above 7.
uint64_t blurEdgeKey(int a, int b)
{
    return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
}

uint64_t blurBitsOf(const QVector3D& p)
{
    // Exact bytes, folded: collisions are told apart by comparing positions.
    uint32_t w[3];
    const float f[3] = {p.x(), p.y(), p.z()};
    std::memcpy(w, f, sizeof(w));
    return (uint64_t(w[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(w[1]) << 21) ^ (uint64_t(w[2]) * 0xC2B2AE3D27D4EB4Full);
}

} // namespace

SurfaceBlur::SurfaceBlur(float stepLength, float outwardOffset, float inwardOffset)
    : step_(stepLength), stepSquared_(stepLength * stepLength), outward_(outwardOffset), inward_(inwardOffset)
{
}

int SurfaceBlur::addVertex_(const QVector3D& p)
{
    uint64_t key = blurBitsOf(p);
    for (;;) {
        const auto it = vertexOfBits_.find(key);
        if (it == vertexOfBits_.end())
            break;
        if (vertices_[size_t(it->second)] == p)
            return it->second;
        // Another position holds this key, so the next one is tried. Lookups walk the same run of
        // keys, which works because entries are never removed.
        ++key;
    }
    vertexOfBits_.emplace(key, int(vertices_.size()));
    vertices_.push_back(p);
    return int(vertices_.size()) - 1;
}

void SurfaceBlur::addEdge_(int a, int b)
{
    const uint64_t key = blurEdgeKey(a, b);
    // edgeKeys_ gets an edge only on its first insertion, so displace_() later lists each
    // neighbour once.
    if (edgeIndex_.emplace(key, int(edgeKeys_.size())).second)
        edgeKeys_.push_back(key);
}

// Keeps triangles_, origin_ and replaced_ parallel. The origin is -1 for an input triangle, and
// for a piece the index of the input triangle whose normal it takes.
void SurfaceBlur::addTriangle_(int a, int b, int c, int origin)
{
    triangles_.push_back({a, b, c});
    origin_.push_back(origin);
    replaced_.push_back(0);
    addEdge_(a, b);
    addEdge_(b, c);
    addEdge_(c, a);
}

void SurfaceBlur::subdivide_(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    // Copied, not referenced, because the push_back below can move the vertex storage.
    const QVector3D pa = vertices_[size_t(a)];
    const QVector3D d = vertices_[size_t(b)] - pa;
    if (d.lengthSquared() <= stepSquared_)
        return;
    // Rounding down and adding one keeps segments within the step: length 2.5 with step 1 gives 3
    // segments, with inner points at 1/3 and 2/3.
    const int n = int(d.length() / step_) + 1;
    std::vector<int> points{a};
    for (int j = 1; j < n; ++j) {
        // Never merged with an existing vertex: the inner points are new.
        vertices_.push_back(pa + d * (float(j) / float(n)));
        points.push_back(int(vertices_.size()) - 1);
    }
    points.push_back(b);
    edgePoints_[blurEdgeKey(a, b)] = std::move(points);
}

// Chains are stored from the lower vertex index, so a side walked the other way starts at the last
// position and runs down to 0. The pointer into edgePoints_ survives later insertions, since
// unordered_map does not move its elements; split_() relies on that while it adds chains.
SurfaceBlur::Side SurfaceBlur::sideOf_(int u, int v) const
{
    Side side;
    const auto it = edgePoints_.find(blurEdgeKey(u, v));
    if (it == edgePoints_.end()) {
        side.a = u;
        side.b = v;
        return side;
    }
    const int last = int(it->second.size()) - 1;
    side.points = &it->second;
    side.from = it->second.front() == u ? 0 : last;
    side.to = side.from == 0 ? last : 0;
    return side;
}

// The sides must run head to tail around the triangle. Each call cuts one chain in two and
// recurses until every side is a single segment.
void SurfaceBlur::split_(const Side sides[3], int origin)
{
    int chosen = -1;
    for (int k = 0; k < 3; ++k)
        if (sides[k].span() > 1 && (chosen < 0 || sides[k].span() > sides[chosen].span()))
            chosen = k;
    if (chosen < 0) {
        addTriangle_(sides[0].start(), sides[1].start(), sides[2].start(), origin);
        return;
    }
    const Side& c = sides[chosen];
    const Side& before = sides[(chosen + 2) % 3];
    const Side& after = sides[(chosen + 1) % 3];
    // A span above 1 puts the middle strictly between the ends, so both halves shrink: positions 0
    // to 3 split at 1 into spans of 1 and 2.
    const int midPos = (c.from + c.to) / 2;
    const int m = (*c.points)[size_t(midPos)];
    // The start of the side before the chosen one is the corner opposite the cut.
    const int f = before.start();
    // The new inner edge must have its chain before sideOf_() looks it up. Both halves then use
    // the same points, in opposite directions, which also preserves the winding.
    subdivide_(m, f);
    Side firstHalf = c, secondHalf = c;
    firstHalf.to = midPos;
    secondHalf.from = midPos;
    const Side one[3] = {before, firstHalf, sideOf_(m, f)};
    split_(one, origin);
    const Side two[3] = {sideOf_(f, m), secondHalf, after};
    split_(two, origin);
}

void SurfaceBlur::run(const std::vector<Triangle>& input, ProgressSink* progress)
{
    for (const Triangle& t : input) {
        const int a = addVertex_(t[0]), b = addVertex_(t[1]), c = addVertex_(t[2]);
        // Corners that merged into one vertex leave no area, and so no normal.
        if (a == b || b == c || a == c)
            continue;
        addTriangle_(a, b, c, -1);
    }
    if (progress)
        progress->setProgress(0.71f);
    // split_() appends pieces to triangles_, so the loops over the input stop at this count.
    const size_t initialCount = triangles_.size();
    for (size_t t = 0; t < initialCount; ++t) {
        const auto& f = triangles_[t];
        const QVector3D n = QVector3D::crossProduct(vertices_[size_t(f[1])] - vertices_[size_t(f[0])],
                                                    vertices_[size_t(f[2])] - vertices_[size_t(f[0])]);
        faceNormals_.push_back(n.normalized());
    }
    const std::vector<uint64_t> initialEdges = edgeKeys_;
    for (uint64_t key : initialEdges)
        subdivide_(int(key >> 32), int(key & 0xffffffffu));
    if (progress)
        progress->setProgress(0.84f);
    for (size_t t = 0; t < initialCount; ++t) {
        // A copy, since split_() grows triangles_ and could leave a reference dangling.
        const std::array<int, 3> f = triangles_[t];
        bool longEdge = false;
        for (int k = 0; k < 3; ++k)
            longEdge = longEdge
                       || (vertices_[size_t(f[size_t((k + 1) % 3)])] - vertices_[size_t(f[size_t(k)])]).lengthSquared()
                              > stepSquared_;
        if (!longEdge)
            continue;
        replaced_[t] = 2;
        const Side sides[3] = {sideOf_(f[0], f[1]), sideOf_(f[1], f[2]), sideOf_(f[2], f[0])};
        split_(sides, int(t));
    }
    if (progress)
        progress->setProgress(0.98f);
    displace_();
    result.clear();
    for (size_t t = 0; t < triangles_.size(); ++t)
        if (!replaced_[t])
            result.push_back({vertices_[size_t(triangles_[t][0])], vertices_[size_t(triangles_[t][1])],
                              vertices_[size_t(triangles_[t][2])]});
}

void SurfaceBlur::displace_()
{
    // Sums unit normals, so each triangle at a vertex weighs the same whatever its area.
    std::vector<QVector3D> normals(vertices_.size());
    for (size_t t = 0; t < triangles_.size(); ++t) {
        if (replaced_[t])
            continue;
        const QVector3D& n = faceNormals_[size_t(origin_[t] < 0 ? int(t) : origin_[t])];
        for (int v : triangles_[t])
            normals[size_t(v)] += n;
    }
    std::vector<std::vector<int>> neighbours(vertices_.size());
    for (uint64_t key : edgeKeys_) {
        const int a = int(key >> 32), b = int(key & 0xffffffffu);
        neighbours[size_t(a)].push_back(b);
        neighbours[size_t(b)].push_back(a);
    }
    // Alternate: every vertex labelled 0 gives its neighbours 1.
    std::vector<int8_t> label(vertices_.size(), -1);
    std::deque<int> queue;
    // Restarting at each unlabelled vertex covers separate parts of the mesh.
    for (size_t start = 0; start < vertices_.size(); ++start) {
        if (label[start] != -1)
            continue;
        label[start] = 0;
        for (int n : neighbours[start]) {
            label[size_t(n)] = 1;
            queue.push_back(n);
        }
        while (!queue.empty()) {
            const int v = queue.front();
            queue.pop_front();
            for (int n : neighbours[size_t(v)]) {
                if (label[size_t(n)] != -1)
                    continue;
                // An unlabelled vertex has no neighbour labelled 0, because labelling a vertex 0
                // labels all its neighbours 1 at once. Two 0s are therefore never adjacent, while
                // two 1s can be: a lone triangle gets 0, 1, 1. The queue holds only vertices
                // labelled 1.
                label[size_t(n)] = 0;
                for (int m : neighbours[size_t(n)]) {
                    label[size_t(m)] = 1;
                    queue.push_back(m);
                }
            }
        }
    }
    for (size_t v = 0; v < vertices_.size(); ++v) {
        // A vertex without live triangles has a zero sum, which normalizes to zero, so it stays
        // put.
        const QVector3D n = normals[v].normalized();
        vertices_[v] += label[v] == 0 ? n * outward_ : -n * inward_;
    }
}
