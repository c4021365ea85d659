/*
 * Feeds literal texts in the format of /proc/meminfo to the parser and compares the byte counts,
 * then checks that the figures of the running machine are valid and consistent with each other.
 */
#include "platform/PhysicalMemory.h"

#include <QtTest>

class tst_PhysicalMemory : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void thisMachine();
};

void tst_PhysicalMemory::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qulonglong>("total");
    QTest::addColumn<qulonglong>("available");
    QTest::addColumn<bool>("valid");
    // Where MemAvailable is present it is taken as it stands, and MemFree and Buffers do not
    // count. The kB figures are multiplied by 1024.
    QTest::newRow("modern") << QByteArray("MemTotal:       16314460 kB\nMemFree:         1000 kB\n"
                                          "MemAvailable:   12000000 kB\nBuffers: 5 kB\n")
                            << qulonglong(16314460) * 1024 << qulonglong(12000000) * 1024 << true;
    // Without MemAvailable the sum of free, buffers and cached stands in: 100 + 20 + 300 = 420 kB.
    QTest::newRow("no MemAvailable") << QByteArray("MemTotal: 4000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n")
                                     << qulonglong(4000) * 1024 << qulonglong(420) * 1024 << true;
    // A total that is no number makes the result invalid, with both figures zero.
    QTest::newRow("garbage") << QByteArray("nonsense\nMemTotal: lots\n") << qulonglong(0) << qulonglong(0) << false;
}

void tst_PhysicalMemory::parse()
{
    QFETCH(QByteArray, text);
    const PhysicalMemory::Figures f = PhysicalMemory::parseMeminfo(text);
    QTEST(qulonglong(f.totalBytes), "total");
    QTEST(qulonglong(f.availableBytes), "available");
    QTEST(f.valid, "valid");
}

void tst_PhysicalMemory::thisMachine()
{
    const PhysicalMemory::Figures f = PhysicalMemory::query();
    QVERIFY(f.valid);
    QVERIFY(f.totalBytes > 0);
    QVERIFY(f.availableBytes <= f.totalBytes);
}

QTEST_APPLESS_MAIN(tst_PhysicalMemory)
#include "tst_PhysicalMemory.moc"
