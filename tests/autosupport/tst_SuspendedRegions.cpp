#include <QtTest>

#include <cmath>

#include "common/TypedMoves.h"
#include "autosupport/DetectSuspendJob.h"
#include "autosupport/DetectSuspendOp.h"
#include "autosupport/DetermineSupPnt.h"
#include "core/DebugLineList.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/PathUtils.h"
#include "jobs/JobSequence.h"
#include "jobs/OperationRecord.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"
#include "scene/CurrentModelPara.h"
#include "support/PlateModels.h"
#include "support/SceneJobs.h"
#include "support/SupportPara.h"

using MeshGenerators::TriangleList;
using PlateModels::box;
using PlateModels::joined;

namespace {

struct Expected
{
    float z;
    double area;
    double relativeTolerance;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Expected>)

class TestSuspendedRegions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void regionsFoundOnceEach_data();
    void regionsFoundOnceEach();
    void outlineIsDrawnWidenedAtItsHeight();
    void scanLeavesTheModelsCornerOrderAlone();
    void walkStopsAtPrinterHeightAndOnCancel_data();
    void walkStopsAtPrinterHeightAndOnCancel();
    void nextRequestIsTakenOnceTheDetectionIsDone();
    void typedMoveWhileTheDetectionRuns();

private:
    std::vector<SuspendedRegion> detect(const TriangleList& triangles);
    Model* model = nullptr;
    DetermineSupPnt* determination = nullptr;
    DetectSuspendJob* job = nullptr;
};

void TestSuspendedRegions::init()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = 100;
    para->supportMiddleDiameter = 1.0;
    para->autoSupportAngle = 45;
    para->supportTipUpDiameter = 0.4;
    para->supportLengthMin = 1.0;
    CurrentMachinePara::getInstance()->machineHeight = 200;
    DebugLineList::getInstance()->clear();
    job = new DetectSuspendJob(nullptr);
    determination = new DetermineSupPnt();
}

void TestSuspendedRegions::cleanup()
{
    delete job;
    delete determination;
    delete model;
    model = nullptr;
}

std::vector<SuspendedRegion> TestSuspendedRegions::detect(const TriangleList& triangles)
{
    model = OverhangModels::makeModel(triangles);
    determination->determine(model, false, nullptr, 0, 50);
    job->scanLayers(model, *determination);
    return job->regions;
}

void TestSuspendedRegions::regionsFoundOnceEach_data()
{
    QTest::addColumn<TriangleList>("triangles");
    QTest::addColumn<QVector<Expected>>("expected");

    const double sphereRing = M_PI * (2 * 5.0 * 0.1 - 0.1 * 0.1);
    // The first layer lies in a flat bottom's own plane and cuts nothing of
    // it: a flat bottom begins at the next layer, 0.1 up.
    QTest::newRow("floating ledge beside a block")
        << joined({box({0, 0, 0}, {4, 4, 3}), box({6, 0, 5.05f}, {10, 4, 6})})
        << QVector<Expected>{{0.1f, 16.0, 1e-4}, {5.1f, 16.0, 1e-4}};
    QTest::newRow("sphere's bottom")
        << MeshGenerators::sphere(5, 48, 96, {0, 0, 5})
        << QVector<Expected>{{0.1f, sphereRing, 0.03}};
    QTest::newRow("bridge: two feet, not the span")
        << joined({box({0, 0, 0}, {2, 2, 6}), box({8, 0, 0}, {10, 2, 6}), box({0, 0, 6}, {10, 2, 7})})
        << QVector<Expected>{{0.1f, 4.0, 1e-4}, {0.1f, 4.0, 1e-4}};
    // The sheet lies between two layers, so no layer cuts it; the slab's
    // first layer samples it under its cells and is not suspended.
    QTest::newRow("slab over a sheet the layers miss")
        << joined({box({0, 0, 0}, {2, 2, 1}), box({4, 0, 3.085f}, {8, 4, 3.095f}), box({4, 0, 3.15f}, {8, 4, 4})})
        << QVector<Expected>{{0.1f, 4.0, 1e-4}};
}

void TestSuspendedRegions::regionsFoundOnceEach()
{
    QFETCH(TriangleList, triangles);
    QFETCH(QVector<Expected>, expected);

    const std::vector<SuspendedRegion> found = detect(triangles);
    QString list;
    for (const SuspendedRegion& r : found)
        list += QStringLiteral(" (z %1, area %2)").arg(double(r.z)).arg(r.area);
    QVERIFY2(found.size() == size_t(expected.size()), qPrintable(list));
    for (int i = 0; i < expected.size(); ++i) {
        const SuspendedRegion& r = found[size_t(i)];
        QVERIFY2(std::fabs(r.z - expected[i].z) < 1e-4f, qPrintable(list));
        QVERIFY2(std::fabs(r.area - expected[i].area) <= expected[i].relativeTolerance * expected[i].area,
                 qPrintable(list));
    }
}

// The layers are cut from a copy of the mesh: preparing the cut reorders each
// triangle's corners, and the renderer walks the live index lists without
// the model's lock.
void TestSuspendedRegions::scanLeavesTheModelsCornerOrderAlone()
{
    model = OverhangModels::makeModel(MeshGenerators::sphere(5, 48, 96, {0, 0, 5}));
    determination->determine(model, false, nullptr, 0, 50);
    QVector<QVector<uint32_t>> before;
    for (const MeshElement* element : qAsConst(model->_m_mesh.elements))
        before << element->_m_indexDat;
    job->scanLayers(model, *determination);
    QCOMPARE(job->regions.size(), size_t(1));
    QVector<QVector<uint32_t>> after;
    for (const MeshElement* element : qAsConst(model->_m_mesh.elements))
        after << element->_m_indexDat;
    QVERIFY(after == before);
}

