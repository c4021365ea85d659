// Supports added by hand on scans, as a click in support mode adds them:
// the tip touches the surface where the user clicked, the support stands on
// the plate or on the model and passes through the model nowhere (nor
// through the cavity of a hollowed one), and undo and redo give back
// exactly what was there.
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "autosupport/zqAddSupport.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SliceRunSettings.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/AutoSupportScene.h"
#include "support/MeshDistances.h"
#include "support/PartSnapshot.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "support/SupportTestKit.h"
#include "view/WindowOpPara.h"

using MeshGenerators::TriangleList;

namespace ScannedHandSupports {

// Lift handed to addModel for the models of these tests. Where a printer's raft may be thicker,
// everyPrinterAndRaftShape takes the larger of this and the raft's thickness plus 1.
constexpr float handLift = 6.0f;

using MeshDistances::distanceToMesh;
using MeshDistances::segmentCrossesMesh;
using MeshDistances::segmentCrossesTriangle;

// A lumpy closed pebble with a closed cavity inside, as hollowing leaves
// it: the inner wall a smaller copy turned inside out.
TriangleList hollowedPebble(float size)
{
    TriangleList outer = ScannedMeshes::pebble();
    ScannedMeshes::fit(outer, size);
    TriangleList inner = outer;
    QVector3D centre;
    for (const QVector3D& p : outer)
        centre += p;
    // The mean runs over triangle corners, so a vertex shared by six triangles counts six times.
    // The shrinking below needs a point well inside the pebble, not its exact centroid.
    centre /= float(outer.size());
    for (QVector3D& p : inner)
        p = centre + (p - centre) * 0.7f;
    // The outer skin has to come first: clickedSupportStandsClearOfTheModel takes the pebble's
    // corner count as the index where the cavity's walls begin.
    return MeshGenerators::joined(outer, MeshGenerators::insideOut(inner));
}

// Whether the face can be clicked: nothing of the mesh stands in front of
// it along its normal (a cavity's ceiling, say, looks at the cavity's floor).
bool faceInSight(const TriangleList& mesh, size_t f)
{
    // f counts faces, while the mesh is a flat list of corners, three to a face.
    const QVector3D* t = &mesh[3 * f];
    const QVector3D n = QVector3D::normal(t[0], t[1], t[2]);
    // The ray starts a hair off the surface, so that the neighbours sharing an edge or corner with
    // the face do not count as standing in front of it.
    const QVector3D from = (t[0] + t[1] + t[2]) / 3.0f + 1e-3f * n;
    // Written as i + 2 < size because the size is unsigned: on an empty mesh size - 2 would wrap
    // round to a huge number.
    for (size_t i = 0; i + 2 < mesh.size(); i += 3)
        if (i != 3 * f && segmentCrossesTriangle(from, from + 1000.0f * n, &mesh[i]))
            return false;
    return true;
}

// Clicked triangles: faces in sight looking down far enough above the plate
// for a support, spread over the mesh.
std::vector<size_t> clickedFaces(const TriangleList& mesh, int wanted)
{
    // Candidates are gathered by the cheap tests first. The sight test walks the whole mesh for a
    // single face, so it is left to the faces about to be picked.
    std::vector<size_t> faces;
    for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
        const QVector3D n = QVector3D::normal(mesh[i], mesh[i + 1], mesh[i + 2]);
        const QVector3D a = mesh[i + 1] - mesh[i], b = mesh[i + 2] - mesh[i];
        // A z below -0.5 means the normal lies within 60 degrees of straight down. The cross
        // product's length is twice the area, so faces of 0.01 square mm or less are dropped, and
        // with them the degenerate ones, which have no usable normal.
        if (n.z() < -0.5f && QVector3D::crossProduct(a, b).length() > 0.02f)
            faces.push_back(i / 3);
    }
    std::vector<size_t> out;
    // Cuts the candidates into about as many windows as faces are wanted, so wanted must not be 0.
    // With 100 candidates and 12 wanted the step is 8 and the windows start at 4, 12, 20 and so on
    // up to 92. With fewer candidates than wanted the step is 1 and each one is tried.
    const size_t step = std::max<size_t>(1, faces.size() / size_t(wanted));
    for (size_t i = step / 2; i < faces.size() && int(out.size()) < wanted; i += step) {
        // Takes the first face in sight within this window. The search stops where the next window
        // starts, so no face is picked twice, and a window without a visible face gives none: the
        // result may be shorter than wanted, or empty.
        size_t k = i;
        while (k < faces.size() && k < i + step && !faceInSight(mesh, faces[k]))
            ++k;
        if (k < faces.size() && k < i + step)
            out.push_back(faces[k]);
    }
    return out;
}

// Support profiles a user switches between: the typical one, ball
// contacts with cone feet and cone small pillars, and thick pillars with
// long tips.
constexpr int profileCount = 3;
// The index is the profile number that useProfile takes, so the names must stay in step with its
// branches. They end up in the names of the data rows.
const char* const profileNames[profileCount] = {"typical", "balls and cones", "thick and long"};

