#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "formats/CWSMesh.h"
#include "formats/CxDlp.h"
#include "formats/SliceFileFormat.h"
#include "formats/ZipSlicerImage.h"
#include "io/MeshLoaderProxy.h"
#include "settings/CurrentMachinePara.h"
#include "support/SlicedLayerCheck.h"
#include "support/SlicedScan.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <memory>

namespace scannedslicefiles {

struct Printer
{
    const char* machineType;
    // A coarse grid over the printer's own plate, so a 50 mm scan covers
    // about a hundred pixels each way.
    int width;
    int height;
    double plateWidth;
    double plateDepth;
    bool mirrored;
};

} // namespace scannedslicefiles

using namespace scannedslicefiles;
using namespace slicedlayercheck;

// Scans as users export them: sliced by the slicer and saved by the writer
// the registry picks for the suffix, for printers of the catalogue (their
// plate, their mirror, a coarse grid), then opened by the registry's reader.
// The layers come back with the slicer's lit area and place, the layer
// count and height the print was sliced with.
class TestScannedSliceFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savedScansOpenWithTheSlicedLayers_data();
    void savedScansOpenWithTheSlicedLayers();
    void convertedScansComeBackWithTheSlicedLayers_data();
    void convertedScansComeBackWithTheSlicedLayers();

private:
    SlicedScan& sliced_(const QString& scan, const Printer& printer);
    void setPrinter_(const Printer& printer, int antiAliasLevel);
    // Saves the sliced scan with the writer the registry picks for the path.
    int save_(SlicedScan& s, const QString& path);
    // Empty when the converter turned `from` into `to`; else what it said.
    static QString convert_(const QString& from, const QString& to);

    SlicedScene scene;
    QTemporaryDir dir;
    std::map<QString, std::unique_ptr<SlicedScan>> slices;
};

namespace scannedslicefiles {

const Printer marsThree{"ELEGOO MARS 3", 256, 160, 143.43, 89.6, true};
const Printer saturnTwo{"ELEGOO SATURN 2", 240, 135, 219.46, 123.12, false};
const Printer oneZiduv{"ZIDUV-ONE", 160, 101, 127, 80, true};
const Printer magePro{"ZIDUV-MAGE PRO", 240, 135, 228, 128, true};
const Printer plainPrinter{"", 160, 90, 120.96, 68.04, true};
const Printer plainUnmirrored{"", 192, 108, 120.96, 68.04, false};

// What of the print an opened file shows again besides its layers.
enum Figures { LayersOnly = 0, PrintTime = 1, Volume = 2 };

struct Row
{
    const char* scan;
    const char* suffix;
    const Printer& printer;
    int antiAliasLevel;
    Kept kept;
    int figures;
    // The reader shows the layers as the slicer drew them, a mirror of the
    // printer undone; else as the printer shows them.
    bool mirrorUndone = true;
    // How far the opened file's print time may lie from the sliced one's.
    double timeTolerance = 0.05;
};

const Row rows[] = {
    {"wuson", "goo", marsThree, 4, Kept::Area, PrintTime | Volume},
    {"pebble pair", "goo", saturnTwo, 1, Kept::Area, PrintTime | Volume},
    // Version 3 keeps speeds as whole mm/s: the bottom lift's 50 mm/min and
    // the retract's 150 come back as 60 and 180, 37 s less.
    {"wuson", "cxdlp", oneZiduv, 4, Kept::Area, PrintTime | Volume, true, 40},
    // Version 4 layers are stored and read back as the printer shows them.
    {"pebble pair", "cxdlpv4", magePro, 1, Kept::Area, PrintTime | Volume, false},
    {"wuson", "zip", plainPrinter, 4, Kept::Area, PrintTime | Volume},
    {"pebble pair", "zip", plainUnmirrored, 1, Kept::Area, PrintTime | Volume},
    {"wuson", "vxr", plainPrinter, 4, Kept::Area, PrintTime | Volume},
    {"pebble pair", "zeldlp", plainUnmirrored, 1, Kept::Area, PrintTime | Volume},
    // The file does not say whether its pictures were mirrored.
    {"wuson", "cws", plainPrinter, 4, Kept::Area, PrintTime | Volume, false},
    {"pebble pair", "cws", plainUnmirrored, 1, Kept::Area, PrintTime | Volume},
    // The layers' own moves and exposures tell the bottom ones from the
    // others; the file keeps no volume.
    {"wuson", "wow", plainPrinter, 1, Kept::Area, PrintTime},
    {"pebble pair", "fhd", plainUnmirrored, 4, Kept::Area, PrintTime},
    // One lift for all layers: the three bottom layers' 6 mm at 50 mm/min
    // come back as the others' 5 mm at 60, 7.8 s less.
    {"wuson", "lumoras", plainPrinter, 4, Kept::Area, PrintTime | Volume, true, 8},
    {"wuson", "lumora", plainUnmirrored, 1, Kept::Area, PrintTime | Volume},
    {"wuson", "phz", plainPrinter, 4, Kept::Area, PrintTime | Volume},
    {"wuson", "gf", plainUnmirrored, 4, Kept::Area, PrintTime | Volume},
    {"wuson", "prz", plainPrinter, 1, Kept::Area, PrintTime | Volume},
    {"pebble pair", "slc", plainPrinter, 1, Kept::Outline, LayersOnly},
    {"wuson", "slc", plainUnmirrored, 1, Kept::Outline, LayersOnly},
};

} // namespace scannedslicefiles

