#include <QPointF>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "scene/CurrentModelPara.h"
#include "meshedit/BoolOperationOp.h"
#include "meshedit/support/EditScene.h"
#include "geometry/support/InsideOutShells.h"
#include "support/MeshChecks.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

class TestBoolOperation : public QObject
{
    Q_OBJECT
private slots:
    void resultVolume_data();
    void resultVolume();
    void keptSourcesGiveANewModel();
    void resultStaysWhereItsSourcesWere_data();
    void resultStaysWhereItsSourcesWere();
    void refusedRequestsRecordNothing_data();
    void refusedRequestsRecordNothing();
    void nearlyCoincidentSurfacesCloseOrAreRefused_data();
    void nearlyCoincidentSurfacesCloseOrAreRefused();
    void openInputsAreRefused_data();
    void openInputsAreRefused();
    void hollowedCopyCombinesWithItsSolid_data();
    void hollowedCopyCombinesWithItsSolid();
    void hollowedModelKeepsItsCavityMarked_data();
    void hollowedModelKeepsItsCavityMarked();
    void scanRoadsCloseAndUndo_data();
    void scanRoadsCloseAndUndo();
    void modelDeletedBetweenUndoAndRedoStaysGone_data();
    void modelDeletedBetweenUndoAndRedoStaysGone();
};

namespace {

// Two cubes of 10 that overlap in a box of 6 x 7 x 8 (no face of one lies
// in the plane of a face of the other).
void addOverlappingCubes(Model** a, Model** b)
{
    *a = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    *b = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    (*b)->_m_position += QVector3D(4, 3, 2);
}

struct PlateBox
{
    QPointF lo{1e9, 1e9};
    QPointF hi{-1e9, -1e9};
};

// Where the model's triangles lie over the plate.
PlateBox plateBox(Model* model)
{
    PlateBox b;
    for (const QVector3D& c : editscene::corners(model)) {
        const QVector3D p = model->_m_position + c;
        b.lo = QPointF(std::min(b.lo.x(), double(p.x())), std::min(b.lo.y(), double(p.y())));
        b.hi = QPointF(std::max(b.hi.x(), double(p.x())), std::max(b.hi.y(), double(p.y())));
    }
    return b;
}

bool near(const QPointF& a, const QPointF& b)
{
    return std::fabs(a.x() - b.x()) < 0.01 && std::fabs(a.y() - b.y()) < 0.01;
}

double boxOverlap(const QVector3D& minA, float sizeA, const QVector3D& minB, float sizeB)
{
    double volume = 1;
    for (int k = 0; k < 3; ++k)
        volume *= std::max(0.0, double(std::min(minA[k] + sizeA, minB[k] + sizeB)) - std::max(minA[k], minB[k]));
    return volume;
}

// The refined duck of the scanned meshes, 50 mm long; empty without the test models.
MeshGenerators::TriangleList duck(bool turned)
{
    return ScannedMeshes::load(ScannedMeshes::convertedScans().front(), 50.0f,
                               turned ? ScannedMeshes::Turn::quarterAboutX : ScannedMeshes::Turn::none);
}

// The pebble of the scanned meshes, 20 mm long.
MeshGenerators::TriangleList pebble(bool turned = false)
{
    MeshGenerators::TriangleList t = ScannedMeshes::pebble();
    if (turned)
        ScannedMeshes::turn(t, ScannedMeshes::Turn::quarterAboutX);
    ScannedMeshes::fit(t, 20.0f);
    return t;
}

const char* kindValue(int kind)
{
    static const char* values[] = {"0,0,1,0,0", "1,0,1,0,0", "3,0,1,0,0"};
    return values[kind];
}

// What a boolean request left: the texts it showed, and whether the scene
// still holds both sources exactly as they were.
struct Outcome
{
    QStringList texts;
    bool untouched = false;
};

// Runs the boolean of a and b, b standing `shift` away from a over the plate.
Outcome combine(QObject* context, const QString& value, Model* a, Model* b, const QVector3D& shift)
{
    a->_m_position = QVector3D(0, 0, a->_m_position.z());
    b->_m_position = a->_m_position + shift + (b->_m_boxMin - a->_m_boxMin);
    const auto aCorners = editscene::corners(a), bCorners = editscene::corners(b);
    const QVector3D aPlace = a->_m_position, bPlace = b->_m_position;
    Outcome out;
    WindowOpPara* view = WindowOpPara::getInstance();
    const auto watch = QObject::connect(view, &WindowOpPara::progressText_Notify, context,
                                        [&out, view] { out.texts << view->getProgressText(); });
    editscene::runAndWait("boolOperation", "", value);
    QObject::disconnect(watch);
    ModelSet* scene = ModelSet::getInstance();
    out.untouched = scene->count() == 2 && scene->contains(a) && scene->contains(b) &&
                    editscene::corners(a) == aCorners && editscene::corners(b) == bCorners &&
                    a->_m_position == aPlace && b->_m_position == bPlace;
    return out;
}

// Where the request was to be refused (nothing, or no closed surface, would
// be left), it was, and both sources are as they were; else the one model
// it left, closed and consistently wound. Null where it was refused or a
// check failed.
Model* closedResultOf(const Outcome& outcome, bool combines)
{
    if (!combines) {
        [&] {
            QVERIFY(outcome.untouched);
            QVERIFY2(!outcome.texts.filter("nothing was changed").isEmpty(), qPrintable(outcome.texts.join(" | ")));
        }();
        return nullptr;
    }
    ModelSet* scene = ModelSet::getInstance();
    if (scene->count() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 models left").arg(scene->count())), __FILE__, __LINE__);
        return nullptr;
    }
    Model* result = scene->modelAt(0);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(result->_m_mesh);
    if (!edges.closedAndOriented()) {
        QTest::qFail(qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented")
                                    .arg(edges.border).arg(edges.nonManifold).arg(edges.misoriented)),
                     __FILE__, __LINE__);
        return nullptr;
    }
    // An inward shell alone would stand for everything but what it holds.
    const insideout::Finding insideOut = insideout::strayInsideOutShells(result->_m_mesh);
    if (insideOut.shells != 0) {
        QTest::qFail(qPrintable(QStringLiteral("%1 shells inside out, %2 mm³").arg(insideOut.shells).arg(insideOut.volume)),
                     __FILE__, __LINE__);
        return nullptr;
    }
    return result;
}

} // namespace

