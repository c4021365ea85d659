#include <QMutexLocker>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "autosupport/DetermineSupPntData.h"
#include "common/JobThreadGate.h"
#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "geometry/PatchCutter.h"
#include "geometry/SelectionRefiner.h"
#include "meshedit/SelMissPntsJob.h"
#include "meshedit/SelMissTrisJob.h"
#include "meshedit/support/EditScene.h"
#include "support/MeshChecks.h"
#include "scene/AreaSelectData.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using Triangle = SelectionRefiner::Triangle;
using editscene::TriangleList;


class TestSelectionEdits : public QObject
{
    Q_OBJECT
private slots:
    void refinedSelectionJoinsItsNeighbour();
    void shortEdgesStayAsTheyAre();
    void refinementRefusesALengthOfZero();
    void refinementOfAScanTouchesOnlyItsSelection_data();
    void refinementOfAScanTouchesOnlyItsSelection();
    void cutOutGivesClosedPieceAndPocket_data();
    void cutOutGivesClosedPieceAndPocket();
    void cutOutAroundACornerMetTwice_data();
    void cutOutAroundACornerMetTwice();
    void cutOutThroughTheSelection();
    void modelDeletedWhileTheEditWaits_data();
    void modelDeletedWhileTheEditWaits();
    void selectionEditOfAScanUndoesAndRedoesExactly_data();
    void selectionEditOfAScanUndoesAndRedoesExactly();
    void cutOutOfAScanGivesClosedPieces_data();
    void cutOutOfAScanGivesClosedPieces();
    void hiddenCornerTestUsesTheMask_data();
    void hiddenCornerTestUsesTheMask();
    void extractionSplitsOffTheHoveredShell();
    void extractionIgnoresAnotherModelsHover();
    void extractionTakesThePieceUnderThePointerWhenAsked();
    void extractionTakesTheHighlightedShellUnderThePointer();
    void hiddenPointsFollowTheGridLinks_data();
    void hiddenPointsFollowTheGridLinks();
};

namespace {

using Point = std::tuple<float, float, float>;
Point pointOf(const QVector3D& v)
{
    return {v.x(), v.y(), v.z()};
}

} // namespace

// A selected triangle over an edge of 2.5 and its unselected neighbour below
// it: the selection is cut to edges of at most 1, the neighbour receives the
// points at 1/4, 1/2 and 3/4 of the shared edge and becomes six triangles.
void TestSelectionEdits::refinedSelectionJoinsItsNeighbour()
{
    const QVector3D a(0, 0, 0), b(2.5f, 0, 0), c(1.25f, 1, 0), d(1.25f, -1, 0);
    const std::vector<Triangle> input = {{a, b, c}, {b, a, d}};
    const std::vector<Triangle> out = SelectionRefiner::refine(input, {true, false}, 1.0f);
    int fan = 0;
    std::map<std::pair<Point, Point>, int> used;
    for (const Triangle& t : out) {
        const bool below = t[0].y() < 0 || t[1].y() < 0 || t[2].y() < 0;
        fan += below;
        for (int k = 0; k < 3; ++k) {
            if (!below)
                QVERIFY((t[size_t(k)] - t[size_t((k + 1) % 3)]).lengthSquared() <= 1.0f);
            ++used[{pointOf(t[size_t(k)]), pointOf(t[size_t((k + 1) % 3)])}];
        }
    }
    QCOMPARE(fan, 6);
    // No edge on the shared line is open: both sides use the same points.
    for (const auto& e : used) {
        const bool onSharedLine = std::get<1>(e.first.first) == 0 && std::get<1>(e.first.second) == 0;
        if (onSharedLine)
            QVERIFY(used.count({e.first.second, e.first.first}));
        QCOMPARE(e.second, 1);
    }
}

void TestSelectionEdits::shortEdgesStayAsTheyAre()
{
    const QVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(1, -1, 0);
    const std::vector<Triangle> input = {{a, b, c}, {b, a, d}};
    QCOMPARE(SelectionRefiner::refine(input, {true, false}, 1.5f).size(), size_t(2));
}

void TestSelectionEdits::refinementRefusesALengthOfZero()
{
    editscene::clear();
    const int history = ToolsProxy::getInstance()->history().size();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("edge length must be above 0"));
    editscene::runAndWait("selTrisTess", "0", "");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("edge length must be above 0"));
    editscene::runAndWait("selTrisTess", "text", "");
    QCOMPARE(ToolsProxy::getInstance()->history().size(), history);
}

namespace {

std::vector<Triangle> asTriangles(const TriangleList& list);

} // namespace

