#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "geometry/PlaneCutModel.h"
#include "layout/support/ModelScene.h"
#include "support/MeshChecks.h"

namespace cutsweep {

constexpr float scanSize = 40.0f;

// A closed scan as the sweep cuts it: as loaded, refined once more, or
// hollowed by an inner shell facing inwards (the cap then has the inner
// shell's loop for a hole).
struct Solid
{
    const char* scan;
    bool refine;
    bool hollow;
};

std::vector<QVector3D> trianglesOf(const Solid& solid)
{
    std::vector<QVector3D> t;
    for (const ScannedMeshes::Scan& s : ScannedMeshes::allScans())
        if (s.closed && QLatin1String(s.name) == QLatin1String(solid.scan))
            t = ScannedMeshes::load(s, scanSize);
    if (solid.refine)
        t = ScannedMeshes::refined(t);
    if (solid.hollow && !t.empty()) {
        // The middle of the box, the inner shell two thirds the size.
        QVector3D lo = t.front(), hi = t.front();
        for (const QVector3D& p : t)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        const QVector3D mid = (lo + hi) / 2;
        const size_t outer = t.size();
        for (size_t i = outer; i >= 3; i -= 3)
            for (size_t k = 1; k <= 3; ++k)
                t.push_back(mid + (t[i - k] - mid) * (2.0f / 3.0f));
    }
    return t;
}

// Three points of the plane across axis at level, in world coordinates.
void planePoints(int axis, float level, QVector3D p[3])
{
    for (int i = 0; i < 3; ++i) {
        p[i] = QVector3D();
        p[i][axis] = level;
    }
    p[1][(axis + 1) % 3] = 1.0f;
    p[2][(axis + 2) % 3] = 1.0f;
}

struct Level
{
    float at;
    // Through corners of the mesh, where the cut meets the plane's
    // tolerance, saddles and rounding most: cut twice to compare.
    bool throughCorners;
};

// Levels across axis: shares of the extent, and the heights of corners of
// the mesh, where the plane runs through vertices (saddles among them).
std::vector<Level> levelsAcross(const std::vector<QVector3D>& corners, int axis)
{
    std::vector<float> at;
    for (const QVector3D& c : corners)
        at.push_back(c[axis]);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    std::vector<Level> levels;
    const float lo = at.front(), hi = at.back();
    for (float share : {0.18f, 0.47f, 0.79f})
        levels.push_back({lo + (hi - lo) * share, false});
    for (int i = 1; i < 4; ++i)
        levels.push_back({at[at.size() * size_t(i) / 4], true});
    return levels;
}

QString problemsOf(double wholeVolume)
{
    const std::vector<Model*> pieces = modelscene::liveModels();
    if (pieces.size() != 2)
        return QStringLiteral("%1 pieces").arg(pieces.size());
    QStringList problems;
    double volume = 0.0;
    for (Model* piece : pieces) {
        QMutexLocker lock(&piece->_m_mutex);
        const MeshChecks::EdgeReport r = MeshChecks::edgeReport(piece->_m_mesh);
        if (!r.closedAndOriented())
            problems << QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges")
                            .arg(r.border).arg(r.nonManifold).arg(r.misoriented);
        volume += MeshChecks::signedVolume(piece->_m_mesh);
    }
    if (std::fabs(volume - wholeVolume) > 1e-3 * std::fabs(wholeVolume))
        problems << QStringLiteral("pieces of %1 mm3, the whole %2 mm3").arg(volume).arg(wholeVolume);
    return problems.join(QStringLiteral("; "));
}

} // namespace cutsweep

Q_DECLARE_METATYPE(cutsweep::Solid)

// Closed scans cut anywhere: across x, y and z at many levels, through
// their vertices, tipped, hollowed and cut a second time through the first
// cut's cap. Each cut leaves two closed, outward faced, manifold pieces
// whose volumes add up to the whole, the same on a second run.
class TestScanCutSweep : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { modelscene::clear(); }
    void closedScanCutAnywhere_data();
    void closedScanCutAnywhere();
};

