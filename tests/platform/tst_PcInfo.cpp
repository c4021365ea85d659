#include "platform/PcInfo.h"

#include <QThreadPool>
#include <QtTest>

class tst_PcInfo : public QObject
{
    Q_OBJECT
private slots:
    void workerCount_data();
    void workerCount();
    void liveFigures();
};

void tst_PcInfo::workerCount_data()
{
    QTest::addColumn<int>("memoryMB");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("expected");
    QTest::newRow("1999") << 1999 << 16 << 2;
    QTest::newRow("2000") << 2000 << 16 << 3;
    QTest::newRow("5999") << 5999 << 16 << 4;
    QTest::newRow("7999") << 7999 << 16 << 5;
    QTest::newRow("8000") << 8000 << 16 << 6;
    QTest::newRow("small pool") << 8000 << 4 << 4;
}

void tst_PcInfo::workerCount()
{
    QFETCH(int, memoryMB);
    QFETCH(int, threads);
    QTEST(PcInfo::workerCountForMemory(memoryMB, threads), "expected");
}

void tst_PcInfo::liveFigures()
{
    QVERIFY(PcInfo::getSystemPhysicalMemory_MB() > 0);
    QVERIFY(PcInfo::getAvailablePhysicalMemory_MB() <= PcInfo::getSystemPhysicalMemory_MB());
    const int n = PcInfo::computeWorkerCount();
    QVERIFY(n >= 1 && n <= std::min(6, QThreadPool::globalInstance()->maxThreadCount()));
}

QTEST_APPLESS_MAIN(tst_PcInfo)
#include "tst_PcInfo.moc"
