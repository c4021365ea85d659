/*
 * Checks the search for islands, patches of lit pixels in one layer with no lit pixel straight
 * below any of them. Layers are flat row-by-row buffers, so resize must set the width and height
 * before find reads them. The finder is meant to be kept from layer to layer, and each find
 * replaces the islands of the one before.
 */
#include "slicer/LayerIslandFinder.h"

#include <QtTest>

#include <vector>

namespace {

// A layer from rows of '#' (lit) and '.' (dark).
std::vector<int16_t> greysOf(const QStringList& rows)
{
    std::vector<int16_t> out;
    // The rows must be equally long, because the finder takes its width from the first one.
    for (const QString& row : rows)
        for (const QChar c : row)
            out.push_back(c == '#' ? 255 : 0);
    return out;
}

} // namespace

class tst_LayerIslandFinder : public QObject
{
    Q_OBJECT
private slots:
    void islands_data();
    void islands();
    void buffersServeManyLayers();
};

void tst_LayerIslandFinder::islands_data()
{
    QTest::addColumn<QStringList>("below");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QVector<int>>("islandSizes");

    QTest::newRow("patch resting on the layer below")
        << QStringList{"....", ".##.", "....", "...."} << QStringList{"....", ".###", ".###", "...."}
        << QVector<int>{};
    QTest::newRow("diagonal contact only supports nothing")
        << QStringList{"#...", "....", "....", "...."} << QStringList{"....", ".##.", ".##.", "...."}
        << QVector<int>{4};
    // Pixels join across corners, so the four form one patch, and the last one's support at the
    // lower right holds them all.
    QTest::newRow("diagonal neighbours join one patch")
        << QStringList{"....", "....", "....", "...#"} << QStringList{"#...", ".#..", "..#.", "...#"}
        << QVector<int>{};
    // Pixels 3 and 4 are adjacent in the buffer but lie at opposite ends of two rows, so they stay
    // two islands.
    QTest::newRow("row ends are not neighbours")
        << QStringList{"....", "...."} << QStringList{"...#", "#..."} << QVector<int>{1, 1};
    QTest::newRow("single unsupported pixel")
        << QStringList{"##..", "##.."} << QStringList{"##..", "##.#"} << QVector<int>{1};
    QTest::newRow("nothing lit") << QStringList{"##", "##"} << QStringList{"..", ".."} << QVector<int>{};
}

void tst_LayerIslandFinder::islands()
{
    QFETCH(QStringList, below);
    QFETCH(QStringList, current);
    QFETCH(QVector<int>, islandSizes);
    const std::vector<int16_t> lower = greysOf(below), upper = greysOf(current);
    LayerIslandFinder finder;
    finder.resize(current.first().size(), current.size());
    finder.find(upper.data(), lower.data());
    QVector<int> sizes;
    for (const auto& island : finder.islands())
        sizes.append(int(island.size()));
    QCOMPARE(sizes, islandSizes);
}

void tst_LayerIslandFinder::buffersServeManyLayers()
{
    const std::vector<int16_t> lower = greysOf({"...", "..."}), upper = greysOf({"#..", "..#"});
    LayerIslandFinder finder;
    finder.resize(3, 2);
    finder.find(upper.data(), lower.data());
    QCOMPARE(int(finder.islands().size()), 2);
    // The marks of the last layer do not hide this one's pixels.
    finder.find(upper.data(), lower.data());
    QCOMPARE(int(finder.islands().size()), 2);
    QCOMPARE(finder.islands()[0], std::vector<int>{0});
    // Column 2 of row 1 at width 3 is index 1 * 3 + 2 = 5.
    QCOMPARE(finder.islands()[1], std::vector<int>{5});
    // Without a layer below nothing counts as an island, and the two found before must be gone.
    finder.find(upper.data(), nullptr);
    QVERIFY(finder.islands().empty());
}

QTEST_APPLESS_MAIN(tst_LayerIslandFinder)
#include "tst_LayerIslandFinder.moc"
