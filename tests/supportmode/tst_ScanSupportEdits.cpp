// Supports edited by hand on scans through the editor's own mouse handlers,
// with a second scan beside the edited one: clicks add supports, a pillar
// drag moves one sideways, a tip drag slides another's contact, the delete
// state takes supports away down to the last one. After every step each
// support stands on the plate or the model with its tip on the surface;
// undo walks back to the empty model and redo forward again, exactly; the
// other scan's supports never change; the same steps give the same result.
// Beside that road: removing every support while a preview, Control picks
// or the move gizmo hold some of them; leaving support mode and coming
// back; a new lift of support mode before the edits.
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "autosupport/support/AutoSupportScene.h"
#include "autosupport/support/MeshDistances.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "scene/MoveGizmoShow.h"
#include "support/DragTestKit.h"
#include "support/PartSnapshot.h"
#include "support/SupportTestKit.h"
#include "support/SupportEditPicking.h"
#include "support/SupportEngine.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

namespace ScanSupportEdits {

using MeshGenerators::TriangleList;

constexpr float lift = 5.0f;

// Faces one can click from below: looking down, big enough, nothing of the
// mesh in front of them; spread over the mesh.
bool inSight(const TriangleList& mesh, size_t i)
{
    const QVector3D n = QVector3D::normal(mesh[i], mesh[i + 1], mesh[i + 2]);
    const QVector3D c = (mesh[i] + mesh[i + 1] + mesh[i + 2]) / 3.0f;
    for (size_t k = 0; k + 2 < mesh.size(); k += 3)
        if (k != i && MeshDistances::segmentCrossesTriangle(c + 1e-3f * n, c + 1000.0f * n, &mesh[k]))
            return false;
    return true;
}

std::vector<size_t> downFaces(const TriangleList& mesh, int wanted)
{
    std::vector<size_t> faces;
    for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
        const QVector3D n = QVector3D::normal(mesh[i], mesh[i + 1], mesh[i + 2]);
        const QVector3D a = mesh[i + 1] - mesh[i], b = mesh[i + 2] - mesh[i];
        if (n.z() < -0.7f && QVector3D::crossProduct(a, b).length() > 0.05f)
            faces.push_back(i);
    }
    std::vector<size_t> out;
    const size_t step = std::max<size_t>(1, faces.size() / size_t(wanted));
    // From the middle of each stretch on, the first face in sight.
    for (size_t from = step / 2; from < faces.size() && int(out.size()) < wanted; from += step)
        for (size_t k = from; k < std::min(faces.size(), from + step); ++k)
            if (inSight(mesh, faces[k])) {
                out.push_back(faces[k] / 3);
                break;
            }
    return out;
}

// The group's parts of the type, in list order.
std::vector<SupportPart*> partsOfType(const SupportGroup* group, int type)
{
    std::vector<SupportPart*> out;
    for (SupportPart* p : group->parts)
        if (p->type == type)
            out.push_back(p);
    return out;
}

} // namespace ScanSupportEdits

using namespace ScanSupportEdits;

class TestScanSupportEdits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editsUndoToTheStartAndRedo_data();
    void editsUndoToTheStartAndRedo();
    void previewBeforeRemoveAllLeavesLaterSupports();
    void pickedSupportsGoWithRemoveAll();
    void gizmoGoesWithRemoveAll();
    void leavingAndComingBackKeepsTheSupports();
    void editsAfterANewLift();

private:
    Model* addScan_(const TriangleList& loaded, float x, bool mirrored = false);
    // Wuson, 30 mm, in the middle of the plate, and its group; null
    // without the scan.
    SupportGroup* addWuson_(Model*& model, TriangleList& mesh);
    // Wuson with three supports clicked on faces that look down, the
    // editor in the state "edit"; null without the scan.
    SupportGroup* wusonInEditState_(Model*& model);
    int indexOf_(Model* model) const;
    void hoverFace_(Model* model, const TriangleList& mesh, size_t f);
    void hoverPart_(Model* model, SupportPart* part);
    void press_();
    void release_();
    QString standing_(Model* model, const TriangleList& mesh) const;
    // The editing steps, each leaving a snapshot of the edited group.
    QStringList edit_(Model* model, const TriangleList& mesh, int deletions, QList<QStringList>& steps);

    QTemporaryDir home;
};

