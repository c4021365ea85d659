#include "formats/GreyPngEncoder.h"

#include <QImage>
#include <QtTest>

#include <cstdint>
#include <functional>
#include <vector>

// Layer pictures must decode with a standard PNG reader to exactly the
// samples' low bytes, whatever runs they hold.
class TestGreyPngEncoder : public QObject
{
    Q_OBJECT
private slots:
    void decodesToTheSamples_data();
    void decodesToTheSamples();
    void emptyLayerStaysSmall();
    void litBoxGivesTheSamePicture();
};

using Pattern = std::function<uint16_t(int x, int y)>;
Q_DECLARE_METATYPE(Pattern)

void TestGreyPngEncoder::decodesToTheSamples_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Pattern>("pattern");
    QTest::newRow("all dark") << 97 << 31 << Pattern([](int, int) { return uint16_t(0); });
    QTest::newRow("all lit") << 64 << 8 << Pattern([](int, int) { return uint16_t(255); });
    QTest::newRow("single pixel") << 1 << 1 << Pattern([](int, int) { return uint16_t(200); });
    // Runs of every length around the longest copy, and of one and two bytes.
    QTest::newRow("run lengths") << 1033 << 5 << Pattern([](int x, int y) {
        const int edges[] = {1, 2, 3, 4, 258, 259, 260, 261, 516, 517, 518};
        int at = 0, grey = 0;
        for (int e : edges) {
            at += e;
            if (x < at)
                return uint16_t((grey * 37 + y) % 256);
            ++grey;
        }
        return uint16_t(y % 2 ? 255 : 0);
    });
    QTest::newRow("anti-aliased disc") << 123 << 77 << Pattern([](int x, int y) {
        const double d = std::hypot(x - 60.5, y - 38.5) - 30.0;
        return uint16_t(d <= -1 ? 255 : d >= 1 ? 0 : int((1 - d) * 127.5));
    });
    QTest::newRow("every grey") << 256 << 3 << Pattern([](int x, int y) { return uint16_t((x + y) % 256); });
    // Grey k on about one pixel in 2^(k+1): more code lengths than deflate allows.
    QTest::newRow("skewed greys") << 1024 << 256 << Pattern([](int x, int y) {
        const unsigned i = unsigned(y * 1024 + x + 1);
        return uint16_t(__builtin_ctz(i) * 13);
    });
    QTest::newRow("high bits ignored") << 13 << 4 << Pattern([](int x, int) { return uint16_t(0x300 | (x % 3) * 100); });
}

void TestGreyPngEncoder::decodesToTheSamples()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Pattern, pattern);
    std::vector<uint16_t> samples(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            samples[size_t(y) * size_t(width) + size_t(x)] = pattern(x, y);

    const QImage decoded = QImage::fromData(GreyPngEncoder::encode(samples.data(), width, height), "PNG");
    QCOMPARE(decoded.size(), QSize(width, height));
    QCOMPARE(decoded.format(), QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int want = samples[size_t(y) * size_t(width) + size_t(x)] & 0xFF;
            if (decoded.constScanLine(y)[x] != want)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, wanted %4").arg(x).arg(y).arg(decoded.constScanLine(y)[x]).arg(want)));
        }
}

void TestGreyPngEncoder::emptyLayerStaysSmall()
{
    // A dark layer of a 3840 x 2400 printer: well under one byte per row of 3840 pixels.
    const std::vector<uint16_t> samples(size_t(3840) * 2400, 0);
    const QByteArray png = GreyPngEncoder::encode(samples.data(), 3840, 2400);
    QVERIFY2(png.size() < 3840 * 2400 / 100, qPrintable(QString::number(png.size())));
    QCOMPARE(QImage::fromData(png, "PNG").pixelColor(3839, 2399), QColor(0, 0, 0));
}

void TestGreyPngEncoder::litBoxGivesTheSamePicture()
{
    // Dark outside a box of columns 20..69 and rows 5..24; inside, runs
    // that touch the box's edges.
    const int width = 100, height = 30;
    std::vector<uint16_t> samples(size_t(width) * size_t(height), 0);
    for (int y = 5; y < 25; ++y)
        for (int x = 20; x < 70; ++x)
            samples[size_t(y * width + x)] = uint16_t(x < 30 || x > 60 ? 255 : (x * 7 + y) % 256);
    const QByteArray full = GreyPngEncoder::encode(samples.data(), width, height);
    QCOMPARE(GreyPngEncoder::encode(samples.data(), width, height, QRect(20, 5, 50, 20)), full);
    // A box reaching past the picture is cut to it.
    QCOMPARE(GreyPngEncoder::encode(samples.data(), width, height, QRect(-5, 0, 200, 40)), full);

    // An empty box is a dark picture: no sample is read.
    const QByteArray dark = GreyPngEncoder::encode(nullptr, width, height, QRect());
    const QImage decoded = QImage::fromData(dark, "PNG");
    QCOMPARE(decoded.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QCOMPARE(int(decoded.constScanLine(y)[x]), 0);
}

QTEST_MAIN(TestGreyPngEncoder)
#include "tst_GreyPngEncoder.moc"
