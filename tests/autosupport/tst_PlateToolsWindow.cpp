/*
 * Runs the program with its window, clicks through its menus and reads the results from the
 * program's own singletons. One instance is started in initTestCase() and serves all tests, so the
 * scene carries over: the tests run in the order of their declaration, on two models at first and
 * on three once the overlap test has loaded another. Since the menu actions may finish later, the
 * checks poll for the effect or wait for the jobs to settle before they go on.
 */
#include <QFile>
#include <QMutexLocker>
#include <QVector2D>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "autosupport/AutoAvoidOp.h"
#include "autosupport/SymmetrySupportOp.h"
#include "common/MeshCorners.h"
#include "common/ProgramUnderTest.h"
#include "core/DebugLineList.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "support/SceneJobs.h"
#include "ui/CollisionDetectModel.h"
#include "ui/SymmetricalSupportModel.h"
#include "view/WindowOpPara.h"

namespace {

// Models marked as deleted can still be in the set, so they are left out here. The order is that
// of the set, which lets the tests address the models by index. The pointers are borrowed.
std::vector<Model*> sceneModels()
{
    std::vector<Model*> out;
    for (Model* m : ModelSet::getInstance()->models())
        if (!m->_m_deleted)
            out.push_back(m);
    return out;
}

} // namespace

// The orientation, the avoidance and the suspended regions as a user reaches
// them: the Supports menu of the running program, and Undo from the Edit menu.
class TestPlateToolsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void orientFromTheMenuAndUndo();
    void avoidFromTheMenuAndUndo();
    void threeOverlappingAreMovedApartAndTold_data();
    void threeOverlappingAreMovedApartAndTold();
    void mirrorLinesFromTheMenu();
    void suspendedRegionsFromTheMenu();

private:
    QString progressLine_() const;
    bool apart_(const std::vector<Model*>& models) const;

    // Shared by all tests; what one of them leaves on the plate is what the next one finds.
    ProgramUnderTest program;
};

