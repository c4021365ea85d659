// Walls between the inner contours of two consecutive levels of a hollowing
// sweep: the band covered by exactly one level is triangulated in the plane,
// each corner lifted to its level, and the triangles joined outward from the
// contour edges into one consistently oriented surface.

#include "slicer/Hollow.h"
#include "slicer/SlicerLog.h"

#include <unordered_map>

#include "core/DiagnosticLines.h"
#include "core/printerHelper.h"
#include "geometry/PointKeyTable.h"
#include "geometry/Triangulate.h"
#include "geometry/TwoLayerSegsPrepro.h"

namespace {

constexpr uint8_t onPrevious = 1;
constexpr uint8_t onCurrent = 2;
constexpr uint8_t onBoth = 3;

// A point of the merged graph on one of the two levels.
struct End
{
    int point;
    int side; // 0 previous level, 1 current level

    // The level takes the top bit and the point index the lower 31, so point 5 packs to 5 on the
    // previous level and to 0x80000005 on the current one.
    uint32_t packed() const { return (uint32_t(side) << 31) | uint32_t(point); }
};

// Grows a surface from open edges. Each edge is stored in the direction in which the next triangle
// has to run along it, and a triangle joins only where it fits such an edge, which keeps the
// facing consistent. The prepro is held by reference and must outlive the stitcher.
class Stitcher
{
public:
    Stitcher(const TwoLayerSegsPrepro& prepro, int sweep, float zp, float zc)
        : prepro_(prepro), sweep_(sweep), z_{zp, zc}
    {
    }

    std::vector<QVector3D> out;

    uint8_t kind(int point) const { return prepro_.points[size_t(point)]->mask; }

    // The previous level is opened from b to a and the current one from a to b, so that walls
    // growing from either face the same way. A segment on both levels gets its upright quad at
    // once as two triangles; their common diagonal is then used twice and closed.
    void seed(const TwoLayerSegsPreproSeg& seg)
    {
        const int a = seg.start, b = seg.end;
        switch (seg.mask) {
        case onPrevious:
            open_({b, 0}, {a, 0});
            break;
        case onCurrent:
            open_({a, 1}, {b, 1});
            break;
        case onBoth:
            emit_({b, 0}, {a, 0}, {a, 1});
            emit_({b, 0}, {a, 1}, {b, 1});
            break;
        default:
            VOLMIRAX_ERROR_LINE("Hollow::triangulateTwoLayerPaths_");
        }
    }

    // Emits the triangle when one of its edges continues the surface;
    // false leaves it for a later pass.
    bool attach(const End& a, const End& b, const End& c)
    {
        if (passes_(a, b) || passes_(b, c) || passes_(c, a)) {
            emit_(a, b, c);
            return true;
        }
        if (passes_(b, a) || passes_(c, b) || passes_(a, c)) {
            emit_(c, b, a);
            return true;
        }
        return false;
    }

    // Fills the gap between the two copies of a shared point k next to o.
    void closeAt(int k, const End& o)
    {
        const End k0{k, 0}, k1{k, 1};
        // Both edges at o must still be open; the triangle over them leaves the edge between the
        // two copies of k as its third. The other branch is the same gap met in the opposite
        // direction.
        if (passes_(k0, o) && passes_(o, k1)) {
            emit_(k0, o, k1);
            // emit_ counts an edge within one level only in its reverse direction, so the
            // directions just consumed are counted here as well. That takes them past one use, and
            // passes_ refuses them from then on.
            use_(useKey_(k0, o));
            use_(useKey_(o, k1));
        } else if (passes_(k1, o) && passes_(o, k0)) {
            emit_(k1, o, k0);
            use_(useKey_(k1, o));
            use_(useKey_(o, k0));
        }
    }

private:
    static uint64_t halfEdge_(const End& a, const End& b)
    {
        return (uint64_t(a.packed()) << 32) | b.packed();
    }
    // Ends on different levels are keyed previous first; on one level the
    // direction counts.
    static uint64_t useKey_(const End& a, const End& b)
    {
        // Both directions of an edge between the levels share one key, so the second triangle on
        // it raises the count to two, which passes_ reads as closed.
        if (a.side != b.side && a.side == 1)
            return halfEdge_(b, a);
        return halfEdge_(a, b);
    }
    void use_(uint64_t key) { ++*uses_.emplace(key, 0).first; }
    void open_(const End& a, const End& b)
    {
        openEdges_.emplace(halfEdge_(a, b), true);
        use_(useKey_(a, b));
    }
    bool passes_(const End& a, const End& b) const
    {
        if (!openEdges_.find(halfEdge_(a, b)))
            return false;
        const int* uses = uses_.find(useKey_(a, b));
        return uses && *uses == 1;
    }
    void emit_(const End& x, const End& y, const End& z)
    {
        open_(y, x);
        open_(z, y);
        open_(x, z);
        // The sweep only turns the written winding. The open edges are recorded the same way in
        // either case, so the joining does not depend on it.
        if (sweep_ == 0)
            out.insert(out.end(), {position_(x), position_(y), position_(z)});
        else
            out.insert(out.end(), {position_(z), position_(y), position_(x)});
    }
    QVector3D position_(const End& e) const
    {
        const TwoLayerSegsPreproPnt& p = *prepro_.points[size_t(e.point)];
        const float s = float(prepro_.scale);
        return QVector3D(float(p.x) / s, float(p.y) / s, z_[e.side]);
    }

