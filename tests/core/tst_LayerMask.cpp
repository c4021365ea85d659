/*
 * Checks how a mask image becomes a grid of grey values and how that grid scales a layer. Loading
 * distinguishes a missing file, which gives null and leaves the grid alone, from a file that is no
 * image, which gives a grid of zeros. Applying the mask is tried with several mirror codes, which
 * decide the mask cell that layer pixel (0, 0) reads.
 */
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "core/LayerMask.h"

#include <vector>


class TestLayerMask : public QObject
{
    Q_OBJECT
private slots:
    void missingFileLeavesGrid();
    void runsAreAveraged();
    void unreadableImageGivesZeros();
    void maskScalesLayer_data();
    void maskScalesLayer();
};

void TestLayerMask::missingFileLeavesGrid()
{
    QVector<int> grid{1, 2, 3};
    QVERIFY(!loadMaskImage(grid, "/nonexistent/mask.png", 4, 4, 1));
    QCOMPARE(grid, (QVector<int>{1, 2, 3}));
}

void TestLayerMask::runsAreAveraged()
{
    QTemporaryDir tmp;
    QImage image(10, 1, QImage::Format_RGB32);
    for (int x = 0; x < 10; ++x)
        image.setPixel(x, 0, qRgb(x * 10, x * 10, x * 10));
    const QString path = tmp.path() + "/mask.png";
    QVERIFY(image.save(path));
    QVector<int> grid;
    // The last run has two columns only and is divided by two: (80 + 90) / 2 = 85.
    int* data = loadMaskImage(grid, path, 10, 1, 4);
    QCOMPARE(data, grid.data());
    // Columns 0-3, 4-7 and 8-9.
    QCOMPARE(grid, (QVector<int>{15, 15, 15, 15, 55, 55, 55, 55, 85, 85}));
}

void TestLayerMask::unreadableImageGivesZeros()
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/mask.png";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QVector<int> grid{9, 9};
    // The old two entries are replaced by 3 x 2 zeros.
    QVERIFY(loadMaskImage(grid, path, 3, 2, 1));
    QCOMPARE(grid, QVector<int>(6, 0));
}

void TestLayerMask::maskScalesLayer_data()
{
    QTest::addColumn<std::vector<int>>("mirrors");
    QTest::addColumn<int>("maskIndex");
    QTest::newRow("no mirror") << std::vector<int>{} << 0;
    // In a 4 x 2 mask, pixel (0, 0) mirrored left to right is index 3, top to bottom index 4, and
    // both ways index 7.
    QTest::newRow("left-right") << std::vector<int>{0} << 3;
    QTest::newRow("top-bottom") << std::vector<int>{1} << 4;
    QTest::newRow("both codes, last first") << std::vector<int>{0, 1} << 7;
    QTest::newRow("half turn") << std::vector<int>{2} << 7;
    // A code that names no mirror leaves the position as it is.
    QTest::newRow("unknown code") << std::vector<int>{5} << 0;
}

void TestLayerMask::maskScalesLayer()
{
    QFETCH(std::vector<int>, mirrors);
    QFETCH(int, maskIndex);
    // 4 x 2 layer; only pixel (0, 0) and one pixel at zero.
    std::vector<int> mask(8, 255);
    // The other cells hold 255, so -100 becomes -50 only if this one is read.
    mask[size_t(maskIndex)] = 128;
    short layer[8] = {-100, 0, 0, 0, 0, 0, 0, 0};
    applyMaskToLayer(layer, mask.data(), 4, 2, mirrors);
    QCOMPARE(int(layer[0]), -50);
    QCOMPARE(int(layer[1]), 0);
}

QTEST_GUILESS_MAIN(TestLayerMask)
#include "tst_LayerMask.moc"
