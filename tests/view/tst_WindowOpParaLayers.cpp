/*
 * Checks the view's two clipping planes, the animation that moves them, the support-mode switch
 * and the choice of the current model. Each plane is kept both as a ratio and as a height. The
 * tests step it freely by the machine's layer height, or in the preview by the whole layers that
 * LayeredFile reports through the view's request signals. The timer slots are called by hand, so
 * animations advance tick by tick without waiting. The view is a singleton, so init() puts the
 * planes back to the full range and cleanup() stops the timers before the models go.
 */
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "../common/PatientWaits.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "scene/QmlSignalProxy.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "slicer/SlicerJob.h"
#include "view/support/ViewDoubles.h"
#include "view/WindowOpPara.h"

namespace {
// An opened slice file of 100 layers of 0.1 mm, answering the layer view's
// questions as a slice-file reader does.
class LayeredFile : public QObject
{
public:
    // Each connection has this object as its context, so it ends with the object and no lambda can
    // run after the test's local LayeredFile is gone.
    explicit LayeredFile(WindowOpPara* view)
    {
        // The view asks by emitting a signal with a reference argument and reads the answer when
        // the emit returns. This needs a direct call, which the default connection gives because
        // both objects live on the same thread.
        connect(view, &WindowOpPara::requestPaintPreview, this,
                [this](float height, int& layer) { layer = layerAt(height); });
        // Notes the layers in the order they are painted, so that a test can check the latest
        // ones.
        connect(view, &WindowOpPara::requestPaintPreviewNr, this, [this](int layer) { painted.append(layer); });
        connect(view, &WindowOpPara::requestPaintPreviewLayerCnt, this, [](int& count) { count = layers; });
        // Gives the upper edge of a layer: index 41 lies at 42 x 0.1 = 4.2. For an index out of
        // range the caller's value is left as it was.
        connect(view, &WindowOpPara::requestPaintPreviewIndexHeight, this, [](int index, float& height) {
            if (index >= 0 && index < layers)
                height = float(index + 1) * thickness;
        });
        connect(view, &WindowOpPara::requestPaintPreviewHeightIndex, this,
                [this](float height, int& layer) { layer = layerAt(height); });
    }
    // Layer i reaches from just above i x 0.1 up to and including (i + 1) x 0.1, so 4.2 gives
    // ceil(41.9999) - 1 = 41. The 1e-4 absorbs rounding that would push an edge into the next
    // layer. The clamp turns a height of 0 into layer 0 and anything above 10 into layer 99.
    static int layerAt(float height)
    {
        return std::max(0, std::min(layers - 1, int(std::ceil(height / thickness - 1e-4f)) - 1));
    }
    static constexpr int layers = 100;
    static constexpr float thickness = 0.1f;
    QVector<int> painted;
};

// Lets a test switch the support-mode model centre on.
class LayerCentringSettings : public GlobalParaPort
{
public:
    void setCentre(bool on) { bEnableSupportModelCenter = on; }
};

// Ticks for as long as the timer is active, without any real time passing. The limit keeps an
// endless animation from hanging the test; the caller then finds the timer still running.
void runAnimation(WindowOpPara* view, int limit = 1000)
{
    for (int tick = 0; tick < limit && view->layerPlanes.layerViewTimer.isActive(); ++tick)
        view->layerViewTimer_Slot();
}
} // namespace

// The layer view's two clipping planes, stepped freely or by the layers of a
// slice result, the layer animation, the support-mode switch and the model
// the view centres on.
class TestWindowOpParaLayers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysDoNothingWithoutModels();
    void ratioSettersClampAndPlacePlanes_data();
    void ratioSettersClampAndPlacePlanes();
    void freeSteps_data();
    void freeSteps();
    void controlGivesFineSteps();
    void bottomReachingTheTopGoesBackToThePlate();
    void keysPickThePlane_data();
    void keysPickThePlane();
    void layeredAnimationMovesOneLayerPerTick();
    void layeredStepPaintsTheLayer();
    void topAnimationStopsAtTheBottomAndReturns();
    void stoppedAnimationIsNotResumedIdle();
    void planeTexts_data();
    void planeTexts();
    void supportModeSwitchesOnce();
    void supportModeGlidesToTheModel();
    void currentModelChoice();

