// Layer and preview codecs of the lumora and lumoras formats.

#include "driver/DynamicFactory.h"
#include "driver/DynamicObject.h"
#include "formats/lumoraImg.h"
#include "formats/lumoraPrevImg.h"
#include "formats/lumorasImg.h"
#include "formats/lumorasPrevImg.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

SlicedImageProperty layer(int w, int h, int levels)
{
    SlicedImageProperty p;
    p.width = w;
    p.height = h;
    // Rounds the width up to a multiple of 4: 3 gives 4, 130 gives 132, and 0 stays 0.
    p.line_bytes = (w + 3) / 4 * 4;
    p.anti_count = levels;
    return p;
}

// Rows of a raw layer buffer padded to the property's line bytes.
Bytes raw_layer(const SlicedImageProperty& p, const Bytes& pixels)
{
    // Padding is 0xEE, a value that would count as lit, so an encoder that ran over the end of a
    // row would give different runs.
    Bytes raw(std::size_t(p.line_bytes * p.height), 0xEE);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) raw[std::size_t(y * p.line_bytes + x)] = pixels[std::size_t(y * p.width + x)];
    return raw;
}

Bytes pixels_of(const SlicedImageProperty& p, const Bytes& raw)
{
    Bytes out;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) out.push_back(raw[std::size_t(y * p.line_bytes + x)]);
    return out;
}

template <class Codec>
Bytes encode(Codec& codec, SlicedImageProperty p, const Bytes& pixels)
{
    // Encoder gets the codec's own property, and the block headers stay in the codec, so a test
    // can look at anti_headers after the call. The caller's property is passed by value and stays
    // unchanged.
    codec.property = p;
    const Bytes raw = raw_layer(p, pixels);
    codec.Encoder(raw.data(), &codec.property);
    return codec.encoded;
}

PrevImage::Property preview(int w, int h)
{
    return PrevImage::Property{w, h, 4 * w, 1};
}

Bytes rgba(std::initializer_list<std::array<unsigned char, 3>> colors)
{
    Bytes raw;
    for (const auto& c : colors) raw.insert(raw.end(), {c[0], c[1], c[2], 255});
    return raw;
}

} // namespace

class tst_LumoraCodecs : public QObject {
    Q_OBJECT

private slots:
    void registeredByName()
    {
        // The mixed case shows that the lookup ignores case. The caller owns each created object.
        for (const char* name : {"lumoraImg", "LUMORAPREVIMG", "lumorasimg", "lumorasPrevImg"}) {
            std::unique_ptr<DynamicObject> object(DynamicFactory::Instance().Create(name));
            QVERIFY2(object, name);
        }
        std::unique_ptr<DynamicObject> a(DynamicFactory::Instance().Create("lumoraImg"));
        QVERIFY(dynamic_cast<lumoraImg*>(a.get()));
    }

    void lumoraOneLevel()
    {
        lumoraImg img;
        const SlicedImageProperty p = layer(4, 2, 1);
        // Each byte is one run: the high bit means lit, the low seven bits hold the length. Two
        // dark, three lit and three dark pixels give 0x02, 0x83, 0x03. Rows are 4 wide, so the lit
        // run goes on across the end of the first row.
        QCOMPARE(encode(img, p, {0, 0, 200, 200, 200, 0, 0, 0}), (Bytes{0x02, 0x83, 0x03}));
        QCOMPARE(img.anti_headers.size(), std::size_t(1));
        QCOMPARE(img.anti_headers[0].offset, 0);
        QCOMPARE(img.anti_headers[0].byte_count, 3);
        QCOMPARE(img.anti_headers[0].lit_count, 3);

        SlicedImageProperty q = p;
        Bytes raw(std::size_t(q.line_bytes * q.height), 0x77);
        QCOMPARE(img.Decoder(raw.data(), &q), 1);
        // One level stores only lit or dark, so 200 comes back as 255, or as 1 from DecoderBinary.
        QCOMPARE(pixels_of(q, raw), (Bytes{0, 0, 255, 255, 255, 0, 0, 0}));
        QCOMPARE(q.lit_count, 3);
        QCOMPARE(img.DecoderBinary(raw.data(), &q), 1);
        QCOMPARE(pixels_of(q, raw), (Bytes{0, 0, 1, 1, 1, 0, 0, 0}));
    }

    void lumoraTwoLevels()
    {
        lumoraImg img;
        const SlicedImageProperty p = layer(4, 2, 2);
        // The blocks of the levels follow one another in encoded. 200 is lit in both levels, so
        // the same three bytes come twice and the second header starts at 3.
        QCOMPARE(encode(img, p, {0, 0, 200, 200, 200, 0, 0, 0}), (Bytes{0x02, 0x83, 0x03, 0x02, 0x83, 0x03}));
        QCOMPARE(img.anti_headers[1].offset, 3);
        SlicedImageProperty q = p;
        Bytes raw(std::size_t(q.line_bytes * q.height), 0);
        img.Decoder(raw.data(), &q);
        QCOMPARE(pixels_of(q, raw), (Bytes{0, 0, 255, 255, 255, 0, 0, 0}));

        // 100 is lit in level 0 only.
        encode(img, p, {100, 0, 0, 0, 0, 0, 0, 0});
        img.Decoder(raw.data(), &q);
        QCOMPARE(raw[0], uint8_t(127));
    }

