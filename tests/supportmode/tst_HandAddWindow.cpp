#include <QCoreApplication>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "support/ModelScreenPoint.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

// Adding supports by hand in the running program, looking at the raised
// model from below: clicks on its underside get supports from the engine's
// placer, a tree grows branches, and a bridge runs from a support's joint to
// the model; each is one undo step. A click right after a move, before the
// window drew a frame, adds where it landed.
class TestHandAddWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addByHandThroughTheWindow();
    void clickRightAfterAMoveAddsWhereItLands();
    void cleanupTestCase();

private:
    // Selects the model, enters support mode and looks at the model from
    // below, close enough to pick single parts.
    void lookAtTheUndersideInSupportMode_();
    // A mouse event straight to the window, without the round of the event
    // loop in which the window would draw a frame.
    void sendToWindow_(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons);
    QPoint screenPointOf_(const QVector3D& local) const;
    // Hovers until the frame's pick says picked(), then clicks (or double
    // clicks) there.
    void hoverUntil_(const QVector3D& local, const std::function<bool()>& picked);
    void clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked, bool twice = false);
    bool overUnderside_() const;
    int partCount_() const;
    SupportGroup* group_() const { return SupportSet::getInstance()->findSupportGroup(model->_m_id); }
    // The parts of the last undo record.
    std::vector<SupportPart*> lastRecordParts_() const;
    // Presses the add kind's list and picks the entry with the keyboard.
    void chooseAddKind_(int index);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
    QPoint lastHover;
};

void TestHandAddWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestHandAddWindow::cleanupTestCase()
{
    program.shutdown();
}

QPoint TestHandAddWindow::screenPointOf_(const QVector3D& local) const
{
    return modelScreenPoint(program, model, local);
}

void TestHandAddWindow::hoverUntil_(const QVector3D& local, const std::function<bool()>& picked)
{
    lastHover = program.hoverUntil([&] { return screenPointOf_(local); }, picked);
    const WindowOpPara* view = WindowOpPara::getInstance();
    const QString pick = renderLocked([&] {
        return QString("hover %1 model %2 part %3 face %4").arg(view->isHoverModel)
            .arg(view->hoveredModelIndex).arg(view->hoveredSupportIndex).arg(view->hoveredFaceIndex);
    });
    QVERIFY2(lastHover.x() >= 0, qPrintable(pick));
}

void TestHandAddWindow::clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked, bool twice)
{
    hoverUntil_(local, picked);
    // Where the pick was seen, not a pixel beside it.
    const QPoint at = lastHover;
    if (twice)
        QTest::mouseDClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
}

bool TestHandAddWindow::overUnderside_() const
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    return view->isHoverModel && view->hoveredModel == model && view->hoveredFaceIndex >= 0
           && view->pickNormal.z() < -0.9f;
}

int TestHandAddWindow::partCount_() const
{
    SupportGroup* group = group_();
    if (!group)
        return 0;
    QMutexLocker lock(&group->mutex);
    return group->parts.size();
}

std::vector<SupportPart*> TestHandAddWindow::lastRecordParts_() const
{
    SupportSet* editor = SupportSet::getInstance();
    std::lock_guard<std::recursive_mutex> lock(editor->undoMutex);
    std::vector<SupportPart*> out;
    if (editor->undoCursor == 0)
        return out;
    for (const auto& list : editor->undoRecords[editor->undoCursor - 1].parts)
        out.insert(out.end(), list.begin(), list.end());
    return out;
}

void TestHandAddWindow::chooseAddKind_(int index)
{
    QQuickItem* kinds = program.item("supportAddKind");
    QVERIFY(kinds);
    program.click(kinds);
    QObject* popup = kinds->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    // The list opens on the current entry: down to a later one, up to an earlier one.
    const int from = kinds->property("currentIndex").toInt();
    for (int i = from; i < index; ++i)
        QTest::keyClick(program.window(), Qt::Key_Down);
    for (int i = from; i > index; --i)
        QTest::keyClick(program.window(), Qt::Key_Up);
    QTest::keyClick(program.window(), Qt::Key_Return);
    QTRY_COMPARE(SupportSet::getInstance()->supportTypeIndex, index);
}

