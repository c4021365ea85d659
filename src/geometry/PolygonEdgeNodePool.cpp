#include "geometry/PolygonEdgeNodePool.h"

void* PolygonEdgeNodePool::take()
{
    if (free_) {
        FreeBlock* block = free_;
        free_ = block->next;
        return block;
    }
    if (usedInChunk_ == blocksPerChunk) {
        // operator new[] of unsigned char gives memory aligned for any
        // fundamental type, and blocks are a multiple of that alignment.
        static_assert(blockSize % blockAlign == 0, "blocks keep their alignment");
        chunks_.emplace_back(new unsigned char[blockSize * blocksPerChunk]);
        usedInChunk_ = 0;
    }
    return chunks_.back().get() + blockSize * usedInChunk_++;
}

void PolygonEdgeNodePool::give(void* block)
{
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_;
    free_ = freed;
}
