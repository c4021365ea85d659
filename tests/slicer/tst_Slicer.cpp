/*
 * Runs whole slices of small cubes through the job queue and checks the layers, volume and pixels
 * that come out, then tests the plate bounds, printable area, segment clipping and price sums
 * directly. The slicer, its job and the scene are shared by all tests, so the scene is emptied
 * after each one. In the slicing tests the object that waits for the job's end is created before
 * startSlice(), and results are read only after it reports. Layer images are 1000 by 600 pixels
 * with 10 pixels to the millimetre, so the plate's centre is at column 500, row 300.
 */
#include "common/PatientWaits.h"
#include "jobs/JobSequence.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineParameterStore.h"
#include "slicer/SliceRunSettings.h"
#include "slicer/Slicer.h"
#include "slicer/SlicerJob.h"
#include "support/BenchPrinter.h"
#include "support/SceneModels.h"
#include "support/SupportPart.h"
#include "view/WindowOpPara.h"
#include "../common/JobThreadGate.h"
#include "../common/QueuedJobEnds.h"
#include "../settings/support/SettingsFixture.h"

#include <QScopeGuard>
#include <QtTest>

namespace {

// A 10 mm cube centred at (x, y), standing on the plate.
Model* addCube(float x, float y, float lift = 0)
{
    return SceneModels::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10), x, y, lift);
}

} // namespace

class tst_Slicer : public QObject
{
    Q_OBJECT
private:
    SettingsFixture fixture;

private slots:
    void initTestCase();
    void cleanup();
    void startSliceRunsTheScene();
    void sliceTakesTheSceneAsItWasAsked();
    void startSliceLeavesTheLiveModelUnbaked();
    void bounds_data();
    void bounds();
    void supportsLeavingThePlate();
    void buildAreaOffsets();
    void clipSegment_data();
    void clipSegment();
    void volumeSummary_data();
    void volumeSummary();
};

// Qt Test calls this after every test function and every data row, failed ones included, so a cube
// left in the scene cannot reach the next one.
void tst_Slicer::cleanup()
{
    SceneModels::clear();
}

void tst_Slicer::initTestCase()
{
    BenchPrinter::install(fixture, 1000, 600);
}

void tst_Slicer::startSliceRunsTheScene()
{
    addCube(0, 0);
    SlicerJob* job = SlicerJob::getInstance();
    QueuedJobEnds done(job);
    Slicer::getInstance()->startSlice(false);
    QVERIFY(done.wait(kPatientWaitMs));
    // The completion runs queued on this thread.
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QString("preview"));
    QVERIFY(job->sliceDataValid);
    // A cube 10 mm high gives 100 layers of 0.1 mm, and its volume is 10 * 10 * 10 = 1000 cubic
    // millimetres.
    QCOMPARE(job->layerCount(), 100);
    QVERIFY(std::fabs(job->resinVolume() - 1000.0) < 5.0);
    short* image = nullptr;
    QCOMPARE(job->getLayerImage(50, &image, 1000, 600, 7, false), 0);
    // Row 300, column 500: the plate's centre, inside the cube.
    QCOMPARE(int(image[300 * 1000 + 500]), 255);
    // An edit of the scene makes the result stale.
    job->doOperation_Slot(0);
    QCOMPARE(job->getLayerImage(50, &image, 1000, 600, 7, false), -1);
}

void tst_Slicer::sliceTakesTheSceneAsItWasAsked()
{
    Model* model = addCube(0, 0);
    SlicerJob* job = SlicerJob::getInstance();
    QueuedJobEnds done(job);
    JobThreadGate gate;
    // A failing check returns from the test early; the guard then still opens the gate, so the job
    // thread is not left blocked.
    auto openGate = qScopeGuard([&gate] { gate.open(); });
    // The gate must be shut before the slice is asked for, otherwise the run could finish before
    // the cube is edited.
    QVERIFY(gate.close());
    Slicer::getInstance()->startSlice(false);
    // While the run waits in the queue, the user moves the cube 30 mm to the
    // right and doubles its size.
    model->_m_position.setX(30);
    model->_m_scale = Vec3d(2, 2, 2);
    model->updateTransformedBox();
    // The gate is opened by hand on the next line, so the guard must not do it a second time.
    openGate.dismiss();
    gate.open();
    QVERIFY(done.wait(kPatientWaitMs));
    QVERIFY(job->sliceDataValid);
    // Slicing the edited cube would give 200 layers and 8000 cubic millimetres instead.
    QCOMPARE(job->result()->layerCount(), 100);
    QVERIFY(std::fabs(job->result()->resinVolume - 1000.0) < 5.0);
    short* image = nullptr;
    QCOMPARE(job->getLayerImage(50, &image, 1000, 600, 7, false), 0);
    QCOMPARE(int(image[300 * 1000 + 500]), 255);
    // Column 800 is 30 mm right of the centre, the middle of the cube's new place, and has to stay
    // dark.
    QCOMPARE(int(image[300 * 1000 + 800]), 0);
    // The edit stays the user's: nothing baked it.
    QCOMPARE(model->_m_scale, Vec3d(2, 2, 2));
    QCOMPARE(model->_m_referenceScale, Vec3d(1, 1, 1));
}

