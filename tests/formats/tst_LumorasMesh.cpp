#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "formats/LumorasLayerCodec.h"
#include "formats/LumorasMesh.h"
#include "formats/LumorasWriter.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "support/LayerSourceDouble.h"
#include "support/SlicedScene.h"

#include <cstring>

// ".lumoras" slice files: the big-endian layout, the run bytes, a save
// opened again with the same layers, copies and damaged files.
class TestLumorasMesh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void headFieldsAreBigEndianAtTheirOffsets();
    void layerHeadStoresMirroredShorts();
    void runBytes_data();
    void runBytes();
    void previewPixelsPackBlueGreenRed();
    void savedFileOpensWithTheSameLayers();
    void singleLayerFilePreviewsItsLayer();
    void copyWritesTheEditedValues();
    void copyWritesTheValuesAsAsked();
    void unrenderableLayerRefusesTheSave();
    void displayCorrectionReachesTheRenderer_data();
    void displayCorrectionReachesTheRenderer();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();

private:
    // Opens a file as the layer view does, freeing the preview model of the
    // previous open: the scene takes it over in the program, the test owns it.
    int loadPreview(const QString& path);
    void freePreviewModel();
    QString saveLayers(const QString& name, int layers);

    SlicedScene scene;
    QTemporaryDir dir;
};

namespace {
const int W = SlicedScene::smallWidth, H = SlicedScene::smallHeight;
// Where the parts of a file with the writer's 2-byte version block start.
const int headAt = 6;
const int previewAt = headAt + LumorasLayout::headSize;
const int layerCountAt = previewAt + LumorasLayout::previewBytes;
const int firstLayerAt = layerCountAt + 4;

int32_t be32At(const QByteArray& bytes, int at)
{
    return qFromBigEndian<qint32>(bytes.constData() + at);
}

double beDoubleAt(const QByteArray& bytes, int at)
{
    const quint64 bits = qFromBigEndian<quint64>(bytes.constData() + at);
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
}

void putBe32(QByteArray& bytes, int at, int32_t value)
{
    qToBigEndian<qint32>(value, bytes.data() + at);
}
} // namespace

void TestLumorasMesh::initTestCase()
{
    scene.setUp();
    SlicedScene::registerFormat(LumorasMesh::getInstance());
    SlicedScene::resetSmallPrinter();
    CurrentMachinePara::getInstance()->bottomLayerCount = 2;
}

void TestLumorasMesh::init()
{
    LumorasMesh::getInstance()->cancelRequested = false;
    scene.preview->editPrintSummary([](PrintSummary& s) {
        s.layerHeight = 0.05;
        s.normalExposureTime = 2.5;
        s.lightOffTime = 1.5;
        s.bottomLayerExposureTime = 30;
        s.bottomLayerCount = 3;
        s.normalLayerLiftHeight = 6;
        s.normalLayerLiftSpeed = 120;
        s.normalLayerDropSpeed = 180;
        s.volume = 4.25;
    });
}

void TestLumorasMesh::cleanup()
{
    SliceFileFormat::setLayerSource(nullptr);
    freePreviewModel();
}

void TestLumorasMesh::freePreviewModel()
{
    LumorasMesh* loader = LumorasMesh::getInstance();
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
}

int TestLumorasMesh::loadPreview(const QString& path)
{
    freePreviewModel();
    return LumorasMesh::getInstance()->load(path, nullptr);
}

QString TestLumorasMesh::saveLayers(const QString& name, int layers)
{
    LayerSourceDouble source(layers, W, H);
    SliceFileFormat::setLayerSource(&source);
    const QString path = dir.filePath(name);
    const int code = LumorasMesh::getInstance()->save(path);
    SliceFileFormat::setLayerSource(nullptr);
    return code == 0 ? path : QString();
}

