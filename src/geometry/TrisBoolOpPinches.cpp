#include "geometry/TrisBoolOpPinches.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelSort.h"
#include "geometry/TrisBoolOpMath.h"

namespace {

// Crossings near one corner are a few at most.
constexpr int snapRounds = 4;

bool hasCorner(const TrisBoolOpPinches::Piece& piece, int vertex)
{
    return std::find(piece.v.begin(), piece.v.end(), vertex) != piece.v.end();
}

// The piece runs from `from` to `to` along one of its sides.
bool runsAlong(const TrisBoolOpPinches::Piece& piece, int from, int to)
{
    for (int k = 0; k < 3; ++k)
        if (piece.v[size_t(k)] == from && piece.v[size_t((k + 1) % 3)] == to)
            return true;
    return false;
}

// Each coordinate at most a grid unit apart.
bool withinAUnit(const Vec3i& a, const Vec3i& b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && std::abs(a.z - b.z) <= 1;
}

int thirdCorner(const TrisBoolOpPinches::Piece& piece, int a, int b)
{
    for (int c : piece.v)
        if (c != a && c != b)
            return c;
    return -1;
}

} // namespace

// The pieces around the ends of the listed edges, kept up to date as ends
// are merged.
class TrisBoolOpPinches::Work
{
public:
    Work(std::vector<Piece>& pieces, const std::vector<std::pair<int, int>>& edges,
         const std::vector<Vec3i>& points)
        : pieces_(pieces), points_(points)
    {
        for (const auto& [a, b] : edges) {
            around_[a];
            around_[b];
        }
        for (size_t i = 0; i < pieces_.size(); ++i)
            for (int c : pieces_[i].v) {
                const auto it = around_.find(c);
                if (it != around_.end())
                    it->second.push_back(i);
            }
    }

    // The vertex that `v` was merged into, or `v`.
    int current(int v) const
    {
        for (auto it = mergedInto_.find(v); it != mergedInto_.end(); it = mergedInto_.find(v))
            v = it->second;
        return v;
    }

    bool openEdge(int p, int q)
    {
        std::vector<size_t> onEdge;
        for (size_t i : around_[p])
            if (!pieces_[i].removed && hasCorner(pieces_[i], q))
                onEdge.push_back(i);
        if (!isPinch_(onEdge, p, q))
            return false;
        for (const auto& [from, into] : {std::make_pair(p, q), std::make_pair(q, p)})
            if (canMerge_(from, into, onEdge)) {
                merge_(from, into);
                return true;
            }
        return false;
    }

    // Merges `from` into `into` where they share pieces and canMerge_ allows it.
    bool mergeInto(int from, int into)
    {
        std::vector<size_t> onEdge;
        for (size_t i : around_[from])
            if (!pieces_[i].removed && hasCorner(pieces_[i], from) && hasCorner(pieces_[i], into))
                onEdge.push_back(i);
        if (onEdge.empty() || !canMerge_(from, into, onEdge))
            return false;
        merge_(from, into);
        return true;
    }

private:
    // One piece each way from each of the two meshes.
    bool isPinch_(const std::vector<size_t>& onEdge, int p, int q) const
    {
        if (onEdge.size() != 4)
            return false;
        for (uint8_t mesh : {uint8_t(1), uint8_t(2)}) {
            int forward = 0, backward = 0;
            for (size_t i : onEdge) {
                if (pieces_[i].mesh != mesh)
                    continue;
                forward += runsAlong(pieces_[i], p, q);
                backward += runsAlong(pieces_[i], q, p);
            }
            if (forward != 1 || backward != 1)
                return false;
        }
        return true;
    }

    std::set<int> neighbours_(int v) const
    {
        std::set<int> out;
        for (size_t i : around_.at(v))
            if (!pieces_[i].removed && hasCorner(pieces_[i], v))
                out.insert(pieces_[i].v.begin(), pieces_[i].v.end());
        out.erase(v);
        return out;
    }

