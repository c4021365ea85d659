#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "common/SaveTargetCases.h"
#include "core/Model.h"
#include "formats/CWSMesh.h"
#include "formats/CxDlp.h"
#include "formats/CxdlpLayout.h"
#include "formats/GooWriter.h"
#include "formats/QdtConverter.h"
#include "formats/SliceFileFormat.h"
#include "formats/SlicerScreenshots.h"
#include "formats/ZelDlp.h"
#include "formats/ZipSlicerImage.h"
#include "io/FileRequestOutcome.h"
#include "io/MeshLoaderProxy.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "support/LayerSourceDouble.h"
#include "support/MeshSection.h"
#include "support/SlicedLayerCheck.h"
#include "support/SlicedScan.h"
#include "support/ZipImageChecks.h"

#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include <unistd.h>

using namespace slicedlayercheck;

namespace {

// A coarse grid keeps a row quick: the printer's screen divided down to
// about this many pixels across, its plate and pixel shape kept.
constexpr int coarseWidth = 128;

QSize coarseGrid(int resolutionX, int resolutionY)
{
    const int divisor = std::max(1, (resolutionX + coarseWidth - 1) / coarseWidth);
    return QSize(resolutionX / divisor, resolutionY / divisor);
}

// The suffixes of a list of file-dialog filters, "Name(*.goo)".
QStringList suffixesOf(const QStringList& filters)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    QStringList suffixes;
    for (const QString& filter : filters)
        for (QRegularExpressionMatchIterator it = pattern.globalMatch(filter); it.hasNext();) {
            const QString suffix = it.next().captured(1).toLower();
            if (!suffixes.contains(suffix))
                suffixes << suffix;
        }
    return suffixes;
}

// Which formats show their layers as the printer shows them, its mirror
// left in: the newer "cxdlp" layout, which the larger ZIDUV printers take.
bool keepsPrinterMirror(const QString& suffix)
{
    return suffix == QLatin1String("cxdlp") && CxDlp::getInstance()->layoutVersion == 4;
}

// How far an opened file's print time may lie from the sliced one's. The
// older "cxdlp" layout keeps speeds as whole mm/s: the catalogue's retract
// of 150 mm/min comes back as 3 mm/s, 0.4 s less on each layer's 6 mm.
double printTimeTolerance(const QString& suffix, int layers)
{
    const bool wholeSpeeds = suffix == QLatin1String("cxdlp")
                             && CxDlp::getInstance()->layoutVersion == 3;
    return wholeSpeeds ? 0.5 * layers : 0.05;
}

// Empty when the opened file keeps the light-off times of a print that
// waits by them, as far as its format does: "goo" keeps one time for all
// layers, the older "cxdlp" layout whole seconds of it.
QString lightOffDiffers(const QString& suffix, const PrintSummary& sliced, const PrintSummary& opened)
{
    const bool wholeSeconds = suffix == QLatin1String("cxdlp") && CxDlp::getInstance()->layoutVersion == 3;
    const bool oneTime = wholeSeconds || suffix == QLatin1String("goo");
    const double wantBottom = oneTime ? sliced.lightOffTime : sliced.bottomLightOffTime;
    const double step = wholeSeconds ? 1.0 : 1e-3;
    if (std::fabs(opened.lightOffTime - sliced.lightOffTime) >= step || std::fabs(opened.bottomLightOffTime - wantBottom) >= step)
        return QStringLiteral("light off %1 s, %2 s bottom opened, %3 s, %4 s sliced")
            .arg(opened.lightOffTime).arg(opened.bottomLightOffTime).arg(sliced.lightOffTime).arg(sliced.bottomLightOffTime);
    return QString();
}

// The machine types of the shipped definitions; the base they inherit
// from is no printer of its own.
QStringList cataloguePrinters()
{
    QStringList types;
    for (Configuration* printer : ConfigSet::getInstance()->factoryMachineConfs) {
        const QString type = printer->values.value(QStringLiteral("machineType"));
        if (!type.startsWith('@'))
            types << type;
    }
    return types;
}

