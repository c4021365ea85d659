#include <QTest>

#include "core/ContourTracer.h"

using Points = QVector<QPointF>;

class TestContourTracer : public QObject
{
    Q_OBJECT
private slots:
    void squareKeepsSharpCorners();
    void singlePixelIsCut();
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
    QCOMPARE(contours[0].value, 0);
    QCOMPARE(contours[1].value, 1);
    QCOMPARE(contours[1].points.first(), QPointF(2, 2));
    QCOMPARE(contours[2].value, 0);
    QCOMPARE(contours[2].points.first(), QPointF(4, 4));
}

void TestContourTracer::uniformPictureGivesFrameOnly()
{
    QVector<TracedContour> contours;
    imageToContours(whitePicture(5, 3), contours, 0, QPointF());
    QCOMPARE(contours.size(), 1);
    QCOMPARE(contours[0].points, (Points{{-1, -1}, {6, -1}, {6, 4}, {-1, 4}, {-1, -1}}));
    contours.clear();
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

QTEST_GUILESS_MAIN(TestContourTracer)
#include "tst_ContourTracer.moc"
