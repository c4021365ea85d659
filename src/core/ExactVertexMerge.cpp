#include "core/ExactVertexMerge.h"

#include "core/HugePages.h"
#include "core/ParallelParts.h"
#include "core/VertexIndexTable.h"
#include "core/VertexKey.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Corners a thread is worth starting for.
const long long kCornersPerPart = 1 << 16;
const int kShardBits = 7;
const int kShards = 1 << kShardBits;
// Distinct positions a shard's table is first made for, per corner: a closed
// surface has about one vertex for six corners; the table grows beyond.
const int kCornersPerExpectedVertex = 4;
const int kPrefetchAhead = 16;

// Independent of the tables' own slot hash: the shard takes the top bits
// of a mix of its own.
int shardOf(const QVector3D& p)
{
    const VertexKey key = VertexKey::ofPosition(p);
    uint64_t h = (uint64_t(key.w[0]) << 32 | key.w[1]) * 0xD6E8FEB86659FD93ull;
    h ^= uint64_t(key.w[2]) * 0x9FB21C651E98DF25ull;
    h ^= h >> 31;
    return int(h >> (64 - kShardBits));
}

// Uninitialised scratch memory on large pages.
template <typename T>
std::unique_ptr<T[]> scratch(int count)
{
    std::unique_ptr<T[]> memory(new T[size_t(count)]);
    HugePages::advise(memory.get(), size_t(count) * sizeof(T));
    return memory;
}

template <typename T>
void resizeOnLargePages(QVector<T>& vector, int count)
{
    vector.clear();
    vector.reserve(count);
    HugePages::advise(vector.constData(), size_t(count) * sizeof(T));
    vector.resize(count);
}

struct Split
{
    int count;
    int parts;
    int begin(int part) const { return int(ParallelParts::partBegin(count, parts, part)); }
    // The part that item i falls in.
    int partOf(int i) const
    {
        int part = int(static_cast<long long>(i) * parts / count);
        while (part + 1 < parts && begin(part + 1) <= i)
            ++part;
        while (part > 0 && begin(part) > i)
            --part;
        return part;
    }
};

// Corner numbers grouped by shard, ascending within each shard; shardStart
// gets kShards + 1 bounds.
std::unique_ptr<int[]> dealToShards(const QVector3D* corners, const Split& split, std::vector<int>& shardStart)
{
    std::unique_ptr<uint8_t[]> shard = scratch<uint8_t>(split.count);
    std::vector<int> counts(size_t(split.parts) * kShards, 0);
    ParallelParts::run(split.parts, [&](int part) {
        int* mine = counts.data() + size_t(part) * kShards;
        for (int i = split.begin(part), end = split.begin(part + 1); i < end; ++i) {
            const int s = shardOf(corners[i]);
            shard[size_t(i)] = uint8_t(s);
            ++mine[s];
        }
    });
    // Shard-major, then part order: every part writes its own stretch of
    // each shard, so the corners of a shard stay in corner order.
    std::vector<int> next(counts.size());
    shardStart.assign(kShards + 1, 0);
    int position = 0;
    for (int s = 0; s < kShards; ++s) {
        shardStart[size_t(s)] = position;
        for (int part = 0; part < split.parts; ++part) {
            next[size_t(part) * kShards + size_t(s)] = position;
            position += counts[size_t(part) * kShards + size_t(s)];
        }
    }
    shardStart[kShards] = position;
    std::unique_ptr<int[]> order = scratch<int>(split.count);
    ParallelParts::run(split.parts, [&](int part) {
        int* cursor = next.data() + size_t(part) * kShards;
        for (int i = split.begin(part), end = split.begin(part + 1); i < end; ++i)
            order[size_t(cursor[shard[size_t(i)]]++)] = i;
    });
    return order;
}

