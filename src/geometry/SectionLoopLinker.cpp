/*
 * Turns a graph of points and joints into point chains. linkContours starts at the highest
 * unvisited point, walks forward and, if that did not close, backward from the same start;
 * storePieces_ then cuts the walked path into loops and an open rest. The face normals on the
 * joints steer the walks and settle the final direction. All walks of one call share the visited
 * marks, so a later walk stops where it meets an earlier one. joinGreedy works apart from the
 * graph, on coordinates alone.
 */
#include "geometry/SectionLoopLinker.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

namespace {

// Faces steeper than this are level with the section plane.
constexpr float linkerLevelNormalZ = 0.99999887f;

// Positive when n points to the left of direction a: a = (1, 0) with n = (0, 1, 0) gives 1. A
// level face, with n along z, gives 0.
float crossZ(QVector2D a, const QVector3D& n)
{
    return a.x() * n.y() - a.y() * n.x();
}

// Positive when b turns counter-clockwise from a, negative when clockwise.
float cross2(QVector2D a, QVector2D b)
{
    return a.x() * b.y() - a.y() * b.x();
}

float manhattan(const QVector2D& a, const QVector2D& b)
{
    return std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y());
}

} // namespace

// normals[k] belongs to the step from path[k] to path[k + 1], so normals is one shorter than path.
// Both are deques because the backward walk adds at the front.
struct SectionLoopLinker::Walk
{
    const std::vector<QVector2D>& points;
    const std::vector<std::vector<SliceLayerEdge>>& edges;
    std::vector<bool> visited;
    std::deque<int> path;
    std::deque<QVector3D> normals;
};

void SectionLoopLinker::addJoint(std::vector<std::vector<SliceLayerEdge>>& edges, int a, int b,
                                 const QVector3D& normal)
{
    for (SliceLayerEdge& e : edges[size_t(a)]) {
        if (e.pnt != b)
            continue;
        if (std::fabs(e.normal.z()) > std::fabs(normal.z())) {
            e.normal = normal;
            // The joint is held in both points' lists, so the twin entry gets the same normal;
            // otherwise the choice of step would depend on the direction of the walk.
            for (SliceLayerEdge& back : edges[size_t(b)]) {
                if (back.pnt == a)
                    back.normal = normal;
            }
        }
        return;
    }
    edges[size_t(a)].push_back({b, normal});
    edges[size_t(b)].push_back({a, normal});
}

// Returns an index into the joint list of current, not a point number, or -1 when no joint is
// allowed.
int SectionLoopLinker::chooseNext_(const Walk& w, int current, int previous, QVector2D previousDir,
                                   bool firstStep, bool orientation, bool backward)
{
    const QVector2D pc = w.points[size_t(current)];
    int best = -1;
    bool bestRight = false;
    float bestS = 0.0f;
    const auto& joints = w.edges[size_t(current)];
    for (size_t e = 0; e < joints.size(); ++e) {
        const int q = joints[e].pnt;
        if (q == previous)
            continue;
        const QVector2D step = w.points[size_t(q)] - pc;
        if (!firstStep) {
            // Once the first step has fixed a side, joints whose normal lies on the other side are
            // dropped. A level face gives t = 0 and passes either way.
            const float t = crossZ(step, joints[e].normal);
            if (orientation ? t < 0.0f : t > 0.0f)
                continue;
        }
        const QVector2D d = step.normalized();
        const float r = cross2(previousDir, d);
        // previousDir is not normalised, but it is the same for all candidates, so comparing s
        // still orders them by angle.
        const float s = QVector2D::dotProduct(previousDir, d);
        // Forward walks prefer the most clockwise turn, backward walks the
        // most counter-clockwise one.
        const bool preferred = backward ? r >= 0.0f : r <= 0.0f;
        // Among preferred turns the smallest s wins, the sharpest one; among the others the
        // largest, the gentlest, and they never replace a preferred one. Going forward along (1,
        // 0), a step (0, -1) has r = -1 and s = 0, so it beats going straight on, with r = 0 and s
        // = 1.
        bool take = false;
        if (best < 0)
            take = true;
        else if (preferred && !bestRight)
            take = true;
        else if (preferred && bestRight)
            take = s < bestS;
        else if (!preferred && !bestRight)
            take = s > bestS;
        if (take) {
            best = int(e);
            bestRight = preferred;
            bestS = s;
        }
    }
    return best;
}

