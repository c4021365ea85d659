/*
 * Checks the scene's shared list of models through its singleton: the ids and display names it
 * hands out, its lookups, the setting aside of models and the deletion of marked ones. The tests
 * put heap-allocated models into the scene with add(), change them directly or through the scene,
 * and compare what the scene then reports. A test that writes a model's id or name itself calls
 * modelChanged() before it relies on the scene's answers. The scene, the supports and the window
 * state outlive a single test, so cleanup() resets them after each one.
 */
#include <QTest>

#include <memory>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ModelSetHold.h"
#include "core/support/BoxMesh.h"
#include "core/support/SceneSupports.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

class TestModelSet : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void smallestFreeId();
    void uniqueNames_data();
    void uniqueNames();
    void lookups();
    void serialTellsReusedAddressApart();
    void collectLiveModelsHidesThem();
    void setAsideEnds();
    void deleteMarkedModelsWithAllGroups();
    void deleteWaitsForRenderPassOnceDrawing();
    void freedIdsAndNumbersAreHandedOutAgain();
    void deleteWaitsForTheLastHold();
};

// The returned pointer stays in the scene's list. A test that takes the model out with
// removeModel() has to delete it itself; deleteMarkedModels() needs no such delete.
static Model* add(const QString& name)
{
    auto* model = new Model(name);
    ModelSet::getInstance()->addModel(model);
    return model;
}

void TestModelSet::cleanup()
{
    // deleteWaitsForRenderPassOnceDrawing() leaves this flag true, and while it is true
    // deleteMarkedModels() keeps marked models in the list, so it is lowered before the scene is
    // cleared.
    WindowOpPara::getInstance()->firstFramePainted = false;
    clearSceneAndSupports();
}

void TestModelSet::smallestFreeId()
{
    ModelSet* scene = ModelSet::getInstance();
    add("a.stl");
    add("a.stl");
    Model* third = add("a.stl");
    // The ids were 0, 1 and 2. Moving the third model to 3 opens a gap at 2, and modelChanged()
    // tells the scene of the direct write.
    third->_m_id = 3;
    scene->modelChanged(third);
    QCOMPARE(scene->newModelId(), 2);
    // A marked model still occupies its id until it leaves the list, so 1 is not free yet and the
    // answer stays 2.
    scene->modelAt(1)->markDeleted();
    QCOMPARE(scene->newModelId(), 2);
    Model* first = scene->modelAt(0);
    scene->removeModel(first);
    delete first;
    QCOMPARE(scene->newModelId(), 0);
    clearSceneAndSupports();
    QCOMPARE(scene->newModelId(), 0);
}

// The index the scene keeps follows models in and out of the list.
void TestModelSet::freedIdsAndNumbersAreHandedOutAgain()
{
    ModelSet* scene = ModelSet::getInstance();
    std::vector<Model*> models;
    for (int i = 0; i < 5; ++i)
        models.push_back(add("D:/p/part.stl"));
    QCOMPARE(models[4]->_m_id, 4);
    QCOMPARE(models[4]->_m_displayName, QStringLiteral("part.stl #4"));
    QCOMPARE(scene->uniqueName("part.stl"), QStringLiteral("part.stl #5"));
    scene->removeModel(models[4]);
    delete models[4];
    // With #4 gone the largest number left is #3, so #4 comes next again.
    QCOMPARE(scene->uniqueName("part.stl"), QStringLiteral("part.stl #4"));
    QCOMPARE(scene->newModelId(), 4);
    scene->removeModel(models[1]);
    delete models[1];
    // Ids fill the smallest gap while name numbers go one above the largest: with ids 0, 2 and 3
    // left, the next id is 1 but the next name is still #4.
    QCOMPARE(scene->newModelId(), 1);
    QCOMPARE(scene->uniqueName("part.stl"), QStringLiteral("part.stl #4"));
    models[3]->markDeleted();
    scene->deleteMarkedModels();
    QCOMPARE(scene->uniqueName("part.stl"), QStringLiteral("part.stl #3"));
    // Ids 0 and 2 are in use here, so new models get 1, then 3, and after that 4.
    QCOMPARE(add("part.stl")->_m_id, 1);
    QCOMPARE(add("part.stl")->_m_id, 3);
    QCOMPARE(scene->newModelId(), 4);
}

