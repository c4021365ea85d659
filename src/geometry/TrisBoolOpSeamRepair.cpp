#include "geometry/TrisBoolOpSeamRepair.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "geometry/MeshSealReport.h"
#include "geometry/ParallelChunks.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/ParallelSort.h"
#include "geometry/UntouchedHugePageAllocator.h"

namespace {

// Each round takes a ring of triangles more around what is still faulty.
constexpr int repairRounds = 6;
// Loops up to this size have each ear checked for corners inside it; a
// longer one, which only a run of many faults leaves, is cut by the turn
// at each corner alone, so that its cost stays quadratic.
constexpr size_t checkedLoopSize = 64;

using Point = std::array<double, 3>;

Point operator-(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::pair<int, int> sideKey(int a, int b)
{
    return std::minmax(a, b);
}

// A triangle's run from `from` to `to`: the side's corners, the smaller in
// the high bits, above a bit set where the run does not go from the smaller
// corner to the larger. Corners are indices below 2^31.
uint64_t runWord(int from, int to)
{
    const auto [low, high] = sideKey(from, to);
    return uint64_t(uint32_t(low)) << 33 | uint64_t(uint32_t(high)) << 1 | (from < to ? 0u : 1u);
}

std::pair<int, int> sideOfWord(uint64_t word)
{
    return {int(word >> 33), int(uint32_t(word >> 1))};
}

} // namespace

TrisBoolOpSeamRepair::TrisBoolOpSeamRepair(std::vector<Triangle>& triangles, const std::vector<Vec3i>& points,
                                           KeptOpen keptOpen)
    : triangles_(triangles), points_(points), keptOpen_(std::move(keptOpen))
{
}

TrisBoolOpSeamRepair::SideMap TrisBoolOpSeamRepair::countSides_(const std::vector<bool>& removed,
                                                                const std::vector<char>& near) const
{
    SideMap sides;
    for (size_t i = 0; i < triangles_.size(); ++i) {
        if (removed[i])
            continue;
        const Triangle& t = triangles_[i];
        for (int k = 0; k < 3; ++k) {
            const int from = t[size_t(k)], to = t[size_t((k + 1) % 3)];
            if (!near[size_t(from)] || !near[size_t(to)])
                continue;
            Runs& runs = sides[sideKey(from, to)];
            ++(from < to ? runs.forward : runs.backward);
        }
    }
    return sides;
}

bool TrisBoolOpSeamRepair::faulty_(const std::pair<int, int>& side, const Runs& runs) const
{
    const int count = runs.forward + runs.backward;
    if (count == 2 && runs.forward == 1)
        return false;
    return !(count == 1 && keptOpen_(side.first, side.second));
}

std::vector<std::pair<int, int>> TrisBoolOpSeamRepair::faultySides() const
{
    return faultsIn_(countAll_());
}

TrisBoolOpSeamRepair::SideCounts TrisBoolOpSeamRepair::countAll_() const
{
    // Each side a triangle runs along as one word, so that sorting on the
    // threads puts the runs of a side together: a large result has millions.
    // Each item written on the threads before it is read: left for them to touch.
    std::vector<uint64_t, UntouchedHugePageAllocator<uint64_t>> words(triangles_.size() * 3);
    ParallelChunks::run(triangles_.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            for (size_t k = 0; k < 3; ++k)
                words[3 * i + k] = runWord(triangles_[i][k], triangles_[i][(k + 1) % 3]);
    });
    // A word's high bits are its smaller corner: dealt by that corner, the
    // words come out in the order a full sort gives, without the merge
    // rounds whose last runs on one thread.
    ParallelSort::sortByBuckets(words, points_.size(), [](uint64_t word) { return size_t(word >> 33); });
    auto startsSide = [&words](size_t i) { return i == 0 || words[i] >> 1 != words[i - 1] >> 1; };
    std::vector<size_t> firstOfChunk(ParallelChunks::chunkCount(words.size()) + 1, 0);
    ParallelChunks::run(words.size(), [&](size_t chunk, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            firstOfChunk[chunk + 1] += startsSide(i) ? 1 : 0;
    });
    std::partial_sum(firstOfChunk.begin(), firstOfChunk.end(), firstOfChunk.begin());
    SideCounts counts(firstOfChunk.back());
    ParallelChunks::run(words.size(), [&](size_t chunk, size_t begin, size_t end) {
        size_t at = firstOfChunk[chunk];
        for (size_t i = begin; i < end; ++i) {
            if (!startsSide(i))
                continue;
            CountedSide& counted = counts[at++];
            counted.side = sideOfWord(words[i]);
            // A side's runs can reach into the next chunk.
            for (size_t j = i; j < words.size() && words[j] >> 1 == words[i] >> 1; ++j)
                ++((words[j] & 1) ? counted.runs.backward : counted.runs.forward);
        }
    });
    return counts;
}