void TestScanSupportEdits::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
}

void TestScanSupportEdits::init()
{
    AutoSupportScene::useTypicalParameters();
    SupportSet* editor = SupportSet::getInstance();
    editor->clearUndoRedoList();
    editor->initUndoRedoList();
    editor->setCurrentSupportStatus("add");
    editor->supportTypeIndex = 0;
    editor->mbRealTimeAddSup = false;
    WindowOpPara::getInstance()->isSupportMode = true;
}

void TestScanSupportEdits::cleanup()
{
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), kPatientWaitMs);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isHoverModel = false;
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;
    view->hoveredSupportIndex = -1;
    view->isSupportMode = false;
    SupportSet* editor = SupportSet::getInstance();
    editor->dragKind = 0;
    editor->dragArmed = false;
    editor->pressActive = false;
    editor->clearEditSelection();
    editor->clearUndoRedoList();
    SupportTestKit::clearScene();
}

Model* TestScanSupportEdits::addScan_(const TriangleList& loaded, float x, bool mirrored)
{
    Model* model = AutoSupportScene::addModel(loaded, lift);
    if (mirrored)
        model->mirror(0);
    model->_m_position.setX(x);
    model->_m_position.setY(0.0f);
    model->_m_selected = true;
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    group->platformLevel = -model->_m_position.z() - model->_m_lift;
    group->engine->preprocess(group->modelId, nullptr);
    // A model entering support mode without supports gets its raft alone.
    if (SupportPara::getInstance()->raftShape != QLatin1String("None"))
        group->buildRaftOnly();
    return model;
}

SupportGroup* TestScanSupportEdits::addWuson_(Model*& model, TriangleList& mesh)
{
    const TriangleList loaded = ScannedMeshes::load(ScannedMeshes::scans()[0], 30.0f);
    if (loaded.empty())
        return nullptr;
    model = addScan_(loaded, 0.0f);
    mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    return SupportSet::getInstance()->findSupportGroup(model->_m_id);
}

SupportGroup* TestScanSupportEdits::wusonInEditState_(Model*& model)
{
    TriangleList mesh;
    SupportGroup* group = addWuson_(model, mesh);
    if (!group)
        return nullptr;
    SupportSet* editor = SupportSet::getInstance();
    editor->setCurrentSupportStatus("add");
    for (size_t f : downFaces(mesh, 3)) {
        hoverFace_(model, mesh, f);
        press_();
        release_();
    }
    editor->setCurrentSupportStatus("edit");
    return group;
}

int TestScanSupportEdits::indexOf_(Model* model) const
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    return int(std::find(models.begin(), models.end(), model) - models.begin());
}

void TestScanSupportEdits::hoverFace_(Model* model, const TriangleList& mesh, size_t f)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    const QVector3D* t = &mesh[3 * f];
    view->isHoverModel = true;
    view->dragOnModel = true;
    view->hoveredModel = model;
    view->hoveredModelIndex = indexOf_(model);
    view->hoveredFaceIndex = int(f);
    view->hoveredSupportIndex = -1;
    view->pickPoint = (t[0] + t[1] + t[2]) / 3.0f + model->_m_position + QVector3D(0, 0, model->_m_lift);
    view->pickNormal = QVector3D::normal(t[0], t[1], t[2]);
    std::copy(t, t + 3, view->hoveredTriangle);
}

void TestScanSupportEdits::hoverPart_(Model* model, SupportPart* part)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(model->_m_id);
    view->isHoverModel = true;
    view->dragOnModel = true;
    view->hoveredModel = model;
    view->hoveredModelIndex = indexOf_(model);
    view->hoveredFaceIndex = -1;
    view->hoveredSupportIndex = group->parts.indexOf(part);
    view->pickPoint = (part->start + part->end) / 2.0f + model->_m_position + QVector3D(0, 0, model->_m_lift);
}

void TestScanSupportEdits::press_()
{
    SupportSet* editor = SupportSet::getInstance();
    editor->pressButton = int(Qt::LeftButton);
    editor->mouseModifiers = 0;
    editor->OnLeftMousePress_delay();
}

