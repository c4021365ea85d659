/*
 * Joins the outlines of two layers with triangles, each corner standing at one layer's height. The
 * outlines, with layer 1 reversed, are merged on an integer grid, traced into loops and
 * triangulated in the plane; each corner is then lifted to a layer its point lies on. Where the
 * outlines touch, vertical pieces are added, and patches hanging on flat layer 0 triangles are
 * held back to the end, when some are replaced by fans. The steps share their tables as members,
 * so they work only in the order triangulate() calls them, and the result is left in triangles.
 */
#include "geometry/TriangulateTwoLayerPaths.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "geometry/DelaunayTriangulate.h"
#include "geometry/GeometryLog.h"
#include "geometry/KernelLog.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/Triangulate.h"

using printerHelper::edgeKey;
using printerHelper::intPointKey;

namespace {

const char* const sourceFile = "..\\vexilUtils\\TriangulateTwoLayerPaths";

// The start goes in the upper half and the end in the lower, so the two directions of an edge get
// different keys: 1 to 2 gives 0x0000000100000002, 2 to 1 gives 0x0000000200000001. The casts
// through uint32_t keep a negative index from spreading its sign bits over the other half.
uint64_t directedKey(int from, int to)
{
    return (uint64_t(uint32_t(from)) << 32) | uint32_t(to);
}

// One planar point can stand on both layers, so the layer is part of the key and each height gets
// a vertex of its own.
uint64_t vertexKey(int index, int layer)
{
    return (uint64_t(uint32_t(index)) << 32) | uint32_t(layer);
}

// The normal follows the corner order by the right-hand rule. Corners on one line give a zero
// normal, which no later comparison with a reference will flip.
WallTri makeTri(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    return {a, b, c, QVector3D::crossProduct(b - a, c - a).normalized()};
}

// Only the sign of the product counts, so the reference need not have unit length. A product of
// zero leaves the triangle as it is.
void orientTo(WallTri& t, const QVector3D& reference)
{
    if (QVector3D::dotProduct(t.normal, reference) < 0)
        t.flip();
}

// Takes the edge out at both of its ends. A vertex left without neighbours is erased as well,
// since closePatches_ runs until the graph is empty. An end that is already gone is skipped, so
// unlinking an edge twice does no harm.
void unlink(std::map<int, std::set<int>>& graph, int a, int b)
{
    for (int k = 0; k < 2; ++k) {
        const auto it = graph.find(k == 0 ? a : b);
        if (it == graph.end())
            continue;
        it->second.erase(k == 0 ? b : a);
        if (it->second.empty())
            graph.erase(it);
    }
}

} // namespace

// Both helpers get the same gridScale because integer points are handed from one to the other
// unscaled, and lifted_ divides by that same scale.
TriangulateTwoLayerPaths::TriangulateTwoLayerPaths()
    : offsetter_(std::make_unique<PolygonOffsetter>(gridScale, false)),
      triangulator_(std::make_unique<Triangulate>(gridScale, false))
{
}

TriangulateTwoLayerPaths::~TriangulateTwoLayerPaths() = default;

void TriangulateTwoLayerPaths::triangulate(const std::vector<Path>& paths0, float z0,
                                           const std::vector<Path>& paths1, float z1, bool layer0Below,
                                           const QVector3D& refDir)
{
    // The tables of the last call go first, including its triangles, so a caller has to take those
    // before calling again.
    reset_();
    paths_[0] = paths0;
    paths_[1] = paths1;
    // Reverses the copy in paths_, not the caller's paths. The search for shared edges and the
    // directions stored in triangulateLoops_ both count on this.
    for (Path& p : paths_[1])
        printerHelper::reversePath(p);
    layer0Below_ = layer0Below;
    refDir_ = refDir;
    layerZ_[0] = z0;
    layerZ_[1] = z1;
    // Each step reads what the one before left behind: the merged segments in the triangulator,
    // the loops in the offsetter, the planar triangles, then the edges already covered by lifted
    // triangles.
    collectSegs_();
    traceXorLoops_();
    triangulateLoops_();
    liftTriangles_();
    closePinches_();
    closePatches_();
}

