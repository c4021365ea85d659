/*
 * Drives the application's signal hub directly and checks what it stores, computes and announces,
 * mostly through signal spies and lambdas connected for one test. The store is set up once and the
 * scene is emptied before each test, but the hub, machine settings, view parameters and job queue
 * are singletons, so values written by one test are still there in the next. Tests therefore set
 * the inputs they depend on and put back the preview mode and the four-view flag. Those that start
 * the volume job wait for an idle queue first, so that a late announcement is not counted as their
 * own.
 */
#include "../settings/support/SettingsFixture.h"
#include "common/PatientWaits.h"
#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "scene/AreaSelectData.h"
#include "scene/CalModelVolume.h"
#include "scene/QmlSignalProxy.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"
#include "view/support/ViewScene.h"
#include "view/WindowOpPara.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

// The QML signal hub: the refresh counter, the status bar figures, layer
// jumps, prices and the active view of the four-view layout.
class tst_QmlSignalProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void thumbNameCounts();
    void modelCountChangeQueuesTheVolumeJob();
    void statusRequestOffTheGuiThreadIsAnsweredOnIt();
    void countsOfModelsAndSupports();
    void jumpInTheModelView();
    void jumpToTheLayerAModelTopFallsIn();
    void jumpInThePreview();
    void layerJumpCommands();
    void price_data();
    void price();
    void writesOfComputedFiguresOnlyAnnounce();
    void activeView_data();
    void activeView();
    void pickedColourAnnouncesTwice();
    void repairFlagIsRemembered();

private:
    SettingsFixture fixture;
    // Not owned: this is the shared instance, fetched once the fresh store exists.
    QmlSignalProxy* hub = nullptr;
};

void tst_QmlSignalProxy::initTestCase()
{
    // The store comes first, so that a hub created by the next line finds the fresh settings and
    // not earlier ones.
    fixture.freshStore();
    hub = QmlSignalProxy::getInstance();
}

void tst_QmlSignalProxy::init()
{
    viewscene::clear();
}

void tst_QmlSignalProxy::thumbNameCounts()
{
    hub->setIslandThumbObjName("update");
    // The name has the form "--7--": mid(2) leaves "7--" and chopped(2) leaves "7". The starting
    // count depends on what ran before, so the test compares against it and not against a fixed
    // number.
    const int first = hub->getIslandThumbObjName().mid(2).chopped(2).toInt();
    hub->setIslandThumbObjName("update");
    // Writing the same text again still counts, which is what lets a repeated "update" refresh the
    // thumbnail binding.
    hub->setIslandThumbObjName("update");
    QCOMPARE(hub->getIslandThumbObjName(), QStringLiteral("--%1--").arg(first + 2));
}

void tst_QmlSignalProxy::modelCountChangeQueuesTheVolumeJob()
{
    JobSequence* queue = JobSequence::getInstance();
    QTRY_VERIFY(queue->isIdle());
    QSignalSpy volume(hub, &QmlSignalProxy::modelVolumeChanged);
    // A status of 0 must stay silent. The queue was drained above, so any signal seen here would
    // come from this call.
    hub->modelStatusChange(0);
    QCOMPARE(volume.count(), 0);
    hub->modelStatusChange(1);
    // Read straight after the call, without running the event loop. The job may announce its own
    // result too, hence a lower bound and not an exact count.
    QVERIFY(volume.count() >= 1);
    QTRY_VERIFY(queue->isIdle());
    hub->modelStatusChange(0);
}

// The support editor asks for new totals from the render pass: the figures
// QML reads are still written and announced on the GUI thread.
void tst_QmlSignalProxy::statusRequestOffTheGuiThreadIsAnsweredOnIt()
{
    JobSequence* queue = JobSequence::getInstance();
    QTRY_VERIFY(queue->isIdle());
    std::atomic<QThread*> announcedOn{nullptr};
    // The direct connection runs the lambda on the emitting thread. An automatic one would be
    // queued to the hub's thread and would report that thread even if the signal came from the
    // wrong one.
    const QMetaObject::Connection watch = connect(hub, &QmlSignalProxy::modelVolumeChanged, hub,
        [&announcedOn] { announcedOn = QThread::currentThread(); }, Qt::DirectConnection);
    std::thread renderPass([this] { hub->statusBarAllChange(); });
    // Joining before the event loop runs also proves that the request does not wait for the GUI
    // thread: if it did, both threads would block here.
    renderPass.join();
    QTRY_VERIFY(announcedOn.load() != nullptr);
    // The lambda refers to a local variable while the hub outlives this test, so the connection
    // has to go before the function returns.
    disconnect(watch);
    QCOMPARE(announcedOn.load(), QCoreApplication::instance()->thread());
    QTRY_VERIFY(queue->isIdle());
}