void TestScanCutSweep::closedScanCutAnywhere_data()
{
    QTest::addColumn<cutsweep::Solid>("solid");
    QTest::addColumn<float>("tilt");
    for (const ScannedMeshes::Scan& s : ScannedMeshes::allScans()) {
        if (!s.closed)
            continue;
        for (float tilt : {0.0f, 27.0f})
            QTest::newRow(qPrintable(QStringLiteral("%1, tipped %2").arg(QLatin1String(s.name)).arg(double(tilt))))
                << cutsweep::Solid{s.name, false, false} << tilt;
    }
    QTest::newRow("pebble refined") << cutsweep::Solid{"pebble", true, false} << 0.0f;
    QTest::newRow("pebble hollowed") << cutsweep::Solid{"pebble", false, true} << 0.0f;
    QTest::newRow("pebble hollowed, tipped") << cutsweep::Solid{"pebble", false, true} << 41.0f;
}

void TestScanCutSweep::closedScanCutAnywhere()
{
    QFETCH(cutsweep::Solid, solid);
    QFETCH(float, tilt);
    const std::vector<QVector3D> triangles = cutsweep::trianglesOf(solid);
    QVERIFY2(!triangles.empty(), solid.scan);
    const auto place = [&]() {
        modelscene::clear();
        Model* model = modelscene::addTriangles(triangles, 3.5f, -2.25f);
        if (tilt != 0.0f) {
            model->addRotationStep(0, tilt);
            model->addRotationStep(1, tilt / 2);
            model->updateTransformedBox();
            model->dropToPlatform();
        }
        return model;
    };
    Model* first = place();
    const double whole = MeshChecks::signedVolume(first->_m_mesh);
    const std::vector<QVector3D> corners = modelscene::worldCorners(first);
    for (int axis = 0; axis < 3; ++axis) {
        for (const cutsweep::Level& level : cutsweep::levelsAcross(corners, axis)) {
            const QString where = QStringLiteral("axis %1 at %2: ").arg(axis).arg(double(level.at), 0, 'g', 9);
            std::vector<std::vector<QVector3D>> pieces;
            for (int run = 0; run < (level.throughCorners ? 2 : 1); ++run) {
                Model* model = place();
                QVector3D p[3];
                cutsweep::planePoints(axis, level.at, p);
                PlaneCutModel().cut({model}, p[0], p[1], p[2], false);
                const QString problems = cutsweep::problemsOf(whole);
                QVERIFY2(problems.isEmpty(), qPrintable(where + problems));
                for (size_t i = 0; i < 2; ++i) {
                    Model* piece = modelscene::liveModels()[i];
                    if (run == 0)
                        pieces.push_back(modelscene::worldCorners(piece));
                    else
                        QVERIFY2(modelscene::worldCorners(piece) == pieces[i], qPrintable(where + QStringLiteral("a second run differs")));
                }
            }
            // Cut again across the next axis through the middle of the
            // model's piece, and so through its cap.
            Model* model = modelscene::liveModels()[0];
            const double before = MeshChecks::signedVolume(model->_m_mesh);
            QVector3D lo, hi;
            modelscene::placedBox(model, lo, hi);
            const int across = (axis + 1) % 3;
            QVector3D p[3];
            cutsweep::planePoints(across, (lo[across] + hi[across]) / 2, p);
            for (Model* other : modelscene::liveModels())
                if (other != model) {
                    ModelSet::getInstance()->removeModel(other);
                    delete other;
                }
            PlaneCutModel().cut({model}, p[0], p[1], p[2], false);
            const QString again = cutsweep::problemsOf(before);
            QVERIFY2(again.isEmpty(), qPrintable(where + QStringLiteral("cut again: ") + again));
        }
    }
}

QTEST_MAIN(TestScanCutSweep)
#include "tst_ScanCutSweep.moc"