Kept keptBy(const QString& suffix)
{
    return suffix == QLatin1String("qdt") ? Kept::Outline : Kept::Area;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// A scene as the 3D view shows it: two blocks of colour on its background.
QImage scenePicture()
{
    QImage picture(240, 180, QImage::Format_ARGB32);
    picture.fill(SlicerScreenshots::kSceneBackground);
    for (int y = 40; y < 140; ++y)
        for (int x = 30; x < 200; ++x)
            picture.setPixel(x, y, x < 110 ? qRgb(230, 40, 20) : qRgb(30, 200, 60));
    return picture;
}

// The preview pictures a file of the format holds of the scene, in its own
// coding; empty for a format that keeps them as files of an archive.
QList<QByteArray> codedPreviews(const QString& suffix, const QImage& scene)
{
    using L = CxdlpLayout;
    const auto fit = [&scene](int size, bool black) { return SlicerScreenshots::fitImage(scene, size, size, black); };
    if (suffix == QLatin1String("goo"))
        return {GooWriter::previewPixels(fit(GooWriter::kPreviewSmall, true)),
                GooWriter::previewPixels(fit(GooWriter::kPreviewLarge, true))};
    if (suffix == QLatin1String("cxdlp") && CxDlp::getInstance()->layoutVersion == 3)
        return {L::packPreviewPixels(fit(L::kSmallPreviewV3, false)), L::packPreviewPixels(fit(L::kLargePreviewV3, false))};
    if (suffix == QLatin1String("cxdlp"))
        return {L::encodePreviewRuns(fit(L::kSmallPreviewV4, false)), L::encodePreviewRuns(fit(L::kLargePreviewV4, false))};
    QList<QByteArray> coded;
    if (suffix == QLatin1String("vxr"))
        for (bool small : {false, true}) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            // The picture's words without the head, whose data offset the
            // file's own position decides and whose length the generation.
            if (ZelDlp::writePreviewImage(scene, buffer, small, true, QSize()))
                coded << buffer.data().mid(32);
        }
    return coded;
}

// Empty when the file holds the scene's previews; else what it lacks.
QString previewsMissing(const QString& suffix, const QString& path, const QImage& scene)
{
    if (suffix == QLatin1String("zip")) {
        QString listing;
        if (!ZipImageChecks::unzipAccepts(path, &listing))
            return QStringLiteral("the archive is not readable");
        for (const char* name : {"preview.png", "preview_cropping.png"})
            if (!listing.isEmpty() && !listing.contains(QLatin1String(name)))
                return QStringLiteral("no %1 in the archive").arg(QLatin1String(name));
        return QString();
    }
    const QByteArray bytes = readFile(path);
    const QList<QByteArray> previews = codedPreviews(suffix, scene);
    if (previews.isEmpty())
        return QStringLiteral("no preview coding known for %1").arg(suffix);
    for (int k = 0; k < previews.size(); ++k)
        if (!bytes.contains(previews[k]))
            return QStringLiteral("preview %1 of %2 is not in the file").arg(k + 1).arg(previews.size());
    return QString();
}

} // namespace

// Every printer of the shipped catalogue, with its own settings as the
// store reads them from its definition: a scan sliced on its plate (on a
// coarse grid) and saved in each format the printer offers opens again with
// the sliced layers, the print's layer count, height and exposures; a file
// is written under the name given, whatever its case, dots, blanks or
// letters, replaces a file already there and leaves the files beside it.
// The converter, which reads none of these formats, refuses each file.
class TestCataloguePrinterFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyPrinterOpensWhatItWrites_data();
    void everyPrinterOpensWhatItWrites();
    void everyPrinterLightsTheSection_data();
    void everyPrinterLightsTheSection();
    void writtenUnderTheGivenName_data();
    void writtenUnderTheGivenName();
    void userSettingsComeBack_data();
    void userSettingsComeBack();
    void fullScreenLayersComeBack_data();
    void fullScreenLayersComeBack();
    void cancelledSaveLeavesNoFile_data();
    void cancelledSaveLeavesNoFile();
    void targetsAsUsersPointThem_data();
    void targetsAsUsersPointThem();
    void refusedTargetsSayWhy_data();
    void refusedTargetsSayWhy();

private:
    // Makes the catalogue's printer current, with the profile when one is
    // named and on a coarse grid unless asked not to; false when the
    // catalogue has no such printer.
    bool selectPrinter_(const QString& machineType, const QString& profile = QString(), bool coarse = true);
    SlicedScan& slicedForPrinter_(const QString& scan = QStringLiteral("wuson"));
    // Saves with the writer the registry picks for the path.
    int save_(SlicedScan& s, const QString& path);
    // Saves as the window and the console ask for it, through the registry.
    FileRequestOutcome saveAsAsked_(SlicedScan& s, const QString& path);
    // Empty when the file opens with the sliced layers and print values.
    QString opensAsSliced_(SlicedScan& s, const QString& path, const QString& suffix);
    static QString printDiffers_(SlicedScan& s, const PrintSummary& sliced, const PrintSummary& opened,
                                 const QString& suffix);
    static QString layersDiffer_(MeshLoaderBase& loader, SlicedScan& s, const QString& suffix);

    SlicedScene scene;
    QTemporaryDir configFolder;
    QTemporaryDir staging;
    QTemporaryDir written;
    std::map<QString, std::unique_ptr<SlicedScan>> slices;
    QStringList created;
};

