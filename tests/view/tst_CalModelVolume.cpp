#include "../common/JobThreadGate.h"
#include "../common/QueuedJobEnds.h"
#include "../settings/support/SettingsFixture.h"
#include "common/PatientWaits.h"
#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "scene/CalModelVolume.h"
#include "scene/QmlSignalProxy.h"
#include "view/support/ViewScene.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <thread>

#include "supportmode/SupportSet.h"
#include <QtTest>

// The volume job measures closed meshes as placed, and the supports, and
// publishes both through the signal hub.
class tst_CalModelVolume : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void closedMeshVolume_data();
    void closedMeshVolume();
    void jobPublishesModelsAndSupports();
    void cancelledRunAnnouncesNothing();
    void runQueuedAgainLeavesTheFinishedOneItsAnnouncement();
    void groupDeletedWhileMeasuringIsNotRead();
    void measuresTheSceneAsItWasWhenQueued();

private:
    SettingsFixture fixture;
};

void tst_CalModelVolume::initTestCase()
{
    fixture.freshStore();
    QmlSignalProxy::getInstance();
}

void tst_CalModelVolume::init()
{
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    viewscene::clear();
}

void tst_CalModelVolume::closedMeshVolume_data()
{
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<QVector3D>("scale");
    QTest::addColumn<float>("turn");
    QTest::addColumn<double>("volume");
    QTest::newRow("cube") << QVector3D(20, 20, 20) << QVector3D(1, 1, 1) << 0.0f << 8000.0;
    QTest::newRow("box") << QVector3D(10, 20, 30) << QVector3D(1, 1, 1) << 0.0f << 6000.0;
    QTest::newRow("scaled") << QVector3D(20, 20, 20) << QVector3D(1.5, 1.5, 1.5) << 0.0f << 27000.0;
    QTest::newRow("turned") << QVector3D(10, 20, 30) << QVector3D(1, 1, 1) << 37.0f << 6000.0;
}

void tst_CalModelVolume::closedMeshVolume()
{
    QFETCH(QVector3D, size);
    QFETCH(QVector3D, scale);
    QFETCH(float, turn);
    QFETCH(double, volume);
    Model* model = viewscene::addBox(size);
    model->_m_scale = Vec3d(scale.x(), scale.y(), scale.z());
    if (turn != 0.0f) {
        model->addRotationStep(0, turn);
        model->rebuildRotationMatrix();
    }
    CalModelVolume* job = CalModelVolume::getInstance();
    // The scene's changes may have queued the same job on the job thread.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    job->captureScene();
    job->exec();
    QVERIFY(std::abs(job->measured().modelVolume - volume) <= volume * 1e-5);
    QCOMPARE(job->measured().supportVolume, 0.0f);
}

void tst_CalModelVolume::jobPublishesModelsAndSupports()
{
    Model* model = viewscene::addBox(QVector3D(10, 10, 10));
    viewscene::addSupportCube(model, 2);
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    QSignalSpy models(hub, &QmlSignalProxy::modelVolumeChanged);
    QSignalSpy supports(hub, &QmlSignalProxy::supportVolumeChanged);
    QSignalSpy prices(hub, &QmlSignalProxy::supportPriceChanged);
    CalModelVolume::getInstance()->queueMeasurement();
    // Building the scene may have queued runs of its own; the last one to
    // finish announces the whole scene.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    QTRY_COMPARE(hub->getSupportVolume(), 8.0f);
    QCOMPARE(hub->getModelVolume(), 1000.0f);
    QVERIFY(models.count() >= 1);
    QVERIFY(supports.count() >= 1);
    QCOMPARE(prices.count(), supports.count());
    QVERIFY(!CalModelVolume::getInstance()->running);
}

void tst_CalModelVolume::cancelledRunAnnouncesNothing()
{
    viewscene::addBox(QVector3D(10, 20, 30));
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    const float shownBefore = hub->getModelVolume();
    QSignalSpy models(hub, &QmlSignalProxy::modelVolumeChanged);
    CalModelVolume* job = CalModelVolume::getInstance();
    job->captureScene();
    job->cancelRequested = true;
    job->exec();
    emit job->doneSig(job);
    job->cancelRequested = false;
    QCOMPARE(models.count(), 0);
    QCOMPARE(hub->getModelVolume(), shownBefore);
}

