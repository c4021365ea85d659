#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <thread>

#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "formats/support/RsvgRender.h"
#include "io/MeshLoaderProxy.h"
#include "io/SvgxMesh.h"
#include "picture/PreviewPaiter.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SliceContour.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"

namespace {

SliceContour* square(float x0, float y0, float side, bool outer)
{
    auto* contour = new SliceContour();
    contour->points = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
    if (!outer)
        std::reverse(contour->points.begin(), contour->points.end());
    contour->outer = outer;
    return contour;
}

// Layer k: a 10 mm square with a 4 mm hole, and a support square of 2 mm.
std::vector<std::unique_ptr<SliceLayer>> layersWithHole(int count)
{
    std::vector<std::unique_ptr<SliceLayer>> layers;
    for (int k = 0; k < count; ++k) {
        layers.emplace_back(new SliceLayer);
        layers.back()->modelContours = {square(-5, -5, 10, true), square(-2, -2, 4, false)};
        layers.back()->supportContours = {square(8, 8, 2, true)};
    }
    return layers;
}

QByteArray svgText(int count)
{
    auto layers = layersWithHole(count);
    SvgxMesh::Params values;
    values.layerheight = 0.05f;
    values.volume = 1.5f;
    values.attachlayer = 3;
    values.buildinlayer = 8;
    values.attachtime = 30;
    values.basetime = 2.5f;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool ok = SvgxMesh::writeSvg(
        buffer, values, count, [&layers](int k) -> const SliceLayer* { return layers[size_t(k)].get(); },
        [](int) { return true; });
    return ok ? buffer.data() : QByteArray();
}

QByteArray svgxFile(const QByteArray& svg)
{
    QByteArray head("DLP-II 1.1\n", 12);
    head.append(QByteArray(16, '\0'));
    qToLittleEndian<qint32>(28, head.data() + 24);
    return head + svg;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestSvgxMesh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textHasTheParameterAndLayerLines();
    void pathsHoldOutlineThenHoles();
    void sameResultGivesSameText();
    void fileOpensAgain();
    void paramsReadBack();
    void layerParsing_data();
    void layerParsing();
    void badHeadIsInvalid_data();
    void badHeadIsInvalid();
    void textWhereANumberBelongsIsRefused_data();
    void textWhereANumberBelongsIsRefused();
    void layerImagesFromTheOpenedFile();
    void copyWritesTheOpenedFile();
    void layerRendersLikeTheSlicerImage();
    void layerImagesFromManyThreadsAgree();

private:
    QTemporaryDir folder;
    std::unique_ptr<PreviewPaiter> painter;
};

void TestSvgxMesh::initTestCase()
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->resolutionX = 300;
    machine->resolutionY = 300;
    machine->machineWidth = 30;
    machine->machineDepth = 30;
}

void TestSvgxMesh::init()
{
    painter.reset(new PreviewPaiter);
    SvgxMesh::getInstance()->cancelRequested = false;
}

void TestSvgxMesh::cleanup()
{
    painter.reset();
}

