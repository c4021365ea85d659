#include <QTest>

#include "common/PatientWaits.h"
#include "formats/ZipArchiveStreamThread.h"

#include <vector>

// The thread an archive's entries and bytes go through: tasks run one
// after the other in the order they came, a failed one stops the rest, and
// a stream given up stops.
class TestZipArchiveStreamThread : public QObject
{
    Q_OBJECT
private slots:
    void tasksRunInOrderUntilOneFails_data();
    void tasksRunInOrderUntilOneFails();
    void postAfterAFailureIsRefused();
    void abandonStopsTheTasks();
};

void TestZipArchiveStreamThread::tasksRunInOrderUntilOneFails_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("failing");
    QTest::addColumn<qint64>("bytesEach");
    QTest::newRow("all succeed") << 50 << -1 << qint64(10);
    QTest::newRow("the first fails") << 50 << 0 << qint64(10);
    QTest::newRow("one in the middle fails") << 50 << 20 << qint64(10);
    QTest::newRow("the last fails") << 50 << 49 << qint64(10);
    // Each task alone outweighs the bound: the caller waits for every one.
    QTest::newRow("tasks heavier than the bound") << 20 << -1 << qint64(1000);
}

void TestZipArchiveStreamThread::tasksRunInOrderUntilOneFails()
{
    QFETCH(int, count);
    QFETCH(int, failing);
    QFETCH(qint64, bytesEach);
    std::vector<int> ran;
    {
        ZipArchiveStreamThread thread(100);
        QVERIFY(thread.start());
        for (int i = 0; i < count; ++i)
            thread.post([&ran, i, failing] {
                ran.push_back(i);
                return i != failing;
            }, bytesEach);
        QCOMPARE(thread.finish(), failing < 0);
        QCOMPARE(thread.failed(), failing >= 0);
        QVERIFY(!thread.running());
    }
    const int expected = failing < 0 ? count : failing + 1;
    QCOMPARE(int(ran.size()), expected);
    for (int i = 0; i < expected; ++i)
        QCOMPARE(ran[size_t(i)], i);
}

void TestZipArchiveStreamThread::postAfterAFailureIsRefused()
{
    ZipArchiveStreamThread thread(100);
    QVERIFY(thread.start());
    QVERIFY(thread.post([] { return false; }, 1));
    QTRY_VERIFY(thread.failed());
    bool ran = false;
    QVERIFY(!thread.post([&ran] { return ran = true; }, 1));
    QVERIFY(!thread.finish());
    QVERIFY(!ran);
}

// Given up while tasks are queued, the stream runs at most the first ones,
// in order, and takes no more.
void TestZipArchiveStreamThread::abandonStopsTheTasks()
{
    std::vector<int> ran;
    ZipArchiveStreamThread thread(1000);
    QVERIFY(thread.start());
    for (int i = 0; i < 200; ++i)
        thread.post([&ran, i] {
            ran.push_back(i);
            return true;
        }, 1);
    thread.abandon();
    QVERIFY(!thread.running());
    QVERIFY(!thread.post([] { return true; }, 1));
    for (size_t i = 0; i < ran.size(); ++i)
        QCOMPARE(ran[i], int(i));
}

QTEST_GUILESS_MAIN(TestZipArchiveStreamThread)
#include "tst_ZipArchiveStreamThread.moc"