void tst_Slicer::startSliceLeavesTheLiveModelUnbaked()
{
    // A cube turned 45 degrees about z: 14.1 mm across its corners.
    Model* model = addCube(0, 0);
    model->addRotationStep(2, 45);
    model->updateTransformedBox();
    // Kept to compare twice: right after startSlice() returns, and again once the run has ended.
    const QMatrix4x4 turned = model->_m_rotationMatrix;
    SlicerJob* job = SlicerJob::getInstance();
    QueuedJobEnds done(job);
    Slicer::getInstance()->startSlice(false);
    // The fit on the plate was checked on a copy.
    QCOMPARE(model->_m_rotationMatrix, turned);
    QVERIFY(done.wait(kPatientWaitMs));
    QCOMPARE(model->_m_rotationMatrix, turned);
    QCOMPARE(int(model->_m_rotationSteps.size()), 1);
    // The run sliced the turned cube: lit 6.5 mm right of its centre.
    short* image = nullptr;
    QCOMPARE(job->getLayerImage(50, &image, 1000, 600, 7, false), 0);
    QCOMPARE(int(image[300 * 1000 + 565]), 255);
    // 7.5 mm right of the centre lies past the corner, which is at 7.07 mm. An unturned cube would
    // end at 5 mm and leave the pixel checked before this one dark.
    QCOMPARE(int(image[300 * 1000 + 575]), 0);
}

void tst_Slicer::bounds_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("lift");
    QTest::addColumn<float>("height");
    QTest::addColumn<bool>("out");
    QTest::newRow("inside") << 0.0f << 0.0f << 100.0f << false;
    // The cube reaches 5 mm to each side, so at 45 it ends exactly on the plate's edge at 50,
    // which still counts as inside; at 45.5 it ends at 50.5.
    QTest::newRow("touching the edge") << 45.0f << 0.0f << 100.0f << false;
    QTest::newRow("over the edge") << 45.5f << 0.0f << 100.0f << true;
    QTest::newRow("reaching the top exactly") << 0.0f << 0.0f << 10.0f << false;
    // Lift and height add up: 1 + 10 = 11 is above 10.5.
    QTest::newRow("lifted above the top") << 0.0f << 1.0f << 10.5f << true;
}

void tst_Slicer::bounds()
{
    QFETCH(float, x);
    QFETCH(float, lift);
    QFETCH(float, height);
    QFETCH(bool, out);
    addCube(x, 0, lift);
    // Left, right, front and back limits about the plate's centre, in the order printableRect()
    // fills them.
    const float plate[4] = {-50, 50, -30, 30};
    QCOMPARE(Slicer::sceneOutOfBounds(plate, height), out);
}

void tst_Slicer::supportsLeavingThePlate()
{
    // The cube alone fits, ending at x = 45, so an out-of-bounds answer below can come only from
    // the support.
    Model* model = addCube(40, 0, 5);
    auto* part = new SupportPart;
    // Model frame: 12 mm right of the centre lies beyond the plate's edge.
    MeshGenerators::addTo(part->mesh, MeshGenerators::cube(QVector3D(8, 0, -10), 4));
    // The group keeps the pointer, and the test goes on changing the same part through it.
    SupportSet::getInstance()->getSupportGroup(model->_m_id)->parts.append(part);
    const float plate[4] = {-50, 50, -30, 30};
    QVERIFY(Slicer::sceneOutOfBounds(plate, 100));
    part->mesh.clear();
    // Up to 8 mm above the model's centre: 13 mm on the plate without the
    // lift, which the supports' top leaves out (18 mm with it).
    MeshGenerators::addTo(part->mesh, MeshGenerators::cube(QVector3D(0, 0, 4), 4));
    // The limit of 15.5 lies between the two support tops, 13 and 18, and just clears the cube's
    // own top at 5 + 10 = 15.
    QVERIFY(!Slicer::sceneOutOfBounds(plate, 15.5f));
}