void TestCataloguePrinterFiles::initTestCase()
{
    QdtConverter::setLibraryPath(QStringLiteral(CONTOURPACK_LIBRARY_PATH));
    scene.setUp();
    ConfigSet* store = ConfigSet::getInstance();
    QVERIFY(store->ensureConfigDir(configFolder.filePath(QStringLiteral("Volmirax"))));
    store->init();
    // Every definition shipped, not a stand-in left by a resource folder
    // that was not found.
    QVERIFY(store->factoryMachineConfs.size() > 1);
    QCOMPARE(store->factoryMachineConfs.size(),
             QDir(store->getPath(5)).entryList({QStringLiteral("*.cfg")}, QDir::Files).size());
    for (ZipSlicerImage* zip : {ZipSlicerImage::getInstance(), static_cast<ZipSlicerImage*>(CWSMesh::getInstance())})
        zip->stagingBase = staging.path();
}

void TestCataloguePrinterFiles::everyPrinterOpensWhatItWrites_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("suffix");
    for (const QString& type : cataloguePrinters()) {
        QVERIFY(selectPrinter_(type));
        const CurrentMachinePara* m = CurrentMachinePara::getInstance();
        const QStringList suffixes = suffixesOf(m->defaultSlicerExport + m->writeFileFormat);
        QVERIFY2(!suffixes.isEmpty(), qPrintable(type));
        // Each of the printer's profiles, with exposures of its own.
        for (const QString& profile : m->profileModel)
            for (const QString& suffix : suffixes)
                QTest::newRow(qPrintable(type + ' ' + profile + ' ' + suffix)) << type << profile << suffix;
    }
}

void TestCataloguePrinterFiles::everyPrinterOpensWhatItWrites()
{
    QFETCH(QString, machineType);
    QFETCH(QString, profile);
    QFETCH(QString, suffix);
    QVERIFY(selectPrinter_(machineType, profile));
    // The profile's own exposure is the one sliced with.
    const QString exposure = ConfigSet::getInstance()->getMachineConfParaS(
        QStringLiteral("@@%1@@normalExposureTime").arg(profile), QString());
    if (!exposure.isEmpty())
        QCOMPARE(CurrentMachinePara::getInstance()->normalExposureTime, exposure.toDouble());
    SlicedScan& s = slicedForPrinter_();
    if (!s.job)
        QSKIP("the scan is not installed");
    QVERIFY(s.job->sliceDataValid);
    QCOMPARE(CurrentMachinePara::getInstance()->currProfile, profile);
    const QString path = written.filePath(machineType + QStringLiteral(" plate.") + suffix);
    QCOMPARE(save_(s, path), 0);
    const QString wrong = opensAsSliced_(s, path, suffix);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The converter takes none of the catalogue's formats: it says so and
    // leaves nothing behind.
    const QString converted = written.filePath(QStringLiteral("converted.gf"));
    QProcess converter;
    converter.start(QStringLiteral(KESTRANO_PLUGIN_PATH), {path, converted});
    QVERIFY(converter.waitForFinished(kPatientWaitMs));
    QCOMPARE(converter.exitCode(), 2);
    QVERIFY(converter.readAllStandardError().contains("conversion failed"));
    QVERIFY(!QFile::exists(converted));
}

void TestCataloguePrinterFiles::everyPrinterLightsTheSection_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("suffix");
    for (const QString& type : cataloguePrinters()) {
        QVERIFY(selectPrinter_(type));
        const CurrentMachinePara* m = CurrentMachinePara::getInstance();
        for (const QString& suffix : suffixesOf(m->defaultSlicerExport + m->writeFileFormat))
            if (keptBy(suffix) == Kept::Area)
                QTest::newRow(qPrintable(type + ' ' + suffix)) << type << suffix;
    }
}

// Two closed pebbles sliced on every printer's plate and saved in each
// format it offers: every layer of the opened file is lit over the
// pebbles' own section, its area and its place on the plate, mirrored as
// the format keeps the printer's mirror.
void TestCataloguePrinterFiles::everyPrinterLightsTheSection()
{
    QFETCH(QString, machineType);
    QFETCH(QString, suffix);
    QVERIFY(selectPrinter_(machineType));
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const QString scan = QStringLiteral("pebble pair");
    SlicedScan& s = slicedForPrinter_(scan);
    QVERIFY(s.job && s.job->sliceDataValid);
    const QString path = written.filePath(QStringLiteral("pebbles.") + suffix);
    QCOMPARE(save_(s, path), 0);
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    QVERIFY(loader);
    QCOMPARE(loader->load(path, nullptr), 0);
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
    const int layers = s.job->layerCount();
    int count = 0;
    loader->paintPreviewLayerCnt(count);
    QCOMPARE(count, layers);
    const QSize grid(m->resolutionX, m->resolutionY);
    const double pw = m->machineWidth / grid.width(), ph = m->machineDepth / grid.height();
    const bool mirrored = keepsPrinterMirror(suffix) && m->projectType == QLatin1String("LCD_mirror");
    const ScannedMeshes::TriangleList pebbles = SlicedScan::placedTriangles(scan);
    for (int i = 0; i < layers; ++i) {
        const MeshSection want = meshSectionAt(pebbles, float((i + 0.5) * double(SlicedScan::layerHeight)));
        QVector<unsigned char> got;
        loader->getLayerImageDataSlot(i, got);
        QCOMPARE(got.size(), grid.width() * grid.height());
        long long lit = 0;
        double sumX = 0, sumY = 0;
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x)
                if (slicedlayercheck::lit(got[y * grid.width() + x])) {
                    ++lit;
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                }
        // Each pixel the outline crosses may be lit or not.
        const double area = double(lit) * pw * ph;
        const double tolerance = want.outline * std::max(pw, ph) + 4 * pw * ph;
        if (std::fabs(area - want.area) > tolerance)
            QFAIL(qPrintable(QStringLiteral("layer %1 lit over %2 mm², the section %3 mm² (± %4)")
                                 .arg(i).arg(area).arg(want.area).arg(tolerance)));
        // A few pixels of the pebbles' bottoms say little of where their
        // centre lies.
        if (lit < 100)
            continue;
        // The plate's middle is the picture's; rows run from the back.
        const double wantX = (want.centreX + m->machineWidth / 2) / pw, wantY = (m->machineDepth / 2 - want.centreY) / ph;
        const double gotX = mirrored ? grid.width() - sumX / double(lit) : sumX / double(lit);
        const double gotY = sumY / double(lit);
        if (std::hypot(gotX - wantX, gotY - wantY) > 1.5)
            QFAIL(qPrintable(QStringLiteral("layer %1 lit around pixel %2, %3, the section's %4, %5")
                                 .arg(i).arg(gotX).arg(gotY).arg(wantX).arg(wantY)));
    }
}

