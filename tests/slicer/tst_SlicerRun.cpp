/*
 * Runs complete slicing jobs over generated meshes and checks what the job reports afterwards:
 * layer count, resin volume, per-layer statistics and the validity and cancel flags. Most tests
 * put one mesh into a pool through RunScene, set the run parameters and call exec(), whose outcome
 * can be read as soon as it returns. The tests of a kept result run the same job twice and compare
 * the stopped second run with what the first left behind.
 */
#include "core/ElementMesh.h"
#include "core/PathUtils.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../support/MeshGenerators.h"
#include "../support/SlicingPool.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The order of the members matters: the job is built with the pool's address and has to be
// destroyed before it.
struct RunScene
{
    ElementMesh mesh;
    SlicerJobPool pool;
    SlicerJob job{&pool};

    explicit RunScene(const MeshGenerators::TriangleList& tris)
    {
        addSlicedModel(pool, mesh, tris);
        job.setPlatform(100, 60);
    }
};

} // namespace

class tst_SlicerRun : public QObject
{
    Q_OBJECT
private slots:
    void runMeasuresVolume_data();
    void runMeasuresVolume();
    void machineHeightCapsLayers();
    void noModelCancels();
    void cancelKeepsPreviousResult();
    void cancelDuringRun();
};

void tst_SlicerRun::runMeasuresVolume_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("one worker") << 1;
    QTest::newRow("three workers") << 3;
    QTest::newRow("by memory") << 0;
}

void tst_SlicerRun::runMeasuresVolume()
{
    QFETCH(int, workers);
    const float r = 8.0f;
    // The sphere stands on the plate and is 16 mm high: 16 / 0.05 = 320 layers.
    RunScene scene(MeshGenerators::sphere(r, 60, 120, QVector3D(0, 0, r)));
    scene.job.workerLimit = workers;
    scene.job.setRunParameters(0.05f, 200.0f, 2000, 1200);
    scene.job.exec();
    QVERIFY(!scene.job.cancelRequested);
    QVERIFY(scene.job.sliceDataValid);
    QCOMPARE(scene.job.layerCount(), 320);
    const double expected = 4.0 / 3.0 * M_PI * r * r * r;
    QVERIFY2(std::fabs(scene.job.resinVolume() - expected) / expected < 0.005,
             qPrintable(QString::number(scene.job.resinVolume() / expected)));
    // Each worker wrote only its own slot of the per-layer areas.
    const auto& stats = scene.pool.layerStats;
    QCOMPARE(int(stats.size()), 320);
    float largest = 0;
    for (const float a : stats[160].largestArea)
        largest = std::max(largest, a);
    // Layer 160 cuts the sphere at about z = 8, its widest circle, of about 201 square mm.
    QVERIFY(std::fabs(largest - M_PI * r * r) / (M_PI * r * r) < 0.01);
}

void tst_SlicerRun::machineHeightCapsLayers()
{
    RunScene scene(MeshGenerators::cube(QVector3D(-5, -5, 0), 10));
    // At 0.1 mm the 10 mm cube would need 100 layers; the 5 mm machine height stops at 50.
    scene.job.setRunParameters(0.1f, 5.0f, 2000, 1200);
    scene.job.exec();
    QCOMPARE(scene.job.layerCount(), 50);
}

void tst_SlicerRun::noModelCancels()
{
    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.exec();
    QVERIFY(job.cancelRequested);
    QCOMPARE(job.layerCount(), 0);
}

void tst_SlicerRun::cancelKeepsPreviousResult()
{
    RunScene scene(MeshGenerators::cube(QVector3D(-5, -5, 0), 10));
    scene.job.setRunParameters(0.1f, 200.0f, 2000, 1200);
    scene.job.exec();
    const double volume = scene.job.resinVolume();
    QCOMPARE(scene.job.layerCount(), 100);
    scene.job.setRunParameters(0.05f, 200.0f, 2000, 1200);
    // Requested before the run starts, so exec() has to honour the flag and not clear it. A
    // completed run at 0.05 mm would have given 200 layers, so 100 shows the old result.
    scene.job.cancelRequested = true;
    scene.job.exec();
    QCOMPARE(scene.job.layerCount(), 100);
    QCOMPARE(scene.job.resinVolume(), volume);
    QVERIFY(scene.job.sliceDataValid);
    QCOMPARE(int(scene.job.getLayer(50)->modelContours.size()), 1);
}

void tst_SlicerRun::cancelDuringRun()
{
    RunScene scene(MeshGenerators::torus(20, 6, 240, 120, QVector3D(0, 0, 6)));
    scene.job.workerLimit = 2;
    scene.job.setRunParameters(0.1f, 200.0f, 2000, 1200);
    scene.job.exec();
    const int layers = scene.job.layerCount();
    const double volume = scene.job.resinVolume();

    scene.job.setRunParameters(0.01f, 200.0f, 2000, 1200);
    scene.job.cancelRequested = false;
    float lastProgress = 0;
    // The direct connection runs the lambda inside the emitting call, so the cancel request is set
    // before the run goes on. A queued one would wait for an event loop that does not turn while
    // exec() blocks this thread.
    connect(&scene.job, &Job::pogressSig, this, [&](float p) {
        lastProgress = p;
        if (p >= 0.3f)
            scene.job.cancel();
    }, Qt::DirectConnection);
    scene.job.exec();
    QVERIFY(scene.job.cancelRequested);
    QVERIFY(lastProgress < 0.35f); // stopped within a layer or two of the request
    QCOMPARE(scene.job.layerCount(), layers);
    QCOMPARE(scene.job.resinVolume(), volume);
}

QTEST_MAIN(tst_SlicerRun)
#include "tst_SlicerRun.moc"
