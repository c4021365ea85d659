#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "formats/CWSMesh.h"
#include "formats/CwsGcode.h"
#include "formats/WowMesh.h"
#include "formats/ZelDlp.h"
#include "formats/ZipImageArchive.h"
#include "formats/ZipImageGcode.h"
#include "formats/ZipSlicerImage.h"
#include "settings/CurrentMachinePara.h"
#include "support/ZipImageChecks.h"
#include "support/SliceFileProbe.h"
#include "support/SlicedSphere.h"

// A sphere sliced by the slicer and saved through the layer source of the
// slicing job: every generation stores the images the slicer renders.
class TestSlicedSceneFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyGenerationHoldsTheSlicedImages_data();
    void everyGenerationHoldsTheSlicedImages();
    void everyGenerationOpensWithTheSlicedImages_data();
    void everyGenerationOpensWithTheSlicedImages();
    void pngArchivesHoldTheSlicedImages_data();
    void pngArchivesHoldTheSlicedImages();
    void gcodeFilesHoldTheSlicedImages_data();
    void gcodeFilesHoldTheSlicedImages();

private:
    static int storedGrey(const QString& suffix, int grey);

    QTemporaryDir dir;
    SlicedSphere sphere;
};

void TestSlicedSceneFiles::initTestCase()
{
    sphere.setUp();
    QVERIFY(sphere.job->sliceDataValid);
    QCOMPARE(sphere.job->layerCount(), 30);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bAntiAliasing = true;
    m->antiAliasLevel = 1;
    sphere.scene.preview->editPrintSummary([](PreviewPaiter::PrintSummary& s) {
        s.layerHeight = 0.4;
        s.totalLayer = 30;
        s.normalExposureTime = 2;
        s.bottomLayerExposureTime = 20;
        s.bottomLayerCount = 3;
    });
}

