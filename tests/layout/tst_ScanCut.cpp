#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "app/GlobalPara.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "layout/support/ModelScene.h"
#include "support/MeshChecks.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace scancut {

constexpr float scanSize = 40.0f;

struct Plane
{
    int axis;
    float level;
};

// A cut as a user asks for it: across an axis at a share of the model's
// placed extent, the model first tipped about x (which the cut bakes) so
// that the plane meets its mesh at a slant.
struct CutCase
{
    const char* name;
    int axis;
    float share;
    float tiltDegrees;
    bool keep;
};

// A scan as a user cuts it after closing it with the automatic repair, at
// another size, cut at a placed level in millimetres.
struct RepairedCut
{
    const char* scan;
    float size;
    CutCase cut;
    float levelMm;
};

const RepairedCut repairedCuts[] = {
    // The repair leaves two sheets of the skin meeting at a corner, their
    // edges from it a hair apart: the plane meets both at one float point.
    {"wuson refined", 20, {"z at 6.25 mm", 2, 0, 0, false}, 6.25f},
    {"wuson refined", 20, {"z at 6.5 mm, kept whole", 2, 0, 0, true}, 6.5f},
    {"wuson", 20, {"z at 6.25 mm", 2, 0, 0, false}, 6.25f},
};

const CutCase cutCases[] = {
    {"low z", 2, 0.17f, 0, false},
    {"mid z, kept whole", 2, 0.5f, 0, true},
    {"x off centre", 0, 0.38f, 0, false},
    {"y off centre, kept whole", 1, 0.61f, 0, true},
    {"z across a tipped model", 2, 0.43f, 33, false},
    {"y across a tipped model", 1, 0.29f, 71, true},
};

const ScannedMeshes::TriangleList& scanNamed(const QString& name, float size = scanSize)
{
    static std::map<std::pair<QString, float>, ScannedMeshes::TriangleList> loaded;
    auto it = loaded.find({name, size});
    if (it == loaded.end()) {
        ScannedMeshes::TriangleList t;
        for (const ScannedMeshes::Scan& s : ScannedMeshes::allScans())
            if (name == QLatin1String(s.name))
                t = ScannedMeshes::load(s, size);
        it = loaded.emplace(std::make_pair(name, size), std::move(t)).first;
    }
    return it->second;
}

// Border edges (used by one triangle) wholly on one side of the plane, more
// than a hundredth of a millimetre off it: the holes a cut must leave as it
// found them.
int bordersAwayFrom(const std::vector<QVector3D>& corners, const Plane& plane)
{
    using Point = std::tuple<float, float, float>;
    std::map<std::pair<Point, Point>, int> uses;
    const auto key = [](const QVector3D& v) { return Point(v.x(), v.y(), v.z()); };
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            Point a = key(corners[i + size_t(k)]), b = key(corners[i + size_t(k + 1) % 3]);
            if (b < a)
                std::swap(a, b);
            ++uses[{a, b}];
        }
    const auto above = [&plane](const Point& p) {
        const float c[3] = {std::get<0>(p), std::get<1>(p), std::get<2>(p)};
        const float d = c[plane.axis] - plane.level;
        return std::fabs(d) < 0.01f ? 0 : d > 0 ? 1 : -1;
    };
    int count = 0;
    for (const auto& e : uses) {
        const int a = above(e.first.first), b = above(e.first.second);
        if (e.second == 1 && a != 0 && a == b)
            ++count;
    }
    return count;
}

using Triangle = std::array<QVector3D, 3>;
using Cell = std::tuple<long, long, long>;

constexpr float cornerTolerance = 1e-3f;

Cell cellOf(const QVector3D& v)
{
    return Cell(std::lround(v.x() * 100), std::lround(v.y() * 100), std::lround(v.z() * 100));
}

// The triangles, each turned to start at its least corner.
std::vector<Triangle> surfaceOf(const std::vector<QVector3D>& corners)
{
    const auto less = [](const QVector3D& a, const QVector3D& b) {
        return std::make_tuple(a.x(), a.y(), a.z()) < std::make_tuple(b.x(), b.y(), b.z());
    };
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        Triangle t{corners[i], corners[i + 1], corners[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end(), less), t.end());
        out.push_back(t);
    }
    return out;
}

bool sameTriangle(const Triangle& a, const Triangle& b)
{
    for (size_t start = 0; start < 3; ++start) {
        bool all = true;
        for (size_t k = 0; k < 3 && all; ++k)
            all = (a[k] - b[(k + start) % 3]).length() <= cornerTolerance;
        if (all)
            return true;
    }
    return false;
}

