/*
 * Posts numbered tasks to a lane and checks that they run singly and in posting order. The tasks
 * append to a plain vector without a lock, which relies on the lane not overlapping them and on
 * finish() returning after the last one. The cases vary the pool's size, post from a pool thread,
 * finish an empty lane and post again after a finish.
 */
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

#include "common/PoolThreads.h"
#include "jobs/SerialTaskLane.h"

class TestSerialTaskLane : public QObject
{
    Q_OBJECT
private slots:
    void tasksRunOneAtATimeInOrder_data();
    void tasksRunOneAtATimeInOrder();
    void postingFromThePoolsOnlyThreadFinishes();
    void finishWithNothingPostedReturns();
    void tasksAfterAFinishRunToo();
};

namespace {

// Posts count tasks that note their number and how many ran at once.
void postNumbered(SerialTaskLane& lane, int count, std::vector<int>& order, std::atomic<int>& running,
                  std::atomic<int>& mostAtOnce)
{
    // The number is captured by value but the records by reference, so the caller has to keep them
    // alive until finish() has returned.
    for (int i = 0; i < count; ++i)
        lane.post([i, &order, &running, &mostAtOnce] {
            const int now = ++running;
            int most = mostAtOnce.load();
            // A failed exchange reloads most, so the loop ends once now is stored or is no longer
            // the larger. Run singly, the first task raises 0 to 1 and later ones skip the loop.
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
            }
            order.push_back(i);
            --running;
        });
}

std::vector<int> firstNumbers(int count)
{
    std::vector<int> numbers(size_t(count), 0);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

} // namespace

void TestSerialTaskLane::tasksRunOneAtATimeInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one pool thread") << 1;
    QTest::newRow("two pool threads") << 2;
    QTest::newRow("eight pool threads") << 8;
}

void TestSerialTaskLane::tasksRunOneAtATimeInOrder()
{
    QFETCH(int, threads);
    PoolThreads pool(threads);
    std::vector<int> order;
    std::atomic<int> running{0}, mostAtOnce{0};
    {
        SerialTaskLane lane;
        postNumbered(lane, 500, order, running, mostAtOnce);
        lane.finish();
        // Comparing whole vectors also catches a lost or repeated task, not just a swapped pair.
        QCOMPARE(order, firstNumbers(500));
    }
    QCOMPARE(mostAtOnce.load(), 1);
}

// A hollowing sweep posts from a pool thread; with that the pool's only one,
// the lane's tasks must still run (on the thread that waits for them).
void TestSerialTaskLane::postingFromThePoolsOnlyThreadFinishes()
{
    PoolThreads pool(1);
    std::vector<int> order;
    std::atomic<int> running{0}, mostAtOnce{0};
    std::atomic<bool> onPool{false};
    QFuture<void> poster = QtConcurrent::run([&] {
        // Set before anything is posted, so the loop below knows that the pool's thread has taken
        // the poster.
        onPool = true;
        SerialTaskLane lane;
        postNumbered(lane, 100, order, running, mostAtOnce);
        lane.finish();
    });
    // Waiting on the future before it starts would run the poster here.
    while (!onPool)
        QThread::yieldCurrentThread();
    poster.waitForFinished();
    QCOMPARE(order, firstNumbers(100));
}

void TestSerialTaskLane::finishWithNothingPostedReturns()
{
    SerialTaskLane lane;
    lane.finish();
    lane.finish();
}

void TestSerialTaskLane::tasksAfterAFinishRunToo()
{
    std::vector<int> order;
    std::atomic<int> running{0}, mostAtOnce{0};
    SerialTaskLane lane;
    postNumbered(lane, 10, order, running, mostAtOnce);
    lane.finish();
    postNumbered(lane, 10, order, running, mostAtOnce);
    lane.finish();
    // Numbering restarts with each batch, so the result is 0 to 9 twice, not 0 to 19.
    std::vector<int> expected = firstNumbers(10);
    const std::vector<int> again = expected;
    expected.insert(expected.end(), again.begin(), again.end());
    QCOMPARE(order, expected);
}

QTEST_GUILESS_MAIN(TestSerialTaskLane)
#include "tst_SerialTaskLane.moc"
