/*
 * Checks the gf layer and preview codecs against fixed expected bytes. A layer is stored as runs:
 * one byte holds the pixel value halved, and its top bit says that a run length of one to four
 * bytes follows. A preview is stored as three bytes per pixel, without the fourth. Several output
 * buffers start with non-zero values, so that pixels the decoder left alone would show.
 */
#include <QTest>

#include <cstdio>

#include "driver/CreateInstance.h"
#include "formats/gfImg.h"
#include "formats/gfPrevImg.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Rows are padded to a multiple of four bytes: a width of 3 gives 4, 4 stays 4, and 0 gives 0.
SlicedImageProperty layerProperty(int width, int height)
{
    SlicedImageProperty p;
    p.width = width;
    p.height = height;
    p.line_bytes = (width + 3) / 4 * 4;
    p.anti_count = 1;
    return p;
}

}  // namespace

class TestGfCodecs : public QObject
{
    Q_OBJECT
private slots:
    void createdByNameInAnyCase();
    void runs_data();
    void runs();
    void longRunLengths_data();
    void longRunLengths();
    void overflowStopsDecoding();
    void emptyLayer();
    void preview();
    void previewZeroSizeWritesNothing();
};

void TestGfCodecs::createdByNameInAnyCase()
{
    for (const char* name : {"gfImg", "GFIMG", "gfimg"}) {
        auto image = CreateInstance::newSlicedImage(generate_imageinfo{4, 4, 4, name});
        QVERIFY(image);
        QVERIFY(dynamic_cast<gfImg*>(image.get()));
    }
    QVERIFY(CreateInstance::newPrevImage(generate_imageinfo{1, 1, 4, "gfPrevImg"}));
}

void TestGfCodecs::runs_data()
{
    QTest::addColumn<Bytes>("raw");
    QTest::addColumn<Bytes>("encoded");
    QTest::addColumn<Bytes>("decoded");
    QTest::addColumn<int>("lit");
    QTest::newRow("one dark run") << Bytes{0, 0, 0, 0} << Bytes{0x80, 0x04} << Bytes{0, 0, 0, 0} << 0;
    // 10 is stored as 5. 200 becomes 100, or 0x64, and the run bit makes it 0xE4, followed by the
    // length 2.
    QTest::newRow("single and run") << Bytes{10, 200, 200} << Bytes{0x05, 0xE4, 0x02} << Bytes{10, 200, 200} << 3;
    QTest::newRow("odd values lose a bit") << Bytes{255, 254} << Bytes{0x7F, 0x7F} << Bytes{254, 254} << 2;
    // Lit means a value above 2, judged before the low bit is lost: 2 and 3 are both stored as
    // 0x01, yet only 3 counts.
    QTest::newRow("value 2 is dark") << Bytes{2} << Bytes{0x01} << Bytes{2} << 0;
    QTest::newRow("value 3 is lit") << Bytes{3} << Bytes{0x01} << Bytes{2} << 1;
}

void TestGfCodecs::runs()
{
    QFETCH(Bytes, raw);
    QFETCH(Bytes, encoded);
    QFETCH(Bytes, decoded);
    QFETCH(int, lit);
    SlicedImageProperty p = layerProperty(int(raw.size()), 1);
    raw.resize(size_t(p.line_bytes));
    gfImg image;
    QCOMPARE(image.Encoder(raw.data(), &p), 1);
    QCOMPARE(image.encoded, encoded);
    QCOMPARE(p.lit_count, lit);
    QCOMPARE(image.anti_headers.size(), size_t(1));
    QCOMPARE(image.anti_headers[0].lit_count, lit);
    Bytes back(size_t(p.line_bytes), 9);
    QCOMPARE(image.Decoder(back.data(), &p), 1);
    back.resize(decoded.size());
    QCOMPARE(back, decoded);
    // Decoding resets the count that encoding had left in the property.
    QCOMPARE(p.lit_count, 0);
}