void TestCataloguePrinterFiles::writtenUnderTheGivenName_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("name");
    // What stood there before, or nothing.
    QTest::addColumn<QByteArray>("before");
    // A file beside it that the save must leave alone, or none.
    QTest::addColumn<QString>("bystander");
    const QByteArray bigger(4 << 20, 'x');
    const struct
    {
        const char* machineType;
        const char* suffix;
    } printers[] = {{"ELEGOO MARS 3", "goo"}, {"ZIDUV-ONE", "cxdlp"}, {"ZIDUV-MAGE", "cxdlp"},
                    {"Default", "vxr"},       {"Default", "zip"},     {"Default", "qdt"}};
    for (const auto& p : printers) {
        const QString suffix = QString::fromLatin1(p.suffix);
        const QString type = QString::fromLatin1(p.machineType);
        const QString row = type + ' ' + suffix + ", ";
        QTest::newRow(qPrintable(row + "suffix in capitals"))
            << type << "plate." + suffix.toUpper() << QByteArray() << QString();
        QTest::newRow(qPrintable(row + "dots, blanks and letters"))
            << type << QStringLiteral("Wü son v1.2 模型 .") + suffix << QByteArray() << QString();
        QTest::newRow(qPrintable(row + "the suffix twice"))
            << type << "twice." + suffix + '.' + suffix << QByteArray() << "twice." + suffix;
        QTest::newRow(qPrintable(row + "the suffix inside the name"))
            << type << "plate." + suffix + " old." + suffix << QByteArray() << "plate old." + suffix;
        QTest::newRow(qPrintable(row + "over a bigger file")) << type << "again." + suffix << bigger << QString();
        QTest::newRow(qPrintable(row + "over an empty file"))
            << type << "empty." + suffix << QByteArray("") << QString();
    }
}

// The name is the user's: the file appears under it and under no other, a
// file already there is replaced whole, and the files beside it stay.
void TestCataloguePrinterFiles::writtenUnderTheGivenName()
{
    QFETCH(QString, machineType);
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(QString, bystander);
    QVERIFY(selectPrinter_(machineType));
    SlicedScan& s = slicedForPrinter_();
    if (!s.job)
        QSKIP("the scan is not installed");
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (!before.isNull())
        QVERIFY(writeFile(path, before));
    const QByteArray kept("another print");
    QStringList expected{name};
    if (!bystander.isEmpty()) {
        QVERIFY(writeFile(folder.filePath(bystander), kept));
        expected << bystander;
    }
    expected.sort();
    QCOMPARE(save_(s, path), 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), expected);
    if (!bystander.isEmpty())
        QCOMPARE(readFile(folder.filePath(bystander)), kept);
    QVERIFY(QFileInfo(path).size() > 0);
    const QString wrong = opensAsSliced_(s, path, QFileInfo(name).suffix().toLower());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

namespace {

// What a user may change of the catalogue's settings before slicing.
struct Variation
{
    const char* name;
    std::function<void(CurrentMachinePara&)> apply;
};

const Variation variations[] = {
    {"anti-aliasing off", [](CurrentMachinePara& m) {
         m.bAntiAliasing = false;
         m.antiAliasLevel = 1;
     }},
    {"anti-aliasing 8", [](CurrentMachinePara& m) { m.antiAliasLevel = 8; }},
    {"anti-aliasing 16", [](CurrentMachinePara& m) { m.antiAliasLevel = 16; }},
    {"waits by light-off", [](CurrentMachinePara& m) {
         m.printWaitMode = 1;
         m.lightOffTime = 2.5;
         m.bottomLightOffTime = 4;
     }},
    {"more bottom layers than the print", [](CurrentMachinePara& m) { m.bottomLayerCount = 150; }},
    {"transition layers", [](CurrentMachinePara& m) {
         m.transitionLayerCount = 5;
         m.transitionLayerType = 0;
     }},
};

} // namespace

