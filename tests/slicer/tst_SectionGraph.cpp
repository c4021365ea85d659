#include "slicer/SectionGraph.h"

#include <QtTest>

#include <random>
#include <set>
#include <vector>

// A section's triangles added at once must build the graph that adding them
// one by one builds: the same points in the same order, the same edges with
// the same normals, in every list's order. Both keep the first point met on
// each grid cell, in the order the cells are first met.
class tst_SectionGraph : public QObject
{
    Q_OBJECT
private slots:
    void queuedTrianglesBuildTheGraphOfSingleOnes_data();
    void queuedTrianglesBuildTheGraphOfSingleOnes();
    void sectionsOfChangingSizeInOneGraph();
    void pointsMergedInBulkAreFoundByLaterAdds_data();
    void pointsMergedInBulkAreFoundByLaterAdds();
};

namespace {

struct Triangle
{
    QVector2D cut[3];
    int count;
    QVector3D normal;
};

// Cut points on and beside the merge grid's lines (1/300 mm), many shared
// by several triangles, some triangles with all points in one cell, and
// pairs of faces with opposite normals on one edge.
std::vector<Triangle> section(int seed, float spread, float origin, int count = 5000)
{
    std::mt19937 random{uint32_t(seed)};
    std::uniform_int_distribution<int> cell(-40, 40);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<QVector2D> pool;
    for (int i = 0; i < 300; ++i) {
        const float x = origin + spread * float(cell(random)) / 300.0f;
        const float y = origin + spread * float(cell(random)) / 300.0f;
        const float nudge = pick(random) < 3 ? 1e-6f * float(pick(random) - 5) : 0.0f;
        pool.emplace_back(x + nudge, y - nudge);
    }
    std::uniform_int_distribution<size_t> from(0, pool.size() - 1);
    std::vector<Triangle> triangles;
    for (int i = 0; i < count; ++i) {
        Triangle t{{pool[from(random)], pool[from(random)], pool[from(random)]},
                   pick(random) < 2 ? 3 : 2,
                   QVector3D(float(pick(random) - 5), float(pick(random) - 4), float(pick(random)) / 10.0f)};
        if (pick(random) == 0)
            t.cut[1] = t.cut[0];
        triangles.push_back(t);
        if (pick(random) == 0)
            triangles.push_back({{t.cut[1], t.cut[0], t.cut[2]}, t.count, -t.normal});
    }
    return triangles;
}

// Triangles whose cut points (about 2.4 a triangle with the repeated
// faces) are more than the 65535 a section's own table numbers.
constexpr int pastTheTable = 40000;

void compareGraphs(const SectionGraph& a, const SectionGraph& b)
{
    QCOMPARE(a.points, b.points);
    for (size_t i = 0; i < a.points.size(); ++i) {
        QCOMPARE(a.adjacency[i].size(), b.adjacency[i].size());
        for (size_t k = 0; k < a.adjacency[i].size(); ++k) {
            QCOMPARE(a.adjacency[i][k].first, b.adjacency[i][k].first);
            QCOMPARE(a.adjacency[i][k].second, b.adjacency[i][k].second);
        }
    }
}

// The first of the points on each 1/300 mm grid cell, in the order the
// cells are first met.
std::vector<QVector2D> firstPointPerCell(const std::vector<QVector2D>& met)
{
    std::set<std::pair<int, int>> cells;
    std::vector<QVector2D> first;
    for (const QVector2D& p : met)
        if (cells.insert({int(double(p.x()) * 300.0), int(double(p.y()) * 300.0)}).second)
            first.push_back(p);
    return first;
}

} // namespace

void tst_SectionGraph::queuedTrianglesBuildTheGraphOfSingleOnes_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<float>("spread");
    QTest::addColumn<float>("origin");
    QTest::addColumn<bool>("startWithPoint");
    // Whether the queue is told first how many triangles come, so that a
    // small section goes straight into the graph.
    QTest::addColumn<bool>("announced");
    for (int seed = 1; seed <= 6; ++seed) {
        const QByteArray s = QByteArray::number(seed);
        QTest::newRow("fine, seed " + s) << seed << 1.0f << 0.0f << false << false;
        QTest::newRow("coarse, off the origin, seed " + s) << seed << 900.0f << -123.4f << false << false;
        // Keys spanning more than 32 bits together.
        QTest::newRow("wide span, seed " + s) << seed << 70000.0f << 0.0f << false << false;
        QTest::newRow("graph not empty, seed " + s) << seed << 1.0f << 0.0f << true << false;
        QTest::newRow("small section, seed " + s) << seed << 1.0f << 0.0f << false << false;
        QTest::newRow("fine, announced, seed " + s) << seed << 1.0f << 0.0f << false << true;
        QTest::newRow("graph not empty, announced, seed " + s) << seed << 1.0f << 0.0f << true << true;
        QTest::newRow("small section, announced, seed " + s) << seed << 1.0f << 0.0f << false << true;
    }
    // More points than the table sized for a section can number: merged
    // by buckets.
    for (int seed = 1; seed <= 2; ++seed)
        QTest::newRow("past the table, seed " + QByteArray::number(seed)) << seed << 1.0f << 0.0f << false << false;
}