private:
    Model* addModel(float height);
    LayerCentringSettings centring;
    RecordingRecorder recorder;
};

// The model belongs to the scene and is removed by cleanup(), so the pointer is good until then.
// Its height sets the scale for the planes: with 10 mm, a ratio of 0.5 lies at 5 mm.
Model* TestWindowOpParaLayers::addModel(float height)
{
    auto* model = new Model("layered.stl");
    model->_m_boxSize = QVector3D(10, 10, height);
    ModelSet::getInstance()->addModel(model);
    return model;
}

void TestWindowOpParaLayers::init()
{
    CommandRecorderPort::install(&recorder);
    recorder.lines.clear();
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // The expected numbers rest on these values: 0.05 mm is one free step, and the 120 x 80 plate
    // gives the plane texts for x and y.
    m->layerHeight = 0.05;
    m->machineWidth = 120;
    m->machineDepth = 80;
    SlicerJob::getInstance()->sliceDataValid = false;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setUiMode(QStringLiteral("model"));
    // Scales the layer step as well, so 1 means full steps; controlGivesFineSteps() lowers it.
    view->rotateSpeed = 1.0f;
    view->shiftHeld = false;
    view->layerPlanes.previewLayer = -1;
    view->setTopVisibleHeightRatio(1.0f);
    view->setBottomVisibleHeightRatio(0.0f);
}

void TestWindowOpParaLayers::cleanup()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // The timers go first, because the wait below runs the event loop and a late tick would move
    // the planes or the camera again.
    view->layerPlanes.layerViewTimer.stop();
    view->camera.centreTimer.stop();
    view->centreOffset = QVector3D();
    view->isSupportMode = false;
    view->currentModel = nullptr;
    // Entering support mode queues the job that prepares the models; they
    // stay until it has let them go.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    ModelSet::getInstance()->markAllDeleted();
    ModelSet::getInstance()->deleteMarkedModels();
    // The installed doubles are members of this test object, so they are taken out of the ports
    // once a test is over.
    CommandRecorderPort::install(nullptr);
    GlobalParaPort::install(nullptr);
}

void TestWindowOpParaLayers::keysDoNothingWithoutModels()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy top(view, &WindowOpPara::topVisibleHeight_Ratio_Notify);
    QSignalSpy bottom(view, &WindowOpPara::bottomVisibleHeight_Ratio_Notify);
    // With no model there is no height to cut, so neither plane may move or signal, whichever
    // modifier is held.
    view->stepLayerDown(Qt::NoModifier);
    view->stepLayerUp(Qt::AltModifier);
    QCOMPARE(top.count(), 0);
    QCOMPARE(bottom.count(), 0);
    QCOMPARE(view->topVisibleHeight_Ratio, 1.0);
}

void TestWindowOpParaLayers::ratioSettersClampAndPlacePlanes_data()
{
    QTest::addColumn<bool>("top");
    QTest::addColumn<float>("ratio");
    QTest::addColumn<double>("stored");
    // Between the ends a plane lies at ratio x 10 mm. At its open end it goes clear of the scene:
    // ratio 1 puts the top at 20, twice the height, and ratio 0 puts the bottom at -10.
    QTest::addColumn<float>("plane");
    // The scene is 10 mm high.
    QTest::newRow("top above 1") << true << 1.5f << 1.0 << 20.0f;
    QTest::newRow("top below 0") << true << -0.3f << 0.0 << 0.0f;
    QTest::newRow("top inside") << true << 0.25f << 0.25 << 2.5f;
    // The -1 tells the test to call the setter without an argument, which has to give the ratio 0.
    QTest::newRow("bottom without argument") << false << -1.0f << 0.0 << -10.0f;
    QTest::newRow("bottom inside") << false << 0.5f << 0.5 << 5.0f;
}

