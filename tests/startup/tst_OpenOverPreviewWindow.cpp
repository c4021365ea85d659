#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QSet>
#include <QTest>

#include "common/JobRunHold.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "scene/LoadedFileListModel.h"
#include "slicer/SlicerJob.h"
#include "view/WindowOpPara.h"

// A model opened with File ▸ Open while the preview shows: over the plate's
// own slice (shown, or still running when the model was chosen) it joins the
// plate and the user is back on the plate with every model, the stale slice
// gone; over an opened slice file it replaces the scene, and the models
// picked with it at once all stay.
class TestOpenOverPreviewWindow : public QObject
{
    Q_OBJECT
public:
    enum class Over { PlateSlice, RunningSlice, OpenedSliceFile };

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modelOpenedOverPreview_data();
    void modelOpenedOverPreview();

private:
    void openWithFileMenu_(const QStringList& paths);
    bool openModelDuringSlice_(const QString& path);
    bool openSliceFileOfPlate_();

    ProgramUnderTest program;
    int sliceFilesWritten = 0;
};

Q_DECLARE_METATYPE(TestOpenOverPreviewWindow::Over)

namespace {

const char* const kLoaderJobName = "meshLoaderBase";

// The serials of the models on the plate, not those marked deleted.
QSet<quint64> liveSerials()
{
    QSet<quint64> serials;
    for (const Model* m : ModelSet::getInstance()->models())
        if (!m->_m_deleted)
            serials.insert(m->_m_serial);
    return serials;
}


} // namespace

void TestOpenOverPreviewWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(program.item("sliceButton") && program.item("sliceButton")->isEnabled());
}

void TestOpenOverPreviewWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestOpenOverPreviewWindow::openWithFileMenu_(const QStringList& paths)
{
    ProgramUnderTest::answerFileDialogWithFiles(paths);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("openItem"));
}

// Chooses the model while the slice is held on the job thread, so that its
// load waits behind the slice and ends once the slice's preview is up.
bool TestOpenOverPreviewWindow::openModelDuringSlice_(const QString& path)
{
    JobRunHold hold(QStringLiteral("slicerJob"));
    if (!hold.startUntilStopShows(program, program.item("sliceButton")))
        return false;
    openWithFileMenu_({path});
    const bool queued = !QTest::currentTestFailed() && QTest::qWaitFor(
        [] { return JobSequence::getInstance()->countJobs(QString::fromLatin1(kLoaderJobName), false) > 0; },
        kWindowWaitMs);
    hold.release.release();
    return queued && QTest::qWaitFor([&hold] { return hold.done.load(); }, kPatientWaitMs) && !hold.cancelled;
}

// Slices the plate, writes the slice file and opens it: the preview shows
// the opened file's layers.
bool TestOpenOverPreviewWindow::openSliceFileOfPlate_()
{
    // A name of its own each time: an existing one would be asked about.
    const QString written = program.homePath(QStringLiteral("plate-%1.zip").arg(++sliceFilesWritten));
    if (!program.writeSliceFileOfPlate(written))
        return false;
    openWithFileMenu_({written});
    // Opening builds the 3D preview from every layer.
    return !QTest::currentTestFailed()
           && QTest::qWaitFor([] { return WindowOpPara::getInstance()->uiMode == QLatin1String("preview"); },
                              kPatientWaitMs)
           && program.waitIdle(kPatientWaitMs);
}

void TestOpenOverPreviewWindow::modelOpenedOverPreview_data()
{
    QTest::addColumn<Over>("over");
    QTest::addColumn<int>("picked");
    QTest::addColumn<bool>("plateKept");
    // The slice-file rows replace the plate, so they come last.
    QTest::newRow("the plate's slice preview") << Over::PlateSlice << 1 << true;
    QTest::newRow("a running slice") << Over::RunningSlice << 1 << true;
    QTest::newRow("the plate's slice preview, two at once") << Over::PlateSlice << 2 << true;
    QTest::newRow("an opened slice file") << Over::OpenedSliceFile << 1 << false;
    QTest::newRow("an opened slice file, two at once") << Over::OpenedSliceFile << 2 << false;
}

void TestOpenOverPreviewWindow::modelOpenedOverPreview()
{
    QFETCH(Over, over);
    QFETCH(int, picked);
    QFETCH(bool, plateKept);
    QVERIFY(program.backOnPlate());
    const QSet<quint64> before = liveSerials();
    QVERIFY(!before.isEmpty());
    QStringList opened, openedPaths;
    for (int i = 0; i < picked; ++i) {
        opened << QStringLiteral("opened-%1-%2-%3.stl").arg(int(over)).arg(picked).arg(i);
        openedPaths << program.homePath(opened.last());
        QFile::remove(openedPaths.last());
        QVERIFY(QFile::copy(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"), openedPaths.last()));
    }

    switch (over) {
    case Over::PlateSlice:
        program.slice();
        openWithFileMenu_(openedPaths);
        break;
    case Over::RunningSlice:
        QVERIFY2(openModelDuringSlice_(openedPaths.first()), "the model was not chosen while the slice ran");
        break;
    case Over::OpenedSliceFile:
        QVERIFY2(openSliceFileOfPlate_(), "the plate's slice file was not opened");
        openWithFileMenu_(openedPaths);
        break;
    }
    QTRY_VERIFY(ProgramUnderTest::hasLiveModelFrom(opened.last()));
    QVERIFY(program.waitIdle(kPatientWaitMs));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("opened-over-%1-%2.png").arg(int(over)).arg(picked));

    for (const QString& name : opened)
        QVERIFY2(ProgramUnderTest::hasLiveModelFrom(name), qPrintable(name + QStringLiteral(" is not on the plate")));
    const QSet<quint64> after = liveSerials();
    const int expected = plateKept ? before.size() + picked : picked;
    QVERIFY2(after.size() == expected, qPrintable(QStringLiteral("%1 models on the plate").arg(after.size())));
    QCOMPARE(after.contains(before), plateKept);
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), expected);
    if (!plateKept)
        return;
    // Back on the plate: the slice made before the model came is gone, and
    // so is its export.
    QCOMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
    QVERIFY(!SlicerJob::getInstance()->sliceDataValid);
    QVERIFY(!program.item("exportButton")->isVisible());
    QVERIFY(program.item("sliceButton")->isEnabled());
}

QTEST_MAIN(TestOpenOverPreviewWindow)
#include "tst_OpenOverPreviewWindow.moc"
