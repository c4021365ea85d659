#include "slicer/SectionGraph.h"

#include "core/SlotStamps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double mergeGrid = 300.0;
// Below this many triangles an announced section goes straight into the
// graph: too few for the queue's copy to pay.
constexpr size_t bulkFrom = 2048;
// The most points a section merged into an empty graph through the table
// sized for it may queue: the table numbers them in 16 bits. Up to there
// it beats the buckets' passes, cold or warm, even when the mesh's order
// brings a point's two faces far apart (the bucket path's small table of
// the latest cells then matches few of them).
constexpr size_t tablePointsAtMost = UINT16_MAX;
// How many points ahead the merge asks for a point's slot in the table,
// from how many points on: below, the table (eight slots a point, four
// bytes a slot) stays in the nearest caches.
constexpr size_t slotsAhead = 16;
constexpr size_t slotsAheadFrom = 2048;

} // namespace

void SectionGraph::clear()
{
    points.clear();
    adjacency.clear();
    index_.clear();
    indexBehind_ = false;
    startRecentCells_();
}

inline int32_t SectionGraph::gridOf_(float v)
{
    // The conversion truncates toward zero by itself, as std::trunc would.
    return int32_t(v * mergeGrid);
}

inline uint64_t SectionGraph::keyOf_(const QVector2D& p)
{
#if defined(__SSE2__) && defined(__x86_64__)
    // Both coordinates at once, with the conversions gridOf_ makes on each:
    // widened to double, scaled, truncated to 32 bits (a value out of
    // range, or not a number, becomes the lowest int in both). Every point
    // of a section is keyed, and the scalar steps were most of the merge.
    const __m128 xy = _mm_setr_ps(p.x(), p.y(), 0.0f, 0.0f);
    const __m128i cells = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(xy), _mm_set1_pd(mergeGrid)));
    const uint64_t yx = uint64_t(_mm_cvtsi128_si64(cells));
    return (yx << 32) | (yx >> 32);
#else
    return (uint64_t(uint32_t(gridOf_(p.x()))) << 32) | uint32_t(gridOf_(p.y()));
#endif
}

inline uint64_t SectionGraph::mixed_(uint64_t cell)
{
    return cell * 0x9E3779B97F4A7C15ull;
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
    adjacency.addPoint();
    points.push_back(p);
    return int(points.size()) - 1;
}

// Every point merged in bulk goes into the table under its key; the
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

void SectionGraph::addEdge(int a, int b, const QVector3D& normal)
{
    linkPair_(a, b, normal);
}

inline void SectionGraph::linkPair_(int a, int b, const QVector3D& normal)
{
    Edge* ab = adjacency.find(a, b);
    if (!ab) {
        adjacency.add(a, b, normal);
        adjacency.add(b, a, normal);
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
        adjacency.remove(a, b);
        adjacency.remove(b, a);
    } else if (std::fabs(normal.z()) < std::fabs(ab.second.z())) {
        ab.second = normal;
        adjacency.find(b, a)->second = normal;
    }
}

void SectionGraph::addTriangle(const QVector2D* cut, int count, const QVector3D& normal)
{
    int raw[3];
    for (int i = 0; i < count; ++i)
        raw[i] = addRecentFirst_(cut[i]);
    linkCutPoints_(raw, count, normal);
}

// The two faces on either side of an edge mostly come close together in
// the mesh's order: a point met shortly before is found in the small table
// of the latest cells, in the nearest cache, before the larger one is
// asked. A key names one point in a section, so both give the same index.
inline int SectionGraph::addRecentFirst_(const QVector2D& p)
{
    const uint64_t key = keyOf_(p);
    RecentCell& recent = recentCellOf_(key);
    if (recent.stamp == recentStamp_ && recent.cell == key)
        return int(recent.at);
    const int id = addKeyed_(key, p);
    recent.cell = key;
    recent.at = uint32_t(id);
    recent.stamp = recentStamp_;
    return id;
}

inline SectionGraph::RecentCell& SectionGraph::recentCellOf_(uint64_t cell)
{
    return recentCells_[size_t(mixed_(cell) >> (64 - recentCellBits))];
}

void SectionGraph::beginQueue(size_t triangles)
{
    // A graph with points already merges through the table whatever comes.
    addAsQueued_ = !points.empty() || triangles < bulkFrom;
}

void SectionGraph::addQueuedTriangles()
{
    addAsQueued_ = false;
    // The points first, then the ways between them: each pass keeps to its
    // own tables, and the ways come in the order adding the triangles one
    // by one gives them.
    if (!mergeQueuedByBuckets_())
        mergeQueuedOneByOne_();
    const int* id = ids_.data();
    for (const QueuedTriangle& t : queued_) {
        linkCutPoints_(id, t.count, t.normal);
        id += t.count;
    }
    queued_.clear();
    queuedPoints_ = 0;
}