void TestBoolOperation::resultVolume_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("union") << "0,0,1,0,0" << 1664.0;
    QTest::newRow("first minus second") << "1,0,1,0,0" << 664.0;
    QTest::newRow("second minus first") << "2,0,1,0,0" << 664.0;
    QTest::newRow("intersection") << "3,0,1,0,0" << 336.0;
}

// The consumed model leaves the scene; undo puts both back exactly, redo
// gives the first result again.
void TestBoolOperation::resultVolume()
{
    QFETCH(QString, value);
    QFETCH(double, expected);
    editscene::clear();
    Model *a, *b;
    addOverlappingCubes(&a, &b);
    const auto aCorners = editscene::corners(a), bCorners = editscene::corners(b);
    const QVector3D aPlace = a->_m_position, bPlace = b->_m_position;

    editscene::runAndWait("boolOperation", "", value);
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 1);
    Model* result = scene->modelAt(0);
    QVERIFY2(std::fabs(editscene::volume(result) - expected) < 0.005 * expected,
             qPrintable(QString::number(editscene::volume(result))));
    QVERIFY(editscene::closed(result));
    const auto resultCorners = editscene::corners(result);

    editscene::undoAndWait();
    QCOMPARE(scene->count(), 2);
    QVERIFY(editscene::corners(a) == aCorners);
    QVERIFY(editscene::corners(b) == bCorners);
    QCOMPARE(a->_m_position, aPlace);
    QCOMPARE(b->_m_position, bPlace);

    editscene::redoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(editscene::corners(scene->modelAt(0)) == resultCorners);
}

void TestBoolOperation::keptSourcesGiveANewModel()
{
    editscene::clear();
    Model *a, *b;
    addOverlappingCubes(&a, &b);
    QSignalSpy steps(ToolsProxy::getInstance(), &ToolsProxy::doOperationSig);
    editscene::runAndWait("boolOperation", "", "0,0,1,1,0");
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 3);
    Model* result = scene->modelAt(2);
    QVERIFY(std::fabs(editscene::volume(result) - 1664.0) < 8.4);
    // The new model goes to the plate's layout, which runs once after it.
    QCOMPARE(steps.count(), 2);
    QCOMPARE(steps.at(1).at(0).value<op_type_t>(), op_type_t(18));
    QVERIFY(!a->_m_selected && !b->_m_selected);
    QCOMPARE(BoolOperationOp::getInstance()->getSrcIndex(), 0);
    editscene::undoAndWait();
    QCOMPARE(scene->count(), 2);
    QVERIFY(!scene->contains(result));
}

