/*
 * Traces small drawn pictures and checks the number of lines, their points and their ends. The
 * pictures are built from black rectangles on white, so the expected counts can be worked out by
 * hand. A separate test reads the thinning table, which tells from the eight neighbours of a dark
 * pixel whether it has to stay.
 */
#include <QTest>

#include "picture/SkeletonLines.h"

// Centre lines of dark strokes.
class TestSkeletonLines : public QObject
{
    Q_OBJECT
private slots:
    void strokes_data();
    void strokes();
    void keepTableGuardsEndsAndJunctions();
};

namespace {
QImage picture(int w, int h, const QVector<QRect>& dark)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QRect's right() and bottom() are the last pixels inside, hence the inclusive loops: QRect(2,
    // 2, 10, 1) darkens x from 2 to 11.
    for (const QRect& r : dark)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}
} // namespace

void TestSkeletonLines::strokes_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("points");  // of the first line
    QTest::addColumn<QPointF>("end"); // one of its ends
    QTest::newRow("thin bar") << picture(16, 6, {QRect(2, 2, 10, 1)}) << 1 << 10 << QPointF(2, 2);
    // Three rows thin down to one line of the full 20 pixels. A null end point means that the ends
    // are not checked.
    QTest::newRow("thick bar") << picture(26, 8, {QRect(2, 2, 20, 3)}) << 1 << 20 << QPointF();
    QTest::newRow("corner touch") << picture(6, 6, {QRect(2, 2, 1, 1), QRect(3, 3, 1, 1)}) << 1 << 2
                                  << QPointF(2, 2);
    // The dark square spans 4 to 13 and the hole 6 to 11, which leaves walls two pixels thick. A
    // loop has no open end, so no line is expected.
    QImage ring = picture(20, 20, {QRect(4, 4, 10, 10)});
    for (int y = 6; y < 12; ++y)
        for (int x = 6; x < 12; ++x)
            ring.setPixel(x, y, qRgb(255, 255, 255));
    QTest::newRow("closed loop") << ring << 0 << 0 << QPointF();
    QTest::newRow("white") << picture(8, 8, {}) << 0 << 0 << QPointF();
}

void TestSkeletonLines::strokes()
{
    QFETCH(QImage, image);
    QFETCH(int, lines);
    QFETCH(int, points);
    QFETCH(QPointF, end);
    QVector<TracedContour> out;
    imageToSkeletonLines(image, out, 127, QPointF());
    QCOMPARE(out.size(), lines);
    if (lines == 0)
        return;
    QCOMPARE(out[0].points.size(), points);
    QCOMPARE(out[0].value, 0);
    // The direction of tracing is left open, so the expected end may be first or last.
    if (!end.isNull())
        QVERIFY(out[0].points.first() == end || out[0].points.last() == end);
}

void TestSkeletonLines::keepTableGuardsEndsAndJunctions()
{
    // Each bit of the index is one neighbour, set when dark. No bit is a lone pixel, one bit a
    // stroke's end and all eight the inside of a dark area; the centre stays in these cases.
    const std::array<bool, 256> keep = thinningKeepTable();
    for (int code : {0, 1, 128, 255, 127, 250, 190})
        QVERIFY2(keep[size_t(code)], qPrintable(QString::number(code)));
    // Up and down dark, left and right light: a stroke would be cut.
    QVERIFY(keep[size_t((1 << 1) | (1 << 5))]);
    // Two dark neighbours side by side: the centre may go.
    QVERIFY(!keep[size_t((1 << 1) | (1 << 2))]);
}

QTEST_MAIN(TestSkeletonLines)
#include "tst_SkeletonLines.moc"