void TestSvgxMesh::textHasTheParameterAndLayerLines()
{
    const QStringList lines = QString::fromLatin1(svgText(2)).split('\n');
    QCOMPARE(lines.value(0), QString("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"));
    QCOMPARE(lines.value(1), QString("<svg xmlns:svg=\"http://www.w3.org/2000/svg\" "
                                     "xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">"));
    QCOMPARE(lines.value(2), QString("<printparams materialname=\"FE1100 (Standard)\" layerheight=\"0.05\" "
                                     "volume=\"1.5\" layercount=\"2\" lightintensity=\"1\">"));
    QCOMPARE(lines.value(3),
             QString("<projectiontime attachlayer=\"3\" buildinlayer=\"8\" attachtime=\"30\" basetime=\"2.5\"/>"));
    QCOMPARE(lines.value(6), QString("<g id=\"background\">"));
    // Signed areas: 100 - 16 + 4 mm², over 100.
    QCOMPARE(lines.value(8), QString("<g id=\"layer-0\" area=\"0.88\">"));
    QCOMPARE(lines.value(11), QString("</g>"));
    QCOMPARE(lines.value(12), QString("<g id=\"layer-1\" area=\"0.88\">"));
    QCOMPARE(lines.value(16), QString("</svg>"));
}

void TestSvgxMesh::pathsHoldOutlineThenHoles()
{
    const QStringList lines = QString::fromLatin1(svgText(1)).split('\n');
    QCOMPARE(lines.value(9), QString("<path d=\"M -5.000 -5.000 L 5.000 -5.000 5.000 5.000 -5.000 5.000 Z "
                                     "M -2.000 -2.000 L -2.000 2.000 2.000 2.000 2.000 -2.000 Z \" "
                                     "style=\"fill:white\" fill-rule=\"evenodd\"/>"));
    QVERIFY(lines.value(10).startsWith("<path d=\"M 8.000 8.000 L "));
}

void TestSvgxMesh::sameResultGivesSameText()
{
    QCOMPARE(svgText(3), svgText(3));
}

void TestSvgxMesh::fileOpensAgain()
{
    const QString path = folder.filePath("part.svgx");
    writeFile(path, svgxFile(svgText(3)));
    Model model("part");
    SvgxMesh* loader = SvgxMesh::getInstance();
    QCOMPARE(loader->load(path, &model), 0);
    QCOMPARE(loader->layers.size(), 3);
    QCOMPARE(loader->layers[2].index, 2);
    QCOMPARE(loader->layers[2].height, 3 * 0.05f);
    // Three squares of four edges per layer, two triangles an edge.
    QCOMPARE(model._m_mesh.triangleCount(), qint64(3 * 3 * 4 * 2));
    QVERIFY(std::abs(model._m_boxSize.z() - 0.15f) < 1e-5f);
    const PreviewPaiter::PrintSummary s = painter->printSummary();
    QCOMPARE(s.totalLayer, 3);
    QCOMPARE(s.volume, double(1.5f));
    QCOMPARE(s.currFileName, QString("part.svgx"));
    int index = -1;
    loader->paintPreviewGetHeightIndex(0.1f, index);
    QCOMPARE(index, 1);
    loader->paintPreviewGetHeightIndex(9.0f, index);
    QCOMPARE(index, 2);
    loader->paintPreviewGetHeightIndex(0.0f, index);
    QCOMPARE(index, 0);
    QVERIFY(MeshLoaderProxy::getInstance()->loaderForPath("x.SVGX") == loader);
}

void TestSvgxMesh::paramsReadBack()
{
    QBuffer buffer;
    buffer.setData(svgText(1));
    buffer.open(QIODevice::ReadOnly);
    SvgxMesh::Params params;
    params.start = 0;
    params.end = buffer.size();
    buffer.seek(5);
    SvgxMesh::parseParams(buffer, params);
    QCOMPARE(buffer.pos(), qint64(5));
    QCOMPARE(params.materialname, QString("FE1100"));
    QCOMPARE(params.layerheight, 0.05f);
    QCOMPARE(params.layercount, 1);
    QCOMPARE(params.attachtime, 30.0f);
    QCOMPARE(params.x, 100.0f);
}

void TestSvgxMesh::layerParsing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("polygons");
    QTest::addColumn<int>("points");
    QTest::newRow("closed") << QByteArray("<g id=\"layer-4\" area=\"1\">\n<path d=\"M 0 0 L 1 0 1 1 Z \"/>\n</g>\n")
                            << 4 << 1 << 4;
    QTest::newRow("no close token") << QByteArray("<g id=\"layer-2\" area=\"1\">\n<path d=\"M 0 0 L 1 0 1 1\"/>\n")
                                    << 2 << 1 << 3;
    QTest::newRow("no area attribute") << QByteArray("<g id=\"layer-7\">\n<path d=\"M 0 0 L 1 0 1 1 Z\"/>\n") << -1
                                       << 1 << 4;
    QTest::newRow("stray close") << QByteArray("<g id=\"layer-1\" area=\"1\">\n<path d=\"Z M 0 0 L 2 2 Z\"/>\n") << 1
                                 << 1 << 3;
}

void TestSvgxMesh::layerParsing()
{
    QFETCH(QByteArray, text);
    QFETCH(int, index);
    QFETCH(int, polygons);
    QFETCH(int, points);
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    SvgxMesh::LayerEntry entry;
    entry.end = text.size();
    std::vector<SvgxMesh::Polygon> out;
    SvgxMesh::parseLayerPaths(entry, buffer, out);
    QCOMPARE(entry.index, index);
    QCOMPARE(int(out.size()), polygons);
    QCOMPARE(int(out[0].size()), points);
}

void TestSvgxMesh::badHeadIsInvalid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short") << QByteArray("DLP-II 1.1\n");
    QTest::newRow("wrong text") << QByteArray(40, 'x');
}