// The scene changes again before the completion of a run reached the GUI
// thread: the next run is under way while that completion announces. The
// finished run's figures are announced, and the run under way stays running.
void tst_CalModelVolume::runQueuedAgainLeavesTheFinishedOneItsAnnouncement()
{
    viewscene::addBox(QVector3D(10, 20, 30));
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    JobSequence* sequence = JobSequence::getInstance();
    CalModelVolume* job = CalModelVolume::getInstance();
    QSemaphore finished, started, resume;
    int starts = 0; // job thread only
    auto onFinish = connect(sequence, &JobSequence::jobFinishedSig, this, [&](Job*) { finished.release(); },
                            Qt::DirectConnection);
    // The next run is held as it starts, running, while the finished run's
    // completion is still queued here.
    auto onStart = connect(sequence, &JobSequence::jobStartedSig, this,
                           [&](Job*) {
                               started.release();
                               if (++starts == 2)
                                   resume.acquire();
                           },
                           Qt::DirectConnection);
    job->queueMeasurement();
    QVERIFY(finished.tryAcquire(1, kPatientWaitMs));
    job->queueMeasurement();
    QVERIFY(started.tryAcquire(2, kPatientWaitMs));
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    hub->modelVolume = -1.0f;
    QSignalSpy models(hub, &QmlSignalProxy::modelVolumeChanged);
    QCoreApplication::sendPostedEvents(job);
    const int announcements = models.count();
    const float announced = hub->getModelVolume();
    const bool stillRunning = job->running;
    resume.release();
    QVERIFY(finished.tryAcquire(1, kPatientWaitMs));
    disconnect(onFinish);
    disconnect(onStart);
    QTRY_VERIFY(sequence->isIdle());
    QCOMPARE(announcements, 1);
    QCOMPARE(announced, 6000.0f);
    QVERIFY(stillRunning);
}

// The window deletes a support group while the job measures the scene: the
// job measures the copies taken when it was queued and reads no group (the
// address checker sees a read of a freed group otherwise).
void tst_CalModelVolume::groupDeletedWhileMeasuringIsNotRead()
{
    Model* model = viewscene::addBox(QVector3D(10, 10, 10));
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportSet* supports = SupportSet::getInstance();
    CalModelVolume* job = CalModelVolume::getInstance();
    for (int round = 0; round < 20; ++round) {
        for (int k = 0; k < 200; ++k)
            viewscene::addSupportCube(model, 1);
        job->captureScene();
        std::thread measuring([job] { job->exec(); });
        supports->deleteSupportGroupsOf(model->_m_id);
        measuring.join();
        QVERIFY(job->measuredWholeScene);
        QCOMPARE(job->measured().supportVolume, 200.0f);
    }
}

// The user scales a model while its measurement waits in the queue: the
// run measures the scene as it was when the measurement was asked for, and
// the next one, queued after the change, the scaled model.
void tst_CalModelVolume::measuresTheSceneAsItWasWhenQueued()
{
    Model* model = viewscene::addBox(QVector3D(10, 10, 10));
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    CalModelVolume* job = CalModelVolume::getInstance();
    QueuedJobEnds ends(job);
    JobThreadGate gate;
    auto openGate = qScopeGuard([&gate] { gate.open(); });
    QVERIFY(gate.close());
    job->queueMeasurement();
    model->_m_scale = Vec3d(2, 2, 2);
    openGate.dismiss();
    gate.open();
    QVERIFY(ends.wait(kPatientWaitMs));
    QVERIFY(std::abs(job->measured().modelVolume - 1000.0f) < 0.1f);
    job->queueMeasurement();
    QVERIFY(ends.wait(kPatientWaitMs));
    QVERIFY(std::abs(job->measured().modelVolume - 8000.0f) < 0.1f);
}

QTEST_MAIN(tst_CalModelVolume)
#include "tst_CalModelVolume.moc"
