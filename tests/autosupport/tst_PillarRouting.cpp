/*
 * Checks pillar routing at two depths: the neighbour graph alone, fed with hand-made positions,
 * and the first pass of an engine prepared on a real model, whose results are read back from the
 * context's tree items and the plans. Both tests take their cases from the _data function of the
 * same name. init() sets the parameters before each row, since the second test derives its spacing
 * from the support diameter, and cleanup() empties the scene that preparedEngine() fills.
 */
#include <QtTest>

#include <cmath>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/MainSupTreeData.h"
#include "autosupport/PillarGraph.h"
#include "autosupport/zqAddSupport.h"
#include "geometry/DelaunayTriangulate.h"
#include "support/AutoSupportScene.h"
#include "support/SupportTestKit.h"

using namespace AutoSupportScene;

// The neighbour graph of pillar positions and the first routing pass:
// pillars in straight rows hang on their row neighbours.
class TestPillarRouting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void graphAndChains_data();
    void graphAndChains();
    void rowsOfPillarsAreHung_data();
    void rowsOfPillarsAreHung();

private:
    zqAddSupport* preparedEngine();
    Model* model = nullptr;
};

void TestPillarRouting::init()
{
    useTypicalParameters();
}

void TestPillarRouting::cleanup()
{
    SupportTestKit::clearScene();
    model = nullptr;
}

// Both preprocess() and refresh() have run when the engine is handed out, so a caller can read
// context() and its baseZ at once. The cast is unchecked: it holds only while the group's engine
// really is a zqAddSupport.
zqAddSupport* TestPillarRouting::preparedEngine()
{
    // The model stands far from the pillars, so that no strut meets it.
    model = addModel(OverhangModels::tShape(), 0.0f);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->engine->preprocess(model->_m_id, nullptr);
    group->engine->refresh(model->_m_id);
    return static_cast<zqAddSupport*>(group->engine);
}

void TestPillarRouting::graphAndChains_data()
{
    QTest::addColumn<QVector<QVector2D>>("positions");
    QTest::addColumn<float>("reach");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("longestChain");
    QVector<QVector2D> row;
    for (int i = 0; i < 5; ++i)
        row << QVector2D(float(i), 0);
    QTest::newRow("one straight line has no triangle") << row << 10.0f << 0 << 0;
    QVector<QVector2D> rows = row;
    for (int i = 0; i < 5; ++i)
        rows << QVector2D(float(i) + 0.5f, 3);
    // Ten points give 4 edges along each row and 9 between the rows, 17 in all. The slanted ones
    // are about 3.04 long, beyond the reach of 2, so only the rows with their spacing of 1 form
    // chains, five pillars long.
    QTest::newRow("two rows: chains along them") << rows << 2.0f << 17 << 5;
    // The reach limits the chains, not the graph: the 17 edges stay, but none is as short as 0.9.
    QTest::newRow("reach shorter than the spacing") << rows << 0.9f << 17 << 0;
    // Three distinct spots make one triangle of 3 edges. All are within reach, yet no chain is
    // expected: two pillars alone are not a row.
    QVector<QVector2D> shared{{0, 0}, {0.001f, 0}, {3, 0}, {0, 3}};
    // 0 and 1 fall on one triangulator point: only 1 gets neighbours.
    QTest::newRow("coinciding pillars") << shared << 10.0f << 3 << 0;
}