void TestSvgxMesh::badHeadIsInvalid()
{
    QFETCH(QByteArray, bytes);
    const QString path = folder.filePath("bad.svgx");
    writeFile(path, bytes);
    Model model("bad");
    QCOMPARE(SvgxMesh::getInstance()->load(path, &model), MeshLoaderBase::errInvalid);
    QCOMPARE(SvgxMesh::getInstance()->load(folder.filePath("missing.svgx"), &model), MeshLoaderBase::errInvalid);
}

void TestSvgxMesh::textWhereANumberBelongsIsRefused_data()
{
    QTest::addColumn<QByteArray>("sound");
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QString>("message");
    QTest::newRow("layer height") << QByteArray("layerheight=\"0.05\"") << QByteArray("layerheight=\"0,05\"")
                                  << R"("layerheight" is not a number ("0,05"))";
    QTest::newRow("layer count") << QByteArray("layercount=\"2\"") << QByteArray("layercount=\"two\"")
                                 << R"("layercount" is not a number ("two"))";
    QTest::newRow("bottom layers") << QByteArray("attachlayer=\"3\"") << QByteArray("attachlayer=\"3.5\"")
                                   << R"("attachlayer" is not a number ("3.5"))";
    QTest::newRow("layer index") << QByteArray("layer-1\"") << QByteArray("layer-1x\"")
                                 << R"("layer" is not a number ("1x"))";
    QTest::newRow("path point") << QByteArray("L 5.000 -5.000") << QByteArray("L 5.000 five")
                                << R"("path" is not a number ("five"))";
}

// Read as 0, such a value would stack every layer at the plate or draw the
// outline through its origin.
void TestSvgxMesh::textWhereANumberBelongsIsRefused()
{
    QFETCH(QByteArray, sound);
    QFETCH(QByteArray, damaged);
    QFETCH(QString, message);
    QByteArray svg = svgText(2);
    QVERIFY(svg.contains(sound));
    svg.replace(sound, damaged);
    const QString path = folder.filePath("damaged.svgx");
    writeFile(path, svgxFile(svg));
    Model model("damaged");
    SvgxMesh* loader = SvgxMesh::getInstance();
    QTest::ignoreMessage(QtWarningMsg, qPrintable("file refused: " + message));
    QCOMPARE(loader->load(path, &model), MeshLoaderBase::errOwnMessage);
    QCOMPARE(loader->errorText, "The file cannot be opened: its value " + message + ".");
    QVERIFY(loader->layers.isEmpty());
}

void TestSvgxMesh::layerImagesFromTheOpenedFile()
{
    const QString path = folder.filePath("image.svgx");
    writeFile(path, svgxFile(svgText(1)));
    Model model("image");
    SvgxMesh* loader = SvgxMesh::getInstance();
    QCOMPARE(loader->load(path, &model), 0);
    QVector<unsigned char> bytes;
    loader->getLayerImageDataSlot(0, bytes);
    QCOMPARE(bytes.size(), 300 * 300);
    // 10 px a millimetre, plate centre at (150, 150): the outline's left
    // edge runs along column 100, the inside stays dark.
    const int row = 150 * 300;
    QCOMPARE(int(bytes[row + 99] | bytes[row + 100] | bytes[row + 101]), 255);
    QCOMPARE(int(bytes[row + 125]), 0);
    loader->paintPreviewImageNr(0);
    const QImage& shown = painter->layerImage;
    QCOMPARE(shown.size(), QSize(300, 300));
}