void tst_Slicer::buildAreaOffsets()
{
    SliceRunSettings s;
    s.machineWidth = 100;
    s.machineDepth = 60;
    s.buildAreaOffsetLeft = 1;
    s.buildAreaOffsetRight = 2;
    s.buildAreaOffsetTop = 3;
    s.buildAreaOffsetBottom = 4;
    float rect[4];
    s.printableRect(rect);
    // Offsets count only while they are switched on.
    QCOMPARE(rect[0], -50.0f);
    QCOMPARE(rect[3], 30.0f);
    s.buildAreaOffsetEnable = true;
    s.printableRect(rect);
    // Each offset moves its side inwards: -50 + 1, 50 - 2, -30 + 4 and 30 - 3. The bottom comes
    // before the top in the array.
    QCOMPARE(rect[0], -49.0f);
    QCOMPARE(rect[1], 48.0f);
    QCOMPARE(rect[2], -26.0f);
    QCOMPARE(rect[3], 27.0f);
}

void tst_Slicer::clipSegment_data()
{
    QTest::addColumn<QVector2D>("p");
    QTest::addColumn<QVector2D>("q");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QVector2D>("first");
    QTest::addColumn<QVector2D>("second");
    // All rows are clipped to the square from 0 to 1 in both directions.
    QTest::newRow("inside") << QVector2D(0.2f, 0.2f) << QVector2D(0.8f, 0.6f) << true << QVector2D(0.2f, 0.2f)
                            << QVector2D(0.8f, 0.6f);
    QTest::newRow("leaving right") << QVector2D(0.5f, 0.5f) << QVector2D(1.5f, 0.5f) << true
                                   << QVector2D(0.5f, 0.5f) << QVector2D(1, 0.5f);
    QTest::newRow("entering from left") << QVector2D(-1, 0.5f) << QVector2D(0.5f, 0.5f) << true
                                        << QVector2D(0, 0.5f) << QVector2D(0.5f, 0.5f);
    QTest::newRow("crossing") << QVector2D(-1, 0.5f) << QVector2D(2, 0.5f) << true << QVector2D(0, 0.5f)
                              << QVector2D(1, 0.5f);
    // The segment meets the square only in the corner (0, 1). What is left has no length, so it
    // counts as not kept.
    QTest::newRow("touching a corner") << QVector2D(-0.5f, 0.5f) << QVector2D(0.5f, 1.5f) << false
                                       << QVector2D() << QVector2D();
    QTest::newRow("missing") << QVector2D(-1, 2) << QVector2D(2, 3) << false << QVector2D() << QVector2D();
}

void tst_Slicer::clipSegment()
{
    QFETCH(QVector2D, p);
    QFETCH(QVector2D, q);
    QFETCH(bool, kept);
    QVector2D a, b;
    QCOMPARE(SlicerJob::clipSegmentToRect(0, 1, 0, 1, p, q, &a, &b), kept);
    // For a dropped segment the two output points carry no promise, so they are not compared.
    if (!kept)
        return;
    QFETCH(QVector2D, first);
    QFETCH(QVector2D, second);
    QCOMPARE(a, first);
    QCOMPARE(b, second);
}

void tst_Slicer::volumeSummary_data()
{
    QTest::addColumn<bool>("perVolume");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<float>("price");
    QTest::addColumn<QString>("currency");
    // 10000 cubic millimetres are 10 ml, or 0.01 litres; at 30 a litre that costs 0.3.
    QTest::newRow("per litre") << true << "USD/L" << 0.3f << "USD";
    // With a density of 1.1 the 10 ml weigh 11 g, so 0.011 kg at 30 a kilogram costs 0.33.
    QTest::newRow("per kilogram") << false << "EUR/kg" << 0.33f << "EUR";
    // The currency is the part before the slash. Without a slash it comes back empty, but the
    // price is still worked out.
    QTest::newRow("no unit") << true << "USD" << 0.3f << "";
}

void tst_Slicer::volumeSummary()
{
    QFETCH(bool, perVolume);
    QFETCH(QString, unit);
    QFETCH(float, price);
    QFETCH(QString, currency);
    const SlicerJob::VolumeSummary s = SlicerJob::volumeSummary(10000, 1.1, 30, perVolume, unit);
    QCOMPARE(s.volumeMl, 10.0);
    QCOMPARE(s.weightG, 11.0);
    QCOMPARE(s.price, price);
    QCOMPARE(s.currency, currency);
}

QTEST_MAIN(tst_Slicer)
#include "tst_Slicer.moc"