void TestHandAddWindow::lookAtTheUndersideInSupportMode_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = QStringLiteral("None");
    emit para->raftShape_Notify();
    const QVector3D centre = (model->_m_boxMin + model->_m_boxMax) / 2;

    QVERIFY(program.waitViewAtRest());
    clickWhenPicked_(QVector3D(centre.x(), centre.y(), model->_m_boxMax.z()),
                     [&] { return view->isHoverModel && view->hoveredModel == model; });
    QTRY_VERIFY(model->_m_selected);
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY(view->isSupportMode);
    QTRY_VERIFY(model->_m_lift > 0.0f);
    QTRY_VERIFY(group_() && group_()->engine && group_()->engine->crossingGrid());
    QVERIFY(program.waitIdle());
    QVERIFY(program.waitViewAtRest());
    view->setViewAxis(QStringLiteral("bottom_"), false);
    view->qmlViewCtrlAngle(40, 1);
    // Zooming during the turn would zoom about a point the turn then moves.
    QVERIFY(program.waitViewAtRest());
    // The wheel brings the model close enough to pick a single part,
    // however far off the view started.
    QVERIFY(zoomViewUntilMillimetreSpans(program, model, (model->_m_boxMin + model->_m_boxMax) / 2, 18));
}

void TestHandAddWindow::sendToWindow_(QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                                      Qt::MouseButtons buttons)
{
    QQuickWindow* window = program.window();
    QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(window->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

void TestHandAddWindow::addByHandThroughTheWindow()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    const QVector3D centre = (model->_m_boxMin + model->_m_boxMax) / 2;
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;
    const float bottom = model->_m_boxMin.z();

    lookAtTheUndersideInSupportMode_();
    if (QTest::currentTestFailed())
        return;
    program.shot(QStringLiteral("hand-add-from-below.png"));

    // Two clicks on the underside, each a support the placer built.
    const QVector3D first(centre.x() - size.x() / 4, centre.y(), bottom);
    const QVector3D second(centre.x() + size.x() / 4, centre.y() + size.y() / 4, bottom);
    clickWhenPicked_(first, [&] { return overUnderside_(); });
    QTRY_COMPARE(renderLocked([&] { return int(editor->undoRecords.size()); }), 1);
    const std::vector<SupportPart*> firstParts = lastRecordParts_();
    QCOMPARE(partCount_(), int(firstParts.size()));
    {
        // A straight tip from the clicked point, ending on a joint ball.
        QMutexLocker lock(&group_()->mutex);
        auto tip = std::find_if(firstParts.begin(), firstParts.end(), [](SupportPart* p) { return p->type == TopTip; });
        QVERIFY(tip != firstParts.end());
        QVERIFY(((*tip)->start.toVector2D() - first.toVector2D()).length() < 0.5f);
        QVERIFY(((*tip)->end.toVector2D() - (*tip)->start.toVector2D()).length() < 1e-3f);
        QVERIFY(std::any_of(firstParts.begin(), firstParts.end(), [&](SupportPart* p) {
            return p->type == Joint && ((p->start + p->end) / 2 - (*tip)->end).length() < 1e-3f;
        }));
    }
    clickWhenPicked_(second, [&] { return overUnderside_(); });
    QTRY_COMPARE(renderLocked([&] { return int(editor->undoRecords.size()); }), 2);
    const int bothCount = partCount_();
    QCOMPARE(bothCount, int(firstParts.size() + lastRecordParts_().size()));
    program.shot(QStringLiteral("hand-add-two.png"));
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(partCount_(), int(firstParts.size()));
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(partCount_(), 0);
    program.click(program.item("supportRedoButton"));
    QTRY_COMPARE(partCount_(), int(firstParts.size()));
    program.click(program.item("supportRedoButton"));
    QTRY_COMPARE(partCount_(), bothCount);

    // A tree: its trunk, then one branch from another point of the underside.
    chooseAddKind_(8);
    const QVector3D trunkAt(centre.x() + size.x() / 4, centre.y() - size.y() / 4, bottom);
    clickWhenPicked_(trunkAt, [&] { return overUnderside_(); });
    QTRY_COMPARE(renderLocked([&] { return int(editor->undoRecords.size()); }), 3);
    QTRY_VERIFY(renderLocked([&] { return bool(editor->treeAddActive); }));
    const QVector3D anchor = editor->treeAnchor;
    const int withTrunk = partCount_();
    const QVector3D branchAt(centre.x(), centre.y() - size.y() / 3, bottom);
    hoverUntil_(branchAt, [&] { return overUnderside_() && !editor->highlightParts.empty(); });
    clickWhenPicked_(branchAt, [&] { return overUnderside_() && !editor->highlightParts.empty(); });
    QTRY_COMPARE(renderLocked([&] { return int(editor->undoRecords.size()); }), 4);
    const std::vector<SupportPart*> branch = lastRecordParts_();
    QCOMPARE(partCount_(), withTrunk + int(branch.size()));
    QVERIFY(std::any_of(branch.begin(), branch.end(),
                        [&](SupportPart* p) { return p->type == Pillar && (p->end - anchor).length() < 1e-3f; }));
    QVERIFY(renderLocked([&] { return bool(editor->treeAddActive); }));
    program.shot(QStringLiteral("hand-add-tree.png"));
    // A press beside the model ends the tree.
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                      screenPointOf_(QVector3D(centre.x() + size.x() * 2, centre.y(), bottom)));
    QTRY_VERIFY(renderLocked([&] { return !editor->treeAddActive; }));
    QCOMPARE(partCount_(), withTrunk + int(branch.size()));
    chooseAddKind_(0);

    // A bridge from the first support's joint to the underside.
    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    QVector3D tipMiddle;
    for (SupportPart* p : firstParts)
        if (p->type == TopTip)
            tipMiddle = (p->start + p->end) / 2;
    const int beforeBridge = partCount_();
    const size_t recordsBefore = renderLocked([&] { return editor->undoRecords.size(); });
    clickWhenPicked_(tipMiddle, [&] {
        SupportGroup* group = group_();
        const int index = view->hoveredSupportIndex;
        return view->isHoverModel && view->hoveredFaceIndex == -1 && index >= 0 && index < group->parts.size()
               && (group->parts[index]->type == TopTip || group->parts[index]->type == Joint);
    }, true);
    QTRY_VERIFY(renderLocked([&] { return editor->bridgeMode; }));
    const QVector3D bridgeEnd(centre.x() - size.x() / 4, centre.y() + size.y() / 3, bottom);
    hoverUntil_(bridgeEnd, [&] { return overUnderside_() && group_()->pendingBridgeB; });
    clickWhenPicked_(bridgeEnd, [&] { return overUnderside_() && group_()->pendingBridgeB; });
    QTRY_COMPARE(renderLocked([&] { return editor->undoRecords.size(); }), recordsBefore + 1);
    const std::vector<SupportPart*> bridge = lastRecordParts_();
    QVERIFY(std::any_of(bridge.begin(), bridge.end(), [&](SupportPart* p) {
        return p->type == TopTip && (p->end - editor->bridgeAnchor).length() < 1e-3f;
    }));
    QCOMPARE(partCount_(), beforeBridge + int(bridge.size()));
    program.shot(QStringLiteral("hand-add-bridge.png"));
    // A press beside the model ends the bridge; undo takes it away.
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                      screenPointOf_(QVector3D(centre.x() + size.x() * 2, centre.y(), bottom)));
    QTRY_VERIFY(renderLocked([&] { return !editor->bridgeMode; }));
    QCOMPARE(partCount_(), beforeBridge + int(bridge.size()));
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(partCount_(), beforeBridge);
    program.click(program.item("supportRedoButton"));
    QTRY_COMPARE(partCount_(), beforeBridge + int(bridge.size()));
}