// The offsetter is not emptied here; traceXorLoops_ does that just before filling it.
void TriangulateTwoLayerPaths::reset_()
{
    triangulator_->clear();
    paths_[0].clear();
    paths_[1].clear();
    pointLayers_.clear();
    allSegPnts_.clear();
    sharedSegPnts_.clear();
    dirEdges_.clear();
    layerEdges_[0].clear();
    layerEdges_[1].clear();
    triIdx_.clear();
    pntKeys_.clear();
    verts_.clear();
    vertIndex_.clear();
    patchTris_.clear();
    patchTriVerts_.clear();
    patchEdgeCount_.clear();
    patchEdgeTris_.clear();
    patchDone_.clear();
    triangles.clear();
}

// A lookup that an earlier step guarantees has missed: the piece is skipped
// instead of ending the whole build.
void TriangulateTwoLayerPaths::invariantFailed_(int line, const char* function) const
{
    KernelLog::errorLine(line, sourceFile, function);
}

// The outlines are processed twice: first each layer alone, to learn which layer a point comes
// from, then both together, to find the points where segments are split. The merged segments stay
// in the triangulator for traceXorLoops_.
void TriangulateTwoLayerPaths::collectSegs_()
{
    // Several edges may leave one point: where two contours of a layer touch
    // at a corner, each runs on from it.
    std::unordered_multimap<uint64_t, uint64_t> nextOf[2];
    for (int l = 0; l < 2; ++l) {
        for (Path& p : paths_[l])
            printerHelper::removeClosePoints2f(p, 0.002f);
        // Without this, layer 1's round would start with the segments of layer 0 still in place
        // and mark them as its own.
        triangulator_->clear();
        triangulator_->setRecordSplitPnts(false);
        triangulator_->preprocessPaths(paths_[l], true);
        const std::vector<Vec2i>& seg = triangulator_->segPnts;
        allSegPnts_.insert(allSegPnts_.end(), seg.begin(), seg.end());
        for (size_t k = 0; k + 1 < seg.size(); k += 2) {
            const uint64_t s = intPointKey(seg[k]);
            // Marking the starts is enough on closed contours, where each end is the start of the
            // next segment. The bits add up: a point that starts segments in both layers gets 1 |
            // 2 = 3. The shift has to agree with OnLayer0 and OnLayer1.
            pointLayers_[s] |= uint8_t(1 << l);
            nextOf[l].emplace(s, intPointKey(seg[k + 1]));
        }
    }
    triangulator_->clear();
    triangulator_->setRecordSplitPnts(true);
    triangulator_->preprocessPathSegs(allSegPnts_, true);
    // A split point may be new, or known from one layer only; either way it now counts as standing
    // on both.
    for (const Vec2i& p : triangulator_->splitPnts)
        pointLayers_[intPointKey(p)] = OnLayer0 | OnLayer1;
    // Layer 1 runs reversed, so an edge both contours share runs S -> E in
    // layer 0 and E -> S in layer 1.
    for (const auto& entry : nextOf[0]) {
        // For an edge from (0,0) to (10,0) in layer 0, this looks through all layer 1 edges
        // leaving (10,0) for one that ends at (0,0).
        const auto backs = nextOf[1].equal_range(entry.second);
        const bool shared = std::any_of(backs.first, backs.second,
                                        [&entry](const auto& back) { return back.second == entry.first; });
        if (!shared)
            continue;
        int sx = 0, sy = 0, ex = 0, ey = 0;
        printerHelper::unpackIntPair(int64_t(entry.first), sx, sy);
        printerHelper::unpackIntPair(int64_t(entry.second), ex, ey);
        // Stored in layer 0's direction, which closePinches_ passes on to dirEdges_ to tell the
        // outward side.
        sharedSegPnts_.push_back(Vec2i(sx, sy));
        sharedSegPnts_.push_back(Vec2i(ex, ey));
    }
}

