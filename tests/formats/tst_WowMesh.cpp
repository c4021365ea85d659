/*
 * Checks the .wow and .fhd slice files from a single row of bits up to whole files that are saved,
 * loaded and copied. The low-level cases call WowLayout, WowWriter and the parse helpers directly.
 * The whole-file cases give SliceFileFormat a LayerSourceDouble, save through the WowMesh
 * singleton into a temporary folder, load the file again and compare layers and print figures with
 * what went in. The singleton, the preview double and CurrentMachinePara are shared between cases,
 * so init() and cleanup() clear what would carry over, and cases that depend on print values set
 * them first.
 */
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "core/SliceFileOutput.h"
#include "formats/WowLayout.h"
#include "formats/WowMesh.h"
#include "formats/WowWriter.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "support/LayerSourceDouble.h"
#include "support/SlicedScene.h"


// ".wow" and ".fhd" G-code slice files: written from a slicing result,
// opened again for the preview, copied with the summary's speeds.
class TestWowMesh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsTakeWholeBytes_data();
    void rowsTakeWholeBytes();
    void moveLines_data();
    void moveLines();
    void savedFileOpensWithTheSameLayers_data();
    void savedFileOpensWithTheSameLayers();
    void storedColumnZeroIsTheLastImageColumn();
    void parameterStyleNamesImageFiles();
    void parsePairs();
    void widthWaitsForItsHeight();
    void copyRewritesTheBottomLiftSpeed();
    void unrenderableLayerRefusesTheSave();
    void openedFileTellsTheBottomLayersApart_data();
    void openedFileTellsTheBottomLayersApart();

private:
    // The preview's lift, feeds and exposures the writer saves.
    void setPrintValues_();

    SlicedScene scene;
    // One folder serves the whole run, so the cases use different file names. QTemporaryDir
    // removes it when the test object is destroyed.
    QTemporaryDir dir;
};

namespace {
const int imageWidth = SlicedScene::smallWidth, imageHeight = SlicedScene::smallHeight;

// Bottom and normal layers get different lifts and speeds, 6 at 60 against 5 at 90, so that mixing
// them up shows in the expected numbers. The start code is the one thing that varies, because it
// decides between absolute and relative moves.
SliceSaveInputs inputs(const QString& startCode)
{
    SliceSaveInputs in;
    in.resolutionX = imageWidth;
    in.resolutionY = imageHeight;
    in.machineHeight = 150;
    in.hasSummary = true;
    in.profile.layerHeight = 0.05;
    in.profile.bottomLayerCount = 3;
    in.profile.bottomLayerLiftHeight = 6;
    in.profile.bottomLayerLiftSpeed = 60;
    in.profile.startGcode = startCode;
    in.summary.normalLayerLiftHeight = 5;
    in.summary.normalLayerLiftSpeed = 90;
    in.summary.normalLayerDropSpeed = 120;
    return in;
}
} // namespace

void TestWowMesh::initTestCase()
{
    scene.setUp();
    SlicedScene::resetSmallPrinter();
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineHeight = 150;
    m->bottomLayerCount = 1;
    m->bottomLayerLiftHeight = 5;
    m->bottomLayerLiftSpeed = 33;
    // The placeholder is replaced by the machine height on saving: the written file is expected to
    // read "G1 Z150".
    m->startGcode = QStringLiteral("G90\nG1 Z{machine_height}");
    m->endGcode = QStringLiteral("M18");
    setPrintValues_();
}

// Loading a file replaces the preview's figures, so a case that relies on these values has to call
// this again before it saves.
void TestWowMesh::setPrintValues_()
{
    scene.preview->editPrintSummary([](PrintSummary& s) {
        s.normalLayerLiftHeight = 5;
        s.normalLayerLiftSpeed = 90;
        s.normalLayerDropSpeed = 120;
        s.bottomLayerExposureTime = 20;
        s.normalExposureTime = 2;
    });
}

void TestWowMesh::init()
{
    // The singleton outlives each case, so a cancel request left standing would reach the next
    // one.
    WowMesh::getInstance()->cancelRequested = false;
}

void TestWowMesh::cleanup()
{
    SlicedScene::dropLoadedModel(*WowMesh::getInstance());
    // The layer source is a local variable of the case that has just returned. Without this the
    // format would keep a pointer to a destroyed object.
    SliceFileFormat::setLayerSource(nullptr);
}