    bool canMerge_(int from, int into, const std::vector<size_t>& onEdge) const
    {
        // Only the corners across the edge may be neighbours of both ends,
        // or the merge would fold two pieces onto each other elsewhere.
        std::set<int> across;
        for (size_t i : onEdge)
            across.insert(thirdCorner(pieces_[i], from, into));
        const std::set<int> a = neighbours_(from), b = neighbours_(into);
        std::vector<int> common;
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
        common.erase(std::remove(common.begin(), common.end(), from), common.end());
        common.erase(std::remove(common.begin(), common.end(), into), common.end());
        if (!std::equal(common.begin(), common.end(), across.begin(), across.end()))
            return false;
        for (size_t i : around_.at(from)) {
            const Piece& piece = pieces_[i];
            if (piece.removed || !hasCorner(piece, from) || hasCorner(piece, into))
                continue;
            std::array<int, 3> moved = piece.v;
            std::replace(moved.begin(), moved.end(), from, into);
            int64_t before[3], after[3];
            normal_(piece.v, before);
            normal_(moved, after);
            if (TrisBoolOpMath::isZero(after) || TrisBoolOpMath::dotSign(before, after) < 0)
                return false;
        }
        return true;
    }

    void merge_(int from, int into)
    {
        std::vector<size_t>& target = around_[into];
        for (size_t i : around_[from]) {
            Piece& piece = pieces_[i];
            if (piece.removed || !hasCorner(piece, from))
                continue;
            if (hasCorner(piece, into)) {
                piece.removed = true;
                continue;
            }
            std::replace(piece.v.begin(), piece.v.end(), from, into);
            removeWithTwin_(i, target);
            target.push_back(i);
        }
        around_[from].clear();
        mergedInto_[from] = into;
    }

    // A moved piece can come to lie on another one with the same corners,
    // wound the other way: together they cover nothing, and both go.
    void removeWithTwin_(size_t moved, const std::vector<size_t>& candidates)
    {
        Piece& piece = pieces_[moved];
        for (size_t other : candidates) {
            Piece& twin = pieces_[other];
            if (other == moved || twin.removed)
                continue;
            for (int k = 0; k < 3; ++k)
                if (twin.v[0] == piece.v[size_t(k)] && twin.v[1] == piece.v[size_t((k + 2) % 3)] &&
                    twin.v[2] == piece.v[size_t((k + 1) % 3)]) {
                    piece.removed = true;
                    twin.removed = true;
                    return;
                }
        }
    }

    void normal_(const std::array<int, 3>& v, int64_t* out) const
    {
        TrisBoolOpMath::triangleNormal(points_[size_t(v[0])], points_[size_t(v[1])], points_[size_t(v[2])], out);
    }

    std::vector<Piece>& pieces_;
    const std::vector<Vec3i>& points_;
    std::unordered_map<int, std::vector<size_t>> around_;
    std::unordered_map<int, int> mergedInto_;
};

int TrisBoolOpPinches::open(std::vector<Piece>& pieces, const std::vector<std::pair<int, int>>& edges,
                            const std::vector<Vec3i>& points)
{
    if (edges.empty())
        return 0;
    Work work(pieces, edges, points);
    int opened = 0;
    for (const auto& [a, b] : edges) {
        const int p = work.current(a), q = work.current(b);
        if (p != q && work.openEdge(p, q))
            ++opened;
    }
    return opened;
}

