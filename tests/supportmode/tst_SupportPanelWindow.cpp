/*
 * Clicks and types in the running program, started once on a box written to disk, and checks the
 * results in the singletons behind the panel. Qt Test runs the slots in the order they are
 * declared, and later cases build on earlier ones: initTestCase() selects the box and enters
 * support mode, the platform case makes the supports that the delete case marks, and the mirror
 * case switches on what the leaving case must find off. The program often answers some frames
 * later, so most results are awaited with the QTRY_ macros.
 */
#include <QGuiApplication>
#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "autosupport/SymmetrySupportOp.h"
#include "common/BinaryStl.h"
#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "common/SceneModels.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "support/MeshGenerators.h"
#include "support/ModelScreenPoint.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "ui/SuspendDetectModel.h"
#include "ui/SymmetricalSupportModel.h"
#include "view/WindowOpPara.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The support side panel and the keys of support mode as a user meets them
// in the running program, on an oblong box: the editing-state keys, the
// weight keys, magnetic snapping and guide lines, "+Platform", automatic
// supports with nothing selected, supports marked and deleted with the
// Delete key, a mirror line drawn by hand, and leaving the mode.
class TestSupportPanelWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keysSwitchTheEditorState();
    void keysChooseTheWeightPreset();
    void togglesFollowTheirButtons();
    void settingsButtonOpensTheParameterPages();
    void suspendedAreaCheckListsThePreparedModel();
    void autoSupportWithNothingSelectedAsksForAModel();
    void platformButtonSupportsTheModel();
    void deleteKeyRemovesMarkedSupports();
    void mirrorLineDrawnByHand();
    void leavingResetsSlicingAndSuspendedAreas();
    void cleanupTestCase();

private:
    QPoint screenPointOf_(const QVector3D& local) const { return modelScreenPoint(program, model, local); }
    void clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked, Qt::KeyboardModifiers keys = {});
    // Keys go to the 3D view, as after a click into it.
    void key_(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    int supportCount_() const;
    // Null until the editor has a group for the model; initTestCase() waits for it, so the later
    // cases use the result unchecked.
    SupportGroup* group_() const { return SupportSet::getInstance()->findSupportGroup(model->_m_id); }
    static QQuickWindow* topLevel_(const char* name);
    static bool writeBoxStl_(const QString& path);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    // Set in initTestCase() from the program's model list and only borrowed here.
    Model* model = nullptr;
};

bool TestSupportPanelWindow::writeBoxStl_(const QString& path)
{
    // 20 × 10 × 10: mirror-symmetric about its two middle planes only.
    MeshGenerators::TriangleList triangles = MeshGenerators::cube({0, 0, 0}, 10);
    // Doubling x alone makes the 10 long edge 20. With a square outline the diagonals would be
    // mirror planes too, and the hand-drawn line would have more candidates near it.
    for (QVector3D& v : triangles)
        v.setX(2 * v.x());
    return writeBinaryStl(path, triangles);
}

// Gives the first top-level window of that name, or null when there is none or it is not a
// QQuickWindow. Callers retry it, as a dialog may be created only when first needed.
QQuickWindow* TestSupportPanelWindow::topLevel_(const char* name)
{
    for (QWindow* top : QGuiApplication::topLevelWindows())
        if (top->objectName() == QLatin1String(name))
            return qobject_cast<QQuickWindow*>(top);
    return nullptr;
}