// Puts one profile in force in the shared SupportPara. checkSupport_ works out its tolerances from
// the same object, so the profile has to stay in force until the check is done.
void useProfile(int profile)
{
    // Resetting first keeps values of one profile from leaking into the next. Profile 0 is this
    // reset and nothing more.
    AutoSupportScene::useTypicalParameters();
    SupportPara* p = SupportPara::getInstance();
    if (profile == 1) {
        p->supportTouchTipShape = "Sphere";
        p->supportTouchTipDiameter = 0.6;
        p->supportTouchTailShape = "Sphere";
        p->supportTouchTailDiameter = 0.6;
        p->supportBottomShape = "Cone";
        p->supportBottomDiameter = 2.0;
        p->supportMiddleSmallPillarShape = "Cone";
    } else if (profile == 2) {
        // The touch depths grow along with the diameters here, which widens the contact and graze
        // allowances in checkSupport_.
        p->supportMiddleDiameter = 1.5;
        p->supportTipLength = 3.5;
        p->supportTipUpDiameter = 0.6;
        p->supportTipDownDiameter = 1.2;
        p->supportTipTouchDepth = 0.4;
        p->supportTailTouchDepth = 0.4;
        p->supportMiddleSmallPillarShape = "Cylinder";
        p->supportMiddleSmallPillarDiameter = 1.0;
    }
}

} // namespace ScannedHandSupports

using namespace ScannedHandSupports;

// The tests share the model and group members with the helpers: a test sets both before it clicks,
// since hoverFace_ reads the model, clickFace_ the group and checkSupport_ both. Parts, clicked
// points and mesh are all in the model's own frame, in which plate height is a negative z that
// depends on the model's position and lift.
class TestScannedHandSupports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickedSupportStandsClearOfTheModel_data();
    void clickedSupportStandsClearOfTheModel();
    void raftRecordsFollowAMirroredModel_data();
    void newLiftLeavesSupportedModelsOnTheirSupports_data();
    void newLiftLeavesSupportedModelsOnTheirSupports();
    void editedSupportStillStandsAndUndoes_data();
    void editedSupportStillStandsAndUndoes();
    void copiedModelKeepsItsRaft_data();
    void copiedModelKeepsItsRaft();
    void slicedSupportsStandInTheirLayers_data();
    void slicedSupportsStandInTheirLayers();
    void automaticRunIsTheSameOnOneThreadAndOnMany_data();
    void automaticRunIsTheSameOnOneThreadAndOnMany();
    // Last: it makes the catalogue's printers current, with their own
    // support parameters.
    void everyPrinterAndRaftShape_data();
    void everyPrinterAndRaftShape();
    void raftRecordsFollowAMirroredModel();

private:
    // Points the view at face f of the model as the pick pass leaves it.
    void hoverFace_(const TriangleList& mesh, size_t f);
    // Clicks the middle of face f in the state "add"; the point clicked.
    QVector3D clickFace_(const TriangleList& mesh, size_t f);
    // Returns an empty string when the support is in order, otherwise a description of the first
    // fault found. Pass closed only for a mesh that encloses a volume, as the inside test counts
    // wall crossings. cavityFrom is the corner index where a cavity's walls begin, or mesh.size()
    // when there is no cavity.
    QString checkSupport_(const TriangleList& mesh, const QVector3D& clicked, const std::vector<SupportPart*>& added,
                          bool closed, size_t cavityFrom) const;

    // Stands in for the user's configuration directory while the tests run, and is deleted
    // together with the test object.
    QTemporaryDir home;
    // The model that the next click goes to. The scene is cleared in cleanup, so the pointer is
    // good for one data row.
    Model* model = nullptr;
    // The support group belonging to model. The two have to be changed together, as
    // copiedModelKeepsItsRaft does when it switches between the original and the copy.
    SupportGroup* group = nullptr;
};

void TestScannedHandSupports::initTestCase()
{
    // Has to happen before the configuration path is first looked up. Qt Test runs this function
    // ahead of the data functions too, and everyPrinterAndRaftShape_data already writes below this
    // directory.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
}

// Qt Test calls this before every data row, so a row does not depend on what the one before left
// behind. A failed check in editedSupportStillStandsAndUndoes, for instance, returns early with
// the editor still in the state "edit".
void TestScannedHandSupports::init()
{
    AutoSupportScene::useTypicalParameters();
    SupportSet* editor = SupportSet::getInstance();
    editor->clearUndoRedoList();
    editor->state = QStringLiteral("add");
    editor->supportTypeIndex = 0;
    editor->mbRealTimeAddSup = false;
    WindowOpPara::getInstance()->isSupportMode = true;
}

void TestScannedHandSupports::cleanup()
{
    // Jobs still queued may be working on the groups, so the scene is taken down once the sequence
    // is idle.
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), kPatientWaitMs);
    WindowOpPara* view = WindowOpPara::getInstance();
    // The view holds a plain pointer to the hovered model. It is reset before the scene is
    // cleared, so that it does not outlive the model.
    view->isHoverModel = false;
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;
    view->isSupportMode = false;
    SupportSet::getInstance()->clearUndoRedoList();
    SupportTestKit::clearScene();
    model = nullptr;
    group = nullptr;
}

// Fills in by hand what a pick would report. The face is named by its index in the model's own
// mesh, so the mesh passed in must be the one read back from the model.
void TestScannedHandSupports::hoverFace_(const TriangleList& mesh, size_t f)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    const QVector3D* t = &mesh[3 * f];
    const QVector3D centre = (t[0] + t[1] + t[2]) / 3.0f;
    view->isHoverModel = true;
    view->hoveredModel = model;
    view->hoveredModelIndex = 0;
    view->hoveredFaceIndex = int(f);
    view->hoveredSupportIndex = -1;
    // The picked point is in scene coordinates, hence position and lift are added. The normal
    // needs no change under a plain shift, and the triangle's corners below stay in the model's
    // own frame.
    view->pickPoint = centre + model->_m_position + QVector3D(0, 0, model->_m_lift);
    view->pickNormal = QVector3D::normal(t[0], t[1], t[2]);
    std::copy(t, t + 3, view->hoveredTriangle);
}

