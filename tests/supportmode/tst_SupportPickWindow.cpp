#include <QGuiApplication>
#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/MoveGizmoShow.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

// Picking supports for editing as a user meets it: automatic supports made
// from the Supports menu, the "edit" state chosen on the side panel, and
// clicks on a tip, a pillar and a joint in the 3D view; each click shows the
// support's chain highlighted and its sizes in the support settings, and a
// Control-click adds a second support to the picked ones.
class TestSupportPickWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pickSupportsForEditing();
    void cleanupTestCase();

private:
    SupportGroup* group_() const { return SupportSet::getInstance()->findSupportGroup(model->_m_id); }
    // Where a support point (the group's frame) shows in the window.
    QPoint screenPointOf_(const QVector3D& local) const;
    // Hovers the point until the frame's pick finds the part, then clicks.
    // False, with the failure recorded, when the part never came under the
    // mouse: the caller stops there rather than wait for the click's answer.
    bool clickPart_(const SupportPart* part, const QVector3D& local, Qt::KeyboardModifiers modifiers);
    std::vector<SupportPart*> partsOfType_(int type, bool vertical) const;
    QStringList highlightedTypes_() const;
    void closeUp_();
    // The text of a size field of the open support settings.
    QString settingShown_(const QString& key) const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
};

void TestSupportPickWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestSupportPickWindow::cleanupTestCase()
{
    program.shutdown();
}

QPoint TestSupportPickWindow::screenPointOf_(const QVector3D& local) const
{
    QVector3D scene;
    {
        QMutexLocker lock(&model->_m_mutex);
        scene = local + model->_m_position + QVector3D(0, 0, model->_m_lift);
    }
    const QVector3D ndc = WindowOpPara::getInstance()->viewProjectionMatrix.map(scene);
    QQuickItem* sceneView = program.item("sceneView");
    const QPointF inView((ndc.x() + 1.0) * 0.5 * sceneView->width(), (1.0 - ndc.y()) * 0.5 * sceneView->height());
    return sceneView->mapToScene(inView).toPoint();
}

bool TestSupportPickWindow::clickPart_(const SupportPart* part, const QVector3D& local,
                                       Qt::KeyboardModifiers modifiers)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    auto picked = [&] {
        SupportGroup* group = group_();
        const int index = view->hoveredSupportIndex;
        return view->isHoverModel && view->hoveredFaceIndex == -1 && group && index >= 0
               && index < group->parts.size() && group->parts[index] == part;
    };
    // Walk a small square around the point: thin parts hide behind their
    // neighbours from some pixels.
    int attempt = 0;
    const QPoint at = program.hoverUntil(
        [&] {
            const int step = attempt++;
            return screenPointOf_(local) + QPoint(step % 3 - 1, (step / 3) % 3 - 1);
        },
        picked);
    if (at.x() < 0) {
        QTest::qFail(qPrintable(QString("part %1 not under the mouse (hovered %2)")
                                    .arg(part->type)
                                    .arg(view->hoveredSupportIndex)),
                     __FILE__, __LINE__);
        return false;
    }
    QTest::mouseClick(program.window(), Qt::LeftButton, modifiers, at);
    return true;
}

std::vector<SupportPart*> TestSupportPickWindow::partsOfType_(int type, bool vertical) const
{
    std::vector<SupportPart*> out;
    SupportGroup* group = group_();
    QMutexLocker lock(&group->mutex);
    for (SupportPart* part : group->parts)
        if (part->type == type && (type != Pillar || group->isVerticalPillar(part) == vertical))
            out.push_back(part);
    return out;
}

void TestSupportPickWindow::closeUp_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->xRot = -84.0f;
        view->zRot = 20.0f;
        view->panX = 0.0f;
        view->panY = 0.0f;
        view->viewDistance = -45.0f;
        view->updateViewMatrix(false);
    }
    emit view->updateRequestSig();
    QVERIFY(program.frames(3));
}

QStringList TestSupportPickWindow::highlightedTypes_() const
{
    QStringList out;
    SupportGroup* group = group_();
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* part : group->parts)
        if (part->isHighlighted())
            out << QString::number(part->type);
    std::sort(out.begin(), out.end());
    return out;
}

QString TestSupportPickWindow::settingShown_(const QString& key) const
{
    for (QWindow* top : QGuiApplication::topLevelWindows()) {
        if (top->objectName() != QLatin1String("supportSettingDialog") || !top->isVisible())
            continue;
        QQuickItem* field = top->findChild<QQuickItem*>(key);
        QQuickItem* input = field ? field->findChild<QQuickItem*>(QStringLiteral("input")) : nullptr;
        return input ? input->property("text").toString() : QString();
    }
    return QString();
}