// Empty when every triangle of a has its own in b with the same corners in
// the same turn, to a thousandth of a millimetre, whatever the order: moving
// a mesh into its model's frame and back rounds corners in the last bits,
// and a cut point computed from them a little more.
QString surfacesDiffer(const std::vector<Triangle>& a, const std::vector<Triangle>& b)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 triangles, not %2").arg(a.size()).arg(b.size());
    std::multimap<Cell, size_t> byCell;
    for (size_t i = 0; i < b.size(); ++i)
        byCell.emplace(cellOf(b[i][0]), i);
    std::vector<bool> taken(b.size(), false);
    for (size_t i = 0; i < a.size(); ++i) {
        bool found = false;
        const Cell c = cellOf(a[i][0]);
        for (long dx = -1; dx <= 1 && !found; ++dx)
            for (long dy = -1; dy <= 1 && !found; ++dy)
                for (long dz = -1; dz <= 1 && !found; ++dz) {
                    const Cell n(std::get<0>(c) + dx, std::get<1>(c) + dy, std::get<2>(c) + dz);
                    for (auto [it, end] = byCell.equal_range(n); it != end && !found; ++it)
                        if (!taken[it->second] && sameTriangle(a[i], b[it->second]))
                            taken[it->second] = found = true;
                }
        if (!found)
            return QStringLiteral("no match for triangle %1 at (%2, %3, %4)")
                .arg(i).arg(double(a[i][0].x())).arg(double(a[i][0].y())).arg(double(a[i][0].z()));
    }
    return QString();
}

// The pieces a cut left: the models other than the one cut when it was
// kept whole, else all.
std::vector<Model*> piecesBesides(Model* model, bool keep)
{
    std::vector<Model*> pieces;
    for (Model* m : modelscene::liveModels())
        if (!keep || m != model)
            pieces.push_back(m);
    return pieces;
}

struct Whole
{
    bool closed;
    double volume;
    int borders;
};

// What is wrong with the pieces of a cut of the whole by the plane: none
// when all is well.
QStringList problemsOf(const std::vector<Model*>& pieces, const Whole& whole, const Plane& plane)
{
    if (pieces.size() != 2)
        return {QStringLiteral("%1 pieces").arg(pieces.size())};
    QStringList problems;
    int borders = 0;
    double volume = 0.0;
    for (Model* piece : pieces) {
        QMutexLocker lock(&piece->_m_mutex);
        const MeshChecks::EdgeReport r = MeshChecks::edgeReport(piece->_m_mesh);
        if (whole.closed && !r.closedAndOriented())
            problems << QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges")
                            .arg(r.border).arg(r.nonManifold).arg(r.misoriented);
        volume += MeshChecks::signedVolume(piece->_m_mesh);
    }
    for (Model* piece : pieces)
        borders += bordersAwayFrom(modelscene::worldCorners(piece), plane);
    if (borders != whole.borders)
        problems << QStringLiteral("%1 open edges away from the cut, %2 before").arg(borders).arg(whole.borders);
    if (whole.closed && std::fabs(volume - whole.volume) > 1e-3 * whole.volume)
        problems << QStringLiteral("pieces of %1 mm3, the whole %2 mm3").arg(volume).arg(whole.volume);
    return problems;
}

} // namespace scancut


Q_DECLARE_METATYPE(scancut::CutCase)

// The plane cut of scanned models at several heights and slants, with and
// without keeping the model, as loaded or first closed by the repair: a
// closed scan falls into two closed, outward faced pieces whose volumes add
// up to the whole; an open one gets no hole beside the cut's own; the same
// cut gives the same pieces on every run, undo brings the model back and
// redo gives back exactly the cut's pieces.
class TestScanCut : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cutOfAScan_data();
    void cutOfAScan();
};

void TestScanCut::initTestCase()
{
    for (const ScannedMeshes::Scan& s : ScannedMeshes::allScans())
        QVERIFY2(!scancut::scanNamed(QLatin1String(s.name)).empty(), s.name);
}

void TestScanCut::cleanup()
{
    modelscene::clear();
}