// Fills the offsetter's point and edge tables by hand and lets it trace the merged segments into
// loops. Its results then serve as the input of triangulateLoops_.
void TriangulateTwoLayerPaths::traceXorLoops_()
{
    offsetter_->results.clear();
    offsetter_->edgeTable.clear();
    offsetter_->pointTable().clear();
    const std::vector<Vec2i>& seg = triangulator_->segPnts;
    for (size_t k = 0; k + 1 < seg.size(); k += 2) {
        int a = 0;
        int b = 0;
        offsetter_->pointTable().addEdgePnts(seg[k], seg[k + 1], a, b);
        // Segments whose ends fall on one point are dropped. The table counts, so the same
        // directed edge met twice is entered as 2.
        if (a != b)
            ++offsetter_->edgeTable[directedKey(a, b)];
    }
    offsetter_->traceLoops();
    std::vector<std::vector<Vec2i>>& loops = offsetter_->results;
    // Runs from the back so that erasing a loop does not shift those still to be checked. Loops
    // without area, such as a line out and back, enclose nothing to triangulate.
    for (size_t i = loops.size(); i-- > 0;)
        if (printerHelper::polygonArea2Int(loops[i]) == 0)
            loops.erase(loops.begin() + long(i));
}

void TriangulateTwoLayerPaths::triangulateLoops_()
{
    DelaunayTriangulate& dt = *triangulator_->delaunay;
    std::vector<int> indices;
    for (const std::vector<Vec2i>& loop : offsetter_->results) {
        dt.addPathPnts(loop, indices);
        const size_t n = indices.size();
        for (size_t k = 0; k < n; ++k) {
            const int b = indices[k];
            const int c = indices[(k + 1) % n];
            // The modulo closes the loop from its last point to its first. Neighbours that share
            // one index would make an edge of no length.
            if (b != c)
                triangulator_->constraintEdges.insert(edgeKey(b, c));
        }
    }
    dt.triangulate();
    triangulator_->run();
    // Entry i belongs to dt.points[i]. The last four points get no key, and closePinches_ removes
    // them later. Writing i + 4 on the left avoids an unsigned wrap when there are fewer than four
    // points.
    for (size_t i = 0; i + 4 < dt.points.size(); ++i)
        pntKeys_.push_back(intPointKey(dt.points[i]));
    // Each loop edge is stored in the direction its own layer's contour runs.
    for (const std::vector<Vec2i>& loop : offsetter_->results) {
        const size_t n = loop.size();
        for (size_t k = 0; k < n; ++k) {
            const int cur = dt.pointIndexOf(loop[k]);
            const int next = dt.pointIndexOf(loop[(k + 1) % n]);
            uint8_t fc = 0;
            uint8_t fn = 0;
            if (cur < 0 || next < 0 || !layerFlags_(cur, fc) || !layerFlags_(next, fn)) {
                invariantFailed_(__LINE__, "TriangulateTwoLayerPaths::triangulateLoops_");
                continue;
            }
            // The loops carry layer 1 reversed, so its edges are turned back: 5 to 6 is stored as
            // 6 to 5. A crossing has both bits, so an edge from it to a layer 1 point is turned,
            // while one to a point on layer 0 only keeps its direction.
            if ((fc & OnLayer1) && (fn & OnLayer1))
                dirEdges_.insert(directedKey(next, cur));
            else
                dirEdges_.insert(directedKey(cur, next));
        }
    }
}

// Fails for an index outside pntKeys_, which includes negative ones, and for a point that was
// never marked with a layer. The flags are left untouched then.
bool TriangulateTwoLayerPaths::layerFlags_(int index, uint8_t& flags) const
{
    if (index < 0 || size_t(index) >= pntKeys_.size())
        return false;
    const auto it = pointLayers_.find(pntKeys_[size_t(index)]);
    if (it == pointLayers_.end())
        return false;
    flags = it->second;
    return true;
}

// There is no range check here; callers put the index through layerFlags_ first.
Vec2i TriangulateTwoLayerPaths::pointAt_(int index) const
{
    return triangulator_->delaunay->points[size_t(index)];
}

// Returns the same index for the same point and layer each time, so triangles that meet share
// vertex numbers and their edges can be matched by key. Vertices are only appended during a build,
// which keeps earlier indices valid.
int TriangulateTwoLayerPaths::vertexOf_(int index, int layer)
{
    const uint64_t key = vertexKey(index, layer);
    const auto it = vertIndex_.find(key);
    if (it != vertIndex_.end())
        return it->second;
    verts_.push_back(lifted_(index, layer));
    vertIndex_.emplace(key, int(verts_.size()) - 1);
    return int(verts_.size()) - 1;
}

QVector3D TriangulateTwoLayerPaths::lifted_(int index, int layer) const
{
    const Vec2i p = pointAt_(index);
    return QVector3D(float(p.x / gridScale), float(p.y / gridScale), layerZ_[layer]);
}

