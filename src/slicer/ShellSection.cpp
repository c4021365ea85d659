/*
 * Cuts a mesh with a plane across z or y and gives the section as closed polylines. Each
 * triangle's crossings become points, merged by distance with the help of a tree, and the links
 * between them carry the face normal. Tracing walks those links into chains, splits off the loops
 * found at their ends and joins the open rest across the gaps. The calls have a fixed order:
 * beginGraph, addTriangle for the triangles, then traceSectionGraph, which drops the tree, so the
 * next section has to start at beginGraph again.
 */
#include "slicer/ShellSection.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <numeric>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/printerHelper.h"
#include "geometry/SlicerOpenEndPntTree.h"
#include "geometry/SlicerPntTree.h"

namespace {

// Heights closer than this to a vertex count as the vertex itself.
constexpr float onPlane = 2e-4f;
// A stored normal closer than this to the plane axis says nothing about
// which side of the surface an edge lies on.
constexpr float axisParallel = 0.99999887f;

// Adds no point, one or two for an edge: two when both ends lie on the plane. `height` reads the
// coordinate the plane cuts across, `project` keeps the other two.
template <typename Height, typename Project>
void edgeCrossing(const QVector3D& p, const QVector3D& q, float h, std::vector<QVector2D>& out, Height height,
                  Project project)
{
    const float a = height(p), b = height(q);
    if (h <= std::min(a, b) - onPlane || h >= std::max(a, b) + onPlane)
        return;
    // A vertex on the plane is given as it stands, not interpolated, so the edges that share it
    // yield the same point.
    if (std::fabs(h - a) < onPlane) {
        out.push_back(project(p));
        if (std::fabs(h - b) < onPlane)
            out.push_back(project(q));
    } else if (std::fabs(h - b) < onPlane) {
        out.push_back(project(q));
    } else {
        // Neither end is on the plane here, so h lies strictly between a and b and the divisor is
        // not zero. With a = 1, b = 3 and h = 1.5 the point is a quarter of the way from p to q.
        out.push_back(project(p + (q - p) * ((h - a) / (b - a))));
    }
}

// Worked in double, where the product of two floats is exact: the sign stays right even for nearly
// parallel directions.
double cross(const QVector2D& a, const QVector2D& b)
{
    return double(a.x()) * b.y() - double(a.y()) * b.x();
}

double dot(const QVector2D& a, const QVector2D& b)
{
    return double(a.x()) * b.x() + double(a.y()) * b.y();
}

void append(ShellSection::Polyline& to, const ShellSection::Polyline& from)
{
    // `from` must be another polyline than `to`: a vector cannot insert a range of its own
    // elements.
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

void edgePlaneCrossingZ(const QVector3D& p, const QVector3D& q, float h, std::vector<QVector2D>& out)
{
    edgeCrossing(
        p, q, h, out, [](const QVector3D& v) { return v.z(); },
        [](const QVector3D& v) { return QVector2D(v.x(), v.y()); });
}

// The section's second coordinate is the mesh's z here, which side_ has to allow for.
void edgePlaneCrossingY(const QVector3D& p, const QVector3D& q, float h, std::vector<QVector2D>& out)
{
    edgeCrossing(
        p, q, h, out, [](const QVector3D& v) { return v.y(); },
        [](const QVector3D& v) { return QVector2D(v.x(), v.z()); });
}

// One direction of walking a chain through the graph.
struct ShellSection::Walk
{
    // Not normalised. Its length scales all candidates at one point alike, so comparing them is
    // unaffected.
    QVector2D incoming;
    int sign = 0; // side every further edge must keep; 0 while unset
    bool backward = false;
};

ShellSection::ShellSection(Plane plane) : plane_(plane) {}

// Defined here, where the tree's full type is known, as deleting tree_ needs it.
ShellSection::~ShellSection() = default;

void ShellSection::sectionPolylines(ElementMesh* mesh, float position, const Box2f& window,
                                    std::vector<Polyline>& out)
{
    beginGraph(window, position);
    MeshIterator walk(mesh);
    QVector3D v[3], normal;
    while (walk.nextTriangleOnPlane(position, v, &normal))
        addTriangle(v, normal);
    traceSectionGraph(window, out);
}

void ShellSection::beginGraph(const Box2f& window, float position)
{
    // points and adjacency share their indices, so they are emptied together and grow together in
    // pointIndex_.
    points.clear();
    adjacency.clear();
    position_ = position;
    tree_ = std::make_unique<SlicerPntTree>(window, qint16(treeDepth), &points);
}

void ShellSection::addTriangle(const QVector3D* v, const QVector3D& normal)
{
    std::vector<QVector2D> crossings;
    for (int e = 0; e < 3; ++e) {
        if (plane_ == acrossZ)
            edgePlaneCrossingZ(v[e], v[(e + 1) % 3], position_, crossings);
        else
            edgePlaneCrossingY(v[e], v[(e + 1) % 3], position_, crossings);
    }
    // A triangle touching the plane with one vertex passes this test, as both edges there report
    // the vertex. It then makes no link, and a point left without links is skipped in tracing.
    if (crossings.size() < 2)
        return;
    std::vector<int> ids;
    for (const QVector2D& p : crossings)
        ids.push_back(pointIndex_(p));
    // Crossings may repeat. Vertex heights 0, 1 and 2 cut at 1 give the middle vertex twice and
    // one point on the long edge, say ids 0, 0, 1: the equal pair is skipped, and the second 0-1
    // link meets the first in link_.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            if (ids[i] != ids[j])
                link_(ids[i], ids[j], normal);
}

int ShellSection::pointIndex_(const QVector2D& p)
{
    tree_->queryPoint = p;
    // Reset before every search, or the index found for an earlier point could pass for a hit.
    tree_->foundIndex = -1;
    tree_->search(Box2f::fromPoint(p).expanded(mergeDistance));
    if (tree_->foundIndex >= 0)
        return tree_->foundIndex;
    points.push_back(p);
    adjacency.emplace_back();
    // The tree owns its items.
    tree_->insert(new SlicerPnt(int(points.size()) - 1), Box2f::fromPoint(p));
    return int(points.size()) - 1;
}

void ShellSection::link_(int i, int j, const QVector3D& normal)
{
    // Each link is stored from both of its points. One that exists is not added again, and a
    // better normal is written to both copies, so that a walk reads the same normal in either
    // direction.
    for (Neighbour& n : adjacency[size_t(i)]) {
        if (n.point != j)
            continue;
        const bool better = plane_ == acrossZ ? std::fabs(normal.z()) < std::fabs(n.normal.z())
                                              : std::fabs(normal.y()) > std::fabs(n.normal.y());
        if (better) {
            n.normal = normal;
            for (Neighbour& back : adjacency[size_t(j)])
                if (back.point == i)
                    back.normal = normal;
        }
        return;
    }
    adjacency[size_t(i)].push_back({j, normal});
    adjacency[size_t(j)].push_back({i, normal});
}

// The component along the plane axis of (edge x normal): which side of
// the surface the edge runs along.
double ShellSection::side_(int from, int to, const QVector3D& n) const
{
    const QVector2D d = points[size_t(to)] - points[size_t(from)];
    if (plane_ == acrossZ)
        return double(d.x()) * n.y() - double(d.y()) * n.x();
    // The points hold x and z in this plane, so d.y() is the step along z.
    return double(d.y()) * n.x() - double(d.x()) * n.z();
}

// Gives a null normal when the points are not linked; side_ then comes out as 0.
const QVector3D& ShellSection::normalOf_(int i, int j) const
{
    for (const Neighbour& n : adjacency[size_t(i)])
        if (n.point == j)
            return n.normal;
    static const QVector3D none;
    return none;
}

bool ShellSection::acceptsFirstSide_(double side) const
{
    return plane_ == acrossZ ? side > 0 : side >= 0;
}

// Picks the index in the neighbour list, not the point, or -1 at a dead end. Going forward, right
// turns come first and the sharpest wins; without one, the straightest left turn does. Going
// backward, left and right swap, so both walks keep to the same border where several ways meet.
int ShellSection::chooseNext_(const Walk& walk, int current, int previous) const
{
    int best = -1;
    bool bestPreferred = false;
    double bestStraight = 0;
    const std::vector<Neighbour>& around = adjacency[size_t(current)];
    for (size_t k = 0; k < around.size(); ++k) {
        const Neighbour& n = around[k];
        if (n.point == previous)
            continue;
        const double side = side_(current, n.point, n.normal);
        // An edge with side 0 tells nothing and is let through whatever the sign.
        if (walk.sign != 0 && side != 0 && (side > 0 ? 1 : -1) != walk.sign)
            continue;
        const QVector2D d = (points[size_t(n.point)] - points[size_t(current)]).normalized();
        const double turn = cross(walk.incoming, d);
        const double straight = dot(walk.incoming, d);
        const bool preferred = walk.backward ? turn >= 0 : turn <= 0;
        bool wins = best < 0 || (preferred && !bestPreferred);
        // Coming in along (1, 0), a way on along (0, -1) has turn -1 and straight 0, and beats
        // (0.6, -0.8) with straight 0.6. On a tie the neighbour added first stays.
        if (!wins && preferred == bestPreferred)
            wins = preferred ? straight < bestStraight : straight > bestStraight;
        if (wins) {
            best = int(k);
            bestPreferred = preferred;
            bestStraight = straight;
        }
    }
    return best;
}

// Extends the chain at its end, or at its front when going backward. Every step marks a point and
// a visited one stops the walk, so it ends on any graph. That last point is still added: it is
// what shows a loop, or a meeting with an earlier chain.
void ShellSection::walk_(Chain& chain, bool backward, std::vector<bool>& visited) const
{
    Walk walk;
    walk.backward = backward;
    int current = chain.front();
    int previous = -1;
    // No edge leads to the start, so a direction is assumed for the first choice of turn.
    walk.incoming = QVector2D(-1, 0);
    if (backward) {
        previous = chain[1];
        walk.incoming = points[size_t(current)] - points[size_t(previous)];
        // Measured on the chain's first edge in the direction this walk leaves it, from chain[1]
        // to the front, so the sign suits the reversed travel.
        walk.sign = acceptsFirstSide_(side_(previous, current, normalOf_(previous, current))) ? 1 : -1;
    }
    Chain added;
    for (;;) {
        visited[size_t(current)] = true;
        const int k = chooseNext_(walk, current, previous);
        if (k < 0)
            break;
        const Neighbour& next = adjacency[size_t(current)][size_t(k)];
        // The first edge fixes the side for the rest of the walk. A side of exactly 0 counts as -1
        // across z and as 1 across y.
        if (walk.sign == 0)
            walk.sign = acceptsFirstSide_(side_(current, next.point, next.normal)) ? 1 : -1;
        walk.incoming = points[size_t(next.point)] - points[size_t(current)];
        added.push_back(next.point);
        if (visited[size_t(next.point)])
            break;
        previous = current;
        current = next.point;
    }
    // The added points run away from the front, so they go in reversed to keep the chain in one
    // direction.
    if (backward)
        chain.insert(chain.begin(), added.rbegin(), added.rend());
    else
        chain.insert(chain.end(), added.begin(), added.end());
}

void ShellSection::traceSectionGraph(const Box2f& window, std::vector<Polyline>& out)
{
    tree_.reset();
    std::vector<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    // Chains start from the lowest unvisited point; the stable sort keeps points of equal height
    // in the order they were added.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return points[size_t(a)].y() < points[size_t(b)].y(); });
    std::vector<bool> visited(points.size(), false);
    std::list<Polyline> open;
    // `out` may already hold polylines of the caller; the closing step below leaves those alone.
    const size_t firstOut = out.size();
    for (int start : order) {
        if (visited[size_t(start)])
            continue;
        Chain chain{start};
        walk_(chain, false, visited);
        if (chain.size() == 1)
            continue;
        // A chain that came back to its start is complete. Any other may have begun in the middle
        // of an open line, so it is also followed from its front the other way.
        if (chain.back() != chain.front()) {
            walk_(chain, true, visited);
            if (chain.size() == 2)
                continue;
        }
        splitChain_(chain, open, out);
    }
    joinChains(open, window, out);
    // Joined chains come without their first point repeated at the end, unlike the loops from
    // splitChain_; here all the new ones get it.
    for (size_t i = firstOut; i < out.size(); ++i)
        if (!out[i].empty() && out[i].back() != out[i].front())
            out[i].push_back(out[i].front());
}

// More than half of the informative edges on the far side means the chain
// was walked against the surface's sense.
bool ShellSection::chainIsReversed_(const Chain& chain) const
{
    int informative = 0, far = 0;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const QVector3D& n = normalOf_(chain[i], chain[i + 1]);
        const float along = plane_ == acrossZ ? n.z() : n.y();
        // A face nearly parallel to the plane has a side close to 0 whose sign is mostly rounding,
        // so it gets no vote.
        if (std::fabs(along) >= axisParallel)
            continue;
        ++informative;
        const double side = side_(chain[i], chain[i + 1], n);
        if (plane_ == acrossZ ? side > 0 : side < 0)
            ++far;
    }
    // The integer division still means more than half: 2 of 3 reverses (1 < 2), 2 of 4 does not (2
    // < 2). Without informative edges the chain stays as walked.
    return informative / 2 < far;
}

ShellSection::Polyline ShellSection::polylineOf_(const Chain& chain, size_t from, size_t to, bool reversed) const
{
    Polyline line;
    for (size_t i = from; i <= to; ++i)
        line.push_back(points[size_t(chain[i])]);
    if (reversed)
        std::reverse(line.begin(), line.end());
    return line;
}

// Loops closing at either end go out as they are; the part between them
// is an open chain for joining.
void ShellSection::splitChain_(const Chain& chain, std::list<Polyline>& open, std::vector<Polyline>& out) const
{
    const bool reversed = chainIsReversed_(chain);
    const size_t n = chain.size();
    size_t from = 0, to = n - 1;
    // The first return to the starting point closes the front loop. For a fully closed chain that
    // is the last point, which leaves nothing for the steps below.
    for (size_t k = 1; k < n; ++k)
        if (chain[k] == chain[0]) {
            out.push_back(polylineOf_(chain, 0, k, reversed));
            from = k;
            break;
        }
    // Runs e from n - 2 down to from + 1. The chain 6 5 1 2 3 1 finds its last point again at e =
    // 2: the loop 1 2 3 1 goes out and 6 5 1 stays open.
    for (size_t e = n - 1; e-- > from + 1;)
        if (chain[e] == chain[n - 1]) {
            out.push_back(polylineOf_(chain, e, n - 1, reversed));
            to = e;
            break;
        }
    // Needs three points or more; a shorter remainder is dropped.
    if (to >= from + 2)
        open.push_back(polylineOf_(chain, from, to, reversed));
}

// Empties `open`. Its chains must hold at least one point each, as their ends are read unchecked.
// Chains keep their direction: an end is only ever joined to a start.
void ShellSection::joinChains(std::list<Polyline>& open, const Box2f& window, std::vector<Polyline>& out)
{
    static const double tolerances[] = {0.2, 1, 3, 8, 20};
    for (double tolerance : tolerances) {
        // The greedy search below compares every pair again for each join, so the tolerant passes
        // first bring a large number of chains down, small gaps before wide ones.
        if (open.size() <= size_t(manyChains))
            break;
        joinChainsWithin(open, tolerance, window, out);
    }
    using printerHelper::manhattanDistance2f;
    enum Join { itself, bThenA, aThenB };
    while (!open.empty()) {
        auto bestA = open.begin(), bestB = open.end();
        Join how = itself;
        double best = -1;
        for (auto a = open.begin(); a != open.end(); ++a) {
            const auto consider = [&](double d, Join kind, std::list<Polyline>::iterator b) {
                // Strictly less, so on equal gaps the one considered first wins; for the same
                // chain, closing on itself comes before joining another.
                if (best < 0 || d < best) {
                    best = d;
                    how = kind;
                    bestA = a;
                    bestB = b;
                }
            };
            consider(manhattanDistance2f(a->front(), a->back()), itself, open.end());
            for (auto b = std::next(a); b != open.end(); ++b) {
                consider(manhattanDistance2f(a->front(), b->back()), bThenA, b);
                consider(manhattanDistance2f(a->back(), b->front()), aThenB, b);
            }
        }
        // Its own ends are the closest pair left, so the chain is finished. Each round takes one
        // chain off the list, by closing or by joining, so the loop ends.
        if (how == itself) {
            if (bestA->size() >= 3)
                out.push_back(std::move(*bestA));
            open.erase(bestA);
            continue;
        }
        Polyline joined = how == bThenA ? std::move(*bestB) : std::move(*bestA);
        append(joined, how == bThenA ? *bestA : *bestB);
        open.erase(bestA);
        open.erase(bestB);
        open.push_back(std::move(joined));
    }
}

// One pass of joining: each end looks for its nearest opposite end within the tolerance, and two
// ends are joined where each is the other's choice. Chains left over return to `open` for the next
// pass.
void ShellSection::joinChainsWithin(std::list<Polyline>& open, double tolerance, const Box2f& window,
                                    std::vector<Polyline>& out)
{
    std::vector<Polyline> chains(std::make_move_iterator(open.begin()), std::make_move_iterator(open.end()));
    open.clear();
    // The tree owns the end items and deletes them with itself.
    SlicerOpenEndPntTree tree(window, qint16(treeDepth));
    std::vector<SlicerOpenEndPnt*> ends(2 * chains.size());
    // Chain i has its start at 2i and its end at 2i + 1; the grouping below relies on this
    // numbering. An end that matches itself has found no partner.
    for (size_t i = 0; i < ends.size(); ++i) {
        auto* end = new SlicerOpenEndPnt;
        end->chain = int(i / 2);
        end->isEnd = int(i % 2);
        end->selfIndex = end->match = int(i);
        end->point = end->isEnd ? chains[i / 2].back() : chains[i / 2].front();
        tree.insert(end, Box2f::fromPoint(end->point));
        ends[i] = end;
    }
    const double limit = tolerance * tolerance;
    for (SlicerOpenEndPnt* endItem : ends) {
        SlicerOpenEndPnt& end = *endItem;
        tree.search(Box2f::fromPoint(end.point).expanded(tolerance));
        // Distances are compared squared: with tolerance 3 the limit is 9, and a gap of (1, 2)
        // counts 5.
        double best = limit;
        for (QuadTreeDataBase* found : tree.searchResult()) {
            const auto* other = static_cast<SlicerOpenEndPnt*>(found);
            // A start pairs only with an end, which keeps the directions. The chain's own other
            // end is allowed, so a chain can close on itself.
            if (other->isEnd == end.isEnd || !printerHelper::nearlyEqual2f(end.point, other->point, tolerance))
                continue;
            const double d = printerHelper::squaredDistance2f(end.point, other->point);
            if (d < best) {
                best = d;
                end.match = other->selfIndex;
            }
        }
    }
    const auto mutualPartner = [&ends](int end) {
        const int p = ends[size_t(end)]->match;
        return p != end && ends[size_t(p)]->match == end ? p : -1;
    };
    std::vector<bool> grouped(chains.size(), false);
    for (size_t c = 0; c < chains.size(); ++c) {
        if (grouped[c])
            continue;
        grouped[c] = true;
        std::deque<int> group{int(c)};
        bool ring = false;
        // Grows the group forward from its first chain's start. Meeting the end of the last chain
        // closes the ring; for a group of one that is the chain's own end.
        for (int p = mutualPartner(2 * int(c)); p >= 0; p = mutualPartner(2 * group.front())) {
            if (p == 2 * group.back() + 1) {
                ring = true;
                break;
            }
            const int chain = ends[size_t(p)]->chain;
            if (grouped[size_t(chain)])
                break;
            grouped[size_t(chain)] = true;
            group.push_front(chain);
        }
        // A ring has both of its outer ends taken already; otherwise the group also grows from its
        // last chain's end.
        if (!ring) {
            for (int p = mutualPartner(2 * group.back() + 1); p >= 0; p = mutualPartner(2 * group.back() + 1)) {
                const int chain = ends[size_t(p)]->chain;
                if (grouped[size_t(chain)])
                    break;
                grouped[size_t(chain)] = true;
                group.push_back(chain);
            }
        }
        // Members follow one another in group order, so each gap becomes a straight segment
        // between the two matched ends.
        Polyline joined;
        for (int member : group)
            append(joined, chains[size_t(member)]);
        if (ring)
            out.push_back(std::move(joined));
        else
            open.push_back(std::move(joined));
    }
}
