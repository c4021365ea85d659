#pragma once

#include <QVector>
#include <QVector3D>
#include <cstdint>

// Merges a list of triangle corners by their exact bit patterns on several
// threads, with the result of merging them one by one: vertices numbered in
// the order their position first occurs, one index word per corner.
//
// Corners are dealt to shards by a hash of their position, each shard keeps
// the first corner of every position it holds, and the first corners are
// numbered by a running count in corner order. Each shard's table is small
// enough to stay in the cache, where one table for the whole mesh misses it
// on nearly every look-up.
class ExactVertexMerge
{
public:
    // Fills vertices (emptied first) and words (one per corner).
    static void merge(const QVector3D* corners, int count, QVector<QVector3D>& vertices,
                      QVector<uint32_t>& words);
};
