/*
 * Checks SLC output at the byte level and the way back through the loader. Tests give SLCMesh a
 * ContourSourceDouble as layer source, save into a temporary folder, and then either parse the
 * bytes or load the file and query layers, heights and images. SLCMesh is a singleton, so its
 * opened layers, preview model and cancel flag outlast a test; init() and cleanup() reset the
 * flag, the source and the model. Heights and pixels rest on the machine set up in initTestCase():
 * 0.05 mm layers and 5 pixels per millimetre.
 */
#include <QFile>
#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "common/ModelBuilding.h"
#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "formats/SLCMesh.h"
#include "io/MeshLoaderBase.h"
#include "io/MeshLoaderProxy.h"
#include "formats/SlcLayout.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "support/ContourSourceDouble.h"

#include <cstring>
#include <memory>

// Saving contour layers as SLC, opening them again for the preview, and
// copying the opened file.
class TestSLCMesh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void writtenFileHasOneRecordPerLayerAndTheEndMarker();
    void noVisibleModelGivesZeroExtents();
    void savedFileOpensWithTheSameLayers();
    void heightToLayerIndex_data();
    void heightToLayerIndex();
    void secondLoadShowsOnlyItsLayers();
    void invalidFileIsRejectedAndNothingIsKept();
    void boundariesAreDrawnByOrientation();
    void layerDataHoldsOnlyTheOutline();
    void copyIsByteForByte();
    void cancelledSaveLeavesTheOldFile();
    void upperCaseQdtReceivesSlcBytes();
    void unslicedLayerRefusesTheSave();
    void extentsAreThePlatesWhenAskedFor();
    void displayCorrectionMapsEveryVertex_data();
    void displayCorrectionMapsEveryVertex();

private:
    // Opens a file as the layer view does, freeing the preview model of the
    // previous open: the scene takes it over in the program, the test owns it.
    int loadPreview(const QString& path);
    void freePreviewModel();
    QByteArray bytesOf(const QString& path) const;
    // Installs the source, which must stay alive as long as it is set, and saves. Returns the
    // path, or an empty string if the save reports an error.
    QString save(const QString& name, ContourSourceDouble& source);

    QTemporaryDir home;
    QTemporaryDir dir;
    std::unique_ptr<PreviewDouble> preview;
};

namespace {
// Converts the four little-endian bytes to the host's order as an integer first, then copies the
// bits into a float; memcpy avoids the undefined behaviour of a pointer cast.
float f32At(const QByteArray& bytes, int offset)
{
    const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + offset);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

ContourSourceDouble::LayerSections oneSquare(float half = 5)
{
    ContourSourceDouble::LayerSections s;
    s.models = {ContourSourceDouble::square(0, 0, half)};
    return s;
}
} // namespace

void TestSLCMesh::initTestCase()
{
    // Comes before the first use of the preview double and the settings, so that a configuration
    // folder found through XDG is the temporary one.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    preview.reset(new PreviewDouble);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = 200;
    m->resolutionY = 120;
    m->machineWidth = 40;
    m->machineDepth = 24;
    m->layerHeight = 0.05;
    m->projectType = QStringLiteral("Normal");
}

void TestSLCMesh::init()
{
    // The cancel test leaves this flag set on the shared loader; the next save would start out
    // cancelled.
    SLCMesh::getInstance()->cancelRequested = false;
}

void TestSLCMesh::cleanup()
{
    // The sources are locals of the tests, so the static pointer must not reach the next test.
    SliceFileFormat::setLayerSource(nullptr);
    freePreviewModel();
}

void TestSLCMesh::freePreviewModel()
{
    SLCMesh* loader = SLCMesh::getInstance();
    // The cast gives delete the real type, so Model's destructor runs. Deleting null is harmless,
    // so this also works when nothing was loaded.
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
}

int TestSLCMesh::loadPreview(const QString& path)
{
    // Must come before the load, which puts its own model into the result pointer; the earlier one
    // could then no longer be freed.
    freePreviewModel();
    return SLCMesh::getInstance()->load(path, nullptr);
}