void TestSelectionEdits::refinementOfAScanTouchesOnlyItsSelection_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<float>("length");
    QTest::newRow("pebble") << "pebble" << 0.3f;
    QTest::newRow("wuson, open") << "wuson" << 0.4f;
    QTest::newRow("wuson refined, open") << "wuson refined" << 0.2f;
}

// Half of a scan selected: every triangle off the selection and off its
// border stays as it was, every selected one is cut to edges of at most the
// length, a closed scan stays closed around the same volume, and the same
// selection gives the same triangles again.
void TestSelectionEdits::refinementOfAScanTouchesOnlyItsSelection()
{
    QFETCH(QString, scan);
    QFETCH(float, length);
    const std::vector<Triangle> input = asTriangles(ScannedMeshes::load(*editscene::scanNamed(qPrintable(scan)), 30));
    std::vector<bool> selected(input.size());
    std::set<Point> selectedCorners;
    for (size_t i = 0; i < input.size(); ++i) {
        selected[i] = (input[i][0] + input[i][1] + input[i][2]).x() < 0;
        if (selected[i])
            for (const QVector3D& c : input[i])
                selectedCorners.insert(pointOf(c));
    }
    const std::vector<Triangle> out = SelectionRefiner::refine(input, selected, length);
    QVERIFY(out == SelectionRefiner::refine(input, selected, length));

    std::set<std::array<Point, 3>> produced;
    for (const Triangle& t : out)
        produced.insert({pointOf(t[0]), pointOf(t[1]), pointOf(t[2])});
    for (size_t i = 0; i < input.size(); ++i) {
        const Triangle& t = input[i];
        const int onSelection = int(std::count_if(t.begin(), t.end(), [&](const QVector3D& c) {
            return selectedCorners.count(pointOf(c)) != 0;
        }));
        const bool kept = produced.count({pointOf(t[0]), pointOf(t[1]), pointOf(t[2])}) != 0;
        if (!selected[i] && onSelection < 2)
            QVERIFY2(kept, qPrintable(QString("triangle %1 off the selection changed").arg(i)));
        bool longEdge = false;
        for (int k = 0; k < 3; ++k)
            longEdge = longEdge || (t[size_t(k)] - t[size_t((k + 1) % 3)]).lengthSquared() > length * length;
        if (selected[i] && longEdge)
            QVERIFY2(!kept, qPrintable(QString("selected triangle %1 left long").arg(i)));
    }

    ElementMesh before, after;
    for (const Triangle& t : input)
        before.addTriangle(t[0], t[1], t[2]);
    for (const Triangle& t : out)
        after.addTriangle(t[0], t[1], t[2]);
    before.finalizeVertices();
    after.finalizeVertices();
    const MeshChecks::EdgeReport was = MeshChecks::edgeReport(before), is = MeshChecks::edgeReport(after);
    QCOMPARE(is.nonManifold, was.nonManifold);
    QCOMPARE(is.misoriented, was.misoriented);
    QCOMPARE(is.shells, was.shells);
    if (was.closedAndOriented())
        QVERIFY(is.closedAndOriented());
    const double volume = MeshChecks::signedVolume(before);
    QVERIFY(std::fabs(MeshChecks::signedVolume(after) - volume) < 1e-4 * std::fabs(volume));
}

namespace {

std::vector<Triangle> asTriangles(const TriangleList& list)
{
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back({list[i], list[i + 1], list[i + 2]});
    return out;
}

double volumeOf(const std::vector<Triangle>& t)
{
    double v = 0;
    for (const Triangle& f : t)
        v += QVector3D::dotProduct(f[0], QVector3D::crossProduct(f[1], f[2])) / 6.0;
    return v;
}

// Every directed edge is met once, and its reverse once.
bool closedSoup(const std::vector<Triangle>& t)
{
    std::map<std::pair<Point, Point>, int> used;
    for (const Triangle& f : t)
        for (int k = 0; k < 3; ++k)
            ++used[{pointOf(f[size_t(k)]), pointOf(f[size_t((k + 1) % 3)])}];
    for (const auto& e : used)
        if (e.second != 1 || !used.count({e.first.second, e.first.first}))
            return false;
    return true;
}

} // namespace

void TestSelectionEdits::cutOutGivesClosedPieceAndPocket_data()
{
    QTest::addColumn<std::vector<int>>("selectedTriangles");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<double>("pieceVolume");
    // The cube's triangles: bottom 0, 1; top 2, 3; then the four sides.
    QTest::newRow("top face") << std::vector<int>{2, 3} << 1 << 200.0;
    QTest::newRow("top and bottom apart") << std::vector<int>{0, 1, 2, 3} << 2 << 400.0;
    QTest::newRow("one top triangle") << std::vector<int>{2} << 1 << 100.0;
}