// The queued points through the tables, in queue order, as addTriangle
// would take them.
void SectionGraph::mergeQueuedOneByOne_()
{
    if (points.empty() && queuedPoints_ <= tablePointsAtMost) {
        mergeQueuedIntoEmpty_();
        return;
    }
    ids_.clear();
    for (const QueuedTriangle& t : queued_)
        for (int i = 0; i < t.count; ++i)
            ids_.push_back(addRecentFirst_(t.cut[i]));
}

// The queued points into an empty graph, in queue order: a point is new
// when its cell is, and then takes the next index. Whether a point is new
// is as likely as not, so the step is the same either way and only the
// count of points moves on: a branch on it would be mispredicted half the
// time.
void SectionGraph::mergeQueuedIntoEmpty_()
{
    const size_t total = queuedPoints_;
    prepareCellSlots_(total);
    ids_.resize(total);
    // Room for every point, the new ones written in place: scratch that only
    // grows, so that a section does not fill it with zeros first.
    if (mergedPoints_.size() < total)
        mergedPoints_.resize(total);
    const size_t mask = (size_t(1) << cellBits_) - 1;
    const int slotShift = 64 - cellBits_;
    const uint16_t stamp = cellStamp_;
    CellSlot* const table = cellSlots_.data();
    uint64_t* const cells = slotCells_.data();
    QVector2D* const kept = mergedPoints_.data();
    int* id = ids_.data();
    uint32_t next = 0;
    const auto merge = [&](const QVector2D& p, uint64_t cell) {
        size_t s = size_t(mixed_(cell) >> slotShift);
        // Both halves of the test are folded into one word before the
        // branch: which of them fails is a coin toss where the mesh's
        // order is irregular, whether both hold is rare. A free slot
        // reads the first point's cell, in cache, not the one its index
        // left from an earlier section names, which rarely is.
        const auto takenByOther = [&](size_t at) {
            const uint64_t live = uint64_t(0) - uint64_t(table[at].stamp == stamp);
            return ((cells[size_t(table[at].id) & live] ^ cell) & live) != 0;
        };
        while (takenByOther(s))
            s = (s + 1) & mask;
        CellSlot& slot = table[s];
        const bool fresh = slot.stamp != stamp;
        const uint16_t index = fresh ? uint16_t(next) : slot.id;
        slot.id = index;
        slot.stamp = stamp;
        // Written for every point, kept only for a new one: the next new
        // point writes over them otherwise.
        cells[next] = cell;
        kept[next] = p;
        next += fresh ? 1u : 0u;
        *id++ = int(index);
    };
    if (total < slotsAheadFrom) {
        for (const QueuedTriangle& t : queued_)
            for (int i = 0; i < t.count; ++i)
                merge(t.cut[i], keyOf_(t.cut[i]));
    } else {
        // A large section's table is out of the nearest caches, and a
        // mesh's order may bring a point's second face long after its
        // first: each point's slot is asked for a few points ahead, or the
        // loop would wait on nearly every one.
        keyQueuedPoints_();
        const uint64_t* const queuedCell = queuedCells_.data();
        size_t k = 0;
        for (const QueuedTriangle& t : queued_)
            for (int i = 0; i < t.count; ++i, ++k) {
                if (k + slotsAhead < total)
                    __builtin_prefetch(table + size_t(mixed_(queuedCell[k + slotsAhead]) >> slotShift));
                merge(t.cut[i], queuedCell[k]);
            }
    }
    points.assign(kept, kept + next);
    adjacency.addPoints(next);
    indexBehind_ = true;
}

// The grid cell of every queued point, in queue order.
void SectionGraph::keyQueuedPoints_()
{
    queuedCells_.resize(queuedPoints_);
    uint64_t* cell = queuedCells_.data();
    for (const QueuedTriangle& t : queued_)
        for (int i = 0; i < t.count; ++i)
            *cell++ = keyOf_(t.cut[i]);
}

// A free table of at least eight slots per point, from the front of the
// slots kept: most cells are met twice, so it stays no more than a
// sixteenth full on most sections (never past an eighth), and a small
// section keeps to a small part. A look-up that meets another cell's slot
// first costs a mispredicted branch: at two slots a point, a quarter full,
// those cost more than the larger table's reads from the next cache out.
void SectionGraph::prepareCellSlots_(size_t count)
{
    int bits = 6;
    while ((size_t(1) << bits) < 8 * count)
        ++bits;
    cellBits_ = bits;
    if (slotCells_.size() < count)
        slotCells_.resize(count);
    if (cellSlots_.size() < (size_t(1) << bits)) {
        cellSlots_.assign(size_t(1) << bits, CellSlot{0, 0});
        cellStamp_ = 0;
    }
    advanceSlotStamp(cellSlots_, cellStamp_);
}

