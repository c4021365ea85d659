/*
 * Drives the one ZipSlicerImage instance through save, load and copy on generated layers, then
 * reads the files back to check them. The slots share that instance, the machine values, the scene
 * and a temporary folder, so init puts back what the slots depend on and a slot that changes more
 * restores it itself. Outcomes show in the return code, in errorText and, for raw folders, in the
 * path sent by infoSig. Saves work in a folder at stagingBase, and many slots check that it is
 * gone afterwards.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include "common/PatientWaits.h"
#include "support/FileBytes.h"
#include "common/FileSizeLimit.h"
#include "common/SmallDisk.h"
#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "formats/ZipImageArchive.h"
#include "formats/ZipImageStaging.h"
#include "formats/ZipImageWriter.h"
#include "formats/ZipSlicerImage.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "io/MeshLoaderBase.h"
#include "support/SlicedScene.h"
#include "support/RsvgRender.h"
#include "support/ZipImageChecks.h"
#include "core/ViewStatePort.h"

#include <memory>

using FileBytes::contentOrMissing;

namespace {
// Any failure gives empty text. A check that something is absent would then pass by itself, so
// callers pair it with a check for text that must be there.
QString unpackedGcode(const QString& archive)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(QStringLiteral("run.gcode")))
        return QString();
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll());
}

// Entry names are written exactly as given, including names that climb out of the folder, which
// the refusal checks need.
bool buildArchive(const QString& path, const QVector<QPair<QString, QByteArray>>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& e : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first)))
            return false;
        f.write(e.second);
        f.close();
    }
    zip.close();
    // The archive's directory is written by close, so the error code is read after it.
    return zip.getZipError() == ZIP_OK;
}

// The generated layers together with the outline of the rectangle each
// lights fully, in millimetres on the 96 x 60 mm plate of 48 x 30 pixels.
class OutlinedLayerSource : public LayerSourceDouble
{
public:
    // The sizes have to agree with litRect and layerSections, which use 48 and 30 as plain
    // numbers.
    OutlinedLayerSource() : LayerSourceDouble(6, 48, 30) {}

    // For layer 0 this gives left 6, right 40, top 6 and a last row of 25; for layer 5 it gives 6,
    // 38, 7 and 25. The six layers differ from one another, so a picture delivered for the wrong
    // layer is noticed.
    static QRect litRect(int layer)
    {
        const int left = 48 / 8 + layer % 5, right = 48 - 48 / 6 - layer % 3;
        const int top = 30 / 5 + layer % 4, bottom = 30 - 30 / 7;
        return QRect(QPoint(left, top), QPoint(right, bottom - 1));
    }

    // The output is emptied before the failure is reported, so nothing of an earlier layer is left
    // in it.
    bool layerSections(int index, LayerSections& out) override
    {
        out = LayerSections();
        if (index == failingLayer)
            return false;
        const QRect r = litRect(index);
        // Pixel edges turn into plate millimetres at two a pixel, with y pointing up: edge 24 is 0
        // mm across and edge 15 is 0 mm up. QRect names the last pixel inside, so the corners
        // below add 1 to right() and bottom() to reach its far edge.
        auto mm = [](int x, int y) { return QVector2D(float(x * 2 - 48), float(30 - y * 2)); };
        // Counter-clockwise on the plate, first point repeated.
        out.models.push_back({mm(r.left(), r.bottom() + 1), mm(r.right() + 1, r.bottom() + 1),
                              mm(r.right() + 1, r.top()), mm(r.left(), r.top()), mm(r.left(), r.bottom() + 1)});
        return true;
    }
};

// Where the light of layer `layer` falls in width x height bytes (x run
// backwards when mirrored).
bool showsLitRect(const uint8_t* grey, int layer, bool mirrored, QString* why)
{
    const QRect r = OutlinedLayerSource::litRect(layer);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 48; ++x) {
            // In a mirrored picture column x shows what belongs at 47 - x, so column 0 is compared
            // with column 47 of the rectangle.
            const int want = r.contains(mirrored ? 47 - x : x, y) ? 255 : 0;
            // Edges drawn from outlines may be off by rounding; two grey steps are let through.
            // The first pixel beyond that ends the search and is named in why.
            if (std::abs(int(grey[y * 48 + x]) - want) > 2) {
                *why = QStringLiteral("layer %1 pixel %2,%3: %4").arg(layer).arg(x).arg(y).arg(grey[y * 48 + x]);
                return false;
            }
        }
    return true;
}

// Makes a PNG of a single grey value in memory, ready to be used as an archive entry.
QByteArray greyPng(int width, int height, uint8_t value)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(value);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// Zip image slice files written from a slicing result and opened again:
// the archive, its pictures and G-code, the preview of an opened file, the
// copy of an opened file and the refusal of hostile archives.
class TestZipSlicerImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedArchiveHoldsPicturesAndGcode();
    void savedArchiveHoldsTheScenePreviews();
    void saveWritesWhatWasAskedFor();
    void openedFileServesTheSameLayers();
    void mirroredPrinterPicturesFlipBack();
    void rawFolderIsHandedBack_data();
    void rawFolderIsHandedBack();
    void svgVariantsSaveAndOpen_data();
    void svgVariantsSaveAndOpen();
    void displayCorrectionReachesTheRenderer_data();
    void displayCorrectionReachesTheRenderer();
    void unrenderableLayerLeavesAGap();
    void failedArchiveKeepsOlderFile();
    void cancelWritesNoArchive();
    void slicingThatEndsShortWritesNoFile_data();
    void slicingThatEndsShortWritesNoFile();
    void fullDiskIsNamed_data();
    void fullDiskIsNamed();
    void stagingFolderOfARecentSaveIsKept();
    void stagingFolderOfAKilledSaveGoesWithTheNextSave();
    void stagingFolderLivesInTheCache();
    void copyRewritesTheOpenedFile();
    void openedFolderGoesWithTheProgram();
    void hostileArchiveIsRefusedAndLeavesNothingBeside();
    void oversizedLayersAreRefused();
    void layerPictureOfAnotherSizeIsRefusedUndecoded();
    void gcodeLargerThanAnyPrinterNeedsIsRefused();
    void layerIndexForHeight_data();
    void layerIndexForHeight();
    void indexHeightQueries();
    void twoPicturesOfOneLayer();
    void textWhereANumberBelongsIsRefused_data();
    void textWhereANumberBelongsIsRefused();
    void previewPictures();

private:
    int save(const QString& name, QString* pathOut = nullptr);
    int loadFile(const QString& path);

    SlicedScene scene;
    QTemporaryDir dir;
    // Points at the layer source the scene handed out last. Both slice and install replace it, so
    // the pointer has to be taken anew after either call.
    LayerSourceDouble* source = nullptr;
    ZipSlicerImage* zip = nullptr;
};

void TestZipSlicerImage::initTestCase()
{
    scene.setUp();
    zip = ZipSlicerImage::getInstance();
    SlicedScene::registerFormat(zip);
    // Moves the working folder into the home folder of the tests, where the checks for its absence
    // cannot meet a folder of a real save.
    zip->stagingBase = scene.home.filePath(QStringLiteral("zipTmpDir"));
}

void TestZipSlicerImage::init()
{
    scene.resetLightOffPrinter(QStringLiteral("Test Printer"));
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // With png and a name that ends in plain .zip, a save writes PNG layers; the slots for SVG and
    // raw output choose by the ending of the file name.
    m->zipExportFormat = QStringLiteral("png");
    m->startGcode = QStringLiteral("G28\nG1 Z{machine_height}");
    m->layerGcode = QStringLiteral("M6054 {formatImage:4}\nG0 Z{rise_pos} F{rise_speed}\n"
                                   "G0 Z{fall_pos} F{fall_speed}\nG4 P{exposure_time}");
    m->endGcode = QStringLiteral("M18");
    // Six layers on 48 x 30 pixels. The expected sizes, picture names and G-code heights in the
    // slots below follow from these numbers.
    source = &scene.slice(6, 48, 30);
    // The flag stays set after a cancelled save, and the save helper does not clear it. Without
    // this line the slots after the cancelling one would stop early as well.
    zip->cancelRequested = false;
    zip->errorText.clear();
    // One slot lowers the limits to provoke a refusal; each slot starts from the usual ones again.
    zip->unpackLimits = ZipSlicerImage::sliceFileLimits();
}

void TestZipSlicerImage::cleanup()
{
    // Clears only the flag. The unpacked folder of the last opened file stays until the instance
    // lets it go.
    zip->holdsOpenedFile = false;
}

// Returns the save's own code and hands out the full path even when the save fails, so that a slot
// can check what is or is not there.
int TestZipSlicerImage::save(const QString& name, QString* pathOut)
{
    const QString path = dir.filePath(name);
    if (pathOut)
        *pathOut = path;
    return zip->save(path);
}

int TestZipSlicerImage::loadFile(const QString& path)
{
    zip->cancelRequested = false;
    const int code = zip->load(path, nullptr);
    // A load leaves its model in result for the caller to delete. After a refusal the pointer may
    // be null, which delete accepts, and clearing it keeps the next load from meeting a stale
    // pointer.
    delete static_cast<Model*>(zip->result);
    zip->result = nullptr;
    return code;
}

// The previews are staged in the working folder, which goes while the
// layers are still being made: they must be in the archive by then.
void TestZipSlicerImage::savedArchiveHoldsTheScenePreviews()
{
    source->showBlockInScene();
    QString path;
    // The code is kept in a variable so that the picture is taken off the source before a failed
    // check can leave the slot.
    const int code = save(QStringLiteral("previews.zip"), &path);
    source->picture = QImage();
    QCOMPARE(code, 0);
    // The archive below is read after its working folder has gone, so the previews found in it
    // cannot come from there.
    QVERIFY(!QFile::exists(zip->stagingBase));
    QTemporaryDir out;
    QString error;
    QVERIFY2(ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), &error), qPrintable(error));
    const QImage preview(QDir(out.path()).filePath(QStringLiteral("preview.png")));
    // Cropped to the block and a margin.
    QVERIFY2(preview.width() >= 160 && preview.width() < 320, qPrintable(QString::number(preview.width())));
    QVERIFY2(preview.height() >= 120 && preview.height() < 240, qPrintable(QString::number(preview.height())));
    // The centre has the colour of the block and not of the background, so the crop lies around
    // the block.
    QCOMPARE(preview.pixel(preview.width() / 2, preview.height() / 2), qRgb(200, 40, 40));
    QVERIFY(!QImage(QDir(out.path()).filePath(QStringLiteral("preview_cropping.png"))).isNull());
    QVERIFY(QFile::exists(QDir(out.path()).filePath(QStringLiteral("0006.png"))));
}

void TestZipSlicerImage::savedArchiveHoldsPicturesAndGcode()
{
    QString path;
    QCOMPARE(save(QStringLiteral("part.zip"), &path), 0);
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
    QString listing;
    QVERIFY2(ZipImageChecks::unzipAccepts(path, &listing), qPrintable(listing));
    // The working folder goes once the archive is made.
    QVERIFY(!QFile::exists(zip->stagingBase));

    QTemporaryDir out;
    QString error;
    QVERIFY(ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), &error));
    const QDir d(out.path());
    for (int i = 0; i < 6; ++i) {
        // Layer 0 is named 0001.png: the number starts at 1 and is filled with zeros to four
        // places, as {formatImage:4} in the template asks.
        const QString name = QStringLiteral("%1.png").arg(i + 1, 4, 10, QLatin1Char('0'));
        int depth = 0, colour = -1, w = 0, h = 0;
        QVERIFY2(ZipImageChecks::pngKind(d.filePath(name), depth, colour, w, h), qPrintable(name));
        // Read from the file itself: eight bits a sample and PNG colour type 0, which is grey
        // without alpha. Loading through QImage alone would not show how the file was stored.
        QCOMPARE(depth, 8);
        QCOMPARE(colour, 0);
        QCOMPARE(w, 48);
        QCOMPARE(h, 30);
        const QImage image(d.filePath(name));
        QCOMPARE(image.format(), QImage::Format_Grayscale8);
        const std::vector<uint16_t> want = source->image(i);
        // The source holds 16-bit samples, while the file has 8 bits, so the low byte of each
        // sample is the expected grey.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 48; ++x)
                QCOMPARE(int(image.constScanLine(y)[x]), int(want[size_t(y * 48 + x)] & 0xFF));
    }

    const QString gcode = contentOrMissing(d.filePath(QStringLiteral("run.gcode")));
    const QStringList lines = gcode.split(QLatin1Char('\n'));
    const QStringList keys{"fileName", "machineType", "estimatedPrintTime", "volume", "resin", "weight", "price",
                           "layerHeight", "resolutionX", "resolutionY", "machineX", "machineY", "machineZ",
                           "projectType", "transitionLayerCount", "transitionLayerType", "normalExposureTime",
                           "bottomLayExposureTime", "bottomLayerExposureTime", "normalDropSpeed",
                           "normalLayerLiftHeight", "zSlowUpDistance", "normalLayerLiftSpeed", "bottomLayCount",
                           "bottomLayerCount", "shrinkageX", "shrinkageY", "shrinkageZ", "mirror", "totalLayer",
                           "bottomLayerLiftHeight", "bottomLayerLiftSpeed", "bottomLightOffTime", "lightOffTime"};
    // The keys are compared by line, so their order is fixed too. The bottom exposure and the
    // bottom layer count are each written under two spellings.
    for (int k = 0; k < keys.size(); ++k)
        QVERIFY2(lines[k].startsWith(QLatin1Char(';') + keys[k] + QLatin1Char(':')), qPrintable(lines[k]));
    QVERIFY(lines.contains(QStringLiteral(";resin:Grey resin")));
    QVERIFY(lines.contains(QStringLiteral(";resolutionX:48")));
    QVERIFY(lines.contains(QStringLiteral(";mirror:0")));
    QVERIFY(lines.contains(QStringLiteral(";totalLayer:6")));
    QVERIFY(lines.contains(QStringLiteral(";lightOffTime:0.5")));
    QVERIFY(lines.contains(QStringLiteral(";volume:1.5")));
    // {machine_height} in the start G-code is filled from the machine, here with 150.
    QVERIFY(gcode.contains(QStringLiteral(";START_GCODE_BEGIN\nG28\nG1 Z150\n;START_GCODE_END\n")));
    // Layer 0 ends at 1 * 0.05 mm and rises by 6 mm to 6.05 at the speed of the bottom layers. Its
    // 30 s of exposure are written as 30000 ms.
    QVERIFY(gcode.contains(QStringLiteral("\n;LAYER_START:0\n;currPos:0.05\nM6054 \"0001.png\"\nG0 Z6.05 F50\n"
                                          "G0 Z0.05 F150\nG4 P30000\n;LAYER_END\n")));
    // Layer 5 lies past the two bottom layers: 6 * 0.05 = 0.3, a lift of 5 mm to 5.3, and 2.5 s as
    // P2500.
    QVERIFY(gcode.contains(QStringLiteral("\n;LAYER_START:5\n;currPos:0.3\nM6054 \"0006.png\"\nG0 Z5.3 F60\n"
                                          "G0 Z0.3 F150\nG4 P2500\n;LAYER_END\n")));
    QVERIFY(gcode.endsWith(QStringLiteral("\n;END_GCODE_BEGIN\nM18\n;END_GCODE_END\n")));
}

// The user asks for the save, then changes the printer while the save
// waits behind other work: the file records the values of the ask.
void TestZipSlicerImage::saveWritesWhatWasAskedFor()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const double slowUpBefore = m->zSlowUpDistance;
    m->zSlowUpDistance = 2.0;
    const QString path = dir.filePath(QStringLiteral("asked.zip"));
    // Records the values for this path. Everything set on the machine from here to the save must
    // stay out of the file.
    SliceFileFormat::captureForSave(path);
    m->resin = QStringLiteral("Changed resin");
    m->machineType = QStringLiteral("Changed Printer");
    m->zSlowUpDistance = 7.0;
    QCOMPARE(zip->save(path), 0);
    QTemporaryDir out;
    QString error;
    QVERIFY(ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), &error));
    // Resin, machine type and slow-up distance are checked apart, so a value still read from the
    // machine at save time is named by the line that fails.
    const QString gcode = contentOrMissing(QDir(out.path()).filePath(QStringLiteral("run.gcode")));
    const QStringList lines = gcode.split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral(";resin:Grey resin")));
    QVERIFY(lines.contains(QStringLiteral(";machineType:Test Printer")));
    QVERIFY(lines.contains(QStringLiteral(";zSlowUpDistance:2")));
    // A save nobody asked for in between takes the values of its own start.
    QCOMPARE(zip->save(path), 0);
    // The machine values outlive the slot, so the distance is put back by hand. The second archive
    // is already written and does not change with it.
    m->zSlowUpDistance = slowUpBefore;
    QTemporaryDir second;
    QVERIFY(ZipImageArchive::extract(path, second.path(), ZipImageArchive::Limits(), &error));
    const QString again = contentOrMissing(QDir(second.path()).filePath(QStringLiteral("run.gcode")));
    QVERIFY(again.contains(QStringLiteral(";resin:Changed resin\n")));
}

void TestZipSlicerImage::openedFileServesTheSameLayers()
{
    QString path;
    QCOMPARE(save(QStringLiteral("again.zip"), &path), 0);
    QCOMPARE(loadFile(path), 0);
    QVERIFY(zip->holdsOpenedFile);
    // A copy of the state after the load; the folder name in it is used again below, when the
    // instance has let the file go.
    const ZipSlicerImage::OpenedFile f = zip->openedFile();
    // Unpacked privately, never beside the user's file.
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    QVERIFY(!f.extractDir.startsWith(dir.path()));
    QCOMPARE(f.layerEntries.size(), 6);
    // The third layer ends at 3 * 0.05 mm. The value comes from the currPos line, not from the
    // order of the pictures.
    QCOMPARE(f.layerEntries[2].z, 0.15f);
    QCOMPARE(f.resolutionX, 48);
    QVERIFY(!f.mirrored);
    int count = 0;
    // The preview slots answer through reference arguments, so each one is given a variable to
    // fill and the result is read from there.
    zip->paintPreviewLayerCnt(count);
    QCOMPARE(count, 6);
    QSize size;
    zip->getLayerImageSizeSlot(size);
    QCOMPARE(size, QSize(48, 30));
    for (int i = 0; i < 6; ++i) {
        QVector<unsigned char> data;
        zip->getLayerImageDataSlot(i, data);
        const std::vector<uint16_t> want = source->image(i);
        QCOMPARE(data.size(), 48 * 30);
        // The pixels went through PNG, archive and unpacking, and have to be equal to the source's
        // low bytes without any tolerance.
        for (int k = 0; k < data.size(); ++k)
            QCOMPARE(int(data[k]), int(want[size_t(k)] & 0xFF));
    }
    const PrintSummary s = scene.preview->printSummary();
    QCOMPARE(s.bottomLayerCount, 2);
    QCOMPARE(s.totalLayer, 6);
    QCOMPARE(s.currFileName, QStringLiteral("again.zip"));
    QCOMPARE(s.machineType, QStringLiteral("Test Printer"));
    // The height is the number of layers times the layer height, 6 * 0.05 mm. It is compared as
    // float, because in double the two products need not be equal.
    QCOMPARE(float(s.printHeight), 6 * 0.05f);
    // Leaving the preview drops the private folder.
    const QString unpacked = f.extractDir;
    QVERIFY(QFile::exists(unpacked));
    // Lets events still queued by the load run before the mode changes, so that they cannot arrive
    // after the file has been dropped.
    QCoreApplication::processEvents();
    ViewStatePort::instance()->uiMode = QStringLiteral("model");
    zip->onUiModeChanged();
    QVERIFY(!zip->holdsOpenedFile);
    QVERIFY(!QFile::exists(unpacked));
}

// The file opened last is still open when the program ends: its unpacked
// folder must not stay behind. A child run of one test that ends with a file
// open shows it, with a temporary folder of its own.
void TestZipSlicerImage::openedFolderGoesWithTheProgram()
{
    // The child is this same program. The mark in its environment keeps it from starting a child
    // of its own.
    if (qEnvironmentVariableIsSet("VOLMIRAX_CHILD_RUN"))
        QSKIP("only the parent run checks its child");
    QTemporaryDir childTemp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // On Unix, Qt takes the folder for temporary files from TMPDIR. With a folder of its own,
    // whatever the child leaves can be told from the folders of other runs.
    env.insert(QStringLiteral("TMPDIR"), childTemp.path());
    env.insert(QStringLiteral("VOLMIRAX_CHILD_RUN"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Only the named slot runs in the child. It loads a file and never switches the preview away,
    // so the folder is still there when the program starts to end.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("mirroredPrinterPicturesFlipBack")});
    QVERIFY(child.waitForFinished(kPatientWaitMs));
    QCOMPARE(child.exitCode(), 0);
    // The pattern has to follow the name that unpacking gives its folder; with another prefix the
    // list would be empty whatever was left.
    const QStringList left = QDir(childTemp.path()).entryList({QStringLiteral("volmirax-slice-*")}, QDir::Dirs);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
}

void TestZipSlicerImage::mirroredPrinterPicturesFlipBack()
{
    CurrentMachinePara::getInstance()->projectType = QStringLiteral("LCD_mirror");
    QString path;
    QCOMPARE(save(QStringLiteral("mirror.zip"), &path), 0);
    // The source records each flip asked of it: a save for a mirrored printer asks once, with the
    // value 0.
    QCOMPARE(source->flips, std::vector<int>{0});
    QVERIFY(unpackedGcode(path).contains(QStringLiteral(";mirror:1\n")));
    QCOMPARE(loadFile(path), 0);
    QVERIFY(zip->openedFile().mirrored);
    // The preview shows the plate as the user sees it, so the stored row is compared from its
    // other end: column 0 with column 47, column 1 with column 46.
    QVector<unsigned char> data;
    zip->getLayerImageDataSlot(1, data);
    // The double's picture stands for what the slicer rendered after its
    // flip; the preview mirrors it back.
    const std::vector<uint16_t> want = source->image(1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 48; ++x)
            QCOMPARE(int(data[y * 48 + x]), int(want[size_t(y * 48 + 47 - x)] & 0xFF));
}

// The ending of the name picks the kind of raw folder, and the last row shows that its case does
// not matter.
void TestZipSlicerImage::rawFolderIsHandedBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("area");
    QTest::newRow("grey") << "part.zip_raw_png" << int(QImage::Format_Grayscale8) << false;
    QTest::newRow("argb") << "part.zip_raw_png_32b" << int(QImage::Format_ARGB32) << false;
    QTest::newRow("area") << "part.zip_raw_area_png" << int(QImage::Format_Grayscale8) << true;
    QTest::newRow("argb, typed in capitals") << "PART.ZIP_RAW_PNG_32B" << int(QImage::Format_ARGB32) << false;
}

void TestZipSlicerImage::rawFolderIsHandedBack()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(bool, area);
    QString path;
    QString folder;
    // A raw save reports its folder only through this signal. The lambda writes to a local
    // variable, so the connection is cut again right after the save.
    connect(zip, &Job::infoSig, this, [&folder](const QString& text) { folder = text; });
    QCOMPARE(save(name, &path), 0);
    disconnect(zip, &Job::infoSig, this, nullptr);
    // The requested name only selects the output; no file of that name may appear.
    QVERIFY(!QFile::exists(path));
    QVERIFY(folder.startsWith(zip->stagingBase));
    const QDir d(folder);
    QVERIFY(d.exists(QStringLiteral("run.gcode")));
    // area.info belongs to the area variant alone. The other variants must not have it, so its
    // presence is compared with the column and not merely checked.
    QCOMPARE(d.exists(QStringLiteral("area.info")), area);
    if (area)
        QVERIFY(contentOrMissing(d.filePath(QStringLiteral("area.info")))
                    .startsWith("machineX:96\nmachineY:60\nxResolution:48\nyResolution:30\n\n"));
    QCOMPARE(int(QImage(d.filePath(QStringLiteral("0003.png"))).format()), format);
    // The next raw save must not write into a folder the user was handed.
    QString second;
    connect(zip, &Job::infoSig, this, [&second](const QString& text) { second = text; });
    QCOMPARE(save(name), 0);
    disconnect(zip, &Job::infoSig, this, nullptr);
    QVERIFY(!second.isEmpty());
    // The first folder is still there at this point, so the second save has to pick another name
    // under the same base.
    QVERIFY(second != folder);
    // A raw save leaves its folder to the user. Here the slot is the user and removes both, since
    // other slots check that nothing is left at stagingBase.
    QDir(folder).removeRecursively();
    QDir(second).removeRecursively();
}

void TestZipSlicerImage::svgVariantsSaveAndOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("withPng");
    QTest::newRow("archive") << "part.svg.zip" << false << false << false;
    QTest::newRow("mirrored archive") << "mirror.svg.zip" << true << false << false;
    QTest::newRow("raw") << "part.zip_raw_svg" << false << true << false;
    QTest::newRow("raw with png") << "part.zip_raw_svg_png" << false << true << true;
    QTest::newRow("archive typed in capitals") << "PART.SVG.ZIP" << false << false << false;
}

void TestZipSlicerImage::svgVariantsSaveAndOpen()
{
    QFETCH(QString, name);
    QFETCH(bool, mirrored);
    QFETCH(bool, raw);
    QFETCH(bool, withPng);
    if (mirrored)
        CurrentMachinePara::getInstance()->projectType = QStringLiteral("LCD_mirror");
    // Replaces the source made by init, because SVG pictures need the outlines that only this
    // source supplies.
    source = &scene.install(std::make_unique<OutlinedLayerSource>());
    // Layer 4 yields no outline. It is neither the first nor the last layer, so the check covers
    // the gap as well as the numbering after it.
    source->failingLayer = 4;
    QString folder;
    connect(zip, &Job::infoSig, this, [&folder](const QString& text) { folder = text; });
    QString path;
    QCOMPARE(save(name, &path), 0);
    disconnect(zip, &Job::infoSig, this, nullptr);
    // Takes the unpacked archive, and for raw saves just the picture drawn for comparison.
    QTemporaryDir unpacked;
    if (raw) {
        QVERIFY(!QFile::exists(path));
    } else {
        QString listing;
        QVERIFY2(ZipImageChecks::unzipAccepts(path, &listing), qPrintable(listing));
        QString error;
        QVERIFY(ZipImageArchive::extract(path, unpacked.path(), ZipImageArchive::Limits(), &error));
        folder = unpacked.path();
    }
    const QDir d(folder);
    const QString gcode = contentOrMissing(d.filePath(QStringLiteral("run.gcode")));
    QString why;
    for (int i = 0; i < 6; ++i) {
        const QString svg = QStringLiteral("%1.svg").arg(i);
        const QString png = QStringLiteral("%1.png").arg(i + 1, 4, 10, QLatin1Char('0'));
        // SVG names use the layer index from 0 and PNG names count from 1 with four places, so
        // layer 5 is 5.svg and 0006.png. Layer 4 has neither file and no G-code block.
        QCOMPARE(d.exists(svg), i != 4);
        QCOMPARE(d.exists(png), withPng && i != 4);
        QCOMPARE(gcode.contains(QStringLiteral(";LAYER_START:%1\n").arg(i)), i != 4);
        if (i == 4)
            continue;
        // When both kinds are written, the G-code names the PNG; the SVG lies beside it.
        QVERIFY(gcode.contains(QStringLiteral("M6054 \"%1\"").arg(withPng ? png : svg)));
        if (!RsvgRender::available())
            continue;
        const QImage drawn = RsvgRender::render(d.filePath(svg), unpacked.filePath(QStringLiteral("drawn.png")));
        QCOMPARE(drawn.size(), QSize(48, 30));
        std::vector<uint8_t> alpha(48 * 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 48; ++x)
                alpha[size_t(y * 48 + x)] = uint8_t(qAlpha(drawn.pixel(x, y)));
        // The file holds the picture as the printer needs it, so on a mirrored printer the
        // rectangle is expected flipped.
        QVERIFY2(showsLitRect(alpha.data(), i, mirrored, &why), qPrintable(why));
    }
    if (raw) {
        // There is no archive to open after a raw save, so the slot ends here and removes the
        // folder itself.
        QDir(folder).removeRecursively();
        return;
    }
    QCOMPARE(loadFile(path), 0);
    const ZipSlicerImage::OpenedFile f = zip->openedFile();
    QCOMPARE(f.layerEntries.size(), 5);
    QCOMPARE(f.mirrored, mirrored);
    // The gap closes on opening: five entries remain, and entry 4 is layer 5 with its old file
    // name.
    QCOMPARE(f.layerEntries[4].names, QStringLiteral("5.svg"));
    for (int k = 0; k < 5; ++k) {
        // Entries 0 to 3 are layers 0 to 3; the failed layer has no entry, so the last one stands
        // for layer 5.
        const int layer = k < 4 ? k : 5;
        QVector<unsigned char> data;
        zip->getLayerImageDataSlot(k, data);
        QCOMPARE(data.size(), 48 * 30);
        // No flip is expected here even for the mirrored file, since the preview has already
        // turned the picture back.
        QVERIFY2(showsLitRect(data.constData(), layer, false, &why), qPrintable(why));
    }
}

void TestZipSlicerImage::displayCorrectionReachesTheRenderer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("zip corrected") << "corrected.zip" << true;
    QTest::newRow("zip plain") << "plain.zip" << false;
    QTest::newRow("svg never rendered") << "corrected.svg.zip" << true;
}

void TestZipSlicerImage::displayCorrectionReachesTheRenderer()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bDisplayCorrectEnable = enabled;
    m->displayCorrectLeftTopX = 1.5;
    m->displayCorrectRightBottomY = 0.5;
    source = &scene.install(std::make_unique<OutlinedLayerSource>());
    QCOMPARE(save(name), 0);
    // The switch belongs to the shared machine values and init does not name it, so it goes off
    // before a failed check can leave the slot.
    m->bDisplayCorrectEnable = false;
    if (name.endsWith(QLatin1String(".svg.zip"))) {
        // SVG layers are written from outlines. No render session may be opened for them, not even
        // with the correction enabled.
        QCOMPARE(source->renderSessions, 0);
        return;
    }
    // The correction is passed on once for each save, also when it is disabled; then it arrives
    // without a matrix.
    QCOMPARE(source->corrections, 1);
    QCOMPARE(source->correction.has_value(), enabled);
    if (enabled) {
        // The expected matrix is built from the same machine values as during the save, so the
        // correction is switched on again for as long as that takes.
        m->bDisplayCorrectEnable = true;
        QCOMPARE(*source->correction, *MeshLoaderBase::getDisplayCorrectMatrix());
        m->bDisplayCorrectEnable = false;
    }
}

void TestZipSlicerImage::unrenderableLayerLeavesAGap()
{
    // One layer that cannot be rendered does not fail the save. Its block and picture name are
    // missing, and its neighbours keep their own indices: layer 3 is still LAYER_START:3.
    source->failingLayer = 2;
    QString path;
    QCOMPARE(save(QStringLiteral("gap.zip"), &path), 0);
    const QString gcode = unpackedGcode(path);
    QVERIFY(gcode.contains(QStringLiteral(";LAYER_START:1\n")));
    QVERIFY(!gcode.contains(QStringLiteral(";LAYER_START:2\n")));
    QVERIFY(gcode.contains(QStringLiteral(";LAYER_START:3\n")));
    QVERIFY(!gcode.contains(QStringLiteral("0003.png")));
}

void TestZipSlicerImage::failedArchiveKeepsOlderFile()
{
    const QString path = dir.filePath(QStringLiteral("old.zip"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    // Writes that fail halfway (a full disk) make the save fail.
    {
        FileSizeLimit limit(1024);
        // A limit of 1024 bytes a file is below what the save has to write, so it breaks off
        // midway. The braces end the limit before the checks read files again.
        QVERIFY(zip->save(path) < 0);
    }
    QCOMPARE(contentOrMissing(path), QByteArray("older file"));
    // The new archive is built under a temporary name beside the target. After a failure that file
    // has to go as well as leaving the old one whole.
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestZipSlicerImage::fullDiskIsNamed_data()
{
    QTest::addColumn<bool>("stagingOnTheDisk");
    QTest::addColumn<QString>("name");
    QTest::newRow("the target's disk") << false << QStringLiteral("full.zip");
    // The PNG archive takes its layers and G-code from memory; the SVG one
    // is packed from the staging folder.
    QTest::newRow("the staging folder's disk") << true << QStringLiteral("full.svg.zip");
}

// The save runs out of room, on the disk of the target or on that of the
// staging folder: the older file stays and the message says which disk is
// full, by the folder on it.
void TestZipSlicerImage::fullDiskIsNamed()
{
    QFETCH(bool, stagingOnTheDisk);
    QFETCH(QString, name);
    SmallDisk disk;
    // Mounting needs rights that a test run may not have; then the slot is skipped and does not
    // fail.
    if (!disk.mounted())
        QSKIP("this process may not mount a small disk");
    const QString stagingBase = zip->stagingBase;
    // Only the disk under test is the small one: either the target lies on it, or the target stays
    // in the normal folder and the staging base moves there.
    const QString path = stagingOnTheDisk ? dir.filePath(name) : disk.filePath(name);
    if (stagingOnTheDisk)
        zip->stagingBase = disk.filePath(QStringLiteral("zipTmpDir"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    // Done last, because the older file needs room on the same disk in the first row.
    QVERIFY(disk.fill());
    // As the program runs a save: the request on the loader.
    zip->enqueueRequest(path, QStringLiteral("save"), 0, false);
    // Through the request the outcome is left in resultCode and errorText, which a direct call of
    // save would return only as a code.
    zip->exec();
    // Put back before the checks: a failed check leaves the slot, and later saves would otherwise
    // stage on a disk that is gone.
    zip->stagingBase = stagingBase;
    QCOMPARE(contentOrMissing(path), QByteArray("older file"));
    QVERIFY(zip->resultCode < 0);
    QVERIFY2(zip->errorText.contains(QStringLiteral("disk is full")), qPrintable(zip->errorText));
    // The message shows the folder with the separators of the platform, so the expected path is
    // converted in the same way.
    QVERIFY2(zip->errorText.contains(QDir::toNativeSeparators(disk.path())), qPrintable(zip->errorText));
}

void TestZipSlicerImage::cancelWritesNoArchive()
{
    // Cancels from within the save, while the second layer is being rendered, so there is already
    // work to throw away.
    source->onRender = [this](int index) {
        if (index == 1)
            zip->cancelRequested = true;
    };
    QString path;
    // A cancelled save returns 0 like a finished one; the missing file is what tells them apart.
    QCOMPARE(save(QStringLiteral("cancelled.zip"), &path), 0);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(zip->stagingBase));
    // The archive being written beside the target goes too.
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestZipSlicerImage::slicingThatEndsShortWritesNoFile_data()
{
    // endsAt is the number of layers the slicing still yields: with 3, layers 0 to 2 may be
    // rendered, and with 0 none.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("endsAt");
    QTest::newRow("archive, before the first layer") << QStringLiteral("first.zip") << 0;
    QTest::newRow("archive, midway") << QStringLiteral("midway.zip") << 3;
    QTest::newRow("raw folder, midway") << QStringLiteral("midway.zip_raw_png") << 3;
}

// The layers are rendered while the slicing still cuts later ones: a
// slicing that fails or is cancelled there stops the rendering, names no
// layers, and leaves the older file as it was.
void TestZipSlicerImage::slicingThatEndsShortWritesNoFile()
{
    QFETCH(QString, name);
    QFETCH(int, endsAt);
    const QString path = dir.filePath(name);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    source->slicingEndsAt = endsAt;
    // The save reports this through its own message, so the code only says that errorText holds
    // the reason.
    QCOMPARE(zip->save(path), int(MeshLoaderBase::errOwnMessage));
    QCOMPARE(zip->errorText, QStringLiteral("There are no sliced layers to save."));
    QCOMPARE(contentOrMissing(path), QByteArray("older file"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
    QVERIFY(!QFile::exists(zip->stagingBase));
    // The save starts the slicing once and does not try again when it ends short.
    QCOMPARE(source->slicingsStarted.load(), 1);
    // The slicing has to be finished by the time the save returns, so no work goes on behind it.
    QVERIFY(source->slicingsFinished.load() >= 1);
    for (int layer : source->rendered)
        QVERIFY2(layer < endsAt, qPrintable(QStringLiteral("layer %1 rendered").arg(layer)));
    // Shows that the save waited for layers to come; otherwise the slot would not exercise
    // rendering beside the slicing.
    QVERIFY(!source->waitedFor.empty());
    QVERIFY(QFile::remove(path));
}

// A folder just made at the base, without a lock beside it, is left alone with its content. The
// save works elsewhere, and the neighbour with the ending _1 must not stay behind either.
void TestZipSlicerImage::stagingFolderOfARecentSaveIsKept()
{
    QDir().mkpath(zip->stagingBase);
    QFile keep(zip->stagingBase + QStringLiteral("/keep.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    QCOMPARE(save(QStringLiteral("staged.zip")), 0);
    QVERIFY(QFile::exists(zip->stagingBase + QStringLiteral("/keep.txt")));
    QVERIFY(!QFile::exists(zip->stagingBase + QStringLiteral("_1")));
    // The save rightly left this folder, so the slot removes it; the next slot would otherwise
    // find the base taken.
    QDir(zip->stagingBase).removeRecursively();
}

void TestZipSlicerImage::stagingFolderOfAKilledSaveGoesWithTheNextSave()
{
    // A save killed a minute ago: its pictures, and its lock that nobody holds.
    QDir().mkpath(zip->stagingBase);
    QFile picture(zip->stagingBase + QStringLiteral("/0001.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(4096, 'x'));
    picture.close();
    // The lock file makes the difference to the slot above: it exists but no process holds it, so
    // the folder counts as abandoned and may be deleted.
    QFile lock(ZipImageStaging::lockPathOf(zip->stagingBase));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QCOMPARE(save(QStringLiteral("after-kill.zip")), 0);
    QVERIFY(!QFile::exists(zip->stagingBase));
    // The base itself was free again after the clearing, so no folder with a number may be left.
    // The lock file goes with its folder.
    QVERIFY(!QFile::exists(zip->stagingBase + QStringLiteral("_1")));
    QVERIFY(!QFile::exists(ZipImageStaging::lockPathOf(zip->stagingBase)));
}

void TestZipSlicerImage::stagingFolderLivesInTheCache()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY(!cache.isEmpty());
    // The path is built here from Qt's cache location, so a change of the folder name or its place
    // shows up.
    QCOMPARE(ZipImageStaging::defaultBase(), QDir(cache).filePath(QStringLiteral("zipTmpDir")));
}

void TestZipSlicerImage::copyRewritesTheOpenedFile()
{
    QString path;
    QCOMPARE(save(QStringLiteral("source.zip"), &path), 0);
    QCOMPARE(loadFile(path), 0);
    // The copy takes its times from the preview's summary, not from the file, so the edit has to
    // come between load and copy.
    scene.preview->editPrintSummary([](PrintSummary& s) {
        s.normalExposureTime = 3.5;
        s.bottomLayerExposureTime = 40;
    });
    const QString target = dir.filePath(QStringLiteral("copy.zip"));
    QCOMPARE(zip->copy(target), 0);
    QVERIFY(ZipImageChecks::unzipAccepts(target));
    const QString gcode = unpackedGcode(target);
    QVERIFY(gcode.contains(QStringLiteral(";normalExposureTime:3.5\n")));
    // Heights and picture names pass through the copy unchanged. What changes are header values
    // and waits.
    QVERIFY(gcode.contains(QStringLiteral(";currPos:0.05\nM6054 \"0001.png\"")));
    // The saved file had G4 P30000 and G4 P2500 in milliseconds; the copy writes the edited times
    // in seconds, as S40 and S3.5.
    QVERIFY(gcode.contains(QStringLiteral("G4 S40\n")));
    QVERIFY(gcode.contains(QStringLiteral("G4 S3.5\n")));
    // A copy that cannot be written keeps the older target.
    const QString blocked = dir.filePath(QStringLiteral("blocked.zip"));
    QFile old(blocked);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    {
        FileSizeLimit limit(1024);
        // The copy keeps the same promise as the save: a negative code, the older target whole and
        // no temporary file beside it.
        QVERIFY(zip->copy(blocked) < 0);
    }
    QCOMPARE(contentOrMissing(blocked), QByteArray("older file"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(blocked).isEmpty());
}

void TestZipSlicerImage::hostileArchiveIsRefusedAndLeavesNothingBeside()
{
    // Just enough header for a file to open, so that a refusal below is due to the extra entry.
    const QString gcode = QStringLiteral(";resolutionX:4\n;resolutionY:4\n;START_GCODE_BEGIN\n");
    const QString path = dir.filePath(QStringLiteral("hostile.zip"));
    // The second name climbs two folders up. The whole archive is refused, not only that entry.
    QVERIFY(buildArchive(path, {{QStringLiteral("run.gcode"), gcode.toUtf8()},
                                {QStringLiteral("../../hostile-escaped.txt"), "x"}}));
    // A folder of the ".tmp" name beside the file is the user's, not ours.
    QDir().mkpath(path + QStringLiteral(".tmp"));
    QFile mine(path + QStringLiteral(".tmp/mine.txt"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    QVERIFY(loadFile(path) < 0);
    QVERIFY(!zip->holdsOpenedFile);
    QVERIFY(QFile::exists(path + QStringLiteral(".tmp/mine.txt")));
    QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("hostile-escaped.txt"))));

    const QString big = dir.filePath(QStringLiteral("big.zip"));
    // A run of 300000 equal bytes packs to very little. The limit set below therefore has to count
    // unpacked bytes: 300000 is more than 100000.
    QVERIFY(buildArchive(big, {{QStringLiteral("run.gcode"), gcode.toUtf8()},
                               {QStringLiteral("1.png"), QByteArray(300000, '\0')}}));
    zip->unpackLimits.maxTotalBytes = 100000;
    QVERIFY(loadFile(big) < 0);
    zip->unpackLimits = ZipSlicerImage::sliceFileLimits();
    // The same file opens under the usual limits, which shows that the lowered one was the reason
    // for the refusal.
    QCOMPARE(loadFile(big), 0);
}

void TestZipSlicerImage::oversizedLayersAreRefused()
{
    const QString path = dir.filePath(QStringLiteral("huge.zip"));
    // 10001 x 10000 is 100,010,000 pixels a layer. The archive holds no picture, so the numbers in
    // the header alone lead to the refusal.
    QVERIFY(buildArchive(path, {{QStringLiteral("run.gcode"),
                                 ";resolutionX:10001\n;resolutionY:10000\n;START_GCODE_BEGIN\n"}}));
    QCOMPARE(loadFile(path), int(MeshLoaderBase::errInvalid));
    const QString notZip = dir.filePath(QStringLiteral("plain.zip"));
    QFile f(notZip);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no archive");
    f.close();
    // A file that is no archive ends with the same code as one with impossible values.
    QCOMPARE(loadFile(notZip), int(MeshLoaderBase::errInvalid));
}

// The picture's header claims 23000 x 23000 pixels in a file of a few
// hundred bytes: decoded, it would take 2 GB for each preview worker.
void TestZipSlicerImage::layerPictureOfAnotherSizeIsRefusedUndecoded()
{
    // The fixture's header says 4 x 4 while its picture claims 23000 x 23000. The message names
    // the picture and both sizes, so the user can tell which entry is at fault.
    QCOMPARE(loadFile(QStringLiteral(VOLMIRAX_FIXTURES "/damaged/layer-claims-23000-square.zip")),
             MeshLoaderBase::errOwnMessage);
    QCOMPARE(zip->errorText, QStringLiteral("The file cannot be opened: its layer picture 1.png (23000 x 23000) "
                                            "is not of the file's resolution 4 x 4."));
    QVERIFY(!zip->holdsOpenedFile);
}

void TestZipSlicerImage::gcodeLargerThanAnyPrinterNeedsIsRefused()
{
    // A few hundred kilobytes of archive that unpack to a text larger than
    // any printer's file needs.
    QByteArray gcode = ";resolutionX:4\n;resolutionY:4\n;START_GCODE_BEGIN\n";
    // 64 MB is 67,108,864 bytes. The line breaks alone exceed that by one byte, and the header
    // comes on top.
    gcode += QByteArray((qint64(64) << 20) + 1, '\n');
    const QString path = dir.filePath(QStringLiteral("long-gcode.zip"));
    QVERIFY(buildArchive(path, {{QStringLiteral("run.gcode"), gcode}}));
    // Gives the 64 MB back before the load, which may need as much again.
    gcode.clear();
    // The archive itself stays small, so only the unpacked size can lead to the refusal.
    QVERIFY(QFileInfo(path).size() < 200000);
    QCOMPARE(loadFile(path), MeshLoaderBase::errOwnMessage);
    QCOMPARE(zip->errorText, QStringLiteral("The file cannot be opened: its G-code is larger than 64 MB."));
    QVERIFY(!zip->holdsOpenedFile);
}

void TestZipSlicerImage::layerIndexForHeight_data()
{
    QTest::addColumn<float>("z");
    QTest::addColumn<int>("index");
    QTest::newRow("0.10") << 0.10f << 1;
    // Between two layers the upper one is meant: 0.07 lies above 0.05 and not above 0.10, so the
    // index is 1.
    QTest::newRow("0.07") << 0.07f << 1;
    QTest::newRow("0") << 0.0f << 0;
    // Above the last layer the answer is the layer count, one past the last valid index. A
    // negative height gives the same, so callers have to check the index before using it.
    QTest::newRow("0.16") << 0.16f << 3;
    QTest::newRow("-1") << -1.0f << 3;
}

void TestZipSlicerImage::layerIndexForHeight()
{
    QFETCH(float, z);
    QFETCH(int, index);
    const QVector<ZipLayerEntry> layers{{0.05f, {}}, {0.10f, {}}, {0.15f, {}}};
    QCOMPARE(ZipSlicerImage::layerIndexForHeight(layers, z), index);
}

void TestZipSlicerImage::indexHeightQueries()
{
    const QString path = dir.filePath(QStringLiteral("count.zip"));
    const QByteArray png = greyPng(4, 4, 200);
    // The G-code has no layer blocks. The layers are then made up from totalLayer and layerHeight:
    // names 1.png to 3.png, and heights in steps of 0.05 up to 0.15.
    QVERIFY(buildArchive(path, {{QStringLiteral("run.gcode"),
                                 ";resolutionX:4\n;resolutionY:4\n;layerHeight:0.05\n;totalLayer:3\n"
                                 ";START_GCODE_BEGIN\nG28\n"},
                                {QStringLiteral("1.png"), png},
                                {QStringLiteral("2.png"), png},
                                {QStringLiteral("3.png"), png}}));
    QCOMPARE(loadFile(path), 0);
    const ZipSlicerImage::OpenedFile f = zip->openedFile();
    QCOMPARE(f.layerEntries.size(), 3);
    QCOMPARE(f.layerEntries[2].names, QStringLiteral("3.png"));
    QCOMPARE(f.layerEntries[2].z, 0.15f);
    // Without a "mirror" key a file counts as mirrored.
    QVERIFY(f.mirrored);
    float z = -1;
    // An index past the end gives the height of the last layer, and one below 0 gives the height
    // 0. The variable starts at -1 so that a query that sets nothing is noticed.
    zip->paintPreviewGetIndexHeight(7, z);
    QCOMPARE(z, 0.15f);
    zip->paintPreviewGetIndexHeight(-1, z);
    QCOMPARE(z, 0.0f);
    int layer = -1;
    zip->paintPreviewGetHeightIndex(0.07f, layer);
    QCOMPARE(layer, 1);
    zip->paintPreviewImageNr(1);
    QCOMPARE(scene.preview->layerImage.pixel(2, 2), qRgb(200, 200, 200));
    // A layer that does not exist shows as black, so the picture of the layer shown before does
    // not stay on screen.
    zip->paintPreviewImageNr(9);
    QCOMPARE(scene.preview->layerImage.pixel(2, 2), qRgb(0, 0, 0));
}

void TestZipSlicerImage::twoPicturesOfOneLayer()
{
    QImage first(4, 2, QImage::Format_Grayscale8), second(4, 2, QImage::Format_Grayscale8);
    first.fill(100);
    second.fill(0);
    // One lit pixel off the centre line, in the second picture only, shows both the merging and
    // the mirroring.
    second.setPixel(1, 0, qRgb(255, 255, 255));
    QTemporaryDir folder;
    QVERIFY(first.save(folder.filePath(QStringLiteral("a.png"))));
    QVERIFY(second.save(folder.filePath(QStringLiteral("b.png"))));
    const QString path = dir.filePath(QStringLiteral("two.zip"));
    // The pictures come from the folder, while the G-code is added below from memory with an empty
    // path.
    QVector<ZipImageArchive::Entry> entries = ZipImageArchive::folderEntries(folder.path());
    entries.push_back({QStringLiteral("run.gcode"), QString(),
                       ";resolutionX:4\n;resolutionY:2\n;mirror:0\n;START_GCODE_BEGIN\n;LAYER_START:0\n"
                       ";currPos:0.05\nM6054 \"a.png:b.png\"\n;LAYER_END\n"});
    QString error;
    QVERIFY(ZipImageArchive::write(entries, path, 1, &error));
    QCOMPARE(loadFile(path), 0);
    QVector<unsigned char> data;
    zip->getLayerImageDataSlot(0, data);
    // Where both pictures have a value the brighter one shows: at (1,0) 100 and 255 give 255,
    // elsewhere 100 and 0 give 100.
    QCOMPARE(data, (QVector<unsigned char>{100, 255, 100, 100, 100, 100, 100, 100}));
    // Filled with 9, a value no mask has, so a byte that was not written would show.
    std::vector<uint8_t> mask(8, 9);
    QCOMPARE(ZipSlicerImage::readLayerMask(folder.path(), QStringLiteral("a.png:b.png"), mask.data(), 4, 2, true), 0);
    // The mask holds 0 or 1: grey 100 counts as dark and 255 as lit. Mirrored over a width of 4,
    // the pixel moves from column 1 to column 4 - 1 - 1 = 2.
    QCOMPARE(mask, (std::vector<uint8_t>{0, 0, 1, 0, 0, 0, 0, 0}));
    // A buffer of the size asked for; the pictures are smaller than that.
    std::vector<uint8_t> wider(10, 9);
    // The width asked for is 5 while the picture has 4. The call fails instead of leaving part of
    // each row unfilled or shifting the rows.
    QCOMPARE(ZipSlicerImage::readLayerMask(folder.path(), QStringLiteral("a.png"), wider.data(), 5, 2, false), -1);
}

void TestZipSlicerImage::textWhereANumberBelongsIsRefused_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("message");
    const QString layer = QStringLiteral(";currPos:0.05\n");
    // An empty message marks the row that must open. It shows that the frame around the other rows
    // is sound and only their one value is refused.
    QTest::newRow("sound") << QString() << layer << QString();
    QTest::newRow("layer height") << ";layerHeight:0,05\n" << layer << R"("layerHeight" is not a number ("0,05"))";
    // The file already has a resolutionX of 4 further up. The later line wins, so the text reaches
    // the number check.
    QTest::newRow("resolution") << ";resolutionX:four\n" << layer << R"("resolutionX" is not a number ("four"))";
    QTest::newRow("mirror") << ";mirror:yes\n" << layer << R"("mirror" is not a number ("yes"))";
    QTest::newRow("exposure") << ";normalExposureTime:2.5s\n" << layer
                              << R"("normalExposureTime" is not a number ("2.5s"))";
    // Qt's conversion reads inf as a number, so being convertible is not enough: the value has to
    // be finite as well.
    QTest::newRow("infinite") << ";machineX:inf\n" << layer << R"("machineX" is not a number ("inf"))";
    QTest::newRow("empty") << ";volume:\n" << layer << R"("volume" is not a number (""))";
    // Layer values follow the same rule as the header: a number with a unit behind it is refused,
    // not cut to 0.05.
    QTest::newRow("layer position") << QString() << ";currPos:0.05mm\n"
                                    << R"("currPos" is not a number ("0.05mm"))";
}

// A value read as 0 would put every layer at 0 mm or shrink the plate to
// nothing: the file is refused, naming the value.
void TestZipSlicerImage::textWhereANumberBelongsIsRefused()
{
    QFETCH(QString, header);
    QFETCH(QString, layer);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QImage picture(4, 2, QImage::Format_Grayscale8);
    picture.fill(100);
    QVERIFY(picture.save(folder.filePath(QStringLiteral("a.png"))));
    QVector<ZipImageArchive::Entry> entries = ZipImageArchive::folderEntries(folder.path());
    entries.push_back({QStringLiteral("run.gcode"), QString(),
                       (";resolutionX:4\n;resolutionY:2\n" + header + ";START_GCODE_BEGIN\n;LAYER_START:0\n" + layer
                           + "M6054 \"a.png\"\n;LAYER_END\n").toUtf8()});
    const QString path = dir.filePath(QStringLiteral("numbers.zip"));
    QString error;
    QVERIFY(ZipImageArchive::write(entries, path, 1, &error));
    if (message.isEmpty()) {
        QCOMPARE(loadFile(path), 0);
        return;
    }
    // Announces the warning the refusal writes. Qt Test fails the slot if it does not come, so the
    // log text is checked along with errorText.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("file refused: " + message));
    QCOMPARE(loadFile(path), MeshLoaderBase::errOwnMessage);
    QCOMPARE(zip->errorText, "The file cannot be opened: its value " + message + ".");
    QVERIFY(!zip->holdsOpenedFile);
}

void TestZipSlicerImage::previewPictures()
{
    QTemporaryDir folder;
    QImage blank(300, 200, QImage::Format_ARGB32);
    // One colour throughout gives the cropping no object to go by; a file has to be written all
    // the same.
    blank.fill(0xFF5A5A5A);
    ZipSlicerImage::savePreviewPicture(blank, blank, folder.filePath(QStringLiteral("p.png")), false);
    ZipSlicerImage::savePreviewPicture(blank, blank, folder.filePath(QStringLiteral("s.png")), true);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("p.png"))));
    const QImage small(folder.filePath(QStringLiteral("s.png")));
    // With the flag set, both sides come out at 150 pixels or more, from a picture of 300 x 200.
    QVERIFY(small.width() >= 150 && small.height() >= 150);
    // Without pictures there is nothing to save, and no empty file may be left under the name.
    ZipSlicerImage::savePreviewPicture(QImage(), QImage(), folder.filePath(QStringLiteral("none.png")), false);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("none.png"))));
}

QTEST_MAIN(TestZipSlicerImage)
#include "tst_ZipSlicerImage.moc"