// Cut 2 deep: each patch becomes a closed prism, and the cube keeps a
// closed pocket of the same volume.
void TestSelectionEdits::cutOutGivesClosedPieceAndPocket()
{
    QFETCH(std::vector<int>, selectedTriangles);
    QFETCH(int, pieces);
    QFETCH(double, pieceVolume);
    const std::vector<Triangle> cube = asTriangles(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    std::vector<bool> selected(cube.size(), false);
    for (int t : selectedTriangles)
        selected[size_t(t)] = true;
    std::vector<std::vector<Triangle>> out;
    std::vector<Triangle> rest;
    PatchCutter::cut(cube, selected, 2.0f, out, rest);
    QCOMPARE(int(out.size()), pieces);
    double total = 0;
    for (const auto& piece : out) {
        QVERIFY(closedSoup(piece));
        total += volumeOf(piece);
    }
    QVERIFY2(std::fabs(total - pieceVolume) < 1e-3, qPrintable(QString::number(total)));
    QVERIFY(closedSoup(rest));
    QVERIFY(std::fabs(volumeOf(rest) - (1000 - pieceVolume)) < 1e-3);
}

namespace {

constexpr int gridCells = 4;
constexpr float gridCell = 10, boxHeight = 10;

// A closed box whose top and bottom are grids of gridCells x gridCells
// squares and whose sides are split where the grids meet them. Top cell
// (x, y) is triangles 2 (y gridCells + x) and the one after.
std::vector<Triangle> griddedBox()
{
    std::vector<Triangle> box;
    auto at = [](int x, int y, float z) { return QVector3D(x * gridCell, y * gridCell, z); };
    for (float z : {boxHeight, 0.0f})
        for (int y = 0; y < gridCells; ++y)
            for (int x = 0; x < gridCells; ++x) {
                const QVector3D a = at(x, y, z), b = at(x + 1, y, z), c = at(x + 1, y + 1, z), d = at(x, y + 1, z);
                if (z > 0) {
                    box.push_back({a, b, c});
                    box.push_back({a, c, d});
                } else {
                    box.push_back({a, c, b});
                    box.push_back({a, d, c});
                }
            }
    // The rim of the grid, counter-clockwise from above.
    std::vector<std::pair<int, int>> rim;
    for (int i = 0; i < gridCells; ++i)
        rim.emplace_back(i, 0);
    for (int i = 0; i < gridCells; ++i)
        rim.emplace_back(gridCells, i);
    for (int i = gridCells; i > 0; --i)
        rim.emplace_back(i, gridCells);
    for (int i = gridCells; i > 0; --i)
        rim.emplace_back(0, i);
    for (size_t i = 0; i < rim.size(); ++i) {
        const auto p = rim[i], q = rim[(i + 1) % rim.size()];
        const QVector3D p0 = at(p.first, p.second, 0), q0 = at(q.first, q.second, 0);
        const QVector3D p1 = at(p.first, p.second, boxHeight), q1 = at(q.first, q.second, boxHeight);
        box.push_back({p0, q0, q1});
        box.push_back({p0, q1, p1});
    }
    return box;
}

} // namespace

void TestSelectionEdits::cutOutAroundACornerMetTwice_data()
{
    // Top cells by y gridCells + x; the rest of the top is selected.
    QTest::addColumn<std::vector<int>>("cellsLeftOut");
    QTest::newRow("one inner cell left out") << std::vector<int>{5};
    QTest::newRow("two cells meeting at a corner") << std::vector<int>{5, 10};
    QTest::newRow("the other diagonal") << std::vector<int>{6, 9};
    QTest::newRow("an inner cell and a corner cell") << std::vector<int>{0, 5};
}

// The top of a box less some cells cut 2 deep. Where two left-out cells meet
// at a corner, the border passes through it twice: each pass still gets its
// own wall, so piece and pocket are closed, and the piece is about the
// prism under the selected area.
void TestSelectionEdits::cutOutAroundACornerMetTwice()
{
    QFETCH(std::vector<int>, cellsLeftOut);
    const std::vector<Triangle> box = griddedBox();
    std::vector<bool> selected(box.size(), false);
    for (int t = 0; t < 2 * gridCells * gridCells; ++t)
        selected[size_t(t)] = std::find(cellsLeftOut.begin(), cellsLeftOut.end(), t / 2) == cellsLeftOut.end();
    std::vector<std::vector<Triangle>> out;
    std::vector<Triangle> rest;
    const float depth = 2;
    PatchCutter::cut(box, selected, depth, out, rest);
    QCOMPARE(int(out.size()), 1);
    QVERIFY(closedSoup(out[0]));
    QVERIFY(closedSoup(rest));
    const double prism = double(gridCells * gridCells - int(cellsLeftOut.size())) * gridCell * gridCell * depth;
    const double piece = volumeOf(out[0]);
    QVERIFY2(std::fabs(piece - prism) < 0.02 * prism, qPrintable(QString("%1 != %2").arg(piece).arg(prism)));
    const double whole = volumeOf(box);
    QVERIFY2(std::fabs(volumeOf(rest) + piece - whole) < 1e-4 * whole,
             qPrintable(QString("%1 + %2 != %3").arg(volumeOf(rest)).arg(piece).arg(whole)));
}

namespace {

enum class Patch { disc, ring, twoDiscs, everything, rim };

// The triangles around the scan's highest corner (and, for two discs, its
// lowest too), by the distance of their centroid from it in units of the
// scan's size.
std::vector<bool> patchOn(const std::vector<Triangle>& scan, Patch how)
{
    QVector3D top = scan[0][0], bottom = scan[0][0];
    for (const Triangle& t : scan)
        for (const QVector3D& c : t) {
            if (c.z() > top.z())
                top = c;
            if (c.z() < bottom.z())
                bottom = c;
        }
    const float size = top.z() - bottom.z();
    std::vector<bool> selected(scan.size());
    if (how == Patch::rim) {
        // The faces with a corner on an open edge.
        std::map<std::pair<Point, Point>, int> uses;
        for (const Triangle& t : scan)
            for (int k = 0; k < 3; ++k) {
                const Point a = pointOf(t[size_t(k)]), b = pointOf(t[size_t((k + 1) % 3)]);
                ++uses[a < b ? std::make_pair(a, b) : std::make_pair(b, a)];
            }
        std::set<Point> onRim;
        for (const auto& e : uses)
            if (e.second == 1)
                onRim.insert({e.first.first, e.first.second});
        for (size_t i = 0; i < scan.size(); ++i)
            for (const QVector3D& c : scan[i])
                selected[i] = selected[i] || onRim.count(pointOf(c)) != 0;
        return selected;
    }
    for (size_t i = 0; i < scan.size(); ++i) {
        const QVector3D centroid = (scan[i][0] + scan[i][1] + scan[i][2]) / 3.0f;
        const float fromTop = centroid.distanceToPoint(top) / size;
        const float fromBottom = centroid.distanceToPoint(bottom) / size;
        switch (how) {
        case Patch::disc: selected[i] = fromTop < 0.15f; break;
        case Patch::ring: selected[i] = fromTop > 0.08f && fromTop < 0.16f; break;
        case Patch::twoDiscs: selected[i] = fromTop < 0.1f || fromBottom < 0.1f; break;
        case Patch::everything: selected[i] = true; break;
        case Patch::rim: break;
        }
    }
    return selected;
}

} // namespace

void TestSelectionEdits::cutOutOfAScanGivesClosedPieces_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<int>("patch");
    QTest::addColumn<int>("pieces");
    QTest::newRow("pebble, disc") << "pebble" << int(Patch::disc) << 1;
    QTest::newRow("pebble, ring") << "pebble" << int(Patch::ring) << 1;
    QTest::newRow("pebble, two discs") << "pebble" << int(Patch::twoDiscs) << 2;
    QTest::newRow("pebble, everything") << "pebble" << int(Patch::everything) << 1;
    QTest::newRow("duck refined, disc") << "duck refined" << int(Patch::disc) << 1;
    QTest::newRow("duck refined, ring") << "duck refined" << int(Patch::ring) << 1;
    QTest::newRow("duck refined, two discs") << "duck refined" << int(Patch::twoDiscs) << 2;
}

