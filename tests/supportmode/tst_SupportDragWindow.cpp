#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/MoveGizmoShow.h"
#include "support/EditorDrag.h"
#include "support/ModelScreenPoint.h"
#include "support/PlainSupport.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

// Dragging supports in the running program, in the editing state of support
// mode: a tip is dragged over the model, a whole support moved sideways by
// its pillar and a joint moved along an arrow of the move gizmo. After each
// gesture the support has its new shape, the drag left one undo step, and
// Undo gives back every part exactly.
class TestSupportDragWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dragSupportsThroughTheWindow();
    void cleanupTestCase();

private:
    using Shape = std::tuple<int, float, float, float, float, float, float, float, float>;
    std::vector<Shape> shapes_() const;
    SupportGroup* group_() const { return SupportSet::getInstance()->findSupportGroup(model->_m_id); }
    // The first part of the type, as it stands now.
    bool partOfType_(int type, QVector3D& start, QVector3D& end) const;
    QPoint screenPointOf_(const QVector3D& local) const;
    // Hovers the point until the frame's pick reports what is wanted.
    QPoint hoverUntil_(const QVector3D& local, const std::function<bool()>& picked);
    // Press there, move by the offset in steps that each get a frame, release;
// Shift held throughout.
    void dragFrom_(const QPoint& from, const QPoint& by);
    bool hoversPartOfType_(int type) const;
    void clickModelAt_(const QVector3D& local);
    // Wheel notches over the point: the camera comes closer to it.
    // The steps that Undo can take back.
    int undoCount_() const { return int(SupportSet::getInstance()->undoCursor); }
    void undoRestores_(const std::vector<Shape>& before, int recordsBefore);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
};

void TestSupportDragWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestSupportDragWindow::cleanupTestCase()
{
    program.shutdown();
}

std::vector<TestSupportDragWindow::Shape> TestSupportDragWindow::shapes_() const
{
    std::vector<Shape> out;
    SupportGroup* group = group_();
    if (!group)
        return out;
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* p : group->parts)
        out.emplace_back(p->type, p->start.x(), p->start.y(), p->start.z(), p->end.x(), p->end.y(), p->end.z(),
                         p->sizeStart, p->sizeEnd);
    std::sort(out.begin(), out.end());
    return out;
}

bool TestSupportDragWindow::partOfType_(int type, QVector3D& start, QVector3D& end) const
{
    SupportGroup* group = group_();
    if (!group)
        return false;
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* p : group->parts)
        if (p->type == type) {
            start = p->start;
            end = p->end;
            return true;
        }
    return false;
}

QPoint TestSupportDragWindow::screenPointOf_(const QVector3D& local) const
{
    return modelScreenPoint(program, model, local);
}

QPoint TestSupportDragWindow::hoverUntil_(const QVector3D& local, const std::function<bool()>& picked)
{
    return program.hoverUntil([&] { return screenPointOf_(local); }, picked);
}

bool TestSupportDragWindow::hoversPartOfType_(int type) const
{
    const ViewStatePort* view = ViewStatePort::instance();
    SupportGroup* group = group_();
    if (!group || !view->isHoverModel || view->hoveredFaceIndex != -1)
        return false;
    QMutexLocker lock(&group->mutex);
    const int index = view->hoveredSupportIndex;
    return index >= 0 && index < group->parts.size() && group->parts[index]->type == type;
}

void TestSupportDragWindow::dragFrom_(const QPoint& from, const QPoint& by)
{
    // The view hands a left drag to the support editor while Shift is held.
    shiftDragInEditor(program, from, from + by);
}

void TestSupportDragWindow::clickModelAt_(const QVector3D& local)
{
    const ViewStatePort* view = ViewStatePort::instance();
    const QPoint at = hoverUntil_(local, [&] {
        return view->isHoverModel && view->hoveredModel == model && view->hoveredFaceIndex >= 0;
    });
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
}

