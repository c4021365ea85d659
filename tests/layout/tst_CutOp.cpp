/*
 * Cuts a 20 x 16 x 30 box with the "cut" operation and checks the number of models, their volumes
 * and whether the meshes are closed, then does the same after undo and redo. init builds the box
 * anew and makes it the current model, which is how a cut request without an id finds its target.
 * When the original is not kept, the box itself lives on as one of the two parts; when it is kept,
 * two new models join it. The cut is finished when doOperation returns, so the tests read the
 * scene at once. The last test cuts while another thread draws the box.
 */
#include <QMutexLocker>
#include <QTest>

#include <cmath>

#include "app/GlobalPara.h"
#include "common/FramesOfModel.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "layout/support/ModelScene.h"
#include "scene/LoadedFileListModel.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

// Comparing the sum with the whole shows material lost or counted twice, which a look at the
// single parts would not.
double totalVolume(const std::vector<Model*>& models)
{
    double sum = 0.0;
    for (Model* m : models)
        sum += modelscene::volume(m);
    return sum;
}

} // namespace

class TestCutOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void cutGivesTwoClosedPartsOfTheWholeVolume_data();
    void cutGivesTwoClosedPartsOfTheWholeVolume();
    void redoAfterUndoCutsTheSameModelsByTheSamePlane();
    void malformedTextsDoNothing_data();
    void malformedTextsDoNothing();
    void modelsGoneAfterTheCutAreSkipped();
    void cutOfASupportedModelWhileFramesDraw_data();
    void cutOfASupportedModelWhileFramesDraw();

private:
    // Replaced in init for each test; once a test has deleted the model, it must not use this
    // pointer again.
    Model* box = nullptr;
};

void TestCutOp::init()
{
    modelscene::clear();
    // Some data rows switch keeping on, and tests that expect two models after a cut need it off.
    GlobalPara::getInstance()->setCutKeepOrignalModel(false);
    box = modelscene::addBox(QVector3D(20, 16, 30));
    WindowOpPara::getInstance()->currentModel = box;
}

void TestCutOp::cleanupTestCase()
{
    modelscene::clear();
}

void TestCutOp::cutGivesTwoClosedPartsOfTheWholeVolume_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keep");
    // The first field picks the axis, 0 to 2 for x to z, and the second the place along it. This
    // plane lies halfway up the 30 mm box and so splits 9600 into 4800 and 4800.
    QTest::newRow("z = 15") << "2,15,0,0,0,0" << false;
    QTest::newRow("x = 4") << "0,4,0,0,0,0" << false;
    QTest::newRow("y = -3, keeping the model") << "1,-3,0,0,0,0" << true;
}

void TestCutOp::cutGivesTwoClosedPartsOfTheWholeVolume()
{
    QFETCH(QString, text);
    QFETCH(bool, keep);
    GlobalPara::getInstance()->setCutKeepOrignalModel(keep);
    const double whole = modelscene::volume(box);
    QVERIFY(std::fabs(whole - 20 * 16 * 30) < 1e-3);
    ToolsProxy::getInstance()->doOperation("cut", "", text);
    const std::vector<Model*> after = modelscene::liveModels();
    QCOMPARE(int(after.size()), keep ? 3 : 2);
    std::vector<Model*> parts;
    for (Model* m : after)
        if (!keep || m != box)
            parts.push_back(m);
    QCOMPARE(int(parts.size()), 2);
    for (Model* m : parts)
        QVERIFY(modelscene::isClosed(m));
    // The bound of 0.1 % allows 9.6 of the 9600 in total, far looser than the one used for uncut
    // boxes.
    QVERIFY(std::fabs(totalVolume(parts) - whole) <= whole * 0.001);
    // The record now holds the plane and the target's id.
    QCOMPARE(ToolsProxy::getInstance()->history().last().text.split(',').size(), 16);
    ToolsProxy::getInstance()->undoOperation();
    const std::vector<Model*> back = modelscene::liveModels();
    QCOMPARE(int(back.size()), 1);
    // The pointer itself is compared: undo has to bring back the same object, not a new model of
    // equal shape.
    QCOMPARE(back.front(), box);
    QVERIFY(modelscene::isClosed(box));
    QVERIFY(std::fabs(modelscene::volume(box) - whole) < 1e-3);
}

void TestCutOp::redoAfterUndoCutsTheSameModelsByTheSamePlane()
{
    ToolsProxy::getInstance()->doOperation("cut", "", "2,10,0,0,0,0");
    const double below = modelscene::volume(box);
    ToolsProxy::getInstance()->undoOperation();
    // Another current model and another selection by now.
    Model* other = modelscene::addBox(QVector3D(10, 10, 10), 40, 0);
    WindowOpPara::getInstance()->currentModel = other;
    // The second round shows that undoing a redo leaves a record that can be redone again.
    for (int round = 0; round < 2; ++round) {
        ToolsProxy::getInstance()->redoOperation();
        // Two parts and the untouched other model make three; undo brings the count back to two.
        QCOMPARE(int(modelscene::liveModels().size()), 3);
        QVERIFY(std::fabs(modelscene::volume(box) - below) < 1e-3);
        QVERIFY(std::fabs(modelscene::volume(other) - 1000) < 1e-3);
        ToolsProxy::getInstance()->undoOperation();
        QCOMPARE(int(modelscene::liveModels().size()), 2);
    }
}