template <typename Keep>
std::vector<std::pair<int, int>> TrisBoolOpSeamRepair::sidesWhere_(const SideCounts& counts, const Keep& keep)
{
    std::vector<std::pair<int, int>> sides;
    for (size_t i : TrisBoolOpSteps::itemsInOrder(counts.size(), [&](size_t i) { return keep(counts[i]); }))
        sides.push_back(counts[i].side);
    return sides;
}

bool TrisBoolOpSeamRepair::has_(const SideCounts& counts, const std::pair<int, int>& side)
{
    const auto at = std::lower_bound(counts.begin(), counts.end(), side,
                                     [](const CountedSide& counted, const std::pair<int, int>& s) { return counted.side < s; });
    return at != counts.end() && at->side == side;
}

std::vector<std::pair<int, int>> TrisBoolOpSeamRepair::faultsIn_(const SideCounts& counts) const
{
    // A large result has millions of sides: picked on the threads.
    std::vector<std::pair<int, int>> faulty = sidesWhere_(counts, [this](const CountedSide& counted) {
        return faulty_(counted.side, counted.runs);
    });
    // A side of the border that lost its triangle leaves the triangles
    // beyond it open.
    for (const auto& side : border_)
        if (!has_(counts, side))
            faulty.push_back(side);
    std::sort(faulty.begin(), faulty.end());
    return faulty;
}

void TrisBoolOpSeamRepair::markAround_(const std::vector<std::pair<int, int>>& faulty, int rings,
                                       std::vector<bool>& removed) const
{
    const std::set<std::pair<int, int>> faultSet(faulty.begin(), faulty.end());
    // A side of the border can be faulty with no triangle on it left.
    std::vector<char> corners(points_.size(), 0);
    for (const auto& [a, b] : faulty) {
        corners[size_t(a)] = 1;
        corners[size_t(b)] = 1;
    }
    auto markCorners = [&](std::vector<char>& marks, const Triangle& t) {
        for (int c : t)
            marks[size_t(c)] = 1;
    };
    for (size_t i = 0; i < triangles_.size(); ++i) {
        const Triangle& t = triangles_[i];
        for (int k = 0; k < 3; ++k)
            if (faultSet.count(sideKey(t[size_t(k)], t[size_t((k + 1) % 3)]))) {
                removed[i] = true;
                markCorners(corners, t);
            }
    }
    for (int ring = 0; ring < rings; ++ring) {
        std::vector<char> reached = corners;
        for (size_t i = 0; i < triangles_.size(); ++i) {
            const Triangle& t = triangles_[i];
            if (std::any_of(t.begin(), t.end(), [&](int c) { return corners[size_t(c)] != 0; })) {
                removed[i] = true;
                markCorners(reached, t);
            }
        }
        corners.swap(reached);
    }
}

