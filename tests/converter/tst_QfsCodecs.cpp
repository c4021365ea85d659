/*
 * Checks the layer codecs qf0Img, qfsImg and qfzImg and the preview codec qfsPrevImg on small
 * images whose encoded bytes can be worked out by hand. Encoder reads raw rows through a
 * SlicedImageProperty, fills encoded and anti_headers and writes lit_count back; Decoder goes the
 * other way with the same property. Target buffers are filled with an odd value first, so that a
 * byte the decoder left alone can be told from one it wrote. Rows are padded, and padding must be
 * neither encoded nor overwritten.
 */
#include <QTest>

#include <lz4.h>

#include "driver/CreateInstance.h"
#include "formats/qf0Img.h"
#include "formats/qfsImg.h"
#include "formats/qfsPrevImg.h"
#include "formats/qfzImg.h"

namespace {

using Bytes = std::vector<unsigned char>;

SlicedImageProperty rowProperty(int width, int height, int levels)
{
    SlicedImageProperty p;
    p.width = width;
    p.height = height;
    // Rounds the row up to a multiple of 4 bytes: a width of 3 gives 4, 203 gives 204, and 0 stays
    // 0.
    p.line_bytes = (width + 3) / 4 * 4;
    p.anti_count = levels;
    return p;
}

// Spells out (count, value) pairs as bytes: {{3, 255}, {201, 0}} becomes 204 bytes, three lit and
// the rest dark.
Bytes runs(std::initializer_list<std::pair<int, unsigned char>> list)
{
    Bytes out;
    for (auto [count, value] : list)
        out.insert(out.end(), size_t(count), value);
    return out;
}

}  // namespace

class TestQfsCodecs : public QObject
{
    Q_OBJECT
private slots:
    void createdByNameInAnyCase();
    void qf0Runs_data();
    void qf0Runs();
    void qf0GreySteps();
    void qf0DecodeMergesAndBounds();
    void qf0NoPixels();
    void qfsLevels();
    void qfsRunsSplitAt125();
    void qfsDecodeStaysInsideImage();
    void qfzRoundTripAndCorruption();
    void prevWords();
    void prevZeroWidthWritesNothing();
};

void TestQfsCodecs::createdByNameInAnyCase()
{
    for (const char* name : {"qf0Img", "QFSIMG", "qfzimg"}) {
        generate_imageinfo info{8, 2, 8, name};
        auto image = CreateInstance::newSlicedImage(info);
        QVERIFY2(image, name);
        QCOMPARE(image->property.width, 8);
        QCOMPARE(image->property.line_bytes, 8);
    }
    // Preview codecs have their own factory. It must return null for a layer codec's name instead
    // of an object of the wrong kind.
    QVERIFY(CreateInstance::newPrevImage(generate_imageinfo{2, 2, 8, "qfsPrevImg"}));
    QVERIFY(!CreateInstance::newPrevImage(generate_imageinfo{2, 2, 8, "qfsImg"}));
}

void TestQfsCodecs::qf0Runs_data()
{
    QTest::addColumn<Bytes>("raw");
    QTest::addColumn<int>("levels");
    QTest::addColumn<Bytes>("encoded");
    QTest::addColumn<int>("lit");
    // Steps 0 and 15 take two bytes: the step in the top four bits and a 12-bit length, so F0 0A
    // is 10 lit pixels. The 5000 dark ones need 0F FF for 4095 and 03 89 for 905.
    QTest::newRow("long dark run split at 4095")
        << runs({{10, 255}, {5000, 0}}) << 1 << Bytes{0xF0, 0x0A, 0x0F, 0xFF, 0x03, 0x89} << 10;
    // Steps in between take one byte with a 4-bit length: 7F is 15 pixels of step 7 and 75 the
    // other 5.
    QTest::newRow("mid step split at 15") << runs({{20, 127}}) << 16 << Bytes{0x7F, 0x75} << 20;
    QTest::newRow("long lit run") << runs({{5000, 255}}) << 1 << Bytes{0xFF, 0xFF, 0xF3, 0x89} << 5000;
}

void TestQfsCodecs::qf0Runs()
{
    QFETCH(Bytes, raw);
    QFETCH(int, levels);
    QFETCH(Bytes, encoded);
    QFETCH(int, lit);
    SlicedImageProperty p = rowProperty(int(raw.size()), 1, levels);
    // The encoder steps through rows by line_bytes, so the buffer must be as long as the padded
    // row: 5010 pixels need 5012 bytes.
    raw.resize(size_t(p.line_bytes));
    qf0Img image;
    QCOMPARE(image.Encoder(raw.data(), &p), 1);
    QCOMPARE(image.encoded, encoded);
    QCOMPARE(p.lit_count, lit);
    QCOMPARE(image.anti_headers.size(), size_t(1));
    QCOMPARE(image.anti_headers[0].byte_count, int(encoded.size()));
}