// The upper of the two layers faces up and the lower one down. With layer 0 below, layer 1 gives
// +1 and layer 0 gives -1; with layer 0 on top it is the other way round.
QVector3D TriangulateTwoLayerPaths::flatReference_(int layer) const
{
    const bool up = (layer == 1) == layer0Below_;
    return QVector3D(0, 0, up ? 1.0f : -1.0f);
}

// The caller's refDir_ holds for layer 0 below and is turned round otherwise. It decides where no
// contour edge can tell the side.
QVector3D TriangulateTwoLayerPaths::defaultReference_() const
{
    return layer0Below_ ? refDir_ : -refDir_;
}

void TriangulateTwoLayerPaths::liftTriangles_()
{
    triangulator_->getTriIndices(TriangulateTri::Solid, triIdx_);
    std::unordered_set<int64_t> flatEdges;
    // The flat pass has to finish first: it fills flatEdges, which tells whether a sloped triangle
    // belongs to a patch, and adds to dirEdges_, which wallReference_ reads.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k + 2 < triIdx_.size(); k += 3)
            liftTriangle_(pass, triIdx_[k], triIdx_[k + 1], triIdx_[k + 2], flatEdges);
}

// Pass 0 lifts the flat triangles, pass 1 the others. Flat triangles at
// layer 0 and sloped ones hanging on them are patch triangles, rebuilt later
// where they end in a single upper vertex.
void TriangulateTwoLayerPaths::liftTriangle_(int pass, int a, int b, int c,
                                             std::unordered_set<int64_t>& flatEdges)
{
    const int idx[3] = {a, b, c};
    uint8_t flags[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!layerFlags_(idx[i], flags[i])) {
            invariantFailed_(__LINE__, "TriangulateTwoLayerPaths::liftTriangles_");
            return;
        }
    }
    int l[3];
    for (int i = 0; i < 3; ++i)
        l[i] = (flags[i] & OnLayer0) ? 0 : 1;
    // Points on both layers start on layer 0. If that puts all corners level, they move to the
    // other layer to make a slope where possible: flags 1, 1, 3 give 0, 0, 0 and then 0, 0, 1.
    // Flags 3, 3, 3 become 1, 1, 1 and stay flat.
    if (l[0] == l[1] && l[1] == l[2]) {
        const int other = 1 - l[0];
        for (int i = 0; i < 3; ++i)
            if (flags[i] & (1 << other))
                l[i] = other;
    }
    const bool flat = l[0] == l[1] && l[1] == l[2];
    // Each triangle is classified in both passes but gets past this point in only one of them.
    if (flat != (pass == 0))
        return;
    int vertex[3] = {-1, -1, -1};
    bool patch = false;
    QVector3D reference;
    if (flat) {
        reference = flatReference_(l[0]);
        // Only flat triangles at layer 0 need vertex numbers here; those at layer 1 go straight to
        // the output.
        if (l[0] == 0) {
            patch = true;
            for (int i = 0; i < 3; ++i)
                vertex[i] = vertexOf_(idx[i], 0);
            for (int i = 0; i < 3; ++i)
                flatEdges.insert(edgeKey(vertex[i], vertex[(i + 1) % 3]));
        }
    } else {
        for (int i = 0; i < 3; ++i)
            vertex[i] = vertexOf_(idx[i], l[i]);
        int low[2];
        int lowCount = 0;
        for (int i = 0; i < 3; ++i)
            if (l[i] == 0 && lowCount < 2)
                low[lowCount++] = vertex[i];
        const int zeros = (l[0] == 0) + (l[1] == 0) + (l[2] == 0);
        // The count comes first because low[1] is not set when only one corner is on layer 0. The
        // key is built from vertex numbers, as in flatEdges, not from point indices.
        patch = zeros == 2 && flatEdges.count(edgeKey(low[0], low[1]));
        reference = wallReference_(idx, l, lifted_(a, l[0]), lifted_(b, l[1]), lifted_(c, l[2]));
    }
    // Notes by point index which level edges already carry a triangle, so that closePinchEdge_
    // does not close them again.
    for (int i = 0; i < 3; ++i)
        if (l[i] == l[(i + 1) % 3])
            layerEdges_[l[i]].insert(edgeKey(idx[i], idx[(i + 1) % 3]));
    WallTri tri = makeTri(lifted_(a, l[0]), lifted_(b, l[1]), lifted_(c, l[2]));
    const bool flipped = QVector3D::dotProduct(tri.normal, reference) < 0;
    if (flipped)
        tri.flip();
    if (patch) {
        const int index = int(patchTris_.size());
        patchTris_.push_back(tri);
        // Triangle t owns entries 3t to 3t + 2. They keep the order before any flip, which is
        // enough because they serve only to build edge keys.
        patchTriVerts_.insert(patchTriVerts_.end(), vertex, vertex + 3);
        for (int i = 0; i < 3; ++i) {
            const int64_t key = edgeKey(vertex[i], vertex[(i + 1) % 3]);
            // An edge counted once is the patch's border; closePatches_ builds its graph from
            // these.
            ++patchEdgeCount_[key];
            patchEdgeTris_[key].tris.push_back(index);
        }
    } else {
        triangles.push_back(tri);
    }
    if (!flat)
        return;
    // Flat triangles tell the walls which way their edges run.
    const bool against = (l[0] == 0) != flipped;
    for (int i = 0; i < 3; ++i) {
        const int s = idx[i];
        const int t = idx[(i + 1) % 3];
        dirEdges_.insert(against ? directedKey(t, s) : directedKey(s, t));
    }
}