void TestScanSupportEdits::release_()
{
    SupportSet::getInstance()->OnLeftMouseRelease_delay();
}

QString TestScanSupportEdits::standing_(Model* model, const TriangleList& mesh) const
{
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(model->_m_id);
    const float plate = -(model->_m_position.z() + model->_m_lift);
    const SupportPara* para = SupportPara::getInstance();
    const float contact = float(std::max(para->supportTipTouchDepth, para->supportTailTouchDepth)) + 0.05f;
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* p : group->parts) {
        // Raft pieces are their mesh alone; their end points mean nothing.
        if (p->type == RaftPiece)
            continue;
        const QString what = PartSnapshot::describe(p);
        if (std::min(p->start.z(), p->end.z()) < plate - 1e-3f)
            return QStringLiteral("below the plate: ") + what;
        // A foot or base stands on the plate, or on the raft's top.
        const float floor = plate + (group->raftBox.isEmpty() ? 0.0f : group->raftThickness);
        if ((p->type == PillarFoot || p->type == Base) && std::min(p->start.z(), p->end.z()) > floor + 1e-3f)
            return QStringLiteral("foot above the plate: ") + what;
        if ((p->type == TopTip || p->type == TailTip)
            && MeshDistances::distanceToMesh(p->start, mesh) > contact)
            return QStringLiteral("tip off the surface: ") + what;
        // A vertical pillar ends on the plate or on a joint of tail legs.
        if (p->type == Pillar && SupportEditPicking::manhattanXY(p->start, p->end) < 0.002f) {
            const float foot = std::min(p->start.z(), p->end.z());
            if (foot < floor + 1e-3f)
                continue;
            bool held = false;
            for (const SupportPart* q : group->parts)
                held = held || (q != p && (q->type == Joint || q->type == Pillar || q->type == PillarFoot
                                           || q->type == Base || q->type == TailTip)
                                && (DragTestKit::near(q->start, p->end, 0.02f) || DragTestKit::near(q->end, p->end, 0.02f)
                                    || DragTestKit::near((q->start + q->end) / 2.0f, p->end, 0.02f)));
            if (!held)
                return QStringLiteral("pillar ends in the air: ") + what;
        }
    }
    return {};
}

QStringList TestScanSupportEdits::edit_(Model* model, const TriangleList& mesh, int deletions, QList<QStringList>& steps)
{
    SupportSet* editor = SupportSet::getInstance();
    SupportGroup* group = editor->findSupportGroup(model->_m_id);
    QStringList faults;
    auto check = [&](const QString& step) {
        const QString fault = standing_(model, mesh);
        if (!fault.isEmpty())
            faults << step + QStringLiteral(": ") + fault;
        steps << PartSnapshot::of(group);
    };
    steps << PartSnapshot::of(group);
    // Three clicks on faces that look down.
    editor->setCurrentSupportStatus("add");
    for (size_t f : downFaces(mesh, 3)) {
        hoverFace_(model, mesh, f);
        press_();
        release_();
        check(QStringLiteral("click on face %1").arg(f));
    }
    // The first support's pillar, dragged 3 mm along x from above.
    editor->setCurrentSupportStatus("edit");
    SupportPart* pillar = nullptr;
    for (SupportPart* p : group->parts)
        if (p->type == Pillar && SupportEditPicking::manhattanXY(p->start, p->end) < 0.002f) {
            pillar = p;
            break;
        }
    if (pillar) {
        DragTestKit::lookFromAbove();
        WindowOpPara::getInstance()->xRot = -70.0f;
        hoverPart_(model, pillar);
        press_();
        const QVector3D anchor = group->dragAnchor;
        WindowOpPara* view = WindowOpPara::getInstance();
        for (int k = 1; k <= 3; ++k) {
            const float x = anchor.x() + float(k), y = anchor.y();
            view->mousePos = QPointF((x / 30.0f + 1.0f) * 300.0f, 600.0f - 1.0f - (y / 30.0f + 1.0f) * 300.0f);
            editor->OnLeftMousePressMove_delay();
        }
        release_();
        check(QStringLiteral("pillar drag"));
    }
    // A tip's contact slid to another face that looks down.
    const std::vector<SupportPart*> tips = partsOfType(group, TopTip);
    SupportPart* tip = tips.empty() ? nullptr : tips.back();
    const std::vector<size_t> targets = downFaces(mesh, 7);
    if (tip && !targets.empty()) {
        hoverPart_(model, tip);
        press_();
        hoverFace_(model, mesh, targets.back());
        editor->OnLeftMousePressMove_delay();
        release_();
        check(QStringLiteral("tip drag to face %1").arg(targets.back()));
    }
    // Supports deleted one at a time, down to the last one where asked.
    editor->setCurrentSupportStatus("delete");
    for (int k = 0; k < deletions; ++k) {
        const std::vector<SupportPart*> left = partsOfType(group, TopTip);
        if (left.empty())
            break;
        SupportPart* tip = left.front();
        hoverPart_(model, tip);
        press_();
        release_();
        editor->setCurrentSupportStatus("delete");
        check(QStringLiteral("delete"));
    }
    return faults;
}

