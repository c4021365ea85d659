#include <QMutexLocker>
#include <QQuickItem>
#include <QSemaphore>
#include <QQuickWindow>
#include <QTest>

#include <atomic>

#include "common/AsciiStl.h"
#include "common/DrilledModels.h"
#include "common/JobRunHold.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "meshedit/DigHoleOp.h"
#include "scene/LoadedFileListModel.h"
#include "slicer/SlicerJob.h"
#include "support/MeshGenerators.h"
#include "tools/DigEmptyOp.h"
#include "tools/ToolsProxy.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"

// Hollowing as a user does it in the running program: the dock bar's
// "Hollow" asks for a model first, opens its panel once one is selected,
// the wall thickness is typed in and "Hollow" turns the cube into a shell
// (a run stopped with the progress box's Stop leaves it whole);
// Undo and Redo take it back and forth, Dig Hole then drills through the
// new wall, and the plate is sliced.
class TestHollowWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hollowButtonAsksForAModelFirst();
    void tooThickAWallIsReported();
    void stopLeavesTheModelWhole();
    void panelHollowsTheSelectedModel();
    void undoAndRedoTheHollowing();
    void digHoleDrillsTheHollowedWall();
    void hollowedPlateSlices();
    void cleanupTestCase();

private:
    void selectTheModelWithAClick();
    void openThePanelAndType(const QString& thickness = QStringLiteral("2"));
    bool waitForTheRunToEnd();
    // The hollow job counts its run under the model's lock.
    int hollowCount_() const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
};

namespace {

bool writeCube(const QString& path, float size)
{
    return writeAsciiStl(path, MeshGenerators::cube({0, 0, 0}, size), QStringLiteral("cube"));
}

} // namespace

void TestHollowWindow::initTestCase()
{
    QVERIFY(program.home().isValid());
    const QString path = program.homePath("cube.stl");
    QVERIFY(writeCube(path, 20));
    QVERIFY(program.start({path}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestHollowWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestHollowWindow::hollowButtonAsksForAModelFirst()
{
    // The list view takes a loaded model in when the window next draws, and
    // selects a lone model then: deselected earlier, the cube would be
    // selected again during the frame the click waits for. The list shows
    // once it has taken a row.
    QQuickItem* shownList = program.item("modelList");
    QVERIFY(shownList);
    QTRY_VERIFY(shownList->isVisible());
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->setSelectAll(false);
    QTRY_COMPARE(list->getSelectedModelNumber(), 0);
    program.click(program.item("hollowButton"));
    QQuickItem* prompt = program.item("promptModelDialog");
    QVERIFY(prompt);
    QTRY_VERIFY(prompt->isVisible());
    QVERIFY(!DialogManage::getInstance()->getDialogHollowProVisible());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("hollow-prompt.png"));
    program.click(program.item("promptModelOk"));
    QTRY_VERIFY(!prompt->isVisible());
    QVERIFY(!list->getSelectModelPrompt());
}

int TestHollowWindow::hollowCount_() const
{
    QMutexLocker lock(&model->_m_mutex);
    return model->_m_hollowCount;
}

// The job thread is done before the window has taken the end of the run;
// until then the progress still runs and the busy mask takes the clicks.
// A user waits for the progress to go away.
bool TestHollowWindow::waitForTheRunToEnd()
{
    return program.waitProgressGone();
}

void TestHollowWindow::selectTheModelWithAClick()
{
    // The view knows what lies under the mouse once it has drawn a frame with
    // the mouse there, as a user's pointer comes to rest over the model
    // before the click.
    const QVector3D centre = model->_m_position + QVector3D(0, 0, model->_m_lift + model->_m_boxMax.z() * 0.5f);
    WindowOpPara* view = WindowOpPara::getInstance();
    const QPoint onModel = program.hoverUntil([&] { return program.project(centre); },
                                              [&] { return view->isHoverModel && view->hoveredModel == model; });
    QVERIFY2(onModel.x() >= 0, "the model was never picked under the mouse");
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onModel);
    QTRY_VERIFY(model->_m_selected);
}

void TestHollowWindow::openThePanelAndType(const QString& thickness)
{
    program.click(program.item("hollowButton"));
    QTRY_VERIFY(DialogManage::getInstance()->getDialogHollowProVisible());
    QQuickItem* panel = program.item("hollowPanel");
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    program.typeInto(program.input("hollowThickness"), thickness);
    program.typeInto(program.input("hollowPrecision"), QStringLiteral("50"));
}

void TestHollowWindow::tooThickAWallIsReported()
{
    // No room is left inside a 20 mm cube for a 15 mm wall.
    selectTheModelWithAClick();
    openThePanelAndType(QStringLiteral("15"));
    program.click(program.item("hollowApply"));
    WindowOpPara* view = WindowOpPara::getInstance();
    QTRY_VERIFY(view->progressText.contains(QStringLiteral("Cann't hollow")));
    QVERIFY(program.waitIdle());
    QCOMPARE(hollowCount_(), 0);
    QCOMPARE(weldedShellCount(model), 1);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("hollow-too-thick.png"));

    // The message is closed beside it, and the window takes clicks again.
    QQuickItem* close = program.item(QStringLiteral("cancelButton"));
    QVERIFY(close);
    QTRY_VERIFY(close->isVisible());
    program.click(close);
    QTRY_VERIFY(view->progressText.isEmpty());
    QQuickItem* mask = program.item(QStringLiteral("busyMask"));
    QVERIFY(mask);
    QTRY_VERIFY(!mask->isVisible());
    program.click(program.item("hollowPanelClose"));
    QTRY_VERIFY(!DialogManage::getInstance()->getDialogHollowProVisible());
}

