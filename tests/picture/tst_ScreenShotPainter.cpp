/*
 * Draws on a painter item without a window and counts red pixels. Two pictures are compared
 * throughout: annotations(), the canvas with what has been committed, and the output of paint(),
 * which also shows the current preview. A draw call makes a preview, apply() commits it, and text
 * is committed at once.
 */
#include <QPainter>
#include <QTest>

#include "picture/ScreenShotPainter.h"

// The drawings over a screenshot region: the arrow's shape, what a preview
// keeps and what a commit keeps.
class TestScreenShotPainter : public QObject
{
    Q_OBJECT
private slots:
    void horizontalArrowShape();
    void penSizeIsTruncated();
    void textStaysUnderLaterPreviews();
    void reInitShowsNothingUntilTheNextDraw();
    void brushSegmentsMakeOneStroke();
};

namespace {
// Expects a transparent background: an opaque white pixel has a high red value too and would be
// counted.
int redPixels(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += qAlpha(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) > 128 ? 1 : 0;
    return red;
}

QImage shown(ScreenShotPainter& item)
{
    QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}
} // namespace

void TestScreenShotPainter::horizontalArrowShape()
{
    const QPolygon head = ScreenShotPainter::arrowHead({0, 0}, {100, 0});
    // The tip comes first, then the two base corners, 15 back from the tip and 7 to each side.
    QCOMPARE(head, QPolygon({{100, 0}, {85, 7}, {85, -7}}));
    const QPolygon shaft = ScreenShotPainter::arrowShaft({0, 0}, {100, 0});
    // The shaft is a thin triangle: it starts as a point and is 2 wide to each side at x = 85,
    // where the head begins.
    QCOMPARE(shaft, QPolygon({{0, 0}, {85, 2}, {85, -2}}));
}

void TestScreenShotPainter::penSizeIsTruncated()
{
    ScreenShotPainter item;
    item.setPenSize(2.9f);
    QCOMPARE(item.penWidth(), 2);
}

void TestScreenShotPainter::textStaysUnderLaterPreviews()
{
    ScreenShotPainter item;
    item.setSize(QSizeF(200, 100));
    item.setPixelSize(20);
    item.drawText(10, 40, QStringLiteral("Hi"), 30);
    const int text = redPixels(item.annotations());
    // Guards the comparison below, which would also hold if no text had been drawn and both counts
    // were 0.
    QVERIFY(text > 20);
    item.drawLine(0, 90, 199, 90); // a preview, not yet committed
    QCOMPARE(redPixels(item.annotations()), text);
    QVERIFY(redPixels(shown(item)) > text);
}

void TestScreenShotPainter::reInitShowsNothingUntilTheNextDraw()
{
    ScreenShotPainter item;
    item.setSize(QSizeF(100, 100));
    item.drawRect(10, 10, 90, 90);
    item.apply();
    QVERIFY(redPixels(shown(item)) > 100);
    item.reInit();
    QCOMPARE(redPixels(shown(item)), 0);
    item.drawLine(0, 50, 10, 50);
    // The rectangle committed earlier must not come back with the new canvas, and the line is
    // still a mere preview.
    QVERIFY(redPixels(item.annotations()) == 0); // a fresh, empty canvas
    QVERIFY(redPixels(shown(item)) > 0);
}

void TestScreenShotPainter::brushSegmentsMakeOneStroke()
{
    ScreenShotPainter item;
    item.setSize(QSizeF(100, 20));
    for (int x = 0; x < 90; x += 10) {
        item.drawBrush(x, 10, x + 10, 10);
        item.apply();
    }
    const QImage canvas = item.annotations();
    // The range takes in the joins at 10, 20 and so on up to 80, where a gap between two segments
    // would show; the outer ends of the stroke are left out.
    for (int x = 1; x < 89; ++x)
        QVERIFY2(qRed(canvas.pixel(x, 10)) > 128, qPrintable(QString::number(x)));
}

QTEST_MAIN(TestScreenShotPainter)
#include "tst_ScreenShotPainter.moc"