void SectionLoopLinker::walk_(Walk& w, int start, bool backward)
{
    int current = start;
    int previous = -1;
    QVector2D previousDir(-1.0f, 0.0f);
    bool firstStep = true;
    bool orientation = false;
    if (backward) {
        // Needs a forward walk of at least one step. The direction now runs from path[1] to the
        // start, against that step, so the side is worked out afresh from the same normal and
        // comes out mirrored.
        previous = w.path[1];
        previousDir = w.points[size_t(start)] - w.points[size_t(previous)];
        orientation = crossZ(previousDir, w.normals[0]) > 0.0f;
        firstStep = false;
    }
    for (;;) {
        w.visited[size_t(current)] = true;
        const int e = chooseNext_(w, current, previous, previousDir, firstStep, orientation,
                                  backward);
        if (e < 0)
            return;
        const SliceLayerEdge& joint = w.edges[size_t(current)][size_t(e)];
        const QVector2D step = w.points[size_t(joint.pnt)] - w.points[size_t(current)];
        if (firstStep) {
            orientation = crossZ(step, joint.normal) > 0.0f;
            firstStep = false;
        }
        // The new point is stored before the visited test below, so a walk that runs into its own
        // path leaves that point in it twice. storePieces_ finds loops by this repeat.
        if (backward) {
            w.path.push_front(joint.pnt);
            w.normals.push_front(joint.normal);
        } else {
            w.path.push_back(joint.pnt);
            w.normals.push_back(joint.normal);
        }
        previousDir = step;
        previous = current;
        current = joint.pnt;
        if (w.visited[size_t(current)])
            return;
    }
}

void SectionLoopLinker::storePieces_(const std::vector<QVector2D>& points,
                                     const std::vector<int>& path,
                                     const std::vector<QVector3D>& normals,
                                     std::vector<Path>& contours, std::vector<Path>& openPaths)
{
    int steep = 0;
    int positive = 0;
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        // Level faces say nothing reliable about the side, so they have no vote on the direction.
        if (std::fabs(normals[k].z()) >= linkerLevelNormalZ)
            continue;
        ++steep;
        const QVector2D d = points[size_t(path[k + 1])] - points[size_t(path[k])];
        if (crossZ(d, normals[k]) > 0.0f)
            ++positive;
    }
    // Reversed when more than half of the steep normals lie left of the path: 2 of 3 reverses it
    // (2 > 1), while 2 of 4 does not (2 > 2 fails). All pieces of one path turn together.
    const bool reverse = positive > steep / 2;
    auto piece = [&](int from, int to) {
        Path out;
        out.reserve(size_t(to - from + 1));
        for (int k = from; k <= to; ++k)
            out.push_back(points[size_t(path[size_t(k)])]);
        if (reverse)
            std::reverse(out.begin(), out.end());
        return out;
    };

    const int n = int(path.size());
    // The first point comes again where the backward walk ran into the path, or at the very end
    // when the forward walk closed. For 5 6 7 5 8 9 this is index 3: contour 5 6 7 5, open rest 5
    // 8 9.
    int startLoopEnd = -1;
    for (int k = 1; k < n; ++k) {
        if (path[size_t(k)] == path[0]) {
            startLoopEnd = k;
            break;
        }
    }
    if (startLoopEnd >= 0)
        contours.push_back(piece(0, startLoopEnd));
    int endLoopStart = -1;
    // Searched backwards for the nearest repeat of the last point, and only beyond the start loop,
    // so the two loops share no step.
    for (int k = n - 2; k >= startLoopEnd + 1; --k) {
        if (path[size_t(k)] == path[size_t(n - 1)]) {
            endLoopStart = k;
            break;
        }
    }
    if (endLoopStart >= 0)
        contours.push_back(piece(endLoopStart, n - 1));
    const int from = startLoopEnd >= 0 ? startLoopEnd : 0;
    const int to = endLoopStart >= 0 ? endLoopStart : n - 1;
    // The rest includes the points where it meets the loops; a single segment or a lone point is
    // dropped. A fully closed path leaves just one point here.
    if (to - from + 1 >= 3)
        openPaths.push_back(piece(from, to));
}