void tst_SectionGraph::queuedTrianglesBuildTheGraphOfSingleOnes()
{
    QFETCH(int, seed);
    QFETCH(float, spread);
    QFETCH(float, origin);
    QFETCH(bool, startWithPoint);
    QFETCH(bool, announced);
    const QByteArray tag(QTest::currentDataTag());
    const int count = tag.startsWith("small") ? 300 : tag.startsWith("past the table") ? pastTheTable : 5000;
    const std::vector<Triangle> triangles = section(seed, spread, origin, count);
    SectionGraph single, queued;
    // Two sections after each other: the second starts from a cleared graph
    // whose lists keep their memory.
    for (int round = 0; round < 2; ++round) {
        single.clear();
        queued.clear();
        std::vector<QVector2D> met;
        if (startWithPoint) {
            single.add(triangles[5].cut[1]);
            queued.add(triangles[5].cut[1]);
            met.push_back(triangles[5].cut[1]);
        }
        if (announced)
            queued.beginQueue(triangles.size() - size_t(round));
        for (size_t i = size_t(round); i < triangles.size(); ++i) {
            single.addTriangle(triangles[i].cut, triangles[i].count, triangles[i].normal);
            queued.queueTriangle(triangles[i].cut, triangles[i].count, triangles[i].normal);
            met.insert(met.end(), triangles[i].cut, triangles[i].cut + triangles[i].count);
        }
        queued.addQueuedTriangles();
        compareGraphs(single, queued);
        QCOMPARE(queued.points, firstPointPerCell(met));
    }
}

// A graph kept from layer to layer meets small and large sections in turn:
// the cells a larger one left behind must not be taken for a smaller one's.
void tst_SectionGraph::sectionsOfChangingSizeInOneGraph()
{
    SectionGraph queued;
    int seed = 20;
    // 20000 (about 48000 points) is near the most a section merged through
    // its own table has: the largest such table. The section past the
    // table is merged by buckets between the others.
    for (int count : {40, 1500, 300, 20000, 1500, pastTheTable, 3000, 40}) {
        const std::vector<Triangle> triangles = section(++seed, 1.0f, 0.0f, count);
        SectionGraph single;
        queued.clear();
        std::vector<QVector2D> met;
        for (const Triangle& t : triangles) {
            single.addTriangle(t.cut, t.count, t.normal);
            queued.queueTriangle(t.cut, t.count, t.normal);
            met.insert(met.end(), t.cut, t.cut + t.count);
        }
        queued.addQueuedTriangles();
        compareGraphs(single, queued);
        QCOMPARE(queued.points, firstPointPerCell(met));
    }
}

void tst_SectionGraph::pointsMergedInBulkAreFoundByLaterAdds_data()
{
    QTest::addColumn<int>("count");
    // Merged by buckets, and through the table sized for the section.
    QTest::newRow("past the table") << pastTheTable;
    QTest::newRow("large section") << 5000;
    QTest::newRow("small section") << 300;
}

void tst_SectionGraph::pointsMergedInBulkAreFoundByLaterAdds()
{
    QFETCH(int, count);
    const std::vector<Triangle> triangles = section(7, 1.0f, 0.0f, count);
    SectionGraph single, queued;
    for (const Triangle& t : triangles) {
        single.addTriangle(t.cut, t.count, t.normal);
        queued.queueTriangle(t.cut, t.count, t.normal);
    }
    queued.addQueuedTriangles();
    const std::vector<Triangle> more = section(8, 1.0f, 0.0f, count);
    for (const Triangle& t : more) {
        single.addTriangle(t.cut, t.count, t.normal);
        queued.addTriangle(t.cut, t.count, t.normal);
    }
    compareGraphs(single, queued);
}

QTEST_APPLESS_MAIN(tst_SectionGraph)
#include "tst_SectionGraph.moc"