void TestSupportPickWindow::pickSupportsForEditing()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    SupportSet* editor = SupportSet::getInstance();
    SupportPara* para = SupportPara::getInstance();

    program.chooseFromMenu("supportsMenu", "autoSupportItem");
    QTRY_VERIFY(view->isSupportMode);
    QTRY_VERIFY(group_() && group_()->parts.size() > 0);
    QVERIFY(program.waitIdle());
    // The view centres on the model; let it come to rest, then look at the
    // supports closely, from a little above their tips.
    QVERIFY(program.waitViewAtRest());
    closeUp_();
    program.click(program.item("supportEditButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("edit"));
    program.shot(QStringLiteral("pick-start.png"));

    const std::vector<SupportPart*> tips = partsOfType_(TopTip, false);
    QVERIFY2(tips.size() >= 3, "the automatic run made fewer than three tips");
    SupportGroup* group = group_();

    // A tip: the tip with its contact ball, the tip page and its sizes.
    SupportPart* tip = tips.front();
    if (!clickPart_(tip, (tip->start + tip->end) / 2.0f, Qt::NoModifier))
        return;
    QTRY_COMPARE(renderLocked([editor] { return editor->dragKind; }), 1);
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QVERIFY(group->selection.contains(tip));
        for (const SupportPart* part : qAsConst(group->selection))
            QVERIFY(part->type == TopTip || part->type == TopBall);
        QCOMPARE(para->getSupportTabIndex(), 0);
        QCOMPARE(float(para->supportTipUpDiameter), 2.0f * tip->sizeStart);
        QCOMPARE(float(para->supportTipDownDiameter), 2.0f * tip->sizeEnd);
        QCOMPARE(float(para->supportTipTouchDepth), group->tipContactOffset);
        QVERIFY(std::all_of(group->selection.begin(), group->selection.end(),
                            [](const SupportPart* p) { return p->isHighlighted(); }));
    }
    program.shot(QStringLiteral("pick-tip.png"));

    // The settings show what the click loaded.
    program.chooseFromMenu("supportsMenu", "supportSettingsItem");
    QTRY_COMPARE(settingShown_("supportTipUpDiameter"), QString::number(2.0 * tip->sizeStart, 'f', 2));
    QCOMPARE(settingShown_("supportTipTouchDepth"), QString::number(double(group->tipContactOffset), 'f', 2));
    para->showSupportParaWinVisibleCtrl = false;
    emit para->showSupportParaWinVisibleCtrl_Notify();
    for (QWindow* top : QGuiApplication::topLevelWindows())
        if (top->objectName() == QLatin1String("supportSettingDialog"))
            top->close();

    // A vertical pillar: only the pillar lights up, the pillar page shows
    // its diameter; its chain holds what hangs from it.
    const std::vector<SupportPart*> pillars = partsOfType_(Pillar, true);
    QVERIFY(!pillars.empty());
    SupportPart* pillar = pillars.front();
    // Low on the pillar, away from the joint at its top, which a press near
    // it would take instead.
    if (!clickPart_(pillar, pillar->start + 0.8f * (pillar->end - pillar->start), Qt::NoModifier))
        return;
    QTRY_COMPARE(renderLocked([editor] { return editor->dragKind; }), 3);
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QCOMPARE(group->selection.front(), pillar);
        QVERIFY(group->selection.size() >= 2);
        QCOMPARE(highlightedTypes_(), QStringList{QString::number(Pillar)});
        QCOMPARE(para->getSupportTabIndex(), 1);
        QCOMPARE(float(para->supportMiddleDiameter), 2.0f * pillar->sizeStart);
    }
    program.shot(QStringLiteral("pick-pillar.png"));

    // The joint atop a pillar, where the tip ends: the hub, with the
    // gizmo's vertical arrow on it.
    SupportPart* joint = nullptr;
    {
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : group->parts)
            if (part->type == Joint) {
                joint = part;
                break;
            }
    }
    QVERIFY(joint);
    if (!clickPart_(joint, (joint->start + joint->end) / 2.0f, Qt::NoModifier))
        return;
    QTRY_COMPARE(renderLocked([editor] { return editor->dragKind; }), 6);
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QCOMPARE(group->selection.front(), joint);
        QVERIFY(joint->isHighlighted());
        QVERIFY(MoveGizmoShow::getInstance()->visible);
        QCOMPARE(editor->gizmoPart, joint);
    }
    program.shot(QStringLiteral("pick-joint.png"));

    // A plain click picks one support; Control adds a second one. (Not the
    // support of the joint: the hub's gizmo arrow stands over its tip.)
    SupportPart* first = tips[1];
    SupportPart* second = tips[2];
    if (!clickPart_(first, (first->start + first->end) / 2.0f, Qt::NoModifier))
        return;
    QTRY_COMPARE(renderLocked([editor] { return editor->dragKind; }), 1);
    QVERIFY(renderLocked([&] { return editor->editSelection.value(model->_m_id).isEmpty(); }));
    if (!clickPart_(second, (second->start + second->end) / 2.0f, Qt::ControlModifier))
        return;
    QTRY_VERIFY(renderLocked([&] { return editor->editSelection.value(model->_m_id).contains(second); }));
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QVERIFY(editor->editSelection.value(model->_m_id).contains(first));
        QVERIFY(first->isHighlighted());
        QVERIFY(second->isHighlighted());
        QVERIFY(group->selection.isEmpty());
    }
    program.shot(QStringLiteral("pick-two.png"));

    // Back to adding: the picks go.
    program.click(program.item("supportAddButton"));
    QTRY_COMPARE(editor->state, QStringLiteral("add"));
    QVERIFY(renderLocked([editor] { return editor->editSelection.isEmpty(); }));
}

QTEST_MAIN(TestSupportPickWindow)
#include "tst_SupportPickWindow.moc"
