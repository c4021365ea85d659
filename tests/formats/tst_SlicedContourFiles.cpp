#include <QTemporaryDir>
#include <QTest>

#include "core/ElementMesh.h"
#include "formats/SLCMesh.h"
#include "formats/SlicerJobLayerSource.h"
#include "formats/WowMesh.h"
#include "picture/PreviewPaiter.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../support/MeshGenerators.h"

#include <memory>

// A sphere sliced by the slicer, saved as SLC and as ".wow" through the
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
    QTemporaryDir home;
    QTemporaryDir dir;
    std::unique_ptr<PreviewPaiter> preview;
    ElementMesh mesh;
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    std::unique_ptr<SlicerJobLayerSource> source;
};

void TestSlicedContourFiles::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    preview.reset(new PreviewPaiter);
    const float r = 6.0f;
    MeshGenerators::addTo(mesh, MeshGenerators::sphere(r, 24, 48, QVector3D(0, 0, r)));
    mesh.preProcessSlicer(2, 0.5);
    SlicerElement e;
    e.mesh = &mesh;
    mesh.boundingBox(&e.boxMin, &e.boxMax);
    pool.models.push_back(e);
    job.reset(new SlicerJob(&pool));
    job->setPlatform(40, 24);
    job->setRunParameters(0.4f, 100.0f, 200, 120);
    job->exec();
    QVERIFY(job->sliceDataValid);
    QCOMPARE(job->layerCount(), 30);
    source.reset(new SlicerJobLayerSource(*job, pool));
    SliceFileFormat::setLayerSource(source.get());

    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = 200;
    m->resolutionY = 120;
    m->machineWidth = 40;
    m->machineDepth = 24;
    m->machineHeight = 100;
    m->layerHeight = 0.4;
    m->projectType = QStringLiteral("Normal");
}

void TestSlicedContourFiles::cleanupTestCase()
{
    SliceFileFormat::setLayerSource(nullptr);
}

void TestSlicedContourFiles::slcKeepsEveryLayer()
{
    const QString path = dir.filePath(QStringLiteral("sphere.slc"));
    QCOMPARE(SLCMesh::getInstance()->save(path), 0);
    QCOMPARE(SLCMesh::getInstance()->load(path, nullptr), 0);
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
}

void TestSlicedContourFiles::wowKeepsEveryLayer()
{
    const QString path = dir.filePath(QStringLiteral("sphere.wow"));
    QCOMPARE(WowMesh::getInstance()->save(path), 0);
    QCOMPARE(WowMesh::getInstance()->load(path, nullptr), 0);
    int count = 0;
    WowMesh::getInstance()->paintPreviewLayerCnt(count);
    QCOMPARE(count, 30);
    for (int i = 0; i < 30; ++i) {
        short* samples = nullptr;
        QCOMPARE(job->getLayerImage(i, &samples, 200, 120, 7, true), 0);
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
