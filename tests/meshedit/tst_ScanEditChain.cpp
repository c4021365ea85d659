// The edits a user chains on a scan, each on the result of the one before:
// repair, face reduction, smoothing, hollowing (walls and precisions of the
// panel, the model turned, scaled or mirrored first and not baked), a drain
// hole and a plane cut. After each step the mesh is closed where the step
// promises it, keeps its volume or, hollowed, loses about its surface times
// the wall; and the chain gives the same triangles on every run and on
// every thread count of the pool.

#include <QTest>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

#include "app/GlobalPara.h"
#include "common/PoolThreads.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/support/EditScene.h"
#include "settings/support/SettingsFixture.h"
#include "support/MeshChecks.h"
#include "view/WindowOpPara.h"

namespace scaneditchain {

enum class Before { nothing, turned, scaled, mirrored };

struct Chain
{
    const char* scan;
    float size;
    Before before;
    float wall;
    int precisionPercent;
};

const Chain chains[] = {
    // Small enough for the reduction to merge the smoothed triangles.
    {"pebble", 12, Before::nothing, 1.2f, 0},
    {"duck refined", 15, Before::turned, 1.5f, 50},
    {"pebble", 10, Before::mirrored, 1.0f, 20},
    {"pebble", 10, Before::scaled, 1.5f, 100},
};

// A scan smoothed and reduced, then cut without hollowing at shares of its
// height: the reduction leaves slivers a hair from many planes, and the
// cut's cap must meet them without covering an edge twice. Turned inside
// out, the solid lies on the other side of every face. The reduction, and
// the repair of an open scan, fold the surface through itself in places (a
// fan turned onto itself): a plane across such a fold meets it in a loop
// that no outline holds, or in a loop that passes a point twice and crosses
// itself. The repair leaves slivers a few millionths of a millimetre wide,
// and a plane across one puts two new points less than a float apart at
// the model's size.
struct ReducedCut
{
    const char* scan;
    float size;
    bool insideOut;
    // Only repaired, neither smoothed nor reduced.
    bool repairOnly = false;
    std::vector<float> shares = {0.21f, 0.5f, 0.63f, 0.87f};
};

const ReducedCut reducedCuts[] = {
    {"ogre thing refined", 18, false},
    {"ogre thing refined", 18, true},
    {"pebble", 12, false},
    {"duck refined", 15, false},
    {"human", 20, false, false, {0.4875f, 0.5375f, 0.63f, 0.7625f, 0.9625f}},
    {"wuson", 20, false, true, {0.1375f, 0.2625f, 0.3375f}},
    {"wuson refined", 20, false, true, {0.1875f}},
};

using editscene::Fingerprint;
using editscene::fingerprintOf;

struct Step
{
    const char* name;
    Fingerprint fingerprint;
    MeshChecks::EdgeReport edges;
    // In the scene's measure: the model's rotation and scale applied.
    double volume = 0, area = 0;
    // The first model's scale, and the one its mesh carries (baked).
    double scale = 0, bakedScale = 0;
};

// What tells two fingerprints of one step apart, for the message.
QString difference(const Step& now, const Step& first)
{
    size_t i = 0;
    while (i < now.fingerprint.size() && i < first.fingerprint.size() && now.fingerprint[i] == first.fingerprint[i])
        ++i;
    const auto corner = [i](const Step& s) {
        return i < s.fingerprint.size() ? QStringLiteral("(%1, %2, %3)")
                                              .arg(double(s.fingerprint[i][0]), 0, 'g', 9)
                                              .arg(double(s.fingerprint[i][1]), 0, 'g', 9)
                                              .arg(double(s.fingerprint[i][2]), 0, 'g', 9)
                                        : QStringLiteral("none");
    };
    return QStringLiteral("%1 triangles, first run %2; sorted triangle %3 from %4, first run %5; "
                          "scale %6 with %7 baked, first run %8 with %9 baked")
        .arg(now.fingerprint.size()).arg(first.fingerprint.size()).arg(i).arg(corner(now), corner(first))
        .arg(now.scale).arg(now.bakedScale).arg(first.scale).arg(first.bakedScale);
}

QString text(const Step& s)
{
    return QStringLiteral("%1: %2 open, %3 non-manifold, %4 misoriented edges, %5 shells, %6 mm³, %7 mm²")
        .arg(QLatin1String(s.name)).arg(s.edges.border).arg(s.edges.nonManifold).arg(s.edges.misoriented)
        .arg(s.edges.shells).arg(s.volume, 0, 'f', 1).arg(s.area, 0, 'f', 1);
}

Step stepOf(const char* name, const std::vector<Model*>& models, bool measure)
{
    Step s;
    s.name = name;
    std::vector<QVector3D> all;
    for (Model* m : models) {
        const std::vector<QVector3D> corners = editscene::corners(m);
        all.insert(all.end(), corners.begin(), corners.end());
        if (!measure)
            continue;
        const MeshChecks::EdgeReport r = MeshChecks::edgeReport(m->_m_mesh);
        s.edges.border += r.border;
        s.edges.nonManifold += r.nonManifold;
        s.edges.misoriented += r.misoriented;
        s.edges.shells += r.shells;
        QMatrix4x4 linear;
        m->getLinearMatrix(linear);
        // A mirror not baked yet turns the faces inside out until it is.
        const double sign = linear.determinant() < 0 ? -1 : 1;
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            const QVector3D a = linear.map(corners[i]), b = linear.map(corners[i + 1]), c = linear.map(corners[i + 2]);
            s.volume += sign * double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c))) / 6.0;
            s.area += 0.5 * double(QVector3D::crossProduct(b - a, c - a).length());
        }
    }
    s.fingerprint = fingerprintOf(all);
    if (!models.empty()) {
        s.scale = models.front()->_m_scale.x;
        s.bakedScale = models.front()->_m_referenceScale.x;
    }
    return s;
}

