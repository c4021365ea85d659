#include <QTest>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/PoolThreads.h"
#include "geometry/ParallelTasks.h"

class TestParallelTasks : public QObject
{
    Q_OBJECT
private slots:
    void callsEveryTaskOnce_data();
    void callsEveryTaskOnce();
    void runsNestedInATask();
    void throwsATasksFailureToTheCaller();
    void runsWhileEveryHelperIsHeld();
};

namespace {

// How often each index was called.
std::vector<int> callsOf(size_t count)
{
    std::unique_ptr<std::atomic<int>[]> calls(new std::atomic<int>[count + 1]);
    for (size_t i = 0; i <= count; ++i)
        calls[i] = 0;
    ParallelTasks::run(count, [&](size_t i) { ++calls[i]; });
    std::vector<int> seen;
    for (size_t i = 0; i <= count; ++i)
        seen.push_back(calls[i]);
    return seen;
}

// What callsOf(count) gives when each task ran once.
std::vector<int> onceEach(size_t count)
{
    std::vector<int> calls(count, 1);
    calls.push_back(0);
    return calls;
}

} // namespace

void TestParallelTasks::callsEveryTaskOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 4 << 0;
    QTest::newRow("one, on the caller") << 4 << 1;
    QTest::newRow("two") << 4 << 2;
    QTest::newRow("more than the threads") << 4 << 1000;
    QTest::newRow("a pool of one") << 1 << 257;
    QTest::newRow("more threads than tasks") << 15 << 5;
}

void TestParallelTasks::callsEveryTaskOnce()
{
    QFETCH(int, threads);
    QFETCH(int, count);
    const PoolThreads pool(threads);
    // Twice: the second run meets the helpers the first one woke.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(callsOf(size_t(count)), onceEach(size_t(count)));
    }
}

// The thread that runs a task may itself be a helper: its own run must not
// wait for the helpers busy with the outer one.
void TestParallelTasks::runsNestedInATask()
{
    const PoolThreads pool(4);
    std::atomic<int> inner{0};
    ParallelTasks::run(16, [&](size_t) { ParallelTasks::run(100, [&](size_t) { ++inner; }); });
    QCOMPARE(inner.load(), 1600);
}

void TestParallelTasks::throwsATasksFailureToTheCaller()
{
    const PoolThreads pool(4);
    std::atomic<int> ran{0};
    bool thrown = false;
    try {
        ParallelTasks::run(200, [&](size_t i) {
            ++ran;
            if (i == 7)
                throw std::runtime_error("task 7");
        });
    } catch (const std::runtime_error& error) {
        thrown = QByteArray(error.what()) == "task 7";
    }
    QVERIFY(thrown);
    // The others still ran, and the next run is whole.
    QCOMPARE(ran.load(), 200);
    QCOMPARE(callsOf(50), onceEach(50));
}

// A run whose tasks hold their threads, its caller's and a helper's at
// least, leaves another caller to finish its own run: that one waits on no
// thread busy elsewhere.
void TestParallelTasks::runsWhileEveryHelperIsHeld()
{
    const int helpers = 3;
    const PoolThreads pool(helpers);
    std::atomic<bool> release{false};
    std::atomic<int> held{0};
    std::thread holder([&] {
        ParallelTasks::run(size_t(helpers + 1), [&](size_t) {
            ++held;
            while (!release)
                std::this_thread::yield();
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(held.load() >= 2, 60000);
    const std::vector<int> calls = callsOf(300);
    release = true;
    holder.join();
    QCOMPARE(calls, onceEach(300));
}

QTEST_GUILESS_MAIN(TestParallelTasks)
#include "tst_ParallelTasks.moc"