void TestModelSet::uniqueNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no model of that file") << QStringList{"cube.stl #0"} << "part.obj #0";
    // Gaps are not filled: #0 and #3 give #4, not #1.
    QTest::newRow("one above the largest") << QStringList{"part.obj #0", "part.obj #3"}
                                           << "part.obj #4";
    QTest::newRow("not a number counts as 0") << QStringList{"part.obj #abc"} << "part.obj #1";
    QTest::newRow("case-sensitive prefix") << QStringList{"Part.obj #5"} << "part.obj #0";
}

void TestModelSet::uniqueNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    for (const QString& name : existing) {
        // The name made from "x" is replaced at once; modelChanged() has to follow so that
        // uniqueName() counts the new one.
        Model* model = add("x");
        model->_m_displayName = name;
        ModelSet::getInstance()->modelChanged(model);
    }
    QCOMPARE(ModelSet::getInstance()->uniqueName("D:/x/part.obj"), expected);
}

void TestModelSet::lookups()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* a = add("C:/a.stl");
    Model* b = add("C:/b.stl");
    QCOMPARE(scene->count(), 2);
    QCOMPARE(scene->modelAt(1), b);
    // An index outside the list, on either side, gives null.
    QVERIFY(!scene->modelAt(-1));
    QVERIFY(!scene->modelAt(2));
    QCOMPARE(scene->indexOf(b), 1);
    QCOMPARE(scene->getModelById(b->_m_id), b);
    QVERIFY(!scene->getModelById(99));
    QCOMPARE(scene->getModelByName("a.stl #0"), a);
    QVERIFY(!scene->getModelByName("A.stl #0"));
    // This model was never added: removing it reports false and leaves the list as it was.
    Model stray("c.stl");
    QVERIFY(!scene->removeModel(&stray));
    QCOMPARE(scene->count(), 2);
    // removeModel() takes the model out without freeing it, so its pointer can still be asked
    // about below and is deleted afterwards.
    QVERIFY(scene->removeModel(a));
    QCOMPARE(scene->indexOf(a), -1);
    QVERIFY(!scene->contains(a));
    delete a;
    QCOMPARE(scene->models(), (std::vector<Model*>{b}));
}

void TestModelSet::serialTellsReusedAddressApart()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* model = add("a.stl");
    const quint64 serial = model->_m_serial;
    QVERIFY(scene->contains(model, serial));
    QCOMPARE(scene->getModelBySerial(serial), model);
    // A later model at the same address carries a new serial.
    model->_m_serial = serial + 1000;
    QVERIFY(scene->contains(model));
    // The address alone still matches, but together with the old serial it is refused. Keeping the
    // serial beside a pointer is what tells a new model from a freed one.
    QVERIFY(!scene->contains(model, serial));
    QVERIFY(!scene->getModelBySerial(serial));
}

void TestModelSet::collectLiveModelsHidesThem()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* live = add("a.stl");
    Model* gone = add("b.stl");
    gone->markDeleted();
    // A model marked deleted does not count as hidden; only collectLiveModels() sets models aside,
    // and it passes over the marked one, whose visible flag stays true.
    QVERIFY(!scene->hasHiddenModels());
    scene->collectLiveModels();
    QVERIFY(scene->hasHiddenModels());
    QVERIFY(!live->_m_visible);
    QVERIFY(gone->_m_visible);
}

