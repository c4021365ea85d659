/*
 * Checks that loops started together give the same results as when each is run alone. The
 * references come from ParallelChunks and ParallelFirstUse, and the steps under test are handed to
 * runTogether(), which has done their work when it returns. A gather goes through two such runs:
 * its counting step first, then total() to size the target, then its put step. Callbacks may run
 * on several threads, so shared containers are filled under a mutex or at places no other call
 * writes.
 */
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/TrisBoolOpItemList.h"
#include "geometry/TrisBoolOpSteps.h"

namespace {

using Call = std::tuple<size_t, size_t, size_t>; // chunk, begin, end

// A multiset makes the comparison blind to the order in which threads finish, yet a chunk called
// twice still shows.
std::multiset<Call> chunksAlone(size_t count)
{
    std::mutex mutex;
    std::multiset<Call> calls;
    ParallelChunks::run(count, [&](size_t chunk, size_t begin, size_t end) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.insert({chunk, begin, end});
    });
    return calls;
}

// Keeps an uneven pattern of items: of the first twenty, 0, 3, 7 and 14. Item 14 meets both
// conditions and must still be gathered once.
bool kept(size_t i)
{
    return i % 7 == 0 || i % 11 == 3;
}

struct Item
{
    // -1 marks an item not made yet; the making callback tests for it to notice a second call.
    int64_t index = -1;
};

} // namespace

// addColumn() and QFETCH need the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::vector<size_t>)

class TestTrisBoolOpSteps : public QObject
{
    Q_OBJECT
private slots:
    void loopsTogetherKeepTheirChunks_data();
    void loopsTogetherKeepTheirChunks();
    void gatherInTwoPassesMatchesTheGather_data();
    void gatherInTwoPassesMatchesTheGather();
    void itemsAddedTogetherAreMadeOnce();
};

void TestTrisBoolOpSteps::loopsTogetherKeepTheirChunks_data()
{
    // A row holds one or three counts, since the test hands over either one step or exactly three.
    QTest::addColumn<std::vector<size_t>>("counts");
    QTest::newRow("one loop") << std::vector<size_t>{70000};
    QTest::newRow("an empty loop between") << std::vector<size_t>{1025, 0, 3};
    QTest::newRow("one chunk each") << std::vector<size_t>{1, 1024, 17};
    QTest::newRow("large and small") << std::vector<size_t>{200003, 5, 65537};
}

// Each loop is called once for every chunk ParallelChunks gives its count
// alone, and for nothing else.
void TestTrisBoolOpSteps::loopsTogetherKeepTheirChunks()
{
    QFETCH(std::vector<size_t>, counts);
    std::mutex mutex;
    std::vector<std::multiset<Call>> calls(counts.size());
    std::vector<TrisBoolOpSteps::Step> steps;
    // The index is captured by value because the steps run after this loop has ended. The outer
    // vector has its full size by now, so the references into it stay valid.
    for (size_t l = 0; l < counts.size(); ++l)
        steps.push_back(TrisBoolOpSteps::chunked(counts[l], [&, l](size_t chunk, size_t begin, size_t end) {
            std::lock_guard<std::mutex> lock(mutex);
            calls[l].insert({chunk, begin, end});
        }));
    switch (steps.size()) {
    case 1:
        TrisBoolOpSteps::runTogether({steps[0]});
        break;
    default:
        TrisBoolOpSteps::runTogether({steps[0], steps[1], steps[2]});
    }
    for (size_t l = 0; l < counts.size(); ++l)
        QVERIFY2(calls[l] == chunksAlone(counts[l]), qPrintable(QStringLiteral("loop %1").arg(l)));
}

void TestTrisBoolOpSteps::gatherInTwoPassesMatchesTheGather_data()
{
    QTest::addColumn<size_t>("count");
    QTest::newRow("none") << size_t(0);
    QTest::newRow("one") << size_t(1);
    QTest::newRow("two chunks") << size_t(1500);
    QTest::newRow("many chunks") << size_t(100003);
}