// The queued points in queue order, each given the index of the first
// point with its grid key, the new ones numbered as they first come: what
// adding them one by one gives. False, with nothing done, when the graph
// has points already or the section's points fit the table.
bool SectionGraph::mergeQueuedByBuckets_()
{
    if (!points.empty() || queuedPoints_ <= tablePointsAtMost || queued_.size() >= size_t(UINT32_MAX / 3))
        return false;
    matchRecentCells_();
    bucketUnmatchedCells_();
    matchWithinBuckets_();
    // Every point now names an earlier one with its key, or itself when it
    // is the first: that one's index is known by the time it is reached.
    ids_.resize(sameAs_.size());
    size_t next = 0;
    for (const QueuedTriangle& t : queued_)
        for (int i = 0; i < t.count; ++i, ++next) {
            const uint32_t first = sameAs_[next];
            ids_[next] = first == next ? addPoint_(t.cut[i]) : ids_[first];
        }
    indexBehind_ = true;
    // The latest cells held queue numbers, not indices.
    startRecentCells_();
    return true;
}

// sameAs_ gets, for each queued point whose grid cell a point shortly
// before it had, that earlier point; the others are kept in `unmatched_`.
// The two faces on either side of an edge mostly come close together in
// the mesh's order, so a small table of the latest points' cells finds most
// repeated points and leaves about half of them to the buckets. A first
// point of its cell is never matched here.
void SectionGraph::matchRecentCells_()
{
    unmatched_.clear();
    sameAs_.clear();
    startRecentCells_();
    uint32_t count = 0;
    for (const QueuedTriangle& t : queued_)
        for (int i = 0; i < t.count; ++i, ++count) {
            const uint64_t cell = keyOf_(t.cut[i]);
            RecentCell& recent = recentCellOf_(cell);
            const bool matched = recent.stamp == recentStamp_ && recent.cell == cell;
            sameAs_.push_back(matched ? recent.at : count);
            // Set field by field: a record built aside and copied in whole
            // would wait on the stores of its parts.
            if (!matched) {
                CellPoint& kept = unmatched_.emplace_back();
                kept.cell = cell;
                kept.at = count;
            }
            recent.cell = cell;
            recent.at = count;
            recent.stamp = recentStamp_;
        }
}

// The unmatched points grouped into buckets by a mix of their cells, about
// two a bucket, each bucket in queue order.
void SectionGraph::bucketUnmatchedCells_()
{
    int bits = 1;
    while ((size_t(1) << bits) < unmatched_.size() / 2)
        ++bits;
    bucketBits_ = bits;
    bucketStart_.assign((size_t(1) << bits) + 1, 0);
    for (const CellPoint& p : unmatched_)
        ++bucketStart_[bucketOf_(p.cell) + 1];
    for (size_t b = 1; b < bucketStart_.size(); ++b)
        bucketStart_[b] += bucketStart_[b - 1];
    bucketed_.resize(unmatched_.size());
    // Filled from each bucket's start on, which leaves every start one
    // bucket on: read as the ends, they are each the next bucket's start.
    for (const CellPoint& p : unmatched_)
        bucketed_[bucketStart_[bucketOf_(p.cell)]++] = p;
}

// In each bucket, every point after the first of its cell is given that
// first point. The bucket's first points gather at its front as they are
// met, so each point is compared only with the bucket's distinct cells.
void SectionGraph::matchWithinBuckets_()
{
    uint32_t begin = 0;
    for (size_t b = 0; b + 1 < bucketStart_.size(); ++b) {
        const uint32_t end = bucketStart_[b];
        uint32_t firsts = begin;
        for (uint32_t k = begin; k < end; ++k) {
            const CellPoint p = bucketed_[k];
            uint32_t f = begin;
            while (f < firsts && bucketed_[f].cell != p.cell)
                ++f;
            if (f < firsts)
                sameAs_[p.at] = bucketed_[f].at;
            else
                bucketed_[firsts++] = p;
        }
        begin = end;
    }
}

inline size_t SectionGraph::bucketOf_(uint64_t cell) const
{
    return size_t(mixed_(cell) >> (64 - bucketBits_));
}

// Empties the table of the latest keys: a slot is live only under the
// current stamp.
void SectionGraph::startRecentCells_()
{
    advanceSlotStamp(recentCells_, recentStamp_);
}

inline void SectionGraph::linkCutPoints_(const int* raw, int count, const QVector3D& normal)
{
    // Most triangles meet the plane in two points.
    if (count == 2) {
        if (raw[0] != raw[1])
            linkPair_(raw[0], raw[1], normal);
        return;
    }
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
