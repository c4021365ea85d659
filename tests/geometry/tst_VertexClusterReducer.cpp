// Face reduction on scans and on corners within the weld distance: a closed
// scan stays closed (every edge shared by
// two faces that run it opposite ways, every corner's faces one fan), an
// open one gets no bad edge it did not have, the solid keeps its volume,
// and the same soup gives the same faces on every run.

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "common/ScannedMeshes.h"
#include "geometry/VertexClusterReducer.h"
#include "support/MeshGenerators.h"

namespace {

using Face = std::array<int, 3>;

struct Surface
{
    int border = 0;
    int nonManifold = 0;
    int misoriented = 0;
    // Corners whose faces are not one fan (a cycle round an inner corner,
    // one open chain at a border corner).
    int pinched = 0;
    double volume = 0;
};

// Whether the links (a, b) of the faces round one corner chain into a single
// cycle or a single open path.
bool oneFan(std::vector<std::pair<int, int>> links)
{
    std::sort(links.begin(), links.end());
    std::map<int, int> next, incoming;
    for (const auto& l : links) {
        if (!next.emplace(l.first, l.second).second || !incoming.emplace(l.second, l.first).second)
            return false;
    }
    int start = links.front().first;
    for (const auto& l : links)
        if (!incoming.count(l.first))
            start = l.first;
    size_t steps = 0;
    for (int at = start; next.count(at) && steps <= links.size();) {
        at = next[at];
        ++steps;
        if (at == start)
            break;
    }
    return steps == links.size();
}

Surface surfaceOf(const VertexClusterReducer& r)
{
    Surface s;
    std::map<std::pair<int, int>, int> directed;
    std::vector<std::vector<std::pair<int, int>>> fans(r.vertices.size());
    for (const Face& f : r.faces) {
        for (int k = 0; k < 3; ++k) {
            ++directed[{f[size_t(k)], f[size_t((k + 1) % 3)]}];
            fans[size_t(f[size_t(k)])].push_back({f[size_t((k + 1) % 3)], f[size_t((k + 2) % 3)]});
        }
        const QVector3D &a = r.vertices[size_t(f[0])], &b = r.vertices[size_t(f[1])], &c = r.vertices[size_t(f[2])];
        s.volume += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c))) / 6.0;
    }
    for (const auto& e : directed) {
        if (e.second > 1)
            ++s.misoriented;
        const auto back = directed.find({e.first.second, e.first.first});
        const int uses = e.second + (back == directed.end() ? 0 : back->second);
        if (back != directed.end() && e.first.second < e.first.first)
            continue;
        if (uses == 1)
            ++s.border;
        else if (uses > 2)
            ++s.nonManifold;
    }
    for (const auto& fan : fans)
        if (!fan.empty() && !oneFan(fan))
            ++s.pinched;
    return s;
}

QString text(const Surface& s)
{
    return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 pinched corners, %5 mm³")
        .arg(s.border).arg(s.nonManifold).arg(s.misoriented).arg(s.pinched).arg(s.volume, 0, 'f', 2);
}

std::vector<VertexClusterReducer::Triangle> soupOf(const ScannedMeshes::TriangleList& t)
{
    std::vector<VertexClusterReducer::Triangle> soup;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        soup.push_back({t[i], t[i + 1], t[i + 2]});
    return soup;
}

// The soup's own surface: corners of equal coordinates are one vertex.
Surface weldedSurfaceOf(const std::vector<VertexClusterReducer::Triangle>& soup)
{
    VertexClusterReducer r;
    std::map<std::array<float, 3>, int> index;
    for (const auto& t : soup) {
        Face f;
        for (size_t k = 0; k < 3; ++k) {
            const auto key = std::array<float, 3>{t[k].x(), t[k].y(), t[k].z()};
            const auto it = index.emplace(key, int(r.vertices.size())).first;
            if (it->second == int(r.vertices.size()))
                r.vertices.push_back(t[k]);
            f[k] = it->second;
        }
        r.faces.push_back(f);
    }
    return surfaceOf(r);
}

const ScannedMeshes::Scan* scanNamed(const char* name)
{
    static const std::vector<ScannedMeshes::Scan> all = ScannedMeshes::allScans();
    for (const ScannedMeshes::Scan& s : all)
        if (qstrcmp(s.name, name) == 0)
            return &s;
    return nullptr;
}

} // namespace

class TestVertexClusterReducer : public QObject
{
    Q_OBJECT
private slots:
    void scansKeepTheirSurface_data();
    void scansKeepTheirSurface();
    void nearCornersJoinWhereTheSurfaceStaysWhole_data();
    void nearCornersJoinWhereTheSurfaceStaysWhole();
};

