#include <QTest>

#include <random>

#include "formats/ZelDlpLayerCodec.h"

using namespace ZelDlpLayerCodec;

Q_DECLARE_METATYPE(ZelDlpLayerCodec::Bytes)

namespace {

Bytes bytes(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        b.push_back(uint8_t(v));
    return b;
}

std::vector<uint16_t> randomBlobImage(int width, int height, unsigned seed, bool greys)
{
    std::mt19937 rng(seed);
    std::vector<uint16_t> img(size_t(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int dx = x - width / 2, dy = y - height / 2;
            const bool inside = dx * dx + dy * dy < (width * height) / 8;
            uint16_t g = inside ? 255 : 0;
            if (greys && (rng() % 7 == 0))
                g = uint16_t(rng() % 256);
            img[size_t(y) * width + x] = g;
        }
    return img;
}

} // namespace

class TestZelDlpLayerCodec : public QObject
{
    Q_OBJECT
private slots:
    void greyRunLengths_data();
    void greyRunLengths();
    void gfRunLengths_data();
    void gfRunLengths();
    void binaryThresholds();
    void binaryRunsSplitLongRuns();
    void greyBytesRowStartAndMiddle();
    void rowRunsEqualImageRuns();
    void roundTrips_data();
    void roundTrips();
    void decodeWorkedExamples();
    void decodeRejectsOverlongData();
    void decodeStopsAtRunPastImage_data();
    void decodeStopsAtRunPastImage();
};

void TestZelDlpLayerCodec::greyRunLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<Bytes>("expected");
    // grey 200 -> value byte 100 (0x64); bit 7 when a length follows
    QTest::newRow("one") << 1 << bytes({0x64});
    QTest::newRow("two") << 2 << bytes({0xE4, 2});
    QTest::newRow("127") << 127 << bytes({0xE4, 127});
    QTest::newRow("128") << 128 << bytes({0xE4, 0x80, 0x80});
    QTest::newRow("0x3FFF") << 0x3FFF << bytes({0xE4, 0xBF, 0xFF});
    QTest::newRow("0x4000") << 0x4000 << bytes({0xE4, 0xC0, 0x40, 0x00});
    QTest::newRow("0x200000") << 0x200000 << bytes({0xE4, 0xE0, 0x20, 0x00, 0x00});
}

void TestZelDlpLayerCodec::greyRunLengths()
{
    QFETCH(int, length);
    QFETCH(Bytes, expected);
    Bytes out;
    putGreyRun(out, uint32_t(length), 200);
    QCOMPARE(out, expected);
}

void TestZelDlpLayerCodec::gfRunLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<Bytes>("expected");
    QTest::newRow("63") << 63 << bytes({0xE4, 63});
    QTest::newRow("64") << 64 << bytes({0xE4, 0x40, 0x40});
    QTest::newRow("0x4000") << 0x4000 << bytes({0xE4, 0x80, 0x40, 0x00});
    QTest::newRow("0x400000") << 0x400000 << bytes({0xE4, 0xC0, 0x40, 0x00, 0x00});
}

void TestZelDlpLayerCodec::gfRunLengths()
{
    QFETCH(int, length);
    QFETCH(Bytes, expected);
    Bytes out;
    putGfRun(out, uint32_t(length), 200);
    QCOMPARE(out, expected);
}

void TestZelDlpLayerCodec::binaryThresholds()
{
    QCOMPARE(binaryThreshold(0, 1), 127);
    const int expected[4] = {31, 95, 159, 223};
    for (int t = 0; t < 4; ++t) {
        QCOMPARE(binaryThreshold(t, 4), expected[t]);
        // A grey of exactly the threshold is dark in that set.
        const uint16_t img[2] = {uint16_t(expected[t]), uint16_t(expected[t] + 1)};
        Bytes out;
        encodeBinaryRuns(out, img, 2, t, 4);
        QCOMPARE(out, bytes({0x01, 0x81}));
    }
}

void TestZelDlpLayerCodec::binaryRunsSplitLongRuns()
{
    std::vector<uint16_t> img(300, 255);
    std::fill(img.begin() + 250, img.end(), 0);
    Bytes out;
    encodeBinaryRuns(out, img.data(), int(img.size()), 0, 1);
    QCOMPARE(out, bytes({0xFD, 0xFD, 0x00 | 50}));
}

void TestZelDlpLayerCodec::greyBytesRowStartAndMiddle()
{
    // A 200-pixel run starting a row of width 400: grey byte, 125, 74; then
    // a new grey byte at column 200 even though the grey is unchanged.
    std::vector<uint16_t> img(400, 255);
    Bytes out;
    encodeGreyBytes(out, img.data(), 400, 1, true);
    QCOMPARE(out, bytes({0xFC, 0x7D, 74, 0xFC, 0x7D, 74}));

    // Without anti-aliasing greys are reduced to 0 or 255 first.
    const uint16_t two[4] = {100, 128, 0, 0};
    Bytes reduced;
    encodeGreyBytes(reduced, two, 4, 1, false);
    // col 0 grey 0, col 1 grey 255, col 2 (middle) grey 0, col 3 counted
    QCOMPARE(reduced, bytes({0x80, 0xFC, 0x80, 1}));
}

