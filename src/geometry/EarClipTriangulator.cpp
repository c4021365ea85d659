/*
 * Turns one polygon into triangles by clipping ears, one convex corner at a time, seen against a
 * given normal. The corners still in play form a ring of prev and next links, and a binary tree
 * over the corners carries the preferred available ear up to its root. Each clip takes that ear,
 * joins its two neighbours, measures them again and updates their paths in the tree. Convex
 * corners that are not ears because another corner lies in their triangle are noted in a list,
 * which is looked through after each clip. Links, angles and edge lengths must be current before
 * the tree is built or updated, because the ear test and the ranking read them.
 */
#include "geometry/EarClipTriangulator.h"

#include <algorithm>
#include <cmath>

#include "core/PathUtils.h"
#include "core/ReleaseStorage.h"

namespace {

constexpr float twoPi = float(2.0 * M_PI);
constexpr float piF = float(M_PI);

// Lengths are only compared with each other, so the square root is left out; every threshold on
// them is therefore in squared units.
float squaredDistance(const QVector3D& a, const QVector3D& b)
{
    const double dx = double(a.x()) - b.x();
    const double dy = double(a.y()) - b.y();
    const double dz = double(a.z()) - b.z();
    return float(dx * dx + dy * dy + dz * dz);
}

} // namespace

void EarClipTriangulator::releaseMemory()
{
    releaseStorage(vertices_);
    releaseStorage(nodes_);
    releaseStorage(removed_);
    releaseStorage(blocked_);
    vertexCount_ = 0;
    nodeCount_ = 0;
}

// Interior angle from 0 to two pi, for a ring that runs counterclockwise about normal_. With
// normal +z, corner (0,0), next (1,0) and prev (0,1), the cross product points to +z and the
// result is pi/2; with next and prev swapped it is 3pi/2, a reflex corner.
float EarClipTriangulator::cornerAngle_(int v) const
{
    const QVector3D& pv = points_[v];
    const QVector3D a = points_[vertices_[size_t(v)].next] - pv;
    const QVector3D b = points_[vertices_[size_t(v)].prev] - pv;
    const float c = QVector3D::dotProduct(a, b) / (b.length() * a.length());
    // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN.
    const float theta = std::acos(std::clamp(c, -1.0f, 1.0f));
    if (QVector3D::dotProduct(QVector3D::crossProduct(a, b), normal_) >= 0.0f)
        return theta;
    return twoPi - theta;
}

float EarClipTriangulator::longer_(int v) const
{
    return std::max(vertices_[size_t(v)].distPrev, vertices_[size_t(v)].distNext);
}

float EarClipTriangulator::shorter_(int v) const
{
    return std::min(vertices_[size_t(v)].distPrev, vertices_[size_t(v)].distNext);
}

// Points on the border count as inside, so an ear is not cut through a corner that lies on its
// edge. Points with the same coordinates as one of the three corners do not count, so an outline
// that passes twice through one place does not block itself there.
bool EarClipTriangulator::contains_(int v, const QVector3D& x) const
{
    const QVector3D& p = points_[vertices_[size_t(v)].prev];
    const QVector3D& e = points_[v];
    const QVector3D& q = points_[vertices_[size_t(v)].next];
    if (x == p || x == e || x == q)
        return false;
    auto side = [&](const QVector3D& a, const QVector3D& b) {
        return QVector3D::dotProduct(QVector3D::crossProduct(b - a, x - a), normal_);
    };
    return side(p, e) >= 0.0f && side(e, q) >= 0.0f && side(q, p) >= 0.0f;
}

bool EarClipTriangulator::isEar_(int v) const
{
    // Written as a negation so that a NaN angle, as from an edge of zero length, is rejected too.
    if (!(vertices_[size_t(v)].angle < piF))
        return false;
    const int p = vertices_[size_t(v)].prev;
    const int q = vertices_[size_t(v)].next;
    // Walks only the corners still linked, from behind q round to p. With three corners left, the
    // one after q is p, so nothing is tested and convexity alone decides.
    for (int w = vertices_[size_t(q)].next; w != p; w = vertices_[size_t(w)].next) {
        if (contains_(v, points_[w]))
            return false;
    }
    return true;
}

