/*
 * Slices one sphere into 30 layers, saves it through the slice-file writers and compares what
 * comes back, pixel by pixel, with what the slicing job renders for the same layer. Some tests
 * read the file with a separate probe or as an unpacked archive, others load it again through the
 * format under test. The slicing is done once in initTestCase and shared by the tests, as are the
 * temporary folder, the machine settings and the format singletons. A test that changes the
 * settings therefore affects those that run after it. The last test walks the format registry and
 * looks up in a table how much of the grey each suffix keeps.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "formats/CWSMesh.h"
#include "formats/CxDlp.h"
#include "formats/QdtConverter.h"
#include "formats/CwsGcode.h"
#include "formats/WowMesh.h"
#include "formats/ZelDlp.h"
#include "formats/ZipImageArchive.h"
#include "formats/ZipImageGcode.h"
#include "formats/ZipSlicerImage.h"
#include "io/MeshLoaderProxy.h"
#include "settings/CurrentMachinePara.h"
#include "support/ZipImageChecks.h"
#include "support/SliceFileProbe.h"
#include "support/SlicedSphere.h"
#include "support/StoredGreys.h"

#include <iterator>

namespace {
// How a slice file gives its layers back: every grey, seven bits of it, one
// of 125 levels, lit or not, the section's outline; or not at all, left as
// a folder of pictures.
enum class Greys { Exact, Even, Levels, Lit, Outline, Folder };

struct RoundTrip
{
    const char* suffix;
    // Picks the rule layerDiffers_ compares by; Folder ends the round trip before anything is
    // loaded.
    Greys greys;
    // False leaves out the checks of both exposure times and of the bottom layer count after
    // loading.
    bool exposures;
    // The printer the file is made for, where the format asks for one.
    const char* machineType = "";
};

// One row for each suffix the registry hands to a slice-file format.
const RoundTrip roundTrips[] = {
    {"zeldlp", Greys::Lit, true},
    {"lumora", Greys::Lit, true},
    {"vxr", Greys::Even, true},
    {"phz", Greys::Levels, true},
    {"fdg", Greys::Levels, true},
    {"gf", Greys::Even, true},
    {"zip", Greys::Exact, true},
    {"zip_raw_png", Greys::Folder, false},
    {"zip_raw_png_32b", Greys::Folder, false},
    {"zip_raw_svg", Greys::Folder, false},
    {"zip_raw_svg_png", Greys::Folder, false},
    {"zip_raw_area_png", Greys::Folder, false},
    {"cws", Greys::Exact, true},
    {"slc", Greys::Outline, false},
    {"qdt", Greys::Outline, false},
    {"wow", Greys::Lit, false},
    {"fhd", Greys::Exact, false},
    {"cxdlp", Greys::Exact, true, "ZIDUV-ONE"},
    {"cxdlpv4", Greys::Even, true, "ZIDUV-MAGE PRO"},
    {"lumoras", Greys::Lit, true},
    {"goo", Greys::Exact, true},
    {"prz", Greys::Exact, true},
};
} // namespace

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
    void everyRegisteredFormatRoundTrips_data();
    void everyRegisteredFormatRoundTrips();

private:
    // The grey expected from a ZelDlp file once it is opened again, for a slicer grey of 0 to 255.
    static int storedGrey(const QString& suffix, int grey);
    // The print values every save of the sphere writes.
    void setPrintSummary_();
    // Returns the writer's own code, 0 for success, and leaves the check to the caller, which has
    // settings to put back first.
    int saveForRoundTrip_(const QString& path);
    static QString layerDiffers_(Greys greys, const short* samples, const QVector<unsigned char>& got);
    // Empty when the newest staging folder holds the print's G-code and,
    // unless the variant draws SVG only, the slicer's layers as PNG.
    QString rawFolderDiffers_(const QString& suffix);

    // Holds the saved files and the staging folders, which rawFolderDiffers_ searches for by name;
    // it is deleted with the test object.
    QTemporaryDir dir;
    SlicedSphere sphere;
};

// Qt Test runs this once before the other slots. The 30 layers checked here are the count that the
// loops, the print summary and the height checks below are written for.
void TestSlicedSceneFiles::initTestCase()
{
    QdtConverter::setLibraryPath(QStringLiteral(CONTOURPACK_LIBRARY_PATH));
    sphere.setUp();
    QVERIFY(sphere.job->sliceDataValid);
    QCOMPARE(sphere.job->layerCount(), 30);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // The picture archive test needs in-between greys: it wants more than 100 samples that are
    // neither 0 nor 255.
    m->bAntiAliasing = true;
    m->antiAliasLevel = 1;
    setPrintSummary_();
}

void TestSlicedSceneFiles::everyGenerationHoldsTheSlicedImages_data()
{
    QTest::addColumn<QString>("suffix");
    for (const char* s : {"zeldlp", "vxr", "phz", "fdg", "gf"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

// Nothing here sets a resolution, so the save has to find 200 x 120 in the shared machine
// settings. That is one reason why the next test puts those numbers back after its wide save.
void TestSlicedSceneFiles::everyGenerationHoldsTheSlicedImages()
{
    QFETCH(QString, suffix);
    const QString path = dir.filePath(QStringLiteral("sphere.") + suffix);
    QCOMPARE(ZelDlp::getInstance()->save(path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    QCOMPARE(p.layerCount(), 30);
    // The probe is asked for lit or unlit pixels in zeldlp files, so 1 is expected there, where
    // the same pixel gives 255 once the format itself has loaded the file.
    const bool grey = suffix != QLatin1String("zeldlp");
    int lit = 0;
    for (int i = 0; i < 30; ++i) {
        // The job hands out the pointer; the test asks again for each layer and does not free it.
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
    // Without this, blank layers compared with blank pictures would pass the loop.
    QVERIFY(lit > 1000);
}

// Integer division does the rounding down that the formats do. For phz and fdg, grey 200 becomes
// level 200 * 124 / 255 = 97 and comes back as 97 * 255 / 124 = 199, while 255 becomes level 124
// and comes back whole. The remaining suffixes lose the lowest bit: 201 comes back as 200 and 255
// as 254.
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
    // The size is changed for the save only. With 200 x 120 back in place before the load, the
    // 4096 x 24 pictures of the wide row can't get their size from the settings.
    m->resolutionX = width;
    m->resolutionY = height;
    const QString path = dir.filePath(QStringLiteral("opened%1.").arg(width) + suffix);
    QCOMPARE(ZelDlp::getInstance()->save(path), 0);
    m->resolutionX = 200;
    m->resolutionY = 120;
    // Cleared so that the print values checked below come from the file and are not left over from
    // the save.
    sphere.scene.preview->resetPrintInfo();
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(path, nullptr), 0);
    // Only the row 4096 pixels wide may be reported as protected; the plain vxr row must not be.
    QCOMPARE(format->opened.protectedGeneration, width == 4096);
    const PrintSummary s = sphere.scene.preview->printSummary();
    // Compared as float because 0.4 has no exact binary form and loses digits if stored in single
    // precision; 2 and 20 survive that unchanged.
    QCOMPARE(float(s.layerHeight), 0.4f);
    QCOMPARE(s.totalLayer, 30);
    QCOMPARE(s.normalExposureTime, 2.0);
    QCOMPARE(s.bottomLayerExposureTime, 20.0);
    QCOMPARE(float(s.printHeight), 30 * 0.4f);
    int lit = 0;
    for (int i = 0; i < 30; ++i) {
        short* samples = nullptr;
        // The same slices are rendered at the row's own size, so the wide row is compared with a
        // 4096 x 24 rendering.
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
    // The load leaves a model that the test has to delete. The format is a singleton, so the
    // pointer is cleared too, or it would dangle into the next row.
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
    // Both are shared instances, and the cast to the base type lets one test body drive either of
    // them.
    ZipSlicerImage* format = cws ? static_cast<ZipSlicerImage*>(CWSMesh::getInstance()) : ZipSlicerImage::getInstance();
    format->stagingBase = dir.filePath(QStringLiteral("staging"));
    const QString path = dir.filePath(cws ? QStringLiteral("sphere.cws") : QStringLiteral("sphere.zip"));
    QCOMPARE(format->save(path), 0);
    QString listing;
    // The archive is checked by two readers: the helper, whose listing becomes the failure text,
    // and then the program's own extraction.
    QVERIFY2(ZipImageChecks::unzipAccepts(path, &listing), qPrintable(listing));
    QTemporaryDir out;
    QString error;
    QVERIFY2(ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), &error), qPrintable(error));
    int lit = 0;
    for (int i = 0; i < 30; ++i) {
        const QString name = cws ? CwsGcode::pictureName(i) : ZipImageGcode::pngName(i, 0);
        // A missing or unreadable picture gives a null image, whose size of 0 x 0 fails the next
        // check before any pixel is read.
        const QImage image(QDir(out.path()).filePath(name));
        QCOMPARE(image.size(), QSize(200, 120));
        short* samples = nullptr;
        QCOMPARE(sphere.job->getLayerImage(i, &samples, 200, 120, 7, true), 0);
        for (int k = 0; k < 200 * 120; ++k) {
            // Reads one byte per pixel with no conversion, so the archive's pictures must be 8
            // bits deep. Index 4321 is row 21, column 121.
            const int want = samples[k] & 0xFF, got = image.constScanLine(k / 200)[k % 200];
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3, wanted %4").arg(i).arg(k).arg(got).arg(want)));
            // Counts only the in-between greys, since a picture reduced to black and white must
            // not pass.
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
    // One instance serves both suffixes, and the suffix of the path decides how much grey is kept.
    WowMesh* wow = WowMesh::getInstance();
    QCOMPARE(wow->save(path), 0);
    QCOMPARE(wow->load(path, nullptr), 0);
    // The model is not needed for the layer pictures, which are still read from the format after
    // it is gone.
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
            // wow keeps lit or unlit, so 127 gives 0 and 128 gives 255; fhd keeps the grey, with
            // larger samples cut to 255.
            const int want = suffix == QLatin1String("wow") ? (g > 127 ? 255 : 0) : std::min(g, 255);
            if (got[k] != want)
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3, wanted %4").arg(i).arg(k).arg(got[k]).arg(want)));
            lit += got[k] > 0;
        }
    }
    QVERIFY(lit > 1000);
}

// Rows come from the registry and not from the table, so a newly registered slice-file suffix gets
// a row at once and fails until roundTrips knows it. The cast passes over loaders that are not
// slice-file formats, and the set keeps a suffix listed by two loaders from running twice.
void TestSlicedSceneFiles::everyRegisteredFormatRoundTrips_data()
{
    QTest::addColumn<QString>("suffix");
    QSet<QString> seen;
    for (MeshLoaderBase* loader : MeshLoaderProxy::getInstance()->loaders())
        if (dynamic_cast<SliceFileFormat*>(loader))
            for (const QString& suffix : loader->suffixList)
                if (!seen.contains(suffix)) {
                    seen.insert(suffix);
                    QTest::newRow(qPrintable(suffix)) << suffix;
                }
    // The other direction: a suffix that drops out of the registry leaves fewer names than the
    // table has rows.
    QVERIFY(seen.size() >= int(std::size(roundTrips)));
}

// Each suffix the registry hands to a slice-file format, saved through the
// registry's choice of writer and opened through its choice of reader: the
// layers come back as that format keeps them, with the layer height, the
// layer count and, where the format holds them, the exposures.
void TestSlicedSceneFiles::everyRegisteredFormatRoundTrips()
{
    QFETCH(QString, suffix);
    const RoundTrip* kept = nullptr;
    for (const RoundTrip& r : roundTrips)
        if (suffix == QLatin1String(r.suffix))
            kept = &r;
    QVERIFY2(kept, "a slice format the registry knows has no round trip here");
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // Kept so that the row's printer is in force for the save alone; the load runs with the former
    // one.
    const QString machineType = m->machineType;
    const bool familyPrinter = m->isZIDUV;
    m->machineType = QString::fromLatin1(kept->machineType);
    // The flag goes with the name: it is set just for the rows that name a printer.
    m->isZIDUV = !m->machineType.isEmpty();
    // The format is told by hand after the fields change, here and again once they are put back.
    CxDlp::getInstance()->onMachineTypeChanged();
    const QString path = dir.filePath(QStringLiteral("round trip.") + suffix);
    // The result is only held here and checked after the printer is restored. A failing check
    // returns from the function at once and would leave this row's printer to the following rows.
    const int saved = saveForRoundTrip_(path);
    m->machineType = machineType;
    m->isZIDUV = familyPrinter;
    CxDlp::getInstance()->onMachineTypeChanged();
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    QVERIFY2(saved == 0, qPrintable(loader->errorText));
    if (kept->greys == Greys::Folder) {
        // Left as the staging folder of layer pictures: nothing at the path.
        QVERIFY(!QFileInfo::exists(path));
        const QString wrong = rawFolderDiffers_(suffix);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // There is no file to load, so the folder's pictures stand for the whole round trip.
        return;
    }
    sphere.scene.preview->resetPrintInfo();
    QCOMPARE(loader->load(path, nullptr), 0);
    const PrintSummary s = sphere.scene.preview->printSummary();
    QCOMPARE(float(s.layerHeight), 0.4f);
    QCOMPARE(s.totalLayer, 30);
    if (kept->exposures) {
        QCOMPARE(s.normalExposureTime, 2.0);
        QCOMPARE(s.bottomLayerExposureTime, 20.0);
        QCOMPARE(s.bottomLayerCount, 3);
    }
    int count = 0;
    loader->paintPreviewLayerCnt(count);
    QCOMPARE(count, 30);
    float first = 0, last = 0;
    loader->paintPreviewGetIndexHeight(0, first);
    loader->paintPreviewGetIndexHeight(29, last);
    // Only the distance is checked, 29 steps of 0.4 or 11.6, so a format may count its heights
    // from the bottom or from the top of a layer.
    QCOMPARE(last - first, 29 * 0.4f);
    QSize size;
    loader->getLayerImageSizeSlot(size);
    QCOMPARE(size, QSize(200, 120));
    for (int i = 0; i < 30; ++i) {
        short* samples = nullptr;
        QCOMPARE(sphere.job->getLayerImage(i, &samples, 200, 120, 7, true), 0);
        QVector<unsigned char> got;
        loader->getLayerImageDataSlot(i, got);
        QCOMPARE(got.size(), 200 * 120);
        // An empty text means the layer matches; otherwise it names the first wrong pixel.
        const QString wrong = layerDiffers_(kept->greys, samples, got);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(i).arg(wrong)));
    }
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
}

// Needed again before each registry save, because the tests reset the summary and the loads fill
// it with what the file held.
void TestSlicedSceneFiles::setPrintSummary_()
{
    sphere.scene.preview->editPrintSummary([](PrintSummary& s) {
        s.layerHeight = 0.4;
        s.totalLayer = 30;
        s.normalExposureTime = 2;
        s.bottomLayerExposureTime = 20;
        s.bottomLayerCount = 3;
    });
}

// Sets everything a row depends on apart from the printer, so a row doesn't rely on what ran
// before it, and lets the registry choose the writer by path.
int TestSlicedSceneFiles::saveForRoundTrip_(const QString& path)
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = 200;
    m->resolutionY = 120;
    m->zipExportFormat = QStringLiteral("png");
    // Some formats write the print's figures, others the printer's: both agree.
    m->layerHeight = 0.4;
    m->normalExposureTime = 2;
    m->bottomLayerExposureTime = 20;
    m->bottomLayerCount = 3;
    setPrintSummary_();
    // The cast gives both list entries one type, which the braced list needs. With the staging
    // base inside the test's folder, rawFolderDiffers_ can find what a raw variant leaves behind.
    for (ZipSlicerImage* zip : {ZipSlicerImage::getInstance(), static_cast<ZipSlicerImage*>(CWSMesh::getInstance())})
        zip->stagingBase = dir.filePath(QStringLiteral("staging"));
    return MeshLoaderProxy::getInstance()->loaderForPath(path)->save(path);
}

QString TestSlicedSceneFiles::rawFolderDiffers_(const QString& suffix)
{
    // QDir::Time puts the latest change first, so the front entry is the folder of the save just
    // made and not that of an earlier row.
    const QFileInfoList folders =
        QDir(dir.path()).entryInfoList({QStringLiteral("staging*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
    if (folders.isEmpty())
        return QStringLiteral("no staging folder");
    const QDir folder(folders.front().filePath());
    if (!folder.exists(QStringLiteral("run.gcode")))
        return folder.path() + QStringLiteral(" holds no run.gcode");
    // Matches zip_raw_svg but not zip_raw_svg_png, whose pictures are checked below.
    if (suffix.endsWith(QLatin1String("svg")))
        return QString();
    for (int i = 0; i < 30; ++i) {
        // The variants may store deeper pictures; after the conversion each pixel is one byte, as
        // the copy below expects. A file that can't be read stays a null image and fails the size
        // check.
        const QImage image = QImage(folder.filePath(ZipImageGcode::pngName(i, 0))).convertToFormat(QImage::Format_Grayscale8);
        if (image.size() != QSize(200, 120))
            return QStringLiteral("layer %1 has no picture of the print's size").arg(i);
        short* samples = nullptr;
        if (sphere.job->getLayerImage(i, &samples, 200, 120, 7, true) != 0)
            return QStringLiteral("the slicer has no layer %1").arg(i);
        QVector<unsigned char> got(200 * 120);
        for (int k = 0; k < 200 * 120; ++k)
            got[k] = image.constScanLine(k / 200)[k % 200];
        const QString wrong = layerDiffers_(Greys::Exact, samples, got);
        if (!wrong.isEmpty())
            return QStringLiteral("layer %1: %2").arg(i).arg(wrong);
    }
    return QString();
}

// Empty when the layer read back is the slicer's as the format keeps it;
// else the first pixel that is not.
QString TestSlicedSceneFiles::layerDiffers_(Greys greys, const short* samples, const QVector<unsigned char>& got)
{
    // Takes 200 samples to a row, so this comparison is good for 200 x 120 layers only. Samples
    // above 255 count as 255.
    const auto grey = [&](int x, int y) { return std::min(int(samples[y * 200 + x]), 255); };
    int drawn = 0, lit = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const int g = grey(x, y), back = got[y * 200 + x];
            bool right = false;
            switch (greys) {
            case Greys::Exact:
                right = back == g;
                break;
            case Greys::Even:
                // The suffix names the rounding rule, not the file at hand: gf and cxdlpv4 rows
                // are judged by the vxr rule too, as fdg is by the phz rule below.
                right = StoredGreys::storedAsExpected(uint16_t(g), uint8_t(back), QStringLiteral("vxr"));
                break;
            case Greys::Levels:
                right = StoredGreys::storedAsExpected(uint16_t(g), uint8_t(back), QStringLiteral("phz"));
                break;
            case Greys::Lit:
                right = back == (g > 127 ? 255 : 0);
                break;
            // Only Outline gets here, because Folder rows return earlier and have their pictures
            // compared as Exact.
            default: {
                // An outline is drawn on the section's edge: lit pixels lie
                // next to a pixel of the other side.
                bool inside = false, outside = false;
                // Looks at the pixel and its neighbours, clipped to the picture: at x = 0 only
                // columns 0 and 1 are read.
                for (int v = std::max(y - 1, 0); v <= std::min(y + 1, 119); ++v)
                    for (int u = std::max(x - 1, 0); u <= std::min(x + 1, 199); ++u)
                        (grey(u, v) > 127 ? inside : outside) = true;
                // A dark pixel is accepted anywhere, but a drawn one must be 255 and have both lit
                // and unlit samples around it. A filled section fails at its first pixel with lit
                // samples all round.
                right = back == 0 || (back == 255 && inside && outside);
                break;
            }
            }
            if (!right)
                return QStringLiteral("pixel %1,%2 is %3 for grey %4").arg(x).arg(y).arg(back).arg(g);
            drawn += back > 0;
            lit += g > 127;
        }
    // Catches what the outline rule lets through: a blank picture for a layer with lit samples.
    // Only the presence of pixels is compared, since an outline has fewer of them than the
    // section.
    if ((lit > 0) != (drawn > 0))
        return QStringLiteral("%1 pixels drawn for %2 lit").arg(drawn).arg(lit);
    return QString();
}

// The class is declared in a .cpp file, so its generated meta-object code has to be included after
// it.
QTEST_MAIN(TestSlicedSceneFiles)
#include "tst_SlicedSceneFiles.moc"
