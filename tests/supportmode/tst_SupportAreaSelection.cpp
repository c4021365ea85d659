#include <QMatrix4x4>
#include <QMutexLocker>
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
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/CurrentModelPara.h"
#include "view/WindowOpPara.h"
#include "view/render/AreaSelectPnts.h"

// Area selection of suggested support points in support mode, as a user
// makes it in the window: a Ctrl rectangle over the model hands its points
// to the support editor, where an automatic run then keeps the supports
// already placed; a plain press beside the model drops the points again.
class TestSupportAreaSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rectangleHandsPointsToTheEditor();
    void cleanupTestCase();

private:
    QRect screenBoxOfModel_() const;
    int areaCloudSize_() const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon};
    Model* model = nullptr;
};

void TestSupportAreaSelection::initTestCase()
{
    QVERIFY(program.start());
    model = new Model("cube.stl");
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 20));
    model->finishMeshUpdate(false, true);
    model->_m_selected = true;
    ModelSet::getInstance()->addModel(model);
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
    QVERIFY2(finder->pointCount() > 0, "the cube's underside has no suggested points");
    // One support already stands: an automatic run asks to replace it.
    {
        QMutexLocker lock(&group->mutex);
        group->parts.append(new SupportPart(Pillar, {10, 10, 5}, {10, 10, 0}, 1, 1));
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

QRect TestSupportAreaSelection::screenBoxOfModel_() const
{
    QMatrix4x4 place;
    model->getModelMatrix(place);
    QRect box;
    MeshIterator it(&model->_m_mesh);
    QVector3D corners[3];
    while (it.nextLiveTriangle(corners))
        for (const QVector3D& c : corners)
            box |= QRect(program.project(place.map(c)), QSize(1, 1));
    return box;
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

    // Ctrl and a press beside the model start the rectangle; a double click
    // ends it.
    QTest::mouseMove(window, box.topLeft());
    QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, box.topLeft());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, box.topLeft());
    QTest::mouseMove(window, box.center());
    QTest::mouseMove(window, box.bottomRight());
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, box.bottomRight());
    QTRY_VERIFY(editor->areaPointCount > 0);
    program.shot(QStringLiteral("area-points.png"));
    QCOMPARE(editor->areaPointModelId, model->_m_id);
    QCOMPARE(areaCloudSize_(), editor->areaPointCount);
    // Runs support whole models, so one still asks to replace the support
    // that stands.
    QCOMPARE(editor->supportReplaceCheck(), 0);

    // A plain press beside the model drops the points.
    const QPoint beside(box.left() - 40, box.center().y());
    QTest::mouseMove(window, beside);
    QVERIFY(program.frames(2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, beside);
    QTRY_COMPARE(editor->areaPointCount, 0);
    QCOMPARE(areaCloudSize_(), 0);
    QCOMPARE(editor->supportReplaceCheck(), 0);
}

QTEST_MAIN(TestSupportAreaSelection)

#include "tst_SupportAreaSelection.moc"
