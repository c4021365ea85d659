/*
 * Slices a scanned pebble for several printers, exports it through the save dialog and opens the
 * file again, comparing the slicer's samples, the file's pixels and the preview's picture layer by
 * layer. What the slice showed is captured before the export, because once the file is open the
 * preview shows the file instead. The expected lit area comes from a second source, the section of
 * the mesh kept in the test. The rows share one running program, so printer settings, models and
 * supports carry over from row to row and their order matters. The last slot slices the plate
 * those rows leave behind.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "common/BinaryStl.h"
#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "common/TypedSaveDialog.h"
#include "core/ViewStatePort.h"
#include "formats/CxDlp.h"
#include "io/MeshLoaderBase.h"
#include "io/MeshLoaderProxy.h"
#include "io/MyFileDialog.h"
#include "scene/QmlSignalProxy.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/SlicerJob.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"
#include "../formats/support/MeshSection.h"
#include "../formats/support/SlicedLayerCheck.h"

// Named, not anonymous: the build compiles test sources in batches.
namespace scanslicefiles {

using namespace slicedlayercheck;

// The pebble's largest side on the plate, in millimetres.
constexpr float pebbleSize = 16.0f;

// The format of a written file, by its first bytes.
QString formatOfContent(const QString& path)
{
    // Decides by the content alone, so a file with the right suffix and the wrong format is found
    // out. "vxr" is what remains when no other mark fits, not a mark recognised by itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    const QByteArray head = file.read(32);
    if (head.startsWith("PK\x03\x04"))
        return QStringLiteral("zip");
    if (head.startsWith("V3.0"))
        return QStringLiteral("goo");
    // Searched for anywhere in the 32 bytes read, whereas the two marks above have to stand at the
    // very start.
    if (head.contains("CXSW3D"))
        return QStringLiteral("cxdlp");
    return head.isEmpty() ? QStringLiteral("empty") : QStringLiteral("vxr");
}

// Both overloads ask the same lit(), so a count from a file's layer and one from a picture rest on
// the same threshold.
long long litPixels(const QVector<unsigned char>& layer)
{
    long long count = 0;
    for (unsigned char grey : layer)
        count += lit(grey) ? 1 : 0;
    return count;
}

long long litPixels(const QImage& picture)
{
    long long count = 0;
    // With one byte per pixel, x can index the row directly. Rows of a QImage are padded to four
    // bytes, so a picture 10 wide has 12 bytes a row, and the loop stops at the width. A null
    // picture has no rows and counts 0.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            count += lit(row[x]) ? 1 : 0;
    }
    return count;
}

// What a layer of the plate shows: the slicer's greys at the printer's
// resolution, and the preview's picture of it.
struct ShownLayer
{
    int index = 0;
    std::vector<int16_t> samples;
    // Only the count is kept, not the picture, since the reopened file's preview is compared by
    // its number of lit pixels.
    long long previewLit = 0;
};

} // namespace scanslicefiles

// A scan on the plate of printers of each format family, as a user goes:
// the printer chosen, the pebble opened (with supports, with a second one,
// at another anti-aliasing level), sliced, and exported under a name typed
// into the save dialog in the ways names are typed. The file is in the
// format the name asks for, holds the printer's resolution, layers,
// exposures and mirror, each layer lit over the pebble's section, and
// opened again the preview shows the layers the slice showed.
class TestScanSliceFilesWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportedScanOpensAsSliced_data();
    void exportedScanOpensAsSliced();
    void newerLayoutAfterAnOlderFile();

private:
    void usePrinter_(const QString& type);
    // Exports through the save dialog, the filter picked (or the proposed
    // one) and the name typed; fails on a message.
    void exportTyped_(const QString& filter, const QString& typed);
    void closeNote_();
    std::vector<scanslicefiles::ShownLayer> shownLayers_(const std::vector<int>& indices);
    void showLayer_(int index);

    ProgramUnderTest program;
    QString pebblePath;
    // Shifted to stand on z = 0 after initTestCase, unlike the STL file on disk, which is written
    // before the shift.
    ScannedMeshes::TriangleList pebble;
    // Raised before use, so the first row works in scan-1. A folder for each row lets the listing
    // after the export show that row's files alone.
    int rowNumber = 0;
};

void TestScanSliceFilesWindow::initTestCase()
{
    pebble = ScannedMeshes::pebble();
    ScannedMeshes::fit(pebble, scanslicefiles::pebbleSize);
    pebblePath = program.homePath(QStringLiteral("pebble.stl"));
    QVERIFY(writeBinaryStl(pebblePath, pebble));
    // Standing on z = 0, as the plate takes it.
    float bottom = pebble.front().z();
    // The lowest point becomes z = 0: with a bottom of -3, a point at 5 moves to 8. The sections
    // taken later at layer heights would otherwise cut the mesh at the wrong place.
    for (const QVector3D& p : pebble)
        bottom = std::min(bottom, p.z());
    for (QVector3D& p : pebble)
        p.setZ(p.z() - bottom);
    QVERIFY(program.start({pebblePath}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
}

void TestScanSliceFilesWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestScanSliceFilesWindow::usePrinter_(const QString& type)
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // Nothing is added for a printer that is already current, so neighbouring rows of one type go
    // on with the same machine and its settings. Otherwise the added machine has to become the
    // current one by itself, which the wait below checks.
    if (machine->machineType == type)
        return;
    // As the catalogue dialog's Add does.
    MachineListModel::getInstance()->addNewMachine(type, type);
    QTRY_COMPARE(machine->machineType, type);
    QVERIFY(program.waitIdle());
}

// Closes a message if one is showing and does nothing otherwise, so it can follow a step that only
// sometimes leaves a note.
void TestScanSliceFilesWindow::closeNote_()
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (!box->getVisible())
        return;
    // The message box is a window of its own. It has to be exposed before it can take a click, and
    // its button is looked for in its own item tree.
    auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow && QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
    program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), "messageYes"));
    QTRY_VERIFY(!box->getVisible());
}

// The picture is checked right after the emit, with no wait between, so whatever is connected to
// the signal has to paint before the emit returns.
void TestScanSliceFilesWindow::showLayer_(int index)
{
    LayerPreviewPort* preview = LayerPreviewPort::current();
    QVERIFY(preview);
    // As the layer slider asks for it.
    emit ViewStatePort::instance()->requestPaintPreviewNr(index);
    QVERIFY(!preview->layerImage.isNull());
}

// Takes the samples and the preview of each layer from the slice on the plate. If the slicer
// refuses a layer, the list comes back empty, and the caller notices by its size.
std::vector<scanslicefiles::ShownLayer> TestScanSliceFilesWindow::shownLayers_(const std::vector<int>& indices)
{
    using namespace scanslicefiles;
    std::vector<ShownLayer> shown;
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    for (int index : indices) {
        ShownLayer layer;
        layer.index = index;
        if (SlicerJob::getInstance()->getLayerImage(index, layer.samples, m->resolutionX, m->resolutionY,
                                                    SlicerJob::composeEverything, true)
            != 0)
            return {};
        showLayer_(index);
        layer.previewLit = litPixels(LayerPreviewPort::current()->layerImage);
        // Moved, not copied: at 3840 x 2400 the samples of one layer take about 18 MB.
        shown.push_back(std::move(layer));
    }
    return shown;
}

void TestScanSliceFilesWindow::exportedScanOpensAsSliced_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    // The one file name the export may leave. A known suffix typed last wins over the filter, as
    // PLATE.GOO does over the zip filter; otherwise the filter's suffix is added.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("format");
    // 0: the printer's own.
    QTest::addColumn<int>("antiAliasLevel");
    QTest::addColumn<QString>("plate");
    // These texts have to match entries of the save dialog; exportTyped_ fails the row when the
    // filter is not found.
    const QString goo = QStringLiteral("Elegoo slicer(*.goo)");
    const QString cxdlp = QStringLiteral("Creality slicer(*.cxdlp)");
    const QString vxr = QStringLiteral("VOLMIRAX slicer(*.vxr)");
    const QString zip = QStringLiteral("Zip image(*.zip)");
    const QString mars = QStringLiteral("ELEGOO MARS 3");
    // Supports and the second model stay on the plate: their rows come last.
    QTest::newRow("goo, upper-case suffix, no anti-aliasing") << mars << zip << "PLATE.GOO" << "PLATE.GOO" << "goo"
                                                              << 1 << "";
    // The space and the dot at the end have to be gone from the written name before .goo is added.
    QTest::newRow("goo, letters beyond ASCII, ending in a dot")
        << mars << goo << QString::fromUtf8("Kiesel 石 .") << QString::fromUtf8("Kiesel 石.goo") << "goo" << 8 << "";
    QTest::newRow("zip of a goo printer, two suffixes") << mars << goo << "plate.goo.zip" << "plate.goo.zip" << "zip"
                                                        << 2 << "";
    // Only the last suffix decides the format; the .zip before it stays as part of the name.
    QTest::newRow("cxdlp, other format's suffix") << "ZIDUV-ONE" << cxdlp << "plate.zip.cxdlp" << "plate.zip.cxdlp"
                                                  << "cxdlp" << 0 << "";
    QTest::newRow("vxr, no suffix") << "Default" << vxr << "plate" << "plate.vxr" << "vxr" << 0 << "";
    QTest::newRow("cxdlp, newer layout, second model") << "ZIDUV-MAGE" << zip << "Zwei Kiesel.CXDLP"
                                                       << "Zwei Kiesel.CXDLP" << "cxdlp" << 4 << "second model";
    QTest::newRow("goo, supports, no suffix") << mars << goo << "pebble plate" << "pebble plate.goo" << "goo" << 0
                                              << "supports";
    // The ".2" of the typed name is no format's suffix, so it has to be kept and .zip added after
    // it.
    QTest::newRow("zip, supports") << "Default" << zip << "plate v1.2" << "plate v1.2.zip" << "zip" << 4
                                   << "supports";
}

void TestScanSliceFilesWindow::exportedScanOpensAsSliced()
{
    QFETCH(QString, type);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, format);
    QFETCH(int, antiAliasLevel);
    QFETCH(QString, plate);
    using namespace scanslicefiles;
    WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY(program.backOnPlate());
    usePrinter_(type);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    if (antiAliasLevel > 0)
        m->antiAliasLevel = antiAliasLevel;
    // Read back rather than taken from the row, because a row with 0 leaves the machine's level as
    // it is and the comparisons need the real number.
    const int level = m->antiAliasLevel;
    // One pebble on the plate, or two.
    const int models = std::max(ProgramUnderTest::liveModels(), plate == QLatin1String("second model") ? 2 : 1);
    // Models are added but not removed. With one on the plate and two wanted the loop runs once;
    // with two there and one wanted, models is 2 and it does not run.
    while (ProgramUnderTest::liveModels() < models) {
        const int before = ProgramUnderTest::liveModels();
        // The answer has to be in place before the click, since the click is what asks for the
        // file.
        ProgramUnderTest::answerFileDialogWith(pebblePath);
        program.click(program.item("openButton"));
        QVERIFY(program.waitForModels(before + 1));
        QVERIFY(program.waitIdle());
    }
    // Automatic supports switch the support mode on. They count as made once their volume is above
    // zero, and the mode is left again before slicing.
    if (plate == QLatin1String("supports")) {
        program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("autoSupportItem"));
        QTRY_VERIFY(view->isSupportMode);
        QVERIFY(program.waitProgressGone(kWindowWaitMs));
        closeNote_();
        QTRY_VERIFY(QmlSignalProxy::getInstance()->getSupportVolume() > 0);
        program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
        QTRY_VERIFY(!view->isSupportMode);
        QVERIFY(program.waitProgressGone());
    }
    program.slice(kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    SlicerJob* job = SlicerJob::getInstance();
    const int layers = job->layerCount();
    QVERIFY(layers > 20);
    // Taken while the preview still describes the slice; the summary read after the reopening
    // describes the file.
    const PrintSummary sliced = LayerPreviewPort::current()->printSummary();
    // Spread from the first layer to the last but one: 21 layers give 0, 1, 4, 7, 10, 14 and 19.
    const std::vector<int> indices{0, 1, layers / 5, layers / 3, layers / 2, 2 * layers / 3, layers - 2};
    const std::vector<ShownLayer> shown = shownLayers_(indices);
    QCOMPARE(shown.size(), indices.size());
    // The printer's values are copied now, so the checks after the reopening do not depend on what
    // opening a file does to the machine.
    const QSize resolution(m->resolutionX, m->resolutionY);
    const double plateWidth = m->machineWidth, plateDepth = m->machineDepth;
    const double layerHeight = m->layerHeight;
    const bool mirrored = m->projectType == QLatin1String("LCD_mirror");
    // Depends on the format as well as the layout: a goo or zip row gives false whatever
    // layoutVersion holds. Together with a mirrored printer it changes the flag passed to
    // layerDiffers, which is false only when both are true.
    const bool keepsMirror = format == QLatin1String("cxdlp") && CxDlp::getInstance()->layoutVersion == 4;

    const QString folder = program.homePath(QStringLiteral("scan-%1").arg(++rowNumber));
    QVERIFY(QDir().mkpath(folder));
    // The last part stands where a file name would; the export is expected in folder itself, not
    // in a folder below it.
    view->setLastFileFolder(folder + "/proposed");
    exportTyped_(filter, typed);
    if (QTest::currentTestFailed())
        return;
    QStringList files;
    // Hidden files and subfolders are listed too, so a temporary file left behind or a file under
    // a second name fails the comparison with the single expected name.
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    QCOMPARE(files, QStringList{written});
    const QString path = QDir(folder).filePath(written);
    QCOMPARE(formatOfContent(path), format);
    program.shot(QStringLiteral("scan-export-%1.png").arg(rowNumber));

    // Opened again, as a user opens it.
    QVERIFY(program.backOnPlate());
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("openButton"));
    QTRY_COMPARE_WITH_TIMEOUT(view->uiMode, QStringLiteral("preview"), kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
    QTRY_COMPARE(QmlSignalProxy::getInstance()->getModelTotalLayer(), layers);
    const PrintSummary opened = LayerPreviewPort::current()->printSummary();
    QCOMPARE(opened.totalLayer, layers);
    QVERIFY2(std::fabs(opened.layerHeight - layerHeight) < 1e-4, qPrintable(QString::number(opened.layerHeight)));
    QVERIFY2(std::fabs(opened.normalExposureTime - sliced.normalExposureTime) < 1e-3
                 && std::fabs(opened.bottomLayerExposureTime - sliced.bottomLayerExposureTime) < 1e-3
                 && opened.bottomLayerCount == sliced.bottomLayerCount,
             qPrintable(QStringLiteral("exposures %1 s, %2 s on %3 bottom layers opened, %4 s, %5 s on %6 sliced")
                            .arg(opened.normalExposureTime).arg(opened.bottomLayerExposureTime)
                            .arg(opened.bottomLayerCount).arg(sliced.normalExposureTime)
                            .arg(sliced.bottomLayerExposureTime).arg(sliced.bottomLayerCount)));
    QVERIFY2(std::fabs(opened.plateSizeX - plateWidth) < 1e-3 && std::fabs(opened.plateSizeY - plateDepth) < 1e-3,
             qPrintable(QStringLiteral("a plate of %1 x %2 mm").arg(opened.plateSizeX).arg(opened.plateSizeY)));
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    QVERIFY(loader);
    QSize size;
    loader->getLayerImageSizeSlot(size);
    QCOMPARE(size, resolution);
    float first = 0, last = 0;
    // Only the distance between the first and last layer is checked: 101 layers of 0.05 mm have to
    // span 5 mm, wherever the first one lies.
    loader->paintPreviewGetIndexHeight(0, first);
    loader->paintPreviewGetIndexHeight(layers - 1, last);
    QVERIFY2(std::fabs(last - first - (layers - 1) * layerHeight) < 1e-3,
             qPrintable(QStringLiteral("layers from %1 to %2 mm").arg(first).arg(last)));

    // The area of one pixel in mm²: 120 mm over 2400 pixels and 60 mm over 1200 give 0.05 * 0.05 =
    // 0.0025. The longer pixel side, taken next, serves for the tolerance.
    const double pixelArea = plateWidth / resolution.width() * plateDepth / resolution.height();
    const double pixelWidth = std::max(plateWidth / resolution.width(), plateDepth / resolution.height());
    for (const ShownLayer& layer : shown) {
        QVector<unsigned char> got;
        loader->getLayerImageDataSlot(layer.index, got);
        // Checked before the comparison, which goes by the resolution and needs one byte for each
        // pixel.
        QCOMPARE(got.size(), resolution.width() * resolution.height());
        // An empty text means that the layer agrees with the slicer's samples; otherwise the text
        // says how it differs.
        const QString wrong = layerDiffers(Kept::Area, layer.samples.data(), got, resolution, level,
                                           !keepsMirror || !mirrored, programGreyStep);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("layer %1: %2").arg(layer.index).arg(wrong)));
        // Without supports, the pebbles' own section.
        if (plate != QLatin1String("supports")) {
            // The mesh is cut in the middle of the layer: layer 10 at 0.05 mm is cut at 0.525 mm.
            // Supports would add lit area that the mesh does not have, so those rows skip this.
            const MeshSection section = meshSectionAt(pebble, float((layer.index + 0.5) * layerHeight));
            const double want = models * section.area;
            const double area = double(litPixels(got)) * pixelArea;
            // Allows a band one pixel wide along the outline, and four pixels more. For one pebble
            // with an outline of 40 mm and pixels of 0.05 mm that is 2 + 0.01 = 2.01 mm².
            const double tolerance = models * section.outline * pixelWidth + 4 * pixelArea;
            QVERIFY2(std::fabs(area - want) <= tolerance,
                     qPrintable(QStringLiteral("layer %1 lit over %2 mm², the section %3 mm² (± %4)")
                                    .arg(layer.index).arg(area).arg(want).arg(tolerance)));
        }
        // The preview shows the file's layer as it showed the slice's.
        showLayer_(layer.index);
        const long long previewLit = litPixels(LayerPreviewPort::current()->layerImage);
        // Two percent may differ, but at least four pixels: 10000 lit pixels allow 200, while 100
        // would allow only 2 and so get 4.
        QVERIFY2(std::llabs(previewLit - layer.previewLit) <= std::max(4LL, layer.previewLit / 50),
                 qPrintable(QStringLiteral("layer %1 previews %2 lit pixels, the slice %3")
                                .arg(layer.index).arg(previewLit).arg(layer.previewLit)));
    }
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("scan-reopened-%1.png").arg(rowNumber));

    // Exported again from the opened file, under a name without a suffix:
    // a file of the same format with the same layers.
    exportTyped_(QString(), QStringLiteral("again"));
    if (QTest::currentTestFailed())
        return;
    // The list still holds the first export. The pattern below then picks out the new file alone,
    // though both lie in the same folder.
    files.clear();
    for (QDirIterator it(folder, {QStringLiteral("again*")}, QDir::Files); it.hasNext();)
        files << it.next();
    QCOMPARE(files.size(), 1);
    const QString copied = files.first();
    // The suffix can only come from the opened file, as none was typed. The comparison minds the
    // case, so from PLATE.GOO the copy has to end in .GOO.
    QCOMPARE(QFileInfo(copied).suffix(), QFileInfo(path).suffix());
    QCOMPARE(formatOfContent(copied), format);
    QVERIFY(program.backOnPlate());
    ProgramUnderTest::answerFileDialogWith(copied);
    program.click(program.item("openButton"));
    QTRY_COMPARE_WITH_TIMEOUT(view->uiMode, QStringLiteral("preview"), kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
    QTRY_COMPARE(QmlSignalProxy::getInstance()->getModelTotalLayer(), layers);
    // The copy is held against the slicer's samples, not against the first file, so a loss in
    // either export shows.
    for (const ShownLayer& layer : shown) {
        QVector<unsigned char> got;
        // The loader found for the first file is asked again, which relies on it serving the copy
        // of the same format as well.
        loader->getLayerImageDataSlot(layer.index, got);
        const QString wrong = layerDiffers(Kept::Area, layer.samples.data(), got, resolution, level,
                                           !keepsMirror || !mirrored, programGreyStep);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("copied layer %1: %2").arg(layer.index).arg(wrong)));
    }
    QVERIFY(program.backOnPlate());
}

// On a printer of the newer cxdlp layout, a file of the older one opened
// and left again: the next slice is written in the printer's layout.
void TestScanSliceFilesWindow::newerLayoutAfterAnOlderFile()
{
    using namespace scanslicefiles;
    WindowOpPara* view = WindowOpPara::getInstance();
    const QString folder = program.homePath(QStringLiteral("layouts"));
    QVERIFY(QDir().mkpath(folder));
    view->setLastFileFolder(folder + "/proposed");
    const QString cxdlp = QStringLiteral("Creality slicer(*.cxdlp)");
    // Reads bytes 13 and 14 as one number, high byte first: 0 and 4 give 4. The uchar casts keep a
    // byte of 128 or more from turning negative, and a missing or shorter file gives -1.
    const auto layoutOf = [](const QString& path) {
        QFile file(path);
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(15) : QByteArray();
        return head.size() == 15 ? (uchar(head[13]) << 8) | uchar(head[14]) : -1;
    };
    QVERIFY(program.backOnPlate());
    usePrinter_(QStringLiteral("ZIDUV-ONE"));
    // Slices whatever the earlier rows left on the plate; for this file only the layout number
    // matters.
    program.slice(kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    exportTyped_(cxdlp, QStringLiteral("older"));
    const QString older = QDir(folder).filePath(QStringLiteral("older.cxdlp"));
    // Makes sure that the file really has the older layout; without that, opening it below would
    // prove nothing.
    QCOMPARE(layoutOf(older), 3);

    QVERIFY(program.backOnPlate());
    usePrinter_(QStringLiteral("ZIDUV-MAGE"));
    // The older file is opened with the newer printer already current, so a layout number kept
    // from the file would show in the next export.
    ProgramUnderTest::answerFileDialogWith(older);
    program.click(program.item("openButton"));
    QTRY_COMPARE_WITH_TIMEOUT(view->uiMode, QStringLiteral("preview"), kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    QVERIFY(program.backOnPlate());
    program.slice(kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    // Taken from the new slice, to be compared with the layer count of its file once that is
    // opened.
    const int layers = SlicerJob::getInstance()->layerCount();
    exportTyped_(cxdlp, QStringLiteral("newer"));
    const QString newer = QDir(folder).filePath(QStringLiteral("newer.cxdlp"));
    QCOMPARE(layoutOf(newer), 4);
    QVERIFY(program.backOnPlate());
    ProgramUnderTest::answerFileDialogWith(newer);
    program.click(program.item("openButton"));
    QTRY_COMPARE_WITH_TIMEOUT(view->uiMode, QStringLiteral("preview"), kWindowWaitMs);
    QVERIFY(program.waitIdle(kWindowWaitMs));
    QTRY_COMPARE(QmlSignalProxy::getInstance()->getModelTotalLayer(), layers);
    QVERIFY(program.backOnPlate());
}

void TestScanSliceFilesWindow::exportTyped_(const QString& filter, const QString& typed)
{
    // Shared with the runner, which stays set in MyFileDialog after this function returns and must
    // not point at a local that is gone.
    auto save = std::make_shared<TypedSave>();
    save->filter = filter;
    save->name = typed;
    MyFileDialog::getInstance()->dialogRunner = [save](const MyFileDialog::Request& request) {
        return typeIntoSaveDialog(request, save.get());
    };
    // An operation still in progress has to end before the export button is clicked.
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    program.click(program.item("exportButton"));
    // The result is read straight after the click, so the dialog has to have been run and answered
    // within it. An empty filter keeps the proposed one.
    QVERIFY2(save->filterFound, qPrintable(filter));
    QVERIFY2(!save->stayedOpen, qPrintable(typed));
    // The file is finished only when the progress is gone; callers read it right after this
    // function, and a message box still showing then counts as a failed export.
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
}

QTEST_MAIN(TestScanSliceFilesWindow)
#include "tst_ScanSliceFilesWindow.moc"