void TestWindowOpParaLayers::ratioSettersClampAndPlacePlanes()
{
    QFETCH(bool, top);
    QFETCH(float, ratio);
    QFETCH(double, stored);
    QFETCH(float, plane);
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    // Both planes start away from their ends, so that each row is a real change. The spies are
    // made afterwards and count only the call under test.
    view->setBottomVisibleHeightRatio(0.1f);
    view->setTopVisibleHeightRatio(0.9f);
    QSignalSpy topChanged(view, &WindowOpPara::topVisibleHeight_Ratio_Notify);
    QSignalSpy bottomChanged(view, &WindowOpPara::bottomVisibleHeight_Ratio_Notify);
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    if (top) {
        view->setTopVisibleHeightRatio(ratio);
        QCOMPARE(view->topVisibleHeight_Ratio, stored);
        QCOMPARE(view->topVisibleHeight, plane);
        QVERIFY(view->layerPlanes.lastMovedTop);
    } else {
        if (ratio < 0)
            view->setBottomVisibleHeightRatio();
        else
            view->setBottomVisibleHeightRatio(ratio);
        QCOMPARE(view->bottomVisibleHeight_Ratio, stored);
        QCOMPARE(view->bottomVisibleHeight, plane);
        QVERIFY(!view->layerPlanes.lastMovedTop);
    }
    QCOMPARE(topChanged.count(), top ? 1 : 0);
    QCOMPARE(bottomChanged.count(), top ? 0 : 1);
    QCOMPARE(redraw.count(), 1);
    // Without a layered file there is no layer to show, and the index stays at -1.
    QCOMPARE(view->layerPlanes.previewLayer.load(), -1);
}

void TestWindowOpParaLayers::freeSteps_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("count");
    QTest::addColumn<float>("topPlane");
    QTest::addColumn<float>("bottomPlane");
    // From a 10 mm scene cut at 5 mm (top) and 2 mm (bottom), layers of 0.05 mm.
    QTest::newRow("T_down") << "T_down" << 1 << 4.95f << 2.0f;
    // Four layers of 0.05 mm raise the plane by 0.2, from 5 to 5.2.
    QTest::newRow("T_up by 4") << "T_up" << 4 << 5.2f << 2.0f;
    QTest::newRow("B_down") << "B_down" << 2 << 5.0f << 1.9f;
    QTest::newRow("B_up") << "B_up" << 1 << 5.0f << 2.05f;
    // Set_layer places the plane instead of moving it: 40 x 0.05 = 2, plus 0.0001 that puts it
    // just above the layer's edge. Set_layer_down does the same for the bottom plane.
    QTest::newRow("Set_layer") << "Set_layer" << 40 << 2.0001f << 2.0f;
    QTest::newRow("Set_layer_down") << "Set_layer_down" << 20 << 5.0f << 1.0001f;
    // An unknown command moves neither plane, yet it is announced like the others.
    QTest::newRow("unknown") << "sideways" << 1 << 5.0f << 2.0f;
}

void TestWindowOpParaLayers::freeSteps()
{
    QFETCH(QString, command);
    QFETCH(int, count);
    QFETCH(float, topPlane);
    QFETCH(float, bottomPlane);
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setTopVisibleHeightRatio(0.5f);
    view->setBottomVisibleHeightRatio(0.2f);
    QSignalSpy announced(view, &WindowOpPara::layerViewStepSig);
    view->layerViewStep(command, count);
    QCOMPARE(announced.count(), 1);
    QVERIFY2(std::fabs(view->topVisibleHeight - topPlane) < 1e-4f, qPrintable(QString::number(view->topVisibleHeight)));
    QVERIFY2(std::fabs(view->bottomVisibleHeight - bottomPlane) < 1e-4f,
             qPrintable(QString::number(view->bottomVisibleHeight)));
}

void TestWindowOpParaLayers::controlGivesFineSteps()
{
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setTopVisibleHeightRatio(0.5f);
    view->rotateSpeed = 0.15f;
    view->layerViewStep(QStringLiteral("T_up"), 1);
    // One step is 0.05 x 0.15 = 0.0075 mm.
    QVERIFY(std::fabs(view->topVisibleHeight - 5.0075f) < 1e-4f);
}

