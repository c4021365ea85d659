#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "core/ParallelParts.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs of `parts` that count each part's calls into `calls`.
void countParts(int parts, std::vector<std::atomic<int>>& calls)
{
    ParallelParts::run(parts, [&calls](int part) { ++calls[size_t(part)]; });
}

bool eachOnce(const std::vector<std::atomic<int>>& calls)
{
    for (const std::atomic<int>& c : calls)
        if (c.load() != 1)
            return false;
    return true;
}

// Waits for `done` with a limit far beyond what a loaded machine needs.
bool waitFor(const std::atomic<bool>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    return done.load();
}

} // namespace

class TestParallelParts : public QObject
{
    Q_OBJECT
private slots:
    void everyPartRunsOnce_data();
    void everyPartRunsOnce();
    void nestedAndConcurrentRunsFinish();
    void runsFromEveryPoolThreadFinish();
    void partsRunBesideTheCaller();
};

void TestParallelParts::everyPartRunsOnce_data()
{
    QTest::addColumn<int>("parts");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("as many as the hardware allows") << ParallelParts::partsFor(1 << 30, 1);
    // More parts than threads: the caller and the threads take turns.
    QTest::newRow("more than threads") << 100;
}

void TestParallelParts::everyPartRunsOnce()
{
    QFETCH(int, parts);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::atomic<int>> calls(static_cast<size_t>(parts));
        countParts(parts, calls);
        QVERIFY2(eachOnce(calls), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

// Parts that run parts of their own, from several callers at once: each
// caller returns with all of its parts done, none run twice.
void TestParallelParts::nestedAndConcurrentRunsFinish()
{
    constexpr int callers = 6, outer = 8, inner = 5, rounds = 20;
    std::atomic<int> innerCalls{0};
    std::atomic<int> wrongCounts{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < callers; ++c)
        threads.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                std::vector<std::atomic<int>> calls(outer);
                ParallelParts::run(outer, [&](int part) {
                    std::vector<std::atomic<int>> nested(inner);
                    countParts(inner, nested);
                    wrongCounts += eachOnce(nested) ? 0 : 1;
                    innerCalls += inner;
                    ++calls[size_t(part)];
                });
                wrongCounts += eachOnce(calls) ? 0 : 1;
            }
        });
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(wrongCounts.load(), 0);
    QCOMPARE(innerCalls.load(), callers * rounds * outer * inner);
}

// Every thread of the shared pool busy in a run: the runs do not wait on
// the pool, which has no thread left for them.
void TestParallelParts::runsFromEveryPoolThreadFinish()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    std::atomic<int> finished{0};
    std::vector<QFuture<void>> tasks;
    for (int t = 0; t < 4 * pool.maxThreadCount(); ++t)
        tasks.push_back(QtConcurrent::run(&pool, [&finished] {
            std::vector<std::atomic<int>> calls(16);
            countParts(16, calls);
            finished += eachOnce(calls) ? 1 : 0;
        }));
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
    QCOMPARE(finished.load(), 4 * pool.maxThreadCount());
}

// The caller's own part can wait for another part: that one is taken by a
// thread beside it, not left for the caller after its own.
void TestParallelParts::partsRunBesideTheCaller()
{
    if (ParallelParts::partsFor(2, 1) < 2)
        QSKIP("one hardware thread: every part runs on the caller");
    std::atomic<bool> secondStarted{false};
    bool sawSecond = false;
    ParallelParts::run(2, [&](int part) {
        if (part == 0)
            sawSecond = waitFor(secondStarted);
        else
            secondStarted = true;
    });
    QVERIFY(sawSecond);
}

QTEST_APPLESS_MAIN(TestParallelParts)
#include "tst_ParallelParts.moc"
