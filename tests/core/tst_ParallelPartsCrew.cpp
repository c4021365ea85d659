#include <QFile>
#include <QTest>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/ParallelPartsCrew.h"

class TestParallelPartsCrew : public QObject
{
    Q_OBJECT
private slots:
    void aBusyHelperJoinsWhenItIsFree();
    void theCallerReturnsAfterTheLastTask_data();
    void theCallerReturnsAfterTheLastTask();
};

namespace {

// A flag that threads wait for without taking a core meanwhile.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // With a limit far beyond what a loaded machine needs.
    bool waitOpen()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return opened_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

template <typename Task>
void runOnCrew(size_t count, size_t helpers, const Task& task)
{
    ParallelPartsCrew::run(
        count, helpers, [](const void* context, size_t i) { (*static_cast<const Task*>(context))(i); }, &task);
}

long threadId()
{
    return long(syscall(SYS_gettid));
}

// Whether the thread is asleep, by its state in /proc.
bool asleep(long thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) == "S";
}

} // namespace

// A run handed out while every thread of the crew is busy is taken up by
// the first one to finish: the caller's own task may wait for another.
void TestParallelPartsCrew::aBusyHelperJoinsWhenItIsFree()
{
    const size_t crew = 64; // the most the crew grows to
    Gate release, secondBegun;
    std::atomic<size_t> held{0};
    std::thread holder([&] {
        runOnCrew(crew + 1, crew, [&](size_t) {
            ++held;
            release.waitOpen();
        });
    });
    QTRY_COMPARE_WITH_TIMEOUT(held.load(), crew + 1, 60000);
    bool sawSecond = false;
    runOnCrew(2, 1, [&](size_t i) {
        if (i == 0) {
            release.open();
            sawSecond = secondBegun.waitOpen();
        } else {
            secondBegun.open();
        }
    });
    holder.join();
    QVERIFY(sawSecond);
}

void TestParallelPartsCrew::theCallerReturnsAfterTheLastTask_data()
{
    QTest::addColumn<bool>("endsAfterTheCallerSleeps");
    QTest::newRow("the last task ends while the caller looks") << false;
    QTest::newRow("the last task ends once the caller sleeps") << true;
}

// The caller's own task ends first; the helper's ends either at once or
// only once the caller, done looking for it, has gone to sleep.
void TestParallelPartsCrew::theCallerReturnsAfterTheLastTask()
{
    QFETCH(bool, endsAfterTheCallerSleeps);
    Gate helperBegun;
    std::atomic<long> caller{0};
    std::atomic<bool> callerTaskDone{false}, helperDone{false}, sawSleep{false};
    runOnCrew(2, 1, [&](size_t i) {
        if (i == 0) {
            caller = threadId();
            QVERIFY(helperBegun.waitOpen());
            callerTaskDone = true;
            return;
        }
        helperBegun.open();
        if (endsAfterTheCallerSleeps) {
            // Polled with a limit far beyond what a loaded machine needs.
            for (int tries = 0; tries < 60000 && !sawSleep; ++tries) {
                sawSleep = callerTaskDone && asleep(caller);
                if (!sawSleep)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        helperDone = true;
    });
    QVERIFY(helperDone);
    QCOMPARE(sawSleep.load(), endsAfterTheCallerSleeps);
}

QTEST_GUILESS_MAIN(TestParallelPartsCrew)
#include "tst_ParallelPartsCrew.moc"