void TestWindowOpParaLayers::bottomReachingTheTopGoesBackToThePlate()
{
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setBottomVisibleHeightRatio(0.999f);
    // The plane would go from 9.99 to 10.04, above the 10 mm scene. The ratio stops at 1 and the
    // plane drops to 0, so the model is not hidden altogether.
    view->layerViewStep(QStringLiteral("B_up"), 1);
    QCOMPARE(view->bottomVisibleHeight_Ratio, 1.0);
    QCOMPARE(view->bottomVisibleHeight, 0.0f);
}

void TestWindowOpParaLayers::keysPickThePlane_data()
{
    QTest::addColumn<double>("bottomRatio");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("bottomMoves");
    QTest::newRow("top by default") << 0.0 << int(Qt::NoModifier) << false;
    // A bottom plane that has left the plate keeps the plain keys until Shift hands them to the
    // top.
    QTest::newRow("bottom once raised") << 0.2 << int(Qt::NoModifier) << true;
    QTest::newRow("Shift keeps the top") << 0.2 << int(Qt::ShiftModifier) << false;
    QTest::newRow("Alt takes the bottom") << 0.0 << int(Qt::AltModifier) << true;
}

void TestWindowOpParaLayers::keysPickThePlane()
{
    QFETCH(double, bottomRatio);
    QFETCH(int, modifiers);
    QFETCH(bool, bottomMoves);
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setTopVisibleHeightRatio(0.5f);
    // The bottom plane is set last in each row, so the outcome depends on its height and the
    // modifier and not just on which plane moved last.
    view->setBottomVisibleHeightRatio(float(bottomRatio));
    QSignalSpy steps(view, &WindowOpPara::layerViewStepSig);
    view->stepLayerUp(modifiers);
    view->stepLayerDown(modifiers);
    QCOMPARE(steps.count(), 2);
    QCOMPARE(steps.at(0).at(0).toString(), QString(bottomMoves ? "B_up" : "T_up"));
    QCOMPARE(steps.at(1).at(0).toString(), QString(bottomMoves ? "B_down" : "T_down"));
}

void TestWindowOpParaLayers::layeredAnimationMovesOneLayerPerTick()
{
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    // Connected before the preview starts, so that the view's first questions already get an
    // answer.
    LayeredFile file(view);
    view->setUiMode(QStringLiteral("preview"));
    view->setTopVisibleHeightRatio(1.0f, true, false);
    // A height at or beyond the end of the file is clamped to the last of the 100 layers, which
    // has index 99.
    QCOMPARE(view->layerPlanes.previewLayer, 99);
    view->startLayerViewAnimotion(QStringLiteral("down"), 10);
    // The direction is completed with the plane it applies to; here "down" moves the top one.
    QCOMPARE(view->layerPlanes.layerStepCommand, QString("T_down"));
    QVERIFY(view->layerPlanes.layerViewTimer.isActive());
    QCOMPARE(view->layerPlanes.layerViewTimer.interval(), 10);
    // The event loop does not run between these lines, so the timer cannot add a tick of its own.
    view->layerViewTimer_Slot();
    QCOMPARE(view->layerPlanes.previewLayer, 98);
    // Layer 98 ends at 99 x 0.1 = 9.9.
    QVERIFY(std::fabs(view->topVisibleHeight - 9.9f) < 1e-4f);
    view->layerViewTimer_Slot();
    QCOMPARE(view->layerPlanes.previewLayer, 97);
    // Only the last two entries are compared, since going to the top of the range may have painted
    // layers before.
    QCOMPARE(file.painted.mid(file.painted.size() - 2), (QVector<int>{98, 97}));
    view->startLayerViewAnimotion(QStringLiteral("stop"), -1);
    QVERIFY(!view->layerPlanes.layerViewTimer.isActive());
}