// The right-hand side of a triangle edge that lies on a contour. An edge
// with both ends on one layer runs along that layer's outline, so its side
// is the wall's outward side; an edge lifted from one layer to the other
// (it ends at a crossing, which stands on both) may point well away from it,
// so those only decide when no level edge does. An edge whose side is level
// with the triangle's own tilt (a wall edge seen end on) cannot tell the two
// faces apart; then the next contour edge decides.
QVector3D TriangulateTwoLayerPaths::wallReference_(const int idx[3], const int layer[3], const QVector3D& pa,
                                                   const QVector3D& pb, const QVector3D& pc) const
{
    const QVector3D normal = QVector3D::crossProduct(pb - pa, pc - pa).normalized();
    bool found = false;
    QVector3D first;
    for (bool levelOnly : {true, false}) {
        for (int i = 0; i < 3; ++i) {
            if (levelOnly != (layer[i] == layer[(i + 1) % 3]))
                continue;
            int s = idx[i];
            int t = idx[(i + 1) % 3];
            // The triangle's own direction is tried first; if only the opposite one is stored, the
            // ends are swapped so that the side is taken along the stored direction.
            if (!dirEdges_.count(directedKey(s, t))) {
                if (!dirEdges_.count(directedKey(t, s)))
                    continue;
                std::swap(s, t);
            }
            const Vec2i ps = pointAt_(s);
            const Vec2i pt = pointAt_(t);
            // Turns the edge a quarter to the right: from (0,0) to (10,0) the side is (0,-10).
            const QVector3D side(float(pt.y - ps.y), float(ps.x - pt.x), 0.0f);
            if (std::fabs(QVector3D::dotProduct(normal, side.normalized())) > 1e-4f)
                return side;
            // Keeps the first side that could not decide, as a better answer than the default if
            // no other edge does.
            if (!found) {
                first = side;
                found = true;
            }
        }
    }
    return found ? first : defaultReference_();
}

