// Hollowing scans as a user meets them: repaired first or straight from the
// file, at the walls and precisions the panel offers, turned, scaled
// unevenly or mirrored and not baked, small and large, two at once, undone
// and made again, hollowed twice. The cavity must be a closed shell facing
// into the model, inside its surface and crossing neither it nor itself, a
// wall thickness away from it; or the hollow is refused and the model left
// as it was.

#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/PoolThreads.h"
#include "common/ScannedMeshes.h"
#include "common/ShellGeometry.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/support/EditScene.h"
#include "settings/support/SettingsFixture.h"
#include "support/MeshChecks.h"

namespace scanhollowing {

enum class Handling { nothing, turned, scaledUnevenly, mirrored };

struct HollowRow
{
    const char* scan;
    float size;
    Handling before;
    bool repair;
    float wall;
    int precisionPercent;
};

MeshChecks::EdgeReport edgesOf(const ShellGeometry::TriangleList& t)
{
    ElementMesh mesh;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        mesh.addTriangle(t[i], t[i + 1], t[i + 2]);
    return MeshChecks::edgeReport(mesh);
}

double enclosedVolume(const ShellGeometry::TriangleList& t)
{
    double v = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        v += double(QVector3D::dotProduct(t[i], QVector3D::crossProduct(t[i + 1], t[i + 2]))) / 6.0;
    return v;
}

QString shellText(const MeshChecks::EdgeReport& r)
{
    return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 shells")
        .arg(r.border).arg(r.nonManifold).arg(r.misoriented).arg(r.shells);
}

// The wall the hollow works with: the one asked for, raised on a large
// model so that its cell grid stays bounded.
float wallUsed(Model* model, float wall)
{
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;
    const double e = std::pow(double(size.x()) * size.y() * size.z() / 3e7, 0.333333);
    return 2 * e > double(wall) ? float(2 * e) : wall;
}

void handleFirst(Handling before)
{
    switch (before) {
    case Handling::nothing:
        break;
    case Handling::turned:
        editscene::turnOver();
        break;
    case Handling::scaledUnevenly:
        editscene::runAndWait("scale", "xratio", "140");
        editscene::runAndWait("scale", "zratio", "70");
        break;
    case Handling::mirrored:
        editscene::runAndWait("mirror", "y", "");
        break;
    }
}

QString hollowParams(float wall, int precisionPercent)
{
    return QStringLiteral("%1,%2,0,0,0,0").arg(double(wall)).arg(precisionPercent);
}

} // namespace scanhollowing

Q_DECLARE_METATYPE(scanhollowing::HollowRow)

using namespace scanhollowing;


class TestScanHollowing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { settings.freshStore(); }
    void cleanup() { editscene::clear(); }
    void cavityIsASoundShell_data();
    void cavityIsASoundShell();
    void sameCavityOnEveryThreadCount();
    void twoScansHollowedTogether();
    void undoneAndHollowedAgain();

private:
    // Empty when the model holds one sound cavity shell a wall inside its
    // surface, or was left as it was; else what is wrong.
    QString soundOrRefused_(Model* model, const ShellGeometry::TriangleList& before, float wall, int precisionPercent,
                            bool& hollowed);

    SettingsFixture settings;
};

