#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>

#include "common/JobRunHold.h"
#include "common/PlateOfCubes.h"
#include "common/ProgramUnderTest.h"
#include "io/MyFileDialog.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "slicer/SlicerJob.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// A slice file asked for while the plate is sliced, the plate then cleared
// or a model deleted before the save has run: the file holds the layers the
// user saw, as a save of the unchanged plate does.
class TestSaveWhilePlateClearedWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void savedSliceOutlivesThePlate_data();
    void savedSliceOutlivesThePlate();

private:
    // The printer of the type is current (empty: the one the program
    // started with) and the plate of cubes is sliced for it.
    void slicedPlateFor_(const QString& type);

    ProgramUnderTest program;
    QString cube;
};

namespace {
const int kSavedPlateModels = 2;
} // namespace

void TestSaveWhilePlateClearedWindow::initTestCase()
{
    PlateOfCubes::start(program, cube);
}

void TestSaveWhilePlateClearedWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestSaveWhilePlateClearedWindow::slicedPlateFor_(const QString& type)
{
    QVERIFY(program.backOnPlate());
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    if (!type.isEmpty() && machine->machineType != type) {
        MachineListModel::getInstance()->addNewMachine(type, type, QString(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(machine->machineType, type, kWindowWaitMs);
        QVERIFY(program.waitIdle());
    }
    PlateOfCubes::fill(program, cube, kSavedPlateModels);
    if (QTest::currentTestFailed())
        return;
    program.slice();
    QVERIFY(program.waitIdle(kWindowWaitMs));
    QVERIFY(SlicerJob::getInstance()->sliceDataValid);
    QVERIFY(SlicerJob::getInstance()->layerCount() > 0);
}

void TestSaveWhilePlateClearedWindow::savedSliceOutlivesThePlate_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("action");
    // The zip rows first: they use the printer the program starts with.
    QTest::newRow("zip, Clear plate") << "" << "zip" << "Zip image(*.zip)" << "clear";
    QTest::newRow("goo, Clear plate") << "ELEGOO SATURN 2" << "goo" << "Elegoo slicer(*.goo)" << "clear";
    QTest::newRow("goo, Delete key") << "ELEGOO SATURN 2" << "goo" << "Elegoo slicer(*.goo)" << "Delete";
}

void TestSaveWhilePlateClearedWindow::savedSliceOutlivesThePlate()
{
    QFETCH(QString, printer);
    QFETCH(QString, suffix);
    QFETCH(QString, filter);
    QFETCH(QString, action);
    slicedPlateFor_(printer);
    if (QTest::currentTestFailed())
        return;
    const QString path = program.homePath(QStringLiteral("saved-%1.%2").arg(action, suffix));
    QFile::remove(path);
    {
        // The save is held before it reads anything, while the user edits
        // the plate.
        JobRunHold hold(QStringLiteral("meshLoaderBase"), -1.0f);
        MyFileDialog::getInstance()->dialogRunner = [path, filter](const MyFileDialog::Request&) {
            return MyFileDialog::Answer{{path}, filter};
        };
        program.click(program.item("exportButton"));
        QVERIFY2(QTest::qWaitFor([&hold] { return hold.reported.tryAcquire(); }, kWindowWaitMs),
                 "the save was not held");
        PlateOfCubes::act(program, action);
        QTRY_COMPARE_WITH_TIMEOUT(ProgramUnderTest::liveModels(), action == QLatin1String("clear") ? 0 : 1,
                                  kWindowWaitMs);
        hold.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(hold.done, kPatientWaitMs);
        QVERIFY(!hold.cancelled);
    }
    QVERIFY2(program.waitProgressGone(kPatientWaitMs), qPrintable(WindowOpPara::getInstance()->progressText));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
    QVERIFY2(QFileInfo(path).isFile() && QFileInfo(path).size() > 0, qPrintable(path));
    program.shot(QStringLiteral("save-while-plate-cleared-%1.png").arg(suffix));
}

QTEST_MAIN(TestSaveWhilePlateClearedWindow)
#include "tst_SaveWhilePlateClearedWindow.moc"
