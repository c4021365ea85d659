#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/AreaSelectData.h"
#include "scene/ModelHintData.h"
#include "support/AutoSupportPort.h"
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

#include <cmath>
#include <functional>

// Magnetic snapping as a user meets it: with the guide marks of the
// suggested support points shown and snapping switched on from the side
// panel, a tip dragged in the edit state jumps to the suggested point whose
// mark lies nearest the cursor.
class TestMagneticSnapWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void draggedTipSnapsToTheNearestSuggestedPoint();
    void cleanupTestCase();

private:
    QPoint screenPointOf_(const QVector3D& local) const { return modelScreenPoint(program, model, local); }
    SupportGroup* group_() const { return SupportSet::getInstance()->findSupportGroup(model->_m_id); }
    bool hoversTopTip_() const;
    int markVertexCount_() const;
    void enterSupportMode_();

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
};

void TestMagneticSnapWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestMagneticSnapWindow::cleanupTestCase()
{
    program.shutdown();
}

bool TestMagneticSnapWindow::hoversTopTip_() const
{
    const ViewStatePort* view = ViewStatePort::instance();
    SupportGroup* group = group_();
    if (!group || !view->isHoverModel || view->hoveredFaceIndex != -1)
        return false;
    QMutexLocker lock(&group->mutex);
    const int index = view->hoveredSupportIndex;
    return index >= 0 && index < group->parts.size() && group->parts[index]->type == TopTip;
}

int TestMagneticSnapWindow::markVertexCount_() const
{
    ModelHintData* hints = ModelHintData::getInstance();
    QMutexLocker lock(&hints->mutex);
    return int(hints->record(2, model->_m_id, 0)->slotA.vertices.size());
}

void TestMagneticSnapWindow::enterSupportMode_()
{
    program.chooseFromMenu("supportsMenu", "supportModeItem");
    QTRY_VERIFY(WindowOpPara::getInstance()->isSupportMode);
    QTRY_VERIFY(group_() && group_()->engine && group_()->engine->crossingGrid());
    QVERIFY(program.waitIdle());
}

void TestMagneticSnapWindow::draggedTipSnapsToTheNearestSuggestedPoint()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = QStringLiteral("None");
    emit para->raftShape_Notify();
    const QVector3D centre = (model->_m_boxMin + model->_m_boxMax) / 2;

    const QPoint at = program.hoverUntil(
        [&] { return screenPointOf_(QVector3D(centre.x(), centre.y(), model->_m_boxMax.z())); },
        [&] { return view->isHoverModel && view->hoveredFaceIndex >= 0; });
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(model->_m_selected);
    enterSupportMode_();
    if (!editor->bShowSupportGuideLine)
        program.click(program.item("supportGuideLineButton"));
    QTRY_VERIFY(editor->bShowSupportGuideLine);
    // An automatic run determines the suggested points and marks them; its
    // supports are removed again, the marks stay.
    program.click(program.item("autoSupportPlatformButton"));
    QTRY_VERIFY(markVertexCount_() > 0);
    QVERIFY(program.waitIdle());
    const std::vector<QVector3D> points = AutoSupportPort::instance()->supportPoints(group_());
    QVERIFY(points.size() >= 2);
    QCOMPARE(markVertexCount_(), int(2 * points.size()));
    program.click(program.item("supportClearButton"));
    program.answerMessageBox(QStringLiteral("The operation will remove the support. Do you want to continue?"),
                             QStringLiteral("messageYes"));
    QTRY_VERIFY(group_()->parts.isEmpty());
    QVERIFY(program.waitIdle());
    QCOMPARE(markVertexCount_(), int(2 * points.size()));

    // From below, close up, as a user looks at the underside. Screen points
    // are taken only once the camera has come to rest.
    QVERIFY(program.waitViewAtRest());
    view->setViewAxis(QStringLiteral("bottom_"), false);
    view->qmlViewCtrlAngle(40, 1);
    QVERIFY(program.waitViewAtRest());
    QVERIFY(zoomViewTowards(program, model, centre, 10));

    // A support on the suggested point nearest the middle of the window, a
    // target point some way from it on screen.
    const QPoint middle(program.window()->width() / 2, program.window()->height() / 2);
    auto screenDistance = [](const QPoint& a, const QPoint& b) { return (a - b).manhattanLength(); };
    size_t from = 0;
    for (size_t k = 1; k < points.size(); ++k)
        if (screenDistance(screenPointOf_(points[k]), middle) < screenDistance(screenPointOf_(points[from]), middle))
            from = k;
    const QPoint fromAt = screenPointOf_(points[from]);
    int target = -1;
    for (size_t k = 0; k < points.size(); ++k) {
        const int d = screenDistance(screenPointOf_(points[k]), fromAt);
        if (d >= 40 && d <= 140 && (target < 0 || d < screenDistance(screenPointOf_(points[size_t(target)]), fromAt)))
            target = int(k);
    }
    QVERIFY2(target >= 0, "no suggested point at a fitting distance on screen");
    const QPoint targetAt = screenPointOf_(points[size_t(target)]);
    addPlainSupport(group_(), points[from]);
    QVector3D tipStart, tipEnd;
    {
        QMutexLocker lock(&group_()->mutex);
        for (const SupportPart* p : group_()->parts)
            if (p->type == TopTip) {
                tipStart = p->start;
                tipEnd = p->end;
            }
    }

    program.click(program.item("supportMagneticButton"));
    QTRY_VERIFY(editor->bMagneticAttraction);
    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    program.shot(QStringLiteral("magnetic-before.png"));

    // Press on the tip and drag it to the target's mark; the pick between
    // the steps finds the mark, the step after it snaps.
    const QVector3D onTip = tipStart * 0.7f + tipEnd * 0.3f;
    const QPoint press = program.hoverUntil([&] { return screenPointOf_(onTip); }, [&] { return hoversTopTip_(); });
    QVERIFY2(press.x() >= 0, "the tip is not under the mouse");
    shiftDragInEditor(program, press, targetAt);
    program.shot(QStringLiteral("magnetic-after.png"));

    // The search found the target's mark, and the tip touches the model at
    // that suggested point.
    {
        QMutexLocker render(&ViewStatePort::renderMutex());
        QCOMPARE(AreaSelectData::getInstance()->nearestIndex, target);
    }
    float nearest = 1e9f;
    {
        QMutexLocker lock(&group_()->mutex);
        for (const SupportPart* p : group_()->parts)
            if (p->type == TopTip)
                nearest = std::min(nearest, p->start.distanceToPoint(points[size_t(target)]));
    }
    QVERIFY2(nearest < 0.6f, qPrintable(QString::number(double(nearest))));
}

QTEST_MAIN(TestMagneticSnapWindow)
#include "tst_MagneticSnapWindow.moc"
