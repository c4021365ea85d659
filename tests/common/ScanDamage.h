#pragma once

// Damage done to scans the ways files come to users, for the repair's and
// the repair check's tests: a base cut off, rims that pass a corner twice,
// triangles without area laid along the rims. Corners are equal when their
// coordinates are.

#include <QVector3D>

#include <algorithm>
#include <cfloat>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace ScanDamage {

using TriangleList = std::vector<QVector3D>;
using Point = std::tuple<float, float, float>;

inline Point pointOf(const QVector3D& v)
{
    return Point{v.x(), v.y(), v.z()};
}

inline TriangleList withoutBase(const TriangleList& t, float share)
{
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const QVector3D& p : t) {
        lo = std::min(lo, p.z());
        hi = std::max(hi, p.z());
    }
    const float z = lo + share * (hi - lo);
    TriangleList out;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        if ((t[i].z() + t[i + 1].z() + t[i + 2].z()) / 3 >= z)
            out.insert(out.end(), {t[i], t[i + 1], t[i + 2]});
    return out;
}

inline int sharedCorners(const QVector3D* a, const QVector3D* b)
{
    int shared = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            shared += pointOf(a[i]) == pointOf(b[j]) ? 1 : 0;
    return shared;
}

// At `count` corners spread through the mesh, two triangles of the corner's
// fan that share no edge are taken out: each hole's rim passes that corner
// twice. The holes keep clear of each other.
inline TriangleList pinchedHoles(const TriangleList& t, int count)
{
    std::map<Point, std::vector<size_t>> fans;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        for (size_t k = 0; k < 3; ++k)
            fans[pointOf(t[i + k])].push_back(i);
    const size_t stride = fans.size() / size_t(count + 1);
    std::set<size_t> out;
    std::set<Point> near;
    size_t n = 0;
    for (const auto& fan : fans) {
        if (int(out.size()) >= 2 * count)
            break;
        if (n++ % stride != 0 || fan.second.size() < 5)
            continue;
        const size_t a = fan.second.front();
        for (size_t b : fan.second) {
            if (sharedCorners(&t[a], &t[b]) != 1)
                continue;
            bool clear = true;
            for (size_t tri : {a, b})
                for (size_t k = 0; k < 3; ++k)
                    clear = clear && !near.count(pointOf(t[tri + k]));
            if (!clear)
                break;
            for (size_t tri : {a, b}) {
                out.insert(tri);
                for (size_t k = 0; k < 3; ++k)
                    near.insert(pointOf(t[tri + k]));
            }
            break;
        }
    }
    TriangleList r;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        if (!out.count(i))
            r.insert(r.end(), {t[i], t[i + 1], t[i + 2]});
    return r;
}

// The open edges, each as its one triangle runs it, in a fixed order.
inline std::vector<std::pair<QVector3D, QVector3D>> openEdges(const TriangleList& t)
{
    std::map<std::pair<Point, Point>, std::pair<QVector3D, QVector3D>> directed;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        for (size_t k = 0; k < 3; ++k)
            directed[{pointOf(t[i + k]), pointOf(t[i + (k + 1) % 3])}] = {
                t[i + k], t[i + (k + 1) % 3]};
    std::vector<std::pair<QVector3D, QVector3D>> open;
    for (const auto& e : directed)
        if (!directed.count({e.first.second, e.first.first}))
            open.push_back(e.second);
    return open;
}

// Triangles without area laid against open edges of the holes, as exports
// leave them: one on the edge's midpoint, or one with two equal corners.
inline TriangleList withFlatTrianglesOnRims(TriangleList t, bool twoEqualCorners)
{
    const std::vector<std::pair<QVector3D, QVector3D>> open = openEdges(t);
    for (size_t which : {size_t(0), open.size() / 3, 2 * open.size() / 3}) {
        const auto& e = open[which];
        const QVector3D third = twoEqualCorners ? e.first : (e.first + e.second) / 2;
        t.insert(t.end(), {e.second, e.first, third});
    }
    return t;
}

} // namespace ScanDamage