QString TestScanHollowing::soundOrRefused_(Model* model, const ShellGeometry::TriangleList& before, float wall,
                                           int precisionPercent, bool& hollowed)
{
    struct
    {
        ShellGeometry::TriangleList cavity, rest;
    } s;
    editscene::cavityAndRest(model, s.cavity, s.rest);
    hollowed = !s.cavity.empty();
    if (!hollowed) {
        const MeshChecks::EdgeReport rest = edgesOf(s.rest), own = edgesOf(before);
        if (model->_m_hollowCount != 0 || s.rest.size() != before.size() || rest.border != own.border ||
            rest.nonManifold != own.nonManifold || rest.misoriented != own.misoriented)
            return QStringLiteral("no cavity, but the model changed: %1, before %2").arg(shellText(rest), shellText(own));
        return QString();
    }
    QStringList faults;
    const MeshChecks::EdgeReport cavity = edgesOf(s.cavity), rest = edgesOf(s.rest), own = edgesOf(before);
    if (!cavity.closedAndOriented())
        faults << QStringLiteral("cavity %1").arg(shellText(cavity));
    if (!(enclosedVolume(s.cavity) < 0))
        faults << QStringLiteral("cavity faces out (%1 mm³)").arg(enclosedVolume(s.cavity));
    if (rest.border != own.border || rest.nonManifold != own.nonManifold || rest.misoriented != own.misoriented)
        faults << QStringLiteral("surface %1, before %2").arg(shellText(rest), shellText(own));
    if (const int n = ShellGeometry::selfCrossings(s.cavity))
        faults << QStringLiteral("%1 cavity triangles cross the cavity").arg(n);
    // Where the scan's own pieces run into each other the solid is their
    // union, whose surface is not the triangles': distances and insides are
    // measured only on a surface that crosses nowhere.
    double nearest = 1e9, farthest = 0;
    if (own.closedAndOriented() && ShellGeometry::selfCrossings(s.rest) == 0) {
        if (const int n = ShellGeometry::crossingsBetween(s.cavity, s.rest))
            faults << QStringLiteral("%1 cavity triangles cross the surface").arg(n);
        const float t = wallUsed(model, wall);
        ShellGeometry::Distances distance(s.rest, 1.5 * double(t));
        int outside = 0;
        for (size_t i = 0; i < s.cavity.size(); i += 7) {
            const double d = distance.to(s.cavity[i]);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
            if (i % 49 == 0 && !ShellGeometry::inside(s.rest, s.cavity[i]))
                ++outside;
        }
        if (outside)
            faults << QStringLiteral("%1 cavity corners outside the model").arg(outside);
        // The levels approximate the ball the wall is eroded with: what
        // lies between two levels may come nearer, by up to a level step.
        const double step = double(t) / int(float(precisionPercent) / 100.0f * 10 + 3);
        if (nearest < double(t) - step)
            faults << QStringLiteral("a cavity corner %1 mm from the surface, the wall %2 mm").arg(nearest).arg(double(t));
        if (farthest < double(t) - step)
            faults << QStringLiteral("no cavity corner on the wall's inner side");
    }
    if (!faults.isEmpty())
        faults << QStringLiteral("(corners %1 to %2 mm from the surface)").arg(nearest).arg(farthest);
    return faults.join(QStringLiteral("; "));
}

void TestScanHollowing::cavityIsASoundShell_data()
{
    QTest::addColumn<HollowRow>("row");
    static const char* const befores[] = {"", ", turned", ", scaled unevenly", ", mirrored"};
    const HollowRow rows[] = {
        // Straight from the file, open: the cavity is closed all the same.
        {"wuson", 40, Handling::nothing, false, 2.0f, 10},
        {"spider", 40, Handling::turned, true, 2.0f, 50},
        {"duck refined", 40, Handling::scaledUnevenly, false, 1.5f, 100},
        {"sphere with hole", 40, Handling::nothing, true, 2.0f, 10},
        {"ogre thing refined", 40, Handling::mirrored, false, 3.0f, 1},
        // The panel's thinnest wall on a small scan, and a large one whose
        // wall is raised to bound the cell grid.
        {"pebble", 5, Handling::nothing, false, 0.1f, 100},
        {"duck refined", 150, Handling::nothing, false, 0.1f, 10},
        {"pebble", 150, Handling::nothing, false, 10.0f, 10},
        {"pebble", 2, Handling::mirrored, false, 0.1f, 1},
        {"spider", 150, Handling::scaledUnevenly, false, 0.1f, 100},
        // Where taking out overlapping stitches leaves a hole whose every
        // flat fill crosses a wall beside it: twisted over several levels,
        // or a quad between walls near each other.
        {"human", 40, Handling::turned, false, 2.0f, 50},
        {"3ds max export", 150, Handling::nothing, false, 1.0f, 1},
        // Parts thinner than twice the wall everywhere, and the panel's
        // thickest wall: refused, the model left as it was.
        {"3ds max export", 40, Handling::nothing, true, 2.0f, 10},
        {"duck refined", 40, Handling::nothing, false, 50.0f, 10},
    };
    for (const HollowRow& r : rows)
        QTest::addRow("%s %g mm%s%s, %g mm wall at %d %%", r.scan, double(r.size), befores[int(r.before)],
                      r.repair ? ", repaired" : "", double(r.wall), r.precisionPercent)
            << r;
}

void TestScanHollowing::cavityIsASoundShell()
{
    QFETCH(HollowRow, row);
    const ScannedMeshes::Scan* scan = editscene::scanNamed(row.scan);
    QVERIFY(scan);
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*scan, row.size);
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    Model* model = editscene::addModel(triangles);
    handleFirst(row.before);
    if (row.repair)
        editscene::runAndWait("autoModelRepair", "", "");
    const ShellGeometry::TriangleList before = editscene::corners(model);
    editscene::runAndWait("digEmpty", "params", hollowParams(row.wall, row.precisionPercent));
    bool hollowed = false;
    const QString fault = soundOrRefused_(model, before, row.wall, row.precisionPercent, hollowed);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Each row is meant to show one of the two outcomes.
    QCOMPARE(hollowed, row.wall < 10.0f || row.size > 100
                           ? qstrcmp(row.scan, "3ds max export") != 0 || row.size > 100
                           : false);
}

