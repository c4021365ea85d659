#include "slicer/SectionGraph.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double mergeGrid = 300.0;

} // namespace

float SectionGraph::crossZ(const QVector2D& d, const QVector3D& n)
{
    return d.x() * n.y() - d.y() * n.x();
}

void SectionGraph::clear()
{
    points.clear();
    index_.clear();
}

int SectionGraph::add(const QVector2D& p)
{
    const auto kx = uint32_t(int32_t(std::trunc(p.x() * mergeGrid)));
    const auto ky = uint32_t(int32_t(std::trunc(p.y() * mergeGrid)));
    const uint64_t key = (uint64_t(kx) << 32) | ky;
    const auto [index, inserted] = index_.emplace(key, int(points.size()));
    if (inserted) {
        if (points.size() < adjacency.size())
            adjacency[points.size()].clear();
        else
            adjacency.emplace_back();
        points.push_back(p);
    }
    return *index;
}

SectionGraph::Edge* SectionGraph::find_(std::vector<Edge>& list, int n)
{
    for (Edge& e : list)
        if (e.first == n)
            return &e;
    return nullptr;
}

void SectionGraph::remove_(std::vector<Edge>& list, int n)
{
    list.erase(std::remove_if(list.begin(), list.end(), [n](const Edge& e) { return e.first == n; }), list.end());
}

void SectionGraph::addEdge(int a, int b, const QVector3D& normal)
{
    Edge* ab = find_(adjacency[size_t(a)], b);
    if (!ab) {
        adjacency[size_t(a)].emplace_back(b, normal);
        adjacency[size_t(b)].emplace_back(a, normal);
        return;
    }
    const QVector2D d = points[size_t(b)] - points[size_t(a)];
    const float s1 = crossZ(d, ab->second), s2 = crossZ(d, normal);
    if ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) {
        // Two faces meeting here from opposite sides: a zero-thickness fin.
        remove_(adjacency[size_t(a)], b);
        remove_(adjacency[size_t(b)], a);
    } else if (std::fabs(normal.z()) < std::fabs(ab->second.z())) {
        ab->second = normal;
        find_(adjacency[size_t(b)], a)->second = normal;
    }
}

void SectionGraph::addTriangle(const QVector2D* cut, int count, const QVector3D& normal)
{
    int raw[3];
    for (int i = 0; i < count; ++i)
        raw[i] = add(cut[i]);
    int ids[3];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        bool later = false;
        for (int j = i + 1; j < count; ++j)
            later = later || raw[j] == raw[i];
        if (!later)
            ids[n++] = raw[i];
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            addEdge(ids[i], ids[j], normal);
}