// The buffers only grow here, so a smaller polygon reuses them and leaves old entries behind;
// loops must stop at the current count, not at the vector's size.
void EarClipTriangulator::reserve_(int n)
{
    int count = 1;
    if (n > 1) {
        // Largest index of the layout: walk the deepest path.
        std::vector<std::pair<int, std::pair<int, int>>> stack{{0, {0, n - 1}}};
        int maxIndex = 0;
        while (!stack.empty()) {
            const auto [a, range] = stack.back();
            stack.pop_back();
            maxIndex = std::max(maxIndex, a);
            if (range.first < range.second) {
                const int mid = (range.first + range.second) >> 1;
                stack.push_back({2 * a + 1, {range.first, mid}});
                stack.push_back({2 * a + 2, {mid + 1, range.second}});
            }
        }
        // Children sit at 2a + 1 and 2a + 2, which leaves gaps when the halves are uneven. Six
        // corners use 11 nodes, but the largest index is 12, so 13 slots are needed.
        count = maxIndex + 1;
    }
    if (int(vertices_.size()) < n)
        vertices_.resize(size_t(n));
    if (int(nodes_.size()) < count)
        nodes_.resize(size_t(count));
    vertexCount_ = n;
    nodeCount_ = count;
}

// Halves the range lo to hi until one corner is left, which becomes a leaf, and fills the parents
// on the way back. The ear test in the leaves walks the whole ring, so the links and angles of all
// corners must be set before.
int EarClipTriangulator::buildNodes_(int node, int lo, int hi)
{
    nodes_[size_t(node)].index = node;
    if (lo == hi) {
        vertices_[size_t(lo)].leaf = node;
        nodes_[size_t(node)].winner = lo;
        nodes_[size_t(node)].available = isEar_(lo);
        if (!nodes_[size_t(node)].available && vertices_[size_t(lo)].angle < piF)
            blocked_.push_back(lo);
        return node;
    }
    const int mid = (lo + hi) >> 1;
    buildNodes_(2 * node + 1, lo, mid);
    buildNodes_(2 * node + 2, mid + 1, hi);
    build_(node);
    return node;
}

// First ranking, by smallest angle. Paths that update_ walks later are ranked by edge length
// instead.
void EarClipTriangulator::build_(int node)
{
    const Node& l = nodes_[size_t(2 * node + 1)];
    const Node& r = nodes_[size_t(2 * node + 2)];
    Node& n = nodes_[size_t(node)];
    n.available = l.available || r.available;
    if (l.available != r.available)
        n.winner = l.available ? l.winner : r.winner;
    else
        n.winner = vertices_[size_t(l.winner)].angle < vertices_[size_t(r.winner)].angle
                       ? l.winner
                       : r.winner;
}

// Plays the choice again from a leaf to the root, as in 8, 3, 1, 0; the other subtrees keep their
// results.
void EarClipTriangulator::update_(int leaf)
{
    for (int a = leaf; a > 0;) {
        a = (a - 1) / 2;
        const Node& l = nodes_[size_t(2 * a + 1)];
        const Node& r = nodes_[size_t(2 * a + 2)];
        Node& n = nodes_[size_t(a)];
        if (l.available && r.available) {
            const float gl = longer_(l.winner);
            const float gr = longer_(r.winner);
            // The ear whose longer edge is shorter wins: squared lengths 4 and 9 give the one with
            // 4. Nearly equal ones, such as 4 and 4.00005, are decided by their shorter edges.
            if (std::fabs(gl - gr) < 0.0001f)
                n.winner = shorter_(l.winner) < shorter_(r.winner) ? l.winner : r.winner;
            else
                n.winner = gl < gr ? l.winner : r.winner;
            n.available = true;
        } else if (l.available || r.available) {
            n.winner = l.available ? l.winner : r.winner;
            n.available = true;
        } else {
            // The winner keeps its old value here, so it may be read only after checking
            // available.
            n.available = false;
        }
    }
}

void EarClipTriangulator::setAvailable_(int v, bool available)
{
    nodes_[size_t(vertices_[size_t(v)].leaf)].available = available;
    update_(vertices_[size_t(v)].leaf);
}

void EarClipTriangulator::refresh_(int v)
{
    const bool ear = isEar_(v);
    if (!ear && vertices_[size_t(v)].angle < piF)
        blocked_.push_back(v);
    setAvailable_(v, ear);
}

int EarClipTriangulator::fallbackEar_() const
{
    // Rounding can leave convex corners that all seem to hold a neighbour;
    // the sharpest of them is then clipped as it stands.
    int best = -1;
    for (int v = 0; v < vertexCount_; ++v) {
        if (removed_[size_t(v)] || !(vertices_[size_t(v)].angle < piF))
            continue;
        if (best < 0 || vertices_[size_t(v)].angle < vertices_[size_t(best)].angle)
            best = v;
    }
    return best;
}