void TestSuspendedRegions::outlineIsDrawnWidenedAtItsHeight()
{
    model = OverhangModels::makeModel(joined({box({0, 0, 0}, {4, 4, 3}), box({6, 0, 5.05f}, {10, 4, 6})}));
    model->_m_position = QVector3D(20, 30, 0);
    model->_m_lift = 2;
    job->modelOffset = QVector3D(20, 30, 2);
    determination->determine(model, false, nullptr, 0, 50);
    job->scanLayers(model, *determination);
    QCOMPARE(job->regions.size(), size_t(2));

    // The slab's outline: 0.02 outside its 4 x 4 contour.
    const SuspendedRegion& slab = job->regions[1];
    const double widened = printerHelper::polygonArea(slab.outline);
    QVERIFY2(widened > 16.0 + 16 * 0.02 * 0.9 && widened < 16.0 + 16 * 0.02 * 1.1 + 0.01, qPrintable(QString::number(widened)));

    int white = 0;
    int green = 0;
    for (const DebugLineList::Strip& s : DebugLineList::getInstance()->strips()) {
        QCOMPARE(s.points.size(), 2);
        if (s.value == 0xFFFFFF) {
            ++white;
            // Every outline edge stands at its region's height, moved with the model.
            const bool atSlab = std::fabs(s.points[0].z() - (5.1f + 2)) < 1e-4f;
            const bool atBlock = std::fabs(s.points[0].z() - (0.1f + 2)) < 1e-4f;
            QVERIFY(atSlab || atBlock);
            QVERIFY(s.points[0].x() > 20 - 0.1f && s.points[0].x() < 30 + 0.1f);
        } else {
            QCOMPARE(s.value, 0x00FF00);
            ++green;
            // A marker hangs 0.1 long under its cell, from 0.11 under the layer.
            QCOMPARE(s.points[0].z() - s.points[1].z(), 0.1f);
        }
    }
    QVERIFY(white >= 8);
    QVERIFY(green > 0);
}

void TestSuspendedRegions::walkStopsAtPrinterHeightAndOnCancel_data()
{
    QTest::addColumn<double>("machineHeight");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("regions");
    QTest::newRow("printer taller than the model") << 200.0 << false << 2;
    QTest::newRow("printer lower than the ledge") << 4.0 << false << 1;
    QTest::newRow("cancelled") << 200.0 << true << 0;
}

void TestSuspendedRegions::walkStopsAtPrinterHeightAndOnCancel()
{
    QFETCH(double, machineHeight);
    QFETCH(bool, cancelled);
    QFETCH(int, regions);
    CurrentMachinePara::getInstance()->machineHeight = machineHeight;
    job->cancelRequested = cancelled;
    QCOMPARE(int(detect(joined({box({0, 0, 0}, {4, 4, 3}), box({6, 0, 5.05f}, {10, 4, 6})})).size()), regions);
}

void TestSuspendedRegions::nextRequestIsTakenOnceTheDetectionIsDone()
{
    DetectSuspendOp* op = DetectSuspendOp::getInstance();
    OperationRecord record;
    op->redo(record);
    QVERIFY(!op->gatherOperation(record, QStringLiteral("complete"), QString()));
    // Wait without an event loop: the job's done call stays queued for this
    // thread, and its deferred deletion is not delivered at all.
    QDeadlineTimer deadline(60000);
    while (!JobSequence::getInstance()->isIdle() && !deadline.hasExpired())
        QThread::msleep(5);
    QVERIFY(JobSequence::getInstance()->isIdle());
    QCoreApplication::sendPostedEvents();
    // The job object still exists; the user's next click must run all the same.
    QVERIFY(op->gatherOperation(record, QStringLiteral("complete"), QString()));
}

// The user may type a new position for a model while the plate is searched
// for suspended areas; the job reads each model's place to draw them.
void TestSuspendedRegions::typedMoveWhileTheDetectionRuns()
{
    Model* moved = SceneJobs::addToScene(joined({box({0, 0, 0}, {4, 4, 3}), box({6, 0, 5.05f}, {10, 4, 6})}),
                                         QVector3D(20, 10, 0));
    WindowOpPara::getInstance()->currentModel = moved;
    CurrentModelPara::getInstance()->updateCurrentModel(moved);
    // The moves go on through the layout that the detection's outcome starts,
    // a job of its own that reads the models' places too.
    TypedMoves typing("x", 20, 25);
    ToolsProxy::getInstance()->doOperation("detectSuspend", "detect", QString(), false);
    typing.start();
    QVERIFY(SceneJobs::settle());
    typing.stop();
    CurrentModelPara::getInstance()->forgetShownModel();
    WindowOpPara::getInstance()->currentModel = nullptr;
    SceneJobs::clearScene();
    if (typing.count() == 0)
        QSKIP("No move came while the detection ran");
}

QTEST_MAIN(TestSuspendedRegions)
#include "tst_SuspendedRegions.moc"