// Given back, each model shows as it did; saved, they are marked deleted;
// a set-aside model freed meanwhile is forgotten, never touched again.
void TestModelSet::setAsideEnds()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* shown = add("a.stl");
    Model* hiddenByUser = add("b.stl");
    hiddenByUser->_m_visible = false;
    scene->collectLiveModels();
    scene->restoreSetAsideModels();
    QVERIFY(!scene->hasHiddenModels());
    QVERIFY(shown->_m_visible);
    // Restoring brings back the flag from before, not plain true, so what the user had hidden
    // stays hidden.
    QVERIFY(!hiddenByUser->_m_visible);

    scene->collectLiveModels();
    scene->markSetAsideModelsDeleted();
    QVERIFY(!scene->hasHiddenModels());
    QVERIFY(shown->_m_deleted && hiddenByUser->_m_deleted);
    scene->deleteMarkedModels();
    QCOMPARE(scene->count(), 0);

    Model* freed = add("c.stl");
    scene->collectLiveModels();
    freed->markDeleted();
    scene->deleteMarkedModels();
    QVERIFY(!scene->hasHiddenModels());
    // No comparison follows: the call must find nothing to restore, as a pointer kept to the freed
    // model would be written through here.
    scene->restoreSetAsideModels();
}

void TestModelSet::deleteMarkedModelsWithAllGroups()
{
    ModelSet* scene = ModelSet::getInstance();
    SupportSet* supports = SupportSet::getInstance();
    Model* keep = add("a.stl");
    Model* doomed = add("b.stl");
    addBoxTriangles(doomed->_m_mesh, {0, 0, 0}, {1, 1, 1});
    // Called for its effect: it makes the group of the kept model, the third one counted below.
    supports->getSupportGroup(keep->_m_id);
    // Two groups with the same model id: deletion has to remove both, not stop at the first match.
    supports->supportGroups.append(new SupportGroup(doomed->_m_id));
    supports->supportGroups.append(new SupportGroup(doomed->_m_id));
    doomed->markDeleted();
    QCOMPARE(supports->supportGroups.size(), 3);
    scene->deleteMarkedModels();
    QCOMPARE(scene->models(), (std::vector<Model*>{keep}));
    QCOMPARE(supports->supportGroups.size(), 1);
    QCOMPARE(supports->supportGroups[0]->modelId, keep->_m_id);
}

void TestModelSet::deleteWaitsForRenderPassOnceDrawing()
{
    ModelSet* scene = ModelSet::getInstance();
    add("a.stl")->markDeleted();
    // From the first painted frame on, deleteMarkedModels() leaves the marked model in the list,
    // and no render pass runs in this test.
    WindowOpPara::getInstance()->firstFramePainted = true;
    scene->deleteMarkedModels();
    QCOMPARE(scene->count(), 1);
    scene->markAllDeleted();
    QVERIFY(scene->modelAt(0)->_m_deleted);
}

void TestModelSet::deleteWaitsForTheLastHold()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* keep = add("a.stl");
    Model* doomed = add("b.stl");
    // Held by pointer so that this hold can end in the middle of the test, before the other one.
    auto first = std::make_unique<ModelSetHold>();
    ModelSetHold second;
    doomed->markDeleted();
    scene->deleteMarkedModels();
    QCOMPARE(scene->models(), (std::vector<Model*>{keep, doomed}));
    QVERIFY(ModelSetHold::held());
    first.reset();
    // The move hands the hold over: the source no longer holds, yet the marked model must stay,
    // since the hold itself has not ended.
    ModelSetHold moved = std::move(second);
    QVERIFY(!second.holds());
    QCOMPARE(scene->count(), 2);
    // Ending the last hold carries out the waiting deletion, with no second call of
    // deleteMarkedModels().
    moved.release();
    QVERIFY(!ModelSetHold::held());
    QCOMPARE(scene->models(), (std::vector<Model*>{keep}));
}

QTEST_GUILESS_MAIN(TestModelSet)
#include "tst_ModelSet.moc"
