/*
 * Checks single spatial queries of DetermineSupPnt against two flat slabs whose heights are known
 * in advance. Before each test init() builds the model and sets up the shared det on it; the tests
 * then call the queries on det directly, without running a determination, and cleanup()
 * invalidates det before the model is deleted.
 */
#include <QtTest>

#include "autosupport/DetermineSupPnt.h"
#include "core/Model.h"
#include "support/OverhangModels.h"
#include "support/SupportPara.h"

using namespace OverhangModels;

namespace {

// A floor slab 2 thick and, 4 above it, a roof slab of the same size.
TriangleList floorAndRoof()
{
    TriangleList t = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    for (QVector3D& v : t)
        v.setZ(v.z() * 0.2f);
    // Copied only after the flattening, so the roof is 2 thick as well. Raised by 6 it spans z 6
    // to 8, which leaves the gap from 2 to 6 that the tests below aim at.
    TriangleList roof = t;
    for (QVector3D& v : roof)
        v.setZ(v.z() + 6.0f);
    t.insert(t.end(), roof.begin(), roof.end());
    return t;
}

} // namespace

class TestSupPntGridQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void landingPointsUnderTheRoof_data();
    void landingPointsUnderTheRoof();
    void locateCrossing();
    void freeColumns();
    void escapePoint();

private:
    Model* model = nullptr;
    DetermineSupPnt det;
};

// Qt Test runs this before each test function and each data row, so every row starts on a model of
// its own.
void TestSupPntGridQueries::init()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportDensity = 100;
    para->supportMiddleDiameter = 1.0;
    para->autoSupportAngle = 45;
    model = makeModel(floorAndRoof());
    det.setup(model, false, nullptr);
}

void TestSupPntGridQueries::cleanup()
{
    det.invalidate();
    delete model;
    model = nullptr;
}

void TestSupPntGridQueries::landingPointsUnderTheRoof_data()
{
    QTest::addColumn<float>("zMax");
    QTest::addColumn<bool>("found");
    QTest::newRow("from the gap") << 5.9f << true;
    QTest::newRow("from inside the roof") << 7.0f << false;
}

void TestSupPntGridQueries::landingPointsUnderTheRoof()
{
    QFETCH(float, zMax);
    QFETCH(bool, found);
    std::vector<std::pair<QVector3D, QVector3D>> landing;
    // From 5.9, in the gap, the floor's top at z 2 is found. 7.0 lies inside the roof, so nothing
    // may be returned; the loop over the points then checks nothing, but the marks are still
    // compared.
    det.collectLandingPoints(QVector2D(5, 5), 1.0f, zMax, 1.0f, landing);
    QCOMPARE(!landing.empty(), found);
    for (const auto& l : landing) {
        QCOMPARE(l.first.z(), 2.0f);
        QCOMPARE(l.second, QVector3D(0, 0, 1));
        QVERIFY((l.first.toVector2D() - QVector2D(5, 5)).length() <= 1.0f);
    }
    // Every mark is back at rest.
    for (const SupPntCell& cell : det.grid()->cells) {
        QVERIFY(!cell.inWindow);
        for (const SupPntCrossing& c : cell.crossings)
            QCOMPARE(int(c.mark), 0);
    }
}

void TestSupPntGridQueries::locateCrossing()
{
    int cell = -1, index = -1;
    // Height 7 is midway between the roof's underside at 6 and its top at 8, and the crossing
    // expected is the top one. The second point, at x 500, is far outside the model and must be
    // refused.
    QVERIFY(det.locateCrossing(QVector3D(5, 5, 7), cell, index));
    QCOMPARE(int(det.grid()->cells[size_t(cell)].crossings[size_t(index)].kind), int(Topside));
    QVERIFY(!det.locateCrossing(QVector3D(500, 5, 7), cell, index));
}

void TestSupPntGridQueries::freeColumns()
{
    std::vector<QVector2D> out;
    // Inside the floor every column of the window is blocked.
    det.findFreeColumns(QVector3D(5, 5, 1), {}, 1.0f, 3, out);
    QVERIFY(out.empty());
    // Below the model nothing is: one block, close to the point.
    det.findFreeColumns(QVector3D(5, 5, -1), {QVector2D(0.01f, 0)}, 1.0f, 3, out);
    QCOMPARE(out.size(), size_t(1));
    QVERIFY((out.front() - QVector2D(5, 5)).length() < 0.2f);
}

void TestSupPntGridQueries::escapePoint()
{
    std::vector<QVector2D> out;
    det.findEscapePoint(QVector3D(9.5f, 5, -0.5f), QVector2D(1, 0), 0.1f, 5.0f, -100.0f, out);
    QCOMPARE(out.size(), size_t(1));
    QVERIFY(out.front().x() > 10.0f);
    // Only the last argument differs from the call before: -100 lies below the start at z -0.5,
    // while 0 lies above it. As out still holds the first result, this also checks that the query
    // empties it.
    det.findEscapePoint(QVector3D(9.5f, 5, -0.5f), QVector2D(1, 0), 0.1f, 5.0f, 0.0f, out);
    QVERIFY(out.empty());
    // Walking down from the gap into the floor meets material.
    det.findEscapePoint(QVector3D(5, 5, 5), QVector2D(1, 0), 0.1f, 5.0f, -100.0f, out);
    QVERIFY(out.empty());
}

QTEST_MAIN(TestSupPntGridQueries)
#include "tst_SupPntGridQueries.moc"