// A patch of a closed scan cut 1 deep: each piece is closed, the scan keeps
// a closed pocket, and what the pieces take the scan loses.
void TestSelectionEdits::cutOutOfAScanGivesClosedPieces()
{
    QFETCH(QString, scan);
    QFETCH(int, patch);
    QFETCH(int, pieces);
    const ScannedMeshes::Scan* source = editscene::scanNamed(qPrintable(scan));
    QVERIFY(source);
    const std::vector<Triangle> input = asTriangles(ScannedMeshes::load(*source, 30));
    if (input.empty())
        QSKIP("the scan is not installed");
    const std::vector<bool> selected = patchOn(input, Patch(patch));
    std::vector<std::vector<Triangle>> out;
    std::vector<Triangle> rest;
    PatchCutter::cut(input, selected, 1.0f, out, rest);
    QCOMPARE(int(out.size()), pieces);
    double taken = 0;
    for (size_t p = 0; p < out.size(); ++p) {
        QVERIFY2(closedSoup(out[p]), qPrintable(QString("piece %1 is open").arg(p)));
        taken += volumeOf(out[p]);
    }
    QVERIFY(closedSoup(rest));
    const double whole = volumeOf(input);
    QVERIFY2(std::fabs(volumeOf(rest) + taken - whole) < 1e-4 * whole,
             qPrintable(QString("%1 + %2 != %3").arg(volumeOf(rest)).arg(taken).arg(whole)));
}

