/*
 * Checks the pixel filters and window statistics against small inputs worked out by hand, above
 * all integer averages, stretching and clamping at the border. Qt Test runs the private slots in
 * the order they are declared; a slot ending in _data fills a table first, and the slot of the
 * same name without the suffix then runs once per row. The slots share no state, since they build
 * their own arrays and images.
 */
#include <QTest>

#include "core/ImageFilters.h"

class TestImageFilters : public QObject
{
    Q_OBJECT
private slots:
    void windowMeanShrinksAtCorner();
    void contrastStretch_data();
    void contrastStretch();
    void contentMargin_data();
    void contentMargin();
    void contentOfPlainBackgroundIsCentredBox();
    void scaleKeepsAspectAndFills();
    void thresholdIsStrict();
    void smoothAveragesClampedWindow();
    void convolveClampsEdges();
    void emptyImageWritesNothing();
};

void TestImageFilters::windowMeanShrinksAtCorner()
{
    const int values[9] = {1, 3, 100, 5, 7, 100, 100, 100, 100};
    // Window at (0,0) covers (0..1, 0..1): (1 + 3 + 5 + 7) / 4.
    QCOMPARE(windowMean(values, 0, 0, 3, 3, 3), 4);
    // The full window sums to 516, and 516 / 9 is cut to 57 by integer division.
    QCOMPARE(windowMean(values, 1, 1, 3, 3, 3), (1 + 3 + 100 + 5 + 7 + 100 + 300) / 9);
}

void TestImageFilters::contrastStretch_data()
{
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<int>("expected");
    // The value looked at is the third, here 70. Its window spans 50..70, a range of 20 that stays
    // below the minimum of 80, so the value comes back unstretched.
    QTest::newRow("flat region keeps value") << QVector<int>{50, 60, 70, 55} << 70;
    // (70 - 20) * 255 / 100 is 127.5, cut to 127.
    QTest::newRow("stretched over 20..120") << QVector<int>{20, 120, 70, 50} << 127;
    // A range equal to the minimum is already stretched: 40 * 255 / 80 is 127.5, again cut to 127.
    QTest::newRow("range just at minimum") << QVector<int>{0, 80, 40, 40} << 127;
}

void TestImageFilters::contrastStretch()
{
    QFETCH(QVector<int>, values);
    QFETCH(int, expected);
    // 2 x 2 buffer, value of interest at (0, 1); window covers everything.
    QCOMPARE(localContrastStretch(values.constData(), 0, 1, 2, 2, 10, 80), expected);
}

void TestImageFilters::contentMargin_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("margin");
    // The margin is a twentieth of the span, held within limits: 400 gives 20 either way, 4000
    // would give 200 and is cut to 150 or 50, and 10 is raised to 15 or 10.
    QTest::newRow("400 large") << 400 << false << 20;
    QTest::newRow("400 small") << 400 << true << 20;
    QTest::newRow("4000 large") << 4000 << false << 150;
    QTest::newRow("4000 small") << 4000 << true << 50;
    QTest::newRow("tiny large") << 10 << false << 15;
    QTest::newRow("tiny small") << 10 << true << 10;
}

void TestImageFilters::contentMargin()
{
    QFETCH(int, span);
    QFETCH(bool, small);
    QFETCH(int, margin);
    QImage image(span + 400, 300, QImage::Format_ARGB32);
    image.fill(0xFF5A5A5A);
    // Two white pixels on one row set the span; the same margin is then expected above that row.
    image.setPixel(200, 150, 0xFFFFFFFF);
    image.setPixel(200 + span, 150, 0xFFFFFFFF);
    const QRect rect = contentBoundingRect(image, small);
    QCOMPARE(rect.left(), 200 - margin);
    QCOMPARE(rect.width(), span + 2 * margin);
    QCOMPARE(rect.top(), 150 - margin);
}

void TestImageFilters::contentOfPlainBackgroundIsCentredBox()
{
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(0xFF5A5A5A);
    // Box 130..270 x 60..140, span 140 -> margin 15.
    QCOMPARE(contentBoundingRect(image, false), QRect(115, 45, 170, 110));
    // A box reaching the border is clipped to it.
    QImage narrow(100, 60, QImage::Format_ARGB32);
    narrow.fill(0xFF5A5A5A);
    // The clipped rectangle measures 99 x 59, one less each way than the image.
    QCOMPARE(contentBoundingRect(narrow, false), QRect(0, 0, 99, 59));
}

void TestImageFilters::scaleKeepsAspectAndFills()
{
    QImage source(200, 100, QImage::Format_ARGB32);
    source.fill(0xFF112233);
    const QImage scaled = scaleImageToSize(source, 100, 100, 0xFFABCDEF);
    QCOMPARE(scaled.size(), QSize(100, 100));
    QCOMPARE(scaled.format(), QImage::Format_ARGB32);
    // 200 x 100 fits into the square as 100 x 50, centred on rows 25..74; the rows above and below
    // take the fill colour.
    QCOMPARE(scaled.pixel(50, 24), QRgb(0xFFABCDEF));
    QCOMPARE(scaled.pixel(50, 25), QRgb(0xFF112233));
    QCOMPARE(scaled.pixel(50, 74), QRgb(0xFF112233));
    QCOMPARE(scaled.pixel(50, 75), QRgb(0xFFABCDEF));
}

void TestImageFilters::thresholdIsStrict()
{
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgb(127, 127, 127));
    source.setPixel(1, 0, qRgb(128, 128, 128));
    QImage target(2, 1, QImage::Format_ARGB32);
    imageLocalAverageFilter(127, source, target, "plain");
    QCOMPARE(target.pixel(0, 0), QRgb(0xFF000000));
    QCOMPARE(target.pixel(1, 0), QRgb(0xFFFFFFFF));
}

void TestImageFilters::smoothAveragesClampedWindow()
{
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(1, 0, qRgb(90, 90, 90));
    source.setPixel(2, 0, qRgb(255, 255, 255));
    QImage target(3, 1, QImage::Format_ARGB32);
    imageSmoothFilter(3, source, target);
    // At x = 0 the clamped window reads 0, 0, 90 on each of three rows.
    QCOMPARE(target.pixel(0, 0), qRgb(30, 30, 30));
    // (0 + 90 + 255) / 3 is 115; at the right edge 90, 255 and 255 give 200.
    QCOMPARE(target.pixel(1, 0), qRgb(115, 115, 115));
    QCOMPARE(target.pixel(2, 0), qRgb(200, 200, 200));
}

void TestImageFilters::convolveClampsEdges()
{
    const int source[4] = {1, 2, 3, 4};
    const int kernel[9] = {0, 0, 0, 1, 0, 1, 0, 0, 0};
    int target[4] = {};
    // The sums are not divided by the kernel's total of 2: the first is 1 + 2, the last 3 + 4.
    convolveKernel2D(source, 4, 1, kernel, target, 3);
    // Left and right neighbours, the edge repeated.
    QCOMPARE(QVector<int>(target, target + 4), (QVector<int>{3, 4, 6, 7}));
}

void TestImageFilters::emptyImageWritesNothing()
{
    QImage target(2, 2, QImage::Format_ARGB32);
    target.fill(0xFF010203);
    imageLocalAverageFilter(10, QImage(), target, "localAverage");
    imageSmoothFilter(3, QImage(), target);
    QCOMPARE(target.pixel(1, 1), QRgb(0xFF010203));
}

QTEST_GUILESS_MAIN(TestImageFilters)
#include "tst_ImageFilters.moc"
