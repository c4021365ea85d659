/*
 * Puts boxes into the scene, sets their placement fields directly and reads back what
 * CurrentModelPara shows, signals and copies. That object, the model set, the file list and the
 * window state are singletons that outlive a test, so init empties the scene and closes the panels
 * before each test function and each data row. The settings store is made fresh once, before the
 * test first asks for the panels' object. A test hands its model over with updateCurrentModel
 * before it reads the getters.
 */
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>

#include "../settings/support/SettingsFixture.h"
#include "common/PatientWaits.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "scene/CalModelVolume.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"
#include "view/support/ViewScene.h"
#include "view/WindowOpPara.h"

// The transform panels' object: which panel is open, the shown model's
// placement, and duplicating models.
class TestCurrentModelPara : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void refreshAnnouncesOpenPanelOnly();
    void modelLeavingSceneIsDropped();
    void toolNames_data();
    void toolNames();
    void placementOfTheShownModel();
    void lastRotationStepNamesItsAxis_data();
    void lastRotationStepNamesItsAxis();
    void duplicatesOfTheSelection();
    void duplicateCarriesSupportsAndShape();

private:
    SettingsFixture fixture;
    // Borrowed from the singleton and never deleted here.
    CurrentModelPara* panels = nullptr;
};

void TestCurrentModelPara::initTestCase()
{
    fixture.freshStore();
    panels = CurrentModelPara::getInstance();
}

void TestCurrentModelPara::init()
{
    viewscene::clear();
    panels->setToolVisible("none");
}

void TestCurrentModelPara::refreshAnnouncesOpenPanelOnly()
{
    Model* model = viewscene::addBox();
    // The flag is set directly rather than through setToolVisible, and the spies are made after
    // the box was added, so the counts below come from updateCurrentModel alone. The size belongs
    // to the open scale panel and is announced once; the position belongs to a closed one and
    // stays silent.
    panels->scaleUiVisible = true;
    QSignalSpy sizeX(panels, &CurrentModelPara::sizeX_Notify);
    QSignalSpy x(panels, &CurrentModelPara::x_Notify);
    panels->updateCurrentModel(model);
    QCOMPARE(panels->shownModel(), model);
    QCOMPARE(sizeX.count(), 1);
    QCOMPARE(x.count(), 0);
}

void TestCurrentModelPara::modelLeavingSceneIsDropped()
{
    Model* model = viewscene::addBox();
    panels->updateCurrentModel(model);
    model->markDeleted();
    // Called without a model, the panels look again at the one they hold, find it marked as
    // deleted and let go of it. With no model shown the getters give 0.
    panels->updateCurrentModel();
    QVERIFY(!panels->shownModel());
    QCOMPARE(panels->getX(), 0.0);
    QCOMPARE(panels->getSizeZ(), 0.0);
}

void TestCurrentModelPara::toolNames_data()
{
    QTest::addColumn<QString>("tool");
    // The flags stand in the order Select, transform, scale, rotate, mirror, the same as the spies
    // and the names in the test.
    QTest::addColumn<QList<bool>>("open");
    QTest::newRow("Select") << "Select" << QList<bool>{true, false, false, false, false};
    // Names are matched with their case, so this one opens nothing and leaves all five panels
    // closed, just as "none" does.
    QTest::newRow("small s is no name") << "select" << QList<bool>{false, false, false, false, false};
    QTest::newRow("scale") << "scale" << QList<bool>{false, false, true, false, false};
    QTest::newRow("none") << "none" << QList<bool>{false, false, false, false, false};
}

void TestCurrentModelPara::toolNames()
{
    QFETCH(QString, tool);
    QFETCH(QList<bool>, open);
    QList<QSignalSpy*> spies{new QSignalSpy(panels, &CurrentModelPara::selectUiVisible_Notify),
                             new QSignalSpy(panels, &CurrentModelPara::transformUiVisible_Notify),
                             new QSignalSpy(panels, &CurrentModelPara::scaleUiVisible_Notify),
                             new QSignalSpy(panels, &CurrentModelPara::rotateUiVisible_Notify),
                             new QSignalSpy(panels, &CurrentModelPara::mirrorUiVisible_Notify)};
    panels->setToolVisible(tool);
    const QStringList names{"Select", "transform", "scale", "rotate", "mirror"};
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(panels->isToolVisible(names[i]), open[i]);
        // Every panel announces itself exactly once per call, even if its state did not change: in
        // the "none" row all five were closed already by init.
        QCOMPARE(spies[i]->count(), 1);
    }
    QVERIFY(!panels->isToolVisible("select"));
    qDeleteAll(spies);
}

void TestCurrentModelPara::placementOfTheShownModel()
{
    Model* model = viewscene::addBox(QVector3D(20, 10, 10));
    // The scale is a factor in the model and a percentage in the panel: 1.5 shows as 150. The size
    // shown is the scaled one, 20 * 1.5 = 30.
    model->_m_scale = Vec3d(1.5, 1, 1);
    model->_m_position = QVector3D(3, 4, 5);
    model->_m_lift = 2;
    panels->updateCurrentModel(model);
    QCOMPARE(panels->getScaleX(), 150.0);
    QCOMPARE(panels->getSizeX(), 30.0);
    QCOMPARE(panels->getX(), 3.0);
    QCOMPARE(panels->getY(), 4.0);
    // The elevation above the plate is the lift, not the position's z.
    QCOMPARE(panels->getZ(), 2.0);
}

