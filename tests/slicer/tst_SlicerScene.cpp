// Slicing runs prepared from the scene: models, supports and rafts of the
// model list, with the per-model and multi-profile rules of the run's
// settings copy.
#include "common/PatientWaits.h"
#include "core/ElementMesh.h"
#include "core/PathUtils.h"
#include "meshedit/DigHoleOp.h"
#include "scene/AreaSelectData.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/ProfileRows.h"
#include "support/SceneModels.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <cmath>
#include <memory>

using ProfileRows::modelRow;

namespace {

// Normal and bottom layers get the same exposure, so the first layers of a run need no special
// treatment in the expected values.
ProfilePrintPara plainProfile(double layerHeight, int grey = 255, float exposure = 2.0f)
{
    ProfilePrintPara p;
    p.layerHeight = layerHeight;
    p.maxGreyLevel = grey;
    p.bAntiAliasing = true;
    p.normalExposureTime = exposure;
    p.bottomLayerExposureTime = exposure;
    return p;
}

// The settings of a 100 x 60 x 200 mm printer with 0.05 mm pixels.
SliceRunSettings printer(double layerHeight = 0.05)
{
    SliceRunSettings s;
    s.machineWidth = 100;
    s.machineDepth = 60;
    s.machineHeight = 200;
    // 100 mm / 2000 and 60 mm / 1200 both give 0.05 mm, so pixels are square.
    s.resolutionX = 2000;
    s.resolutionY = 1200;
    s.current = plainProfile(layerHeight);
    auto walk = std::make_shared<LayerWalkInputs>();
    // Both names must have an entry in the profiles map, which the next line adds with the same
    // values as s.current.
    walk->currentProfile = walk->defaultProfile = "current";
    walk->profiles["current"] = s.current;
    walk->buildHeight = s.machineHeight;
    s.walk = walk;
    return s;
}

// The walk rules of `s`, for a test to change before the run copies them.
LayerWalkInputs& rules(SliceRunSettings& s)
{
    // The cast is valid because printer() creates the object as non-const. Each call of printer()
    // makes a new one, so rules changed in one test do not reach the next.
    return const_cast<LayerWalkInputs&>(*s.walk);
}

double area(const std::vector<SliceContour*>& contours)
{
    double a = 0;
    for (const SliceContour* c : contours)
        a += printerHelper::polygonArea(c->points);
    return a;
}

} // namespace

using SceneModels::addModel;
using SceneModels::addSupportPart;

// Pool and job are local to each test, but the scene's models and the singletons of the view are
// shared by the whole process. Tests therefore start from an empty model list and add what they
// need.
class tst_SlicerScene : public QObject
{
    Q_OBJECT
public:
    // The completion touches the view state; keep its settings out of the user's folder.
    tst_SlicerScene() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private:
    QTemporaryDir home;

private slots:
    void cleanup();
    void sphereSlicesFromScene();
    void supportsAndRaftsJoinTheRun();
    void perModelProfiles();
    void perModelProfileWithoutRecordFallsBack();
    void heightBandsChangeLayerThickness();
    void modelModeImagesLightOwnParts();
    void cancelKeepsPreviousSceneResult();
    void collisionStopsTheRun_data();
    void collisionStopsTheRun();
    void compositionFailureStaysOnItsThread();
    void preparationEndsTheViewSelections();
};

// QtTest calls this after each test function and each data row, also after a failed check, so
// models of a test that returned early do not end up in the next run.
void tst_SlicerScene::cleanup()
{
    SceneModels::clear();
}