void TestCataloguePrinterFiles::userSettingsComeBack_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("variation");
    const char* const printers[][2] = {{"ELEGOO MARS 3", "goo"}, {"ZIDUV-ONE", "cxdlp"}, {"ZIDUV-MAGE", "cxdlp"},
                                       {"Default", "vxr"},       {"Default", "zip"}};
    for (const auto& p : printers)
        for (size_t v = 0; v < std::size(variations); ++v)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2, %3").arg(QLatin1String(p[0]), QLatin1String(p[1]),
                                                                    QLatin1String(variations[v].name))))
                << QString::fromLatin1(p[0]) << QString::fromLatin1(p[1]) << int(v);
}

// A catalogue printer's settings as a user changes them before slicing
// reach the file: its layers, exposures, print time and light-off times.
void TestCataloguePrinterFiles::userSettingsComeBack()
{
    QFETCH(QString, machineType);
    QFETCH(QString, suffix);
    QFETCH(int, variation);
    QVERIFY(selectPrinter_(machineType));
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    variations[variation].apply(*m);
    SlicedScan& s = slicedForPrinter_();
    if (!s.job)
        QSKIP("the scan is not installed");
    const QString path = written.filePath(QStringLiteral("varied.") + suffix);
    QCOMPARE(save_(s, path), 0);
    const PrintSummary sliced = scene.preview->printSummary();
    const QString wrong = opensAsSliced_(s, path, suffix);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    if (m->printWaitMode != 0) {
        const QString off = lightOffDiffers(suffix, sliced, scene.preview->printSummary());
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }
}

void TestCataloguePrinterFiles::fullScreenLayersComeBack_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("suffix");
    // For each format (and each layout of "cxdlp"), the catalogue's
    // largest screen that takes it: the widest rows and farthest
    // coordinates its encoding must hold.
    struct Largest
    {
        QString machineType;
        qint64 pixels = 0;
    };
    std::map<QString, Largest> largest;
    for (const QString& type : cataloguePrinters()) {
        QVERIFY(selectPrinter_(type, QString(), false));
        const CurrentMachinePara* m = CurrentMachinePara::getInstance();
        const qint64 pixels = qint64(m->resolutionX) * m->resolutionY;
        for (const QString& suffix : suffixesOf(m->defaultSlicerExport + m->writeFileFormat)) {
            // Outlines have no pixels to encode.
            if (keptBy(suffix) == Kept::Outline)
                continue;
            const QString key = suffix == QLatin1String("cxdlp")
                                    ? suffix + QString::number(CxDlp::getInstance()->layoutVersion)
                                    : suffix;
            Largest& l = largest[key];
            if (pixels > l.pixels)
                l = Largest{type, pixels};
        }
    }
    for (const auto& entry : largest)
        QTest::newRow(qPrintable(entry.first + ' ' + entry.second.machineType))
            << entry.second.machineType << entry.first.left(entry.first.indexOf(QRegularExpression("[0-9]*$")));
}

// Two generated layers of the printer's whole screen, not a coarse grid,
// open with every pixel lit as it was; the file holds the scene's previews.
void TestCataloguePrinterFiles::fullScreenLayersComeBack()
{
    QFETCH(QString, machineType);
    QFETCH(QString, suffix);
    QVERIFY(selectPrinter_(machineType, QString(), false));
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const int width = m->resolutionX, height = m->resolutionY;
    LayerSourceDouble source(2, width, height);
    source.picture = scenePicture();
    m->layerHeight = source.layerHeight;
    // The generated layers are no slicer's: nothing mirrors them for the
    // printer, so none is undone. The scan rows cover the mirror.
    m->projectType = QStringLiteral("Normal");
    SliceFileFormat::setLayerSource(&source);
    scene.preview->editPrintSummary([&](PrintSummary& s) {
        s.totalLayer = source.layers;
        s.layerHeight = source.layerHeight;
        s.normalExposureTime = m->normalExposureTime;
        s.bottomLayerExposureTime = m->bottomLayerExposureTime;
        s.bottomLayerCount = m->bottomLayerCount;
    });
    const QString path = written.filePath(QStringLiteral("whole screen.") + suffix);
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    QVERIFY(loader);
    const int saved = loader->save(path);
    SliceFileFormat::setLayerSource(nullptr);
    QVERIFY2(saved == 0, qPrintable(loader->errorText));
    const QString missing = previewsMissing(suffix, path, source.picture);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(loader->load(path, nullptr), 0);
    std::unique_ptr<Model> opened(static_cast<Model*>(loader->result));
    loader->result = nullptr;
    QSize size;
    loader->getLayerImageSizeSlot(size);
    QCOMPARE(size, QSize(width, height));
    for (int i = 0; i < source.layers; ++i) {
        const std::vector<uint16_t> want = source.image(i);
        QVector<unsigned char> got;
        loader->getLayerImageDataSlot(i, got);
        QCOMPARE(got.size(), width * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int grey = want[size_t(y) * size_t(width) + size_t(x)];
                if (lit(got[y * width + x]) != lit(grey))
                    QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2,%3: %4, the layer's %5")
                                         .arg(i).arg(x).arg(y).arg(got[y * width + x]).arg(grey)));
            }
    }
}

