#include <QTest>

#include <map>
#include <utility>
#include <vector>

#include "geometry/SectionCapTriangulator.h"

namespace capsection {

using Loops = std::vector<std::vector<int>>;

struct CapSection
{
    std::vector<QVector2D> points;
    Loops loops;
};

std::vector<std::pair<int, int>> edgesOf(const Loops& loops)
{
    std::vector<std::pair<int, int>> edges;
    for (const std::vector<int>& loop : loops)
        for (size_t i = 0; i < loop.size(); ++i)
            edges.emplace_back(loop[i], loop[(i + 1) % loop.size()]);
    return edges;
}

double twiceArea(const QVector2D& a, const QVector2D& b, const QVector2D& c)
{
    return (double(b.x()) - a.x()) * (double(c.y()) - a.y()) - (double(b.y()) - a.y()) * (double(c.x()) - a.x());
}

// A rectangle from (x, y), counter-clockwise, or clockwise for a hole.
std::vector<int> rectangle(CapSection& s, float x, float y, float width, float height, bool hole)
{
    const int first = int(s.points.size());
    s.points.insert(s.points.end(), {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}});
    std::vector<int> loop{first, first + 1, first + 2, first + 3};
    if (hole)
        std::reverse(loop.begin(), loop.end());
    return loop;
}

// A horseshoe whose arms end gap apart: the section of a body that nearly
// touches itself.
CapSection horseshoe(float gap)
{
    CapSection s;
    s.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 6}, {8, 6}, {8, 5.0f + gap}, {3, 5.0f + gap},
                {3, 5}, {8, 5}, {8, 4}, {0, 4}};
    s.loops = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    return s;
}

std::vector<int> square(CapSection& s, float x, float y, float side, bool hole)
{
    return rectangle(s, x, y, side, side, hole);
}

// A hole inset from the outline's sides, or beside the outline.
CapSection squareWithHole(float inset, bool inverted, float shift = 0)
{
    CapSection s;
    s.loops = {square(s, 0, 0, 10, inverted), rectangle(s, inset + shift, 2, 10 - 2 * inset, 6, !inverted)};
    return s;
}

// Two squares meeting at one corner, the section through a saddle point:
// the corner is one point that both loops pass.
CapSection touchingAtACorner()
{
    CapSection s;
    s.points = {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {10, 5}, {10, 10}, {5, 10}};
    s.loops = {{0, 1, 2, 3}, {2, 4, 5, 6}};
    return s;
}

CapSection islandInAHole()
{
    CapSection s;
    s.loops = {square(s, 0, 0, 30, false), square(s, 5, 5, 20, true), square(s, 10, 10, 10, false),
               square(s, 13, 13, 4, true)};
    return s;
}

// A long straight side in many points, beside a notch of another.
CapSection manyPointsInLine()
{
    CapSection s;
    std::vector<int> loop;
    for (int i = 0; i <= 40; ++i) {
        loop.push_back(int(s.points.size()));
        s.points.emplace_back(0.25f * float(i), 0.0f);
    }
    for (const QVector2D& p : {QVector2D(10, 3), QVector2D(5, 0.0001f), QVector2D(0, 3)}) {
        loop.push_back(int(s.points.size()));
        s.points.push_back(p);
    }
    s.loops = {loop};
    return s;
}

// Beside a square, the section of a fold: a quadrilateral whose sides
// cross, mostly clockwise, as a fan folded onto itself leaves it.
CapSection bowTieBesideASquare()
{
    CapSection s;
    s.loops = {square(s, 0, 0, 10, false)};
    const int first = int(s.points.size());
    s.points.insert(s.points.end(), {{12, 0}, {20, 3}, {12, 2}, {13, -0.5f}});
    s.loops.push_back({first, first + 3, first + 2, first + 1});
    return s;
}

// A loop of the section of a scanned figure, smoothed and reduced, where a
// fold runs through the plane: it passes one point twice and crosses
// itself, so no true ear is left at the end, and the last ears could lay a
// diagonal over the loop's own edge from that point.
CapSection reducedScanLoopThroughAPointTwice()
{
    CapSection s;
    s.points = {{-5.8134222f, 1.3319993f},   {-5.81295061f, 1.353508f},   {-5.81006861f, 1.33351994f},
                {-5.83266401f, 1.34627056f}, {-5.82064152f, 1.31067002f}, {-5.87080956f, 1.23453152f},
                {-5.79557991f, 1.23789048f}, {-5.83323765f, 1.17083657f}, {-5.77483416f, 1.18215489f},
                {-5.74118853f, 1.23045635f}, {-5.76028824f, 1.27897012f}, {-5.66539145f, 1.34378934f},
                {-5.74796152f, 1.32720447f}, {-5.74673176f, 1.48707485f}, {-5.75524187f, 1.33585644f},
                {-5.74542332f, 1.40845621f}, {-5.79342318f, 1.37654424f}, {-5.80096865f, 1.32766926f},
                {-5.79948902f, 1.35166788f}, {-5.80638123f, 1.33640397f}};
    s.loops = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 13, 16, 17, 18, 19}};
    return s;
}

} // namespace capsection

using capsection::CapSection;