void TestPlateToolsWindow::initTestCase()
{
    // The same cube under a second file name, so that two models of equal size are loaded.
    const QString second = program.homePath(QStringLiteral("second.stl"));
    QVERIFY(QFile::copy(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"), second));
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl", second}));
    QVERIFY(program.waitForModels(2));
    // The plate is laid out once both are in.
    QTRY_VERIFY(sceneModels().size() == 2 && sceneModels()[0]->_m_position != sceneModels()[1]->_m_position);
    QVERIFY(program.waitIdle());
    // The first test takes its model from here, so the start is not over until one is current.
    QTRY_VERIFY(WindowOpPara::getInstance()->currentModel);
}

void TestPlateToolsWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestPlateToolsWindow::orientFromTheMenuAndUndo()
{
    Model* model = WindowOpPara::getInstance()->currentModel;
    // The corners are compared exactly and in mesh order, so the undo has to bring back the very
    // same coordinates and not merely a cube that looks alike.
    const std::vector<QVector3D> before = cornersInMeshOrder(model);
    const QVector3D position = model->_m_position;
    const QVector3D boxMin = model->_m_boxMin;
    const QVector3D boxMax = model->_m_boxMax;

    program.chooseFromMenu("supportsMenu", "autoOrientItem", "orient-menu.png");
    QTRY_VERIFY(cornersInMeshOrder(model) != before);
    // The corners can change before the work that follows the turn is through, so the picture and
    // the undo wait for it.
    QVERIFY(SceneJobs::settle());
    QVERIFY(program.frames(3));
    program.shot("oriented.png");

    program.chooseFromMenu("editMenu", "undoItem");
    QTRY_VERIFY(cornersInMeshOrder(model) == before);
    QCOMPARE(model->_m_position, position);
    QCOMPARE(model->_m_boxMin, boxMin);
    QCOMPARE(model->_m_boxMax, boxMax);
    // The turn's follow-ups (detection, then layout) come one after another.
    QVERIFY(SceneJobs::settle());
}

void TestPlateToolsWindow::avoidFromTheMenuAndUndo()
{
    QVERIFY(SceneJobs::settle());
    std::vector<Model*> models = sceneModels();
    QCOMPARE(models.size(), size_t(2));
    // The second model dragged half onto the first.
    const QVector3D size = models[0]->_m_boxMax - models[0]->_m_boxMin;
    {
        // Positions are written under the render mutex so that no frame is drawn from half-changed
        // values. The block ends before the menu is used, as the window has to draw again for
        // that.
        QMutexLocker frame(&ViewStatePort::renderMutex());
        models[1]->_m_position = models[0]->_m_position + QVector3D(size.x() / 3, 0, 0);
    }
    // Shifted by a third of its width, a cube 30 wide moves by 10 and still overlaps the first by
    // 20. Both spots are noted before anything is moved apart, as the undo must lead back to them.
    const QVector3D first = models[0]->_m_position;
    const QVector3D second = models[1]->_m_position;
    // True is expected from run() while the two collide, and false below, once the menu item has
    // parted them.
    QVERIFY(AutoAvoidOp::getInstance()->run(models));

    program.chooseFromMenu("supportsMenu", "autoAvoidItem");
    // Either model may be the one that gives way, so a change in one of them is enough.
    QTRY_VERIFY(models[0]->_m_position != first || models[1]->_m_position != second);
    QVERIFY(!AutoAvoidOp::getInstance()->run(models));
    QVERIFY(program.frames(3));
    program.shot("avoided.png");

    program.chooseFromMenu("editMenu", "undoItem");
    // Only the first comparison waits: both models go back in one undo step, so when the second is
    // in place the first must be too.
    QTRY_COMPARE(models[1]->_m_position, second);
    QCOMPARE(models[0]->_m_position, first);
    QVERIFY(program.waitIdle());
}

// A missing or hidden line reads as empty, so a caller can poll it without a null check, and text
// left on a hidden line is not taken for a message.
QString TestPlateToolsWindow::progressLine_() const
{
    QQuickItem* line = program.item(QStringLiteral("progressText"));
    return line && line->isVisible() ? line->property("text").toString() : QString();
}

// Looks at each pair once: for three models 0-1, 0-2 and 1-2. A list with fewer than two models
// counts as apart.
bool TestPlateToolsWindow::apart_(const std::vector<Model*>& models) const
{
    for (size_t i = 0; i < models.size(); ++i)
        for (size_t j = i + 1; j < models.size(); ++j)
            if (AutoAvoidOp::getInstance()->pairCollides(models[i], models[j], QVector3D()))
                return false;
    return true;
}

void TestPlateToolsWindow::threeOverlappingAreMovedApartAndTold_data()
{
    // Offsets from the first model, in thirds of its width.
    QTest::addColumn<QVector2D>("second");
    QTest::addColumn<QVector2D>("third");
    // With a width of 30 one unit is 10, also in y. In the row the cubes stand at 0, 10 and 20, so
    // even the outer two overlap by 10. On one spot the centres coincide and give no direction in
    // which to part them.
    QTest::newRow("in a triangle") << QVector2D(1, 0) << QVector2D(0.5f, 1);
    QTest::newRow("in a row") << QVector2D(1, 0) << QVector2D(2, 0);
    QTest::newRow("on one spot") << QVector2D() << QVector2D();
}

// All three selected, Supports ▸ Move colliding models apart: they stand
// apart and the progress line says so; asked again, it says nothing collides.
void TestPlateToolsWindow::threeOverlappingAreMovedApartAndTold()
{
    QFETCH(QVector2D, second);
    QFETCH(QVector2D, third);
    QVERIFY(SceneJobs::settle());
    // Only the first row loads the third model; it stays in the program for the rows after it.
    if (sceneModels().size() < 3) {
        const QString path = program.homePath(QStringLiteral("third.stl"));
        QVERIFY(QFile::copy(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"), path));
        WindowOpPara::getInstance()->loadFile(path);
        QVERIFY(program.waitForModels(3));
        QVERIFY(program.waitProgressGone());
    }
    std::vector<Model*> models = sceneModels();
    QCOMPARE(models.size(), size_t(3));
    const float third0 = (models[0]->_m_boxMax.x() - models[0]->_m_boxMin.x()) / 3;
    const QVector3D origin = models[0]->_m_position;
    // The offsets have no z, so all three stand at the height of the first model. The list is kept
    // to check the undo at the end.
    std::vector<QVector3D> placed{origin, origin + QVector3D(second * third0, 0), origin + QVector3D(third * third0, 0)};
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        for (size_t i = 0; i < models.size(); ++i)
            models[i]->_m_position = placed[i];
    }
    QVERIFY(!apart_(models));
    QQuickItem* all = program.item(QStringLiteral("modelListSelectAll"));
    // A click toggles the box, so it is clicked only while unchecked; otherwise it would drop the
    // selection.
    if (!all->property("checked").toBool())
        program.click(all);
    QTRY_VERIFY(all->property("checked").toBool());

    // Supports ▸ Check collisions finds them and lists all three.
    program.chooseFromMenu("supportsMenu", "collisionItem");
    QQuickItem* dialog = program.item(QStringLiteral("collisionDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(CollisionDetectModel::getInstance()->rowCount(), 3);
    program.click(program.item(QStringLiteral("collisionDialogClose")));
    QTRY_VERIFY(!dialog->isVisible());

    program.chooseFromMenu("supportsMenu", "autoAvoidItem");
    QTRY_VERIFY(apart_(models));
    // The message begins with the number of models moved, which is left open here: only the ending
    // is compared.
    QTRY_VERIFY2(progressLine_().endsWith(QStringLiteral("model(s) moved apart.")), qPrintable(progressLine_()));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("avoided-three-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    program.chooseFromMenu("supportsMenu", "autoAvoidItem");
    QTRY_COMPARE(progressLine_(), QStringLiteral("No models collide."));

    // Both steps go back, the one that moved nothing too.
    program.chooseFromMenu("editMenu", "undoItem");
    program.chooseFromMenu("editMenu", "undoItem");
    // This leaves the models overlapping again. It does not disturb the next row, which sets all
    // positions anew.
    for (size_t i = 0; i < models.size(); ++i)
        QTRY_COMPARE(models[i]->_m_position, placed[i]);
    QVERIFY(program.waitIdle());
}

void TestPlateToolsWindow::mirrorLinesFromTheMenu()
{
    program.chooseFromMenu("supportsMenu", "symmetrySearchItem");
    QQuickItem* panel = program.item("symmetryPanel");
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    // The sample is a cube: both axes and both diagonals of its footprint.
    const SymmetricalSupportModel* list = SymmetricalSupportModel::getInstance();
    QCOMPARE(list->lines().size(), 4);
    QVERIFY(program.frames(3));
    program.shot("mirror-lines.png");

    // The names count from zero, so this is the second line in the list. Choosing it only marks
    // it; the operation takes over its point and direction after Apply.
    program.click(program.item("symmetryLine1"));
    QTRY_VERIFY(list->getSymmetricalEnable() && list->getCurrSelectIndex() == 1);
    program.click(program.item("symmetryApply"));
    SymmetrySupportOp* op = SymmetrySupportOp::getInstance();
    QTRY_VERIFY(op->symmetryEnabled);
    QCOMPARE(op->activeLinePoint, list->lines()[1].linePoint);
    QCOMPARE(op->activeLineVector, list->lines()[1].lineDirection);
    QTRY_VERIFY(!panel->isVisible());
}

void TestPlateToolsWindow::suspendedRegionsFromTheMenu()
{
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY(WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(program.waitIdle());
    // The flag is reset after clear(), so whatever clear() does to it, a flag seen set later comes
    // from the detection.
    DebugLineList::getInstance()->clear();
    // The detection marks the list changed once all its lines are in.
    DebugLineList::getInstance()->dirty = false;
    program.chooseFromMenu("supportsMenu", "detectSuspendItem");
    // The plate's models begin at the plate: their first layers are
    // outlined, with markers under the sampled cells.
    QTRY_VERIFY(DebugLineList::getInstance()->dirty && DebugLineList::getInstance()->stripCount() > 0);
    bool outlined = false;
    // Markers alone would also fill the list, so at least one strip has to carry the value of an
    // outline.
    for (const DebugLineList::Strip& s : DebugLineList::getInstance()->strips())
        outlined = outlined || s.value == 0xFFFFFF;
    QVERIFY(outlined);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(3));
    program.shot("suspended.png");

    // Leaving support mode drops the mirror lines and symmetric placement.
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    // The same menu item switches the mode on and off. The two checks below have something to
    // prove because the mirror line test before this one left its lines listed and symmetry
    // enabled.
    QTRY_VERIFY(!WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(!SymmetrySupportOp::getInstance()->symmetryEnabled);
    QVERIFY(SymmetricalSupportModel::getInstance()->lines().isEmpty());
}

QTEST_MAIN(TestPlateToolsWindow)
#include "tst_PlateToolsWindow.moc"
