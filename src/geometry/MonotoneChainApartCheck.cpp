#include "geometry/MonotoneChainApartCheck.h"

#include <algorithm>
#include <cstdint>

#include "geometry/SegmentSplitCheck.h"

namespace {

// Segments per chain: boxes stay small beside the chains of other paths,
// and two chains pair their segments at little cost.
constexpr uint32_t chainLength = 32;
// Work per segment, in box tests and pair tests, before the full check,
// whose cost hardly depends on the crowding, is the cheaper way.
constexpr size_t workPerSegment = 8;
constexpr size_t workAtLeast = 4096;

// Which ways a segment runs: +x, -x, +y, -y.
constexpr unsigned upX = 1, downX = 2, upY = 4, downY = 8;

unsigned directionsOf(const Vec2i& a, const Vec2i& b)
{
    return (b.x > a.x ? upX : 0) | (b.x < a.x ? downX : 0) | (b.y > a.y ? upY : 0) | (b.y < a.y ? downY : 0);
}

int coordinate(const Vec2i& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

// Order-keeping map of an int onto the unsigned numbers.
uint32_t ordered(int v)
{
    return uint32_t(v) ^ 0x80000000u;
}

} // namespace

MonotoneChainApartCheck::Verdict MonotoneChainApartCheck::run(const std::vector<std::vector<Vec2i>>& paths)
{
    const size_t segments = listPoints_(paths);
    // Points are numbered in 32 bits.
    if (points_.size() > UINT32_MAX)
        return Verdict::undecided;
    cutChains_();
    const size_t budget = workPerSegment * segments + workAtLeast;
    work_ = 0;
    byLeft_.resize(chains_.size());
    for (size_t c = 0; c < chains_.size(); ++c)
        byLeft_[c] = uint64_t(ordered(chains_[c].xmin)) << 32 | uint64_t(c);
    std::sort(byLeft_.begin(), byLeft_.end());
    // Every pair of chains whose boxes meet, by a sweep in x.
    for (size_t i = 0; i < byLeft_.size(); ++i) {
        const Chain& a = chains_[uint32_t(byLeft_[i])];
        for (size_t j = i + 1; j < byLeft_.size(); ++j) {
            const Chain& b = chains_[uint32_t(byLeft_[j])];
            if (b.xmin > a.xmax)
                break;
            ++work_;
            if (b.ymin <= a.ymax && a.ymin <= b.ymax && chainsFail_(a, b))
                return Verdict::notApartDistinct;
            if (work_ > budget)
                return Verdict::undecided;
        }
    }
    return Verdict::apartDistinct;
}

bool MonotoneChainApartCheck::runMarking(const std::vector<std::vector<Vec2i>>& paths, std::vector<uint8_t>& marks,
                                         SegmentSplitCheck::Outcome& outcome, std::vector<uint8_t>& sharedStarts)
{
    size_t segments = 0;
    for (const std::vector<Vec2i>& path : paths)
        segments += path.size();
    // Sized for every edge a path could have; cut to those it has below.
    marks.assign(segments, 0);
    sharedStarts.assign(segments, 0);
    marks_ = marks.data();
    sharedStarts_ = sharedStarts.data();
    marked_ = false;
    repeated_ = false;
    const Verdict verdict = run(paths);
    marks_ = nullptr;
    sharedStarts_ = nullptr;
    if (verdict == Verdict::undecided)
        return false;
    marks.resize(points_.size() - pathRanges_.size());
    sharedStarts.resize(marks.size());
    outcome = marked_ ? SegmentSplitCheck::Outcome::needsSplit
              : repeated_ ? SegmentSplitCheck::Outcome::apart
                          : SegmentSplitCheck::Outcome::apartDistinct;
    return true;
}

// Written in place and cut to what was written: no check of the capacity
// for every point.
size_t MonotoneChainApartCheck::listPoints_(const std::vector<std::vector<Vec2i>>& paths)
{
    pathRanges_.clear();
    size_t most = 0;
    for (const std::vector<Vec2i>& path : paths)
        most += path.size() + 1;
    points_.resize(most);
    Vec2i* const out = points_.data();
    size_t count = 0, segments = 0;
    for (const std::vector<Vec2i>& path : paths) {
        const size_t first = count;
        for (const Vec2i& p : path)
            if (count == first || out[count - 1] != p)
                out[count++] = p;
        if (count > first + 1 && out[count - 1] == out[first])
            --count;
        if (count < first + 2) {
            count = first;
            continue;
        }
        segments += count - first;
        out[count] = out[first];
        pathRanges_.emplace_back(uint32_t(first), uint32_t(count));
        ++count;
    }
    points_.resize(count);
    return segments;
}

// Greedy: a chain takes the next segment while its points still run
// strictly one way along some axis and it is not yet full; its box grows
// with it, kept in locals so that it stays in registers.
void MonotoneChainApartCheck::cutChains_()
{
    chains_.clear();
    // Read through locals: the chains growing could otherwise, for all the
    // compiler knows, move the points.
    const Vec2i* const points = points_.data();
    for (uint32_t path = 0; path < pathRanges_.size(); ++path) {
        const uint32_t begin = pathRanges_[path].first, end = pathRanges_[path].second;
        uint32_t first = begin;
        unsigned directions = upX | downX | upY | downY;
        int xmin = points[begin].x, xmax = xmin, ymin = points[begin].y, ymax = ymin;
        for (uint32_t k = begin; k < end; ++k) {
            const Vec2i& p = points[k];
            const Vec2i& q = points[k + 1];
            const unsigned own = directionsOf(p, q);
            if ((directions & own) == 0 || k - first == chainLength) {
                closeChain_(Chain{first, k - first, path, xmin, xmax, ymin, ymax}, directions);
                first = k;
                directions = own;
                xmin = xmax = p.x;
                ymin = ymax = p.y;
            } else {
                directions &= own;
            }
            xmin = std::min(xmin, q.x);
            xmax = std::max(xmax, q.x);
            ymin = std::min(ymin, q.y);
            ymax = std::max(ymax, q.y);
        }
        closeChain_(Chain{first, end - first, path, xmin, xmax, ymin, ymax}, directions);
    }
}

void MonotoneChainApartCheck::closeChain_(Chain chain, unsigned directions)
{
    chain.alongX = (directions & (upX | downX)) != 0;
    chain.alongY = (directions & (upY | downY)) != 0;
    chain.upX = (directions & upX) != 0;
    chain.upY = (directions & upY) != 0;
    chains_.push_back(chain);
}

// Chains along a common axis have their segments met in its order, each
// with those whose extent along it meets its own; otherwise every reaching
// segment of one with every reaching segment of the other.
bool MonotoneChainApartCheck::chainsFail_(const Chain& a, const Chain& b)
{
    const int common = a.alongX && b.alongX ? 0 : a.alongY && b.alongY ? 1 : -1;
    reachingInto_(a, b, common >= 0 ? common : (a.alongX ? 0 : 1), reachA_);
    reachingInto_(b, a, common >= 0 ? common : (b.alongX ? 0 : 1), reachB_);
    if (common < 0) {
        for (const uint32_t s : reachA_)
            for (const uint32_t t : reachB_)
                if (segmentsFail_(s, t, a.path, b.path))
                    return true;
        return false;
    }
    const auto low = [&](uint32_t k) {
        return std::min(coordinate(points_[k], common), coordinate(points_[k + 1], common));
    };
    const auto high = [&](uint32_t k) {
        return std::max(coordinate(points_[k], common), coordinate(points_[k + 1], common));
    };
    size_t from = 0;
    for (const uint32_t s : reachA_) {
        // Both lists rise along the axis at both ends of their segments.
        while (from < reachB_.size() && high(reachB_[from]) < low(s))
            ++from;
        for (size_t j = from; j < reachB_.size() && low(reachB_[j]) <= high(s); ++j)
            if (segmentsFail_(s, reachB_[j], a.path, b.path))
                return true;
    }
    return false;
}

void MonotoneChainApartCheck::reachingInto_(const Chain& chain, const Chain& other, int axis,
                                            std::vector<uint32_t>& out)
{
    out.clear();
    const bool up = axis == 0 ? chain.upX : chain.upY;
    const uint32_t count = chain.count;
    // The t-th segment in rising order, and the ends of its extent.
    const auto segment = [&](uint32_t t) { return up ? chain.first + t : chain.first + count - 1 - t; };
    const auto low = [&](uint32_t t) { return coordinate(points_[segment(t) + (up ? 0 : 1)], axis); };
    const auto high = [&](uint32_t t) { return coordinate(points_[segment(t) + (up ? 1 : 0)], axis); };
    const int otherLow = axis == 0 ? other.xmin : other.ymin;
    const int otherHigh = axis == 0 ? other.xmax : other.ymax;
    const auto firstWhere = [count](auto fails) {
        uint32_t lo = 0, hi = count;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (fails(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const uint32_t begin = firstWhere([&](uint32_t t) { return high(t) < otherLow; });
    const uint32_t end = firstWhere([&](uint32_t t) { return low(t) <= otherHigh; });
    const int across = 1 - axis;
    const int acrossLow = across == 0 ? other.xmin : other.ymin;
    const int acrossHigh = across == 0 ? other.xmax : other.ymax;
    for (uint32_t t = begin; t < end; ++t) {
        ++work_;
        const uint32_t k = segment(t);
        const int a = coordinate(points_[k], across), b = coordinate(points_[k + 1], across);
        if (std::max(a, b) >= acrossLow && std::min(a, b) <= acrossHigh)
            out.push_back(k);
    }
}

// While marking, a pair only leaves its marks: the search goes on.
bool MonotoneChainApartCheck::segmentsFail_(uint32_t s, uint32_t t, uint32_t pathOfS, uint32_t pathOfT)
{
    ++work_;
    if (!marks_)
        return SegmentSplitCheck::pairSpoilsApartDistinct(points_[s], points_[s + 1], points_[t], points_[t + 1]);
    const SegmentSplitCheck::PairMarks pair =
        SegmentSplitCheck::marksOfPair(points_[s], points_[s + 1], points_[t], points_[t + 1]);
    if (pair.sameStart) {
        repeated_ = true;
        sharedStarts_[s - pathOfS] = 1;
        sharedStarts_[t - pathOfT] = 1;
    }
    if (pair.first | pair.second) {
        marks_[s - pathOfS] |= pair.first;
        marks_[t - pathOfT] |= pair.second;
        marked_ = true;
    }
    return false;
}
