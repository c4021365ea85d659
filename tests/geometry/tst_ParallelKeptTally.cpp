#include <QTest>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelKeptTally.h"
#include "geometry/TrisBoolOpSteps.h"

namespace {

using Keep = std::function<bool(size_t)>;

std::vector<size_t> keptOneByOne(size_t count, const Keep& keep)
{
    std::vector<size_t> items;
    for (size_t i = 0; i < count; ++i)
        if (keep(i))
            items.push_back(i);
    return items;
}

// The gather's items, and the threads that put them.
struct Gathered
{
    std::vector<size_t> items;
    std::set<std::thread::id> putters;
};

Gathered gatherEach(size_t count, const Keep& keep)
{
    Gathered out;
    std::mutex lock;
    ParallelFirstUse::gatherInOrder(
        count, keep, [&out](size_t n) { out.items.assign(n, size_t(-1)); },
        [&](size_t at, size_t i) {
            out.items[at] = i;
            std::lock_guard<std::mutex> guard(lock);
            out.putters.insert(std::this_thread::get_id());
        });
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Keep)

class TestParallelKeptTally : public QObject
{
    Q_OBJECT
private slots:
    void gatherKeepsOrderAndPutsFewOnTheCaller_data();
    void gatherKeepsOrderAndPutsFewOnTheCaller();
};

void TestParallelKeptTally::gatherKeepsOrderAndPutsFewOnTheCaller_data()
{
    constexpr size_t few = ParallelKeptTally::fewKept;
    QTest::addColumn<size_t>("count");
    QTest::addColumn<Keep>("keep");
    QTest::newRow("none of many") << size_t(300000) << Keep([](size_t) { return false; });
    QTest::newRow("a few spread over every chunk") << size_t(300000) << Keep([](size_t i) { return i % 997 == 3; });
    QTest::newRow("just few enough") << size_t(300000) << Keep([few](size_t i) { return i % 30 == 0 && i / 30 < few; });
    QTest::newRow("one more than few") << size_t(300000)
                                       << Keep([few](size_t i) { return i % 30 == 0 && i / 30 <= few; });
    // One chunk keeps more than few by itself: it stops noting midway.
    QTest::newRow("all of one chunk") << size_t(1000000) << Keep([](size_t i) { return i >= 100000 && i < 115625; });
    QTest::newRow("all of many") << size_t(200000) << Keep([](size_t) { return true; });
    QTest::newRow("one chunk, some") << size_t(900) << Keep([](size_t i) { return i % 3 == 0; });
}

// The same items in the same places as one thread finds them, at every
// thread count; where few are kept, each is put by the calling thread.
void TestParallelKeptTally::gatherKeepsOrderAndPutsFewOnTheCaller()
{
    QFETCH(size_t, count);
    QFETCH(Keep, keep);
    const std::vector<size_t> expected = keptOneByOne(count, keep);
    const int threadsBefore = QThreadPool::globalInstance()->maxThreadCount();
    for (int threads : {1, 3, threadsBefore}) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        const Gathered gathered = gatherEach(count, keep);
        QCOMPARE(gathered.items, expected);
        if (expected.size() <= ParallelKeptTally::fewKept && !expected.empty()) {
            QCOMPARE(gathered.putters.size(), size_t(1));
            QCOMPARE(*gathered.putters.begin(), std::this_thread::get_id());
        }
        QCOMPARE(TrisBoolOpSteps::itemsInOrder(count, keep), expected);

        // The two passes apart: with few kept, the put is one task.
        auto gather = TrisBoolOpSteps::gather(count, keep);
        TrisBoolOpSteps::runTogether({gather.count()});
        QCOMPARE(gather.total(), expected.size());
        std::vector<size_t> found(gather.total(), size_t(-1));
        const TrisBoolOpSteps::Step put = gather.put([&found](size_t at, size_t i) { found[at] = i; });
        QCOMPARE(put.tasks <= 1, expected.size() <= ParallelKeptTally::fewKept);
        TrisBoolOpSteps::runTogether({put});
        QCOMPARE(found, expected);
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threadsBefore);
}

QTEST_APPLESS_MAIN(TestParallelKeptTally)
#include "tst_ParallelKeptTally.moc"