void TestWindowOpParaLayers::layeredStepPaintsTheLayer()
{
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    LayeredFile file(view);
    view->setUiMode(QStringLiteral("preview"));
    view->layerViewStep(QStringLiteral("Set_layer"), 41);
    QCOMPARE(view->layerPlanes.previewLayer, 41);
    // In a layered file the number is an index from 0, so 41 means the upper edge of the 42nd
    // layer: 42 x 0.1 = 4.2, or 0.42 of the scene.
    QVERIFY(std::fabs(view->topVisibleHeight - 4.2f) < 1e-4f);
    QVERIFY2(std::fabs(view->topVisibleHeight_Ratio - 0.42) < 1e-6, qPrintable(QString::number(view->topVisibleHeight_Ratio)));
    QCOMPARE(file.painted.last(), 41);
    // At the last layer the plane goes to the top of the range.
    view->layerViewStep(QStringLiteral("Set_layer"), 98);
    // 98 + 5 passes the end and stops at 99. The second step starts from the last layer and has to
    // stay there.
    view->layerViewStep(QStringLiteral("T_up"), 5);
    view->layerViewStep(QStringLiteral("T_up"), 5);
    QCOMPARE(view->layerPlanes.previewLayer, 99);
    QCOMPARE(view->topVisibleHeight_Ratio, 1.0);
    // With layers the range ends at the scene's 10 mm, not at the 20 that free movement uses.
    QCOMPARE(view->topVisibleHeight, 10.0f);
}

void TestWindowOpParaLayers::topAnimationStopsAtTheBottomAndReturns()
{
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    // 0.02 of 10 mm is 0.2 mm, about four steps of 0.05 above the plate.
    view->setTopVisibleHeightRatio(0.02f);
    view->startLayerViewAnimotion(QStringLiteral("down"), 1);
    QCOMPARE(view->layerPlanes.layerStepCommand, QString("T_down"));
    runAnimation(view);
    QVERIFY(!view->layerPlanes.layerViewTimer.isActive());
    // At the plate the animation ends and the plane jumps back to its open end, so the whole scene
    // shows again.
    QCOMPARE(view->topVisibleHeight_Ratio, 1.0);
    QCOMPARE(view->topVisibleHeight, 20.0f);
}

void TestWindowOpParaLayers::stoppedAnimationIsNotResumedIdle()
{
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setTopVisibleHeightRatio(0.5f);
    view->startLayerViewAnimotion(QStringLiteral("up"), 1);
    // A toggle only pauses: the command is kept and the next toggle takes it up again. An explicit
    // "stop" leaves nothing to take up.
    view->toggleLayerViewAnimation();
    QVERIFY(!view->layerPlanes.layerViewTimer.isActive());
    view->toggleLayerViewAnimation();
    QVERIFY(view->layerPlanes.layerViewTimer.isActive());
    // After a "stop" there is nothing to resume.
    view->startLayerViewAnimotion(QStringLiteral("stop"), -1);
    view->toggleLayerViewAnimation();
    QVERIFY(!view->layerPlanes.layerViewTimer.isActive());
}

void TestWindowOpParaLayers::planeTexts_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<QString>("topText");
    QTest::addColumn<QString>("bottomText");
    QTest::addColumn<int>("topLayer");
    // Planes at 0.25 and 0.1 of a 10 mm scene on a 120 x 80 mm plate.
    QTest::newRow("x") << 0 << "30.000" << "12.000" << -1;
    // For x and y the ratio applies to the plate: 0.25 x 120 = 30 in the row above and 0.25 x 80 =
    // 20 here.
    QTest::newRow("y") << 1 << "20.000" << "8.000" << -1;
    // The second line of the text is the layer number: 2.5 / 0.05 = 50 for the top and 1 / 0.05 =
    // 20 for the bottom.
    QTest::newRow("z") << 2 << "2.500\n50" << "1.000\n20" << 50;
    QTest::newRow("other") << 3 << "" << "" << -1;
}