void TestWowMesh::rowsTakeWholeBytes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bytes");
    // 1440 / 8 is exactly 180; 1441 needs a 181st byte for its one remaining pixel.
    QTest::newRow("1440") << 1440 << 180;
    QTest::newRow("1441") << 1441 << 181;
}

void TestWowMesh::rowsTakeWholeBytes()
{
    QFETCH(int, width);
    QFETCH(int, bytes);
    QCOMPARE(WowLayout::bytesPerRow(width), bytes);
    // All lit: whole bytes 0xFF, the padding bits of the last byte stay 0.
    std::vector<uint16_t> lit(size_t(width) * 2, 200);
    // Two rows show that each row is padded by itself: 1441 pixels give 2 * 181 = 362 bytes, while
    // one unbroken stream of 2882 bits would fit in 361.
    const QByteArray data = WowLayout::encodeBits(lit.data(), width, 2);
    QCOMPARE(data.size(), bytes * 2);
    QCOMPARE(uchar(data.at(0)), uchar(0xFF));
    // Pixels fill a byte from its lowest bit up. For 1441 the remainder is 1, so the last byte is
    // (1 << 1) - 1 = 0x01; for 1440 the remainder is 0 and the byte is full.
    QCOMPARE(uchar(data.at(bytes - 1)), uchar(width % 8 ? (1u << (width % 8)) - 1 : 0xFF));
}

void TestWowMesh::moveLines_data()
{
    QTest::addColumn<QString>("startCode");
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("lift");
    QTest::addColumn<QString>("back");
    // Absolute moves count from Z 0 with layers of 0.05. Layer 4, counted from zero, lifts from
    // 0.20 by 5 to 5.2 and returns to 0.25, its own top.
    QTest::newRow("absolute") << "G90" << 4 << "5.2" << "0.25";
    // Layer 2 is the last of the three bottom layers, so the bottom lift of 6 applies: 0.10 + 6 =
    // 6.1, then back to 0.15.
    QTest::newRow("absolute bottom") << "G90" << 2 << "6.1" << "0.15";
    // Relative moves do not depend on the height reached: up 5, then down 5 less one layer, which
    // is -4.95.
    QTest::newRow("relative") << "G91" << 5 << "5" << "-4.95";
}

void TestWowMesh::moveLines()
{
    QFETCH(QString, startCode);
    QFETCH(int, layer);
    QFETCH(QString, lift);
    QFETCH(QString, back);
    // The moves follow from the inputs and the layer index, so a source with one layer is enough
    // even when layer 5 is asked for.
    LayerSourceDouble source(1, imageWidth, imageHeight);
    const WowWriter writer(source, inputs(startCode), nullptr, {});
    const WowWriter::Moves m = writer.movesOf(layer);
    // Comparing the formatted text keeps the binary rounding of sums such as 0.2 + 5 out of the
    // check.
    QCOMPARE(WowLayout::number(m.liftZ), lift);
    QCOMPARE(WowLayout::number(m.returnZ), back);
    QCOMPARE(m.liftSpeed, layer < 3 ? 60.0f : 90.0f);
    QCOMPARE(m.returnSpeed, 120.0f);
}

void TestWowMesh::savedFileOpensWithTheSameLayers_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("wow") << "part.wow";
    // The upper-case suffix must still select the grey format, because the comparison below
    // expects unreduced pixel values for it.
    QTest::newRow("fhd upper case") << "part.FHD";
}

