#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "core/Vec2i.h"

// Whether the path intake's splitter would change anything: a point
// strictly inside a segment, or two segments without a common end point
// that meet, decided with the splitter's own predicates both ways round.
// Segments of much the same length (a traced section's) each go into the
// cell of their box's lower left corner, cells as large as the longest
// box, and meet those of their own and the neighbouring cells. Otherwise
// the candidates come from cells about twice a typical segment long, only
// those the segments touch kept, sorted by cell: a contour of many short
// edges meets a handful of neighbours in each of its cells, however large
// the area it spans. Segments too long for such cells are swept in x
// instead. The lists are kept from one check to the next.
class SegmentSplitCheck
{
public:
    enum class Outcome {
        needsSplit,
        // Nothing to split, but some point is given twice.
        apart,
        // Nothing to split, and no point is given twice.
        apartDistinct
    };

    void clear();
    // What the integer intake makes of closed paths: every edge of non-zero
    // length, its start as a point.
    void addClosedPaths(const std::vector<std::vector<Vec2i>>& paths);
    Outcome run();
    // What a segment takes part in, for the splitter to search only there.
    enum Mark : uint8_t { holdsPoint = 1, meetsSegment = 2 };
    // The same answer as run(), but every pair is met: marks gets, per
    // segment in the order they were added, which ways it needs a split.
    Outcome runMarking(std::vector<uint8_t>& marks);

    // Whether two segments would keep run() from answering apartDistinct:
    // boxes that meet with the same start, a start strictly inside the
    // other segment, or a meeting away from common end points.
    static bool pairSpoilsApartDistinct(const Vec2i& a1, const Vec2i& a2, const Vec2i& b1, const Vec2i& b2);
    // What a pair of segments leaves in the marking run: the marks of each
    // and whether they start at one point. Nothing for boxes apart.
    struct PairMarks
    {
        uint8_t first = 0, second = 0;
        bool sameStart = false;
    };
    static PairMarks marksOfPair(const Vec2i& a1, const Vec2i& a2, const Vec2i& b1, const Vec2i& b2);

private:
    struct Segment
    {
        Vec2i p1, p2;
        int xmin, xmax, ymin, ymax;
    };

    // The segments' common box, the sum of their boxes' longer sides and
    // the longest of those.
    struct Extent
    {
        int xmin = INT_MAX, xmax = INT_MIN, ymin = INT_MAX, ymax = INT_MIN;
        double sides = 0.0;
        int longest = 0;
    };

    void placeSegment_(Segment& s, const Vec2i& a, const Vec2i& b);
    static Segment segmentOf_(const Vec2i& a, const Vec2i& b);
    static bool splits_(const Vec2i& q, const Segment& s);
    static bool meet_(const Segment& s, const Segment& t);
    // Whether segments apart at their ends, with meeting boxes, meet.
    static bool cross_(const Segment& s, const Segment& t);
    // Offsets from the corner fit 32 bits unsigned for any two ints.
    uint32_t columnOf_(int x) const;
    uint32_t rowOf_(int y) const;
    uint32_t cornerKey_(const Segment& s) const;
    void listStarts_();
    bool placeByCorners_(const Extent& extent);
    bool longCoverFits_() const;
    Outcome runByCorners_();
    bool pairSplits_(const Segment& s, size_t i, const Segment& t, size_t j, bool& repeated);
    bool longPairsSplit_(bool& repeated);
    bool placeInCells_(const Extent& extent);
    Outcome runByCells_();
    Outcome runBySweep_();
    // What a split found tells: run() stops at it, runMarking() marks the
    // segment(s) and goes on. True when the search is to stop.
    bool pointSplits_(size_t segment);
    bool segmentsMeet_(size_t s, size_t t);

    std::vector<Segment> segments_;
    // Of the segments added since clear().
    Extent extent_;
    // Point i is the start of segment i.
    std::vector<Vec2i> points_;
    // Cell of every segment's lower left box corner, for meeting each pair
    // in one cell only.
    std::vector<Vec2i> firstCells_;
    // Cell key in the high half, segment in the low.
    std::vector<uint64_t> entries_, sorted_;
    // The segments in the order of their corner cells, and those cells.
    std::vector<Segment> ordered_;
    std::vector<uint32_t> cornerKeys_;
    // Segments too long for the corner cells, met apart, in rising order.
    std::vector<uint32_t> longSegments_;
    // The cell key of every start.
    std::vector<uint32_t> startCells_;
    std::vector<size_t> cellPoints_;
    std::vector<int> sweepOrder_;
    int x0_ = 0, y0_ = 0;
    // Cells are 2^shift_ on a side; a key holds the column in its low
    // columnBits_ bits.
    int shift_ = 0, columnBits_ = 0;
    // Set during runMarking() only.
    uint8_t* marks_ = nullptr;
    bool marked_ = false;
};
