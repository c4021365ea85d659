// Edits of real scans in the orders users mix them: repair, hollow, drill,
// combine with a copy, mirror and move, then undo and redo. After every edit
// the welded mesh is what that edit gives; after every undo the model is
// bit for bit what it was before the edit (mesh, placement, and the marks of
// a hollow's cavity that the automatic supports read), after every redo a
// surface welded as the edit first made it, with the same volume and marks.

#include <QTest>

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <tuple>
#include <vector>

#include "common/ScannedMeshes.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/support/EditScene.h"
#include "settings/support/SettingsFixture.h"
#include "support/MeshChecks.h"

namespace {

QString textOf(const MeshChecks::EdgeReport& r)
{
    return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 shells")
        .arg(r.border).arg(r.nonManifold).arg(r.misoriented).arg(r.shells);
}

// What an undo must give back exactly. The triangles are compared as a set,
// each turned to start the same way: an undo may put removed triangles back
// after the others, and the slicer's binning turns a triangle's corners
// round.
struct Exact
{
    MeshChecks::EdgeReport edges;
    double volume = 0;
    std::vector<std::array<MeshChecks::Point, 3>> triangles;
    QVector3D position, boxMin, boxMax;
    float lift = 0;
    QMatrix4x4 rotation;
    bool hollowed = false;
    int innerShellFirst = -1, innerShellLast = -1, hollowCount = 0;
    int models = 0;

    explicit Exact(Model* m)
        : edges(MeshChecks::edgeReport(m->_m_mesh)), volume(MeshChecks::signedVolume(m->_m_mesh)),
          position(m->_m_position), boxMin(m->_m_boxMin), boxMax(m->_m_boxMax), lift(m->_m_lift),
          rotation(m->_m_rotationMatrix), hollowed(m->_m_hollowed), innerShellFirst(m->_m_innerShellFirst),
          innerShellLast(m->_m_innerShellLast), hollowCount(m->_m_hollowCount),
          models(ModelSet::getInstance()->count())
    {
        MeshChecks::forEachTriangle(m->_m_mesh, [this](const QVector3D* c) {
            std::array<MeshChecks::Point, 3> t{MeshChecks::pointOf(c[0]), MeshChecks::pointOf(c[1]),
                                               MeshChecks::pointOf(c[2])};
            // The least of its three turns: a scan can have two corners
            // at one point, where the least corner alone is no start.
            std::array<MeshChecks::Point, 3> least = t;
            for (int turn = 0; turn < 2; ++turn) {
                std::rotate(t.begin(), t.begin() + 1, t.end());
                least = std::min(least, t);
            }
            triangles.push_back(least);
        });
        std::sort(triangles.begin(), triangles.end());
    }