// Closes the vertical gaps at points that stand on both layers. It needs layerEdges_ complete, so
// it runs after all triangles have been lifted.
void TriangulateTwoLayerPaths::closePinches_()
{
    DelaunayTriangulate& dt = *triangulator_->delaunay;
    // The points before these four keep their indices, and new points from shared edges follow
    // directly after the keys already in pntKeys_.
    if (dt.points.size() >= 4)
        dt.points.resize(dt.points.size() - 4);
    for (size_t k = 0; k + 1 < sharedSegPnts_.size(); k += 2) {
        int i = 0;
        int j = 0;
        dt.addEdgePnts(sharedSegPnts_[k], sharedSegPnts_[k + 1], i, j);
        if (i == j)
            continue;
        pointLayers_[intPointKey(sharedSegPnts_[k])] = OnLayer0 | OnLayer1;
        pointLayers_[intPointKey(sharedSegPnts_[k + 1])] = OnLayer0 | OnLayer1;
        triangulator_->constraintEdges.insert(edgeKey(i, j));
        dirEdges_.insert(directedKey(i, j));
    }
    for (size_t i = pntKeys_.size(); i < dt.points.size(); ++i)
        pntKeys_.push_back(intPointKey(dt.points[i]));
    // Each edge is entered at both ends, so one between two pinch points is visited twice;
    // layerEdges_ stops the second visit.
    std::vector<std::set<int>> neighbours(dt.points.size());
    for (int64_t key : triangulator_->constraintEdges) {
        int a = 0;
        int b = 0;
        printerHelper::unpackIntPair(key, a, b);
        if (a < 0 || b < 0 || size_t(a) >= neighbours.size() || size_t(b) >= neighbours.size())
            continue;
        neighbours[size_t(a)].insert(b);
        neighbours[size_t(b)].insert(a);
    }
    for (size_t i = 0; i < neighbours.size(); ++i) {
        uint8_t flags = 0;
        if (!layerFlags_(int(i), flags) || flags != (OnLayer0 | OnLayer1))
            continue;
        for (int j : neighbours[i])
            closePinchEdge_(int(i), j);
    }
}

// Vertical pieces under the edge from pinch point i to j: a quad when j is
// a pinch point as well, else one triangle per layer j lies on.
void TriangulateTwoLayerPaths::closePinchEdge_(int i, int j)
{
    uint8_t fj = 0;
    if (!layerFlags_(j, fj)) {
        invariantFailed_(__LINE__, "TriangulateTwoLayerPaths::closePinches_");
        return;
    }
    const int64_t e = edgeKey(i, j);
    const Vec2i pi = pointAt_(i);
    const Vec2i pj = pointAt_(j);
    bool hasReference = true;
    QVector3D reference;
    // The right-hand side of the stored direction, as in wallReference_. Only its sign is used, so
    // its length does not matter.
    if (dirEdges_.count(directedKey(i, j)))
        reference = QVector3D(float(pj.y - pi.y), float(pi.x - pj.x), 0.0f).normalized();
    else if (dirEdges_.count(directedKey(j, i)))
        reference = QVector3D(float(pi.y - pj.y), float(pj.x - pi.x), 0.0f);
    else
        hasReference = false;
    const QVector3D pi0 = lifted_(i, 0);
    const QVector3D pi1 = lifted_(i, 1);
    if (fj == (OnLayer0 | OnLayer1)) {
        if (layerEdges_[0].count(e) || layerEdges_[1].count(e))
            return;
        // Marked before the reference is checked, so that the visit from j neither builds the quad
        // again nor repeats the message.
        layerEdges_[0].insert(e);
        layerEdges_[1].insert(e);
        if (!hasReference) {
            KernelLog::message("Error TriangulateTwoLayerPaths 1");
            return;
        }
        const QVector3D pj0 = lifted_(j, 0);
        const QVector3D pj1 = lifted_(j, 1);
        // The quad is split along the diagonal from pi1 to pj0, which both triangles share.
        WallTri first = makeTri(pi0, pi1, pj0);
        WallTri second{pj1, pi1, pj0, QVector3D::crossProduct(pi1 - pj1, pj0 - pj1).normalized()};
        orientTo(first, reference);
        orientTo(second, reference);
        triangles.push_back(first);
        triangles.push_back(second);
        return;
    }
    for (int layer = 0; layer < 2; ++layer) {
        if (!(fj & (1 << layer)) || layerEdges_[layer].count(e))
            continue;
        if (!hasReference) {
            KernelLog::message("Error TriangulateTwoLayerPaths 0");
            continue;
        }
        // The piece stands on the vertical line through i and narrows to j: if j is on layer 1
        // only, its corners are i at both heights and j at layer 1's.
        WallTri tri = makeTri(pi0, pi1, lifted_(j, layer));
        orientTo(tri, reference);
        triangles.push_back(tri);
        layerEdges_[layer].insert(e);
    }
}