std::vector<std::vector<int>> TrisBoolOpSeamRepair::borderLoops_(const std::vector<bool>& removed) const
{
    // Only sides between corners of removed triangles can be on the border.
    std::vector<char> near(points_.size(), 0);
    for (size_t i = 0; i < triangles_.size(); ++i)
        if (removed[i])
            for (int c : triangles_[i])
                near[size_t(c)] = 1;
    for (const auto& [a, b] : border_) {
        near[size_t(a)] = 1;
        near[size_t(b)] = 1;
    }
    const SideMap left = countSides_(removed, near);
    // The fill runs against the triangles left on a side. A side of the
    // border without its triangle gets a fill triangle in its place, running
    // the way that carries on the border around it: the removed one may be
    // the one that was turned over.
    std::map<int, std::vector<int>> next;
    std::map<int, int> balance; // sides into a corner less those out of it
    std::set<std::pair<int, int>> unsettled;
    for (size_t i = 0; i < triangles_.size(); ++i) {
        const Triangle& t = triangles_[i];
        for (int k = 0; k < 3; ++k) {
            const int from = t[size_t(k)], to = t[size_t((k + 1) % 3)];
            if (removed[i] || !near[size_t(from)] || !near[size_t(to)])
                continue;
            const auto found = left.find(sideKey(from, to));
            const int count = found == left.end() ? 0 : found->second.forward + found->second.backward;
            if (count == 1 && !keptOpen_(from, to)) {
                next[to].push_back(from);
                --balance[to];
                ++balance[from];
            }
        }
    }
    for (const auto& side : border_)
        if (!left.count(side))
            unsettled.insert(side);
    settleKeptOpen_(unsettled, next, balance);
    std::vector<std::vector<int>> loops;
    for (auto start = next.begin(); start != next.end(); ++start) {
        std::vector<int> path;
        std::map<int, size_t> onPath;
        int at = start->first;
        while (!next[at].empty()) {
            if (onPath.emplace(at, path.size()).second)
                path.push_back(at);
            const int to = next[at].back();
            next[at].pop_back();
            const auto seen = onPath.find(to);
            if (seen == onPath.end()) {
                at = to;
                continue;
            }
            // Back at a corner of the path: the part from there is a loop
            // of its own, which visits each corner once.
            std::vector<int> loop(path.begin() + long(seen->second), path.end());
            for (size_t k = seen->second + 1; k < path.size(); ++k)
                onPath.erase(path[k]);
            path.resize(seen->second + 1);
            if (loop.size() >= 3)
                loops.push_back(std::move(loop));
            at = to;
        }
    }
    return loops;
}

void TrisBoolOpSeamRepair::settleKeptOpen_(std::set<std::pair<int, int>> unsettled,
                                           std::map<int, std::vector<int>>& next, std::map<int, int>& balance) const
{
    auto add = [&](int from, int to) {
        next[from].push_back(to);
        --balance[from];
        ++balance[to];
    };
    // A side whose corner has a side too many into it or out of it takes
    // that corner's turn; a run of such sides settles from its ends inwards.
    bool settled = true;
    while (settled && !unsettled.empty()) {
        settled = false;
        for (auto it = unsettled.begin(); it != unsettled.end();) {
            const auto [a, b] = *it;
            if (balance[a] > 0 || balance[b] < 0)
                add(a, b);
            else if (balance[b] > 0 || balance[a] < 0)
                add(b, a);
            else {
                ++it;
                continue;
            }
            it = unsettled.erase(it);
            settled = true;
        }
    }
}

int TrisBoolOpSeamRepair::bestEar_(const std::vector<int>& loop, const std::array<double, 3>& normal,
                                   const std::map<std::pair<int, int>, int>& sides) const
{
    const size_t n = loop.size();
    auto at = [&](size_t k) {
        const Vec3i& p = points_[size_t(loop[k % n])];
        return Point{double(p.x), double(p.y), double(p.z)};
    };
    int best = -1, bestTier = 3;
    double bestLength = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point p = at(i + n - 1), c = at(i), q = at(i + 1);
        // A new side that the surface already has would be kept by a third triangle.
        if (sides.count(sideKey(loop[(i + n - 1) % n], loop[(i + 1) % n])))
            continue;
        const Point turn = cross(c - p, q - c);
        bool clean = dot(turn, normal) > 0;
        for (size_t k = 0; clean && n <= checkedLoopSize && k + 3 <= n; ++k) {
            const Point r = at(i + 2 + k);
            clean = !(dot(cross(c - p, r - p), normal) > 0 && dot(cross(q - c, r - c), normal) > 0 &&
                      dot(cross(p - q, r - q), normal) > 0);
        }
        const int tier = clean ? 0 : 1;
        const Point span = q - p;
        const double length = dot(span, span);
        if (tier < bestTier || (tier == bestTier && length < bestLength)) {
            best = int(i);
            bestTier = tier;
            bestLength = length;
        }
    }
    return best;
}