    // Empty where both are the same, else what differs. A redo runs the
    // edit again on the triangles the undo gave back, which may start at
    // another corner (the slicer's binning turns them) or stand in another
    // order: where it builds new ones (a repair's patches) they may be cut
    // another way, so a redone surface need only be welded the same and
    // hold the same volume.
    QString differenceFrom(const Exact& o, bool sameSurfaceWillDo = false) const
    {
        QStringList out;
        if (sameSurfaceWillDo) {
            const bool same = edges.border == o.edges.border && edges.nonManifold == o.edges.nonManifold
                              && edges.misoriented == o.edges.misoriented && edges.shells == o.edges.shells
                              && triangles.size() == o.triangles.size()
                              && std::fabs(volume - o.volume) <= 1e-5 * std::fabs(o.volume);
            if (!same)
                out << QStringLiteral("%1 triangles, %2, %3 mm³ against %4 triangles, %5, %6 mm³")
                           .arg(triangles.size()).arg(textOf(edges)).arg(volume)
                           .arg(o.triangles.size()).arg(textOf(o.edges)).arg(o.volume);
        } else if (triangles != o.triangles) {
            std::vector<std::array<MeshChecks::Point, 3>> extra, missing;
            std::set_difference(triangles.begin(), triangles.end(), o.triangles.begin(), o.triangles.end(),
                                std::back_inserter(extra));
            std::set_difference(o.triangles.begin(), o.triangles.end(), triangles.begin(), triangles.end(),
                                std::back_inserter(missing));
            out << QStringLiteral("%1 triangles against %2: %3 not there before, %4 gone")
                       .arg(triangles.size()).arg(o.triangles.size()).arg(extra.size()).arg(missing.size());
        }
        if (position != o.position || lift != o.lift || boxMin != o.boxMin || boxMax != o.boxMax || rotation != o.rotation)
            out << QStringLiteral("placed elsewhere");
        if (hollowed != o.hollowed || innerShellFirst != o.innerShellFirst || innerShellLast != o.innerShellLast)
            out << QStringLiteral("cavity %1 [%2, %3] against %4 [%5, %6]")
                       .arg(hollowed).arg(innerShellFirst).arg(innerShellLast)
                       .arg(o.hollowed).arg(o.innerShellFirst).arg(o.innerShellLast);
        if (hollowCount != o.hollowCount)
            out << QStringLiteral("%1 hollows against %2").arg(hollowCount).arg(o.hollowCount);
        if (models != o.models)
            out << QStringLiteral("%1 models against %2").arg(models).arg(o.models);
        return out.join(QStringLiteral("; "));
    }
};

// The enclosed volume of the triangles in the elements the model marks as
// its cavity (inside) or of the others.
double volumeBesideCavity(Model* m, bool inside)
{
    MeshIterator it(&m->_m_mesh);
    QVector3D c[3];
    double v = 0;
    while (it.nextLiveTriangle(c)) {
        const int e = it.currentTriangleRef().element;
        if ((e >= m->_m_innerShellFirst && e <= m->_m_innerShellLast) == inside)
            v += double(QVector3D::dotProduct(c[0], QVector3D::crossProduct(c[1], c[2]))) / 6.0;
    }
    return v;
}

// The marked elements hold the cavities, facing into them, and only them:
// the automatic supports leave those triangles alone. The rest encloses the
// volume the model had, where that is given (not zero).
void checkCavityMarks(Model* model, double volumeBefore)
{
    const double outside = volumeBesideCavity(model, false), inside = volumeBesideCavity(model, true);
    QVERIFY2(model->_m_innerShellFirst >= 0 && inside < 0 && outside > 0,
             qPrintable(QStringLiteral("cavity [%1, %2]: %3 mm³ inside, %4 mm³ beside")
                            .arg(model->_m_innerShellFirst).arg(model->_m_innerShellLast).arg(inside).arg(outside)));
    if (volumeBefore != 0)
        QVERIFY(std::fabs(outside - volumeBefore) <= 1e-4 * std::fabs(volumeBefore));
}

bool noWorseEdges(const MeshChecks::EdgeReport& now, const MeshChecks::EdgeReport& before)
{
    return now.border <= before.border && now.nonManifold <= before.nonManifold && now.misoriented <= before.misoriented;
}

// The request of each step, as the window's panels send it.
struct Request
{
    const char* step;
    const char* name;
    const char* type;
    const char* value;
};

const Request requests[] = {
    {"repair", "autoModelRepair", "", ""},
    {"hollow", "digEmpty", "params", "2,0,0,0,0,0"},
    {"refused", "digEmpty", "params", "2,0,0,0,0,0"},
    {"lattice", "digEmpty", "params", "2,0,0,1,20,0"},
    {"tiled", "digEmpty", "params", "2,0,0,1,20,1"},
    {"thin", "digEmpty", "params", "0.5,0,0,0,0,0"},
    {"bottom", "digEmpty", "params", "2,0,2,0,0,0"},
    {"outer", "digEmpty", "params", "2,0,1,0,0,0"},
    {"thinOuter", "digEmpty", "params", "0.5,0,1,0,0,0"},
    {"union", "boolOperation", "", "0,0,1,0,0"},
    {"difference", "boolOperation", "", "1,0,1,0,0"},
    {"mirror", "mirror", "x", ""},
};

} // namespace

class TestEditUndoSequences : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { settings.freshStore(); }
    void cleanup() { editscene::clear(); }
    void eachStepGivesWhatItShould_data();
    void eachStepGivesWhatItShould();

private:
    // Sends the step's request as the window does.
    void run_(Model* model, const QString& step);
    // Runs one edit on the model and checks the welded mesh it leaves
    // against the one before.
    void edit_(Model* model, const QString& step);

    SettingsFixture settings;
};

