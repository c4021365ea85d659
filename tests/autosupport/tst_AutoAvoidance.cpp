/*
 * Checks the collision test between placed models and the operation that moves colliding ones
 * apart. The tests put box meshes into the shared scene, ask AutoAvoidOp::run() whether they
 * cross, start the avoidance through ToolsProxy so that it can be undone, and look at the
 * resulting positions. run() comes before the avoidance, which may move only models that were
 * checked there. Scene and operation object are shared by the tests, so cleanup() empties the
 * scene after each row.
 */
#include <QtTest>

#include <cmath>

#include "autosupport/AutoAvoidOp.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "tools/ToolsProxy.h"
#include "support/PlateModels.h"
#include "support/SceneJobs.h"

using MeshGenerators::TriangleList;
using PlateModels::box;


namespace {

// A 10 x 10 x 10 box about its centre, as a recentred model holds it.
TriangleList block() { return box({-5, -5, -5}, {5, 5, 5}); }

// Returns the models in the order of the positions, so that index i can be compared with
// positions[i] later. The scene's clean-up deletes them.
std::vector<Model*> placeBlocks(const QVector<QVector3D>& positions)
{
    std::vector<Model*> models;
    for (const QVector3D& p : positions)
        models.push_back(SceneJobs::addToScene(block(), p));
    return models;
}

} // namespace

class TestAutoAvoidance : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void collisionCheck_data();
    void collisionCheck();
    void crossingFoundWhicheverModelComesFirst();
    void avoidanceSeparatesAndUndoRestores_data();
    void avoidanceSeparatesAndUndoRestores();
    void avoidanceAfterTheSceneChangedTouchesOnlyKnownModels();
};

void TestAutoAvoidance::cleanup()
{
    SceneJobs::clearScene();
}

void TestAutoAvoidance::collisionCheck_data()
{
    QTest::addColumn<TriangleList>("first");
    QTest::addColumn<TriangleList>("second");
    QTest::addColumn<QVector3D>("offset");
    QTest::addColumn<bool>("collides");
    QTest::newRow("overlapping blocks") << block() << block() << QVector3D(6, 0, 0) << true;
    // The second shape is an L whose arms stay 1 away from the block, at x = -1 and y = 11. Its
    // bounding box, -3 to 13, encloses the block, so comparing boxes alone would report a
    // collision.
    QTest::newRow("boxes overlap, surfaces apart")
        << box({0, 0, 0}, {10, 10, 10}) << PlateModels::joined({box({-3, -3, 0}, {-1, 13, 10}), box({-3, 11, 0}, {13, 13, 10})})
        << QVector3D() << false;
    QTest::newRow("just apart") << block() << block() << QVector3D(10.01f, 0, 0) << false;
    // Crossing surfaces are what counts: a box wholly inside another touches none of its faces and
    // is not reported.
    QTest::newRow("one inside the other") << block() << box({-1, -1, -1}, {1, 1, 1}) << QVector3D() << false;
    // The empty list adds no second model, so run() gets a single one and has no pair to test.
    QTest::newRow("single model") << block() << TriangleList() << QVector3D() << false;
}

void TestAutoAvoidance::collisionCheck()
{
    QFETCH(TriangleList, first);
    QFETCH(TriangleList, second);
    QFETCH(QVector3D, offset);
    QFETCH(bool, collides);
    std::vector<Model*> models{SceneJobs::addToScene(first, QVector3D(50, 50, 5))};
    if (!second.empty())
        models.push_back(SceneJobs::addToScene(second, QVector3D(50, 50, 5) + offset));
    QCOMPARE(AutoAvoidOp::getInstance()->run(models), collides);
}

void TestAutoAvoidance::crossingFoundWhicheverModelComesFirst()
{
    // A small block pokes through the middle of a plate's top face, far from
    // every edge of the plate: only the block's edges cross anything.
    Model* plate = SceneJobs::addToScene(box({-20, -20, -0.5f}, {20, 20, 0.5f}), QVector3D(50, 50, 5));
    Model* peg = SceneJobs::addToScene(box({-1, -1, -1}, {1, 1, 1}), QVector3D(58, 45, 5));
    AutoAvoidOp* op = AutoAvoidOp::getInstance();
    // The peg spans z 4 to 6 and the plate 4.5 to 5.5, so the peg's upright edges pierce the
    // plate. Testing only the first model's edges against the second would miss this in one of the
    // two orders.
    QVERIFY(op->pairCollides(plate, peg, QVector3D()));
    QVERIFY(op->pairCollides(peg, plate, QVector3D()));
}

