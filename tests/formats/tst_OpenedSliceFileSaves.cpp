#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "core/ViewStatePort.h"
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
    void printerLayoutAfterAnOlderFile();

private:
    void usePrinter_(const QString& machineType, const QSize& grid);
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
    usePrinter_(machineType, grid);
    QVERIFY(pair.job && pair.job->sliceDataValid);
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();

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

// A printer of the newer cxdlp layout is current and a file of the older
// layout was opened since: once the preview is left, a new slice is written
// in the layout the printer takes, not the opened file's.
void TestOpenedSliceFileSaves::printerLayoutAfterAnOlderFile()
{
    using namespace slicedlayercheck;
    const QSize grid(160, 90);
    usePrinter_(QStringLiteral("ZIDUV-ONE"), grid);
    const QString older = dir.filePath(QStringLiteral("older.cxdlp"));
    CxDlp* cxdlp = CxDlp::getInstance();
    QVERIFY2(cxdlp->save(older) == 0, qPrintable(cxdlp->errorText));
    usePrinter_(QStringLiteral("ZIDUV-MAGE PRO"), grid);
    QCOMPARE(cxdlp->layoutVersion.load(), 4);
    QCOMPARE(cxdlp->load(older, nullptr), 0);
    delete static_cast<Model*>(cxdlp->result);
    cxdlp->result = nullptr;
    QCOMPARE(cxdlp->fileVersion, 3);
    // Back on the plate, after the preview the load asked for.
    QCoreApplication::sendPostedEvents();
    ViewStatePort::instance()->setUiMode(QStringLiteral("model"));
    QVERIFY(!cxdlp->holdsOpenedFile);

    const QString path = dir.filePath(QStringLiteral("newer.cxdlp"));
    QVERIFY2(cxdlp->save(path) == 0, qPrintable(cxdlp->errorText));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(15);
    // The magic's count and text, then the layout word.
    QCOMPARE(head.size(), 15);
    QCOMPARE((uchar(head[13]) << 8) | uchar(head[14]), 4);
    file.close();
    QCOMPARE(cxdlp->load(path, nullptr), 0);
    delete static_cast<Model*>(cxdlp->result);
    cxdlp->result = nullptr;
    double greys = 0;
    const QString wrong = openedLayersDiffer(*cxdlp, pair, grid, 4, Kept::Area, false, programGreyStep, &greys);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestOpenedSliceFileSaves::usePrinter_(const QString& machineType, const QSize& grid)
{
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
    if (pair.job)
        pair.install(scene);
}

QTEST_MAIN(TestOpenedSliceFileSaves)
#include "tst_OpenedSliceFileSaves.moc"