void TestEditUndoSequences::eachStepGivesWhatItShould_data()
{
    QTest::addColumn<QString>("scan");
    // A copy of the scan stands beside it, moved half its size along x.
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("steps");
    QTest::newRow("open scan: repair, hollow, drill, all undone and redone")
        << "sphere with hole" << false << "repair hollow drill undo undo undo redo redo redo";
    QTest::newRow("open scan: repair, hollow, hollow the wall, undone one by one")
        << "wuson" << false << "repair hollow thin undo undo undo redo redo redo";
    // The repair's patches come after the cavity and are not part of it.
    QTest::newRow("open scan: hollow, repair, hollow the wall, undone one by one")
        << "sphere with hole" << false << "hollow repair thin undo undo undo redo redo redo";
    QTest::newRow("open, non-manifold scan: hollow, drill, repair, all undone and redone")
        << "spider" << false << "hollow drill repair undo undo undo redo redo redo";
    QTest::newRow("closed scan: outer side, move, hollow, undone")
        << "pebble" << false << "outer move hollow undo undo undo redo redo";
    // The outer side takes the cavity away with the rest of the old surface.
    QTest::newRow("closed scan: hollow, outer side, hollow again, undone")
        << "pebble" << false << "hollow thinOuter thin undo undo undo redo redo redo";
    QTest::newRow("closed scan: bottom side, then hollow, undone")
        << "pebble" << false << "bottom thin undo undo redo redo";
    QTest::newRow("closed scan: hollow with a lattice, drill, undone")
        << "pebble" << false << "lattice drill undo undo redo redo";
    QTest::newRow("open scan: repair, hollow with tiled infill, move, undone")
        << "sphere with hole" << false << "repair tiled move undo undo undo redo";
    QTest::newRow("open scan: repair, bottom side, mirror, undone")
        << "wuson" << false << "repair bottom mirror undo undo undo redo redo redo";
    QTest::newRow("closed scan: difference with a copy, hollow, drill, undone")
        << "pebble" << true << "difference hollow drill undo undo undo redo redo redo";
    // The wall left is too thin for a second cavity: that hollow adds nothing.
    QTest::newRow("closed scan: hollow, hollow again in vain, undone")
        << "pebble" << false << "hollow refused undo undo redo redo";
    QTest::newRow("open, non-manifold scan: repair, hollow, mirror, move, undone")
        << "spider" << false << "repair hollow mirror move undo undo undo undo redo redo";
    // The copy fills part of the cavity and closes it with its own surface.
    QTest::newRow("closed scan: hollow, union with a copy, both undone")
        << "pebble" << true << "hollow union undo undo redo redo";
    // The copy opens the cavity: what is left of it stays marked.
    QTest::newRow("closed scan: hollow, difference with a copy, undone")
        << "pebble" << true << "hollow difference undo undo redo redo";
    QTest::newRow("closed scan: union with a copy, hollow, both undone")
        << "pebble" << true << "union hollow undo undo redo redo";
    QTest::newRow("closed scan: difference with a copy, mirrored, hollowed from the bottom")
        << "pebble" << true << "move difference mirror bottom undo undo undo undo redo redo";
    QTest::newRow("open scan: repair, mirror, hollow, move, hollow the wall")
        << "wuson obj" << false << "repair mirror hollow move thin undo undo redo undo undo undo";
}

void TestEditUndoSequences::eachStepGivesWhatItShould()
{
    QFETCH(QString, scan);
    QFETCH(bool, copy);
    QFETCH(QString, steps);
    const ScannedMeshes::Scan* s = editscene::scanNamed(qPrintable(scan));
    QVERIFY(s);
    const float size = 30;
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*s, size);
    if (triangles.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    Model* model = editscene::addModel(triangles);
    if (copy) {
        Model* other = editscene::addModel(triangles, false);
        other->_m_selected = false;
        other->_m_position += QVector3D(size / 2, 0, 0);
    }

    std::vector<Exact> done{Exact(model)}, undone;
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("undo")) {
            QVERIFY(done.size() > 1);
            editscene::undoAndWait();
            undone.push_back(done.back());
            done.pop_back();
            const QString differs = Exact(model).differenceFrom(done.back());
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("undo to step %1: %2").arg(done.size() - 1).arg(differs)));
        } else if (step == QLatin1String("redo")) {
            QVERIFY(!undone.empty());
            editscene::redoAndWait();
            done.push_back(undone.back());
            undone.pop_back();
            const QString differs = Exact(model).differenceFrom(done.back(), true);
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("redo of step %1: %2").arg(done.size() - 1).arg(differs)));
        } else {
            edit_(model, step);
            if (QTest::currentTestFailed())
                return;
            done.push_back(Exact(model));
            undone.clear();
        }
    }
}

