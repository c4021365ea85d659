#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/MeshCorners.h"
#include "autosupport/AutoAvoidOp.h"
#include "autosupport/SymmetrySupportOp.h"
#include "app/SymmetricalSupportModel.h"
#include "common/ProgramUnderTest.h"
#include "core/DebugLineList.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "view/WindowOpPara.h"
#include "support/SceneJobs.h"

namespace {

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
    void mirrorLinesFromTheMenu();
    void suspendedRegionsFromTheMenu();

private:
    ProgramUnderTest program;
};

void TestPlateToolsWindow::initTestCase()
{
    const QString second = program.homePath(QStringLiteral("second.stl"));
    QVERIFY(QFile::copy(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"), second));
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl", second}));
    QVERIFY(program.waitForModels(2));
    // The plate is laid out once both are in.
    QTRY_VERIFY_WITH_TIMEOUT(sceneModels().size() == 2 && sceneModels()[0]->_m_position != sceneModels()[1]->_m_position, 20000);
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(WindowOpPara::getInstance()->currentModel);
}

void TestPlateToolsWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestPlateToolsWindow::orientFromTheMenuAndUndo()
{
    Model* model = WindowOpPara::getInstance()->currentModel;
    const std::vector<QVector3D> before = cornersInMeshOrder(model);
    const QVector3D position = model->_m_position;
    const QVector3D boxMin = model->_m_boxMin;
    const QVector3D boxMax = model->_m_boxMax;

    program.chooseFromMenu("supportsMenu", "autoOrientItem", "orient-menu.png");
    QTRY_VERIFY_WITH_TIMEOUT(cornersInMeshOrder(model) != before, 20000);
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
    models[1]->_m_position = models[0]->_m_position + QVector3D(size.x() / 3, 0, 0);
    const QVector3D first = models[0]->_m_position;
    const QVector3D second = models[1]->_m_position;
    QVERIFY(AutoAvoidOp::getInstance()->run(models));

    program.chooseFromMenu("supportsMenu", "autoAvoidItem");
    QTRY_VERIFY(models[0]->_m_position != first || models[1]->_m_position != second);
    QVERIFY(!AutoAvoidOp::getInstance()->run(models));
    QVERIFY(program.frames(3));
    program.shot("avoided.png");

    program.chooseFromMenu("editMenu", "undoItem");
    QTRY_COMPARE(models[1]->_m_position, second);
    QCOMPARE(models[0]->_m_position, first);
    QVERIFY(program.waitIdle());
}

void TestPlateToolsWindow::mirrorLinesFromTheMenu()
{
    program.chooseFromMenu("supportsMenu", "symmetrySearchItem");
    QQuickItem* panel = program.item("symmetryPanel");
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 20000);
    // The sample is a cube: both axes and both diagonals of its footprint.
    const SymmetricalSupportModel* list = SymmetricalSupportModel::getInstance();
    QCOMPARE(list->lines().size(), 4);
    QVERIFY(program.frames(3));
    program.shot("mirror-lines.png");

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
    QTRY_VERIFY_WITH_TIMEOUT(WindowOpPara::getInstance()->isSupportMode, 20000);
    QVERIFY(program.waitIdle(60000));
    DebugLineList::getInstance()->clear();
    // The detection marks the list changed once all its lines are in.
    DebugLineList::getInstance()->dirty = false;
    program.chooseFromMenu("supportsMenu", "detectSuspendItem");
    // The plate's models begin at the plate: their first layers are
    // outlined, with markers under the sampled cells.
    QTRY_VERIFY_WITH_TIMEOUT(DebugLineList::getInstance()->dirty && DebugLineList::getInstance()->stripCount() > 0, 60000);
    bool outlined = false;
    for (const DebugLineList::Strip& s : DebugLineList::getInstance()->strips())
        outlined = outlined || s.value == 0xFFFFFF;
    QVERIFY(outlined);
    QVERIFY(program.waitIdle(60000));
    QVERIFY(program.frames(3));
    program.shot("suspended.png");

    // Leaving support mode drops the mirror lines and symmetric placement.
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY_WITH_TIMEOUT(!WindowOpPara::getInstance()->isSupportMode, 20000);
    QVERIFY(!SymmetrySupportOp::getInstance()->symmetryEnabled);
    QVERIFY(SymmetricalSupportModel::getInstance()->lines().isEmpty());
}

QTEST_MAIN(TestPlateToolsWindow)
#include "tst_PlateToolsWindow.moc"
