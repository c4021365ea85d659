// Hole filling of the automatic repair: the open edges are followed, the
// way the patch must run them (against the triangle beside each), into
// closed loops; each loop is closed on its own.
#include "tools/AutoModelRepairJob.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/ElementMesh.h"
#include "core/MeshTopology.h"
#include "core/printerHelper.h"
#include "tools/AutoModelRepairCrossings.h"
#include "tools/AutoModelRepairHoleFill.h"
#include "tools/AutoModelRepairPatchRaise.h"
#include "tools/AutoModelRepairSlits.h"
#include "tools/AutoModelRepairTopology.h"

namespace {

quint64 keyOf(int a, int b)
{
    return quint64(printerHelper::edgeKey(a, b));
}

// Per rim vertex, its hole as the repair check lists it (one rule for both):
// open edges that meet at a vertex belong to one hole, though a rim that
// passes a corner twice is closed as two loops.
std::unordered_map<int, int> holeOfRimVertex(const std::vector<std::vector<quint64>>& holes)
{
    std::unordered_map<int, int> hole;
    for (size_t h = 0; h < holes.size(); ++h)
        for (const quint64 key : holes[h]) {
            hole.emplace(int(quint32(key >> 32)), int(h));
            hole.emplace(int(quint32(key & 0xffffffffu)), int(h));
        }
    return hole;
}

} // namespace

bool AutoModelRepairJob::runsForward_(int triangle, int from, int to) const
{
    const int* v = topology->triangles[size_t(triangle)].v;
    for (int k = 0; k < 3; ++k) {
        if (v[k] == from && v[(k + 1) % 3] == to)
            return true;
    }
    return false;
}

// Per vertex, the open edges leaving it in the patch's direction: the
// triangle beside an open edge runs it one way (as it faces after the
// repair), the patch the other way.
std::map<int, std::vector<int>> AutoModelRepairJob::holeEdges_(const std::vector<bool>& reversed) const
{
    std::map<int, std::vector<int>> out;
    for (const auto& entry : topology->edges) {
        // Two triangles: sound; three or more: non-manifold, not a hole.
        if (!AutoModelRepairTopology::isOpen(entry.second->triangles.size()))
            continue;
        int a = 0, b = 0;
        printerHelper::unpackIntPair(int64_t(entry.first), a, b);
        if (a == b)
            continue;
        const int beside = entry.second->triangles.front();
        if (runsForward_(beside, a, b) == reversed[size_t(beside)])
            std::swap(a, b);
        out[b].push_back(a);
    }
    for (auto& entry : out)
        std::sort(entry.second.begin(), entry.second.end());
    return out;
}

namespace {

// Splits a walk into simple loops: where it comes back to a vertex it passed,
// the part since then is a loop of its own (two holes meeting at a corner
// are two loops). `next` gives the way on from a vertex, -1 for none; the
// walk then ends and what it left open goes to `unclosed`.
template <typename Next>
void walkLoops(int start, Next next, std::vector<std::vector<int>>& loops, std::vector<int>* unclosed)
{
    std::vector<int> path{start};
    std::unordered_map<int, size_t> onPath{{start, 0}};
    int current = start;
    for (;;) {
        const int to = next(current);
        if (to < 0)
            break;
        const auto seen = onPath.find(to);
        if (seen == onPath.end()) {
            onPath[to] = path.size();
            path.push_back(to);
            current = to;
            continue;
        }
        loops.emplace_back(path.begin() + long(seen->second), path.end());
        for (size_t i = seen->second + 1; i < path.size(); ++i)
            onPath.erase(path[i]);
        path.resize(seen->second + 1);
        current = to;
    }
    if (unclosed && path.size() > 1)
        unclosed->insert(unclosed->end(), path.begin(), path.end());
}

} // namespace

// Each directed open edge joins one loop, run the patch's way. Where the
// triangles along a hole face different ways, the edges do not close that
// way; those left open are then followed regardless of direction, and the
// loop runs the way most of its edges ask for.
std::vector<std::vector<int>> AutoModelRepairJob::traceHoleLoops_(std::map<int, std::vector<int>> leaving) const
{
    std::vector<std::vector<int>> loops;
    std::vector<std::pair<int, int>> unclosedEdges;
    auto nextFrom = [&leaving](int v) {
        const auto it = leaving.find(v);
        if (it == leaving.end() || it->second.empty())
            return -1;
        const int w = it->second.front();
        it->second.erase(it->second.begin());
        return w;
    };
    for (auto& start : leaving) {
        while (!start.second.empty()) {
            std::vector<int> unclosed;
            walkLoops(start.first, nextFrom, loops, &unclosed);
            for (size_t i = 0; i + 1 < unclosed.size(); ++i)
                unclosedEdges.emplace_back(unclosed[i], unclosed[i + 1]);
        }
    }
    if (unclosedEdges.empty())
        return loops;

    std::map<int, std::vector<std::pair<int, size_t>>> around;
    for (size_t e = 0; e < unclosedEdges.size(); ++e) {
        around[unclosedEdges[e].first].push_back({unclosedEdges[e].second, e});
        around[unclosedEdges[e].second].push_back({unclosedEdges[e].first, e});
    }
    std::vector<bool> used(unclosedEdges.size(), false);
    auto anyWay = [&](int v) {
        for (const auto& step : around[v])
            if (!used[step.second]) {
                used[step.second] = true;
                return step.first;
            }
        return -1;
    };
    std::set<std::pair<int, int>> forward(unclosedEdges.begin(), unclosedEdges.end());
    for (const auto& start : around) {
        std::vector<std::vector<int>> found;
        for (size_t k = 0; k < start.second.size(); ++k)
            walkLoops(start.first, anyWay, found, nullptr);
        for (std::vector<int>& loop : found) {
            int agreeing = 0;
            for (size_t i = 0; i < loop.size(); ++i)
                agreeing += forward.count({loop[i], loop[(i + 1) % loop.size()]}) ? 1 : -1;
            if (agreeing < 0)
                std::reverse(loop.begin(), loop.end());
            loops.push_back(std::move(loop));
        }
    }
    return loops;
}