// The click itself carries no place, so the hover has to be set up first. Whether a support came
// of it is not reported: callers look at the group's parts. The point returned is in the model's
// own frame, unlike pickPoint, because that is the frame the parts are compared in.
QVector3D TestScannedHandSupports::clickFace_(const TriangleList& mesh, size_t f)
{
    hoverFace_(mesh, f);
    group->addSupportAtCursor(false);
    const QVector3D* t = &mesh[3 * f];
    return (t[0] + t[1] + t[2]) / 3.0f;
}

// Goes through the parts once. Each one must stay above the plate, and the longer straight ones
// must keep clear of the model. Touching the click and having something to stand on are gathered
// over all the parts, since one part that does so is enough.
QString TestScannedHandSupports::checkSupport_(const TriangleList& mesh, const QVector3D& clicked,
                                               const std::vector<SupportPart*>& added, bool closed,
                                               size_t cavityFrom) const
{
    const SupportPara* para = SupportPara::getInstance();
    // Height of the plate in the model's own frame. With a position z of 10 and a lift of 6 the
    // plate lies at z = -16.
    const float plate = -(model->_m_position.z() + model->_m_lift);
    // A support stands on the raft's top where there is a raft.
    const float floor = plate + (group->raftBox.isEmpty() ? 0.0f : group->raftThickness);
    // Tips and tails sink this far into the model on purpose.
    const float contact = float(std::max({para->supportTipTouchDepth, para->supportTailTouchDepth,
                                          para->supportMiddleSmallPillarUpperContactDepth,
                                          para->supportMiddleSmallPillarLowerContactDepth})) + 0.02f;
    // Length at a top tip's upper end that may graze neighbouring faces. For the profile with long
    // tips it is max(0.3 * 3.5, 0.5 * 1.5) + 0.4 = 1.45.
    const float tipGraze =
        float(std::max(0.3 * para->supportTipLength, 0.5 * para->supportMiddleDiameter) + para->supportTipTouchDepth);
    bool touches = false, stands = false;
    for (const SupportPart* part : added) {
        const QString what = PartSnapshot::describe(part);
        if (part->start.z() < plate - 1e-3f || part->end.z() < plate - 1e-3f)
            return QStringLiteral("below the plate: ") + what;
        // Either kind of part can make the contact at the top, as a small pillar may run straight
        // from the model without a tip. The start sits below the surface by the touch depth, so
        // the distance allowed grows with it.
        if (part->type == TopTip || part->type == SmallPillar)
            touches = touches || (part->start - clicked).length() <= contact + 0.05f;
        // Parts do not all run the same way, so the lower of the two ends is taken.
        const float low = std::min(part->start.z(), part->end.z());
        stands = stands || low < floor + 1e-3f;
        // A support may also rest on the model. A tail tip meets it at its start, a small pillar
        // at its end. A small pillar that ends on the plate is left out here, being covered by the
        // height test above.
        if (part->type == TailTip || (part->type == SmallPillar && part->end.z() > plate + 1e-3f))
            stands = stands || distanceToMesh(part->type == TailTip ? part->start : part->end, mesh) <= contact;
        // Joints and balls are not traced through the mesh. They have already been held against
        // the plate and counted as something to stand on.
        if (part->type == Joint || part->type == TopBall || part->type == TailBall)
            continue;
        const QVector3D axis = part->end - part->start;
        // Cutting the contact stretch off both ends would leave nothing of such a part, or a
        // segment running backwards. It also keeps a part of no length from being normalised.
        if (axis.length() <= 2.0f * contact)
            continue;
        const QVector3D u = axis.normalized();
        // A tip clicked in a crease, or on a scan's doubled skin, grazes
        // the faces beside its contact; below that stretch it is clear.
        const float grazed = part->type == TopTip ? tipGraze : contact;
        // The same guard again for top tips, whose upper allowance is larger. In the profile with
        // long tips 1.45 goes at the top and at least 0.42 at the bottom, so a tip 3.5 long has at
        // most 1.63 left to test.
        if (axis.length() <= grazed + contact)
            continue;
        // What remains between a and b has no business touching the model at all, so one crossing
        // is a fault.
        const QVector3D a = part->start + grazed * u, b = part->end - contact * u;
        if (segmentCrossesMesh(a, b, mesh))
            return QStringLiteral("through the model: ") + what;
        // A part wholly inside a closed model (or its cavity) crosses no
        // wall: a ray up from its middle would cross an odd number.
        if (closed) {
            // One point stands for the whole stretch: it has just been shown to cross no wall, so
            // all of it lies on the same side.
            const QVector3D m = (a + b) / 2.0f;
            int crossings = 0;
            // The ray leans slightly off the vertical so that it is unlikely to run along an
            // upright face or exactly through an edge, where a crossing could be counted twice or
            // missed.
            for (size_t i = 0; i + 2 < mesh.size(); i += 3)
                crossings += segmentCrossesTriangle(m, m + QVector3D(0.0013f, 0.0007f, 1000.0f), &mesh[i]) ? 1 : 0;
            if (crossings % 2)
                return QStringLiteral("inside the model: ") + what;
            // The cavity's own walls alone: an odd count is a part in it.
            crossings = 0;
            // From inside the cavity a ray leaves through the inner wall and then the outer one.
            // That makes two crossings, which the even count above lets pass, but one among the
            // cavity's walls alone. Without a cavity the loop has nothing to visit and the count
            // stays 0.
            for (size_t i = cavityFrom; i + 2 < mesh.size(); i += 3)
                crossings += segmentCrossesTriangle(m, m + QVector3D(0.0013f, 0.0007f, 1000.0f), &mesh[i]) ? 1 : 0;
            if (crossings % 2)
                return QStringLiteral("in the cavity: ") + what;
        }
    }
    // Decided after the loop, since any of the parts may be the one that touches.
    if (!touches)
        return QStringLiteral("no tip at the clicked point (%1, %2, %3)").arg(clicked.x()).arg(clicked.y()).arg(clicked.z());
    if (!stands)
        return QStringLiteral("stands on neither the plate nor the model");
    return {};
}