    void lumoraDecodedGreys_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<QList<int>>("greys");
        QTest::newRow("4") << 4 << QList<int>{63, 127, 191, 255};
        QTest::newRow("8") << 8 << QList<int>{31, 63, 95, 127, 159, 191, 223, 255};
    }

    void lumoraDecodedGreys()
    {
        QFETCH(int, levels);
        QFETCH(QList<int>, greys);
        lumoraImg img;
        const SlicedImageProperty p = layer(levels, 1, levels);
        Bytes pixels;
        // Pixel l is lit in l + 1 levels and decodes to (l + 1) * 256 / levels - 1: with 4 levels,
        // 64 gives 63 and 128 gives 127. The last value would be 256 and is capped, as it would
        // wrap to 0 in a byte.
        for (int l = 0; l < levels; ++l) pixels.push_back(uint8_t(std::min(255, (l + 1) * 256 / levels)));
        encode(img, p, pixels);
        SlicedImageProperty q = p;
        Bytes raw(std::size_t(q.line_bytes), 0);
        img.Decoder(raw.data(), &q);
        for (int l = 0; l < levels; ++l) QCOMPARE(int(raw[std::size_t(l)]), greys[l]);
    }

    void lumoraLongRunAndPadding()
    {
        lumoraImg img;
        const SlicedImageProperty p = layer(130, 1, 1);
        // Runs are split after 125 pixels: 130 becomes 0x80 | 125 and 0x80 | 5.
        QCOMPARE(encode(img, p, Bytes(130, 255)), (Bytes{0xFD, 0x85}));

        // Three pixels wide: the padding byte of each row stays as it was.
        const SlicedImageProperty narrow = layer(3, 2, 1);
        encode(img, narrow, {255, 0, 255, 0, 255, 0});
        SlicedImageProperty q = narrow;
        Bytes raw(8, 0x55);
        img.Decoder(raw.data(), &q);
        QCOMPARE(raw, (Bytes{255, 0, 255, 0x55, 0, 255, 0, 0x55}));
    }

    void lumoraTruncatedAndEmpty()
    {
        lumoraImg img;
        SlicedImageProperty p = layer(0, 0, 2);
        img.property = p;
        // Without pixels the encoder accepts a null buffer and still writes one 0 byte per level.
        img.Encoder(nullptr, &p);
        QCOMPARE(img.encoded, (Bytes{0, 0}));

        // A cut block leaves the rest of the image at 0.
        const SlicedImageProperty q = layer(4, 1, 1);
        // This encodes to 0x82, 0x01, 0x81, and only the first run is kept. The 9s in raw show
        // that the decoder clears the pixels it has no run for.
        encode(img, q, {255, 255, 0, 255});
        img.encoded.resize(1);
        SlicedImageProperty d = q;
        Bytes raw(4, 9);
        img.Decoder(raw.data(), &d);
        QCOMPARE(raw, (Bytes{255, 255, 0, 0}));
    }

    void lumorasSizeAndRuns()
    {
        lumorasImg img;
        const SlicedImageProperty p = layer(1440, 2560, 1);
        Bytes pixels(std::size_t(1440) * 2560, 0);
        std::fill(pixels.begin(), pixels.begin() + 3, 255);
        const Bytes enc = encode(img, p, pixels);
        // The size is stored high byte first, with the bits of each byte reversed: 1440 is 0x05A0
        // and gives 0xA0, 0x05; 2560 is 0x0A00 and gives 0x50, 0x00. Run bytes are reversed too
        // and hold the length minus one: 0x41 is 0x82 reversed, lit with 2 + 1 pixels, and 0xFE is
        // 0x7F reversed, dark with 127 + 1.
        QCOMPARE(Bytes(enc.begin(), enc.begin() + 4), (Bytes{0xA0, 0x05, 0x50, 0x00}));
        QCOMPARE(enc[4], uint8_t(0x41));  // 3 lit
        QCOMPARE(enc[5], uint8_t(0xFE));  // 128 unlit
        QCOMPARE(img.anti_headers.size(), std::size_t(1));
        // The byte count includes the four size bytes in front of the runs.
        QCOMPARE(img.anti_headers[0].byte_count, int(enc.size()));
        QCOMPARE(img.anti_headers[0].lit_count, 3);
    }

    void lumorasThresholdAndLastPixel()
    {
        lumorasImg img;
        const SlicedImageProperty p = layer(5, 1, 1);
        // 8 is the lowest grey that counts as lit; 7 stays dark.
        encode(img, p, {7, 8, 0, 0, 0});
        QCOMPARE(img.anti_headers[0].lit_count, 1);

        const SlicedImageProperty q = layer(3, 3, 1);
        const Bytes pixels{0, 0, 0, 0, 0, 0, 0, 0, 200};
        const Bytes enc = encode(img, q, pixels);
        QCOMPARE(enc.back(), lumorasImg::reverse_bits(0x80));  // one lit pixel, stored as 0
        SlicedImageProperty d = q;
        Bytes raw(std::size_t(d.line_bytes * d.height), 1);
        QCOMPARE(img.Decoder(raw.data(), &d), 1);
        QCOMPARE(pixels_of(d, raw), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 255}));
        QCOMPARE(img.lit_pixels, 1u);
        QCOMPARE(img.DecoderBinary(raw.data(), &d), 1);
        QCOMPARE(raw[std::size_t(2 * d.line_bytes + 2)], uint8_t(1));
    }

    void lumorasRefusesOtherSize()
    {
        lumorasImg img;
        encode(img, layer(4, 4, 1), Bytes(16, 255));
        SlicedImageProperty other = layer(4, 5, 1);
        Bytes raw(20, 0x33);
        // The encoded bytes carry their own size. If it differs from the property, decoding
        // returns 0 and leaves the buffer untouched.
        QCOMPARE(img.Decoder(raw.data(), &other), 0);
        QCOMPARE(raw, Bytes(20, 0x33));
        auto copy = img.Clone();
        QVERIFY(dynamic_cast<lumorasImg*>(copy.get()));
        QCOMPARE(copy->encoded, img.encoded);
    }

    void lumoraPreview()
    {
        lumoraPrevImg prev;
        PrevImage::Property p = preview(3, 1);
        prev.Encoder(rgba({{255, 255, 255}, {255, 255, 255}, {255, 255, 255}}).data(), &p);
        // White is 0xFFFF in RGB565, low byte first. The word behind it is 0x3000 plus the run
        // length minus one, so 3 pixels give 0x3002. The single black pixel below is one word
        // without a count.
        QCOMPARE(prev.encoded, (Bytes{0xFF, 0xFF, 0x02, 0x30}));
        Bytes raw(12, 0);
        QCOMPARE(prev.Decoder(raw.data(), &p), 1);
        QCOMPARE(raw, Bytes(12, 255));

        PrevImage::Property one = preview(1, 1);
        prev.Encoder(rgba({{0, 0, 0}}).data(), &one);
        QCOMPARE(prev.encoded, (Bytes{0x00, 0x00}));

        // Pixel order 0 leaves the encoded bytes alone.
        PrevImage::Property none = one;
        none.pixel_order = 0;
        prev.encoded = {1, 2, 3};
        prev.Encoder(rgba({{9, 9, 9}}).data(), &none);
        QCOMPARE(prev.encoded, (Bytes{1, 2, 3}));
    }

    void lumoraPreviewLongRunAndMissingCount()
    {
        lumoraPrevImg prev;
        PrevImage::Property p = preview(100, 50);
        Bytes raw;
        for (int i = 0; i < 5000; ++i) raw.insert(raw.end(), {10, 20, 30, 255});
        prev.Encoder(raw.data(), &p);
        QCOMPARE(prev.encoded.size(), std::size_t(8));
        // A run holds at most 4094 pixels: 5000 splits into 4094 and 906, stored as 4093 and 905.
        QCOMPARE(int(prev.encoded[2] | prev.encoded[3] << 8), 4093 | 0x3000);
        QCOMPARE(int(prev.encoded[6] | prev.encoded[7] << 8), 905 | 0x3000);

        prev.encoded = {0xFF, 0xFF};  // a run word without its count
        Bytes out(8, 0);
        PrevImage::Property two = preview(2, 1);
        // The call still returns 1, and the output is all zero, alpha included.
        QCOMPARE(prev.Decoder(out.data(), &two), 1);
        QCOMPARE(out, Bytes(8, 0));
    }

    void lumorasPreview()
    {
        lumorasPrevImg prev;
        PrevImage::Property p = preview(2, 1);
        prev.Encoder(rgba({{255, 0, 0}, {0, 255, 0}}).data(), &p);
        // One RGB565 word per pixel, low byte first: red is 0xF800 and green 0x07E0. Decoding
        // widens a full channel back to 255 and sets alpha to 255.
        QCOMPARE(prev.encoded, (Bytes{0x00, 0xF8, 0xE0, 0x07}));
        Bytes raw(8, 0);
        prev.Decoder(raw.data(), &p);
        QCOMPARE(raw, (Bytes{255, 0, 0, 255, 0, 255, 0, 255}));
    }

    void zeroSizedPreviews()
    {
        lumoraPrevImg a;
        lumorasPrevImg b;
        PrevImage::Property empty{0, 0, 0, 1};
        QCOMPARE(a.Encoder(nullptr, &empty), 1);
        QCOMPARE(a.Decoder(nullptr, &empty), 1);
        QCOMPARE(b.Encoder(nullptr, &empty), 1);
        QCOMPARE(b.Decoder(nullptr, &empty), 1);
    }
};

QTEST_APPLESS_MAIN(tst_LumoraCodecs)
#include "tst_LumoraCodecs.moc"