void TestWowMesh::savedFileOpensWithTheSameLayers()
{
    QFETCH(QString, name);
    LayerSourceDouble source(4, imageWidth, imageHeight);
    SliceFileFormat::setLayerSource(&source);
    const QString path = dir.filePath(name);
    WowMesh* wow = WowMesh::getInstance();
    QCOMPARE(wow->save(path), 0);
    QCOMPARE(source.flips, std::vector<int>{0});
    // The file carries no wall thickness: the run does not measure it.
    QVERIFY(!source.slicedWithWallThickness);
    const QByteArray text = SlicedScene::bytesOf(path);
    QVERIFY(text.startsWith("G90\nG1 Z150\n;W:20;\n;H:12;\n"));
    QVERIFY(text.endsWith("M18"));
    QCOMPARE(wow->load(path, nullptr), 0);
    int count = 0;
    wow->paintPreviewLayerCnt(count);
    QCOMPARE(count, 4);
    QCOMPARE(wow->thickness(), 0.05f);
    const PrintSummary s = scene.preview->printSummary();
    QCOMPARE(s.normalLayerLiftHeight, 5.0);
    QCOMPARE(s.totalLayer, 4);
    for (int layer = 0; layer < 4; ++layer) {
        QVector<unsigned char> data;
        wow->getLayerImageDataSlot(layer, data);
        QCOMPARE(data.size(), imageWidth * imageHeight);
        const std::vector<uint16_t> image = source.image(layer);
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x) {
                // The writer stores what the source rendered with its mirror
                // flip; the reader undoes that mirror.
                const int stored = image[size_t(y) * imageWidth + size_t(imageWidth - 1 - x)];
                // A .wow pixel is a single bit: a rendered 200 comes back as 255 and a 100 as 0,
                // with 127 the highest value that counts as dark. A .fhd pixel comes back with its
                // own grey value.
                const int want = name.endsWith(QLatin1String("wow")) ? (stored > 127 ? 255 : 0) : stored;
                QCOMPARE(int(data[y * imageWidth + x]), want);
            }
    }
    int index = -1;
    // With four layers of 0.05, height 0.12 lies in the third one, between 0.10 and 0.15, and
    // gives 3. Height 5.0 is far above the top at 0.20 and is held at the layer count, 4.
    wow->paintPreviewGetHeightIndex(0.12f, index);
    QCOMPARE(index, 3);
    wow->paintPreviewGetHeightIndex(5.0f, index);
    QCOMPARE(index, 4);
}

void TestWowMesh::storedColumnZeroIsTheLastImageColumn()
{
    // A row of 20 pixels takes 3 bytes, so byte 6 is the first of row 2 and its lowest bit is
    // stored column 0.
    QByteArray data(WowLayout::bytesPerRow(imageWidth) * imageHeight, '\0');
    data[2 * WowLayout::bytesPerRow(imageWidth)] = 1;
    const std::vector<uint8_t> pixels = WowMesh::decodeLayerImage(data, imageWidth, imageHeight, false);
    // Stored column 0 lands in image column 19, at index 2 * 20 + 19 = 59. A lit pixel is 1 at
    // this stage, not 255 as getLayerImageDataSlot() reports it. The count below proves that no
    // other pixel was lit.
    QCOMPARE(int(pixels[2 * imageWidth + imageWidth - 1]), 1);
    QCOMPARE(std::count(pixels.begin(), pixels.end(), 1), 1L);
}