void TestScannedSliceFiles::initTestCase()
{
    scene.setUp();
}

void TestScannedSliceFiles::savedScansOpenWithTheSlicedLayers_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const QString printer = QLatin1String(r.printer.machineType);
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3%4").arg(QLatin1String(r.scan), QLatin1String(r.suffix),
                                                                  printer.isEmpty() ? QStringLiteral("plain") : printer,
                                                                  r.printer.mirrored ? QStringLiteral(" mirrored") : QString())))
            << int(i);
    }
}

void TestScannedSliceFiles::savedScansOpenWithTheSlicedLayers()
{
    QFETCH(int, row);
    const Row& r = rows[row];
    const Printer& p = r.printer;
    const QString scan = QString::fromLatin1(r.scan), suffix = QString::fromLatin1(r.suffix);
    const int antiAliasLevel = r.antiAliasLevel;
    const Kept kept = r.kept;
    setPrinter_(p, antiAliasLevel);
    SlicedScan& s = sliced_(scan, p);
    if (!s.job)
        QSKIP("the scan is not installed");
    QVERIFY(s.job->sliceDataValid);
    s.install(scene);
    const int layers = s.job->layerCount();
    QVERIFY(layers > 50);
    const QString path = dir.filePath(QStringLiteral("%1 %2.%3").arg(scan).arg(row).arg(suffix));
    const PrintSummary before = scene.preview->printSummary();
    QCOMPARE(save_(s, path), 0);
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);

    scene.preview->resetPrintInfo();
    QCOMPARE(loader->load(path, nullptr), 0);
    const PrintSummary summary = scene.preview->printSummary();
    QCOMPARE(summary.totalLayer, layers);
    QCOMPARE(float(summary.layerHeight), SlicedScan::layerHeight);
    double greys = 0;
    const QString wrong = openedLayersDiffer(*loader, s, QSize(p.width, p.height), antiAliasLevel, kept, r.mirrorUndone || !p.mirrored,
                                             programGreyStep, &greys);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const double pixelMl = p.plateWidth / p.width * p.plateDepth / p.height * SlicedScan::layerHeight / 1000;
    if (r.figures & PrintTime)
        QVERIFY2(qAbs(summary.printTimeSeconds - before.printTimeSeconds) < r.timeTolerance,
                 qPrintable(QStringLiteral("%1 s, sliced %2 s").arg(summary.printTimeSeconds).arg(before.printTimeSeconds)));
    // The resin volume of the slicer's greys, each pixel a column of one
    // layer's height.
    const double volume = greys * pixelMl;
    if (r.figures & Volume)
        QVERIFY2(qAbs(summary.volume - volume) < 0.005 * volume,
                 qPrintable(QStringLiteral("%1 ml, the layers' %2 ml").arg(summary.volume).arg(volume)));
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
}

void TestScannedSliceFiles::convertedScansComeBackWithTheSlicedLayers_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("suffix");
    // The converter keeps as many greys as the file's anti-aliasing level.
    QTest::addColumn<int>("antiAliasLevel");
    QTest::newRow("wuson qfs") << "wuson" << "Kestrano Lumora Tovern" << "qfs" << 4;
    QTest::newRow("pebble pair qfmb") << "pebble pair" << "Kestrano Lumora Nebbet" << "qfmb" << 8;
    // Every other suffix of the converter's printers, each its printer's.
    const char* const others[][2] = {
        {"Kestrano Lumora Tovern", "lumora"}, {"Kestrano Lumora Tovern", "lumoras"}, {"Kestrano Lumora Corvel", "qfs"},
        {"Kestrano Lumora Halvet", "qf0"},    {"Kestrano Lumora Quillon", "qfmo"},   {"Kestrano Lumora Bramwel", "qfma"},
        {"Kestrano Lumora Dunrow", "qfms"},   {"Kestrano Lumora Ferrak", "qfx"},     {"Kestrano Lumora Galder", "qfmx"},
        {"Kestrano Lumora Pellin", "qnsq"},   {"Kestrano Lumora Hoplin", "dlp"},     {"Kestrano Lumora Ivrel", "qfmb"},
        {"Kestrano Lumora Jandle", "qn3"},    {"Kestrano Lumora Lorrow", "qn3m"},    {"Kestrano Lumora Ranick", "dk2p"},
        {"Kestrano Lumora Tessaly", "qnx2"},
        // A printer the converter does not know: its custom printer's file.
        {"", "qfc"},
    };
    for (const auto& other : others)
        QTest::newRow(qPrintable(QStringLiteral("pebble pair %1 %2")
                                     .arg(*other[0] ? QLatin1String(other[0]) : QLatin1String("plain"), QLatin1String(other[1]))))
            << "pebble pair" << other[0] << other[1] << 4;
}

