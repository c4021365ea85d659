#include "geometry/SegmentSplitCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/IntPredicates.h"
#include "geometry/GridVector.h"
#include "geometry/HighWordSort.h"

using printerHelper::intersectSegmentsInt;

namespace {

// Cell entries per segment before the segments are better swept.
constexpr int64_t coverPerSegment = 16;
int bitWidth(uint32_t v)
{
    return v == 0 ? 0 : 32 - __builtin_clz(v);
}

// Corner cells fit the longest segment: past this many times the mean,
// they would hold too many of the others.
constexpr double longestOverMean = 4.0;
// Segments longer than that stay out of the corner cells while they are at
// most one in this many.
constexpr size_t longSegmentShare = 64;

} // namespace

void SegmentSplitCheck::clear()
{
    segments_.clear();
    extent_ = Extent{};
}

// The extent grows with the segments, in their order: no pass of its own.
inline SegmentSplitCheck::Segment SegmentSplitCheck::segmentOf_(const Vec2i& a, const Vec2i& b)
{
    return {a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

inline void SegmentSplitCheck::placeSegment_(Segment& s, const Vec2i& a, const Vec2i& b)
{
    s = segmentOf_(a, b);
    extent_.xmin = std::min(extent_.xmin, s.xmin);
    extent_.xmax = std::max(extent_.xmax, s.xmax);
    extent_.ymin = std::min(extent_.ymin, s.ymin);
    extent_.ymax = std::max(extent_.ymax, s.ymax);
    const int side = std::max(s.xmax - s.xmin, s.ymax - s.ymin);
    extent_.sides += double(side);
    extent_.longest = std::max(extent_.longest, side);
}

void SegmentSplitCheck::addClosedPaths(const std::vector<std::vector<Vec2i>>& paths)
{
    size_t most = segments_.size();
    for (const std::vector<Vec2i>& path : paths)
        most += path.size();
    // Written in place and cut to what was written: no check of the
    // capacity for every segment.
    size_t count = segments_.size();
    segments_.resize(most);
    Segment* const out = segments_.data();
    for (const std::vector<Vec2i>& path : paths) {
        const size_t n = path.size();
        for (size_t k = 0; k < n; ++k) {
            const Vec2i& next = path[k + 1 == n ? 0 : k + 1];
            if (next != path[k])
                placeSegment_(out[count++], path[k], next);
        }
    }
    segments_.resize(count);
}

SegmentSplitCheck::Outcome SegmentSplitCheck::run()
{
    // Segments are numbered in the low half of an entry.
    if (segments_.empty() || segments_.size() > UINT32_MAX) {
        listStarts_();
        return runBySweep_();
    }
    const Extent& extent = extent_;
    if (placeByCorners_(extent))
        return runByCorners_();
    listStarts_();
    return placeInCells_(extent) ? runByCells_() : runBySweep_();
}

SegmentSplitCheck::Outcome SegmentSplitCheck::runMarking(std::vector<uint8_t>& marks)
{
    marks.assign(segments_.size(), 0);
    marks_ = marks.data();
    marked_ = false;
    const Outcome outcome = run();
    marks_ = nullptr;
    return marked_ ? Outcome::needsSplit : outcome;
}

inline bool SegmentSplitCheck::pointSplits_(size_t segment)
{
    if (!marks_)
        return true;
    marks_[segment] |= holdsPoint;
    marked_ = true;
    return false;
}

inline bool SegmentSplitCheck::segmentsMeet_(size_t s, size_t t)
{
    if (!marks_)
        return true;
    marks_[s] |= meetsSegment;
    marks_[t] |= meetsSegment;
    marked_ = true;
    return false;
}

// The corner cells read each point from the segment it starts; the other
// ways take them as a list of their own.
void SegmentSplitCheck::listStarts_()
{
    points_.resize(segments_.size());
    for (size_t i = 0; i < segments_.size(); ++i)
        points_[i] = segments_[i].p1;
}

// The box test is the splitter's point-in-segment-rectangle test: the
// segment's box is the rectangle its ends span.
inline bool SegmentSplitCheck::splits_(const Vec2i& q, const Segment& s)
{
    return q.x >= s.xmin && q.x <= s.xmax && q.y >= s.ymin && q.y <= s.ymax && q != s.p1 && q != s.p2
           && GridVector::strictlyInsideSegment(q, s.p1, s.p2);
}

// Small enough to be inlined where pairs are met: most pairs that get this
// far are neighbours on a contour, which share an end.
inline bool SegmentSplitCheck::meet_(const Segment& s, const Segment& t)
{
    if (t.p1 == s.p1 || t.p1 == s.p2 || t.p2 == s.p1 || t.p2 == s.p2
        || !GridVector::segmentBoxesOverlap(s.p1, s.p2, t.p1, t.p2))
        return false;
    return cross_(s, t);
}

bool SegmentSplitCheck::pairSpoilsApartDistinct(const Vec2i& a1, const Vec2i& a2, const Vec2i& b1, const Vec2i& b2)
{
    const Segment s = segmentOf_(a1, a2), t = segmentOf_(b1, b2);
    if (s.xmax < t.xmin || t.xmax < s.xmin || s.ymax < t.ymin || t.ymax < s.ymin)
        return false;
    return s.p1 == t.p1 || splits_(s.p1, t) || splits_(t.p1, s) || meet_(s, t);
}

SegmentSplitCheck::PairMarks SegmentSplitCheck::marksOfPair(const Vec2i& a1, const Vec2i& a2, const Vec2i& b1,
                                                             const Vec2i& b2)
{
    PairMarks marks;
    const Segment s = segmentOf_(a1, a2), t = segmentOf_(b1, b2);
    if (s.xmax < t.xmin || t.xmax < s.xmin || s.ymax < t.ymin || t.ymax < s.ymin)
        return marks;
    marks.sameStart = s.p1 == t.p1;
    if (splits_(t.p1, s))
        marks.first |= holdsPoint;
    if (splits_(s.p1, t))
        marks.second |= holdsPoint;
    if (meet_(s, t)) {
        marks.first |= meetsSegment;
        marks.second |= meetsSegment;
    }
    return marks;
}

bool SegmentSplitCheck::cross_(const Segment& s, const Segment& t)
{
    Vec2i crossing;
    return intersectSegmentsInt(s.p1, s.p2, t.p1, t.p2, crossing, false)
           || intersectSegmentsInt(t.p1, t.p2, s.p1, s.p2, crossing, false);
}

inline uint32_t SegmentSplitCheck::columnOf_(int x) const
{
    return (uint32_t(x) - uint32_t(x0_)) >> shift_;
}

inline uint32_t SegmentSplitCheck::rowOf_(int y) const
{
    return (uint32_t(y) - uint32_t(y0_)) >> shift_;
}

// One entry for every cell a segment's box covers; false when that would
// take too many entries or keys.
bool SegmentSplitCheck::placeInCells_(const Extent& extent)
{
    const size_t n = segments_.size();
    x0_ = extent.xmin;
    y0_ = extent.ymin;
    // Cells of a power of two on a side: cells by shifts, not divisions.
    const auto column = [this](int x) { return columnOf_(x); };
    const auto row = [this](int y) { return rowOf_(y); };
    shift_ = 0;
    while (shift_ < 31 && double(1u << shift_) < 2.0 * extent.sides / double(n))
        ++shift_;
    // Keys are the row above the column in 32 bits.
    while (shift_ < 31 && bitWidth(column(extent.xmax)) + bitWidth(row(extent.ymax)) > 32)
        ++shift_;
    columnBits_ = bitWidth(column(extent.xmax));
    int64_t cover = 0;
    firstCells_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Segment& s = segments_[i];
        const uint32_t c0 = column(s.xmin), r0 = row(s.ymin);
        firstCells_[i] = Vec2i(int(c0), int(r0));
        cover += int64_t(column(s.xmax) - c0 + 1) * int64_t(row(s.ymax) - r0 + 1);
    }
    if (cover > coverPerSegment * int64_t(n) + 1024)
        return false;
    const auto key = [this](uint32_t r, uint32_t c) {
        return uint64_t(uint32_t((uint64_t(r) << columnBits_) | c)) << 32;
    };
    entries_.resize(size_t(cover));
    uint64_t* entry = entries_.data();
    // Each point is found in its cell through the segment it starts.
    startCells_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Segment& s = segments_[i];
        const uint32_t c1 = column(s.xmax), r1 = row(s.ymax);
        for (uint32_t r = uint32_t(firstCells_[i].y); r <= r1; ++r)
            for (uint32_t c = uint32_t(firstCells_[i].x); c <= c1; ++c)
                *entry++ = key(r, c) | uint64_t(i);
        startCells_[i] = uint32_t(key(row(s.p1.y), column(s.p1.x)) >> 32);
    }
    HighWordSort::sort(entries_, sorted_);
    return true;
}

