#include "formats/GreyPngEncoder.h"
#include "slicer/LayerRunImage.h"

#include <QImage>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include <cstdint>
#include <algorithm>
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
    void repeatedRowsCostAlmostNothing();
    void runsGiveTheSamplesPicture();
    void longStreamsKeepTheirChecksum_data();
    void longStreamsKeepTheirChecksum();
    void upFilterWhereItGivesFewerRuns_data();
    void upFilterWhereItGivesFewerRuns();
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
    // Rows the Up filter stores: repeated, alternating, and less than the
    // row above, whose differences wrap around.
    QTest::newRow("rows repeating") << 300 << 40 << Pattern([](int x, int) {
        return uint16_t(x < 40 ? 0 : x < 41 ? 90 : x < 200 ? 255 : x == 200 ? 17 : 0);
    });
    QTest::newRow("rows alternating") << 300 << 41 << Pattern([](int x, int y) {
        return uint16_t(x < 40 + y % 2 ? 0 : x < 200 ? 255 - 5 * (y % 2) : x % 3 == 0 ? 60 : 0);
    });
    QTest::newRow("darker below") << 257 << 30 << Pattern([](int x, int y) {
        return uint16_t(x < 100 ? 0 : x < 220 ? std::max(250 - 9 * y, 1) : x % 2 ? 3 : 200);
    });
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

void TestGreyPngEncoder::repeatedRowsCostAlmostNothing()
{
    // A 3840 x 2400 layer whose lit rows all repeat the first one: each
    // costs a few bytes, far less than a row of its own runs would.
    const int width = 3840, height = 2400;
    std::vector<uint16_t> samples(size_t(width) * height, 0);
    for (int y = 300; y < 2100; ++y)
        for (int x = 1000; x < 2900; ++x)
            samples[size_t(y) * width + x] = uint16_t(x == 1000 ? 91 : x == 2899 ? 170 : (x / 100) % 2 ? 255 : 0);
    const QByteArray png = GreyPngEncoder::encode(samples.data(), width, height);
    QVERIFY2(png.size() < height * 8, qPrintable(QString::number(png.size())));
    const QImage decoded = QImage::fromData(png, "PNG");
    QCOMPARE(decoded.size(), QSize(width, height));
    for (int y : {0, 299, 300, 301, 1500, 2099, 2100})
        for (int x = 0; x < width; ++x)
            QCOMPARE(int(decoded.constScanLine(y)[x]), int(samples[size_t(y) * width + x]));
}

void TestGreyPngEncoder::runsGiveTheSamplesPicture()
{
    // A layer handed over as runs codes to the very file of its samples.
    const int width = 200, height = 50;
    LayerRunImage runs;
    runs.reset(width, height);
    std::vector<uint16_t> samples(size_t(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const int a = 20 + y, b = 150 - y % 7;
        runs.add(0, a - 1, 0);
        runs.add(a, a, int16_t(y * 5));
        runs.add(a + 1, b, 255);
        runs.add(b + 1, width - 1, 0);
        runs.endRow();
        samples[size_t(y) * width + a] = uint16_t(y * 5);
        std::fill(samples.begin() + y * width + a + 1, samples.begin() + y * width + b + 1, uint16_t(255));
    }
    GreyPngEncoder encoder;
    const QByteArray fromRuns = encoder.encodeRuns(runs);
    QCOMPARE(fromRuns, GreyPngEncoder::encode(samples.data(), width, height));
    // The encoder's kept buffers give the same file again.
    QCOMPARE(encoder.encodeSamples(samples.data(), width, height), fromRuns);
    QCOMPARE(encoder.encodeRuns(runs), fromRuns);
}

// The deflate stream of a PNG file (its IDAT chunks joined, zlib header
// and Adler-32 sum included).
static QByteArray zlibStream(const QByteArray& png)
{
    QByteArray stream;
    for (int at = 8; at + 12 <= png.size();) {
        const int length = int(qFromBigEndian<quint32>(png.constData() + at));
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    return stream;
}

// The image stream of a PNG file of that size, inflated by zlib (which
// checks the Adler-32 sum on the way); empty when it does not inflate to
// one filter byte and width bytes a row.
static QByteArray imageStream(const QByteArray& png, int width, int height)
{
    const QByteArray stream = zlibStream(png);
    const uLongf expected = uLongf(height) * uLongf(width + 1);
    QByteArray inflated(int(expected), Qt::Uninitialized);
    uLongf size = expected;
    if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size, reinterpret_cast<const Bytef*>(stream.constData()),
                   uLong(stream.size()))
            != Z_OK
        || size != expected)
        return QByteArray();
    return inflated;
}

void TestGreyPngEncoder::longStreamsKeepTheirChecksum_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("litRows");
    // Streams past 16 MiB: one dark run longer than that, and many short
    // runs whose sums add up past it.
    QTest::newRow("one long dark run") << 4400 << 4000 << 0;
    QTest::newRow("many runs") << 4400 << 4000 << 4000;
    QTest::newRow("lit middle") << 4400 << 4000 << 1500;
}

