/*
 * Checks how a picture is turned into closed outlines around its black and white regions. A
 * threshold splits the pixels, and a contour carries value 0 for black or 1 for white. Contour 0
 * is the frame, which runs one pixel outside the picture, and the regions follow it. Small
 * pictures are compared point by point; larger shapes are compared by enclosed area. Points lie on
 * pixel borders, with x to the right and y downwards.
 */
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include "core/ContourTracer.h"

using Points = QVector<QPointF>;
// Lets a QPainterPath travel in a QVariant, which the test table and QFETCH rely on.
Q_DECLARE_METATYPE(QPainterPath)

class TestContourTracer : public QObject
{
    Q_OBJECT
private slots:
    void squareKeepsSharpCorners();
    void singlePixelIsCut();
    void outlinedAreaMatchesPixels_data();
    void outlinedAreaMatchesPixels();
    void ringGivesNestedContours();
    void uniformPictureGivesFrameOnly();
    void diagonalPixelsShareOneContour();
    void offsetMovesEveryPoint();
};

static QImage whitePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

static void paint(QImage& image, int x0, int y0, int x1, int y1, QRgb colour)
{
    // Both ends are included, so 2 to 4 paints three pixels, and their outline runs from 2 to 5.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image.setPixel(x, y, colour);
}

void TestContourTracer::squareKeepsSharpCorners()
{
    QImage image = whitePicture(8, 8);
    paint(image, 2, 2, 4, 4, qRgb(0, 0, 0));
    QVector<TracedContour> contours;
    imageToContours(image, contours, 128, QPointF());
    QCOMPARE(contours.size(), 2);
    QCOMPARE(contours[0].value, 1);
    // The parentheses around the list matter: the preprocessor does not treat braces as grouping
    // and would split the macro argument at the commas.
    QCOMPARE(contours[0].points,
             (Points{{-1, -1}, {9, -1}, {9, 9}, {-1, 9}, {-1, -1}}));
    QCOMPARE(contours[1].value, 0);
    QCOMPARE(contours[1].points, (Points{{2, 2}, {5, 2}, {5, 5}, {2, 5}, {2, 2}}));
}

void TestContourTracer::singlePixelIsCut()
{
    QImage image = whitePicture(6, 6);
    image.setPixel(2, 2, qRgb(0, 0, 0));
    QVector<TracedContour> contours;
    imageToContours(image, contours, 128, QPointF());
    QCOMPARE(contours.size(), 2);
    // With sides one pixel long, the corners (3, 2), (3, 3) and (2, 3) are replaced by the
    // midpoints of the sides next to them. The start corner (2, 2) stays and closes the outline.
    // The 3 by 3 square above keeps all its corners.
    QCOMPARE(contours[1].points,
             (Points{{2, 2}, {2.5, 2}, {3, 2.5}, {2.5, 3}, {2, 2.5}, {2, 2}}));
}

void TestContourTracer::ringGivesNestedContours()
{
    QImage image(9, 9, QImage::Format_RGB32);
    image.fill(Qt::black);
    paint(image, 2, 2, 6, 6, qRgb(255, 255, 255));
    paint(image, 4, 4, 4, 4, qRgb(0, 0, 0));
    QVector<TracedContour> contours;
    imageToContours(image, contours, 128, QPointF());
    QCOMPARE(contours.size(), 3);
    // The frame has the value of the area along the picture's edge, black in this case. The white
    // square and then the black centre pixel follow, from outside to inside.
    QCOMPARE(contours[0].value, 0);
    QCOMPARE(contours[1].value, 1);
    QCOMPARE(contours[1].points.first(), QPointF(2, 2));
    QCOMPARE(contours[2].value, 0);
    QCOMPARE(contours[2].points.first(), QPointF(4, 4));
}

void TestContourTracer::uniformPictureGivesFrameOnly()
{
    QVector<TracedContour> contours;
    // With threshold 0 no pixel is dark enough to be black. The 5 by 3 picture gives a frame from
    // -1 to 5 + 1 = 6 and from -1 to 3 + 1 = 4.
    imageToContours(whitePicture(5, 3), contours, 0, QPointF());
    QCOMPARE(contours.size(), 1);
    QCOMPARE(contours[0].points, (Points{{-1, -1}, {6, -1}, {6, 4}, {-1, 4}, {-1, -1}}));
    contours.clear();
    // A null image has no pixels, yet it still yields the frame contour.
    imageToContours(QImage(), contours, 128, QPointF());
    QCOMPARE(contours.size(), 1);
}

