#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "formats/CWSMesh.h"
#include "formats/CxDlp.h"
#include "formats/GooDlpFormat.h"
#include "formats/SliceFileFormat.h"
#include "formats/ZelDlp.h"
#include "formats/ZipSlicerImage.h"
#include "io/MeshLoaderProxy.h"
#include "settings/CurrentMachinePara.h"
#include "support/SlicedLayerCheck.h"
#include "support/SlicedScan.h"

#include <memory>

// A slice file opened in the preview and saved again under another name, as
// the export does while the file is shown: the save writes the opened file
// (not the slicer's layers) in its own format, and the new file opens with
// the same layers. For each format of the catalogue's printers.
class TestOpenedSliceFileSaves : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savedAgainWhileOpened_data();
    void savedAgainWhileOpened();

private:
    SlicedScene scene;
    QTemporaryDir dir;
    SlicedScan pair;
};

void TestOpenedSliceFileSaves::initTestCase()
{
    scene.setUp();
    for (MeshLoaderBase* format : std::initializer_list<MeshLoaderBase*>{
             GooDlpFormat::getInstance(), CxDlp::getInstance(), ZelDlp::getInstance(), ZipSlicerImage::getInstance()})
        SlicedScene::registerFormat(format);
    for (ZipSlicerImage* zip : {ZipSlicerImage::getInstance(), static_cast<ZipSlicerImage*>(CWSMesh::getInstance())})
        zip->stagingBase = dir.filePath(QStringLiteral("staging"));
}

void TestOpenedSliceFileSaves::savedAgainWhileOpened_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("suffix");
    // Whether the file keeps the layers as the printer shows them.
    QTest::addColumn<bool>("keepsMirror");
    QTest::newRow("goo") << "ELEGOO MARS 3" << "goo" << false;
    QTest::newRow("cxdlp, older layout") << "ZIDUV-ONE" << "cxdlp" << false;
    QTest::newRow("cxdlp, newer layout") << "ZIDUV-MAGE PRO" << "cxdlp" << true;
    QTest::newRow("vxr") << "Default" << "vxr" << false;
    QTest::newRow("zip") << "Default" << "zip" << false;
}

void TestOpenedSliceFileSaves::savedAgainWhileOpened()
{
    QFETCH(QString, machineType);
    QFETCH(QString, suffix);
    QFETCH(bool, keepsMirror);
    using namespace slicedlayercheck;
    const QSize grid(160, 90);
    scene.preview->editPrintSummary([](PrintSummary& s) { s = PrintSummary(); });
    scene.resetPrinter(machineType);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->isZIDUV = machineType.startsWith(QLatin1String("ZIDUV"));
    CxDlp::getInstance()->onMachineTypeChanged();
    m->resolutionX = grid.width();
    m->resolutionY = grid.height();
    m->machineWidth = 120.96;
    m->machineDepth = 68.04;
    m->projectType = QStringLiteral("LCD_mirror");
    m->bAntiAliasing = true;
    m->antiAliasLevel = 4;
    if (!pair.job)
        pair.slice(QStringLiteral("pebble pair"), grid.width(), grid.height(), m->machineWidth, m->machineDepth);
    QVERIFY(pair.job && pair.job->sliceDataValid);
    pair.install(scene);

    const QString first = dir.filePath(QStringLiteral("first.") + suffix);
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(first);
    QVERIFY(loader);
    QVERIFY2(loader->save(first) == 0, qPrintable(loader->errorText));
    scene.preview->resetPrintInfo();
    QCOMPARE(loader->load(first, nullptr), 0);
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
    QVERIFY(loader->holdsOpenedFile);

    // Saved again as the export asks for it, the opened file shown.
    const QString again = dir.filePath(QStringLiteral("again.") + suffix);
    QCOMPARE(MeshLoaderProxy::getInstance()->save(again, false, true, 0), 0);
    QVERIFY2(loader->resultCode == 0, qPrintable(loader->errorText));
    QVERIFY2(QFileInfo(again).size() > 0, "nothing was written");

    scene.preview->resetPrintInfo();
    QCOMPARE(loader->load(again, nullptr), 0);
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
    QCOMPARE(scene.preview->printSummary().totalLayer, pair.job->layerCount());
    double greys = 0;
    const QString wrong = openedLayersDiffer(*loader, pair, grid, m->antiAliasLevel, Kept::Area, !keepsMirror,
                                             programGreyStep, &greys);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(TestOpenedSliceFileSaves)
#include "tst_OpenedSliceFileSaves.moc"