void TestScannedHandSupports::clickedSupportStandsClearOfTheModel_data()
{
    QTest::addColumn<int>("scan");
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("hollowed");
    QTest::addColumn<int>("profile");
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
    // The position in this list is cast to ScannedMeshes::Turn in the test, so the names have to
    // follow the order of that enum.
    const char* turns[] = {"standing", "laid over x", "laid over y"};
    for (int p = 0; p < profileCount; ++p) {
        for (int s = 0; s < int(scans.size()); ++s) {
            // Scans with refinements are left out of this table, which already multiplies scans by
            // turns and profiles.
            if (scans[size_t(s)].refinements)
                continue;
            for (int t = 0; t < 3; ++t)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(scans[size_t(s)].name, turns[t], profileNames[p])))
                    << s << t << false << p;
        }
        // The pebble is built rather than loaded, so it has no place in the list of scans. The -1
        // must not be used as an index: the test looks at hollowed before it reads the list.
        QTest::newRow(qPrintable(QStringLiteral("hollowed pebble, %1").arg(profileNames[p]))) << -1 << 0 << true << p;
    }
}

void TestScannedHandSupports::clickedSupportStandsClearOfTheModel()
{
    QFETCH(int, scan);
    QFETCH(int, turn);
    QFETCH(bool, hollowed);
    QFETCH(int, profile);
    // Set before the model is added and the engine prepared, so that both see the parameters the
    // clicks will use.
    useProfile(profile);
    const TriangleList loaded = hollowed ? hollowedPebble(30.0f)
                                         : ScannedMeshes::load(ScannedMeshes::scans()[size_t(scan)], 30.0f,
                                                               ScannedMeshes::Turn(turn));
    if (loaded.empty())
        QSKIP("the scan is not installed (package assimp-testmodels)");
    const bool closed = hollowed || (scan >= 0 && ScannedMeshes::scans()[size_t(scan)].closed);
    model = AutoSupportScene::addModel(loaded, handLift);
    // The model's own frame, in which supports are built: the scene centres
    // the mesh on its position.
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    // Face numbers and the start of the cavity are counted on the loaded mesh but used on the one
    // read back. An equal size is a first check that no triangle was dropped or added in between.
    QCOMPARE(mesh.size(), loaded.size());
    // The cavity's walls follow the outer skin in the mesh.
    const size_t cavityFrom = hollowed ? ScannedMeshes::pebble().size() : mesh.size();
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    // The engine is prepared directly, not through the job queue, so the clicks below can follow
    // at once.
    group->engine->preprocess(group->modelId, nullptr);
    QVERIFY(group->engine->isPrepared());
    SupportSet* editor = SupportSet::getInstance();
    int placed = 0;
    for (size_t f : clickedFaces(mesh, 12)) {
        const QStringList before = PartSnapshot::of(group);
        const QVector3D clicked = clickFace_(mesh, f);
        std::vector<SupportPart*> added;
        // Everything in the group belongs to this click: no raft was built, and each round ends
        // with the group empty.
        for (SupportPart* part : group->parts)
            added.push_back(part);
        // A click may be turned down where no support fits. That is no fault in itself, but the
        // count after the loop asks for at least three that were placed.
        if (added.empty())
            continue;
        ++placed;
        const QString fault = checkSupport_(mesh, clicked, added, closed, cavityFrom);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("face %1: %2").arg(f).arg(fault)));
        // Undo takes the support away, redo brings back the same parts.
        const QStringList with = PartSnapshot::of(group);
        // Undo, redo and undo again: the first two compare complete snapshots, the last clears the
        // way for the next face. The pointers in added are not used from here on.
        editor->undo();
        QCOMPARE(PartSnapshot::of(group), before);
        editor->redo();
        QCOMPARE(PartSnapshot::of(group), with);
        editor->undo();
        QVERIFY(group->parts.isEmpty());
    }
    QVERIFY2(placed >= 3, qPrintable(QString::number(placed)));
}

void TestScannedHandSupports::raftRecordsFollowAMirroredModel_data()
{
    // Axis 0 mirrors in x and 1 in y, and the number is passed to Model::mirror as it stands.
    QTest::addColumn<QString>("raft");
    QTest::addColumn<int>("axis");
    for (const char* raft : {"Skate", "Cross grid"})
        for (int axis : {0, 1})
            QTest::newRow(qPrintable(QStringLiteral("%1, mirrored in %2").arg(raft).arg(axis ? 'y' : 'x')))
                << QString::fromLatin1(raft) << axis;
}

