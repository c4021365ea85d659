#include <QTest>

#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "scene/CurrentModelPara.h"
#include "scene/WindowOpHub.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "tools/SupportRemovalQuestion.h"
#include "tools/ToolsProxy.h"
#include "tools/support/Scene.h"

// The question before a step that would leave supports hanging: accepted,
// the supports go, and with them whatever the support editor held of them.
class TestSupportRemovalQuestion : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void acceptingLetsTheEditorGoOfTheRemovedParts_data();
    void acceptingLetsTheEditorGoOfTheRemovedParts();

private:
    Model* box = nullptr;
};

void TestSupportRemovalQuestion::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 10, 10));
    scene::makeCurrent(box);
    CurrentModelPara::getInstance()->setScaleLock(false);
}

void TestSupportRemovalQuestion::cleanup()
{
    WindowOpHub::getInstance()->hoveredModelIndex = -1;
    scene::clear();
}

void TestSupportRemovalQuestion::acceptingLetsTheEditorGoOfTheRemovedParts_data()
{
    QTest::addColumn<bool>("hubGizmo");
    QTest::newRow("the vertical gizmo a hub drag left on a joint") << true;
    QTest::newRow("the hover ring around a joint") << false;
}

// The removed parts are freed; a handle the editor kept on one would name
// whatever part later takes its address.
void TestSupportRemovalQuestion::acceptingLetsTheEditorGoOfTheRemovedParts()
{
    QFETCH(bool, hubGizmo);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(box->_m_id);
    auto* joint = new SupportPart(Joint, {1, 1, -2}, {1, 1, -3}, 0.5f, 0.5f);
    group->appendPart(joint);
    SupportSet* editor = SupportSet::getInstance();
    if (hubGizmo) {
        editor->leaveHubGizmoOn(joint, group);
        QCOMPARE(editor->hubGizmoJoint(), joint);
    } else {
        WindowOpHub::getInstance()->hoveredModelIndex = 0;
        editor->showHoverRing(joint);
        QCOMPARE(editor->hoverHintPart(), joint);
    }
    const double before = box->_m_scale.x;
    ToolsProxy::getInstance()->doOperation("scale", "xratio", "150");
    QCOMPARE(box->_m_scale.x, before); // waits for the answer
    SupportRemovalQuestion::instance().accept();
    QVERIFY(group->parts.isEmpty());
    QCOMPARE(box->_m_scale.x, 1.5 * before);
    QCOMPARE(editor->hubGizmoJoint(), nullptr);
    QCOMPARE(editor->hoverHintPart(), nullptr);
}

QTEST_MAIN(TestSupportRemovalQuestion)
#include "tst_SupportRemovalQuestion.moc"
