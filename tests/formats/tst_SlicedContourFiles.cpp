#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

#include "core/Model.h"
#include "formats/SLCMesh.h"
#include "formats/SlcLayout.h"
#include "formats/WowMesh.h"
#include "formats/ZipSlicerImage.h"
#include "support/SlicedSphere.h"

// A sphere sliced by the slicer, saved as SLC, zip and ".wow" through the
// slicing job's layer source, and opened again with the same layers.
class TestSlicedContourFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void slcKeepsEveryLayer();
    void wowKeepsEveryLayer();

private:
    // Opens a file as the layer view does; the preview model it makes is
    // the scene's in the program and is freed here.
    static int loadPreview(MeshLoaderBase* loader, const QString& path);
    // The area (mm²) each layer record's boundaries enclose, in file order.
    static std::vector<double> slcLayerAreas(const QString& path);

    QTemporaryDir dir;
    SlicedSphere sphere;
};

int TestSlicedContourFiles::loadPreview(MeshLoaderBase* loader, const QString& path)
{
    loader->cancelRequested = false;
    const int code = loader->load(path, nullptr);
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
    return code;
}

std::vector<double> TestSlicedContourFiles::slcLayerAreas(const QString& path)
{
    QFile file(path);
    std::vector<SlcSamplingEntry> table;
    std::vector<double> areas;
    if (!file.open(QIODevice::ReadOnly) || !SlcLayout::readLeadIn(file, table))
        return areas;
    float z = 0;
    std::vector<SlcLayout::Boundary> boundaries;
    while (SlcLayout::readLayerRecord(file, z, &boundaries)) {
        // Outer boundaries and holes carry opposite orientations.
        double twice = 0;
        for (const SlcLayout::Boundary& b : boundaries)
            for (size_t k = 0; k + 1 < b.size(); ++k)
                twice += double(b[k].x()) * b[k + 1].y() - double(b[k + 1].x()) * b[k].y();
        areas.push_back(std::fabs(twice) / 2);
    }
    return areas;
}

void TestSlicedContourFiles::initTestCase()
{
    sphere.setUp();
    QVERIFY(sphere.job->sliceDataValid);
    QCOMPARE(sphere.job->layerCount(), 30);
    CurrentMachinePara::getInstance()->layerHeight = 0.4;
}

void TestSlicedContourFiles::cleanupTestCase()
{
    SliceFileFormat::setLayerSource(nullptr);
}

void TestSlicedContourFiles::slcKeepsEveryLayer()
{
    const QString path = dir.filePath(QStringLiteral("sphere.slc"));
    QCOMPARE(SLCMesh::getInstance()->save(path), 0);
    QCOMPARE(loadPreview(SLCMesh::getInstance(), path), 0);
    int count = 0;
    SLCMesh::getInstance()->paintPreviewLayerCnt(count);
    QCOMPARE(count, 30);
    // The middle layer's outline runs round the sphere's widest section.
    QVector<unsigned char> data;
    SLCMesh::getInstance()->getLayerImageDataSlot(15, data);
    QCOMPARE(data.size(), 200 * 120);
    QCOMPARE(int(data[60 * 200 + 100]), 0);
    int outline = 0;
    for (unsigned char v : data)
        outline += v == 255;
    QVERIFY2(outline > 100, qPrintable(QString::number(outline)));

    // Every layer encloses the area that the zip file's picture of the same
    // layer lights.
    const std::vector<double> outlineAreas = slcLayerAreas(path);
    QCOMPARE(int(outlineAreas.size()), 30);
    const QString zipPath = dir.filePath(QStringLiteral("sphere.zip"));
    ZipSlicerImage* zip = ZipSlicerImage::getInstance();
    zip->stagingBase = dir.filePath(QStringLiteral("zipTmpDir"));
    CurrentMachinePara::getInstance()->zipExportFormat = QStringLiteral("png");
    QCOMPARE(zip->save(zipPath), 0);
    QCOMPARE(loadPreview(zip, zipPath), 0);
    const double pixelArea = (40.0 / SlicedSphere::width) * (24.0 / SlicedSphere::height);
    for (int i = 0; i < 30; ++i) {
        zip->getLayerImageDataSlot(i, data);
        QCOMPARE(data.size(), SlicedSphere::width * SlicedSphere::height);
        double lit = 0;
        for (unsigned char v : data)
            lit += v / 255.0;
        const double imageArea = lit * pixelArea;
        QVERIFY2(std::fabs(outlineAreas[size_t(i)] - imageArea) <= 0.002 * imageArea + 0.05,
                 qPrintable(QStringLiteral("layer %1: outlines %2 mm², picture %3 mm²")
                                .arg(i)
                                .arg(outlineAreas[size_t(i)])
                                .arg(imageArea)));
    }
    zip->holdsOpenedFile = false;
}

void TestSlicedContourFiles::wowKeepsEveryLayer()
{
    const QString path = dir.filePath(QStringLiteral("sphere.wow"));
    QCOMPARE(WowMesh::getInstance()->save(path), 0);
    QCOMPARE(loadPreview(WowMesh::getInstance(), path), 0);
    int count = 0;
    WowMesh::getInstance()->paintPreviewLayerCnt(count);
    QCOMPARE(count, 30);
    for (int i = 0; i < 30; ++i) {
        short* samples = nullptr;
        QCOMPARE(sphere.job->getLayerImage(i, &samples, 200, 120, 7, true), 0);
        std::vector<short> image(samples, samples + 200 * 120);
        QVector<unsigned char> data;
        WowMesh::getInstance()->getLayerImageDataSlot(i, data);
        for (int k = 0; k < 200 * 120; ++k)
            if (int(data[k]) != (image[size_t(k)] > 127 ? 255 : 0))
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2").arg(i).arg(k)));
    }
}

QTEST_MAIN(TestSlicedContourFiles)
#include "tst_SlicedContourFiles.moc"