QVector3D AutoModelRepairJob::besideCorner_(int from, int to) const
{
    const int beside = topology->edges.at(keyOf(from, to))->triangles.front();
    const int* v = topology->triangles[size_t(beside)].v;
    for (int k = 0; k < 3; ++k)
        if (v[k] != from && v[k] != to)
            return topology->vertices[size_t(v[k])];
    return topology->vertices[size_t(from)];
}

std::vector<std::array<int, 3>> AutoModelRepairJob::bodyTriangles_() const
{
    std::vector<std::array<int, 3>> triangles;
    triangles.reserve(topology->triangles.size());
    for (const TopologyTriangle& t : topology->triangles)
        triangles.push_back({t.v[0], t.v[1], t.v[2]});
    return triangles;
}

AutoModelRepairJob::TrianglesAt AutoModelRepairJob::trianglesAtRims_(const std::map<int, std::vector<int>>& leaving) const
{
    TrianglesAt at;
    for (const auto& from : leaving) {
        at[from.first];
        for (int to : from.second)
            at[to];
    }
    for (size_t t = 0; t < topology->triangles.size(); ++t)
        for (int v : topology->triangles[t].v) {
            const auto rim = at.find(v);
            if (rim != at.end())
                rim->second.push_back(int(t));
        }
    return at;
}

// What the skin along a hole (every triangle with a corner on its rim)
// passes through already: two skins of a scan grown into each other, or
// strips overlapping like scales.
std::unordered_set<int> AutoModelRepairJob::crossedBySkin_(const std::vector<int>& loop, const TrianglesAt& trianglesAt,
                                                           const AutoModelRepairCrossings& body) const
{
    std::unordered_set<int> crossed;
    for (int v : loop)
        for (int t : trianglesAt.at(v))
            for (int through : body.crossedBy(t))
                crossed.insert(through);
    return crossed;
}

// A bridge whose flat quad passes through the body is bent off it where
// that clears it. Where no bend does (a sheet of the body runs through the
// slit, as where a scan's strips overlap like scales), no closing of the
// slit could, and the quad stays flat.
AutoModelRepairHoleFill::Patch AutoModelRepairJob::laidBridge_(const AutoModelRepairSlits::Bridge& bridge,
                                                               const AutoModelRepairCrossings& body) const
{
    const int corners = int(bridge.outline.size());
    std::vector<QVector3D> points;
    for (int v : bridge.outline)
        points.push_back(topology->vertices[size_t(v)]);
    AutoModelRepairHoleFill::Patch flat;
    for (const std::array<int, 3>& t : bridge.quad) {
        std::array<int, 3> local;
        for (size_t k = 0; k < 3; ++k)
            local[k] = int(std::find(bridge.outline.begin(), bridge.outline.end(), t[k]) - bridge.outline.begin());
        flat.triangles.push_back(local);
    }
    auto crosses = [&](const std::array<int, 3>& t, const std::vector<QVector3D>& at) {
        std::array<int, 3> meshCorners;
        for (size_t k = 0; k < 3; ++k)
            meshCorners[k] = t[k] < corners ? bridge.outline[size_t(t[k])] : -1;
        return body.crosses({at[size_t(t[0])], at[size_t(t[1])], at[size_t(t[2])]}, meshCorners);
    };
    auto anyCrosses = [&](const AutoModelRepairHoleFill::Patch& p) {
        return std::any_of(p.triangles.begin(), p.triangles.end(),
                           [&](const std::array<int, 3>& t) { return crosses(t, points); });
    };
    if (!anyCrosses(flat))
        return flat;
    AutoModelRepairHoleFill::Patch bent = flat;
    AutoModelRepairPatchRaise(points, bent.triangles, corners, crosses).run();
    if (anyCrosses(bent))
        return flat;
    bent.extraPoints.assign(points.begin() + corners, points.end());
    return bent;
}

