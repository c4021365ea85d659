#include <QTest>
#include <QVector2D>

#include <limits>

#include "geometry/PixelRunRasterizer.h"

using Path = std::vector<QVector2D>;
using Paths = std::vector<Path>;
using Runs = std::vector<PixelRun>;
Q_DECLARE_METATYPE(Runs)

namespace {

// Rectangle from (x0, -y0) to (x1, -y1): image rows grow downwards.
Path imageRect(float x0, float y0, float x1, float y1, bool clockwise = false)
{
    Path p{{x0, -y0}, {x0, -y1}, {x1, -y1}, {x1, -y0}};
    if (clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

} // namespace

static bool operator==(const PixelRun& a, const PixelRun& b)
{
    return a.row == b.row && a.xStart == b.xStart && a.xEnd == b.xEnd;
}

class TestPixelRunRasterizer : public QObject
{
    Q_OBJECT
private slots:
    void contourArea_data();
    void contourArea();
    void mergeRuns_data();
    void mergeRuns();
};

void TestPixelRunRasterizer::contourArea_data()
{
    QTest::addColumn<Paths>("contours");
    QTest::addColumn<double>("area");
    QTest::newRow("square with its boundary") << Paths{imageRect(2, 2, 12, 12)} << 121.0;
    // The hole's boundary pixels stay covered; its 3 x 3 inside is empty.
    QTest::newRow("hole stays empty") << Paths{imageRect(2, 2, 12, 12), imageRect(5, 5, 9, 9, true)} << 112.0;
    QTest::newRow("island in the hole")
        << Paths{imageRect(2, 2, 30, 30), imageRect(5, 5, 25, 25, true), imageRect(10, 10, 20, 20)}
        << 29.0 * 29.0 - 19.0 * 19.0 + 11.0 * 11.0;
    QTest::newRow("overlapping holes stay empty")
        << Paths{imageRect(2, 2, 30, 30), imageRect(5, 5, 15, 25, true), imageRect(12, 5, 25, 25, true)}
        << 29.0 * 29.0 - 19.0 * 17.0; // hole outlines at columns 12 and 15 stay covered
    QTest::newRow("overlap counted once") << Paths{imageRect(2, 2, 12, 12), imageRect(7, 2, 17, 12)} << 16.0 * 11.0;
    QTest::newRow("clipped at the left border") << Paths{imageRect(-5, 2, 5, 12)} << 5.0 * 11.0;
    QTest::newRow("only border pixels") << Paths{imageRect(-1, 0, 50, 0.5f)} << 0.0;
    QTest::newRow("empty") << Paths{} << 0.0;
    QTest::newRow("concave bay stays empty")
        << Paths{{{2, -2}, {2, -12}, {12, -12}, {12, -2}, {9, -2}, {9, -9}, {5, -9}, {5, -2}}}
        << 121.0 - 3.0 * 7.0;
}

void TestPixelRunRasterizer::contourArea()
{
    QFETCH(Paths, contours);
    QFETCH(double, area);
    PixelRunRasterizer raster;
    QCOMPARE(raster.contourArea(contours, QVector2D(0, 0), 1.0, 1.0, 100, 100), area);
}

void TestPixelRunRasterizer::mergeRuns_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<Runs>("merged");
    QTest::newRow("touching") << Runs{{5, 5, 8}, {5, 2, 4}} << Runs{{5, 2, 8}};
    QTest::newRow("gap") << Runs{{5, 2, 4}, {5, 6, 8}} << Runs{{5, 2, 4}, {5, 6, 8}};
    QTest::newRow("contained") << Runs{{5, 2, 9}, {5, 3, 4}} << Runs{{5, 2, 9}};
    QTest::newRow("rows apart") << Runs{{6, 0, 1}, {5, 0, 1}} << Runs{{5, 0, 1}, {6, 0, 1}};
    QTest::newRow("none") << Runs{} << Runs{};
}

void TestPixelRunRasterizer::mergeRuns()
{
    QFETCH(Runs, runs);
    QFETCH(Runs, merged);
    PixelRunRasterizer raster;
    raster.runs = runs;
    raster.mergeRuns();
    QVERIFY(raster.mergedRuns == merged);
}

QTEST_APPLESS_MAIN(TestPixelRunRasterizer)
#include "tst_PixelRunRasterizer.moc"