void TestBoolOperation::resultStaysWhereItsSourcesWere_data()
{
    QTest::addColumn<bool>("spheres");
    QTest::addColumn<QString>("value");
    // Which box of the sources the result covers: 0 both, 1 the first's,
    // 2 the second's, 3 the common one.
    QTest::addColumn<int>("expected");
    QTest::newRow("union") << false << "0,0,1,0,0" << 0;
    QTest::newRow("first minus second") << false << "1,0,1,0,0" << 1;
    QTest::newRow("second minus first") << false << "2,0,1,0,0" << 2;
    QTest::newRow("intersection") << false << "3,0,1,0,0" << 3;
    QTest::newRow("union of spheres") << true << "0,0,1,0,0" << 0;
}

// Overlapping models combined stay where they overlapped on the plate: the
// result covers the part of the plate its sources did.
void TestBoolOperation::resultStaysWhereItsSourcesWere()
{
    QFETCH(bool, spheres);
    QFETCH(QString, value);
    QFETCH(int, expected);
    editscene::clear();
    const MeshGenerators::TriangleList shape =
        spheres ? MeshGenerators::sphere(10, 24, 48) : MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    Model* a = editscene::addModel(shape);
    Model* b = editscene::addModel(shape);
    a->_m_position += QVector3D(30, -20, 0);
    b->_m_position = a->_m_position + (spheres ? QVector3D(12, 8, 0) : QVector3D(4, 3, 0));
    const PlateBox boxA = plateBox(a), boxB = plateBox(b);
    PlateBox want = expected == 1 ? boxA : boxB;
    if (expected == 0) {
        want.lo = QPointF(std::min(boxA.lo.x(), boxB.lo.x()), std::min(boxA.lo.y(), boxB.lo.y()));
        want.hi = QPointF(std::max(boxA.hi.x(), boxB.hi.x()), std::max(boxA.hi.y(), boxB.hi.y()));
    } else if (expected == 3) {
        want.lo = QPointF(std::max(boxA.lo.x(), boxB.lo.x()), std::max(boxA.lo.y(), boxB.lo.y()));
        want.hi = QPointF(std::min(boxA.hi.x(), boxB.hi.x()), std::min(boxA.hi.y(), boxB.hi.y()));
    }
    editscene::runAndWait("boolOperation", "", value);
    ModelSet* scene = ModelSet::getInstance();
    Model* result = scene->modelAt(scene->count() - 1);
    const PlateBox got = plateBox(result);
    QVERIFY2(near(got.lo, want.lo) && near(got.hi, want.hi),
             qPrintable(QStringLiteral("(%1, %2)-(%3, %4), expected (%5, %6)-(%7, %8)")
                            .arg(got.lo.x()).arg(got.lo.y()).arg(got.hi.x()).arg(got.hi.y())
                            .arg(want.lo.x()).arg(want.lo.y()).arg(want.hi.x()).arg(want.hi.y())));
    // And it stands on the plate.
    QVERIFY(std::fabs(result->_m_position.z() + result->_m_boxMin.z()) < 1e-3);
}

void TestBoolOperation::refusedRequestsRecordNothing_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("four parts") << "0,0,1,0";
    QTest::newRow("no selection") << "1,-1,1,0,0";
    QTest::newRow("same model") << "0,1,1,0,0";
    QTest::newRow("beyond the list") << "0,0,5,0,0";
}

void TestBoolOperation::refusedRequestsRecordNothing()
{
    QFETCH(QString, value);
    editscene::clear();
    Model *a, *b;
    addOverlappingCubes(&a, &b);
    const int history = ToolsProxy::getInstance()->history().size();
    editscene::runAndWait("boolOperation", "", value);
    QCOMPARE(ToolsProxy::getInstance()->history().size(), history);
    QCOMPARE(ModelSet::getInstance()->count(), 2);
}