void TestCataloguePrinterFiles::cancelledSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("before");
    for (const QString& type : cataloguePrinters()) {
        QVERIFY(selectPrinter_(type));
        const CurrentMachinePara* m = CurrentMachinePara::getInstance();
        for (const QString& suffix : suffixesOf(m->defaultSlicerExport + m->writeFileFormat)) {
            // Outlines are cut from the scene, not rendered as layers.
            if (keptBy(suffix) == Kept::Outline)
                continue;
            QTest::newRow(qPrintable(type + ' ' + suffix + ", over a file")) << type << suffix << QByteArray("an older print");
            QTest::newRow(qPrintable(type + ' ' + suffix + ", new")) << type << suffix << QByteArray();
        }
    }
}

// A save stopped half-way leaves what stood at the target, or nothing
// where nothing stood, and no partial file beside it.
void TestCataloguePrinterFiles::cancelledSaveLeavesNoFile()
{
    QFETCH(QString, machineType);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, before);
    QVERIFY(selectPrinter_(machineType));
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    LayerSourceDouble source(40, m->resolutionX, m->resolutionY);
    source.picture = scenePicture();
    m->layerHeight = source.layerHeight;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stopped.") + suffix);
    if (!before.isNull())
        QVERIFY(writeFile(path, before));
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    QVERIFY(loader);
    loader->cancelRequested = false;
    source.onRender = [loader](int layer) {
        if (layer == 4)
            loader->cancelRequested = true;
    };
    SliceFileFormat::setLayerSource(&source);
    const int saved = loader->save(path);
    SliceFileFormat::setLayerSource(nullptr);
    const bool cancelled = loader->cancelRequested;
    loader->cancelRequested = false;
    QVERIFY2(cancelled, "the save never reached the fifth layer");
    QVERIFY2(saved >= 0 || saved == MeshLoaderBase::errOwnMessage, qPrintable(loader->errorText));
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(left, before.isNull() ? QStringList() : QStringList{QFileInfo(path).fileName()});
    if (!before.isNull())
        QCOMPARE(readFile(path), before);
}

void TestCataloguePrinterFiles::targetsAsUsersPointThem_data()
{
    SaveTargetCases::addRows();
}