void TestSupportDragWindow::undoRestores_(const std::vector<Shape>& before, int recordsBefore)
{
    SupportSet* editor = SupportSet::getInstance();
    // One gesture, one pair: the parts before the drag and those after it.
    QTRY_COMPARE(undoCount_(), recordsBefore + 2);
    QVERIFY(editor->undoRecords[size_t(recordsBefore)].pairedWithNext);
    QVERIFY(editor->undoRecords[size_t(recordsBefore) + 1].pairedWithPrevious);
    program.click(program.item("supportUndoButton"));
    QTRY_VERIFY(shapes_() == before);
}

void TestSupportDragWindow::dragSupportsThroughTheWindow()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    const QVector3D top((model->_m_boxMin.x() + model->_m_boxMax.x()) / 2,
                        (model->_m_boxMin.y() + model->_m_boxMax.y()) / 2, model->_m_boxMax.z());
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = QStringLiteral("None");
    emit para->raftShape_Notify();

    clickModelAt_(top);
    QTRY_VERIFY(model->_m_selected);
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY(view->isSupportMode);
    QTRY_VERIFY(group_() && group_()->engine && group_()->engine->crossingGrid());
    // The view centres on the model: screen points are taken at rest.
    QVERIFY(program.waitViewAtRest());
    // One support: a tip under the model, a pillar and a base, near the
    // lower corner that faces the camera, so that its pillar shows.
    QVector3D front = top;
    int lowest = -1;
    for (float sx : {-0.35f, 0.35f})
        for (float sy : {-0.35f, 0.35f}) {
            const QVector3D corner = top + QVector3D(sx * size.x(), sy * size.y(), 0);
            const int y = screenPointOf_(QVector3D(corner.x(), corner.y(), model->_m_boxMin.z())).y();
            if (y > lowest) {
                lowest = y;
                front = corner;
            }
        }
    addPlainSupport(group_(), QVector3D(front.x(), front.y(), model->_m_boxMin.z()));
    QCOMPARE(int(shapes_().size()), 3);
    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    // Close enough that the support's parts are a good many pixels wide,
    // however far off the view started.
    QVERIFY(zoomViewUntilMillimetreSpans(program, model, QVector3D(front.x(), front.y(), model->_m_boxMin.z()), 18));
    program.shot(QStringLiteral("drag-before.png"));

    // Sideways by the pillar: the tip keeps its contact, the pillar follows.
    QVector3D tipStart, tipEnd, pillarTop, pillarFoot;
    QVERIFY(partOfType_(TopTip, tipStart, tipEnd));
    QVERIFY(partOfType_(Pillar, pillarTop, pillarFoot));
    std::vector<Shape> before = shapes_();
    int records = undoCount_();
    const QPoint onPillar = hoverUntil_((pillarTop + pillarFoot) / 2, [&] { return hoversPartOfType_(Pillar); });
    QVERIFY2(hoversPartOfType_(Pillar), "the pillar is not under the mouse");
    dragFrom_(onPillar, QPoint(60, 0));
    QVector3D movedTop, movedFoot, newTipStart, newTipEnd;
    QVERIFY(partOfType_(Pillar, movedTop, movedFoot));
    QVERIFY(partOfType_(TopTip, newTipStart, newTipEnd));
    QVERIFY2((movedTop - pillarTop).toVector2D().length() > 1.0f, "the pillar did not move");
    QVERIFY(std::fabs(movedTop.z() - pillarTop.z()) < 1e-3f);
    QVERIFY(newTipStart.distanceToPoint(tipStart) < 1e-3f);
    QVERIFY(newTipEnd.distanceToPoint(movedTop) < 1e-3f);
    program.shot(QStringLiteral("drag-pillar.png"));
    QTRY_COMPARE(undoCount_(), records + 2);

    // The tip, slanted now and in sight, over the model: its contact follows
    // the cursor onto the model's faces and the tip stays on its pillar.
    // The dragged support stays picked, and picked parts are not hovered:
    // a turn through "add" lets it go.
    program.click(program.item("supportAddButton"));
    QTRY_VERIFY(group_()->selection.isEmpty());
    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    const std::vector<Shape> afterPillar = shapes_();
    const int recordsAfterPillar = undoCount_();
    const QPoint onTip = hoverUntil_(newTipStart * 0.3f + newTipEnd * 0.7f, [&] { return hoversPartOfType_(TopTip); });
    QVERIFY2(hoversPartOfType_(TopTip), "the tip is not under the mouse");
    dragFrom_(onTip, QPoint(-30, -60));
    QVector3D draggedTipStart, draggedTipEnd;
    QVERIFY(partOfType_(TopTip, draggedTipStart, draggedTipEnd));
    QVERIFY2(draggedTipStart.distanceToPoint(newTipStart) > 0.5f, "the tip did not move");
    QVERIFY(draggedTipEnd.distanceToPoint(newTipEnd) < 1e-3f);
    program.shot(QStringLiteral("drag-tip.png"));
    // Undo steps back one gesture at a time.
    undoRestores_(afterPillar, recordsAfterPillar);
    program.click(program.item("supportUndoButton"));
    QTRY_VERIFY(shapes_() == before);

    // A joint on the gizmo: a joint with a slanted pillar and tips at it,
    // beside the model; hovering rings it, a press puts the gizmo on it and
    // dragging the vertical arrow moves it up.
    // Beside the corner the view is close to, at the underside's height.
    QVector3D outward = front - top;
    outward.setZ(0);
    outward.normalize();
    const QVector3D hub = QVector3D(front.x(), front.y(), model->_m_boxMin.z()) + 4.0f * outward;
    {
        SupportGroup* group = group_();
        QMutexLocker render(&ViewStatePort::renderMutex());
        group->addPart(Joint, hub + QVector3D(0, 0, 0.6f), hub - QVector3D(0, 0, 0.6f), true, 0.6f, 0.6f);
        group->addPart(Pillar, hub, QVector3D(hub.x(), hub.y(), group->platformLevel) + 2.0f * outward, true, 0.5f,
                       0.5f);
        group->addPart(TopTip, hub + QVector3D(0, 0, 3) - outward, hub, true, 0.15f, 0.3f);
        // A tail tip ending at the joint makes it one the hover rings.
        group->addPart(TailTip, QVector3D(hub.x(), hub.y(), group->platformLevel) - outward, hub, true, 0.15f, 0.3f);
    }
    // Drawn once, so that the hover pick knows the new parts.
    QVERIFY(program.frames(2));
    before = shapes_();
    records = undoCount_();
    const QPoint onJoint = hoverUntil_(hub, [&] { return editor->hintPart != nullptr; });
    QVERIFY2(editor->hintPart, "the joint is not ringed");
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onJoint);
    QTRY_VERIFY(renderLocked([&] { return bool(editor->editTargetActive); }));
    program.shot(QStringLiteral("drag-gizmo-shown.png"));
    // The vertical arrow starts at the joint and points up.
    const QPoint arrow = hoverUntil_(hub + QVector3D(0, 0, 3),
                                     [&] { return MoveGizmoShow::getInstance()->axisUnderMouse() == 2; });
    QVERIFY2(MoveGizmoShow::getInstance()->axisUnderMouse() == 2, "the vertical arrow is not under the mouse");
    dragFrom_(arrow, QPoint(0, -40));
    QVERIFY(editor->editTarget);
    const QVector3D moved = (editor->editTarget->start + editor->editTarget->end) / 2;
    QVERIFY2(moved.z() > hub.z() + 0.5f, "the joint did not move up");
    QVERIFY(std::fabs(moved.x() - hub.x()) < 1e-3f && std::fabs(moved.y() - hub.y()) < 1e-3f);
    QVector3D slantedTop, slantedEnd;
    {
        SupportGroup* group = group_();
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* p : group->parts)
            if (p->type == Pillar && (p->end - hub).toVector2D().length() > 1.0f)
                slantedTop = p->start;
    }
    QVERIFY(slantedTop.distanceToPoint(moved) < 1e-3f);
    program.shot(QStringLiteral("drag-gizmo.png"));
    undoRestores_(before, records);
}

QTEST_MAIN(TestSupportDragWindow)
#include "tst_SupportDragWindow.moc"