// A grey file of the program, converted for a printer of the converter's
// and back, opens with the slicer's layers.
void TestScannedSliceFiles::convertedScansComeBackWithTheSlicedLayers()
{
    QFETCH(QString, scan);
    QFETCH(QString, printer);
    QFETCH(QString, suffix);
    QFETCH(int, antiAliasLevel);
    const QByteArray machineType = printer.toLatin1();
    // Mirrored, as the catalogue's printers are: the converter marks every
    // file it writes so.
    const Printer p{machineType.constData(), 160, 90, 120.96, 68.04, true};
    setPrinter_(p, antiAliasLevel);
    SlicedScan& s = sliced_(scan, p);
    if (!s.job)
        QSKIP("the scan is not installed");
    QVERIFY(s.job->sliceDataValid);
    const QString gf = dir.filePath(scan + QStringLiteral(".gf"));
    const QString there = dir.filePath(scan + QStringLiteral(".") + suffix);
    const QString back = dir.filePath(scan + QStringLiteral(" back.gf"));
    QCOMPARE(save_(s, gf), 0);
    QString said = convert_(gf, there);
    QVERIFY2(said.isEmpty(), qPrintable(said));
    said = convert_(there, back);
    QVERIFY2(said.isEmpty(), qPrintable(said));

    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(back);
    scene.preview->resetPrintInfo();
    QCOMPARE(loader->load(back, nullptr), 0);
    QCOMPARE(scene.preview->printSummary().totalLayer, s.job->layerCount());
    double greys = 0;
    const QString wrong = openedLayersDiffer(*loader, s, QSize(p.width, p.height), antiAliasLevel, Kept::Area, true, 256 / antiAliasLevel, &greys);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
}

int TestScannedSliceFiles::save_(SlicedScan& s, const QString& path)
{
    s.install(scene);
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    if (!loader)
        return -1;
    for (ZipSlicerImage* zip : {ZipSlicerImage::getInstance(), static_cast<ZipSlicerImage*>(CWSMesh::getInstance())})
        zip->stagingBase = dir.filePath(QStringLiteral("staging"));
    const int saved = loader->save(path);
    if (saved != 0)
        qWarning("%s", qPrintable(loader->errorText));
    return saved;
}

QString TestScannedSliceFiles::convert_(const QString& from, const QString& to)
{
    QProcess converter;
    converter.start(QStringLiteral(KESTRANO_PLUGIN_PATH), {from, to});
    if (!converter.waitForFinished(kPatientWaitMs))
        return QStringLiteral("the converter did not finish");
    const QString said = QString::fromUtf8(converter.readAllStandardError() + converter.readAllStandardOutput());
    if (converter.exitStatus() != QProcess::NormalExit || converter.exitCode() != 0)
        return QStringLiteral("the converter ended with %1: %2").arg(converter.exitCode()).arg(said);
    return QString();
}

SlicedScan& TestScannedSliceFiles::sliced_(const QString& scan, const Printer& printer)
{
    const QString key = QStringLiteral("%1 %2 %3 %4").arg(scan).arg(printer.width).arg(printer.height).arg(printer.plateWidth);
    std::unique_ptr<SlicedScan>& s = slices[key];
    if (!s) {
        s = std::make_unique<SlicedScan>();
        s->slice(scan, printer.width, printer.height, printer.plateWidth, printer.plateDepth);
    }
    return *s;
}

void TestScannedSliceFiles::setPrinter_(const Printer& printer, int antiAliasLevel)
{
    // The print values of a fresh slicing run, not those an earlier row's
    // opened file left.
    scene.preview->editPrintSummary([](PrintSummary& s) { s = PrintSummary(); });
    scene.resetPrinter(QString::fromLatin1(printer.machineType));
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->isZIDUV = m->machineType.startsWith(QLatin1String("ZIDUV"));
    CxDlp::getInstance()->onMachineTypeChanged();
    m->resolutionX = printer.width;
    m->resolutionY = printer.height;
    m->machineWidth = printer.plateWidth;
    m->machineDepth = printer.plateDepth;
    m->projectType = printer.mirrored ? QStringLiteral("LCD_mirror") : QStringLiteral("Normal");
    m->bAntiAliasing = antiAliasLevel > 1;
    m->antiAliasLevel = antiAliasLevel;
}

QTEST_MAIN(TestScannedSliceFiles)
#include "tst_ScannedSliceFiles.moc"
