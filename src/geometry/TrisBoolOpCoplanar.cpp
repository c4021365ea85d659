// Faces of the two meshes that lie in one plane and overlap there. Left as
// they are, the crossings inside the shared plane have no side to either
// mesh, and the classes spread wrongly from them. Both faces are cut along
// each other's edges instead, so that the part they share is made of the same
// triangles in both meshes: such a triangle is kept or dropped by the class
// tables from whether the two meshes face the same way there.
#include "geometry/ParallelTasks.h"
#include "geometry/TrisBoolOp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "core/printerHelper.h"
#include "core/ReleaseStorage.h"
#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelSort.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpTri.h"
#include "geometry/UntouchedHugePageAllocator.h"

namespace {

// The plane of a triangle, its normal reduced by the common divisor and
// turned to a fixed sign, and its distance from the origin along it.
using PlaneKey = std::array<int64_t, 5>;

// A triangle of one mesh by the plane it lies in.
struct PlanarTriangle
{
    uint8_t mesh = 0;
    PlaneKey key{};
    int tri = -1;

    bool operator<(const PlanarTriangle& other) const
    {
        if (mesh != other.mesh)
            return mesh < other.mesh;
        return key != other.key ? key < other.key : tri < other.tri;
    }
};

int64_t gcd64(int64_t a, int64_t b)
{
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

PlaneKey planeKey(const int64_t* normal, const Vec3i& corner)
{
    int64_t n[3] = {normal[0], normal[1], normal[2]};
    const int64_t divisor = gcd64(gcd64(n[0], n[1]), n[2]);
    const int64_t first = n[0] != 0 ? n[0] : (n[1] != 0 ? n[1] : n[2]);
    const int64_t scaled = first < 0 ? -divisor : divisor;
    for (int64_t& c : n)
        c /= scaled;
    const __int128 d = __int128(n[0]) * corner.x + __int128(n[1]) * corner.y + __int128(n[2]) * corner.z;
    return {n[0], n[1], n[2], int64_t(d >> 64), int64_t(uint64_t(d))};
}

// Points of the plane seen along the normal's largest component.
struct Flat
{
    int64_t x;
    int64_t y;
};

int dominantAxis(const int64_t* n)
{
    const int64_t ax = std::llabs(n[0]), ay = std::llabs(n[1]), az = std::llabs(n[2]);
    return ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
}

Flat flatten(const Vec3i& p, int axis)
{
    return axis == 0 ? Flat{p.y, p.z} : (axis == 1 ? Flat{p.z, p.x} : Flat{p.x, p.y});
}

__int128 turn(const Flat& a, const Flat& b, const Flat& c)
{
    return __int128(b.x - a.x) * (c.y - a.y) - __int128(b.y - a.y) * (c.x - a.x);
}

int sign(__int128 v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// p on the segment ab, strictly between its ends.
bool insideSegment(const Flat& p, const Flat& a, const Flat& b)
{
    if (turn(a, b, p) != 0)
        return false;
    const __int128 fromA = __int128(p.x - a.x) * (b.x - a.x) + __int128(p.y - a.y) * (b.y - a.y);
    const __int128 fromB = __int128(p.x - b.x) * (a.x - b.x) + __int128(p.y - b.y) * (a.y - b.y);
    return fromA > 0 && fromB > 0;
}

bool inClosedTriangle(const Flat& p, const Flat* t)
{
    const int winding = sign(turn(t[0], t[1], t[2]));
    for (int k = 0; k < 3; ++k)
        if (sign(turn(t[k], t[(k + 1) % 3], p)) * winding < 0)
            return false;
    return true;
}

bool boxesMeet(const Flat* a, int countA, const Flat* b, int countB)
{
    auto range = [](const Flat* p, int count, bool y, int64_t& lo, int64_t& hi) {
        lo = hi = y ? p[0].y : p[0].x;
        for (int i = 1; i < count; ++i) {
            lo = std::min(lo, y ? p[i].y : p[i].x);
            hi = std::max(hi, y ? p[i].y : p[i].x);
        }
    };
    for (bool y : {false, true}) {
        int64_t alo, ahi, blo, bhi;
        range(a, countA, y, alo, ahi);
        range(b, countB, y, blo, bhi);
        if (std::max(alo, blo) > std::min(ahi, bhi))
            return false;
    }
    return true;
}

uint64_t hashOf(const PlaneKey& key)
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int64_t word : key) {
        h ^= uint64_t(word);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h;
}

// The triangles of A and B on planes that the other mesh has a triangle on
// too, in their order, of triangles 0 .. count - 1 that ofOneMesh(i) takes
// and planar(i) gives keyed. Most planes are one mesh's alone: found by a
// hash of the key, they are left out before the sorting by key. A key costs
// more than the rest, so no list of all of them is kept: only those of the
// few triangles whose hash another has, and of those kept, are made again.
template <typename OfOneMesh, typename Planar>
std::vector<PlanarTriangle> onSharedPlanes(size_t count, const OfOneMesh& ofOneMesh, const Planar& planar)
{
    struct Hashed
    {
        uint64_t hash;
        uint32_t index;
        bool operator<(const Hashed& o) const { return hash != o.hash ? hash < o.hash : index < o.index; }
    };
    // Each item written on the threads before it is read: left for them to touch.
    std::vector<Hashed, UntouchedHugePageAllocator<Hashed>> hashed(count);
    hashed.resize(ParallelFirstUse::gatherInOrder(count, ofOneMesh, [&](size_t at, size_t i) {
        hashed[at] = {hashOf(planar(i).key), uint32_t(i)};
    }));
    int bits = 1;
    while (bits < 40 && (size_t(1) << bits) < hashed.size())
        ++bits;
    ParallelSort::sortByBuckets(hashed, size_t(1) << bits, [bits](const Hashed& h) { return size_t(h.hash >> (64 - bits)); });
    std::vector<char> shared(count, 0);
    const auto sameHash = [&hashed](size_t a, size_t b) { return hashed[a].hash == hashed[b].hash; };
    ParallelChunks::run(hashed.size(), [&](size_t, size_t begin, size_t end) {
        std::vector<PlanarTriangle> run;
        ParallelFirstUse::forRunsStartingIn(begin, end, hashed.size(), sameHash, [&](size_t head, size_t last) {
            if (last - head < 2)
                return;
            run.clear();
            for (size_t a = head; a < last; ++a)
                run.push_back(planar(hashed[a].index));
            for (size_t a = 0; a < run.size(); ++a)
                for (size_t b = 0; b < run.size() && !shared[hashed[head + a].index]; ++b)
                    shared[hashed[head + a].index] = run[a].mesh != run[b].mesh && run[a].key == run[b].key;
        });
    });
    std::vector<PlanarTriangle> planes(size_t(std::count(shared.begin(), shared.end(), char(1))));
    ParallelFirstUse::gatherInOrder(
        count, [&shared](size_t i) { return shared[i] != 0; }, [&](size_t at, size_t i) { planes[at] = planar(i); });
    return planes;
}

// The faces of A and of B on one plane, and whether any of them meet there.
struct SharedPlane
{
    std::vector<int> fromA;
    std::vector<int> fromB;
    bool meets;
};

} // namespace

// A point found on an edge in a shared plane: a crossing with an edge of the
// other mesh (`otherEdge`), or a corner of the other mesh (`otherEdge` -1).
struct TrisBoolOp::PlanarCut
{
    int vertex;
    int otherEdge;
    double along;
};

// What the refinement of one plane made of one triangle.
struct TrisBoolOp::PlanarWork
{
    std::map<int, std::vector<PlanarCut>> cuts; // by edge index
    std::map<int64_t, int> crossings;           // by the pair of edge indices
    // Boundary segments of the parts each triangle shares, and those parts.
    std::map<int, std::vector<std::pair<int, int>>> pieceSides;
    std::map<int, std::vector<std::vector<TrisBoolOpSlivers::Corners>>> pieces;
};

void TrisBoolOp::refineCoplanar_()
{
    // The reductions cost most, so the keys are made on the threads; sorted
    // by key and index, each mesh's triangles of one plane stand together in
    // index order, and the planes come in key order whatever the threads.
    // Planes of one mesh alone are left out first.
    const size_t count = triangles_.size();
    const auto ofOneMesh = [this](size_t i) { return triangles_[i]->mask == MeshA || triangles_[i]->mask == MeshB; };
    std::vector<PlanarTriangle> keyed = onSharedPlanes(count, ofOneMesh, [this](size_t i) {
        const TrisBoolOpTri& tri = *triangles_[i];
        PlanarTriangle t;
        t.tri = int(i);
        t.mesh = tri.mask;
        t.key = planeKey(tri.normal, intVertices_[size_t(tri.v[0])]);
        return t;
    });
    ParallelSort::sort(keyed);
    // Mesh A's triangles first, then B's, then the shared ones.
    const auto endOf = [&keyed](uint8_t mesh) {
        return size_t(std::partition_point(keyed.begin(), keyed.end(),
                                           [mesh](const PlanarTriangle& t) { return t.mesh <= mesh; })
                      - keyed.begin());
    };
    const size_t endA = endOf(MeshA), endB = endOf(MeshB);
    PlanarWork work;
    auto planeEnd = [&keyed](size_t from, size_t last) {
        size_t end = from + 1;
        while (end < last && keyed[end].key == keyed[from].key)
            ++end;
        return end;
    };
    auto trianglesOf = [&keyed](size_t from, size_t end) {
        std::vector<int> tris;
        for (size_t k = from; k < end; ++k)
            tris.push_back(keyed[k].tri);
        return tris;
    };
    // The planes both meshes have, each as its ranges of A's and B's triangles.
    std::vector<SharedPlane> planes;
    for (size_t a = 0, b = endA; a < endA && b < endB;) {
        if (keyed[a].key < keyed[b].key) {
            a = planeEnd(a, endA);
        } else if (keyed[b].key < keyed[a].key) {
            b = planeEnd(b, endB);
        } else {
            const size_t planeA = planeEnd(a, endA), planeB = planeEnd(b, endB);
            planes.push_back({trianglesOf(a, planeA), trianglesOf(b, planeB), true});
            a = planeA;
            b = planeB;
        }
    }
    // A plane where the two meshes' faces lie apart has nothing to cut:
    // those are told on the threads. One is still refined once an earlier
    // plane has cut edges, as each refinement sorts all the cuts found so far.
    ParallelTasks::run(planes.size(), [this, &planes](size_t p) {
        SharedPlane& plane = planes[p];
        plane.meets = planeFacesMeet_(plane.fromA, plane.fromB);
    });
    for (const SharedPlane& plane : planes)
        if (plane.meets || !work.cuts.empty())
            refinePlane_(plane.fromA, plane.fromB, work);
    if (work.cuts.empty() && work.pieces.empty())
        return;
    rebuildTriangles_(work);
}

Vec3d TrisBoolOp::exactPosition_(int vertex) const
{
    const auto exact = exactCrossings_.find(vertex);
    return exact != exactCrossings_.end() ? exact->second : Vec3d::fromPoint3i(intVertices_[size_t(vertex)]);
}

void TrisBoolOp::refinePlane_(const std::vector<int>& fromA, const std::vector<int>& fromB, PlanarWork& work)
{
    const int axis = dominantAxis(triangles_[size_t(fromA.front())]->normal);
    auto flat = [&](int vertex) { return flatten(intVertices_[size_t(vertex)], axis); };
    auto sidesOf = [&](const std::vector<int>& tris) {
        std::vector<int> sides;
        for (int t : tris)
            for (int k = 0; k < 3; ++k)
                sides.push_back(edgeIndex(triangles_[size_t(t)]->v[k], triangles_[size_t(t)]->v[(k + 1) % 3]));
        std::sort(sides.begin(), sides.end());
        sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
        return sides;
    };
    const std::vector<int> sidesA = sidesOf(fromA), sidesB = sidesOf(fromB);
    for (int ea : sidesA)
        for (int eb : sidesB)
            if (ea != eb)
                cutEdgePair_(ea, eb, flat, work);
    for (auto& entry : work.cuts) {
        std::vector<PlanarCut>& cuts = entry.second;
        std::sort(cuts.begin(), cuts.end(), [](const PlanarCut& a, const PlanarCut& b) {
            return a.along != b.along ? a.along < b.along : a.vertex < b.vertex;
        });
    }
    for (int t : fromA)
        for (int u : fromB)
            sharePart_(*triangles_[size_t(t)], *triangles_[size_t(u)], flat, work);
}

bool TrisBoolOp::planeFacesMeet_(const std::vector<int>& fromA, const std::vector<int>& fromB) const
{
    // The edges of a face lie within its box: where no boxes of faces meet,
    // no boxes of edges do.
    const int axis = dominantAxis(triangles_[size_t(fromA.front())]->normal);
    auto flatCorners = [&](int t, Flat* out) {
        for (int k = 0; k < 3; ++k)
            out[k] = flatten(intVertices_[size_t(triangles_[size_t(t)]->v[k])], axis);
    };
    std::vector<std::array<Flat, 3>> flatB(fromB.size());
    for (size_t k = 0; k < fromB.size(); ++k)
        flatCorners(fromB[k], flatB[k].data());
    for (int t : fromA) {
        Flat ft[3];
        flatCorners(t, ft);
        for (const std::array<Flat, 3>& fu : flatB)
            if (boxesMeet(ft, 3, fu.data(), 3))
                return true;
    }
    return false;
}

template <typename FlatOf>
void TrisBoolOp::cutEdgePair_(int ea, int eb, const FlatOf& flat, PlanarWork& work)
{
    const TrisBoolOpEdge& a = *edges_[size_t(ea)];
    const TrisBoolOpEdge& b = *edges_[size_t(eb)];
    const Flat pa[2] = {flat(a.v0), flat(a.v1)};
    const Flat pb[2] = {flat(b.v0), flat(b.v1)};
    if (!boxesMeet(pa, 2, pb, 2))
        return;
    auto along = [this](const TrisBoolOpEdge& edge, const Vec3d& p) {
        const Vec3d from = Vec3d::fromPoint3i(intVertices_[size_t(edge.v0)]);
        const Vec3d d = Vec3d::fromPoint3i(intVertices_[size_t(edge.v1)]) - from;
        return Vec3d::dot(p - from, d) / Vec3d::dot(d, d);
    };
    auto cornerOn = [&](const TrisBoolOpEdge& edge, const Flat* ends, int corner) {
        if (corner != edge.v0 && corner != edge.v1 && insideSegment(flat(corner), ends[0], ends[1]))
            work.cuts[edge.index].push_back({corner, -1, along(edge, Vec3d::fromPoint3i(intVertices_[size_t(corner)]))});
    };
    cornerOn(a, pa, b.v0);
    cornerOn(a, pa, b.v1);
    cornerOn(b, pb, a.v0);
    cornerOn(b, pb, a.v1);
    const __int128 s0 = turn(pa[0], pa[1], pb[0]), s1 = turn(pa[0], pa[1], pb[1]);
    const __int128 r0 = turn(pb[0], pb[1], pa[0]), r1 = turn(pb[0], pb[1], pa[1]);
    if (sign(s0) * sign(s1) >= 0 || sign(r0) * sign(r1) >= 0)
        return;
    // The crossing on a, as the share of its length where b's line meets it.
    const double f = double(r0) / (double(r0) - double(r1));
    const Vec3d from = Vec3d::fromPoint3i(intVertices_[size_t(a.v0)]);
    const Vec3d exact = from + (Vec3d::fromPoint3i(intVertices_[size_t(a.v1)]) - from) * f;
    const size_t known = intVertices_.size();
    const int vertex = addVertex_(Vec3i(int32_t(std::lround(exact.x)), int32_t(std::lround(exact.y)),
                                        int32_t(std::lround(exact.z))),
                                  BothMeshes);
    if (size_t(vertex) == known)
        exactCrossings_.emplace(vertex, exact);
    if (vertex == a.v0 || vertex == a.v1 || vertex == b.v0 || vertex == b.v1)
        return;
    work.cuts[ea].push_back({vertex, eb, f});
    work.cuts[eb].push_back({vertex, ea, along(b, exact)});
    work.crossings[printerHelper::edgeKey(ea, eb)] = vertex;
}

template <typename FlatOf>
void TrisBoolOp::sharePart_(const TrisBoolOpTri& t, const TrisBoolOpTri& u, const FlatOf& flat, PlanarWork& work)
{
    Flat ft[3], fu[3];
    for (int k = 0; k < 3; ++k) {
        ft[k] = flat(t.v[k]);
        fu[k] = flat(u.v[k]);
    }
    if (!boxesMeet(ft, 3, fu, 3))
        return;
    std::vector<int> points;
    auto add = [&points](int v) {
        if (std::find(points.begin(), points.end(), v) == points.end())
            points.push_back(v);
    };
    // The shared part is convex: the corners of each triangle inside the
    // other and the points on its sides that lie on the other's border.
    auto collect = [&](const TrisBoolOpTri& from, const TrisBoolOpTri& against, const Flat* fa) {
        for (int k = 0; k < 3; ++k)
            if (inClosedTriangle(flat(from.v[k]), fa))
                add(from.v[k]);
        int againstSides[3];
        for (int k = 0; k < 3; ++k)
            againstSides[k] = edgeIndex(against.v[k], against.v[(k + 1) % 3]);
        for (int k = 0; k < 3; ++k) {
            const auto cuts = work.cuts.find(edgeIndex(from.v[k], from.v[(k + 1) % 3]));
            if (cuts == work.cuts.end())
                continue;
            for (const PlanarCut& cut : cuts->second) {
                const bool onBorder = cut.otherEdge >= 0
                                          ? std::count(againstSides, againstSides + 3, cut.otherEdge) > 0
                                          : std::count(against.v, against.v + 3, cut.vertex) > 0;
                if (onBorder)
                    add(cut.vertex);
            }
        }
    };
    collect(t, u, fu);
    collect(u, t, ft);
    if (points.size() < 3)
        return;
    const std::vector<std::pair<int, int>> border = convexBorder_(points, t.normal);
    if (border.empty())
        return;
    std::vector<TrisBoolOpSlivers::Corners> part = planarTriangles_(border, t.normal);
    if (part.empty())
        return;
    for (const TrisBoolOpTri* tri : {&t, &u}) {
        std::vector<std::pair<int, int>>& sides = work.pieceSides[tri->index];
        sides.insert(sides.end(), border.begin(), border.end());
    }
    work.pieces[t.index].push_back(part);
    if (TrisBoolOpMath::dotSign(t.normal, u.normal) < 0)
        for (TrisBoolOpSlivers::Corners& c : part)
            std::swap(c[1], c[2]);
    work.pieces[u.index].push_back(part);
}

std::vector<std::pair<int, int>> TrisBoolOp::convexBorder_(std::vector<int> points, const int64_t* normal) const
{
    // Seen along the normal, about the points' centre.
    Vec3d n{double(normal[0]), double(normal[1]), double(normal[2])};
    n.normalize();
    const Vec3d helper = std::fabs(n.x) < 0.6 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
    const Vec3d e1 = Vec3d::cross(n, helper).normalized(), e2 = Vec3d::cross(n, e1);
    Vec3d centre;
    for (int v : points)
        centre = centre + exactPosition_(v);
    centre = centre / double(points.size());
    std::map<int, double> angle;
    for (int v : points) {
        const Vec3d d = exactPosition_(v) - centre;
        angle[v] = std::atan2(Vec3d::dot(d, e2), Vec3d::dot(d, e1));
    }
    std::sort(points.begin(), points.end(), [&angle](int a, int b) {
        return angle[a] != angle[b] ? angle[a] < angle[b] : a < b;
    });
    double area = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const Vec3d a = exactPosition_(points[k]) - centre;
        const Vec3d b = exactPosition_(points[(k + 1) % points.size()]) - centre;
        area += Vec3d::dot(Vec3d::cross(a, b), n);
    }
    std::vector<std::pair<int, int>> border;
    // Parts that only touch along a line have nothing to share.
    if (area <= 1e-6)
        return border;
    for (size_t k = 0; k < points.size(); ++k)
        border.emplace_back(points[k], points[(k + 1) % points.size()]);
    return border;
}