void TestScannedHandSupports::raftRecordsFollowAMirroredModel()
{
    QFETCH(QString, raft);
    QFETCH(int, axis);
    // The spider on its back: its legs leave a footprint unlike its mirror
    // image.
    const TriangleList loaded = ScannedMeshes::load(ScannedMeshes::scans()[2], 30.0f, ScannedMeshes::Turn::quarterAboutY);
    if (loaded.empty())
        QSKIP("the scan is not installed (package assimp-testmodels)");
    SupportPara::getInstance()->raftShape = raft;
    model = AutoSupportScene::addModel(loaded, handLift);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->buildRaftOnly();
    QVERIFY(!group->raftBox.isEmpty() && !group->raftOutlines.empty());
    // A copy, not a reference: mirroring may change the group's own box, while all three
    // footprints must sample the same grid to be compared point by point.
    const Box2f box = group->raftBox;
    // Samples the recorded outline every 0.25 mm, column by column. A box of 30 by 20 gives about
    // 121 * 81 = 9801 points.
    auto footprint = [&] {
        std::vector<bool> inside;
        for (float x = box.minX; x <= box.maxX; x += 0.25f)
            for (float y = box.minY; y <= box.maxY; y += 0.25f)
                inside.push_back(group->pointInRaftOutline(QVector2D(x, y)));
        return inside;
    };
    const std::vector<bool> unmirrored = footprint();

    model->mirror(unsigned(axis));
    // Taken before the outlines are collected again, which would replace the records that
    // mirroring left with fresh ones.
    const std::vector<bool> carried = footprint();
    // What the mirrored raft pieces themselves say.
    group->collectRaftOutlines();
    const std::vector<bool> pieces = footprint();
    // moved counts the points where the mirrored raft differs from the first one, stale those
    // where the carried records disagree with the pieces. Were the footprint symmetric, stale
    // would be 0 even with records left as they were, so moved has to be well above 0.
    int moved = 0, stale = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        moved += pieces[i] != unmirrored[i] ? 1 : 0;
        stale += pieces[i] != carried[i] ? 1 : 0;
    }
    // The footprint did change, and the records went with it.
    QVERIFY2(moved > 50, qPrintable(QString::number(moved)));
    // Less than one point in a hundred may differ, which leaves room for rounding along the
    // outline. Of 9801 points 98 may be stale, 99 may not.
    QVERIFY2(stale * 100 < int(pieces.size()), qPrintable(QStringLiteral("%1 of %2").arg(stale).arg(pieces.size())));
}

void TestScannedHandSupports::newLiftLeavesSupportedModelsOnTheirSupports_data()
{
    QTest::addColumn<bool>("raftOnly");
    QTest::newRow("a support added by hand") << false;
    QTest::newRow("a raft alone") << true;
}

void TestScannedHandSupports::newLiftLeavesSupportedModelsOnTheirSupports()
{
    QFETCH(bool, raftOnly);
    TriangleList loaded = ScannedMeshes::pebble();
    ScannedMeshes::fit(loaded, 20.0f);
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = raftOnly ? "Skate" : "None";
    model = AutoSupportScene::addModel(loaded, handLift);
    Model* bare = AutoSupportScene::addModel(loaded, handLift);
    // Both models are selected, so that what sets them apart is the supports under one of them.
    model->_m_selected = bare->_m_selected = true;
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    if (raftOnly) {
        group->buildRaftOnly();
    } else {
        group->engine->preprocess(group->modelId, nullptr);
        // One support is enough. The loop goes on past faces where the click was turned down.
        for (size_t f : clickedFaces(mesh, 12)) {
            clickFace_(mesh, f);
            if (!group->parts.isEmpty())
                break;
        }
    }
    QVERIFY(!group->parts.isEmpty());
    // Remembered before the change: as long as this stays the same, the parts, which are built in
    // the model's frame, still end on the plate.
    const float plate = -(model->_m_position.z() + model->_m_lift);

    // Goes through the setter, as storing the number in the field would not tell the models about
    // it.
    para->set_zLiftHeightInSupportMode(float(para->zLiftHeightInSupportMode) + 4.0f);
    // The supports still reach the plate: the model stays where they hold it.
    QCOMPARE(-(model->_m_position.z() + model->_m_lift), plate);
    // A model with nothing under it takes the new height.
    QCOMPARE(double(bare->_m_lift), para->zLiftHeightInSupportMode);
}

void TestScannedHandSupports::editedSupportStillStandsAndUndoes_data()
{
    // The key carries a prefix up to the underscore. The whole key goes to applyEditedPara, and
    // what follows the prefix names the field in the test's map.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("thicker pillar") << "middle_supportMiddleDiameter" << "1.4";
    QTest::newRow("thinner pillar") << "middle_supportMiddleDiameter" << "0.5";
    QTest::newRow("wider tip") << "middle_supportTipUpDiameter" << "0.7";
    QTest::newRow("deeper touch") << "middle_supportTipTouchDepth" << "0.5";
    QTest::newRow("bigger contact ball") << "middle_supportTouchTipDiameter" << "0.9";
    QTest::newRow("thicker base") << "middle_supportBottomThickness" << "2";
    QTest::newRow("wider base") << "middle_supportBottomDiameter" << "4";
}