QByteArray TestSLCMesh::bytesOf(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TestSLCMesh::save(const QString& name, ContourSourceDouble& source)
{
    SliceFileFormat::setLayerSource(&source);
    const QString path = dir.filePath(name);
    if (SLCMesh::getInstance()->save(path) != 0)
        return QString();
    return path;
}

void TestSLCMesh::writtenFileHasOneRecordPerLayerAndTheEndMarker()
{
    ContourSourceDouble source(3);
    source.layer = oneSquare();
    const QString path = save(QStringLiteral("three.slc"), source);
    QVERIFY(!path.isEmpty());
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
    const QByteArray bytes = bytesOf(path);
    const int end = bytes.indexOf("\r\n\x1a");
    QVERIFY(end > 0 && end <= 2046);
    QVERIFY(bytes.startsWith("-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE "));
    // Skips the three bytes of the end marker and the 256-byte block behind the text header,
    // arriving at the sampling table.
    int at = end + 3 + 256;
    QCOMPARE(int(bytes.at(at)), 1);
    // The table is a count byte followed by entries of four floats. The thickness is the second
    // float, at 1 + 4 = 5.
    QCOMPARE(f32At(bytes, at + 5), 0.05f);
    // One count byte and one entry of 4 * 4 bytes.
    at += 17;
    const float zs[] = {0.0f, float(1 * 0.05), float(2 * 0.05)};
    for (float z : zs) {
        // A record starts with its height and boundary count. For each boundary follow the vertex
        // count, the gap count and the x, y pairs; the square has one boundary of five vertices.
        QCOMPARE(f32At(bytes, at), z);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + at + 4), 1u);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + at + 8), 5u);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + at + 12), 0u);
        // Closed: the last vertex repeats the first.
        QCOMPARE(bytes.mid(at + 16, 8), bytes.mid(at + 16 + 4 * 8, 8));
        // 16 bytes of height and counts and five vertices of 8 bytes make 56 bytes per layer, so a
        // wrong size shows up as a wrong height in the next round.
        at += 16 + 5 * 8;
    }
    QCOMPARE(f32At(bytes, at), 0.0f);
    // Where a further record would have its boundary count, the end marker has all bits set.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + at + 4), 0xFFFFFFFFu);
    // The marker's two words are the last bytes of the file.
    QCOMPARE(bytes.size(), at + 8);
}

void TestSLCMesh::noVisibleModelGivesZeroExtents()
{
    // No sections are given to this source, so its single layer is empty.
    ContourSourceDouble source(1);
    const QByteArray bytes = bytesOf(save(QStringLiteral("empty.slc"), source));
    QVERIFY(bytes.contains("-EXTENTS 0,0 0,0 0,0\r\n\x1a"));
    // A layer whose sections are all gone still has its record.
    const int at = bytes.indexOf("\r\n\x1a") + 3 + 256 + 17;
    // The offset passes marker, reserved block and one-entry table; 4 bytes on, behind the height,
    // is the boundary count.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + at + 4), 0u);
}

void TestSLCMesh::savedFileOpensWithTheSameLayers()
{
    ContourSourceDouble source(4);
    source.layer = oneSquare();
    const QString path = save(QStringLiteral("open.slc"), source);
    SLCMesh* slc = SLCMesh::getInstance();
    QCOMPARE(loadPreview(path), 0);
    int count = 0;
    slc->paintPreviewLayerCnt(count);
    QCOMPARE(count, 4);
    float h = -1;
    // Indexes outside the file are clamped: 5 gives the height of the last of the four layers, 3 *
    // 0.05, and -1 below gives the first one's.
    slc->paintPreviewGetIndexHeight(5, h);
    QCOMPARE(h, float(3 * 0.05));
    slc->paintPreviewGetIndexHeight(-1, h);
    QCOMPARE(h, 0.0f);
    const PrintSummary s = preview->printSummary();
    QCOMPARE(s.totalLayer, 4);
    // The file stores the height as a 32-bit float, so the comparison uses the widened float and
    // not the double 0.05.
    QCOMPARE(s.layerHeight, double(0.05f));
    QCOMPARE(s.currFileName, QStringLiteral("open.slc"));
    QVERIFY(slc->holdsOpenedFile);
    // Four walls of two triangles per layer.
    QCOMPARE(slc->result ? 1 : 0, 1);
}

void TestSLCMesh::heightToLayerIndex_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("index");
    // The layers lie at 0, 0.05 and 0.1 mm. An exact height gives its own layer.
    QTest::newRow("0.05") << 0.05f << 1;
    // Between two layers the upper one is chosen, although 0.05 is nearer to 0.07 than 0.1 is.
    QTest::newRow("0.07") << 0.07f << 2;
    // Above the top layer the last index is returned, and a negative height gives the first.
    QTest::newRow("0.5") << 0.5f << 2;
    QTest::newRow("-1") << -1.0f << 0;
}

void TestSLCMesh::heightToLayerIndex()
{
    QFETCH(float, height);
    QFETCH(int, index);
    ContourSourceDouble source(3);
    source.layer = oneSquare();
    QCOMPARE(loadPreview(save(QStringLiteral("index.slc"), source)), 0);
    QCOMPARE(SLCMesh::getInstance()->heightToLayerIndex(height), index);
}