void TestGfCodecs::longRunLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<Bytes>("encoded");
    // The top two bits of the first length byte tell how many more follow, which leaves 6, 14, 22
    // or 30 bits for the length. 63 is the last to fit one byte, while 64, 16384 and 4194304 are
    // the first to need two, three and four.
    QTest::newRow("63") << 63 << Bytes{0x80, 63};
    QTest::newRow("64") << 64 << Bytes{0x80, 0x40, 0x40};
    QTest::newRow("16384") << 16384 << Bytes{0x80, 0x80, 0x40, 0x00};
    QTest::newRow("4194304") << 4194304 << Bytes{0x80, 0xC0, 0x40, 0x00, 0x00};
}

void TestGfCodecs::longRunLengths()
{
    QFETCH(int, length);
    QFETCH(Bytes, encoded);
    SlicedImageProperty p = layerProperty(length, 1);
    Bytes raw(size_t(p.line_bytes), 0);
    gfImg image;
    image.Encoder(raw.data(), &p);
    QCOMPARE(image.encoded, encoded);
    Bytes back(raw.size(), 7);
    QCOMPARE(image.Decoder(back.data(), &p), 1);
    QCOMPARE(Bytes(back.begin(), back.begin() + length), Bytes(size_t(length), 0));
}

void TestGfCodecs::overflowStopsDecoding()
{
    gfImg image;
    image.encoded = {0x85, 0x05};
    SlicedImageProperty p = layerProperty(2, 2);
    Bytes raw(8, 9);
    // Five pixels of value 10 do not fit the 2 x 2 layer, so the run is dropped whole: the first
    // row is cleared and holds none of it.
    QCOMPARE(image.Decoder(raw.data(), &p), 4);
    QCOMPARE(Bytes(raw.begin(), raw.begin() + 4), Bytes(4, 0));

    // A run whose length bytes are missing ends decoding quietly.
    image.encoded = {0x05, 0x85, 0x40};
    // 0x40 announces a second length byte that is not there; the pixel already decoded stays.
    QCOMPARE(image.Decoder(raw.data(), &p), 1);
    QCOMPARE(Bytes(raw.begin(), raw.begin() + 4), (Bytes{10, 0, 0, 0}));
    image.DecoderBinary(raw.data(), &p);
    QCOMPARE(Bytes(raw.begin(), raw.begin() + 4), (Bytes{1, 0, 0, 0}));
}

void TestGfCodecs::emptyLayer()
{
    gfImg image;
    SlicedImageProperty none = layerProperty(0, 0);
    // No pixels still give one byte, a dark run without a length.
    QCOMPARE(image.Encoder(nullptr, &none), 1);
    QCOMPARE(image.encoded, Bytes{0x80});
    SlicedImageProperty p = layerProperty(4, 1);
    image.encoded.clear();
    Bytes raw(4, 5);
    image.Decoder(raw.data(), &p);
    QCOMPARE(raw, Bytes(4, 0));
}

void TestGfCodecs::preview()
{
    gfPrevImg preview;
    PrevImage::Property p{2, 1, 8, 1};
    const Bytes raw{1, 2, 3, 255, 4, 5, 6, 255};
    preview.Encoder(raw.data(), &p);
    QCOMPARE(preview.encoded, (Bytes{3, 2, 1, 6, 5, 4}));
    Bytes back(8, 0);
    preview.Decoder(back.data(), &p);
    QCOMPARE(back, raw);
    p.pixel_order = 2;
    // With order 2 the stored bytes come out unswapped; the fourth is again filled with 255.
    preview.Decoder(back.data(), &p);
    QCOMPARE(back, (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
    p.pixel_order = 0;
    preview.encoded = {9};
    // Order 0 makes the encoder leave its earlier bytes as they were.
    preview.Encoder(raw.data(), &p);
    QCOMPARE(preview.encoded, Bytes{9});
}

void TestGfCodecs::previewZeroSizeWritesNothing()
{
    gfPrevImg preview;
    preview.encoded = {1, 2, 3};
    unsigned char untouched = 5;
    PrevImage::Property zeroWidth{0, 1, 0, 1};
    QCOMPARE(preview.Decoder(&untouched, &zeroWidth), 1);
    PrevImage::Property narrowLines{1, 1, 3, 1};
    // Three bytes per line cannot hold one four-byte pixel.
    QCOMPARE(preview.Decoder(&untouched, &narrowLines), 1);
    QCOMPARE(int(untouched), 5);
}

QTEST_APPLESS_MAIN(TestGfCodecs)
#include "tst_GfCodecs.moc"