SegmentSplitCheck::Outcome SegmentSplitCheck::runByCells_()
{
    bool repeated = false;
    const auto item = [this](size_t e) { return size_t(uint32_t(entries_[e])); };
    for (size_t begin = 0; begin < entries_.size();) {
        const uint32_t cell = uint32_t(entries_[begin] >> 32);
        size_t end = begin;
        while (end < entries_.size() && uint32_t(entries_[end] >> 32) == cell)
            ++end;
        // The points in the cell: the starts of its segments that lie there.
        cellPoints_.clear();
        for (size_t k = begin; k < end; ++k)
            if (startCells_[item(k)] == cell)
                cellPoints_.push_back(item(k));
        for (size_t a = 0; a < cellPoints_.size() && !repeated; ++a)
            for (size_t b = a + 1; b < cellPoints_.size(); ++b)
                repeated = repeated || points_[cellPoints_[a]] == points_[cellPoints_[b]];
        const int column = int(cell & ((uint64_t(1) << columnBits_) - 1)), row = int(uint64_t(cell) >> columnBits_);
        for (size_t k = begin; k < end; ++k) {
            const size_t i = item(k);
            const Segment& s = segments_[i];
            for (const size_t q : cellPoints_)
                if (splits_(points_[q], s) && pointSplits_(i))
                    return Outcome::needsSplit;
            for (size_t l = k + 1; l < end; ++l) {
                const size_t j = item(l);
                // A pair whose boxes meet shares the cell of the lower left
                // corner of their common part: met there only.
                if (std::max(firstCells_[i].x, firstCells_[j].x) != column
                    || std::max(firstCells_[i].y, firstCells_[j].y) != row)
                    continue;
                if (meet_(s, segments_[j]) && segmentsMeet_(i, j))
                    return Outcome::needsSplit;
            }
        }
        begin = end;
    }
    return repeated ? Outcome::apart : Outcome::apartDistinct;
}