void TestZelDlpLayerCodec::rowRunsEqualImageRuns()
{
    const int w = 37, h = 11;
    const auto img = randomBlobImage(w, h, 7, true);
    RowRuns rows(h);
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            int e = x + 1;
            // split some runs to check merging across pairs
            while (e < w && img[size_t(y) * w + e] == img[size_t(y) * w + x] && (e - x) < 5)
                ++e;
            rows[y].append({img[size_t(y) * w + x], e - x});
            x = e;
        }
    }
    Bytes fromImage, fromRows;
    encodeGreyRunsFromImage(fromImage, img.data(), w * h);
    encodeGreyRunsFromRows(fromRows, rows);
    QCOMPARE(fromRows, fromImage);
}

void TestZelDlpLayerCodec::roundTrips_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("greys");
    QTest::newRow("grey runs") << int(Encoding::GreyRuns) << true;
    QTest::newRow("gf runs") << int(Encoding::GfRuns) << true;
    QTest::newRow("grey bytes") << int(Encoding::GreyBytes) << true;
    QTest::newRow("binary runs") << int(Encoding::BinaryRuns) << false;
}

void TestZelDlpLayerCodec::roundTrips()
{
    QFETCH(int, encoding);
    QFETCH(bool, greys);
    const int w = 300, h = 40; // runs beyond 127, 255 and 16383 pixels
    auto img = randomBlobImage(w, h, 11, greys);
    if (encoding == int(Encoding::GreyRuns) || encoding == int(Encoding::GfRuns))
        for (auto& g : img)
            g &= 0xFE; // grey runs keep 7 bits
    Bytes out;
    uint32_t flags = 0;
    bool greyMode = true;
    switch (Encoding(encoding)) {
    case Encoding::GreyRuns:
        encodeGreyRunsFromImage(out, img.data(), w * h);
        flags = kGreyRunsFlag;
        break;
    case Encoding::GfRuns:
        encodeGfRunsFromImage(out, img.data(), w * h);
        flags = kGfRunsFlag;
        break;
    case Encoding::GreyBytes:
        encodeGreyBytes(out, img.data(), w, h, true);
        break;
    case Encoding::BinaryRuns:
        encodeBinaryRuns(out, img.data(), w * h, 0, 1);
        greyMode = false;
        break;
    }
    std::vector<uint8_t> decoded(size_t(w) * h, 0xAA);
    QVERIFY(decodeLayer(out.data(), uint32_t(out.size()), decoded.data(), uint32_t(decoded.size()),
                        flags, greyMode, false));
    for (size_t i = 0; i < decoded.size(); ++i) {
        int expected = img[i];
        if (encoding == int(Encoding::GreyBytes))
            expected = ((expected * 124) / 255) * 255 / 124;
        if (encoding == int(Encoding::BinaryRuns))
            expected = img[i] > 127 ? 1 : 0;
        QCOMPARE(int(decoded[i]), expected);
    }
}

void TestZelDlpLayerCodec::decodeWorkedExamples()
{
    // 0x85 with the length 0x80 0x10: 16 pixels of grey 10.
    const Bytes runs = bytes({0x85, 0x80, 0x10});
    std::vector<uint8_t> img(20, 0);
    QVERIFY(decodeLayer(runs.data(), 3, img.data(), 20, kGreyRunsFlag, true, false));
    QCOMPARE(int(std::count(img.begin(), img.end(), 10)), 16);
    std::fill(img.begin(), img.end(), 0);
    QVERIFY(decodeLayer(runs.data(), 3, img.data(), 20, kGreyRunsFlag, true, true));
    QCOMPARE(int(std::count(img.begin(), img.end(), 1)), 16);

    // A grey-change stream starting with a run byte writes grey 0.
    const Bytes change = bytes({3, 0xFC, 1});
    std::vector<uint8_t> g(5, 9);
    QVERIFY(decodeLayer(change.data(), 3, g.data(), 5, 0, true, false));
    QCOMPARE(g, (std::vector<uint8_t>{0, 0, 0, 255, 255}));
}

void TestZelDlpLayerCodec::decodeRejectsOverlongData()
{
    const Bytes data(5, 0x01);
    std::vector<uint8_t> img(4, 7);
    for (bool grey : {false, true}) {
        QVERIFY(!decodeLayer(data.data(), 5, img.data(), 4, kGreyRunsFlag, grey, false));
        QCOMPARE(img, (std::vector<uint8_t>(4, 7)));
    }
}

void TestZelDlpLayerCodec::decodeStopsAtRunPastImage_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<uint32_t>("flags");
    QTest::addColumn<bool>("greyMode");
    QTest::addColumn<bool>("ok");
    QTest::newRow("binary") << bytes({0x82, 0x83}) << 0u << false << false;
    QTest::newRow("gf") << bytes({0x82, 2, 0x82, 3}) << kGfRunsFlag << true << false;
    QTest::newRow("grey bytes") << bytes({0xFC, 1, 5}) << 0u << true << false;
    // grey runs are cut to the pixels left
    QTest::newRow("grey runs cut") << bytes({0x82, 2, 0x82, 9}) << kGreyRunsFlag << true << true;
}

void TestZelDlpLayerCodec::decodeStopsAtRunPastImage()
{
    QFETCH(Bytes, data);
    QFETCH(uint32_t, flags);
    QFETCH(bool, greyMode);
    QFETCH(bool, ok);
    std::vector<uint8_t> img(4, 0);
    QCOMPARE(decodeLayer(data.data(), uint32_t(data.size()), img.data(), 4, flags, greyMode, false), ok);
    QVERIFY(img[0] != 0 && img[1] != 0);
}

QTEST_APPLESS_MAIN(TestZelDlpLayerCodec)
#include "tst_ZelDlpLayerCodec.moc"