void TestBoolOperation::nearlyCoincidentSurfacesCloseOrAreRefused_data()
{
    // 0 cube of 10, 1 sphere of radius 10, 2 pebble, 3 it turned about x,
    // 4 the refined duck at 50 mm, 5 it turned about x
    QTest::addColumn<int>("shape");
    QTest::addColumn<float>("sizeB"); // the second cube's edge
    QTest::addColumn<QVector3D>("shift"); // of the second's lowest corner from the first's
    QTest::addColumn<int>("kind"); // 0 union, 1 first minus second, 2 intersection
    // Whether the boolean combines these; the others must be refused.
    QTest::addColumn<bool>("combines");
    const char* kinds[] = {"union", "difference", "intersection"};
    auto rows = [&](const char* name, int shape, float sizeB, QVector3D shift, int kindBits, int combineBits) {
        for (int kind = 0; kind < 3; ++kind)
            if (kindBits & (1 << kind))
                QTest::addRow("%s, %s", name, kinds[kind])
                    << shape << sizeB << shift << kind << bool(combineBits & (1 << kind));
    };
    // Surfaces that only touch have nothing in common, and a copy that
    // rounds onto the same points leaves nothing of a difference: both are
    // refused as empty.
    rows("cubes touching", 0, 10, {10, 0, 0}, 7, 3);
    rows("cube touching part of a face", 0, 4, {10, 2, 3}, 7, 3);
    rows("cubes sharing four planes", 0, 10, {5, 0, 0}, 7, 7);
    rows("cube copy 1e-6 away", 0, 10, {1e-6f, 1e-6f, 0}, 7, 5);
    rows("cube copy 0.01 mm away", 0, 10, {0.01f, 0, 0}, 7, 7);
    rows("cube copy 0.01 mm away on two axes", 0, 10, {0.01f, 0.01f, 0}, 7, 7);
    rows("sphere copy 0.01 mm away", 1, 0, {0.01f, 0.007f, 0}, 7, 7);
    // The seam passes a grid unit from both poles, where the two insides
    // of the intersection come to touch along an edge.
    rows("sphere copy 0.01 mm along x", 1, 0, {0.01f, 0, 0}, 7, 7);
    rows("pebble copy 0.01 mm away", 2, 0, {0.01f, 0.007f, 0}, 7, 7);
    // Laid over by a quarter turn; moved along z its faces meet the copy's
    // at a tiny angle nearly all over.
    rows("turned pebble copy 0.01 mm away", 3, 0, {0.01f, 0.007f, 0}, 7, 7);
    rows("turned pebble copy 0.01 mm along x", 3, 0, {0.01f, 0, 0}, 7, 7);
    rows("turned pebble copy 0.01 mm along z", 3, 0, {0, 0, 0.01f}, 7, 7);
    rows("pebble copy 0.01 mm along x", 2, 0, {0.01f, 0, 0}, 7, 7);
    rows("pebble copy 5 mm away", 2, 0, {5, 3, 0}, 7, 7);
    rows("sphere copy 12, 8, 1 mm away", 1, 0, {12, 8, 1}, 7, 7);
    // The duck passes through itself in places, and moved along x its flat
    // side lies in one plane with the copy's.
    rows("duck copy 0.01 mm along x", 4, 0, {0.01f, 0, 0}, 7, 7);
    // Closed results the kernel once reported as left open.
    rows("duck copy 0.01 mm along z", 4, 0, {0, 0, 0.01f}, 7, 7);
    rows("turned duck copy 0.01 mm along y", 5, 0, {0, 0.01f, 0}, 7, 7);
}

