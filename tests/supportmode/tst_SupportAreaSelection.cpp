#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/zqAddSupport.h"
#include "common/ProgramUnderTest.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/AreaSelectPnts.h"
#include "scene/CurrentModelPara.h"
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

// Area selection of suggested support points in support mode, as a user
// makes it in the window: a Ctrl rectangle over the model hands its points
// to the support editor and the panel counts them; a plain press beside the
// model drops them again. "Auto support" with a rectangle over one of the
// model's two blocks supports that block alone and keeps the support that
// stands.
class TestSupportAreaSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rectangleHandsPointsToTheEditor();
    void autoSupportCoversOnlyTheArea();
    void rectangleSelectsWholeSupportsToDeleteAndEdit();
    void cleanupTestCase();

private:
    // Ctrl and a press beside the model start the rectangle; a double
    // click ends it.
    void dragRectangle_(const QRect& rect);
    // The screen box of the model's triangles whose corners pass the test
    // (all of them without one).
    QRect screenBoxOfModel_(bool (*inBlock)(const QVector3D&) = nullptr) const;
    // The rectangle around the first block that stays clear of the second.
    QRect firstBlockRectangle_() const;
    int tipsWhere_(bool (*inBlock)(const QVector3D&)) const;
    int areaCloudSize_() const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon};
    Model* model = nullptr;
    SupportPart* standing = nullptr;
};

namespace {

// The model: two blocks 12 wide side by side, 8 apart, both undersides
// overhangs over the plate in support mode. In model coordinates the gap
// lies around splitX.
float splitX = 0.0f;

bool firstBlock(const QVector3D& p)
{
    return p.x() < splitX - 2.0f;
}

bool secondBlock(const QVector3D& p)
{
    return p.x() > splitX + 2.0f;
}

} // namespace

void TestSupportAreaSelection::initTestCase()
{
    QVERIFY(program.start());
    model = new Model("blocks.stl");
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 12));
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(20, 0, 0), 12));
    model->finishMeshUpdate(false, true);
    model->_m_selected = true;
    ModelSet::getInstance()->addModel(model);
    splitX = (model->_m_boxMin.x() + model->_m_boxMax.x()) / 2;
    WindowOpPara::getInstance()->currentModel = model;
    CurrentModelPara::getInstance()->updateCurrentModel(model);
    QVERIFY(program.frames(2));
    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
    QTRY_VERIFY(WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(program.waitIdle());

    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    auto* engine = dynamic_cast<zqAddSupport*>(group->engine);
    QVERIFY(engine);
    DetermineSupPnt* finder = engine->context().determination.get();
    if (finder->pointCount() == 0)
        finder->determine(model, false, nullptr, 0, 100);
    QVERIFY2(finder->pointCount() > 0, "the blocks' undersides have no suggested points");
    // One support already stands: an automatic run asks to replace it.
    {
        QMutexLocker lock(&group->mutex);
        standing = new SupportPart(Pillar, {10, 10, 5}, {10, 10, 0}, 1, 1);
        group->parts.append(standing);
    }

    // From below, where the points are.
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->xRot = -180;
        view->yRot = 20;
        view->zRot = 0;
        view->perspectiveFlag = false;
        view->updateViewMatrix(false);
    }
    QVERIFY(program.frames(3));
}

void TestSupportAreaSelection::cleanupTestCase()
{
    program.shutdown();
}

QRect TestSupportAreaSelection::screenBoxOfModel_(bool (*inBlock)(const QVector3D&)) const
{
    QMatrix4x4 place;
    model->getModelMatrix(place);
    QRect box;
    MeshIterator it(&model->_m_mesh);
    QVector3D corners[3];
    while (it.nextLiveTriangle(corners))
        for (const QVector3D& c : corners)
            if (!inBlock || inBlock(c))
                box |= QRect(program.project(place.map(c)), QSize(1, 1));
    return box;
}

void TestSupportAreaSelection::dragRectangle_(const QRect& rect)
{
    QQuickWindow* window = program.window();
    QTest::mouseMove(window, rect.topLeft());
    // The pointer comes to rest before the press: the view knows that no
    // support lies under it, and the press starts the rectangle at once.
    QVERIFY(program.waitHoverPickAt(rect.topLeft()));
    QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, rect.topLeft());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, rect.topLeft());
    QTest::mouseMove(window, rect.center());
    QTest::mouseMove(window, rect.bottomRight());
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, rect.bottomRight());
}

int TestSupportAreaSelection::areaCloudSize_() const
{
    AreaSelectPnts* cloud = AreaSelectPnts::getInstance();
    QMutexLocker lock(&cloud->mutex);
    return int(cloud->points.size()) / 3;
}