// Each of the catalogue's formats, written over a link, a read-only file or
// into a folder that takes none, as a user without the super-user's
// rights: a link keeps pointing at its file, which opens with the layers;
// a target that may not be replaced stays as it was, with nothing beside it.
void TestCataloguePrinterFiles::targetsAsUsersPointThem()
{
    const struct
    {
        const char* machineType;
        const char* suffix;
    } formats[] = {{"ELEGOO MARS 3", "goo"}, {"ZIDUV-ONE", "cxdlp"}, {"ZIDUV-MAGE", "cxdlp"},
                   {"Default", "vxr"},       {"Default", "zip"}};
    {
        ActingAsNobody nobody;
        if (!nobody.acting())
            QSKIP("this process cannot act as a user without the super-user's rights");
    }
    // The archive's pictures are staged where the user may write.
    QVERIFY(QFile::setPermissions(staging.path(), QFileDevice::Permissions(0x7777)));
    for (const auto& f : formats) {
        const QString suffix = QString::fromLatin1(f.suffix);
        QVERIFY(selectPrinter_(QString::fromLatin1(f.machineType)));
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        LayerSourceDouble source(3, m->resolutionX, m->resolutionY);
        source.picture = scenePicture();
        m->layerHeight = source.layerHeight;
        SliceFileFormat::setLayerSource(&source);
        const auto save = [](const QString& path) {
            MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
            return loader && loader->save(path) == 0;
        };
        const auto opens = [&source, &suffix, this](const QByteArray& bytes) {
            const QString copy = written.filePath(QStringLiteral("pointed.") + suffix);
            MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(copy);
            if (!writeFile(copy, bytes) || !loader || loader->load(copy, nullptr) != 0)
                return false;
            delete static_cast<Model*>(loader->result);
            loader->result = nullptr;
            int layers = 0;
            loader->paintPreviewLayerCnt(layers);
            return layers == source.layers;
        };
        SaveTargetCases::checkWritten(save, opens, suffix);
        SliceFileFormat::setLayerSource(nullptr);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestCataloguePrinterFiles::refusedTargetsSayWhy_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("suffix");
    // Inside a fresh folder that holds a folder "taken.SUFFIX" and a file
    // "plain".
    QTest::addColumn<QString>("target");
    // Empty when the file is written.
    QTest::addColumn<QString>("reason");
    // The temporary folders' file system: most take names of 255 bytes.
    long longest = ::pathconf(QFile::encodeName(QDir::tempPath()).constData(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    for (const QString& type : cataloguePrinters()) {
        QVERIFY(selectPrinter_(type));
        const CurrentMachinePara* m = CurrentMachinePara::getInstance();
        for (const QString& suffix : suffixesOf(m->defaultSlicerExport + m->writeFileFormat)) {
            const QString row = type + ' ' + suffix + ", ";
            const QString dotted = '.' + suffix;
            const QString longestName = QString(int(longest) - dotted.size(), 'p') + dotted;
            QTest::newRow(qPrintable(row + "a name as long as the folder takes")) << type << suffix << longestName
                                                                                 << QString();
            QTest::newRow(qPrintable(row + "a byte longer")) << type << suffix << 'p' + longestName << "is too long";
            // Three bytes a letter: a third as many letters as the folder
            // takes bytes.
            QTest::newRow(qPrintable(row + "a short name in many bytes"))
                << type << suffix << QString(int(longest) / 3 + 1, QChar(0x6A21)) + dotted << "is too long";
            QTest::newRow(qPrintable(row + "the name of a folder")) << type << suffix << "taken" + dotted
                                                                   << "is a folder";
            QTest::newRow(qPrintable(row + "a file where the folder would be"))
                << type << suffix << "plain/plate" + dotted << "is a file, not a folder";
            // A zip image makes the folder it is written to.
            if (suffix != QLatin1String("zip"))
                QTest::newRow(qPrintable(row + "a folder that is not there"))
                    << type << suffix << "gone/plate" + dotted << "does not exist";
        }
    }
}

// Saved as the window and the console ask for it: a target the folder
// takes is written and opens; one that cannot be written fails with a
// message that says what stands in the way (a name longer than the folder
// takes, counted in bytes as the file system counts them, a folder of the
// name, a missing folder) and leaves the folder as it was.
void TestCataloguePrinterFiles::refusedTargetsSayWhy()
{
    QFETCH(QString, machineType);
    QFETCH(QString, suffix);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QVERIFY(selectPrinter_(machineType));
    SlicedScan& s = slicedForPrinter_();
    if (!s.job)
        QSKIP("the scan is not installed");
    QTemporaryDir folder;
    const QString taken = QStringLiteral("taken.") + suffix;
    QVERIFY(QDir(folder.path()).mkdir(taken));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("plain")), "a note"));
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString path = folder.filePath(target);
    const FileRequestOutcome outcome = saveAsAsked_(s, path);
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (reason.isEmpty()) {
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText));
        QStringList expected = QStringList(before) << QFileInfo(path).fileName();
        expected.sort();
        QCOMPARE(left, expected);
        const QString wrong = opensAsSliced_(s, path, suffix);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        return;
    }
    QVERIFY(outcome.resultCode < 0);
    QVERIFY2(outcome.errorText.contains(reason), qPrintable(outcome.errorText));
    QCOMPARE(left, before);
    QVERIFY(QDir(folder.filePath(taken)).isEmpty());
    QCOMPARE(readFile(folder.filePath(QStringLiteral("plain"))), QByteArray("a note"));
}

bool TestCataloguePrinterFiles::selectPrinter_(const QString& machineType, const QString& profile, bool coarse)
{
    ConfigSet* store = ConfigSet::getInstance();
    if (!store->findMachineConfByType(machineType))
        return false;
    if (!created.contains(machineType)) {
        store->createMachineConfig(machineType, machineType);
        created << machineType;
    }
    store->changedMachine(machineType);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    if (m->machineType != machineType)
        return false;
    if (!profile.isEmpty())
        m->switchCurrentProfile(profile);
    CxDlp::getInstance()->onMachineTypeChanged();
    if (!coarse)
        return true;
    const QSize grid = coarseGrid(m->resolutionX, m->resolutionY);
    m->resolutionX = grid.width();
    m->resolutionY = grid.height();
    // The scan's layers, not the profile's: a hundred of them.
    m->layerHeight = SlicedScan::layerHeight;
    return true;
}

SlicedScan& TestCataloguePrinterFiles::slicedForPrinter_(const QString& scan)
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const QString key = QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(scan).arg(m->resolutionX).arg(m->resolutionY).arg(m->machineWidth).arg(m->machineDepth);
    std::unique_ptr<SlicedScan>& s = slices[key];
    if (!s) {
        s = std::make_unique<SlicedScan>();
        s->slice(scan, m->resolutionX, m->resolutionY, m->machineWidth, m->machineDepth);
    }
    return *s;
}

