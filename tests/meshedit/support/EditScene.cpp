/*
 * Builds scenes for mesh-edit tests, runs edits on them and measures what came out. The scene
 * lives in process-wide singletons, so whatever one test leaves there is seen by the next until
 * clear() runs. A test usually clears, adds a model, starts operations through runAndWait() or
 * drill(), and then reads the mesh. Each edit helper waits for the job queue before it returns, so
 * the checks after it see the applied result. The checks work in mesh coordinates, while drilling
 * takes scene points, which add the model's position and lift.
 */
#include "meshedit/support/EditScene.h"

#include <QTest>

#include <algorithm>
#include <cmath>

#include "common/MeshCorners.h"
#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "core/GuiRenderLock.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "support/MeshChecks.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace editscene {

namespace {

// Every queued job has run and its done slot has been delivered. A worker
// counts as free only after it posted its done signal, so idle alone can be
// seen before the slot that applies the job's result has run.
void waitIdle()
{
    // On a timeout QVERIFY2 marks the test failed and returns from this function only, so the
    // callers carry on.
    QVERIFY2(ProgramUnderTest::waitIdle(kPatientWaitMs), "the edit's jobs did not end");
}

} // namespace

void cavityAndRest(Model* model, std::vector<QVector3D>& cavity, std::vector<QVector3D>& rest)
{
    cavity.clear();
    rest.clear();
    MeshIterator it(&model->_m_mesh);
    QVector3D c[3];
    while (it.nextLiveTriangle(c)) {
        const int e = it.currentTriangleRef().element;
        // Both ends of the range belong to the cavity, and a negative first element means there is
        // none. With first 2 and last 3, elements 2 and 3 go to cavity, 1 and 4 to rest.
        const bool inCavity =
            model->_m_innerShellFirst >= 0 && e >= model->_m_innerShellFirst && e <= model->_m_innerShellLast;
        std::vector<QVector3D>& to = inCavity ? cavity : rest;
        to.insert(to.end(), {c[0], c[1], c[2]});
    }
}

Fingerprint fingerprintOf(const std::vector<QVector3D>& corners)
{
    Fingerprint out;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        std::array<std::array<float, 3>, 3> c;
        for (size_t k = 0; k < 3; ++k)
            c[k] = {corners[i + k].x(), corners[i + k].y(), corners[i + k].z()};
        // The corners are rotated, not sorted, so the winding survives: with the least corner at
        // index 1 they are written as 1, 2, 0. A triangle turned inside out therefore gives a
        // different entry. Floats are compared exactly.
        const size_t least = size_t(std::min_element(c.begin(), c.end()) - c.begin());
        std::array<float, 9> t;
        for (size_t k = 0; k < 3; ++k)
            std::copy(c[(least + k) % 3].begin(), c[(least + k) % 3].end(), t.begin() + 3 * long(k));
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void turnOver()
{
    // Turns about different axes do not commute, so swapping these two lines gives another pose.
    runAndWait("rotate", "xRotateAdd", "90");
    runAndWait("rotate", "zRotateAdd", "35");
}

QString cavityShellsFault(Model* model, int count)
{
    std::vector<QVector3D> cavity, others;
    cavityAndRest(model, cavity, others);
    // The parts are measured as separate meshes, so each must be closed by itself.
    ElementMesh marked, rest;
    for (size_t i = 0; i + 2 < cavity.size(); i += 3)
        marked.addTriangle(cavity[i], cavity[i + 1], cavity[i + 2]);
    for (size_t i = 0; i + 2 < others.size(); i += 3)
        rest.addTriangle(others[i], others[i + 1], others[i + 2]);
    marked.finalizeVertices();
    rest.finalizeVertices();
    const MeshChecks::EdgeReport inside = MeshChecks::edgeReport(marked), outside = MeshChecks::edgeReport(rest);
    const double insideVolume = MeshChecks::signedVolume(marked), outsideVolume = MeshChecks::signedVolume(rest);
    // Cavity triangles face into the void, which makes their signed volume negative: a 20 mm cube
    // turned inside out in a 30 mm cube gives -8000 beside 27000. The shells of the rest are
    // reported but not counted against it.
    if (model->_m_hollowed && inside.closedAndOriented() && inside.shells == count && insideVolume < 0
        && outside.closedAndOriented() && outsideVolume > 0)
        return QString();
    const auto text = [](const MeshChecks::EdgeReport& r) {
        return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 shells")
            .arg(r.border).arg(r.nonManifold).arg(r.misoriented).arg(r.shells);
    };
    return QStringLiteral("hollowed %1, cavity [%2, %3]: %4, %5 mm³; beside it %6, %7 mm³")
        .arg(model->_m_hollowed).arg(model->_m_innerShellFirst).arg(model->_m_innerShellLast).arg(text(inside))
        .arg(insideVolume).arg(text(outside)).arg(outsideVolume);
}

// The model belongs to the scene and is deleted by clear(), so callers must not keep the pointer
// beyond that. Without makeCurrent it is still selected and in the set, but the current model
// stays as it was.
Model* addModel(const TriangleList& triangles, bool makeCurrent)
{
    auto* model = new Model("mesh.stl");
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->finishMeshUpdate(false, true);
    model->_m_selected = true;
    ModelSet::getInstance()->addModel(model);
    if (makeCurrent) {
        {
            // In a window test the frames read the current model, and clear
            // it when they free a deleted one.
            GuiRenderLock frames;
            WindowOpPara::getInstance()->currentModel = model;
        }
        CurrentModelPara::getInstance()->updateCurrentModel(model);
    }
    return model;
}

void clear()
{
    // The models are deleted here at once, not through the scene's deferred
    // delete: a layout still reading them would read freed meshes.
    waitIdle();
    // Their supports go too: the next test's models take the freed ids, and
    // a group left behind would be theirs.
    ModelSet* models = ModelSet::getInstance();
    for (Model* model : models->models()) {
        // The model leaves the set before it is deleted, and its id is read while it still exists.
        models->removeModel(model);
        SupportSetPort::instance()->deleteSupportGroupsOf(model->_m_id);
        delete model;
    }
    {
        GuiRenderLock frames;
        WindowOpPara* view = WindowOpPara::getInstance();
        view->currentModel = nullptr;
        // drill() leaves this pointer set, so it has to be reset along with the current model.
        view->hoveredModel = nullptr;
    }
    LoadedFileListModel::getInstance()->bSelectAll = false;
    CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
}

std::vector<QVector3D> corners(Model* model)
{
    return cornersInMeshOrder(model);
}

QVector3D position(Model* model)
{
    return model->_m_position;
}

double volume(Model* model)
{
    return MeshChecks::signedVolume(model->_m_mesh);
}

bool closed(Model* model)
{
    const MeshChecks::EdgeReport r = MeshChecks::edgeReport(model->_m_mesh);
    // Non-manifold edges and the number of shells are not looked at here.
    return r.border == 0 && r.misoriented == 0;
}

void runAndWait(const QString& name, const QString& type, const QString& value)
{
    ToolsProxy::getInstance()->doOperation(name, type, value);
    waitIdle();
}

void undoAndWait()
{
    ToolsProxy::getInstance()->undoOperation();
    waitIdle();
}

void redoAndWait()
{
    ToolsProxy::getInstance()->redoOperation();
    waitIdle();
}

// Solves for the crossing as c[0] + u * e1 + v * e2. For corners (0,0,0), (1,0,0), (0,1,0) and a
// ray from (0.25,0.25,-1) along +z, det is -1 and u, v and t come to 0.25, 0.25 and 1. Both sides
// of a triangle count, and t may be negative, so callers must reject crossings behind the start.
bool rayCrossesTriangle(const QVector3D* c, const QVector3D& from, const QVector3D& direction, float& t)
{
    const QVector3D e1 = c[1] - c[0], e2 = c[2] - c[0];
    const QVector3D p = QVector3D::crossProduct(direction, e2);
    const float det = QVector3D::dotProduct(e1, p);
    // The ray runs parallel to the triangle or the triangle has no area; t is left untouched.
    if (std::fabs(det) < 1e-12f)
        return false;
    const QVector3D s = from - c[0];
    const QVector3D q = QVector3D::crossProduct(s, e1);
    const float u = QVector3D::dotProduct(s, p) / det, v = QVector3D::dotProduct(direction, q) / det;
    t = QVector3D::dotProduct(e2, q) / det;
    return u >= 0 && v >= 0 && u + v <= 1;
}

bool outermostCrossing(const std::vector<QVector3D>& corners, const QVector3D& from, const QVector3D& direction,
                       QVector3D& point, QVector3D& normal)
{
    float farthest = 0;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const QVector3D* c = &corners[i];
        float t = 0;
        // Starting from 0, this also drops crossings at or behind the start. If nothing is hit,
        // point and normal keep their old values.
        if (!rayCrossesTriangle(c, from, direction, t) || t <= farthest)
            continue;
        farthest = t;
        point = from + t * direction;
        normal = QVector3D::normal(c[0], c[1], c[2]);
    }
    return farthest > 0;
}

