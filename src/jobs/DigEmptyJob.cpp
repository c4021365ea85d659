/*
 * Hollows the record's models in turn on the worker thread, then reports to the operation what was
 * changed. For each model still in the scene, exec prepares it and calls hollowModel_, which runs
 * the engine and has applyResult_ write the shell into the mesh. edits runs parallel to
 * record.models, and applyOutcome passes it on once the worker is done. The model's mutex is taken
 * here in short stretches around mesh changes, not across the cut or the engine's run.
 */
#include "jobs/DigEmptyJob.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <cmath>
#include <unordered_map>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathUtils.h"
#include "geometry/CutBottom.h"
#include "geometry/Triangulate.h"
#include "slicer/Hollow.h"
#include "view/WindowOpPara.h"

namespace {

// Height of the bottom slice that the bottom side cuts and rebuilds.
constexpr float bottomCut = 0.2f;
constexpr double floorScale = 200.0;

// Packs a point's grid cell into one map key, x in the upper half and y in the lower. The unsigned
// 32-bit step keeps a negative y from spilling sign bits into x: (1.5, -1.0) becomes 300 and -200,
// stored as 0x0000012C and 0xFFFFFF38.
uint64_t floorKey(const QVector2D& p)
{
    const auto x = uint32_t(int32_t(double(p.x()) * floorScale));
    const auto y = uint32_t(int32_t(double(p.y()) * floorScale));
    return (uint64_t(x) << 32) | y;
}

} // namespace

DigEmptyJob::DigEmptyJob(DigEmptyOp* owner, const OperationRecord& r, qint64 runId)
    : op(owner), record(r), runId_(runId), hollow_(std::make_unique<Hollow>())
{
    name = QStringLiteral("digEmptyJob");
    reportProgress = true;
    // Sized up front so that exec can index it by model position; a skipped model keeps its entry
    // of zero backups.
    edits.resize(record.models.size());
}

// Defined here, where Hollow is a complete type: the unique_ptr's deleter needs that, and the
// header only declares the class.
DigEmptyJob::~DigEmptyJob() = default;

void DigEmptyJob::exec()
{
    ModelSet* scene = ModelSet::getInstance();
    for (int i = 0; i < record.models.size(); ++i) {
        if (cancelRequested)
            return;
        Model* model = record.models.at(i);
        const quint64 serial = i < record.modelSerials.size() ? record.modelSerials.at(i) : 0;
        hollow_->reset();
        // The scene may have dropped a model while the job waited.
        if (!scene->contains(model, serial) || model->_m_deleted)
            continue;
        model->applyTransform(false, nullptr, nullptr);
        waitForUpload_(model);
        {
            QMutexLocker lock(&model->_m_mutex);
            if (twoFieldForm) {
                model->_m_auxMesh1.clear();
                model->_m_auxMesh2.clear();
            }
            model->_m_hollowed = false;
        }
        hollowModel_(model, edits[i]);
        if (!cancelRequested) {
            QMutexLocker lock(&model->_m_mutex);
            model->setBufferDirty(true);
        }
    }
    setProgress(0.0f);
}

void DigEmptyJob::applyOutcome()
{
    // Sent after a cancel too: models finished before it keep their new mesh, and undo needs their
    // backup counts.
    if (op)
        op->recordEdits(runId_, edits);
    if (cancelRequested) {
        for (Model* model : record.models) {
            if (!ModelSet::getInstance()->contains(model))
                continue;
            QMutexLocker lock(&model->_m_mutex);
            model->_m_mesh.removeEmptyTailElements();
        }
    }
    emit WindowOpPara::getInstance()->updateRequestSig();
}

// The view uploads pending buffers on its next frame; without a view, or
// when it does not come round in time, the job goes on regardless.
void DigEmptyJob::waitForUpload_(Model* model)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    emit view->updateRequestSig();
    if (!view->firstFramePainted)
        return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < uploadWaitMs && !cancelRequested) {
        {
            // Locked for the read alone and free during the sleep, so that another thread can take
            // the mutex to finish the upload.
            QMutexLocker lock(&model->_m_mutex);
            if (!model->_m_buffersDirty)
                return;
        }
        QThread::msleep(10);
    }
}

// Raises the wall to two cells where the requested one is too thin for the grid budget. The cell
// edge e is the cube root of box volume over maxCells: a 300 mm cube gives 2.7e7 / 3e7 = 0.9, so e
// is about 0.965 and a wall of 1.5 becomes about 1.93, while 3.0 stays as asked.
float DigEmptyJob::boundedThickness_(const Model* model) const
{
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;
    const double e = std::pow(double(size.x()) * size.y() * size.z() / maxCells, 0.333333);
    const double cellsPerWall = 2;
    return cellsPerWall * e > double(thickness) ? float(cellsPerWall * e) : thickness;
}