void TestVertexClusterReducer::scansKeepTheirSurface_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("turn");
    // Sizes where the cluster distance spans one to a few edges, so that
    // most corners take over neighbours; a thin leg or fin a cluster wide
    // is where a blind merge pinches the surface. The open scans are ones
    // whose near corners the weld distance joins without a bad edge.
    QTest::newRow("pebble 6 mm") << "pebble" << 6.0f << 0;
    QTest::newRow("pebble 12 mm, turned") << "pebble" << 12.0f << 1;
    QTest::newRow("duck refined 15 mm") << "duck refined" << 15.0f << 0;
    QTest::newRow("ogre thing refined 12 mm, turned") << "ogre thing refined" << 12.0f << 2;
    QTest::newRow("spider 6 mm") << "spider" << 6.0f << 0;
    QTest::newRow("human 30 mm") << "human" << 30.0f << 0;
}

void TestVertexClusterReducer::scansKeepTheirSurface()
{
    QFETCH(QString, scan);
    QFETCH(float, size);
    QFETCH(int, turn);
    const ScannedMeshes::Scan* s = scanNamed(qPrintable(scan));
    QVERIFY(s);
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*s, size, ScannedMeshes::Turn(turn));
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    const auto soup = soupOf(triangles);
    const Surface before = weldedSurfaceOf(soup);

    VertexClusterReducer reducer;
    reducer.run(soup);
    const Surface after = surfaceOf(reducer);
    const QString report = text(after) + QStringLiteral("; before ") + text(before) +
                           QStringLiteral("; %1 of %2 faces").arg(reducer.faces.size()).arg(soup.size());
    QVERIFY2(reducer.faces.size() < soup.size() * 0.8, qPrintable(report));
    QVERIFY2(after.border <= before.border && after.nonManifold <= before.nonManifold &&
                 after.misoriented <= before.misoriented && after.pinched <= before.pinched,
             qPrintable(report));
    if (s->closed) {
        QVERIFY2(after.border == 0 && after.nonManifold == 0 && after.misoriented == 0 && after.pinched == 0,
                 qPrintable(report));
        QVERIFY2(std::fabs(after.volume - before.volume) <= 0.03 * before.volume, qPrintable(report));
    }

    VertexClusterReducer again;
    again.run(soup);
    QVERIFY(again.faces == reducer.faces);
    QVERIFY(again.vertices == reducer.vertices);
}

void TestVertexClusterReducer::nearCornersJoinWhereTheSurfaceStaysWhole_data()
{
    QTest::addColumn<ScannedMeshes::TriangleList>("soup");
    QTest::addColumn<int>("shells");
    // Two closed boxes whose edges lie within the weld distance: joined,
    // the edge between them would hold four faces.
    ScannedMeshes::TriangleList touching = MeshGenerators::cube(QVector3D(0, 0, 0), 1);
    const ScannedMeshes::TriangleList beside = MeshGenerators::cube(QVector3D(1.0005f, 1.0005f, 0), 1);
    touching.insert(touching.end(), beside.begin(), beside.end());
    QTest::newRow("boxes along an edge") << touching << 2;
    // One copy of a corner stored a little off, as a soup's writer rounds
    // it: the weld closes the box.
    ScannedMeshes::TriangleList rounded = MeshGenerators::cube(QVector3D(0, 0, 0), 1);
    for (size_t i = 0; i < rounded.size(); ++i)
        if (rounded[i] == QVector3D(1, 1, 1)) {
            rounded[i] = QVector3D(1.001f, 0.9995f, 1);
            break;
        }
    QTest::newRow("a corner copy rounded") << rounded << 1;
}

void TestVertexClusterReducer::nearCornersJoinWhereTheSurfaceStaysWhole()
{
    QFETCH(ScannedMeshes::TriangleList, soup);
    QFETCH(int, shells);
    VertexClusterReducer reducer;
    reducer.run(soupOf(soup));
    const Surface after = surfaceOf(reducer);
    QVERIFY2(after.border == 0 && after.nonManifold == 0 && after.misoriented == 0 && after.pinched == 0,
             qPrintable(text(after)));
    QCOMPARE(int(reducer.faces.size()), 12 * shells);
    QCOMPARE(int(reducer.vertices.size()), 8 * shells);
}

QTEST_MAIN(TestVertexClusterReducer)
#include "tst_VertexClusterReducer.moc"