void TestCurrentModelPara::lastRotationStepNamesItsAxis_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<QList<double>>("angles");
    QTest::newRow("x") << 0 << QList<double>{30, 0, 0};
    QTest::newRow("y") << 1 << QList<double>{0, 30, 0};
    // A last step of this kind belongs to none of the three fields, so all of them show 0,
    // although the step carries an angle of 30.
    QTest::newRow("euler") << 6 << QList<double>{0, 0, 0};
}

void TestCurrentModelPara::lastRotationStepNamesItsAxis()
{
    QFETCH(int, axis);
    QFETCH(QList<double>, angles);
    Model* model = viewscene::addBox();
    // An earlier turn of 90 about axis 2. Only the last step is shown, so this one must not turn
    // up in getRotateZ.
    model->_m_rotationSteps.push_back({2, 90, 0, 0});
    model->_m_rotationSteps.push_back({axis, 30, 0, 0});
    panels->updateCurrentModel(model);
    QCOMPARE(QList<double>({panels->getRotateX(), panels->getRotateY(), panels->getRotateZ()}), angles);
}

void TestCurrentModelPara::duplicatesOfTheSelection()
{
    Model* a = viewscene::addBox(QVector3D(10, 10, 10), "a.stl");
    Model* b = viewscene::addBox(QVector3D(5, 5, 5), "b.stl");
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    // The list takes over the two new models first, so that rows 0 and 1 exist to be selected.
    list->doSyncWithModelset();
    list->setModelSelected(0, true);
    list->setModelSelected(1, true);
    // Only a is the current model, yet b is copied too: the selection decides what is duplicated.
    WindowOpPara::getInstance()->currentModel = a;
    panels->setSpecifyNoSupportFaceFlag(true);
    panels->duplicateCurrentModel(3);
    // Two sources and three copies of each: 2 + 2 * 3 = 8.
    QCOMPARE(ModelSet::getInstance()->count(), 8);
    QVERIFY(!panels->getSpecifyNoSupportFaceFlag());
    QVERIFY(!a->_m_selected && !b->_m_selected);
    int copiesOfB = 0;
    // A copy keeps the _m_name of its source, so copies are counted by name with b itself left
    // out.
    for (Model* model : ModelSet::getInstance()->models())
        copiesOfB += model != b && model->_m_name == "b.stl" ? 1 : 0;
    QCOMPARE(copiesOfB, 3);
}

void TestCurrentModelPara::duplicateCarriesSupportsAndShape()
{
    Model* source = viewscene::addBox(QVector3D(10, 10, 10));
    viewscene::addSupportCube(source, 2);
    source->_m_scale = Vec3d(2, 1, 1);
    source->_m_lift = 3;
    // As a hollow leaves them: the cavity in the mesh's last element.
    source->_m_hollowed = true;
    source->_m_hollowCount = 1;
    // First and last are the same index because the cavity is a single element. The index is taken
    // after the support was added, from the mesh as it is then.
    source->_m_innerShellFirst = source->_m_innerShellLast = source->_m_mesh.elements.size() - 1;
    // The source is named in the call, so this test needs no selection and no current model.
    panels->duplicateCurrentModel(1, false, {source});
    QCOMPARE(ModelSet::getInstance()->count(), 2);
    Model* copy = ModelSet::getInstance()->modelAt(1);
    QVERIFY(copy->_m_displayName != source->_m_displayName);
    QCOMPARE(copy->_m_lift, 3.0f);
    QVERIFY(copy->_m_scale == Vec3d(2, 1, 1));
    // Both scales read 2 although the mesh, measured below with an identity matrix, already has 10
    // * 10 * 10 * 2 = 2000. The copy's vertices therefore hold the doubling themselves, and
    // _m_scale alone does not tell whether it is still to be applied.
    QVERIFY(copy->_m_referenceScale == Vec3d(2, 1, 1));
    // The copy holds the source's shape as shown: scaled twice as wide.
    QCOMPARE(CalModelVolume::meshVolume(copy->_m_mesh, QMatrix4x4()), 2000.0);
    QCOMPARE(SupportSet::getInstance()->getSupportGroup(copy->_m_id)->parts.size(), 1);
    // Supports leave the copy's cavity alone as they do the source's.
    QCOMPARE(copy->_m_mesh.elements.size(), source->_m_mesh.elements.size());
    QVERIFY(copy->_m_hollowed);
    QCOMPARE(int(copy->_m_hollowCount), 1);
    QCOMPARE(copy->_m_innerShellFirst, source->_m_innerShellFirst);
    QCOMPARE(copy->_m_innerShellLast, source->_m_innerShellLast);
    // The source keeps its shape as shown, whether or not the layout that
    // follows a new model has baked its scale by now.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    // The lock is taken only after the wait: held during it, it could block a job that needs the
    // same mutex. It then covers both reads, so that mesh and matrix belong together.
    QMutexLocker lock(&source->_m_mutex);
    QMatrix4x4 shown;
    // The matrix holds what the mesh does not contain yet. Before a bake that is 1000 * 2, after
    // it 2000 * 1, and the volume is 2000 either way.
    source->getLinearMatrix(shown);
    QCOMPARE(CalModelVolume::meshVolume(source->_m_mesh, shown), 2000.0);
}

QTEST_MAIN(TestCurrentModelPara)
#include "tst_CurrentModelPara.moc"