void TestContourTracer::diagonalPixelsShareOneContour()
{
    QImage image = whitePicture(7, 7);
    image.setPixel(2, 2, qRgb(0, 0, 0));
    image.setPixel(3, 3, qRgb(0, 0, 0));
    QVector<TracedContour> contours;
    imageToContours(image, contours, 128, QPointF());
    // Black pixels that touch at a corner count as one region, so there is the frame and a single
    // outline for both.
    QCOMPARE(contours.size(), 2);
    // The shared corner (3, 3) is passed twice, cut both times.
    QCOMPARE(contours[1].points.count(QPointF(3, 2.5)), 1);
    QCOMPARE(contours[1].points.count(QPointF(3.5, 3)), 1);
    QCOMPARE(contours[1].points.count(QPointF(2.5, 3)), 1);
    QCOMPARE(contours[1].points.count(QPointF(3, 3.5)), 1);
}

void TestContourTracer::offsetMovesEveryPoint()
{
    QImage image = whitePicture(8, 8);
    paint(image, 2, 2, 4, 4, qRgb(0, 0, 0));
    QVector<TracedContour> plain, moved;
    imageToContours(image, plain, 128, QPointF());
    imageToContours(image, moved, 128, QPointF(100, 50));
    QCOMPARE(moved.size(), plain.size());
    for (int c = 0; c < plain.size(); ++c)
        for (int i = 0; i < plain[c].points.size(); ++i)
            QCOMPARE(moved[c].points[i], plain[c].points[i] + QPointF(100, 50));
}

void TestContourTracer::outlinedAreaMatchesPixels_data()
{
    QTest::addColumn<QPainterPath>("shape");
    auto ellipse = [](double cx, double cy, double r) {
        QPainterPath path;
        path.addEllipse(QPointF(cx, cy), r, r);
        return path;
    };
    QPainterPath ring = ellipse(40, 40, 30);
    ring.addPath(ellipse(40, 40, 14));
    QPainterPath letterL;
    // The polygon is not closed explicitly; filling a path closes it implicitly.
    letterL.addPolygon(QPolygonF({{10, 5}, {22, 5}, {22, 60}, {50, 60}, {50, 72}, {10, 72}}));
    QPainterPath letterA;
    letterA.addPolygon(QPolygonF({{10, 75}, {35, 5}, {47, 5}, {72, 75}, {59, 75}, {53, 57}, {29, 57}, {23, 75}}));
    letterA.addPolygon(QPolygonF({{33, 45}, {49, 45}, {41, 20}}));
    QPainterPath letterO = ellipse(40, 40, 32);
    letterO.addEllipse(QPointF(40, 40), 18, 26);
    QTest::newRow("disc") << ellipse(40, 40, 25);
    QTest::newRow("ring") << ring;
    QTest::newRow("L") << letterL;
    QTest::newRow("A") << letterA;
    QTest::newRow("O") << letterO;
}

// Black regions minus their holes enclose exactly the black pixels, give or
// take the corner cutting: at most one pixel for each outline point.
void TestContourTracer::outlinedAreaMatchesPixels()
{
    QFETCH(QPainterPath, shape);
    QImage image = whitePicture(80, 80);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read. Without antialiasing the pixels come out purely black or white.
        QPainter painter(&image);
        shape.setFillRule(Qt::OddEvenFill);
        painter.fillPath(shape, Qt::black);
    }
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            black += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    QVector<TracedContour> contours;
    imageToContours(image, contours, 128, QPointF());
    QVERIFY(contours.size() >= 2);
    double area = 0;
    int steps = 0;
    for (int c = 1; c < contours.size(); ++c) { // the first is the frame
        // The shoelace sum needs no wrap-around step, because the last point repeats the first.
        const Points& p = contours[c].points;
        double twice = 0;
        for (int i = 0; i + 1 < p.size(); ++i)
            twice += p[i].x() * p[i + 1].y() - p[i + 1].x() * p[i].y();
        // Taking the absolute value makes the direction of the outline irrelevant; the contour's
        // value decides whether the area is added or, for a hole, taken away.
        area += (contours[c].value == 0 ? 1 : -1) * std::abs(twice) / 2;
        steps += p.size();
    }
    // A lone pixel shows why there is slack: three cut corners of 0.125 leave an area of 0.625
    // instead of 1, a gap of 0.375 against 6 points.
    QVERIFY2(std::abs(area - black) <= steps,
             qPrintable(QStringLiteral("area %1, %2 pixels, %3 points").arg(area).arg(black).arg(steps)));
}

QTEST_GUILESS_MAIN(TestContourTracer)
#include "tst_ContourTracer.moc"
