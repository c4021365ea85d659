#include <QTest>

#include "formats/IslandPixelOverlay.h"

#include <vector>

using Pixel = SliceLayerSource::IslandPixel;

// Island pixels written into a layer buffer: flips, bounds of layer and
// position, and the colour's low byte.
class TestIslandPixelOverlay : public QObject
{
    Q_OBJECT
private slots:
    void flippedIndices_data();
    void flippedIndices();
    void writesLowByteInOrder();
    void layerOutsideCountLeavesBuffer_data();
    void layerOutsideCountLeavesBuffer();
    void entriesOutsideImageIgnored();
};

void TestIslandPixelOverlay::flippedIndices_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QVector<int>>("flips");
    QTest::addColumn<qint64>("index");
    // width 10, height 4
    QTest::newRow("none") << 2 << 1 << QVector<int>{} << qint64(12);
    QTest::newRow("mirror x") << 2 << 0 << QVector<int>{0} << qint64(7);
    QTest::newRow("mirror y") << 2 << 0 << QVector<int>{1} << qint64(32);
    QTest::newRow("both") << 2 << 0 << QVector<int>{2} << qint64(37);
    QTest::newRow("x then both") << 2 << 0 << QVector<int>{0, 2} << qint64(32);
    QTest::newRow("unknown code") << 2 << 0 << QVector<int>{7} << qint64(2);
}

void TestIslandPixelOverlay::flippedIndices()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QVector<int>, flips);
    QFETCH(qint64, index);
    QCOMPARE(IslandPixelOverlay::flippedIndex(x, y, 10, 4, std::vector<int>(flips.begin(), flips.end())), index);
}

void TestIslandPixelOverlay::writesLowByteInOrder()
{
    std::vector<uint16_t> buffer(20, 0);
    const std::vector<Pixel> entries{{1, 0, 0x00FF80}, {3, 1, 0x112233}, {3, 1, 0x000044}};
    IslandPixelOverlay::applyIslandPixels(entries, 0, 1, buffer.data(), 10, 2, {});
    QCOMPARE(int(buffer[1]), 128);
    QCOMPARE(int(buffer[13]), 0x44); // the later entry wins
    std::vector<uint8_t> bytes(20, 0);
    IslandPixelOverlay::applyLayerPixels(entries, 0, 1, bytes.data(), 10, 2, {0});
    QCOMPARE(int(bytes[8]), 128);
}

void TestIslandPixelOverlay::layerOutsideCountLeavesBuffer_data()
{
    QTest::addColumn<int>("layer");
    QTest::newRow("equal to count") << 3;
    QTest::newRow("negative") << -1;
}

void TestIslandPixelOverlay::layerOutsideCountLeavesBuffer()
{
    QFETCH(int, layer);
    std::vector<uint16_t> buffer(4, 9);
    IslandPixelOverlay::applyIslandPixels({{0, 0, 1}}, layer, 3, buffer.data(), 2, 2, {});
    QCOMPARE(buffer, std::vector<uint16_t>(4, 9));
}

void TestIslandPixelOverlay::entriesOutsideImageIgnored()
{
    std::vector<uint16_t> buffer(4, 9);
    IslandPixelOverlay::applyIslandPixels({{2, 0, 1}, {0, 2, 1}, {-1, 0, 1}, {0, -1, 1}}, 0, 1, buffer.data(), 2, 2,
                                          {2});
    QCOMPARE(buffer, std::vector<uint16_t>(4, 9));
}

QTEST_GUILESS_MAIN(TestIslandPixelOverlay)
#include "tst_IslandPixelOverlay.moc"