void TestSlicedSceneFiles::everyGenerationHoldsTheSlicedImages_data()
{
    QTest::addColumn<QString>("suffix");
    for (const char* s : {"zeldlp", "vxr", "phz", "fdg", "gf"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void TestSlicedSceneFiles::everyGenerationHoldsTheSlicedImages()
{
    QFETCH(QString, suffix);
    const QString path = dir.filePath(QStringLiteral("sphere.") + suffix);
    QCOMPARE(ZelDlp::getInstance()->save(path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    QCOMPARE(p.layerCount(), 30);
    const bool grey = suffix != QLatin1String("zeldlp");
    int lit = 0;
    for (int i = 0; i < 30; ++i) {
        short* samples = nullptr;
        QCOMPARE(sphere.job->getLayerImage(i, &samples, 200, 120, 7, true), 0);
        const std::vector<uint8_t> got = p.layerImage(i, grey);
        for (int k = 0; k < 200 * 120; ++k) {
            const int g = samples[k];
            const int want = grey ? storedGrey(suffix, g) : (g > 127 ? 1 : 0);
            if (got[size_t(k)] != want)
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3, wanted %4").arg(i).arg(k).arg(got[size_t(k)]).arg(want)));
            lit += g > 0;
        }
    }
    QVERIFY(lit > 1000);
}

int TestSlicedSceneFiles::storedGrey(const QString& suffix, int g)
{
    if (suffix == QLatin1String("zeldlp"))
        return g > 127 ? 255 : 0;
    if (suffix == QLatin1String("phz") || suffix == QLatin1String("fdg"))
        return std::min((((g * 124) / 255) * 255) / 124, 255);
    return (g >> 1) * 2;
}

void TestSlicedSceneFiles::everyGenerationOpensWithTheSlicedImages_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (const char* s : {"zeldlp", "vxr", "phz", "fdg", "gf"})
        QTest::newRow(s) << QString::fromLatin1(s) << 200 << 120;
    // Pictures this wide are saved in the protected generation.
    QTest::newRow("vxr protected") << QStringLiteral("vxr") << 4096 << 24;
}

// The saved file, opened again, shows the slicer's layer pictures and the
// print values it was saved with.
void TestSlicedSceneFiles::everyGenerationOpensWithTheSlicedImages()
{
    QFETCH(QString, suffix);
    QFETCH(int, width);
    QFETCH(int, height);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = width;
    m->resolutionY = height;
    const QString path = dir.filePath(QStringLiteral("opened%1.").arg(width) + suffix);
    QCOMPARE(ZelDlp::getInstance()->save(path), 0);
    m->resolutionX = 200;
    m->resolutionY = 120;
    sphere.scene.preview->resetPrintInfo();
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(path, nullptr), 0);
    QCOMPARE(format->opened.protectedGeneration, width == 4096);
    const PreviewPaiter::PrintSummary s = sphere.scene.preview->printSummary();
    QCOMPARE(float(s.layerHeight), 0.4f);
    QCOMPARE(s.totalLayer, 30);
    QCOMPARE(s.normalExposureTime, 2.0);
    QCOMPARE(s.bottomLayerExposureTime, 20.0);
    QCOMPARE(float(s.printHeight), 30 * 0.4f);
    int lit = 0;
    for (int i = 0; i < 30; ++i) {
        short* samples = nullptr;
        QCOMPARE(sphere.job->getLayerImage(i, &samples, width, height, 7, true), 0);
        QVector<unsigned char> got;
        format->getLayerImageDataSlot(i, got);
        QCOMPARE(got.size(), width * height);
        for (int k = 0; k < width * height; ++k) {
            const int want = storedGrey(suffix, samples[k]);
            if (got[k] != want)
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3, wanted %4").arg(i).arg(k).arg(got[k]).arg(want)));
            lit += got[k] > 0;
        }
    }
    QVERIFY(lit > 1000);
    delete static_cast<Model*>(format->result);
    format->result = nullptr;
}

void TestSlicedSceneFiles::pngArchivesHoldTheSlicedImages_data()
{
    QTest::addColumn<bool>("cws");
    QTest::newRow("zip") << false;
    QTest::newRow("cws") << true;
}

// These archives code their pictures straight from the slicer's runs: the
// pictures must still be the slicer's layer images.
void TestSlicedSceneFiles::pngArchivesHoldTheSlicedImages()
{
    QFETCH(bool, cws);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->zipExportFormat = QStringLiteral("png");
    ZipSlicerImage* format = cws ? static_cast<ZipSlicerImage*>(CWSMesh::getInstance()) : ZipSlicerImage::getInstance();
    format->stagingBase = dir.filePath(QStringLiteral("staging"));
    const QString path = dir.filePath(cws ? QStringLiteral("sphere.cws") : QStringLiteral("sphere.zip"));
    QCOMPARE(format->save(path), 0);
    QString listing;
    QVERIFY2(ZipImageChecks::unzipAccepts(path, &listing), qPrintable(listing));
    QTemporaryDir out;
    QString error;
    QVERIFY2(ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), &error), qPrintable(error));
    int lit = 0;
    for (int i = 0; i < 30; ++i) {
        const QString name = cws ? CwsGcode::pictureName(i) : ZipImageGcode::pngName(i, 0);
        const QImage image(QDir(out.path()).filePath(name));
        QCOMPARE(image.size(), QSize(200, 120));
        short* samples = nullptr;
        QCOMPARE(sphere.job->getLayerImage(i, &samples, 200, 120, 7, true), 0);
        for (int k = 0; k < 200 * 120; ++k) {
            const int want = samples[k] & 0xFF, got = image.constScanLine(k / 200)[k % 200];
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3, wanted %4").arg(i).arg(k).arg(got).arg(want)));
            lit += got > 0 && got < 255;
        }
    }
    // Anti-aliased edges are among them.
    QVERIFY(lit > 100);
}

void TestSlicedSceneFiles::gcodeFilesHoldTheSlicedImages_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("wow") << QStringLiteral("wow");
    QTest::newRow("fhd") << QStringLiteral("fhd");
}

// Their layers are coded from the slicer's runs on workers: opened again
// (the reader undoes the printer's mirror), they are the slicer's images.
void TestSlicedSceneFiles::gcodeFilesHoldTheSlicedImages()
{
    QFETCH(QString, suffix);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = 200;
    m->resolutionY = 120;
    const QString path = dir.filePath(QStringLiteral("sphere.") + suffix);
    WowMesh* wow = WowMesh::getInstance();
    QCOMPARE(wow->save(path), 0);
    QCOMPARE(wow->load(path, nullptr), 0);
    delete static_cast<Model*>(wow->result);
    wow->result = nullptr;
    int lit = 0;
    for (int i = 0; i < 30; ++i) {
        short* samples = nullptr;
        QCOMPARE(sphere.job->getLayerImage(i, &samples, 200, 120, 7, true), 0);
        QVector<unsigned char> got;
        wow->getLayerImageDataSlot(i, got);
        QCOMPARE(got.size(), 200 * 120);
        for (int k = 0; k < 200 * 120; ++k) {
            const int g = uint16_t(samples[k]);
            const int want = suffix == QLatin1String("wow") ? (g > 127 ? 255 : 0) : std::min(g, 255);
            if (got[k] != want)
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3, wanted %4").arg(i).arg(k).arg(got[k]).arg(want)));
            lit += got[k] > 0;
        }
    }
    QVERIFY(lit > 1000);
}

QTEST_MAIN(TestSlicedSceneFiles)
#include "tst_SlicedSceneFiles.moc"