std::vector<TrisBoolOpSlivers::Corners> TrisBoolOp::planarTriangles_(const std::vector<std::pair<int, int>>& sides,
                                                                   const int64_t* normal)
{
    std::vector<int> vertices;
    for (const auto& [a, b] : sides) {
        vertices.push_back(a);
        vertices.push_back(b);
    }
    std::map<int64_t, int> keyToVertex;
    std::map<int, Vec2i> vertexToKey;
    projectVertices_(vertices, normal, keyToVertex, vertexToKey);
    std::vector<Vec2i> corners;
    triangulateEdges_(sides, vertexToKey, corners);
    // Wound as the normal is seen from its tip, whatever the triangulation's own order.
    for (size_t k = 0; k + 2 < corners.size(); k += 3) {
        const int64_t turnValue = (int64_t(corners[k + 1].x) - corners[k].x) * (int64_t(corners[k + 2].y) - corners[k].y) -
                                  (int64_t(corners[k + 1].y) - corners[k].y) * (int64_t(corners[k + 2].x) - corners[k].x);
        if (turnValue < 0)
            std::swap(corners[k + 1], corners[k + 2]);
    }
    return mappedPieces_(corners, keyToVertex);
}

// The triangle with its sides split at the points found on them, less the
// parts it shares: the border of what is left is each segment that the
// triangle and its parts have an odd number of times.
std::vector<TrisBoolOpSlivers::Corners> TrisBoolOp::remainingTriangles_(const TrisBoolOpTri& tri,
                                                                      const PlanarWork& work)
{
    std::map<int64_t, std::pair<int, int>> segments;
    std::map<int64_t, int> counts;
    auto count = [&](int a, int b) {
        const int64_t key = printerHelper::edgeKey(a, b);
        segments.emplace(key, std::make_pair(a, b));
        ++counts[key];
    };
    for (int k = 0; k < 3; ++k) {
        const int from = tri.v[k], to = tri.v[(k + 1) % 3];
        const TrisBoolOpEdge& edge = *edges_[size_t(edgeIndex(from, to))];
        std::vector<int> chain{edge.v0};
        const auto cuts = work.cuts.find(edge.index);
        if (cuts != work.cuts.end())
            for (const PlanarCut& cut : cuts->second)
                if (cut.vertex != chain.back())
                    chain.push_back(cut.vertex);
        if (chain.back() != edge.v1)
            chain.push_back(edge.v1);
        for (size_t i = 1; i < chain.size(); ++i)
            count(chain[i - 1], chain[i]);
    }
    const auto sides = work.pieceSides.find(tri.index);
    if (sides != work.pieceSides.end())
        for (const auto& [a, b] : sides->second)
            count(a, b);
    std::vector<std::pair<int, int>> border;
    for (const auto& [key, n] : counts)
        if (n % 2 == 1)
            border.push_back(segments[key]);
    if (border.empty())
        return {};
    return planarTriangles_(border, tri.normal);
}

