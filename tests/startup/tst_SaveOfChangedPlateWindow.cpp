#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>

#include "common/JobRunHold.h"
#include "common/PlateOfCubes.h"
#include "common/ProgramUnderTest.h"
#include "slicer/SlicerJob.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// A slice file exported from the plate before it was sliced: the save
// slices the plate as it stood when asked, and the user edits the plate
// before that run is done. The file holds what was asked for, but those
// layers are no slice of the plate the user has now: the view does not
// take them as current and the next export slices the plate again.
class TestSaveOfChangedPlateWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void layersOfAnEarlierPlateAreNotCurrent_data();
    void layersOfAnEarlierPlateAreNotCurrent();

private:
    // Exports the plate through Ctrl+Shift+S into `path`; `whileHeld` runs
    // while the save is held before it reads anything.
    void exportPlate_(const QString& path, const QString& whileHeld);

    ProgramUnderTest program;
    QString cube;
};

namespace {
const QString kZipFilter = QStringLiteral("Zip image(*.zip)");
const int kCubes = 2;
// The 20 mm cubes of the plate, in mm³.
const double kCubeVolume = 8000.0;
} // namespace

void TestSaveOfChangedPlateWindow::initTestCase()
{
    PlateOfCubes::start(program, cube);
}

void TestSaveOfChangedPlateWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestSaveOfChangedPlateWindow::exportPlate_(const QString& path, const QString& whileHeld)
{
    QFile::remove(path);
    {
        JobRunHold hold(QStringLiteral("meshLoaderBase"), -1.0f);
        ProgramUnderTest::answerFileDialogWith(path, kZipFilter);
        PlateOfCubes::act(program, QStringLiteral("Ctrl+Shift+S"));
        QVERIFY2(QTest::qWaitFor([&hold] { return hold.reported.tryAcquire(); }, kWindowWaitMs),
                 "the save was not held");
        if (!whileHeld.isEmpty())
            PlateOfCubes::act(program, whileHeld);
        hold.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(hold.done, kPatientWaitMs);
        QVERIFY(!hold.cancelled);
    }
    QVERIFY2(program.waitProgressGone(kPatientWaitMs), qPrintable(WindowOpPara::getInstance()->progressText));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
    QVERIFY2(QFileInfo(path).isFile() && QFileInfo(path).size() > 0, qPrintable(path));
}

void TestSaveOfChangedPlateWindow::layersOfAnEarlierPlateAreNotCurrent_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("cubesLeft");
    QTest::newRow("Delete key") << "Delete" << 1;
    QTest::newRow("Clear plate") << "clear" << 0;
    QTest::newRow("nothing") << "" << kCubes;
}

void TestSaveOfChangedPlateWindow::layersOfAnEarlierPlateAreNotCurrent()
{
    QFETCH(QString, action);
    QFETCH(int, cubesLeft);
    QVERIFY(program.backOnPlate());
    PlateOfCubes::fill(program, cube, kCubes);
    if (QTest::currentTestFailed())
        return;
    SlicerJob* slicer = SlicerJob::getInstance();
    QVERIFY(!slicer->sliceDataValid);

    const QString tag = action.isEmpty() ? QStringLiteral("unchanged") : action;
    exportPlate_(program.homePath(QStringLiteral("asked-%1.zip").arg(tag)), action);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ProgramUnderTest::liveModels(), cubesLeft);
    // The file holds the plate as it was asked for.
    QVERIFY2(qAbs(slicer->result()->resinVolume - kCubes * kCubeVolume) < 0.05 * kCubeVolume,
             qPrintable(QString::number(slicer->result()->resinVolume)));
    QCOMPARE(bool(slicer->sliceDataValid), cubesLeft == kCubes);
    if (cubesLeft == 0)
        return;

    // The next export writes the plate as it is now.
    exportPlate_(program.homePath(QStringLiteral("again-%1.zip").arg(tag)), QString());
    QVERIFY2(qAbs(slicer->result()->resinVolume - cubesLeft * kCubeVolume) < 0.05 * kCubeVolume,
             qPrintable(QString::number(slicer->result()->resinVolume)));
    QVERIFY(slicer->sliceDataValid);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("save-of-changed-plate-%1.png").arg(tag));
}

QTEST_MAIN(TestSaveOfChangedPlateWindow)
#include "tst_SaveOfChangedPlateWindow.moc"
