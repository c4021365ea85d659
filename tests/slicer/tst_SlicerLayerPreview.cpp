// The layer view served from a slicing result, and layer patterns in it.
#include "common/LitPixels.h"
#include "picture/PreviewPaiter.h"
#include "slicer/LonelyIsland.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "slicer/SlicerLayerPreview.h"
#include "view/WindowOpPara.h"
#include "support/SceneModels.h"
#include "support/SmallPrinter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// One job is sliced once in initTestCase and shared by the tests, so a test that changes its flags
// has to put them back. The painter is shared too and keeps its last image, so each check follows
// a paintInto() of its own.
class tst_SlicerLayerPreview : public QObject
{
    Q_OBJECT
public:
    tst_SlicerLayerPreview() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private:
    QTemporaryDir home;
    // Declared before the job, which is given its address: members are destroyed in reverse order,
    // so the pool outlives the job.
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    std::unique_ptr<LonelyIsland> island;
    std::unique_ptr<LonelyIslandTools> tools;
    std::unique_ptr<SlicerLayerPreview> preview;
    std::unique_ptr<PreviewPaiter> painter;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void layersOutsideTheResultPaintBlack_data();
    void layersOutsideTheResultPaintBlack();
    void slicedLayerShowsTheModel();
    void invalidResultPaintsBlack();
    void requestsReachTheResult();
    void patternReplacesTheLayers();
};

void tst_SlicerLayerPreview::initTestCase()
{
    // The cube spans -2..2 mm in x and y and 0..4 mm in height; the 40 layers expected later are
    // therefore 0.1 mm each.
    SceneModels::addModel(MeshGenerators::cube(QVector3D(-2, -2, 0), 4));
    job.reset(new SlicerJob(&pool));
    job->setRunSettings(SmallPrinter::settings(200, 60));
    job->exec();
    QVERIFY(job->sliceDataValid);
    island.reset(new LonelyIsland(job.get(), &pool));
    tools.reset(new LonelyIslandTools(island.get()));
    preview.reset(new SlicerLayerPreview(job.get(), tools.get()));
    painter.reset(new PreviewPaiter);
}

void tst_SlicerLayerPreview::cleanupTestCase()
{
    painter.reset();
    preview.reset();
    tools.reset();
    island.reset();
    job.reset();
    SceneModels::clear();
}

void tst_SlicerLayerPreview::layersOutsideTheResultPaintBlack_data()
{
    QTest::addColumn<int>("layer");
    QTest::newRow("below the first") << -1;
    QTest::newRow("the layer count") << 40;
}

void tst_SlicerLayerPreview::layersOutsideTheResultPaintBlack()
{
    QFETCH(int, layer);
    QCOMPARE(job->layerCount(), 40);
    // A layer inside the result is painted first, so the black image must come from the second
    // call and not from an image never filled.
    preview->paintInto(painter.get(), 10);
    QVERIFY(litPixelCount(painter->layerImage) > 0);
    preview->paintInto(painter.get(), layer);
    QCOMPARE(litPixelCount(painter->layerImage), 0);
    QCOMPARE(painter->layerImage.pixel(0, 0), QRgb(0xff000000));
}

void tst_SlicerLayerPreview::slicedLayerShowsTheModel()
{
    preview->paintInto(painter.get(), 5);
    const QImage& image = painter->layerImage;
    QCOMPARE(image.size(), QSize(200, 60));
    // 200 x 60 pixels over 20 x 12 mm: 0.1 mm wide, 0.2 mm high.
    QCOMPARE(painter->pixelAspect, 2.0);
    // The 4 mm cube covers 4 / 0.1 = 40 columns and 4 / 0.2 = 20 rows, 800 pixels; the bounds, 684
    // and 924, allow one pixel more or less on each side.
    const int lit = litPixelCount(image);
    QVERIFY2(lit >= 38 * 18 && lit <= 42 * 22, qPrintable(QString::number(lit)));
    QCOMPARE(qGray(image.pixel(100, 30)), 255);
}

void tst_SlicerLayerPreview::invalidResultPaintsBlack()
{
    job->setSlicerDatInvalid();
    preview->paintInto(painter.get(), 5);
    QCOMPARE(litPixelCount(painter->layerImage), 0);
    // The count stays at 40, so layer 5 is still in range and the image is black because of the
    // invalid result alone.
    QCOMPARE(job->layerCount(), 40);
    job->sliceDataValid = true;
    job->cancelRequested = false;
}

void tst_SlicerLayerPreview::requestsReachTheResult()
{
    preview->connectPreviewRequests();
    WindowOpPara* view = WindowOpPara::getInstance();
    int count = 0;
    emit view->requestPaintPreviewLayerCnt(count);
    QCOMPARE(count, 40);
    float height = 0;
    emit view->requestPaintPreviewIndexHeight(9, height);
    // The height is the top of the layer: index 9 gives (9 + 1) * 0.1 = 1.0 mm. Indices beyond
    // either end are held at 0 and at the 4 mm top.
    QVERIFY(std::fabs(height - 1.0f) < 1e-4f);
    emit view->requestPaintPreviewIndexHeight(-3, height);
    QCOMPARE(height, 0.0f);
    emit view->requestPaintPreviewIndexHeight(99, height);
    QVERIFY(std::fabs(height - 4.0f) < 1e-4f);
    int layer = -5;
    emit view->requestPaintPreviewHeightIndex(0.95f, layer);
    QCOMPARE(layer, 9);
    layer = -5;
    emit view->requestPaintPreview(0.55f, layer);
    QCOMPARE(layer, 5);
}

void tst_SlicerLayerPreview::patternReplacesTheLayers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stripes.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0/50,128/50");
    f.close();
    QVERIFY(preview->loadLayerPattern(path));
    // Every layer shows the pattern instead of the model.
    preview->paintInto(painter.get(), 39);
    // Of the 200 columns only 50 to 99 are lit, over all 60 rows: 3000 pixels, with column 75
    // inside the stripe.
    QCOMPARE(litPixelCount(painter->layerImage), 50 * 60);
    QCOMPARE(qGray(painter->layerImage.pixel(75, 59)), 128);
    // Without a pattern the model is back.
    QVERIFY(!preview->loadLayerPattern(dir.filePath("stripes.gif")));
    // The failed load has also dropped the earlier pattern. Column 75 lies left of the cube's
    // columns, about 80 to 119, so it is black again.
    preview->paintInto(painter.get(), 39);
    QCOMPARE(qGray(painter->layerImage.pixel(75, 59)), 0);
    QCOMPARE(qGray(painter->layerImage.pixel(100, 30)), 255);
}

QTEST_MAIN(tst_SlicerLayerPreview)
#include "tst_SlicerLayerPreview.moc"