void TestSelectionEdits::selectionEditOfAScanUndoesAndRedoesExactly_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("patch");
    QTest::newRow("refine, wuson refined, open") << "wuson refined" << "selTrisTess" << "0.3" << int(Patch::disc);
    QTest::newRow("refine, human, open, ring") << "human" << "selTrisTess" << "0.1" << int(Patch::ring);
    QTest::newRow("refine, duck, every face") << "duck refined" << "selTrisTess" << "0.5" << int(Patch::everything);
    QTest::newRow("cut out, duck") << "duck refined" << "selTrisDigOut" << "1,0,0" << int(Patch::disc);
    QTest::newRow("cut out, duck, two discs") << "duck refined" << "selTrisDigOut" << "0.5,0,0" << int(Patch::twoDiscs);
    QTest::newRow("cut out, ogre thing") << "ogre thing refined" << "selTrisDigOut" << "0.5,0,0" << int(Patch::disc);
    QTest::newRow("refine, 3ds max export, non-manifold") << "3ds max export" << "selTrisTess" << "0.5" << int(Patch::disc);
    QTest::newRow("refine, sphere with hole, along the rim") << "sphere with hole" << "selTrisTess" << "0.5" << int(Patch::rim);
    QTest::newRow("refine, spider, along the rims") << "spider" << "selTrisTess" << "0.3" << int(Patch::rim);
    QTest::newRow("cut out, sphere with hole, along the rim") << "sphere with hole" << "selTrisDigOut" << "1,0,0" << int(Patch::rim);
}

// A patch of a scan selected (its faces last in the mesh, where the
// highlight leaves them) and edited in the view: the mesh is as sound as it
// was, the selection lets go of the model, undo gives back the very mesh and
// redo the very result, twice over.
void TestSelectionEdits::selectionEditOfAScanUndoesAndRedoesExactly()
{
    QFETCH(QString, scan);
    QFETCH(QString, operation);
    QFETCH(QString, type);
    QFETCH(int, patch);
    editscene::clear();
    const ScannedMeshes::Scan* source = editscene::scanNamed(qPrintable(scan));
    QVERIFY(source);
    const std::vector<Triangle> loaded = asTriangles(ScannedMeshes::load(*source, 40));
    if (loaded.empty())
        QSKIP("the scan is not installed");
    const std::vector<bool> inPatch = patchOn(loaded, Patch(patch));
    TriangleList triangles;
    int selectedCount = 0;
    for (bool last : {false, true})
        for (size_t i = 0; i < loaded.size(); ++i)
            if (inPatch[i] == last) {
                triangles.insert(triangles.end(), loaded[i].begin(), loaded[i].end());
                selectedCount += last;
            }
    Model* model = editscene::addModel(triangles);
    const auto before = editscene::corners(model);
    const MeshChecks::EdgeReport was = MeshChecks::edgeReport(model->_m_mesh);
    const int faces = int(model->_m_mesh.triangleCount());
    AreaSelectData* selection = AreaSelectData::getInstance();
    selection->currentModel = model;
    selection->faceMask = QVector<char>(faces, 0);
    selection->elementCounts[selection->elementBuffer] = {selectedCount};
    editscene::runAndWait(operation, type, "");
    QVERIFY(!selection->currentModel);
    QVERIFY(selection->faceMask.isEmpty());
    const auto after = editscene::corners(model);
    QVERIFY(after != before);
    const MeshChecks::EdgeReport is = MeshChecks::edgeReport(model->_m_mesh);
    QCOMPARE(is.nonManifold, was.nonManifold);
    QCOMPARE(is.misoriented, was.misoriented);
    if (was.closedAndOriented())
        QVERIFY(is.closedAndOriented());
    ModelSet* scene = ModelSet::getInstance();
    const int models = scene->count();
    for (int round = 0; round < 2; ++round) {
        editscene::undoAndWait();
        QCOMPARE(scene->count(), 1);
        QVERIFY(editscene::corners(model) == before);
        editscene::redoAndWait();
        QCOMPARE(scene->count(), models);
        QVERIFY(editscene::corners(model) == after);
    }
}

