#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/JobRunHold.h"
#include "common/PlateOfCubes.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "slicer/SlicerJob.h"
#include "view/WindowOpPara.h"

// The keys and the Edit menu that the busy mask leaves open, used while the
// plate is being sliced: the run ends (stopped when the plate changed under
// it), the list shows what the plate holds, and a deleted model is freed
// once nothing reads it.
class TestPlateEditedWhileSlicingWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void plateEditedWhileSlicing_data();
    void plateEditedWhileSlicing();

private:
    void checkListAndPlate_();

    ProgramUnderTest program;
    QString cube;
};

namespace {
const int kSlicedPlateModels = 2;
} // namespace

void TestPlateEditedWhileSlicingWindow::initTestCase()
{
    PlateOfCubes::start(program, cube);
}

void TestPlateEditedWhileSlicingWindow::cleanupTestCase()
{
    program.shutdown();
}

// Two cubes on the plate, the first alone chosen, the plate shown.
void TestPlateEditedWhileSlicingWindow::init()
{
    QVERIFY(program.backOnPlate());
    PlateOfCubes::fill(program, cube, kSlicedPlateModels);
}

void TestPlateEditedWhileSlicingWindow::checkListAndPlate_()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), ProgramUnderTest::liveModels(), kWindowWaitMs);
    for (const LoadedFileRow* row : list->listRows()) {
        const Model* model = ModelSet::getInstance()->getModelByName(row->fileName);
        QVERIFY2(model && !model->_m_deleted, qPrintable(row->fileName));
    }
}

void TestPlateEditedWhileSlicingWindow::plateEditedWhileSlicing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("deletes");
    // The Delete key waits while the plate is being sliced.
    QTest::newRow("Delete key") << "Delete" << false;
    QTest::newRow("Ctrl+A, Delete key") << "Ctrl+A,Delete" << false;
    QTest::newRow("Clear plate") << "clear" << true;
    QTest::newRow("Undo key, Redo key") << "Ctrl+Z,Ctrl+Y" << false;
}

// A deletion stops the slice: its layers would show models gone from the
// plate. The slice of an unchanged plate goes on to its layers.
void TestPlateEditedWhileSlicingWindow::plateEditedWhileSlicing()
{
    QFETCH(QString, action);
    QFETCH(bool, deletes);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    Model* target = ModelSet::getInstance()->getModelByName(list->listRows().at(0)->fileName);
    QVERIFY(target);
    const quint64 serial = target->_m_serial;
    {
        JobRunHold hold(QStringLiteral("slicerJob"));
        QVERIFY2(hold.startUntilStopShows(program, program.item("sliceButton")), "the slice was not held");
        PlateOfCubes::act(program, action);
        hold.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(hold.done, kWindowWaitMs);
        QCOMPARE(hold.cancelled.load(), deletes);
    }
    QVERIFY2(program.waitProgressGone(), qPrintable(WindowOpPara::getInstance()->progressText));
    checkListAndPlate_();
    if (deletes) {
        QTRY_VERIFY_WITH_TIMEOUT(program.frames(1) && !ModelSet::getInstance()->contains(target, serial),
                                 kWindowWaitMs);
        QCOMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
        QVERIFY(!SlicerJob::getInstance()->sliceDataValid);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(SlicerJob::getInstance()->sliceDataValid, kWindowWaitMs);
        QVERIFY(SlicerJob::getInstance()->layerCount() > 0);
    }
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("plate-edited-while-slicing-%1.png").arg(QString(action).replace(',', '-')));
}

QTEST_MAIN(TestPlateEditedWhileSlicingWindow)
#include "tst_PlateEditedWhileSlicingWindow.moc"