std::vector<Model*> liveModels()
{
    std::vector<Model*> out;
    for (Model* m : ModelSet::getInstance()->models())
        if (!m->_m_deleted)
            out.push_back(m);
    return out;
}

void placeBefore(Before before)
{
    switch (before) {
    case Before::nothing:
        break;
    case Before::turned:
        editscene::turnOver();
        break;
    case Before::scaled:
        editscene::runAndWait("scale", "xyzratio", "120");
        break;
    case Before::mirrored:
        editscene::runAndWait("mirror", "x", "");
        break;
    }
}

// A plane cut across the placed model at share of its height.
void cutAcross(Model* model, float share)
{
    QMatrix4x4 placed;
    model->getModelMatrix(placed);
    float low = FLT_MAX, high = -FLT_MAX;
    for (const QVector3D& p : editscene::corners(model)) {
        low = std::min(low, placed.map(p).z());
        high = std::max(high, placed.map(p).z());
    }
    WindowOpPara::getInstance()->currentModel = model;
    const double level = double(low) + double(high - low) * double(share);
    editscene::runAndWait("cut", "", QStringLiteral("2,%1,0,0,0,0").arg(level, 0, 'g', 9));
}

} // namespace scaneditchain

using namespace scaneditchain;

class TestScanEditChain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void eachStepKeepsTheSolid_data();
    void eachStepKeepsTheSolid();
    void reducedScanCutsIntoClosedParts_data();
    void reducedScanCutsIntoClosedParts();

private:
    // The chain on a fresh copy of the scan; the steps are measured when
    // asked, else only fingerprinted.
    std::vector<Step> run_(const Chain& c, const ScannedMeshes::TriangleList& triangles, bool measure);
    void check_(const Chain& c, const std::vector<Step>& steps);

    SettingsFixture settings;
};

void TestScanEditChain::initTestCase()
{
    settings.freshStore();
    GlobalPara::getInstance()->setCutKeepOrignalModel(false);
}

void TestScanEditChain::cleanup()
{
    editscene::clear();
}

std::vector<Step> TestScanEditChain::run_(const Chain& c, const ScannedMeshes::TriangleList& triangles, bool measure)
{
    editscene::clear();
    Model* model = editscene::addModel(triangles);
    placeBefore(c.before);
    std::vector<Step> steps{stepOf("opened", {model}, measure)};
    editscene::runAndWait("autoModelRepair", "", "");
    steps.push_back(stepOf("repaired", {model}, measure));
    // The smoothing refines the mesh, and the reduction merges the fine
    // triangles again.
    editscene::runAndWait("surfaceBlur", "", "0.8,0.05,0.05");
    steps.push_back(stepOf("smoothed", {model}, measure));
    editscene::runAndWait("reduceFaces", "0.5", "0.5");
    steps.push_back(stepOf("reduced", {model}, measure));
    editscene::runAndWait("digEmpty", "params", QStringLiteral("%1,%2,0,0,0,0").arg(double(c.wall)).arg(c.precisionPercent));
    steps.push_back(stepOf("hollowed", {model}, measure));
    editscene::drillUnderMiddle(model);
    steps.push_back(stepOf("drilled", {model}, measure));
    // Across the placed model's middle height.
    cutAcross(model, 0.5f);
    steps.push_back(stepOf("cut", liveModels(), measure));
    return steps;
}