void TestSupportPanelWindow::initTestCase()
{
    const QString path = program.homePath(QStringLiteral("box.stl"));
    QVERIFY(writeBoxStl_(path));
    QVERIFY(program.start({path}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = QStringLiteral("None");
    // Assigning the field emits nothing, so the signal is sent by hand to tell its listeners.
    emit para->raftShape_Notify();

    const WindowOpPara* view = WindowOpPara::getInstance();
    // The box is 10 high, so 5 above its centre is the middle of the top face.
    const QVector3D top((model->_m_boxMin + model->_m_boxMax) / 2 + QVector3D(0, 0, 5));
    // A face index of 0 or more means the mouse is on the model's own surface; over a support the
    // index is -1, as the delete case relies on.
    clickWhenPicked_(top, [&] { return view->isHoverModel && view->hoveredModel == model && view->hoveredFaceIndex >= 0; });
    QTRY_VERIFY(model->_m_selected);
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY(view->isSupportMode);
    QTRY_VERIFY(program.item("supportModePanel")->isVisible());
    // Entering the mode prepares the model in steps, so each part of the condition guards the next
    // against null while it is retried.
    QTRY_VERIFY(group_() && group_()->engine && group_()->engine->crossingGrid());
    QVERIFY(program.waitIdle());
}

void TestSupportPanelWindow::cleanupTestCase()
{
    program.shutdown();
}

// Hovers over the projected point until picked() holds, then clicks exactly where the mouse was at
// that time. A negative x from hoverUntil() means the pick never came; the message then tells what
// was under the mouse. QVERIFY2 leaves only this helper, so the caller runs on to its own checks.
void TestSupportPanelWindow::clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked,
                                              Qt::KeyboardModifiers keys)
{
    const QPoint at = program.hoverUntil([&] { return screenPointOf_(local); }, picked);
    const WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY2(at.x() >= 0, qPrintable(QString("hover %1 part %2 face %3 at %4,%5")
                                      .arg(view->isHoverModel)
                                      .arg(view->hoveredSupportIndex)
                                      .arg(view->hoveredFaceIndex)
                                      .arg(at.x())
                                      .arg(at.y())));
    QTest::mouseClick(program.window(), Qt::LeftButton, keys, at);
}

void TestSupportPanelWindow::key_(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QQuickItem* sceneView = program.item("sceneView");
    // The window hands a key to the item with focus. After a click on a panel button that could be
    // the button, so the key waits until the view has the focus.
    sceneView->forceActiveFocus();
    QTRY_VERIFY(sceneView->hasActiveFocus());
    QTest::keyClick(program.window(), key, modifiers);
}

int TestSupportPanelWindow::supportCount_() const
{
    return scenemodels::supportPartCount(model, false);
}

void TestSupportPanelWindow::keysSwitchTheEditorState()
{
    SupportSet* editor = SupportSet::getInstance();
    struct Step
    {
        Qt::Key key;
        const char* state;
        int index;
        const char* button;
    };
    // Each key must set the state name, its index and the checked button together. The last step
    // leaves the editor in "add".
    const Step steps[] = {{Qt::Key_D, "delete", 1, "supportDeleteButton"},
                          {Qt::Key_E, "edit", 2, "supportEditButton"},
                          {Qt::Key_A, "add", 0, "supportAddButton"}};
    for (const Step& step : steps) {
        key_(step.key);
        QTRY_COMPARE(editor->state, QLatin1String(step.state));
        QCOMPARE(editor->supportStateIndex, step.index);
        QTRY_VERIFY(program.item(QLatin1String(step.button))->property("checked").toBool());
    }
    // Ctrl+A outside support mode selects all; in support mode it does nothing.
    key_(Qt::Key_D);
    key_(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(editor->state, QStringLiteral("delete"));
    key_(Qt::Key_A);
    QTRY_COMPARE(editor->state, QStringLiteral("add"));
}

void TestSupportPanelWindow::keysChooseTheWeightPreset()
{
    SupportPara* para = SupportPara::getInstance();
    const QString before = para->supportWeight;
    // Without Ctrl the digits change nothing.
    key_(Qt::Key_3);
    QCOMPARE(para->supportWeight, before);
    // The order 1, 3, 2 makes each press after the first a real change and ends on "middle", which
    // the later cases start from.
    const std::pair<Qt::Key, const char*> presets[] = {
        {Qt::Key_1, "light"}, {Qt::Key_3, "heavy"}, {Qt::Key_2, "middle"}};
    for (const auto& preset : presets) {
        key_(preset.first, Qt::ControlModifier);
        QTRY_COMPARE(para->supportWeight, QLatin1String(preset.second));
    }
}

void TestSupportPanelWindow::togglesFollowTheirButtons()
{
    SupportSet* editor = SupportSet::getInstance();
    // One switch for snapping in the panel.
    QCOMPARE(program.item("supportModePanel")->findChildren<QQuickItem*>(QStringLiteral("supportMagneticButton")).size(), 1);
    QVERIFY(!editor->bMagneticAttraction);
    program.click(program.item("supportMagneticButton"));
    QTRY_VERIFY(editor->bMagneticAttraction);
    QTRY_VERIFY(program.item("supportMagneticButton")->property("checked").toBool());
    program.click(program.item("supportMagneticButton"));
    QTRY_VERIFY(!editor->bMagneticAttraction);

    // Read instead of assumed, as this switch is kept in the configuration and may start either
    // way.
    const bool shown = editor->bShowSupportGuideLine;
    program.click(program.item("supportGuideLineButton"));
    QTRY_COMPARE(editor->bShowSupportGuideLine, !shown);
    // The setting is stored as a float, 0 for hidden and anything else for shown. There is no wait
    // here: it must be saved by the time the field has changed.
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaF(QStringLiteral("bShowSupportGuideLine"), -1) != 0.0f, !shown);
    program.click(program.item("supportGuideLineButton"));
    QTRY_COMPARE(editor->bShowSupportGuideLine, shown);
    program.shot(QStringLiteral("support-panel-toggles.png"));
}

void TestSupportPanelWindow::settingsButtonOpensTheParameterPages()
{
    SupportPara* para = SupportPara::getInstance();
    QVERIFY(!para->showSupportParaWinVisibleCtrl);
    program.click(program.item("supportSettingsButton"));
    QTRY_VERIFY(para->showSupportParaWinVisibleCtrl);
    QWindow* pages = nullptr;
    for (QWindow* top : QGuiApplication::topLevelWindows())
        if (top->objectName() == QLatin1String("supportSettingDialog"))
            pages = top;
    QVERIFY(pages);
    QTRY_VERIFY(pages->isVisible());
    // Closes the window itself, not through the settings button; the flag must follow, or it would
    // still say the pages are open.
    pages->close();
    QTRY_VERIFY(!para->showSupportParaWinVisibleCtrl);
}

// The prepared model is offered for the suspended-area check, checked; the
// user's tick says whether the check looks at it.
void TestSupportPanelWindow::suspendedAreaCheckListsThePreparedModel()
{
    SuspendDetectModel* suspended = SuspendDetectModel::getInstance();
    QTRY_COMPARE(suspended->rowCount(), 1);
    QCOMPARE(suspended->getEnabledNames(), QStringList{model->_m_displayName});
    QQuickItem* tick = program.item("suspendCheck_0");
    QVERIFY(tick);
    QTRY_VERIFY(tick->isVisible() && tick->property("checked").toBool());
    QCOMPARE(tick->property("text").toString(), model->_m_displayName);
    program.click(tick);
    QTRY_VERIFY(suspended->getEnabledNames().isEmpty());
    // Looked up again instead of using tick, because a view may replace its delegates when the
    // model behind them changes.
    QTRY_VERIFY(!program.item("suspendCheck_0")->property("checked").toBool());
    program.click(program.item("suspendCheck_0"));
    QTRY_COMPARE(suspended->getEnabledNames(), QStringList{model->_m_displayName});
}

void TestSupportPanelWindow::autoSupportWithNothingSelectedAsksForAModel()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->selectModel(model, false);
    QTRY_VERIFY(!model->_m_selected);
    program.click(program.item("autoSupportAllButton"));
    QQuickWindow* box = nullptr;
    // The lookup is part of the condition, so each retry searches again, and the null check keeps
    // isVisible() from being called too early.
    QTRY_VERIFY((box = topLevel_("messageBox")) && box->isVisible());
    QQuickItem* text = box->findChild<QQuickItem*>(QStringLiteral("messageText"));
    QVERIFY(text);
    QVERIFY2(text->property("text").toString().contains(QLatin1String("select a model first")),
             qPrintable(text->property("text").toString()));
    QVERIFY(QTest::qWaitForWindowExposed(box, kPatientWaitMs));
    program.shot(QStringLiteral("support-select-first.png"), box);
    program.click(box->findChild<QQuickItem*>(QStringLiteral("messageYes")));
    QTRY_VERIFY(!box->isVisible());
    // Waits for running work first, so that a support job started by mistake would have finished
    // and show up in the count.
    QVERIFY(program.waitIdle());
    QCOMPARE(supportCount_(), 0);
    // The following cases need the box selected again.
    list->selectModel(model, true);
    QTRY_VERIFY(model->_m_selected);
}