bool undersideMiddle(Model* model, QVector3D& point)
{
    model->updateTransformedBox();
    const QVector3D offset = model->_m_position + QVector3D(0, 0, model->_m_lift);
    const QVector3D from = (model->_m_boxMin + model->_m_boxMax) / 2;
    // Starting 1 below the box puts a face on the box's floor at t = 1, clear of the t > 0 test.
    const QVector3D start(from.x(), from.y(), model->_m_boxMin.z() - 1);
    float nearest = 1e30f;
    MeshChecks::forEachTriangle(model->_m_mesh, [&](const QVector3D* c) {
        float t = 0;
        if (rayCrossesTriangle(c, start, QVector3D(0, 0, 1), t) && t > 0)
            nearest = std::min(nearest, t);
    });
    // After a miss this still writes a far-off point, so the result must be checked before point
    // is used.
    point = start + QVector3D(0, 0, nearest) + offset;
    return nearest < 1e30f;
}

void drill(Model* model, const QVector3D& scene, const QVector3D& normal, const QString& params)
{
    // The parameters go first; the second request carries none and is sent once the pick fields
    // are filled.
    runAndWait(QStringLiteral("digHole"), QStringLiteral("params"), params);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = model;
    view->hoveredFaceIndex = 0;
    view->pickPoint = scene;
    view->pickNormal = normal;
    runAndWait(QStringLiteral("digHole"), QString(), QString());
}

void drillUnderMiddle(Model* model)
{
    QVector3D at;
    // A miss returns here, before anything is drilled.
    QVERIFY(undersideMiddle(model, at));
    drill(model, at, QVector3D(0, 0, -1), QStringLiteral("-1,3,6,90,0,0,0,0"));
}

const ScannedMeshes::Scan* scanNamed(const char* name)
{
    // The list is static because the returned pointer refers into it and must outlive the call.
    static const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::allScans();
    for (const ScannedMeshes::Scan& s : scans)
        if (qstrcmp(s.name, name) == 0)
            return &s;
    return nullptr;
}

} // namespace editscene
