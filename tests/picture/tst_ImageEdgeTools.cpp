/*
 * Checks edge detection and line finding on pictures painted in memory, so that expected positions
 * can be worked out by hand. With its flag true, edgeImage gives one edge picture; with false, it
 * gives a strip of panels five times as wide. lineImage takes an edge picture and returns one of
 * the same size. The helpers measure results by counting pure white pixels and by boxing whatever
 * is lit. Peak selection is tested directly on a hand-filled vote table, without a picture.
 */
#include <QTest>

#include "picture/ImageEdgeTools.h"

// Edge maps and straight lines of synthetic pictures.
class TestImageEdgeTools : public QObject
{
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void uniformPictureHasNoEdges();
    void squareEdgesFollowItsBorder();
    void lines_data();
    void lines();
    void squareGivesItsFourSides();
    void tiedPeaksGoToSmallerAngle();
};

namespace {
QImage blackWith(int w, int h, const QVector<QRect>& white)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (const QRect& r : white)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

// Counts pure white only, so grey pixels are left out here although litBox sees them. A null area
// means the whole picture; any other area must lie inside it.
int whiteCount(const QImage& image, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == qRgb(255, 255, 255);
    return n;
}

// The bounding box of the non-black pixels.
QRect litBox(const QImage& image)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. A fully black
    // picture therefore returns a null box, which the tests use to mean that nothing was drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

void TestImageEdgeTools::sizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("edges");
    QTest::addColumn<QSize>("panels");
    // The longer side becomes 300 and the ratio is kept: 600x300 is halved to 300x150, while
    // 100x400 shrinks by 0.75 to 75x300. The strip has the same height and five times the width, 5
    // * 300 = 1500 and 5 * 75 = 375.
    QTest::newRow("wide") << QSize(600, 300) << QSize(300, 150) << QSize(1500, 150);
    QTest::newRow("tall") << QSize(100, 400) << QSize(75, 300) << QSize(375, 300);
    QTest::newRow("null") << QSize() << QSize() << QSize();
}

void TestImageEdgeTools::sizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, edges);
    QFETCH(QSize, panels);
    QImage image;
    if (picture.isValid()) {
        image = QImage(picture, QImage::Format_RGB32);
        image.fill(Qt::gray);
    }
    ImageEdgeTools* tools = ImageEdgeTools::getInstance();
    // A default QSize is -1 by -1, but a null QImage reports 0 by 0, so the null row has to be
    // translated before comparing.
    QCOMPARE(tools->edgeImage(image, true).size(), edges.isValid() ? edges : QSize(0, 0));
    QCOMPARE(tools->edgeImage(image, false).size(), panels.isValid() ? panels : QSize(0, 0));
}

void TestImageEdgeTools::uniformPictureHasNoEdges()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(qRgb(40, 160, 90));
    ImageEdgeTools* tools = ImageEdgeTools::getInstance();
    const QImage edges = tools->edgeImage(image, true);
    // The box must be null, not just the white count zero, so even a faint grey response fails,
    // including one along the picture's frame.
    QVERIFY(litBox(edges).isNull());
    QVERIFY(litBox(tools->edgeImage(image, false)).isNull());
    QVERIFY(litBox(tools->lineImage(edges)).isNull());
}

void TestImageEdgeTools::squareEdgesFollowItsBorder()
{
    // A dark square on light ground: the edges lie on a thin band around its
    // border and nowhere else.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 60; y < 140; ++y)
        for (int x = 60; x < 140; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    const QImage edges = ImageEdgeTools::getInstance()->edgeImage(image, true);
    QCOMPARE(edges.size(), QSize(300, 300));
    const QRect box = litBox(edges);
    // The picture grows from 200 to 300, so the square's pixels 60 to 139 map to 90 to 209, the
    // 120 wide rectangle here. The edges may fall short of it by at most 3 pixels on a side, and
    // the next check lets them lie at most 5 outside it.
    QVERIFY2(box.adjusted(-3, -3, 3, 3).contains(QRect(90, 90, 120, 120)), qPrintable(QString::number(box.width())));
    QVERIFY(QRect(85, 85, 130, 130).contains(box));
    QCOMPARE(whiteCount(edges, QRect(100, 100, 100, 100)), 0);
    // Each side is about 120 long; asking for 100 leaves room for rounded or broken corners.
    QVERIFY(whiteCount(edges) >= 4 * 100);

    // The hysteresis panel holds the strong panel's pixels.
    const QImage panels = ImageEdgeTools::getInstance()->edgeImage(image, false);
    const int w = 300;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < w; ++x)
            if (panels.pixel(2 * w + x, y) == qRgb(255, 255, 255))
                QCOMPARE(panels.pixel(4 * w + x, y), qRgb(255, 255, 255));
}