void TestScannedHandSupports::editedSupportStillStandsAndUndoes()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // This profile has ball contacts and cone feet, so the rows that change the contact ball or
    // the base have such a part to act on.
    useProfile(1);
    SupportPara* para = SupportPara::getInstance();
    // Maps the names to the live fields of the shared parameters. A new data row needs its field
    // listed here, since at() throws on a name it does not find.
    const std::map<QString, double*> fields{{"supportMiddleDiameter", &para->supportMiddleDiameter},
                                            {"supportTipUpDiameter", &para->supportTipUpDiameter},
                                            {"supportTipTouchDepth", &para->supportTipTouchDepth},
                                            {"supportTouchTipDiameter", &para->supportTouchTipDiameter},
                                            {"supportBottomThickness", &para->supportBottomThickness},
                                            {"supportBottomDiameter", &para->supportBottomDiameter}};
    // "middle_supportBottomDiameter" becomes "supportBottomDiameter". A key without an underscore
    // would be used whole, as indexOf then gives -1.
    double* field = fields.at(key.mid(key.indexOf('_') + 1));
    const double kept = *field;
    TriangleList loaded = ScannedMeshes::pebble();
    ScannedMeshes::fit(loaded, 20.0f);
    model = AutoSupportScene::addModel(loaded, handLift);
    model->_m_selected = true;
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->engine->preprocess(group->modelId, nullptr);
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    SupportSet* editor = SupportSet::getInstance();
    int edited = 0;
    for (size_t f : clickedFaces(mesh, 6)) {
        // Each round ends in the edit state, so the state is set back before the next click.
        editor->setCurrentSupportStatus("add");
        const QVector3D clicked = clickFace_(mesh, f);
        if (group->parts.isEmpty())
            continue;
        // The whole support picked in the edit state, then the value set.
        editor->setCurrentSupportStatus("edit");
        // The group was emptied at the end of the last round, so all its parts make up the support
        // just clicked.
        group->selection = group->parts.toVector();
        for (SupportPart* part : group->selection)
            part->setHighlighted();
        const QStringList before = PartSnapshot::of(group);
        // The side bar stores the value, then the edit state rebuilds the
        // picked supports with it.
        *field = value.toDouble();
        // The field holds the new value just while the edit runs. It is then put back, so that the
        // next face starts again from the old value and the edit has something to change.
        group->applyEditedPara(key, value);
        *field = kept;
        const QStringList after = PartSnapshot::of(group);
        // Read from the group afresh, since the edit may have replaced the parts that were
        // selected.
        std::vector<SupportPart*> parts(group->parts.begin(), group->parts.end());
        const QString fault = checkSupport_(mesh, clicked, parts, true, mesh.size());
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("face %1: %2").arg(f).arg(fault)));
        // An edit that leaves a support as it was is accepted for a single face. The count after
        // the loop asks that at least two supports did change.
        edited += after != before ? 1 : 0;
        editor->undo();
        QCOMPARE(PartSnapshot::of(group), before);
        editor->redo();
        QCOMPARE(PartSnapshot::of(group), after);
        // The selection and the undo list refer to the parts, so both are let go before the parts
        // themselves are cleared.
        editor->clearEditSelection();
        editor->clearUndoRedoList();
        SupportSet::getInstance()->refreshAllGroups();
        group->clearParts();
    }
    QVERIFY2(edited >= 2, qPrintable(QString::number(edited)));
    editor->setCurrentSupportStatus("add");
}

void TestScannedHandSupports::copiedModelKeepsItsRaft_data()
{
    QTest::addColumn<QString>("raft");
    for (const char* raft : {"Skate", "Cross grid"})
        QTest::newRow(raft) << QString::fromLatin1(raft);
}

void TestScannedHandSupports::copiedModelKeepsItsRaft()
{
    QFETCH(QString, raft);
    useProfile(1);
    SupportPara::getInstance()->raftShape = raft;
    TriangleList loaded = ScannedMeshes::pebble();
    ScannedMeshes::fit(loaded, 20.0f);
    model = AutoSupportScene::addModel(loaded, handLift);
    SupportGroup* source = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    // Built before the copy is made, so that the raft is among what copySupports has to carry
    // over.
    source->buildRaftOnly();
    // The copy a duplicate makes: the same mesh and lift, the supports copied.
    Model* copy = AutoSupportScene::addModel(loaded, handLift);
    SupportGroup* copied = SupportSet::getInstance()->getSupportGroup(copy->_m_id);
    SupportSet::getInstance()->copySupports(copied, source);
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    // The same face number is clicked on both models, which means the same place only if their
    // meshes are equal.
    QCOMPARE(ScannedMeshes::trianglesOf(copy->_m_mesh), mesh);
    // A support clicked on the copy is the one clicked on the original: it
    // stands on the copy's raft as the other stands on its own.
    Model* original = model;
    int compared = 0;
    for (size_t f : clickedFaces(mesh, 6)) {
        // The click helper works on the members, so model and group are switched as a pair.
        // Supports are not undone between faces: each comparison covers the raft and everything
        // clicked so far.
        for (const auto& clicked : {std::make_pair(original, source), std::make_pair(copy, copied)}) {
            model = clicked.first;
            group = clicked.second;
            group->engine->preprocess(group->modelId, nullptr);
            clickFace_(mesh, f);
        }
        QCOMPARE(PartSnapshot::of(copied), PartSnapshot::of(source));
        ++compared;
    }
    // The loop leaves the members on the copy, so they are set back to the original.
    model = original;
    QVERIFY(compared >= 3);
}

void TestScannedHandSupports::slicedSupportsStandInTheirLayers_data()
{
    QTest::addColumn<QString>("raft");
    for (const char* raft : {"None", "Skate", "Cross grid", "Hexagonal grid"})
        QTest::newRow(raft) << QString::fromLatin1(raft);
}

