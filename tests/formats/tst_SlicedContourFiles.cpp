#include <QTemporaryDir>
#include <QTest>

#include "formats/SLCMesh.h"
#include "formats/WowMesh.h"
#include "support/SlicedSphere.h"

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
    QTemporaryDir dir;
    SlicedSphere sphere;
};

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