void TestLumorasMesh::headFieldsAreBigEndianAtTheirOffsets()
{
    LumorasHead head;
    head.pixelSize = 0.05;
    head.exposureTime = 2.5;
    head.bottomLayerCount = 7;
    head.liftHeight = 6;
    head.volume = 4.25;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(LumorasMesh::writeHead(buffer, head));
    const QByteArray bytes = buffer.data();
    QCOMPARE(bytes.size(), LumorasLayout::headSize);
    QCOMPARE(beDoubleAt(bytes, 0), 0.05);
    QCOMPARE(beDoubleAt(bytes, 16), 2.5);
    QCOMPARE(be32At(bytes, 40), 7);
    QCOMPARE(beDoubleAt(bytes, 44), 6.0);
    QCOMPARE(beDoubleAt(bytes, 68), 4.25);
    QCOMPARE(be32At(bytes, 76), 224);
    QCOMPARE(be32At(bytes, 80), 42);
    QCOMPARE(be32At(bytes, 84), 168);
    QCOMPARE(be32At(bytes, 88), 10);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    LumorasHead back;
    QVERIFY(LumorasMesh::readHead(buffer, back));
    QCOMPARE(back.bottomLayerCount, 7);
    QCOMPARE(back.volume, 4.25);
}

void TestLumorasMesh::layerHeadStoresMirroredShorts()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(LumorasMesh::writeLayerHead(buffer, LumorasWriter::layerHeadFor(300, 2560, 1440, 5)));
    const QByteArray bytes = buffer.data();
    QCOMPARE(bytes.size(), LumorasLayout::layerHeadSize);
    QCOMPARE(be32At(bytes, 0), 300);
    QCOMPARE(be32At(bytes, 4), 0);
    QCOMPARE(be32At(bytes, 12), 2560);
    QCOMPARE(be32At(bytes, 16), 1440);
    QCOMPARE(be32At(bytes, 20), 8 * 5 + 32);
    // 0x0a00 and 0x05a0, each byte's bits reversed.
    QCOMPARE(bytes.mid(24), QByteArray("\x50\x00\xa0\x05", 4));
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    LumorasLayerHead back;
    QVERIFY(LumorasMesh::readLayerHead(buffer, back));
    QCOMPARE(int(back.width16), 2560);
    QCOMPARE(int(back.height16), 1440);
}

void TestLumorasMesh::runBytes_data()
{
    QTest::addColumn<int>("lit");
    QTest::addColumn<int>("dark");
    QTest::addColumn<QByteArray>("stored");
    // 0xff; 0xff then 0x80; 0x02 then 0x80: all bit-reversed.
    QTest::newRow("128 lit") << 128 << 0 << QByteArray("\xff", 1);
    QTest::newRow("129 lit") << 129 << 0 << QByteArray("\xff\x01", 2);
    QTest::newRow("1 lit, 3 dark") << 1 << 3 << QByteArray("\x01\x40", 2);
}

void TestLumorasMesh::runBytes()
{
    QFETCH(int, lit);
    QFETCH(int, dark);
    QFETCH(QByteArray, stored);
    std::vector<uint16_t> samples(size_t(lit), 200);
    samples.resize(size_t(lit + dark), 127);
    int32_t litPixels = 0;
    const QByteArray runs = LumorasLayerCodec::encodeLumorasLayer(samples.data(), lit + dark, 1, litPixels);
    QCOMPARE(runs, stored);
    QCOMPARE(litPixels, lit);
    // One row, mirrored back by the decoder.
    std::vector<uint8_t> out(samples.size(), 9);
    QVERIFY(LumorasLayerCodec::decodeLumorasLayer(runs.constData(), runs.size(), lit + dark, 1, out.data()));
    for (int x = 0; x < lit + dark; ++x)
        QCOMPARE(int(out[size_t(x)]), lit + dark - 1 - x < lit ? 1 : 0);
}

void TestLumorasMesh::previewPixelsPackBlueGreenRed()
{
    // Full height once scaled, narrower than the preview: white borders.
    QImage picture(112, 168, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 168; ++y)
        picture.setPixel(111, y, qRgb(0, 255, 0));
    picture.setPixel(0, 0, qRgb(0, 0, 255));
    const QByteArray bytes = LumorasWriter::writeLumorasPreview(picture, picture);
    QCOMPARE(bytes.size(), 224 * 168 * 2);
    auto at = [&bytes](int x, int y) { return qFromLittleEndian<quint16>(bytes.constData() + 2 * (y * 224 + x)); };
    QCOMPARE(at(0, 0), quint16(0xffff));
    QCOMPARE(at(60, 80), quint16(0x001f));
    QCOMPARE(at(223, 167), quint16(0xffff));
    QCOMPARE(LumorasLayout::previewPixel(qRgb(0, 255, 0)), uint16_t(0x07e0));
    QCOMPARE(LumorasLayout::previewPixel(qRgb(0, 0, 255)), uint16_t(0xf800));
}

