#include <QGuiApplication>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/ModelScreenPoint.h"
#include "support/PlainSupport.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
// Qt's threaded render loop: the editor's presses run on the render thread,
// and the sizes a press loads reach the GUI thread later, queued.
const bool threadedLoop = qputenv("QSG_RENDER_LOOP", "threaded");
} // namespace

// Picking several supports with Ctrl in the edit state, under the threaded
// render loop: each pick shows the picked support's sizes, and none of them
// is applied to the supports picked before.
class TestSupportCtrlPickWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void ctrlPickLeavesEarlierPicksAsTheyAre();
    void cleanupTestCase();

private:
    // Hovers the top of the pillar's base until the frame's pick finds a part
    // of that support, then clicks there.
    void clickWhenPicked_(const SupportPart* pillar, Qt::KeyboardModifiers keys);
    SupportGroup* group_() const { return SupportSet::getInstance()->findSupportGroup(model->_m_id); }
    // The vertical pillars of the group, left to right.
    QList<SupportPart*> pillars_() const;
    QVector3D baseTopOf_(const SupportPart* pillar) const { return pillar->end; }

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
};

void TestSupportCtrlPickWindow::initTestCase()
{
    QVERIFY(threadedLoop);
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
    QVERIFY(program.frames(2));
    QOpenGLContext* context = program.window()->openglContext();
    QVERIFY(context);
    QVERIFY2(context->thread() != QThread::currentThread(), "the scene is not rendered on a thread of its own");
}

void TestSupportCtrlPickWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestSupportCtrlPickWindow::clickWhenPicked_(const SupportPart* pillar, Qt::KeyboardModifiers keys)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const QVector3D local = baseTopOf_(pillar);
    // The parts of one straight support stand on the same axis.
    auto picked = [&] {
        SupportGroup* group = group_();
        QMutexLocker lock(&group->mutex);
        const int index = view->hoveredSupportIndex;
        return view->isHoverModel && view->hoveredFaceIndex == -1 && index >= 0 && index < group->parts.size()
               && (group->parts[index]->start.toVector2D() - local.toVector2D()).length() < 1e-3f;
    };
    // The pick made where the mouse moved answers, not one of the other support.
    const QPoint at = program.hoverUntil([&] { return modelScreenPoint(program, model, local); }, picked);
    const QString pick = renderLocked([&] { return QString("part %1 face %2").arg(view->hoveredSupportIndex).arg(view->hoveredFaceIndex); });
    QVERIFY2(at.x() >= 0, qPrintable(pick));
    QTest::mouseClick(program.window(), Qt::LeftButton, keys, at);
}

QList<SupportPart*> TestSupportCtrlPickWindow::pillars_() const
{
    QList<SupportPart*> found;
    SupportGroup* group = group_();
    QMutexLocker lock(&group->mutex);
    for (SupportPart* part : group->parts)
        if (group->isVerticalPillar(part))
            found << part;
    std::sort(found.begin(), found.end(), [](SupportPart* a, SupportPart* b) { return a->start.x() < b->start.x(); });
    return found;
}

void TestSupportCtrlPickWindow::ctrlPickLeavesEarlierPicksAsTheyAre()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = QStringLiteral("None");
    emit para->raftShape_Notify();
    const QVector3D centre = (model->_m_boxMin + model->_m_boxMax) / 2;
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;

    const QPoint at = program.hoverUntil(
        [&] { return modelScreenPoint(program, model, QVector3D(centre.x(), centre.y(), model->_m_boxMax.z())); },
        [&] { return view->isHoverModel && view->hoveredFaceIndex >= 0; });
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(model->_m_selected);
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY(view->isSupportMode);
    QTRY_VERIFY(group_() && group_()->engine && group_()->engine->crossingGrid());
    QVERIFY(program.waitIdle());

    // Two supports of different thickness under the model, left and right,
    // along the side nearest the camera (lower on the screen), where their
    // bases show below the model; seen close up.
    const float bottom = model->_m_boxMin.z();
    const float ahead = 0.35f * size.y();
    const float frontY = modelScreenPoint(program, model, {centre.x(), centre.y() + ahead, bottom}).y()
                                 > modelScreenPoint(program, model, {centre.x(), centre.y() - ahead, bottom}).y()
                             ? centre.y() + ahead
                             : centre.y() - ahead;
    const float thin = 1.0f, thick = 1.6f;
    para->supportMiddleDiameter = thin;
    addPlainSupport(group_(), {centre.x() - 0.3f * size.x(), frontY, bottom});
    para->supportMiddleDiameter = thick;
    addPlainSupport(group_(), {centre.x() + 0.3f * size.x(), frontY, bottom});
    QVERIFY(zoomViewTowards(program, model, {centre.x(), frontY, bottom}, 10));
    QList<SupportPart*> pillars = pillars_();
    QCOMPARE(pillars.size(), 2);
    SupportPart* left = pillars[0];
    SupportPart* right = pillars[1];
    QCOMPARE(left->sizeStart, thin / 2);
    QCOMPARE(right->sizeStart, thick / 2);
    editor->clearUndoRedoList();

    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    clickWhenPicked_(left, Qt::NoModifier);
    QTRY_VERIFY(renderLocked([&] { return group_()->selection.contains(left); }));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - thin) < 1e-6);
    clickWhenPicked_(right, Qt::ControlModifier);
    QTRY_VERIFY(renderLocked([&] { return editor->editSelection.value(model->_m_id).contains(left); }));
    // The second pick shows its own sizes ...
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - thick) < 1e-6);
    // ... once the queued loads have all been handled,
    QVERIFY(program.frames(3));
    QCoreApplication::processEvents();
    program.shot(QStringLiteral("support-ctrl-picked.png"));
    // and the first support is still the one it was, unedited.
    pillars = pillars_();
    QCOMPARE(pillars.size(), 2);
    QCOMPARE(pillars[0], left);
    QCOMPARE(pillars[1], right);
    QCOMPARE(left->sizeStart, thin / 2);
    QCOMPARE(right->sizeStart, thick / 2);
    std::lock_guard<std::recursive_mutex> lock(editor->undoMutex);
    QVERIFY(editor->undoRecords.empty());
}

QTEST_MAIN(TestSupportCtrlPickWindow)
#include "tst_SupportCtrlPickWindow.moc"