// A successful bottom run pushes two backups, one after the cut and one with the result; the other
// sides push one. A cancel during the engine's run returns before the shell is applied and can
// leave the newly opened element empty, which applyOutcome then removes.
void DigEmptyJob::hollowModel_(Model* model, DigEmptyOp::ModelEdit& edit)
{
    emit infoSig(tr("Hollow..."));
    setProgress(0.01f);
    const float lowest = model->_m_boxMin.z();
    const float cutHeight = lowest + bottomCut;
    std::vector<std::vector<QVector2D>> outlines;
    if (side == DigEmptyOp::bottom) {
        {
            QMutexLocker lock(&model->_m_mutex);
            model->_m_mesh.switchToNewElement();
        }
        CutBottom cutter;
        cutModelBottom(cutter, model, cutHeight, outlines);
        QMutexLocker lock(&model->_m_mutex);
        model->_m_mesh.backupToSimpleVertex(&model->_m_digEmptyBackups);
        ++edit.backups;
        model->_m_mesh.finalizeVertices();
    }
    {
        QMutexLocker lock(&model->_m_mutex);
        model->_m_mesh.switchToNewElement();
    }
    thickness = boundedThickness_(model);
    SlicerElement element;
    element.mesh = &model->_m_mesh;
    element.modelId = model->_m_id;
    hollow_->setWallProfile(precision, thickness);
    hollow_->run(element, this, side == DigEmptyOp::bottom);
    if (cancelRequested)
        return;
    setProgress(0.92f);
    if (side == DigEmptyOp::bottom)
        rebuildBottom_(model, outlines, cutHeight);
    if (hollow_->result.empty()) {
        // exec goes on with the next model without clearing this text, so the job reports the
        // failure even when other models were hollowed.
        errorText = tr("Cann't hollow with the thickness !");
        QMutexLocker lock(&model->_m_mutex);
        model->_m_mesh.removeEmptyTailElements();
        if (side == DigEmptyOp::bottom) {
            // The cut and the rebuilt bottom stay: keep them in the cut's backup.
            model->setBufferDirty(true);
            model->resetSlicePreprocess(true);
        }
        return;
    }
    applyResult_(model, edit);
    setProgress(1.0f);
}

void DigEmptyJob::rebuildBottom_(Model* model, const std::vector<std::vector<QVector2D>>& outlines,
                                 float cutHeight)
{
    const float lowest = model->_m_boxMin.z();
    Triangulate triangulate(floorScale, false);
    QMutexLocker lock(&model->_m_mutex);
    ElementMesh& mesh = model->_m_mesh;
    for (std::vector<QVector2D> path : outlines) {
        // A closing point equal to the first would give the band loop below an edge of no length,
        // since that loop already wraps round.
        if (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() < 3)
            continue;
        // The floor's corners are the outline's own points, so that the
        // floor meets the side band edge to edge.
        std::unordered_map<uint64_t, QVector2D> source;
        for (const QVector2D& p : path)
            source[floorKey(p)] = p;
        triangulate.triangulatePath(path, true);
        std::vector<QVector2D> corners;
        triangulate.getTriPnts(TriangulateTri::Solid, corners);
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            QVector3D c[3];
            for (int k = 0; k < 3; ++k) {
                const auto it = source.find(floorKey(corners[i + size_t(k)]));
                const QVector2D p = it != source.end() ? it->second : corners[i + size_t(k)];
                c[k] = QVector3D(p, lowest);
            }
            mesh.addTriangle(c[2], c[1], c[0]);
        }
        // The modulo closes the ring: with four points the last side runs from 3 to 0. For an
        // outline counterclockwise seen from above, both triangles of a side face outward.
        for (size_t i = 0; i < path.size(); ++i) {
            const QVector2D& a = path[i];
            const QVector2D& b = path[(i + 1) % path.size()];
            const QVector3D a0(a, lowest), b0(b, lowest), a1(a, cutHeight), b1(b, cutHeight);
            mesh.addTriangle(a0, b0, b1);
            mesh.addTriangle(b1, a1, a0);
        }
    }
}

void DigEmptyJob::applyResult_(Model* model, DigEmptyOp::ModelEdit& edit)
{
    QMutexLocker lock(&model->_m_mutex);
    ElementMesh& mesh = model->_m_mesh;
    const std::vector<QVector3D>& shell = hollow_->result;
    // Read before the shell is added, and the last index after it, so the pair brackets the
    // elements the shell fills. Later inner runs keep the first index and move only the last.
    if (side == DigEmptyOp::inner && model->_m_hollowCount == 0 && model->_m_innerShellFirst < 0)
        model->_m_innerShellFirst = mesh.elements.size() - 1;
    if (side == DigEmptyOp::outer) {
        MeshIterator walk(&mesh);
        QVector3D v[3];
        // The references are collected before the first removal, so the iterator never walks a
        // mesh that is changing under it.
        std::vector<TriangleRef> old;
        while (walk.nextLiveTriangle(v))
            old.push_back(walk.currentTriangleRef());
        for (const TriangleRef& ref : old)
            mesh.removeTriangle(ref);
        // The engine's surface faces into the cavity; as the model's own
        // surface it must face out.
        for (size_t i = 0; i + 2 < shell.size(); i += 3)
            mesh.addTriangle(shell[i + 2], shell[i + 1], shell[i]);
    } else {
        for (size_t i = 0; i + 2 < shell.size(); i += 3)
            mesh.addTriangle(shell[i], shell[i + 1], shell[i + 2]);
        if (side == DigEmptyOp::inner)
            model->_m_innerShellLast = mesh.elements.size() - 1;
    }
    mesh.backupToSimpleVertex(&model->_m_digEmptyBackups);
    ++edit.backups;
    edit.applied = true;
    if (side != DigEmptyOp::inner)
        model->saveCurrentStatus();
    model->finishMeshUpdate(false, false);
    if (side != DigEmptyOp::inner) {
        model->resetAxesAndScale();
        model->saveLoadedSize();
    }
    model->setBufferDirty(true);
    model->resetSlicePreprocess(true);
    ++model->_m_hollowCount;
}
