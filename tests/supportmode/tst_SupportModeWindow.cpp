#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "common/SceneModels.h"
#include "jobs/JobSequence.h"
#include "support/ModelScreenPoint.h"
#include "core/Box2f.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

#include <algorithm>
#include <functional>
#include <mutex>

// Support mode as a user meets it in the running program: entered from the
// Supports menu, supports added by clicking the model's underside in the 3D
// view, undone and redone, the raft built and the mode left from the side
// panel.
class TestSupportModeWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void editSupportsThroughTheWindow();
    void cleanupTestCase();

private:
    // Where a point of the model (its own coordinates) shows in the window.
    QPoint screenPointOf_(const QVector3D& local) const;
    void clickModelAt_(const QVector3D& local);
    // Hovers until the frame's pick finds a support part there, then clicks.
    void clickSupportAt_(const QVector3D& local);
    void clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked);
    // Support parts of the model, raft pieces (raft) or the others.
    int partCount_(bool raft) const;
    int supportCount_() const { return partCount_(false); }
    int raftCount_() const { return partCount_(true); }
    // Undo steps the editor holds, read under its undo lock.
    int recordCount_() const;
    // Parts of the last undo step that is done.
    int lastRecordSize_() const;
    int countOfType_(int type) const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
};

void TestSupportModeWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestSupportModeWindow::cleanupTestCase()
{
    program.shutdown();
}

QPoint TestSupportModeWindow::screenPointOf_(const QVector3D& local) const
{
    return modelScreenPoint(program, model, local);
}

void TestSupportModeWindow::clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked)
{
    const QPoint at = program.hoverUntil([&] { return screenPointOf_(local); }, picked, 30000);
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The render pass writes the hover pick: the message reads it under its lock.
    const QString pick = renderLocked([&] {
        return QString("hover %1 model %2 part %3 face %4 at %5,%6").arg(view->isHoverModel)
            .arg(view->hoveredModelIndex).arg(view->hoveredSupportIndex).arg(view->hoveredFaceIndex).arg(at.x()).arg(at.y());
    });
    QVERIFY2(at.x() >= 0, qPrintable(pick));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
}

void TestSupportModeWindow::clickModelAt_(const QVector3D& local)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    clickWhenPicked_(local, [&] { return view->isHoverModel && view->hoveredModel == model && view->hoveredFaceIndex >= 0; });
}

void TestSupportModeWindow::clickSupportAt_(const QVector3D& local)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    clickWhenPicked_(local, [&] { return view->isHoverModel && view->hoveredFaceIndex == -1 && view->hoveredSupportIndex >= 0; });
}

int TestSupportModeWindow::partCount_(bool raft) const
{
    return scenemodels::supportPartCount(model, raft);
}

int TestSupportModeWindow::recordCount_() const
{
    SupportSet* editor = SupportSet::getInstance();
    std::lock_guard<std::recursive_mutex> lock(editor->undoMutex);
    return int(editor->undoRecords.size());
}

int TestSupportModeWindow::lastRecordSize_() const
{
    SupportSet* editor = SupportSet::getInstance();
    std::lock_guard<std::recursive_mutex> lock(editor->undoMutex);
    if (editor->undoCursor == 0)
        return 0;
    int size = 0;
    for (const auto& list : editor->undoRecords[editor->undoCursor - 1].parts)
        size += int(list.size());
    return size;
}

int TestSupportModeWindow::countOfType_(int type) const
{
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(model->_m_id);
    QMutexLocker lock(&group->mutex);
    return int(std::count_if(group->parts.begin(), group->parts.end(), [type](SupportPart* p) { return p->type == type; }));
}