void TestLumorasMesh::savedFileOpensWithTheSameLayers()
{
    LayerSourceDouble source(4, W, H);
    SliceFileFormat::setLayerSource(&source);
    const QString path = dir.filePath(QStringLiteral("part.lumoras"));
    LumorasMesh* lumoras = LumorasMesh::getInstance();
    QCOMPARE(lumoras->save(path), 0);
    QCOMPARE(source.flips, std::vector<int>{0});
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
    const QByteArray bytes = SlicedScene::bytesOf(path);
    QVERIFY(bytes.startsWith(QByteArray("\x00\x00\x00\x02\x00\x31", 6)));
    QCOMPARE(beDoubleAt(bytes, headAt), 2.0);
    QCOMPARE(beDoubleAt(bytes, headAt + 52), 2.0);
    QCOMPARE(be32At(bytes, layerCountAt), 4);

    QCOMPARE(loadPreview(path), 0);
    int count = 0;
    lumoras->paintPreviewLayerCnt(count);
    QCOMPARE(count, 4);
    const PrintSummary s = scene.preview->printSummary();
    QCOMPARE(s.totalLayer, 4);
    QCOMPARE(s.normalExposureTime, 2.5);
    QCOMPARE(s.normalLayerLiftSpeed, 120.0);
    QCOMPARE(s.bottomLayerCount, 3);
    QCOMPARE(s.plateSizeX, 40.0);
    QCOMPARE(s.plateSizeY, 24.0);
    for (int layer = 0; layer < 4; ++layer) {
        QVector<unsigned char> data;
        lumoras->getLayerImageDataSlot(layer, data);
        QCOMPARE(data.size(), W * H);
        const std::vector<uint16_t> image = source.image(layer);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                QCOMPARE(int(data[y * W + x]), image[size_t(y) * W + size_t(W - 1 - x)] > 127 ? 255 : 0);
    }
    int index = -1;
    lumoras->paintPreviewGetHeightIndex(0.12f, index);
    QCOMPARE(index, 3);
    lumoras->paintPreviewGetHeightIndex(5.0f, index);
    QCOMPARE(index, 4);
    float height = -1;
    lumoras->paintPreviewGetIndexHeight(9, height);
    QCOMPARE(height, 0.2f);
}