// Decides for each held-back patch whether it is emitted as built or replaced by a fan. Here the
// graph's numbers are indices into verts_, not planar points.
void TriangulateTwoLayerPaths::closePatches_()
{
    patchDone_.assign(patchTris_.size(), false);
    BorderGraph graph;
    for (const auto& entry : patchEdgeCount_) {
        if (entry.second != 1)
            continue;
        int a = 0;
        int b = 0;
        printerHelper::unpackIntPair(entry.first, a, b);
        graph[a].insert(b);
        graph[b].insert(a);
    }
    // Junctions and dead ends first: their patches are emitted as built.
    for (;;) {
        // The search starts over after each patch, since taking its borders out can leave other
        // vertices with a neighbour count other than two.
        const auto odd = std::find_if(graph.begin(), graph.end(),
                                      [](const auto& entry) { return entry.second.size() != 2; });
        if (odd == graph.end())
            break;
        const int a = odd->first;
        emitPatch_(a, graph);
        graph.erase(a); // guards against a vertex whose edges led nowhere
    }
    // A simple loop cannot have more vertices than the graph, so a longer chain is circling
    // without coming back to its start.
    const size_t stepLimit = graph.size() + 2;
    while (!graph.empty()) {
        const int e = graph.begin()->first;
        std::vector<int> chain{e, *graph.begin()->second.begin()};
        bool closed = false;
        bool broken = false;
        while (!closed && !broken) {
            const int t = chain.back();
            const int before = chain[chain.size() - 2];
            const auto it = graph.find(t);
            int next = -1;
            if (it != graph.end())
                for (int m : it->second)
                    if (m != before) {
                        next = m;
                        break;
                    }
            // No next vertex turns up when the walk reaches one that is no longer in the graph or
            // has no other neighbour.
            if (next < 0 || chain.size() > stepLimit) {
                broken = true;
            } else if (next == e) {
                // The start is not added again; the chain closes from its last entry to its first,
                // as the modulo steps in fansFrom_ and fanLoop_ expect.
                closed = true;
            } else {
                chain.push_back(next);
            }
        }
        if (broken) {
            KernelLog::message("Error TriangulateTwoLayerPaths 4");
            // At least the first edge goes, so the outer loop always moves on.
            removeEdges_(chain, false, graph);
            continue;
        }
        // Halfway between the layers, so that rounding cannot matter and either layer may be the
        // upper one: with heights 0.2 and 0.4, only vertices above 0.3 count.
        const float mid = float((layerZ_[0] + layerZ_[1]) * 0.5);
        int above = 0;
        int apex = -1;
        for (size_t k = 0; k < chain.size(); ++k) {
            if (verts_[size_t(chain[k])].z() > mid) {
                ++above;
                apex = int(k);
            }
        }
        // With no upper vertex apex is still -1, so the count has to be tested before fansFrom_
        // uses it as a position in the chain.
        if (above != 1 || !fansFrom_(chain, apex)) {
            emitPatch_(chain[0], graph);
            removeEdges_(chain, true, graph);
            continue;
        }
        // The patch's own triangles are in patchTris_ and were never added to the output, so the
        // fan takes their place.
        if (!fanLoop_(chain, apex))
            return;
        removeEdges_(chain, true, graph);
    }
}

// Whether every corner of the loop is seen from the apex turning the same
// way round, so that the fan from it covers the patch once. A patch that
// bends round behind the apex (a bowl the next band grows into) would be
// covered twice, partly face down.
bool TriangulateTwoLayerPaths::fansFrom_(const std::vector<int>& loop, int o) const
{
    const int n = int(loop.size());
    const QVector3D apex = verts_[size_t(loop[size_t(o)])];
    int turn = 0;
    // Edges that touch the apex are left out: with four corners and the apex at 0, only 1-2 and
    // 2-3 are checked. Heights play no part, as the turn is measured in the plane.
    for (int k = (o + 1) % n; (k + 1) % n != o; k = (k + 1) % n) {
        const QVector3D e = verts_[size_t(loop[size_t(k)])] - apex;
        const QVector3D f = verts_[size_t(loop[size_t((k + 1) % n)])] - apex;
        const double cross = double(e.x()) * f.y() - double(e.y()) * f.x();
        const int sign = cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
        // An edge in line with the apex has no turn and does not count either way.
        if (sign == 0)
            continue;
        if (turn != 0 && sign != turn)
            return false;
        turn = sign;
    }
    return true;
}

