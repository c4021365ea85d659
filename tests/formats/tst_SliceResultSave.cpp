#include "common/PatientWaits.h"
#include "formats/SliceFileFormat.h"
#include "formats/SlicerJobLayerSource.h"
#include "formats/ZelDlp.h"
#include "formats/ZelDlpRecords.h"
#include "formats/ZipImageArchive.h"
#include "formats/ZipSlicerImage.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/Slicer.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/SliceFileProbe.h"
#include "view/WindowOpPara.h"
#include "../slicer/support/BenchPrinter.h"
#include "../slicer/support/SceneModels.h"
#include "../common/QueuedJobEnds.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The value of a ";key:value" header line; NaN without one.
double headerNumber(const QStringList& lines, const char* key)
{
    const QString prefix = QStringLiteral(";%1:").arg(QLatin1String(key));
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toDouble();
    return std::nan("");
}

} // namespace

// A scene sliced by the slicer and saved while no layer view exists: the
// writers take the print summary from the slice result.
class TestSliceResultSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void layerFileWithoutPreview();
    void imageArchiveWithoutPreview();
    void imageArchiveRenderedWhileItsLayersAreCut();

private:
    SettingsFixture fixture;
    QTemporaryDir dir;
    std::unique_ptr<SlicerJobLayerSource> source;
};

void TestSliceResultSave::initTestCase()
{
    CurrentMachinePara* m = BenchPrinter::install(fixture, 200, 120);
    m->projectType = QStringLiteral("Normal");
    m->normalExposureTime = 2.5;
    m->bottomLayerExposureTime = 30;
    m->bottomLayerCount = 3;
    m->resinDensity = 1.0;

    SceneModels::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    SlicerJob* job = SlicerJob::getInstance();
    QueuedJobEnds done(job);
    Slicer::getInstance()->startSlice(false);
    QVERIFY(done.wait(kPatientWaitMs));
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QString("preview"));
    QCOMPARE(job->result()->layerCount(), 100);
    QVERIFY(job->result()->hasSummary);
    QVERIFY(!LayerPreviewPort::current());
    source.reset(new SlicerJobLayerSource(*job, *SlicerJobPool::getInstance()));
    SliceFileFormat::setLayerSource(source.get());
}

void TestSliceResultSave::cleanupTestCase()
{
    SliceFileFormat::setLayerSource(nullptr);
    SceneModels::clear();
}

void TestSliceResultSave::layerFileWithoutPreview()
{
    const QString path = dir.filePath(QStringLiteral("cube.zeldlp"));
    SliceFileFormat::captureForSave(path);
    ZelDlp* format = ZelDlp::getInstance();
    format->cancelRequested = false;
    QCOMPARE(format->save(path), 0);
    SliceFileProbe probe;
    QVERIFY(probe.open(path));
    QCOMPARE(probe.layerCount(), 100);
    QCOMPARE(probe.records.head.f32(ZelDlpRecords::HeadExposure), 2.5f);
    QCOMPARE(probe.records.head.f32(ZelDlpRecords::HeadBottomExposure), 30.0f);
    QCOMPARE(int(probe.records.head.u32(ZelDlpRecords::HeadBottomCount)), 3);
    // The result's estimate: 3 bottom and 97 normal layers, each with its motion.
    QVERIFY(probe.records.head.u32(ZelDlpRecords::HeadPrintTime) > 3 * 30 + 97 * 2.5);
    const std::vector<uint8_t> middle = probe.layerImage(50, false);
    QCOMPARE(middle.size(), size_t(200 * 120));
    QVERIFY(middle[60 * 200 + 100] != 0);
    QCOMPARE(int(middle[60 * 200 + 150]), 0);
}

void TestSliceResultSave::imageArchiveWithoutPreview()
{
    const QString path = dir.filePath(QStringLiteral("cube.zip"));
    SliceFileFormat::captureForSave(path);
    ZipSlicerImage* format = ZipSlicerImage::getInstance();
    format->cancelRequested = false;
    QCOMPARE(format->save(path), 0);
    QTemporaryDir out;
    QString error;
    QVERIFY2(ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), &error), qPrintable(error));
    QFile gcode(QDir(out.path()).filePath(QStringLiteral("run.gcode")));
    QVERIFY(gcode.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(gcode.readAll()).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral(";totalLayer:100")));
    // About 1000 mm³ of resin at 1 g/cm³, and a print time estimated.
    QVERIFY(std::fabs(headerNumber(lines, "volume") - 1.0) < 0.01);
    QVERIFY(std::fabs(headerNumber(lines, "weight") - 1.0) < 0.01);
    QVERIFY(headerNumber(lines, "estimatedPrintTime") > 3 * 30 + 97 * 2.5);
}

namespace {
// Every file of an archive, by name.
QMap<QString, QByteArray> archiveFiles(const QString& path)
{
    QMap<QString, QByteArray> files;
    QTemporaryDir out;
    if (!ZipImageArchive::extract(path, out.path(), ZipImageArchive::Limits(), nullptr))
        return files;
    const QDir dir(out.path());
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}
} // namespace

// A save that has to slice first renders each layer as soon as it is cut:
// the archive holds what it holds when the layers were sliced beforehand.
void TestSliceResultSave::imageArchiveRenderedWhileItsLayersAreCut()
{
    ZipSlicerImage* format = ZipSlicerImage::getInstance();
    format->cancelRequested = false;
    const QString before = dir.filePath(QStringLiteral("sliced-before.zip"));
    SliceFileFormat::captureForSave(before);
    QCOMPARE(format->save(before), 0);

    SlicerJob* job = SlicerJob::getInstance();
    const int generation = job->result()->runGeneration;
    job->sliceDataValid = false;
    const QString during = dir.filePath(QStringLiteral("sliced-during.zip"));
    SliceFileFormat::captureForSave(during);
    QCOMPARE(format->save(during), 0);
    QVERIFY(job->sliceDataValid);
    QVERIFY(job->result()->runGeneration != generation);
    QCOMPARE(job->result()->layerCount(), 100);

    const QMap<QString, QByteArray> expected = archiveFiles(before);
    // The layers and the G-code: a scene never drawn has no previews.
    QCOMPARE(expected.size(), 100 + 1);
    QVERIFY(archiveFiles(during) == expected);
}

QTEST_MAIN(TestSliceResultSave)
#include "tst_SliceResultSave.moc"