void tst_SlicerScene::sphereSlicesFromScene()
{
    const float r = 8.0f;
    const auto sphere = MeshGenerators::sphere(r, 90, 180);
    addModel(sphere, 10, -5);
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(printer());
    job.exec();
    QVERIFY(!job.cancelRequested);
    QCOMPARE(job.layerCount(), 320);
    QCOMPARE(int(pool.models.size()), 1);
    // Every layer's printed area is the circle's, within half a percent.
    for (int i = 40; i <= 280; i += 6) {
        SliceLayer* layer = job.getLayer(i);
        // z is the distance of the cut from the sphere's centre, so the circle's squared radius is
        // r * r - z * z: 64 at the middle, 48 when the cut is 4 mm away. The loop leaves out the
        // layers near both poles, where the circles are small and the same deviation would be a
        // larger share.
        const double z = layer->cutHeight - r;
        const double expected = M_PI * (r * r - z * z);
        QVERIFY2(std::fabs(area(layer->modelContours) - expected) / expected < 0.005, qPrintable(QString::number(i)));
    }
    const double volume = 4.0 / 3.0 * M_PI * r * r * r;
    QVERIFY(std::fabs(job.resinVolume() - volume) / volume < 0.005);
    // With 0.05 mm pixels, x = 10 mm is 200 columns right of column 1000, and y = -5 mm is 100
    // rows past row 600, since rows count against y. The image is stored row by row, 2000 values
    // each.
    short* image = nullptr;
    QCOMPARE(job.getLayerImage(160, &image, 2000, 1200, 7, false), 0);
    // The model sits at (10, -5): the centre pixel of the circle is lit.
    QCOMPARE(int(image[(600 + 100) * 2000 + 1000 + 200]), 255);
}

void tst_SlicerScene::supportsAndRaftsJoinTheRun()
{
    Model* model = addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    // In the model's own frame the cube spans -5..5; supports below it.
    addSupportPart(model, QVector3D(-1, -1, -5), 2, 1);
    // The last argument sets the kind of part: the one added with 1 is counted among the supports,
    // this one with 6 among the rafts.
    addSupportPart(model, QVector3D(-4, -4, -5), 1, 6);
    model->_m_lift = 0.0f;
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(printer(0.1));
    job.exec();
    QVERIFY(!job.cancelRequested);
    QCOMPARE(int(pool.supports.size()), 1);
    QCOMPARE(int(pool.rafts.size()), 1);
    QCOMPARE(int(pool.thirdMeshes.size()), 1);
    QVERIFY(pool.secondMeshes.empty()); // no fill pattern
    SliceLayer* low = job.getLayer(2);
    QCOMPARE(int(low->supportContours.size()), 1);
    QCOMPARE(low->supportContours[0]->kindMarker, -1);
    QCOMPARE(int(low->raftContours.size()), 1);
    // The support part is 2 mm wide, so its cut is 2 * 2 = 4 square mm; the raft part must not be
    // counted in it.
    QVERIFY(std::fabs(area(low->supportContours) - 4.0) < 1e-3);
}

void tst_SlicerScene::perModelProfiles()
{
    Model* a = addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10), -20);
    addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10), 20);
    SliceRunSettings s = printer(0.1);
    rules(s).enabled = true;
    rules(s).mode = 1;
    // Only the grey level differs from the current profile, so the level found in the pool tells
    // which profile a model was given.
    rules(s).profiles["half"] = plainProfile(0.1, 128);
    rules(s).rows = {modelRow(0, "half", {a->_m_displayName})};
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(s);
    job.exec();
    QVERIFY(!job.cancelRequested);
    QCOMPARE(pool.models[0].upperGreyLevel, 128);
    // The second model is named by no row and takes the current profile. That is a normal case and
    // gives no warning, unlike a row that names a model without storing a profile for it.
    QCOMPARE(pool.models[1].upperGreyLevel, 255);
    QVERIFY(job.runWarnings.isEmpty());
    // The earlier row keeps the body when a later one takes the supports.
    rules(s).rows.append(modelRow(2, "current", {a->_m_displayName}));
    job.setRunSettings(s);
    job.exec();
    QCOMPARE(pool.models[0].upperGreyLevel, 128);
    QVERIFY(job.runWarnings.isEmpty());
}

void tst_SlicerScene::perModelProfileWithoutRecordFallsBack()
{
    Model* a = addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    SliceRunSettings s = printer(0.1);
    rules(s).enabled = true;
    rules(s).mode = 1;
    rules(s).profiles["half"] = plainProfile(0.1, 128);
    // A row of an unknown kind names the model but stores no profile for it.
    rules(s).rows = {modelRow(5, "half", {a->_m_displayName})};
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(s);
    job.exec();
    QVERIFY(!job.cancelRequested);
    QCOMPARE(pool.models[0].upperGreyLevel, 255);
    QCOMPARE(job.runWarnings.size(), 1);
    QVERIFY(job.runWarnings[0].contains(a->_m_displayName));
    // The fallback changes the profile only: the cube is still sliced, with its full 10 * 10 = 100
    // square mm.
    QVERIFY(std::fabs(area(job.getLayer(50)->modelContours) - 100.0) < 1e-3);
}