// Segments of much the same size, as a traced section's are, each go into
// one cell, that of their box's lower left corner, with cells as large as
// the largest box: a box then reaches at most one cell further in x and in
// y, so two boxes that meet have corners in the same or in neighbouring
// cells. A few segments far longer than the rest (the edges that close an
// open line across a hole) stay out of the cells and meet the segments of
// the cells their boxes reach. False, with nothing placed, where too many
// long segments would make that dear or the keys do not fit.
bool SegmentSplitCheck::placeByCorners_(const Extent& extent)
{
    const size_t n = segments_.size();
    const double limit = longestOverMean * extent.sides / double(n);
    longSegments_.clear();
    int longestShort = extent.longest;
    if (double(extent.longest) > limit) {
        longestShort = 0;
        for (size_t i = 0; i < n; ++i) {
            const Segment& s = segments_[i];
            const int side = std::max(s.xmax - s.xmin, s.ymax - s.ymin);
            if (double(side) > limit)
                longSegments_.push_back(uint32_t(i));
            else
                longestShort = std::max(longestShort, side);
        }
        if (longSegments_.size() > n / longSegmentShare)
            return false;
    }
    x0_ = extent.xmin;
    y0_ = extent.ymin;
    shift_ = bitWidth(uint32_t(longestShort));
    // Keys are the row above the column in 32 bits, with room for the
    // column after the last and the row above the last.
    const auto keyBits = [&] { return bitWidth(columnOf_(extent.xmax) + 1) + bitWidth(rowOf_(extent.ymax) + 1); };
    while (shift_ < 31 && keyBits() > 32)
        ++shift_;
    if (keyBits() > 32 || !longCoverFits_())
        return false;
    columnBits_ = bitWidth(columnOf_(extent.xmax) + 1);
    entries_.clear();
    entries_.reserve(n);
    size_t nextLong = 0;
    for (size_t i = 0; i < n; ++i) {
        if (nextLong < longSegments_.size() && longSegments_[nextLong] == i) {
            ++nextLong;
            continue;
        }
        entries_.push_back(uint64_t(cornerKey_(segments_[i])) << 32 | uint64_t(i));
    }
    HighWordSort::sort(entries_, sorted_);
    // The pairs are met in cell order: the segments laid out in it.
    const size_t placed = entries_.size();
    ordered_.resize(placed);
    cornerKeys_.resize(placed);
    for (size_t e = 0; e < placed; ++e) {
        ordered_[e] = segments_[uint32_t(entries_[e])];
        cornerKeys_[e] = uint32_t(entries_[e] >> 32);
    }
    return true;
}