void TestScanSupportEdits::editsUndoToTheStartAndRedo_data()
{
    QTest::addColumn<int>("scan");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("raft");
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::allScans();
    const QString none = QStringLiteral("None");
    for (int s = 0; s < int(scans.size()); ++s) {
        const QString name = QString::fromLatin1(scans[size_t(s)].name);
        if (name == "wuson" || name == "3ds max export" || name == "duck refined" || name == "human") {
            QTest::newRow(qPrintable(name)) << s << false << false << none;
            QTest::newRow(qPrintable(name + QStringLiteral(", after an automatic run"))) << s << false << true << none;
        }
        if (name == "wuson") {
            QTest::newRow("wuson mirrored") << s << true << false << none;
            for (const char* raft : {"Skate", "Cross grid"})
                QTest::newRow(qPrintable(QStringLiteral("wuson on a raft: ") + raft))
                    << s << false << false << QString::fromLatin1(raft);
        }
    }
}

void TestScanSupportEdits::editsUndoToTheStartAndRedo()
{
    QFETCH(int, scan);
    QFETCH(bool, mirrored);
    QFETCH(bool, automatic);
    QFETCH(QString, raft);
    SupportPara::getInstance()->raftShape = raft;
    const TriangleList loaded = ScannedMeshes::load(ScannedMeshes::allScans()[size_t(scan)], 30.0f);
    if (loaded.empty())
        QSKIP("the scan is not installed (package assimp-testmodels)");
    SupportSet* editor = SupportSet::getInstance();
    // The other scan, with a support of its own, stands beside.
    Model* other = addScan_(ScannedMeshes::load(ScannedMeshes::scans()[0], 20.0f), 45.0f);
    const TriangleList otherMesh = ScannedMeshes::trianglesOf(other->_m_mesh);
    hoverFace_(other, otherMesh, downFaces(otherMesh, 1).front());
    press_();
    release_();
    SupportGroup* otherGroup = editor->findSupportGroup(other->_m_id);
    QVERIFY(!otherGroup->parts.isEmpty());
    const QStringList otherParts = PartSnapshot::of(otherGroup);

    Model* model = addScan_(loaded, 0.0f, mirrored);
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    SupportGroup* group = editor->findSupportGroup(model->_m_id);
    if (automatic)
        AutoSupportScene::run(group, true);
    // After a run only a few of its supports go; on a bare model every one.
    const int deletions = automatic ? 3 : 10;
    QList<QStringList> steps;
    const QStringList faults = edit_(model, mesh, deletions, steps);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY2(steps.size() >= 7, qPrintable(QString::number(steps.size())));
    QCOMPARE(PartSnapshot::of(otherGroup), otherParts);
    // Every support went; a raft stays for the next ones.
    if (!automatic)
        QVERIFY(std::all_of(group->parts.begin(), group->parts.end(),
                            [](const SupportPart* p) { return p->type == RaftPiece; }));

    // Back to the empty model a step at a time, then forward again.
    editor->pressActive = false;
    for (int i = steps.size() - 2; i >= 0; --i) {
        editor->undo();
        QCOMPARE(PartSnapshot::of(group), steps[i]);
    }
    for (int i = 1; i < steps.size(); ++i) {
        editor->redo();
        QCOMPARE(PartSnapshot::of(group), steps[i]);
    }
    QCOMPARE(PartSnapshot::of(otherGroup), otherParts);

    // The same steps on a fresh copy give the same supports.
    editor->clearUndoRedoList();
    Model* copy = addScan_(loaded, 0.0f, mirrored);
    if (automatic)
        AutoSupportScene::run(editor->findSupportGroup(copy->_m_id), true);
    model->_m_selected = false;
    QList<QStringList> again;
    edit_(copy, ScannedMeshes::trianglesOf(copy->_m_mesh), deletions, again);
    QCOMPARE(again, steps);
}