void tst_SlicerScene::heightBandsChangeLayerThickness()
{
    addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    SliceRunSettings s = printer(0.05);
    rules(s).enabled = true;
    rules(s).mode = 0;
    rules(s).profiles["fine"] = plainProfile(0.05);
    rules(s).profiles["coarse"] = plainProfile(0.1);
    MultiProfileItem fine, coarse;
    // A band is given by its upper end and starts where the one before it ends, so the rows have
    // to be in rising order. The last reaches the machine height and covers the rest of the build.
    fine.endHeight = 5;
    fine.profileName = "fine";
    coarse.endHeight = 200;
    coarse.profileName = "coarse";
    rules(s).rows = {fine, coarse};
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(s);
    job.exec();
    QVERIFY(!job.cancelRequested);
    // The 10 mm cube takes 5 / 0.05 = 100 fine layers, 0 to 99, and 5 / 0.1 = 50 coarse ones from
    // 100 on.
    QCOMPARE(job.layerCount(), 150);
    QVERIFY(std::fabs(job.getLayer(99)->topHeight - 5.0f) < 1e-4);
    QVERIFY(std::fabs(job.getLayer(100)->cutHeight - job.getLayer(99)->cutHeight - 0.1f) < 1e-4);
    // The layer at the band border counts up to the next cut height.
    QVERIFY(std::fabs(job.resinVolume() - 1000.0) / 1000.0 < 0.01);
}

void tst_SlicerScene::modelModeImagesLightOwnParts()
{
    Model* a = addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 1), -20);
    Model* b = addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 1), 20);
    SliceRunSettings s = printer(0.1);
    rules(s).enabled = true;
    rules(s).mode = 1;
    // The two profiles differ in exposure time only. With equal layer heights both models are cut
    // at the same heights and can share an image.
    rules(s).profiles["short"] = plainProfile(0.1, 255, 2.0f);
    rules(s).profiles["long"] = plainProfile(0.1, 255, 3.0f);
    rules(s).rows = {modelRow(0, "short", {a->_m_displayName}), modelRow(0, "long", {b->_m_displayName})};
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(s);
    job.exec();
    QVERIFY(!job.cancelRequested);
    // Each layer is an image of both models, then one of the longer exposure.
    QCOMPARE(job.layerCount(), 20);
    // The 1 mm cubes have 10 layers of two images each: index 4 is the first image of the third
    // layer, index 5 its second, at the same cut. Adding up all 20 images would give 3 cubic mm,
    // while the cubes hold 2.
    SliceLayer* both = job.getLayer(4);
    QCOMPARE(int(both->modelContours.size()), 2);
    const float cut = both->cutHeight;
    SliceLayer* onlyB = job.getLayer(5);
    QCOMPARE(onlyB->cutHeight, cut);
    QCOMPARE(int(onlyB->modelContours.size()), 1);
    QCOMPARE(onlyB->modelContours[0]->kindMarker, 1);
    QVERIFY(onlyB->modelIds.contains(b->_m_id | 0x40000000));
    // Each layer's volume counts once.
    QVERIFY(std::fabs(job.resinVolume() - 2.0) < 0.01);
}

void tst_SlicerScene::cancelKeepsPreviousSceneResult()
{
    addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(printer(0.1));
    job.exec();
    QCOMPARE(job.layerCount(), 100);
    const double volume = job.resinVolume();
    // The scene changes between the runs, so the second one prepares two models. Finding one in
    // the pool at the end shows that the inputs were put back along with the layers.
    addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10), 30);
    job.setRunSettings(printer(0.01));
    job.cancelRequested = false;
    // Connected only after the first run, which would otherwise be cancelled at the same progress
    // and leave no result to keep.
    connect(&job, &Job::pogressSig, this, [&](float p) {
        if (p >= 0.3f)
            job.cancel();
    }, Qt::DirectConnection);
    job.exec();
    QVERIFY(job.cancelRequested);
    QCOMPARE(job.layerCount(), 100);
    QCOMPARE(job.resinVolume(), volume);
    // The previous inputs are back, so its layers still cut as they did.
    QCOMPARE(int(pool.models.size()), 1);
    // One cube gives 100 square mm here; with the second model still among the inputs it would be
    // 200.
    QVERIFY(std::fabs(area(job.getLayer(40)->modelContours) - 100.0) < 1e-3);
}