// Surfaces that touch, share a face or nearly coincide: the boolean gives a
// closed, consistently oriented result with the right volume, or, where
// nothing would be left, says so and leaves both models as they were.
void TestBoolOperation::nearlyCoincidentSurfacesCloseOrAreRefused()
{
    QFETCH(int, shape);
    QFETCH(float, sizeB);
    QFETCH(QVector3D, shift);
    QFETCH(int, kind);
    QFETCH(bool, combines);
    editscene::clear();
    const MeshGenerators::TriangleList first = shape == 0   ? MeshGenerators::cube({0, 0, 0}, 10)
                                               : shape == 1 ? MeshGenerators::sphere(10, 24, 48)
                                               : shape <= 3 ? pebble(shape == 3)
                                                            : duck(shape == 5);
    if (first.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    Model* a = editscene::addModel(first);
    Model* b = editscene::addModel(shape == 0 ? MeshGenerators::cube({0, 0, 0}, sizeB) : first);
    const double volumeA = editscene::volume(a), volumeB = editscene::volume(b);
    Model* result = closedResultOf(combine(this, kindValue(kind), a, b, shift), combines);
    if (!result)
        return;
    const double volume = editscene::volume(result);
    if (shape == 0) {
        const double common = boxOverlap({0, 0, 0}, 10, shift, sizeB);
        const double expected[] = {volumeA + volumeB - common, volumeA - common, common};
        QVERIFY2(std::fabs(volume - expected[kind]) <= 0.01 * expected[kind],
                 qPrintable(QStringLiteral("%1 instead of %2").arg(volume).arg(expected[kind])));
    }
    const double bounds[3][2] = {{std::max(volumeA, volumeB), volumeA + volumeB},
                                 {std::max(0.0, volumeA - volumeB), volumeA},
                                 {0.0, std::min(volumeA, volumeB)}};
    QVERIFY2(volume >= 0.999 * bounds[kind][0] && volume <= 1.001 * bounds[kind][1], qPrintable(QString::number(volume)));
}

void TestBoolOperation::openInputsAreRefused_data()
{
    QTest::addColumn<bool>("scan"); // the assimp sphere with a hole, else a cube missing a triangle
    QTest::addColumn<bool>("openSecond"); // the second model is the open one
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("open first, union") << false << false << 0 << "3 open edges";
    QTest::newRow("open second, difference") << false << true << 1 << "3 open edges";
    QTest::newRow("open second, intersection") << false << true << 2 << "3 open edges";
    QTest::newRow("scan with a hole, union") << true << false << 0 << "open edges";
    QTest::newRow("scan with a hole, difference") << true << true << 1 << "open edges";
}

// A surface with a hole has no inside to combine: the request says which
// model and how many open edges, and changes nothing.
void TestBoolOperation::openInputsAreRefused()
{
    QFETCH(bool, scan);
    QFETCH(bool, openSecond);
    QFETCH(int, kind);
    QFETCH(QString, named);
    editscene::clear();
    MeshGenerators::TriangleList open, closed;
    if (scan) {
        const ScannedMeshes::Scan sphere{"sphere with hole", "STL/sphereWithHole.stl", 0, false};
        open = ScannedMeshes::load(sphere, 20.0f);
        if (open.empty())
            QSKIP("the assimp test models (assimp-testmodels) are not installed");
        closed = MeshGenerators::sphere(10, 24, 48);
    } else {
        closed = MeshGenerators::cube({0, 0, 0}, 10);
        open = closed;
        open.resize(open.size() - 3);
    }
    Model* a = editscene::addModel(openSecond ? closed : open);
    Model* b = editscene::addModel(openSecond ? open : closed);
    (openSecond ? b : a)->_m_displayName = QStringLiteral("holed");
    const Outcome outcome = combine(this, kindValue(kind), a, b, {3, 2, 1});
    QVERIFY(outcome.untouched);
    const QStringList said = outcome.texts.filter("\"holed\" is not a closed surface");
    QVERIFY2(!said.isEmpty() && said.first().contains(named), qPrintable(outcome.texts.join(" | ")));
}

void TestBoolOperation::hollowedCopyCombinesWithItsSolid_data()
{
    QTest::addColumn<int>("shape"); // 0 the pebble, 1 it laid over about x, 2 the refined duck at 50 mm
    QTest::addColumn<QString>("value"); // the solid is the first model, its hollowed copy the second
    QTest::addColumn<int>("shells"); // of the result; 0: refused, nothing being left
    for (int shape : {0, 1, 2}) {
        const char* name = shape == 2 ? "duck" : shape == 1 ? "turned pebble" : "pebble";
        QTest::addRow("%s, union", name) << shape << "0,0,1,0,0" << 1;
        QTest::addRow("%s, solid minus hollowed", name) << shape << "1,0,1,0,0" << 1;
        QTest::addRow("%s, hollowed minus solid", name) << shape << "2,0,1,0,0" << 0;
        QTest::addRow("%s, intersection", name) << shape << "3,0,1,0,0" << 2;
    }
}

// A model and its hollowed copy in the same place: their outer surfaces
// coincide exactly and the copy's cavity lies inside the solid. The union is
// the solid, the solid minus the copy is the cavity, the intersection is the
// copy, and nothing is left of the copy minus the solid. The duck's cavity
// has triangles whose corners lie on one line.
void TestBoolOperation::hollowedCopyCombinesWithItsSolid()
{
    QFETCH(int, shape);
    QFETCH(QString, value);
    QFETCH(int, shells);
    editscene::clear();
    const MeshGenerators::TriangleList own = shape == 2 ? duck(false) : pebble(shape == 1);
    if (own.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    Model* solid = editscene::addModel(own);
    Model* copy = editscene::addModel(own);
    solid->_m_selected = false;
    editscene::runAndWait("digEmpty", "params", "2,0,0,0,0,0");
    QCOMPARE(int(copy->_m_hollowCount), 1);
    copy->_m_selected = false;
    const double volumeSolid = editscene::volume(solid), volumeCopy = editscene::volume(copy);
    QVERIFY(volumeCopy < 0.9 * volumeSolid);

    Model* result = closedResultOf(combine(this, value, solid, copy, {}), shells > 0);
    if (!result)
        return;
    QCOMPARE(MeshChecks::edgeReport(result->_m_mesh).shells, shells);
    // The copy's cavity is the intersection's; the other results have none
    // (what the copy subtracts is solid where its cavity was).
    if (shells == 2) {
        const QString fault = editscene::cavityShellsFault(result, 1);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    } else {
        QCOMPARE(result->_m_innerShellFirst, -1);
    }
    const int kind = value.section(QLatin1Char(','), 0, 0).toInt();
    const double expected = kind == 0 ? volumeSolid : kind == 1 ? volumeSolid - volumeCopy : volumeCopy;
    const double volume = editscene::volume(result);
    QVERIFY2(std::fabs(volume - expected) <= 0.01 * expected,
             qPrintable(QStringLiteral("%1 instead of %2").arg(volume).arg(expected)));
}

void TestBoolOperation::hollowedModelKeepsItsCavityMarked_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("hollowSecond");
    QTest::addColumn<int>("cavities"); // of the result
    QTest::newRow("union") << "0,0,1,0,1" << false << 1;
    QTest::newRow("union, sources kept") << "0,0,1,1,1" << false << 1;
    QTest::newRow("union with the hollowed model second") << "0,0,1,0,1" << true << 1;
    // Beside each one's cavity outside the other, the two cavities' common
    // part, walled off from both by the walls.
    QTest::newRow("union, both hollowed, sources kept") << "0,1,0,1,1" << true << 3;
}

// The pebble hollowed and a copy of it moved half its length along x, one
// of them or both hollowed: the copy runs into the cavity, whose surface is
// then pieces of the hollow's inner shell closed by the copy's. Supports and
// later hollows read the marks of the result's cavities, which must name
// them whole and nothing else; undo gives the marks back as they were.
void TestBoolOperation::hollowedModelKeepsItsCavityMarked()
{
    QFETCH(QString, value);
    QFETCH(bool, hollowSecond);
    QFETCH(int, cavities);
    editscene::clear();
    const MeshGenerators::TriangleList own = pebble();
    if (own.empty())
        QSKIP("the assimp test models are not installed");
    Model* first = editscene::addModel(own);
    Model* second = editscene::addModel(own);
    first->_m_position = QVector3D(0, 0, first->_m_position.z());
    second->_m_position = first->_m_position + QVector3D(10, 0, 0);
    first->_m_selected = !hollowSecond || value.startsWith(QLatin1String("0,1"));
    second->_m_selected = hollowSecond;
    editscene::runAndWait("digEmpty", "params", "2,0,0,0,0,0");
    first->_m_selected = second->_m_selected = false;
    const bool marks[2][2] = {{first->_m_hollowed, second->_m_hollowed},
                              {first->_m_innerShellFirst >= 0, second->_m_innerShellFirst >= 0}};
    const int before[2][2] = {{first->_m_innerShellFirst, first->_m_innerShellLast},
                              {second->_m_innerShellFirst, second->_m_innerShellLast}};

    editscene::runAndWait("boolOperation", "", value);
    ModelSet* scene = ModelSet::getInstance();
    const bool kept = value.section(QLatin1Char(','), 3, 3) == QLatin1String("1");
    QCOMPARE(scene->count(), kept ? 3 : 1);
    Model* result = scene->modelAt(kept ? 2 : 0);
    QVERIFY(MeshChecks::edgeReport(result->_m_mesh).closedAndOriented());
    const QString fault = editscene::cavityShellsFault(result, cavities);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    editscene::undoAndWait();
    for (int i = 0; i < 2; ++i) {
        Model* source = i == 0 ? first : second;
        QVERIFY(scene->contains(source));
        QCOMPARE(source->_m_hollowed, marks[0][i]);
        QCOMPARE(source->_m_innerShellFirst >= 0, marks[1][i]);
        QCOMPARE(source->_m_innerShellFirst, before[i][0]);
        QCOMPARE(source->_m_innerShellLast, before[i][1]);
    }
}

void TestBoolOperation::scanRoadsCloseAndUndo_data()
{
    QTest::addColumn<QString>("before"); // edits of the second model, the current one, before the boolean
    QTest::addColumn<bool>("hollowFirst");
    QTest::addColumn<QVector3D>("shift");
    QTest::addColumn<int>("kind"); // 0 union, 1 first minus second, 2 intersection
    QTest::newRow("hollowed and drilled, union with a copy") << "" << true << QVector3D(10, 0, 0) << 0;
    QTest::newRow("hollowed and drilled, difference with a copy") << "" << true << QVector3D(10, 0, 0) << 1;
    QTest::newRow("union with itself in place") << "" << false << QVector3D() << 0;
    QTest::newRow("intersection with itself in place") << "" << false << QVector3D() << 2;
    QTest::newRow("hollowed and drilled, union with a copy in place") << "" << true << QVector3D() << 0;
    QTest::newRow("difference with a mirrored copy") << "mirror" << false << QVector3D(6, 2, 0) << 1;
    QTest::newRow("union with a mirrored copy") << "mirror" << false << QVector3D(6, 2, 0) << 0;
    QTest::newRow("difference with a copy scaled by 1.2") << "scale" << false << QVector3D(6, 0, 0) << 1;
    QTest::newRow("hollowed and drilled, intersection with a scaled copy") << "scale" << true << QVector3D(6, 0, 0) << 2;
    QTest::newRow("hollowed and drilled, union with its duplicate") << "duplicate" << true << QVector3D(10, 0, 0) << 0;
    QTest::newRow("hollowed and drilled, difference with its duplicate") << "duplicate" << true << QVector3D(10, 0, 0) << 1;
}

// The pebble and a copy of it as a user varies the road to a boolean: the
// first hollowed and drilled, the copy mirrored or scaled, or standing in
// the same place. The result is closed, holds no shell inside out, encloses
// what the sources allow; undo gives both sources back as they were and redo
// the same result again.
void TestBoolOperation::scanRoadsCloseAndUndo()
{
    QFETCH(QString, before);
    QFETCH(bool, hollowFirst);
    QFETCH(QVector3D, shift);
    QFETCH(int, kind);
    editscene::clear();
    const MeshGenerators::TriangleList own = pebble();
    if (own.empty())
        QSKIP("the assimp test models are not installed");
    Model* a = editscene::addModel(own);
    if (hollowFirst) {
        editscene::runAndWait("digEmpty", "params", "2,0,0,0,0,0");
        editscene::drillUnderMiddle(a);
        QVERIFY(a->_m_hollowed);
    }
    a->_m_selected = false;
    Model* b = nullptr;
    if (before == QLatin1String("duplicate")) {
        // As the model list's menu copies it, cavity and all.
        CurrentModelPara::getInstance()->duplicateCurrentModel(1, false, {a});
        QTRY_VERIFY(ProgramUnderTest::waitIdle(kPatientWaitMs) && ModelSet::getInstance()->count() == 2);
        b = ModelSet::getInstance()->modelAt(1);
        QCOMPARE(b->_m_hollowed, a->_m_hollowed);
    } else {
        b = editscene::addModel(own);
    }
    if (before == QLatin1String("mirror"))
        editscene::runAndWait("mirror", "x", "");
    else if (before == QLatin1String("scale"))
        editscene::runAndWait("scale", "xyzratio", "120");
    b->_m_selected = false;
    a->applyTransform(false, nullptr, nullptr);
    b->applyTransform(false, nullptr, nullptr);
    const double volumeA = editscene::volume(a), volumeB = editscene::volume(b);
    a->_m_position = QVector3D(0, 0, a->_m_position.z());
    b->_m_position = a->_m_position + shift + (b->_m_boxMin - a->_m_boxMin);
    const auto aCorners = editscene::corners(a), bCorners = editscene::corners(b);
    const QVector3D aPlace = a->_m_position, bPlace = b->_m_position;
    const int aFirst = a->_m_innerShellFirst, aLast = a->_m_innerShellLast;

    Model* result = closedResultOf(combine(this, kindValue(kind), a, b, shift), true);
    if (!result)
        return;
    const double volume = editscene::volume(result);
    const double bounds[3][2] = {{std::max(volumeA, volumeB), volumeA + volumeB},
                                 {std::max(0.0, volumeA - volumeB), volumeA},
                                 {0.0, std::min(volumeA, volumeB)}};
    QVERIFY2(volume >= 0.999 * bounds[kind][0] && volume <= 1.001 * bounds[kind][1] && volume > 0,
             qPrintable(QStringLiteral("%1 against %2 and %3").arg(volume).arg(volumeA).arg(volumeB)));
    const auto resultCorners = editscene::corners(result);

    editscene::undoAndWait();
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    QVERIFY(editscene::corners(a) == aCorners && editscene::corners(b) == bCorners);
    QCOMPARE(a->_m_position, aPlace);
    QCOMPARE(b->_m_position, bPlace);
    QCOMPARE(a->_m_innerShellFirst, aFirst);
    QCOMPARE(a->_m_innerShellLast, aLast);
    editscene::redoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(editscene::corners(scene->modelAt(0)) == resultCorners);
}

void TestBoolOperation::modelDeletedBetweenUndoAndRedoStaysGone_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("keepSources");
    QTest::newRow("new model of kept sources, deleted, then undone") << "0,0,1,1,0" << true;
    QTest::newRow("consumed source brought back, deleted, then redone") << "0,0,1,0,0" << false;
}