void TestScannedHandSupports::slicedSupportsStandInTheirLayers()
{
    QFETCH(QString, raft);
    SupportPara::getInstance()->raftShape = raft;
    TriangleList loaded = ScannedMeshes::pebble();
    ScannedMeshes::fit(loaded, 20.0f);
    model = AutoSupportScene::addModel(loaded, handLift);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    // Support mode lays the raft down first, then the user clicks.
    group->buildRaftOnly();
    // The raft box is empty exactly when no raft was asked for. checkSupport_ relies on the same
    // sign to tell whether supports stand on a raft.
    QCOMPARE(group->raftBox.isEmpty(), raft == QLatin1String("None"));
    group->engine->preprocess(group->modelId, nullptr);
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    for (size_t f : clickedFaces(mesh, 8))
        clickFace_(mesh, f);
    std::vector<const SupportPart*> pillars, tips;
    for (const SupportPart* part : group->parts) {
        // Upright pillars longer than 1 mm: one x and y then holds for all their layers, and
        // something is left once 0.2 is taken off each end.
        if (part->type == Pillar && (part->start.toVector2D() - part->end.toVector2D()).length() < 1e-3f &&
            part->start.z() - part->end.z() > 1.0f)
            pillars.push_back(part);
        if (part->type == TopTip)
            tips.push_back(part);
    }
    QVERIFY(pillars.size() >= 3 && !tips.empty());

    const SliceRunSettings settings = AutoSupportScene::printer();
    SlicerJobPool pool;
    SlicerJob slicer(&pool);
    slicer.setRunSettings(settings);
    // Runs on this thread, so the slices are ready when the call returns.
    slicer.exec();
    QVERIFY(slicer.sliceDataValid);
    // A second job composes the layer images from the slices of the first one, whose data it is
    // given by the sync below.
    SlicerJob composer(&pool, 0, &slicer);
    slicer.syncWorkerFromMain(composer);
    const int w = settings.resolutionX, h = settings.resolutionY;
    // One pixel size, taken from the width, serves both axes, so the printer's pixels are taken to
    // be square.
    const float pixel = float(settings.machineWidth) / float(w), layer = float(settings.current.layerHeight);
    const QVector3D origin = model->_m_position + QVector3D(0, 0, model->_m_lift);
    // Whether the supports alone light the pixel under the model point p
    // in layer k; one layer is composed at a time.
    int composed = -1;
    // Layers are visited in rising order with several points in each, so keeping the last image
    // saves composing it again for every pillar and tip.
    const short* image = nullptr;
    auto lit = [&](int k, const QVector3D& p) {
        if (k != composed) {
            short* out = nullptr;
            composed = k;
            // A negative result leaves no image, and lit then answers false for the whole layer.
            // For a pillar that shows up as a missed layer.
            image = composer.getLayerImage(k, &out, w, h, 2, true) < 0 ? nullptr : out;
        }
        const QVector3D q = p + origin;
        // The plate's centre is the origin of the scene. On a plate 120 wide with 1200 pixels a
        // pixel is 0.1, and x = 0 falls in column 600. Rows count from the far edge, so y is
        // turned round.
        const int x = int(std::floor((q.x() + float(settings.machineWidth) / 2) / pixel));
        const int y = int(std::floor((float(settings.machineDepth) / 2 - q.y()) / pixel));
        return image && x >= 0 && y >= 0 && x < w && y < h && image[size_t(y) * size_t(w) + size_t(x)] > 0;
    };
    // With the origin at z = 16 and layers of 0.05, a model z of -9.97 lies 6.03 above the plate
    // and so in layer 120.
    auto layerAt = [&](float modelZ) { return int(std::floor((modelZ + origin.z()) / layer)); };
    const int layers = slicer.layerCount();
    for (int k = 0; k < layers; ++k) {
        for (const SupportPart* pillar : pillars) {
            // The ends are kept out, since joints, feet and the rounding to whole layers blur the
            // outline there. A pillar's start is its upper end.
            const float top = pillar->start.z() - 0.2f, bottom = pillar->end.z() + 0.2f;
            // The height of the middle of layer k, brought into the model's frame: layer 100 of
            // 0.05 lies at 5.025, which is -10.975 with the origin at z = 16.
            const float cut = (float(k) + 0.5f) * layer - origin.z();
            if (cut > bottom && cut < top)
                QVERIFY2(lit(k, QVector3D(pillar->start.toVector2D(), cut)),
                         qPrintable(QStringLiteral("layer %1 misses %2").arg(k).arg(PartSnapshot::describe(pillar))));
        }
        // Above the point it touches, a tip lights nothing: there the model
        // stands.
        for (const SupportPart* tip : tips)
            if (k > layerAt(tip->start.z() + 0.15f) && k < layerAt(tip->start.z() + 3.0f))
                QVERIFY2(!lit(k, tip->start),
                         qPrintable(QStringLiteral("layer %1 above %2").arg(k).arg(PartSnapshot::describe(tip))));
    }
    // Every pillar reaches the first layer, on the raft when there is one.
    for (const SupportPart* pillar : pillars)
        if (pillar->end.z() < -origin.z() + float(SupportPara::getInstance()->raftThickness) + 0.01f)
            QVERIFY2(lit(0, pillar->end), qPrintable(PartSnapshot::describe(pillar)));
}

void TestScannedHandSupports::automaticRunIsTheSameOnOneThreadAndOnMany_data()
{
    // An index into ScannedMeshes::scans(). The test also goes by it to choose the turn: scan 0 is
    // laid over, any other is left standing.
    QTest::addColumn<int>("scan");
    QTest::addColumn<QString>("raft");
    // The sphere with its hole, and Wuson laid over: a hole's rim and a
    // scan's rough underside.
    QTest::newRow("sphere with hole, skate raft") << 4 << QStringLiteral("Skate");
    QTest::newRow("wuson laid over, no raft") << 0 << QStringLiteral("None");
}