void tst_SlicerScene::collisionStopsTheRun_data()
{
    QTest::addColumn<float>("gap");
    QTest::addColumn<bool>("collides");
    // The first cube spans x from -10 to 0 and the second starts at x = gap: -2 makes them overlap
    // by 2 mm, while 0 only brings their faces together, which is no collision.
    QTest::newRow("overlapping") << -2.0f << true;
    QTest::newRow("touching") << 0.0f << false;
    QTest::newRow("apart") << 1.0f << false;
}

void tst_SlicerScene::collisionStopsTheRun()
{
    QFETCH(float, gap);
    QFETCH(bool, collides);
    Model* a = addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10), -5);
    Model* b = addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10), 5 + gap);
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(printer(0.1));
    job.exec();
    QCOMPARE(job.cancelRequested.load(), collides);
    QCOMPARE(job.collided, collides);
    QCOMPARE(job.collidedModelIds(), collides ? QSet<int>({a->_m_id, b->_m_id}) : QSet<int>());
    // The completion slot is called by hand here. It carries the collision over to the scene's
    // models, whose flags are checked only after it.
    job.slicerDone_Slot(&job);
    QCOMPARE(a->_m_colliding, collides);
    // This has to clear the marks and drop the result in all three rows, whether the run was
    // stopped or completed.
    job.doOperation_Slot(0);
    QVERIFY(!a->_m_colliding);
    QVERIFY(!job.sliceDataValid);
}

void tst_SlicerScene::compositionFailureStaysOnItsThread()
{
    addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(printer(0.1));
    job.exec();
    // An image too large to hold fails that layer on the pool thread.
    QFuture<int> failing = QtConcurrent::run(QThreadPool::globalInstance(), [&job] {
        short* image = nullptr;
        return job.getLayerImage(10, &image, INT_MAX, INT_MAX, 7, true);
    });
    // result() waits for the pool thread, so the error text is read after the failure was
    // recorded, and the job captured by reference is still alive while the lambda runs.
    QCOMPARE(failing.result(), -1);
    QVERIFY(!job.errorText.isEmpty());
    short* image = nullptr;
    // The same layer at a normal size succeeds afterwards on this thread: the failure must not
    // stay behind in the job. The cube is centred, so column 1000 of row 600 is lit.
    QCOMPARE(job.getLayerImage(10, &image, 2000, 1200, 7, true), 0);
    QCOMPARE(int(image[600 * 2000 + 1000]), 255);
}


void tst_SlicerScene::preparationEndsTheViewSelections()
{
    Model* model = addModel(MeshGenerators::cube({-5, -5, 0}, 10));
    // Without a group beforehand, the one found after the run must have been made by its
    // preparation.
    QVERIFY(!SupportSet::getInstance()->findSupportGroup(model->_m_id));
    DigHoleOp::getInstance()->digHoleAppending = true;
    AreaSelectData::getInstance()->currentModel = model;
    AreaSelectData::getInstance()->changedFaces = {1, 2};
    SlicerJobPool pool;
    SlicerJob job(&pool);
    // Layers of 1 mm keep the run short, since only its preparation matters here.
    job.setRunSettings(printer(1.0));
    job.exec();
    QVERIFY(!job.cancelRequested);
    QVERIFY(!DigHoleOp::getInstance()->digHoleAppending);
    QVERIFY(!AreaSelectData::getInstance()->currentModel);
    QVERIFY(AreaSelectData::getInstance()->changedFaces.isEmpty());
    // The model without supports has its (empty) group now.
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(model->_m_id);
    // QVERIFY returns from the test on failure, so a null group is not dereferenced in the next
    // line.
    QVERIFY(group);
    QVERIFY(group->parts.isEmpty());

    // A run on the job thread leaves the window's state to the window's thread.
    DigHoleOp::getInstance()->digHoleAppending = true;
    QtConcurrent::run([&job] { job.exec(); }).waitForFinished();
    // waitForFinished() blocks this thread, so work passed to it by the run may still be pending.
    // QTRY_VERIFY processes events until the flag drops or its time runs out; a plain QVERIFY
    // could look too early.
    QTRY_VERIFY(!DigHoleOp::getInstance()->digHoleAppending);
}

QTEST_MAIN(tst_SlicerScene)
#include "tst_SlicerScene.moc"
