#include <QCoreApplication>
#include <QTest>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

#include "common/ChildRun.h"
#include "jobs/GuiThreadCall.h"

namespace {

const char* const kPostWhileEnding = "post-while-ending";
const char* const kAfterEnd = "after-end";

// A job thread that hands work to the GUI thread without pause while the
// application object is destroyed, as a job still running when the program
// ends does.
int postWhileTheApplicationEnds(int argc, char** argv)
{
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    std::atomic<bool> stop{false};
    std::atomic<int> handed{0};
    std::thread job([&] {
        while (!stop) {
            postToGuiThread([] {});
            ++handed;
        }
    });
    while (handed < 1000)
        QCoreApplication::processEvents();
    app.reset();
    stop = true;
    job.join();
    return 0;
}

// Job threads that hand work to the GUI thread after the application has
// gone: the work must not run on the job thread instead, where it would race
// the GUI thread's own ending, and a job left waiting for its answer must not
// keep the program from ending.
int handOverAfterTheApplicationEnded(int argc, char** argv)
{
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    app.reset();
    std::atomic<bool> ranOnTheJobThread{false};
    std::thread poster([&] {
        const std::thread::id job = std::this_thread::get_id();
        postToGuiThread([&] { ranOnTheJobThread = std::this_thread::get_id() == job; });
    });
    poster.join();
    std::atomic<bool> asked{false};
    std::thread asker([&] {
        asked = true;
        callOnGuiThread([] {});
    });
    while (!asked)
        std::this_thread::yield();
    asker.detach();
    return ranOnTheJobThread ? 3 : 0;
}

int child(const QString& mode, int argc, char** argv)
{
    if (mode == QLatin1String(kPostWhileEnding))
        return postWhileTheApplicationEnds(argc, argv);
    if (mode == QLatin1String(kAfterEnd))
        return handOverAfterTheApplicationEnded(argc, argv);
    return 2;
}

} // namespace

class TestGuiThreadCall : public QObject
{
    Q_OBJECT
private slots:
    void callsFromAJobRunOnTheGuiThread();
    void programEndsWhileAJobHandsWorkOver_data();
    void programEndsWhileAJobHandsWorkOver();
};

void TestGuiThreadCall::callsFromAJobRunOnTheGuiThread()
{
    QThread* gui = QThread::currentThread();
    QThread* ranOn = nullptr;
    QThread* postedOn = nullptr;
    std::thread job([&] {
        callOnGuiThread([&] { ranOn = QThread::currentThread(); });
        postToGuiThread([&] { postedOn = QThread::currentThread(); });
    });
    QTRY_VERIFY(postedOn != nullptr);
    job.join();
    QCOMPARE(ranOn, gui);
    QCOMPARE(postedOn, gui);
}

void TestGuiThreadCall::programEndsWhileAJobHandsWorkOver_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("runs");
    // The post that meets the application mid-destruction is a matter of
    // timing: many short runs make it near certain.
    QTest::newRow("posting while the application ends") << QString::fromLatin1(kPostWhileEnding) << 200;
    QTest::newRow("handing over after the application ended") << QString::fromLatin1(kAfterEnd) << 1;
}

void TestGuiThreadCall::programEndsWhileAJobHandsWorkOver()
{
    QFETCH(QString, mode);
    QFETCH(int, runs);
    QTemporaryDir home;
    for (int run = 0; run < runs; ++run) {
        const ChildRun::Result result = ChildRun::run(mode, home.path());
        QVERIFY2(result.started, "the child did not start or did not end");
        QVERIFY2(!result.crashed, qPrintable(QStringLiteral("run %1 crashed: %2").arg(run).arg(QString::fromLocal8Bit(result.err))));
        QCOMPARE(result.exitCode, 0);
    }
}

static int testMainGuiThreadCall(int argc, char* argv[])
{
    if (!ChildRun::mode().isEmpty())
        return child(ChildRun::mode(), argc, argv);
    QCoreApplication app(argc, argv);
    TestGuiThreadCall test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
VOLMIRAX_TEST_ENTRY(testMainGuiThreadCall)

#include "tst_GuiThreadCall.moc"