void TestScannedHandSupports::automaticRunIsTheSameOnOneThreadAndOnMany()
{
    QFETCH(int, scan);
    QFETCH(QString, raft);
    const TriangleList loaded = ScannedMeshes::load(ScannedMeshes::scans()[size_t(scan)], 20.0f,
                                                    scan == 0 ? ScannedMeshes::Turn::quarterAboutY
                                                              : ScannedMeshes::Turn::none);
    if (loaded.empty())
        QSKIP("the scan is not installed (package assimp-testmodels)");
    SupportPara::getInstance()->raftShape = raft;
    model = AutoSupportScene::addModel(loaded, handLift);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its size is noted here and put back after the
    // runs.
    const int threads = pool->maxThreadCount();
    // Each run starts from a group without parts, so that a snapshot shows the work of that run
    // alone.
    auto runOn = [&](int count) {
        pool->setMaxThreadCount(count);
        SupportSet::getInstance()->clearAll();
        group->clearParts();
        AutoSupportScene::run(group, true);
        return PartSnapshot::of(group);
    };
    const QStringList one = runOn(1);
    // At least four threads, so that the run is spread out even on a machine with a single core.
    const QStringList many = runOn(std::max(4, threads));
    // A second run on many threads, because the order in which threads finish can change from one
    // run to the next.
    const QStringList again = runOn(std::max(4, threads));
    // Put back before the checks, as a failing one returns from the function at once.
    pool->setMaxThreadCount(threads);
    // Guards the comparisons below, which would also hold for three empty results.
    QVERIFY(one.size() > 10);
    QCOMPARE(many, one);
    QCOMPARE(again, one);
}

void TestScannedHandSupports::everyPrinterAndRaftShape_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("raft");
    ConfigSet* store = ConfigSet::getInstance();
    // The store is shared, so the printers are read once. The directory has to exist before init
    // looks into it.
    if (store->factoryMachineConfs.isEmpty()) {
        QVERIFY(store->ensureConfigDir(home.filePath(QStringLiteral("Volmirax"))));
        store->init();
    }
    QVERIFY(store->factoryMachineConfs.size() > 1);
    for (Configuration* printer : store->factoryMachineConfs) {
        const QString type = printer->values.value(QStringLiteral("machineType"));
        // The base the definitions inherit from is no printer of its own.
        if (type.startsWith('@'))
            continue;
        for (const char* raft : {"None", "Skate", "Cross grid", "Hexagonal grid"})
            QTest::newRow(qPrintable(type + QStringLiteral(", ") + QLatin1String(raft))) << type << QString::fromLatin1(raft);
    }
}

void TestScannedHandSupports::everyPrinterAndRaftShape()
{
    QFETCH(QString, machineType);
    QFETCH(QString, raft);
    ConfigSet* store = ConfigSet::getInstance();
    SupportPara* para = SupportPara::getInstance();
    // The first row of a printer creates this configuration, and its rows with other rafts find it
    // again.
    if (!store->findMachineConfByType(machineType + QStringLiteral(" own")))
        store->createMachineConfig(machineType + QStringLiteral(" own"), machineType);
    // Switching brings in the printer's own support parameters, so the row's raft shape has to be
    // set after it or it could be overwritten.
    store->changedMachine(machineType + QStringLiteral(" own"));
    const CurrentMachinePara* printer = CurrentMachinePara::getInstance();
    QCOMPARE(printer->machineType, machineType);
    // The printer's own support parameters, as switching to it leaves them.
    para->raftShape = raft;
    TriangleList loaded = ScannedMeshes::pebble();
    // Half the plate's shorter side, but at most 20: a plate 30 wide gets a pebble of 15. The rest
    // leaves room for the raft around it.
    ScannedMeshes::fit(loaded, std::min(20.0f, 0.5f * float(std::min(printer->machineWidth, printer->machineDepth))));
    // Keeps the model at least 1 mm above the raft's top. A raft 8 thick asks for a lift of 9.
    model = AutoSupportScene::addModel(loaded, std::max(handLift, float(para->raftThickness) + 1.0f));
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->buildRaftOnly();
    QCOMPARE(group->raftBox.isEmpty(), raft == QLatin1String("None"));
    if (!group->raftBox.isEmpty()) {
        // The raft lies on the plate, around the model in its middle.
        const Box2f& r = group->raftBox;
        // The box is held against half the plate on either side of zero, which fits a model
        // standing in the plate's centre.
        QVERIFY2(r.minX > -printer->machineWidth / 2 && r.maxX < printer->machineWidth / 2 &&
                     r.minY > -printer->machineDepth / 2 && r.maxY < printer->machineDepth / 2,
                 qPrintable(QStringLiteral("%1..%2 x %3..%4").arg(r.minX).arg(r.maxX).arg(r.minY).arg(r.maxY)));
    }
    group->engine->preprocess(group->modelId, nullptr);
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    SupportSet* editor = SupportSet::getInstance();
    int placed = 0;
    for (size_t f : clickedFaces(mesh, 4)) {
        // The raft's pieces are already in the group, so the count is noted and the parts behind
        // it are taken as the new support. This needs new parts to be appended at the end.
        const int before = group->parts.size();
        const QVector3D clicked = clickFace_(mesh, f);
        std::vector<SupportPart*> added(group->parts.begin() + before, group->parts.end());
        if (added.empty())
            continue;
        ++placed;
        const QString fault = checkSupport_(mesh, clicked, added, true, mesh.size());
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("face %1: %2").arg(f).arg(fault)));
        // Undo must take away the support and leave the raft, which brings the count back to what
        // it was before the click.
        editor->undo();
        QCOMPARE(group->parts.size(), before);
    }
    QVERIFY2(placed >= 2, qPrintable(QString::number(placed)));
}

QTEST_MAIN(TestScannedHandSupports)
#include "tst_ScannedHandSupports.moc"