void SectionLoopLinker::linkContours(const std::vector<QVector2D>& points,
                                     const std::vector<std::vector<SliceLayerEdge>>& edges,
                                     std::vector<Path>& contours, std::vector<Path>& openPaths)
{
    std::vector<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    // Equal heights keep index order, so the result does not depend on the
    // sort implementation.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return points[size_t(a)].y() > points[size_t(b)].y(); });

    Walk w{points, edges, std::vector<bool>(points.size(), false), {}, {}};
    // points and edges must have the same length, since one index serves both.
    for (int start : order) {
        if (w.visited[size_t(start)])
            continue;
        w.path.assign(1, start);
        w.normals.clear();
        walk_(w, start, false);
        // The first step has no side to keep to, so only a point without joints ends here.
        if (w.path.size() == 1)
            continue;
        if (w.path.back() != w.path.front()) {
            w.visited[size_t(start)] = false;
            walk_(w, start, true);
            // Still a single segment after both walks: too short for a path, though its points
            // stay visited.
            if (w.path.size() == 2)
                continue;
        }
        storePieces_(points, std::vector<int>(w.path.begin(), w.path.end()),
                     std::vector<QVector3D>(w.normals.begin(), w.normals.end()), contours,
                     openPaths);
    }
}

// Each round closes or merges the nearest pair of ends and so leaves one open path fewer. Paths
// must not be empty, as their ends are read. No path is turned round: a start is only matched with
// an end.
void SectionLoopLinker::joinGreedy(std::vector<Path>& openPaths, std::vector<Path>& contours,
                                   float startDistance)
{
    while (!openPaths.empty()) {
        // The comparisons are strict, so the first candidate found keeps a tie.
        float best = startDistance;
        size_t bp = 0;
        size_t bq = 0;
        int kind = -1; // 0: itself, 1: first(P) to last(Q), 2: last(P) to first(Q)
        for (size_t p = 0; p < openPaths.size(); ++p) {
            const Path& a = openPaths[p];
            float d = manhattan(a.front(), a.back());
            if (d < best) {
                best = d;
                bp = p;
                kind = 0;
            }
            for (size_t q = p + 1; q < openPaths.size(); ++q) {
                const Path& b = openPaths[q];
                d = manhattan(a.front(), b.back());
                if (d < best) {
                    best = d;
                    bp = p;
                    bq = q;
                    kind = 1;
                }
                d = manhattan(a.back(), b.front());
                if (d < best) {
                    best = d;
                    bp = p;
                    bq = q;
                    kind = 2;
                }
            }
        }
        if (kind < 0) {
            // Only non-finite distances are left: nothing can be joined.
            openPaths.clear();
            return;
        }
        if (kind == 0) {
            Path p = std::move(openPaths[bp]);
            openPaths.erase(openPaths.begin() + long(bp));
            if (p.size() != 2) {
                p.push_back(p.front());
                contours.push_back(std::move(p));
            }
            continue;
        }
        // The path whose end is matched goes first: kind 1 gives Q then P, kind 2 gives P then Q.
        // Both end points are kept, so the gap becomes a segment.
        Path first = std::move(openPaths[kind == 1 ? bq : bp]);
        Path second = std::move(openPaths[kind == 1 ? bp : bq]);
        // bq is greater than bp, so it is erased first; the other order would shift it.
        openPaths.erase(openPaths.begin() + long(bq));
        openPaths.erase(openPaths.begin() + long(bp));
        first.insert(first.end(), second.begin(), second.end());
        openPaths.push_back(std::move(first));
    }
}