void TestSupportModeWindow::editSupportsThroughTheWindow()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    const QVector3D top((model->_m_boxMin.x() + model->_m_boxMax.x()) / 2,
                        (model->_m_boxMin.y() + model->_m_boxMax.y()) / 2, model->_m_boxMax.z());
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;
    const QVector3D under(top.x(), top.y(), model->_m_boxMin.z());

    // No raft until the user builds one.
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = QStringLiteral("None");
    emit para->raftShape_Notify();

    // Select the model, then enter support mode from the Supports menu.
    clickModelAt_(top);
    QTRY_VERIFY(model->_m_selected);
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY(view->isSupportMode);
    QTRY_VERIFY(program.item("supportModePanel")->isVisible());
    QCOMPARE(supportCount_(), 0);
    QTRY_VERIFY(model->_m_lift > 0.0f);
    QCOMPARE(raftCount_(), 0);
    // Entering found where the model needs support: the grid of rays the
    // tip contacts are searched in is there.
    QTRY_VERIFY(editor->findSupportGroup(model->_m_id) && editor->findSupportGroup(model->_m_id)->engine
                && editor->findSupportGroup(model->_m_id)->engine->crossingGrid());
    // The view centres on the model; let it come to rest, then look at
    // the underside from below.
    QVERIFY(program.waitViewAtRest());
    view->setViewAxis(QStringLiteral("bottom_"), false);
    view->qmlViewCtrlAngle(40, 1);
    QVERIFY(program.waitViewAtRest());
    // The wheel brings the model close enough to pick a single part,
    // however far off the view started.
    QVERIFY(zoomViewUntilMillimetreSpans(program, model, (model->_m_boxMin + model->_m_boxMax) / 2, 18));

    // Two clicks on the underside, two supports the engine's placer builds,
    // one undo step each.
    clickModelAt_(under + QVector3D(-size.x() / 6, 0, 0));
    QTRY_COMPARE(recordCount_(), 1);
    const int firstSupport = lastRecordSize_();
    QVERIFY(firstSupport > 0);
    QCOMPARE(supportCount_(), firstSupport);
    clickModelAt_(under + QVector3D(size.x() / 6, size.y() / 6, 0));
    QTRY_COMPARE(recordCount_(), 2);
    const int twoSupports = firstSupport + lastRecordSize_();
    QCOMPARE(supportCount_(), twoSupports);
    QTRY_COMPARE(program.item("supportCountLabel")->property("text").toString(),
                 QStringLiteral("%1 support parts").arg(twoSupports));
    QCOMPARE(countOfType_(TopTip), 2);
    {
        SupportGroup* group = editor->findSupportGroup(model->_m_id);
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts)
            if (part->type == TopTip)
                QVERIFY(qAbs(part->start.z() - model->_m_boxMin.z()) < 1.0f);
    }
    program.shot(QStringLiteral("support-added.png"));

    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), firstSupport);
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), 0);
    program.click(program.item("supportRedoButton"));
    QTRY_COMPARE(supportCount_(), firstSupport);
    program.click(program.item("supportRedoButton"));
    QTRY_COMPARE(supportCount_(), twoSupports);

    // Real-time adding: a preview support follows the mouse over the model
    // and a click keeps it; leaving the model drops the preview.
    program.click(program.item("supportRealTimeButton"));
    QTRY_VERIFY(editor->mbRealTimeAddSup);
    SupportGroup* previewed = editor->findSupportGroup(model->_m_id);
    const QVector3D third = under + QVector3D(0, -size.y() / 6, 0);
    QVERIFY(program.hoverUntil([&] { return screenPointOf_(third); }, [&] { return !previewed->pendingAdded.empty(); })
                .x() >= 0);
    QCOMPARE(supportCount_(), twoSupports + int(previewed->pendingAdded.size()));
    QVERIFY(editor->highlightParts == previewed->pendingAdded);
    program.shot(QStringLiteral("support-preview.png"));
    // Beside the model, over the empty plate.
    const QPoint away = screenPointOf_(under + QVector3D(size.x() * 1.5f, 0, 0));
    QVERIFY(program.hoverUntil([&] { return away; }, [&] { return previewed->pendingAdded.empty(); }).x() >= 0);
    QCOMPARE(supportCount_(), twoSupports);
    clickWhenPicked_(third, [&] { return !previewed->pendingAdded.empty(); });
    QTRY_VERIFY(renderLocked([&] { return previewed->pendingAdded.empty(); }));
    QTRY_COMPARE(recordCount_(), 3);
    QCOMPARE(supportCount_(), twoSupports + lastRecordSize_());
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), twoSupports);
    program.click(program.item("supportRealTimeButton"));
    QTRY_VERIFY(!editor->mbRealTimeAddSup);

    // Deleting: a click on a pillar marks its whole support, choosing
    // "delete" again removes it, and undo brings it back. From the front
    // the pillars stand clear of the model.
    view->qmlViewCtrlAngle(50, 1);
    QVERIFY(program.waitViewAtRest());
    QVector3D pillarMiddle;
    {
        SupportGroup* group = editor->findSupportGroup(model->_m_id);
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts)
            if (part->type == Pillar) {
                pillarMiddle = (part->start + part->end) / 2;
                break;
            }
    }
    program.click(program.item("supportDeleteButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("delete"));
    clickSupportAt_(pillarMiddle);
    QTRY_VERIFY(renderLocked([&] { return !editor->findSupportGroup(model->_m_id)->selection.isEmpty(); }));
    const int marked = renderLocked([&] { return editor->findSupportGroup(model->_m_id)->selection.size(); });
    program.shot(QStringLiteral("support-marked.png"));
    program.click(program.item("supportDeleteButton"));
    QTRY_COMPARE(supportCount_(), twoSupports - marked);
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), twoSupports);

    // Editing: a click on a support picks its chain; the tip values
    // changed while editing are put back on returning to "add".
    const double tipLength = para->supportTipLength;
    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    QVERIFY(editor->tipParamsSaved);
    clickSupportAt_(pillarMiddle);
    // The press picks the chain of the pillar under the mouse for a drag.
    QTRY_COMPARE(renderLocked([&] { return editor->dragKind; }), 3);
    QVERIFY(renderLocked([&] { return !editor->findSupportGroup(model->_m_id)->selection.isEmpty(); }));
    program.shot(QStringLiteral("support-edit-selected.png"));
    para->set_supportTipLength(float(tipLength + 1.0));
    QCOMPARE(float(para->supportTipLength), float(tipLength + 1.0));
    program.click(program.item("supportAddButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("add"));
    QCOMPARE(float(para->supportTipLength), float(tipLength));
    QVERIFY(editor->editSelection.isEmpty());

    // The raft: a skate tray whose outline covers the model's shadow.
    para->raftShape = QStringLiteral("Skate");
    emit para->raftShape_Notify();
    const int bases = countOfType_(Base);
    QCOMPARE(bases, 2);
    program.click(program.item("supportRaftButton"));
    QTRY_COMPARE(raftCount_(), 1);
    SupportGroup* group = editor->findSupportGroup(model->_m_id);
    // The two pillars stand on the raft now: their bases gave way to it.
    QTRY_COMPARE(supportCount_(), twoSupports - bases);
    {
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts) {
            QVERIFY(part->type != Base);
            if (part->type == Pillar)
                QVERIFY(part->end.z() >= group->platformLevel - 1e-3f);
        }
    }
    const Box2f shadow = Box2f::fromExtents(model->_m_boxMin.x(), model->_m_boxMax.x(), model->_m_boxMin.y(),
                                            model->_m_boxMax.y());
    QVERIFY(group->raftBox.contains(shadow));
    QCOMPARE(int(group->raftPolygons.size()), 1);
    QVERIFY(Box2f::fromPoints(group->raftPolygons.front()).contains(shadow.expanded(-0.5)));
    program.shot(QStringLiteral("support-raft.png"));

    // Leaving keeps the supports and forgets their history. The raft job's
    // progress mask takes clicks until its end has reached the window.
    QVERIFY(program.waitProgressGone());
    program.click(program.item("supportExitButton"));
    QTRY_VERIFY(!view->isSupportMode);
    QTRY_VERIFY(!program.item("supportModePanel")->isVisible());
    QCOMPARE(supportCount_(), twoSupports - bases);
    QCOMPARE(raftCount_(), 1);
    QCOMPARE(recordCount_(), 0);
    program.shot(QStringLiteral("support-left.png"));
}

QTEST_MAIN(TestSupportModeWindow)
#include "tst_SupportModeWindow.moc"