namespace {

// The scene's models less those deleted, which a job may still hold.
int liveModels()
{
    int count = 0;
    for (Model* m : ModelSet::getInstance()->models())
        count += m->_m_deleted ? 0 : 1;
    return count;
}

} // namespace

void TestSelectionEdits::modelDeletedWhileTheEditWaits_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("refine") << "selTrisTess" << "0.3" << "";
    QTest::newRow("cut out") << "selTrisDigOut" << "1,0,0" << "";
    QTest::newRow("extract") << "extractConnTris" << "" << "";
    QTest::newRow("split") << "splitModel" << "" << "0,0";
}

// The user deletes the model while its edit waits behind a long job: the
// edit finds it gone, adds nothing to the scene, and undo and redo of the
// step pass over it.
void TestSelectionEdits::modelDeletedWhileTheEditWaits()
{
    QFETCH(QString, operation);
    QFETCH(QString, type);
    QFETCH(QString, value);
    editscene::clear();
    const ScannedMeshes::Scan* source = editscene::scanNamed("pebble");
    TriangleList triangles = ScannedMeshes::load(*source, 30);
    const TriangleList apart = MeshGenerators::cube(QVector3D(40, 0, 0), 5);
    triangles.insert(triangles.end(), apart.begin(), apart.end());
    Model* model = editscene::addModel(triangles);
    const int faces = int(model->_m_mesh.triangleCount());
    AreaSelectData* selection = AreaSelectData::getInstance();
    selection->currentModel = model;
    selection->faceMask = QVector<char>(faces, 0);
    selection->elementCounts[selection->elementBuffer] = {faces / 3};
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = model;
    view->hoveredFaceIndex = faces - 1;
    if (operation == QLatin1String("extractConnTris"))
        editscene::runAndWait(operation, type, value); // prepares the model
    JobThreadGate gate;
    QVERIFY(gate.close());
    ToolsProxy::getInstance()->doOperation(operation, type, value);
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;
    LoadedFileListModel::getInstance()->deleteModelbyUniqueName(model->_m_displayName);
    gate.open();
    QVERIFY(ProgramUnderTest::waitIdle(kPatientWaitMs));
    QCOMPARE(liveModels(), 0);
    editscene::undoAndWait();
    editscene::redoAndWait();
    QCOMPARE(liveModels(), 0);
}

// The top face selected in the view: the cut makes one new model named after
// the source, and one undo removes it and restores the cube.
void TestSelectionEdits::cutOutThroughTheSelection()
{
    editscene::clear();
    TriangleList cube = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    // The selected faces sit at the end of their element, as the highlight leaves them.
    std::rotate(cube.begin() + 6, cube.begin() + 12, cube.end());
    Model* model = editscene::addModel(cube);
    model->_m_name = "box";
    const auto before = editscene::corners(model);
    AreaSelectData* selection = AreaSelectData::getInstance();
    selection->currentModel = model;
    selection->faceMask = QVector<char>(12, 0);
    selection->elementCounts[selection->elementBuffer] = {2};
    editscene::runAndWait("selTrisDigOut", "2,0,0", "");
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    Model* piece = scene->modelAt(1);
    QCOMPARE(piece->_m_name, QString("box_digOut_0"));
    QVERIFY(editscene::closed(piece) && editscene::closed(model));
    QVERIFY(std::fabs(editscene::volume(piece) - 200) < 1e-2);
    QVERIFY(!selection->currentModel);
    editscene::undoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(editscene::corners(model) == before);
}

void TestSelectionEdits::hiddenCornerTestUsesTheMask_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<bool>("inside");
    QTest::newRow("centre, under the mask") << QVector3D(0, 0, 0) << true;
    QTest::newRow("right, beside the mask") << QVector3D(0.5f, 0, 0) << false;
    QTest::newRow("deep behind the centre") << QVector3D(0, 0, 0.9f) << true;
    QTest::newRow("beyond the pick image") << QVector3D(0, -2, 0) << false;
}