void TestWindowOpParaLayers::planeTexts()
{
    QFETCH(int, axis);
    QFETCH(QString, topText);
    QFETCH(QString, bottomText);
    QFETCH(int, topLayer);
    addModel(10);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setTopVisibleHeightRatio(0.25f);
    view->setBottomVisibleHeightRatio(0.1f);
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    // Marks the jump as untouched; the setter would take -1 as a layer.
    hub->jumpLayerShow = -1;
    view->setVisibleAxialIndex(axis);
    QCOMPARE(view->property("s_topVisibleHeight").toString(), topText);
    QCOMPARE(view->property("s_bottomVisibleHeight").toString(), bottomText);
    // Only the z axis has layers to jump to, so the mark of -1 must survive for the others.
    QCOMPARE(hub->jumpLayerShow, topLayer);
    if (axis == 2)
        QCOMPARE(hub->jumpLayerShowDown, 20);
    // The axis belongs to the shared view and init() does not reset it, so z is put back here.
    view->setVisibleAxialIndex(2);
}

void TestWindowOpParaLayers::supportModeSwitchesOnce()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy switched(view, &WindowOpPara::supportModeSwitch_Sig);
    QSignalSpy notified(view, &WindowOpPara::isSupportMode_Notify);
    view->setSupportMode(true);
    view->setSupportMode(true);
    QVERIFY(view->isSupportMode);
    // The second call changes no state, so it is neither recorded nor announced as a switch; the
    // plain notify signal comes with each call.
    QCOMPARE(switched.count(), 1);
    QCOMPARE(notified.count(), 2);
    QCOMPARE(recorder.lines.size(), 1);
    QCOMPARE(recorder.lines.first().first, QString("enterSupportUI"));
    view->setSupportMode(false);
    QCOMPARE(recorder.lines.last().first, QString("exitSupportUI"));
    QCOMPARE(switched.last().at(0).toBool(), false);
    // Without the centre switch the view does not glide.
    QVERIFY(!view->camera.centreTimer.isActive());
}

void TestWindowOpParaLayers::supportModeGlidesToTheModel()
{
    centring.setCentre(true);
    GlobalParaPort::install(&centring);
    Model* model = addModel(10);
    model->_m_position = QVector3D(30, -12, 0);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->currentModel = model;
    view->setSupportMode(true);
    // The offset is the way from the old centre to the new one, here from the origin to the model,
    // and the glide brings it down to zero.
    QCOMPARE(view->centreOffset, QVector3D(30, -12, 0));
    QVERIFY(view->camera.centreTimer.isActive());
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    // Thirty ticks use up the offset. The next one finds nothing left and stops the timer, and
    // each tick asks for a redraw, which makes 31.
    for (int tick = 0; tick < 30; ++tick)
        view->switchCenterModelTimer_Slot();
    QCOMPARE(view->centreOffset, QVector3D());
    QVERIFY(view->camera.centreTimer.isActive());
    view->switchCenterModelTimer_Slot();
    QVERIFY(!view->camera.centreTimer.isActive());
    QCOMPARE(redraw.count(), 31);
    // Choosing another model in support mode glides from the old one to it.
    Model* other = addModel(5);
    other->_m_position = QVector3D(40, -12, 0);
    view->setCurrentModel(true, other);
    // From (30, -12, 0) to (40, -12, 0) the way is 10 along x.
    QCOMPARE(view->centreOffset, QVector3D(10, 0, 0));
}

void TestWindowOpParaLayers::currentModelChoice()
{
    addModel(3);
    Model* chosen = addModel(4);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setCurrentModel(true, chosen);
    QCOMPARE(view->currentModel, chosen);
    QVERIFY(view->currentSelected);
    // The text matches the model's place in the set: it was added second, so its index is 1.
    QCOMPARE(recorder.lines.value(0), qMakePair(QString("@selectModel"), QString("1")));
    // Deselecting keeps the model and records nothing.
    view->setCurrentModel(false, addModel(5));
    // The model handed over with false is ignored, even though it is not the current one; only the
    // selected state changes.
    QCOMPARE(view->currentModel, chosen);
    QVERIFY(!view->currentSelected);
    QCOMPARE(recorder.lines.size(), 1);
}

QTEST_MAIN(TestWindowOpParaLayers)
#include "tst_WindowOpParaLayers.moc"