// words[i] := the first corner with the position of corner i. fresh[part
// + 1] := the number of first corners in that part of the corners, counted
// here rather than in a pass of their own. Returns the number of distinct
// positions.
int findFirstCorners(const QVector3D* corners, const Split& split, const int* order,
                     const std::vector<int>& shardStart, uint32_t* words, std::vector<int>& fresh)
{
    std::atomic<int> nextShard{0};
    std::atomic<int> distinct{0};
    // Per thread, the first corners it found in each part of the corners.
    std::vector<std::vector<int>> freshFound(size_t(split.parts), std::vector<int>(size_t(split.parts), 0));
    ParallelParts::run(split.parts, [&](int thread) {
        VertexIndexTable firsts;
        int mine = 0;
        std::vector<int>& mineInPart = freshFound[size_t(thread)];
        for (int s = nextShard++; s < kShards; s = nextShard++) {
            const int begin = shardStart[size_t(s)], end = shardStart[size_t(s) + 1];
            firsts.removeAll();
            firsts.reserve(size_t(end - begin) / kCornersPerExpectedVertex);
            for (int k = begin; k < end; ++k) {
                // The shard's corners lie scattered over the list: asking for
                // a few ahead lets those cache misses overlap.
                const int ahead = order[std::min(k + kPrefetchAhead, end - 1)];
                __builtin_prefetch(corners + ahead);
                __builtin_prefetch(words + ahead, 1);
                const int i = order[k];
                words[i] = uint32_t(firsts.findOrInsert(VertexKey::ofPosition(corners[i]), i));
                if (words[i] == uint32_t(i)) {
                    ++mine;
                    ++mineInPart[size_t(split.partOf(i))];
                }
            }
        }
        distinct += mine;
    });
    fresh.assign(size_t(split.parts) + 1, 0);
    for (const std::vector<int>& found : freshFound)
        for (int part = 0; part < split.parts; ++part)
            fresh[size_t(part) + 1] += found[size_t(part)];
    return distinct;
}

// Runs `work` with `fill` beside it on a thread of its own where the job is
// split at all: zero-filling a large array is serial, and hidden so behind
// work that needs no part of it.
void besideFilling(const Split& split, const std::function<void()>& work, const std::function<void()>& fill)
{
    if (split.parts == 1) {
        fill();
        work();
        return;
    }
    ParallelParts::run(2, [&](int part) { part == 0 ? work() : fill(); });
}

} // namespace

void ExactVertexMerge::merge(const QVector3D* corners, int count, QVector<QVector3D>& vertices,
                             QVector<uint32_t>& words)
{
    const Split split{count, ParallelParts::partsFor(count, kCornersPerPart)};
    std::vector<int> shardStart;
    std::unique_ptr<int[]> order;
    besideFilling(split, [&] { order = dealToShards(corners, split, shardStart); },
                  [&] { resizeOnLargePages(words, count); });
    uint32_t* word = words.data();
    // A corner that is its own first corner brings a new vertex.
    std::vector<int> fresh;
    const int distinct = findFirstCorners(corners, split, order.get(), shardStart, word, fresh);
    resizeOnLargePages(vertices, distinct);
    // `order` is free now and holds the vertex number of each first corner.
    for (int part = 0; part < split.parts; ++part)
        fresh[size_t(part) + 1] += fresh[size_t(part)];
    QVector3D* vertex = vertices.data();
    ParallelParts::run(split.parts, [&](int part) {
        int v = fresh[size_t(part)];
        for (int i = split.begin(part), end = split.begin(part + 1); i < end; ++i)
            if (word[i] == uint32_t(i)) {
                order[i] = v;
                vertex[v++] = corners[i];
            }
    });
    // Every first corner comes at or before the corners that name it, and
    // all first corners are numbered by now.
    ParallelParts::run(split.parts, [&](int part) {
        for (int i = split.begin(part), end = split.begin(part + 1); i < end; ++i)
            word[i] = uint32_t(order[word[i]]);
    });
}