void TestSupportPanelWindow::platformButtonSupportsTheModel()
{
    QCOMPARE(supportCount_(), 0);
    program.click(program.item("autoSupportPlatformButton"));
    QTRY_VERIFY(supportCount_() > 0);
    QVERIFY(program.waitIdle());
    // "+Platform": everything stands on the plate, nothing lands on the box.
    QVERIFY(!group_()->engine->wholeModel);
    {
        // The part list is shared with the running program, so it is walked under the group's
        // mutex; the block frees it before the waits below.
        QMutexLocker lock(&group_()->mutex);
        for (const SupportPart* part : group_()->parts)
            QVERIFY(part->type != TailTip);
    }
    // The label starts with the count, so "0 " at the front means none, while "10 " does not
    // match.
    QTRY_VERIFY(!program.item("supportCountLabel")->property("text").toString().startsWith(QLatin1String("0 ")));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("support-platform.png"));
}

void TestSupportPanelWindow::deleteKeyRemovesMarkedSupports()
{
    SupportSet* editor = SupportSet::getInstance();
    const WindowOpPara* view = WindowOpPara::getInstance();
    const int before = supportCount_();
    QVERIFY(before > 0);
    // A pillar in the middle of its length, seen beside the box.
    QVector3D middle;
    {
        QMutexLocker lock(&group_()->mutex);
        // Screen y grows downwards, so the largest y is the pillar lowest on the screen. With
        // pillars at 300, 420 and 410 the one at 420 is kept; -1 remains if there is no pillar,
        // and the check after the loop fails.
        int lowest = -1;
        for (const SupportPart* part : group_()->parts) {
            if (part->type != Pillar)
                continue;
            const QVector3D m = (part->start + part->end) / 2;
            const int y = screenPointOf_(m).y();
            if (y > lowest) {
                lowest = y;
                middle = m;
            }
        }
        QVERIFY(lowest >= 0);
    }
    key_(Qt::Key_D);
    QTRY_COMPARE(editor->state, QStringLiteral("delete"));
    // No model face but a part index: the mouse is on a support, not on the box behind it.
    clickWhenPicked_(middle, [&] { return view->isHoverModel && view->hoveredFaceIndex == -1 && view->hoveredSupportIndex >= 0; });
    // One click may mark several parts, so their number is measured. With 40 parts and 3 marked,
    // 37 must remain, and undo must bring back 40.
    int marked = 0;
    QTRY_VERIFY((marked = renderLocked([&] { return int(group_()->selection.size()); })) > 0);
    program.shot(QStringLiteral("support-marked.png"));
    key_(Qt::Key_Delete);
    QTRY_COMPARE(supportCount_(), before - marked);
    QVERIFY(group_()->selection.isEmpty());
    // One undo step brings them back.
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), before);
    key_(Qt::Key_A);
    QTRY_COMPARE(editor->state, QStringLiteral("add"));
}

