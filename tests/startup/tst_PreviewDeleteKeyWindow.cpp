#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/PlateOfCubes.h"
#include "common/ProgramUnderTest.h"
#include "slicer/SlicerJob.h"
#include "view/WindowOpPara.h"

// The layer preview has keys of its own, and Delete is none of them: the
// plate the user cannot see there stays whole, and so does its slice.
// Back on the plate, the same key takes the chosen model away.
class TestPreviewDeleteKeyWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void deleteLeavesThePreviewedPlate_data();
    void deleteLeavesThePreviewedPlate();

private:
    ProgramUnderTest program;
    QString cube;
};

namespace {
const int kPreviewedCubes = 2;
} // namespace

void TestPreviewDeleteKeyWindow::initTestCase()
{
    PlateOfCubes::start(program, cube);
}

void TestPreviewDeleteKeyWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestPreviewDeleteKeyWindow::deleteLeavesThePreviewedPlate_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("layer image clicked") << "layerPreview";
    QTest::newRow("layer slider clicked") << "layerSlider";
}

void TestPreviewDeleteKeyWindow::deleteLeavesThePreviewedPlate()
{
    QFETCH(QString, focus);
    QVERIFY(program.backOnPlate());
    PlateOfCubes::fill(program, cube, kPreviewedCubes);
    if (QTest::currentTestFailed())
        return;
    program.slice();
    QVERIFY(program.waitIdle(kWindowWaitMs));
    program.click(program.item(focus));
    QTest::keyClick(program.window(), Qt::Key_Delete);
    QTest::keyClick(program.window(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(program.frames(2));
    QCOMPARE(ProgramUnderTest::liveModels(), kPreviewedCubes);
    QCOMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("preview"));
    QVERIFY(SlicerJob::getInstance()->sliceDataValid);

    QVERIFY(program.backOnPlate());
    PlateOfCubes::act(program, QStringLiteral("Delete"));
    QTRY_COMPARE_WITH_TIMEOUT(ProgramUnderTest::liveModels(), kPreviewedCubes - 1, kWindowWaitMs);
}

QTEST_MAIN(TestPreviewDeleteKeyWindow)
#include "tst_PreviewDeleteKeyWindow.moc"