// The long segments' cells, each a search of the sorted keys, against a
// budget of a few per segment placed.
bool SegmentSplitCheck::longCoverFits_() const
{
    int64_t cover = 0;
    for (const uint32_t i : longSegments_) {
        const Segment& s = segments_[i];
        cover += (int64_t(columnOf_(s.xmax)) - columnOf_(s.xmin) + 2) * (int64_t(rowOf_(s.ymax)) - rowOf_(s.ymin) + 2);
    }
    return cover <= coverPerSegment * int64_t(segments_.size()) + 1024;
}

inline uint32_t SegmentSplitCheck::cornerKey_(const Segment& s) const
{
    return (rowOf_(s.ymin) << columnBits_) | columnOf_(s.xmin);
}

// What a pair whose boxes meet tells: a split, or a point given twice. i and
// j are the segments' numbers, for the marks.
inline bool SegmentSplitCheck::pairSplits_(const Segment& s, size_t i, const Segment& t, size_t j, bool& repeated)
{
    if (s.xmax < t.xmin || t.xmax < s.xmin || s.ymax < t.ymin || t.ymax < s.ymin)
        return false;
    repeated = repeated || s.p1 == t.p1;
    return (splits_(s.p1, t) && pointSplits_(j)) || (splits_(t.p1, s) && pointSplits_(i))
           || (meet_(s, t) && segmentsMeet_(i, j));
}

