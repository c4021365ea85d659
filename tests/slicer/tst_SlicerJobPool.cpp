/*
 * Checks a pool's lookups by height, its list of workers and its table of layer heights. The
 * lookup tests fill layerStats by hand, so each expected figure follows from a few entries without
 * cutting a mesh.
 */
#include "slicer/LayerWalkInputs.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"

#include <QtTest>

class tst_SlicerJobPool : public QObject
{
    Q_OBJECT
private slots:
    void heightIndex_data();
    void heightIndex();
    void valuesByHeight();
    void reinitKeepsOnlyNewWorkers();
    void heightTableFollowsTheWalk();
};

namespace {

// Replaces the stats. A value of 4 gives areas 2 and 4 and thickness 40, so a result shows which
// list it came from.
void fill(SlicerJobPool& pool, std::initializer_list<std::pair<float, float>> entries)
{
    pool.layerStats.clear();
    for (const auto& [height, value] : entries) {
        LayerStats s;
        s.height = height;
        s.largestArea = {value / 2, value};
        s.largestThickness = {value * 10};
        pool.layerStats.push_back(s);
    }
}

} // namespace

void tst_SlicerJobPool::heightIndex_data()
{
    QTest::addColumn<float>("z");
    QTest::addColumn<int>("index");
    // The index is that of the last entry at or below z: 0.12 lies between 0.1 and 0.15 and gives
    // 1.
    QTest::newRow("below") << 0.01f << -1;
    QTest::newRow("first") << 0.05f << 0;
    QTest::newRow("between") << 0.12f << 1;
    QTest::newRow("above") << 0.5f << 2;
}

void tst_SlicerJobPool::heightIndex()
{
    QFETCH(float, z);
    QFETCH(int, index);
    SlicerJobPool pool;
    QCOMPARE(pool.heightIndexAt(z), -1);
    fill(pool, {{0.05f, 1}, {0.1f, 2}, {0.15f, 3}});
    QCOMPARE(pool.heightIndexAt(z), index);
}

void tst_SlicerJobPool::valuesByHeight()
{
    SlicerJobPool pool;
    QCOMPARE(pool.interpolatedValueAt(1.0f), 0.0f);
    fill(pool, {{1.0f, 2}, {2.0f, 4}});
    QCOMPARE(pool.interpolatedValueAt(1.5f), 3.0f);
    QCOMPARE(pool.interpolatedValueAt(1.0f), 2.0f);
    QCOMPARE(pool.interpolatedValueAt(0.5f), 2.0f);
    QCOMPARE(pool.interpolatedValueAt(9.0f), 4.0f);
    // These lookups don't interpolate: 2.5 takes the entry at 2.0, whose thickness is 4 x 10.
    // Below the first entry they give 0, where interpolatedValueAt holds the first value.
    QCOMPARE(pool.maxFirstValueAt(1.2f), 2.0f);
    QCOMPARE(pool.maxSecondValueAt(2.5f), 40.0f);
    QCOMPARE(pool.maxFirstValueAt(0.5f), 0.0f);
}

void tst_SlicerJobPool::reinitKeepsOnlyNewWorkers()
{
    SlicerJobPool pool;
    SlicerJob main(&pool);
    pool.init(5, main);
    // A second init replaces the five workers instead of adding to them.
    pool.init(3, main);
    QCOMPARE(int(pool.workers.size()), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pool.workers[size_t(i)]->workerIndex(), i);
    pool.clear();
    QVERIFY(pool.workers.empty());
}

void tst_SlicerJobPool::heightTableFollowsTheWalk()
{
    auto in = std::make_shared<LayerWalkInputs>();
    in->profiles[QString()].layerHeight = 0.25;
    in->buildHeight = 100;
    LayerWalkModel model;
    model.top = 1.0f;
    in->models.push_back(model);
    SlicerJobPool pool;
    pool.buildHeightTable(in);
    // The table ends at the model's top, not the build height. Multiples of 0.25 are exact in
    // binary, so they compare exactly.
    QCOMPARE(pool.heights, std::vector<double>({0.0, 0.25, 0.5, 0.75, 1.0}));
}

QTEST_MAIN(tst_SlicerJobPool)
#include "tst_SlicerJobPool.moc"