// A model the run put into the scene, or the undo put back, is the scene's:
// deleted and freed there, its address may be a new model's. The undo or
// redo that would take it out leaves that model on the plate, and neither
// side frees it a second time when the history lets the run go.
void TestBoolOperation::modelDeletedBetweenUndoAndRedoStaysGone()
{
    QFETCH(QString, value);
    QFETCH(bool, keepSources);
    editscene::clear();
    Model *a, *b;
    addOverlappingCubes(&a, &b);
    const auto aCorners = editscene::corners(a);
    editscene::runAndWait("boolOperation", "", value);
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), keepSources ? 3 : 1);
    Model* doomed = keepSources ? scene->modelAt(2) : b;
    if (!keepSources) {
        editscene::undoAndWait();
        QVERIFY(scene->contains(b));
    }
    // The Delete key's calls. With no frame drawn the scene frees the model
    // itself, once the last job's hold on the scene has gone.
    doomed->markDeleted();
    scene->deleteMarkedModels();
    QTRY_VERIFY(!scene->contains(doomed));
    Model* other = editscene::addModel(MeshGenerators::cube(QVector3D(40, 0, 0), 5));
    const auto otherCorners = editscene::corners(other);
    if (keepSources)
        editscene::undoAndWait();
    else
        editscene::redoAndWait();
    QCOMPARE(scene->count(), 3 - (keepSources ? 0 : 1));
    QVERIFY(scene->contains(other));
    QVERIFY(editscene::corners(other) == otherCorners);
    if (!keepSources) {
        // Undone again: the source deleted in between does not come back.
        editscene::undoAndWait();
        QCOMPARE(scene->count(), 2);
        QVERIFY(scene->contains(a) && scene->contains(other));
        QVERIFY(editscene::corners(a) == aCorners);
    }
    // A new step forgets the steps after the undo, and the run lets go of
    // the models it keeps.
    WindowOpPara::getInstance()->currentModel = other;
    editscene::runAndWait("scale", "xyzratio", "150");
    QVERIFY(scene->contains(other));
    QVERIFY(editscene::corners(other) == otherCorners);
}

QTEST_MAIN(TestBoolOperation)
#include "tst_BoolOperation.moc"