// Every pair of segments whose boxes meet, met once: within a cell, and
// from each cell with the one after it in its row and the three above it;
// then the long segments with each other and with the cells they reach.
SegmentSplitCheck::Outcome SegmentSplitCheck::runByCorners_()
{
    bool repeated = false;
    const Segment* const segments = ordered_.data();
    const uint32_t* const keys = cornerKeys_.data();
    const size_t count = cornerKeys_.size();
    // Entry e holds the segment's own number in its low half.
    const auto number = [this](size_t e) { return size_t(uint32_t(entries_[e])); };
    const uint32_t rowStep = uint32_t(1) << columnBits_;
    const uint32_t columnMask = rowStep - 1;
    size_t above = 0;
    for (size_t begin = 0; begin < count;) {
        const uint32_t key = keys[begin];
        size_t end = begin + 1;
        while (end < count && keys[end] == key)
            ++end;
        // The next cell in the row follows the cell's own segments.
        size_t nextEnd = end;
        while (nextEnd < count && keys[nextEnd] == key + 1)
            ++nextEnd;
        // The row above, from the column before to the column after: keys
        // in one run, as a row has its columns in order.
        const uint32_t aboveFirst = key + rowStep - ((key & columnMask) > 0 ? 1 : 0);
        while (above < count && keys[above] < aboveFirst)
            ++above;
        size_t aboveEnd = above;
        while (aboveEnd < count && keys[aboveEnd] <= key + rowStep + 1)
            ++aboveEnd;
        const uint32_t column = key & columnMask, row = key >> columnBits_;
        for (size_t k = begin; k < end; ++k) {
            const Segment& s = segments[k];
            // A box that ends in its own column (row) meets none of the
            // boxes that start in the next.
            const size_t ownEnd = columnOf_(s.xmax) != column ? nextEnd : end;
            for (size_t l = k + 1; l < ownEnd; ++l)
                if (pairSplits_(s, number(k), segments[l], number(l), repeated))
                    return Outcome::needsSplit;
            if (rowOf_(s.ymax) == row)
                continue;
            for (size_t l = above; l < aboveEnd; ++l)
                if (pairSplits_(s, number(k), segments[l], number(l), repeated))
                    return Outcome::needsSplit;
        }
        begin = end;
    }
    if (longPairsSplit_(repeated))
        return Outcome::needsSplit;
    return repeated ? Outcome::apart : Outcome::apartDistinct;
}

// A placed box that meets a long one has its corner in a cell of the long
// box's columns and rows or in the column (row) before them.
bool SegmentSplitCheck::longPairsSplit_(bool& repeated)
{
    const uint32_t* const keys = cornerKeys_.data();
    const size_t count = cornerKeys_.size();
    for (size_t a = 0; a < longSegments_.size(); ++a) {
        const size_t i = longSegments_[a];
        const Segment& s = segments_[i];
        for (size_t b = a + 1; b < longSegments_.size(); ++b)
            if (pairSplits_(s, i, segments_[longSegments_[b]], longSegments_[b], repeated))
                return true;
        const uint32_t c0 = columnOf_(s.xmin), c1 = columnOf_(s.xmax);
        const uint32_t r0 = rowOf_(s.ymin), r1 = rowOf_(s.ymax);
        for (uint32_t r = r0 > 0 ? r0 - 1 : 0; r <= r1; ++r) {
            const uint32_t first = (r << columnBits_) | (c0 > 0 ? c0 - 1 : 0), last = (r << columnBits_) | c1;
            for (size_t e = size_t(std::lower_bound(keys, keys + count, first) - keys); e < count && keys[e] <= last;
                 ++e)
                if (pairSplits_(s, i, ordered_[e], size_t(uint32_t(entries_[e])), repeated))
                    return true;
        }
    }
    return false;
}

// The same answer by a sweep in x, for segments too long for the cells.
SegmentSplitCheck::Outcome SegmentSplitCheck::runBySweep_()
{
    const size_t n = segments_.size();
    std::vector<int>& order = sweepOrder_;
    order.resize(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return segments_[size_t(a)].xmin < segments_[size_t(b)].xmin; });
    // Sorted by x and then y, so that a point given twice sits next to itself.
    std::vector<Vec2i>& points = points_;
    std::sort(points.begin(), points.end(),
              [](const Vec2i& a, const Vec2i& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    for (size_t k = 0; k < n; ++k) {
        const Segment& s = segments_[size_t(order[k])];
        auto q = std::lower_bound(points.begin(), points.end(), s.xmin, [](const Vec2i& a, int x) { return a.x < x; });
        for (; q != points.end() && q->x <= s.xmax; ++q)
            if (splits_(*q, s) && pointSplits_(size_t(order[k])))
                return Outcome::needsSplit;
        for (size_t j = k + 1; j < n && segments_[size_t(order[j])].xmin <= s.xmax; ++j)
            if (meet_(s, segments_[size_t(order[j])]) && segmentsMeet_(size_t(order[k]), size_t(order[j])))
                return Outcome::needsSplit;
    }
    return std::adjacent_find(points.begin(), points.end()) == points.end() ? Outcome::apartDistinct
                                                                           : Outcome::apart;
}
