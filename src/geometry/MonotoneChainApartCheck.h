#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/Vec2i.h"
#include "geometry/SegmentSplitCheck.h"

// A quick way to the answer SegmentSplitCheck gives as apartDistinct (closed
// paths simple and apart, no point given twice) without sorting every
// segment into cells. Each path is cut into short chains whose points run
// strictly one way in x or in y: within such a chain only neighbours' boxes
// meet, and neighbours on it neither split nor cross, so only pairs of
// chains whose boxes meet are looked into, and there only the segments that
// reach into the other chain's box, met in the order of a common axis where
// the two have one. Where chains crowd each other so that this would take
// too many pairs, the answer is left to the full check.
class MonotoneChainApartCheck
{
public:
    enum class Verdict { apartDistinct, notApartDistinct, undecided };

    // The paths as the integer intake takes them: every edge of non-zero
    // length, from each point to the next and from the last to the first.
    Verdict run(const std::vector<std::vector<Vec2i>>& paths);
    // The same pairs met to the end rather than to the first that fails:
    // marks gets, per segment in the intake's order, what SegmentSplitCheck's
    // marking run would mark, and outcome its answer. False, with neither
    // set, where the chains crowd so that the answer is left to it.
    // sharedStarts gets, per segment, whether another segment starts where
    // it does.
    bool runMarking(const std::vector<std::vector<Vec2i>>& paths, std::vector<uint8_t>& marks,
                    SegmentSplitCheck::Outcome& outcome, std::vector<uint8_t>& sharedStarts);

private:
    struct Chain
    {
        // Segment k runs from point k to point k + 1.
        uint32_t first, count;
        // The paths before its own: segment k is the intake's k - path.
        uint32_t path;
        int xmin, xmax, ymin, ymax;
        // The axes along which its points run strictly one way, and whether
        // upwards.
        bool alongX = false, alongY = false, upX = false, upY = false;
    };

    size_t listPoints_(const std::vector<std::vector<Vec2i>>& paths);
    void cutChains_();
    void closeChain_(Chain chain, unsigned directions);
    bool chainsFail_(const Chain& a, const Chain& b);
    // The chain's segments whose boxes meet the other chain's box, in
    // rising order along the axis, which the chain runs along.
    void reachingInto_(const Chain& chain, const Chain& other, int axis, std::vector<uint32_t>& out);
    bool segmentsFail_(uint32_t s, uint32_t t, uint32_t pathOfS, uint32_t pathOfT);

    // Every path's points without repeats in a row, its first point again
    // after its last; a path on one point leaves none.
    std::vector<Vec2i> points_;
    // Per path, its first point and its closing point.
    std::vector<std::pair<uint32_t, uint32_t>> pathRanges_;
    std::vector<Chain> chains_;
    // A chain's left edge in the high half, its index in the low.
    std::vector<uint64_t> byLeft_;
    std::vector<uint32_t> reachA_, reachB_;
    size_t work_ = 0;
    // Set during runMarking() only: the marks, whether any was set and
    // whether two segments start at one point.
    uint8_t* marks_ = nullptr;
    uint8_t* sharedStarts_ = nullptr;
    bool marked_ = false;
    bool repeated_ = false;
};