// The slits between holes are bridged first, so that the two sides of each
// join; then every loop left is closed on its own.
void AutoModelRepairJob::fillHoles_(ElementMesh& mesh, const std::vector<bool>& reversed)
{
    const std::vector<QVector3D>& pos = topology->vertices;
    // Edges the patches add, so that two patches never share one.
    std::unordered_set<quint64> added;
    auto taken = [&](int a, int b) {
        const quint64 key = keyOf(a, b);
        return topology->edges.count(key) != 0 || added.count(key) != 0;
    };
    // Per edge a bridge adds, the bridge triangle's normal: the surface
    // beside it, should a loop left run along it.
    std::unordered_map<quint64, QVector3D> bridgeNormals;
    std::map<int, std::vector<int>> leaving = holeEdges_(reversed);
    // The user is told of the holes the check showed: bridging a slit joins
    // two of them into one loop, yet both are closed.
    std::vector<quint64> openEdges;
    for (const auto& entry : topology->edges)
        if (AutoModelRepairTopology::isOpen(entry.second->triangles.size()))
            openEdges.push_back(entry.first);
    const std::unordered_map<int, int> holeOf = holeOfRimVertex(AutoModelRepairTopology::holesAmong(openEdges));
    std::set<int> holes, leftOpen;
    for (const std::vector<int>& loop : traceHoleLoops_(leaving))
        holes.insert(holeOf.at(loop.front()));
    const AutoModelRepairCrossings body(pos, bodyTriangles_());
    const TrianglesAt trianglesAt = trianglesAtRims_(leaving);
    AutoModelRepairSlits slits(pos, [this](int a, int b) { return besideCorner_(a, b); }, taken);
    for (const AutoModelRepairSlits::Bridge& bridge : slits.bridge(leaving)) {
        const AutoModelRepairHoleFill::Patch laid = laidBridge_(bridge, body);
        const int corners = int(bridge.outline.size());
        auto point = [&](int i) {
            return i < corners ? pos[size_t(bridge.outline[size_t(i)])] : laid.extraPoints[size_t(i - corners)];
        };
        for (const std::array<int, 3>& t : laid.triangles) {
            const QVector3D p0 = point(t[0]), p1 = point(t[1]), p2 = point(t[2]);
            mesh.addTriangle(p0, p1, p2);
            const QVector3D normal = QVector3D::normal(p0, p1, p2);
            for (size_t k = 0; k < 3; ++k) {
                if (t[k] >= corners || t[(k + 1) % 3] >= corners)
                    continue;
                const quint64 key = keyOf(bridge.outline[size_t(t[k])], bridge.outline[size_t(t[(k + 1) % 3])]);
                added.insert(key);
                bridgeNormals[key] = normal;
            }
        }
    }
    auto besideNormal = [&](int a, int b) {
        const auto edge = topology->edges.find(keyOf(a, b));
        if (edge == topology->edges.end())
            return bridgeNormals.at(keyOf(a, b));
        const int beside = edge->second->triangles.front();
        const TopologyTriangle& t = topology->triangles[size_t(beside)];
        const QVector3D normal = QVector3D::normal(pos[size_t(t.v[0])], pos[size_t(t.v[1])], pos[size_t(t.v[2])]);
        return reversed[size_t(beside)] ? -normal : normal;
    };
    for (const std::vector<int>& vertices : traceHoleLoops_(std::move(leaving))) {
        AutoModelRepairHoleFill::Loop loop;
        const size_t n = vertices.size();
        for (size_t i = 0; i < n; ++i) {
            loop.points.push_back(pos[size_t(vertices[i])]);
            loop.besideNormals.push_back(besideNormal(vertices[i], vertices[(i + 1) % n]));
        }
        // Where the skin along the hole already runs through the body, a
        // patch carrying it on cannot stay clear of what it runs through;
        // the patch is kept clear of everything else.
        const std::unordered_set<int> passable = crossedBySkin_(vertices, trianglesAt, body);
        const AutoModelRepairHoleFill::Crosses crosses = [&](const std::array<QVector3D, 3>& points,
                                                             const std::array<int, 3>& corners) {
            std::array<int, 3> meshCorners;
            for (size_t k = 0; k < 3; ++k)
                meshCorners[k] = corners[k] < 0 ? -1 : vertices[size_t(corners[k])];
            return body.crosses(points, meshCorners, &passable);
        };
        AutoModelRepairHoleFill filler(
            *triangulator, loop, [&](int i, int k) { return taken(vertices[size_t(i)], vertices[size_t(k)]); },
            crosses);
        const AutoModelRepairHoleFill::Patch patch = filler.fill();
        if (patch.triangles.empty())
            for (int v : vertices)
                leftOpen.insert(holeOf.at(v));
        auto point = [&](int i) {
            return i < int(n) ? loop.points[size_t(i)] : patch.extraPoints[size_t(i) - n];
        };
        for (const std::array<int, 3>& t : patch.triangles) {
            mesh.addTriangle(point(t[0]), point(t[1]), point(t[2]));
            for (int k = 0; k < 3; ++k)
                if (t[size_t(k)] < int(n) && t[size_t((k + 1) % 3)] < int(n))
                    added.insert(keyOf(vertices[size_t(t[size_t(k)])], vertices[size_t(t[size_t((k + 1) % 3)])]));
        }
    }
    for (int hole : holes)
        closedHoles += leftOpen.count(hole) ? 0 : 1;
}
