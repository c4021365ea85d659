/*
 * Queries the adapters of the live OpenGL driver once, then feeds literal driver strings to the
 * vendor lookup and to the function that builds a card entry, so that vendors absent from the test
 * machine are covered too.
 */
#include "platform/GraphicsAdapters.h"

#include <QtTest>

// The adapter list from the OpenGL driver (the X server of the tests draws
// with Mesa), and what the driver's strings give.
class tst_GraphicsAdapters : public QObject
{
    Q_OBJECT
private slots:
    void driverNamesTheAdapter();
    void vendorIds_data();
    void vendorIds();
    void videoMemoryInMiB();
};

void tst_GraphicsAdapters::driverNamesTheAdapter()
{
    const QList<GraphicCardInfo> adapters = GraphicsAdapters::query();
    QCOMPARE(adapters.size(), 1);
    QVERIFY(!adapters.first().name.isEmpty());
}

void tst_GraphicsAdapters::vendorIds_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<int>("id");
    QTest::newRow("nvidia") << "NVIDIA Corporation" << 0x10de;
    QTest::newRow("amd") << "AMD" << 0x1002;
    QTest::newRow("amd by name") << "Advanced Micro Devices, Inc." << 0x1002;
    QTest::newRow("ati") << "ATI Technologies Inc." << 0x1002;
    QTest::newRow("intel") << "Intel Open Source Technology Center" << 0x8086;
    QTest::newRow("mesa") << "Mesa" << 0;
    // Both words contain the letters "ati", so a plain substring search would report ATI here. The
    // short name must match as a whole word.
    QTest::newRow("word inside a word") << "Corporation Nationale" << 0;
}

void tst_GraphicsAdapters::vendorIds()
{
    QFETCH(QString, vendor);
    QFETCH(int, id);
    QCOMPARE(GraphicsAdapters::vendorIdOf(vendor), id);
}

void tst_GraphicsAdapters::videoMemoryInMiB()
{
    // The memory is passed in KiB: 2097152 / 1024 = 2048 MiB.
    const GraphicCardInfo card = GraphicsAdapters::fromDriverStrings("NVIDIA Corporation", "GeForce GT 1030", 2097152);
    QCOMPARE(card.name, QStringLiteral("GeForce GT 1030"));
    QCOMPARE(card.dedicatedVideoMemoryMB, 2048);
    QCOMPARE(card.vendorId, 0x10de);
    // An amount of zero stays zero and does not prevent an entry from being made.
    QCOMPARE(GraphicsAdapters::fromDriverStrings("Mesa", "llvmpipe", 0).dedicatedVideoMemoryMB, 0);
}

QTEST_MAIN(tst_GraphicsAdapters)
#include "tst_GraphicsAdapters.moc"