void TestSupportPanelWindow::mirrorLineDrawnByHand()
{
    SymmetricalSupportModel* lines = SymmetricalSupportModel::getInstance();
    // Any lines found earlier would spoil the count of exactly one below.
    lines->clear();
    QVERIFY(WindowOpPara::getInstance()->currentModel == model);
    program.click(program.item("symmetryByHandButton"));
    QQuickItem* tool = program.item("symmetryLineTool");
    QVERIFY(tool);
    QTRY_VERIFY(tool->isVisible());
    // On the plate, across the box's long middle, a little askew.
    const float midX = (model->_m_boxMin.x() + model->_m_boxMax.x()) / 2;
    QMatrix4x4 placement;
    {
        QMutexLocker lock(&model->_m_mutex);
        model->getModelMatrix(placement);
    }
    // Maps the box's middle line from model to plate coordinates. The model's placement may swap
    // which end has the smaller y, hence min and max below.
    const QVector3D low = placement.map(QVector3D(midX, model->_m_boxMin.y(), 0));
    const QVector3D high = placement.map(QVector3D(midX, model->_m_boxMax.y(), 0));
    const float plateX = low.x();
    // The stroke runs 6 past the box at both ends and 0.6 sideways over a length of 22. That is a
    // sideways share of about 0.027, more than the 0.01 allowed below, so the line as drawn would
    // not pass; it has to be snapped to the true mirror line.
    const QPoint from = program.project({plateX + 0.3f, std::min(low.y(), high.y()) - 6, 0});
    const QPoint to = program.project({plateX - 0.3f, std::max(low.y(), high.y()) + 6, 0});
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, from);
    // Multiplying before dividing makes the last move end exactly on the target. A distance of 7
    // pixels gives 7 * 10 / 10 = 7, whereas 7 / 10 first rounds to 1 and would end at 10.
    for (int k = 1; k <= 10; ++k)
        QTest::mouseMove(program.window(), from + (to - from) * k / 10);
    QVERIFY(program.frames(1));
    program.shot(QStringLiteral("symmetry-line-drawn.png"));
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, to);
    QTRY_VERIFY(!tool->isVisible());
    QTRY_COMPARE(lines->rowCount(), 1);
    // The line found runs along y through the middle of the box.
    const SymmetricalSupportModel::Line& line = lines->lines().front();
    // The absolute value accepts both directions along y. On such a line x is the same all the
    // way, so whichever point is stored can be compared with the middle.
    QVERIFY(std::fabs(line.lineDirection.normalized().x()) < 0.01f);
    QVERIFY2(std::fabs(line.linePoint.x() - plateX) < 0.05f, qPrintable(QString::number(line.linePoint.x())));
    QTRY_VERIFY(program.item("symmetryLine0") && program.item("symmetryLine0")->isVisible());
    program.shot(QStringLiteral("symmetry-line-found.png"));
    program.click(program.item("symmetryLine0"));
    program.click(program.item("symmetryApply"));
    QTRY_VERIFY(SymmetrySupportOp::getInstance()->symmetryEnabled);
}

void TestSupportPanelWindow::leavingResetsSlicingAndSuspendedAreas()
{
    // Entering support mode listed the model for the suspended-area check.
    SuspendDetectModel* suspended = SuspendDetectModel::getInstance();
    QTRY_VERIFY(suspended->contains(model->_m_displayName));
    // Cleared by hand, so that finding it set afterwards shows that leaving the mode did it.
    model->_m_replacePending = false;
    program.click(program.item("supportExitButton"));
    QTRY_VERIFY(!WindowOpPara::getInstance()->isSupportMode);
    QTRY_COMPARE(suspended->rowCount(), 0);
    QVERIFY(model->_m_replacePending);
    // The mirror case left this switched on, so false here means that leaving reset it.
    QVERIFY(!SymmetrySupportOp::getInstance()->symmetryEnabled);
}

QTEST_MAIN(TestSupportPanelWindow)
#include "tst_SupportPanelWindow.moc"