void TestScanHollowing::sameCavityOnEveryThreadCount()
{
    const ScannedMeshes::Scan* scan = editscene::scanNamed("duck refined");
    QVERIFY(scan);
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*scan, 40);
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    editscene::Fingerprint first;
    for (int threads : {1, 2, 8, 15}) {
        PoolThreads pool(threads);
        editscene::clear();
        Model* model = editscene::addModel(triangles);
        handleFirst(Handling::turned);
        editscene::runAndWait("digEmpty", "params", hollowParams(2.0f, 50));
        const auto now = editscene::fingerprintOf(editscene::corners(model));
        QVERIFY(now.size() > triangles.size() / 3);
        if (first.empty())
            first = now;
        QVERIFY2(now == first, qPrintable(QStringLiteral("%1 threads: %2 triangles, first %3")
                                              .arg(threads).arg(now.size()).arg(first.size())));
    }
}

// Two selected scans are hollowed in one run, each as it would be alone.
void TestScanHollowing::twoScansHollowedTogether()
{
    const ScannedMeshes::Scan* pebble = editscene::scanNamed("pebble");
    const ScannedMeshes::Scan* duck = editscene::scanNamed("duck refined");
    QVERIFY(pebble && duck);
    const ScannedMeshes::TriangleList a = ScannedMeshes::load(*pebble, 30), b = ScannedMeshes::load(*duck, 30);
    if (a.empty() || b.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    std::vector<editscene::Fingerprint> alone;
    for (const ScannedMeshes::TriangleList* t : {&a, &b}) {
        editscene::clear();
        Model* model = editscene::addModel(*t);
        editscene::runAndWait("digEmpty", "params", hollowParams(1.5f, 20));
        alone.push_back(editscene::fingerprintOf(editscene::corners(model)));
    }
    editscene::clear();
    Model* first = editscene::addModel(a);
    Model* second = editscene::addModel(b);
    const ShellGeometry::TriangleList before[] = {editscene::corners(first), editscene::corners(second)};
    editscene::runAndWait("digEmpty", "params", hollowParams(1.5f, 20));
    int k = 0;
    for (Model* model : {first, second}) {
        bool hollowed = false;
        const QString fault = soundOrRefused_(model, before[k], 1.5f, 20, hollowed);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(hollowed);
        QVERIFY(editscene::fingerprintOf(editscene::corners(model)) == alone[size_t(k)]);
        ++k;
    }
}

// Undone, the model is the scan again; hollowed again, the same cavity. A
// second hollow of the hollowed model leaves it closed, or is refused.
void TestScanHollowing::undoneAndHollowedAgain()
{
    const ScannedMeshes::Scan* scan = editscene::scanNamed("duck refined");
    QVERIFY(scan);
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*scan, 40);
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    Model* model = editscene::addModel(triangles);
    handleFirst(Handling::turned);
    // The hollow leaves the mesh centred anew, which an undo keeps: compared
    // by what the triangles enclose.
    const size_t whole = editscene::corners(model).size();
    const double solid = editscene::volume(model);
    editscene::runAndWait("digEmpty", "params", hollowParams(2.0f, 10));
    const size_t hollowed = editscene::corners(model).size();
    const double shell = editscene::volume(model);
    QVERIFY(MeshChecks::edgeReport(model->_m_mesh).closedAndOriented());
    QVERIFY(hollowed > whole && shell < 0.9 * solid);
    editscene::undoAndWait();
    QCOMPARE(editscene::corners(model).size(), whole);
    QVERIFY(std::fabs(editscene::volume(model) - solid) < 1e-4 * solid);
    QCOMPARE(int(model->_m_hollowCount), 0);
    editscene::runAndWait("digEmpty", "params", hollowParams(2.0f, 10));
    QCOMPARE(editscene::corners(model).size(), hollowed);
    QVERIFY(std::fabs(editscene::volume(model) - shell) < 1e-4 * shell);
    editscene::runAndWait("digEmpty", "params", hollowParams(2.0f, 10));
    const MeshChecks::EdgeReport twice = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY2(twice.closedAndOriented(), qPrintable(shellText(twice)));
    QVERIFY(editscene::volume(model) > 0 && editscene::volume(model) <= shell * (1 + 1e-6));
}

QTEST_MAIN(TestScanHollowing)
#include "tst_ScanHollowing.moc"