void TestGreyPngEncoder::longStreamsKeepTheirChecksum()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, litRows);
    // Lit rows alternate two patterns of every grey, so none repeats the
    // row above and each stays unfiltered.
    LayerRunImage runs;
    runs.reset(width, height);
    const int firstLit = (height - litRows) / 2;
    for (int y = 0; y < height; ++y) {
        if (y >= firstLit && y < firstLit + litRows)
            for (int x = 0, k = 0; x < width; x += 1 + k % 5, ++k)
                runs.add(x, std::min(x + k % 5, width - 1), int16_t((k * 7 + y % 2) % 256));
        runs.endRow();
    }
    const QByteArray png = GreyPngEncoder().encodeRuns(runs);
    // zlib checks the Adler-32 sum as it inflates.
    const QByteArray inflated = imageStream(png, width, height);
    QCOMPARE(inflated.size(), height * (width + 1));
    std::vector<uint16_t> samples(size_t(width) * size_t(height));
    runs.expandInto(samples.data());
    const QImage decoded = QImage::fromData(png, "PNG");
    QCOMPARE(decoded.size(), QSize(width, height));
    for (int y : {0, firstLit, firstLit + 1, height / 2, height - 1})
        for (int x = 0; x < width; ++x)
            QCOMPARE(int(decoded.constScanLine(y)[x]), int(samples[size_t(y) * size_t(width) + size_t(x)] & 0xFF));
}

// A layer of rows built from a few edges and greys, so that neighbours
// share some boundaries, some of them with the same step, and the Up
// filter wins some rows, loses others and ties a few. `greyMask` above
// 255 gives greys whose low bytes repeat from one run to the next.
static LayerRunImage patternedRuns(int width, int height, unsigned seed, int greyMask)
{
    LayerRunImage runs;
    runs.reset(width, height);
    unsigned state = seed;
    auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    const int greys[] = {0, 255, 100, 37, 0x100, 0x1FF, 0x164};
    std::vector<int> edges = {width / 5, width / 3, width / 2, 2 * width / 3};
    std::vector<int> greyOf = {0, 2, 1, 3, 0};
    for (int y = 0; y < height; ++y) {
        // Most rows keep the row above; others move an edge or change a grey.
        switch (next(5)) {
        case 0:
            edges[next(4)] += int(next(3)) - 1;
            break;
        case 1:
            greyOf[next(5)] = int(next(7));
            break;
        default:
            break;
        }
        int from = 0;
        for (size_t k = 0; k <= edges.size(); ++k) {
            const int to = k < edges.size() ? std::clamp(edges[k], from, width - 1) : width - 1;
            if (to >= from)
                runs.add(from, to, int16_t(greys[greyOf[k]] & greyMask));
            from = to + 1;
            if (from >= width)
                break;
        }
        runs.endRow();
    }
    return runs;
}

void TestGreyPngEncoder::upFilterWhereItGivesFewerRuns_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("greyMask");
    QTest::newRow("bytes") << 1u << 0xFF;
    QTest::newRow("bytes, other rows") << 7u << 0xFF;
    QTest::newRow("low bytes repeat") << 3u << 0x1FF;
}

void TestGreyPngEncoder::upFilterWhereItGivesFewerRuns()
{
    QFETCH(unsigned, seed);
    QFETCH(int, greyMask);
    const int width = 90, height = 400;
    const LayerRunImage runs = patternedRuns(width, height, seed, greyMask);
    // An encoder that coded another, wider picture before gives the same file.
    GreyPngEncoder used;
    used.encodeRuns(patternedRuns(width + 31, height / 2, seed + 1, greyMask));
    const QByteArray png = GreyPngEncoder().encodeRuns(runs);
    QCOMPARE(used.encodeRuns(runs), png);

    const QByteArray inflated = imageStream(png, width, height);
    QCOMPARE(inflated.size(), height * (width + 1));
    std::vector<uint16_t> samples(size_t(width) * size_t(height));
    runs.expandInto(samples.data());
    auto byteAt = [&](int x, int y) { return uint8_t(samples[size_t(y) * size_t(width) + size_t(x)]); };
    int upRows = 0, ties = 0;
    for (int y = 0; y < height; ++y) {
        // Up where the row less the row above has fewer runs of one byte
        // than the row has runs, never in the first row.
        const int rowRuns = int(runs.rowEnd(y) - runs.rowBegin(y));
        int upRuns = 1;
        for (int x = 1; y > 0 && x < width; ++x)
            upRuns += uint8_t(byteAt(x, y) - byteAt(x, y - 1)) != uint8_t(byteAt(x - 1, y) - byteAt(x - 1, y - 1));
        const bool up = y > 0 && rowRuns > 1 && upRuns < rowRuns;
        upRows += up;
        ties += y > 0 && rowRuns > 1 && upRuns == rowRuns;
        const char filter = inflated[y * (width + 1)];
        if (filter != (up ? 2 : 0))
            QFAIL(qPrintable(QStringLiteral("row %1: filter %2, %3 runs, %4 with Up")
                                 .arg(y).arg(int(filter)).arg(rowRuns).arg(upRuns)));
        for (int x = 0; x < width && !up; ++x)
            QCOMPARE(uint8_t(inflated[y * (width + 1) + 1 + x]), byteAt(x, y));
    }
    // The pattern gives rows of both filters and ties.
    QVERIFY2(upRows > 0 && upRows < height - 1, qPrintable(QString::number(upRows)));
    QVERIFY2(ties > 0, qPrintable(QString::number(ties)));
}

QTEST_MAIN(TestGreyPngEncoder)
#include "tst_GreyPngEncoder.moc"