void TestQfsCodecs::qf0GreySteps()
{
    // With one level the pixel is either dark or full, and 127 is the lowest value that counts as
    // lit. With 16 levels 127 falls into step 7.
    QCOMPARE(qf0Img::greyStep(127, 1), 15);
    QCOMPARE(qf0Img::greyStep(126, 1), 0);
    QCOMPARE(qf0Img::greyStep(255, 16), 15);
    QCOMPARE(qf0Img::greyStep(127, 16), 7);
    // 20 pixels of step 7 decode to 127.
    qf0Img image;
    image.encoded = {0x7F, 0x75};
    SlicedImageProperty p = rowProperty(20, 1, 16);
    Bytes raw(20, 9);
    image.Decoder(raw.data(), &p);
    QCOMPARE(raw, Bytes(20, 127));
    QCOMPARE(p.lit_count, 20);
}

void TestQfsCodecs::qf0DecodeMergesAndBounds()
{
    qf0Img image;
    image.encoded = {0xF0, 0x05, 0xF0, 0x05};
    SlicedImageProperty p = rowProperty(3, 4, 1);  // 12 pixels, rows padded to 4
    Bytes raw(16, 7);
    image.Decoder(raw.data(), &p);
    QCOMPARE(p.lit_count, 10);
    // Both codes are lit and make one run of 10 pixels that crosses row ends and skips the padding
    // byte, still 7. The 2 pixels that no code covers become dark.
    QCOMPARE(raw, (Bytes{255, 255, 255, 7, 255, 255, 255, 7, 255, 255, 255, 7, 255, 0, 0, 7}));

    // Lengths beyond the image are cut at its last pixel.
    image.encoded = {0xFF, 0xFF};
    image.Decoder(raw.data(), &p);
    QCOMPARE(p.lit_count, 12);
    QCOMPARE(int(raw[15]), 7);

    // A cut-off two-byte code ends decoding: the pending run takes the
    // length that no code covered (12 - 2).
    image.encoded = {0xF0, 0x02, 0x00};
    image.DecoderBinary(raw.data(), &p);
    QCOMPARE(raw, (Bytes{1, 1, 1, 7, 1, 1, 1, 7, 1, 1, 1, 7, 1, 0, 0, 7}));
}

void TestQfsCodecs::qf0NoPixels()
{
    qf0Img image;
    SlicedImageProperty p = rowProperty(0, 5, 1);
    unsigned char unused = 0;
    image.Encoder(&unused, &p);
    QVERIFY(image.encoded.empty());
    QCOMPARE(image.anti_headers[0].byte_count, 0);
    // Decoding no data at all is not an error: the result is 1 and the image is dark.
    image.encoded.clear();
    SlicedImageProperty some = rowProperty(4, 1, 1);
    Bytes raw(4, 5);
    QCOMPARE(image.Decoder(raw.data(), &some), 1);
    QCOMPARE(raw, Bytes(4, 0));
}

void TestQfsCodecs::qfsLevels()
{
    SlicedImageProperty p = rowProperty(4, 1, 4);
    Bytes raw{255, 100, 0, 191};
    qfsImg image;
    image.Encoder(raw.data(), &p);
    QCOMPARE(image.anti_headers.size(), size_t(4));
    QCOMPARE(p.lit_count, 3);
    QCOMPARE(image.anti_headers[1].lit_count, 3);
    QCOMPARE(image.anti_headers[3].lit_count, 1);
    Bytes back(4, 9);
    image.Decoder(back.data(), &p);
    // A pixel comes back at the top of its step: 100 is lit in two of four levels and returns as 2
    // * 64 - 1 = 127, and 191 is three levels. The binary decoder below writes 1 for any lit
    // pixel.
    QCOMPARE(back, (Bytes{255, 127, 0, 191}));
    QCOMPARE(p.lit_count, 3);
    image.DecoderBinary(back.data(), &p);
    QCOMPARE(back, (Bytes{1, 1, 0, 1}));
}