std::vector<std::pair<int, int>> TrisBoolOpPinches::faultySides(const std::vector<Piece>& pieces)
{
    // Each side as its two corners, smaller first, and a last bit set where
    // the piece runs from the larger to the smaller: grouped, the runs of one
    // side stand together, up before down. Found on the threads, the faulty
    // sides are then put in corner order.
    // A removed piece's sides are one run no side can equal (a corner's
    // number has its top bit clear), passed over below: in the one step
    // that writes them, where leaving them out took two.
    constexpr uint64_t removedSide = ~uint64_t(0);
    std::vector<uint64_t> runs(pieces.size() * 3);
    ParallelChunks::run(pieces.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            for (size_t k = 0; k < 3; ++k) {
                const int from = pieces[i].v[k], to = pieces[i].v[(k + 1) % 3];
                const auto [low, high] = std::minmax(from, to);
                runs[3 * i + k] = pieces[i].removed
                                      ? removedSide
                                      : (uint64_t(uint32_t(low)) << 32 | uint32_t(high)) << 1 | (from < to ? 0u : 1u);
            }
    });
    ParallelSort::groupByHash(runs, [](uint64_t run) { return run >> 1; });
    const auto sameSide = [&runs](size_t a, size_t b) { return runs[a] >> 1 == runs[b] >> 1; };
    std::vector<std::vector<std::pair<int, int>>> faultyOfChunk(ParallelChunks::chunkCount(runs.size()));
    ParallelChunks::run(runs.size(), [&](size_t chunk, size_t begin, size_t end) {
        ParallelFirstUse::forRunsStartingIn(begin, end, runs.size(), sameSide, [&](size_t first, size_t last) {
            if (runs[first] == removedSide)
                return;
            int up = 0, down = 0;
            for (size_t r = first; r < last; ++r)
                ++(runs[r] & 1 ? down : up);
            if (up + down > 2 || up == 2 || down == 2)
                faultyOfChunk[chunk].emplace_back(int(runs[first] >> 33), int(uint32_t(runs[first] >> 1)));
        });
    });
    std::vector<std::pair<int, int>> faulty;
    for (const auto& found : faultyOfChunk)
        faulty.insert(faulty.end(), found.begin(), found.end());
    std::sort(faulty.begin(), faulty.end());
    return faulty;
}

int TrisBoolOpPinches::snapCrossings(std::vector<Piece>& pieces, const std::vector<std::pair<int, int>>& faulty,
                                     const std::vector<Vec3i>& points, const std::function<bool(int)>& madeByTheRun)
{
    std::set<int> ends;
    for (const auto& [a, b] : faulty)
        for (int end : {a, b})
            if (!madeByTheRun(end))
                ends.insert(end);
    // (crossing, corner) pairs of pieces' sides a unit long.
    std::set<std::pair<int, int>> near;
    for (const Piece& piece : pieces) {
        if (piece.removed)
            continue;
        for (int k = 0; k < 3; ++k)
            for (int step : {1, 2}) {
                const int corner = piece.v[size_t(k)], crossing = piece.v[size_t((k + step) % 3)];
                if (ends.count(corner) && madeByTheRun(crossing) &&
                    withinAUnit(points[size_t(corner)], points[size_t(crossing)]))
                    near.emplace(crossing, corner);
            }
    }
    // Two crossings a unit apart on a faulty side: the later made goes into
    // the earlier.
    for (const auto& [a, b] : faulty)
        if (madeByTheRun(a) && madeByTheRun(b) && withinAUnit(points[size_t(a)], points[size_t(b)]))
            near.emplace(std::max(a, b), std::min(a, b));
    if (near.empty())
        return 0;
    const std::vector<std::pair<int, int>> pairs(near.begin(), near.end());
    Work work(pieces, pairs, points);
    // A merge that would turn a piece a unit across over can become possible
    // once a crossing of that piece went first: the pairs are tried again
    // while that happens.
    int merged = 0;
    for (int round = 0; round < snapRounds; ++round) {
        const int before = merged;
        for (const auto& [crossing, corner] : pairs) {
            const int from = work.current(crossing), into = work.current(corner);
            if (from != into && from == crossing && work.mergeInto(from, into))
                ++merged;
        }
        if (merged == before)
            break;
    }
    return merged;
}