void TestEditUndoSequences::run_(Model* model, const QString& step)
{
    if (step == QLatin1String("drill")) {
        editscene::drillUnderMiddle(model);
        return;
    }
    if (step == QLatin1String("move")) {
        editscene::runAndWait("transform", "y", QString::number(double(model->_m_position.y()) + 7.5));
        return;
    }
    for (const Request& r : requests)
        if (step == QLatin1String(r.step)) {
            editscene::runAndWait(r.name, r.type, r.value);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no step %1").arg(step)));
}

void TestEditUndoSequences::edit_(Model* model, const QString& step)
{
    const MeshChecks::EdgeReport before = MeshChecks::edgeReport(model->_m_mesh);
    const double volumeBefore = MeshChecks::signedVolume(model->_m_mesh);
    const Exact was(model);
    run_(model, step);
    if (QTest::currentTestFailed())
        return;
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    const double volume = MeshChecks::signedVolume(model->_m_mesh);
    const QString edges = step + QStringLiteral(": ") + textOf(after) + QStringLiteral(", before ") + textOf(before);
    const QString differs = Exact(model).differenceFrom(was);
    if (step == QLatin1String("refused")) {
        // Nothing added: the model, and the marks of the cavity it has, stay.
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        return;
    }
    QVERIFY2(!differs.isEmpty(), qPrintable(step + QStringLiteral(" changed nothing")));
    if (step == QLatin1String("repair")) {
        QVERIFY2(after.border == 0 && noWorseEdges(after, before), qPrintable(edges));
    } else if (step == QLatin1String("outer") || step == QLatin1String("thinOuter")) {
        // The model becomes its inner surface: smaller, no cavity.
        QVERIFY2(noWorseEdges(after, before) && volume < volumeBefore, qPrintable(edges));
        QVERIFY(!model->_m_hollowed);
    } else if (step == QLatin1String("hollow") || step == QLatin1String("thin") || step == QLatin1String("bottom")
               || step == QLatin1String("lattice") || step == QLatin1String("tiled")) {
        // The inner side adds a closed cavity to each body (and the infill
        // in it); inside a hollow's wall, one beside each of its two
        // surfaces.
        QVERIFY2(noWorseEdges(after, before), qPrintable(edges));
        if (step != QLatin1String("bottom"))
            QVERIFY2(after.shells >= before.shells + (step == QLatin1String("thin") ? 2 : 1), qPrintable(edges));
        QVERIFY2(volume < volumeBefore, qPrintable(edges));
        QCOMPARE(model->_m_hollowed, step != QLatin1String("bottom"));
        if (step != QLatin1String("bottom"))
            checkCavityMarks(model, was.hollowed ? 0.0 : volumeBefore);
    } else if (step == QLatin1String("drill")) {
        // The hole joins the cavity (and any infill it cuts) to the outside.
        QVERIFY2(noWorseEdges(after, before) && after.shells < before.shells, qPrintable(edges));
    } else if (step == QLatin1String("union") || step == QLatin1String("difference")) {
        // A hollow's cavity that the other model leaves closed stays a shell of its own.
        const int cavities = after.shells - 1;
        QVERIFY2(after.closedAndOriented() && cavities <= (was.hollowed ? 1 : 0), qPrintable(edges));
        QCOMPARE(ModelSet::getInstance()->count(), 1);
        QVERIFY(step == QLatin1String("union") ? volume > volumeBefore : volume < volumeBefore);
        if (cavities > 0) {
            const QString fault = editscene::cavityShellsFault(model, cavities);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    } else {
        // Moved or mirrored, the surface keeps its edges, shells and volume.
        QVERIFY2(after.border == before.border && after.nonManifold == before.nonManifold
                     && after.misoriented == before.misoriented && after.shells == before.shells,
                 qPrintable(edges));
        QVERIFY(std::fabs(volume - volumeBefore) <= 1e-4 * std::fabs(volumeBefore));
    }
}

QTEST_MAIN(TestEditUndoSequences)
#include "tst_EditUndoSequences.moc"