int TestCataloguePrinterFiles::save_(SlicedScan& s, const QString& path)
{
    SliceFileFormat::setLayerSource(s.source.get());
    // The summary a slicing run on this printer leaves for the preview.
    const PrintSummary run = s.job->runSummary();
    scene.preview->editPrintSummary([&run](PrintSummary& summary) { summary = run; });
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    if (!loader)
        return -1;
    const int saved = loader->save(path);
    if (saved != 0)
        qWarning("%s", qPrintable(loader->errorText));
    return saved;
}

FileRequestOutcome TestCataloguePrinterFiles::saveAsAsked_(SlicedScan& s, const QString& path)
{
    qRegisterMetaType<FileRequestOutcome>();
    SliceFileFormat::setLayerSource(s.source.get());
    const PrintSummary run = s.job->runSummary();
    scene.preview->editPrintSummary([&run](PrintSummary& summary) { summary = run; });
    SliceFileFormat::captureForSave(path);
    MeshLoaderProxy* registry = MeshLoaderProxy::getInstance();
    QSignalSpy finished(registry, &MeshLoaderProxy::requestFinished);
    FileRequestOutcome outcome;
    outcome.resultCode = MeshLoaderBase::errOpen;
    if (registry->save(path, false, true, registry->newTicket()) >= 0 && !finished.isEmpty())
        outcome = finished.last().at(0).value<FileRequestOutcome>();
    return outcome;
}

QString TestCataloguePrinterFiles::opensAsSliced_(SlicedScan& s, const QString& path, const QString& suffix)
{
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    if (!loader)
        return QStringLiteral("no reader for %1").arg(path);
    const PrintSummary sliced = scene.preview->printSummary();
    scene.preview->resetPrintInfo();
    if (loader->load(path, nullptr) != 0)
        return QStringLiteral("%1 did not open: %2").arg(path, loader->errorText);
    QString wrong = keptBy(suffix) == Kept::Area ? printDiffers_(s, sliced, scene.preview->printSummary(), suffix) : QString();
    if (wrong.isEmpty())
        wrong = layersDiffer_(*loader, s, suffix);
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
    return wrong;
}

QString TestCataloguePrinterFiles::printDiffers_(SlicedScan& s, const PrintSummary& sliced, const PrintSummary& opened,
                                                 const QString& suffix)
{
    if (opened.totalLayer != s.job->layerCount() || std::fabs(opened.layerHeight - SlicedScan::layerHeight) > 1e-4)
        return QStringLiteral("%1 layers of %2 mm opened, %3 of %4 mm sliced")
            .arg(opened.totalLayer).arg(opened.layerHeight).arg(s.job->layerCount()).arg(SlicedScan::layerHeight);
    if (std::fabs(opened.normalExposureTime - sliced.normalExposureTime) > 1e-3
        || std::fabs(opened.bottomLayerExposureTime - sliced.bottomLayerExposureTime) > 1e-3
        || opened.bottomLayerCount != sliced.bottomLayerCount)
        return QStringLiteral("exposures %1 s, %2 s bottom on %3 layers opened, %4 s, %5 s on %6 sliced")
            .arg(opened.normalExposureTime).arg(opened.bottomLayerExposureTime).arg(opened.bottomLayerCount)
            .arg(sliced.normalExposureTime).arg(sliced.bottomLayerExposureTime).arg(sliced.bottomLayerCount);
    // With the layers' size, the plate gives the pixel's.
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    if (std::fabs(opened.plateSizeX - m->machineWidth) > 1e-3 || std::fabs(opened.plateSizeY - m->machineDepth) > 1e-3)
        return QStringLiteral("a plate of %1 x %2 mm opened, %3 x %4 mm sliced")
            .arg(opened.plateSizeX).arg(opened.plateSizeY).arg(m->machineWidth).arg(m->machineDepth);
    if (std::fabs(opened.printTimeSeconds - sliced.printTimeSeconds) > printTimeTolerance(suffix, opened.totalLayer))
        return QStringLiteral("%1 s to print opened, %2 s sliced").arg(opened.printTimeSeconds).arg(sliced.printTimeSeconds);
    if (std::fabs(opened.volume - sliced.volume) > 0.005 * sliced.volume)
        return QStringLiteral("%1 ml opened, %2 ml sliced").arg(opened.volume).arg(sliced.volume);
    return QString();
}

QString TestCataloguePrinterFiles::layersDiffer_(MeshLoaderBase& loader, SlicedScan& s, const QString& suffix)
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const bool mirrorUndone = !keepsPrinterMirror(suffix) || m->projectType != QLatin1String("LCD_mirror");
    double greys = 0;
    return openedLayersDiffer(loader, s, QSize(m->resolutionX, m->resolutionY), m->antiAliasLevel, keptBy(suffix),
                              mirrorUndone, programGreyStep, &greys);
}

QTEST_MAIN(TestCataloguePrinterFiles)
#include "tst_CataloguePrinterFiles.moc"