// The last frame picked beside the model; the mouse moves onto its underside
// and clicks before the next one: the press must not take "beside the model"
// from that frame's pick.
void TestHandAddWindow::clickRightAfterAMoveAddsWhereItLands()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    if (!view->isSupportMode) {
        lookAtTheUndersideInSupportMode_();
        if (QTest::currentTestFailed())
            return;
    }
    program.click(program.item("supportAddButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("add"));
    const QVector3D centre = (model->_m_boxMin + model->_m_boxMax) / 2;
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;
    const float bottom = model->_m_boxMin.z();
    // A place of the underside the other test leaves free.
    hoverUntil_(QVector3D(centre.x() - size.x() / 4, centre.y() - size.y() / 4, bottom),
                [&] { return overUnderside_(); });
    const QPoint onUnderside = lastHover;
    hoverUntil_(QVector3D(centre.x() + size.x() * 2, centre.y(), bottom), [&] { return !view->isHoverModel; });
    auto undoSteps = [editor] {
        std::lock_guard<std::recursive_mutex> lock(editor->undoMutex);
        return editor->undoCursor;
    };
    const auto stepsBefore = undoSteps();
    const int partsBefore = partCount_();
    sendToWindow_(QEvent::MouseMove, onUnderside, Qt::NoButton, Qt::NoButton);
    sendToWindow_(QEvent::MouseButtonPress, onUnderside, Qt::LeftButton, Qt::LeftButton);
    sendToWindow_(QEvent::MouseButtonRelease, onUnderside, Qt::LeftButton, Qt::NoButton);
    QTRY_COMPARE(undoSteps(), stepsBefore + 1);
    QVERIFY(partCount_() > partsBefore);
    program.shot(QStringLiteral("hand-add-right-after-a-move.png"));
}

QTEST_MAIN(TestHandAddWindow)
#include "tst_HandAddWindow.moc"
