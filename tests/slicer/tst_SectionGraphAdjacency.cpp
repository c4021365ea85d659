#include "slicer/SectionGraphAdjacency.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

// The ways on of a section's points, kept in each point's own place until
// they outgrow it, must read back as plain lists would: every way in the
// order it was added, removals keeping the rest in order, and nothing left
// from an earlier section once the lists are cleared and used again.
class tst_SectionGraphAdjacency : public QObject
{
    Q_OBJECT
private slots:
    void readsBackAsPlainLists_data();
    void readsBackAsPlainLists();
};

namespace {

using Edge = SectionGraphAdjacency::Edge;
using Plain = std::vector<std::vector<Edge>>;

void compare(const SectionGraphAdjacency& adjacency, const Plain& plain)
{
    for (size_t p = 0; p < plain.size(); ++p) {
        const SectionGraphAdjacency::Neighbours ways = adjacency[p];
        QCOMPARE(ways.size(), plain[p].size());
        QCOMPARE(ways.empty(), plain[p].empty());
        size_t k = 0;
        for (const Edge& e : ways) {
            QCOMPARE(e.first, plain[p][k].first);
            QCOMPARE(e.second, plain[p][k].second);
            ++k;
        }
    }
}

} // namespace

void tst_SectionGraphAdjacency::readsBackAsPlainLists_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("mostWays");
    // Two ways a point (all in place), a few more (some lists of their
    // own), many more on few points (long lists, removals in them).
    QTest::newRow("in place") << 1 << 200 << 2;
    QTest::newRow("some outgrow") << 2 << 200 << 5;
    QTest::newRow("long lists") << 3 << 12 << 40;
}

void tst_SectionGraphAdjacency::readsBackAsPlainLists()
{
    QFETCH(int, seed);
    QFETCH(int, points);
    QFETCH(int, mostWays);
    std::mt19937 random{uint32_t(seed)};
    std::uniform_int_distribution<int> pointOf(0, points - 1), action(0, 9), ways(0, mostWays);
    SectionGraphAdjacency adjacency;
    // Sections of different sizes after each other: a later one starts
    // from cleared lists whose memory is kept.
    for (int section = 0; section < 4; ++section) {
        const int count = section % 2 ? points / 2 : points;
        adjacency.clear();
        Plain plain(static_cast<size_t>(count));
        for (int p = 0; p < count; ++p)
            adjacency.addPoint();
        for (int p = 0; p < count; ++p)
            for (int k = ways(random); k > 0; --k) {
                const int to = pointOf(random) % count;
                const QVector3D normal{float(section), float(p), float(k)};
                adjacency.add(p, to, normal);
                plain[size_t(p)].emplace_back(to, normal);
            }
        compare(adjacency, plain);
        for (int step = 0; step < 4 * count; ++step) {
            const int p = pointOf(random) % count;
            std::vector<Edge>& list = plain[size_t(p)];
            const int to = list.empty() || action(random) < 3 ? pointOf(random) % count
                                                               : list[size_t(action(random)) % list.size()].first;
            const auto first = std::find_if(list.begin(), list.end(), [to](const Edge& e) { return e.first == to; });
            Edge* found = adjacency.find(p, to);
            QCOMPARE(found != nullptr, first != list.end());
            if (found) {
                QCOMPARE(found->second, first->second);
                // A way found is the one a change of normal goes to.
                found->second = first->second = QVector3D(-1.0f, float(step), 0.0f);
            }
            if (action(random) < 5) {
                adjacency.remove(p, to);
                list.erase(std::remove_if(list.begin(), list.end(), [to](const Edge& e) { return e.first == to; }),
                           list.end());
            } else {
                adjacency.add(p, to, QVector3D(0.0f, float(step), 1.0f));
                list.emplace_back(to, QVector3D(0.0f, float(step), 1.0f));
            }
        }
        compare(adjacency, plain);
    }
}

QTEST_APPLESS_MAIN(tst_SectionGraphAdjacency)
#include "tst_SectionGraphAdjacency.moc"