// A view of 100 x 100 pixels with clip space as model space, and a mask
// drawn over the middle fifth of it.
void TestSelectionEdits::hiddenCornerTestUsesTheMask()
{
    QFETCH(QVector3D, point);
    QFETCH(bool, inside);
    SelectionStep step;
    step.viewportWidth = step.viewportHeight = 100;
    step.pickWidth = step.pickHeight = 100;
    step.maskImage = QImage(100, 100, QImage::Format_RGB32);
    step.maskImage.fill(Qt::black);
    step.maskRect = QRect(40, 40, 21, 21);
    for (int y = 40; y <= 60; ++y)
        for (int x = 40; x <= 60; ++x)
            step.maskImage.setPixel(x, y, qRgb(255, 0, 0));
    QCOMPARE(SelMissTrisJob::insideMask(step, point), inside);
}

namespace {

// Two 10 mm cubes side by side, one mesh: two shells to extract from.
TriangleList twoSeparateCubes()
{
    TriangleList both = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    const TriangleList second = MeshGenerators::cube(QVector3D(20, 0, 0), 10);
    both.insert(both.end(), second.begin(), second.end());
    return both;
}

} // namespace

// The first request prepares the model; the next splits off the shell under
// the mouse. Undo takes exactly that back; redo gives the same two models.
void TestSelectionEdits::extractionSplitsOffTheHoveredShell()
{
    editscene::clear();
    const TriangleList twoShells = twoSeparateCubes();
    Model* source = editscene::addModel(twoShells);
    editscene::runAndWait("extractConnTris", "", "");
    const auto prepared = editscene::corners(source);
    QCOMPARE(prepared.size(), size_t(24 * 3));

    // The source shows a highlight while the mouse is over it.
    source->_m_baseColour = 0x3366aa;
    source->_m_colour = 0x33cc33;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = source;
    view->hoveredFaceIndex = 0;
    editscene::runAndWait("extractConnTris", "", "");
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    Model* piece = scene->modelAt(1);
    QVERIFY(piece->_m_name.endsWith("_extract"));
    // The piece takes the source's own colour, not the highlight.
    QCOMPARE(piece->_m_baseColour, 0x3366aau);
    QCOMPARE(piece->_m_colour.load(), 0x3366aau);
    QCOMPARE(editscene::corners(piece).size(), size_t(36));
    QCOMPARE(editscene::corners(source).size(), size_t(36));

    editscene::undoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(editscene::corners(source) == prepared);
    view->hoveredFaceIndex = -1;
    editscene::redoAndWait();
    QCOMPARE(scene->count(), 2);
    QCOMPARE(editscene::corners(source).size(), size_t(36));
    view->hoveredModel = nullptr;
}

void TestSelectionEdits::extractionIgnoresAnotherModelsHover()
{
    editscene::clear();
    const TriangleList twoShells = twoSeparateCubes();
    Model* other = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 5), false);
    Model* source = editscene::addModel(twoShells);
    editscene::runAndWait("extractConnTris", "", "");
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = other;
    view->hoveredFaceIndex = 0;
    editscene::runAndWait("extractConnTris", "", "");
    QCOMPARE(ModelSet::getInstance()->count(), 2);
    QCOMPARE(editscene::corners(source).size(), size_t(72));
    view->hoveredModel = nullptr;
}

// The job may wait behind a long one; meanwhile the pointer moves off the
// model. What is split off is the piece that was under it at the click.
void TestSelectionEdits::extractionTakesThePieceUnderThePointerWhenAsked()
{
    editscene::clear();
    const TriangleList twoShells = twoSeparateCubes();
    Model* source = editscene::addModel(twoShells);
    editscene::runAndWait("extractConnTris", "", "");
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = source;
    view->hoveredFaceIndex = 0;
    JobThreadGate gate;
    QVERIFY(gate.close());
    ToolsProxy::getInstance()->doOperation("extractConnTris", "", "");
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;
    gate.open();
    QVERIFY(ProgramUnderTest::waitIdle(kPatientWaitMs));
    QCOMPARE(ModelSet::getInstance()->count(), 2);
    QCOMPARE(editscene::corners(source).size(), size_t(36));
}

namespace {

// The global slot of the live triangle with these corners, as the pick
// reports it for the mesh as drawn; -1 when there is none.
int slotOfTriangle(Model* model, const QVector3D* corners)
{
    constexpr int removed = int(MeshElement::removedFlag >> 28);
    const int count = int(model->_m_mesh.triangleCount());
    for (int i = 0; i < count; ++i) {
        QVector3D c[3];
        QVector3D normal;
        int flags = 0;
        model->_m_mesh.triangleAt(i, c, &normal, &flags);
        if (flags != removed && c[0] == corners[0] && c[1] == corners[1] && c[2] == corners[2])
            return i;
    }
    return -1;
}

float widthAlongX(const std::vector<QVector3D>& corners)
{
    const auto [left, right] = std::minmax_element(corners.begin(), corners.end(), [](const QVector3D& a,
                                                                                      const QVector3D& b) {
        return a.x() < b.x();
    });
    return right->x() - left->x();
}

} // namespace

