#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

#include "picture/PictureRulers.h"

// The millimetre rulers of the designer: how they divide at each zoom, and
// which colour they take over the canvas or the dark surround.
class TestPictureRulers : public QObject
{
    Q_OBJECT
private slots:
    void divisionFollowsTheZoom_data();
    void divisionFollowsTheZoom();
    void colourFollowsTheOffset_data();
    void colourFollowsTheOffset();
};

void TestPictureRulers::divisionFollowsTheZoom_data()
{
    QTest::addColumn<double>("rulerWidth");
    QTest::addColumn<double>("machineWidth");
    QTest::addColumn<double>("pixelsPerTick");
    QTest::addColumn<double>("mmPerTick");
    QTest::addColumn<int>("ticksPerLabel");
    QTest::newRow("10 px a mm: whole millimetres") << 1200.0 << 120.0 << 10.0 << 1.0 << 5;
    QTest::newRow("100 px a mm still whole") << 12000.0 << 120.0 << 100.0 << 1.0 << 5;
    QTest::newRow("120 px a mm: tenths") << 14400.0 << 120.0 << 12.0 << double(0.1f) << 10;
    QTest::newRow("200 px a mm: twentieths") << 24000.0 << 120.0 << 10.0 << double(0.05f) << 20;
    QTest::newRow("zoomed out: 5 mm ticks") << 200.0 << 120.0 << 200.0 / 120.0 * 5.0 << 5.0 << 5;
    QTest::newRow("width rounded half up") << 1210.0 << 120.5 << 10.0 << 1.0 << 5;
}

void TestPictureRulers::divisionFollowsTheZoom()
{
    QFETCH(double, rulerWidth);
    QFETCH(double, machineWidth);
    QFETCH(double, pixelsPerTick);
    QFETCH(double, mmPerTick);
    QFETCH(int, ticksPerLabel);
    const PictureRulers::Scale scale = PictureRulers::scaleFor(rulerWidth, machineWidth);
    QVERIFY2(std::abs(scale.pixelsPerTick - pixelsPerTick) < 1e-6, qPrintable(QString::number(scale.pixelsPerTick)));
    QCOMPARE(scale.mmPerTick, mmPerTick);
    QCOMPARE(scale.ticksPerLabel, ticksPerLabel);
    // Labels read whole millimetres (0, 1, 2 … at tenths), though the small
    // steps are not exact in binary.
    for (int label = 1; label <= 30; ++label) {
        const double value = label * scale.ticksPerLabel * scale.mmPerTick;
        QCOMPARE(std::trunc(value), std::round(value));
    }
}

void TestPictureRulers::colourFollowsTheOffset_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("30 px: over the canvas, black") << 30.0 << QColor(Qt::black);
    QTest::newRow("31 px: over the surround, white") << 31.0 << QColor(Qt::white);
}

void TestPictureRulers::colourFollowsTheOffset()
{
    QFETCH(double, offset);
    QFETCH(QColor, colour);
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    // The top ruler's colour follows the vertical offset, the left one's the horizontal.
    PictureRulers::paint(&painter, QRectF(50, 0, 300, 10), QRectF(0, offset, 10, 300), 30.0);
    painter.end();
    QCOMPARE(image.pixelColor(50, 5), colour);
    QCOMPARE(image.pixelColor(100, 12), colour); // the fifth tick is a long one
    QCOMPARE(image.pixelColor(100, 16), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(70, 12), QColor(Qt::gray)); // the others are short
    QCOMPARE(image.pixelColor(70, 5), colour);
    // The left ruler lies beside a canvas 50 px in, past the 30 px: white.
    QCOMPARE(image.pixelColor(5, int(offset) + 10), QColor(Qt::white));
}

QTEST_MAIN(TestPictureRulers)
#include "tst_PictureRulers.moc"