void TestQfsCodecs::qfsRunsSplitAt125()
{
    Bytes raw = runs({{3, 255}, {201, 0}});
    SlicedImageProperty p = rowProperty(203, 1, 1);
    raw.resize(size_t(p.line_bytes), 77);  // padding is not encoded
    qfsImg image;
    image.Encoder(raw.data(), &p);
    // The top bit marks a lit run and the low seven bits hold its length: 83 is 3 lit pixels, then
    // 7D and 4B are 125 + 75 = 200 dark ones. The 201st dark byte lies in the padding.
    QCOMPARE(image.encoded, (Bytes{0x83, 0x7D, 0x4B}));
    QCOMPARE(image.anti_headers[0].offset, 0);
    QCOMPARE(image.anti_headers[0].byte_count, 3);
    QCOMPARE(image.anti_headers[0].lit_count, 3);

    SlicedImageProperty none = rowProperty(0, 0, 2);
    image.Encoder(raw.data(), &none);
    // An image without pixels still gets one zero byte per level.
    QCOMPARE(image.encoded, (Bytes{0x00, 0x00}));
}

void TestQfsCodecs::qfsDecodeStaysInsideImage()
{
    qfsImg image;
    // Three lit runs of 127 pixels for an image of 4. The last 4 bytes of the buffer lie behind
    // the image and must keep their 3.
    image.encoded = {0xFF, 0xFF, 0xFF};
    SlicedImageProperty p = rowProperty(2, 2, 1);
    Bytes raw(8 + 4, 3);
    image.Decoder(raw.data(), &p);
    QCOMPARE(raw, (Bytes{255, 255, 3, 3, 255, 255, 3, 3, 3, 3, 3, 3}));
    QCOMPARE(p.lit_count, 4);
}

void TestQfsCodecs::qfzRoundTripAndCorruption()
{
    SlicedImageProperty p = rowProperty(1440, 2560, 1);
    Bytes raw(size_t(p.line_bytes) * p.height, 0);
    qfzImg image;
    QCOMPARE(image.Encoder(raw.data(), &p), 1);
    QCOMPARE(image.anti_headers[0].byte_count, int(image.encoded.size()));
    QCOMPARE(p.lit_count, 0);

    // The block is a plain LZ4 block: the system library reads it.
    Bytes plain(raw.size(), 1);
    // The capacity is exactly the raw size, so a return value equal to it means the block expands
    // to the whole image.
    QCOMPARE(LZ4_decompress_safe(reinterpret_cast<const char*>(image.encoded.data()),
                                 reinterpret_cast<char*>(plain.data()), int(image.encoded.size()),
                                 int(plain.size())),
             int(raw.size()));
    QCOMPARE(plain, raw);

    Bytes back(raw.size(), 9);
    QCOMPARE(image.Decoder(back.data(), &p), 1);
    QCOMPARE(back, raw);

    image.encoded.resize(image.encoded.size() / 2);
    // The earlier decode left zeros here. Without refilling, the check below could not show that a
    // failed decode clears the buffer.
    std::fill(back.begin(), back.end(), 9);
    QCOMPARE(image.Decoder(back.data(), &p), 0);
    QCOMPARE(back, Bytes(back.size(), 0));
}

void TestQfsCodecs::prevWords()
{
    qfsPrevImg preview;
    PrevImage::Property p{2, 1, 8, 1};
    Bytes raw{255, 255, 255, 255, 255, 0, 0, 255};
    preview.Encoder(raw.data(), &p);
    // Pixels are packed as 5-6-5 bit words with the low byte first: white is FFFF, and red is
    // F800, stored as 00 F8.
    QCOMPARE(preview.encoded, (Bytes{0xFF, 0xFF, 0x00, 0xF8}));
    Bytes back(8, 0);
    preview.Decoder(back.data(), &p);
    QCOMPARE(back, (Bytes{255, 255, 255, 255, 255, 0, 0, 255}));
    // Order 2 swaps red and blue, so the same red word reads as blue. With order 0 the encoder
    // leaves encoded as it was.
    p.pixel_order = 2;
    preview.Decoder(back.data(), &p);
    QCOMPARE(back, (Bytes{255, 255, 255, 255, 0, 0, 255, 255}));
    p.pixel_order = 0;
    preview.encoded = {1, 2};
    preview.Encoder(raw.data(), &p);
    QCOMPARE(preview.encoded, (Bytes{1, 2}));
}

void TestQfsCodecs::prevZeroWidthWritesNothing()
{
    qfsPrevImg preview;
    preview.encoded = {0xFF, 0xFF};
    PrevImage::Property p{0, 1, 0, 1};
    // One byte stands in for the image. A width of 0 must not write even that, although encoded
    // holds a full pixel.
    unsigned char untouched = 5;
    QCOMPARE(preview.Decoder(&untouched, &p), 1);
    QCOMPARE(int(untouched), 5);
}

QTEST_APPLESS_MAIN(TestQfsCodecs)
#include "tst_QfsCodecs.moc"
