#include "core/PathUtils.h"
#include "slicer/SectionContourTracer.h"
#include "slicer/SectionGraph.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

class tst_SectionContourTracer : public QObject
{
    Q_OBJECT
private slots:
    void openEndsJoined();
    void loneOpenPolylinesClosedOntoThemselves_data();
    void loneOpenPolylinesClosedOntoThemselves();
    void regularizedPointsAreTheLastTracedOnTheirGridPoint_data();
    void regularizedPointsAreTheLastTracedOnTheirGridPoint();
    void rebuiltSectionSeesNoPointOfAnEarlierOne();
    void loopsComeOutByTheirLowestPoint_data();
    void loopsComeOutByTheirLowestPoint();
    void openLineTracedBothWaysFromItsLowestPoint_data();
    void openLineTracedBothWaysFromItsLowestPoint();
};

Q_DECLARE_METATYPE(SectionContourTracer::PathList)
Q_DECLARE_METATYPE(SectionContourTracer::Path)

void tst_SectionContourTracer::openEndsJoined()
{
    SectionContourTracer tracer;
    SectionContourTracer::PathList open = {{{0, 0}, {1, 0}, {1, 1}}, {{1.01f, 1.0f}, {0, 1}, {0, 0.01f}}, {{5, 5}, {6, 6}}};
    SectionContourTracer::PathList closed;
    tracer.closeOpenContours(open, closed);
    QVERIFY(open.empty());
    QCOMPARE(int(closed.size()), 1); // the lone two-point piece is dropped
    QCOMPARE(int(closed[0].size()), 7);
    QCOMPARE(closed[0].front(), closed[0].back());

    // Many pieces: the tolerant pass joins mutual nearest ends.
    SectionContourTracer::PathList ring;
    const int pieces = 150;
    for (int i = 0; i < pieces; ++i) {
        auto at = [](double t) { return QVector2D(float(10 * std::cos(t)), float(10 * std::sin(t))); };
        ring.push_back({at(2 * M_PI * i / pieces), at(2 * M_PI * (i + 0.99) / pieces)});
    }
    closed.clear();
    tracer.closeOpenContours(ring, closed);
    QCOMPARE(int(closed.size()), 1);
    QVERIFY(std::fabs(printerHelper::polygonArea(closed[0]) - M_PI * 100) < 1.0);
}

// A polyline open at both ends with no other open end near it is closed
// onto itself when it outlines a solid that lost a face; a cut through a
// single sheet, nearly straight, would only close into a sliver that prints
// as a loose flake, and is left out.
void tst_SectionContourTracer::loneOpenPolylinesClosedOntoThemselves_data()
{
    QTest::addColumn<SectionContourTracer::Path>("polyline");
    QTest::addColumn<bool>("kept");
    // A sheet bent 0.3 mm over 2.3 mm: 0.33 mm² (about 130 pixels).
    QTest::newRow("slightly bent sheet") << SectionContourTracer::Path{{0, 0}, {1.15f, 0.3f}, {2.3f, 0}} << false;
    QTest::newRow("wavy sheet") << SectionContourTracer::Path{{0, 0}, {0.5f, 0.1f}, {1, 0}, {1.5f, 0.1f}, {2, 0}}
                                << false;
    QTest::newRow("lone segment") << SectionContourTracer::Path{{0, 0}, {3, 0}} << false;
    // A box 1 mm square that lost one side.
    QTest::newRow("open square") << SectionContourTracer::Path{{1, 0}, {1, 1}, {0, 1}, {0, 0}} << true;
    // A 10 x 1 mm wall that lost a long side: its ends are 0.83 of its length apart.
    QTest::newRow("thin wall open along its length")
        << SectionContourTracer::Path{{0, 0}, {0, 1}, {10, 1}, {10, 0}} << true;
    // Nearly straight, but the sliver it closes is half a millimetre wide.
    QTest::newRow("shallow arc over 20 mm") << SectionContourTracer::Path{{0, 0}, {10, 1.5f}, {20, 0}} << true;
}

void tst_SectionContourTracer::loneOpenPolylinesClosedOntoThemselves()
{
    QFETCH(SectionContourTracer::Path, polyline);
    QFETCH(bool, kept);
    SectionContourTracer tracer;
    SectionContourTracer::PathList open{polyline};
    SectionContourTracer::PathList closed;
    tracer.closeOpenContours(open, closed);
    QVERIFY(open.empty());
    QCOMPARE(closed.size(), size_t(kept ? 1 : 0));
    if (kept) {
        QCOMPARE(closed[0].size(), polyline.size() + 1);
        QCOMPARE(closed[0].back(), closed[0].front());
    }
}