void TestAutoAvoidance::avoidanceSeparatesAndUndoRestores_data()
{
    QTest::addColumn<QVector<QVector3D>>("positions");
    QTest::newRow("two overlapping") << QVector<QVector3D>{{50, 50, 5}, {56, 50, 5}};
    QTest::newRow("two overlapping on a slant") << QVector<QVector3D>{{50, 50, 5}, {55, 54, 5}};
    QTest::newRow("three in a triangle") << QVector<QVector3D>{{50, 50, 5}, {58, 50, 5}, {54, 57, 5}};
    // Neighbours are 8 apart and overlap by 2; the diagonal pairs are offset by 8 in both x and y
    // and overlap as well.
    QTest::newRow("four in a square") << QVector<QVector3D>{{50, 50, 5}, {58, 50, 5}, {58, 58, 5}, {50, 58, 5}};
    // The middle block overlaps both others by 4, while the outer two, 12 apart, are clear. Moving
    // one pair apart can push a block further into the third.
    QTest::newRow("three in a row") << QVector<QVector3D>{{50, 50, 5}, {56, 50, 5}, {62, 50, 5}};
    // Equal positions give no direction in which to push the two apart.
    QTest::newRow("a copy on its original") << QVector<QVector3D>{{50, 50, 5}, {50, 50, 5}};
    QTest::newRow("three on one spot") << QVector<QVector3D>{{50, 50, 5}, {50, 50, 5}, {50, 50, 5}};
    QTest::newRow("two on one spot, one beside") << QVector<QVector3D>{{50, 50, 5}, {50, 50, 5}, {57, 50, 5}};
}

void TestAutoAvoidance::avoidanceSeparatesAndUndoRestores()
{
    QFETCH(QVector<QVector3D>, positions);
    const std::vector<Model*> models = placeBlocks(positions);
    AutoAvoidOp* op = AutoAvoidOp::getInstance();
    QVERIFY(op->run(models));

    // No wait follows, so the models must be in their final places when this call returns.
    ToolsProxy::getInstance()->doOperation(QStringLiteral("autoAvoid"), QString(), QString(), true);
    for (size_t i = 0; i < models.size(); ++i) {
        // Models may be shifted in the plane of the plate only; their height stays.
        QCOMPARE(models[i]->_m_position.z(), positions[int(i)].z());
        // Starting at i + 1 visits each pair once and never tests a model against itself.
        for (size_t j = i + 1; j < models.size(); ++j)
            QVERIFY2(!op->pairCollides(models[i], models[j], QVector3D()), qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
    }
    QVERIFY(!op->run(models));

    ToolsProxy::getInstance()->undoOperation();
    for (size_t i = 0; i < models.size(); ++i)
        QCOMPARE(models[i]->_m_position, positions[int(i)]);
}

void TestAutoAvoidance::avoidanceAfterTheSceneChangedTouchesOnlyKnownModels()
{
    const std::vector<Model*> models = placeBlocks({{50, 50, 5}, {56, 50, 5}});
    AutoAvoidOp* op = AutoAvoidOp::getInstance();
    QVERIFY(op->run(models));
    // The checked pair leaves the scene; a newcomer takes the first place.
    ModelSet::getInstance()->removeModel(models[1]);
    Model* newcomer = SceneJobs::addToScene(block(), QVector3D(53, 50, 5));
    // The newcomer overlaps models[0], being 3 away with blocks 10 wide, but that pair was never
    // checked. Neither may move: one is unknown to the operation and the other has lost its
    // partner.
    op->avoid(ModelSet::getInstance()->models());
    QCOMPARE(newcomer->_m_position, QVector3D(53, 50, 5));
    QCOMPARE(models[0]->_m_position, QVector3D(50, 50, 5));
    // No longer in the scene, so clearScene() does not reach it and the test has to free it.
    delete models[1];
}

QTEST_MAIN(TestAutoAvoidance)
#include "tst_AutoAvoidance.moc"
