#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/ParallelChunks.h"
#include "geometry/ParallelKeptTally.h"

// Steps for numbering items in the order a list first uses them, on the
// thread pool: the uses are sorted so that each item's stand together, the
// first use of each is marked in the list's order, and the marks are ranked.
namespace ParallelFirstUse {

// Marks a place in the list where nothing is first used.
constexpr int32_t noMark = -1;

// Hands the items of [0, count) that `keep` takes to put(place, item), at
// places 0, 1, 2 ... in their order, after telling sized() how many there
// are; returns that count. keep() is asked once or twice for each item;
// where it takes none or few, put() runs on the calling thread without a
// second pass.
template <typename Keep, typename Sized, typename Put>
size_t gatherInOrder(size_t count, const Keep& keep, const Sized& sized, const Put& put)
{
    ParallelKeptTally tally(count);
    ParallelChunks::run(count, [&](size_t chunk, size_t begin, size_t end) { tally.tallyChunk(chunk, begin, end, keep); });
    const size_t total = tally.total();
    sized(total);
    if (tally.few()) {
        tally.putNoted(put);
        return total;
    }
    ParallelChunks::run(count, [&](size_t chunk, size_t begin, size_t end) { tally.putChunk(chunk, begin, end, keep, put); });
    return total;
}

template <typename Keep, typename Put>
size_t gatherInOrder(size_t count, const Keep& keep, const Put& put)
{
    return gatherInOrder(count, keep, [](size_t) {}, put);
}

// The items of [0, count) that `keep` takes, in their order, in a list of
// just their number: where few are taken of many, a list of all of them
// took longer to clear on one thread than the search on all threads.
template <typename Item = size_t, typename Keep>
std::vector<Item> itemsInOrder(size_t count, const Keep& keep)
{
    std::vector<Item> items;
    gatherInOrder(
        count, keep, [&items](size_t n) { items.resize(n); }, [&items](size_t at, size_t i) { items[at] = Item(i); });
    return items;
}

// Replaces every mark by the number of marks before it; returns their count.
template <typename Marks>
size_t rankMarks(Marks& marks)
{
    return gatherInOrder(
        marks.size(), [&marks](size_t i) { return marks[i] != noMark; },
        [&marks](size_t place, size_t i) { marks[i] = int32_t(place); });
}

// The starts of the runs of a sorted list whose heads lie in [begin, end):
// work(head, end of its run) for each, reading past `end` where a run does.
template <typename Same, typename Work>
void forRunsStartingIn(size_t begin, size_t end, size_t count, const Same& same, const Work& work)
{
    for (size_t head = begin; head < end;) {
        if (head > 0 && same(head - 1, head)) {
            ++head;
            continue;
        }
        size_t last = head + 1;
        while (last < count && same(head, last))
            ++last;
        work(head, last);
        head = last;
    }
}

} // namespace ParallelFirstUse