// Points closer than the 1/500 mm grid share a grid point. A regularised
// contour gives each grid point back as the last traced point on it, in
// contour order over all contours, whatever way the loop was found.
void tst_SectionContourTracer::regularizedPointsAreTheLastTracedOnTheirGridPoint_data()
{
    using PathList = SectionContourTracer::PathList;
    using Path = SectionContourTracer::Path;
    QTest::addColumn<PathList>("contours");
    // The points the first regularised contour holds, in any order.
    QTest::addColumn<Path>("expected");
    QTest::newRow("a run along a side")
        << PathList{{{0, 0}, {1.0001f, 0.0001f}, {1.0009f, 0.0009f}, {1, 1}, {0, 1}, {0, 0}}}
        << Path{{0, 0}, {1.0009f, 0.0009f}, {1, 1}, {0, 1}};
    QTest::newRow("closing off the first point")
        << PathList{{{0.0003f, 0.0003f}, {1, 0}, {1, 1}, {0, 1}, {0.0009f, 0.0001f}}}
        << Path{{0.0009f, 0.0001f}, {1, 0}, {1, 1}, {0, 1}};
    QTest::newRow("a run round the closing point")
        << PathList{{{0.0003f, 0.0003f}, {0.0007f, 0.0001f}, {1, 0}, {1, 1}, {0, 1}, {0.0009f, 0.0001f},
                     {0.0005f, 0.0005f}}}
        << Path{{0.0005f, 0.0005f}, {1, 0}, {1, 1}, {0, 1}};
    QTest::newRow("two squares apart")
        << PathList{{{0, 0}, {1.0001f, 0}, {1.0005f, 0}, {1, 1}, {0, 1}, {0, 0}}, {{3, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 0}}}
        << Path{{0, 0}, {1.0005f, 0}, {1, 1}, {0, 1}};
    // A contour on one grid point is dropped, but its last point still
    // stands for that grid point, here a corner of the square.
    QTest::newRow("a contour on a corner's grid point")
        << PathList{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
                    {{1.0003f, 1.0003f}, {1.0005f, 1.0001f}, {1.0001f, 1.0007f}, {1.0003f, 1.0003f}}}
        << Path{{0, 0}, {1, 0}, {1.0003f, 1.0003f}, {0, 1}};
}

void tst_SectionContourTracer::regularizedPointsAreTheLastTracedOnTheirGridPoint()
{
    QFETCH(SectionContourTracer::PathList, contours);
    QFETCH(SectionContourTracer::Path, expected);
    SectionContourTracer tracer;
    std::vector<int32_t> numbers;
    tracer.regularizeContours(contours, 5.0f, numbers);
    QVERIFY(!contours.empty());
    const SectionContourTracer::Path& out = contours.front();
    QCOMPARE(out.front(), out.back());
    QCOMPARE(out.size(), expected.size() + 1);
    for (const QVector2D& p : expected)
        QVERIFY2(std::find(out.begin(), out.end(), p) != out.end(),
                 qPrintable(QString("%1, %2 missing").arg(double(p.x()), 0, 'g', 9).arg(double(p.y()), 0, 'g', 9)));
}

// A tracer keeps its scratch from section to section. Two squares that
// cross are rebuilt with the points where their sides meet, which no trace
// gave: a tracer that rebuilt another section first, with a traced point on
// the grid point of one of those crossings, gives what a fresh one gives.
void tst_SectionContourTracer::rebuiltSectionSeesNoPointOfAnEarlierOne()
{
    using PathList = SectionContourTracer::PathList;
    PathList earlier{{{1.0001f, 0.5001f}, {1.5f, 0.5001f}, {1.5f, 0.8f}, {1.0001f, 0.5001f}},
                     {{1.2f, 0.4f}, {1.4f, 0.4f}, {1.3f, 0.9f}, {1.2f, 0.4f}}};
    const PathList crossing{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
                            {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}, {0.5f, 0.5f}}};
    SectionContourTracer used;
    std::vector<int32_t> numbers, freshNumbers;
    used.regularizeContours(earlier, 5.0f, numbers);
    QVERIFY(!earlier.empty());
    PathList again = crossing, fresh = crossing;
    used.regularizeContours(again, 5.0f, numbers);
    SectionContourTracer().regularizeContours(fresh, 5.0f, freshNumbers);
    QCOMPARE(fresh.size(), size_t(1));
    QVERIFY(std::find(fresh[0].begin(), fresh[0].end(), QVector2D(1, 0.5f)) != fresh[0].end());
    QCOMPARE(again, fresh);
    QCOMPARE(numbers, freshNumbers);
}

