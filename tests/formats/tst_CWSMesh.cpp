/*
 * Saves small generated prints through CWSMesh, unpacks the archives to check their pictures and
 * G-code, then opens them again and compares layers and print values with what was sliced. Data
 * runs from the layer source double and the printer settings through save() into the archive, and
 * back through load() into the format object and the scene's preview. The format object, the scene
 * and the folder live for the whole class, so init() and cleanup() reset what one case could pass
 * on to the next. The later cases feed archives made by hand and expect a refusal with its exact
 * message.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include "core/Model.h"
#include "formats/CWSMesh.h"
#include "formats/CwsGcode.h"
#include "formats/ZipImageArchive.h"
#include "io/MeshLoaderBase.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "support/SlicedScene.h"
#include "support/ZipImageChecks.h"

#include <memory>

namespace {
// An empty string stands for every failure: an archive that does not open, no entry of that name,
// or an entry that cannot be read. The callers' contains() checks then fail without a check of
// their own.
QString unpackedCwsGcode(const QString& archive)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(QStringLiteral("volmirax.gcode")))
        return QString();
    // Reads the entry that setCurrentFile() selected above, so the selection has to come first.
    QuaZipFile f(&zip);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}
} // namespace

// ".cws" files written from a slicing result and opened again.
class TestCWSMesh : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function and
    // each of its data rows; none of the three counts as a test.
    void initTestCase();
    void init();
    void cleanup();

    void savedFileHoldsGreyPicturesAndGcode();
    void openedFileServesTheSameLayers();
    void numberOfSlicesCountsWrittenLayers();
    void packedPrintersGetPackedPictures();
    void openedFileSavesAgain();
    void copyCarriesPreviewEdits();
    void copyWritesTheValuesAsAsked();
    void displayCorrectionReachesTheRenderer();
    void fileWithoutHeaderIsInvalid();
    void hostileArchiveIsRefused();
    // A function ending in _data fills the table for the test of the same name, which then runs
    // once per row.
    void outsizedContentIsRefusedWithReason_data();
    void outsizedContentIsRefusedWithReason();
    void textWhereANumberBelongsIsRefused_data();
    void textWhereANumberBelongsIsRefused();

private:
    QString save(const QString& name, int* code = nullptr);
    int loadFile(const QString& path, CWSMesh* format = nullptr);

    SlicedScene scene;
    // Shared by all cases, so each case writes under file names of its own; a repeated name would
    // replace an earlier case's file.
    QTemporaryDir dir;
    // Not owned: init() points it at the source of the case's own slicing run.
    LayerSourceDouble* source = nullptr;
    // A second object beside CWSMesh::getInstance(), so flags and opened files of the one do not
    // show in the other.
    std::unique_ptr<CWSMesh> cws;
};

void TestCWSMesh::initTestCase()
{
    scene.setUp();
    // The registered object is the singleton, not cws below; copyWritesTheValuesAsAsked() depends
    // on it being found by suffix.
    SlicedScene::registerFormat(CWSMesh::getInstance());
    cws.reset(new CWSMesh);
    // Inside the scene's own home, so that savedFileHoldsGreyPicturesAndGcode() can check that
    // saving removes it again.
    cws->stagingBase = scene.home.filePath(QStringLiteral("zipTmpDir"));
    QVERIFY(cws->suffixList.contains(QStringLiteral("cws")));
}

void TestCWSMesh::init()
{
    // Set anew each time because cases such as packedPrintersGetPackedPictures() leave their own
    // values in the CurrentMachinePara singleton.
    scene.resetLightOffPrinter(QStringLiteral("Test Printer"));
    // Six layers of 48 x 30 pixels, the numbers the cases below count on.
    source = &scene.slice(6, 48, 30);
    cws->cancelRequested = false;
    cws->errorText.clear();
}

// Runs after failed cases too. A flag left true by an earlier load could otherwise reach the
// refusal cases, which end by checking that no file is held.
void TestCWSMesh::cleanup()
{
    cws->holdsOpenedFile = false;
}

// Returns the full path on success and an empty string when the format reports any code but 0, so
// callers test only for emptiness; code, when given, receives the result either way.
QString TestCWSMesh::save(const QString& name, int* code)
{
    const QString path = dir.filePath(name);
    const int result = cws->save(path);
    if (code)
        *code = result;
    return result == 0 ? path : QString();
}

// Opens with cws unless another format object is given, and returns the loader's code. The cases
// look at the layers and the preview, never at the model, so it is dropped here.
int TestCWSMesh::loadFile(const QString& path, CWSMesh* format)
{
    if (!format)
        format = cws.get();
    const int code = format->load(path, nullptr);
    // The cast gives delete the type whose destructor must run; when a load left no model,
    // deleting null does nothing. Clearing the pointer keeps the next call from deleting the same
    // model twice.
    delete static_cast<Model*>(format->result);
    format->result = nullptr;
    return code;
}

void TestCWSMesh::savedFileHoldsGreyPicturesAndGcode()
{
    const QString path = save(QStringLiteral("part.cws"));
    QVERIFY(!path.isEmpty());
    // The file carries no wall thickness: the run does not measure it.
    QVERIFY(!source->slicedWithWallThickness);
    QString listing;
    // The listing is passed on so that a failure prints what unzip said.
    QVERIFY2(ZipImageChecks::unzipAccepts(path, &listing), qPrintable(listing));
    QVERIFY(!QFile::exists(cws->stagingBase));
    QTemporaryDir out;
    QString error;
    QVERIFY(ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), &error));
    for (int i = 0; i < 6; ++i) {
        const QString file = QDir(out.path()).filePath(CwsGcode::pictureName(i));
        // Colour starts at -1 because 0 is the value expected below and must come from the file.
        int depth = 0, colour = -1, w = 0, h = 0;
        QVERIFY(ZipImageChecks::pngKind(file, depth, colour, w, h));
        QCOMPARE(depth, 8);
        // PNG colour type 0 is plain greyscale; with 8 bits it gives one byte per pixel, which the
        // comparison below relies on.
        QCOMPARE(colour, 0);
        QCOMPARE(QSize(w, h), QSize(48, 30));
        const QImage image(file);
        // The source's pixels lie row after row: k = 50 is row 1, column 2. Its values have 16
        // bits, of which the low byte is compared.
        const std::vector<uint16_t> want = source->image(i);
        for (int k = 0; k < 48 * 30; ++k)
            QCOMPARE(int(image.constScanLine(k / 48)[k % 48]), int(want[size_t(k)] & 0xFF));
    }
    const QString gcode = unpackedCwsGcode(path);
    QVERIFY(gcode.contains(QStringLiteral(";(X Resolution             = 48 )\n")));
    QVERIFY(gcode.contains(QStringLiteral(";Number of Slices          = 6\n")));
    QVERIFY(gcode.contains(QStringLiteral(";resin                     = Grey resin\n")));
    QVERIFY(gcode.contains(CwsGcode::startBlock()));
    // A bottom layer: bottom exposure, light-off and speeds; the lift
    // height stays the normal one.
    QVERIFY(gcode.contains(QStringLiteral(";<Slice> 0\nM106 S255\n;<Delay> 30000\nM106 S0\n;<Slice> Blank\n"
                                          "G1 Z5.000 F50\nG1 Z-4.950 F120\n;<Delay> 13000\n\n")));
    // A normal layer: 5 mm at 60 mm/min takes 5 s, counted twice for up and back, plus 0.5 s
    // light-off gives 10500 ms. The way back is counted at the lift speed, not at its own F150.
    // Moving up 5.000 and down 4.950 leaves the plate one layer of 0.05 mm higher. The bottom
    // block above follows the same sum: 12 s of moves and 1 s dark.
    QVERIFY(gcode.contains(QStringLiteral(";<Slice> 5\nM106 S255\n;<Delay> 2500\nM106 S0\n;<Slice> Blank\n"
                                          "G1 Z5.000 F60\nG1 Z-4.950 F150\n;<Delay> 10500\n\n")));
    QVERIFY(gcode.endsWith(QStringLiteral("M18 ;Disable Motors\nM106 S0\nG1 Z146\n;<Completed>\n")));
}

void TestCWSMesh::openedFileServesTheSameLayers()
{
    const QString path = save(QStringLiteral("again.cws"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(loadFile(path), 0);
    QVERIFY(cws->holdsOpenedFile);
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    const ZipSlicerImage::OpenedFile f = cws->openedFile();
    QCOMPARE(f.layerEntries.size(), 6);
    // The first layer's height is the top of the layer, 0.05 mm, not 0.
    QCOMPARE(f.layerEntries[0].z, 0.05f);
    QCOMPARE(f.resolutionX, 48);
    for (int i = 0; i < 6; ++i) {
        QVector<unsigned char> data;
        cws->getLayerImageDataSlot(i, data);
        const std::vector<uint16_t> want = source->image(i);
        for (int k = 0; k < 48 * 30; ++k)
            QCOMPARE(int(data[k]), int(want[size_t(k)] & 0xFF));
    }
    // load() fills the preview's summary, so it is read only after the file is open.
    const PrintSummary s = scene.preview->printSummary();
    // Layers 0 and 1 are the bottom ones, which is why the cases take slices 0 or 1 for bottom
    // blocks and slice 5 for a normal one.
    QCOMPARE(s.bottomLayerCount, 2);
    QCOMPARE(s.bottomLayerExposureTime, 30.0);
    QCOMPARE(float(s.normalExposureTime), 2.5f);
    QCOMPARE(float(s.lightOffTime), 0.5f);
    QCOMPARE(float(s.volume), 1.5f);
    QCOMPARE(float(s.weight), 1.65f);
    QCOMPARE(s.machineType, QStringLiteral("TestPrinter"));
    QCOMPARE(s.currFileName, QStringLiteral("again.cws"));
    QCOMPARE(s.printWaitMode, 1);
}

// A layer that fails to render is left out without failing the save. The others keep their
// numbers: slices 0, 1, 2, 4 and 5 are written, so the count is 5 although the last number is 5 as
// well.
void TestCWSMesh::numberOfSlicesCountsWrittenLayers()
{
    source->failingLayer = 3;
    const QString path = save(QStringLiteral("gap.cws"));
    QVERIFY(!path.isEmpty());
    const QString gcode = unpackedCwsGcode(path);
    QVERIFY(gcode.contains(QStringLiteral(";Number of Slices          = 5\n")));
    QVERIFY(!gcode.contains(QStringLiteral(";<Slice> 3\n")));
    QVERIFY(gcode.contains(QStringLiteral(";<Slice> 4\n")));
}

void TestCWSMesh::packedPrintersGetPackedPictures()
{
    CurrentMachinePara::getInstance()->machineType = QStringLiteral("Nova3D Bene4 Mono");
    const QString path = save(QStringLiteral("packed.cws"));
    QVERIFY(!path.isEmpty());
    QTemporaryDir out;
    QString error;
    QVERIFY(ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), &error));
    int depth = 0, colour = -1, w = 0, h = 0;
    QVERIFY(ZipImageChecks::pngKind(QDir(out.path()).filePath(CwsGcode::pictureName(1)), depth, colour, w, h));
    // Three neighbouring greys share one pixel as its red, green and blue, so 48 columns become 16
    // while the 30 rows stay. Colour type 2 is RGB, with 8 bits for each channel.
    QCOMPARE(QSize(w, h), QSize(16, 30));
    QCOMPARE(depth, 8);
    QCOMPARE(colour, 2);
    QCOMPARE(loadFile(path), 0);
    // The opened file reports the packed width, not the printer's 48.
    QCOMPARE(cws->openedFile().resolutionX, 16);
}

void TestCWSMesh::openedFileSavesAgain()
{
    const QString path = save(QStringLiteral("open.cws"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(loadFile(path), 0);
    const QString target = dir.filePath(QStringLiteral("open-copy.cws"));
    QCOMPARE(cws->copy(target), 0);
    QVERIFY(ZipImageChecks::unzipAccepts(target));
    // Nothing was edited in the preview, so the copy's G-code must equal the original's to the
    // letter.
    QCOMPARE(unpackedCwsGcode(target), unpackedCwsGcode(path));
    // Over the opened file itself.
    QCOMPARE(cws->copy(path), 0);
    // Here source and target were the same path; opening it again shows that all six layers came
    // through.
    QCOMPARE(loadFile(path), 0);
    QCOMPARE(cws->openedFile().layerEntries.size(), 6);
}

// Values edited in the preview of an opened file reach the header and every
// layer block of the copy, and read back from it; the pictures stay.
void TestCWSMesh::copyCarriesPreviewEdits()
{
    const QString path = save(QStringLiteral("edit.cws"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(loadFile(path), 0);
    // Only the preview changes, not the printer's settings, so the new values can reach the copy
    // from there alone.
    scene.preview->editPrintSummary([](PrintSummary& s) {
        s.normalExposureTime = 3.5;
        s.bottomLayerExposureTime = 40;
        s.normalLayerLiftHeight = 6;
        s.normalLayerLiftSpeed = 90;
        s.bottomLayerLiftSpeed = 45;
        s.lightOffTime = 1;
    });
    const QString target = dir.filePath(QStringLiteral("edit-copy.cws"));
    QCOMPARE(cws->copy(target), 0);
    QVERIFY(ZipImageChecks::unzipAccepts(target));
    const QString gcode = unpackedCwsGcode(target);
    // The preview holds seconds and the file milliseconds: 3.5 s becomes 3500.
    QVERIFY(gcode.contains(QStringLiteral(";(Layer Time               = 3500 ms )\n")));
    QVERIFY(gcode.contains(QStringLiteral(";(Bottom Layers Time       = 40000 ms )\n")));
    QVERIFY(gcode.contains(QStringLiteral(";(Lift Distance            = 6 mm )\n")));
    // Matched character by character, the blank before the line's end included.
    QVERIFY(gcode.contains(QStringLiteral(";(Z Lift Feed Rate         = 90 mm/s ) \n")));
    QVERIFY(gcode.contains(QStringLiteral(";(lightOffTime             = 1000 ms\n")));
    // Bottom layer: 6 mm up at 45 mm/min and back takes 16 s, plus 1 s dark.
    QVERIFY(gcode.contains(QStringLiteral(";<Slice> 1\nM106 S255\n;<Delay> 40000\nM106 S0\n;<Slice> Blank\n"
                                          "G1 Z6.000 F45\nG1 Z-5.950 F120\n;<Delay> 17000\n\n")));
    // 6 mm at 90 mm/min takes 4 s, twice that is 8 s, and 1 s dark makes 9000 ms. The way back
    // keeps F150, which was not edited.
    QVERIFY(gcode.contains(QStringLiteral(";<Slice> 5\nM106 S255\n;<Delay> 3500\nM106 S0\n;<Slice> Blank\n"
                                          "G1 Z6.000 F90\nG1 Z-5.950 F150\n;<Delay> 9000\n\n")));
    QVERIFY(gcode.endsWith(QStringLiteral("M18 ;Disable Motors\nM106 S0\nG1 Z146\n;<Completed>\n")));

    // Two folders, because both archives hold pictures of the same names.
    QTemporaryDir before, after;
    QString error;
    QVERIFY(ZipImageArchive::extract(path, before.path(), ZipImageArchive::Limits(), &error));
    QVERIFY(ZipImageArchive::extract(target, after.path(), ZipImageArchive::Limits(), &error));
    for (int i = 0; i < 6; ++i) {
        const QString name = CwsGcode::pictureName(i);
        // Compares decoded pixels, so a picture packed differently would still match.
        QCOMPARE(QImage(QDir(after.path()).filePath(name)), QImage(QDir(before.path()).filePath(name)));
    }
    QCOMPARE(loadFile(target), 0);
    const PrintSummary s = scene.preview->printSummary();
    QCOMPARE(s.normalExposureTime, 3.5);
    QCOMPARE(s.bottomLayerExposureTime, 40.0);
    QCOMPARE(s.normalLayerLiftHeight, 6.0);
    QCOMPARE(s.normalLayerLiftSpeed, 90.0);
}

// A copy waits in the queue after it was asked for: it writes the preview's
// values of that moment, not the edits made while it waited.
void TestCWSMesh::copyWritesTheValuesAsAsked()
{
    const QString path = save(QStringLiteral("asked.cws"));
    QVERIFY(!path.isEmpty());
    // The window stages a copy's values with the format registered for the suffix.
    CWSMesh* registered = CWSMesh::getInstance();
    // initTestCase() set the staging folder on cws only.
    registered->stagingBase = cws->stagingBase;
    QCOMPARE(loadFile(path, registered), 0);
    scene.preview->editPrintSummary([](PrintSummary& s) { s.normalExposureTime = 3.5; });
    const QString target = dir.filePath(QStringLiteral("asked-copy.cws"));
    // Takes the values as they stand now, 3.5 s; the 7 s set next must not show, so the copy reads
    // 3500 and not 7000.
    SliceFileFormat::captureForSave(target);
    scene.preview->editPrintSummary([](PrintSummary& s) { s.normalExposureTime = 7; });
    QCOMPARE(registered->copy(target), 0);
    QVERIFY(unpackedCwsGcode(target).contains(QStringLiteral(";(Layer Time               = 3500 ms )\n")));
}

void TestCWSMesh::displayCorrectionReachesTheRenderer()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bDisplayCorrectEnable = true;
    m->displayCorrectRightTopX = 2;
    QVERIFY(!save(QStringLiteral("corrected.cws")).isEmpty());
    // The correction is handed over once for the save, not once for each of the six layers.
    QCOMPARE(source->corrections, 1);
    QVERIFY(source->correction.has_value());
    // Compared while the setting is still on, since the matrix is worked out from the current
    // printer.
    QCOMPARE(*source->correction, *MeshLoaderBase::getDisplayCorrectMatrix());
    // The corner's offset stays at 2; with the switch off, the next save must clear the renderer's
    // correction and not leave the earlier one.
    m->bDisplayCorrectEnable = false;
    QVERIFY(!save(QStringLiteral("plain.cws")).isEmpty());
    QVERIFY(!source->correction.has_value());
}

void TestCWSMesh::fileWithoutHeaderIsInvalid()
{
    const QString path = dir.filePath(QStringLiteral("blank.cws"));
    // The entry has the right name, but its only setting stands after the slice mark, so no header
    // comes before the layers.
    QVERIFY(ZipImageArchive::write({{QStringLiteral("volmirax.gcode"), QString(), "<Slice> Blank\n;a = 1\n"}}, path,
                                   1, nullptr));
    QCOMPARE(loadFile(path), int(MeshLoaderBase::errInvalid));
    const QString other = dir.filePath(QStringLiteral("other.cws"));
    // Here the setting is in place, but the G-code has another name than the one looked for.
    QVERIFY(ZipImageArchive::write({{QStringLiteral("run.gcode"), QString(), ";a = 1\n"}}, other, 1, nullptr));
    QCOMPARE(loadFile(other), int(MeshLoaderBase::errInvalid));
    QVERIFY(!cws->holdsOpenedFile);
}

void TestCWSMesh::hostileArchiveIsRefused()
{
    const QString path = dir.filePath(QStringLiteral("hostile.cws"));
    {
        // Written with QuaZip directly. The second name climbs out of the folder an archive is
        // unpacked into. The block ends before the file is loaded, so the writer is gone by then.
        QuaZip zip(path);
        QVERIFY(zip.open(QuaZip::mdCreate));
        for (const char* name : {"volmirax.gcode", "../cws-escaped.png"}) {
            QuaZipFile f(&zip);
            QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name))));
            f.write(";(Layer Thickness = 0.05 mm )\n");
            f.close();
        }
        // Closing writes the archive's directory, without which it could not be read.
        zip.close();
    }
    QVERIFY(loadFile(path) < 0);
    // Where the name would lead from an unpacking folder made directly in the temporary folder.
    QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("cws-escaped.png"))));
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
}

void TestCWSMesh::outsizedContentIsRefusedWithReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    // A picture header claiming 23000 x 23000 pixels (2 GB decoded) in a
    // file of a few hundred bytes.
    QTest::newRow("picture") << QStringLiteral(VOLMIRAX_FIXTURES "/damaged/layer-claims-23000-square.cws")
                             << QStringLiteral("The file cannot be opened: its layer picture volmirax0000.png "
                                               "(23000 x 23000) is not of the file's resolution 4 x 4.");
    // The empty path tells the test to build the file itself.
    QTest::newRow("G-code") << QString()
                            << QStringLiteral("The file cannot be opened: its G-code is larger than 64 MB.");
}

void TestCWSMesh::outsizedContentIsRefusedWithReason()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("long-gcode.cws"));
        QByteArray gcode = ";(X Resolution = 4 )\n;(Y Resolution = 4 )\n";
        // 64 x 1048576 + 1 line feeds exceed the limit by themselves, whatever the header adds. A
        // run of one byte packs small, so the archive stays little. The two resolution lines
        // before it keep the header valid.
        gcode += QByteArray((qint64(64) << 20) + 1, '\n');
        QVERIFY(ZipImageArchive::write({{QStringLiteral("volmirax.gcode"), QString(), gcode}}, path, 9, nullptr));
    }
    // This code means that errorText holds the message to show, which is compared whole below.
    QCOMPARE(loadFile(path), MeshLoaderBase::errOwnMessage);
    QCOMPARE(cws->errorText, reason);
    QVERIFY(!cws->holdsOpenedFile);
}

// Each row gives one header line and the part of the message that names it. The key is reported
// without its blanks, "Layer Thickness" as "LayerThickness", and the value without the unit the
// reader knows: "thin mm" as "thin".
void TestCWSMesh::textWhereANumberBelongsIsRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("layer thickness") << ";(Layer Thickness          = thin mm )"
                                     << R"("LayerThickness" is not a number ("thin"))";
    QTest::newRow("resolution") << ";(X Resolution             = 4x )" << R"("XResolution" is not a number ("4x"))";
    // A number in general, but no possible count of slices.
    QTest::newRow("slices") << ";Number of Slices          = 1e99" << R"("NumberofSlices" is not a number ("1e99"))";
    // Saved files write "mm/s" here, which is read back. Of "150 mm/min" the "mm" and the blank
    // go, and the "/min" left over makes it no number.
    QTest::newRow("speed per minute") << ";(Z Lift Feed Rate         = 150 mm/min ) "
                                      << R"("ZLiftFeedRate" is not a number ("150/min"))";
    QTest::newRow("volume in litres") << ";volume                    = 1.5 l"
                                      << R"("volume" is not a number ("1.5l"))";
    QTest::newRow("wait mode") << ";(printWaitMode             = -1" << R"("printWaitMode" is not a number ("-1"))";
}

void TestCWSMesh::textWhereANumberBelongsIsRefused()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    const QString path = dir.filePath(QStringLiteral("numbers.cws"));
    // The row's line follows two good ones. In the resolution row it repeats a key already given
    // as 4, and the second value must still be refused.
    const QString gcode = ";(X Resolution             = 4 )\n;(Y Resolution             = 4 )\n" + line
                          + "\n<Slice> Blank\n";
    QVERIFY(ZipImageArchive::write({{QStringLiteral("volmirax.gcode"), QString(), gcode.toUtf8()}}, path, 1,
                                   nullptr));
    // Must be announced before the load. Qt Test fails the case if the warning does not come, so
    // the logged text is checked as well.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("file refused: " + message));
    QCOMPARE(loadFile(path), MeshLoaderBase::errOwnMessage);
    QCOMPARE(cws->errorText, "The file cannot be opened: its value " + message + ".");
    QVERIFY(!cws->holdsOpenedFile);
}

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_MAIN(TestCWSMesh)
#include "tst_CWSMesh.moc"