void TestSLCMesh::secondLoadShowsOnlyItsLayers()
{
    // The longer file is opened first: layers left over from it would raise the count above 2.
    ContourSourceDouble first(5), second(2);
    first.layer = second.layer = oneSquare();
    const QString a = save(QStringLiteral("a.slc"), first);
    const QString b = save(QStringLiteral("b.slc"), second);
    SLCMesh* slc = SLCMesh::getInstance();
    QCOMPARE(loadPreview(a), 0);
    QCOMPARE(loadPreview(b), 0);
    int count = 0;
    slc->paintPreviewLayerCnt(count);
    QCOMPARE(count, 2);
}

void TestSLCMesh::invalidFileIsRejectedAndNothingIsKept()
{
    const QString path = dir.filePath(QStringLiteral("bad.slc"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Long enough to hold a header, but without the end marker that closes one.
    f.write(QByteArray(3000, 'x'));
    f.close();
    QCOMPARE(loadPreview(path), MeshLoaderBase::errInvalid);
    QCOMPARE(loadPreview(dir.filePath(QStringLiteral("missing.slc"))),
             MeshLoaderBase::errInvalid);
    // Asked at a height above the layers of the earlier tests: if any two of them had survived in
    // the loader, the answer would be greater than 0.
    QCOMPARE(SLCMesh::getInstance()->heightToLayerIndex(1.0f), 0);
}

void TestSLCMesh::boundariesAreDrawnByOrientation()
{
    ContourSourceDouble::LayerSections s;
    s.models = {ContourSourceDouble::square(-10, 0, 4)};
    std::vector<QVector2D> clockwise = ContourSourceDouble::square(10, 0, 4);
    // Same shape, opposite direction: the order of the vertices is what separates the two colours.
    std::reverse(clockwise.begin(), clockwise.end());
    s.models.push_back(clockwise);
    ContourSourceDouble source(1);
    source.layer = s;
    QCOMPARE(loadPreview(save(QStringLiteral("colours.slc"), source)), 0);
    SLCMesh::getInstance()->paintPreviewImageNr(0);
    const QImage& image = preview->layerImage;
    QCOMPARE(image.size(), QSize(200, 120));
    // Left square's bottom edge (y = -4 mm) at row 80, right one's too.
    const int row = int((12.0 + 4.0) * 120 / 24);
    // Column (-10 + 20) * 5 = 50 is the middle of the left square's edge, drawn green. The
    // reversed square on the right is checked at column 150 and is red.
    QCOMPARE(QColor(image.pixel(int((-10 + 20) * 5), row)), QColor(0, 255, 0));
    QCOMPARE(QColor(image.pixel(int((10 + 20) * 5), row)), QColor(255, 0, 0));
}

void TestSLCMesh::layerDataHoldsOnlyTheOutline()
{
    ContourSourceDouble source(1);
    source.layer = oneSquare(4);
    QCOMPARE(loadPreview(save(QStringLiteral("data.slc"), source)), 0);
    QVector<unsigned char> data;
    SLCMesh::getInstance()->getLayerImageDataSlot(0, data);
    QCOMPARE(data.size(), 200 * 120);
    QCOMPARE(int(data[60 * 200 + 100]), 0);  // inside
    // Rows count downwards from the plate's upper edge at y = 12 mm: (12 - 4) * 5 = 40.
    QCOMPARE(int(data[40 * 200 + 100]), 255); // top edge at y = 4 mm
    QCOMPARE(int(data[10 * 200 + 10]), 0);   // outside
    QSize size;
    SLCMesh::getInstance()->getLayerImageSizeSlot(size);
    QCOMPARE(size, QSize(200, 120));
    QVector<unsigned char> none;
    // Index 1 is one past the only layer; the vector must stay empty and not receive another
    // layer's pixels.
    SLCMesh::getInstance()->getLayerImageDataSlot(1, none);
    QVERIFY(none.isEmpty());
}

void TestSLCMesh::copyIsByteForByte()
{
    ContourSourceDouble source(3);
    source.layer = oneSquare();
    const QString path = save(QStringLiteral("source.slc"), source);
    QCOMPARE(loadPreview(path), 0);
    const QString target = dir.filePath(QStringLiteral("copy.slc"));
    // Works on the file opened by the load above, so that load has to come first.
    QCOMPARE(SLCMesh::getInstance()->copy(target), 0);
    QCOMPARE(bytesOf(target), bytesOf(path));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

void TestSLCMesh::cancelledSaveLeavesTheOldFile()
{
    const QString path = dir.filePath(QStringLiteral("old.slc"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("older file");
    f.close();
    ContourSourceDouble source(50);
    source.layer = oneSquare();
    // Raises the flag from inside the save, at index 10 of 50, when part of the output has already
    // been produced.
    source.onLayer = [](int index) {
        if (index == 10)
            SLCMesh::getInstance()->cancelRequested = true;
    };
    SliceFileFormat::setLayerSource(&source);
    // A cancelled save returns 0 like a finished one, so the code alone does not tell them apart;
    // the bytes of the old file do.
    QCOMPARE(SLCMesh::getInstance()->save(path), 0);
    QCOMPARE(bytesOf(path), QByteArray("older file"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestSLCMesh::upperCaseQdtReceivesSlcBytes()
{
    ContourSourceDouble source(2);
    source.layer = oneSquare();
    // The suffix is compared with its case, so ".QDT" does not ask for a conversion.
    const QString path = save(QStringLiteral("part.QDT"), source);
    QVERIFY(!path.isEmpty());
    QVERIFY(bytesOf(path).startsWith("-SLCVER 2.0"));
}

void TestSLCMesh::unslicedLayerRefusesTheSave()
{
    const QString path = dir.filePath(QStringLiteral("refused.slc"));
    ContourSourceDouble source(5);
    source.layer = oneSquare();
    source.failingLayer = 3;
    SliceFileFormat::setLayerSource(&source);
    QCOMPARE(SLCMesh::getInstance()->save(path), MeshLoaderBase::errOwnMessage);
    // The layer index counts from 0 but the message counts from 1: failing index 3 is reported as
    // layer 4.
    QVERIFY(SLCMesh::getInstance()->errorText.contains(QStringLiteral("4")));
    // There was no file before, and the refused save must not leave an incomplete one under the
    // target name.
    QVERIFY(!QFile::exists(path));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestSLCMesh::displayCorrectionMapsEveryVertex_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestSLCMesh::displayCorrectionMapsEveryVertex()
{
    QFETCH(bool, enabled);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bDisplayCorrectEnable = enabled;
    m->displayCorrectLeftTopX = 1.5;
    m->displayCorrectRightBottomY = 0.5;
    ContourSourceDouble source(1);
    source.layer = oneSquare(4);
    const QString path = save(QStringLiteral("corrected.slc"), source);
    // Fetched while the correction is still switched as the row asks, because the result is null
    // when it is off.
    const QMatrix4x4* matrix = MeshLoaderBase::getDisplayCorrectMatrix();
    // Switched off before the first check that could return early, since the settings are shared
    // with the tests that follow.
    m->bDisplayCorrectEnable = false;
    QVERIFY(!path.isEmpty());
    QCOMPARE(matrix != nullptr, enabled);
    // The save hands the correction back when it ends.
    QVERIFY(!source.correction);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    std::vector<SlcSamplingEntry> table;
    // Reads past header and table and leaves the file at the first layer record, where
    // readLayerRecord() has to start.
    QVERIFY(SlcLayout::readLeadIn(file, table));
    float z = -1;
    std::vector<SlcLayout::Boundary> boundaries;
    QVERIFY(SlcLayout::readLayerRecord(file, z, &boundaries));
    QCOMPARE(int(boundaries.size()), 1);
    std::vector<QVector2D> expected = ContourSourceDouble::square(0, 0, 4);
    if (enabled)
        for (QVector2D& p : expected)
            p = QVector2D(matrix->map(QVector3D(p, 0)));
    // Equal sizes are established first, so the index in the loop stays inside both vectors.
    QCOMPARE(int(boundaries[0].size()), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        QCOMPARE(boundaries[0][i], expected[i]);
}

// The extents are those of the plate as the save was asked for: a model
// hidden before the save runs is still in them.
void TestSLCMesh::extentsAreThePlatesWhenAskedFor()
{
    const QString path = dir.filePath(QStringLiteral("asked.slc"));
    ContourSourceDouble source(1);
    source.layer = oneSquare();
    SliceFileFormat::setLayerSource(&source);
    // The request stages its values with the format the registry names.
    MeshLoaderProxy* registry = MeshLoaderProxy::getInstance();
    // Registers the loader only if no format answers for this path yet, which avoids a second
    // entry.
    if (!registry->loaderForPath(path))
        registry->registerLoader(SLCMesh::getInstance());
    Model* box = scenemodels::addBox({10, 10, 10});
    SliceFileFormat::captureForSave(path);
    // Hidden after the capture and before the save: extents computed during the save would find no
    // visible model and be zero.
    box->_m_visible = false;
    // The code is kept and compared after the box is gone. A QCOMPARE failing here would return at
    // once and leave the box in the shared model set.
    const int code = SLCMesh::getInstance()->save(path);
    ModelSet::getInstance()->removeModel(box);
    delete box;
    QCOMPARE(code, 0);
    const QByteArray bytes = bytesOf(path);
    // On failure the text header up to its end marker is printed, which shows the extents that
    // were written.
    QVERIFY2(!bytes.contains("-EXTENTS 0,0 0,0 0,0"), bytes.left(bytes.indexOf("\r\n\x1a")).constData());
}

QTEST_MAIN(TestSLCMesh)
#include "tst_SLCMesh.moc"