void TestImageEdgeTools::lines_data()
{
    QTest::addColumn<QImage>("edges");
    QTest::addColumn<QRect>("within"); // every white pixel of the result lies here
    QTest::addColumn<int>("least");    // at least this many white pixels
    // A null rectangle tells lines() that the result must be entirely black: 20 pixels in a row
    // are too few to make a line.
    QTest::newRow("short segment") << blackWith(300, 300, {QRect(50, 40, 20, 1)}) << QRect() << 0;
    // At -90 degrees the single-precision cosine is not quite 0: the drawn
    // row may step by one along the segment, but never leaves its columns.
    QTest::newRow("horizontal 100") << blackWith(300, 300, {QRect(120, 200, 100, 1)}) << QRect(120, 195, 100, 11)
                                    << 1;
    QTest::newRow("vertical 60") << blackWith(200, 100, {QRect(30, 20, 1, 60)}) << QRect(25, 20, 11, 60) << 60;
    // The two pieces cover rows 5 to 24 and 90 to 109. Asking for 105 white pixels, the whole span
    // from 5 to 109, means the 65 empty rows between them must be filled too.
    QTest::newRow("gap drawn through") << blackWith(100, 120, {QRect(50, 5, 1, 20), QRect(50, 90, 1, 20)})
                                       << QRect(45, 5, 11, 105) << 105;
}

void TestImageEdgeTools::lines()
{
    QFETCH(QImage, edges);
    QFETCH(QRect, within);
    QFETCH(int, least);
    const QImage out = ImageEdgeTools::getInstance()->lineImage(edges);
    QCOMPARE(out.size(), edges.size());
    const QRect box = litBox(out);
    if (within.isNull()) {
        QVERIFY(box.isNull());
        return;
    }
    // QRect::contains is false for a null rectangle, so a result with no line at all fails here as
    // well.
    QVERIFY2(within.contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y())
                                                  .arg(box.width()).arg(box.height())));
    QVERIFY2(whiteCount(out) >= least, qPrintable(QString::number(whiteCount(out))));
}

void TestImageEdgeTools::squareGivesItsFourSides()
{
    ImageEdgeTools* tools = ImageEdgeTools::getInstance();
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 80; y < 220; ++y)
        for (int x = 80; x < 220; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    // At 300x300 the picture already has the size edgeImage gives, so the coordinates below are
    // those of the square, 80 to 219.
    const QImage lines = tools->lineImage(tools->edgeImage(image, true));
    // Each side is found: a long run of white near each border line.
    QVERIFY(whiteCount(lines, QRect(90, 76, 120, 8)) >= 100);
    QVERIFY(whiteCount(lines, QRect(90, 216, 120, 8)) >= 100);
    QVERIFY(whiteCount(lines, QRect(76, 90, 8, 120)) >= 100);
    QVERIFY(whiteCount(lines, QRect(216, 90, 8, 120)) >= 100);
    // A slanted line joining the wrong edge points would cross the middle.
    QCOMPARE(whiteCount(lines, QRect(100, 100, 100, 100)), 0);
}

void TestImageEdgeTools::tiedPeaksGoToSmallerAngle()
{
    const int rows = 4;
    // One row of angleCount cells after another, so a cell is found at row * angleCount + angle.
    std::vector<int> acc(size_t(rows) * ImageEdgeTools::angleCount, 0);
    acc[size_t(2) * ImageEdgeTools::angleCount + 10] = 9000;
    acc[size_t(2) * ImageEdgeTools::angleCount + 11] = 9000;
    // Two equal neighbours must yield exactly one peak: if both passed, one line would be found
    // twice, and if neither did, it would be lost.
    QVERIFY(ImageEdgeTools::isHoughPeak(acc, rows, 2, 10));
    QVERIFY(!ImageEdgeTools::isHoughPeak(acc, rows, 2, 11));
    // At the border of the table the missing neighbours are skipped; too few
    // votes are never a peak.
    acc[0] = 6000;
    QVERIFY(ImageEdgeTools::isHoughPeak(acc, rows, 0, 0));
    // The limit itself is not enough; a peak needs more than peakVotes.
    acc[0] = ImageEdgeTools::peakVotes;
    QVERIFY(!ImageEdgeTools::isHoughPeak(acc, rows, 0, 0));
}

// QImage needs no window system, so the core application is sufficient.
QTEST_GUILESS_MAIN(TestImageEdgeTools)
#include "tst_ImageEdgeTools.moc"