void TestPillarRouting::graphAndChains()
{
    QFETCH(QVector<QVector2D>, positions);
    QFETCH(float, reach);
    QFETCH(int, edges);
    QFETCH(int, longestChain);
    DelaunayTriangulate triangulator(200.0f);
    PillarGraph graph;
    graph.build(triangulator, std::vector<QVector2D>(positions.begin(), positions.end()));
    int count = 0;
    for (size_t k = 0; k < graph.neighbours.size(); ++k) {
        QCOMPARE(graph.neighbours[k].size(), graph.directions[k].size());
        for (size_t j = 0; j < graph.neighbours[k].size(); ++j) {
            const int m = graph.neighbours[k][j];
            const QVector2D expected = (positions[m] - positions[int(k)]).normalized();
            QVERIFY((graph.directions[k][j] - expected).length() < 1e-4f);
            // An edge is listed at both its ends, so it counts only from the lower index: 1 to 3
            // counts, 3 to 1 does not.
            count += m > int(k) ? 1 : 0;
        }
    }
    QCOMPARE(count, edges);
    if (QTest::currentDataTag() == QLatin1String("coinciding pillars"))
        QVERIFY(graph.neighbours[0].empty() && !graph.neighbours[1].empty());
    std::unordered_set<uint64_t> used;
    const auto chains = graph.findStraightChains(reach, used);
    QCOMPARE(chains.empty() ? 0 : int(chains.front().size()), longestChain);
    for (size_t i = 1; i < chains.size(); ++i)
        QVERIFY(chains[i - 1].size() >= chains[i].size());
}

void TestPillarRouting::rowsOfPillarsAreHung_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<bool>("hung");
    QTest::newRow("tall pillars") << 20.0f << true;
    QTest::newRow("pillars too short for a joint") << 3.0f << false;
}

void TestPillarRouting::rowsOfPillarsAreHung()
{
    QFETCH(float, height);
    QFETCH(bool, hung);
    zqAddSupport* engine = preparedEngine();
    AddSupportCtx& ctx = engine->context();
    const float D = float(SupportPara::getInstance()->supportMiddleDiameter);
    // Two rows of pillar tops 2 D apart, finished tips straight above them.
    zqAddSupport::Points points;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 6; ++i) {
            AutoSupPnt p;
            // With D = 1 the first row stands at x = 60, 62 up to 70, the second at 61, 63 up to
            // 71 and 6 further in y.
            p.tipEnd = p.foot = QVector3D(60.0f + 2.0f * D * i + row * D, 60.0f + row * 6.0f * D, ctx.baseZ + height);
            p.state = SupPntToBase;
            points.push_back(p);
        }
    zqAddSupport::Plans plans;
    // False is expected whether or not pillars get hung; the outcome is in the point states, the
    // tree items and the plans.
    QVERIFY(!engine->routeMainPillars(points, plans));
    QCOMPARE(int(ctx.pointTreeItems.size()), int(points.size()));
    for (const AutoSupPnt& p : points)
        QCOMPARE(int(p.state), int(SupPntHandled));
    int hungCount = 0;
    for (QuadTreeDataBase* item : ctx.pointTreeItems) {
        const auto* r = static_cast<MainSupTreeData*>(item);
        if (r->state != PillarHung) {
            QCOMPARE(int(r->state), int(PillarStanding));
            continue;
        }
        ++hungCount;
        // Its joint ball, and two 45-degree struts from the joint down.
        const QVector3D joint(r->pos, r->lowZ);
        int balls = 0, struts = 0;
        for (const SupPartPlan& plan : plans) {
            if (plan.kind == SupPartPlan::JointBall && (plan.start - joint).length() < 1e-4f)
                ++balls;
            if (plan.kind == SupPartPlan::Strut && (plan.start - joint).length() < 1e-4f) {
                ++struts;
                const float drop = joint.z() - plan.end.z();
                // At 45 degrees the drop equals the sideways run: a strut from z = 10 that reaches
                // 2 sideways ends at z = 8.
                QVERIFY(std::fabs(drop - (plan.end.toVector2D() - r->pos).length()) < 1e-3f);
            }
        }
        QCOMPARE(balls, 1);
        QCOMPARE(struts, 2);
        QVERIFY(r->lowZ < r->topZ);
    }
    QCOMPARE(hungCount > 0, hung);
}

QTEST_MAIN(TestPillarRouting)
#include "tst_PillarRouting.moc"
