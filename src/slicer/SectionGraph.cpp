#include "slicer/SectionGraph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "geometry/HighWordSort.h"

namespace {

constexpr double mergeGrid = 300.0;
// Below this many triangles the table stays in the nearest cache and beats
// the sort's passes over its buckets.
constexpr size_t sortFrom = 2048;

} // namespace

void SectionGraph::clear()
{
    points.clear();
    index_.clear();
    indexBehind_ = false;
}

inline int32_t SectionGraph::gridOf_(float v)
{
    // The conversion truncates toward zero by itself, as std::trunc would.
    return int32_t(v * mergeGrid);
}

inline uint64_t SectionGraph::keyOf_(const QVector2D& p)
{
    return (uint64_t(uint32_t(gridOf_(p.x()))) << 32) | uint32_t(gridOf_(p.y()));
}

int SectionGraph::add(const QVector2D& p)
{
    return addKeyed_(keyOf_(p), p);
}

// The library's exported members are called through its symbol table and
// never inlined, so the steps of every triangle stay private and inline.
inline int SectionGraph::addKeyed_(uint64_t key, const QVector2D& p)
{
    if (indexBehind_)
        indexPoints_();
    const auto [index, inserted] = index_.emplace(key, int(points.size()));
    if (inserted)
        addPoint_(p);
    return *index;
}

inline int SectionGraph::addPoint_(const QVector2D& p)
{
    if (points.size() < adjacency.size())
        adjacency[points.size()].clear();
    else
        adjacency.emplace_back();
    points.push_back(p);
    return int(points.size()) - 1;
}

// Every point merged by sorting goes into the table under its key; the
// points' keys are distinct, so each stands under its own index.
void SectionGraph::indexPoints_()
{
    if (!indexBehind_)
        return;
    indexBehind_ = false;
    index_.clear();
    for (size_t i = 0; i < points.size(); ++i)
        index_.emplace(keyOf_(points[i]), int(i));
}

inline SectionGraph::Edge* SectionGraph::find_(std::vector<Edge>& list, int n)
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
    linkPair_(a, b, normal);
}

inline void SectionGraph::linkPair_(int a, int b, const QVector3D& normal)
{
    Edge* ab = find_(adjacency[size_t(a)], b);
    if (!ab) {
        adjacency[size_t(a)].emplace_back(b, normal);
        adjacency[size_t(b)].emplace_back(a, normal);
        return;
    }
    meetEdge_(a, b, *ab, normal);
}

// An edge added a second time, from the face on its other side (or one
// more on the same side): out of line, as most edges come once.
void SectionGraph::meetEdge_(int a, int b, Edge& ab, const QVector3D& normal)
{
    const QVector2D d = points[size_t(b)] - points[size_t(a)];
    const float s1 = crossZ(d, ab.second), s2 = crossZ(d, normal);
    if ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) {
        // Two faces meeting here from opposite sides: a zero-thickness fin.
        remove_(adjacency[size_t(a)], b);
        remove_(adjacency[size_t(b)], a);
    } else if (std::fabs(normal.z()) < std::fabs(ab.second.z())) {
        ab.second = normal;
        find_(adjacency[size_t(b)], a)->second = normal;
    }
}

void SectionGraph::addTriangle(const QVector2D* cut, int count, const QVector3D& normal)
{
    int raw[3];
    for (int i = 0; i < count; ++i)
        raw[i] = addKeyed_(keyOf_(cut[i]), cut[i]);
    linkCutPoints_(raw, count, normal);
}

void SectionGraph::beginQueue(size_t triangles)
{
    // A graph with points already merges through the table whatever comes.
    addAsQueued_ = !points.empty() || triangles < sortFrom;
}

void SectionGraph::addQueuedTriangles()
{
    addAsQueued_ = false;
    if (mergeQueuedBySort_()) {
        const int* id = ids_.data();
        for (const QueuedTriangle& t : queued_) {
            linkCutPoints_(id, t.count, t.normal);
            id += t.count;
        }
    } else {
        for (const QueuedTriangle& t : queued_)
            addTriangle(t.cut, t.count, t.normal);
    }
    queued_.clear();
}