// The outline may be open or repeat its first point at the end. With fewer than three distinct
// entries the outputs stay as they were; otherwise their old content is replaced.
void EarClipTriangulator::triangulate(std::vector<QVector3D>& polygon, const QVector3D& normal,
                                      std::vector<QVector3D>& positions,
                                      std::vector<QVector3D>& normals)
{
    int n = int(polygon.size());
    if (n < 3)
        return;
    const bool closed = polygon.front() == polygon.back();
    if (closed && n < 4)
        return;
    // A ring of n corners gives n - 2 triangles, and a repeated end point is no corner: a closed
    // square has 5 points and gives 2 triangles.
    const int t = n - 2 - (closed ? 1 : 0);
    positions.resize(size_t(3 * t));
    normals.resize(size_t(3 * t));
    // The angle and containment tests expect a counterclockwise ring about normal. The reversal is
    // done in the caller's polygon and remains after the call.
    if (QVector3D::dotProduct(printerHelper::polygonNormal3f(polygon), normal) < 0.0f)
        std::reverse(polygon.begin(), polygon.end());
    if (closed) {
        polygon.pop_back();
        --n;
    }

    // Borrowed pointer into polygon, which must not be resized until the clipping is over; the end
    // point is therefore taken off before and put back after.
    points_ = polygon.data();
    normal_ = normal;
    reserve_(n);
    for (int i = 0; i < n; ++i) {
        Vertex& v = vertices_[size_t(i)];
        v.index = i;
        v.prev = i == 0 ? n - 1 : i - 1;
        v.next = i == n - 1 ? 0 : i + 1;
    }
    for (int i = 0; i < n; ++i) {
        Vertex& v = vertices_[size_t(i)];
        v.angle = cornerAngle_(i);
        v.distPrev = squaredDistance(polygon[size_t(i)], polygon[size_t(v.prev)]);
        v.distNext = squaredDistance(polygon[size_t(i)], polygon[size_t(v.next)]);
    }
    removed_.assign(size_t(n), false);
    blocked_.clear();
    buildNodes_(0, 0, n - 1);

    int emitted = 0;
    for (; emitted < t; ++emitted) {
        int e = nodes_[0].available ? nodes_[0].winner : fallbackEar_();
        if (e < 0)
            break;
        const int p = vertices_[size_t(e)].prev;
        const int q = vertices_[size_t(e)].next;
        const QVector3D& pe = polygon[size_t(e)];
        const QVector3D& pp = polygon[size_t(p)];
        const QVector3D& pq = polygon[size_t(q)];
        const QVector3D fn = QVector3D::crossProduct(pe - pp, pq - pe).normalized();
        positions[size_t(3 * emitted)] = pp;
        positions[size_t(3 * emitted + 1)] = pe;
        positions[size_t(3 * emitted + 2)] = pq;
        for (int k = 0; k < 3; ++k)
            normals[size_t(3 * emitted + k)] = fn;

        // The links come first because cornerAngle_ reads them, and the new edge's length must be
        // stored before the tree is updated, since update_ ranks by it.
        vertices_[size_t(p)].next = q;
        vertices_[size_t(q)].prev = p;
        removed_[size_t(e)] = true;
        vertices_[size_t(p)].angle = cornerAngle_(p);
        vertices_[size_t(q)].angle = cornerAngle_(q);
        vertices_[size_t(p)].distNext = squaredDistance(pp, pq);
        vertices_[size_t(q)].distPrev = vertices_[size_t(p)].distNext;
        setAvailable_(e, false);
        refresh_(p);
        refresh_(q);
        // Corners that were held back by the clipped corner may be ears now.
        std::vector<int> held;
        // The swap empties blocked_, so the loop can append to it without disturbing the list it
        // is reading.
        held.swap(blocked_);
        for (int b : held) {
            if (removed_[size_t(b)] || b == p || b == q)
                continue;
            // The neighbours of b have not changed, so b can only have become an ear if the
            // clipped corner lay in its triangle. This cheap test saves the walk round the ring
            // for the others.
            if (contains_(b, pe) && isEar_(b))
                setAvailable_(b, true);
            else if (!nodes_[size_t(vertices_[size_t(b)].leaf)].available)
                blocked_.push_back(b);
        }
    }
    // Degenerate rests (no convex corner left) are not filled with stale
    // triangles.
    positions.resize(size_t(3 * emitted));
    normals.resize(size_t(3 * emitted));
    if (closed)
        polygon.push_back(polygon.front());
    points_ = nullptr;
}