// Walks start from the lowest point left, so the loops of a section come out
// by their lowest points, whatever order their points were met in: with the
// few loops of most sections and with many.
void tst_SectionContourTracer::loopsComeOutByTheirLowestPoint_data()
{
    QTest::addColumn<int>("loops");
    for (int loops : {1, 2, 4, 5, 12, 40})
        QTest::newRow(qPrintable(QStringLiteral("%1 loops").arg(loops))) << loops;
}

void tst_SectionContourTracer::loopsComeOutByTheirLowestPoint()
{
    QFETCH(int, loops);
    struct Edge
    {
        QVector2D a, b;
    };
    std::vector<Edge> edges;
    for (int k = 0; k < loops; ++k) {
        // Squares side by side, their bottoms at heights in a jumbled order.
        const float x = 3.0f * float(k), y = float((k * 7) % loops) + 0.25f * float(k % 3);
        const QVector2D c[4] = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}};
        for (int i = 0; i < 4; ++i)
            edges.push_back({c[i], c[(i + 1) % 4]});
    }
    std::mt19937 random{uint32_t(loops)};
    std::shuffle(edges.begin(), edges.end(), random);
    SectionGraph graph;
    for (const Edge& e : edges) {
        const QVector2D d = e.b - e.a;
        const QVector2D cut[2] = {e.a, e.b};
        graph.addTriangle(cut, 2, QVector3D(d.y(), -d.x(), 0).normalized());
    }
    SectionContourTracer tracer;
    SectionContourTracer::PathList contours;
    tracer.traceSectionContours(graph.points, graph.adjacency, contours);
    QCOMPARE(int(contours.size()), loops);
    std::vector<std::pair<float, float>> lowest;
    for (const SectionContourTracer::Path& contour : contours) {
        const auto below = [](const QVector2D& a, const QVector2D& b) {
            return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
        };
        const auto low = std::min_element(contour.begin(), contour.end(), below);
        lowest.emplace_back(low->y(), low->x());
    }
    QVERIFY(std::is_sorted(lowest.begin(), lowest.end()));
}

// The walk starts at the lowest point, here halfway along an open arc of
// three quarters of a circle: the part walked backward must come before the
// start in line order, so the closed contour is the arc in order. The faces'
// side of every step, forward and backward, decides which way round it
// runs: material inside the arc runs counter-clockwise, material outside
// (a hole) clockwise.
void tst_SectionContourTracer::openLineTracedBothWaysFromItsLowestPoint_data()
{
    QTest::addColumn<bool>("materialInside");
    QTest::newRow("material inside") << true;
    QTest::newRow("material outside") << false;
}

void tst_SectionContourTracer::openLineTracedBothWaysFromItsLowestPoint()
{
    QFETCH(bool, materialInside);
    const int segments = 60;
    std::vector<QVector2D> arc;
    for (int i = 0; i <= segments; ++i) {
        const double a = -1.25 * M_PI + 1.5 * M_PI * i / segments;
        arc.emplace_back(float(10 * std::cos(a)), float(10 * std::sin(a)));
    }
    SectionGraph graph;
    for (int i = 0; i < segments; ++i) {
        const QVector2D cut[2] = {arc[size_t(i)], arc[size_t(i + 1)]};
        const QVector2D outward = (cut[0] + cut[1]) * (materialInside ? 0.5f : -0.5f);
        graph.addTriangle(cut, 2, QVector3D(outward.x(), outward.y(), 0).normalized());
    }
    SectionContourTracer tracer;
    SectionContourTracer::PathList contours;
    tracer.traceSectionContours(graph.points, graph.adjacency, contours);
    QCOMPARE(int(contours.size()), 1);
    SectionContourTracer::Path contour = contours[0];
    QCOMPARE(contour.front(), contour.back());
    contour.pop_back();
    QCOMPARE(int(contour.size()), segments + 1);
    // From one end to the other, counter-clockwise round material inside.
    QCOMPARE(printerHelper::polygonArea(contour) > 0, materialInside);
    if (!materialInside)
        std::reverse(contour.begin(), contour.end());
    const auto first = std::find(contour.begin(), contour.end(), arc.front());
    QVERIFY(first != contour.end());
    std::rotate(contour.begin(), first, contour.end());
    QCOMPARE(contour, arc);
}

QTEST_MAIN(tst_SectionContourTracer)
#include "tst_SectionContourTracer.moc"
