#include <QtTest>

#include "autosupport/DetermineSupPnt.h"
#include "autosupport/DetermineSupPnt_determineLowPnts.h"
#include "core/Model.h"
#include "jobs/Job.h"
#include "support/OverhangModels.h"
#include "support/SupportPara.h"

using namespace OverhangModels;

class TestLowPointSearch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void denseClustersAreThinnedOut_data();
    void denseClustersAreThinnedOut();
    void gridTestNeedsCrossings();
    void meshTestRejectsWideFlatBottoms_data();
    void meshTestRejectsWideFlatBottoms();
    void cancelledSearchStartsNoTask();

private:
    Model* model = nullptr;
    DetermineSupPnt det;
};

void TestLowPointSearch::init()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = 100;
    para->supportMiddleDiameter = 1.0;
    para->autoSupportAngle = 45;
    model = makeModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    det.setup(model, false, nullptr);
}

void TestLowPointSearch::cleanup()
{
    det.invalidate();
    delete model;
    model = nullptr;
}

void TestLowPointSearch::denseClustersAreThinnedOut_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kept");
    QTest::newRow("ten in one bucket") << 10 << 10;
    QTest::newRow("eleven in one bucket") << 11 << 0;
}

void TestLowPointSearch::denseClustersAreThinnedOut()
{
    QFETCH(int, count);
    QFETCH(int, kept);
    DetermineSupPnt_determineLowPnts search(&det);
    QVector<QVector3D> candidates;
    for (int i = 0; i < count; ++i)
        candidates << QVector3D(5.5f, 5.5f, 0.09f * float(count - i));
    // One more bucket holds a single point far away, kept either way.
    candidates << QVector3D(1.5f, 1.5f, 0);
    search.thinCandidates(candidates);
    QCOMPARE(candidates.size(), kept + 1);
    for (int i = 1; i < kept; ++i)
        QVERIFY(candidates[i - 1].z() <= candidates[i].z());
}

void TestLowPointSearch::gridTestNeedsCrossings()
{
    DetermineSupPnt_determineLowPnts search(&det);
    // Beside the block the column is empty.
    QVERIFY(!search.isGridLowPoint(QVector3D(-0.45f, 5, 0)));
    // The flat bottom of the block does not rise around its points.
    QVERIFY(!search.isGridLowPoint(QVector3D(5, 5, 0)));
    // No crossing at the height of the point and nothing in the eight
    // neighbouring columns: accepted.
    DetermineSupPntData& d = det.data();
    const int c = d.grid->cellIndexOf(5, 5);
    for (int offset : d.neighbourOffsets)
        d.cell(c + offset).crossings.clear();
    QVERIFY(search.isGridLowPoint(QVector3D(5, 5, -100)));
}

void TestLowPointSearch::meshTestRejectsWideFlatBottoms_data()
{
    QTest::addColumn<bool>("spike");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("corner of a wide flat bottom") << false << false;
    QTest::newRow("tip of a narrow spike") << true << true;
}

void TestLowPointSearch::meshTestRejectsWideFlatBottoms()
{
    QFETCH(bool, spike);
    QFETCH(bool, accepted);
    QVector3D p(0, 0, 0);
    if (spike) {
        const SpikePlate plate = spikePlate({{{6, 6}, 2.0f}});
        det.invalidate();
        delete model;
        model = makeModel(plate.triangles);
        det.setup(model, false, nullptr);
        p = plate.tips.front();
    }
    DetermineSupPnt_determineLowPnts search(&det);
    QVector<QVector3D> buffer;
    QCOMPARE(search.meshTestAccepts(p, buffer), accepted);
}

void TestLowPointSearch::cancelledSearchStartsNoTask()
{
    Job job;
    job.cancelRequested = true;
    DetermineSupPnt_determineLowPnts search(&det);
    search.run(&job, 0, 100);
    QVERIFY(det.lowPoints().empty());
    QVERIFY(det.points().empty());
}

QTEST_MAIN(TestLowPointSearch)
#include "tst_LowPointSearch.moc"
