#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelKeptTally.h"
#include "geometry/ParallelTasks.h"
#include "geometry/ParallelUnionFind.h"

// Loops of the mesh boolean that do not depend on one another, run as one
// parallel step. On a machine whose cores are all busy, the helpers woken
// for a step get a core only at the scheduler's next turn, and the calling
// thread works alone until then: every step saved spares that wait. Each
// loop keeps the chunks ParallelChunks gives its count, so what it merges
// chunk by chunk comes out as when it runs alone.
namespace TrisBoolOpSteps {

struct Step
{
    size_t tasks;
    std::function<void(size_t task)> work;
};

// work(chunk, begin, end) over [0, count) in ParallelChunks' chunks.
template <typename Work>
Step chunked(size_t count, Work work)
{
    const size_t size = ParallelChunks::chunkSize(count);
    return {ParallelChunks::chunkCount(count), [count, size, work](size_t chunk) {
                work(chunk, chunk * size, std::min(count, (chunk + 1) * size));
            }};
}

// Every task of every step, side by side; returns when all are done.
inline void runTogether(std::initializer_list<Step> steps)
{
    std::vector<const Step*> stepOf;
    std::vector<size_t> firstTask;
    size_t tasks = 0;
    for (const Step& step : steps) {
        stepOf.push_back(&step);
        firstTask.push_back(tasks);
        tasks += step.tasks;
    }
    ParallelTasks::run(tasks, [&](size_t task) {
        const size_t s = size_t(std::upper_bound(firstTask.begin(), firstTask.end(), task) - firstTask.begin()) - 1;
        stepOf[s]->work(task - firstTask[s]);
    });
}

// The setting up of sets made with ParallelUnionFind::SetUpLater.
inline Step setUp(ParallelUnionFind& sets)
{
    return chunked(sets.size(), [&sets](size_t, size_t begin, size_t end) { sets.setUp(begin, end); });
}

// ParallelFirstUse::gatherInOrder split into its two passes, so that each
// can share a step with other loops: count() first, then, once it is done,
// total() and put().
template <typename Keep>
class Gather
{
public:
    Gather(size_t count, Keep keep) : keep_(keep), tally_(count) {}

    Step count()
    {
        return countAfter([](size_t, size_t, size_t) {});
    }

    // count() with work(chunk, begin, end) first in each chunk, for what
    // keep() reads of that chunk's items: one step where two ran.
    template <typename Work>
    Step countAfter(Work work)
    {
        return chunked(tally_.count(), [this, work](size_t chunk, size_t begin, size_t end) {
            work(chunk, begin, end);
            tally_.tallyChunk(chunk, begin, end, keep_);
        });
    }

    // The items kept; after count() has run.
    size_t total() { return tally_.total(); }

    // put(place, item) for the kept items, at places 0, 1, 2 ... in their
    // order. With none kept there is nothing to run, and with few, one task
    // puts them all: run alone, it is no step to wait for.
    template <typename Put>
    Step put(Put put)
    {
        if (total() == 0)
            return {0, [](size_t) {}};
        if (tally_.few())
            return {1, [this, put](size_t) { tally_.putNoted(put); }};
        return chunked(tally_.count(), [this, put](size_t chunk, size_t begin, size_t end) {
            tally_.putChunk(chunk, begin, end, keep_, put);
        });
    }

private:
    const Keep keep_;
    ParallelKeptTally tally_;
};

template <typename Keep>
Gather<Keep> gather(size_t count, Keep keep)
{
    return Gather<Keep>(count, keep);
}

// The items of [0, count) that keep() takes, in their order, as
// ParallelFirstUse::itemsInOrder gives them; where it takes none or few,
// as the searches for faults mostly find, the second pass is not run.
template <typename Item = size_t, typename Keep>
std::vector<Item> itemsInOrder(size_t count, Keep keep)
{
    auto found = gather(count, keep);
    runTogether({found.count()});
    std::vector<Item> items(found.total());
    runTogether({found.put([&items](size_t at, size_t i) { items[at] = Item(i); })});
    return items;
}

// ParallelFirstUse::rankMarks in two passes: count() of the returned
// gather, then put(rankInto(marks)).
template <typename Marks>
auto markRanks(Marks& marks)
{
    return gather(marks.size(), [&marks](size_t i) { return marks[i] != ParallelFirstUse::noMark; });
}

template <typename Marks>
auto rankInto(Marks& marks)
{
    return [&marks](size_t place, size_t i) { marks[i] = int32_t(place); };
}

} // namespace TrisBoolOpSteps
