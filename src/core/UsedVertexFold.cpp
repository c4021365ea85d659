#include "core/UsedVertexFold.h"

#include "core/MeshElement.h"

#include <algorithm>

namespace {

// Index words a thread is worth starting for.
const long long kWordsPerPart = 1 << 17;

} // namespace

UsedVertexFold::UsedVertexFold(const MeshElement& element)
    : vertices_(element._m_vertexDat.constData()),
      count_(element._m_vertexDat.size()),
      parts_(ParallelParts::partsFor(element._m_indexDat.size(), kWordsPerPart)),
      used_(new uint8_t[size_t(count_)])
{
    // Cleared by the threads, each its own stretch of vertices: the fresh
    // pages are touched first there rather than all on this thread.
    ParallelParts::run(parts_, [&](int part) {
        const int begin = begin_(part);
        std::fill(used_.get() + begin, used_.get() + begin_(part + 1), uint8_t(0));
    });
    const QVector<uint32_t>& words = element._m_indexDat;
    const int wordCount = words.size();
    uint8_t* used = used_.get();
    const uint32_t count = uint32_t(count_);
    // Threads may mark the same vertex at once: the marks are atomic stores
    // of the same value, which cost what plain ones do.
    ParallelParts::run(parts_, [&](int part) {
        for (int w = int(ParallelParts::partBegin(wordCount, parts_, part)),
                 end = int(ParallelParts::partBegin(wordCount, parts_, part + 1));
             w < end; ++w) {
            const uint32_t v = words[w] & MeshElement::vertexMask;
            if (v < count)
                __atomic_store_n(used + v, uint8_t(1), __ATOMIC_RELAXED);
        }
    });
}