void tst_QmlSignalProxy::countsOfModelsAndSupports()
{
    Model* model = viewscene::addBox();
    viewscene::addSupportCube(model, 1);
    // The support cube brings 8 corners and 12 triangles, on top of the box's own mesh with its 12
    // triangles.
    QCOMPARE(hub->getVertexCount(), qulonglong(model->_m_mesh.vertexCount() + 8));
    QCOMPARE(hub->getSurfaceCount(), qulonglong(12 + 12));
    model->markDeleted();
    // Deleting the model takes its supports out of the figures too: the 8 cube corners must not
    // remain.
    QCOMPARE(hub->getVertexCount(), qulonglong(0));
}

void tst_QmlSignalProxy::jumpInTheModelView()
{
    Model* model = viewscene::addBox(QVector3D(10, 10, 10));
    model->dropToPlatform();
    CurrentMachinePara::getInstance()->layerHeight = 0.05;
    // Without valid slice data the layer count comes from the model's height: 10 / 0.05 = 200. A
    // jump to -1 goes to that top layer.
    SlicerJob::getInstance()->sliceDataValid = false;
    QSignalSpy jumped(hub, &QmlSignalProxy::jumpLayerShow_Notify);
    hub->setJumpLayerShow(-1);
    QCOMPARE(hub->getJumpLayerShow(), 200);
    hub->setJumpLayerShow(201);
    QCOMPARE(hub->getJumpLayerShow(), 200);
    // The jump to 201 lies past the top and announces nothing, so the one signal belongs to the
    // jump to -1.
    QCOMPARE(jumped.count(), 1);
    hub->setJumpLayerShowDown(20);
    QCOMPARE(hub->getJumpLayerShowDown(), 20);
}

// A top between two layer heights lies in the layer above the last whole
// one: the plane's text counts that layer, and the field takes it.
void tst_QmlSignalProxy::jumpToTheLayerAModelTopFallsIn()
{
    Model* model = viewscene::addBox(QVector3D(10, 10, 10.06f));
    model->dropToPlatform();
    CurrentMachinePara::getInstance()->layerHeight = 0.05;
    SlicerJob::getInstance()->sliceDataValid = false;
    hub->setJumpLayerShow(-1);
    // 10.06 / 0.05 is 201.2, so the top lies in layer 202.
    QCOMPARE(hub->getJumpLayerShow(), 202);
    // Moves away first. Without this step the field would still hold 202 from the jump to -1, and
    // a refused 202 would look like an accepted one.
    hub->setJumpLayerShow(5);
    hub->setJumpLayerShow(202);
    QCOMPARE(hub->getJumpLayerShow(), 202);
    hub->setJumpLayerShow(203);
    QCOMPARE(hub->getJumpLayerShow(), 202);
}

void tst_QmlSignalProxy::jumpInThePreview()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->uiMode = QStringLiteral("preview");
    // The hub asks for the count by emitting a signal with an int reference, and the connected
    // slot writes the answer into it. That works because a lambda connected without a context
    // object runs directly, during the emit.
    const QMetaObject::Connection c =
        connect(view, &WindowOpPara::requestPaintPreviewLayerCnt, [](int& count) { count = 120; });
    QCOMPARE(hub->getModelTotalLayer(), 120);
    hub->setJumpLayerShow(500);
    // In the preview a number that is too high ends at one past the 120 layers, and so does -1.
    // The model view above, by contrast, stays within its count.
    QCOMPARE(hub->getJumpLayerShow(), 121);
    hub->setJumpLayerShow(-1);
    QCOMPARE(hub->getJumpLayerShow(), 121);
    hub->setJumpLayerShow(7);
    QCOMPARE(hub->getJumpLayerShow(), 7);
    disconnect(c);
    view->uiMode = QStringLiteral("model");
}

void tst_QmlSignalProxy::layerJumpCommands()
{
    QList<QPair<QString, int>> steps;
    const QMetaObject::Connection c = connect(WindowOpPara::getInstance(), &WindowOpPara::layerViewStepSig,
                                              [&steps](QString cmd, int count) { steps.append({cmd, count}); });
    // Layers count from 1 here and from 0 in the command, so 5 is sent as 4. With a second
    // argument the layer is not sent at all: its sign picks the up or down command, and the count
    // is 1 even for a step of 2.
    hub->jumpLayer(5);
    hub->jumpLayer(5, 1);
    hub->jumpLayer(5, -1);
    hub->jumpLayerDown(3);
    hub->jumpLayerDown(3, 2);
    disconnect(c);
    QCOMPARE(steps, (QList<QPair<QString, int>>{
                        {"Set_layer", 4}, {"T_up", 1}, {"T_down", 1}, {"Set_layer_down", 2}, {"B_up", 1}}));
}