void TestSupportAreaSelection::rectangleHandsPointsToTheEditor()
{
    SupportSet* editor = SupportSet::getInstance();
    QCOMPARE(editor->supportReplaceCheck(), 0);
    QQuickWindow* window = program.window();
    const QRect box = screenBoxOfModel_().adjusted(-20, -20, 20, 20);
    dragRectangle_(box);
    QTRY_VERIFY(editor->areaPointCount > 0);
    program.shot(QStringLiteral("area-points.png"));
    QCOMPARE(editor->areaPointModelId, model->_m_id);
    QCOMPARE(areaCloudSize_(), editor->areaPointCount);
    // A run for the area keeps the support that stands: nothing to ask.
    QCOMPARE(editor->supportReplaceCheck(), 1);
    QQuickItem* countLine = program.item(QStringLiteral("areaPointCountLabel"));
    QVERIFY(countLine);
    QTRY_VERIFY(countLine->isVisible());
    QVERIFY(countLine->property("text").toString().startsWith(QString::number(editor->areaPointCount) + ' '));

    // A plain press beside the model drops the points.
    const QPoint beside(box.left() - 40, box.center().y());
    QTest::mouseMove(window, beside);
    QVERIFY(program.frames(2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, beside);
    QTRY_COMPARE(editor->areaPointCount, 0);
    QCOMPARE(areaCloudSize_(), 0);
    QCOMPARE(editor->supportReplaceCheck(), 0);
    QTRY_VERIFY(!countLine->isVisible());
}

QRect TestSupportAreaSelection::firstBlockRectangle_() const
{
    const QRect first = screenBoxOfModel_(firstBlock);
    const QRect second = screenBoxOfModel_(secondBlock);
    // Starting beside the first block, away from the second.
    const bool secondOnRight = second.center().x() > first.center().x();
    const int gap = secondOnRight ? second.left() - first.right() : first.left() - second.right();
    const int margin = std::min(15, gap / 3);
    QRect rect = first.adjusted(-margin, -margin, margin, margin);
    if (!secondOnRight)
        rect = QRect(QPoint(rect.right(), rect.top()), QPoint(rect.left(), rect.bottom()));
    return rect;
}

int TestSupportAreaSelection::tipsWhere_(bool (*inBlock)(const QVector3D&)) const
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QMutexLocker lock(&group->mutex);
    return int(std::count_if(group->parts.begin(), group->parts.end(),
                             [inBlock](const SupportPart* p) { return p->type == TopTip && inBlock(p->start); }));
}

void TestSupportAreaSelection::autoSupportCoversOnlyTheArea()
{
    SupportSet* editor = SupportSet::getInstance();
    SupportGroup* group = editor->getSupportGroup(model->_m_id);
    QVERIFY(!screenBoxOfModel_(firstBlock).intersects(screenBoxOfModel_(secondBlock)));
    dragRectangle_(firstBlockRectangle_());
    QTRY_VERIFY(editor->areaPointCount > 0);
    const int picked = editor->areaPointCount;
    QQuickItem* countLine = program.item(QStringLiteral("areaPointCountLabel"));
    QTRY_VERIFY(countLine->isVisible());
    // The panel says that a run now covers only the area.
    QCOMPARE(countLine->property("text").toString(),
             QStringLiteral("%1 points in the area: auto support covers only this area").arg(picked));
    program.shot(QStringLiteral("area-first-block.png"));

    // No question: the supports that stand are kept.
    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("autoSupportItem"));
    QTRY_VERIFY(tipsWhere_(firstBlock) > 0);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("area-supported.png"));
    QCOMPARE(tipsWhere_(secondBlock), 0);
    {
        QMutexLocker lock(&group->mutex);
        QVERIFY(group->parts.contains(standing));
    }
    // The run used the selection up.
    QTRY_COMPARE(editor->areaPointCount, 0);
    QTRY_VERIFY(!countLine->isVisible());
}

void TestSupportAreaSelection::rectangleSelectsWholeSupportsToDeleteAndEdit()
{
    SupportSet* editor = SupportSet::getInstance();
    SupportGroup* group = editor->getSupportGroup(model->_m_id);
    const int tips = tipsWhere_(firstBlock);
    QVERIFY(tips > 0);
    auto selected = [group] {
        QMutexLocker lock(&group->mutex);
        return group->selection;
    };
    auto everyTipSelected = [group] {
        QMutexLocker lock(&group->mutex);
        return std::all_of(group->parts.begin(), group->parts.end(), [group](SupportPart* p) {
            return p->type != TopTip || !firstBlock(p->start) || group->selection.contains(p);
        });
    };

    program.click(program.item(QStringLiteral("supportDeleteButton")));
    QTRY_COMPARE(editor->getState(), QStringLiteral("delete"));
    dragRectangle_(firstBlockRectangle_());
    QTRY_VERIFY(!selected().isEmpty());
    QVERIFY(everyTipSelected());
    // Whole supports: the pillar under a tip comes with it.
    const QVector<SupportPart*> toDelete = selected();
    QVERIFY(std::any_of(toDelete.begin(), toDelete.end(), [](SupportPart* p) { return p->type != TopTip; }));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("area-delete-picked.png"));
    // Choosing "delete" again deletes the selection, as after clicks.
    program.click(program.item(QStringLiteral("supportDeleteButton")));
    QTRY_COMPARE(tipsWhere_(firstBlock), 0);
    editor->undo();
    QTRY_COMPARE(tipsWhere_(firstBlock), tips);

    program.click(program.item(QStringLiteral("supportEditButton")));
    QTRY_COMPARE(editor->getState(), QStringLiteral("edit"));
    dragRectangle_(firstBlockRectangle_());
    QTRY_VERIFY(editor->editSelection.contains(model->_m_id));
    QVERIFY(everyTipSelected());
    const QVector<SupportPart*> picked = selected();
    QCOMPARE(editor->editSelection.value(model->_m_id), QSet<SupportPart*>(picked.begin(), picked.end()));
    program.click(program.item(QStringLiteral("supportAddButton")));
    QTRY_COMPARE(editor->getState(), QStringLiteral("add"));
}

QTEST_MAIN(TestSupportAreaSelection)

#include "tst_SupportAreaSelection.moc"
