#include <QTest>

#include "formats/LayerAreaInfo.h"

#include <vector>

// Island statistics of a layer image: 4-connected areas started from inner
// pixels only.
class TestLayerAreaInfo : public QObject
{
    Q_OBJECT
private slots:
    void areas_data();
    void areas();
};

Q_DECLARE_METATYPE(std::vector<uint16_t>)

void TestLayerAreaInfo::areas_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<std::vector<uint16_t>>("image");
    QTest::addColumn<QVector<int>>("expected"); // total, max, min, minX, minY, maxX, maxY, count

    QTest::newRow("centre of 3x3") << 3 << 3 << std::vector<uint16_t>{0, 0, 0, 0, 9, 0, 0, 0, 0}
                                   << QVector<int>{1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("border only") << 3 << 3 << std::vector<uint16_t>{1, 1, 1, 1, 0, 1, 1, 1, 1}
                                 << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0};
    // The centre starts an area that takes in the whole border ring.
    QTest::newRow("border joins") << 3 << 3 << std::vector<uint16_t>{1, 1, 1, 1, 1, 1, 1, 1, 1}
                                  << QVector<int>{9, 9, 9, 1, 1, 1, 1, 1};
    // Corner contact is no connection.
    QTest::newRow("diagonal pair") << 4 << 4
                                   << std::vector<uint16_t>{0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}
                                   << QVector<int>{2, 1, 1, 1, 1, 2, 2, 2};
    // A row end does not reach the next row's start.
    QTest::newRow("row ends apart") << 4 << 4
                                    << std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0}
                                    << QVector<int>{4, 2, 2, 1, 1, 2, 2, 2};
    QTest::newRow("too small") << 2 << 2 << std::vector<uint16_t>{1, 1, 1, 1} << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0};
}

void TestLayerAreaInfo::areas()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(std::vector<uint16_t>, image);
    QFETCH(QVector<int>, expected);
    const LayerAreaInfo r = computeLayerAreaInfo(image.data(), width, height);
    const QVector<int> got{r.totalPixel, r.maxArea, r.minArea, r.minX, r.minY, r.maxX, r.maxY, r.areaCount};
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestLayerAreaInfo)
#include "tst_LayerAreaInfo.moc"
