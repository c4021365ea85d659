#include <QGuiApplication>
#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/PartSnapshot.h"
#include "support/PlainSupport.h"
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

#include <cmath>
#include <functional>

// Changing a support parameter while supports are picked in the edit state,
// as a user does it in the running program: a support is added and picked,
// its pillar diameter typed into the support settings, and the change
// undone and redone from the side panel.
class TestSupportParaEditWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedDiameterRebuildsThePickedSupport();
    void cleanupTestCase();

private:
    QPoint screenPointOf_(const QVector3D& local) const;
    void clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked);
    SupportGroup* group_() const { return SupportSet::getInstance()->findSupportGroup(model->_m_id); }
    // The group's vertical pillar; null when there is none or several.
    SupportPart* pillar_() const;
    static QQuickWindow* topLevel_(const char* name);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
};

void TestSupportParaEditWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestSupportParaEditWindow::cleanupTestCase()
{
    program.shutdown();
}

QPoint TestSupportParaEditWindow::screenPointOf_(const QVector3D& local) const
{
    return modelScreenPoint(program, model, local);
}

void TestSupportParaEditWindow::clickWhenPicked_(const QVector3D& local, const std::function<bool()>& picked)
{
    // The click goes where the mouse was when the pick came true: the point
    // projected afterwards may differ by a pixel and miss a thin part.
    const QPoint moved = program.hoverUntil([&] { return screenPointOf_(local); }, picked);
    const WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY2(moved.x() >= 0, qPrintable(QString("hover %1 part %2 face %3 at %4,%5")
                                      .arg(view->isHoverModel)
                                      .arg(view->hoveredSupportIndex)
                                      .arg(view->hoveredFaceIndex)
                                      .arg(moved.x())
                                      .arg(moved.y())));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, moved);
}

SupportPart* TestSupportParaEditWindow::pillar_() const
{
    SupportGroup* group = group_();
    if (!group)
        return nullptr;
    QMutexLocker lock(&group->mutex);
    SupportPart* found = nullptr;
    for (SupportPart* part : group->parts)
        if (group->isVerticalPillar(part)) {
            if (found)
                return nullptr;
            found = part;
        }
    return found;
}

QQuickWindow* TestSupportParaEditWindow::topLevel_(const char* name)
{
    for (QWindow* top : QGuiApplication::topLevelWindows())
        if (top->objectName() == QLatin1String(name))
            return qobject_cast<QQuickWindow*>(top);
    return nullptr;
}

void TestSupportParaEditWindow::typedDiameterRebuildsThePickedSupport()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = QStringLiteral("None");
    emit para->raftShape_Notify();
    const QVector3D top((model->_m_boxMin.x() + model->_m_boxMax.x()) / 2,
                        (model->_m_boxMin.y() + model->_m_boxMax.y()) / 2, model->_m_boxMax.z());

    // Into support mode with the model selected, one straight support under it.
    clickWhenPicked_(top, [&] { return view->isHoverModel && view->hoveredModel == model && view->hoveredFaceIndex >= 0; });
    QTRY_VERIFY(model->_m_selected);
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY(view->isSupportMode);
    QTRY_VERIFY(group_() && group_()->engine && group_()->engine->crossingGrid());
    // The view centres on the model: screen points are taken at rest.
    QVERIFY(program.waitViewAtRest());
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;
    // Under the corner nearest the camera, so that its base shows below the
    // model.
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
    QVERIFY(pillar_());
    SupportPart* pillar = pillar_();
    const float oldRadius = pillar->sizeStart;
    QVector3D baseMiddle;
    {
        QMutexLocker lock(&group_()->mutex);
        for (const SupportPart* part : group_()->parts)
            if (part->type == Base)
                baseMiddle = (part->start + part->end) / 2;
    }
    // Close up, the base's rim on the side nearest the camera (lowest on the
    // screen) shows beside the model and the pillar.
    QVERIFY(zoomViewTowards(program, model, baseMiddle, 10));
    const float rim = 0.4f * float(para->supportBottomDiameter);
    QVector3D baseSide = baseMiddle;
    for (const QVector3D& towards : {QVector3D(1, 0, 0), QVector3D(-1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, -1, 0)})
        if (screenPointOf_(baseMiddle + rim * towards).y() > screenPointOf_(baseSide).y())
            baseSide = baseMiddle + rim * towards;
    program.shot(QStringLiteral("support-para-added.png"));

    // Pick it in the edit state.
    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    // The base itself, not the pillar standing on it: the pick decides the page.
    clickWhenPicked_(baseSide, [&] {
        SupportGroup* group = group_();
        QMutexLocker lock(&group->mutex);
        const int index = view->hoveredSupportIndex;
        return view->isHoverModel && view->hoveredFaceIndex == -1 && index >= 0 && index < group->parts.size()
               && group->parts[index]->type == Base;
    });
    QTRY_VERIFY(renderLocked([&] {
        return group_()->selection.contains(pillar) || editor->editSelection.value(model->_m_id).contains(pillar);
    }));
    program.shot(QStringLiteral("support-para-picked.png"));
    const QStringList before = PartSnapshot::of(group_());
    editor->clearUndoRedoList();

    // The support settings, from the Supports menu: a new pillar diameter.
    program.chooseFromMenu("supportsMenu", "supportSettingsItem");
    QQuickWindow* dialog = nullptr;
    QTRY_VERIFY((dialog = topLevel_("supportSettingDialog")) && dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog, kPatientWaitMs));
    // Picking the base turned the pages to the base's; the pillar is on its own page.
    QTRY_COMPARE(para->supportTabIndex, 2);
    program.click(dialog->findChild<QQuickItem*>(QStringLiteral("supportMiddleTab")));
    QTRY_COMPARE(para->supportTabIndex, 1);
    QQuickItem* field = dialog->findChild<QQuickItem*>(QStringLiteral("supportMiddleDiameter"));
    QVERIFY(field);
    QQuickItem* input = field->findChild<QQuickItem*>(QStringLiteral("input"));
    QVERIFY(input);
    const float diameter = std::round((2.0f * oldRadius + 0.6f) * 10.0f) / 10.0f;
    program.typeInto(input, QString::number(double(diameter), 'f', 1));
    QTRY_VERIFY(pillar_() && pillar_() != pillar);
    SupportPart* rebuilt = pillar_();
    QVERIFY(PartSnapshot::close(rebuilt->sizeStart, diameter / 2.0f));
    QVERIFY(PartSnapshot::close(rebuilt->start, pillar->start));
    QVERIFY(rebuilt->isHighlighted());
    QCOMPARE(int(editor->undoRecords.size()), 2);
    QVERIFY(editor->undoRecords[0].paramEdit && editor->undoRecords[0].pairedWithNext);
    const QStringList after = PartSnapshot::of(group_());
    dialog->close();
    QTRY_VERIFY(!dialog->isVisible());
    program.shot(QStringLiteral("support-para-edited.png"));

    // Undo puts the support back as it was, redo rebuilds it again.
    program.click(program.item("supportUndoButton"));
    QTRY_COMPARE(PartSnapshot::of(group_()), before);
    QCOMPARE(pillar_(), pillar);
    program.shot(QStringLiteral("support-para-undone.png"));
    program.click(program.item("supportRedoButton"));
    QTRY_COMPARE(PartSnapshot::of(group_()), after);
    QCOMPARE(pillar_(), rebuilt);
}

QTEST_MAIN(TestSupportParaEditWindow)
#include "tst_SupportParaEditWindow.moc"