Q_DECLARE_METATYPE(capsection::CapSection)

// The cap of a plane section is filled with the section's own points: each
// section edge is met by exactly one triangle running the same way, every
// other edge by two running opposite ways, no triangle turns over, and the
// triangles cover the section's area, however close its loops come.
class TestSectionCapTriangulator : public QObject
{
    Q_OBJECT
private slots:
    void fillsTheSectionExactly_data();
    void fillsTheSectionExactly();
    void fillsAFoldOnItsOwn_data();
    void fillsAFoldOnItsOwn();
    void refusesWhatIsNoSection_data();
    void refusesWhatIsNoSection();
};

void TestSectionCapTriangulator::fillsTheSectionExactly_data()
{
    QTest::addColumn<CapSection>("section");
    QTest::addColumn<int>("turn");
    QTest::newRow("square") << CapSection{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2, 3}}} << 1;
    QTest::newRow("arms a hundred-thousandth apart") << capsection::horseshoe(1e-5f) << 1;
    QTest::newRow("arms a millionth apart") << capsection::horseshoe(1e-6f) << 1;
    QTest::newRow("hole a hundred-thousandth inside") << capsection::squareWithHole(1e-5f, false) << 1;
    QTest::newRow("hole, mesh facing inwards") << capsection::squareWithHole(1e-3f, true) << -1;
    QTest::newRow("loops touching at a corner") << capsection::touchingAtACorner() << 1;
    QTest::newRow("island in a hole") << capsection::islandInAHole() << 1;
    QTest::newRow("many points in line") << capsection::manyPointsInLine() << 1;
}

// Every section edge met by exactly one triangle running its way, every
// other edge by two running opposite ways, and the triangles' signed area
// the section's. A turn of 0 lets triangles face either way.
void checkCap(const CapSection& section, int turn)
{
    const std::vector<std::pair<int, int>> edges = capsection::edgesOf(section.loops);
    std::vector<int> triangles;
    QVERIFY(SectionCapTriangulator().triangulate(section.points, edges, triangles));
    std::map<std::pair<int, int>, int> uses;
    double area = 0.0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const QVector2D &a = section.points[size_t(triangles[t])], &b = section.points[size_t(triangles[t + 1])],
                        &c = section.points[size_t(triangles[t + 2])];
        const double twice = capsection::twiceArea(a, b, c);
        QVERIFY2(turn == 0 || twice * turn > 0, qPrintable(QStringLiteral("triangle %1 turns over").arg(t / 3)));
        area += twice;
        for (int k = 0; k < 3; ++k)
            ++uses[{triangles[t + size_t(k)], triangles[t + size_t(k + 1) % 3]}];
    }
    double loopArea = 0.0;
    for (const auto& [from, to] : edges) {
        const std::pair<int, int> edge(from, to), back(to, from);
        QCOMPARE(uses[edge], 1);
        QVERIFY2(!uses.count(back), "a section edge met from both sides");
        loopArea += capsection::twiceArea(QVector2D(0, 0), section.points[size_t(from)], section.points[size_t(to)]);
    }
    for (const auto& [edge, count] : uses) {
        if (std::find(edges.begin(), edges.end(), edge) != edges.end())
            continue;
        QCOMPARE(count, 1);
        const auto back = uses.find({edge.second, edge.first});
        QVERIFY2(back != uses.end() && back->second == 1, "an inner edge without its twin");
    }
    QVERIFY(std::fabs(area - loopArea) <= 1e-9 * std::fabs(loopArea));
}

void TestSectionCapTriangulator::fillsTheSectionExactly()
{
    QFETCH(CapSection, section);
    QFETCH(int, turn);
    checkCap(section, turn);
}

void TestSectionCapTriangulator::fillsAFoldOnItsOwn_data()
{
    QTest::addColumn<CapSection>("section");
    QTest::newRow("hole beside the outline") << capsection::squareWithHole(3, false, 20);
    QTest::newRow("loop crossing itself beside the outline") << capsection::bowTieBesideASquare();
    QTest::newRow("reduced scan's loop through a point twice") << capsection::reducedScanLoopThroughAPointTwice();
}

void TestSectionCapTriangulator::fillsAFoldOnItsOwn()
{
    QFETCH(CapSection, section);
    checkCap(section, 0);
}

void TestSectionCapTriangulator::refusesWhatIsNoSection_data()
{
    QTest::addColumn<CapSection>("section");
    QTest::addColumn<std::vector<int>>("dropped");
    // An open mesh leaves a chain that does not come back.
    QTest::newRow("open chain") << CapSection{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2, 3}}} << std::vector<int>{3};
}

void TestSectionCapTriangulator::refusesWhatIsNoSection()
{
    QFETCH(CapSection, section);
    QFETCH(std::vector<int>, dropped);
    std::vector<std::pair<int, int>> edges = capsection::edgesOf(section.loops);
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        edges.erase(edges.begin() + *it);
    std::vector<int> triangles{1, 2, 3};
    QVERIFY(!SectionCapTriangulator().triangulate(section.points, edges, triangles));
    QVERIFY(triangles.empty());
}

QTEST_MAIN(TestSectionCapTriangulator)
#include "tst_SectionCapTriangulator.moc"