void TrisBoolOpSeamRepair::fillLoop_(std::vector<int> loop, std::map<std::pair<int, int>, int>& sides,
                                     std::vector<Triangle>& fill) const
{
    // The loop's area vector: the side it faces, however it bends.
    Point normal{0, 0, 0};
    for (size_t k = 0; k < loop.size(); ++k) {
        const Vec3i& a = points_[size_t(loop[k])];
        const Vec3i& b = points_[size_t(loop[(k + 1) % loop.size()])];
        const Point pa{double(a.x), double(a.y), double(a.z)}, pb{double(b.x), double(b.y), double(b.z)};
        const Point c = cross(pa, pb);
        for (int j = 0; j < 3; ++j)
            normal[size_t(j)] += c[size_t(j)];
    }
    auto add = [&](int a, int b, int c) {
        fill.push_back({a, b, c});
        for (const auto& side : {sideKey(a, b), sideKey(b, c), sideKey(c, a)})
            ++sides[side];
    };
    while (loop.size() > 3) {
        int ear = bestEar_(loop, normal, sides);
        if (ear < 0)
            ear = 0;
        const size_t n = loop.size(), i = size_t(ear);
        add(loop[(i + n - 1) % n], loop[i], loop[(i + 1) % n]);
        loop.erase(loop.begin() + long(i));
    }
    add(loop[0], loop[1], loop[2]);
}

void TrisBoolOpSeamRepair::mendAround_(const std::vector<std::pair<int, int>>& faulty, int rings)
{
    std::vector<bool> removed(triangles_.size(), false);
    markAround_(faulty, rings, removed);
    const std::vector<std::vector<int>> loops = borderLoops_(removed);
    std::vector<Triangle> kept;
    kept.reserve(triangles_.size());
    std::map<std::pair<int, int>, int> sides;
    for (size_t i = 0; i < triangles_.size(); ++i)
        if (!removed[i])
            kept.push_back(triangles_[i]);
    // Only the sides near the loops can meet a fill's new side.
    std::vector<char> loopCorners(points_.size(), 0);
    for (const std::vector<int>& loop : loops)
        for (int c : loop)
            loopCorners[size_t(c)] = 1;
    for (const Triangle& t : kept)
        for (int k = 0; k < 3; ++k)
            if (loopCorners[size_t(t[size_t(k)])] && loopCorners[size_t(t[size_t((k + 1) % 3)])])
                ++sides[sideKey(t[size_t(k)], t[size_t((k + 1) % 3)])];
    std::vector<Triangle> fill;
    for (const std::vector<int>& loop : loops)
        fillLoop_(loop, sides, fill);
    kept.insert(kept.end(), fill.begin(), fill.end());
    triangles_.swap(kept);
}

size_t TrisBoolOpSeamRepair::run()
{
    const SideCounts counts = countAll_();
    const std::vector<std::pair<int, int>> keptOpen = sidesWhere_(counts, [this](const CountedSide& counted) {
        return counted.runs.forward + counted.runs.backward == 1 && keptOpen_(counted.side.first, counted.side.second);
    });
    border_.insert(border_.end(), keptOpen.begin(), keptOpen.end());
    std::sort(border_.begin(), border_.end());
    std::vector<std::pair<int, int>> faulty = faultsIn_(counts);
    if (faulty.empty())
        return 0;
    std::vector<Triangle> original = triangles_;
    // Each round goes on from the last, whose fill may have faults of its
    // own that a wider fan mends; the triangles with the fewest faults are
    // what the repair leaves. A fan whose border runs into an opening of the
    // mesh's own has no loop to fill, so a round can leave more than it found.
    // Rounds are weighed by the welded check's count, which the result is
    // judged by afterwards; on an open input the faulty sides leave out the
    // border kept open and so can favour a round the check finds worse.
    std::vector<Triangle> best;
    size_t bestFaults = faulty.size();
    int bestWelded = weldedFaults();
    for (int round = 0; round < repairRounds && !faulty.empty(); ++round) {
        mendAround_(faulty, round);
        faulty = faultySides();
        const int welded = weldedFaults();
        if (welded < bestWelded || (welded == bestWelded && faulty.size() < bestFaults)) {
            best = triangles_;
            bestFaults = faulty.size();
            bestWelded = welded;
            changed_ = true;
        }
    }
    if (!changed_)
        triangles_.swap(original);
    else
        triangles_.swap(best);
    return bestFaults;
}

int TrisBoolOpSeamRepair::weldedFaults() const
{
    return MeshSealReport::ofIndexed(triangles_).faults();
}
