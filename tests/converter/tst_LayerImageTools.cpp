/*
 * Checks the pixel helpers for layers on buffers small enough to work out by hand, and the export
 * of layers and previews to PNG. The helpers take a property whose line_bytes can exceed the
 * width, so the bytes behind each row show whether padding was touched. The export tests fill a
 * codec object, convert it to a PNG stream and decode that again with lodepng, so they compare
 * pixels and not compressed bytes.
 */
#include <QTest>

#include <lodepng.h>

#include "formats/LayerImageTools.h"
#include "formats/gfPrevImg.h"
#include "formats/qfzImg.h"

namespace {

using Bytes = std::vector<unsigned char>;

SlicedImageProperty layerProperty(int width, int height, int lineBytes)
{
    SlicedImageProperty p;
    p.width = width;
    p.height = height;
    p.line_bytes = lineBytes;
    return p;
}

struct Png
{
    unsigned width = 0;
    unsigned height = 0;
    Bytes pixels;
};

Png pngOf(const std::shared_ptr<std::stringstream>& stream, LodePNGColorType colour)
{
    const std::string bytes = stream->str();
    Png png;
    lodepng::decode(png.pixels, png.width, png.height,
                    reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), colour, 8);
    return png;
}

}  // namespace

class TestLayerImageTools : public QObject
{
    Q_OBJECT
private slots:
    void greyBoost();
    void blurByRadius();
    void convolutionBorders();
    void edgeMarks();
    void fillKeepsPadding();
    void layerPngDropsPadding();
    void previewPng();
};

void TestLayerImageTools::greyBoost()
{
    // With level 2 the values rise by 32: 3 gives 35, 200 gives 232, and 240 stops at 255 instead
    // of wrapping. For 0 and 2 the output equals the 1 it was filled with.
    const Bytes source{0, 2, 3, 200, 240};
    const SlicedImageProperty p = layerProperty(5, 1, 5);
    Bytes out(5, 1);
    grayScaleImage(out.data(), source.data(), &p, 2);
    QCOMPARE(out, (Bytes{1, 1, 35, 232, 255}));
    // These levels give a plain copy, which also replaces the 1s left in out.
    for (int level : {0, 9, -1}) {
        grayScaleImage(out.data(), source.data(), &p, level);
        QCOMPARE(out, source);
    }
}

void TestLayerImageTools::blurByRadius()
{
    const SlicedImageProperty p = layerProperty(3, 1, 4);
    // The 77 is padding and must survive. The first two argument pairs leave the image alone; the
    // third blurs it in place.
    Bytes image{0, 100, 250, 77};
    SlicedImage::blurImage(image.data(), &p, 5, 1);
    QCOMPARE(image, (Bytes{0, 100, 250, 77}));
    SlicedImage::blurImage(image.data(), &p, 1, 0);
    QCOMPARE(image, (Bytes{0, 100, 250, 77}));
    SlicedImage::blurImage(image.data(), &p, 1, 1);
    QCOMPARE(image, (Bytes{0, 116, 255, 77}));
}

void TestLayerImageTools::convolutionBorders()
{
    const float three[3] = {0.25f, 0.5f, 0.25f};
    const float one[1] = {1.0f};
    const Bytes row{0, 0, 100, 0};
    Bytes out(4);
    QVERIFY(convolve2DSeparable(row.data(), out.data(), 4, 1, three, 3, one, 1));
    QCOMPARE(out, (Bytes{0, 25, 50, 25}));

    // With two taps the second is the centre: the first pixel gets 0.6 * 100 + 0.4 * 100 = 100,
    // the last has no right neighbour and gets only 0.6 * 100 = 60.
    const float two[2] = {0.4f, 0.6f};
    const Bytes pair{100, 100};
    Bytes outPair(2);
    QVERIFY(convolve2DSeparable(pair.data(), outPair.data(), 2, 1, two, 2, one, 1));
    QCOMPARE(outPair, (Bytes{100, 60}));

    QVERIFY(!convolve2DSeparable(nullptr, out.data(), 4, 1, three, 3, one, 1));
    QVERIFY(!convolve2DSeparable(row.data(), out.data(), 0, 1, three, 3, one, 1));
}

void TestLayerImageTools::edgeMarks()
{
    const Bytes image{0, 0, 0, 0, 10, 0, 0, 0, 0};
    Bytes marks(9, 0);
    const SlicedImageProperty p = layerProperty(3, 3, 3);
    SlicedImage::edgeImage(image.data(), marks.data(), &p);
    QCOMPARE(marks, (Bytes{0, 0, 0, 0, 15, 0, 0, 0, 0}));
}

void TestLayerImageTools::fillKeepsPadding()
{
    Bytes buffer(8, 9);
    const SlicedImageProperty p = layerProperty(3, 2, 4);
    SlicedImage::fillImage(buffer.data(), &p, 0);
    QCOMPARE(buffer, (Bytes{0, 0, 0, 9, 0, 0, 0, 9}));
}

void TestLayerImageTools::layerPngDropsPadding()
{
    // A 5-pixel-wide layer decodes into rows of 8 bytes.
    auto layer = std::make_shared<qfzImg>();
    layer->property = layerProperty(5, 2, 8);
    Bytes raw(16, 0);
    // Rows are 8 bytes apart, so index 4 ends row 0 and index 8 starts row 1; in the PNG they are
    // neighbours at 4 and 5.
    raw[4] = 200;
    raw[8] = 100;
    raw[7] = 50;  // padding, not part of the picture
    layer->Encoder(raw.data(), &layer->property);
    auto png = layerimg_to_sstream(layer);
    QVERIFY(png);
    const Png image = pngOf(png, LCT_GREY);
    QCOMPARE(image.width, 5u);
    QCOMPARE(image.height, 2u);
    QCOMPARE(int(image.pixels[4]), 200);
    QCOMPARE(int(image.pixels[5]), 100);

    auto empty = std::make_shared<qfzImg>();
    QVERIFY(!layerimg_to_sstream(empty));
}

void TestLayerImageTools::previewPng()
{
    auto preview = std::make_shared<gfPrevImg>();
    preview->property = {2, 1, 6, 1};
    preview->encoded = {10, 20, 30, 40, 50, 60};
    auto png = previmg_to_sstream(preview);
    QVERIFY(png);
    const Png image = pngOf(png, LCT_RGBA);
    QCOMPARE(image.width, 2u);
    QCOMPARE(image.pixels, (Bytes{10, 20, 30, 255, 40, 50, 60, 255}));
    // The conversion changes the preview it is given: the pixel order was 1 before the call.
    QCOMPARE(preview->property.pixel_order, 2);
    preview->property.width = 0;
    QVERIFY(!previmg_to_sstream(preview));
}

QTEST_APPLESS_MAIN(TestLayerImageTools)
#include "tst_LayerImageTools.moc"