// "Remove all supports" while a real-time preview follows the mouse: the
// preview goes with the rest, and the next preview takes away nothing but
// itself, however the new supports came to lie in memory.
void TestScanSupportEdits::previewBeforeRemoveAllLeavesLaterSupports()
{
    TriangleList mesh;
    Model* model = nullptr;
    SupportGroup* group = addWuson_(model, mesh);
    if (!group)
        QSKIP("the scan is not installed (package assimp-testmodels)");
    SupportSet* editor = SupportSet::getInstance();
    const std::vector<size_t> faces = downFaces(mesh, 3);
    QCOMPARE(int(faces.size()), 3);
    WindowOpPara* view = WindowOpPara::getInstance();
    auto hoverWithPreview = [&](size_t f, int x) {
        hoverFace_(model, mesh, f);
        view->mousePos = QPointF(x, 100);
        editor->OnLeftMouseReleaseMove_delay();
    };
    editor->mbRealTimeAddSup = true;
    hoverWithPreview(faces[0], 10);
    QVERIFY(!group->pendingAdded.empty());
    editor->clearAll();
    QVERIFY(group->parts.isEmpty());

    // A support clicked with real-time adding off, then a preview elsewhere.
    editor->mbRealTimeAddSup = false;
    hoverFace_(model, mesh, faces[1]);
    press_();
    release_();
    const QStringList clicked = PartSnapshot::of(group);
    QVERIFY(!clicked.isEmpty());
    editor->mbRealTimeAddSup = true;
    hoverWithPreview(faces[2], 20);
    QVERIFY(!group->pendingAdded.empty());
    editor->flushPendingRemovals();
    QCOMPARE(PartSnapshot::of(group), clicked);
    editor->mbRealTimeAddSup = false;
}

// Supports picked with Control in the edit state, then every support
// removed and an automatic run made, still in the edit state: a new value
// reaches no support, since none was picked since.
void TestScanSupportEdits::pickedSupportsGoWithRemoveAll()
{
    Model* model = nullptr;
    SupportGroup* group = wusonInEditState_(model);
    if (!group)
        QSKIP("the scan is not installed (package assimp-testmodels)");
    SupportSet* editor = SupportSet::getInstance();
    const std::vector<SupportPart*> tips = partsOfType(group, TopTip);
    QVERIFY(tips.size() >= 2);
    for (SupportPart* tip : tips) {
        hoverPart_(model, tip);
        editor->pressButton = int(Qt::LeftButton);
        editor->mouseModifiers = int(Qt::ControlModifier);
        editor->OnLeftMousePress_delay();
        release_();
    }
    QVERIFY(!editor->multiSelectionOf(model->_m_id).empty());

    editor->clearAll();
    // What was picked is gone: nothing of it stays picked.
    QVERIFY(editor->multiSelectionOf(model->_m_id).empty());
    // The picks changed the panel's page, which stops a run of the group;
    // the queue clears that as it starts the next.
    group->cancelRequested = false;
    AutoSupportScene::run(group, true);
    QVERIFY(!group->parts.isEmpty());
    const QStringList run = PartSnapshot::of(group);
    SupportPara* para = SupportPara::getInstance();
    for (double* field : {&para->supportTipUpDiameter, &para->supportMiddleDiameter, &para->supportBottomDiameter}) {
        const double kept = *field;
        *field = kept * 1.5;
        const QString key = field == &para->supportTipUpDiameter ? QStringLiteral("supportTipUpDiameter")
                            : field == &para->supportMiddleDiameter ? QStringLiteral("supportMiddleDiameter")
                                                                   : QStringLiteral("supportBottomDiameter");
        editor->onSupportParaChanged(key, QString::number(*field));
        *field = kept;
        QCOMPARE(PartSnapshot::of(group), run);
    }
    editor->setCurrentSupportStatus("add");
}