void TestCutOp::malformedTextsDoNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("five fields") << "2,10,0,0,0";
    QTest::newRow("ten fields") << "2,10,0,0,0,0,1,2,3,4";
}

void TestCutOp::malformedTextsDoNothing()
{
    QFETCH(QString, text);
    ToolsProxy::getInstance()->doOperation("cut", "", text);
    QCOMPARE(int(modelscene::liveModels().size()), 1);
    // The undo is tried as well, since a refused cut must not leave anything behind that would
    // change the box.
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(int(modelscene::liveModels().size()), 1);
    QVERIFY(std::fabs(modelscene::volume(box) - 20 * 16 * 30) < 1e-3);
}

void TestCutOp::modelsGoneAfterTheCutAreSkipped()
{
    ToolsProxy::getInstance()->doOperation("cut", "", "2,15,0,0,0,0");
    // The id is saved while the box exists; the next call deletes the model.
    const int id = box->_m_id;
    LoadedFileListModel::getInstance()->deleteModelbyUniqueName(box->_m_displayName);
    for (Model* m : modelscene::liveModels())
        if (m->_m_id == id)
            QFAIL("the cut model is still there");
    // A new model takes the freed id: the undo must not mistake it for the
    // cut one.
    Model* newcomer = modelscene::addBox(QVector3D(10, 10, 10), 30, 0);
    newcomer->_m_id = id;
    // One part of the cut and the newcomer are left, and neither undo nor redo may change that
    // number.
    const int before = int(modelscene::liveModels().size());
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(int(modelscene::liveModels().size()), before);
    QVERIFY(std::fabs(modelscene::volume(newcomer) - 1000) < 1e-3);
    // The redo could find a model with the recorded id, but it is the newcomer, which has to stay
    // whole.
    ToolsProxy::getInstance()->redoOperation();
    QCOMPARE(int(modelscene::liveModels().size()), before);
}

void TestCutOp::cutOfASupportedModelWhileFramesDraw_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("clearPending");
    QTest::newRow("supports on the model") << false << false;
    QTest::newRow("supports a frame was to clear") << false << true;
    QTest::newRow("keeping the model, supports a frame was to clear") << true << true;
}

// A turned model with supports cut while frames draw it, as the render pass
// does: each frame under the render mutex, which also runs a clear of the
// supports that was put off while the view painted. The cut (which bakes
// the turn and runs such a clear itself) comes to its end, every frame
// shows the model as it stood before the cut or as it stands after it, and
// supports a frame was to clear are gone.
void TestCutOp::cutOfASupportedModelWhileFramesDraw()
{
    QFETCH(bool, keep);
    QFETCH(bool, clearPending);
    GlobalPara::getInstance()->setCutKeepOrignalModel(keep);
    ToolsProxy::getInstance()->doOperation("rotate", "zRotate", "30");
    QVERIFY(!box->_m_rotationMatrix.isIdentity());
    modelscene::addSupport(box, QVector3D(5, 5, 0), QVector3D(5, 5, 4));
    modelscene::addSupport(box, QVector3D(-5, -5, 0), QVector3D(-5, -5, 4));
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group);
    ViewStatePort* view = ViewStatePort::instance();
    const bool painted = view->firstFramePainted;
    // While this is set, clearSupports puts the clear off and leaves it pending for a frame or the
    // cut to run. The old value is restored before the final comparisons, so a failure there does
    // not carry it into later tests.
    view->firstFramePainted = true;
    if (clearPending)
        group->clearSupports();
    const Box3f before = FramesOfModel::boxNow(box);
    int misplaced = 0;
    {
        // The callback does the render pass's share of the work and uses group from the drawing
        // thread, so the group has to outlive frames; stop is called before the test reads the
        // group again.
        FramesOfModel frames(box, [group] {
            if (group->clearPending)
                group->clearParts();
        });
        ToolsProxy::getInstance()->doOperation("cut", "", "2,15,0,0,0,0");
        // Read right after the cut, while frames are still being drawn, so that those that show
        // the finished state have a box to match.
        const Box3f after = FramesOfModel::boxNow(box);
        frames.stop();
        misplaced = frames.framesShowingNeither(before, after);
    }
    view->firstFramePainted = painted;
    QCOMPARE(misplaced, 0);
    QCOMPARE(int(modelscene::liveModels().size()), keep ? 3 : 2);
    // The parts are shared with whoever draws or clears them, so they are read under the group's
    // mutex.
    QMutexLocker lock(&group->mutex);
    // Both supports added above have to survive the bake and the cut, unless a clear was pending;
    // then none may be left.
    QCOMPARE(group->parts.size(), clearPending ? 0 : 2);
}

QTEST_MAIN(TestCutOp)
#include "tst_CutOp.moc"