// A model whose mesh has a second element (as a hollowed model keeps its
// cavity) and an area selection highlighted on its first: the pointer rests
// on a highlighted shell when the user clicks. The click must split off that
// shell, though the selection's highlight leaves the mesh before the job.
void TestSelectionEdits::extractionTakesTheHighlightedShellUnderThePointer()
{
    editscene::clear();
    const TriangleList shellA = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    const TriangleList shellB = MeshGenerators::cube(QVector3D(20, 0, 0), 10);
    const TriangleList shellC = MeshGenerators::cube(QVector3D(40, 0, 0), 10);
    TriangleList first = shellA;
    first.insert(first.end(), shellB.begin(), shellB.end());
    Model* source = editscene::addModel(first);
    {
        QMutexLocker lock(&source->_m_mutex);
        source->_m_mesh.switchToNewElement();
        MeshGenerators::addTo(source->_m_mesh, shellC);
        source->_m_mesh.finalizeVertices();
    }
    source->finishMeshUpdate(false, true);
    editscene::runAndWait("extractConnTris", "", "");
    QCOMPARE(source->_m_mesh.elements.size(), 2);
    // Shell B as the mesh holds it, about the model's centre.
    const std::vector<QVector3D> prepared = editscene::corners(source);
    const std::vector<QVector3D> placedB(prepared.begin() + 12 * 3, prepared.begin() + 24 * 3);

    AreaSelectData* selection = AreaSelectData::getInstance();
    selection->currentModel = source;
    selection->faceMask = QVector<char>(36, 0);
    for (int f = 12; f < 24; ++f)
        selection->faceMask[f] = 1; // shell B
    selection->applySelectionHighlight(true);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = source;
    view->hoveredFaceIndex = slotOfTriangle(source, &placedB[0]);
    QVERIFY(view->hoveredFaceIndex >= 0);
    editscene::runAndWait("extractConnTris", "", "");
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;

    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    // The source keeps shells A and C, centred again: the same width as they had.
    std::vector<QVector3D> shellsAC(prepared.begin(), prepared.begin() + 12 * 3);
    shellsAC.insert(shellsAC.end(), prepared.begin() + 24 * 3, prepared.end());
    const std::vector<QVector3D> rest = editscene::corners(source);
    QCOMPARE(rest.size(), size_t(24 * 3));
    QCOMPARE(widthAlongX(rest), widthAlongX(shellsAC));
    QVERIFY(!selection->currentModel);
}

void TestSelectionEdits::hiddenPointsFollowTheGridLinks_data()
{
    QTest::addColumn<float>("maskEndX");
    QTest::addColumn<int>("undetermined");
    QTest::addColumn<std::vector<int>>("reached");
    QTest::newRow("whole row under the mask") << 10.0f << -1 << std::vector<int>{1, 2, 3, 4};
    QTest::newRow("walk stops at the first point outside") << 1.5f << -1 << std::vector<int>{1};
    QTest::newRow("a record that is no point ends the walk") << 10.0f << 2 << std::vector<int>{1};
}

// A row of five cells, one linked record each, record i at x = i; the walk
// starts from point 0 and takes what lies left of maskEndX.
void TestSelectionEdits::hiddenPointsFollowTheGridLinks()
{
    QFETCH(float, maskEndX);
    QFETCH(int, undetermined);
    QFETCH(std::vector<int>, reached);
    DetermineSupPntData d;
    d.grid = std::make_unique<SupPntGrid>();
    d.grid->countX = 5;
    d.grid->countY = 1;
    d.grid->cells.resize(5);
    d.neighbourOffsets[0] = 1;
    d.neighbourOffsets[1] = -1;
    for (int cell = 0; cell < 5; ++cell) {
        SupPntCrossing record;
        record.kind = Underside;
        record.links[0] = cell < 4 ? 0 : -1;
        record.links[1] = cell > 0 ? 0 : -1;
        d.grid->cells[size_t(cell)].crossings.push_back(record);
        if (cell == undetermined)
            continue;
        d.pointKeys.push_back(int64_t(cell) << 32);
        d.pointVertices << float(cell) << 0.0f << 0.0f;
    }
    const std::vector<int> got
        = SelMissPntsJob::reachPoints(d, {0}, [maskEndX](const QVector3D& p) { return p.x() < maskEndX; });
    QCOMPARE(got, reached);
}

QTEST_MAIN(TestSelectionEdits)
#include "tst_SelectionEdits.moc"