// The same places for the same items as ParallelFirstUse, and ranked marks
// as rankMarks leaves them, with each pass beside another loop.
void TestTrisBoolOpSteps::gatherInTwoPassesMatchesTheGather()
{
    QFETCH(size_t, count);
    // The first callback receives the number of kept items and sizes the vector; the second stores
    // item i at its place. For 20 items that would give {0, 3, 7, 14}.
    std::vector<size_t> expected;
    ParallelFirstUse::gatherInOrder(
        count, kept, [&expected](size_t n) { expected.assign(n, 0); },
        [&expected](size_t at, size_t i) { expected[at] = i; });

    std::vector<int32_t> side(count, 0);
    const auto sideLoop = TrisBoolOpSteps::chunked(count, [&side](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            side[i] = int32_t(i);
    });
    // The total is known once the counting step has run, so the target is sized between the two
    // runs. It is filled with size_t(-1), which is no item's index, so a place left unwritten
    // fails the comparison.
    auto gather = TrisBoolOpSteps::gather(count, kept);
    TrisBoolOpSteps::runTogether({sideLoop, gather.count()});
    std::vector<size_t> found(gather.total(), size_t(-1));
    TrisBoolOpSteps::runTogether({gather.put([&found](size_t at, size_t i) { found[at] = i; }), sideLoop});
    QCOMPARE(found, expected);
    QCOMPARE(TrisBoolOpSteps::itemsInOrder(count, kept), expected);

    // What keep() reads, made in each chunk's own counting task.
    std::vector<char> mark(count, 0);
    // The marks start at zero, so nothing would be kept if a chunk were counted before its marks
    // are set. They are char, not bool, because vector<bool> packs its elements into shared words
    // and threads writing neighbouring marks would collide.
    auto marked = TrisBoolOpSteps::gather(count, [&mark](size_t i) { return mark[i] != 0; });
    TrisBoolOpSteps::runTogether({sideLoop, marked.countAfter([&mark](size_t, size_t begin, size_t end) {
                                      for (size_t i = begin; i < end; ++i)
                                          mark[i] = kept(i);
                                  })});
    std::vector<size_t> markedFound(marked.total(), size_t(-1));
    TrisBoolOpSteps::runTogether({marked.put([&markedFound](size_t at, size_t i) { markedFound[at] = i; })});
    QCOMPARE(markedFound, expected);

    // Nothing kept: no second pass to run.
    auto none = TrisBoolOpSteps::gather(count, [](size_t) { return false; });
    // The counting step still has to run for the total to be known as zero. The put step then has
    // no tasks, and its callback would fail the test if called.
    TrisBoolOpSteps::runTogether({none.count()});
    QCOMPARE(none.total(), size_t(0));
    QCOMPARE(none.put([](size_t, size_t) { QFAIL("nothing to put"); }).tasks, size_t(0));

    // Both vectors start alike, with 0 for a kept item and noMark for the rest. One goes through
    // rankMarks() in a single call, the other through the two passes, and marks and counts must
    // agree.
    std::vector<int32_t> marks(count), ranked(count);
    for (size_t i = 0; i < count; ++i)
        marks[i] = ranked[i] = kept(i) ? 0 : ParallelFirstUse::noMark;
    const size_t markCount = ParallelFirstUse::rankMarks(marks);
    auto ranks = TrisBoolOpSteps::markRanks(ranked);
    TrisBoolOpSteps::runTogether({ranks.count()});
    TrisBoolOpSteps::runTogether({ranks.put(TrisBoolOpSteps::rankInto(ranked))});
    QCOMPARE(ranks.total(), markCount);
    QCOMPARE(ranked, marks);
}

// Two lists filled in one step, across a block border: every item made once,
// with its own index, after the lists already count them.
void TestTrisBoolOpSteps::itemsAddedTogetherAreMadeOnce()
{
    TrisBoolOpItemList<Item> first, second;
    // With one item already in the list, the new ones start at index 1, so the callback must get
    // the index in the list and not the one within the batch: 1 to 300000 here, 0 to 4999 in the
    // second list.
    first.add()->index = 99;
    const size_t firstCount = 300000, secondCount = 5000;
    std::atomic<int> remade{0};
    const auto made = [&remade](Item& item, size_t k) {
        if (item.index != -1)
            ++remade;
        item.index = int64_t(k);
    };
    const TrisBoolOpSteps::Step addFirst = first.adding(firstCount, made);
    const TrisBoolOpSteps::Step addSecond = second.adding(secondCount, made);
    QCOMPARE(first.size(), firstCount + 1);
    QCOMPARE(second.size(), secondCount);
    TrisBoolOpSteps::runTogether({addFirst, addSecond});
    QCOMPARE(remade.load(), 0);
    QCOMPARE(first[0]->index, int64_t(99));
    for (size_t k = 1; k < first.size(); ++k)
        QCOMPARE(first[k]->index, int64_t(k));
    for (size_t k = 0; k < second.size(); ++k)
        QCOMPARE(second[k]->index, int64_t(k));
}

QTEST_APPLESS_MAIN(TestTrisBoolOpSteps)
#include "tst_TrisBoolOpSteps.moc"
