#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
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

#include <functional>

// Support mode as a user meets it in the running program: entered from the
// Supports menu, supports added by clicking the model in the 3D view, undone
// and redone, the raft built and the mode left from the side panel.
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
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMatrix4x4 placement;
    QVector3D scene;
    {
        QMutexLocker lock(&model->_m_mutex);
        model->getModelMatrix(placement);
        scene = placement.map(local);
    }
    const QVector3D ndc = view->viewProjectionMatrix.map(scene);
    QQuickItem* sceneView = program.item("sceneView");
    const QPointF inView((ndc.x() + 1.0) * 0.5 * sceneView->width(), (1.0 - ndc.y()) * 0.5 * sceneView->height());
    return sceneView->mapToScene(inView).toPoint();
}

void TestSupportModeWindow::clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked)
{
    QPoint at = screenPointOf_(local);
    for (int attempt = 0; attempt < 50 && !picked(); ++attempt) {
        QTest::mouseMove(program.window(), at + QPoint(attempt % 2, 0));
        QTest::qWait(40);
        at = screenPointOf_(local);
    }
    const WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY2(picked(), qPrintable(QString("hover %1 model %2 part %3 face %4 at %5,%6").arg(view->isHoverModel)
        .arg(view->hoveredModelIndex).arg(view->hoveredSupportIndex).arg(view->hoveredFaceIndex).arg(at.x()).arg(at.y())));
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
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(model->_m_id);
    if (!group)
        return 0;
    QMutexLocker lock(&group->mutex);
    int count = 0;
    for (const SupportPart* part : group->parts)
        count += (part->type == RaftPiece) == raft ? 1 : 0;
    return count;
}

void TestSupportModeWindow::editSupportsThroughTheWindow()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    const QVector3D top((model->_m_boxMin.x() + model->_m_boxMax.x()) / 2,
                        (model->_m_boxMin.y() + model->_m_boxMax.y()) / 2, model->_m_boxMax.z());
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;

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
    // The view centres on the model; let it come to rest.
    QTest::qWait(800);

    // Two clicks, two supports of a tip, a pillar and a base each.
    clickModelAt_(top + QVector3D(-size.x() / 6, 0, 0));
    QTRY_COMPARE_WITH_TIMEOUT(supportCount_(), 3, 5000);
    clickModelAt_(top + QVector3D(size.x() / 6, size.y() / 6, 0));
    QTRY_COMPARE_WITH_TIMEOUT(supportCount_(), 6, 5000);
    QTRY_COMPARE(program.item("supportCountLabel")->property("text").toString(), QStringLiteral("6 support parts"));
    // Each support hangs from the underside below the click, not through
    // the model from its top.
    {
        SupportGroup* group = editor->findSupportGroup(model->_m_id);
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts)
            if (part->type == TopTip)
                QVERIFY(qAbs(part->start.z() - model->_m_boxMin.z()) < 1e-3f);
    }
    program.shot(QStringLiteral("support-added.png"));

    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), 3);
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), 0);
    program.click(program.item("supportRedoButton"));
    QTRY_COMPARE(supportCount_(), 3);
    program.click(program.item("supportRedoButton"));
    QTRY_COMPARE(supportCount_(), 6);

    // Real-time adding: a preview support follows the mouse over the model
    // and a click keeps it; leaving the model drops the preview.
    program.click(program.item("supportRealTimeButton"));
    QTRY_VERIFY(editor->mbRealTimeAddSup);
    SupportGroup* previewed = editor->findSupportGroup(model->_m_id);
    const QVector3D third = top + QVector3D(0, -size.y() / 6, 0);
    for (int attempt = 0; attempt < 50 && previewed->pendingAdded.empty(); ++attempt) {
        QTest::mouseMove(program.window(), screenPointOf_(third) + QPoint(attempt % 2, 0));
        QTest::qWait(40);
    }
    QTRY_COMPARE(int(previewed->pendingAdded.size()), 3);
    QCOMPARE(supportCount_(), 9);
    QVERIFY(editor->highlightParts == previewed->pendingAdded);
    program.shot(QStringLiteral("support-preview.png"));
    // Beside the model, over the empty plate.
    const QPoint away = screenPointOf_(top + QVector3D(size.x() * 1.5f, 0, 0));
    for (int attempt = 0; attempt < 50 && !previewed->pendingAdded.empty(); ++attempt) {
        QTest::mouseMove(program.window(), away + QPoint(attempt % 2, 0));
        QTest::qWait(40);
    }
    QTRY_VERIFY(previewed->pendingAdded.empty());
    QCOMPARE(supportCount_(), 6);
    clickWhenPicked_(third, [&] { return previewed->pendingAdded.size() == 3; });
    QTRY_VERIFY(previewed->pendingAdded.empty());
    QCOMPARE(supportCount_(), 9);
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), 6);
    program.click(program.item("supportRealTimeButton"));
    QTRY_VERIFY(!editor->mbRealTimeAddSup);

    // Deleting: a click on a base marks its whole support, choosing
    // "delete" again removes it, and undo brings it back.
    QVector3D baseTop;
    {
        SupportGroup* group = editor->findSupportGroup(model->_m_id);
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts)
            if (part->type == Base) {
                baseTop = part->start;
                break;
            }
    }
    program.click(program.item("supportDeleteButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("delete"));
    clickSupportAt_(baseTop);
    QTRY_COMPARE(editor->findSupportGroup(model->_m_id)->selection.size(), 3);
    program.shot(QStringLiteral("support-marked.png"));
    program.click(program.item("supportDeleteButton"));
    QTRY_COMPARE(supportCount_(), 3);
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(supportCount_(), 6);

    // Editing: a click on a support picks its chain; the tip values
    // changed while editing are put back on returning to "add".
    const double tipLength = para->supportTipLength;
    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    QVERIFY(editor->tipParamsSaved);
    clickSupportAt_(baseTop);
    // The press picks the chain of the pillar or base under the mouse (the
    // pillar, its base and its tip) for a drag.
    QTRY_VERIFY(editor->dragKind == 3 || editor->dragKind == 4);
    QCOMPARE(editor->findSupportGroup(model->_m_id)->selection.size(), 3);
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
    program.click(program.item("supportRaftButton"));
    QTRY_COMPARE(raftCount_(), 1);
    SupportGroup* group = editor->findSupportGroup(model->_m_id);
    // The two pillars stand on the raft now: their bases gave way to it.
    QTRY_COMPARE(supportCount_(), 4);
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

    // Leaving keeps the supports and forgets their history.
    program.click(program.item("supportExitButton"));
    QTRY_VERIFY(!view->isSupportMode);
    QTRY_VERIFY(!program.item("supportModePanel")->isVisible());
    QCOMPARE(supportCount_(), 4);
    QCOMPARE(raftCount_(), 1);
    QVERIFY(editor->undoRecords.empty());
    program.shot(QStringLiteral("support-left.png"));
}

QTEST_MAIN(TestSupportModeWindow)
#include "tst_SupportModeWindow.moc"