// The queued points in queue order, each given the index of the first
// point with its grid key, the new ones numbered as they first come: what
// adding them one by one gives. False, with nothing done, when the graph
// has points already, the section is small or the keys' span does not fit
// the sort's 32 bits.
bool SectionGraph::mergeQueuedBySort_()
{
    if (!points.empty() || queued_.size() < sortFrom)
        return false;
    if (!sortUnmatchedKeys_())
        return false;
    // Equal keys keep the queue's order: the first of each run came first.
    for (size_t begin = 0; begin < entries_.size();) {
        const uint32_t first = uint32_t(entries_[begin]);
        size_t end = begin;
        for (; end < entries_.size() && entries_[end] >> 32 == entries_[begin] >> 32; ++end)
            sameAs_[uint32_t(entries_[end])] = first;
        begin = end;
    }
    // A point matched before the sort points to an earlier one, whose index
    // is known by the time it is reached.
    ids_.resize(sameAs_.size());
    size_t next = 0;
    for (const QueuedTriangle& t : queued_)
        for (int i = 0; i < t.count; ++i, ++next) {
            const uint32_t first = sameAs_[next];
            ids_[next] = first == next ? addPoint_(t.cut[i]) : ids_[first];
        }
    indexBehind_ = true;
    return true;
}

// The sort entries (key, then queue number) of the queued points that no
// point just before them shares a key with, sorted; sameAs_ gets, for each
// of the others, the earlier point it matched. The two faces on either
// side of an edge mostly come close together in the mesh's order, so a
// short look back finds most repeated points and the sort is left about
// half as many. A first point of its key is never matched, so it is in the
// sort, and the sort finds the first of every key.
bool SectionGraph::sortUnmatchedKeys_()
{
    constexpr uint32_t unmatched = UINT32_MAX;
    int64_t xmin = INT64_MAX, xmax = INT64_MIN, ymin = INT64_MAX, ymax = INT64_MIN;
    entries_.clear();
    entryAt_.clear();
    sameAs_.clear();
    uint64_t recent[lookBack] = {};
    uint32_t recentAt[lookBack] = {};
    uint32_t count = 0;
    for (const QueuedTriangle& t : queued_)
        for (int i = 0; i < t.count; ++i, ++count) {
            const int32_t kx = gridOf_(t.cut[i].x()), ky = gridOf_(t.cut[i].y());
            const uint64_t cell = (uint64_t(uint32_t(kx)) << 32) | uint32_t(ky);
            uint32_t match = unmatched;
            for (uint32_t b = 0; b < lookBack && b < count; ++b)
                if (recent[b] == cell) {
                    match = recentAt[b];
                    break;
                }
            recent[count % lookBack] = cell;
            recentAt[count % lookBack] = count;
            sameAs_.push_back(match);
            if (match != unmatched)
                continue;
            xmin = std::min<int64_t>(xmin, kx);
            xmax = std::max<int64_t>(xmax, kx);
            ymin = std::min<int64_t>(ymin, ky);
            ymax = std::max<int64_t>(ymax, ky);
            // The grid cell and queue number for now; the sort key in place
            // of the cell once the span is known.
            entries_.push_back(cell);
            entryAt_.push_back(count);
        }
    const int64_t rows = ymax - ymin + 1;
    const uint64_t columns = uint64_t(xmax - xmin + 1);
    if (columns > UINT32_MAX || uint64_t(rows) > UINT32_MAX || columns * uint64_t(rows) > UINT32_MAX
        || sameAs_.size() >= UINT32_MAX)
        return false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int64_t kx = int32_t(uint32_t(entries_[i] >> 32)), ky = int32_t(uint32_t(entries_[i]));
        entries_[i] = (uint64_t((kx - xmin) * rows + (ky - ymin)) << 32) | entryAt_[i];
    }
    HighWordSort::sort(entries_, sorted_);
    return true;
}

inline void SectionGraph::linkCutPoints_(const int* raw, int count, const QVector3D& normal)
{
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
            linkPair_(ids[i], ids[j], normal);
}