    const TwoLayerSegsPrepro& prepro_;
    int sweep_;
    float z_[2];
    PointKeyTable<bool> openEdges_;
    PointKeyTable<int> uses_;
};

float squaredPlaneDistance(const TwoLayerSegsPreproPnt& a, const TwoLayerSegsPreproPnt& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return float(dx * dx + dy * dy);
}

} // namespace

void Hollow::triangulateTwoLayerPaths_(const SlicerElement& element, int s, const std::vector<Path>& previous,
                                       float previousZ, const std::vector<Path>& current, float currentZ)
{
    Q_UNUSED(element)
    Sweep& sweep = sweeps_[s];
    stitch_(s, *sweep.prepro, *sweep.triangulate, previous, previousZ, current, currentZ, result);
}

// The triangulation only decides which points form triangles; the level of a shared corner is
// settled afterwards. Walls are appended to out at the very end, so an early return leaves it
// unchanged.
void Hollow::stitch_(int s, TwoLayerSegsPrepro& prepro, Triangulate& tri, const std::vector<Path>& previous,
                     float previousZ, const std::vector<Path>& current, float currentZ, std::vector<QVector3D>& out)
{
    prepro.clear();
    prepro.run(previous, current);
    if (prepro.points.size() < 2)
        return;

    tri.clear();
    // Points go in by their prepro order, because the triangle corners returned later are used
    // directly as indices into prepro.points.
    for (size_t i = 0; i < prepro.points.size(); ++i)
        tri.delaunay->addPnt(Vec2i(prepro.points[i]->x, prepro.points[i]->y));
    // A different count means that the two sets of indices no longer match, so this pair of levels
    // is given up without output.
    if (tri.delaunay->points.size() != prepro.points.size()) {
        VOLMIRAX_ERROR_LINE("Hollow::triangulateTwoLayerPaths_");
        return;
    }
    tri.delaunay->triangulate();
    Stitcher stitcher(prepro, s, previousZ, currentZ);
    std::unordered_map<int, std::vector<int>> sharedNeighbours;
    for (const auto& seg : prepro.segs) {
        if (seg->deleted || seg->mask == onBoth || seg->start == seg->end)
            continue;
        tri.constraintEdges.insert(printerHelper::edgeKey(seg->start, seg->end));
        const bool startShared = stitcher.kind(seg->start) == onBoth;
        const bool endShared = stitcher.kind(seg->end) == onBoth;
        // The shared end of such a segment exists in two copies, one per level, while the other
        // end exists once. The pair is remembered so that closeAt can fill the gap between the
        // copies.
        if (startShared != endShared) {
            const int k = startShared ? seg->start : seg->end;
            const int o = startShared ? seg->end : seg->start;
            auto& list = sharedNeighbours[k];
            if (std::find(list.begin(), list.end(), o) == list.end())
                list.push_back(o);
        }
    }
    tri.run();
    std::vector<int> triangles;
    tri.getTriIndices(TriangulateTri::Solid, triangles);

    for (const auto& seg : prepro.segs)
        if (!seg->deleted)
            stitcher.seed(*seg);

    auto sideOf = [&](int point) { return stitcher.kind(point) == onPrevious ? 0 : 1; };
    // Sides of a triangle's corners, or false when they cannot be decided yet.
    auto place = [&](const int* c, bool laterPass, End* ends) {
        int shared[3], sharedCount = 0;
        for (int k = 0; k < 3; ++k) {
            ends[k] = {c[k], sideOf(c[k])};
            if (stitcher.kind(c[k]) == onBoth)
                shared[sharedCount++] = k;
        }
        if (sharedCount == 3) {
            if (!laterPass)
                qCWarning(slicerLog) << "WARN : 3 == belNum[3]";
            return false;
        }
        if (sharedCount == 2) {
            if (!laterPass)
                return false;
            // The corner indices add up to 3, so shared corners 0 and 2 leave 1 as the lone one.
            // Both shared corners go to the level opposite to it, which makes the triangle span
            // the levels instead of lying flat.
            const int lone = 3 - shared[0] - shared[1];
            const int side = stitcher.kind(c[lone]) == onPrevious ? 1 : 0;
            ends[shared[0]].side = side;
            ends[shared[1]].side = side;
            return true;
        }
        if (sharedCount == 1) {
            const int k = shared[0];
            const int prev = (k + 2) % 3, next = (k + 1) % 3;
            const uint8_t kp = stitcher.kind(c[prev]), kn = stitcher.kind(c[next]);
            if (kp == kn) {
                ends[k].side = kp == onPrevious ? 1 : 0;
                return true;
            }
            if (!laterPass)
                return false;
            const auto& pts = prepro.points;
            const float dp = squaredPlaneDistance(*pts[size_t(c[k])], *pts[size_t(c[prev])]);
            const float dn = squaredPlaneDistance(*pts[size_t(c[k])], *pts[size_t(c[next])]);
            // The shared corner joins the farther neighbour's level, so the edge that climbs
            // between levels is the shorter one: with squared distances of 9 to prev and 4 to next
            // it takes the side of prev. A tie goes to next.
            ends[k].side = dp > dn ? ends[prev].side : ends[next].side;
        }
        return true;
    };

    std::vector<int> pending[2];
    auto defer = [&](std::vector<int>& list, const int* c) {
        if (s == 0)
            list.insert(list.end(), {c[0], c[1], c[2]});
        else
            list.insert(list.end(), {c[2], c[1], c[0]});
    };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int* c = &triangles[t];
        End ends[3];
        int sharedCount = 0;
        for (int k = 0; k < 3; ++k)
            sharedCount += stitcher.kind(c[k]) == onBoth;
        if (sharedCount == 3) {
            qCWarning(slicerLog) << "WARN : 3 == belNum[3]";
            continue;
        }
        if (!place(c, false, ends) || !stitcher.attach(ends[0], ends[1], ends[2]))
            defer(pending[0], c);
    }
    int list = 0;
    // Each attached triangle opens edges that may let a waiting one join, so passes repeat between
    // the two lists. A pass that does not shorten the list is the last: going from 10 waiting to 7
    // and again to 7, it stops, and those 7 are not emitted.
    while (!pending[list].empty()) {
        std::vector<int>& from = pending[list];
        std::vector<int>& to = pending[1 - list];
        to.clear();
        for (size_t t = 0; t + 2 < from.size(); t += 3) {
            const int* c = &from[t];
            End ends[3];
            if (!place(c, true, ends))
                continue;
            if (!stitcher.attach(ends[0], ends[1], ends[2]))
                defer(to, c);
        }
        const bool stuck = to.size() == from.size();
        from.clear();
        list = 1 - list;
        if (stuck)
            break;
    }
    // This runs last, since it looks for edges at a shared point that are still open after the
    // triangles around it have joined.
    for (const auto& [k, neighbours] : sharedNeighbours)
        for (int o : neighbours)
            stitcher.closeAt(k, {o, sideOf(o)});

    out.insert(out.end(), stitcher.out.begin(), stitcher.out.end());
}