void TestSvgxMesh::copyWritesTheOpenedFile()
{
    const QString path = folder.filePath("source.svgx");
    const QByteArray bytes = svgxFile(svgText(2));
    writeFile(path, bytes);
    Model model("source");
    SvgxMesh* loader = SvgxMesh::getInstance();
    QCOMPARE(loader->load(path, &model), 0);
    const QString target = folder.filePath("copy.svgx");
    writeFile(target, "old");
    // A file of the user's that merely looks like a temporary name.
    writeFile(target + ".tmp", "mine");
    QCOMPARE(loader->copy(target), 0);
    QFile copied(target);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), bytes);
    QFile mine(target + ".tmp");
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

// The layer's paths drawn by an independent SVG renderer match the slicer's
// own anti-aliased picture of the same outlines, up to edge pixels.
void TestSvgxMesh::layerRendersLikeTheSlicerImage()
{
    if (!RsvgRender::available())
        QSKIP("rsvg-convert is not installed");
    const int size = 300;
    const float plate = 30.0f;
    auto layers = layersWithHole(1);
    SlicerJobPool pool;
    pool.models.resize(1);
    SlicerJob job(&pool);
    job.setPlatform(plate, plate);
    job.raster().initSliceImage(size, size);
    job.raster().composeLayerImage(layers[0].get());
    const short* grey = reinterpret_cast<const short*>(job.raster().image().data());

    QStringList paths = QString::fromLatin1(svgText(1)).split('\n').filter(QRegularExpression("^<path "));
    QCOMPARE(paths.size(), 2);
    const QString svg = QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                                "viewBox=\"-15 -15 30 30\"><rect x=\"-15\" y=\"-15\" width=\"30\" "
                                "height=\"30\" fill=\"black\"/><g transform=\"scale(1,-1)\">%2</g></svg>")
                            .arg(size)
                            .arg(paths.join('\n'));
    const QString svgPath = folder.filePath("layer.svg");
    const QString pngPath = folder.filePath("layer.png");
    writeFile(svgPath, svg.toLatin1());
    const QImage rendered = RsvgRender::render(svgPath, pngPath).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(rendered.size(), QSize(size, size));

    int lit = 0, edges = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int ours = grey[y * size + x];
            const int theirs = qGray(rendered.pixel(x, y));
            lit += ours > 127;
            const int difference = std::abs(ours - theirs);
            QVERIFY2(difference < 200, qPrintable(QString("pixel %1,%2: %3 vs %4").arg(x).arg(y).arg(ours).arg(theirs)));
            edges += difference > 32;
        }
    }
    // 100 - 16 + 4 mm² at 10 pixels a millimetre.
    QVERIFY(std::abs(lit - 8800) < 200);
    // Only pixels along the outlines (about 2 x 88 mm of edge) may differ.
    QVERIFY2(edges < 2 * 880, qPrintable(QString::number(edges)));
}

// Island detection asks for layers from several pool threads at once; each
// answer must be the one a lone caller gets.
void TestSvgxMesh::layerImagesFromManyThreadsAgree()
{
    const QString path = folder.filePath("threads.svgx");
    writeFile(path, svgxFile(svgText(4)));
    Model model("threads");
    SvgxMesh* loader = SvgxMesh::getInstance();
    QCOMPARE(loader->load(path, &model), 0);
    std::vector<QVector<unsigned char>> expected(4);
    for (int layer = 0; layer < 4; ++layer)
        loader->getLayerImageDataSlot(layer, expected[size_t(layer)]);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                QVector<unsigned char> bytes;
                const int layer = (t + round) % 4;
                loader->getLayerImageDataSlot(layer, bytes);
                if (bytes != expected[size_t(layer)])
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
}

QTEST_MAIN(TestSvgxMesh)
#include "tst_SvgxMesh.moc"