void TestLumorasMesh::singleLayerFilePreviewsItsLayer()
{
    const QString path = saveLayers(QStringLiteral("single.lumoras"), 1);
    QVERIFY(!path.isEmpty());
    LumorasMesh* lumoras = LumorasMesh::getInstance();
    QCOMPARE(loadPreview(path), 0);
    lumoras->paintPreviewImageNr(0);
    QCOMPARE(scene.preview->layerImage.size(), QSize(W, H));
    // The lit rectangle of layer 0, mirrored back.
    QCOMPARE(scene.preview->layerImage.pixel(W - 1 - W / 2, H / 2), qRgb(255, 255, 255));
    lumoras->paintPreviewImageNr(1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            QCOMPARE(scene.preview->layerImage.pixel(x, y), qRgb(0, 0, 0));
}

void TestLumorasMesh::copyWritesTheEditedValues()
{
    const QString path = saveLayers(QStringLiteral("source.lumoras"), 3);
    QVERIFY(!path.isEmpty());
    LumorasMesh* lumoras = LumorasMesh::getInstance();
    QCOMPARE(loadPreview(path), 0);
    scene.preview->editPrintSummary([](PrintSummary& s) { s.normalExposureTime = 9; });
    const QString target = dir.filePath(QStringLiteral("copy.lumoras"));
    QCOMPARE(lumoras->copy(target), 0);
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
    const QByteArray original = SlicedScene::bytesOf(path), copied = SlicedScene::bytesOf(target);
    QCOMPARE(copied.size(), original.size());
    QCOMPARE(beDoubleAt(copied, headAt + 16), 9.0);
    // The light-off time read from the file goes back unchanged.
    QCOMPARE(beDoubleAt(copied, headAt + 24), 1.5);
    QCOMPARE(copied.mid(previewAt), original.mid(previewAt));
    QCOMPARE(loadPreview(target), 0);
    QCOMPARE(lumoras->head().exposureTime, 9.0);
}

// A copy waits in the queue after it was asked for: it writes the preview's
// values of that moment, not the edits made while it waited.
void TestLumorasMesh::copyWritesTheValuesAsAsked()
{
    const QString path = saveLayers(QStringLiteral("asked.lumoras"), 3);
    QVERIFY(!path.isEmpty());
    QCOMPARE(loadPreview(path), 0);
    scene.preview->editPrintSummary([](PrintSummary& s) { s.normalExposureTime = 9; });
    const QString target = dir.filePath(QStringLiteral("asked-copy.lumoras"));
    SliceFileFormat::captureForSave(target);
    scene.preview->editPrintSummary([](PrintSummary& s) { s.normalExposureTime = 4; });
    QCOMPARE(LumorasMesh::getInstance()->copy(target), 0);
    QCOMPARE(beDoubleAt(SlicedScene::bytesOf(target), headAt + 16), 9.0);
}

void TestLumorasMesh::unrenderableLayerRefusesTheSave()
{
    LayerSourceDouble source(4, W, H);
    source.failingLayer = 2;
    SliceFileFormat::setLayerSource(&source);
    const QString path = dir.filePath(QStringLiteral("refused.lumoras"));
    QCOMPARE(LumorasMesh::getInstance()->save(path), MeshLoaderBase::errOwnMessage);
    QVERIFY(LumorasMesh::getInstance()->errorText.contains(QStringLiteral("out of memory")));
    QVERIFY(!QFile::exists(path));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestLumorasMesh::displayCorrectionReachesTheRenderer_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestLumorasMesh::displayCorrectionReachesTheRenderer()
{
    QFETCH(bool, enabled);
    CurrentMachinePara::getInstance()->bDisplayCorrectEnable = enabled;
    LayerSourceDouble source(2, W, H);
    SliceFileFormat::setLayerSource(&source);
    QCOMPARE(LumorasMesh::getInstance()->save(dir.filePath(QStringLiteral("corrected.lumoras"))), 0);
    CurrentMachinePara::getInstance()->bDisplayCorrectEnable = false;
    QCOMPARE(source.renderedCorrected.load(), enabled);
    // Later renders of the source are not corrected behind the next save's back.
    QVERIFY(!source.correction);
}

void TestLumorasMesh::damagedFileIsRefused_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("keep");
    // value: the 32-bit word written at `at`; keep: the bytes kept (-1 all).
    // 0xfeff twice stores a 32767 x 32767 image.
    QTest::newRow("version length 0") << 0 << 0 << -1;
    QTest::newRow("version length past the end") << 0 << 0x7fffffff << -1;
    QTest::newRow("head cut short") << -1 << 0 << headAt + 50;
    QTest::newRow("preview cut short") << -1 << 0 << previewAt + 100;
    QTest::newRow("no layer count") << -1 << 0 << layerCountAt + 2;
    QTest::newRow("layer count above the file") << layerCountAt << 100000 << -1;
    QTest::newRow("negative layer count") << layerCountAt << -1 << -1;
    QTest::newRow("no layer head") << -1 << 0 << firstLayerAt + 10;
    QTest::newRow("zero width") << firstLayerAt + 24 << 0x00000000 << -1;
    QTest::newRow("image above the preview limit") << firstLayerAt + 24 << int(0xfefffeff) << -1;
    QTest::newRow("runs cut short") << -1 << 0 << firstLayerAt + 30;
    QTest::newRow("more runs than pixels") << firstLayerAt + 20 << 8 * (W * H + 1) + 32 << -1;
}

void TestLumorasMesh::damagedFileIsRefused()
{
    QFETCH(int, at);
    QFETCH(int, value);
    QFETCH(int, keep);
    const QString good = saveLayers(QStringLiteral("good.lumoras"), 3);
    QVERIFY(!good.isEmpty());
    QByteArray bytes = SlicedScene::bytesOf(good);
    if (at >= 0)
        putBe32(bytes, at, value);
    if (keep >= 0)
        bytes.truncate(keep);
    const QString path = dir.filePath(QStringLiteral("damaged.lumoras"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    LumorasMesh* lumoras = LumorasMesh::getInstance();
    QCOMPARE(loadPreview(path), MeshLoaderBase::errInvalid);
    int count = -1;
    lumoras->paintPreviewLayerCnt(count);
    QCOMPARE(count, 0);
    QVector<unsigned char> data(3, 7);
    lumoras->getLayerImageDataSlot(0, data);
    QCOMPARE(data.size(), 3);
}

QTEST_MAIN(TestLumorasMesh)
#include "tst_LumorasMesh.moc"