void TrisBoolOp::rebuildTriangles_(const PlanarWork& work)
{
    MeshCornerList written;
    auto write = [&written](const TrisBoolOpSlivers::Corners& v, uint8_t mesh, bool reversed) {
        written.push_back({reversed ? TrisBoolOpSlivers::Corners{v[0], v[2], v[1]} : v, mesh});
    };
    for (const auto& tri : triangles_) {
        const TrisBoolOpSlivers::Corners own{tri->v[0], tri->v[1], tri->v[2]};
        bool split = work.pieceSides.count(tri->index) > 0;
        for (int k = 0; k < 3 && !split; ++k)
            split = work.cuts.count(edgeIndex(tri->v[k], tri->v[(k + 1) % 3])) > 0;
        std::vector<TrisBoolOpSlivers::Corners> rest{own};
        if (split)
            rest = remainingTriangles_(*tri, work);
        const auto pieces = work.pieces.find(tri->index);
        if (pieces != work.pieces.end())
            for (const auto& part : pieces->second)
                rest.insert(rest.end(), part.begin(), part.end());
        for (const TrisBoolOpSlivers::Corners& v : rest) {
            if (tri->mask != BothMeshes) {
                write(v, tri->mask, false);
                continue;
            }
            // A triangle both meshes already had: its corners run as A's do.
            write(v, MeshA, false);
            write(v, MeshB, tri->orientation[1] < 0);
        }
    }
    triangles_.clear();
    edges_.clear();
    edgeHash_.clear();
    // A's triangles first, as they were loaded: the shared parts then take
    // A's corner order.
    std::stable_partition(written.begin(), written.end(), [](const MeshCorners& w) { return w.mesh == MeshA; });
    for (const MeshCorners& w : written)
        for (int v : w.v)
            vertexMasks_[size_t(v)] |= w.mesh;
    if (written.size() >= parallelFrom && written.size() < size_t(INT32_MAX) / 3) {
        registerTrianglesInParallel_(written);
        return;
    }
    edgeHash_.reserve(written.size() * 3 / 2);
    for (const MeshCorners& w : written) {
        int64_t normal[3];
        if (registerTriangle_(w.v.data(), w.mesh, normal))
            appendTriangle_(w.v.data(), normal, w.mesh);
    }
}