void TestScanEditChain::check_(const Chain& c, const std::vector<Step>& steps)
{
    QStringList all;
    for (const Step& s : steps)
        all << text(s);
    const QString report = all.join(QStringLiteral("; "));
    const auto at = [&steps](const char* name) -> const Step& {
        return *std::find_if(steps.begin(), steps.end(), [name](const Step& s) { return qstrcmp(s.name, name) == 0; });
    };
    const Step &repaired = at("repaired"), &reduced = at("reduced"), &smoothed = at("smoothed"),
               &hollowed = at("hollowed"), &drilled = at("drilled"), &cut = at("cut");
    for (const Step* s : {&repaired, &reduced, &smoothed, &hollowed, &drilled, &cut})
        QVERIFY2(s->edges.closedAndOriented(), qPrintable(QLatin1String(s->name) + QStringLiteral(" in ") + report));
    QVERIFY2(std::fabs(smoothed.volume - repaired.volume) < 0.05 * repaired.volume, qPrintable(report));
    QVERIFY2(reduced.fingerprint.size() < smoothed.fingerprint.size() * 0.8,
             qPrintable(QStringLiteral("%1 of %2 triangles; ").arg(reduced.fingerprint.size()).arg(smoothed.fingerprint.size()) + report));
    QVERIFY2(std::fabs(reduced.volume - smoothed.volume) < 0.03 * smoothed.volume, qPrintable(report));
    // The wall's material: its thickness times the mean of its outer and
    // inner sides' areas (the inner side of a curved wall is the smaller).
    const double inner = hollowed.area - reduced.area;
    const double slab = (reduced.area + inner) / 2 * double(c.wall);
    QVERIFY2(inner > 0 && hollowed.volume > 0.85 * slab && hollowed.volume < 1.05 * slab,
             qPrintable(QStringLiteral("a wall of %1 mm³ for sides of %2 and %3 mm² %4 mm apart; ")
                            .arg(hollowed.volume).arg(reduced.area).arg(inner).arg(double(c.wall)) + report));
    QCOMPARE(hollowed.edges.shells, reduced.edges.shells + 1);
    // The drain hole joins the cavity to the outside.
    QCOMPARE(drilled.edges.shells, hollowed.edges.shells - 1);
    QVERIFY2(drilled.volume < hollowed.volume, qPrintable(report));
    QVERIFY2(cut.edges.shells >= 2 && std::fabs(cut.volume - drilled.volume) < 0.005 * drilled.volume,
             qPrintable(report));
}

void TestScanEditChain::eachStepKeepsTheSolid_data()
{
    QTest::addColumn<int>("row");
    static const char* const befores[] = {"", ", turned first", ", scaled first", ", mirrored first"};
    for (size_t i = 0; i < std::size(chains); ++i) {
        const Chain& c = chains[i];
        QTest::addRow("%s %g mm%s, %g mm walls at %d %%", c.scan, double(c.size), befores[int(c.before)],
                      double(c.wall), c.precisionPercent)
            << int(i);
    }
}

void TestScanEditChain::eachStepKeepsTheSolid()
{
    QFETCH(int, row);
    const Chain& c = chains[row];
    const ScannedMeshes::Scan* scan = editscene::scanNamed(c.scan);
    QVERIFY(scan);
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*scan, c.size);
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    const std::vector<Step> first = run_(c, triangles, true);
    check_(c, first);
    if (QTest::currentTestFailed())
        return;
    for (int threads : {1, 2, 8, 15}) {
        PoolThreads pool(threads);
        const std::vector<Step> again = run_(c, triangles, false);
        for (size_t i = 0; i < first.size(); ++i)
            QVERIFY2(again[i].fingerprint == first[i].fingerprint,
                     qPrintable(QStringLiteral("%1 differs on %2 threads: %3")
                                    .arg(QLatin1String(first[i].name)).arg(threads).arg(difference(again[i], first[i]))));
    }
}

void TestScanEditChain::reducedScanCutsIntoClosedParts_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(reducedCuts); ++i)
        QTest::addRow("%s %g mm%s%s", reducedCuts[i].scan, double(reducedCuts[i].size),
                      reducedCuts[i].insideOut ? ", inside out" : "", reducedCuts[i].repairOnly ? ", repaired only" : "")
            << int(i);
}

void TestScanEditChain::reducedScanCutsIntoClosedParts()
{
    QFETCH(int, row);
    const ReducedCut& c = reducedCuts[row];
    const ScannedMeshes::Scan* scan = editscene::scanNamed(c.scan);
    QVERIFY(scan);
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*scan, c.size);
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    for (float share : c.shares) {
        editscene::clear();
        Model* model = editscene::addModel(triangles);
        // An open scan is closed first, as a user would before cutting.
        if (!scan->closed)
            editscene::runAndWait("autoModelRepair", "", "");
        if (!c.repairOnly) {
            editscene::runAndWait("surfaceBlur", "", "0.8,0.05,0.05");
            editscene::runAndWait("reduceFaces", "0.5", "0.5");
        }
        if (c.insideOut)
            editscene::runAndWait("reverseNormal", "", "");
        const Step reduced = stepOf("reduced", {model}, true);
        QVERIFY2(reduced.edges.closedAndOriented(), qPrintable(text(reduced)));
        cutAcross(model, share);
        const std::vector<Model*> parts = liveModels();
        QCOMPARE(int(parts.size()), 2);
        Step whole;
        for (Model* part : parts) {
            const Step s = stepOf("cut", {part}, true);
            QVERIFY2(s.edges.closedAndOriented(),
                     qPrintable(QStringLiteral("at %1 of the height: ").arg(double(share)) + text(s)));
            whole.volume += s.volume;
        }
        QVERIFY2(std::fabs(whole.volume - reduced.volume) < 1e-3 * std::fabs(reduced.volume),
                 qPrintable(QStringLiteral("at %1 of the height: parts of %2 mm³, the whole %3 mm³")
                                .arg(double(share)).arg(whole.volume).arg(reduced.volume)));
    }
}

QTEST_MAIN(TestScanEditChain)
#include "tst_ScanEditChain.moc"