void TestHollowWindow::stopLeavesTheModelWhole()
{
    selectTheModelWithAClick();
    openThePanelAndType();
    QCOMPARE(weldedShellCount(model), 1);
    const int backups = int(model->_m_digEmptyBackups.size());

    JobRunHold hold(QStringLiteral("digEmptyJob"));
    QQuickItem* stop = hold.startUntilStopShows(program, program.item("hollowApply"));
    QVERIFY2(stop, "the hollowing was not held with its Stop showing");
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("hollow-stop.png"));
    QVERIFY2(hold.stopWith(program, stop), "the hollowing did not end stopped");
    QVERIFY(waitForTheRunToEnd());

    QCOMPARE(hollowCount_(), 0);
    QCOMPARE(int(model->_m_digEmptyBackups.size()), backups);
    QCOMPARE(weldedShellCount(model), 1);
    QTRY_VERIFY(!stop->isVisible());
    program.click(program.item("hollowPanelClose"));
    QTRY_VERIFY(!DialogManage::getInstance()->getDialogHollowProVisible());
}

void TestHollowWindow::panelHollowsTheSelectedModel()
{
    selectTheModelWithAClick();
    openThePanelAndType();
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("hollow-panel.png"));

    QCOMPARE(weldedShellCount(model), 1);
    program.click(program.item("hollowApply"));
    // The job counts the hollowing under the model's lock.
    QTRY_VERIFY(hollowCount_() == 1);
    QVERIFY(waitForTheRunToEnd());
    QCOMPARE(weldedShellCount(model), 2);
    // The status bar counts the hollowed mesh, not the cube it started from.
    QQuickItem* triangles = program.item("triangleCount");
    QVERIFY(triangles);
    QTRY_VERIFY(triangles->property("text").toString() != QLatin1String("Triangles: 12"));
    // What the panel sent: the six-field form of the typed values.
    DigEmptyOp* op = qobject_cast<DigEmptyOp*>(ToolsProxy::getInstance()->getTool(QStringLiteral("digEmpty")));
    QVERIFY(op);
    QVERIFY(!op->twoFieldForm);
    QCOMPARE(qRound(op->precision * 100), 50);
    QCOMPARE(op->infillKind, -1);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("hollow-done.png"));
}

void TestHollowWindow::undoAndRedoTheHollowing()
{
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("undoItem"));
    QTRY_COMPARE(hollowCount_(), 0);
    QVERIFY(waitForTheRunToEnd());
    QCOMPARE(weldedShellCount(model), 1);
    QTRY_COMPARE(program.item("triangleCount")->property("text").toString(), QStringLiteral("Triangles: 12"));
    program.click(program.item("redoButton"));
    QTRY_VERIFY(hollowCount_() == 1);
    QVERIFY(waitForTheRunToEnd());
    QCOMPARE(weldedShellCount(model), 2);
}

void TestHollowWindow::digHoleDrillsTheHollowedWall()
{
    program.click(program.item("hollowPanelClose"));
    QTRY_VERIFY(!DialogManage::getInstance()->getDialogHollowProVisible());
    program.click(program.item("digHoleButton"));
    QTRY_VERIFY(DialogManage::getInstance()->getDialogDigHoleProVisible());
    program.typeInto(program.input("digHoleSize"), QStringLiteral("4"));
    program.typeInto(program.input("digHoleDepth"), QStringLiteral("5"));
    QQuickItem* keep = program.item("digHoleKeep");
    if (!keep->property("checked").toBool())
        program.click(keep);
    QTRY_VERIFY(keep->property("checked").toBool());
    program.click(program.item("digHoleAdd"));
    QVERIFY(DigHoleOp::getInstance()->digHoleAppending);

    const QVector3D top = model->_m_position + QVector3D(1.3f, -0.7f, model->_m_lift + model->_m_boxMax.z());
    WindowOpPara* view = WindowOpPara::getInstance();
    // A single move may come before the view takes hover events again after
    // the panel's click: the mouse goes to and fro until a pick there holds.
    const QPoint target = program.hoverUntil([&] { return program.project(top); },
                                             [&] { return view->isHoverModel && view->hoveredFaceIndex >= 0; });
    QVERIFY2(target.x() >= 0, "the top face was never picked under the mouse");
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, target);
    QTRY_VERIFY(livePlugOf(model));
    QVERIFY(waitForTheRunToEnd());
    // The hole joins the cavity to the outside: one shell again.
    QCOMPARE(weldedShellCount(model), 1);
    QTest::keyClick(program.window(), Qt::Key_Escape);
    QTRY_VERIFY(!DigHoleOp::getInstance()->digHoleAppending);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("hollow-drilled.png"));
}

void TestHollowWindow::hollowedPlateSlices()
{
    // The plug lies beside the model; both are sliced.
    program.slice();
    QVERIFY(SlicerJob::getInstance()->layerCount() > 0);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("hollow-sliced.png"));
}

QTEST_MAIN(TestHollowWindow)
#include "tst_HollowWindow.moc"
