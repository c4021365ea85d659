/*
 * Runs the "mirror" operation through ToolsProxy on small box scenes and checks the mesh, the
 * supports, the kept copies and the history. Each test starts from init(), which leaves one
 * current box and the keep-model switch off. The history is not compared with zero but with a
 * cursor read just before the step under test. Copies may leave the scene later than the undo that
 * removes them, so those counts are polled.
 */
#include <QTest>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"
#include "tools/MirrorOp.h"
#include "tools/support/Scene.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"

namespace {

// The lowest x of the mesh: a box shifted off its origin shows the mirror.
float meshMinX(Model* m)
{
    // The box is worked out afresh first, so that the value read belongs to the mesh as it is now.
    m->updateTransformedBox();
    return m->_m_boxMin.x();
}

} // namespace

class TestMirrorOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void redoThenUndoRestores();
    void supportsKeptAcrossXAskedAcrossZ();
    void keepModelLeavesCopies();
    void undoSkipsCopyTheUserDeleted();
    void unknownAxisRefused();

private:
    Model* box = nullptr;
};

void TestMirrorOp::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 10, 10));
    scene::makeCurrent(box);
    // The switch lives in a shared object, and two tests below turn it on; without this reset it
    // would carry over into the next test.
    CurrentModelPara::getInstance()->bMirrorKeepModel = false;
}

void TestMirrorOp::redoThenUndoRestores()
{
    box->addRotationStep(2, 30); // makes the mirror visible on the box
    box->applyTransform(false, nullptr, nullptr);
    const float before = meshMinX(box);
    ToolsProxy::getInstance()->doOperation("mirror", "Y", "");
    ToolsProxy::getInstance()->undoOperation();
    // The mesh has gone through float transforms, so it is compared within a tolerance and not bit
    // by bit.
    QVERIFY(qAbs(meshMinX(box) - before) < 1e-4f);
}

void TestMirrorOp::supportsKeptAcrossXAskedAcrossZ()
{
    scene::addSupport(box);
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    dialog->setVisible(false);
    ToolsProxy::getInstance()->doOperation("mirror", "x", "");
    QVERIFY(!dialog->getVisible());
    QCOMPARE(SupportSet::getInstance()->getSupportGroup(box->_m_id)->parts.size(), 1);
    // Read after the x mirror, which adds its own record, so that only the z mirror is measured.
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("mirror", "z", "");
    QVERIFY(dialog->getVisible());
    // Declining must leave the history where it was: the z mirror is recorded only if the user
    // agrees.
    dialog->reject();
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records);
}

void TestMirrorOp::keepModelLeavesCopies()
{
    Model* other = scene::addBox(QVector3D(10, 10, 10), 30, 0);
    box->_m_selected = other->_m_selected = true;
    CurrentModelPara::getInstance()->bMirrorKeepModel = true;
    ToolsProxy::getInstance()->doOperation("mirror", "x", "");
    // Two selected models give two copies, hence 4; params[0] is 1 in a record that left copies
    // behind.
    QCOMPARE(ModelSet::getInstance()->count(), 4);
    QCOMPARE(ToolsProxy::getInstance()->history().at(ToolsProxy::getInstance()->historyCursor() - 1).params[0], 1.0);
    ToolsProxy::getInstance()->undoOperation();
    // The copies' layout job holds the scene: they go once it is done.
    QTRY_COMPARE(ModelSet::getInstance()->count(), 2);
    MirrorOp* mirror = static_cast<MirrorOp*>(ToolsProxy::getInstance()->getTool("mirror"));
    // Undo must also forget its copies, or the tool would go on listing models that have left the
    // scene.
    QVERIFY(mirror->keptCopies.isEmpty());
}

void TestMirrorOp::undoSkipsCopyTheUserDeleted()
{
    CurrentModelPara::getInstance()->bMirrorKeepModel = true;
    ToolsProxy::getInstance()->doOperation("mirror", "x", "");
    QCOMPARE(ModelSet::getInstance()->count(), 2);
    // The source is at index 0 and its copy follows at index 1.
    Model* copy = ModelSet::getInstance()->modelAt(1);
    LoadedFileListModel::getInstance()->deleteModelbyUniqueName(copy->_m_displayName);
    // A new model may now sit at the copy's old address; it must survive.
    Model* newcomer = scene::addBox();
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(ModelSet::getInstance()->contains(newcomer));
    // The two are the box and the newcomer. An undo that trusted the old address could remove the
    // newcomer and leave 1.
    QTRY_COMPARE(ModelSet::getInstance()->count(), 2);
    QVERIFY(static_cast<MirrorOp*>(ToolsProxy::getInstance()->getTool("mirror"))->keptCopies.isEmpty());
}

void TestMirrorOp::unknownAxisRefused()
{
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("mirror", "w", "");
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records);
}

QTEST_GUILESS_MAIN(TestMirrorOp)
#include "tst_MirrorOp.moc"
