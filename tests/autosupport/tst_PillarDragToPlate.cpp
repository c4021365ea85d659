// A support that stands on the model, dragged by its pillar to a spot with
// nothing below: the engine builds the pillar down to the plate the model
// stands over now, however the model came to its height in support mode.

#include <QtTest>

#include <algorithm>
#include <cfloat>

#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "support/AutoSupportScene.h"
#include "support/DragTestKit.h"
#include "support/PlateModels.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "support/SupportTestKit.h"

namespace PillarDragToPlate {

// How the model came to its height over the plate in support mode.
enum class Road {
    // Lifted as support mode was entered.
    asEntered,
    // The lift of support mode changed while the model had no support yet.
    newLiftBeforeTheFirstSupport,
    // Opened while the window was in support mode: lifted on arrival.
    openedInSupportMode,
};

constexpr float enteredLift = 5.0f;

// Seen from the side a C: a ledge 4 high on the left, a column on the left
// and a slab on top from z = 12 to 14, right across; the slab's right half
// has nothing below it.
MeshGenerators::TriangleList shelf()
{
    return PlateModels::joined({PlateModels::box({-12, -5, 0}, {0, 5, 4}),
                                PlateModels::box({-12, -5, 4}, {-10, 5, 12}),
                                PlateModels::box({-12, -5, 12}, {12, 5, 14})});
}

} // namespace PillarDragToPlate

Q_DECLARE_METATYPE(PillarDragToPlate::Road)

class TestPillarDragToPlate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pillarReachesThePlateOfTheModelsLift_data();
    void pillarReachesThePlateOfTheModelsLift();
};

void TestPillarDragToPlate::init()
{
    AutoSupportScene::useTypicalParameters();
    SupportPara::getInstance()->zLiftHeightInSupportMode = PillarDragToPlate::enteredLift;
    SupportSet* editor = SupportSet::getInstance();
    editor->clearUndoRedoList();
    editor->initUndoRedoList();
    editor->state = QStringLiteral("edit");
}

void TestPillarDragToPlate::cleanup()
{
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), kPatientWaitMs);
    SupportSet* editor = SupportSet::getInstance();
    editor->dragKind = 0;
    editor->dragArmed = false;
    editor->clearUndoRedoList();
    SupportTestKit::clearScene();
}

void TestPillarDragToPlate::pillarReachesThePlateOfTheModelsLift_data()
{
    using PillarDragToPlate::Road;
    QTest::addColumn<Road>("road");
    QTest::newRow("lifted as support mode was entered") << Road::asEntered;
    QTest::newRow("new lift before the first support") << Road::newLiftBeforeTheFirstSupport;
    QTest::newRow("opened in support mode") << Road::openedInSupportMode;
}

void TestPillarDragToPlate::pillarReachesThePlateOfTheModelsLift()
{
    using PillarDragToPlate::Road;
    QFETCH(Road, road);
    SupportPara* para = SupportPara::getInstance();
    Model* model = AutoSupportScene::addModel(PillarDragToPlate::shelf(), PillarDragToPlate::enteredLift);
    model->_m_position.setX(0.0f);
    model->_m_position.setY(0.0f);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    // Entering support mode notes the plate under each model's lift; a
    // model opened later gets its lift on arrival.
    if (road != Road::openedInSupportMode)
        group->platformLevel = -model->_m_position.z() - model->_m_lift;
    if (road == Road::newLiftBeforeTheFirstSupport) {
        model->_m_selected = true;
        para->set_zLiftHeightInSupportMode(PillarDragToPlate::enteredLift + 4.0f);
        model->_m_selected = false;
        QCOMPARE(model->_m_lift, PillarDragToPlate::enteredLift + 4.0f);
    }
    const float plate = -model->_m_position.z() - model->_m_lift;
    group->engine->preprocess(group->modelId, nullptr);
    QVERIFY(group->engine->isPrepared());

    // A support under the slab's left half, standing on the ledge.
    const float z0 = model->_m_boxMin.z();
    SupportPart* tip = group->addPart(TopTip, {-5, 0, z0 + 12}, {-5, 0, z0 + 11});
    SupportPart* pillar = group->addPart(Pillar, {-5, 0, z0 + 11}, {-5, 0, z0 + 6});
    SupportPart* joint = group->addPart(Joint, {-5, 0, z0 + 6.4f}, {-5, 0, z0 + 5.6f});
    SupportPart* tail = group->addPart(TailTip, {-5, 0, z0 + 4}, {-5, 0, z0 + 6});
    QVERIFY(tip && pillar && joint && tail);
    const std::vector<DragTestKit::PartShape> before = DragTestKit::snapshot(*group);

    // Dragged by its pillar 10 mm to the right, under the free half.
    DragTestKit::lookFromAbove();
    group->dragAnchor = QVector3D(-5, 0, z0 + 8);
    for (SupportPart* p : {tip, pillar, joint, tail})
        p->setHighlighted(-1);
    group->selection = {tip, pillar, joint, tail};
    SupportSet* editor = SupportSet::getInstance();
    editor->dragKind = 3;
    editor->dragArmed = true;
    ViewStatePort::instance()->mousePos = QPointF(350, 299);
    group->onSelectionDrag();
    QVERIFY(group->standsOnPlatform);

    float lowest = FLT_MAX;
    for (const SupportPart* p : group->selection) {
        QVERIFY2(p->type != TailTip, "the tail on the ledge stayed");
        lowest = std::min({lowest, p->start.z(), p->end.z()});
        if (p->type == Pillar)
            QVERIFY(DragTestKit::near(p->start, QVector3D(5, 0, z0 + 11)));
    }
    QVERIFY2(std::fabs(lowest - plate) < 1e-3f,
             qPrintable(QStringLiteral("lowest %1, plate %2").arg(double(lowest)).arg(double(plate))));

    // One undo step gives the support on the ledge back, the redo the moved one.
    group->finishEditDrag();
    const std::vector<DragTestKit::PartShape> after = DragTestKit::snapshot(*group);
    editor->undo();
    QVERIFY(DragTestKit::snapshot(*group) == before);
    editor->redo();
    QVERIFY(DragTestKit::snapshot(*group) == after);
}

QTEST_MAIN(TestPillarDragToPlate)
#include "tst_PillarDragToPlate.moc"