void TestScanCut::cutOfAScan_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<scancut::CutCase>("cut");
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("repaired");
    // A placed level in millimetres, where the share of the cut is not used.
    QTest::addColumn<float>("levelMm");
    for (const ScannedMeshes::Scan& s : ScannedMeshes::allScans())
        for (const scancut::CutCase& c : scancut::cutCases)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(s.name), QLatin1String(c.name))))
                << QString::fromLatin1(s.name) << s.closed << c << scancut::scanSize << false << -1.0f;
    for (const scancut::RepairedCut& r : scancut::repairedCuts)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 mm, repaired, %3")
                                     .arg(QLatin1String(r.scan)).arg(double(r.size)).arg(QLatin1String(r.cut.name))))
            << QString::fromLatin1(r.scan) << true << r.cut << r.size << true << r.levelMm;
}

void TestScanCut::cutOfAScan()
{
    QFETCH(QString, scan);
    QFETCH(bool, closed);
    QFETCH(scancut::CutCase, cut);
    QFETCH(float, size);
    QFETCH(bool, repaired);
    QFETCH(float, levelMm);
    const ScannedMeshes::TriangleList& triangles = scancut::scanNamed(scan, size);
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    GlobalPara::getInstance()->setCutKeepOrignalModel(cut.keep);
    scancut::Plane plane{cut.axis, 0.0f};
    std::vector<std::vector<QVector3D>> firstRun;
    for (int run = 0; run < 2; ++run) {
        modelscene::clear();
        Model* model = modelscene::addTriangles(triangles, 7.5f, -4.25f, repaired);
        if (repaired) {
            ToolsProxy::getInstance()->doOperation("autoModelRepair", "", "");
            QVERIFY(modelscene::waitForJobs());
            QMutexLocker lock(&model->_m_mutex);
            const MeshChecks::EdgeReport r = MeshChecks::edgeReport(model->_m_mesh);
            QVERIFY2(r.closedAndOriented(), qPrintable(QStringLiteral("repaired: %1 open, %2 non-manifold, %3 misoriented edges")
                                                           .arg(r.border).arg(r.nonManifold).arg(r.misoriented)));
        }
        if (cut.tiltDegrees != 0.0f) {
            model->addRotationStep(0, cut.tiltDegrees);
            model->updateTransformedBox();
            model->dropToPlatform();
        }
        WindowOpPara::getInstance()->currentModel = model;
        QVector3D lo, hi;
        modelscene::placedBox(model, lo, hi);
        plane.level = levelMm >= 0.0f ? levelMm : lo[cut.axis] + (hi[cut.axis] - lo[cut.axis]) * cut.share;
        const std::vector<QVector3D> wholeCorners = modelscene::worldCorners(model);
        const scancut::Whole whole{closed, MeshChecks::signedVolume(model->_m_mesh),
                                   scancut::bordersAwayFrom(wholeCorners, plane)};
        ToolsProxy::getInstance()->doOperation(
            "cut", "", QStringLiteral("%1,%2,0,0,0,0").arg(cut.axis).arg(double(plane.level), 0, 'g', 9));
        const std::vector<Model*> pieces = scancut::piecesBesides(model, cut.keep);
        QStringList problems = scancut::problemsOf(pieces, whole, plane);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        // Each run of the same cut on the same model gives the same pieces.
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (run == 0)
                firstRun.push_back(modelscene::worldCorners(pieces[i]));
            else
                QVERIFY2(modelscene::worldCorners(pieces[i]) == firstRun[i], qPrintable(QStringLiteral("piece %1").arg(i)));
        }
        if (run == 1)
            break;
        for (int round = 0; round < 2; ++round) {
            ToolsProxy::getInstance()->undoOperation();
            QCOMPARE(int(modelscene::liveModels().size()), 1);
            const QString back =
                scancut::surfacesDiffer(scancut::surfaceOf(modelscene::worldCorners(model)), scancut::surfaceOf(wholeCorners));
            QVERIFY2(back.isEmpty(), qPrintable(back));
            ToolsProxy::getInstance()->redoOperation();
            const std::vector<Model*> again = scancut::piecesBesides(model, cut.keep);
            problems = scancut::problemsOf(again, whole, plane);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("redo %1: ").arg(round) + problems.join(QStringLiteral("; "))));
            // A redo gives back exactly the pieces the cut gave.
            for (size_t i = 0; i < again.size(); ++i)
                QVERIFY2(modelscene::worldCorners(again[i]) == firstRun[i],
                         qPrintable(QStringLiteral("redo %1, piece %2 differs from the cut's").arg(round).arg(i)));
        }
    }
}

QTEST_MAIN(TestScanCut)
#include "tst_ScanCut.moc"