// A flat patch ending in one upper vertex is replaced by a fan from it.
bool TriangulateTwoLayerPaths::fanLoop_(const std::vector<int>& loop, int o)
{
    const int n = int(loop.size());
    const QVector3D apex = verts_[size_t(loop[size_t(o)])];
    int w = -1;
    double best = -1.0;
    // Looks for the corner farthest from the apex, where the fans from its two sides meet.
    // Starting best below zero lets even a corner at distance zero be chosen.
    for (int k = 0; k < n; ++k) {
        if (k == o)
            continue;
        const double d = printerHelper::squaredDistance3f(verts_[size_t(loop[size_t(k)])], apex);
        if (d > best) {
            best = d;
            w = k;
        }
    }
    if (w < 0) {
        qCWarning(geometryLog).noquote() << QStringLiteral("Error TriangulateTwoLayerPaths 5") << n;
        return false;
    }
    const QVector3D reference = defaultReference_();
    // With five corners, the apex at 0 and w at 3, step 1 gives the edges 1-2 and 2-3 and step -1
    // gives 4-3: three triangles in all. Adding n keeps the index from going negative when
    // stepping back.
    auto fan = [&](int step) {
        for (int e = (o + step + n) % n; e != w;) {
            const int f = (e + step + n) % n;
            const QVector3D pe = verts_[size_t(loop[size_t(e)])];
            const QVector3D pf = verts_[size_t(loop[size_t(f)])];
            WallTri tri{apex, pe, pf, QVector3D::crossProduct(pe - apex, pf - pe).normalized()};
            // The two fans walk the loop in opposite directions, so their windings differ until
            // the common reference evens them out.
            orientTo(tri, reference);
            triangles.push_back(tri);
            e = f;
        }
    };
    if ((o + 1) % n != w)
        fan(1);
    if ((w + 1) % n != o)
        fan(-1);
    return true;
}

void TriangulateTwoLayerPaths::removeEdges_(const std::vector<int>& chain, bool closed, BorderGraph& graph) const
{
    for (size_t k = 0; k + 1 < chain.size(); ++k)
        unlink(graph, chain[k], chain[k + 1]);
    // An open chain has no edge from its last vertex to its first, so only a closed one loses it.
    if (closed && chain.size() >= 2)
        unlink(graph, chain.back(), chain.front());
}

// Emits the connected patch behind the border edges of vertex a as built
// and takes its open borders out of the graph.
void TriangulateTwoLayerPaths::emitPatch_(int a, BorderGraph& graph)
{
    const auto start = graph.find(a);
    if (start == graph.end())
        return;
    std::deque<int> queue;
    std::vector<int64_t> borders;
    // Emits the triangles on one edge and queues them, so that their other edges are followed
    // next. The marks on edges and triangles outlast the call, so no triangle is emitted twice
    // even if a later call reaches the same patch.
    auto take = [&](int64_t key) {
        const auto entry = patchEdgeTris_.find(key);
        if (entry == patchEdgeTris_.end() || entry->second.visited)
            return;
        entry->second.visited = true;
        for (int t : entry->second.tris) {
            if (patchDone_[size_t(t)])
                continue;
            patchDone_[size_t(t)] = true;
            triangles.push_back(patchTris_[size_t(t)]);
            queue.push_back(t);
            for (int i = 0; i < 3; ++i) {
                const int64_t k = edgeKey(patchTriVerts_[size_t(3 * t + i)], patchTriVerts_[size_t(3 * t + (i + 1) % 3)]);
                const auto count = patchEdgeCount_.find(k);
                if (count != patchEdgeCount_.end() && count->second == 1)
                    borders.push_back(k);
            }
        }
    };
    const std::set<int> members = start->second;
    // Starts from all border edges of a, so patches that touch only at this vertex are all
    // emitted.
    for (int b : members)
        take(edgeKey(a, b));
    while (!queue.empty()) {
        const int t = queue.front();
        queue.pop_front();
        for (int i = 0; i < 3; ++i)
            take(edgeKey(patchTriVerts_[size_t(3 * t + i)], patchTriVerts_[size_t(3 * t + (i + 1) % 3)]));
    }
    // The borders leave the graph only once the whole patch has been walked, so closePatches_ will
    // not trace them again.
    for (int64_t key : borders) {
        int p = 0;
        int q = 0;
        printerHelper::unpackIntPair(key, p, q);
        unlink(graph, p, q);
    }
}