void TestWowMesh::parameterStyleNamesImageFiles()
{
    QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    // A single white pixel at the left edge makes the mirroring visible: it is looked for in
    // column 19 of row 1 after loading.
    image.setPixel(0, 1, qRgb(255, 255, 255));
    QVERIFY(image.save(dir.filePath(QStringLiteral("1.png"))));
    QVERIFY(image.save(dir.filePath(QStringLiteral("2.png"))));
    const QString path = dir.filePath(QStringLiteral("params.wow"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // This style names a picture file for each layer instead of holding layer data. No missing.png
    // is written, so its reference has to be skipped without failing the load or leaving a gap:
    // two layers remain and index 1 still has a picture.
    f.write(";*Build and Slicing Parameters*\n;Resolution=20x12\n;Build Size=40x24x100\n;Layer Thickness=0.1\n"
            ";Layer Time=3\n;Lift Distance=4\n;Decline Speed=70\n{1.png}\n{missing.png}\n{2.png}\n");
    f.close();
    WowMesh* wow = WowMesh::getInstance();
    QCOMPARE(wow->load(path, nullptr), 0);
    QVERIFY(wow->parameterStyle());
    int count = 0;
    wow->paintPreviewLayerCnt(count);
    QCOMPARE(count, 2);
    QCOMPARE(wow->thickness(), 0.1f);
    QVector<unsigned char> data;
    wow->getLayerImageDataSlot(1, data);
    QCOMPARE(int(data[1 * imageWidth + imageWidth - 1]), 255);
    QCOMPARE(scene.preview->printSummary().normalLayerDropSpeed, 70.0);
}

// A file without a height line keeps the picture of the file before it (its
// layer buffers too); a width line alone must not change the picture's
// width, or every layer would be read past those buffers. The fuzzed file
// that found it was a damaged ".fhd" whose height line lost its key.
void TestWowMesh::widthWaitsForItsHeight()
{
    // The QFile closes as the lambda returns, so the bytes are in the file before load() opens the
    // path.
    const auto write = [this](const QString& name, const QByteArray& text) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    };
    // Two rows of one byte: 8 x 2 pixels.
    const QByteArray layer = "{{\n\xff\x81\n}}\n";
    WowMesh* wow = WowMesh::getInstance();
    // Establishes the 8 x 2 picture that the damaged file below has to inherit.
    QCOMPARE(wow->load(write(QStringLiteral("first.wow"), ";W:8;\n;H:2;\n;L:1;\n" + layer), nullptr), 0);
    SlicedScene::dropLoadedModel(*wow);
    const QString damaged = write(QStringLiteral("damaged.wow"), ";W:24;\n;L:1;\n" + layer + ";L:2;\n" + layer
                                                                     + ";L:3;\n" + layer);
    QCOMPARE(wow->load(damaged, nullptr), 0);
    QSize size;
    wow->getLayerImageSizeSlot(size);
    // Taking over the width of 24 by itself would make a layer 24 * 2 = 48 pixels, against the 16
    // of the picture before it.
    QCOMPARE(size, QSize(8, 2));
    int count = 0;
    wow->paintPreviewLayerCnt(count);
    QCOMPARE(count, 3);
    QVector<unsigned char> data;
    // Layer 2 is the last of the three. Its first row is the byte 0xff, so the first pixel must be
    // lit.
    wow->getLayerImageDataSlot(2, data);
    QCOMPARE(data.size(), 16);
    QCOMPARE(int(data[0]), 255);
}

void TestWowMesh::parsePairs()
{
    int w = 7, h = 8;
    QVERIFY(parseIntPair(QStringLiteral(";Resolution=1440x2560"), QStringLiteral(";Resolution="),
                         QStringLiteral("x"), w, h));
    QCOMPARE(w, 1440);
    QCOMPARE(h, 2560);
    // A rejected line must leave the outputs alone: "1x2x3" has one part too many, and w keeps the
    // 1440 of the call before.
    QVERIFY(!parseIntPair(QStringLiteral(";Resolution=1x2x3"), QStringLiteral(";Resolution="), QStringLiteral("x"), w,
                          h));
    QCOMPARE(w, 1440);
    float a = 0, b = 0, c = 0;
    QVERIFY(parseNumberTriple(QStringLiteral(";Build Size=68.04x120.96x150"), QStringLiteral(";Build Size="),
                              QStringLiteral("x"), a, b, c));
    QCOMPARE(b, 120.96f);
    QVERIFY(!parseNumberPair(QStringLiteral("nothing"), QStringLiteral("key"), QStringLiteral("x"), a, b));
}

void TestWowMesh::copyRewritesTheBottomLiftSpeed()
{
    LayerSourceDouble source(3, imageWidth, imageHeight);
    SliceFileFormat::setLayerSource(&source);
    const QString path = dir.filePath(QStringLiteral("copied.wow"));
    // With one bottom layer, the first layer of the file is the one that carries the bottom lift
    // speed.
    CurrentMachinePara::getInstance()->bottomLayerCount = 1;
    scene.preview->editPrintSummary([](PrintSummary& s) {
        s.bottomLayerExposureTime = 20;
        s.normalLayerLiftHeight = 5;
        s.normalLayerLiftSpeed = 90;
    });
    QCOMPARE(WowMesh::getInstance()->save(path), 0);
    QCOMPARE(WowMesh::getInstance()->load(path, nullptr), 0);
    const QString target = dir.filePath(QStringLiteral("copy.wow"));
    // copy() works from the file that load() opened, so both steps above have to succeed first.
    QCOMPARE(WowMesh::getInstance()->copy(target), 0);
    const QByteArray copied = SlicedScene::bytesOf(target);
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
    const int layer1 = copied.indexOf(";L:1;\n");
    QVERIFY(layer1 > 0);
    // Layers are numbered from 1 in the file, so ";L:1;" is layer 0: it lifts from 0 by 5 to Z5.
    // F33 is the bottom lift speed set in initTestCase().
    QVERIFY(copied.mid(layer1).startsWith(";L:1;\nM106 S0;\nG1 Z5 F33;\n"));
    // Exposure lines inside the layers keep their stored values.
    QVERIFY(copied.mid(layer1).contains("G4 S20;\n"));
    QVERIFY(copied.endsWith("M18"));
}

void TestWowMesh::unrenderableLayerRefusesTheSave()
{
    LayerSourceDouble source(4, imageWidth, imageHeight);
    // The failing layer sits in the middle, so the save has to give up with good layers before it
    // and one after it.
    source.failingLayer = 2;
    SliceFileFormat::setLayerSource(&source);
    const QString path = dir.filePath(QStringLiteral("refused.wow"));
    QCOMPARE(WowMesh::getInstance()->save(path), MeshLoaderBase::errOwnMessage);
    QVERIFY(WowMesh::getInstance()->errorText.contains(QStringLiteral("out of memory")));
    // A refused save leaves neither the target nor a temporary file beside it.
    QVERIFY(!QFile::exists(path));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestWowMesh::openedFileTellsTheBottomLayersApart_data()
{
    QTest::addColumn<QString>("startCode");
    QTest::addColumn<int>("bottomLayers");
    QTest::addColumn<double>("bottomLift");
    QTest::addColumn<double>("bottomLiftSpeed");
    // What the opened file shows for the bottom layers.
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("lift");
    QTest::addColumn<double>("liftSpeed");
    QTest::newRow("absolute") << "G90" << 2 << 6.0 << 33.0 << 2 << 6.0 << 33.0;
    // The Z values in the file differ from the absolute form, yet the same figures have to be read
    // from them.
    QTest::newRow("relative") << "G91" << 2 << 6.0 << 33.0 << 2 << 6.0 << 33.0;
    // Only the exposure differs.
    QTest::newRow("the normal lift") << "G90" << 3 << 5.0 << 90.0 << 3 << 5.0 << 90.0;
    // Without a bottom layer the file has nowhere to hold the 6 and 33, so the bottom figures are
    // expected to equal the normal ones, 5 and 90.
    QTest::newRow("no bottom layers") << "G90" << 0 << 6.0 << 33.0 << 0 << 5.0 << 90.0;
}

// A G-code layer carries its own lift, feeds and exposure: the opened file
// gives the print time's figures for the bottom layers and the others.
void TestWowMesh::openedFileTellsTheBottomLayersApart()
{
    QFETCH(QString, startCode);
    QFETCH(int, bottomLayers);
    QFETCH(double, bottomLift);
    QFETCH(double, bottomLiftSpeed);
    QFETCH(int, count);
    QFETCH(double, lift);
    QFETCH(double, liftSpeed);
    LayerSourceDouble source(5, imageWidth, imageHeight);
    SliceFileFormat::setLayerSource(&source);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->startGcode = startCode;
    m->bottomLayerCount = bottomLayers;
    m->bottomLayerLiftHeight = bottomLift;
    m->bottomLayerLiftSpeed = bottomLiftSpeed;
    setPrintValues_();
    const QString path = dir.filePath(QStringLiteral("bottom.wow"));
    QCOMPARE(WowMesh::getInstance()->save(path), 0);
    // Clearing the preview between save and load makes sure that the figures checked below come
    // from the file and are not left over from setPrintValues_().
    scene.preview->resetPrintInfo();
    QCOMPARE(WowMesh::getInstance()->load(path, nullptr), 0);
    const PrintSummary s = scene.preview->printSummary();
    QCOMPARE(s.bottomLayerCount, count);
    // Narrowed to float so that QCOMPARE applies its float tolerance and the last digits of a
    // double do not matter.
    QCOMPARE(float(s.bottomLayerLiftHeight), float(lift));
    QCOMPARE(s.bottomLayerLiftSpeed, liftSpeed);
    QCOMPARE(float(s.normalLayerLiftHeight), 5.0f);
    QCOMPARE(s.normalLayerLiftSpeed, 90.0);
    QCOMPARE(s.bottomLayerDropSpeed, 120.0);
    QCOMPARE(s.normalLayerDropSpeed, 120.0);
    QCOMPARE(s.bottomLayerExposureTime, 20.0);
    QCOMPARE(s.normalExposureTime, 2.0);
}

QTEST_MAIN(TestWowMesh)
#include "tst_WowMesh.moc"