// The move gizmo on a joint in the edit state, then every support
// removed: the gizmo goes with its joint, and the editor holds on to
// nothing of what was removed.
void TestScanSupportEdits::gizmoGoesWithRemoveAll()
{
    Model* model = nullptr;
    SupportGroup* group = wusonInEditState_(model);
    if (!group)
        QSKIP("the scan is not installed (package assimp-testmodels)");
    SupportSet* editor = SupportSet::getInstance();
    const std::vector<SupportPart*> joints = partsOfType(group, Joint);
    QVERIFY(!joints.empty());
    SupportPart* joint = joints.back();
    editor->setEditTarget(joint, group);
    editor->showHoverRing(joint);
    editor->leaveHubGizmoOn(joint, group);
    QVERIFY(MoveGizmoShow::getInstance()->visible);

    editor->clearAll();
    QVERIFY(group->parts.isEmpty());
    QVERIFY(!MoveGizmoShow::getInstance()->visible);
    QVERIFY(!editor->editTargetActive);
    QVERIFY(!editor->editTarget);
    QVERIFY(!editor->gizmoPart);
    QVERIFY(!editor->hintPart);
    editor->setCurrentSupportStatus("add");
}

// Out of support mode and back: the supports and the lift under them stay
// as they were, and a click then adds to them.
void TestScanSupportEdits::leavingAndComingBackKeepsTheSupports()
{
    Model* model = nullptr;
    SupportGroup* group = wusonInEditState_(model);
    if (!group)
        QSKIP("the scan is not installed (package assimp-testmodels)");
    SupportSet* editor = SupportSet::getInstance();
    const QStringList before = PartSnapshot::of(group);
    QVERIFY(!before.isEmpty());
    const float lift = model->_m_lift;
    editor->switchSupportMode_Slot(false);
    QCOMPARE(PartSnapshot::of(group), before);
    QCOMPARE(model->_m_lift, lift);
    editor->switchSupportMode_Slot(true);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), kPatientWaitMs);
    QCOMPARE(PartSnapshot::of(group), before);
    QCOMPARE(model->_m_lift, lift);
    const TriangleList mesh = ScannedMeshes::trianglesOf(model->_m_mesh);
    QList<QStringList> steps;
    const QStringList faults = edit_(model, mesh, 2, steps);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(steps.front(), before);
    QVERIFY(steps.size() > 3);
    // Undo reaches back to the supports as they came back, no further.
    for (int i = steps.size() - 2; i >= 0; --i) {
        editor->undo();
        QCOMPARE(PartSnapshot::of(group), steps[i]);
    }
    editor->undo();
    QCOMPARE(PartSnapshot::of(group), before);
}

// A new lift of support mode with a supported scan and a bare one chosen:
// the supported one stays on its supports, the bare one rises, and both
// are then edited with supports that stand on the plate.
void TestScanSupportEdits::editsAfterANewLift()
{
    Model* model = nullptr;
    SupportGroup* group = wusonInEditState_(model);
    if (!group)
        QSKIP("the scan is not installed (package assimp-testmodels)");
    const float lifted = model->_m_lift;
    Model* bare = addScan_(ScannedMeshes::load(ScannedMeshes::scans()[3], 20.0f), 26.0f);
    SupportPara* para = SupportPara::getInstance();
    const double kept = para->zLiftHeightInSupportMode;
    para->set_zLiftHeightInSupportMode(lifted + 3.0);
    para->zLiftHeightInSupportMode = kept;
    QCOMPARE(model->_m_lift, lifted);
    QCOMPARE(bare->_m_lift, lifted + 3.0f);
    for (Model* edited : {model, bare}) {
        QList<QStringList> steps;
        const QStringList faults =
            edit_(edited, ScannedMeshes::trianglesOf(edited->_m_mesh), 10, steps);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QVERIFY(steps.size() > 3);
    }
}

QTEST_MAIN(TestScanSupportEdits)
#include "tst_ScanSupportEdits.moc"