void tst_QmlSignalProxy::price_data()
{
    QTest::addColumn<bool>("perVolume");
    QTest::addColumn<float>("price");
    QTest::addColumn<float>("supportPrice");
    // 2 ml of resin at 30 a litre, 0.5 ml of it supports; by mass at 1.1 g/ml.
    QTest::newRow("by volume") << true << 0.06f << 0.015f;
    // The volume prices times the density: 0.06 * 1.1 = 0.066 and 0.015 * 1.1 = 0.0165.
    QTest::newRow("by mass") << false << 0.066f << 0.0165f;
}

void tst_QmlSignalProxy::price()
{
    QFETCH(bool, perVolume);
    QFETCH(float, price);
    QFETCH(float, supportPrice);
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->resinPrice = 30;
    machine->resinDensity = 1.1;
    machine->volumeOrMass = perVolume;
    // Volumes are in cubic millimetres and the price covers both: 1500 + 500 is 2 ml, and at 0.03
    // per ml that makes 0.06. The 500 of supports alone make 0.015.
    hub->modelVolume = 1500;
    hub->supportVolume = 500;
    QCOMPARE(hub->getPrice(), price);
    QCOMPARE(hub->getSupportPrice(), supportPrice);
}

void tst_QmlSignalProxy::writesOfComputedFiguresOnlyAnnounce()
{
    hub->modelVolume = 1500;
    CalModelVolume::getInstance()->modelVolume = 42;
    QSignalSpy price(hub, &QmlSignalProxy::priceChanged);
    const float before = hub->getPrice();
    // The argument is dropped: the getter goes on computing the price from volume and resin
    // settings, and the write merely makes bindings read it again.
    hub->setPrice(0);
    QCOMPARE(hub->getPrice(), before);
    QCOMPARE(price.count(), 1);
    // A volume write takes the job's figure, whatever is written.
    hub->setModelVolume(7);
    QCOMPARE(hub->getModelVolume(), 42.0f);
}

void tst_QmlSignalProxy::activeView_data()
{
    QTest::addColumn<bool>("four");
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<int>("view");
    // Same press as the next row but a different answer: without the four-view flag the position
    // does not matter and view 2 is active.
    QTest::newRow("single view") << false << QPointF(10, 10) << 2;
    QTest::newRow("top left") << true << QPointF(10, 10) << 1;
    QTest::newRow("bottom left") << true << QPointF(10, 150) << 2;
    QTest::newRow("top right") << true << QPointF(150, 10) << 3;
    QTest::newRow("bottom right") << true << QPointF(150, 150) << 4;
}

void tst_QmlSignalProxy::activeView()
{
    QFETCH(bool, four);
    QFETCH(QPointF, press);
    QFETCH(int, view);
    hub->setFourViewsFlag(four);
    // With every side at 100 the borders lie at 100 in both directions, so 10 falls in the first
    // column or row and 150 in the second. Views are numbered down the columns: 1 above 2, then 3
    // above 4.
    for (auto* side : {&hub->firstViewW, &hub->firstViewH, &hub->secondViewW, &hub->secondViewH, &hub->thirdViewW,
                       &hub->thirdViewH})
        *side = 100;
    hub->secondViewX = 0;
    hub->updateActiveView(press);
    QCOMPARE(hub->activeView, view);
    QCOMPARE(hub->lastPressPos, press);
    hub->setFourViewsFlag(false);
}

void tst_QmlSignalProxy::pickedColourAnnouncesTwice()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor("#336699"));
    QSignalSpy picked(hub, &QmlSignalProxy::supportParaWinClickColor_Notify);
    hub->supportParaImagePixelGet(image, 1, 1);
    QCOMPARE(hub->getSupportParaWinClickColor(), QStringLiteral("#336699"));
    // One pick emits the signal twice, so whatever is bound to it runs twice.
    QCOMPARE(picked.count(), 2);
    hub->selectModelOnly(true);
    QVERIFY(AreaSelectData::getInstance()->selectModelOnly);
}

void tst_QmlSignalProxy::repairFlagIsRemembered()
{
    hub->setRepairUiHidePlatformFlag(true);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("repairUiHidePlatformFlag"), QStringLiteral("1"));
    // Changes the store behind the hub's back; updateUI() has to read the flag again for the
    // getter to follow.
    ConfigSet::getInstance()->setGlobalConfParaS("repairUiHidePlatformFlag", "0");
    hub->updateUI();
    QVERIFY(!hub->getRepairUiHidePlatformFlag());
}

QTEST_MAIN(tst_QmlSignalProxy)
#include "tst_QmlSignalProxy.moc"
