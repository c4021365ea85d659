#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "geometry/ParallelUnionFind.h"
#include "geometry/TrisBoolOpSteps.h"

class TestParallelUnionFind : public QObject
{
    Q_OBJECT
private slots:
    void threadsFindThePartsOfOneWalk_data();
    void threadsFindThePartsOfOneWalk();
};

void TestParallelUnionFind::threadsFindThePartsOfOneWalk_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("links");
    // Set up in a step of its own, beside another loop.
    QTest::addColumn<bool>("setUpBeside");
    QTest::newRow("few long chains") << 20000 << 19000 << false;
    QTest::newRow("one part") << 5000 << 40000 << false;
    QTest::newRow("mostly apart") << 20000 << 3000 << false;
    QTest::newRow("few long chains, set up beside") << 200000 << 190000 << true;
}

// Many threads join the links of a graph in no fixed order: each item must
// end in the set of exactly the items a walk from it reaches.
void TestParallelUnionFind::threadsFindThePartsOfOneWalk()
{
    QFETCH(int, count);
    QFETCH(int, links);
    QFETCH(bool, setUpBeside);
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    uint32_t state = 12345;
    auto next = [&state, count] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % uint32_t(count);
    };
    for (int k = 0; k < links; ++k)
        edges.emplace_back(next(), next());
    // The parts as one thread labels them, by a walk from each item.
    std::vector<std::vector<uint32_t>> around(static_cast<size_t>(count));
    for (const auto& [a, b] : edges) {
        around[a].push_back(b);
        around[b].push_back(a);
    }
    std::vector<int> label(size_t(count), -1);
    for (int start = 0; start < count; ++start) {
        if (label[size_t(start)] >= 0)
            continue;
        std::vector<uint32_t> stack{uint32_t(start)};
        label[size_t(start)] = start;
        while (!stack.empty()) {
            const uint32_t v = stack.back();
            stack.pop_back();
            for (uint32_t w : around[v])
                if (label[w] < 0) {
                    label[w] = start;
                    stack.push_back(w);
                }
        }
    }
    std::unique_ptr<ParallelUnionFind> made;
    if (setUpBeside) {
        made = std::make_unique<ParallelUnionFind>(size_t(count), ParallelUnionFind::SetUpLater());
        std::vector<int> other(size_t(count), 0);
        TrisBoolOpSteps::runTogether({TrisBoolOpSteps::chunked(other.size(),
                                                               [&other](size_t, size_t begin, size_t end) {
                                                                   std::fill(other.begin() + long(begin),
                                                                             other.begin() + long(end), 1);
                                                               }),
                                      TrisBoolOpSteps::setUp(*made)});
    } else {
        made = std::make_unique<ParallelUnionFind>(size_t(count));
    }
    ParallelUnionFind& sets = *made;
    QtConcurrent::blockingMap(edges, [&sets](const std::pair<uint32_t, uint32_t>& e) { sets.unite(e.first, e.second); });
    for (int v = 0; v < count; ++v) {
        // The walk labels a part by its smallest item, as the sets do.
        QCOMPARE(int(sets.find(uint32_t(v))), label[size_t(v)]);
    }
}

QTEST_APPLESS_MAIN(TestParallelUnionFind)
#include "tst_ParallelUnionFind.moc"
